// The banners page's own looks at a file the operator chose (the banners tab, banners_tab_window.h,
// takes them; its part passes them on).
//
// Threading contract: user-interface thread only.
#pragma once

#include <functional>
#include <string>

namespace vorna {

// The page's own two looks at a chosen file; each one left empty is the default.
struct BannersTabHooks {
    // Whether the audio library opens the file. Default: every file but a picture.
    std::function<bool(const std::string& path)> audio_opens;
    // ffmpeg's path, "" when missing. Default: ffmpeg on the search path (the system's package).
    std::function<std::string()> ffmpeg;
};

}  // namespace vorna
