// A file's last-write date as a local date value, and the answer for a file that is not there.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>

#include "platform/core/ole_date.h"
#include "platform/records/date_value.h"
#include "support/test_support.h"

using namespace vorna;

TEST(FileWriteDate, IsTheLocalWallTimeToTheSecondOrZeroWithoutAFile) {
    test::TempFolder folder;
    const std::string path = folder.file("Sequences.dat");
    test::write_text(path, "x");
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;  // December
    local.tm_mday = 21;
    local.tm_hour = 6;
    local.tm_min = 30;
    local.tm_sec = 15;
    local.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 900'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_DOUBLE_EQ(file_write_date(path), ole_from_civil(2026, 12, 21, 6, 30, 15)) << "fractions dropped";
    EXPECT_EQ(file_write_date(folder.file("missing.dat")), 0.0);
}
