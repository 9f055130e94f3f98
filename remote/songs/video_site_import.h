// Port: the two video-site windows (provided by the song archive's wiring): importaplaylistyoutube,
// which puts a video-site address into a playlist as an element (the playlist menu's code 16), and
// importamenuyoutube, which downloads a video or its audio into a folder (main menu 214).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class VideoSiteImport {
public:
    virtual ~VideoSiteImport() = default;
    // Built on the first call; the address box emptied, the window centred across the main window
    // and shown.
    virtual void build_youtube_playlist_window() = 0;
    virtual void build_youtube_download_window() = 0;
};

}  // namespace vorna
