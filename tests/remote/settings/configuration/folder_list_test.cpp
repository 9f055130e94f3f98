// The folder list: loading long, damaged and unreadable files, saving byte-exact, adding, finding a
// file, the clean-up at start, and page 4 of the configuration window.
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "config_fixture.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
// Checks the folder list, kept in two parallel arrays of path and day of last use: entries 1 to
// 512 are the list, and entry 0 is the folder where a file was last found. Loading fills the
// arrays from lines of a quoted path and a day, adding and finding renew the day, and the clean-up
// drops folders by that day. Page 4 shows and edits the same arrays. The tests prepare a table or
// a file, run one step and read back the arrays, the log and the disk. kToday must be the day the
// list takes as today, since ages are counted back from it.
constexpr std::int32_t kToday = 46377;

class FolderListTest : public test::ConfigFixture {
protected:
    // Creates the folder on disk and returns it with a closing separator, the form in which the
    // table keeps its paths.
    std::string make_folder(const std::string& relative) {
        const std::string p = app() + relative;
        fs::create_directories(p);
        return p.back() == '/' ? p : p + "/";
    }
    // Skips entry 0 and any empty entries, so gaps do not show in the result; tests that care
    // about the place read folder_texts directly.
    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        for (int i = 1; i <= kLastFolderEntry; ++i)
            if (!folder_texts[static_cast<std::size_t>(i)].empty())
                out.push_back(folder_texts[static_cast<std::size_t>(i)]);
        return out;
    }
};

TEST_F(FolderListTest, FileOf600LinesLoads512SortedAndLeavesTheRestAlone) {
    std::string file;
    // Written from 600 down to 1 so that loading has to sort. Adding 1000 gives every name four
    // digits, which makes text order and number order the same.
    for (int i = 600; i >= 1; --i)
        file += "\"/media/f" + std::to_string(1000 + i) + "/\"," + std::to_string(46000 + i) + "\r\n";
    test::write_text(app() + "VornaRemoteFolders.dat", file);
    // Just past the last list entry, to show that loading neither fills nor clears it.
    folder_texts[513] = "/kept/";
    folder_list.percorsi_carica(app() + "VornaRemoteFolders.dat");

    const std::vector<std::string> got = listed();
    ASSERT_EQ(got.size(), 512u);
    // The first 512 lines are folders 1600 down to 1089, now in ascending order.
    EXPECT_EQ(got.front(), "/media/f1089/");
    EXPECT_EQ(got.back(), "/media/f1600/");
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    // The day moved along with its folder when sorting: folder 1089 comes from i = 89, so 46000 +
    // 89.
    EXPECT_EQ(folder_days[1], 46089);
    EXPECT_EQ(folder_texts[0], "");
    EXPECT_EQ(folder_texts[513], "/kept/");
    EXPECT_TRUE(test::log_mentions("Load " + app() + "VornaRemoteFolders.dat - "));
}

TEST_F(FolderListTest, DamagedLineEndsTheReadingWithALogLine) {
    test::write_text(app() + "VornaRemoteFolders.dat",
                     "\"/b/\",46300\r\n\"/a/\",46301\r\n\"/c/\",yesterday\r\n\"/d/\",1\r\n");
    folder_list.percorsi_carica(app() + "VornaRemoteFolders.dat");
    // Sorting still happens after the error, which puts /a/ before /b/. /c/ is kept because its
    // path was read before the day failed; /d/ was never reached.
    EXPECT_EQ(listed(), (std::vector<std::string>{"/a/", "/b/", "/c/"}));
    EXPECT_EQ(folder_days[3], 0);  // the damaged day: the clean-up drops the folder
    EXPECT_TRUE(test::log_mentions("Error on percorsi_carica  - Err.Number = 13 - Type mismatch"));
}

TEST_F(FolderListTest, SavingWritesOneValueLinePerEntryAndDeletesTheOldFile) {
    folder_texts[1] = "/music/rock/";
    folder_days[1] = 46000;
    // Entry 2 is left empty on purpose and this path has blanks around it: the file must skip the
    // gap and hold the trimmed path.
    folder_texts[3] = "  C:\\Jingles\\  ";
    folder_days[3] = -5;
    test::write_text(app() + "VornaRemoteFolders.cfg", "old");
    folder_list.percorsi_salva();
    EXPECT_EQ(test::read_text(app() + "VornaRemoteFolders.dat"),
              "\"/music/rock/\",46000\r\n\"C:\\Jingles\\\",-5\r\n");
    EXPECT_FALSE(fs::exists(app() + "VornaRemoteFolders.cfg"));
    EXPECT_TRUE(test::logged("Write " + app() + "VornaRemoteFolders.dat"));

    // And it reads back the same.
    std::array<std::string, kFolderEntries> texts2;
    // Fresh arrays, so whatever is found in them came from the file.
    std::array<std::int32_t, kFolderEntries> days2{};
    FolderList again(FolderTable{texts2, days2}, app());
    again.percorsi_carica(app() + "VornaRemoteFolders.dat");
    EXPECT_EQ(texts2[1], "/music/rock/");
    // The gap is gone after the round trip: what was entry 3 is now entry 2.
    EXPECT_EQ(texts2[2], "C:\\Jingles\\");
    EXPECT_EQ(days2[2], -5);
}

TEST_F(FolderListTest, FileThatCouldNotBeReadIsNeverOverwritten) {
    // A folder with the file's name fails to open for any user, which taking away file permissions
    // would not guarantee.
    fs::create_directories(app() + "VornaRemoteFolders.dat");  // exists, cannot be read as a file
    folder_list.percorsi_carica(app() + "VornaRemoteFolders.dat");
    EXPECT_TRUE(folder_list.unreadable());
    // Gives the list something worth saving, so that only the earlier read failure can hold the
    // save back.
    folder_texts[1] = "/new/";
    folder_list.percorsi_salva();
    EXPECT_TRUE(fs::is_directory(app() + "VornaRemoteFolders.dat"));
    EXPECT_TRUE(test::logged("Not saved: " + app() + "VornaRemoteFolders.dat could not be read at start"));
}

TEST_F(FolderListTest, AddingFolders) {
    folder_texts[1] = "/Music/Rock/";
    // An old day, so that the renewal by the first case can be seen at the end.
    folder_days[1] = 45000;
    struct Case {
        std::string folder;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"/music/rock/", {"/Music/Rock/"}},                        // letter case: only the day
        {"/jingles//", {"/Music/Rock/", "/jingles/"}},             // two separators: one
        {app() + "Temp/YouTube/", {"/Music/Rock/", "/jingles/"}},  // temporary files: never
        {"", {"/Music/Rock/", "/jingles/"}},
        {"C:\\Spots\\\\", {"/Music/Rock/", "/jingles/", "C:\\Spots\\"}},
    };
    // The cases run in order on one table, so each expected list includes the folders added before
    // it.
    for (const Case& c : cases) {
        folder_list.aggiorna_percorsi(c.folder, false);
        EXPECT_EQ(listed(), c.expected) << c.folder;
    }
    EXPECT_EQ(folder_days[1], kToday);
    // The number in the log line is the table entry that the folder received.
    EXPECT_TRUE(test::logged("Add folder 2 /jingles/"));
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(FolderListTest, FullListKeepsEveryFolderAndSaysSoUnlessQuiet) {
    for (int i = 1; i <= kLastFolderEntry; ++i)
        folder_texts[static_cast<std::size_t>(i)] = "/f" + std::to_string(i) + "/";
    // The quiet call comes first, so the single message counted below must belong to the second
    // call.
    folder_list.aggiorna_percorsi("/one-more/", true);
    EXPECT_TRUE(presenter.shown.empty());
    folder_list.aggiorna_percorsi("/one-more/", false);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_NE(presenter.shown[0].label.find(texts.text(140) + "\r\n\r\n/one-more/\r\n" + texts.text(1149)),
              std::string::npos);
    // The entry after the last one must not serve as an overflow place.
    EXPECT_EQ(folder_texts[513], "");
    EXPECT_EQ(folder_texts[512], "/f512/");
}

TEST_F(FolderListTest, FindingAFilePrefersTheProgramFolder) {
    test::TempFolder other("outside");
    const std::string outside = other.path();
    const std::string inside = make_folder("Download/Songs/");
    test::write_text(outside + "song.mp3", "x");
    test::write_text(inside + "song.mp3", "x");
    test::write_text(outside + "only.mp3", "x");
    // The outside folder stands first, so a plain search in table order would return 1; the
    // expected 2 shows that the program folder goes first.
    folder_texts[1] = outside;
    folder_texts[2] = inside;
    EXPECT_EQ(folder_list.find_in_folder_list("song.mp3"), 2);
    // Entry 0 receives the folder of the hit, while the return value is the entry's number.
    EXPECT_EQ(folder_texts[0], inside);
    EXPECT_EQ(folder_days[2], kToday);
    // With no copy in the program folder, the search falls back to the other folders.
    EXPECT_EQ(folder_list.find_in_folder_list("only.mp3"), 1);
    EXPECT_EQ(folder_texts[0], outside);
    EXPECT_EQ(folder_list.find_in_folder_list("none.mp3"), -1);
}

TEST_F(FolderListTest, CleanUpDropsMissingAndUnusedFoldersAndRepairsDays) {
    struct Case {
        std::string folder;
        std::int32_t day;
        bool kept;
        std::int32_t day_after;
    };
    // The limit is 90 days: a folder used 90 days ago stays, one used 91 days ago goes. A day in
    // the future is set back to today. The last folder is never created, so it goes in spite of
    // its fresh day.
    const Case cases[] = {
        {make_folder("recent/"), kToday - 3, true, kToday - 3},
        {make_folder("future/"), kToday + 40, true, kToday},
        {make_folder("ninety/"), kToday - 90, true, kToday - 90},
        {make_folder("old/"), kToday - 91, false, 0},
        {make_folder("unknown/"), 0, false, 0},
        {make_folder("before1995/"), 34999, false, 0},
        {app() + "missing/", kToday, false, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        folder_texts[i + 1] = cases[i].folder;
        folder_days[i + 1] = cases[i].day;
    }
    // Filled so that the clean-up can be seen to empty entry 0 as well.
    folder_texts[0] = "/last/found/";
    int refreshed = 0;
    folder_list.optimise([&] { ++refreshed; });
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(!folder_texts[i + 1].empty(), cases[i].kept) << cases[i].folder;
        EXPECT_EQ(folder_days[i + 1], cases[i].day_after) << cases[i].folder;
        // Every dropped folder is logged with the same text, whatever the reason, and a kept one
        // must have no such line.
        EXPECT_EQ(test::logged("Optimise remove " + cases[i].folder + " no audio/video files!"),
                  !cases[i].kept);
    }
    EXPECT_EQ(folder_texts[0], "");
    // The callback runs once for the whole clean-up, not once per removed folder.
    EXPECT_EQ(refreshed, 1);
    const auto lines = test::main_log_texts();
    EXPECT_TRUE(test::logged("Start folders optimisation"));
    EXPECT_EQ(lines.back(), "Folders optimisation completed");
}

TEST_F(FolderListTest, PageShowsTheFoldersInOrderAndItsButtonsAddAndRemove) {
    // Entries 2, 4 and 9 are used, out of order and with gaps, so opening the page has to sort the
    // table and close the gaps.
    folder_texts[4] = "/zeta/";
    folder_days[4] = 46001;
    folder_texts[9] = "/Alpha/";
    folder_texts[2] = "/beta/";
    ConfigurationWindow& w = open_window();
    w.select_page(4);
    auto* box = w.form()->control<QListWidget>("percorsi");
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(from_qstring(box->item(0)->text()), "/Alpha/");
    // The row carries the folder's day as its data, still paired with /zeta/ after the sort.
    EXPECT_EQ(box->item(2)->data(Qt::UserRole).toInt(), 46001);
    EXPECT_EQ(listed(), (std::vector<std::string>{"/Alpha/", "/beta/", "/zeta/"}));
    EXPECT_EQ(folder_texts[3], "/zeta/");  // compact: row j is entry j + 1

    // Add: the chooser answers later; a cancelled chooser adds nothing.
    write_field(settings.last_folder[18], "/start/");
    auto* add = w.form()->control<QToolButton>("cmdpercorsi", 0);
    QTest::mouseClick(add, Qt::LeftButton);
    // Clicking only stores the callback that takes the answer; the test calls it later, and
    // calling an empty one would throw.
    ASSERT_TRUE(folder_answer);
    folder_answer(std::nullopt);
    EXPECT_EQ(box->count(), 3);
    QTest::mouseClick(add, Qt::LeftButton);
    folder_answer(std::string("/gamma/"));
    EXPECT_EQ(box->count(), 4);
    // The new folder is sorted in between /beta/ and /zeta/, not added at the end.
    EXPECT_EQ(from_qstring(box->item(2)->text()), "/gamma/");
    // The chosen folder replaces the start folder for the next time.
    EXPECT_EQ(read_field(settings.last_folder[18]), "/gamma/");
    // Once the answer is in, the button must be ready for another click.
    EXPECT_EQ(tag(add), "");
    EXPECT_TRUE(add->isEnabled());
    screenshot(w.form(), "configuration_page4_folders");

    // Remove two rows: Cancel at the first question removes nothing.
    box->item(1)->setSelected(true);
    // Rows 1 and 3 are /beta/ and /zeta/, and each selected row has its own question.
    box->item(3)->setSelected(true);
    answers = {2};
    QTest::mouseClick(w.form()->control<QToolButton>("cmdpercorsi", 2), Qt::LeftButton);
    EXPECT_EQ(box->count(), 4);
    // Two rows were selected but one question was asked: Cancel ends the whole removal, not just
    // the first row.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], texts.text(44) + "|" + texts.text(152) + " /beta/ ?");

    // Yes to the first, No to the second.
    box->item(1)->setSelected(true);
    box->item(3)->setSelected(true);
    answers = {6, 7};
    QTest::mouseClick(w.form()->control<QToolButton>("cmdpercorsi", 2), Qt::LeftButton);
    // /beta/ went with the Yes (6) and /zeta/ stayed with the No (7), so a No skips one row and
    // does not undo the one before.
    EXPECT_EQ(listed(), (std::vector<std::string>{"/Alpha/", "/gamma/", "/zeta/"}));
    EXPECT_TRUE(test::logged("Folder /beta/ removed by user"));
}

}  // namespace
}  // namespace vorna
