// The podcast of the demo studio's playlist, in the running program logged in to the studio
// simulator with the demo's files and media (as scripts/run --demo starts them): the songs and the
// jingle come from the studio, the stream the studio cannot reach is left out after its time-out
// with the message naming it, and the file holds every other element for its whole length.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "platform/audio/audio_kit.h"
#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/app_folder.h"
#include "platform/text/fixed_field.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/podcast_subsystem.h"
#include "remote/playlists/playlist_editing.h"
#include "remote/podcast/podcast_panel.h"
#include "remote/podcast/podcast_renderer.h"
#include "remote/podcast/podcast_window.h"
#include "remote/settings/message_window.h"
#include "support/qt_test_support.h"
#include "support/demo_studio.h"
#include "support/silent_listener.h"
#include "support/test_support.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// What the message window is given to show, every message kept.
class RecordingPresenter final : public MessagePresenter {
public:
    void present(const ShownMessage& m) override { labels.push_back(m.label); }
    bool shows(const std::string& text) const {
        return std::any_of(labels.begin(), labels.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    std::vector<std::string> labels;
};

TEST(DemoPodcastTest, TheDemoPlaylistRendersToTheLengthOfWhatCanBePlayed) {
    QStandardPaths::setTestModeEnabled(true);
    ASSERT_TRUE(fs::is_directory(VORNA_STUDIOSIM_DEMO_MEDIA_DIR)) << "the build makes the demo's media";
    test::TempFolder folder("demopod");
    const std::string previous_app = app_folder();
    const std::string app = folder.path() + "app/";

    auto sim = test::start_demo_studio_with_media(false);

    RecordingPresenter shown;
    {
        ProgramOptions o = test::quiet_program_options(app);
        auto program = make_remote_program(std::move(o));
        ASSERT_TRUE(program->start());
        set_message_presenter(&shown);
        const auto log = [] { return test::read_text(debug_log_path()); };
        test::connect_to_local_studio(*program, sim->port());
        ASSERT_TRUE(test::demo_login_arrives(*program, app)) << log();

        // The stream of the demo playlist is on a server that never answers a connect.
        test::SilentListener silent;
        ASSERT_TRUE(silent.silent());
        ProgramPlaylists* playlists = program->part<ProgramPlaylists>();
        ASSERT_TRUE(playlists->load_edit_list("", "edit_list.vornap").has_value());
        RemoteState& state = program->state();
        const std::string unreachable = "http://127.0.0.1:" + std::to_string(silent.port()) + "/news";
        float listed = 0, playable = 0;
        for (int p = 1; p <= 512 && state.lists.edit_list[static_cast<std::size_t>(p)].kind; ++p) {
            playout_element& e = state.lists.edit_list[static_cast<std::size_t>(p)];
            if (e.kind == element_kind::stream) write_field(e.file_name, unreachable);
            listed += e.duration;
            if (e.kind == element_kind::song || e.kind == element_kind::media_file) playable += e.duration;
        }
        ASSERT_FLOAT_EQ(listed, 18 + 6 + 22 + 16 + 300 + 15);
        ASSERT_FLOAT_EQ(playable, listed - 300);

        ProgramPodcast* podcast = program->part<ProgramPodcast>();
        settings_record& s = *state.config.settings;
        const std::string out = test::make_short_folder("vdp");  // the encoder takes 127 characters
        ASSERT_FALSE(out.empty());
        write_field(s.podcast_folder, out);
        s.podcast_encoder = 23;  // MP3 128k
        s.podcast_speed = 1;
        s.podcast_count = 0;
        s.podcast_options = 0;
        playlists->editing()->values().title = "Morning/Drive";
        podcast->window()->okcreapodcast()->click();
        ASSERT_TRUE(test::pump_until([&] { return !podcast->panel()->rendering(); }, 120000)) << log();
        EXPECT_EQ(podcast->renderer()->outcome(), 0) << log();

        const std::string path = out + "Morning_Drive.mp3";
        ASSERT_TRUE(fs::exists(path)) << log();
        audio::ScriptedAudioBackend backend;
        audio::KitOptions ko;
        ko.null_clock = audio::NullClock::offline;
        ko.backend = &backend;
        audio::AudioKit kit(ko);
        kit.init(0, 44100);
        const audio::Handle h =
            kit.stream_create_file(path, 0, 0, audio::stream_decode | audio::stream_float);
        ASSERT_NE(h, 0u);
        const double seconds = static_cast<double>(audio::test::read_all(kit, h).frames()) / 44100.0;
        kit.channel_free(h);
        kit.free_devices();
        EXPECT_NEAR(seconds, playable, 0.2);
        // The songs came from the studio into the download folder.
        EXPECT_TRUE(fs::exists(app + "Download/Songs/The Lighthouse Band - Northern Coast.mp3"));
        EXPECT_TRUE(shown.shows("Podcast\r\n\r\nUnable to load:\r\n" + unreachable))
            << testing::PrintToString(shown.labels);
        EXPECT_TRUE(shown.shows(path + "\r\nThe podcast is ready.")) << testing::PrintToString(shown.labels);
        remove_message_presenter(&shown);
        fs::remove_all(out);
    }
    set_app_folder(previous_app);
}

}  // namespace
}  // namespace vorna
