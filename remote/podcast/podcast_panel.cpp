// The podcast panel's logic: the plug-in choice, seeking, and starting and stopping a render.
#include "remote/podcast/podcast_panel.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/podcast_lists.h"
#include "remote/podcast/podcast_naming.h"
#include "remote/settings/operator_questions.h"
#include "remote/records/element_ops.h"

namespace vorna {

namespace {
// Turns the panel's actions into calls on the render list, the renderer and the audio engine.
// okcreapodcast_Click fills list 0 and settles the path, start_render begins the renderer and has
// the list expanded, and drive then runs the steps in short turns that schedule one another.
// starting_ covers the waits for the operator's answer and for the expansion, when no turns run
// yet. Callbacks that may come late hold a weak pointer to alive_ and give up once the panel is
// gone. The renderer reports back as its watcher: a new mixer loads the plug-in, the end of the
// render resets the panel.
constexpr int kTurnMs = 15;     // wall time of one turn of the render
// A turn ends at whichever limit comes first. The time is looked at only between steps, so one
// long step can overrun the 15 ms.
constexpr int kTurnSteps = 16;  // and its steps at most
}  // namespace

PodcastPanel::PodcastPanel(PodcastRenderList& list, PodcastRenderer& renderer, RemoteAudio& engine,
                           SettingsState& config, PanelPorts ports)
    : list_(list), renderer_(renderer), engine_(engine), config_(config), ports_(ports) {
    plugin_folders = dsp_plugin_folders();
    renderer_.set_watcher(this);
}

PodcastPanel::~PodcastPanel() {
    // Dropped first, so that a callback still pending finds its weak pointer expired. The renderer
    // must still exist here, because the calls below take the monitor, watcher and view back from
    // it.
    alive_.reset();
    stop_monitor();
    renderer_.set_watcher(nullptr);
    renderer_.set_view(nullptr);
    free_dsp_plugin();
}

settings_record& PodcastPanel::settings() { return *config_.settings; }

// ---- the DSP plug-in ---------------------------------------------------------------------------------

void PodcastPanel::refreshplugindsp() {
    plugin_entries_ = {"No plugin"};
    // Runs parallel to plugin_entries_, index by index; the empty name belongs to "No plugin".
    plugin_files_ = {""};
    chosen_entry_ = 0;
    for (const DspPluginEntry& e : list_dsp_plugins(plugin_folders)) {
        plugin_entries_.push_back(e.entry());
        plugin_files_.push_back(e.file);
    }
    const std::string stored = cut_and_trim(read_field(settings().podcast_dsp_plugin));
    if (!stored.empty()) {
        for (std::size_t i = 1; i < plugin_entries_.size(); ++i) {
            // The setting holds the file name and an entry reads "name - file", so the stored text
            // is looked for inside the entry and the first hit is chosen. The loop starts at 1 to
            // leave out "No plugin".
            if (plugin_entries_[i].find(stored) != std::string::npos) {
                chosen_entry_ = static_cast<int>(i);
                break;
            }
        }
    }
}

void PodcastPanel::choose_plugin(int entry) {
    std::string file;
    // Entry 0 or one out of range leaves file empty. The empty name is then stored, and
    // rundspplugin frees the old plug-in without loading another.
    if (entry > 0 && static_cast<std::size_t>(entry) < plugin_entries_.size())
        file = dsp_entry_file(plugin_entries_[static_cast<std::size_t>(entry)]);
    chosen_entry_ = file.empty() ? 0 : entry;
    write_field(settings().podcast_dsp_plugin, file);
    rundspplugin();
}

void PodcastPanel::remove_plugin() {
    free_dsp_plugin();
    chosen_entry_ = 0;
    // Without clearing the setting, the next mixer_ready would load the plug-in again.
    write_field(settings().podcast_dsp_plugin, "");
}

void PodcastPanel::free_dsp_plugin() {
    if (!plugin_) return;
    write_debug_log("Free DSPPlugin " + plugin_->name());
    plugin_.reset();
}

void PodcastPanel::rundspplugin() {
    const std::string name = cut_and_trim(read_field(settings().podcast_dsp_plugin));
    try {
        audio::AudioKit& kit = engine_.kit();
        audio::Handle target = renderer_.mixer();
        // A device of -1 means the renderer has no usable mixer, as when nothing is being
        // rendered; the plug-in then goes onto the engine's master mixer.
        if (kit.channel_get_device(target) == -1) target = engine_.play().master_mixer.load();
        // Freed before the checks, so every early return below leaves no plug-in loaded.
        free_dsp_plugin();
        audio::ChannelInfo info;
        // Only mono and stereo targets get a plug-in.
        if (!kit.channel_get_info(target, info) || info.chans >= 3 || name.empty()) return;
        const std::string path = find_dsp_plugin(plugin_folders, name);
        // Stands as the reason when no path was found, since load is not called then to give one.
        std::string error = "not found";
        std::unique_ptr<DspPlugin> p =
            path.empty() ? nullptr : DspPlugin::load(path, info.freq, info.chans, error);
        if (!p) {
            write_debug_log("Error on rundspplugin " + name + " - " + error);
            list_.context().message("Plugin DSP", text(420) + ": " + name);
            return;
        }
        write_debug_log("Loaded plugin - " + p->name() + " - " + name + " -");
        if (!p->attach(kit, target)) list_.context().message("Plugin DSP", "BASS_WADSP_ChannelSetDSP failed");
        plugin_ = std::move(p);
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on rundspplugin " + name + " - " + error_report_text(info, ""));
    }
}

// ---- seeking ---------------------------------------------------------------------------------------

void PodcastPanel::seek(double fraction) {
    try {
        if (!renderer_.running() || !real_time_) return;
        audio::AudioKit& kit = engine_.kit();
        const audio::Handle stream = list_.context().at(0).stream;
        // Slot 0 can be without a stream, or its stream not yet plugged into a mixer; there is
        // nothing to seek in then.
        if (stream == 0 || kit.mixer_channel_get_mixer(stream) == 0) return;
        const double length = kit.channel_bytes_to_seconds(stream, kit.channel_get_length(stream));
        // Written as a negation so that a NaN length is turned away along with zero and negative
        // ones.
        if (!(length > 0)) return;
        // The fraction is clamped first: 0.25 of a 240 s element seeks to 60 s, and 1.3 counts as
        // 1, the end.
        kit.channel_set_position(
            stream, kit.channel_seconds_to_bytes(stream, std::clamp(fraction, 0.0, 1.0) * length));
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on prgpodcast_MouseDown " + error_report_text(info, ""));
    }
}

// ---- start and stop --------------------------------------------------------------------------------

void PodcastPanel::okcreapodcast_Click() {
    try {
        PodcastContext& c = list_.context();
        ElementListTables& lists = c.tables().lists;
        // 1. The render list is emptied; its streams are freed first.
        for (std::size_t i = 0; i < kListSlots; ++i) {
            // The handles are held in the slot itself, so overwriting it with the empty element
            // before freeing would lose them.
            if (lists.player_list[i].stream != 0) c.free_element(lists.player_list[i]);
            lists.player_list[i] = lists.element_template[0];
        }
        // 2.
        if (rendering()) {
            renderer_.stop();
            // The stop may fall into the expansion, before any turn has run, so that is called off
            // as well.
            list_.cancel_expand();
            set_button_caption(text(1211));
            return;
        }
        // 3.
        const settings_record& s = settings();
        const std::string folder = cut_and_trim(read_field(s.podcast_folder));
        std::error_code ec;
        if (folder.empty() || !std::filesystem::is_directory(local_path(folder), ec)) {
            list_.context().message(text(1211), folder + "\r\n" + text(1199));
            return;
        }
        // 4., 5.
        set_button_caption(text(203));
        // A count of 1 renders only the places selected in the edited list; any other value takes
        // the whole list, slot 0 included.
        if (s.podcast_count == 1) {
            int next = 1;
            const std::vector<int> places = ports_.playlists.selected_edit_places();
            for (const int p : places) {
                // Places outside 1..512 are skipped without leaving a gap, since next moves only
                // on a copy: selected places 3, 7 and 9 fill places 1, 2 and 3.
                if (p < 1 || p > 512 || next > 512) continue;
                lists.player_list[static_cast<std::size_t>(next++)] =
                    lists.edit_list[static_cast<std::size_t>(p)];
            }
        } else {
            for (std::size_t i = 0; i < kListSlots; ++i) lists.player_list[i] = lists.edit_list[i];
        }
        // The copies still carry the edited list's handles. They are cleared and not freed,
        // because the streams belong to the edited list and freeing them here would cut them off
        // there.
        for (std::size_t i = 0; i < kListSlots; ++i) reset_object_handles(lists.player_list[i]);
        // 6.
        const std::string title = ports_.playlists.playlist_title();
        for (int p = 1; p <= 512; ++p) {
            playout_element& e = lists.player_list[static_cast<std::size_t>(p)];
            // Only elements without a log title of their own take the playlist's.
            if (e.kind != element_kind::empty &&
                cut_and_trim(read_field(e.element_properties.log_title)).empty())
                write_field(e.element_properties.log_title, title);
        }
        // 7.
        if (lists.player_list[1].kind == element_kind::empty) {
            // An empty place 1 means an empty list, for example when nothing was selected; the
            // caption set above is put back.
            set_button_caption(text(1211));
            return;
        }
        // 10., 11.
        const PodcastName name = podcast_file_name(
            local_path(folder), title, text(109), static_cast<std::uint32_t>(s.podcast_options),
            s.podcast_encoder, engine_.tables().audio.encoder_preset_table.all(), c.now());
        const std::string path = name.path();
        // 12.
        if (std::filesystem::exists(path, ec)) {
            // Keeps rendering() true while the question is open: the click returns right away, and
            // the answer arrives later through the callback.
            starting_ = true;
            ports_.questions.ask_yes_no(path + "\r\n" + text(290), text(1211),
                                        [this, path, alive = std::weak_ptr<int>(alive_)](bool yes) {
                                            if (alive.expired()) return;
                                            guarded("okcreapodcast_Click", [&] {
                                                starting_ = false;
                                                if (yes) {
                                                    start_render(path);
                                                } else {
                                                    set_button_caption(text(1211));
                                                }
                                            });
                                        });
            return;
        }
        start_render(path);
    } catch (...) {
        log_procedure_error("okcreapodcast_Click");
    }
}

void PodcastPanel::start_render(const std::string& path) {
    // 13.
    std::error_code ec;
    // Removes the text file of the same base name left by an earlier render: for "/p/Show.mp3" the
    // last 4 characters go and "/p/Show.txt" is deleted. The error code is ignored, as a missing
    // file is the normal case.
    std::filesystem::remove(
        path.substr(0, path.size() - std::filesystem::path(path).extension().string().size()) + ".txt", ec);
    // 8., 9., 14.-16.
    const settings_record& s = settings();
    real_time_ = s.podcast_speed == 0;
    // If the push stream cannot be made, start_monitor gives 0 and the render is still paced to
    // the wall clock, only without being heard.
    renderer_.set_monitor(real_time_ ? start_monitor() : 0);
    if (!renderer_.begin(path, s.podcast_encoder, engine_.tables().audio.encoder_preset_table.all())) {
        stop_monitor();
        set_button_caption(text(1211));
        return;
    }
    // Set before podcast_expand, because a callback that ran before that call returned would
    // otherwise have its reset undone.
    starting_ = true;
    if (view_) view_->show_expanding(text(1215));
    list_.podcast_expand([this, alive = std::weak_ptr<int>(alive_)](std::int32_t result) {
        if (alive.expired()) return;
        starting_ = false;
        if (result != 0) {
            // The list could not be made ready (the message was shown): no file, not even an empty one.
            renderer_.abandon();
            return;
        }
        // Taken after the expansion, so the time spent on it does not count; otherwise a real-time
        // render would start behind the clock and hurry to catch up.
        started_ms_ = list_.context().monotonic_ms();
        drive();
    });
}

void PodcastPanel::drive() {
    // A turn scheduled before the render was stopped ends the chain here.
    if (!renderer_.running()) return;
    const std::int64_t until = list_.context().monotonic_ms() + kTurnMs;
    bool more = true;
    for (int n = 0; more && n < kTurnSteps && list_.context().monotonic_ms() < until; ++n) {
        if (real_time_) {
            const double wall = static_cast<double>(list_.context().monotonic_ms() - started_ms_) / 1000.0;
            // With 2.0 s gone and 2.1 s rendered the turn stops early. more stays true, so the
            // next turn is still scheduled.
            if (renderer_.rendered_seconds() > wall) break;
        }
        more = renderer_.step();
    }
    if (more) {
        // While the render waits for something outside it, the turns come every 10 ms, not at once.
        ports_.turns.after(real_time_ || renderer_.waiting() ? 10 : 0, [this, alive = std::weak_ptr<int>(alive_)] {
            // guarded keeps an exception of the turn from reaching the event loop.
            if (!alive.expired()) guarded("podcast_start_next", [&] { drive(); });
        });
    }
}

audio::Handle PodcastPanel::start_monitor() {
    // Frees an earlier push stream first, whose handle would be lost when monitor_ is overwritten.
    stop_monitor();
    audio::AudioKit& kit = engine_.kit();
    monitor_ = kit.stream_create_push(kRenderBaseRate, 2, audio::stream_decode | audio::stream_float);
    if (monitor_ == 0) return 0;
    // mixerattach takes an element, so an empty one carries the stream there. It is dropped on
    // return, and monitor_ stays the handle by which the stream is freed.
    playout_element scratch = list_.context().tables().lists.element_template[0];
    scratch.stream = monitor_;
    engine_.mixerattach(card_index::prelisten_output, 0, 1.0f, 1.0f, 0.0f, scratch);
    return monitor_;
}

void PodcastPanel::stop_monitor() {
    if (monitor_ != 0) engine_.kit().channel_free(monitor_);
    monitor_ = 0;
    // Also done when there was no monitor, so the renderer is never left pushing into a freed
    // stream and repeated calls do no harm.
    renderer_.set_monitor(0);
}

// Reached through finished(). A render that was not in real time has no monitor, and stop_monitor
// then frees nothing.
void PodcastPanel::render_done() {
    stop_monitor();
    if (view_) view_->reset_display();
    list_.context().display();
}

}  // namespace vorna
