// The HTTP client against a loopback server: bytes, headers, progress, failures and cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/http/http_client.h"
#include "platform/http/loopback_http_server.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Runs the HTTP client against a server inside the test process and checks both ends: what the
// caller gets back and what the server received. A test first gives the server an answer for a
// path, including awkward ones that are slow, cut short, redirected or endless, and then sends the
// request. Downloads go into a temporary folder, which must hold no partial file afterwards,
// whether the transfer worked or not. In-memory requests are judged by status, head, body and
// error text.
std::string pattern_bytes(size_t n) {
    std::string s(n, '\0');
    // A fixed pattern that begins 7, 138, 13 and repeats after 256 bytes, as 131 is odd. Lost or
    // shifted data shows up in a comparison, which a body of equal bytes would hide.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return s;
}

HttpOptions test_options() {
    HttpOptions o;
    o.user_agent = "VORNAREMOTE/1.81.4.8";
    // Short limits, so that a connection that hangs fails the test soon instead of stalling the
    // run.
    o.connect_timeout_ms = 2000;
    o.low_speed_timeout_s = 5;
    return o;
}

// Files whose names start with base + ".part" are the download's temporary files.
bool has_leftovers(const std::string& folder) {
    // Matches ".part" anywhere in an entry's name, and looks at the folder itself but not at
    // folders below it.
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".part") != std::string::npos) return true;
    return false;
}

TEST(HttpClient, DownloadWritesExactBytesWithProgressAndPlainRequest) {
    test::LoopbackHttpServer server;
    const std::string body = pattern_bytes(200'000);
    // Sent in 13 pieces, twelve of 16384 bytes and a last one of 3392, with pauses between them,
    // so progress can be reported while the body is still arriving.
    server.set("/service/ffmpeg.zip", {.body = body, .chunk = 16'384, .chunk_pause_ms = 2});
    test::TempFolder dir;

    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    const HttpResult r =
        http_download(server.url("/service/ffmpeg.zip"), dir.file("ffmpeg.zip"), test_options(),
                      [&](std::int64_t got, std::int64_t total) { calls.emplace_back(got, total); });

    ASSERT_TRUE(r.success) << r.error_text;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.bytes, 200'000);
    EXPECT_EQ(test::read_text(dir.file("ffmpeg.zip")), body);
    EXPECT_FALSE(has_leftovers(dir.path()));

    ASSERT_FALSE(calls.empty());
    // Equal neighbours are allowed: progress may be reported again without new bytes, but the
    // count must not go back.
    for (size_t i = 1; i < calls.size(); ++i) EXPECT_GE(calls[i].first, calls[i - 1].first);
    EXPECT_EQ(calls.back().first, 200'000);
    EXPECT_EQ(calls.back().second, 200'000);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("GET /service/ffmpeg.zip HTTP/1.1"), std::string::npos);
    EXPECT_NE(requests[0].find("User-Agent: VORNAREMOTE/1.81.4.8"), std::string::npos);
    EXPECT_NE(requests[0].find("Cache-Control: no-cache"), std::string::npos);
    // The client must not offer compression, so the bytes on the wire are the bytes of the file
    // and the counts above agree.
    EXPECT_EQ(requests[0].find("Accept-Encoding"), std::string::npos);
}

TEST(HttpClient, GetIntoMemoryFollowsHttpRedirects) {
    test::LoopbackHttpServer server;
    server.set("/old", {.status = 302, .reason = "Found", .location = "/service/VornaRemoteLast.txt"});
    server.set("/service/VornaRemoteLast.txt", {.body = "1.81.5.0\r\nhttps://x/setup.exe\r\n"});
    const HttpResult r = http_get(server.url("/old"), test_options());
    ASSERT_TRUE(r.success) << r.error_text;
    EXPECT_EQ(r.body, "1.81.5.0\r\nhttps://x/setup.exe\r\n");
}

// A failed download leaves no file under the target's name and keeps a file that was there.
TEST(HttpClient, FailedDownloadsKeepTheOldTargetAndLeaveNoPart) {
    test::LoopbackHttpServer server;
    // Announces 5000 bytes but closes after 1000, so the status is 200 and the download still has
    // to fail.
    server.set("/short", {.body = pattern_bytes(1000), .content_length = 5000, .close_early = true});
    server.set("/to-file", {.status = 302, .reason = "Found", .location = "file:///etc/passwd"});

    // A port that is certainly closed: bind one, note it, close it.
    int closed_port;
    {
        test::LoopbackHttpServer gone;
        // The inner server is destroyed at the end of this block, which frees the port while its
        // number is kept.
        closed_port = gone.port();
    }

    struct Case {
        std::string name, url;
        long status;
        int reason;  // -1 = any
    };
    // A status of 0 means that no HTTP answer came at all. Where one came, its status is kept even
    // though the download failed: 404, 200 for the short body, and 302 for the redirect that is
    // not followed to a local file.
    const std::vector<Case> cases = {
        {"not found", server.url("/missing"), 404, 0},
        {"cut short", server.url("/short"), 200, 0},
        {"redirect to a local file", server.url("/to-file"), 302, -1},
        {"nothing listens", "http://127.0.0.1:" + std::to_string(closed_port) + "/x", 0, 7},
        {"empty host", "http:///service/x.zip", 0, 1},
        {"not http", "file:///etc/hostname", 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder dir;
        test::write_text(dir.file("target.bin"), "old contents");
        const HttpResult r = http_download(c.url, dir.file("target.bin"), test_options());
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.status, c.status);
        if (c.reason >= 0) {
            EXPECT_EQ(r.connect_fail_reason, c.reason);
        }
        EXPECT_FALSE(r.error_text.empty());
        // The old file must survive, so the target may be replaced only after a complete transfer.
        EXPECT_EQ(test::read_text(dir.file("target.bin")), "old contents");
        EXPECT_FALSE(has_leftovers(dir.path()));
    }
    const HttpResult missing = http_get(server.url("/missing"), test_options());
    EXPECT_EQ(missing.status_text, "Not Found");
}

TEST(HttpClient, TaskReportsPercentAndCanBeCancelled) {
    test::LoopbackHttpServer server;
    // 100 pieces with 20 ms between them take about 2 seconds, which leaves plenty of time to
    // cancel halfway.
    server.set("/slow", {.body = pattern_bytes(400'000), .chunk = 4'000, .chunk_pause_ms = 20});
    test::TempFolder dir;

    DownloadTask task;
    ASSERT_TRUE(task.start(server.url("/slow"), dir.file("slow.bin"), test_options()));
    // 5 percent are 20,000 bytes, or five pieces, so the cancel hits a transfer that is really
    // running. Testing finished() as well ends the loop if the download fails early.
    while (task.percent_done() < 5 && !task.finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(task.finished());
    task.cancel();
    const HttpResult& r = task.result();
    EXPECT_TRUE(task.finished());
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.connect_fail_reason, 4);
    EXPECT_FALSE(fs::exists(dir.file("slow.bin")));
    EXPECT_FALSE(has_leftovers(dir.path()));
}

// A request with a method, headers and a body: the server gets them as given, and the caller gets the
// answer's head and body also for a refusal.
TEST(HttpClient, SendPostsTheBodyAndHeadersAndReturnsTheAnswerHead) {
    test::LoopbackHttpServer server;
    server.set("/api/token", {.status = 429,
                              .reason = "Too Many Requests",
                              .body = "{\"error\":\"slow down\"}",
                              .headers = {"Retry-After: 30"}});
    HttpRequest request;
    request.method = "POST";
    request.url = server.url("/api/token");
    request.headers = {"Content-Type: application/x-www-form-urlencoded", "Authorization: Bearer abc"};
    request.body = "grant_type=client_credentials&client_id=x";
    const HttpResult r = http_send(request, test_options());

    // A refusal counts as no success, but the answer is still handed over, so a caller can read
    // Retry-After and the error body.
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.body, "{\"error\":\"slow down\"}");
    EXPECT_NE(r.headers.find("HTTP/1.1 429 Too Many Requests\r\n"), std::string::npos);
    EXPECT_NE(r.headers.find("Retry-After: 30\r\n"), std::string::npos);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // rfind with position 0 tests whether the request starts with this text.
    EXPECT_EQ(requests[0].rfind("POST /api/token HTTP/1.1", 0), 0u);
    EXPECT_NE(requests[0].find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_NE(requests[0].find("Authorization: Bearer abc"), std::string::npos);
    EXPECT_EQ(server.bodies()[0], "grant_type=client_credentials&client_id=x");
}

// An answer longer than the limit, announced or not, and one that never ends, are failures that keep
// no more than the limit (the endless one ends at the time limit).
TEST(HttpClient, SendStopsAtTheSizeLimitAndTheTimeLimit) {
    test::LoopbackHttpServer server;
    server.set("/announced", {.body = pattern_bytes(300'000)});
    // Without an announced length the limit can only be noticed while reading: ten pieces make
    // exactly 100,000 bytes, and the eleventh goes over.
    server.set("/unannounced", {.body = pattern_bytes(300'000), .chunk = 10'000, .send_length = false});
    server.set("/endless", {.never_ends = true});
    HttpOptions o = test_options();
    o.max_body_bytes = 100'000;
    // Shorter than the 5 seconds of the low-speed limit, so the endless answer is ended by this
    // one.
    o.total_timeout_ms = 1500;
    struct Case {
        const char* path;
        bool too_large;
    };
    for (const Case& c : {Case{"/announced", true}, Case{"/unannounced", true}, Case{"/endless", false}}) {
        SCOPED_TRACE(c.path);
        const HttpResult r = http_send(HttpRequest{.url = server.url(c.path)}, o);
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.too_large, c.too_large);
        EXPECT_LE(r.body.size(), 100'000u);
        if (c.too_large) {
            EXPECT_EQ(r.error_text, "answer larger than 100000 bytes");
        } else {
            // 28 is curl's code for an operation that timed out, which tells this failure apart
            // from the size limit.
            EXPECT_NE(r.error_text.find("curl error 28"), std::string::npos) << r.error_text;
        }
    }
}

}  // namespace
}  // namespace vorna
