// Studio link frames: bytes built for the wire, the stream cut back into frames, the password check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote/records/command_codes.h"
#include "remote/studiolink/studio_frame.h"

using namespace vorna;
using namespace std::string_literals;

namespace {

// Both terminators are std::string objects, so the tests can join them to literals and records
// with +. Each is four equal bytes; a run of three or fewer is ordinary data.
const std::string amp4 = "&&&&";
const std::string a3x4 = "\xA3\xA3\xA3\xA3";

// A song record whose texts hold a terminator of each kind, zero bytes, and that ends with "&&".
std::string tricky_song_record(int index) {
    // The record starts as zero bytes at its full length, and the replace calls below swap equal
    // lengths. A replace with differing lengths would shift the index at 704 and change the
    // record's size, and the splitter would then no longer see a whole record.
    std::string r(song_record_size, '\0');
    // The inner terminator comes early: "Tom " is four bytes long, so "&&&&" stands at offset 4 of
    // the record. A splitter that looked for the first terminator would cut the record there.
    const std::string artist = "Tom &&&& Jerry " + std::to_string(index);
    const std::string title = "Price \xA3\xA3\xA3\xA3\xA3 list";
    r.replace(0, artist.size(), artist);
    r.replace(60, title.size(), title);
    // The index goes in with its low byte first: 7 gives the bytes 07 00, and 258 would give 02
    // 01. Two bytes are enough for the small numbers used here.
    r[704] = static_cast<char>(index & 0xFF);
    r[705] = static_cast<char>(index >> 8);
    // With an ampersand terminator behind the record, six ampersands stand in a row. The first
    // four of them begin inside the record, so searching for "&&&&" would lose its last two bytes;
    // the record's length has to decide.
    r[song_record_size - 2] = '&';
    r[song_record_size - 1] = '&';
    return r;
}

// Holds its own copy of a frame's bytes, so that it can be compared after feed has returned. The
// defaulted comparison covers both members: right bytes with the wrong terminator still fail a
// test.
struct Out {
    std::string bytes;
    FrameTerminator terminator;
    bool operator==(const Out&) const = default;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the same
// namespace as Out. The size comes first and the text stops at 40 bytes, because a frame with a
// song record would flood the failure message.
void PrintTo(const Out& o, std::ostream* os) {
    *os << "{" << o.bytes.size() << " bytes " << testing::PrintToString(o.bytes.substr(0, 40))
        << (o.terminator == FrameTerminator::a3 ? ", a3}" : ", &}");
}

// Feeds the chunks in their order to the caller's splitter and gathers what comes out. The
// splitter keeps its state afterwards, so a test can call this several times on one splitter to
// play successive reads of a connection.
std::vector<Out> split(FrameSplitter& s, const std::vector<std::string>& chunks,
                       std::size_t* dropped = nullptr) {
    std::vector<Out> out;
    for (const auto& c : chunks) {
        const FeedResult r = s.feed(c, [&](const Frame& f) {
            out.push_back({std::string(f.bytes), f.terminator});
        });
        // The count is added to, not set, so it covers all chunks of a call; the caller has to
        // start it at zero. A null pointer leaves the count out.
        if (dropped) *dropped += r.dropped_bytes;
    }
    return out;
}

}  // namespace

// Each frame is the password, four bars, the payload and four terminator bytes. A payload that
// begins with 0xF4 or 0xF5 leaves the password out but keeps the bars. Some literals are broken
// after a hex escape because the next letter would be read as another hex digit: "\xF5done" would
// swallow the d.
TEST(StudioFrame, BytesOnTheWire) {
    const std::string record = tricky_song_record(7);
    struct Case {
        const char* name;
        // A std::string, because the stored-field case has a zero byte inside. Its literal needs
        // the s suffix: without it the text would end at the zero and "junk" would never reach
        // build_frame.
        std::string password;
        std::string payload;
        FrameTerminator terminator;
        std::string wire;
    } cases[] = {
        {"keep-alive is 0xF8 alone", "secret", keep_alive_payload(), FrameTerminator::ampersand,
         "secret||||\xF8&&&&"},
        {"login", "secret", command_payload(CMD_LOGIN, "VornaStudioRemote;1.0.0"), FrameTerminator::ampersand,
         "secret||||\xF8\xE9VornaStudioRemote;1.0.0&&&&"},
        {"0xA3 terminator", "secret", command_payload(CMD_REMOTE_SEARCH, "abba"), FrameTerminator::a3,
         "secret||||\xF8\xC9"
         "abba" +
             a3x4},
        {"error text goes without password", "secret", "\xF4oops", FrameTerminator::ampersand,
         "||||\xF4oops&&&&"},
        {"info text goes without password", "secret",
         "\xF5"
         "done",
         FrameTerminator::a3,
         "||||\xF5"
         "done" +
             a3x4},
        {"logout", "secret", "\xED", FrameTerminator::ampersand, "secret||||\xED&&&&"},
        {"stored field: cut at zero, trimmed", " pw \0junk"s, keep_alive_payload(),
         FrameTerminator::ampersand, "pw||||\xF8&&&&"},
        {"at most 16 password bytes", "0123456789ABCDEFGH", "\xED", FrameTerminator::ampersand,
         "0123456789ABCDEF||||\xED&&&&"},
        {"raw record travels whole", "pw", record_payload(CMD_SONG_RECORD, record.data(), record.size()),
         FrameTerminator::ampersand, "pw||||\xF8\xE0" + record + amp4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(build_frame(c.password, c.payload, c.terminator), c.wire) << c.name;
    }
    // Password length + 4 + 2 + record length + 4.
    EXPECT_EQ(build_frame("pw", record_payload(CMD_SONG_RECORD, record.data(), record.size()),
                          FrameTerminator::ampersand)
                  .size(),
              2u + 4 + 2 + song_record_size + 4);
}

// Each case gives the reads, the frames expected from them and the number of bytes that must stay
// behind. Comparing the whole vector also catches an extra frame, not just a missing one.
TEST(StudioFrame, SplitterCases) {
    const std::string rec1 = tricky_song_record(1), rec2 = tricky_song_record(2);
    const std::string song1 = "pw||||\xF8\xE0" + rec1, song2 = "pw||||\xF8\xE0" + rec2;
    // Carries the song record's command with 16 bytes behind it, far fewer than a record. As its
    // length does not fit, its first terminator has to end it.
    const std::string short_record =
        "pw||||\xF8\xE0"
        "only a few bytes";
    // Stands behind the short record in one case. These 1100 bytes give the splitter plenty to
    // look at, so the short record comes out at once; with little behind it, it would be held back
    // until end_short_record is called.
    const std::string long_text = "pw||||\xF8\xC9" + std::string(1100, 'x');
    const FrameTerminator A = FrameTerminator::ampersand, B = FrameTerminator::a3;
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<Out> frames;
        // Counts the bytes that are held for the next read, a half terminator included. In "first
        // half waits" that is 6 for "pw||||", 2 for the command bytes and 4 for "ab&&", which
        // makes 12.
        std::size_t pending;
    } cases[] = {
        {"two frames in one read",
         {"pw||||\xF8\x15"
          "a&&&&pw||||\xF8\x17&&&&"},
         {{"pw||||\xF8\x15"
           "a",
           A},
          {"pw||||\xF8\x17", A}},
         0},
        {"frame split over two reads waits for its end",
         {"pw||||\xF8\xC9"
          "ab&&",
          "&&"},
         {{"pw||||\xF8\xC9"
           "ab",
           A}},
         0},
        {"first half waits",
         {"pw||||\xF8\xC9"
          "ab&&"},
         {},
         12},
        {"either terminator, mixed",
         {"pw||||\xF8\x15x" + a3x4 + "pw||||\xF8\x16y&&&&"},
         {{"pw||||\xF8\x15x", B}, {"pw||||\xF8\x16y", A}},
         0},
        {"records with terminators inside stay whole",
         {song1 + amp4 + song2 + a3x4},
         {{song1, A}, {song2, B}},
         0},
        {"record split inside its own terminator bytes",
         {song1.substr(0, 20), song1.substr(20) + "&&", "&&"},
         {{song1, A}},
         0},
        {"a record of another length ends at its first terminator",
         {short_record + "&&&&" + long_text + "&&&&"},
         {{short_record, A}, {long_text, A}},
         0},
        {"text ending with the terminator byte keeps it",
         {"pw||||\xF8\xC9rock &&&&&pw||||\xF8\x17&&&&"},
         {{"pw||||\xF8\xC9rock &", A}, {"pw||||\xF8\x17", A}},
         0},
        {"pound sign before 0xA3 terminators",
         {"||||\xF5"
          "10\xA3" +
          a3x4},
         {{"||||\xF5"
           "10\xA3",
           B}},
         0},
        {"server texts without password",
         {"||||\xF4no&&&&||||\xF5yes&&&&"},
         {{"||||\xF4no", A}, {"||||\xF5yes", A}},
         0},
        {"a terminator with nothing in front is no frame", {"&&&&pw||||\xF8&&&&"}, {{"pw||||\xF8", A}}, 0},
        {"a password holding the separator keeps its record whole",
         {"p||||w||||\xF8\xE0" + rec1 + amp4},
         {{"p||||w||||\xF8\xE0" + rec1, A}},
         0},
        {"garbage without separator is handed on",
         {"junk&&&&pw||||\xF8&&&&"},
         {{"junk", A}, {"pw||||\xF8", A}},
         0},
    };
    for (const auto& c : cases) {
        // A new splitter for each case: held bytes or a remembered terminator from the case before
        // would change the result.
        FrameSplitter s;
        EXPECT_EQ(split(s, c.chunks), c.frames) << c.name;
        EXPECT_EQ(s.pending_bytes(), c.pending) << c.name;
    }
}

// However the bytes are cut into reads, the same frames come out. (A text that ends with the
// terminator's own byte is the one exception: a read that ends inside that run cannot be told apart.)
TEST(StudioFrame, EverySplitPointGivesTheSameFrames) {
    // The stream gets three rounds of three frames: a record, a search text and an error text.
    // That mixes frames found by length with frames found by terminator, and both kinds of
    // terminator.
    std::string stream;
    for (int i = 0; i < 3; ++i) {
        const std::string rec = tricky_song_record(i);
        append_frame(stream, "pw", record_payload(CMD_SONG_RECORD, rec.data(), rec.size()),
                     i == 1 ? FrameTerminator::a3 : FrameTerminator::ampersand);
        // The text holds a single "&", which must not be taken for part of a terminator, and a
        // 0xFB byte. The literal is broken there because the b behind it is a hex digit.
        append_frame(stream, "pw",
                     command_payload(CMD_REMOTE_SEARCH_MORE,
                                     "a\xFB"
                                     "b & c"),
                     FrameTerminator::ampersand);
        append_frame(stream, "pw",
                     "\xF4"
                     "err \xA3 10",
                     FrameTerminator::a3);
    }
    // One read of the whole stream gives the reference that the other ways of cutting it are
    // compared with. The checks below pin the reference itself, so that a mistake common to all
    // the ways of reading does not pass.
    FrameSplitter whole;
    const std::vector<Out> expected = split(whole, {stream});
    // An ASSERT, because the lines below index up to element 8 and would read past the end of a
    // shorter vector.
    ASSERT_EQ(expected.size(), 9u);
    // The terminator's four bytes are not part of a frame's bytes, so the sum ends with the
    // record.
    EXPECT_EQ(expected[0].bytes.size(), 2u + 4 + 2 + song_record_size);
    // Index 7 is the second frame of the third round: 2 * 3 + 1.
    EXPECT_EQ(expected[7].bytes,
              "pw||||\xF8\xCA"
              "a\xFB"
              "b & c");
    EXPECT_EQ(expected[8].bytes,
              "||||\xF4"
              "err \xA3 10");

    // Runs from 1 to size - 1, so neither part is empty. The cuts fall inside passwords,
    // separators, records and terminators alike. ASSERT stops at the first bad cut, where EXPECT
    // could print thousands of failures for one cause.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        FrameSplitter s;
        ASSERT_EQ(split(s, {stream.substr(0, cut), stream.substr(cut)}), expected) << "cut at " << cut;
    }
    // One byte for each read is the hardest case: a terminator, a separator or a record's length
    // is never complete within a single feed.
    FrameSplitter bytewise;
    std::vector<std::string> single;
    // The arguments mean one copy of c, so each string is one byte long, also for a zero byte out
    // of a record.
    for (char c : stream) single.emplace_back(1, c);
    EXPECT_EQ(split(bytewise, single), expected);
}

// A record shorter than its length waits for the rest until its reader gives up on it; then it ends
// at its terminator and the frames behind it come out, in order.
TEST(StudioFrame, AShortRecordIsTakenAsItIsWhenItsReaderStopsWaiting) {
    // The frame has the song record's command but stops after 900 bytes of the record. The cut
    // also removes the closing "&&", so what follows is the plain terminator.
    const std::string short_song = "pw||||\xF8\xE0" + tricky_song_record(4).substr(0, 900);
    const std::string order =
        "pw||||\xF8\xE2"
        "a.mp3;12";
    FrameSplitter s;
    // Nothing comes out although several terminators are already in the buffer. The splitter is
    // still counting on the record's full length, and the order behind it waits as well.
    EXPECT_TRUE(split(s, {short_song + amp4 + order + amp4}).empty());
    EXPECT_TRUE(s.waiting_for_record());
    std::vector<Out> out;
    // Giving up does not lose anything: the callback gets the frames that were held back, in the
    // order of the stream, before the call returns.
    s.end_short_record([&](const Frame& f) { out.push_back({std::string(f.bytes), f.terminator}); });
    // The 900 bytes hold "&&&&" in the artist's name: the record ends there, and the rest of it comes
    // as frames of their own (which the password check refuses); the order comes last, whole.
    ASSERT_GE(out.size(), 2u);
    // The find lands on the terminator in the artist's name: 8 bytes of password, bars and
    // command, then "Tom ", so the first frame is 12 bytes long.
    EXPECT_EQ(out.front().bytes, short_song.substr(0, short_song.find(amp4)));
    EXPECT_EQ(out.back(), (Out{order, FrameTerminator::ampersand}));
    EXPECT_FALSE(s.waiting_for_record());
    EXPECT_EQ(s.pending_bytes(), 0u);

    // Given up before any terminator came: the record ends at the first one the next read brings, and
    // a whole record after it is waited for again.
    const std::string plain_short = "pw||||\xF8\xE0" + std::string(500, 'r');
    FrameSplitter t;
    EXPECT_TRUE(split(t, {plain_short}).empty());
    EXPECT_TRUE(split(t, {}).empty());
    // The call finds no terminator, so it must not hand out a frame. The splitter has to remember
    // the decision, because the next read is what ends this record.
    t.end_short_record([](const Frame&) { ADD_FAILURE() << "no terminator yet"; });
    const std::string whole = "pw||||\xF8\xE0" + tricky_song_record(5);
    // The read starts with the terminator that ends the 500 bytes of 'r'. The 100 bytes behind it
    // already hold "&&&&" at offset 12, yet they stay back: giving up counts for one record and
    // does not switch the waiting off.
    EXPECT_EQ(split(t, {amp4 + whole.substr(0, 100)}),
              (std::vector<Out>{{plain_short, FrameTerminator::ampersand}}));
    EXPECT_TRUE(t.waiting_for_record());
    EXPECT_EQ(split(t, {whole.substr(100) + amp4}), (std::vector<Out>{{whole, FrameTerminator::ampersand}}));
}

TEST(StudioFrame, TerminatorTheFirstSeenAndAmpersandOnly) {
    // The same splitter takes all three reads, since the flag belongs to the connection. It starts
    // false, an ampersand frame leaves it false, the first 0xA3 frame sets it, and a later
    // ampersand frame does not clear it.
    FrameSplitter s;
    split(s, {"pw||||\xF8&&&&"});
    EXPECT_FALSE(s.peer_used_a3());
    split(s, {"pw||||\xF8" + a3x4});
    EXPECT_TRUE(s.peer_used_a3());
    split(s, {"pw||||\xF8&&&&"});
    EXPECT_TRUE(s.peer_used_a3()) << "kept for the life of the connection";

    // The spot program: four 0xA3 bytes are data.
    SplitterOptions o;
    // With this off, the four 0xA3 bytes stay in the frame and "&&&&" alone ends it. The flag must
    // stay false too, or data that looks like a terminator would pass for the peer's choice.
    o.accept_a3 = false;
    FrameSplitter spot(o);
    EXPECT_EQ(split(spot, {"||||\xF5" + a3x4 + "x&&&&"}),
              (std::vector<Out>{{"||||\xF5" + a3x4 + "x", FrameTerminator::ampersand}}));
    EXPECT_FALSE(spot.peer_used_a3());
}

// The junk is 8 + 300 = 308 bytes against a limit of 100. The first read of 150 bytes is already
// over the limit with no terminator in sight, so the splitter has to go on discarding into the
// second read until one comes.
TEST(StudioFrame, OverLongFrameIsDroppedAndTheNextOneComesThrough) {
    SplitterOptions o;
    o.max_frame = 100;
    FrameSplitter s(o);
    std::size_t dropped = 0;
    const std::string junk = "pw||||\xF8\xC9" + std::string(300, 'x');
    const auto frames =
        split(s, {junk.substr(0, 150), junk.substr(150) + "&&&&pw||||\xF8\x17&&&&"}, &dropped);
    EXPECT_EQ(frames, (std::vector<Out>{{"pw||||\xF8\x17", FrameTerminator::ampersand}}));
    // The terminator of the discarded frame counts as dropped: 308 + 4 = 312 bytes over both
    // reads.
    EXPECT_EQ(dropped, junk.size() + 4);
    EXPECT_EQ(s.pending_bytes(), 0u);
}

TEST(StudioFrame, PeerClosingMidFrameLeavesOnlyTheFinishedFrames) {
    FrameSplitter s;
    const std::string rec = tricky_song_record(3);
    // The 500 bytes reach past the terminators inside the artist and the title, so it is the
    // record's length that keeps this half from being cut into frames.
    const std::string half = ("pw||||\xF8\xE0" + rec).substr(0, 500);
    EXPECT_EQ(split(s, {"pw||||\xF8\x17&&&&" + half}),
              (std::vector<Out>{{"pw||||\xF8\x17", FrameTerminator::ampersand}}));
    EXPECT_EQ(s.pending_bytes(), half.size());
    // Without the reset, the first bytes of the next connection would be taken for the rest of the
    // old record.
    s.reset();  // the connection closed
    EXPECT_EQ(s.pending_bytes(), 0u);
    EXPECT_EQ(split(s, {"pw||||\xF8\x15z&&&&"}),
              (std::vector<Out>{{"pw||||\xF8\x15z", FrameTerminator::ampersand}}));
}

TEST(StudioFrame, TagCommandToTheStudioFindsTheTrailerBehindTheName) {
    // The trailer holds a terminator and a semicolon, and the file's path below holds a semicolon
    // too. Neither the first nor the last semicolon of the frame marks the end of the name, so the
    // trailer's fixed size has to be used to find it.
    std::string trailer(tag_trailer_size, '\0');
    trailer.replace(0, 3, "TAG");
    trailer.replace(100, 8, "&&&&;&&&");
    const std::string frame =
        "pw||||\xF8\xEA"
        "C:\\a;b\\song.mp3;" +
        trailer;
    SplitterOptions o;
    o.records = &records_to_studio();
    FrameSplitter s(o);
    EXPECT_EQ(
        split(s, {frame + "&&&&" + "pw||||\xF8&&&&"}),
        (std::vector<Out>{{frame, FrameTerminator::ampersand}, {"pw||||\xF8", FrameTerminator::ampersand}}));
}

TEST(StudioFrame, PasswordCheck) {
    // Reversing the text plays the cipher: the two forms of "secret" differ, but a reader can
    // check "terces" by eye.
    const auto reverse = [](std::string_view s) { return std::string(s.rbegin(), s.rend()); };
    // The trailing space is not part of the password: the accepted frames carry "secret" and their
    // payload starts at 6 + 4 = 10.
    const FramePasswords pw = frame_passwords("secret ", reverse);
    struct Case {
        const char* name;
        std::string frame;
        bool accepted;
        // Where the payload begins: 10 behind "secret" and its bars, 4 for a text without
        // password. In "payload starting with a bar" the separator is the four bars right behind
        // the password, so offset 10 points at the fifth bar.
        std::size_t offset;
        bool ciphered;
    } cases[] = {
        {"stored form",
         "secret||||\xF8\xE9"
         "2;S",
         true, 10, false},
        {"ciphered form",
         "terces||||\xF8\xE9"
         "2;S",
         true, 10, true},
        {"wrong password", "secreT||||\xF8\xE9", false, 0, false},
        {"no password", "||||\xF8\xE9", false, 0, false},
        {"error text without password", "||||\xF4text", true, 4, false},
        {"info text after the password", "secret||||\xF5text", true, 10, false},
        {"text after a wrong password", "intruder||||\xF4text", false, 0, false},
        {"no payload byte", "secret||||", false, 0, false},
        {"shorter than the password", "sec", false, 0, false},
        {"payload starting with a bar", "secret|||||x", true, 10, false},
    };
    for (const auto& c : cases) {
        const PasswordCheck r = check_frame_password(c.frame, pw);
        EXPECT_EQ(r.accepted, c.accepted) << c.name;
        // A refused frame has no payload to point at, so its offset and form are left out of the
        // comparison; the zeros in the table only fill the columns.
        if (c.accepted) {
            EXPECT_EQ(r.payload_offset, c.offset) << c.name;
            EXPECT_EQ(r.ciphered_form, c.ciphered) << c.name;
        }
    }
    // A password holding bars.
    EXPECT_EQ(check_frame_password("a|b||||\xF8", frame_passwords("a|b")).payload_offset, 7u);
    // An empty password matches a frame that starts with the bars. The "no password" case above
    // shows such a frame refused as soon as a password is set.
    EXPECT_TRUE(check_frame_password("||||\xF8", frame_passwords("")).accepted);
}

// The limit counts from the separator on, so the length of the password does not show either: with
// 8, four bars, two command bytes and "ab" are left. Without a separator nobody can tell where the
// password ends, so nothing is logged.
TEST(StudioFrame, LogTextNeverHoldsThePassword) {
    EXPECT_EQ(frame_log_text("secret||||\xF8\xE9"
                             "abcdef",
                             8),
              "||||\xF8\xE9"
              "ab");
    EXPECT_EQ(frame_log_text("||||\xF4hi", 60), "||||\xF4hi");
    EXPECT_EQ(frame_log_text("secret-without-separator", 60), "");
}
