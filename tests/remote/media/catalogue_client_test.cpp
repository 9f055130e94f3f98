// The music-catalogue client against a loopback catalogue answering from canned files: what it asks
// (token form, search query, headers), what it fills, the token's life, the 429 block, and how it
// takes answers that are no use.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/app_folder.h"
#include "platform/http/loopback_http_server.h"
#include "platform/text/fixed_field.h"
#include "remote/media/catalogue_client.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Runs a CatalogueClient against a web server on loopback and checks what it sends, what it
// returns and what it leaves in logs and on disk. The fixture owns the server, a hand-moved clock,
// the language texts, a list of collected notices and a sample song. A test first scripts an
// answer per path, then builds a client as a local, so that the client ends before the fixture
// members it uses. A search first needs a token, so a fresh client makes two requests for its
// first search and one for the next while the token lives. Failures are told from empty results by
// the count: -1 against 0.
constexpr const char* kClientId = "0123456789abcdef0123456789abcdef";
constexpr const char* kSecret = "fedcba9876543210fedcba9876543210";
constexpr const char* kToken = "BQDtokenVALUE1234567890";

// Reads the file as raw bytes. A file that cannot be opened gives an empty string and no error
// here, so a wrong name shows up later as a failed search.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(VORNA_FIXTURES_DIR) + "/catalogue/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Time that moves only when a test moves it. The two fields are independent: the token's life is
// tested by moving tick, in milliseconds, and the block after a 429 by moving now, in seconds, so
// one can be tested without disturbing the other.
class TestClock : public CatalogueClock {
public:
    std::uint64_t tick_ms() const override { return tick; }
    std::int64_t now_seconds() const override { return now; }
    std::uint64_t tick = 1000;
    std::int64_t now = 5000;
};

// Everything the catalogue logs of this test program, all days.
std::string all_logs() {
    // Joins the files in whatever order the folder lists them, which is enough for searching text
    // but not for checking the order of lines. With the error code passed in, a folder that does
    // not exist yields an empty string instead of an exception.
    std::string out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(app_path("Debug/"), ec)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        out += s.str();
    }
    return out;
}

// Each test has a data folder of its own (ctest runs them side by side): its logs are its own.
class CatalogueClientTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        // The failure notice is checked against text 1411; texts 1562 and 55 stand on either side
        // of the number in "Wait 1 minutes". The numbers must match what the client looks up.
        texts.set(1411, "The catalogue cannot be reached");
        texts.set(1562, "Wait");
        texts.set(55, "minutes");
        texts.set(401, "Error");
        // A good token is the default, so most tests script only the path they are about; the test
        // of a failed token replaces this answer.
        server.set("/api/token", token_answer());
        // The record is cleared before the two fields are written, so no other field holds
        // leftover bytes. Both texts carry a part that the search cuts off: the query is expected
        // to hold only "artist" and "song".
        std::memset(&song, 0, sizeof song);
        write_field(song.artist, "Artist feat. Other");
        write_field(song.title, "Song (Radio Edit)");
    }
    static test::HttpAnswer token_answer() {
        test::HttpAnswer a;
        // An expires_in of 3600 seconds is 3,600,000 ms, the limit that the token life test steps
        // up to and over.
        a.body =
            std::string(R"({"access_token":")") + kToken + R"(","token_type":"Bearer","expires_in":3600})";
        return a;
    }
    // Both service addresses lead to the same loopback server, so tokens and searches land in one
    // request list in the order they were sent. The two second limit ends the answer that never
    // finishes, and the cap of 1,048,576 bytes is what the 50 MB answer runs into.
    CatalogueSettings settings() const {
        CatalogueSettings s;
        s.accounts_address = server.url("");
        s.api_address = server.url("");
        s.client_id = kClientId;
        s.client_secret = kSecret;
        s.user_agent = "VORNAREMOTE/1.0.0.0";
        s.market = "IT";
        s.total_timeout_ms = 2000;
        s.max_answer_bytes = 1 << 20;
        return s;
    }
    // Counts requests whose text holds a space followed by the path, as in "GET /v1/search". The
    // path works as a prefix: "/v1/albums/" counts requests for any album.
    std::size_t requests_to(const std::string& path) const {
        std::size_t n = 0;
        for (const std::string& r : server.requests())
            if (r.find(" " + path) != std::string::npos) ++n;
        return n;
    }

    test::LoopbackHttpServer server;
    LanguageTexts texts;
    TestClock clock;
    std::vector<std::string> notices;
    // Keeps title and text as one string split by "|", so a single comparison checks both. It
    // captures this, so it must not be called after the fixture is gone.
    CatalogueNotice notice = [this](const std::string& title, const std::string& text) {
        notices.push_back(title + "|" + text);
    };
    song_record song;
};

// Follows one search from end to end: the filled records, the two requests in order, then the log.
TEST_F(CatalogueClientTest, SearchAsksWithTheTokenAndFillsEveryFieldOfTheResults) {
    test::HttpAnswer search;
    search.body = fixture("search_two_tracks.json");
    server.set("/v1/search", search);
    CatalogueClient client(settings(), texts, notice, &clock);

    const CatalogueSearch s = client.spotify_search(&song, 10, true);

    ASSERT_EQ(s.count, 2);
    // The list is as long as the limit asked for, while count tells how many entries are filled.
    // Code that walks results must stop at count, here 2 of 10.
    ASSERT_EQ(s.results.size(), 10u);
    const catalogue_result& a = s.results[0];
    EXPECT_EQ(read_field(a.album_id), "album1");
    EXPECT_EQ(read_field(a.artist), "X");
    EXPECT_EQ(read_field(a.other_artists), "Y,Z");
    EXPECT_EQ(read_field(a.title), "Title,One");
    EXPECT_EQ(read_field(a.album), "A,B");
    // Year and ISRC are read by their fixed lengths, 4 and 12 characters, so these checks do not
    // depend on a terminator after them.
    EXPECT_EQ(std::string(a.year, 4), "1999");
    EXPECT_FLOAT_EQ(a.duration_seconds, 200.5f);
    EXPECT_EQ(read_field(a.cover_address), "http://pictures/first.jpg");
    EXPECT_EQ(std::string(a.isrc, 12), "USABC9900001");
    const catalogue_result& b = s.results[1];
    EXPECT_EQ(read_field(b.title), "Caf\xE9");  // UTF-8 from the catalogue, the code page in the record
    EXPECT_EQ(read_field(b.other_artists), "");
    EXPECT_EQ(read_field(b.cover_address), "");
    EXPECT_EQ(read_field(b.year), "2005");
    EXPECT_EQ(read_field(s.results[2].album_id), "");  // not found: left as the caller gave it
    EXPECT_FALSE(s.unknown_track);
    EXPECT_TRUE(notices.empty());

    // The token: a form with the grant and the credentials.
    ASSERT_EQ(server.request_count(), 2u);
    // rfind with position 0 can match only at the start, so a result of 0 means that the request
    // begins with this text.
    EXPECT_EQ(server.requests()[0].rfind("POST /api/token ", 0), 0u);
    EXPECT_NE(server.requests()[0].find("application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_EQ(server.bodies()[0], std::string("grant_type=client_credentials&client_id=") + kClientId +
                                      "&client_secret=" + kSecret);
    // The search: the cut artist and title, the market, the limit, the bearer token, the user agent.
    const std::string get = server.requests()[1];
    // Decoded, q is track:"song" artist:"artist", with %3A for the colon, %22 for the quote and
    // %20 for the space. The blank after limit=10 ends the request target, so an extra parameter
    // behind it would fail the check.
    EXPECT_NE(
        get.find(
            "GET /v1/search?q=track%3A%22song%22%20artist%3A%22artist%22&type=track&market=IT&limit=10 "),
        std::string::npos)
        << get;
    EXPECT_NE(get.find(std::string("Authorization: Bearer ") + kToken), std::string::npos);
    EXPECT_NE(get.find("User-Agent: VORNAREMOTE/1.0.0.0"), std::string::npos);
    // The secret belongs in the token form alone; the search carries only the token obtained with
    // it.
    EXPECT_EQ(get.find(kSecret), std::string::npos);
    // Nothing secret in any log.
    const std::string logs = all_logs();
    // Finding a line that must be there proves that the log was written and read. Without it, the
    // two absence checks below would also pass on an empty log.
    EXPECT_NE(logs.find("Spotify request artist - song"), std::string::npos);
    EXPECT_EQ(logs.find(kSecret), std::string::npos);
    EXPECT_EQ(logs.find(kToken), std::string::npos);
}

// Both query texts come out in lower case and lose what follows the marker. The artist is also cut
// at "&" and at a comma, so that only the first name is searched.
TEST_F(CatalogueClientTest, QueryTextsAreCutAtTheirMarkers) {
    EXPECT_EQ(catalogue_query_artist("Artist feat. Other"), "artist");
    EXPECT_EQ(catalogue_query_artist("Simon & Garfunkel"), "simon");
    EXPECT_EQ(catalogue_query_artist("A, B"), "a");
    EXPECT_EQ(catalogue_query_artist("Band (Live)"), "band");
    EXPECT_EQ(catalogue_query_title("Song ft. X (Remix)"), "song");
    EXPECT_EQ(catalogue_query_title("Rock & Roll"), "rock & roll");  // the title keeps "&"
    std::string text = "\xE8 a/b";                                   // è in the code page
    EXPECT_EQ(url_encode(text, 1), "%C3%A8%20a%2Fb");
    // url_encode also changes the string passed to it: the single byte E8 has become the UTF-8
    // pair C3 A8. A caller that needs the code page text afterwards must keep a copy.
    EXPECT_EQ(text, "\xC3\xA8 a/b");
}

// Checks both sides of the limit. With the token fetched at tick 1000, it still serves at
// 3,600,999 and is replaced at 3,601,000.
TEST_F(CatalogueClientTest, TheTokenLivesThreeMillionFiveHundredNinetyNineThousandNineHundredNinetyNineMs) {
    test::HttpAnswer none;
    none.body = R"({"tracks":{"items":[]}})";
    server.set("/v1/search", none);
    CatalogueClient client(settings(), texts, notice, &clock);
    // Taken before the first search, which is when the token is fetched; the test clock stands
    // still during the call, so this is exactly the token's start.
    const std::uint64_t fetched_at = clock.tick;

    const CatalogueSearch first = client.spotify_search(&song, 10, false);
    EXPECT_EQ(first.count, 0);
    EXPECT_TRUE(first.unknown_track);  // zero tracks: the song's ISRC becomes "-"
    clock.tick = fetched_at + 3599999;
    client.spotify_search(&song, 10, false);
    EXPECT_EQ(requests_to("/api/token"), 1u);
    clock.tick = fetched_at + 3600000;
    client.spotify_search(&song, 10, false);
    EXPECT_EQ(requests_to("/api/token"), 2u);
    EXPECT_EQ(requests_to("/v1/search"), 3u);
    // Only the token, when no song is given.
    EXPECT_EQ(client.spotify_search(nullptr, 10, false).count, 0);
    EXPECT_EQ(requests_to("/v1/search"), 3u);
}

// The block is kept in clock seconds: with now at 5000 and 30 seconds to wait, it ends at 5030.
// That second is still blocked, and 5031 is the first that lets a request through.
TEST_F(CatalogueClientTest, ARetryAfterBlocksEveryRequestForThatLong) {
    test::HttpAnswer busy;
    busy.status = 429;
    busy.reason = "Too Many Requests";
    busy.headers = {"Retry-After: 30"};
    server.set("/v1/search", busy);
    CatalogueClient client(settings(), texts, notice, &clock);

    EXPECT_EQ(client.spotify_search(&song, 10, true).count, -1);
    EXPECT_EQ(client.blocked_until(), clock.now + 30);
    ASSERT_EQ(notices.size(), 1u);
    // The wait is shown in whole minutes, rounded to the nearest: 30 s is half a minute and gives
    // 1, while the 20 s further down give 0.
    EXPECT_EQ(notices[0], "Spotify|Wait 1 minutes");  // 30 s rounded
    const std::size_t asked = server.request_count();

    clock.now += 10;  // 20 s left: no request, 0 minutes
    EXPECT_EQ(client.spotify_search(&song, 10, true).count, -1);
    EXPECT_EQ(server.request_count(), asked);
    EXPECT_EQ(notices.back(), "Spotify|Wait 0 minutes");
    clock.now += 20;  // the last blocked second
    EXPECT_EQ(client.spotify_search(&song, 10, false).count, -1);
    EXPECT_EQ(server.request_count(), asked);

    test::HttpAnswer found;
    found.body = fixture("search_two_tracks.json");
    server.set("/v1/search", found);
    clock.now += 1;
    EXPECT_EQ(client.spotify_search(&song, 10, false).count, 2);
    // Just one more request: the search alone. The token from before the block is still used,
    // because tick has not moved.
    EXPECT_EQ(server.request_count(), asked + 1);

    // Refused without a time to wait: a failure (not "nothing found"), and nothing is blocked.
    busy.headers.clear();
    server.set("/v1/search", busy);
    // This is the old limit, already past. If the 429 without a header set a new one, the value
    // would change and the next search would be refused.
    const std::int64_t blocked = client.blocked_until();
    EXPECT_EQ(client.spotify_search(&song, 10, false).count, -1);
    EXPECT_EQ(client.blocked_until(), blocked);
    server.set("/v1/search", found);
    EXPECT_EQ(client.spotify_search(&song, 10, false).count, 2);
}

// Runs five kinds of useless answer through the same checks. Each must give -1, one notice and its
// own log text.
TEST_F(CatalogueClientTest, AnswersOfNoUseFailWithALogLineAndNoSecret) {
    struct Case {
        const char* name;
        test::HttpAnswer answer;
        const char* logged;
    };
    test::HttpAnswer not_json;
    not_json.body = "<html>maintenance</html>";
    test::HttpAnswer wrong_shape;
    // Valid JSON, but items is an object where a list of tracks is expected, so parsing succeeds
    // and the check of the shape has to catch it.
    wrong_shape.body = R"({"tracks":{"items":{"name":"x"}}})";
    test::HttpAnswer huge;
    // 50u << 20 is 52,428,800 bytes, fifty times the cap in settings().
    huge.body = std::string(50u << 20, ' ');
    test::HttpAnswer never;
    never.never_ends = true;
    test::HttpAnswer refused;
    refused.status = 500;
    refused.reason = "Server Error";
    const std::vector<Case> cases = {
        {"not JSON", not_json, "the answer is not JSON"},
        {"wrong shape", wrong_shape, "the answer has no tracks.items"},
        {"50 MB", huge, "answer larger than"},
        {"never ends", never, "Error on HttpParams"},
        {"status 500", refused, "respStatusCode=500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.set("/v1/search", c.answer);
        notices.clear();
        // A new client for each case, so neither a token nor a block carries over from the one
        // before.
        CatalogueClient client(settings(), texts, notice, &clock);
        const CatalogueSearch s = client.spotify_search(&song, 10, true);
        EXPECT_EQ(s.count, -1);
        // A failed search must not pass for one that found nothing, since unknown_track leads to
        // the song's ISRC being marked as "-".
        EXPECT_FALSE(s.unknown_track);
        // The list has its entries even after a failure, and they are left empty.
        EXPECT_EQ(read_field(s.results[0].album_id), "");
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].rfind("Spotify|The catalogue cannot be reached", 0), 0u);
        // The logs pile up over the cases, so this check works only because every case looks for a
        // different text.
        EXPECT_NE(all_logs().find(c.logged), std::string::npos);
    }
    EXPECT_EQ(all_logs().find(kSecret), std::string::npos);
    EXPECT_EQ(all_logs().find(kToken), std::string::npos);
}

// Without a token the search request is never sent, and the failure is not remembered: the same
// client asks for a token again on its next search.
TEST_F(CatalogueClientTest, AFailedTokenRequestFailsTheSearchAndIsTriedAgainNextTime) {
    test::HttpAnswer refused;
    refused.status = 400;
    refused.reason = "Bad Request";
    refused.body = R"({"error":"invalid_client"})";
    server.set("/api/token", refused);
    CatalogueClient client(settings(), texts, notice, &clock);
    EXPECT_EQ(client.spotify_search(&song, 10, true).count, -1);
    EXPECT_FALSE(client.has_token());
    EXPECT_EQ(requests_to("/v1/search"), 0u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("400"), std::string::npos);

    server.set("/api/token", token_answer());
    test::HttpAnswer none;
    none.body = R"({"tracks":{"items":[]}})";
    server.set("/v1/search", none);
    // The answer 0 instead of -1 shows that a new token was fetched and the search really ran; the
    // list was merely empty.
    EXPECT_EQ(client.spotify_search(&song, 10, false).count, 0);
    EXPECT_TRUE(client.has_token());
    EXPECT_NE(all_logs().find("Error on spotify_ottienitoken respStatusCode=400"), std::string::npos);
    EXPECT_EQ(all_logs().find(kSecret), std::string::npos);

    CatalogueSettings no_secret = settings();
    no_secret.client_secret.clear();
    const std::size_t asked = server.request_count();
    CatalogueClient unconfigured(no_secret, texts, notice, &clock);
    EXPECT_EQ(unconfigured.spotify_search(&song, 10, false).count, -1);
    // With the client secret cleared, the search fails before anything is sent, not even the token
    // request.
    EXPECT_EQ(server.request_count(), asked);
}

TEST_F(CatalogueClientTest, TheLabelComesFromTheAlbumAndANullIdAsksNothing) {
    test::HttpAnswer album;
    album.body = R"({"label":"Label One","copyrights":[{"text":"(C) 1999 Someone"}]})";
    server.set("/v1/albums/album1", album);
    CatalogueClient client(settings(), texts, notice, &clock);
    EXPECT_EQ(client.spotify_label("album1", song), "Label One (C) 1999 Someone");
    EXPECT_EQ(client.spotify_label("null", song), "");
    EXPECT_EQ(client.spotify_label("  ", song), "");
    // Three calls, one request: the id "null" and the blank id stop before the network. The count
    // is taken before the "missing" call, which does send a request.
    EXPECT_EQ(requests_to("/v1/albums/"), 1u);
    EXPECT_EQ(client.spotify_label("missing", song), "");  // 404: logged, nothing
    EXPECT_NE(all_logs().find("Error on spotify_label http.QuickGetSb"), std::string::npos);
}

// The bad answers come first, while the folder is empty, so anything left behind by a failed
// download shows up in the count of its entries.
TEST_F(CatalogueClientTest, ACoverLandsInTheCoverFolderOnlyWhenItIsAPicture) {
    const std::string folder = app() + "covers/";
    fs::create_directories(folder);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The source picture lies outside the cover folder, so it does not disturb those counts.
    const std::string png = app() + "source.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));
    std::ifstream in(png, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    test::HttpAnswer good;
    good.body = bytes.str();
    server.set("/good.png", good);
    test::HttpAnswer text;
    text.body = "<html>not a picture</html>";
    server.set("/page.jpg", text);
    test::HttpAnswer cut;
    // 20 bytes hold the 8 byte PNG signature but not the whole header block after it. The
    // announced length is that of the full picture, so the connection closes with bytes still
    // owed.
    cut.body = bytes.str().substr(0, 20);
    cut.content_length = static_cast<long long>(bytes.str().size());
    cut.close_early = true;
    server.set("/cut.jpg", cut);
    CatalogueClient client(settings(), texts, notice, &clock);
    // Replaces the title from SetUp because the target name is built from the uncut artist and
    // title: "Artist feat. Other - Song.jpg".
    write_field(song.title, "Song");
    const std::string target = folder + "Artist feat. Other - Song.jpg";

    for (const char* bad : {"/page.jpg", "/cut.jpg", "/missing.jpg"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(client.spotify_cover(server.url(bad), song, folder, "600x600", 7).written);
        EXPECT_FALSE(fs::exists(target));
        // Checks the whole folder and not just the target, so a partial file under another name
        // would also fail the test.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 0);
    }
    EXPECT_NE(all_logs().find("Error on spotify_cover the answer is not a picture"), std::string::npos);

    const CatalogueCover c = client.spotify_cover(server.url("/good.png"), song, folder, "600x600", 7);
    ASSERT_TRUE(c.written);
    EXPECT_EQ(c.target, target);
    EXPECT_TRUE(file_is_picture(target));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    // A later wrong answer leaves the cover there as it was.
    const auto size = fs::file_size(target);
    // The refused page must not replace or empty the existing cover; the unchanged size below is
    // the sign of that.
    EXPECT_FALSE(client.spotify_cover(server.url("/page.jpg"), song, folder, "600x600", 7).written);
    EXPECT_EQ(fs::file_size(target), size);
    // No cover folder: nothing is asked.
    const std::size_t asked = server.request_count();
    EXPECT_FALSE(client.spotify_cover(server.url("/good.png"), song, folder + "none/", "600", 7).written);
    EXPECT_EQ(server.request_count(), asked);
}

// The number before the separator is taken if it is in range; otherwise the size falls back to
// 320. 1920 is accepted, while 2000, 90 and a text without digits all give 320.
TEST(LookupCoverSize, DigitsBeforeTheSeparatorWithinTheAcceptedRange) {
    EXPECT_EQ(lookup_cover_size("600x600"), 600);
    EXPECT_EQ(lookup_cover_size("2000"), 320);
    EXPECT_EQ(lookup_cover_size("90:90"), 320);
    EXPECT_EQ(lookup_cover_size("1920"), 1920);
    EXPECT_EQ(lookup_cover_size(""), 320);
}

}  // namespace
}  // namespace vorna
