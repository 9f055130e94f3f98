// The message hub's table: what the main window does for each WM_APP message.
#include "remote/main/message_proc_window.h"

#include <QProgressBar>
#include <QTabWidget>
#include <QWidget>

#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/hub/message_hub.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/main/main_window.h"
#include "remote/main/progress_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/media/speech_files.h"
#include "remote/media/url_files.h"
#include "remote/playlists/break_files.h"
#include "remote/playlists/list_context_menu.h"
#include "remote/playlists/live_list.h"
#include "remote/playlists/playlist_editor.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/element_ops.h"
#include "remote/records/list_numbers.h"
#include "remote/records/window_messages.h"
#include "remote/rotation/random_files.h"
#include "remote/settings/config_package.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/package_unzip.h"
#include "remote/settings/settings_files.h"
#include "remote/settings/studio_settings_file.h"
#include "remote/songs/song_archive_files.h"
#include "remote/songs/song_archive_reload.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

namespace {

// Acts on the WM_APP messages of the main window. Win_1_MessageProc first drops a message whose
// text its number may not carry, then switches on the number: it runs one of the handlers in the
// unnamed namespace and returns, or breaks out so that program.messages() can offer the message to
// the part that registered for it. The handlers keep no state of their own; they read the
// connection slots and texts from the program and reach other parts through its ports, any of
// which may be absent.
constexpr const char* kCrLf = "\r\n";

// Gives a pointer into the program's own slot array, so the caller must not free it. The number
// comes straight from a message and is checked before it is used as an index; for one out of range
// the caller gets nullptr and has to stop, as file_received and file_sent do.
connection_slot* slot_of(RemoteProgram& program, std::intptr_t slot) {
    if (slot < 0 || slot >= kConnectionSlots) {
        write_debug_log("Message for connection slot " + std::to_string(slot) + " dropped: no such slot");
        return nullptr;
    }
    return &program.state().link.connection_slots[static_cast<std::size_t>(slot)];
}

// The slot's transfer folder and file name, as stored.
std::string transfer_path(const connection_slot& s) {
    return read_field(s.transfer_folder) + read_field(s.transfer_file_name);
}

// A view on the table's own memory, not a copy: whatever is read into the span overwrites the
// table, and the span must not outlive it. Its length is the full table, sizeof(T) times N bytes.
template <class T, std::size_t N>
std::span<std::uint8_t> table_bytes(FixedTable<T, N>& table) {
    return {reinterpret_cast<std::uint8_t*>(table.data()), sizeof(T) * N};
}

// Runs f with the port's provider. A program of a few parts (a test's) may lack the provider: the
// step is then left out, as the part it belongs to is not there.
template <class Port, class F>
void with_part(RemoteProgram& program, F&& f) {
    // Nothing is returned from f, so a step with a result writes it to a captured variable. That
    // variable must start with the answer that fits a missing part, such as unzipped = false.
    if (Port* port = program.ports().find<Port>()) std::forward<F>(f)(*port);
}

// Works in two stages: install_configuration_package puts the new files in place with the help of
// the steps set here, then each part reads its tables again from those files. The order matters,
// since a reload before the install would read the old data.
void configuration_package_arrived(RemoteProgram& program, const std::string& zip) {
    // The package is unpacked and checked beside the studio's data, which it replaces only then.
    PackageSteps steps;
    steps.unzip = [&program](const std::string& package, const std::string& folder) {
        // Stays false when there is no unzip part, so the package then counts as not unpacked.
        bool unzipped = false;
        with_part<PackageUnzip>(program,
                                [&](PackageUnzip& u) { unzipped = u.unzip_package(package, folder); });
        return unzipped;
    };
    steps.check = [&program](const std::string& staged) {
        // An empty text means no problem was found, which is also the answer when no song archive
        // part is there to look.
        std::string problem;
        if (SongArchiveFiles* f = program.ports().find<SongArchiveFiles>())
            problem = f->song_archive_problem(staged + "VornaSongs.dat");
        return problem;
    };
    if (const StudioConnection* link = program.ports().find<StudioConnection>())
        steps.mirror_at_login = link->mirror_at_login();
    // On failure none of the tables is read again, so memory keeps what it held before.
    if (!install_configuration_package(zip, program.app_folder(), steps)) return;
    for (const char* folder : {"Download/Playlist/", "Download/Playlist/Archives/",
                               "Download/Playlist/Generator/", "Download/Sequences/"}) {
        // The folder is appended without a separator, so app_folder() has to end with one. The
        // same holds for the paths further down.
        const std::string local = program.app_folder() + folder;
        if (!path_is_folder(local, 0)) SHCreateDirectoryEx(nullptr, local);
    }
    RemoteState& state = program.state();
    with_part<SongArchiveFiles>(program, [](SongArchiveFiles& f) { f.load_holidays(); });
    with_part<StudioSettingsFile>(program, [](StudioSettingsFile& f) { f.load_studio_settings(); });
    // A song import under way keeps its new songs: the archive waits for its end.
    with_part<SongArchiveReload>(program, [](SongArchiveReload& r) { r.reload_song_archive(); });
    with_part<RandomFiles>(program, [](RandomFiles& f) { f.load_random_files(); });
    with_part<UrlFiles>(program, [](UrlFiles& f) { f.load_url_table(); });
    with_part<UrlFiles>(program, [](UrlFiles& f) { f.display_url(); });
    with_part<BreakFiles>(program, [](BreakFiles& f) { f.load_customers_and_sequences(); });
    // Reads straight into the agenda table in the program state, in records of
    // sizeof(agenda_record); the type's layout therefore has to match the file.
    read_table_file(program.app_folder() + "Download/VornaAgenda.dat", table_bytes(state.media.agenda_table),
                    sizeof(agenda_record));
    with_part<SpeechFiles>(program, [&](SpeechFiles& f) {
        f.load_voice_table(program.app_folder() + "Download/VornaSpeechVoices.cfg");
    });
    read_array_file(program.app_folder() + "VornaStudioWeather.cfg", table_bytes(state.config.weather_table),
                    {}, 8.81f);
    // The editor calls come after the reloads above, so what they use has already been read from
    // the new files.
    with_part<PlaylistEditor>(program, [](PlaylistEditor& e) { e.pltab_Click(); });
    with_part<PlaylistEditor>(program, [](PlaylistEditor& e) { e.playlist_editor_command(59); });
    with_part<BreakFiles>(program, [&](BreakFiles& f) {
        f.aggiornavirgola(program.app_folder() + "Download/VornaLiners.cfg");
    });
}

// A received file handled by the part that registered its kind; a kind no part takes is logged.
void received_file(RemoteProgram& program, int kind, const connection_slot& slot) {
    // Both fields are passed as stored in the slot, without the local_path conversion that
    // file_received makes for its own check.
    const std::string folder = read_field(slot.transfer_folder), name = read_field(slot.transfer_file_name);
    if (!program.received_files().handle(kind, folder, name))
        write_debug_log("Received file of kind " + std::to_string(kind) + " taken by no part: " + folder +
                        name);
}

// The steps for a finished download: hide its bar, check that the file exists, act on the transfer
// kind, then update the progress window and close the connection. An unknown slot or a byte count
// of zero or less returns early and does none of this.
void file_received(RemoteProgram& program, std::intptr_t slot_number, std::intptr_t bytes) {
    connection_slot* slot = slot_of(program, slot_number);
    if (!slot) return;
    const std::string stored = transfer_path(*slot);
    if (bytes <= 0) return;  // left to the idle time-out
    const int n = static_cast<int>(slot_number);
    ProgressWindows* progress = program.progress();
    if (progress) progress->hide_transfer_bar(n);
    // The stored path is converted once, and the converted form serves the file check, the error
    // message and the unzip calls.
    const std::string path = local_path(stored);
    const LanguageTexts& texts = program.texts();
    const auto pltab_Click = [&program] {
        with_part<PlaylistEditor>(program, [](PlaylistEditor& e) { e.pltab_Click(); });
    };
    // A missing file only brings up the message; control still reaches the end of the function, so
    // the connection is closed in this case too.
    if (!file_exists(path)) {
        show_message(texts.text(475), texts.text(325) + kCrLf + path, kMessageError);
    } else {
        const int kind = slot->transfer_kind;
        switch (kind) {
            case 2:
                received_file(program, kind, *slot);
                // Runs after the part has taken the file, so the click handler already finds its
                // result.
                pltab_Click();
                break;
            case 26:
                pltab_Click();
                break;
            case 16:
                configuration_package_arrived(program, path);
                break;
            case 20: {
                // Only a successful unpack sets this, so the part for this kind is not called
                // after a failed one, nor when there is no unzip part.
                bool unzipped = false;
                with_part<PackageUnzip>(program, [&](PackageUnzip& u) {
                    unzipped =
                        u.unzip_package(path, program.app_folder() + "Download/Songs/SongAnnouncement/");
                });
                if (unzipped) received_file(program, kind, *slot);
                break;
            }
            case 28:
                // The group list is refreshed only while page 5 is shown; on another page nothing
                // is done here.
                if (program.main_window() && program.main_window()->shown_page() == 5)
                    with_part<LiveList>(program, [](LiveList& l) { l.aggiorna_elenco_gruppi(); });
                break;
            case 30:
                // Handled apart from the default case, so kind 30 never falls back to
                // kReceivedFileOtherKind: with no part registered for it, the file is just logged.
                received_file(program, kind, *slot);
                break;
            default:
                // The pre-listen window takes the kinds it knows and any other file of its element.
                if (!program.received_files().has(kind)) {
                    // The kind is replaced, not the file: folder and name still come from the
                    // slot. If no part takes kReceivedFileOtherKind either, the log line shows
                    // that number and not the slot's own kind.
                    received_file(program, kReceivedFileOtherKind, *slot);
                } else {
                    received_file(program, kind, *slot);
                }
                break;
        }
    }
    if (progress) progress->place_download_progress_window();
    // Reached for every kind and for a missing file. n is captured by value as the plain slot
    // number.
    with_part<StudioConnection>(program, [n](StudioConnection& c) { c.tcp_close(n); });
}

void file_sent(RemoteProgram& program, std::intptr_t slot_number, std::intptr_t bytes) {
    connection_slot* slot = slot_of(program, slot_number);
    if (!slot) return;
    const std::string stored = transfer_path(*slot);
    // The upload list is searched by the path as stored in the slot. With a count of zero or less
    // the entry stays in the list.
    if (bytes > 0) with_part<StudioUploads>(program, [&](StudioUploads& u) { u.upload_list_remove(stored); });
    if (program.progress()) program.progress()->place_download_progress_window();
    if (slot->transfer_kind == 2 || slot->transfer_kind == 26) {
        PlaylistEditor* editor = program.ports().find<PlaylistEditor>();
        // While the playlist generator runs, the confirmation is left out. With no editor there is
        // no generator to ask, so the message is shown.
        if (!editor || !editor->playlist_generator_running()) {
            const LanguageTexts& texts = program.texts();
            show_message("Playlist", path_base_name(stored) + kCrLf + texts.text(235), kMessageConfirmation);
        }
        // Cleared for kinds 2 and 26 whether or not the confirmation was shown.
        program.state().lists.edit_list_changed = 0;
    }
}

// Command -1 asks for the context menu and goes no further. Any other command is offered first to
// the handler of exactly this list, then, unless the list has an owner, to the shared handler
// under kOtherLists.
void list_command(RemoteProgram& program, std::intptr_t list, std::intptr_t command) {
    const int l = static_cast<int>(list), c = static_cast<int>(command);
    if (command == -1) {
        with_part<ListContextMenu>(program, [l](ListContextMenu& m) { m.show_context_menu_window(l); });
        return;
    }
    if (program.list_commands().handle(l, c)) return;
    // Lists 20 and 21 are the song archive's, 22 the random files', 23 the stream URLs', 25 the
    // address book's; every other list belongs to the list views.
    using namespace list_number;
    const bool owned = l == songs || l == song_search || l == random_files || l == urls || l == address_book;
    // The shared handler gets the list number in the place of the command. For list 5 and command
    // 3 the calls are handle(5, 3) and then handle(kOtherLists, 5). For list 22, which is owned,
    // the second call is skipped and the command is logged.
    if (owned || !program.list_commands().handle(kOtherLists, l))
        write_debug_log("List command not handled: list " + std::to_string(l) + " - " + std::to_string(c));
}

void chooser_result(RemoteProgram& program, std::intptr_t value) {
    FileChoosers* choosers = program.choosers();
    // The message carries only the control's value; the chosen name is read from the chooser at
    // this moment. Without choosers it is an empty text.
    const std::string result = choosers ? choosers->mycdlg.file_name : std::string();
    // The callback passes codes that apply_control_action hands back on to the playlist editor's
    // menu. A result of false means the value matched no control.
    if (!apply_control_action(value, result, [&program](int code) {
            with_part<PlaylistEditor>(program, [code](PlaylistEditor& e) { e.playlistmenu(code); });
        }))
        write_debug_log("Chooser result for no control: " + std::to_string(value));
}

void quit_request(RemoteProgram& program, std::intptr_t code) {
    write_debug_log("Quit Vorna REMOTE on message request=" + std::to_string(code));
    program.set_close_request(std::to_string(code));
    // Codes below 2 also set the render stop flag; 2 and above only record the close request.
    if (code < 2) program.state().audio.render_stop_flag = -1;
}

void transfer_window(RemoteProgram& program, std::uint32_t number, std::intptr_t wparam,
                     std::intptr_t slot_number) {
    // Only slots 1 to 10 have a row in the download window, so others are dropped here without a
    // log line. The check also keeps the index below in range.
    if (slot_number < 1 || slot_number > 10 || !program.progress()) return;
    const connection_slot& s = program.state().link.connection_slots[static_cast<std::size_t>(slot_number)];
    const std::string where = transfer_path(s);
    const int slot = static_cast<int>(slot_number);
    if (number == WM_APP_TRANSFER_START) {
        // For a start message wparam is the length of the transfer. A progress message takes its
        // byte count and remaining seconds from the slot instead.
        program.progress()->transfer_start(slot, static_cast<int>(wparam), where);
    } else {
        program.progress()->transfer_progress(
            slot, where + "  " + sectotime(static_cast<float>(s.seconds_remaining)), s.bytes_transferred);
    }
}

// A count of -1 reports a failure and names the host, 0 reports an empty result, and any other
// count passes the song on to the pre-listen window.
void composers_done(RemoteProgram& program, std::intptr_t song, std::intptr_t count) {
    const LanguageTexts& texts = program.texts();
    PrelistenWindow* prelisten = program.ports().find<PrelistenWindow>();
    if (count == -1) {
        std::string host;
        with_part<SpeechFiles>(program, [&](SpeechFiles& f) { host = f.repertoire_host(); });
        show_message(texts.text(771), texts.text(739) + " " + host, kMessageError);
    } else if (count == 0) {
        show_message(texts.text(771), texts.text(1407), kMessageError);
    } else if (prelisten) {
        prelisten->composers_received(static_cast<int>(song));
    }
    // Done after all three outcomes; otherwise the lookup would stay disabled after an error.
    if (prelisten) prelisten->enable_composer_lookup();
}

void group_deleted(RemoteProgram& program, const std::string& path, std::intptr_t answer) {
    with_part<LiveList>(program, [&](LiveList& l) { l.group_deleted(path, static_cast<int>(answer)); });
}

// Hands the dialog's handle to the timer as text in its tag. Each activation overwrites the tag,
// so when several dialogs follow each other quickly, the last one counts. The tag is changed while
// the timer is off.
void dialog_activated(RemoteProgram& program, std::intptr_t handle) {
    NamedTimer* t = program.tmaggiornadialog();
    if (!t) return;
    t->set_enabled(false);
    set_tag(t, std::to_string(handle));
    t->set_enabled(true);
}

}  // namespace

// Takes the offset from WM_APP, not the full number. A new message with a text needs its offset
// here, or Win_1_MessageProc drops it as soon as the text is not empty.
bool message_carries_text(int n) {
    switch (n) {
        case 13:
        case 66:
        case 77:
        case 78:
        case 104:
        case 113:
        case 227:
            return true;
        default:
            return false;
    }
}

// In the switch, return means the message is finished, while break passes it on to the registered
// handlers below. A new case has to choose between the two.
void Win_1_MessageProc(RemoteProgram& program, std::uint32_t number, std::intptr_t w, std::intptr_t l,
                       const std::string& text) {
    // Both sides are made signed first, so a number below WM_APP gives a negative offset instead
    // of a huge one.
    const int n = static_cast<int>(number) - static_cast<int>(WM_APP);
    // The check works one way only: a listed message with an empty text is let through.
    if (!text.empty() && !message_carries_text(n)) {
        write_debug_log("Message dropped: WM_APP+" + std::to_string(n) + " carries no text");
        return;
    }
    const LanguageTexts& texts = program.texts();
    switch (number) {
        case WM_APP_FILE_RECEIVED:
            file_received(program, w, l);
            return;
        case WM_APP_FILE_SENT:
            file_sent(program, w, l);
            return;
        case WM_APP_SHOW_INFO:
        case WM_APP_SHOW_ERROR:
            show_posted_message(number, text);
            return;
        case WM_APP_LIST_COMMAND:
            list_command(program, w, l);
            return;
        case WM_APP_CONTROL_ACTION:
            chooser_result(program, w);
            return;
        case WM_APP_QUIT_REQUEST:
            quit_request(program, w);
            return;
        case WM_APP_PROGRESS_TEXT:
        case WM_APP_PROGRESS_END:
        case WM_APP_PROGRESS_LABEL:
        case WM_APP_PROGRESS_VALUE:
            // Without progress windows these four messages are dropped silently.
            if (program.progress()) progress_message(*program.progress(), number, w, l, text);
            return;
        case WM_APP_WAVEFORM_ERROR:
            show_message(texts.text(1100), "Error " + std::to_string(l), kMessageError);
            break;  // then the pre-listen window shows its waveform frame
        case WM_APP_RELEASE_KEYS:
            // The platform's simulated key releases have no counterpart: Qt delivers no key as held.
            write_debug_log("Key release message does not apply on this system");
            return;
        case WM_APP_STALL_LOG:
            write_debug_log("BASS_SYNC_STALL handle=" + std::to_string(w) + " - state=" + std::to_string(l));
            return;
        case WM_APP_ENABLE_CONTROL:
            // l is the new state, 0 for disabled. The message has no effect when the handle leads
            // to no widget.
            if (QWidget* control = widget_from_handle(w)) control->setEnabled(l != 0);
            return;
        case WM_APP_TRANSFER_PROGRESS:
        case WM_APP_TRANSFER_START:
            transfer_window(program, number, w, l);
            return;
        case WM_APP_COMPOSERS_DONE:
            composers_done(program, w, l);
            return;
        case WM_APP_LIVE_LIST_DELETED:
            group_deleted(program, text, l);
            return;
        case WM_APP_DIALOG_ACTIVATED:
            dialog_activated(program, w);
            return;
        case WM_APP_STREAM_ENDED:  // end or free sync of an opened stream
        case WM_APP_EXTERN_47:     // let through from other processes, no handler
        case WM_APP_EXTERN_62:
        case WM_APP_SEQUENCE_USED:  // a commercial break was placed as an event element
        case WM_APP_EXTERN_90:
        case WM_APP_SPEECH_DONE:   // end of a speech request
        case WM_APP_VIDEO_WAKEUP:  // wake-up of the video player
            // These messages may have no taker. Returning here keeps them from being logged as not
            // handled.
            if (!program.messages().has(number)) return;
            break;
        default:
            break;
    }
    // The messages of the parts that own them.
    if (program.messages().handle(number, w, l, text)) return;
    // Reached by unknown numbers and by messages whose registered part declined them. Offset and
    // both parameters are logged, but not the text.
    write_debug_log("Message not handled: WM_APP+" + std::to_string(n) + " - " + std::to_string(w) + " - " +
                    std::to_string(l));
}

}  // namespace vorna
