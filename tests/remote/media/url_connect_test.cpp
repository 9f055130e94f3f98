// connettiurl against a recording stream opener: the address it is given (http:// put in front, the
// user name and password after "://", the studio's remote audio), temporary entries, a full table,
// an already open stream, and what an opened stream writes into the element and its entry.
#include "remote/media/url_connect.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "platform/text/fixed_field.h"
#include "remote/audio/audio_engine.h"
#include "remote/media/video_site.h"
#include "support/loopback_http.h"

namespace vorna {
namespace {

// Opens nothing: it notes what it was asked and keeps the callback in pending, and the test plays
// the engine by calling it with a stream handle, or with 0 for a failure. There is one slot, so a
// second opening replaces a callback not yet answered.
class RecordingOpening final : public StreamOpening {
public:
    std::vector<std::string> urls, remote;
    // Shared by both ways of opening, so it shows the order of the calls across urls and remote.
    std::vector<std::int32_t> indexes;
    Opened pending;
    void open_url_stream(const std::string& url, std::int32_t index, Opened done) override {
        urls.push_back(url);
        indexes.push_back(index);
        pending = std::move(done);
    }
    void open_remote_audio(const std::string& url, const std::string& password, std::int32_t index,
                           Opened done) override {
        // The password comes as a separate argument and is joined with a blank here, so one string
        // comparison covers both.
        remote.push_back(url + " " + password);
        indexes.push_back(index);
        pending = std::move(done);
    }
};

// The engine's playing of an opened stream: nothing is pulled, the end sync does nothing.
class QuietPlaying final : public StreamPlaying {
public:
    explicit QuietPlaying(audio::AudioKit& kit) : kit_(kit) {}
    audio::AudioKit& kit() override { return kit_; }
    audio::Handle start_pull_stream(audio::Handle) override { return 0; }
    audio::SyncProc url_stream_end_sync_proc() override {
        return [](audio::SyncHandle, audio::Handle, std::uint32_t, std::uintptr_t) {};
    }
    std::string descrivistream(const playout_element&) override { return {}; }
    void set_video_player(VideoWithAudio*) override {}

private:
    audio::AudioKit& kit_;
};

// The feed and video-site lookups answer with what a test sets.
class SetFeeds final : public PodcastEpisodes {
public:
    // Must be set before an element that needs a lookup is connected, as calling an empty
    // std::function throws. A test may answer inside the call or keep the callback for later.
    std::function<void(const std::string&, Found)> answer;
    void urltrovapodcast(const std::string& address, Found found) override { answer(address, std::move(found)); }
};
class SetVideoSite final : public VideoSiteAddresses {
public:
    std::function<void(const std::string&, Resolved)> answer;
    void youtubegeturl(const std::string& address, Resolved done) override { answer(address, std::move(done)); }
};

// Keeps only the text and drops title and kind. The list belongs to the fixture, which can then
// count and clear it directly.
class ShownTexts final : public OperatorMessages {
public:
    std::vector<std::string>& texts;
    explicit ShownTexts(std::vector<std::string>& t) : texts(t) {}
    void show_message(const std::string&, const std::string& text, int) override { texts.push_back(text); }
    void report_wrong_file_version(const std::string&, float) override {}
};

class UrlConnectTest : public ::testing::Test {
protected:
    audio::AudioKit kit{audio::KitOptions{audio::NullClock::offline}};
    video::MpvPlayers players;
    MediaTables media;
    LanguageTexts texts;
    UrlTable urls{media, texts, "/nonexistent/"};
    ElementVideo video{kit, players, media, texts};
    RecordingOpening opening;
    QuietPlaying playing{kit};
    SetFeeds feeds;
    SetVideoSite video_site;
    std::vector<std::string> messages;
    ShownTexts shown{messages};
    // Declared last because it is built from the members above it; being destroyed first, it never
    // outlives one of them.
    UrlConnect connect{kit, urls, video, texts, UrlConnectPorts{opening, playing, feeds, video_site, shown}};

    void SetUp() override { kit.init(0, 44100); }
    // The slot is emptied before it is written, so a user name, password or temporary mark from an
    // earlier use cannot linger. The returned reference lets a test add the fields not covered by
    // the parameters. Kind 2 makes the entry a podcast.
    url_entry& entry(std::size_t i, const std::string& name, const std::string& address,
                     std::uint8_t kind = 0) {
        url_entry& e = media.url_table[i];
        e = url_entry{};
        write_field(e.name, name);
        write_field(e.address, address);
        e.kind = kind;
        return e;
    }
    // An index of 0 means that the element has no entry yet, and its address is then taken from
    // file_name.
    static playout_element url_element(std::int32_t index) {
        playout_element e{};
        e.kind = element_kind::stream;
        e.table_index = index;
        return e;
    }
};

TEST_F(UrlConnectTest, TheAddressesTheOpenerIsGiven) {
    entry(1, "Plain", "radio.example/live");
    url_entry& with_user = entry(2, "Locked", "http://radio.example/locked");
    write_field(with_user.user_name, "ann");
    write_field(with_user.password, "pw");
    // This scheme takes the other way of opening: the address stays as written and the password
    // travels beside it, where an http address gets the user name and password inserted.
    entry(3, "Studio", "vornas://10.0.0.5:7000");
    write_field(media.url_table[3].password, "studio-pw");
    for (std::int32_t i : {1, 2, 3}) {
        playout_element e = url_element(i);
        // The element is written to again when the opener answers, so it has to live until then.
        // That is why the answer is given inside the loop, before e goes away.
        connect.connettiurl(e);
        // The flag is already set while the opening is still waiting, so it marks the attempt and
        // not its success.
        EXPECT_EQ(e.item_flags & kUrlOpenedFlag, kUrlOpenedFlag);
        opening.pending(0);  // not opened: answered, nothing left waiting
    }
    EXPECT_EQ(opening.urls,
              (std::vector<std::string>{"http://radio.example/live", "http://ann:pw@radio.example/locked"}));
    EXPECT_EQ(opening.remote, std::vector<std::string>{"vornas://10.0.0.5:7000 studio-pw"});
    EXPECT_EQ(opening.indexes, (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(UrlConnectTest, AnOpenedStreamFillsTheElementAndItsEntry) {
    entry(4, "Radio Four", "http://radio.example/four");
    playout_element e = url_element(4);
    bool answered = false, valid = false;
    connect.connettiurl(e, [&](bool v) {
        answered = true;
        valid = v;
    });
    ASSERT_TRUE(opening.pending);
    // A real stream of 10 seconds of silence, because the length written into the element is
    // measured from the stream; an invented handle would have none.
    const audio::Handle s = kit.stream_create_silent(44100, 2, audio::stream_decode, 10.0);
    opening.pending(s);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(valid);
    EXPECT_EQ(e.stream, s);
    EXPECT_EQ(read_field(e.title), "Radio Four");
    EXPECT_EQ(read_field(e.second_text), "Radio Four");
    EXPECT_NEAR(e.cue_points.original_length, 10.0, 0.01);
    // Opened again while valid: nothing is asked, the title is still set.
    write_field(e.title, "changed");
    // Emptied so that a second opening would show. The changed title above proves that the title
    // is written again even when the stream is kept.
    opening.urls.clear();
    connect.connettiurl(e, [&](bool v) { valid = v; });
    EXPECT_TRUE(opening.urls.empty());
    EXPECT_TRUE(valid);
    EXPECT_EQ(read_field(e.title), "Radio Four");
}

TEST_F(UrlConnectTest, ElementsWithoutEntriesFullTablesAndEmptyAddresses) {
    playout_element e = url_element(0);
    write_field(e.file_name, "  stream.example/x  ");
    e.url_audio = 1;
    connect.connettiurl(e);
    // The first free slot is 1, since 0 stands for no entry. The mark checked next tells such a
    // borrowed slot from one the operator filled.
    ASSERT_EQ(e.table_index, 1);
    EXPECT_EQ(media.url_table[1].temporary_mark, kUrlTemporaryMark);
    EXPECT_EQ(media.url_table[1].kind, 0);
    EXPECT_EQ(opening.urls, std::vector<std::string>{"http://stream.example/x"});
    opening.pending(0);
    // A full table: only the flag is set.
    for (std::size_t i = 1; i <= 255; ++i) entry(i, "n", "http://x/" + std::to_string(i));
    playout_element f = url_element(0);
    write_field(f.file_name, "http://other");
    // Starts as true, so a false afterwards proves that the callback ran and was told of the
    // failure.
    bool valid = true;
    connect.connettiurl(f, [&](bool v) { valid = v; });
    EXPECT_FALSE(valid);
    // Slots 1 to 255 are taken, so the element keeps index 0. The exact comparison of the flags
    // below shows that no other bit was touched.
    EXPECT_EQ(f.table_index, 0);
    EXPECT_EQ(f.item_flags, kUrlOpenedFlag);
    // Still the 1 from the first element: the full table led to no opening.
    EXPECT_EQ(opening.urls.size(), 1u);
    // An entry whose address is blank opens nothing.
    entry(9, "No address", "   ");
    playout_element g = url_element(9);
    valid = true;
    // Once the blanks are cut nothing is left to open, and the callback still has to be answered.
    connect.connettiurl(g, [&](bool v) { valid = v; });
    EXPECT_FALSE(valid);
    // Not a URL element: nothing.
    playout_element song{};
    song.kind = element_kind::song;
    connect.connettiurl(song, [&](bool v) { valid = v; });
    // An element of another kind is left alone entirely, so not even the opened flag is set.
    EXPECT_EQ(song.item_flags, 0u);
}

TEST_F(UrlConnectTest, AnEntryWhoseAddressIsNotOneIsFlaggedAndNothingOpens) {
    entry(5, "Bad", "not an address");
    playout_element e = url_element(5);
    bool valid = true;
    connect.connettiurl(e, [&](bool v) { valid = v; });
    EXPECT_FALSE(valid);
    EXPECT_TRUE(opening.urls.empty());
    EXPECT_EQ(messages.size(), 1u);
    // In order: nothing after the scheme, an empty host before the path, a blank in the scheme, a
    // blank in the host, and no scheme at all.
    for (const char* bad : {"http://", "http:///x", "ht tp://x", "http://a b", "://x"})
        EXPECT_FALSE(address_is_valid(bad)) << bad;
    // The scheme is not limited to http. A port, a user with password, a query and a host part
    // such as "lavfi:sine" are accepted too.
    for (const char* good : {"http://x", "vornas://10.0.0.5:7000", "https://u:p@h/p?q=1", "av://lavfi:sine"})
        EXPECT_TRUE(address_is_valid(good)) << good;
}

TEST_F(UrlConnectTest, AVideoSitePageIsResolvedByYtDlpWithAnArgumentList) {
    const std::string app = std::string(VORNA_TEST_OUTPUT_DIR) + "/ytdlp/";
    std::filesystem::create_directories(app);
    const std::string fake = app + "fake-yt-dlp";
    // Prints the title and the media address, and its arguments to the error file.
    std::ofstream(fake)
        << "#!/bin/sh\necho \"A Song\"\necho \"https://media.example/a.m4a\"\necho \"$@\" >&2\n";
    // A newly written file cannot be executed until this permission is given. The output stream
    // above is a temporary, closed at the end of its statement, so the script is complete before
    // it is started.
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    VideoSiteResolver resolver(app, fake);
    // Passes the lookup on to the real resolver, so everything but the external program itself is
    // exercised.
    video_site.answer = [&](const std::string& a, VideoSiteResolver::Resolved r) {
        resolver.youtubegeturl(a, std::move(r));
    };
    entry(6, "", "https://youtu.be/abc&touch=/tmp/x");  // the short form; "&" is no shell's business
    playout_element e = url_element(6);
    connect.connettiurl(e);
    QEventLoop loop;
    // Ends the wait after 5 seconds if no address comes, so the test fails at the next ASSERT
    // instead of hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QTimer poll;
    // The resolver's answer needs a running event loop. The timer looks every 10 ms whether the
    // opener was called and then leaves the loop.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!opening.urls.empty()) loop.quit();
    });
    poll.start(10);
    loop.exec();
    ASSERT_EQ(opening.urls, std::vector<std::string>{"https://media.example/a.m4a"});
    // The script's first line is the title and its second the address. The title becomes the
    // entry's name, which was empty.
    EXPECT_EQ(read_field(media.url_table[6].name), "A Song");
    const std::string out = resolver.last_output_file();
    EXPECT_EQ(std::filesystem::path(out).parent_path().filename(), "Temp");
    // The program's error output lies in Debug under the same file name as its normal output in
    // Temp. The script wrote its arguments there.
    std::ifstream err(app + "Debug/" + std::filesystem::path(out).filename().string());
    std::string args;
    std::getline(err, args);
    // The address arrives whole as one argument. Had a shell read the command, "&" would have
    // ended it after "abc".
    EXPECT_EQ(args, "--get-url --get-title https://youtu.be/abc&touch=/tmp/x");
    opening.pending(0);
}

TEST(UrlAddress, UserNameAndPasswordGoRightAfterTheScheme) {
    EXPECT_EQ(address_with_user("http://h/p", "u", "p"), "http://u:p@h/p");
    // Without a user name the password is left out as well.
    EXPECT_EQ(address_with_user("http://h/p", "", "p"), "http://h/p");
    EXPECT_EQ(address_with_user("://h", "u", "p", 2), "://h");  // "://" before position 2: unchanged
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

TEST(PodcastFeed, TheNewestEpisodeAndTheChannelTitle) {
    // The first item in the document counts as the newest: ep2 stands before ep1 and neither has a
    // date. The second case shows that a feed without an enclosure is still valid XML with a
    // title, only with no media address.
    const struct {
        const char* body;
        bool xml;
        const char* title;
        const char* media;
    } cases[] = {
        {R"(<rss><channel><title>Morning</title><item><enclosure url="http://cdn/ep2.mp3"/></item>)"
         R"(<item><enclosure url="http://cdn/ep1.mp3"/></item></channel></rss>)",
         true, "Morning", "http://cdn/ep2.mp3"},
        {R"(<rss><channel><title>No files</title><item><title>x</title></item></channel></rss>)", true,
         "No files", ""},
        {"<html><body>not a feed", false, "", ""},
    };
    for (const auto& c : cases) {
        // A fresh result for each case, so a title or address from the previous one cannot make
        // the next pass.
        PodcastEpisode e;
        read_podcast_feed(c.body, e);
        EXPECT_EQ(e.is_xml, c.xml) << c.body;
        EXPECT_EQ(e.channel_title, c.title);
        EXPECT_EQ(e.media, c.media);
    }
}

TEST(PodcastFeed, FetchedOnAWorkerWithTheUserAgentAndAnsweredOnTheEventLoop) {
    std::string seen;
    test::LoopbackHttp server([&](const std::string& request, int fd) {
        // Stored before the reply is sent, so the request is complete by the time the answer
        // reaches the event loop and the test reads it.
        seen = request;
        const std::string body =
            R"(<rss><channel><title>Loop</title><item><enclosure url="http://e/1.mp3"/></item></channel></rss>)";
        test::LoopbackHttp::send_all(
            fd, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    const std::string agent = "VORNAREMOTE/test";
    PodcastFeeds feeds(agent);
    // A list and not a single value, so that an answer delivered twice would fail the count below.
    std::vector<PodcastEpisode> got;
    feeds.urltrovapodcast("http://127.0.0.1:" + std::to_string(server.port()) + "/feed.xml",
                          [&](const PodcastEpisode& e) { got.push_back(e); });
    QEventLoop loop;
    QTimer poll, limit;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!got.empty()) loop.quit();
    });
    // The second way out of the loop: after 10 seconds it ends without an answer and the count
    // fails.
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(10);
    limit.start(10000);
    loop.exec();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, 200);
    EXPECT_EQ(got[0].media, "http://e/1.mp3");
    EXPECT_NE(seen.find("User-Agent: VORNAREMOTE/test"), std::string::npos);
}

TEST_F(UrlConnectTest, APodcastOpensItsNewestEpisodeAndNamesAnUnnamedEntry) {
    // Text 118 is the name a new entry gets by default. An entry still carrying it counts as
    // unnamed, just like one with an empty name.
    texts.set(118, "New URL");
    for (const char* name : {"", "New URL", "Kept"}) {
        entry(8, name, "http://feeds.example/show.xml", 2);
        feeds.answer = [](const std::string& a, std::function<void(const PodcastEpisode&)> f) {
            PodcastEpisode e;
            e.status = 200;
            // True only if the lookup was given the entry's own address; with any other the feed
            // would count as unreadable and nothing would open.
            e.is_xml = a == "http://feeds.example/show.xml";
            e.channel_title = "The Show";
            e.media = "http://cdn.example/ep9.mp3";
            f(e);
        };
        opening.urls.clear();
        playout_element e = url_element(8);
        connect.connettiurl(e);
        // What is opened is the episode's address from the feed, not the address of the feed
        // stored in the entry.
        EXPECT_EQ(opening.urls, std::vector<std::string>{"http://cdn.example/ep9.mp3"});
        EXPECT_EQ(read_field(media.url_table[8].name),
                  std::string(*name && std::string(name) == "Kept" ? "Kept" : "The Show"));
        opening.pending(0);
    }
    // A feed that is not XML: the podcast message, nothing opened.
    feeds.answer = [](const std::string&, std::function<void(const PodcastEpisode&)> f) {
        // Everything but the status keeps its default, so is_xml is false: a page was fetched with
        // status 200, but it is no feed. Entry 8 is still the podcast left by the last round.
        PodcastEpisode e;
        e.status = 200;
        f(e);
    };
    opening.urls.clear();
    messages.clear();
    playout_element e = url_element(8);
    bool valid = true;
    connect.connettiurl(e, [&](bool v) { valid = v; });
    EXPECT_FALSE(valid);
    EXPECT_TRUE(opening.urls.empty());
    EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
}  // namespace vorna
