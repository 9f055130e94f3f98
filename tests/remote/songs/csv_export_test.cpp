// The CSV export of a list: the choice table, the file names, which rows and columns are written, an
// export stopped half way, and a target that cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "platform/core/ole_date.h"
#include "remote/songs/csv_export.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Ten rows of three columns; the middle column has no caption.
CsvListSource ten_rows(std::vector<int> selected) {
    // Cells and the last caption carry outer blanks to show that the export trims them. Rows and
    // columns count from 0 here, while the choices count columns from 1: choice 3 is captions[2],
    // "Year ".
    CsvListSource s;
    s.captions = {"Artist", "", "Year "};
    s.row_count = 10;
    s.cell = [](int r, int c) {
        return c == 0 ? " Band " + std::to_string(r) + " " : std::to_string(1990 + r);
    };
    s.selected_rows = std::move(selected);
    return s;
}

class CsvExportTest : public ::testing::Test {
protected:
    // One byte per list and column, at list + 24 * column. The choices work directly on this
    // array, so it is declared first and must outlive them.
    std::array<std::uint8_t, 24 * 64> table{};
    CsvColumnChoices choices{table};
};

TEST_F(CsvExportTest, ChoicesAreKeptPerListAndColumnAndASongListsGoToTheOther) {
    choices.set(20, 2, true);
    choices.set(20, 5, true);
    choices.set(1, 2, true);
    // List 20, column 2 lies at 20 + 24 * 2 = 68.
    EXPECT_EQ(table[20 + 24 * 2], 1);
    EXPECT_FALSE(choices.chosen(21, 2));
    choices.copy_song_list_choice(20);
    EXPECT_TRUE(choices.chosen(21, 2));
    EXPECT_TRUE(choices.chosen(21, 5));
    EXPECT_FALSE(choices.chosen(21, 3));
    // Unchecked, list 24 with column 1 would land on byte 48, which belongs to list 0, column 2.
    // List 3 with column 64 would be byte 1539, past the 1536 of the table.
    choices.set(24, 1, true);  // outside the table: nothing
    choices.set(3, 64, true);
    EXPECT_FALSE(choices.chosen(24, 1));
}

TEST_F(CsvExportTest, FileNamesComeFromThePlaylistOrTheExportWordAndTheDay) {
    // A fixed day keeps the names predictable: 5 March 2030 is written 05032030, day first.
    const double day = ole_from_civil(2030, 3, 5, 10, 0, 0);
    // List 1 takes the playlist's name without its extension, semicolon and quotes, and adds no
    // day. Lists 20 and 21 use the trimmed export word, 22 uses "Random", and list 6 gets no name.
    EXPECT_EQ(csv_export_file_name(1, "Mor;ning \"Show\".vornap", "", day), "\\CSV\\Morning Show.csv");
    EXPECT_EQ(csv_export_file_name(20, "", " Songs ", day), "\\CSV\\Songs_05032030.csv");
    EXPECT_EQ(csv_export_file_name(21, "", "Songs", day), "\\CSV\\Songs_05032030.csv");
    EXPECT_EQ(csv_export_file_name(22, "", "Songs", day), "\\CSV\\Random_05032030.csv");
    EXPECT_EQ(csv_export_file_name(6, "", "Songs", day), "");
}

TEST_F(CsvExportTest, SelectedRowsAreExportedWhenAtLeastTwoAreSelected) {
    choices.set(20, 1, true);
    choices.set(20, 2, true);  // the column without caption
    choices.set(20, 3, true);
    struct Case {
        std::vector<int> selected;
        // Counts the caption line too: 1 + 10 for no selection or a single row, 1 + 3 for three
        // selected rows.
        std::size_t lines;
    } cases[] = {{{}, 11}, {{4}, 11}, {{1, 4, 8}, 4}};
    for (const Case& c : cases) {
        CsvExport e(ten_rows(c.selected), choices, 20);
        ASSERT_TRUE(e.has_columns());
        EXPECT_TRUE(e.step(100));
        const std::string& t = e.text();
        EXPECT_EQ(static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n')), c.lines);
        EXPECT_EQ(t.substr(0, 3), "\xEF\xBB\xBF");
        // The text starts with a 3-byte mark. With the line feed at position 15 the length is 15 -
        // 2 = 13, which takes in "Artist;Year" and both line end characters.
        EXPECT_EQ(t.substr(3, t.find('\n') - 2), "Artist;Year\r\n")
            << "captions trimmed, no captionless column";
    }
    CsvExport three(ten_rows({1, 4, 8}), choices, 20);
    three.step(100);
    EXPECT_EQ(three.text(),
              "\xEF\xBB\xBF"
              "Artist;Year\r\nBand 1;1991\r\nBand 4;1994\r\nBand 8;1998\r\n")
        << "rows follow one another, cells trimmed";
    EXPECT_FALSE(CsvExport(ten_rows({}), choices, 21).has_columns()) << "nothing chosen for list 21";
}

TEST_F(CsvExportTest, AnExportStoppedHalfWaySavesItsRowsAndAFailedSaveKeepsTheOldFile) {
    choices.set(1, 1, true);
    test::TempFolder folder("csv");
    CsvExport e(ten_rows({}), choices, 1);
    // Returns false because six of the ten rows are still to come. The rows done so far can be
    // saved at this point.
    EXPECT_FALSE(e.step(4));
    EXPECT_EQ(e.rows_done(), 4);
    ASSERT_TRUE(e.save(folder.file("part.csv")));
    EXPECT_EQ(test::read_text(folder.file("part.csv")),
              "\xEF\xBB\xBF"
              "Artist\r\nBand 0\r\nBand 1\r\nBand 2\r\nBand 3\r\n");

    const std::string locked = folder.file("locked/");
    fs::create_directories(locked);
    // The old file stays writable itself. Taking write permission from the folder prevents files
    // from being created, renamed or removed in it.
    test::write_text(locked + "old.csv", "old");
    ::chmod(locked.c_str(), 0500);
    ErrorInfo error;
    if (::access(locked.c_str(), W_OK) != 0) {  // (root writes anyway)
        EXPECT_FALSE(e.save(locked + "old.csv", &error));
        EXPECT_FALSE(error.description.empty());
        EXPECT_EQ(test::read_text(locked + "old.csv"), "old");
    }
    ::chmod(locked.c_str(), 0700);
    EXPECT_FALSE(e.save(folder.file("no/such/folder/x.csv"), &error)) << "a missing folder";
}

}  // namespace
}  // namespace vorna
