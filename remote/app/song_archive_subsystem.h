// The song archive in the running program: one SongArchive on the program's song and settings slices,
// its services bound to the message window, the studio link, the folder list, the audio engine's media
// opener, the per-song working arrays and the archive window; the studio's song commands (224, 4, 9,
// 19 and 232 of kind 20); the stream titles of playing URL streams (WM_APP_STREAM_META,
// WM_APP_STREAM_TITLE); the song-list timer aggiornalistacanzoni; the archive window songlist on the
// main window's first page (lists 20 and 21 join playlistview), its command-bar buttons 50-53, the
// right-click commands of lists 20 and 21, the song menu (200-213, 501, 601, 602) and the CSV export
// window (also menu 703 for the random files); the cover pictures; the song import (menu 200 opens its
// window, the other song-menu codes the import worker's modes; WM_APP_SONG_THREAD_DONE ends a run), the
// two video-site windows (the playlist menu's code 16, main menu 214) and the announcement files.
//
// Provides SongArchiveFiles and SongRecordEdits (the archive's), SongArchiveReload, SongListRefresh,
// SongListColumns, CsvExports (the export window's), SongCovers, VideoSiteImport (the video-site
// windows') and SongAnnouncements (the announcement files').
//
// The pre-listen window and the rotation's descriptions belong to other subsystems: until they are
// there, their steps log that they are not built (the pre-listen tag helpers keep their plain forms).
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract). The
// archive's services that the song-import worker also calls (show_message, send_to_studio,
// find_in_folder_list, open_media) are safe there: the two middle ones run their work on the
// user-interface thread (run_on_ui_thread) and wait for it; open_media is the audio engine's
// sound_header1, which keeps two openings apart with the audio slice's sound mutex.
#pragma once

#include <memory>

#include "platform/forms/named_timer.h"
#include "remote/main/subsystems.h"
#include "remote/songs/covers.h"
#include "remote/songs/song_archive_reload.h"
#include "remote/songs/song_covers.h"
#include "remote/songs/song_list_actions.h"
#include "remote/songs/song_list_columns.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/stream_tags.h"

namespace vorna {

class CsvExportWindow;
class SongAnnouncementFiles;
class SongArchive;
class SongImportWindow;
class SongImporter;
class SongListWindow;
class VideoSiteWindows;

class ProgramSongArchive final : public Subsystem,
                                 public SongArchiveReload,
                                 public SongListRefresh,
                                 public SongListColumns,
                                 public SongListActions,
                                 public SongCovers {
public:
    ProgramSongArchive();
    ~ProgramSongArchive() override;

    void attach(RemoteProgram& program) override;
    void wire(RemoteProgram& program) override;
    void startup(StartupStep step) override;
    void end(EndStep step) override;

    SongArchive* archive() { return archive_.get(); }
    SongListWindow* window() { return window_.get(); }
    CsvExportWindow* csv_export_window() { return csv_.get(); }
    SongImporter* importer() { return importer_.get(); }
    SongImportWindow* import_window() { return import_window_.get(); }
    VideoSiteWindows* video_site_windows() { return video_windows_.get(); }
    SongAnnouncementFiles* announcements() { return announcements_.get(); }

    // The song archive window's menu codes that belong to the import: 200 shows the import window,
    // any other starts songprocess with the code while no run is under way.
    void song_import(int code);

    // SongArchiveReload.
    void reload_song_archive() override;
    // SongListRefresh.
    void stop_song_list_timer() override;
    void restart_song_list_timer() override;
    void aggiornalistacanzoni_Timer() override;
    // SongListColumns.
    void impostacolonnecanzoni() override;
    // SongListActions (nothing before the window is built).
    void aggiorna_cbgenere() override;
    void apply_copy_list() override;
    // SongCovers.
    std::string dammi_copertina(playout_element& element, bool local_only) override;
    std::string dammi_copertinadatag(const playout_element& element) override;
    bool estrai_copertina(const std::string& media_path, const std::string& picture_path) override;

    // WM_APP_STREAM_META: the stream's metadata from the audio kit into URL entry `value` and the
    // pre-listen window's title, shown when the audio now arriving is heard.
    void read_stream_tags(std::intptr_t channel, std::intptr_t value);
    // WM_APP_STREAM_TITLE and the at-once titles: into the pre-listen window's `nuovonome` when the
    // channel is the pre-listen channel.
    void show_prelisten_stream_title(std::intptr_t channel, const std::string& title);

    // What the last read_stream_tags found (the log and the tests).
    const StreamTagResult& last_stream_tags() const { return last_stream_tags_; }

private:
    struct SongListServices services_for_window();
    CoverServices cover_services();
    void make_import(RemoteProgram& program);
    // The end of an import run (WM_APP_SONG_THREAD_DONE): finesongthread, then the archive load that
    // waited for it.
    void import_run_ended(int mode);

    RemoteProgram* program_ = nullptr;
    std::unique_ptr<SongArchive> archive_;
    std::unique_ptr<SongListWindow> window_;
    std::unique_ptr<CsvExportWindow> csv_;
    std::unique_ptr<NamedTimer> aggiornalistacanzoni_;
    std::unique_ptr<SongImporter> importer_;
    std::unique_ptr<SongImportWindow> import_window_;
    std::unique_ptr<VideoSiteWindows> video_windows_;
    std::unique_ptr<SongAnnouncementFiles> announcements_;
    StreamTagResult last_stream_tags_;
    bool archive_load_waits_ = false;  // a configuration package came during an import run
};

}  // namespace vorna
