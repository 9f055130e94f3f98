// The podcast panel's logic: its settings, the DSP plug-in choice (refreshplugindsp, rundspplugin,
// free_dsp_plugin), seeking in the element being rendered, and okcreapodcast_Click, which fills the
// render list from the edited playlist, names the file, asks before replacing one, starts the
// renderer, expands the render list and then drives the render from the event loop.
//
// The render is driven by DelayedSteps: each turn runs the renderer's steps for a few milliseconds of
// wall time and schedules the next turn, so the event loop stays free between turns. In real time
// (speed 0) a turn renders only as far as the wall clock has gone since the start, and what is rendered
// is also played on the pre-listen output (card 11) through a push stream.
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/hub/delayed_steps.h"
#include "remote/podcast/dsp_plugins.h"
#include "remote/podcast/podcast_panel_view.h"
#include "remote/podcast/podcast_renderer.h"
#include "remote/podcast/render_watcher.h"

namespace vorna {

class OperatorQuestions;
class PodcastLists;

// What the panel's start works through.
struct PanelPorts {
    PodcastLists& playlists;       // the edited playlist's title and the selected places of list 1
    OperatorQuestions& questions;  // whether a file that is there is replaced
    DelayedSteps& turns;           // the render's turns from the event loop
};

class PodcastPanel final : public RenderWatcher {
public:
    PodcastPanel(PodcastRenderList& list, PodcastRenderer& renderer, RemoteAudio& engine,
                 SettingsState& config, PanelPorts ports);
    ~PodcastPanel();
    PodcastPanel(const PodcastPanel&) = delete;
    PodcastPanel& operator=(const PodcastPanel&) = delete;

    // The panel's window, once it is built (nullptr: the render shows nothing).
    void set_view(PodcastPanelView* view) {
        view_ = view;
        renderer_.set_view(view);
    }
    settings_record& settings();

    // okcreapodcast_Click: start, or stop a running render.
    void okcreapodcast_Click();
    bool rendering() const { return renderer_.running() || starting_; }

    // The plug-in combo: "No plugin" first, then "<name> - <file>" of each library found; the entry
    // of the stored plug-in (0 when none matches).
    const std::vector<std::string>& plugin_entries() const { return plugin_entries_; }
    int chosen_plugin_entry() const { return chosen_entry_; }
    void refreshplugindsp();
    // cbpodcastplugin_Click with the chosen entry, cmdremovepodcastdsp_Click.
    void choose_plugin(int entry);
    void remove_plugin();
    void rundspplugin();
    void free_dsp_plugin();
    DspPlugin* plugin() { return plugin_.get(); }
    // The folders searched (tests replace them).
    std::vector<std::string> plugin_folders;

    // prgpodcast_MouseDown: a click at fraction 0..1 of the bar seeks in the element being rendered;
    // only in a real-time render.
    void seek(double fraction);

private:
    // RenderWatcher: the plug-in goes onto the new mixer; the end resets the panel.
    void mixer_ready(audio::Handle) override { rundspplugin(); }
    void finished() override { render_done(); }
    void start_render(const std::string& path);
    void drive();
    void render_done();
    // The push stream that plays a real-time render on the pre-listen output.
    audio::Handle start_monitor();
    void stop_monitor();
    std::string text(int n) const { return list_.context().text(n); }
    void set_button_caption(const std::string& caption) {
        if (view_) view_->set_button_caption(caption);
    }

    PodcastRenderList& list_;
    PodcastRenderer& renderer_;
    RemoteAudio& engine_;
    SettingsState& config_;
    PanelPorts ports_;
    PodcastPanelView* view_ = nullptr;
    std::unique_ptr<DspPlugin> plugin_;
    std::vector<std::string> plugin_entries_;
    std::vector<std::string> plugin_files_;
    int chosen_entry_ = 0;
    bool starting_ = false;
    bool real_time_ = false;
    audio::Handle monitor_ = 0;
    std::int64_t started_ms_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorna
