// The shared file and folder helpers: deleting, renaming, copying and moving with their messages,
// text files, value lines and counter files, newest files, folder creation.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "remote/settings/file_helpers.h"
#include "settings_test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;

// Adds nothing to ShellFixture; the name groups the tests. They use its app() folder and its
// presenter, which records the messages an operator would have seen.
class FileHelpersTest : public test::ShellFixture {};

// Sets access and modification time alike, in whole seconds. The result of utime is ignored, so a
// wrong path would show only later, as a wrong order of files.
void set_mtime(const std::string& path, std::time_t t) {
    utimbuf times{t, t};
    ::utime(path.c_str(), &times);
}

// The return value is -1 for success and 0 for failure, and a file that is not there counts as
// success.
TEST_F(FileHelpersTest, DeleteFile) {
    const std::size_t before = test::main_log_lines().size();
    EXPECT_EQ(delete_file(app() + "missing.mp3", true), -1);
    EXPECT_EQ(test::main_log_lines().size(), before) << "a missing file logs nothing";

    // Mode 0444 makes the file read-only; that must not stop the deletion.
    write_text(app() + "ro.mp3", "x");
    ::chmod((app() + "ro.mp3").c_str(), 0444);
    EXPECT_EQ(delete_file(app() + "ro.mp3", true), -1);
    EXPECT_FALSE(fs::exists(app() + "ro.mp3"));

    // A folder with something in it stands in for a file that cannot be deleted, which works even
    // when the tests run as root.
    fs::create_directories(app() + "busy.mp3/inside");  // cannot be unlinked
    EXPECT_EQ(delete_file(app() + "busy.mp3", true), 0);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Error Delete");
    // Searched for and not compared whole, because the label goes on after the path.
    EXPECT_NE(presenter.shown[0].label.find("Unable to delete the file:\r\n" + app() + "busy.mp3\r\n"),
              std::string::npos);
    EXPECT_EQ(delete_file(app() + "busy.mp3", false), 0);
    EXPECT_EQ(presenter.shown.size(), 1u) << "without show_errors the text goes to the log";
    EXPECT_TRUE(test::log_mentions("Unable to delete the file:\r\n" + app() + "busy.mp3"));
}

// Both functions return an empty string for success and the message text for failure.
TEST_F(FileHelpersTest, RenameAndCopy) {
    write_text(app() + "A.mp3", "a");
    EXPECT_EQ(rename_file(app() + "A.mp3", app() + "a.mp3"), "");
    EXPECT_TRUE(fs::exists(app() + "A.mp3")) << "equal names but for letter case: nothing happens";
    EXPECT_FALSE(fs::exists(app() + "a.mp3"));

    // An existing target is replaced by the rename, with no error.
    write_text(app() + "B.mp3", "old");
    EXPECT_EQ(rename_file(app() + "A.mp3", app() + "B.mp3"), "");
    EXPECT_EQ(read_text(app() + "B.mp3"), "a");
    // A missing source also gives an empty string, so a caller cannot conclude from it that the
    // target now exists. copy_file differs: below, the same missing source gives a message.
    EXPECT_EQ(rename_file(app() + "none.mp3", app() + "C.mp3"), "");

    EXPECT_EQ(copy_file(app() + "B.mp3", app() + "C.mp3"), "");
    EXPECT_EQ(read_text(app() + "C.mp3"), "a");
    const std::string failure = copy_file(app() + "none.mp3", app() + "D.mp3");
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(failure.rfind("Unable to copy\r\n" + app() + "none.mp3\r\n" + app() + "D.mp3\r\n", 0), 0u)
        << failure;
    EXPECT_FALSE(fs::exists(app() + "D.mp3"));
}

// The third argument chooses between move (true) and copy (false). As in delete_file, -1 is
// success and 0 failure.
TEST_F(FileHelpersTest, CopyOrMoveFile) {
    fs::create_directories(app() + "music");
    // The two paths differ as text but lead to one file. Comparing strings would miss that, and a
    // move that clears its target first would destroy the only copy.
    fs::create_symlink(app() + "music", app() + "share");  // a second path of the same folder
    write_text(app() + "music/x.mp3", "x");
    EXPECT_EQ(copy_or_move_file(app() + "music/x.mp3", app() + "share/x.mp3", true, true, false), -1);
    EXPECT_EQ(read_text(app() + "music/x.mp3"), "x") << "same place: touched nothing";

    fs::create_directories(app() + "target");
    // The target exists and is read-only, and the copy must replace it all the same.
    write_text(app() + "target/x.mp3", "old");
    ::chmod((app() + "target/x.mp3").c_str(), 0444);
    std::vector<std::string> registered;
    EXPECT_EQ(copy_or_move_file(app() + "music/x.mp3", app() + "target/x.mp3", false, true, true,
                                [&](const std::string& f) { registered.push_back(f); }),
              -1);
    EXPECT_EQ(read_text(app() + "target/x.mp3"), "x");
    // The callback gets the target's folder with its closing slash, not the file, and is called
    // once.
    EXPECT_EQ(registered, std::vector<std::string>{app() + "target/"});
    EXPECT_TRUE(test::logged("Copied " + app() + "music/x.mp3 to " + app() + "target/x.mp3"));

    // Possible because the copy above left its source in place; after this move it is gone, which
    // the failing case below starts from.
    EXPECT_EQ(copy_or_move_file(app() + "music/x.mp3", app() + "target/y.mp3", true, true, false), -1);
    EXPECT_FALSE(fs::exists(app() + "music/x.mp3"));
    EXPECT_TRUE(test::logged("Moved " + app() + "music/x.mp3 to " + app() + "target/y.mp3"));

    EXPECT_EQ(copy_or_move_file(app() + "music/gone.mp3", app() + "target/z.mp3", true, false, false), 0);
    EXPECT_TRUE(test::log_mentions("Error: Unable to move " + app() + "music/gone.mp3 to " + app() +
                                   "target/z.mp3 - "));
    EXPECT_TRUE(presenter.shown.empty());
}

// Text comes back as Windows-1252 when the file starts with the UTF-8 mark or the caller asks for
// it; otherwise the bytes are returned as they are.
TEST_F(FileHelpersTest, TextFiles) {
    EXPECT_EQ(read_text_file(app() + "none.txt"), "");
    // The literal is split because a hex escape takes all hex digits that follow: "\xBFcaf" would
    // be read as one number and not as the mark's last byte and three letters.
    write_text(app() + "bom.txt",
               "\xEF\xBB\xBF"
               "caf\xC3\xA9");
    EXPECT_EQ(read_text_file(app() + "bom.txt"), "caf\xE9");  // Windows-1252
    write_text(app() + "plain.txt", "caf\xC3\xA9");
    EXPECT_EQ(read_text_file(app() + "plain.txt"), "caf\xC3\xA9");
    EXPECT_EQ(read_text_file(app() + "plain.txt", true), "caf\xE9");
    EXPECT_TRUE(test::logged("Open text File " + app() + "plain.txt"));
}

TEST_F(FileHelpersTest, ValueLinesAndTheirReader) {
    // Strings get quotes, floats two decimals, and the line ends with CR LF.
    EXPECT_EQ(value_line({3, 12.5f, std::string("x")}), "3,12.50,\"x\"\r\n");
    // Decimals are cut, not rounded: 1.01f is stored as about 1.00999999 and becomes 1.00. Quotes
    // inside a string are written unchanged.
    EXPECT_EQ(value_line({std::string("say \"hi\""), 1.01f, -2}), "\"say \"hi\"\",1.00,-2\r\n");
    EXPECT_EQ(value_line({-12.5f}), "-12.50\r\n");

    // A comma inside quotes belongs to the value, blanks around a bare number are dropped, and a
    // line end separates values as a comma does.
    ValueReader r("\"C:\\Music\\a, b.mp3\",14\r\n  7 , \"t\"\r\n");
    std::string v;
    std::vector<std::string> values;
    while (r.next(v)) values.push_back(v);
    EXPECT_EQ(values, (std::vector<std::string>{"C:\\Music\\a, b.mp3", "14", "7", "t"}));

    // The text stops at the NUL and loses its leading blanks, so neither reaches the file.
    write_number_text_file(app() + "counter.txt", 42, "  next item\0junk");
    EXPECT_EQ(read_text(app() + "counter.txt"), "42,\"next item\"\r\n");
    std::int32_t n = 0;
    std::string text;
    read_number_text_file(app() + "counter.txt", n, text);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(text, "next item");
    // The text is filled in only if it comes in empty, while the number is read either way.
    std::string kept = "given";
    read_number_text_file(app() + "counter.txt", n, kept);
    EXPECT_EQ(kept, "given") << "a text passed in is not replaced";
    read_number_text_file(app() + "missing.txt", n, text);
    EXPECT_TRUE(test::log_mentions("Error reading " + app() + "missing.txt - "));
}

// The second argument asks for the oldest file instead of the newest. An empty folder and an empty
// path both give an empty string.
TEST_F(FileHelpersTest, NewestAndOldestFile) {
    fs::create_directories(app() + "f");
    EXPECT_EQ(NewestFile(app() + "f/", false), "");
    write_text(app() + "f/b.mp3", "");
    write_text(app() + "f/a.mp3", "");
    write_text(app() + "f/c.txt", "");
    // b.mp3 was written first, yet a.mp3 wins the tie, so the listing goes by name and not by time
    // of creation.
    set_mtime(app() + "f/a.mp3", 1'700'000'000);
    set_mtime(app() + "f/b.mp3", 1'700'000'000);
    set_mtime(app() + "f/c.txt", 1'600'000'000);
    EXPECT_EQ(NewestFile(app() + "f/", false), "a.mp3") << "equal times: the first listed";
    EXPECT_EQ(NewestFile(app() + "f/", true), "c.txt");
    // The pattern ignores letter case and narrows the choice: c.txt is older but does not match,
    // which leaves the tie between the two mp3 files.
    EXPECT_EQ(NewestFile(app() + "f/*.MP3", true), "a.mp3");
    EXPECT_EQ(NewestFile("", false), "");

    std::vector<std::string> table;
    list_files_into_table(app() + "f/*.mp3", table);
    EXPECT_EQ(table, (std::vector<std::string>{"a.mp3", "b.mp3"}));
    // The pattern limits what is emptied, so c.txt is still there for the *.* call below to
    // delete.
    svuotacartella(app() + "f", false, "*.mp3");
    EXPECT_TRUE(fs::exists(app() + "f/c.txt"));
    EXPECT_FALSE(fs::exists(app() + "f/a.mp3"));
    EXPECT_EQ(delete_files_matching(app() + "f/*.*"), -1);
    EXPECT_TRUE(fs::is_empty(app() + "f"));
}

TEST_F(FileHelpersTest, FoldersAndDiskSpace) {
    // With 0 the function only asks; with 1 it also makes the missing folder and then answers
    // true.
    EXPECT_FALSE(path_is_folder(app() + "new", 0));
    EXPECT_TRUE(path_is_folder(app() + "new", 1));
    EXPECT_TRUE(fs::is_directory(app() + "new"));
    // The parent a/b does not exist, and path_is_folder does not make parents. SHCreateDirectoryEx
    // below makes the whole chain.
    EXPECT_FALSE(path_is_folder(app() + "a/b/c", 1)) << "one level only";

    EXPECT_EQ(SHCreateDirectoryEx(nullptr, app() + "a/b/c"), 0);
    EXPECT_TRUE(fs::is_directory(app() + "a/b/c"));
    // The second call finds the folder there and returns 183, the Windows code for "already
    // exists". It is logged as an error although the folder is usable.
    EXPECT_EQ(SHCreateDirectoryEx(nullptr, app() + "a/b/c"), 183);
    EXPECT_TRUE(test::logged("Error on SHCreateDirectoryEx " + app() + "a/b/c - 183"));

    EXPECT_GE(free_disk_space_gb(app()), 0);
    // For a path that does not exist this function gives -1, while the one in bytes measures the
    // nearest place that does. The tolerance of 1 GB allows for rounding and for other programs
    // using the disk between the two calls.
    EXPECT_EQ(free_disk_space_gb(app() + "nowhere/at/all"), -1);
    EXPECT_NEAR(free_disk_space_bytes(app() + "nowhere/at/all") / 1024 / 1024 / 1024, free_disk_space_gb(app()), 1)
        << "a folder not made yet: the space where it would be made";
}

}  // namespace
}  // namespace vorna
