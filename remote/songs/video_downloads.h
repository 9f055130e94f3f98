// Port: the video download tool (yt-dlp with ffmpeg from the search path), as the video-site
// windows and the song import run it (provided by VideoDownloadTool, video_site_window.h).
//
// Threading contract: missing_video_tool and start_video_download on the user-interface thread;
// download_into_temp waits until the tool ends, so only workers call it.
#pragma once

#include <functional>
#include <string>

#include "remote/settings/outside_programs.h"

namespace vorna {

class VideoDownloads {
public:
    // The program missing from the search path, "" when both are there.
    virtual std::string missing_video_tool() const = 0;
    // The download on a worker of the thread table, its lines shown in the progress window while it
    // runs; nothing waits for its end.
    virtual void start_video_download(const YtdlpDownload& download) = 0;
    // run_ytdlp into <App>/Temp/YouTube/ (emptied first), the tool's lines to on_line; its exit code.
    // An empty language is the user's.
    virtual int download_into_temp(const std::string& address, bool audio_only, bool plain,
                                   const std::string& language,
                                   const std::function<void(const std::string& line)>& on_line) = 0;

protected:
    ~VideoDownloads() = default;
};

}  // namespace vorna
