// HTTP on libcurl: a GET into memory or into a file, and a request with a method, headers and a body
// (http_send), with progress, time-outs, a limit on the answer's size, user agent and cancel.
//
// Only http and https are allowed, also after a redirect. Requests ask for no cached copy and no
// compression (the server's bytes arrive as they are stored). A download into a file is written to a
// temporary name beside the target and renamed over it only when the transfer completed with a 2xx
// status, so a failed or cut-short download never leaves a partial target and never damages a file
// already there.
//
// Threading contract: http_get and http_download may be called on any thread; each call uses its own
// curl handle and keeps no state. The progress callback runs on the calling thread (the one running
// the transfer), between reads; it must not block. DownloadTask runs the transfer on a thread of its
// own: its members may be called from the thread that created it (usually the user-interface thread,
// which polls finished() and percent_done() while serving its events).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/background_task.h"

namespace vorna {

struct HttpOptions {
    std::string user_agent;           // sent as User-Agent; empty sends none
    long connect_timeout_ms = 15000;  // establishing the connection (DNS, TCP, TLS)
    long low_speed_timeout_s = 30;    // give up when no byte arrives for this long
    long total_timeout_ms = 0;        // whole transfer; 0 = no limit
    int max_redirects = 5;
    // The most body bytes taken; a longer answer ends the transfer as a failure (error_text says so).
    // 0 = no limit.
    std::int64_t max_body_bytes = 0;
    bool ask_no_cache = true;  // Cache-Control and Pragma "no-cache" with every request
};

// A request for http_send. Header lines are "Name: value"; they are sent as given and never logged.
struct HttpRequest {
    std::string method = "GET";  // GET or POST
    std::string url;
    std::vector<std::string> headers;
    std::string body;  // POST only
};

// How a request ended. connect_fail_reason uses the numbering of connect_fail_text (components): 0
// when the connection was made (the failure, if any, came later), 1 empty host name, 2 DNS lookup
// failed, 3 DNS time-out, 4 aborted by the application, 5 internal failure, 6 connect timed out,
// 7 connect rejected, 50 proxy authentication, 100 TLS internal error, 104 no server certificate,
// 106 certificate verification failed.
struct HttpResult {
    bool success = false;     // transfer complete and status 2xx
    long status = 0;          // HTTP status of the last response, 0 when none arrived
    std::string status_text;  // reason phrase of the status line ("Not Found")
    int connect_fail_reason = 0;
    int curl_code = 0;       // CURLcode
    std::string error_text;  // what went wrong, for the log ("" on success)
    std::int64_t bytes = 0;  // body bytes received
    std::string body;        // http_get and http_send
    std::string headers;     // the head of the last response: status line and header lines, CR LF each
    bool too_large = false;  // the answer was longer than max_body_bytes
};

// Called with the body bytes received so far and the expected total (0 while unknown).
using HttpProgress = std::function<void(std::int64_t received, std::int64_t total)>;

// Whole percent 0..100 of received against total (0 while the total is unknown).
int percent_of(std::int64_t received, std::int64_t total);

// The version text of the HTTP library in use ("8.5.0").
std::string http_library_version();

// GET into memory. cancel, when given, is polled during the transfer; setting it aborts with reason 4.
HttpResult http_get(const std::string& url, const HttpOptions& options, const HttpProgress& progress = {},
                    const std::atomic<bool>* cancel = nullptr);

// Any request into memory (see HttpRequest): the answer's body and head, also for a status of 400 or
// more (success is then false).
HttpResult http_send(const HttpRequest& request, const HttpOptions& options,
                     const std::atomic<bool>* cancel = nullptr);

// GET into the file at path (see the header comment for how the file is written).
HttpResult http_download(const std::string& url, const std::string& path, const HttpOptions& options,
                         const HttpProgress& progress = {}, const std::atomic<bool>* cancel = nullptr);

// One download running on its own thread, polled by its owner (finished, percent_done, cancel,
// result: see BackgroundTask).
class DownloadTask : public BackgroundTask<HttpResult> {
public:
    // Starts the transfer; false when a transfer is already running or the thread could not start.
    bool start(std::string url, std::string path, HttpOptions options);
};

}  // namespace vorna
