// Port: the timer MPVSincroVideo that keeps the pre-listen video in step (provided by the timer's
// owner): paused while a video opens, its count started again after a re-alignment.
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class VideoSyncTimer {
public:
    virtual bool sync_timer_running() const = 0;
    // Disabled and enabled again: the full interval counts from now.
    virtual void restart_sync_timer() = 0;
    virtual void enable_sync_timer(bool on) = 0;

protected:
    ~VideoSyncTimer() = default;
};

}  // namespace vorna
