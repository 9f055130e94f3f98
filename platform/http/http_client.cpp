// HTTP on libcurl into memory or a file, and the polled download task.
#include "platform/http/http_client.h"

// The routines are called through a table (below), so curl's type-checking macros stay out of the way.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/core/fd_io.h"
#include "platform/core/leftovers.h"
#include "platform/core/shared_library.h"

namespace vorna {

namespace {

// libcurl's routines, bound when the first request is made: a program that starts does not load
// libcurl and the TLS, LDAP and Kerberos libraries behind it before it fetches something.
#define VORNA_CURL_ROUTINES(X) \
    X(curl_global_init)        \
    X(curl_easy_init)          \
    X(curl_easy_setopt)        \
    X(curl_easy_perform)       \
    X(curl_easy_getinfo)       \
    X(curl_easy_strerror)      \
    X(curl_easy_cleanup)       \
    X(curl_slist_append)       \
    X(curl_slist_free_all)     \
    X(curl_version_info)

VORNA_ROUTINE_TABLE(CurlRoutines, bind_curl, VORNA_CURL_ROUTINES)

// The table with libcurl opened and initialised once, or nullptr (the reason in `why`).
const CurlRoutines* curl_routines(std::string& why) {
    // A function-local static is initialised once even when several threads arrive together, so
    // requests on different threads share one table.
    static LazyLibraries<CurlRoutines> library("libcurl", {{"libcurl.so.4", "libcurl-gnutls.so.4"}},
                                               bind_curl);
    static std::once_flag once;
    if (!library.available(&why)) return nullptr;
    const CurlRoutines& c = library.routines();
    // curl's global set-up has to finish before a handle is made; call_once holds concurrent first
    // callers back until it has.
    std::call_once(once, [&] { c.curl_global_init(CURL_GLOBAL_DEFAULT); });
    return &c;
}

// Where the body goes: memory or an open file descriptor.
struct Transfer {
    // A caller sets either memory or fd before run(). The other pointers are borrowed and have to
    // stay valid until the transfer ends.
    std::string* memory = nullptr;
    int fd = -1;
    bool write_failed = false;
    // Saved at the moment of failure, because later calls may overwrite errno before run() builds
    // the error text.
    int write_errno = 0;
    // Counts accepted chunks only; a chunk refused for size or a failed write is not added.
    std::int64_t bytes = 0;
    const HttpProgress* progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    long status = 0;
    std::string status_text;
    std::string head;  // of the last response
    std::int64_t max_body = 0;
    bool too_large = false;
};

// Takes one chunk of the body from curl. Returning n tells curl that all of it was consumed; a
// smaller number makes it stop the transfer.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The check comes before storing, so the limit is never passed, not even by part of a chunk.
    // With a limit of 100 and 90 bytes taken, a chunk of 20 is refused whole, while one of 10
    // still fits.
    if (t->max_body > 0 && t->bytes + static_cast<std::int64_t>(n) > t->max_body) {
        t->too_large = true;
        return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
    }
    if (t->memory) {
        t->memory->append(data, n);
    } else if (t->fd >= 0 && !write_all(t->fd, data, n)) {
        t->write_failed = true;
        t->write_errno = errno;
        return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
    }
    t->bytes += static_cast<std::int64_t>(n);
    return n;
}

// Status line of every response (a redirect starts a new one): "HTTP/1.1 404 Not Found".
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    // A status line begins a new response, so the lines of a redirect's head are dropped and only
    // those of the last response remain.
    if (line.substr(0, 5) == "HTTP/") t->head.clear();
    // The raw line goes into the head with its CR LF, before the view is trimmed for the reason
    // phrase.
    t->head.append(data, n);
    if (line.substr(0, 5) == "HTTP/") {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the phrase starts at 13. A
        // status line with no second space leaves status_text empty.
        const size_t first = line.find(' ');
        t->status_text.clear();
        if (first != std::string_view::npos) {
            const size_t second = line.find(' ', first + 1);
            if (second != std::string_view::npos) t->status_text = std::string(line.substr(second + 1));
        }
    }
    return n;
}

// Runs on the thread inside curl_easy_perform. Cancel is looked at first, so a cancelled transfer
// reports no further progress.
int on_progress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->cancel && t->cancel->load()) return 1;  // CURLE_ABORTED_BY_CALLBACK
    if (t->progress && *t->progress) (*t->progress)(received, total);
    return 0;
}

bool host_is_empty(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    return start >= url.size() || url[start] == '/' || url[start] == ':' || url[start] == '?';
}

bool scheme_allowed(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return true;  // curl reads a bare host as http
    std::string name = url.substr(0, scheme);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "http" || name == "https";
}

// Maps curl's outcome to the numbering of connect_fail_reason. It may query the handle, so it has
// to run before curl_easy_cleanup.
int connect_reason(const CurlRoutines& c, CURLcode code, CURL* curl, const std::string& url, long status) {
    switch (code) {
        case CURLE_OK:
            // A proxy asking for credentials is a complete HTTP answer to curl, so 407 is found in
            // the status and not in the code.
            return status == 407 ? 50 : 0;
        case CURLE_URL_MALFORMAT:
            return host_is_empty(url) ? 1 : 5;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return 2;
        case CURLE_ABORTED_BY_CALLBACK:
            return 4;
        case CURLE_COULDNT_CONNECT:
            return 7;
        case CURLE_SSL_CONNECT_ERROR:
            return 100;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            return 106;
        // One curl code covers every time-out, so the phase times tell them apart: a connect time
        // above 0 means the connection was made (0), only a lookup time means connecting timed out
        // (6), and neither means DNS did (3).
        case CURLE_OPERATION_TIMEDOUT: {
            curl_off_t connected = 0, resolved = 0;
            c.curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
            c.curl_easy_getinfo(curl, CURLINFO_NAMELOOKUP_TIME_T, &resolved);
            if (connected > 0) return 0;
            return resolved > 0 ? 6 : 3;
        }
        case CURLE_OUT_OF_MEMORY:
        case CURLE_FAILED_INIT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return 5;
        // Other codes, such as a write error or an answer over the size limit, are not counted as
        // connection failures; error_text carries the cause.
        default:
            return 0;
    }
}

// Carries out one request for http_get, http_send and http_download, which differ in the target
// they put in t. Refusals before the handle exists return at once; after that there is a single
// way out, which frees the header list and the handle.
HttpResult run(const HttpRequest& request, Transfer& t, const HttpOptions& options,
               const HttpProgress& progress, const std::atomic<bool>* cancel) {
    const std::string& url = request.url;
    HttpResult r;
    if (!scheme_allowed(url)) {
        r.curl_code = CURLE_UNSUPPORTED_PROTOCOL;
        r.connect_fail_reason = 5;
        r.error_text = "only http and https addresses are fetched: " + url;
        return r;
    }
    if (host_is_empty(url)) {
        r.curl_code = CURLE_URL_MALFORMAT;
        r.connect_fail_reason = 1;
        r.error_text = "empty host name in " + url;
        return r;
    }
    std::string why;
    const CurlRoutines* routines = curl_routines(why);
    if (!routines) {
        r.curl_code = CURLE_FAILED_INIT;
        r.connect_fail_reason = 5;
        r.error_text = "libcurl: " + why;
        return r;
    }
    const CurlRoutines& c = *routines;
    CURL* curl = c.curl_easy_init();
    if (!curl) {
        r.curl_code = CURLE_FAILED_INIT;
        r.connect_fail_reason = 5;
        r.error_text = "curl_easy_init failed";
        return r;
    }
    // Starts zeroed so that an empty first character later shows that curl wrote no detail. It has
    // to outlive curl_easy_perform, which writes into it.
    char error_buffer[CURL_ERROR_SIZE] = {};
    t.progress = &progress;
    t.cancel = cancel;
    t.max_body = options.max_body_bytes;

    // Stays null when there are no lines to add, which leaves curl's own headers as they are.
    curl_slist* headers = nullptr;
    if (options.ask_no_cache) {
        headers = c.curl_slist_append(headers, "Cache-Control: no-cache");
        headers = c.curl_slist_append(headers, "Pragma: no-cache");
    }
    for (const std::string& h : request.headers) headers = c.curl_slist_append(headers, h.c_str());
    // Any method other than "POST" goes out as a GET, and its body is not sent.
    if (request.method == "POST") {
        c.curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // curl keeps this pointer without copying the data, so request must live until the
        // transfer ends. The explicit size lets the body contain zero bytes.
        c.curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        c.curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    // Lets curl refuse an answer whose announced length is over the limit; on_body counts the
    // bytes for answers that announce none.
    if (options.max_body_bytes > 0)
        c.curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_body_bytes));

    c.curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    c.curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    // Keeps curl from using signals for its time-outs, which would be unsuitable here because
    // transfers run on several threads.
    c.curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    c.curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // scheme_allowed sees only the first address; this option governs the addresses that redirects
    // lead to.
    c.curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    c.curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    c.curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(options.max_redirects));
    c.curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!options.user_agent.empty()) c.curl_easy_setopt(curl, CURLOPT_USERAGENT, options.user_agent.c_str());
    c.curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
    if (options.total_timeout_ms > 0) c.curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.total_timeout_ms);
    if (options.low_speed_timeout_s > 0) {
        // The two options work together: the transfer ends once its speed stays below 1 byte per
        // second for low_speed_timeout_s seconds.
        c.curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        c.curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.low_speed_timeout_s);
    }
    c.curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    c.curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    c.curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    c.curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    // curl's progress reporting is off by default; without this line on_progress would not run,
    // and cancel would go unnoticed.
    c.curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    c.curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    c.curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);

    const CURLcode code = c.curl_easy_perform(curl);
    // Read before the clean-up below, since the status belongs to the handle.
    c.curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    r.curl_code = code;
    r.status_text = t.status_text;
    r.headers = t.head;
    r.bytes = t.bytes;
    r.too_large = t.too_large || code == CURLE_FILESIZE_EXCEEDED;
    r.connect_fail_reason = connect_reason(c, code, curl, url, r.status);
    // Tested first because a refusal by on_body reaches here as a plain write error, whose text
    // would hide the real cause.
    if (r.too_large) {
        r.error_text = "answer larger than " + std::to_string(options.max_body_bytes) + " bytes";
    } else if (code != CURLE_OK) {
        r.error_text =
            "curl error " + std::to_string(code) + ": " +
            (error_buffer[0] ? std::string(error_buffer) : std::string(c.curl_easy_strerror(code)));
        if (t.write_failed) r.error_text += std::string(" (") + std::strerror(t.write_errno) + ")";
    } else if (r.status < 200 || r.status > 299) {
        r.error_text = "HTTP status " + std::to_string(r.status) + " " + r.status_text;
    } else {
        r.success = true;
    }
    // curl does not copy the header list, so it can be freed only after the transfer.
    c.curl_slist_free_all(headers);
    c.curl_easy_cleanup(curl);
    return r;
}

}  // namespace

int percent_of(std::int64_t received, std::int64_t total) {
    if (total <= 0 || received <= 0) return 0;
    if (received >= total) return 100;
    // Integer division rounds down: 999 of 1000 gives 99, so 100 appears only when everything has
    // arrived.
    return static_cast<int>(received * 100 / total);
}

HttpResult http_get(const std::string& url, const HttpOptions& options, const HttpProgress& progress,
                    const std::atomic<bool>* cancel) {
    std::string body;
    Transfer t;
    t.memory = &body;
    HttpResult r = run(HttpRequest{.url = url}, t, options, progress, cancel);
    r.body = std::move(body);
    return r;
}

HttpResult http_send(const HttpRequest& request, const HttpOptions& options,
                     const std::atomic<bool>* cancel) {
    std::string body;
    Transfer t;
    t.memory = &body;
    HttpResult r = run(request, t, options, {}, cancel);
    r.body = std::move(body);
    return r;
}

HttpResult http_download(const std::string& url, const std::string& path, const HttpOptions& options,
                         const HttpProgress& progress, const std::atomic<bool>* cancel) {
    // The temporary file lies beside the target so that the rename stays within one file system
    // and replaces the target in one step.
    std::string temp = temporary_name_beside(path, kPartMark);
    // mkstemp writes the name it chose into temp, so the later rename, unlink and error texts use
    // the real name.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        HttpResult r;
        r.curl_code = CURLE_WRITE_ERROR;
        r.connect_fail_reason = 5;
        r.error_text = "cannot create " + temp + ": " + std::strerror(errno);
        return r;
    }
    ::fchmod(fd, 0644);
    // mkstemp creates the file for its owner only, hence the wider mode set just before.
    Transfer t;
    t.fd = fd;
    HttpResult r = run(HttpRequest{.url = url}, t, options, progress, cancel);
    // The data is forced to disk before the rename, so that after a crash the target's name does
    // not stand for content that was never written.
    if (r.success && ::fsync(fd) != 0) {
        r.success = false;
        r.error_text = "cannot write " + temp + ": " + std::strerror(errno);
    }
    ::close(fd);
    if (r.success && std::rename(temp.c_str(), path.c_str()) != 0) {
        r.success = false;
        r.error_text = "cannot rename " + temp + " to " + path + ": " + std::strerror(errno);
    }
    // Covers a failed transfer, fsync or rename alike; after a successful rename the temporary
    // name no longer exists.
    if (!r.success) ::unlink(temp.c_str());
    return r;
}

bool DownloadTask::start(std::string url, std::string path, HttpOptions options) {
    // The address, path and options are moved into the task's function, so the caller's strings
    // need not outlive start().
    return launch(
        [url = std::move(url), path = std::move(path), options = std::move(options)](
            std::atomic<int>& percent, const std::atomic<bool>& cancel) {
            // Turns byte counts into the percentage the owner polls; it stays 0 while the server
            // has given no total.
            const HttpProgress progress = [&percent](std::int64_t received, std::int64_t total) {
                percent.store(percent_of(received, total));
            };
            return http_download(url, path, options, progress, &cancel);
        },
        [](const std::exception& e) {
            HttpResult r;
            r.connect_fail_reason = 5;
            r.error_text = e.what();
            return r;
        });
}

// Asking for the version loads libcurl if no request has done so yet; the text is empty when it
// cannot be loaded.
std::string http_library_version() {
    std::string why;
    const CurlRoutines* c = curl_routines(why);
    if (!c) return {};
    const curl_version_info_data* info = c->curl_version_info(CURLVERSION_NOW);
    return info && info->version ? std::string(info->version) : std::string();
}

}  // namespace vorna
