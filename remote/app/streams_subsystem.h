// The streams in the running program: the URL table (VornaCacheUrl.dat after a configuration package,
// the studio's code 231), the video players on libmpv with their wake-up message, the video clock
// mixer, the timer MPVSincroVideo, connettiurl (with yt-dlp for video-site pages and the podcast feed
// reader) and the element video for the pre-listen window and the audio engine.
//
// Provides UrlFiles (the table) and, once the audio engine is there, UrlStreams (connettiurl and the
// element video); registers CMD_URL_ENTRY with the link and WM_APP_VIDEO_WAKEUP; gives the audio
// engine the player's properties and the A/V sync of a video whose audio joined a mixer. The URL list
// window editaurl (page 4, list 23) with its commands (the command bars' 71..78 and list 23's 0 and 1)
// and the URL dialog singleurl, which saves an entry and sends it to the studio.
//
// Requires the studio link (its uploads, sender and login), the element lists' edits and display, the
// song archive's edits, the audio engine's media and the operator's questions; the URL list's commands,
// the URL dialog and the element video take them in wire. The video pauses and restarts MPVSincroVideo through this part (VideoSyncTimer).
//
// The video is shown in the pre-listen window's video output (its window id as "wid") when the
// program runs on a window system; offscreen it goes to mpv's null output.
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract).
#pragma once

#include <memory>

#include "platform/forms/named_timer.h"
#include "platform/video/mpv_players.h"
#include "remote/main/remote_state.h"
#include "remote/main/subsystems.h"
#include "remote/media/companion_files.h"
#include "remote/media/element_video.h"
#include "remote/media/podcast_feed.h"
#include "remote/media/url_connect.h"
#include "remote/media/url_dialog_window.h"
#include "remote/media/url_list.h"
#include "remote/media/url_list_window.h"
#include "remote/media/url_table.h"
#include "remote/media/video_output.h"
#include "remote/media/video_site.h"
#include "remote/media/video_sync_timer.h"
#include "remote/settings/message_window.h"

namespace vorna {

class ElementListDisplay;
class ListPropertiesText;
class ElementListEdits;
class SongRecordEdits;
class StreamPlaying;
class StudioSender;
class StudioUploads;

// The pre-listen window's video output as the element video draws into it (none offscreen).
class PrelistenVideoOutput final : public VideoOutputWindow {
public:
    explicit PrelistenVideoOutput(const PortRegistry& ports) : ports_(ports) {}
    std::int64_t video_window_id() override;

private:
    const PortRegistry& ports_;
};

// The companion videos and pictures of the local static-video folder (when the studio names one).
class StaticVideoFiles final : public CompanionFiles {
public:
    explicit StaticVideoFiles(const RemoteState& state) : state_(state) {}
    std::string static_video_folder() const override;
    std::string companion_folder(const playout_element& element) const override;
    int companion_video_position() const override { return -1; }
    bool read_tag_trailer(const std::string& path, tag_trailer& tag) override;

private:
    const RemoteState& state_;
};

class ProgramStreams final : public Subsystem, public VideoSyncTimer {
public:
    ProgramStreams();
    ~ProgramStreams() override;

    void attach(RemoteProgram& program) override;
    void wire(RemoteProgram& program) override;
    void require(PortNeeds& needs) const override;
    void startup(StartupStep step) override;
    void end(EndStep step) override;

    // VideoSyncTimer: MPVSincroVideo.
    bool sync_timer_running() const override;
    void restart_sync_timer() override;
    void enable_sync_timer(bool on) override;

    UrlTable* url_table() const { return urls_.get(); }
    ElementVideo* element_video() const { return video_.get(); }
    UrlConnect* url_connect() const { return connect_.get(); }
    video::MpvPlayers* players() const { return players_.get(); }
    NamedTimer* MPVSincroVideo() const { return sync_timer_.get(); }
    // The URL list's window, built now when its page was not yet.
    UrlListWindow* url_list_window() const;
    UrlDialogWindow* url_dialog() const { return dialog_.get(); }
    UrlListCommands* url_commands() const { return commands_.get(); }

private:
    void stop_video();
    void make_url_windows();
    void build_url_list_window();
    void make_url_commands(RemoteProgram& program, const PortRegistry& registry);
    void make_video(RemoteProgram& program, StreamPlaying& engine);

    // The other parts' ports, found in wire.
    struct Ports {
        StudioUploads* uploads = nullptr;
        StudioSender* sender = nullptr;
        ElementListEdits* list_edits = nullptr;
        ElementListDisplay* list_display = nullptr;
        SongRecordEdits* song_edits = nullptr;
    };

    RemoteProgram* program_ = nullptr;
    StreamPlaying* engine_ = nullptr;  // the audio engine, found in wire; it outlives this part
    Ports ports_;
    std::unique_ptr<UrlTable> urls_;
    std::unique_ptr<video::MpvPlayers> players_;
    std::unique_ptr<PrelistenVideoOutput> video_output_;
    std::unique_ptr<StaticVideoFiles> companions_;
    std::unique_ptr<ListPropertiesText> properties_;  // the video's start line names the properties
    std::unique_ptr<ElementVideo> video_;
    std::unique_ptr<UrlConnect> connect_;
    std::unique_ptr<VideoSiteResolver> video_site_;
    std::unique_ptr<PodcastFeeds> podcasts_;
    ShownMessages messages_;
    std::unique_ptr<NamedTimer> sync_timer_;
    std::unique_ptr<UrlListWindow> list_window_;
    std::unique_ptr<UrlDialogWindow> dialog_;
    std::unique_ptr<UrlListCommands> commands_;
};

}  // namespace vorna
