// The language loader: line rules of a language file, bad files, the language choice and the list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "remote/settings/language.h"
#include "support/test_support.h"

namespace vorna {
namespace {

using test::AppFolderFixture;
using test::read_text;
using test::write_text;

// Writes small language files into <App>/Languages and checks how their lines become numbered
// texts, which file is chosen for a system language, and what the language list then holds. The
// reader's tests look at the texts, the returned report and the debug log; the loader's tests
// build on the same helpers and add an English file to fall back on. The last tests need no
// folder: they turn locale names and environment variables into language names. Those that set
// variables unset them afterwards, since the environment is shared by the whole process.
class LanguageFileTest : public AppFolderFixture {
protected:
    std::string languages() const { return app() + "Languages/"; }
    std::string write(const std::string& name, const std::string& bytes) const {
        write_text(languages() + name, bytes);
        return languages() + name;
    }
    std::string log() const { return read_text(debug_log_path()); }
};

// One file content and the texts it must give. The bytes are a std::string rather than a C string
// so that a case can contain a zero byte.
struct LineCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> texts;  // texts 0.. expected; the text after them is empty
};

TEST_F(LanguageFileTest, LinesBecomeTextsByNumber) {
    // The zero-byte case passes its length because a plain literal would end at the zero: Save,
    // the zero and junk are 9 bytes, CR LF makes 11, Next and its line end 17. The zero cuts only
    // its own line, so Next is still text 1. In the code page case the euro sign's three bytes
    // become the single byte 0x80.
    const std::vector<LineCase> cases = {
        {"CR LF", "zero\r\none\r\ntwo\r\n", {"zero", "one", "two"}},
        {"bare LF", "zero\none\ntwo", {"zero", "one", "two"}},
        {"bare CR", "zero\rone\rtwo\r", {"zero", "one", "two"}},
        {"mixed ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"empty lines keep the numbering", "a\r\n\r\n\r\nd\r\n", {"a", "", "", "d"}},
        {"blanks trimmed, tabs kept", "  OK  \r\n\tTab\t\r\n", {"OK", "\tTab\t"}},
        {"cut at the first zero byte", std::string("Save\0junk\r\nNext\r\n", 17), {"Save", "Next"}},
        {"byte-order mark skipped", "\xEF\xBB\xBFzero\r\none\r\n", {"zero", "one"}},
        {"UTF-8 to the code page", "Caf\xC3\xA9\r\n\xE2\x82\xAC 5\r\n", {"Caf\xE9", "\x80 5"}},
        {"no equivalent gives ?", "\xE6\x97\xA5\r\n", {"?"}},
    };
    for (const LineCase& c : cases) {
        // Fresh texts for each case, so that nothing left by an earlier file can satisfy the
        // checks.
        LanguageTexts texts;
        const LanguageFileReport r = read_language_file(write("case.lng", c.bytes), texts);
        EXPECT_EQ(r.status, LanguageFileStatus::read) << c.what;
        // A line end closes a line and does not open another: "two" with or without one at the end
        // of the file gives three lines.
        EXPECT_EQ(r.lines, c.texts.size()) << c.what;
        for (std::size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(texts.text(int(i)), c.texts[i]) << c.what;
        EXPECT_EQ(texts.text(int(c.texts.size())), "") << c.what;
    }
}

TEST_F(LanguageFileTest, InvalidUtf8ReadsAsQuestionMarksAndIsLogged) {
    LanguageTexts texts;
    // Two lines are invalid, texts 1 and 3. 0xFF never occurs in UTF-8, and 0xE9 announces further
    // bytes but meets the CR. Each bad byte gives one question mark, and the line end after it
    // still counts.
    const LanguageFileReport r =
        read_language_file(write("bad.lng", "good\r\nbad \xFF byte\r\nfine\r\nCaf\xE9\r\n"), texts);
    EXPECT_EQ(r.status, LanguageFileStatus::read);
    EXPECT_EQ(r.invalid_utf8_lines, 2u);
    EXPECT_EQ(r.first_invalid_text, 1);
    EXPECT_EQ(texts.text(0), "good");
    EXPECT_EQ(texts.text(1), "bad ? byte");
    EXPECT_EQ(texts.text(2), "fine");
    EXPECT_EQ(texts.text(3), "Caf?");
    EXPECT_NE(log().find("line(s) not valid UTF-8, the first is text 1"), std::string::npos) << log();
}

// Line n reads "Tn", so a text shows by itself whether it landed under the right number.
std::string numbered_lines(int count, const char* end = "\r\n") {
    std::string s;
    for (int i = 0; i < count; ++i) s += "T" + std::to_string(i) + end;
    return s;
}

TEST_F(LanguageFileTest, OnlyTexts0To2000AreRead) {
    struct Case {
        const char* what;
        std::string bytes;
        bool too_long;
    };
    // Text numbers start at 0, so 2,001 lines fill texts 0 to 2000 exactly. One more line makes
    // the file too long even when it is empty; a missing final line end does not matter.
    const std::vector<Case> cases = {
        {"2,500 lines", numbered_lines(2500), true},
        {"2,001 lines", numbered_lines(2001), false},
        {"2,001 lines and an empty one", numbered_lines(2001) + "\r\n", true},
        {"2,001 LF lines", numbered_lines(2001, "\n"), false},
        {"2,001 lines, the last without an end",
         numbered_lines(2001).substr(0, numbered_lines(2001).size() - 2), false},
    };
    for (const Case& c : cases) {
        LanguageTexts texts;
        const LanguageFileReport r = read_language_file(write("long.lng", c.bytes), texts);
        EXPECT_EQ(r.status, LanguageFileStatus::read) << c.what;
        // The count stops at the limit: 2,500 lines are also reported as 2,001.
        EXPECT_EQ(r.lines, kLanguageFileMaxLines) << c.what;
        EXPECT_EQ(r.too_long, c.too_long) << c.what;
        EXPECT_EQ(texts.text(2000), "T2000") << c.what;
        EXPECT_EQ(texts.text(2001), "") << c.what;
    }
    EXPECT_NE(log().find("has more than 2001 lines: the lines after text 2000 are ignored"),
              std::string::npos);
}

TEST_F(LanguageFileTest, LongFileCrossesTheReadBlocks) {
    // Lines long enough that line ends fall on the 64 KiB block borders, CR and LF split among them.
    std::string bytes;
    // Lengths run from 97 to 101 plus CR LF, 202,099 bytes in all, which is more than three 64 KiB
    // blocks. Length and letter change from line to line, so a piece lost or doubled at a border
    // shows up.
    for (int i = 0; i < 2001; ++i) bytes += std::string(97 + i % 5, 'a' + i % 26) + "\r\n";
    LanguageTexts texts;
    const LanguageFileReport r = read_language_file(write("blocks.lng", bytes), texts);
    ASSERT_EQ(r.lines, kLanguageFileMaxLines);
    EXPECT_FALSE(r.too_long);
    for (int i = 0; i < 2001; ++i) ASSERT_EQ(texts.text(i), std::string(97 + i % 5, 'a' + i % 26)) << i;
}

TEST_F(LanguageFileTest, MissingFileLeavesTheTextsAlone) {
    LanguageTexts texts;
    // Set beforehand to show that the texts are not cleared when the file cannot be found.
    texts.set(2, "kept");
    const LanguageFileReport r = read_language_file(languages() + "none.lng", texts);
    EXPECT_EQ(r.status, LanguageFileStatus::missing);
    EXPECT_EQ(texts.text(2), "kept");
}

class LoadLanguageTest : public LanguageFileTest {
protected:
    LanguageTexts texts;
    LanguageList list;
    // Builds an English file of 1,314 lines, just enough for text 1313 to exist. All but four are
    // empty, yet they must be written because a text's number is its line's position. The blanks
    // around "Instrumental" are trimmed on reading.
    std::string english_bytes() const {
        std::vector<std::string> lines(1314);
        lines[2] = "OK";
        lines[128] = "All languages";
        lines[1156] = " Instrumental ";
        lines[1313] = "Other";
        std::string s;
        for (const auto& l : lines) s += l + "\r\n";
        return s;
    }
};

TEST_F(LoadLanguageTest, SystemLanguageWithoutFileFallsBackToEnglish) {
    write("English.lng", english_bytes());
    const LanguageLoadResult r = load_language(languages(), "Italian", texts, list);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.language, "English");
    EXPECT_EQ(r.path, languages() + "English.lng");
    // The current entry is the language really loaded, English at 2, not the Italian at 1 that was
    // asked for.
    EXPECT_EQ(list.current, 2);
    EXPECT_EQ(texts.text(2), "OK");
    EXPECT_NE(log().find("Language: Italian"), std::string::npos);
    // The list: built-in names, the special entries from the file, the rest empty.
    EXPECT_EQ(list.name(0), "All languages");
    EXPECT_EQ(list.name(1), "Italian");
    EXPECT_EQ(list.name(58), "Spanish (MornSort)");
    EXPECT_EQ(list.name(63), "Spanish (Venezuela)");
    EXPECT_EQ(list.name(64), "");
    EXPECT_EQ(list.name(252), "");
    // Entries 0, 253 and 255 come from texts 128, 1156 and 1313 of the file. Numbers outside the
    // list, such as 256 and -1, give an empty name.
    EXPECT_EQ(list.name(253), "Instrumental");
    EXPECT_EQ(list.name(254), "Local");
    EXPECT_EQ(list.name(255), "Other");
    EXPECT_EQ(list.name(256), "");
    EXPECT_EQ(list.name(-1), "");
}

TEST_F(LoadLanguageTest, SystemLanguageFileIsUsedWhenPresent) {
    struct Case {
        const char* system;
        const char* file;
        int index;
        const char* entry252;
    };
    // A language the list does not know takes entry 252, which otherwise stays empty.
    const std::vector<Case> cases = {
        {"Italian", "Italian.lng", 1, ""},
        {"Norwegian (Nynorsk)", "Norwegian (Nynorsk).lng", 48, ""},
        {"Italian", "italian.LNG", 1, ""},           // letter case of the file name on disk
        {"Klingon", "Klingon.lng", 252, "Klingon"},  // not in the list
    };
    for (const Case& c : cases) {
        // A folder for each case keeps Italian.lng from lying beside italian.LNG. English.lng is
        // there every time, so the fallback would be possible but must not be taken.
        test::TempFolder folder(c.file);
        write_text(folder.path() + "English.lng", english_bytes());
        write_text(folder.path() + c.file, "zero\r\none\r\nSi\r\n");
        LanguageTexts t;
        LanguageList l;
        const LanguageLoadResult r = load_language(folder.path(), c.system, t, l);
        ASSERT_TRUE(r.loaded) << c.file;
        // The path carries the file name as spelled on disk.
        EXPECT_EQ(r.path, folder.path() + c.file);
        EXPECT_EQ(t.text(2), "Si") << c.file;
        EXPECT_EQ(l.current, c.index) << c.file;
        EXPECT_EQ(l.name(252), c.entry252) << c.file;
    }
}

TEST_F(LoadLanguageTest, NoEnglishFileIsAFailureAndKeepsTheTexts) {
    texts.set(2, "kept");
    const LanguageLoadResult r = load_language(languages(), "Italian", texts, list);
    EXPECT_FALSE(r.loaded);
    // After both files are missed, the result names the English one, the last resort.
    EXPECT_EQ(r.path, languages() + "English.lng");
    EXPECT_EQ(language_failure_text(r), languages() + "English.lng not found!");
    EXPECT_EQ(texts.text(2), "kept");
    EXPECT_NE(log().find("English.lng not found!"), std::string::npos);
}

TEST_F(LoadLanguageTest, DefaultFolderIsTheAppLanguagesFolder) {
    write("English.lng", english_bytes());
    // This overload asks the system for the language, so the locale is fixed to get English on any
    // machine.
    setenv("LC_ALL", "C", 1);
    const LanguageLoadResult r = load_language(texts, list);
    unsetenv("LC_ALL");
    EXPECT_TRUE(r.loaded);
    EXPECT_EQ(r.system_language, "English");
    EXPECT_EQ(list.current, 2);
}

TEST(LanguageNames, LocaleNamesGiveTheListsSpelling) {
    // Country and encoding are dropped, but nb and nn stay apart. An unknown code is returned as
    // it is, without its country.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"it_IT.UTF-8", "Italian"},
        {"de_AT", "German"},
        {"pt_BR.utf8", "Portuguese"},
        {"nb_NO.UTF-8", "Norwegian (Bokmal)"},
        {"nn_NO", "Norwegian (Nynorsk)"},
        {"be_BY", "Byelorussian"},
        {"ja_JP.UTF-8", "Japanese"},
        {"sr_RS@latin", "Serbian"},
        {"C", "English"},
        {"POSIX", "English"},
        {"", "English"},
        {"xx_YY", "xx"},
    };
    for (const auto& [locale, name] : cases) EXPECT_EQ(language_name_of_locale(locale), name) << locale;
}

TEST(LanguageNames, SystemLanguageFollowsTheLocaleVariables) {
    // Clears whatever the machine has set. Each variable set below outranks those before it, so
    // the earlier ones can stay: LANGUAGE gives way to LANG, and LANG to LC_ALL.
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) unsetenv(v);
    EXPECT_EQ(system_language_name(), "English");
    // LANGUAGE may hold several codes; the first one counts.
    setenv("LANGUAGE", "fr:en", 1);
    EXPECT_EQ(system_language_name(), "French");
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(system_language_name(), "German");
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    EXPECT_EQ(system_language_name(), "Italian");
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) unsetenv(v);
}

}  // namespace
}  // namespace vorna
