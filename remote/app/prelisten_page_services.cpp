// The pre-listen window's outward page handlers bound to the running program.
#include "remote/app/prelisten_page_services.h"

#include <filesystem>

#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/main/main_window.h"
#include "remote/main/progress_window.h"
#include "remote/main/question_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/media/catalogue_lookup.h"
#include "remote/playlists/element_lists.h"
#include "remote/rotation/random_files.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/message_window.h"
#include "remote/settings/outside_programs.h"
#include "remote/settings/picture_helpers.h"
#include "remote/songs/date_picker_window.h"
#include "remote/songs/file_tags.h"
#include "remote/songs/song_announcements.h"
#include "remote/songs/song_archive_window.h"
#include "remote/songs/song_hit_list.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/song_record_edits.h"
#include "remote/songs/tag_trailer_io.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_sender.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

namespace {

// The callers pass backslash paths that already end in a separator, such as Temp\. local_path is
// applied last, to the result of app_path, so it converts the whole path and not just the relative
// part.
std::string local_folder(const std::string& relative) { return local_path(app_path(relative)); }

// The width has to be passed because the field arrives as a bare pointer and no longer knows its
// array size; the callers take sizeof on the array itself. An unset or blank setting gives an
// empty string and gets no separator, so a caller can still tell it from a real folder.
std::string setting_folder(const char* field, std::size_t width) {
    const std::string stored = cut_and_trim(read_field(field, width));
    if (stored.empty()) return {};
    return folder_with_separator(local_path(stored));
}

}  // namespace

void StudioTrailerPorts::show_message(const std::string& title, const std::string& text, int kind) {
    // The namespace must be spelled out: inside this class the plain name finds the member itself,
    // and the call would recurse without end.
    vorna::show_message(title, text, kind);
}

void StudioTrailerPorts::report_wrong_file_version(const std::string& path, float version) {
    // Qualified for the same reason as show_message above: the plain name would call this member
    // again.
    vorna::report_wrong_file_version(path, version);
}

void StudioTrailerPorts::send_to_studio(std::string payload) {
    if (StudioSender* link = program_.ports().find<StudioSender>()) link->send_to_studio(std::move(payload));
}

std::string StudioTrailerPorts::find_in_folder_list(const std::string& file_name) {
    FolderDirectory* folders = program_.ports().find<FolderDirectory>();
    // An empty string stands both for a missing folder list and for whatever the list itself
    // answers with an empty string; rewrite_file_trailer below treats the two alike and leaves the
    // file as it is.
    return folders ? folders->find_in_folder_list(file_name) : std::string();
}

// The handlers keep references to program, its state and picker, so all three must outlive the
// returned services. Ports are looked up when a handler runs, not here, so the services can be
// built before the ports they use are provided.
PageActionServices page_action_services(RemoteProgram& program, std::unique_ptr<DatePicker>& picker) {
    RemoteState& state = program.state();
    PageActionServices s;
    s.send_to_studio = [&program](std::string payload) {
        // The adapter holds nothing but a reference to the program, so a temporary one per call is
        // enough.
        StudioTrailerPorts(program).send_to_studio(std::move(payload));
    };
    s.connected = [&program] {
        const StudioConnection* link = program.ports().find<StudioConnection>();
        // A missing link counts as not connected.
        return link && link->connected();
    };
    // The handlers below copy this helper by value, because the local itself is gone by the time
    // they run. The copy still refers to the program by reference.
    auto uploads = [&program](const char* what, const std::function<void(StudioUploads&)>& f) {
        program.ports().use<StudioUploads>(what, f);
    };
    s.upload_list_add = [uploads](const std::string& path, int kind) {
        uploads("Studio link: upload_list_add", [&](StudioUploads& u) { u.upload_list_add(path, kind); });
    };
    s.upload_list_remove = [uploads](const std::string& path) {
        uploads("Studio link: upload_list_remove", [&](StudioUploads& u) { u.upload_list_remove(path); });
    };
    s.request_media_delete = [uploads](const std::string& file, int kind) {
        uploads("Studio link: request_media_delete",
                [&](StudioUploads& u) { u.request_media_delete(file, kind, 0); });
    };
    s.request_file = [uploads](const std::string& name, int kind) {
        uploads("Studio link: request_file", [&](StudioUploads& u) { u.request_file(name, kind); });
    };
    s.choose_file = [&program](const CommonDialog& dialog, QWidget* control) {
        FileChoosers* choosers = program.choosers();
        // Without the choosers the request is reported through not_built, and the control stays as
        // it was.
        if (!choosers) {
            program.ports().not_built("Configuration: SelectAndOpenFile");
            return;
        }
        // The dialog's description must be in mycdlg before the call, since SelectAndOpenFile is
        // handed only the control's window handle.
        choosers->mycdlg = dialog;
        choosers->SelectAndOpenFile(window_handle(control));
    };
    s.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    s.ask_yes_no = [&program](const std::string& text, const std::string& title,
                              std::function<void(bool)> then) {
        program.ask_yes_no(text, title, std::move(then));
    };
    s.ask_with_buttons = [&program](const std::string& text, const std::string& buttons,
                                    std::function<void(int)> then) {
        // The owner is read at the time of the question, and is null while there is no main
        // window.
        QWidget* owner = program.main_window() ? program.main_window()->form() : nullptr;
        ask_with_buttons(program, text, buttons, owner, std::move(then));
    };
    s.song_saved = [&program](std::int32_t song) {
        program.ports().use<SongRecordEdits>("Song archive: song_saved",
                                             [&](SongRecordEdits& songs) { songs.song_saved(song); });
    };
    s.save_random_entry = [&program](std::int32_t entry, const RandomEntryEdits& edits) {
        // The answer is carried out of the callback through this variable. If the callback is not
        // run because the port is missing, it stays false and the caller sees the entry as not
        // saved.
        bool saved = false;
        program.ports().use<RandomFiles>("Random files: save_entry_edits", [&](RandomFiles& files) {
            saved = files.save_entry_edits(entry, edits);
        });
        return saved;
    };
    s.write_song_trailer = [&program, &state](std::int32_t song, const std::string& folder) {
        // Record 0 is not accepted as a song: with 10 records, songs 1 to 9 pass, while 0, 10 and
        // negative numbers return without writing anything.
        if (song < 1 || song >= static_cast<std::int32_t>(state.archive.songs.size())) return;
        song_record copy;
        {
            // The record is copied under the lock and the lock is released at the end of this
            // block, so the file is written without holding up other users of the archive.
            std::lock_guard lock(state.archive.mutex);
            copy = state.archive.songs[static_cast<std::size_t>(song)];
        }
        StudioTrailerPorts studio(program);
        write_song_trailer(copy, folder, program.texts(), studio.ports());
        // Only validity_rule goes back from the copy. Storing the whole copy would overwrite
        // changes made to the record's other fields while the trailer was being written.
        std::lock_guard lock(state.archive.mutex);
        state.archive.songs[static_cast<std::size_t>(song)].validity_rule = copy.validity_rule;
    };
    s.rewrite_file_trailer = [&program](const std::string& file_name,
                                        const std::function<void(tag_trailer&)>& change) {
        StudioTrailerPorts studio(program);
        const std::string folder = studio.find_in_folder_list(file_name);
        if (folder.empty()) {
            write_debug_log("copy_properties_to_random_file: " + file_name + " is in no folder of the list");
            return;
        }
        // The two parts are joined as they stand, so the folder has to come with its separator at
        // the end.
        const std::string path = folder + file_name;
        tag_trailer t{};
        // Only a read that returns -1 goes on. With any other result the file is left untouched,
        // so the zeroed trailer is never passed to change and written over it.
        if (read_tag_trailer(path, t) != -1) return;
        change(t);
        write_tag_trailer(path, t, program.texts(), studio.ports());
    };
    s.refresh_song_objects = [&program](std::int32_t song) {
        // Without the playlists or their element lists there is nothing to refresh, and the call
        // does nothing.
        if (ProgramPlaylists* p = program.ports().find<ProgramPlaylists>())
            if (Playlists* lists = p->element_lists()) lists->refresh_song_objects(song);
    };
    s.catalogue = [&program] { return program.ports().find<CatalogueLookup>(); };
    s.announcements = [&program] { return program.ports().find<SongAnnouncements>(); };
    s.read_file_tags = [](const std::string& path, tag_trailer& t) {
        // The trailer is initialised before the read, as the caller's record may still hold values
        // from earlier use.
        init_id3tag(t);
        return read_file_tags(path, t) != 0;
    };
    // The return type is written out because it cannot be deduced from the braced pair below.
    // Without the hit list both counters are zero.
    s.hit_counters = [&program]() -> std::pair<std::int32_t, std::int64_t> {
        const SongHitList* songs = program.ports().find<SongHitList>();
        if (!songs) return {0, 0};
        return {songs->hit_song_count(), songs->hit_value_sum()};
    };
    s.count_songs = [&program] {
        if (SongHitList* songs = program.ports().find<SongHitList>()) songs->count_songs();
    };
    s.pick_date = [&program, &picker](int label, std::int32_t day,
                                      std::function<void(int, std::int32_t)> ok) {
        // The picker belongs to the caller and is kept there, so later requests reuse it. Each
        // request still brings its own label, day and ok handler.
        if (!picker) {
            QWidget* main = program.main_window() ? program.main_window()->form() : nullptr;
            picker = std::make_unique<DatePicker>(main, program.texts());
        }
        picker->build_salvadata_window(label, day, std::move(ok));
    };
    s.refresh_song_archive = [&program] {
        // The two refreshes are independent: a missing archive window does not keep the list timer
        // from being restarted, nor the other way round.
        if (SongListRefresh* refresh = program.ports().find<SongListRefresh>())
            refresh->restart_song_list_timer();
        if (SongArchiveWindow* songs = program.ports().find<SongArchiveWindow>()) songs->aggiorna_cbgenere();
    };
    s.open_with_desktop = [](const std::string& target) { eseguiunoscritto(target, "", 1); };
    s.apply_copy_list = [&program] {
        // This goes through the archive window's own menu handler, so nothing is applied while
        // that window is not provided.
        if (SongArchiveWindow* songs = program.ports().find<SongArchiveWindow>())
            songs->songlist_MenuEvent(600);
    };
    s.adopt_lookup_list = [&program](ListView* view) { program.adopt_list_view(26, view); };
    s.songs_folder = [] { return local_folder("Download\\Songs\\"); };
    s.static_video_folder = [] { return local_folder("Download\\VideoStatic\\"); };
    s.temp_folder = [] { return local_folder("Temp\\"); };
    // The setting is read on each call, so a folder changed in the configuration counts from the
    // next request without building the services again.
    s.cover_folder = [&state] {
        return setting_folder(state.config.studio_settings->cover_folder,
                              sizeof state.config.studio_settings->cover_folder);
    };
    s.announcement_folder = [&state] {
        return setting_folder(state.config.studio_settings->song_announcement_folder,
                              sizeof state.config.studio_settings->song_announcement_folder);
    };
    s.square_picture = [&state](const std::string& picture) {
        fit_picture_to_cover_size(picture, read_field(state.config.studio_settings->cover_size));
    };
    s.show_progress = [&program](const std::string& title, const std::string& text) {
        if (ProgressWindows* p = program.progress()) p->mostra_progresso(title, text, true);
    };
    s.hide_progress = [&program] {
        if (ProgressWindows* p = program.progress()) p->hide_progress();
    };
    s.show_song_archive = [&program] {
        if (MainWindow* main = program.main_window()) {
            // Switching the page does not by itself make the main window the active one, so
            // activation is asked for as well.
            main->show_page(1);
            main->form()->activateWindow();
        }
    };
    s.main_window = [&program]() -> QWidget* {
        return program.main_window() ? program.main_window()->form() : nullptr;
    };
    return s;
}

}  // namespace vorna
