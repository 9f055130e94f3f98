// Code-page conversions: Windows-1252 by default, other pages by setting, UTF-8/UTF-16/ASCII edges.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <QString>

#include "platform/core/log.h"
#include "platform/text/code_page.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "support/test_support.h"

using namespace vorna;
using namespace std::string_literals;

namespace {

// Sets a code page for one test and goes back to the default after.
class CodePageScope {
public:
    // The code page is shared by the whole process. A constructor returns nothing, so the result
    // is kept for the test to assert through ok().
    explicit CodePageScope(std::string_view name) { ok_ = set_ansi_code_page(name); }
    // Runs also when a failed ASSERT leaves the test early, so a changed page cannot leak into the
    // tests after it.
    ~CodePageScope() { set_ansi_code_page(kDefaultAnsiCodePage); }
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

std::string all_bytes() {
    std::string s;
    // The counter is an int because an unsigned char would wrap at 255 and never end the loop. The
    // zero byte is part of the string, which is 256 long.
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

}  // namespace

TEST(CodePage, DefaultIsWindows1252AndEveryByteSurvivesUtf8AndUtf16) {
    EXPECT_EQ(ansi_code_page(), "WINDOWS-1252");
    EXPECT_TRUE(ansi_code_page_is_single_byte());
    const std::string bytes = all_bytes();
    EXPECT_EQ(utf8_to_ansi(ansi_to_utf8(bytes)), bytes);
    EXPECT_EQ(utf16_to_ansi(ansi_to_utf16(bytes)), bytes);
    EXPECT_EQ(from_qstring(to_qstring(bytes)), bytes);
    // The five bytes Windows-1252 leaves undefined come back as C1 controls, as on Windows.
    EXPECT_EQ(ansi_to_utf16("\x81\x8D\x8F\x90\x9D"), u"\u0081\u008D\u008F\u0090\u009D");
    // These bytes tell Windows-1252 from Latin-1: 0x80 is the euro sign U+20AC and 0x9F is U+0178,
    // while 0xE9 has the same number in both.
    EXPECT_EQ(ansi_to_utf8("\x80\x9F\xE9"), "\u20AC\u0178\u00E9");
}

TEST(CodePage, Utf8ToAnsiReplacesWhatHasNoEquivalent) {
    struct Case {
        std::string utf8, ansi;
    };
    // The number of question marks follows how far the bytes form a valid start. E2 82 could begin
    // a character, so it is replaced as one unit. C0 can never start one, and A0 may not follow
    // ED, so there each byte is replaced on its own.
    const Case cases[] = {
        {"A\xC3\xA9", "A\xE9"},       // é
        {"\xE2\x82\xAC", "\x80"},     // €
        {"\xC4\x81", "?"},            // ā: not in Windows-1252, no best fit here
        {"\xF0\x9F\x8E\xB5x", "?x"},  // one character beyond the BMP: one "?"
        {"\xC3", "?"},                // truncated sequence
        {"\xC3(", "?("},              // broken sequence keeps the next character
        {"\xE2\x82", "?"},            // truncated three-byte form: one replacement
        {"\xC0\xAF", "??"},           // over-long form
        {"\xED\xA0\x80", "???"},      // an encoded surrogate
        {"\xFF\xFE", "??"},
        {"a\0b"s, "a\0b"s},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_to_ansi(c.utf8), c.ansi) << c.utf8;
}

TEST(CodePage, DecodeEncodeAndBlankRule) {
    struct Case {
        std::string in, decoded, encoded_utf8, encoded_ascii;
    };
    // Text that is empty, all spaces or starts with a zero byte gives an empty result; otherwise a
    // zero byte ends the text, and outer spaces stay. The encoders read bytes as code-page
    // characters: C3 is Ã and becomes C3 83, A9 is © and becomes C2 A9. In ASCII these turn into A
    // and a question mark.
    const Case cases[] = {
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"\0abc"s, "", "", ""},
        {"A\xC3\xA9", "A\xE9", "A\xC3\x83\xC2\xA9", "AA?"},  // read as Windows-1252: "AÃ©"
        {" x ", " x ", " x ", " x "},
        {"a\0b"s, "a", "a", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(DecodeUTF8(c.in), c.decoded);
        EXPECT_EQ(EncodeUTF8(c.in), c.encoded_utf8);
        EXPECT_EQ(EncodeASCII(c.in), c.encoded_ascii);
    }
    EXPECT_EQ(DecodeUTF8(EncodeUTF8("Caf\xE9 \x80 \x9F")), "Caf\xE9 \x80 \x9F");
}

TEST(CodePage, EncodeAsciiUsesLookAlikesElseQuestionMark) {
    // One character gives exactly one character, so Æ and ß, which would need two letters, become
    // question marks. The literals with dashes are split because b and c are hex digits and would
    // be read as part of the escape.
    const std::pair<std::string, std::string> cases[] = {
        {"Caf\xE9 \xC0\xC7\xD1\xD6\xDC\xFF", "Cafe ACNOUy"},
        {"\x93quoted\x94 \x91it\x92s\x85", "\"quoted\" 'it's?"},  // … has no single look-alike
        {"a\x96"
         "b\x97"
         "c",
         "a-b-c"},
        {"\xA0non-breaking", " non-breaking"},
        {"\xDF\xC6\xE6\x80\xA9", "?????"},  // ß Æ æ € © have none
        {"\xB2\xB3\xB9", "231"},
        {"\x8A\x9A\x8E\x9E", "SsZz"},
        {"plain ASCII\t!", "plain ASCII\t!"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(EncodeASCII(in), out) << in;
    // Look-alikes are not limited to the code page: Ł and the full-width letters are missing from
    // Windows-1252 and still find theirs.
    EXPECT_EQ(utf16_to_ascii(u"\u0141\u00F3d\u017A \uFF21\uFF42 \u2260 \u4E2D"), "Lodz Ab ? ?");
}

TEST(CodePage, Utf16EdgesAndDecodews) {
    EXPECT_EQ(Decodews(u"Gr\u00FC\u00DF\u0101"), "Gr\xFC\xDF?");
    EXPECT_EQ(Decodews(static_cast<const char16_t*>(nullptr)), "");
    const char16_t with_zero[] = {u'a', u'b', 0, u'c', 0};
    EXPECT_EQ(Decodews(with_zero), "ab");
    // The view is four units long and includes the zero and the c, yet the text still ends at the
    // zero, as in the pointer form.
    EXPECT_EQ(Decodews(std::u16string_view(with_zero, 4)), "ab");
    EXPECT_EQ(utf16_to_utf8(u"\xD800x"), "\xEF\xBF\xBDx");  // lone surrogate
    // A low surrogate followed by a high one is the wrong order for a pair, so each counts as a
    // lone surrogate.
    EXPECT_EQ(utf16_to_ansi(u"\xDC00\xD800"), "??");
    EXPECT_EQ(utf8_to_utf16("\xF0\x9F\x8E\xB5"), u"\U0001F3B5");
    EXPECT_EQ(utf16_to_utf8(u"\U0001F3B5"), "\xF0\x9F\x8E\xB5");
    // 41 00 forms the letter A, and 42 has no second byte.
    EXPECT_EQ(le_bytes_to_utf16("A\0B"s), u"A");  // odd last byte ignored
}

TEST(CodePage, QtEdgeConvertsThroughTheCodePage) {
    EXPECT_EQ(to_qstring("Caf\xE9 \x80"), QString::fromUtf8("Café €"));
    // Ł and ź become plain question marks: this conversion uses no look-alikes, unlike
    // EncodeASCII.
    EXPECT_EQ(from_qstring(QString::fromUtf8("Łódź é")),
              "?\xF3"
              "d? \xE9");
    EXPECT_EQ(utf8_to_qstring("\xC3\xA9"), QString::fromUtf8("é"));
    EXPECT_EQ(qstring_to_utf8(QString::fromUtf8("é")), "\xC3\xA9");
}

TEST(CodePage, CaseFoldingInTheCodePage) {
    // Lower case is not a fixed offset: 0xC9 goes up by 0x20, but 0x8A becomes 0x9A and 0x9F
    // becomes 0xFF. 0xD7 is the multiplication sign, which sits among the capitals and must stay
    // as it is.
    EXPECT_EQ(ansi_lower_case("ABC \xC9\xC0\x8A\x8C\x9F xyz \xD7"), "abc \xE9\xE0\x9A\x9C\xFF xyz \xD7");
    EXPECT_EQ(ansi_find("xx \xC9T\xC9", "\xE9t\xE9", 0, true), 3u);
    EXPECT_EQ(ansi_find("xx \xC9T\xC9", "\xE9t\xE9", 0, false), std::string::npos);
    // An empty needle is found at the start position, even when that is the end of the text. One
    // step further, at 4, nothing is found.
    EXPECT_EQ(ansi_find("abc", "", 3, false), 3u);
    EXPECT_EQ(ansi_find("abc", "a", 4, true), std::string::npos);
}

TEST(CodePage, OtherSingleBytePage) {
    CodePageScope scope("WINDOWS-1251");
    ASSERT_TRUE(scope.ok());
    EXPECT_TRUE(ansi_code_page_is_single_byte());
    EXPECT_EQ(ansi_to_utf8("\xC0\xE1\xE2"), "\u0410\u0431\u0432");  // Абв
    EXPECT_EQ(utf8_to_ansi("\u0416\u00E9"), "\xC6?");               // Ж, and é which 1251 lacks
    EXPECT_EQ(ansi_lower_case("\xC0\xC6"), "\xE0\xE6");
    EXPECT_EQ(ansi_to_utf16("\x98"), u"\u0098");  // the one undefined byte of 1251
    const std::string bytes = all_bytes();
    EXPECT_EQ(utf8_to_ansi(ansi_to_utf8(bytes)), bytes);
    // Here 0xC0 is the Cyrillic А, which has no look-alike in the table, whereas under
    // Windows-1252 the same byte is À and gives A.
    EXPECT_EQ(EncodeASCII("\xC0"), "?");
}

TEST(CodePage, MultibytePageThroughIconvOnEveryThread) {
    CodePageScope scope("CP932");
    ASSERT_TRUE(scope.ok());
    EXPECT_FALSE(ansi_code_page_is_single_byte());
    const std::string sjis =
        "\x93\xFA\x96\x7B"
        "abc";  // 日本abc
    const std::string utf8 =
        "\u65E5\u672C"
        "abc";
    EXPECT_EQ(ansi_to_utf8(sjis), utf8);
    EXPECT_EQ(utf8_to_ansi(utf8), sjis);
    EXPECT_EQ(utf8_to_ansi("\u00E9\u65E5"), "?\x93\xFA");
    EXPECT_EQ(utf8_to_ansi("\U0001F3B5"), "?");
    // 0x93 is the first half of a two-byte character, as in the text above.
    EXPECT_EQ(ansi_to_utf16("\x93"), u"\uFFFD");  // the text ends inside a character
    // An invalid byte costs one replacement character, and reading goes on at the b.
    EXPECT_EQ(ansi_to_utf16("a\xFF"
                            "b"),
              u"a\uFFFD"
              "b");

    std::vector<std::thread> threads;
    // Each thread counts in its own slot, so no lock is needed. The vector has its full size
    // before the threads start and is read only after they are joined.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // The page was set on the main thread, and the workers must see it too. An iconv
            // descriptor holds conversion state, so sharing one between these loops without
            // protection would mix up their texts.
            for (int i = 0; i < 500; ++i)
                if (utf8_to_ansi(ansi_to_utf8(sjis)) != sjis) ++mismatches[t];
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

class CodePageLog : public test::AppFolderFixture {};

TEST_F(CodePageLog, UnknownPageIsLoggedAndThePreviousStays) {
    EXPECT_FALSE(set_ansi_code_page("NO-SUCH-PAGE"));
    EXPECT_EQ(ansi_code_page(), "WINDOWS-1252");
    // Checks the conversion as well as the name, since a failed switch could keep the name and
    // still disturb the tables.
    EXPECT_EQ(utf8_to_ansi("\xC3\xA9"), "\xE9");
    EXPECT_NE(test::read_text(debug_log_path())
                  .find("Error on set_ansi_code_page Code page NO-SUCH-PAGE is not available"),
              std::string::npos);
}
