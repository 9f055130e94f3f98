// What the midstream overlays of kinds 3 to 5 take from their tags: the random-file request of a
// category with its codes, and the announcement file of this minute (time) or today (date), the
// older ones deleted and nothing but the announcement's own files touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/text/fixed_field.h"
#include "remote/prelisten/midstream_overlays.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using std::chrono::hours;
using std::chrono::minutes;

TEST(MidstreamOverlays, ARandomFileTagNamesItsCategoryAndCodes) {
    struct Case {
        std::string text, category, first, second;
        int flag;
    };
    for (const Case& c :
         {Case{"Jingles", "Jingles", "", "", 0}, Case{" Jingles ; MORN ", "Jingles", "MORN", "", 1},
          Case{"Jingles;A;B", "Jingles", "A", "B", 1}}) {
        SCOPED_TRACE(c.text);
        const playout_element e = overlay_random_element(c.text);
        EXPECT_EQ(e.kind, element_kind::random_file);
        EXPECT_EQ(read_field(e.code_a1), c.category);
        EXPECT_EQ(read_field(e.code_a2), c.first);
        EXPECT_EQ(read_field(e.code_a3), c.second);
        EXPECT_EQ(e.codes_moved, c.flag);
        EXPECT_EQ(read_field(e.file_name), "");
    }
}

TEST(MidstreamOverlays, AnAnnouncementOfAnEarlierMinuteOrDayIsDeletedAndTodaysIsKept) {
    test::TempFolder folder("announce");
    const std::string dir = folder.path();
    const auto now = std::chrono::system_clock::now();
    const auto write = [&](const std::string& name, std::chrono::system_clock::duration age) {
        std::ofstream(dir + name) << "x";
        const auto when = fs::file_time_type::clock::now() - age;
        fs::last_write_time(dir + name, when);
    };
    write("Time 1.mp3", minutes(3));
    write("Date 1.mp3", hours(1));
    write("Date 0.mp3", hours(49));
    write("other.mp3", hours(100));
    EXPECT_EQ(current_announcement(4, dir, "Time", now), "") << "an earlier minute's time goes";
    EXPECT_FALSE(fs::exists(dir + "Time 1.mp3"));
    write("Time 2.mp3", std::chrono::seconds(0));
    EXPECT_EQ(current_announcement(4, dir, "Time", now), "Time 2.mp3");
    // Today's date is kept (unless this runs in the first hour of the day), an older one goes.
    const std::string date = current_announcement(5, dir, "Date", now);
    EXPECT_FALSE(fs::exists(dir + "Date 0.mp3"));
    EXPECT_TRUE(date == "Date 1.mp3" || date.empty());
    // A name that cleans to nothing deletes nothing.
    EXPECT_EQ(current_announcement(4, dir, " *?/ ", now), "");
    EXPECT_TRUE(fs::exists(dir + "other.mp3"));
}

}  // namespace
}  // namespace vorna
