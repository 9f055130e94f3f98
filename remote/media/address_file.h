// parseurltotext: an address file (a ".php" page that answers with the address of the video to play)
// read into that address. The page is fetched on a worker with a short connection time-out, a limit
// on the whole transfer and on the answer's size; the answer is taken only when it is one network
// address the player may open (http, https, rtmp or rtmps, a host, no blanks), so that a server can
// never make the player open a local file, a device or one of its own pseudo-protocols. Every refusal
// is logged with its reason.
//
// Threading contract: parseurltotext and the answers run on the user-interface thread; each fetch runs
// on a thread of its own that touches only its request. The destructor cancels the fetches and waits
// for them; no answer runs after it.
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <thread>

namespace vorna {

struct AddressFileLimits {
    int connect_timeout_ms = 5000;       // the page's connection (DNS, TCP, TLS)
    int total_timeout_ms = 15000;        // the whole fetch
    std::int64_t max_body_bytes = 4096;  // an address file holds one line
};

// The address an address file's answer names: the body with blanks and line ends around it removed,
// when that is one http, https, rtmp or rtmps address with a host and no blank or control character.
// Otherwise "" and `why` says what was refused.
std::string media_address_in(std::string_view body, std::string& why);

// Whether an address may be fetched as an address file: an http or https address.
bool fetchable_address(std::string_view address);

class AddressFileReader {
public:
    // The address the page named, "" when the fetch failed or the answer was refused (logged).
    using Answer = std::function<void(const std::string& address)>;
    // The user agent sent with each fetch (asked at the fetch: it is known once the start-up ran).
    using UserAgent = std::function<std::string()>;

    explicit AddressFileReader(AddressFileLimits limits = {}, UserAgent user_agent = {});
    ~AddressFileReader();
    AddressFileReader(const AddressFileReader&) = delete;
    AddressFileReader& operator=(const AddressFileReader&) = delete;

    AddressFileLimits& limits() { return limits_; }
    void set_user_agent(UserAgent user_agent) { user_agent_ = std::move(user_agent); }
    // The fetches whose answers have not run yet.
    std::size_t pending() const { return pending_; }

    void parseurltotext(const std::string& address, Answer answer);

private:
    void reap();

    AddressFileLimits limits_;
    UserAgent user_agent_;
    std::atomic<bool> cancel_{false};
    struct Fetch {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::list<Fetch> fetches_;
    std::size_t pending_ = 0;
    QObject answers_;  // queued answers die with it
};

}  // namespace vorna
