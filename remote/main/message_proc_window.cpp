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
#include "remote/main/main_window.h"
#include "remote/main/progress_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/records/element_ops.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/settings_files.h"

namespace vorna {

namespace {

constexpr const char* kCrLf = "\r\n";

connection_slot* slot_of(RemoteProgram& program, std::intptr_t slot) {
    if (slot < 0 || slot >= kConnectionSlots) {
        write_debug_log("Message for connection slot " + std::to_string(slot) + " dropped: no such slot");
        return nullptr;
    }
    return &program.state().connection_slots[static_cast<std::size_t>(slot)];
}

// The slot's transfer folder and file name, as stored.
std::string transfer_path(const connection_slot& s) {
    return read_field(s.transfer_folder) + read_field(s.transfer_file_name);
}

template <class T, std::size_t N>
std::span<std::uint8_t> table_bytes(FixedTable<T, N>& table) {
    return {reinterpret_cast<std::uint8_t*>(table.data()), sizeof(T) * N};
}

void configuration_package_arrived(RemoteProgram& program, const std::string& zip) {
    Subsystems& s = program.subsystems();
    if (!s.components->unzip_package(zip, program.app_folder() + "Download/")) return;
    for (const char* folder : {"Download/Playlist/", "Download/Playlist/Archives/",
                               "Download/Playlist/Generator/", "Download/Sequences/"}) {
        const std::string local = program.app_folder() + folder;
        if (!path_is_folder(local, 0)) SHCreateDirectoryEx(nullptr, local);
    }
    RemoteState& state = program.state();
    s.songs->load_holidays();
    s.config->load_studio_settings();
    s.songs->load_song_archive();
    s.rotation->load_random_files();
    s.streams->load_url_table();
    s.streams->display_url();
    s.playlists->load_customers_and_sequences();
    read_array_file(program.app_folder() + "Download/VornaAgenda.dat", table_bytes(state.agenda_table), {},
                    8.81f);
    s.streams->load_voice_table(program.app_folder() + "Download/VornaSpeechVoices.cfg");
    read_array_file(program.app_folder() + "VornaStudioWeather.cfg", table_bytes(state.weather_table), {},
                    8.81f);
    s.playlists->pltab_Click();
    s.playlists->playlist_editor_command(59);
    s.playlists->aggiornavirgola(program.app_folder() + "Download/VornaLiners.cfg");
}

void file_received(RemoteProgram& program, std::intptr_t slot_number, std::intptr_t bytes) {
    connection_slot* slot = slot_of(program, slot_number);
    if (!slot) return;
    const std::string stored = transfer_path(*slot);
    if (bytes <= 0) return;  // left to the idle time-out
    const int n = static_cast<int>(slot_number);
    ProgressWindows* progress = program.progress();
    if (progress) progress->hide_transfer_bar(n);
    const std::string path = local_path(stored);
    Subsystems& s = program.subsystems();
    const LanguageTexts& texts = program.texts();
    if (!file_exists(path)) {
        show_message(texts.text(475), texts.text(325) + kCrLf + path, kMessageError);
    } else {
        const int kind = slot->transfer_kind;
        switch (kind) {
            case 2:
                s.playlists->playlist_file_received(read_field(slot->transfer_folder),
                                                    read_field(slot->transfer_file_name));
                s.playlists->pltab_Click();
                break;
            case 26:
                s.playlists->pltab_Click();
                break;
            case 16:
                configuration_package_arrived(program, path);
                break;
            case 20:
                if (s.components->unzip_package(path,
                                                program.app_folder() + "Download/Songs/SongAnnouncement/"))
                    s.songs->list_song_announcements();
                break;
            case 28:
                if (program.main_window() && program.main_window()->shown_page() == 5)
                    s.playlists->aggiorna_elenco_gruppi();
                break;
            case 30:
                s.rotation->set_last_studio_random_file(read_field(slot->transfer_file_name));
                break;
            default:
                s.prelisten->file_received(kind, read_field(slot->transfer_folder),
                                           read_field(slot->transfer_file_name));
                break;
        }
    }
    if (progress) progress->place_download_progress_window();
    s.link->tcp_close(n);
}

void file_sent(RemoteProgram& program, std::intptr_t slot_number, std::intptr_t bytes) {
    connection_slot* slot = slot_of(program, slot_number);
    if (!slot) return;
    const std::string stored = transfer_path(*slot);
    Subsystems& s = program.subsystems();
    if (bytes > 0) s.link->upload_list_remove(stored);
    if (program.progress()) program.progress()->place_download_progress_window();
    if (slot->transfer_kind == 2 || slot->transfer_kind == 26) {
        if (!s.playlists->playlist_generator_running()) {
            const LanguageTexts& texts = program.texts();
            show_message("Playlist", path_base_name(stored) + kCrLf + texts.text(235), kMessageConfirmation);
        }
        program.state().edit_list_changed = 0;
    }
}

void list_command(RemoteProgram& program, std::intptr_t list, std::intptr_t command) {
    Subsystems& s = program.subsystems();
    const int l = static_cast<int>(list), c = static_cast<int>(command);
    if (command == -1) {
        s.playlists->show_context_menu_window(l);
    } else if (list == 20 || list == 21) {
        s.songs->listadellecanzoni_Timer(l, c);
    } else if (list == 22) {
        s.rotation->pulsanticasuali(c);
    } else if (list == 23) {
        s.streams->url_window_buttons(c);
    } else if (list == 25) {
        const LanguageTexts& texts = program.texts();
        program.popup_menu({texts.text(524), "-", texts.text(64)}, [&program](int chosen) {
            if (chosen != 0) return;
            program.subsystems().link->rubrica_elimina();
            program.subsystems().link->rubrica_aggiorna();
        });
    } else {
        s.playlists->playlista_Timer(l);
    }
}

void chooser_result(RemoteProgram& program, std::intptr_t value) {
    FileChoosers* choosers = program.choosers();
    const std::string result = choosers ? choosers->mycdlg.file_name : std::string();
    if (!apply_control_action(value, result,
                              [&program](int code) { program.subsystems().playlists->playlistmenu(code); }))
        write_debug_log("Chooser result for no control: " + std::to_string(value));
}

void quit_request(RemoteProgram& program, std::intptr_t code) {
    write_debug_log("Quit Vorna REMOTE on message request=" + std::to_string(code));
    program.set_close_request(std::to_string(code));
    if (code < 2) program.state().render_stop_flag = -1;
}

void transfer_window(RemoteProgram& program, int n, std::intptr_t wparam, std::intptr_t slot_number) {
    if (slot_number < 1 || slot_number > 10 || !program.progress()) return;
    const connection_slot& s = program.state().connection_slots[static_cast<std::size_t>(slot_number)];
    const std::string where = transfer_path(s);
    const int slot = static_cast<int>(slot_number);
    if (n == 132) {
        program.progress()->transfer_start(slot, static_cast<int>(wparam), where);
    } else {
        program.progress()->transfer_progress(
            slot, where + "  " + sectotime(static_cast<float>(s.seconds_remaining)), s.bytes_transferred);
    }
}

void composers_done(RemoteProgram& program, std::intptr_t song, std::intptr_t count) {
    Subsystems& s = program.subsystems();
    const LanguageTexts& texts = program.texts();
    if (count == -1) {
        show_message(texts.text(771), texts.text(739) + " " + s.streams->repertoire_host(), kMessageError);
    } else if (count == 0) {
        show_message(texts.text(771), texts.text(1407), kMessageError);
    } else {
        s.prelisten->composers_received(static_cast<int>(song));
    }
    if (QWidget* w = s.prelisten->window())
        if (auto* button = find_control<QWidget>(w, "cmdscaricaautori")) button->setEnabled(true);
}

void group_deleted(RemoteProgram& program, const std::string& stored, std::intptr_t answer) {
    if (answer != 6) return;
    if (delete_file(local_path(stored), true) != -1) return;
    Subsystems& s = program.subsystems();
    s.playlists->aggiorna_elenco_gruppi();
    if (path_base_name(stored) != cut_and_trim(s.playlists->live_list_title())) return;
    RemoteState& state = program.state();
    for (std::size_t i = 0; i <= 512; ++i) {
        s.audio->liberarisorseoggetto(state.live_list[i]);
        init_object(state.live_list[i]);
    }
}

void dialog_activated(RemoteProgram& program, std::intptr_t handle) {
    NamedTimer* t = program.timer("tmaggiornadialog");
    if (!t) return;
    t->set_enabled(false);
    set_tag(t, std::to_string(handle));
    t->set_enabled(true);
}

}  // namespace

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

void Win_1_MessageProc(RemoteProgram& program, std::uint32_t number, std::intptr_t w, std::intptr_t l,
                       const std::string& text) {
    const int n = static_cast<int>(number) - static_cast<int>(WM_APP);
    if (!text.empty() && !message_carries_text(n)) {
        write_debug_log("Message dropped: WM_APP+" + std::to_string(n) + " carries no text");
        return;
    }
    Subsystems& s = program.subsystems();
    RemoteState& state = program.state();
    const LanguageTexts& texts = program.texts();
    switch (n) {
        case 1:
            s.audio->syncproc(w, l);
            break;
        case 5:
            s.audio->lanciabasevoicetrack(w, l);
            break;
        case 6:
            s.audio->myfadeinout(l, -1.0f, -1.0f, state.studio_settings->default_fade_seconds);
            break;
        case 7:
            s.prelisten->run_midstream_tag(w, l);
            break;
        case 13:
            s.prelisten->cover_ready(text);
            break;
        case 55:
            file_received(program, w, l);
            break;
        case 56:
            file_sent(program, w, l);
            break;
        case 66:
            s.songs->show_prelisten_stream_title(w, text);
            break;
        case 77:
        case 78: {
            auto [title, message] = split_text_pair(text);
            show_message(title, message, n == 78 ? kMessageError : kMessageConfirmation);
            break;
        }
        case 95:
            s.audio->WASAPINOTIFYPROC(w, l);
            break;
        case 96:
            s.songs->finesongthread(w);
            break;
        case 97:
            list_command(program, w, l);
            break;
        case 99:
            chooser_result(program, w);
            break;
        case 101:
            quit_request(program, w);
            break;
        case 104: {
            const auto [title, message] = split_text_pair(text);
            if (program.progress()) program.progress()->mostra_progresso(title, message, true);
            break;
        }
        case 105:
            if (program.progress()) program.progress()->hide_progress();
            break;
        case 107:
            s.streams->apply_video_sync_slider();
            break;
        case 109:
            s.prelisten->waveform_ready(w, l);
            break;
        case 110:
            show_message(texts.text(1100), "Error " + std::to_string(l), kMessageError);
            s.prelisten->show_waveform_frame();
            break;
        case 112:
            s.prelisten->midstream_click(static_cast<int>(w), static_cast<int>(l));
            break;
        case 113:
            if (program.progress()) program.progress()->set_progress_label(text);
            break;
        case 114:
            if (program.progress())
                program.progress()->set_progress_value(static_cast<int>(w), static_cast<int>(l));
            break;
        case 119:
            s.link->tcp_get(w);
            break;
        case 121:
            // The platform's simulated key releases have no counterpart: Qt delivers no key as held.
            write_debug_log("Key release message does not apply on this system");
            break;
        case 126:
            write_debug_log("BASS_SYNC_STALL handle=" + std::to_string(w) + " - state=" + std::to_string(l));
            break;
        case 127:
            if (QWidget* control = widget_from_handle(w)) control->setEnabled(l != 0);
            break;
        case 128:
            s.songs->read_stream_tags(w, l);
            break;
        case 131:
        case 132:
            transfer_window(program, n, w, l);
            break;
        case 138:
            s.audio->podcast_start();
            break;
        case 139:
            s.audio->podcast_done();
            break;
        case 170:
            s.link->connect_or_disconnect();
            break;
        case 194:
            s.prelisten->lookup_done(static_cast<int>(w));
            break;
        case 195:
            s.playlists->elencoplaylist_tastodestro(static_cast<int>(w));
            break;
        case 201:
            s.prelisten->apply_lookup_fields();
            break;
        case 219:
            s.prelisten->song_announcement_click();
            break;
        case 222:
            composers_done(program, w, l);
            break;
        case 226:
            s.playlists->clear_live_list_title();
            break;
        case 227:
            group_deleted(program, text, l);
            break;
        case 231:
            dialog_activated(program, w);
            break;
        case 10:  // end or free sync of an opened stream
        case 47:  // let through from other processes, no handler
        case 62:
        case 81:  // a commercial break was placed as an event element
        case 90:
        case 235:   // end of a speech request
        case 3000:  // wake-up of the video player
            break;
        default:
            write_debug_log("Message not handled: WM_APP+" + std::to_string(n) + " - " + std::to_string(w) +
                            " - " + std::to_string(l));
            break;
    }
}

}  // namespace vorna
