// The online lookups, the speech and the podcast render in VornaStudioRemote declare the ports they
// cannot work without: with every part wired the program starts, and a program that lacks one of them
// does not start and says which part needs which port.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "remote/audio/stream_opening.h"
#include "remote/media/speech_generator.h"
#include "remote/songs/song_announcements.h"
#include "remote/songs/song_record_edits.h"
#include "remote/studiolink/studio_file_offers.h"

namespace vorna {
namespace {

using MediaRequirementsTest = test::RequiredPortsTest;

TEST_F(MediaRequirementsTest, EveryPortTheLookupsSpeechAndPodcastNeedIsProvided) {
    ASSERT_TRUE(start(nullptr));
    EXPECT_TRUE(fatal_messages.empty());
}

TEST_F(MediaRequirementsTest, WithoutOneTheProgramDoesNotStartAndNamesIt) {
    struct Case {
        std::function<std::unique_ptr<Subsystem>()> without;
        std::string who;
        std::string port;
    };
    const std::vector<Case> cases{
        {[] { return std::make_unique<test::WithoutPort<SongRecordEdits>>(); },
         "Online lookups and speech needs", "SongRecordEdits"},
        {[] { return std::make_unique<test::WithoutPort<StudioFileOffers>>(); },
         "Online lookups and speech needs", "StudioFileOffers"},
        {[] { return std::make_unique<test::WithoutPort<SpeechGenerator>>(); }, "Podcast render needs",
         "SpeechGenerator"},
        {[] { return std::make_unique<test::WithoutPort<StreamOpening>>(); }, "Podcast render needs",
         "StreamOpening"},
        {[] { return std::make_unique<test::WithoutPort<SongAnnouncements>>(); }, "Podcast render needs",
         "SongAnnouncements"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        fatal_messages.clear();
        EXPECT_FALSE(start(c.without()));
        ASSERT_EQ(fatal_messages.size(), 1u);
        const std::string& shown = fatal_messages.front();
        EXPECT_NE(shown.find("Parts of the program are missing"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.who), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.port), std::string::npos) << shown;
        program.reset();
    }
}

}  // namespace
}  // namespace vorna
