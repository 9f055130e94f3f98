// The rules of the pre-listen window's lower pages.
#include <gtest/gtest.h>

#include "remote/prelisten/page_rules.h"

namespace vorna {
namespace {

// Kind 3 is a song and shows every page from 1 to 12. Other kinds depend on the page, and on
// whether the last argument names a random-file entry.
TEST(PageContent, SongsShowEveryPageOthersBySheet) {
    for (int page = 1; page <= 12; ++page) EXPECT_TRUE(page_content_shown(page, 3, 0)) << page;
    // A jingle (kind 1, no random-file entry).
    const bool jingle[11] = {false, true, true, false, false, true, false, false, false, true, false};
    for (int page = 1; page <= 10; ++page) EXPECT_EQ(page_content_shown(page, 1, 0), jingle[page]) << page;
    EXPECT_TRUE(page_content_shown(4, 4, 7)) << "a random-file entry shows the calendar";
    EXPECT_FALSE(page_content_shown(100, 4, 7));
    EXPECT_TRUE(page_content_shown(101, 4, 0));
}

TEST(PageContent, YesNoFormats) {
    EXPECT_EQ(yes_empty_no(5), "Yes");
    EXPECT_EQ(yes_empty_no(-1), "");
    EXPECT_EQ(yes_empty_no(0), "No");
    EXPECT_EQ(yes_no(-1), "Yes");
    EXPECT_EQ(yes_no(0), "No");
}

TEST(ValidityMasks, HourFramesAndSingleHours) {
    validity_rule r{};
    // A frame is six hours, so frame 2 covers hours 12 to 17, which are bits 12 to 17 of the mask:
    // 0x3F000. The hours touched are returned.
    EXPECT_EQ(set_validity_hour_frame(r, 2), (std::vector<int>{12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(r.hour_mask, 0x3F000);
    set_validity_hour(r, 23, true);
    // Frame 6 takes out the same hours that frame 2 put in, and hour 23, set singly, stays.
    set_validity_hour_frame(r, 6);
    EXPECT_EQ(r.hour_mask, 1 << 23);
    set_validity_hour(r, 24, true);  // no such hour
    EXPECT_EQ(r.hour_mask, 1 << 23);
    EXPECT_TRUE(set_validity_hour_frame(r, 8).empty());
}

TEST(ValidityMasks, DayRulesComeInPairsWeekdaysDoNot) {
    validity_rule r{};
    // The return value is the day whose flag was cleared as the opposite of the one set, or -1
    // where there is no opposite, as with weekdays 0 to 6.
    for (int d = 0; d <= 6; ++d) EXPECT_EQ(set_validity_day(r, d, true), -1);
    EXPECT_EQ(r.day_flags, 0x7F);
    EXPECT_EQ(set_validity_day(r, 8, true), 7);  // even days
    EXPECT_EQ(set_validity_day(r, 7, true), 8);  // odd days clears even days
    // 0x180 covers bits 7 and 8, and only bit 7 is left. Days 11 and 12 exclude each other in the
    // same way, under 0x1800.
    EXPECT_EQ(r.day_flags & 0x180, 0x80);
    EXPECT_EQ(set_validity_day(r, 11, true), 12);
    EXPECT_EQ(set_validity_day(r, 12, true), 11);
    EXPECT_EQ(r.day_flags & 0x1800, 0x1000);
    // Clearing a rule does not set its opposite, so both may be off.
    EXPECT_EQ(set_validity_day(r, 12, false), -1);
    EXPECT_EQ(r.day_flags & 0x1800, 0);
    EXPECT_EQ(r.day_flags & 0x7F, 0x7F);
}

TEST(ValidityMasks, AMaskThatAllowsNothingIsTold) {
    // In order: hours, days, months, first day, last day. A first and last day of 0 do not limit
    // anything, as the next check shows.
    validity_rule r{0x00FFFFFF, 0x7F, 0xFFF, 0, 0};
    EXPECT_TRUE(validity_allows_something(r));
    set_validity_month(r, 0, false);
    EXPECT_TRUE(validity_allows_something(r));
    for (int m = 0; m < 12; ++m) set_validity_month(r, m, false);
    EXPECT_FALSE(validity_allows_something(r));
    r.month_mask = 0xFFF;
    r.hour_mask = 0;
    EXPECT_FALSE(validity_allows_something(r));
    r.hour_mask = 1;
    r.day_flags = 0x180;  // only day rules, no weekday
    EXPECT_FALSE(validity_allows_something(r));
    r.day_flags = 1;
    // The first day lies after the last, so no date fits although hours, weekdays and months all
    // allow something.
    r.first_day = 46000, r.last_day = 45000;
    EXPECT_FALSE(validity_allows_something(r));
}

TEST(AudioEditor, UploadKindByFolderAndTimerMode) {
    playout_element e{};
    e.kind = 4;
    // The folder decides here, as the timer mode is still 0. Outside that folder, mode 1 gives 18,
    // modes 2 and 3 give 23, and mode 0 falls back to the element's own kind.
    EXPECT_EQ(audio_editor_upload_kind("/app/Download/News/a.mp3", "/app/Download/News/", e), 23);
    EXPECT_EQ(audio_editor_upload_kind("/music/a.mp3", "/app/Download/News/", e), 4);
    const std::pair<std::uint8_t, int> modes[] = {{1, 18}, {2, 23}, {3, 23}, {0, 4}};
    for (const auto& [mode, kind] : modes) {
        e.element_properties.timer_mode = mode;
        EXPECT_EQ(audio_editor_upload_kind("/music/a.mp3", "/app/Download/News/", e), kind) << int(mode);
    }
    // A difference of exactly 10 still counts as unchanged.
    EXPECT_FALSE(audio_editor_changed(100.0, 110.0));
    EXPECT_TRUE(audio_editor_changed(100.0, 110.5));
    EXPECT_EQ(audio_editor_program("/no/such/editor", "/usr/bin/audacity"), "/usr/bin/audacity");
    EXPECT_EQ(audio_editor_program("", ""), "");
    // The path stays one argument with its spaces and quotes as they are; no shell splits it.
    EXPECT_EQ(audio_editor_arguments("/m/a b \"c\".mp3"), std::vector<std::string>{"/m/a b \"c\".mp3"});
}

}  // namespace
}  // namespace vorna
