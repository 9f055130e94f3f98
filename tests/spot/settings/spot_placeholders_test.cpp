// The spot program's text variables: shifts from the current time, numbered variants found by the
// files present (no counter kept), and texts without variables left alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/clock.h"
#include "spot/settings/spot_placeholders.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

class SpotPlaceholdersTest : public test::AppFolderFixture {
protected:
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(media, ec);
        AppFolderFixture::TearDown();
    }
    std::string expand(std::string text) { return spot_expand_placeholders(text); }

    std::string media = test::make_short_folder("vsp");
    ManualClock clock{46377.5};  // Monday 21 December 2026, noon
    ScopedClock clock_scope{clock};
};

TEST_F(SpotPlaceholdersTest, ShiftsStartFromNowAndPlainTextsStayAsTheyAre) {
    std::string tuesday;
    ASSERT_TRUE(expand_weather_placeholder("dn", tuesday, 46378.5, {}));
    const std::pair<std::string, std::string> cases[] = {
        {"plain.mp3", "plain.mp3"},
        {"50% off.mp3", "50% off.mp3"},
        {"spot%day+1%%dn%.mp3", "spot" + tuesday + ".mp3"},
        {"y%day+1000%%yyyy%", "y2027"},  // only "+100" is read
        {"%Tempnow01%.mp3", "%Tempnow01%.mp3"},
    };
    for (const auto& [text, expanded] : cases) EXPECT_EQ(expand(text), expanded) << text;
    clock.set_now(46023.02);  // 1 January 2026, 00:28
    EXPECT_EQ(expand("x%hour-2%%yyyy%"), "x2025");
}

TEST_F(SpotPlaceholdersTest, NumberedVariantIsTheFirstFilePresent) {
    const std::string text = media + "jingle%0%.mp3";
    EXPECT_EQ(numbered_file_variant(text), 2);
    EXPECT_EQ(expand(text), media + "jingle2.mp3");
    test::write_text(media + "jingle1.mp3", "x");
    EXPECT_EQ(expand(media + "jingle%0+3%.mp3"), media + "jingle1.mp3");
    test::write_text(media + "jingle.mp3", "x");
    EXPECT_EQ(expand(text), media + "jingle.mp3");
    EXPECT_FALSE(fs::exists(app() + "Temp/Jolly0"));  // no counter file

    // A playlist's variants are looked for among the downloaded playlists.
    fs::create_directories(app() + "Download/Playlist");
    test::write_text(app() + "Download/Playlist/list1.mpl", "x");
    EXPECT_EQ(numbered_file_variant(media + "list%0%.mpl"), 1);
    // The engine's lookup, when given, decides.
    EXPECT_EQ(numbered_file_variant(text, [](const std::string&) { return false; }), 2);
    EXPECT_EQ(numbered_file_variant("no variable.mp3"), 0);
}

}  // namespace
}  // namespace vorna
