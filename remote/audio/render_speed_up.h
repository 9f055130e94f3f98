// Port: the podcast render's speed-up timer Bass_AumentaX4 switched on or off (provided by the owner
// of the timer, the main program's audio part).
//
// Threading contract: any thread, the kit's included; the call must not block (the provider hands
// the change to the user-interface thread).
#pragma once

namespace vorna {

class RenderSpeedUp {
public:
    virtual void set_speedup_timer(bool on) = 0;

protected:
    ~RenderSpeedUp() = default;
};

}  // namespace vorna
