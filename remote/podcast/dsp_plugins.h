// The podcast's DSP plug-ins: LADSPA plug-in libraries (.so) found in the program's Plugins folder
// and in the folders of LADSPA_PATH (or the system's usual ones), listed by name, loaded one at a time,
// configured through their control ports and run on a channel of the audio kit (the render mixer, else the
// master mixer).
//
// A library may hold several plug-ins: the host takes its first plug-in with two audio inputs and two
// audio outputs, else its first with one of each (run once per channel). A library that cannot be
// opened, has no usable plug-in or whose plug-in cannot be instantiated is reported and not loaded.
//
// Threading contract: load, unload, attach and the controls belong to the user-interface thread. The
// DSP procedure runs on the kit's mixing thread: it only copies samples between the channel's block
// and buffers allocated at load and calls the plug-in's run(); it never allocates and takes no lock.
// Control values are written whole (32-bit floats the plug-in reads at its next run). Unloading
// removes the DSP and waits for the mixing thread (flush_syncs) before the plug-in is cleaned up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_kit.h"

namespace vorna {

struct DspPluginEntry {
    std::string name;  // the plug-in's own name
    std::string file;  // the library's file name (without folder)
    std::string path;  // the full path
    // The combo's entry: name, " - ", file.
    std::string entry() const { return name + " - " + file; }
};

// The folders searched: <App>/Plugins/ first, then each folder of LADSPA_PATH (":"-separated), or
// without it /usr/local/lib/ladspa/ and /usr/lib/ladspa/.
std::vector<std::string> dsp_plugin_folders();
// Every library with a usable plug-in in the folders, in folder order and by file name within one.
std::vector<DspPluginEntry> list_dsp_plugins(const std::vector<std::string>& folders);
// The path of a library file name in the folders; "" when none has it.
std::string find_dsp_plugin(const std::vector<std::string>& folders, const std::string& file);
// The file name an entry "<name> - <file>" names: the part after the last " - " (file names with "-"
// stay whole); the whole text when there is no " - ".
std::string dsp_entry_file(const std::string& entry);

struct DspControl {
    std::string name;
    float minimum = 0, maximum = 0, value = 0;
};

class DspPlugin {
public:
    ~DspPlugin();
    DspPlugin(const DspPlugin&) = delete;
    DspPlugin& operator=(const DspPlugin&) = delete;

    // Opens the library and instantiates its plug-in for `channels` channels at `rate`; nullptr with
    // `error` set when that fails.
    static std::unique_ptr<DspPlugin> load(const std::string& path, int rate, int channels,
                                           std::string& error);

    const std::string& name() const { return name_; }
    const std::vector<DspControl>& controls() const { return controls_; }
    // Sets control i (clamped to its range when it has one); false for an index out of range.
    bool set_control(std::size_t index, float value);
    // Sets the first control whose name contains `name` (case-insensitive).
    bool set_control(const std::string& name, float value);

    // Runs the plug-in on the channel's blocks from now on; false when the kit refuses the DSP.
    bool attach(audio::AudioKit& kit, audio::Handle channel);
    // Takes it off its channel (and waits for the mixing thread to let go of it).
    void detach();
    audio::Handle channel() const { return channel_; }

private:
    DspPlugin() = default;
    bool process(float* samples, int frames, int channels);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string name_;
    std::vector<DspControl> controls_;
    audio::AudioKit* kit_ = nullptr;
    audio::Handle channel_ = 0;
    audio::DspHandle dsp_ = 0;
};

}  // namespace vorna
