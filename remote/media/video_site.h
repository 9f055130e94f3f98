// youtubegeturl: a video site's page address resolved to its direct media address and its title by
// yt-dlp (Debian's, from PATH), run with an argument list (never through a shell) and only for
// http(s) addresses. Its output goes to <App>/Temp/yt-dlp_<ms>.txt (first line the title, second the
// media address) and its errors to <App>/Debug/ under the same name; neither file is deleted.
//
// The program runs on its own; the answer comes on the user-interface thread when it ended (also when
// it could not start: empty texts and a log line). It never waits on the user-interface thread.
//
// Threading contract: user-interface thread.
#pragma once

#include <QObject>

#include <functional>
#include <string>

#include "remote/media/video_site_addresses.h"

namespace vorna {

class VideoSiteResolver final : public VideoSiteAddresses {
public:

    // app_folder: <App>, ending with "/"; program: the yt-dlp to run.
    explicit VideoSiteResolver(std::string app_folder, std::string program = "yt-dlp");
    // media: the direct address ("" on failure); title: the first line of the output ("" when none).
    void youtubegeturl(const std::string& address, Resolved done) override;
    // The output file of the last run ("" before any).
    const std::string& last_output_file() const { return last_output_; }

private:
    std::string app_folder_, program_, last_output_;
    QObject runs_;  // the running programs end with the object
};

}  // namespace vorna
