// LADSPA plug-ins: listing, loading, controls and the DSP procedure on the audio kit.
#include "remote/podcast/dsp_plugins.h"

#include <dlfcn.h>
#include <ladspa.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/core/app_folder.h"
#include "platform/core/log.h"

namespace vorna {

namespace {

// Finds LADSPA libraries in a list of folders, opens one and runs its plug-in on audio blocks.
// Listing and loading share open_library, which leaves the chosen descriptor in a Library whose
// destructor closes the handle. load connects the ports to memory owned by Impl, so later steps
// only touch that memory: set_control stores control values, and process copies samples in, runs
// the instances and copies the results back. The mixing thread reaches process through a captured
// this, so detach has to come before the instances are cleaned up.
constexpr int kMaxBlock = 4096;  // frames per run() call; longer blocks are run in pieces

// Owns the dlopen handle. The descriptor lives inside the library and must not be used once this
// object is gone; a copy would close the handle a second time, so pass it by reference.
struct Library {
    void* handle = nullptr;
    const LADSPA_Descriptor* descriptor = nullptr;
    int ins = 0, outs = 0;  // audio ports of the chosen plug-in
    ~Library() {
        if (handle) dlclose(handle);
    }
};

int count_ports(const LADSPA_Descriptor* d, LADSPA_PortDescriptor kind) {
    int n = 0;
    for (unsigned long i = 0; i < d->PortCount; ++i)
        if ((d->PortDescriptors[i] & (kind | LADSPA_PORT_AUDIO)) == (kind | LADSPA_PORT_AUDIO)) ++n;
    return n;
}

// Opens the library and picks its plug-in; false with the reason.
bool open_library(const std::string& path, Library& lib, std::string& error) {
    // RTLD_NOW resolves all symbols here, so a library with unresolved functions fails at opening
    // and not during run() on the mixing thread.
    lib.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle) {
        const char* e = dlerror();
        error = e ? e : "cannot be opened";
        return false;
    }
    auto fn = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(lib.handle, "ladspa_descriptor"));
    if (!fn) {
        error = "no ladspa_descriptor";
        return false;
    }
    // Keeps the first one-in, one-out plug-in while the search goes on, because a two-channel one
    // at a later index still wins.
    const LADSPA_Descriptor* mono = nullptr;
    for (unsigned long i = 0;; ++i) {
        const LADSPA_Descriptor* d = fn(i);
        if (!d) break;
        // Skips entries lacking a function the host calls without testing it first, or a name to
        // list them by.
        if (!d->instantiate || !d->connect_port || !d->run || !d->Name || !*d->Name) continue;
        const int ins = count_ports(d, LADSPA_PORT_INPUT), outs = count_ports(d, LADSPA_PORT_OUTPUT);
        if (ins == 2 && outs == 2) {
            lib.descriptor = d;
            lib.ins = lib.outs = 2;
            return true;
        }
        if (ins == 1 && outs == 1 && !mono) mono = d;
    }
    if (!mono) {
        error = "no plug-in with one or two audio channels";
        return false;
    }
    lib.descriptor = mono;
    lib.ins = lib.outs = 1;
    return true;
}

// Works out a control's starting value from its hints. A missing bound counts as 0 below or 1
// above, and a sample-rate hint multiplies both by the rate: an upper bound of 0.5 at 48000
// becomes 24000.
float default_value(const LADSPA_PortRangeHint& h, int rate) {
    const LADSPA_PortRangeHintDescriptor d = h.HintDescriptor;
    float lo = LADSPA_IS_HINT_BOUNDED_BELOW(d) ? h.LowerBound : 0.0f;
    float hi = LADSPA_IS_HINT_BOUNDED_ABOVE(d) ? h.UpperBound : 1.0f;
    if (LADSPA_IS_HINT_SAMPLE_RATE(d)) {
        lo *= static_cast<float>(rate);
        hi *= static_cast<float>(rate);
    }
    // A logarithm needs positive bounds, so other ranges are mixed linearly even when hinted
    // logarithmic. Between 20 and 20000 at t = 0.5, the linear mix gives 10010 and the logarithmic
    // one about 632.
    const bool log = LADSPA_IS_HINT_LOGARITHMIC(d) && lo > 0 && hi > 0;
    const auto mix = [&](float t) {
        return log ? std::exp(std::log(lo) * (1 - t) + std::log(hi) * t) : lo * (1 - t) + hi * t;
    };
    switch (d & LADSPA_HINT_DEFAULT_MASK) {
        case LADSPA_HINT_DEFAULT_MINIMUM:
            return lo;
        case LADSPA_HINT_DEFAULT_LOW:
            return mix(0.25f);
        case LADSPA_HINT_DEFAULT_MIDDLE:
            return mix(0.5f);
        case LADSPA_HINT_DEFAULT_HIGH:
            return mix(0.75f);
        case LADSPA_HINT_DEFAULT_MAXIMUM:
            return hi;
        case LADSPA_HINT_DEFAULT_0:
            return 0.0f;
        case LADSPA_HINT_DEFAULT_1:
            return 1.0f;
        case LADSPA_HINT_DEFAULT_100:
            return 100.0f;
        case LADSPA_HINT_DEFAULT_440:
            return 440.0f;
        default:
            return LADSPA_IS_HINT_BOUNDED_BELOW(d) ? lo : 0.0f;
    }
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// From load on, the plug-in holds raw pointers into control_values, in and out, so these vectors
// must not be resized. lib is declared first and therefore destroyed last: the destructor still
// calls into the library to clean up the instances.
struct DspPlugin::Impl {
    Library lib;
    std::vector<LADSPA_Handle> instances;  // one, or one per channel for a mono plug-in
    int channels = 2;
    std::vector<float> control_values;       // one per port (only control ports used)
    std::vector<std::size_t> control_ports;  // port index of each control
    std::vector<float> in, out;              // channels * kMaxBlock each
    ~Impl() {
        const LADSPA_Descriptor* d = lib.descriptor;
        for (LADSPA_Handle h : instances) {
            if (d->deactivate) d->deactivate(h);
            if (d->cleanup) d->cleanup(h);
        }
    }
};

std::vector<std::string> dsp_plugin_folders() {
    std::vector<std::string> folders{app_folder() + "Plugins/"};
    const char* env = std::getenv("LADSPA_PATH");
    {
        // Without LADSPA_PATH, the system's usual plug-in folders.
        std::string all(env && *env ? env : "/usr/local/lib/ladspa:/usr/lib/ladspa");
        std::size_t from = 0;
        while (from <= all.size()) {
            // Clamping to the text's length lets the last folder end without a separator. Empty
            // parts are skipped: "/a::/b/" gives "/a/" and "/b/".
            const std::size_t colon = std::min(all.find(':', from), all.size());
            std::string f = all.substr(from, colon - from);
            if (!f.empty()) {
                if (f.back() != '/') f += '/';
                folders.push_back(f);
            }
            from = colon + 1;
        }
    }
    return folders;
}

std::vector<DspPluginEntry> list_dsp_plugins(const std::vector<std::string>& folders) {
    std::vector<DspPluginEntry> found;
    for (const std::string& folder : folders) {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        // With an error code, a missing or unreadable folder gives an empty iteration instead of
        // an exception.
        for (const auto& item : std::filesystem::directory_iterator(folder, ec))
            if (item.path().extension() == ".so") files.push_back(item.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            try {
                // Open for this turn of the loop only; the name is copied into the entry's string
                // before lib closes.
                Library lib;
                std::string error;
                if (!open_library(file.string(), lib, error)) continue;
                found.push_back({lib.descriptor->Name, file.filename().string(), file.string()});
            } catch (...) {
                write_debug_log("Error on refreshplugindsp - " + file.filename().string());
            }
        }
    }
    return found;
}

// Takes a bare file name: a slash or ".." gives an empty result, so the name cannot point to
// another folder. Folders must end in "/", as dsp_plugin_folders makes them, and the first one
// holding the file wins.
std::string find_dsp_plugin(const std::vector<std::string>& folders, const std::string& file) {
    if (file.empty() || file.find('/') != std::string::npos || file.find("..") != std::string::npos)
        return {};
    for (const std::string& folder : folders) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(folder + file, ec)) return folder + file;
    }
    return {};
}

std::string dsp_entry_file(const std::string& entry) {
    // Searched from the end because a plug-in's name may itself contain the separator: "Comp -
    // Wide - wide.so" gives "wide.so".
    const std::size_t at = entry.rfind(" - ");
    return at == std::string::npos ? entry : entry.substr(at + 3);
}

DspPlugin::~DspPlugin() { detach(); }

std::unique_ptr<DspPlugin> DspPlugin::load(const std::string& path, int rate, int channels,
                                           std::string& error) {
    std::unique_ptr<DspPlugin> p(new DspPlugin());
    p->impl_ = std::make_unique<Impl>();
    Impl& m = *p->impl_;
    if (!open_library(path, m.lib, error)) {
        m.lib.descriptor = nullptr;
        p->impl_.reset();
        return nullptr;
    }
    const LADSPA_Descriptor* d = m.lib.descriptor;
    m.channels = std::clamp(channels, 1, 2);
    // A two-channel plug-in gets one instance; a one-channel plug-in gets one per channel, so that
    // each channel keeps its own filter state.
    const int count = m.lib.ins == 2 ? 1 : m.channels;
    m.in.assign(static_cast<std::size_t>(m.channels) * kMaxBlock, 0.0f);
    m.out.assign(static_cast<std::size_t>(m.channels) * kMaxBlock, 0.0f);
    // One slot per port, audio ports included, so a port's index is also its index here. It has to
    // reach its final size before connect_port takes addresses from it.
    m.control_values.assign(d->PortCount, 0.0f);
    p->name_ = d->Name;
    for (unsigned long i = 0; i < d->PortCount; ++i) {
        const LADSPA_PortDescriptor pd = d->PortDescriptors[i];
        if (!LADSPA_IS_PORT_CONTROL(pd)) continue;
        const LADSPA_PortRangeHint& h = d->PortRangeHints[i];
        // Output controls need a slot too, since the plug-in writes to it, but only input controls
        // are offered for setting.
        m.control_values[i] = default_value(h, rate);
        if (LADSPA_IS_PORT_INPUT(pd)) {
            // control_ports and controls_ grow together; set_control relies on the same index
            // fitting both.
            m.control_ports.push_back(i);
            DspControl c;
            c.name = d->PortNames[i] ? d->PortNames[i] : "";
            c.minimum = LADSPA_IS_HINT_BOUNDED_BELOW(h.HintDescriptor) ? h.LowerBound : -1e30f;
            c.maximum = LADSPA_IS_HINT_BOUNDED_ABOVE(h.HintDescriptor) ? h.UpperBound : 1e30f;
            c.value = m.control_values[i];
            p->controls_.push_back(c);
        }
    }
    for (int k = 0; k < count; ++k) {
        LADSPA_Handle h = d->instantiate(d, static_cast<unsigned long>(rate));
        if (!h) {
            error = "the plug-in could not be instantiated";
            return nullptr;  // the instances made so far are cleaned up with the plug-in
        }
        m.instances.push_back(h);
        int audio_in = 0, audio_out = 0;
        for (unsigned long i = 0; i < d->PortCount; ++i) {
            const LADSPA_PortDescriptor pd = d->PortDescriptors[i];
            if (LADSPA_IS_PORT_CONTROL(pd)) {
                d->connect_port(h, i, &m.control_values[i]);
            } else if (LADSPA_IS_PORT_INPUT(pd)) {
                // A single instance takes channels in the order of its ports; otherwise instance k
                // uses channel k for input and output.
                const int ch = count == 1 ? audio_in++ : k;
                d->connect_port(h, i, m.in.data() + static_cast<std::size_t>(ch) * kMaxBlock);
            } else {
                const int ch = count == 1 ? audio_out++ : k;
                d->connect_port(h, i, m.out.data() + static_cast<std::size_t>(ch) * kMaxBlock);
            }
        }
        if (d->activate) d->activate(h);
    }
    return p;
}

bool DspPlugin::set_control(std::size_t index, float value) {
    if (!impl_ || index >= controls_.size()) return false;
    DspControl& c = controls_[index];
    value = std::clamp(value, c.minimum, c.maximum);
    c.value = value;
    // The plug-in reads this slot through the pointer it got at load, so no further call is
    // needed; c.value is what controls() shows.
    impl_->control_values[impl_->control_ports[index]] = value;
    return true;
}

// The first match in port order wins, so "gain" finds "Input Gain" before "Gain" if that port
// comes first.
bool DspPlugin::set_control(const std::string& name, float value) {
    const std::string want = lower(name);
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (lower(controls_[i].name).find(want) != std::string::npos) return set_control(i, value);
    return false;
}

bool DspPlugin::attach(audio::AudioKit& kit, audio::Handle channel) {
    // Leaves an earlier channel first, because the buffers and instances can serve only one
    // channel's blocks at a time.
    detach();
    audio::ChannelInfo info;
    if (!impl_ || !kit.channel_get_info(channel, info) || info.chans > 2 || info.chans < 1) return false;
    kit_ = &kit;
    dsp_ = kit.channel_set_dsp(
        channel,
        [this](audio::DspHandle, audio::Handle, float* samples, int frames, int chans) {
            return process(samples, frames, chans);
        },
        0);
    if (dsp_ == 0) return false;
    channel_ = channel;
    return true;
}

void DspPlugin::detach() {
    // dsp_ is 0 before a successful attach and after a detach, so repeated calls do nothing here.
    if (kit_ && dsp_ != 0) {
        kit_->channel_remove_dsp(channel_, dsp_);
        kit_->flush_syncs();
    }
    dsp_ = 0;
    channel_ = 0;
}

// The kit delivers interleaved samples, while the plug-in wants a separate buffer per channel.
// With two channels, frame 3 of the second one is block[7] and in[4099]. Channels beyond those
// loaded stay as they came.
bool DspPlugin::process(float* samples, int frames, int chans) {
    Impl& m = *impl_;
    const LADSPA_Descriptor* d = m.lib.descriptor;
    const int used = std::min(chans, m.channels);
    for (int done = 0; done < frames;) {
        // The buffers hold kMaxBlock frames per channel, so 10000 frames run as 4096, 4096 and
        // 1808.
        const int n = std::min(kMaxBlock, frames - done);
        float* block = samples + static_cast<std::size_t>(done) * chans;
        for (int f = 0; f < n; ++f)
            for (int c = 0; c < used; ++c)
                m.in[static_cast<std::size_t>(c) * kMaxBlock + f] = block[f * chans + c];
        for (LADSPA_Handle h : m.instances) d->run(h, static_cast<unsigned long>(n));
        for (int f = 0; f < n; ++f)
            for (int c = 0; c < used; ++c)
                block[f * chans + c] = m.out[static_cast<std::size_t>(c) * kMaxBlock + f];
        done += n;
    }
    return true;
}

}  // namespace vorna
