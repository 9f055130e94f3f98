// The text helpers' rules: path parts, search and replace, cleaning, markers and the small tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/text/text_helpers.h"

using namespace vorna;
using namespace std::string_literals;

// Path parts are taken from the text before its first zero, with outer blanks removed. Both slash
// kinds end a folder, and the folder keeps its closing slash, so folder plus file name gives the
// cleaned path again.
TEST(PathParts, FolderFileBaseAndExtension) {
    struct Case {
        std::string path, folder, file, base, extension;
    };
    // The extension runs from the last dot of the whole path and holds at most five characters.
    // For "C:\x.y\file" that dot is in the folder, which yields ".y\fi", while the base name stays
    // "file" because the file name itself has no dot.
    const Case cases[] = {
        {"C:\\Music\\a.mp3", "C:\\Music\\", "a.mp3", "a", ".mp3"},
        {"a.mp3", "", "a.mp3", "a", ".mp3"},
        {"C:\\Music\\", "C:\\Music\\", "", "", ""},
        {"C:\\x\\song.live.mp3", "C:\\x\\", "song.live.mp3", "song.live", ".mp3"},
        {"C:\\x\\clip.WEBM", "C:\\x\\", "clip.WEBM", "clip", ".WEBM"},
        {"C:\\x.y\\file", "C:\\x.y\\", "file", "file", ".y\\fi"},
        {"C:\\x\\.mp3", "C:\\x\\", ".mp3", "", ".mp3"},
        {"C:\\a.mp3\0\0\0  "s, "C:\\", "a.mp3", "a", ".mp3"},
        {"  C:\\a.mp3  ", "C:\\", "a.mp3", "a", ".mp3"},
        {"C:\\a.mp3\0junk\\b.wav"s, "C:\\", "a.mp3", "a", ".mp3"},
        {"/mnt/c/Music/a.flac", "/mnt/c/Music/", "a.flac", "a", ".flac"},
        {"", "", "", "", ""},
        {"\0\0\0"s, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(path_folder(c.path), c.folder);
        EXPECT_EQ(path_file_name(c.path), c.file);
        EXPECT_EQ(path_base_name(c.path), c.base);
        EXPECT_EQ(path_extension(c.path), c.extension);
    }
}

// Each Windows-1252 character becomes two bytes, low byte first, and two zero bytes close the
// text. "A\xE9" thus gives 41 00 E9 00 00 00.
TEST(Wide, TextFormAsUtf16LittleEndianWithOneZeroCharacter) {
    EXPECT_EQ(Wide(""), "\0\0"s);
    EXPECT_EQ(Wide("A\xE9"), "A\0\xE9\0\0\0"s);
    EXPECT_EQ(Wide("\x80"), "\xAC\x20\0\0"s);  // the euro sign of Windows-1252
    // The literal is split after the zero because "\02" would be read as a single octal escape.
    // The same holds for the 7 and the 5 below.
    EXPECT_EQ(Wide(12),
              "1\0"
              "2\0\0\0"s);
    EXPECT_EQ(Wide(-7L),
              "-\0"
              "7\0\0\0"s);
    EXPECT_EQ(Wide(1.5),
              "1\0.\0"
              "5\0\0\0"s);
    EXPECT_EQ(Wide(true), Wide("True"));
    // A TextValue takes the form of the type it holds, so a held string or integer gives the same
    // bytes as its plain text.
    EXPECT_EQ(Wide(TextValue{std::string("ab")}), Wide("ab"));
    EXPECT_EQ(Wide(TextValue{std::int64_t{3}}), Wide("3"));
    // Caught by hand, since the number, description and source of the error are checked and not
    // just its type.
    try {
        Wide(TextValue{});
        FAIL() << "a value without a text form must raise";
    } catch (const Error& e) {
        EXPECT_EQ(e.info().number, 256);
        EXPECT_EQ(e.info().description, "Parameter: Wrong Data Type");
        EXPECT_EQ(e.info().source, "Wide");
    }
}

// Fifteen significant digits, with trailing zeros dropped and no sign on zero. Very large and
// small values switch to an exponent with a sign and at least two digits, as in 1E-07.
TEST(Wide, NumberTextFollowsTheRuntimeForm) {
    const std::pair<double, std::string> cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {-0.25, "-0.25"},
        {0.1, "0.1"},
        {1e20, "1E+20"},
        {1e-7, "1E-07"},
        {123456789012345.0, "123456789012345"},
        {1.0 / 3, "0.333333333333333"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(number_text(value), text) << value;
    // As a double, 0.1f is about 0.100000001490116, so fifteen digits would show the float's
    // rounding. Seven digits give the short form.
    EXPECT_EQ(number_text(0.1f, 7), "0.1");
}

// The way back from Wide. Six bytes "A\0\0\0\0\0" are three characters: A and two zeros. One zero
// is dropped as the terminator and the other stays as text. A character without a Windows-1252
// form becomes a question mark.
TEST(WideBytes, OnlyEvenNonZeroLengthsAndOneTrailingZeroDropped) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"A\0B"s, ""},                 // odd length
        {"A\0\0\0"s, "A"},             // the trailing zero character goes
        {"A\0\0\0\0\0"s, "A\0"s},      // only one of them
        {"\0\0"s, ""},                 // nothing but the zero character
        {"\xE9\0\x01\x01"s, "\xE9?"},  // U+0101 has no Windows-1252 form
        {"\x00\xD8"s, "?"},            // a lone surrogate
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(wide_bytes_to_text(bytes), text);
}

// The search goes on behind the inserted text, so replacing "a" with "aa" in "aaa" ends with six
// letters instead of finding its own output again.
TEST(Replace, FiltraqualcosaCountsAndNeverSearchesAReplacement) {
    struct Case {
        std::string text, find, replacement;
        std::int32_t count;
        std::string result;
    };
    // The count limits replacements from the left: 1 turns "aaa" into "aaaa" and 2 into "aaaaa". A
    // count of -1 replaces all, and 0 leaves the text alone.
    const Case cases[] = {
        {"aaa", "a", "aa", kReplaceAll, "aaaaaa"},
        {"aaa", "a", "aa", 1, "aaaa"},
        {"aaa", "a", "aa", 2, "aaaaa"},
        {"a|b|c", "|", "\n", -1, "a\nb\nc"},
        {"abcabc", "bc", "", kReplaceAll, "aa"},
        {"abc", "", "x", kReplaceAll, "abc"},  // an empty find changes nothing
        {"abc", "b", "x", 0, "abc"},
        {"ABC", "b", "x", kReplaceAll, "ABC"},  // exact comparison
        {"a\0b\0"s, "\0"s, "-", kReplaceAll, "a-b-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.find + " / " + std::to_string(c.count));
        EXPECT_EQ(filtraqualcosa(c.text, c.find, c.replacement, c.count), c.result);
    }
}

// The start counts from 1. In "a-b-c-d" position 4 is the second dash, so the first one survives
// and the result is "a-b+c+d". A start beyond the end changes nothing.
TEST(Replace, ReplaceTextFromStartsAtThePositionAndCanIgnoreCase) {
    struct Case {
        std::string text, find, replacement;
        std::int32_t start, count, compare;
        std::string result;
    };
    // The last number before the result selects the comparison: 0 is exact, 1 ignores case.
    const Case cases[] = {
        {"one|two|three", "|", "\n", 1, -1, 0, "one\ntwo\nthree"},
        {"a-b-c-d", "-", "+", 4, -1, 0, "a-b+c+d"},  // the text before the start is kept
        {"a-b-c-d", "-", "+", 1, 2, 0, "a+b+c-d"},
        {"Hello HELLO hello", "hello", "x", 1, -1, 1, "x x x"},
        {"Hello HELLO hello", "hello", "x", 1, -1, 0, "Hello HELLO x"},
        {"\xC9t\xE9 \xE9T\xC9", "\xE9t\xE9", "x", 1, -1, 1, "x x"},  // accented letters fold too
        {"abc", "b", "x", 0, -1, 0, "axc"},                          // start below 1 counts as 1
        {"abc", "b", "x", 9, -1, 0, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(replace_text_from(c.text, c.find, c.replacement, c.start, c.count, c.compare), c.result);
    }
}

TEST(Replace, FiltrapunteggiaturaRemovesEachMarkInOrder) {
    EXPECT_EQ(filtrapunteggiatura("a;b\r\nc", ";", "\n", "\r"), "abc");
    EXPECT_EQ(filtrapunteggiatura("(x) [y]", {"(", ")", "[", "]"}), "x y");
    // Order matters: removing "b" first joins "a" and "c" into a new "ac".
    EXPECT_EQ(filtrapunteggiatura("abc", "b", "ac"), "");
    // The same marks in the other order: "abc" holds no "ac" at first, and removing "b" afterwards
    // leaves the new "ac" standing.
    EXPECT_EQ(filtrapunteggiatura("abc", std::vector<std::string>{"ac", "b"}), "ac");
}

// Each character of the separator text splits on its own, and a line feed splits even when it is
// not listed. Neighbouring separators and one at the end give empty parts, but an empty text gives
// no parts at all.
TEST(Split, SeparatorCharactersAndLineFeedsSplit) {
    struct Case {
        std::string text, separators;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"a;b,c", ";,", {"a", "b", "c"}}, {"a;;b", ";", {"a", "", "b"}}, {"a\nb;c", ";", {"a", "b", "c"}},
        {"a;", ";", {"a", ""}},           {"abc", ";", {"abc"}},         {"", ";", {}},
        {"x\xFFy", "\xFF", {"x", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(split_on_chars(c.text, c.separators), c.parts);
    }
    // The form that fills a vector replaces its contents, so "old" must be gone.
    std::vector<std::string> parts{"old"};
    split_on_chars("p q", " ", parts);
    EXPECT_EQ(parts, (std::vector<std::string>{"p", "q"}));
}

// Forbidden marks are removed first and the device check follows. "a/u:x.mp3" becomes "aux.mp3"
// and is then emptied, which a check on the raw text would miss.
TEST(Cleaning, CleanFileName) {
    // The device check looks at the part before the first dot, ignoring case and blanks at its
    // end, so "com9.tar.gz" and "PRN .log" are caught. A port needs one digit from 1 to 9: "lpt0"
    // and "com10" stay.
    const std::pair<std::string, std::string> cases[] = {
        {"AC/DC: Live?", "ACDC Live"},
        {"a%b<c>d:e;f\"g\r\nh/i\\j|k?l*m", "abcdefghijklm"},
        // The devices of Windows themselves go, with or without an extension.
        {"nul.wav", ""},
        {"lpt1.mp3", ""},
        {"Lpt1.txt", ""},
        {"con.txt", ""},
        {"COM1.mp3", ""},
        {"com9.tar.gz", ""},
        {"con", ""},
        {"Aux", ""},
        {"PRN .log", ""},
        {"a/u:x.mp3", ""},  // what is left once the marks are out
        // Names that only begin like one stay.
        {"Cony.mp3", "Cony.mp3"},
        {"console.mp3", "console.mp3"},
        {"Lpt.txt", "Lpt.txt"},
        {"lpt0.mp3", "lpt0.mp3"},
        {"com10.mp3", "com10.mp3"},
        {"Auxiliary", "Auxiliary"},
        {"nul_2.wav", "nul_2.wav"},
        {"my con.txt", "my con.txt"},
        {"..", ""},
        {".", ""},
        {"...", "..."},
        {"a.b", "a.b"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        // The function edits its argument, so it works on a copy and the table entry stays usable
        // for the message.
        std::string text = in;
        clean_file_name(text);
        EXPECT_EQ(text, out) << in;
    }
}

// A group runs from an opening bracket to the first closing one after it and goes together with
// the blank before it. Without a closing bracket the text stays. In "Song )x( (a)" the group after
// the blank is taken, so the bare bracket before it remains.
TEST(Cleaning, StripBrackets) {
    const std::pair<std::string, std::string> cases[] = {
        {"Song (Live) [2020 Remaster]", "Song"},
        {"Song (Live", "Song (Live"},
        {"Song )x( (a)", "Song )x("},
        {"(Intro) Song", "Song"},
        {"A (x) B (x) C", "A B C"},  // every occurrence of the same group
        {"A (x) B (y)", "A B"},
        {"Nested ((a) b)", "Nested b)"},  // " ((a)" is the group found
        {"[a](b)", ""},
        {"  Plain  ", "Plain"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(strip_brackets(in), out) << in;
}

// Mode 0 drops blanks and most punctuation, keeps = and @, and cuts at 60 characters. Mode -1
// keeps blanks and more marks: taking just the & out of "Rock & Roll" leaves two blanks side by
// side.
TEST(Cleaning, AsciiSafeName) {
    const std::string hundred(100, 'x');
    struct Case {
        std::string text;
        std::int32_t mode;
        std::string result;
    };
    const Case cases[] = {
        {"Rock & Roll 2024!", 0, "RockRoll2024"},
        {"Rock & Roll 2024!", -1, "Rock  Roll 2024!"},
        {hundred, 0, std::string(60, 'x')},
        {"Caf\xE9 Cr\xE8me \xDF", 0, "CafeCreme"},  // letters with accents keep their base letter
        {"a=b@c#d'e+f-g", 0, "a=b@cdefg"},
        {"a=b@c#d'e+f-g", -1, "a=b@c#d'e+f-g"},
        {"   ", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ascii_safe_name(c.text, c.mode), c.result) << c.text;
}

// Markers are found without regard to case, while the field keeps its own. A missing start or end
// marker gives an empty field.
TEST(Markers, Estraiunastringa) {
    struct Case {
        std::string start, end, text, field;
    };
    // With an empty end marker the field is cut at 128 characters, so 200 are supplied to reach
    // that limit.
    const std::string long_text = "K=" + std::string(200, 'v');
    const Case cases[] = {
        {"TITLE=", ";", "x title=Abc;y", "Abc"},  {"TITLE=", "|", "x title=Abc;y", ""},
        {"NONE=", ";", "x title=Abc;y", ""},      {"k=", "", long_text, std::string(128, 'v')},
        {"title=", ";", "a;title=B;c", "B"},  // the end marker is looked for after the start
        {"<b>", "</B>", "x<B>bold</b>y", "bold"}, {"=", "=", "a==b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(estraiunastringa(c.start, c.end, c.text), c.field);
    }
    // This form returns the earlier text when a marker is missing: "a=1" has no closing semicolon,
    // so "kept" survives until the next call finds both markers.
    std::string result = "kept";
    EXPECT_EQ(estraiunastringa(result, "a=", ";", "a=1"), "kept");
    EXPECT_EQ(estraiunastringa(result, "a=", ";", "a=1;"), "1");
}

TEST(Tests, Placeholders) {
    // Two percent signs anywhere are enough, whatever stands between them, so "100% sure %" counts
    // as well.
    const std::pair<std::string, bool> any[] = {
        {"a%b", false}, {"%x%", true}, {"%%", true}, {"", false}, {"100% sure %", true}};
    for (const auto& [text, yes] : any) EXPECT_EQ(has_placeholder(text), yes) << text;

    // Here the text between the signs must be a known lower-case code, with digits allowed after
    // some of them. Three digits pass in "%sd123%", five fail in "%sc12345%".
    const std::pair<std::string, bool> song[] = {
        {"%ar%", true},       {"%sy10%", true},  {"x %sa% y", true}, {"%artist%", false},
        {"%AR%", false},      {"%xx%", false},   {"%a%", false},     {"%ar", false},
        {"%sc12345%", false}, {"%sd123%", true}, {"no sign", false},
    };
    for (const auto& [text, yes] : song) EXPECT_EQ(has_song_placeholder(text), yes) << text;
}

TEST(Tests, StreamUrlsAndMediaKinds) {
    // The double slash decides, not the colon: "rtsp//x" passes and "http:host" does not. A file
    // address has the slashes but is not counted as a stream.
    const std::pair<std::string, bool> urls[] = {
        {"RTMP://host/app", true},      {"http:host", false},         {"file://c/x", false},
        {"https://a.b/c", true},        {"srt://1.2.3.4:9000", true}, {"tcp://h:1", true},
        {"udp://@:1234", true},         {"FTP://x//", true},          {"rtsp//x", true},
        {"C:\\music\\http.mp3", false},
    };
    for (const auto& [text, yes] : urls) EXPECT_EQ(is_stream_url(text), yes) << text;

    const std::pair<std::string, int> kinds[] = {
        {"clip.MKV", 1},    {"cover.jpeg", 2}, {"song.mp3", 0},   {"av://lavfi:color=black", 2},
        {"x.webm", 1},      {"x.mpeg", 0},     {"C:\\a.JPE", 2},  {"pic.bmp", 2},
        {"noextension", 0}, {"a.mp", 0},       {"av://lavfx", 0}, {"movie.mov\0\0"s, 1},
    };
    for (const auto& [text, kind] : kinds) EXPECT_EQ(media_kind(text), kind) << text;
}

// The scheme is dropped only when a port follows. Without one, the whole address comes back as the
// host with port 0. At most five digits are read, so 123456 gives 12345.
TEST(Tests, SplitHostPort) {
    struct Case {
        std::string address, host;
        std::int32_t port;
    };
    const Case cases[] = {
        {"vornas://10.0.0.5:8000", "10.0.0.5", 8000},
        {"vornas://10.0.0.5", "vornas://10.0.0.5", 0},
        {"host:8000/live", "host", 8000},
        {"http://radio.example:123456", "radio.example", 12345},
        {"h:x1", "h", 0},
        {"h:", "h", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        // Both outputs start with values that no case expects, which shows that they are written
        // even for an empty address.
        std::string host = "old";
        std::int32_t port = -1;
        split_host_port(c.address, host, port);
        EXPECT_EQ(host, c.host) << c.address;
        EXPECT_EQ(port, c.port) << c.address;
    }
}

TEST(Tests, Ipv4TextAndSetBit) {
    EXPECT_EQ(ipv4_text(0x02041100), "2.4.17.0");
    EXPECT_EQ(ipv4_text(0xFFFFFFFF), "255.255.255.255");
    EXPECT_EQ(ipv4_text(0), "0.0.0.0");

    struct Case {
        std::int32_t value, bit;
        bool flag;
        std::int32_t result;
    };
    // Bit 31 is the sign: setting it in 0 gives INT32_MIN, clearing it in -1 gives INT32_MAX.
    // Clearing bit 2 of 5 (binary 101) leaves 1. Bits outside 0 to 31 leave the value as it is.
    const Case cases[] = {
        {0, 31, true, INT32_MIN}, {-1, 31, false, INT32_MAX}, {0, 0, true, 1},  {5, 2, false, 1},
        {5, 0, true, 5},          {5, 32, true, 5},           {5, -1, true, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(set_bit(c.value, c.bit, c.flag), c.result) << c.value << " " << c.bit;
}

TEST(MemoryHandOff, BlockHoldsTheTextAndEndsWithZero) {
    const std::string text = "a\0b"s;
    const auto block = copy_text_to_memory(text);
    // Four bytes are compared as memory, because a string comparison would stop at the zero inside
    // the text and miss both the b and the closing zero.
    EXPECT_EQ(std::memcmp(block.get(), "a\0b\0", 4), 0);
    EXPECT_EQ(copy_text_to_memory("")[0], '\0');
}
