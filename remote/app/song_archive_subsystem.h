// The song archive in the running program: one SongArchive on the program's song and settings slices,
// the studio's song commands (224, 4, 9, 19 and 232 of kind 20); the stream titles of playing URL
// streams (WM_APP_STREAM_META, WM_APP_STREAM_TITLE); the song-list timer aggiornalistacanzoni; the
// archive window songlist on the main window's first page (lists 20 and 21 join playlistview), its
// command-bar buttons 50-53, the right-click commands of lists 20 and 21, the song menu (200-213,
// 501, 601, 602) and the CSV export window (also menu 703 for the random files); the cover pictures;
// the song import (menu 200 opens its window, the other song-menu codes the import worker's modes;
// WM_APP_SONG_THREAD_DONE ends a run), the two video-site windows (the playlist menu's code 16, main
// menu 214) and the announcement files.
//
// Provides SongArchiveFiles, SongRecordEdits, HitListCount, SongTableIndex and SongPlayStatistics (the
// archive's), SongArchiveReload, SongListRefresh, SongListColumns and SongListActions (this part's,
// for the archive window and its timer), CsvExports (the export window's), SongCovers (the cover
// pictures'), VideoSiteImport (the video-site windows') and SongAnnouncements (the announcement
// files'). Requires the studio link's StudioSender, StudioUploads, StudioConnection and
// StudioCommands, the audio engine's ElementMedia and StreamChannels, the pre-listen window's
// PrelistenWindow and PropertyCopies, the rotation's RandomFiles and the element lists'
// ElementListSongs.
//
// The archive, the export window, the video-site windows, the covers and the announcement files are
// made at attach, as they provide ports; the studio link's and the audio engine's ports they use reach
// them through the relays below, bound in wire. The archive window and the import are made in wire,
// with the ports they use.
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract), except
// SongImportHandover's, which the song-import worker calls: progress goes to the main window through
// the message hub, the rest runs on the user-interface thread (run_on_ui_thread) and waits for it.
// The media relay is also called on the worker: it is the audio engine's sound_header1, which keeps
// two openings apart with the audio slice's sound mutex.
#pragma once

#include <memory>

#include "platform/forms/named_timer.h"
#include "remote/app/frame_ports.h"
#include "remote/main/subsystems.h"
#include "remote/prelisten/property_copies.h"
#include "remote/settings/message_window.h"
#include "remote/settings/outside_programs.h"
#include "remote/songs/cover_studio.h"
#include "remote/songs/song_archive_reload.h"
#include "remote/songs/song_import_handover.h"
#include "remote/songs/song_imports.h"
#include "remote/songs/song_list_actions.h"
#include "remote/songs/song_list_columns.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/song_media.h"
#include "remote/songs/song_tag_rules.h"
#include "remote/songs/stream_tags.h"
#include "remote/studiolink/studio_sender.h"

namespace vorna {

class CoverPictures;
class CsvExportWindow;
class ElementListSongs;
class ElementMedia;
class PrelistenWindow;
class PropertyCopies;
class RandomFiles;
class SongAnnouncementFiles;
class SongArchive;
class SongImportWindow;
class SongImporter;
class SongListWindow;
class StreamChannels;
class StudioConnection;
class StudioUploads;
class VideoDownloadTool;
class VideoSiteWindows;

// The studio link's sender for the archive, which is made before the link's ports are looked up; any
// thread (a call off the user-interface thread runs there and waits for it).
class LinkedStudioSender final : public StudioSender {
public:
    void bind(StudioSender& link) { link_ = &link; }
    void send_to_studio(std::string payload) override;

private:
    StudioSender* link_ = nullptr;
};

// The audio engine's sound_header1 for the archive and the announcement files.
class EngineSongMedia final : public SongMedia {
public:
    void bind(ElementMedia& media) { media_ = &media; }
    bool open_song_file(const std::string& folder, const std::string& file_name, std::uint32_t flags,
                        tag_trailer& tag) override;
    bool media_opens(playout_element& element) override;

private:
    ElementMedia* media_ = nullptr;
};

// The pre-listen window's property copies as the import's apply mode uses them: the provider is looked
// up at each use, so that a part wired later (a test's stand-in) takes the place of the window's.
class FoundPropertyCopies final : public PropertyCopies {
public:
    void bind(PortRegistry& ports) { ports_ = &ports; }
    std::vector<std::string> chosen_property_captions() override;
    void copy_properties_to_song(std::int32_t song) override;
    void copy_properties_to_random_file(std::int32_t category) override;

private:
    PropertyCopies* found() const;
    PortRegistry* ports_ = nullptr;
};

// A new song takes its fields from its file's trailer by the pre-listen window's rules.
class PrelistenTagRules final : public SongTagRules {
public:
    void assegnatagacanzone(const tag_trailer& tag, song_record& song) const override;
};

// The studio link's side of the covers: the cover request (RemoteOggetto, e, 20) and the upload list.
class LinkCoverStudio final : public CoverStudio {
public:
    void bind(StudioSender& sender, StudioUploads& uploads) {
        sender_ = &sender;
        uploads_ = &uploads;
    }
    void request_cover(const playout_element& element) override;
    void upload_list_add(const std::string& stored_path, int kind) override;

private:
    StudioSender* sender_ = nullptr;
    StudioUploads* uploads_ = nullptr;
};

class ProgramSongArchive final : public Subsystem,
                                 public SongArchiveReload,
                                 public SongListRefresh,
                                 public SongListColumns,
                                 public SongListActions,
                                 public SongImports,
                                 public SongImportHandover {
public:
    ProgramSongArchive();
    ~ProgramSongArchive() override;

    void attach(RemoteProgram& program) override;
    void wire(RemoteProgram& program) override;
    void require(PortNeeds& needs) const override;
    void startup(StartupStep step) override;
    void end(EndStep step) override;

    SongArchive* archive() { return archive_.get(); }
    // The archive window, built now when its page was not yet.
    SongListWindow* window();
    CsvExportWindow* csv_export_window() { return csv_.get(); }
    SongImporter* importer() { return importer_.get(); }
    SongImportWindow* import_window() { return import_window_.get(); }
    VideoSiteWindows* video_site_windows() { return video_windows_.get(); }
    SongAnnouncementFiles* announcements() { return announcements_.get(); }

    // How the CSV export and the import's lists are opened with the desktop's program; tests replace
    // it.
    void set_shell_opener(std::function<void(const std::string& path)> opener) {
        frame_->desktop.set_shell_opener(std::move(opener));
    }

    // SongImports: 200 shows the import window, any other code starts songprocess with the code while
    // no run is under way.
    void song_import(int code) override;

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

    // SongImportHandover (the import's worker).
    void progress_text(const std::string& title, const std::string& text) override;
    void progress_label(const std::string& text) override;
    void progress_value(int value, int maximum) override;
    bool stop_requested() override;
    void offer_new_song(std::int32_t song, const std::string& stored_copy) override;
    void reset_song_filters() override;

    // WM_APP_STREAM_META: the stream's metadata from the audio kit into URL entry `value` and the
    // pre-listen window's title, shown when the audio now arriving is heard.
    void read_stream_tags(std::intptr_t channel, std::intptr_t value);
    // WM_APP_STREAM_TITLE and the at-once titles: into the pre-listen window's `nuovonome` when the
    // channel is the pre-listen channel.
    void show_prelisten_stream_title(std::intptr_t channel, const std::string& title);

    // What the last read_stream_tags found (the log and the tests).
    const StreamTagResult& last_stream_tags() const { return last_stream_tags_; }

private:
    void make_windows(RemoteProgram& program);
    void make_import(RemoteProgram& program);
    void build_song_list_window();
    void register_commands(RemoteProgram& program);
    // The end of an import run (WM_APP_SONG_THREAD_DONE): finesongthread, then the archive load that
    // waited for it.
    void import_run_ended(int mode);

    RemoteProgram* program_ = nullptr;
    // The frame's windows, the shell and the relays to other parts' ports.
    ShownMessages messages_;
    std::unique_ptr<FramePorts> frame_;
    LinkedStudioSender studio_;
    EngineSongMedia media_;
    PrelistenTagRules tag_rules_;
    LinkCoverStudio cover_link_;
    FoundPropertyCopies properties_;
    // What wire finds of the other parts.
    StudioUploads* uploads_ = nullptr;
    StudioConnection* connection_ = nullptr;
    StreamChannels* streams_ = nullptr;
    PrelistenWindow* prelisten_ = nullptr;
    RandomFiles* random_files_ = nullptr;
    ElementListSongs* element_lists_ = nullptr;

    std::unique_ptr<SongArchive> archive_;
    std::unique_ptr<CoverPictures> covers_;
    std::unique_ptr<SongListWindow> window_;
    std::unique_ptr<CsvExportWindow> csv_;
    std::unique_ptr<NamedTimer> aggiornalistacanzoni_;
    std::unique_ptr<VideoDownloadTool> downloads_;
    std::unique_ptr<SongImporter> importer_;
    std::unique_ptr<SongImportWindow> import_window_;
    std::unique_ptr<VideoSiteWindows> video_windows_;
    std::unique_ptr<SongAnnouncementFiles> announcements_;
    StreamTagResult last_stream_tags_;
    bool archive_load_waits_ = false;  // a configuration package came during an import run
};

}  // namespace vorna
