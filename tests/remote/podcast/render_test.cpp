// The podcast render on the offline clock: a playlist rendered into a file with its side file, the
// talk-over start of an outro voice measured in the rendered samples, the bed under songs, elements
// that do not open, a stop in the middle, and a disk that fails.
#include "podcast_fixture.h"

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/audio/allocation_counter.h"
#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/app_folder.h"
#include "platform/forms/controls.h"
#include "platform/forms/image_list.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/network_streams.h"
#include "remote/podcast/dsp_plugins.h"
#include "remote/podcast/podcast_naming.h"
#include "remote/playlists/podcast_lists.h"
#include "remote/podcast/podcast_panel.h"
#include "remote/podcast/podcast_renderer.h"
#include "remote/podcast/podcast_window.h"
#include "support/radio_station.h"
#include "support/silent_listener.h"
#include "support/test_support.h"

// The records' element slots are named like Qt's keyword macro; this file uses no signals.
#undef slots

namespace vorna::test {
namespace {

using audio::Handle;
namespace at = audio::test;

// Follows the render mixer as the renderer makes it (the panel puts its plug-in there).
class MixerWatcher final : public RenderWatcher {
public:
    std::function<void(Handle mixer)> on_mixer;
    void mixer_ready(Handle mixer) override {
        if (on_mixer) on_mixer(mixer);
    }
    void finished() override {}
};

constexpr int kMp3_128 = 23;
constexpr int kWavStereo = 45;

// The playlist editor as the panel reads it: its title and the selected places of list 1.
class EditorLists final : public PodcastLists {
public:
    EditorLists(Playlists& lists, CommercialBreaks& breaks, PlaylistFiles& files)
        : lists_(lists), breaks_(breaks), files_(files) {}
    std::string title;
    std::vector<int> selected;
    Playlists& lists() override { return lists_; }
    CommercialBreaks& breaks() override { return breaks_; }
    PlaylistFiles& files() override { return files_; }
    std::string playlist_title() const override { return title; }
    std::vector<int> selected_edit_places() const override { return selected; }
    void when_podcast_page(std::function<void(QWidget*)>) override {}

private:
    Playlists& lists_;
    CommercialBreaks& breaks_;
    PlaylistFiles& files_;
};

// The render's turns wait in a queue the test runs.
class QueuedTurns final : public DelayedSteps {
public:
    explicit QueuedTurns(std::deque<std::function<void()>>& steps) : steps_(steps) {}
    void after(int, std::function<void()> step) override { steps_.push_back(std::move(step)); }

private:
    std::deque<std::function<void()>>& steps_;
};

// The panel's window: the captions its button was given.
class CaptionView final : public PodcastPanelView {
public:
    std::vector<std::string> captions;
    void show_expanding(const std::string&) override {}
    void show_element(const std::string&, const std::string&, int, std::uint32_t, std::uint32_t) override {}
    void show_progress(int, int) override {}
    void show_clock(const std::string&) override {}
    void set_button_caption(const std::string& caption) override { captions.push_back(caption); }
    void reset_display() override {}
};

// Questions answered Yes.
FakeQuestions yes_questions() {
    FakeQuestions q;
    q.yes_no = [](const std::string&, const std::string&, std::function<void(bool)> then) { then(true); };
    return q;
}

class RenderFixture : public PodcastFixture {
protected:
    void SetUp() override {
        PodcastFixture::SetUp();
        folder = make_short_folder("vpr");
        ASSERT_FALSE(folder.empty());
        set_app_folder(folder);
        std::filesystem::create_directories(folder + "Temp");
        std::filesystem::create_directories(folder + "Debug");
        std::filesystem::create_directories(folder + "out");
        studio_settings_block& s = *state->config.studio_settings;
        s.default_fade_seconds = 2.0f;
        s.fade_in_seconds = 0.0f;
        s.default_volume = 0.5f;
        s.voice_fade_seconds = 1.0f;
        s.cue_lead_seconds = 0.0f;
        s.gap_level = 0;
        s.voice_overlap_seconds = 0;
        audio::KitOptions o;
        o.null_clock = audio::NullClock::offline;
        o.backend = &backend;
        kit = std::make_unique<audio::AudioKit>(o);
        engine = std::make_unique<RemoteAudio>(AudioEngineTables::of(*state), *kit);
        engine->set_media_lock_wait_ms(200);
        kit->init(0, 44100);
        podcast_media.open = [this](playout_element& e, std::uint32_t flags, bool no_search) {
            return engine->sound_header1(e, flags, no_search);
        };
        podcast.messages.shown = [this](const std::string& title, const std::string& text, int kind) {
            shown.push_back(title + "|" + text + "|" + std::to_string(kind));
        };
        renderer = std::make_unique<PodcastRenderer>(*render, *engine);
        renderer->set_watcher(&watcher);
    }
    void TearDown() override {
        renderer.reset();
        if (kit) {
            kit->free_devices();
            kit->flush_syncs();
        }
        engine.reset();
        kit.reset();
        std::error_code ec;
        if (!HasFailure()) std::filesystem::remove_all(folder, ec);
        PodcastFixture::TearDown();
    }

    // A media element for a WAV file of the pcm in the fixture's folder.
    playout_element wav_element(const std::string& name, const at::Pcm& pcm, const std::string& title = {}) {
        const std::string path = folder + name;
        if (!std::filesystem::exists(path)) at::write_wav(path, pcm, false);
        playout_element e = state->lists.element_template[0];
        e.kind = element_kind::media_file;
        write_field(e.second_text, folder);
        write_field(e.file_name, name);
        e.element_properties.volume = 1.0f;
        e.element_properties.stop_mode = cue_point::end;
        e.cue_points.end = static_cast<float>(pcm.frames()) / 44100.0f;
        e.cue_points.original_length = e.cue_points.end;
        e.cue_points.fade_out = 0.5f;
        if (!title.empty()) write_field(e.element_properties.log_title, title);
        return e;
    }

    // Renders list 0 as it stands into out/<name><extension>; the output path.
    std::string render_to(const std::string& name, int preset, const std::string& extension) {
        const std::string path = folder + "out/" + name + extension;
        EXPECT_TRUE(renderer->begin(path, preset, state->audio.encoder_preset_table.all()));
        renderer->run_to_end();
        return path;
    }

    // The file decoded through the kit.
    at::Pcm decode(const std::string& path) {
        const Handle h = kit->stream_create_file(path, 0, 0, audio::stream_decode | audio::stream_float);
        EXPECT_NE(h, 0u) << path;
        at::Pcm pcm = at::read_all(*kit, h);
        kit->channel_free(h);
        return pcm;
    }

    // The panel on the editor's lists with questions answered Yes and its turns queued in steps, set
    // to render a WAV file at full speed into out/.
    struct PanelRig {
        explicit PanelRig(RenderFixture& f)
            : editor(*f.pl, *f.breaks, *f.files),
              questions(yes_questions()),
              turns(steps),
              panel(*f.render, *f.renderer, *f.engine, f.state->config, PanelPorts{editor, questions, turns}) {
            settings_record& s = *f.state->config.settings;
            write_field(s.podcast_folder, f.folder + "out/");
            s.podcast_encoder = kWavStereo;
            s.podcast_speed = 1;
        }
        std::deque<std::function<void()>> steps;
        EditorLists editor;
        FakeQuestions questions;
        QueuedTurns turns;
        PodcastPanel panel;
    };

    audio::ScriptedAudioBackend backend;
    std::unique_ptr<audio::AudioKit> kit;
    std::unique_ptr<RemoteAudio> engine;
    MixerWatcher watcher;
    std::unique_ptr<PodcastRenderer> renderer;
    std::string folder;
};

// Runs the panel's scheduled turns until none is left.
void run_steps(std::deque<std::function<void()>>& steps) {
    while (!steps.empty()) {
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
    }
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(RenderFixture, ThreeElementsRenderToAnMp3OfTheirLengthWithTheSideFileOfTitles) {
    set_list({wav_element("a.wav", at::sine(440, 2.0), "One"),
              wav_element("b.wav", at::sine(660, 3.0), "Two"),
              wav_element("c.wav", at::sine(880, 1.5), "Three")});
    const std::string path = render_to("show", kMp3_128, ".mp3");
    EXPECT_EQ(renderer->outcome(), 0);
    EXPECT_EQ(renderer->mixer(), 0u);
    const at::Pcm pcm = decode(path);
    EXPECT_NEAR(static_cast<double>(pcm.frames()) / 44100.0, 6.5, 0.05);
    EXPECT_EQ(file_text(folder + "out/show.txt"), "0,1,\"One\"\r\n2,1,\"Two\"\r\n5,1,\"Three\"\r\n");
    // The render ends with the success message and an empty render list.
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find(path), std::string::npos);
    EXPECT_EQ(place(0).kind, element_kind::empty);
    EXPECT_EQ(place(1).kind, element_kind::empty);
}

// A 180-second element (Intro 20, no Outro) followed by an 8-second outro voice: the voice starts
// where the talk-over time puts it, to the frame.
TEST_F(RenderFixture, AnOutroVoiceStartsAtTheTalkOverTimeInTheRenderedSamples) {
    struct Case {
        std::int32_t talk_over;
        double start;
    };
    for (const Case c : {Case{5, 175.0}, Case{10, 172.0}, Case{-61, 172.0}}) {
        SCOPED_TRACE(c.talk_over);
        state->config.studio_settings->voice_overlap_seconds = c.talk_over;
        playout_element song = wav_element("long.wav", at::silence(180.0, 44100, 1));
        song.kind = element_kind::song;
        song.cue_points.intro = 20.0f;
        playout_element voice = wav_element("voice.wav", at::sine(440, 8.0, 44100, 1, 0.8f));
        voice.element_properties.play_mode = 3;
        set_list({song, voice});
        const std::string path = render_to("talk" + std::to_string(c.talk_over), kWavStereo, ".wav");
        const at::Pcm pcm = decode(path);
        const std::int64_t first = at::first_above(pcm, 0.01f);
        EXPECT_NEAR(static_cast<double>(first) / 44100.0, c.start, 0.002);
        EXPECT_NEAR(static_cast<double>(pcm.frames()) / 44100.0, c.start + 8.0, 0.01);
    }
}

// While a render with an outro voice, a looping bed and an MP3 encoder runs, the mixing thread (marked
// from a DSP on the render mixer) allocates nothing.
TEST_F(RenderFixture, TheMixingThreadAllocatesNothingWhileItRenders) {
    watcher.on_mixer = [this](Handle mixer) {
        kit->channel_set_dsp(
            mixer,
            [](audio::DspHandle, Handle, float*, int, int) {
                at::mark_mixing_thread();
                return true;
            },
            0);
    };
    state->config.studio_settings->voice_overlap_seconds = 5;
    playout_element song = wav_element("song.wav", at::sine(440, 20.0), "Song");
    playout_element bed = wav_element("bed.wav", at::sine(110, 4.0), "Bed");
    bed.element_properties.play_mode = 2;
    bed.element_properties.repeat = 1;
    playout_element voice = wav_element("voice.wav", at::sine(660, 6.0), "Voice");
    voice.element_properties.play_mode = 3;
    set_list({song, voice, bed, wav_element("next.wav", at::sine(880, 10.0), "Next")});
    ASSERT_TRUE(renderer->begin(folder + "out/alloc.mp3", kMp3_128, state->audio.encoder_preset_table.all()));
    ASSERT_TRUE(renderer->step());
    at::set_counting(true);
    renderer->run_to_end();
    at::set_counting(false);
    EXPECT_GT(renderer->rendered_seconds(), 30.0);
    EXPECT_EQ(at::mixing_allocations(), 0);
}

// A monitor stream gets every block the render encodes (a real-time render is heard through it).
TEST_F(RenderFixture, TheMonitorGetsWhatIsRendered) {
    const Handle push = kit->stream_create_push(44100, 2, audio::stream_decode | audio::stream_float);
    ASSERT_NE(push, 0u);
    renderer->set_monitor(push);
    set_list({wav_element("a.wav", at::sine(440, 1.5))});
    render_to("monitor", kWavStereo, ".wav");
    const std::int64_t queued = kit->channel_get_data(push, nullptr, audio::data_available);
    EXPECT_EQ(queued, static_cast<std::int64_t>(renderer->rendered_seconds() * 44100 + 0.5) * 8);
    EXPECT_NEAR(renderer->rendered_seconds(), 1.5, 0.001);
    renderer->set_monitor(0);
    kit->channel_free(push);
}

// A bed with property flag 0x8000 plays on under a song; any other bed fades out.
TEST_F(RenderFixture, ABedKeptUnderSongsSurvivesFermaSottofondoDuringASong) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        set_list({wav_element("s.wav", at::sine(440, 1.0))});
        ASSERT_TRUE(
            renderer->begin(folder + "out/bed.wav", kWavStereo, state->audio.encoder_preset_table.all()));
        playout_element& bed = renderer->background_slot();
        bed = wav_element("bed.wav", at::sine(220, 30.0));
        ASSERT_NE(engine->sound_header1(bed, 151, false), 0);
        if (keep) bed.element_properties.flags |= property_flag::companion_video;
        engine->mixerattach(card_index::podcast_render, kAttachAutoFree, 1.0f, 1.0f, 0.0f, bed);
        ASSERT_NE(kit->mixer_channel_get_mixer(bed.stream), 0u);
        place(0) = wav_element("s.wav", at::sine(440, 1.0));
        place(0).kind = element_kind::song;
        renderer->ferma_sottofondo(false);
        EXPECT_EQ(engine->get_channel_user_data(bed.stream).fade_state == fade_state::removing, !keep);
        place(0) = state->lists.element_template[0];
        renderer->stop();
        renderer->run_to_end();
    }
}

TEST_F(RenderFixture, AnElementThatDoesNotOpenIsFlaggedAndTheRenderGoesOn) {
    playout_element gone = wav_element("gone.wav", at::sine(440, 1.0), "Gone");
    set_list({wav_element("a.wav", at::sine(440, 1.0), "One"), gone,
              wav_element("c.wav", at::sine(880, 1.0), "Three")});
    std::filesystem::remove(folder + "gone.wav");
    place(2).item_flags |= item_flag::prepared;  // opened before, gone at air time
    const std::string path = render_to("gone", kWavStereo, ".wav");
    EXPECT_EQ(renderer->outcome(), 0);
    EXPECT_NEAR(static_cast<double>(decode(path).frames()) / 44100.0, 2.0, 0.01);
    int podcast_messages = 0;
    for (const std::string& m : shown) podcast_messages += m.rfind("Podcast|", 0) == 0;
    EXPECT_EQ(podcast_messages, 1);
}

TEST_F(RenderFixture, AStopEndsTheRenderAndKeepsWhatWasRendered) {
    set_list({wav_element("a.wav", at::sine(440, 20.0)), wav_element("b.wav", at::sine(660, 20.0))});
    const std::string path = folder + "out/stopped.wav";
    ASSERT_TRUE(renderer->begin(path, kWavStereo, state->audio.encoder_preset_table.all()));
    while (renderer->step() && renderer->rendered_seconds() < 5.0) {
    }
    renderer->stop();
    renderer->run_to_end();
    EXPECT_EQ(renderer->outcome(), 1);
    EXPECT_FALSE(renderer->running());
    const double seconds = static_cast<double>(decode(path).frames()) / 44100.0;
    EXPECT_GE(seconds, 5.0);
    EXPECT_LT(seconds, 6.1);
}

// A stream element opens when it is next, through the engine's network streams: one that answers
// plays for its duration; one that cannot be reached holds the render only for the network's time-out
// (10 s to connect), is left out with the message naming it, and the render goes on.
TEST_F(RenderFixture, AStreamPlaysItsDurationAndOneThatCannotBeReachedIsLeftOutAfterItsTimeOut) {
    // The network streams' answers come back on this thread, between the render's steps.
    struct Answers final : UiThreadQueue {
        void run_later(std::function<void()> f) override {
            std::lock_guard lock(mutex);
            queued.push_back(std::move(f));
        }
        std::mutex mutex;
        std::deque<std::function<void()>> queued;
    } answer_queue;
    std::mutex& mutex = answer_queue.mutex;
    std::deque<std::function<void()>>& answers = answer_queue.queued;
    NetworkStreams streams(*engine, state->media.url_table.all(), &answer_queue);
    podcast.streams.to = &streams;
    const auto render_with_answers = [&](const std::string& name) {
        const std::string path = folder + "out/" + name + ".wav";
        EXPECT_TRUE(renderer->begin(path, kWavStereo, state->audio.encoder_preset_table.all()));
        while (renderer->step()) {
            std::deque<std::function<void()>> now;
            {
                std::lock_guard lock(mutex);
                now.swap(answers);
            }
            for (auto& f : now) f();
            if (renderer->waiting() && now.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return path;
    };
    const auto stream_element = [&](const std::string& url, float seconds) {
        playout_element e = state->lists.element_template[0];
        e.kind = element_kind::stream;
        write_field(e.file_name, url);
        e.duration = seconds;
        e.element_properties.volume = 1.0f;
        return e;
    };

    RadioStation station(at::wav_bytes(at::sine(550, 6.0)), {});
    set_list({wav_element("a.wav", at::sine(440, 1.0)), stream_element(station.url("/news"), 2.5f),
              wav_element("c.wav", at::sine(880, 1.0))});
    const at::Pcm played = decode(render_with_answers("stream"));
    EXPECT_EQ(renderer->outcome(), 0);
    EXPECT_NEAR(static_cast<double>(played.frames()) / 44100.0, 4.5, 0.05);
    EXPECT_NEAR(at::zero_cross_frequency(played, 44100 + 22050, 44100 + 66150), 550.0, 5.0);

    test::SilentListener silent;
    ASSERT_TRUE(silent.silent());
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(silent.port()) + "/news";
    set_list({wav_element("a.wav", at::sine(440, 1.0)), stream_element(unreachable, 300.0f),
              wav_element("c.wav", at::sine(880, 1.0))});
    shown.clear();
    const auto started = std::chrono::steady_clock::now();
    const std::string path = render_with_answers("unreachable");
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(renderer->outcome(), 0);
    EXPECT_NEAR(static_cast<double>(decode(path).frames()) / 44100.0, 2.0, 0.01);
    EXPECT_GE(waited, 9.0);
    EXPECT_LT(waited, 30.0);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], "Podcast|Unable to load:\r\n" + unreachable + "|0");
    EXPECT_EQ(shown.back().rfind("Create podcast|" + path, 0), 0u) << shown.back();
}

// The render list that cannot be made ready (a medium that is not here and that the studio does not
// send) stops the render with the message naming the file, and leaves no file: not an empty one,
// and one that was there keeps what it held.
TEST_F(RenderFixture, AMissingMediumStopsTheRenderWithItsNameAndLeavesNoFile) {
    PanelRig rig(*this);
    rig.editor.title = "Show";
    std::deque<std::function<void()>>& steps = rig.steps;
    PodcastPanel& panel = rig.panel;
    state->lists.edit_list[1] = wav_element("a.wav", at::sine(440, 1.0));
    state->lists.edit_list[2] = wav_element("lost.wav", at::sine(660, 1.0));
    std::filesystem::remove(folder + "lost.wav");
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        if (existing) std::ofstream(folder + "out/Show.wav") << "old";
        shown.clear();
        panel.okcreapodcast_Click();
        run_steps(steps);
        EXPECT_FALSE(panel.rendering());
        EXPECT_EQ(renderer->outcome(), 3);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "Podcast|Unable to load:\r\nlost.wav|0");
        if (existing) {
            EXPECT_EQ(file_text(folder + "out/Show.wav"), "old");
        } else {
            EXPECT_FALSE(std::filesystem::exists(folder + "out/Show.wav"));
        }
        std::vector<std::string> left;
        for (const auto& f : std::filesystem::directory_iterator(folder + "out"))
            left.push_back(f.path().filename());
        EXPECT_EQ(left, existing ? std::vector<std::string>{"Show.wav"} : std::vector<std::string>{});
    }
}

// The example gain plug-in of the LADSPA SDK, set to 0.5 on the render mixer, halves the level.
TEST_F(RenderFixture, ALadspaGainPluginHalvesTheRenderedLevel) {
    const std::vector<std::string> folders{folder + "Plugins/", "/usr/lib/ladspa/"};
    const std::string amp = find_dsp_plugin(folders, "amp.so");
    if (amp.empty()) GTEST_SKIP() << "ladspa-sdk is not installed";
    std::string error;
    std::unique_ptr<DspPlugin> plugin = DspPlugin::load(amp, 44100, 2, error);
    ASSERT_TRUE(plugin) << error;
    EXPECT_EQ(plugin->name(), "Stereo Amplifier");
    ASSERT_TRUE(plugin->set_control("gain", 0.5f));
    float levels[2] = {};
    for (const bool with_plugin : {false, true}) {
        watcher.on_mixer = [&](Handle mixer) {
            if (with_plugin) {
                EXPECT_TRUE(plugin->attach(*kit, mixer));
            }
        };
        set_list({wav_element("tone.wav", at::sine(440, 2.0, 44100, 2, 0.6f))});
        const at::Pcm pcm = decode(render_to(with_plugin ? "gain" : "plain", kWavStereo, ".wav"));
        levels[with_plugin] = at::rms(pcm, 4410, 44100);
        plugin->detach();
    }
    EXPECT_NEAR(levels[1] / levels[0], 0.5, 0.01);
}

TEST_F(RenderFixture, PluginLibrariesAreListedByNameAndABrokenOneIsNotLoaded) {
    std::filesystem::create_directories(folder + "Plugins");
    std::ofstream(folder + "Plugins/broken.so") << "not a library";
    const std::vector<std::string> folders{folder + "Plugins/", "/usr/lib/ladspa/"};
    std::vector<std::string> entries;
    for (const DspPluginEntry& e : list_dsp_plugins(folders)) entries.push_back(e.entry());
    if (find_dsp_plugin(folders, "amp.so").empty()) {
        EXPECT_TRUE(entries.empty());
    } else {
        EXPECT_NE(std::find(entries.begin(), entries.end(), "Stereo Amplifier - amp.so"), entries.end());
    }
    for (const std::string& e : entries) EXPECT_EQ(e.find("broken"), std::string::npos);
    std::string error;
    EXPECT_FALSE(DspPlugin::load(folder + "Plugins/broken.so", 44100, 2, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dsp_entry_file("Gain - my-gain.so"), "my-gain.so");
    EXPECT_EQ(find_dsp_plugin(folders, "../amp.so"), "");
    // The folders: the program's own first, then LADSPA_PATH's.
    const char* had = std::getenv("LADSPA_PATH");
    const std::string previous = had ? had : "";
    setenv("LADSPA_PATH", "/opt/a:/opt/b/", 1);
    EXPECT_EQ(dsp_plugin_folders(), (std::vector<std::string>{folder + "Plugins/", "/opt/a/", "/opt/b/"}));
    unsetenv("LADSPA_PATH");
    EXPECT_EQ(dsp_plugin_folders(),
              (std::vector<std::string>{folder + "Plugins/", "/usr/local/lib/ladspa/", "/usr/lib/ladspa/"}));
    if (had) setenv("LADSPA_PATH", previous.c_str(), 1);
}

// A disk that fills while the render writes (a file-size limit stands in for it): the render stops with
// a message, and no half file is left under the final name.
TEST_F(RenderFixture, ADiskThatFillsStopsTheRenderWithoutAHalfFile) {
    set_list({wav_element("long.wav", at::sine(440, 20.0))});
    const std::string path = folder + "out/full.wav";
    ASSERT_TRUE(renderer->begin(path, kWavStereo, state->audio.encoder_preset_table.all()));
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 256 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    renderer->run_to_end();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(renderer->outcome(), 2);
    EXPECT_LT(renderer->rendered_seconds(), 20.0);
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().rfind("Create podcast|" + path, 0), 0u) << shown.back();
}

// Two voice parts of 5 s and 7 s joined into one WAV: the second starts 5 s into the file, and the
// joined element plays the file named after the first part in Temp.
TEST_F(RenderFixture, TheMultiVoiceFileJoinsThePartsOneAfterAnother) {
    ASSERT_TRUE(renderer->begin(folder + "out/mv.wav", kWavStereo, state->audio.encoder_preset_table.all()));
    playout_element first = wav_element("first.wav", at::sine(440, 5.0, 44100, 2, 0.3f));
    playout_element second = wav_element("second.wav", at::sine(880, 7.0, 44100, 2, 0.6f));
    ASSERT_TRUE(renderer->multi_voice_file(first, false));
    ASSERT_TRUE(renderer->multi_voice_file(second, true));
    EXPECT_EQ(read_field(second.file_name), "first.wav");
    EXPECT_EQ(read_field(second.second_text), folder + "Temp/");
    EXPECT_NEAR(second.cue_points.end, 12.0f, 0.001f);
    EXPECT_NEAR(second.duration, 12.0f, 0.001f);
    EXPECT_NEAR(second.cue_points.original_length, 12.0f, 0.01f);
    const at::Pcm pcm = decode(folder + "Temp/first.wav");
    EXPECT_NEAR(at::peak(pcm, 0, 5 * 44100 - 10), 0.3f, 0.01f);
    EXPECT_NEAR(at::peak(pcm, 5 * 44100 + 10, 12 * 44100 - 10), 0.6f, 0.01f);
    renderer->stop();
    renderer->run_to_end();
}

// A voice intro of 6 s before an element with Intro 15.1 s and a cue lead of 0.5 s waits 8.5 s into
// that element; one of 14.5 s does not fit and becomes a voice track.
TEST_F(RenderFixture, AVoiceIntroWaitsForItsMomentInTheNextIntro) {
    state->config.studio_settings->cue_lead_seconds = 0.5f;
    playout_element music = wav_element("music.wav", at::silence(30.0, 44100, 1));
    music.kind = element_kind::song;  // a song keeps the cues of its record (a media file reads its file's)
    music.cue_points.intro = 15.1f;
    playout_element intro = wav_element("intro.wav", at::sine(440, 6.0, 44100, 1, 0.8f));
    intro.element_properties.play_mode = 5;
    set_list({intro, music});
    const std::string path = render_to("intro", kWavStereo, ".wav");
    const at::Pcm pcm = decode(path);
    EXPECT_NEAR(static_cast<double>(at::first_above(pcm, 0.01f)) / 44100.0, 8.5, 0.002);
    EXPECT_TRUE(test::log_mentions("Voice Intro delayed: 8.5 sec."));

    playout_element longer = wav_element("long_intro.wav", at::sine(440, 14.5, 44100, 1, 0.8f));
    longer.element_properties.play_mode = 5;
    set_list({longer, music});
    render_to("long_intro", kWavStereo, ".wav");
    EXPECT_TRUE(test::log_mentions("Change Voice Intro to Voice Track"));
}

// A voice track followed by music with an Intro of 8 s: the music starts when 7.9 s of the voice
// track are left.
TEST_F(RenderFixture, MusicStartsUnderTheEndOfAVoiceTrack) {
    playout_element track = wav_element("track.wav", at::silence(10.0, 44100, 1));
    track.element_properties.play_mode = 4;
    playout_element music = wav_element("music.wav", at::sine(440, 12.0, 44100, 1, 0.8f));
    music.kind = element_kind::song;
    music.cue_points.intro = 8.0f;
    set_list({track, music});
    const at::Pcm pcm = decode(render_to("track", kWavStereo, ".wav"));
    EXPECT_NEAR(static_cast<double>(at::first_above(pcm, 0.01f)) / 44100.0, 2.1, 0.002);
    EXPECT_TRUE(test::log_mentions("After Voice Track - Position:"));
}

// A song with an outro voice at place 1, a bed at place 2 and music at place 3: the bed leaves the
// list when the voice starts, sounds from the song's End under the voice and fades out when the voice
// is freed.
TEST_F(RenderFixture, ABedBehindAnOutroVoiceStartsAtTheSongsEndAndStopsWithTheVoice) {
    state->config.studio_settings->voice_overlap_seconds = 5;
    playout_element song = wav_element("quiet_song.wav", at::silence(20.0, 44100, 1));
    song.kind = element_kind::song;
    playout_element voice = wav_element("quiet_voice.wav", at::silence(8.0, 44100, 1));
    voice.element_properties.play_mode = 3;
    playout_element bed = wav_element("bed.wav", at::sine(220, 30.0, 44100, 1, 0.8f));
    bed.element_properties.play_mode = 2;
    playout_element music = wav_element("quiet_music.wav", at::silence(10.0, 44100, 1));
    set_list({song, voice, bed, music});
    const at::Pcm pcm = decode(render_to("bed_voice", kWavStereo, ".wav"));
    EXPECT_NEAR(static_cast<double>(at::first_above(pcm, 0.01f)) / 44100.0, 20.0, 0.002);
    EXPECT_GT(at::rms(pcm, 21 * 44100, 22 * 44100), 0.05f);
    EXPECT_LT(at::rms(pcm, 27 * 44100, 28 * 44100), 0.001f);
    EXPECT_TRUE(test::log_mentions("lanciabasevoicetrack: "));
}

// A song played from Start to End counts in its archive record; a refrain play only takes the
// element's date.
TEST_F(RenderFixture, PlayStatisticsOfSongsAndRefrains) {
    song_record* full = state->archive.song_at(1);
    song_record* refrain = state->archive.song_at(2);
    ASSERT_TRUE(full && refrain);
    playout_element a = wav_element("a.wav", at::sine(440, 1.0));
    a.kind = element_kind::song;
    a.song_index = 1;
    playout_element b = wav_element("b.wav", at::sine(660, 1.0));
    b.kind = element_kind::song;
    b.song_index = 2;
    b.element_properties.start_mode = cue_point::ref_in;
    b.element_properties.stop_mode = cue_point::ref_out;
    b.cue_points.ref_in = 0.1f;
    b.cue_points.ref_out = 0.9f;
    b.last_date = 45000.5;
    set_list({a, b});
    render_to("stats", kWavStereo, ".wav");
    EXPECT_EQ(full->play_count, 1);
    EXPECT_DOUBLE_EQ(full->last_play, clock.now());
    EXPECT_EQ(refrain->play_count, 0);
    EXPECT_DOUBLE_EQ(refrain->last_play, 45000.5);
    EXPECT_TRUE(test::log_mentions("On air: 3"));
}

// A spot of a break takes the render's date in its customer's record; a drawn random file gives its
// category the date.
TEST_F(RenderFixture, ASpotAndARandomFileTakeTheDateTheyAired) {
    state->breaks.customer_table.resize(3);
    state->breaks.sequence_table.resize(2);
    state->breaks.sequence_table[1].time_of_day = 21600;
    playout_element spot = wav_element("spot.wav", at::sine(440, 0.5));
    spot.item_flags |= item_flag::from_break;
    spot.break_index = 1;
    spot.break_time = 21600;
    spot.customer_index = 2;
    spot.spot_index = 5;
    playout_element drawn = wav_element("drawn.wav", at::sine(660, 0.5));
    drawn.item_flags |= item_flag::drawn;
    drawn.table_index = 7;
    set_list({spot, drawn});
    render_to("dates", kWavStereo, ".wav");
    EXPECT_DOUBLE_EQ(state->breaks.customer_table[2].slots[5].last_date, clock.now());
    EXPECT_DOUBLE_EQ(state->random.random_last_play[7], clock.now());
}

// An event in play mode 3 with volume 0.4 lowers the playing bed to 0.4 and plays nothing itself.
TEST_F(RenderFixture, AnEventInAVoiceModeLowersTheBed) {
    playout_element bed = wav_element("bed.wav", at::sine(220, 30.0, 44100, 2, 0.5f));
    bed.element_properties.play_mode = 2;
    playout_element event = state->lists.element_template[0];
    event.kind = element_kind::event;
    write_field(event.file_name, "lower the bed");
    event.element_properties.play_mode = 3;
    event.element_properties.volume = 0.4f;
    event.item_flags |= item_flag::prepared;
    playout_element quiet = wav_element("quiet.wav", at::silence(6.0, 44100, 1));
    // A media file that is neither a song, nor from a break, nor a new bed lets the bed play on.
    set_list({bed, event, quiet});
    const at::Pcm pcm = decode(render_to("event_bed", kWavStereo, ".wav"));
    ASSERT_GT(pcm.frames(), 5 * 44100);
    const float before = at::peak(pcm, 0, 4410);
    const float after = at::peak(pcm, 3 * 44100, 4 * 44100);
    EXPECT_GT(before, 0.1f);
    EXPECT_NEAR(after / before, 0.4f, 0.02f);
}

// A midstream overlay file that is not on this computer is asked of the studio, and the render waits
// while the transfer runs.
TEST_F(RenderFixture, AMissingOverlayFileIsAskedOfTheStudioBeforeTheElementPlays) {
    playout_element e = wav_element("tagged.wav", at::sine(440, 2.0));
    std::filesystem::create_directories(folder + "Download/MidStreamTag");
    std::ofstream(folder + "Download/MidStreamTag/tagged.txt") << "1,2,\"over.wav\"\r\n";
    set_list({e});
    busy_checks = 3;
    const std::string path = render_to("overlay", kWavStereo, ".wav");
    EXPECT_EQ(requested, (std::vector<std::string>{"over.wav:4"}));
    EXPECT_EQ(busy_checks, 0);
    EXPECT_NEAR(static_cast<double>(decode(path).frames()) / 44100.0, 2.0, 0.01);
}

// Midstream tags of the element on air sound at their positions on the render clock, to the frame:
// an overlay file (kind 2), a looping bed (kind 12) that goes into the background slot and a random
// file of a category (kind 3).
TEST_F(RenderFixture, AMidstreamOverlaySoundsInThePodcastAtItsTagsPosition) {
    at::Pcm level;
    level.samples.assign(44100 * 2, 0.4f);  // 1 s of a steady level
    at::write_wav(folder + "over.wav", level, false);
    std::filesystem::create_directories(folder + "Download/MidStreamTag");
    struct Case {
        const char* tag;
        std::int64_t frame;
    };
    draw.files["Jingles"] = folder + "over.wav";  // the random file a category draws
    for (const Case c : {Case{"1.25,2,", 55125}, Case{"0.50,12,", 22050}, Case{"0.75,3,", 33075}}) {
        SCOPED_TRACE(c.tag);
        playout_element e = wav_element("quiet.wav", at::silence(3.0));
        std::ofstream(folder + "Download/MidStreamTag/quiet.txt", std::ios::trunc)
            << c.tag << "\"" << (c.tag[5] == '3' ? std::string("Jingles") : folder + "over.wav") << "\"\r\n";
        set_list({e});
        const at::Pcm pcm = decode(render_to("tagged", kWavStereo, ".wav"));
        EXPECT_EQ(at::first_above(pcm, 0.01f), c.frame);
    }
    EXPECT_TRUE(test::log_mentions("lanciabasevoicetrack2: "));
}

// A speech element is spoken when it goes on air: the render waits for the speech job and then plays
// the file it wrote; a speech that failed is left out.
TEST_F(RenderFixture, ASpeechElementIsSpokenWhenItGoesOnAirAndPlays) {
    std::function<void()> pending;
    bool written = true;
    podcast.speech.generate = [&](playout_element& e, int place, std::function<void(bool)> done) {
        if (place != 0) return true;
        at::write_wav(folder + "speech.wav", at::sine(440, 1.5, 44100, 2, 0.5f), false);
        write_field(e.second_text, folder);
        write_field(e.file_name, "speech.wav");
        pending = [done, &written] { done(written); };
        return true;
    };
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        written = ok;
        playout_element speech = state->lists.element_template[0];
        speech.kind = element_kind::speech;
        write_field(speech.file_name, "Hello");
        set_list({wav_element("lead.wav", at::silence(1.0)), speech});
        const std::string path = folder + "out/speech" + (ok ? "1" : "0") + ".wav";
        ASSERT_TRUE(renderer->begin(path, kWavStereo, state->audio.encoder_preset_table.all()));
        int waits = 0;
        while (renderer->step()) {
            if (!pending) continue;
            ++waits;
            auto answer = std::move(pending);
            pending = nullptr;
            answer();
        }
        EXPECT_EQ(waits, 1);
        const at::Pcm pcm = decode(path);
        EXPECT_NEAR(static_cast<double>(pcm.frames()) / 44100.0, ok ? 2.5 : 1.0, 0.01);
        if (ok) EXPECT_NEAR(static_cast<double>(at::first_above(pcm, 0.01f)) / 44100.0, 1.0, 0.001);
    }
}

// The panel's start: nothing to render with scope 1 and no selection; a folder that does not exist
// is said; an existing file answered No renders nothing; a render runs to its file.
TEST_F(RenderFixture, ThePanelStartsARenderOnlyWhenThereIsSomethingToWriteAndWhere) {
    std::deque<std::function<void()>> steps;
    bool answer = false;
    int asked = 0;
    EditorLists editor(*pl, *breaks, *files);
    editor.title = "Show";
    FakeQuestions questions;
    questions.yes_no = [&](const std::string&, const std::string&, std::function<void(bool)> then) {
        ++asked;
        then(answer);
    };
    QueuedTurns turns(steps);
    CaptionView view;
    const std::vector<std::string>& captions = view.captions;
    PodcastPanel panel(*render, *renderer, *engine, state->config, PanelPorts{editor, questions, turns});
    panel.set_view(&view);
    settings_record& s = *state->config.settings;
    s.podcast_encoder = kWavStereo;
    s.podcast_speed = 1;
    state->lists.edit_list[1] = wav_element("a.wav", at::sine(440, 1.0));
    state->lists.edit_list[2] = wav_element("b.wav", at::sine(660, 1.0));

    write_field(s.podcast_folder, folder + "nowhere/");
    panel.okcreapodcast_Click();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Create podcast|" + folder + "nowhere/\r\nThis folder does not exist.|0");

    write_field(s.podcast_folder, folder + "out/");
    s.podcast_count = 1;
    panel.okcreapodcast_Click();
    EXPECT_EQ(captions, (std::vector<std::string>{"Stop", "Create podcast"}));
    EXPECT_FALSE(panel.rendering());

    s.podcast_count = 0;
    std::ofstream(folder + "out/Show.wav") << "old";
    panel.okcreapodcast_Click();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(panel.rendering());
    EXPECT_EQ(file_text(folder + "out/Show.wav"), "old");

    answer = true;
    panel.okcreapodcast_Click();
    run_steps(steps);
    EXPECT_FALSE(panel.rendering());
    EXPECT_NEAR(static_cast<double>(decode(folder + "out/Show.wav").frames()) / 44100.0, 2.0, 0.01);
    EXPECT_EQ(file_text(folder + "out/Show.txt"), "0,1,\"Show\"\r\n");
    EXPECT_EQ(captions.back(), "Create podcast");

    // A press while the render runs stops it at once and empties the render list.
    state->lists.edit_list[1] = wav_element("long.wav", at::sine(440, 30.0));
    panel.okcreapodcast_Click();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(panel.rendering());
    panel.okcreapodcast_Click();
    EXPECT_EQ(place(1).kind, element_kind::empty);
    run_steps(steps);
    EXPECT_FALSE(panel.rendering());
    EXPECT_EQ(renderer->outcome(), 1);
    EXPECT_LT(renderer->rendered_seconds(), 30.0);
    EXPECT_EQ(captions.back(), "Create podcast");
}

// The panel's window as a render drives it, with what its element labels and picture showed after
// each call.
class WatchedWindow final : public PodcastPanelView {
public:
    struct Look {
        std::string call, line, extra;
        colorref line_back, line_fore, extra_back, extra_fore;
        bool line_filled, extra_filled;
        QImage picture;
    };
    explicit WatchedWindow(PodcastWindow& window) : w_(window) {}
    std::vector<Look> looks;

    void show_expanding(const std::string& text) override {
        w_.show_expanding(text);
        note("expanding");
    }
    void show_element(const std::string& line, const std::string& extra, int picture, std::uint32_t back,
                      std::uint32_t fore) override {
        w_.show_element(line, extra, picture, back, fore);
        note("element");
    }
    void show_progress(int value, int maximum) override { w_.show_progress(value, maximum); }
    void show_clock(const std::string& text) override { w_.show_clock(text); }
    void set_button_caption(const std::string& caption) override { w_.set_button_caption(caption); }
    void reset_display() override {
        w_.reset_display();
        note("reset");
    }

private:
    void note(const std::string& call) {
        QLabel* a = w_.lbprgpodcast();
        QLabel* b = w_.lbprgpodcastproprieta();
        looks.push_back({call, a->text().toStdString(), b->text().toStdString(), back_colour(a), text_colour(a),
                         back_colour(b), text_colour(b), a->autoFillBackground(), b->autoFillBackground(),
                         w_.imgprgpodcast()->pixmap().toImage()});
    }
    PodcastWindow& w_;
};

// While the list is expanded the element label reads "Rendering..." in white on dark red; each element
// on air shows its description's picture and colours on both labels; the end gives the labels the
// band's background again.
TEST_F(RenderFixture, ThePanelsLabelsShowTheExpansionEachElementAndTheEnd) {
    PanelRig rig(*this);
    rig.editor.title = "Show";
    PodcastPanel& panel = rig.panel;
    PodcastWindow window(panel, state->config.texts, state->audio.encoder_preset_table.all());
    WatchedWindow watched(window);
    panel.set_view(&watched);
    state->lists.edit_list[1] = wav_element("a.wav", at::sine(440, 1.0), "One");
    state->lists.edit_list[1].colour = 0x0080FF;
    playout_element copy = state->lists.edit_list[1];
    const ElementDescription d = describer->descrivioggetto(copy);
    ASSERT_TRUE(make_iml().has(d.icon));
    ASSERT_NE(d.back_colour, colour_black);  // not the band's own
    ASSERT_NE(d.back_colour, d.text_colour);

    panel.okcreapodcast_Click();
    run_steps(rig.steps);
    panel.set_view(nullptr);
    ASSERT_EQ(renderer->outcome(), 0);
    ASSERT_EQ(watched.looks.size(), 3u);
    const WatchedWindow::Look& expanding = watched.looks[0];
    EXPECT_EQ(expanding.call, "expanding");
    EXPECT_EQ(expanding.line, "Rendering...");
    EXPECT_EQ(expanding.line_back, rgb(180, 0, 0));
    EXPECT_EQ(expanding.line_fore, colour_white);
    EXPECT_TRUE(expanding.line_filled);
    EXPECT_EQ(expanding.extra, "");
    EXPECT_EQ(expanding.extra_back, colour_black);
    EXPECT_TRUE(expanding.picture.isNull());

    const WatchedWindow::Look& element = watched.looks[1];
    EXPECT_EQ(element.call, "element");
    EXPECT_EQ(element.line, d.line_text);
    EXPECT_EQ(element.extra, d.info_text);
    for (colorref back : {element.line_back, element.extra_back}) EXPECT_EQ(back, d.back_colour);
    for (colorref fore : {element.line_fore, element.extra_fore}) EXPECT_EQ(fore, d.text_colour);
    EXPECT_EQ(element.picture, make_iml().pixmap(d.icon).toImage());

    const WatchedWindow::Look& reset = watched.looks[2];
    EXPECT_EQ(reset.call, "reset");
    EXPECT_EQ(reset.line, "");
    EXPECT_EQ(reset.extra, "");
    const QWidget* band = window.findChild<QWidget*>("lbpodcastnero");
    ASSERT_NE(band, nullptr);
    for (colorref back : {reset.line_back, reset.extra_back}) EXPECT_EQ(back, back_colour(band));
    EXPECT_FALSE(reset.line_filled);
    EXPECT_FALSE(reset.extra_filled);
}

// A plug-in that does not load is reported, and the render goes on without it; the stored gain
// plug-in works on the render mixer.
TEST_F(RenderFixture, TheRenderStartLoadsTheStoredPluginOrGoesOnWithoutIt) {
    std::filesystem::create_directories(folder + "Plugins");
    std::ofstream(folder + "Plugins/broken.so") << "not a library";
    PanelRig rig(*this);
    std::deque<std::function<void()>>& steps = rig.steps;
    PodcastPanel& panel = rig.panel;
    panel.plugin_folders = {folder + "Plugins/", "/usr/lib/ladspa/"};
    settings_record& s = *state->config.settings;
    const bool have_amp = !find_dsp_plugin(panel.plugin_folders, "amp.so").empty();
    for (const std::string plugin : {"broken.so", "amp.so"}) {
        SCOPED_TRACE(plugin);
        if (plugin == "amp.so" && !have_amp) continue;
        write_field(s.podcast_dsp_plugin, plugin);
        state->lists.edit_list[1] = wav_element("tone.wav", at::sine(440, 1.0, 44100, 2, 0.6f));
        std::filesystem::remove(folder + "out/Untitled.wav");
        shown.clear();
        panel.okcreapodcast_Click();
        run_steps(steps);
        EXPECT_EQ(renderer->outcome(), 0);
        const at::Pcm pcm = decode(folder + "out/Untitled.wav");
        EXPECT_NEAR(static_cast<double>(pcm.frames()) / 44100.0, 1.0, 0.01);
        if (plugin == "broken.so") {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.front(), "Plugin DSP|Unable to load: broken.so|0");
            EXPECT_EQ(panel.plugin(), nullptr);
        } else {
            ASSERT_NE(panel.plugin(), nullptr);
            EXPECT_EQ(panel.plugin()->name(), "Stereo Amplifier");
        }
    }
}

// The name options on Monday 5 May 2025, 10:20, with Show_Monday_050525_1.mp3 already in the folder,
// and titles that would name a folder or leave the podcast folder.
TEST_F(RenderFixture, TheNameOptionsGiveTheFileNamesForAFixedDate) {
    const double monday = 45782.0 + (10 * 60 + 20) / 1440.0;
    clock.set_now(monday);
    std::ofstream(folder + "out/Show_Monday_050525_1.mp3") << "x";
    const auto presets = state->audio.encoder_preset_table.all();
    struct Case {
        std::string folder, title;
        std::uint32_t options;
        std::string path;
    };
    const std::string out = folder + "out/";
    const Case cases[] = {
        {out, "Show", 0, out + "Show.mp3"},
        {out, " Show ", 0x1 | 0x2 | 0x8, out + "Show_Monday_050525_2.mp3"},
        {out, "Show", 0x2, out + "Show_050525.mp3"},
        {out, "Show", 0x4, out + "Show_1015.mp3"},
        {out, "", 0x1, out + "Podcast_Monday.mp3"},
        {folder + "out", "Show", 0, out + "Show.mp3"},  // a folder without its separator gets one
        // A title from the studio never leaves the folder nor names a folder.
        {out, "News/Evening", 0, out + "News_Evening.mp3"},
        {out, "../../etc/x", 0, out + "_.._etc_x.mp3"},
        {out, "..\\..\\Windows\\x", 0x2, out + "_.._Windows_x_050525.mp3"},
        {out, "C:\\Podcasts\\Show", 0, out + "C__Podcasts_Show.mp3"},
        {out, "Talk: \"A|B\"?*<>\x01", 0, out + "Talk_ _A_B______.mp3"},
        {out, ".hidden. ", 0, out + "hidden.mp3"},
        {out, "..", 0x1, out + "Podcast_Monday.mp3"},
        {out, " / ", 0, out + "_.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(
            podcast_file_name(c.folder, c.title, "Podcast", c.options, kMp3_128, presets, monday).path(),
            c.path);
    }
}

}  // namespace
}  // namespace vorna::test
