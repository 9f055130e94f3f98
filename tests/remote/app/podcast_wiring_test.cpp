// The podcast renderer in the running program (offscreen): its render list works through the
// program's element lists, commercial breaks, song rotation and audio engine. A random-song request
// becomes a song of the archive, a break event the break's spot between the liners of its set, and a
// file that is not on this computer keeps the render from starting.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>

#include <filesystem>
#include <optional>

#include "app_test_support.h"
#include "platform/audio/audio_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/forms/grab.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/podcast_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/main/main_window.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/playlist_editor_window.h"
#include "remote/podcast/dsp_plugins.h"
#include "remote/podcast/podcast_panel.h"
#include "remote/podcast/podcast_render_list.h"
#include "remote/podcast/podcast_renderer.h"
#include "remote/podcast/podcast_window.h"
#include "remote/records/element_ops.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

// The break record's element slots are named like Qt's keyword macro; this file uses no signals.
#undef slots

namespace vorna {
namespace {

namespace fs = std::filesystem;

class PodcastWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("podwiring");
        previous_app_ = app_folder();
        program = make_remote_program(test::quiet_program_options(folder_->path() + "app/"));
        ASSERT_TRUE(program->start());
        media_ = test::make_short_folder("vpw");
        for (const char* name : {"song1.wav", "song2.wav", "spot.wav", "open.wav", "close.wav", "tone.wav"})
            audio::test::write_wav(media_ + name, audio::test::sine(440.0, 2.0));
    }
    void TearDown() override {
        program.reset();
        set_app_folder(previous_app_);
        fs::remove_all(media_);
    }
    playout_element file(const std::string& name) {
        playout_element e;
        init_object(e);
        e.kind = element_kind::media_file;
        write_field(e.file_name, name);
        write_field(e.second_text, media_);
        return e;
    }

    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_, media_;
    std::unique_ptr<RemoteProgram> program;
};

TEST_F(PodcastWiringTest, TheRenderListIsExpandedThroughTheProgramsParts) {
    ProgramPodcast* podcast = program->part<ProgramPodcast>();
    ASSERT_NE(podcast, nullptr);
    PodcastRenderList* render = podcast->render_list();
    ASSERT_NE(render, nullptr);
    RemoteState& state = program->state();

    // Two rock songs in a folder of the folder list.
    state.config.folder_texts[1] = media_;
    test::put_two_rock_songs(state.archive, ".wav");
    // A break with one spot and a liner set without a between liner.
    liner_set& liners = state.breaks.liner_sets[1];
    write_field(liners.name, "Station");
    liners.elements[1] = file("open.wav");
    liners.elements[3] = file("close.wav");
    state.breaks.sequence_table.assign(2, sequence_record{});
    sequence_record& b = state.breaks.sequence_table[1];
    b.time_of_day = 21600;
    b.liner_set = 1;
    for (playout_element& slot : b.slots) slot = state.lists.element_template[0];
    b.slots[1] = file("spot.wav");

    playout_element request = state.lists.element_template[0];
    request.kind = element_kind::genre_request;
    write_field(request.code_a1, "rock");
    request.day_part = 1;
    playout_element event = state.lists.element_template[0];
    program->part<ProgramPlaylists>()->commercial_breaks()->make_sequence_object(event, 1);
    for (playout_element& e : state.lists.player_list.all()) e = playout_element{};
    state.lists.player_list[1] = request;
    state.lists.player_list[2] = event;
    state.lists.player_list[3] = file("tone.wav");

    std::optional<std::int32_t> result;
    render->podcast_expand([&](std::int32_t r) { result = r; });
    ASSERT_TRUE(test::pump_until([&] { return result.has_value(); })) << test::read_text(debug_log_path());
    EXPECT_EQ(*result, 0) << test::read_text(debug_log_path());
    const auto& list = state.lists.player_list;
    EXPECT_EQ(list[1].kind, element_kind::song);
    EXPECT_TRUE(list[1].song_index == 1 || list[1].song_index == 2) << list[1].song_index;
    const char* expected[] = {nullptr, nullptr, "open.wav", "spot.wav", "close.wav", "tone.wav"};
    for (int p = 2; p <= 5; ++p)
        EXPECT_EQ(read_field(list[static_cast<std::size_t>(p)].file_name), expected[p]);
    EXPECT_EQ(list[6].kind, element_kind::empty);
    // The break's spot was measured by the engine.
    EXPECT_NEAR(list[3].cue_points.end, 2.0f, 0.05f);

    // A file that is not on this computer, and no studio to send it: the render must not start.
    fs::remove(media_ + "tone.wav");
    for (playout_element& e : state.lists.player_list.all()) e = playout_element{};
    state.lists.player_list[1] = file("tone.wav");
    result.reset();
    render->podcast_expand([&](std::int32_t r) { result = r; });
    ASSERT_TRUE(test::pump_until([&] { return result.has_value(); }));
    EXPECT_EQ(*result, -1);
    EXPECT_TRUE(test::log_mentions("Podcast: tone.wav cannot be opened"));
}

// The podcast panel on the editor's podcast page: its controls from the settings, and a press of its
// button renders the edited playlist into the podcast folder, with the side file of titles.
TEST_F(PodcastWiringTest, ThePanelRendersTheEditedPlaylistIntoThePodcastFolder) {
    ProgramPodcast* podcast = program->part<ProgramPodcast>();
    ASSERT_NE(podcast, nullptr);
    PodcastWindow* window = podcast->window();
    ASSERT_NE(window, nullptr);
    RemoteState& state = program->state();
    settings_record& s = *state.config.settings;
    const std::string out = media_ + "out/";
    fs::create_directories(out);
    write_field(s.podcast_folder, out);
    s.podcast_encoder = 23;  // MP3 128k
    s.podcast_speed = 1;
    s.podcast_count = 0;
    s.podcast_options = 0x2;  // the date
    podcast->panel()->plugin_folders = {folder_->path() + "app/Plugins/"};
    window->show_settings();
    EXPECT_EQ(window->cbpodcastplugin()->count(), 1);
    EXPECT_EQ(window->cbpodcastplugin()->itemText(0).toStdString(), "No plugin");

    ProgramPlaylists* playlists = program->part<ProgramPlaylists>();
    playlists->editing()->values().title = "Morning";
    for (playout_element& e : state.lists.edit_list.all()) e = state.lists.element_template[0];
    state.lists.edit_list[1] = file("song1.wav");
    write_field(state.lists.edit_list[1].element_properties.log_title, "First");
    state.lists.edit_list[2] = file("song2.wav");
    playlists->editor_window()->pltab()->setCurrentIndex(4);
    window->okcreapodcast()->click();
    EXPECT_EQ(window->okcreapodcast()->text().toStdString(), "Stop");
    ASSERT_TRUE(test::pump_until([&] { return !podcast->panel()->rendering(); }, 20000))
        << test::read_text(debug_log_path());
    EXPECT_EQ(window->okcreapodcast()->text().toStdString(), "Create podcast");
    const std::string base = out + "Morning_" + format_date(app_clock().now(), "ddmmyy");
    ASSERT_TRUE(fs::exists(base + ".mp3")) << test::read_text(debug_log_path());
    EXPECT_EQ(test::read_text(base + ".txt"), "0,1,\"First\"\r\n2,1,\"Morning\"\r\n");
    window->show_element("MORNING SHOW - Song two", "Media file 00:02", 0, 0, 0x00FFFF);
    window->show_progress(1, 2);
    window->show_clock("0:01:02");
    QWidget* page = playlists->editor_window()->pltab()->widget(4);
    program->main_window()->show_page(2);
    program->main_window()->form()->resize(1280, 960);
    test::pump();
    const std::string png = std::string(VORNA_TEST_OUTPUT_DIR) + "/podcast_panel.png";
    EXPECT_TRUE(grab_to_png(page, png)) << png;
}

// The plug-in list opens every plug-in's library, so it is filled when the panel is first shown, from
// the plug-in folders of that moment, and shows the stored plug-in chosen.
TEST_F(PodcastWiringTest, ThePluginListIsFilledWhenThePanelIsFirstShown) {
    ProgramPodcast* podcast = program->part<ProgramPodcast>();
    ASSERT_NE(podcast, nullptr);
    PodcastWindow* window = podcast->window();
    ASSERT_NE(window, nullptr);
    const std::string amp = "/usr/lib/ladspa/amp.so";
    const bool have_amp = fs::exists(amp);
    const std::string plugins = folder_->path() + "app/Plugins/";
    fs::create_directories(plugins);
    if (have_amp) {
        fs::copy_file(amp, plugins + "amp.so", fs::copy_options::overwrite_existing);
        write_field(program->state().config.settings->podcast_dsp_plugin, "amp.so");
    }
    podcast->panel()->plugin_folders = {plugins};
    EXPECT_EQ(window->cbpodcastplugin()->count(), 0);

    program->main_window()->maintab()->show();
    program->main_window()->show_page(2);
    program->part<ProgramPlaylists>()->editor_window()->pltab()->setCurrentIndex(4);
    test::pump();
    ASSERT_TRUE(window->isVisible());
    QComboBox* choice = window->cbpodcastplugin();
    ASSERT_EQ(choice->count(), have_amp ? 2 : 1);
    EXPECT_EQ(choice->itemText(0).toStdString(), "No plugin");
    if (have_amp) {
        EXPECT_NE(choice->itemText(1).toStdString().find("amp.so"), std::string::npos);
        EXPECT_EQ(choice->currentIndex(), 1);
    }
}

// The configuration window of a LADSPA plug-in: one box per control port, and a box changed sets the
// control of the loaded plug-in.
TEST_F(PodcastWiringTest, ThePluginConfigurationWindowSetsThePluginsControls) {
    const std::string amp = "/usr/lib/ladspa/amp.so";
    if (!fs::exists(amp)) GTEST_SKIP() << "ladspa-sdk is not installed";
    ProgramPodcast* podcast = program->part<ProgramPodcast>();
    ASSERT_NE(podcast, nullptr);
    PodcastWindow* window = podcast->window();
    ASSERT_NE(window, nullptr);
    const std::string plugins = folder_->path() + "app/Plugins/";
    fs::create_directories(plugins);
    fs::copy_file(amp, plugins + "amp.so", fs::copy_options::overwrite_existing);
    podcast->panel()->plugin_folders = {plugins};
    window->show_settings();
    QComboBox* choice = window->cbpodcastplugin();
    ASSERT_EQ(choice->count(), 2);
    choice->setCurrentIndex(1);
    window->cbpodcastplugin_Click();
    EXPECT_EQ(read_field(program->state().config.settings->podcast_dsp_plugin), "amp.so");
    window->cmdpodcastplugin_Click();
    QWidget* settings = window->plugin_settings_window();
    ASSERT_NE(settings, nullptr) << test::read_text(debug_log_path());
    DspPlugin* plugin = podcast->panel()->plugin();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(settings->windowTitle().toStdString(), plugin->name());
    auto* gain = settings->findChild<QDoubleSpinBox*>("plugincontrol0");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(static_cast<std::size_t>(settings->findChildren<QDoubleSpinBox*>().size()),
              plugin->controls().size());
    gain->setValue(0.25);
    EXPECT_FLOAT_EQ(plugin->controls()[0].value, 0.25f);
    const std::string png = std::string(VORNA_TEST_OUTPUT_DIR) + "/podcast_plugin_settings.png";
    EXPECT_TRUE(grab_to_png(settings, png)) << png;
    window->cmdremovepodcastdsp_Click();
    EXPECT_EQ(podcast->panel()->plugin(), nullptr);
    EXPECT_EQ(choice->currentText().toStdString(), "No plugin");
}

}  // namespace
}  // namespace vorna
