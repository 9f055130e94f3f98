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
// The video is shown in the pre-listen window's video output (its window id as "wid") when the
// program runs on a window system; offscreen it goes to mpv's null output.
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract).
#pragma once

#include <memory>

#include "platform/forms/named_timer.h"
#include "platform/video/mpv_players.h"
#include "remote/main/subsystems.h"
#include "remote/media/element_video.h"
#include "remote/media/podcast_feed.h"
#include "remote/media/url_connect.h"
#include "remote/media/url_dialog_window.h"
#include "remote/media/url_list.h"
#include "remote/media/url_list_window.h"
#include "remote/media/url_table.h"
#include "remote/media/video_site.h"
#include "remote/settings/message_window.h"

namespace vorna {

class ElementListDisplay;
class ElementListEdits;
class SongRecordEdits;
class StreamPlaying;
class StudioSender;
class StudioUploads;

class ProgramStreams final : public Subsystem {
public:
    ProgramStreams();
    ~ProgramStreams() override;

    void attach(RemoteProgram& program) override;
    void wire(RemoteProgram& program) override;
    void require(PortNeeds& needs) const override;
    void startup(StartupStep step) override;
    void end(EndStep step) override;

    UrlTable* url_table() const { return urls_.get(); }
    ElementVideo* element_video() const { return video_.get(); }
    UrlConnect* url_connect() const { return connect_.get(); }
    video::MpvPlayers* players() const { return players_.get(); }
    NamedTimer* MPVSincroVideo() const { return sync_timer_.get(); }
    UrlListWindow* url_list_window() const { return list_window_.get(); }
    UrlDialogWindow* url_dialog() const { return dialog_.get(); }
    UrlListCommands* url_commands() const { return commands_.get(); }

private:
    void stop_video();
    void make_url_windows();
    void send_url_entry(std::int32_t index);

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
