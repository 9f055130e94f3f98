// Port: the download progress window progressodownload as a part that waits for the studio's files
// watches it, and as the studio link places it (provided by each program's progress windows).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class DownloadProgress {
public:
    // Made ready for a wait: the operator's earlier closing of the window no longer counts.
    virtual void reset_download_wait() = 0;
    // Whether the window is on show now.
    virtual bool download_window_shown() const = 0;
    // Whether the operator closed the window since the wait was made ready.
    virtual bool download_cancelled() const = 0;
    // The window as tall as its highest busy line, or hidden when no line is busy (after a transfer
    // started or ended).
    virtual void place_download_progress_window() = 0;

protected:
    ~DownloadProgress() = default;
};

}  // namespace vorna
