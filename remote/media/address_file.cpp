// Address files read into the address they name.
#include "remote/media/address_file.h"

#include <QMetaObject>

#include <algorithm>
#include <cctype>

#include "platform/core/log.h"
#include "platform/http/http_client.h"
#include "remote/media/element_video.h"

namespace vorna {

namespace {

// Downloads a small page on a worker thread and reduces its body to the one network address it
// holds, or to an empty text with a logged reason. The page's own address is checked first, then
// the worker fetches and checks the body, and the result is queued through answers_ to the thread
// that object lives on. A request stays in fetches_ until a later call reaps it or the destructor
// joins it; the workers share one cancel flag.
std::string lower_ascii(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The scheme of an address before "://", lower-cased; "" when it has none.
std::string scheme_of(std::string_view address) {
    const std::size_t at = address.find("://");
    return at == std::string_view::npos ? std::string() : lower_ascii(address.substr(0, at));
}

// Whether the address has a host after "://" (and any "user:password@").
bool has_host(std::string_view address) {
    // The address must contain "://", which callers ensure by testing the scheme first; otherwise
    // npos + 3 would wrap round to 2.
    const std::size_t from = address.find("://") + 3;
    std::size_t end = address.find_first_of("/?#", from);
    if (end == std::string_view::npos) end = address.size();
    std::string_view authority = address.substr(from, end - from);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    return !authority.empty() && authority.front() != ':';
}

}  // namespace

std::string media_address_in(std::string_view body, std::string& why) {
    why.clear();
    // The UTF-8 byte order mark goes first, since blank() does not match its bytes and trimming
    // would stop at it.
    if (body.size() >= 3 && body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    while (!body.empty() && blank(static_cast<unsigned char>(body.front()))) body.remove_prefix(1);
    while (!body.empty() && blank(static_cast<unsigned char>(body.back()))) body.remove_suffix(1);
    if (body.empty()) {
        why = "the answer is empty";
        return {};
    }
    // The cast keeps bytes from 0x80 up from comparing as negative numbers and being refused as
    // control characters.
    if (std::any_of(body.begin(), body.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u <= ' ' || u == 0x7F;
        })) {
        why = "the answer is not one address (it holds blanks, line ends or control characters)";
        return {};
    }
    const std::string scheme = scheme_of(body);
    if (scheme != "http" && scheme != "https" && scheme != "rtmp" && scheme != "rtmps") {
        why = scheme.empty()
                  ? "the answer is not a network address (a local path or a name)"
                  : "the answer's scheme \"" + scheme.substr(0, 20) + "\" is not http, https or rtmp";
        return {};
    }
    if (!has_host(body)) {
        why = "the answer's address names no host";
        return {};
    }
    return std::string(body);
}

bool fetchable_address(std::string_view address) {
    const std::string scheme = scheme_of(address);
    return (scheme == "http" || scheme == "https") && has_host(address);
}

AddressFileReader::AddressFileReader(AddressFileLimits limits, UserAgent user_agent)
    : limits_(limits), user_agent_(std::move(user_agent)) {}

AddressFileReader::~AddressFileReader() {
    // Set before the joins, so that the workers see it while the destructor waits for them.
    cancel_.store(true);
    for (Fetch& f : fetches_)
        if (f.thread.joinable()) f.thread.join();
}

void AddressFileReader::reap() {
    for (auto it = fetches_.begin(); it != fetches_.end();) {
        if (it->done.load()) {
            // Destroying a joinable std::thread ends the program, so the join must precede the
            // erase. It is short, as done is the worker's last step.
            if (it->thread.joinable()) it->thread.join();
            it = fetches_.erase(it);
        } else {
            ++it;
        }
    }
}

void AddressFileReader::parseurltotext(const std::string& address, Answer answer) {
    reap();
    if (!fetchable_address(address)) {
        write_debug_log("Error on parseurltotext " + redact_address(address) +
                        " - only an http or https address is fetched");
        // A refusal is queued too, so the answer does not run inside this call. It was not counted
        // in pending_, hence no decrement.
        QMetaObject::invokeMethod(
            &answers_, [answer] { answer({}); }, Qt::QueuedConnection);
        return;
    }
    HttpOptions options;
    // Asked on the calling thread; the worker gets the text in its copy of the options.
    options.user_agent = user_agent_ ? user_agent_() : std::string();
    options.connect_timeout_ms = limits_.connect_timeout_ms;
    options.total_timeout_ms = limits_.total_timeout_ms;
    options.max_body_bytes = limits_.max_body_bytes;
    ++pending_;
    // The worker keeps a reference to this element, which a std::list leaves in place while others
    // are added or erased.
    Fetch& fetch = fetches_.emplace_back();
    fetch.thread = std::thread([this, &fetch, address, options, answer = std::move(answer)] {
        std::string resolved, why;
        try {
            const HttpResult r = http_get(address, options, {}, &cancel_);
            if (!r.success) {
                why = r.too_large
                          ? "the answer is longer than " + std::to_string(options.max_body_bytes) + " bytes"
                      : r.status != 0 ? "HTTP " + std::to_string(r.status) + " " + r.status_text
                                      : r.error_text;
            } else {
                resolved = media_address_in(r.body, why);
            }
        } catch (const std::exception& e) {
            why = e.what();
        }
        if (resolved.empty()) {
            write_debug_log("Error on parseurltotext " + redact_address(address) + " - " + why);
        } else {
            write_debug_log(redact_address(address) + " has been parsed to " + redact_address(resolved));
        }
        if (!cancel_.load())
            QMetaObject::invokeMethod(
                &answers_,
                [this, answer, resolved] {
                    // Runs on the thread of answers_, not the worker, so the plain counter needs
                    // no lock. It drops first, so the callback no longer counts its own fetch.
                    --pending_;
                    answer(resolved);
                },
                Qt::QueuedConnection);
        // Must stay last: once it is set, reap() may join the thread and erase the element.
        fetch.done.store(true);
    });
}

}  // namespace vorna
