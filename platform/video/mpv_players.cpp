// The video players on libmpv: the table of players and the wrappers around the library's calls.
#include "platform/video/mpv_players.h"

#include <mpv/client.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <set>

#include "platform/core/log.h"
#include "platform/core/shared_library.h"

namespace vorna::video {

namespace {

// libmpv's routines, bound when the first video is played: a program that starts does not load libmpv
// and the FFmpeg and output libraries behind it before it shows a video.
#define VORNA_MPV_ROUTINES(X)   \
    X(mpv_client_api_version)   \
    X(mpv_command)              \
    X(mpv_create)               \
    X(mpv_error_string)         \
    X(mpv_event_name)           \
    X(mpv_free)                 \
    X(mpv_get_property)         \
    X(mpv_get_property_string)  \
    X(mpv_initialize)           \
    X(mpv_request_log_messages) \
    X(mpv_set_property)         \
    X(mpv_set_property_string)  \
    X(mpv_set_wakeup_callback)  \
    X(mpv_terminate_destroy)    \
    X(mpv_wait_event)

// The macro list above feeds both this table and the lm:: calls below, so a routine added there
// reaches both. A routine missing from the list has no lm:: name.
VORNA_ROUTINE_TABLE(MpvRoutines, bind_mpv, VORNA_MPV_ROUTINES)

LazyLibraries<MpvRoutines>& mpv_library() {
    // The function's static object is built on the first call, and C++ makes that first
    // construction thread-safe. Both sonames are listed so that a system with either of these
    // library generations will do.
    static LazyLibraries<MpvRoutines> library("libmpv", {{"libmpv.so.2", "libmpv.so.1"}}, bind_mpv);
    return library;
}
const MpvRoutines& mpv_routines() { return mpv_library().routines(); }

// The routines, called as lm::mpv_create(...) with libmpv's own arguments.
namespace lm {
#define VORNA_MPV_CALL(name) VORNA_ROUTINE_CALL("libmpv", mpv_routines, name)
VORNA_MPV_ROUTINES(VORNA_MPV_CALL)
#undef VORNA_MPV_CALL
}  // namespace lm

// Also takes MPV_ERROR_UNINITIALIZED, which the wrappers below put in place of a library result
// when the player number is unknown. The text is copied into a string of its own.
std::string error_text(int code) { return lm::mpv_error_string(code); }

}  // namespace

// A player and its wake-up procedure. The procedure lives in its own block so that mpv's thread never
// sees it half destroyed: the callback is taken away before the player ends.
struct MpvPlayers::Player {
    mpv_handle* handle = nullptr;
    std::unique_ptr<std::function<void()>> wakeup;

    // Runs when the last shared_ptr to the player goes, on whichever thread drops it. The body of
    // a destructor runs before the members are destroyed, so the wakeup block is still there while
    // mpv shuts down, and is freed only afterwards.
    ~Player() {
        // A Player without a handle has nothing to end, and the library is not called for it.
        if (!handle) return;
        lm::mpv_set_wakeup_callback(handle, nullptr, nullptr);
        lm::mpv_terminate_destroy(handle);
    }
};

// Two decimals with a point: 2.5 gives "2.50", also where the locale would print "2,50". A huge
// value that needs more than 63 characters is cut to the buffer by snprintf, which still ends the
// text with a zero.
std::string mpv_seconds_text(double seconds) {
    char buffer[64];
    // snprintf follows the C locale of the process; the program keeps LC_NUMERIC "C" (Qt and mpv
    // both need it), but the text is fixed here whatever it is.
    std::snprintf(buffer, sizeof buffer, "%.2f", seconds);
    std::string s = buffer;
    for (char& c : s)
        if (c == ',') c = '.';
    return s;
}

// The numbers are those of libmpv's mpv_end_file_reason, as take_events stores them in
// PlayerEvent::reason. A number without a case, 1 among them, gives an empty text.
std::string mpv_end_reason_text(int reason) {
    switch (reason) {
        case 0:
            return "EOF";
        case 2:
            return "STOP";
        case 3:
            return "QUIT";
        case 4:
            return "ERROR";
        case 5:
            return "REDIRECT";
        default:
            return "";
    }
}

// Looks for the exact characters in the JSON text, not for parsed fields, so a space after the
// colon would not match. An empty text, as get_text gives for an unknown player or a property that
// is not available, counts as no video.
bool track_list_has_video(const std::string& track_list) {
    return track_list.find("\"type\":\"video\"") != std::string::npos;
}

// Three outcomes: nullopt means that the caller has nothing to set, a changed pair means that
// another value takes the place of the asked one, and the rest passes through untouched. Names and
// values are compared exactly, with case.
std::optional<std::pair<std::string, std::string>> platform_option(const std::string& name,
                                                                   const std::string& value) {
    if (name == "gpu-context" && value == "d3d11") {
        write_debug_log("MPV Option gpu-context=d3d11 does not apply here, not set");
        return std::nullopt;
    }
    if (name == "hwdec" && (value == "d3d11va" || value == "dxva2")) {
        write_debug_log("MPV Option hwdec=" + value + " becomes hwdec=auto-safe");
        return std::make_pair(name, std::string("auto-safe"));
    }
    return std::make_pair(name, value);
}

// Compares the whole name, with case: "volume" passes, while "--volume" or "Volume" is refused.
// Only the name is looked at here, not the value. A name that is not in the set is refused, so a
// new option stays closed until it is added.
bool outside_option_allowed(const std::string& name) {
    // What a stream's entry may tune: decoding, demuxing, network and picture options. Anything that
    // runs code, opens servers or writes files is left out, and so is what weakens the connection or
    // reaches past the player's own settings: certificate checks (tls-verify), the video-site hook
    // (ytdl, which runs an outside program) and raw demuxer options (demuxer-lavf-o).
    static const std::set<std::string> allowed = {"aid",
                                                  "vid",
                                                  "sid",
                                                  "hwdec",
                                                  "vd-lavc-threads",
                                                  "demuxer-lavf-format",
                                                  "demuxer-readahead-secs",
                                                  "demuxer-max-bytes",
                                                  "network-timeout",
                                                  "user-agent",
                                                  "referrer",
                                                  "http-header-fields",
                                                  "ytdl-format",
                                                  "cache",
                                                  "cache-secs",
                                                  "hls-bitrate",
                                                  "video-rotate",
                                                  "video-aspect-override",
                                                  "panscan",
                                                  "deinterlace",
                                                  "volume",
                                                  "mute",
                                                  "speed",
                                                  "loop",
                                                  "loop-file",
                                                  "start",
                                                  "end",
                                                  "length",
                                                  "image-display-duration",
                                                  "keep-open",
                                                  "audio-channels",
                                                  "audio-samplerate",
                                                  "audio-format",
                                                  "profile",
                                                  "framedrop",
                                                  "video-sync",
                                                  "sub-visibility",
                                                  "osd-level"};
    return allowed.count(name) != 0;
}

// The library packs its API version into one number, major in the upper bits and minor in the
// lower 16: 131073 is 2 * 65536 + 1 and gives "client API 2.1". It calls into libmpv, so
// init_libmpv uses it only after the library has proved available.
std::string libmpv_version_text() {
    const unsigned long v = lm::mpv_client_api_version();
    return "client API " + std::to_string(v >> 16) + "." + std::to_string(v & 0xFFFF);
}

MpvPlayers::MpvPlayers() = default;

// The table is emptied under the lock, but the players end after it is released, because ending
// one may wait for mpv's threads. A wake-up procedure that asks this object something meanwhile
// would otherwise block on the mutex.
MpvPlayers::~MpvPlayers() {
    std::map<std::int32_t, std::shared_ptr<Player>> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(players_);
    }
    left.clear();
}

// Returns a share in the player, not a bare pointer: the mutex is held for the lookup only, and
// the share keeps the handle valid through the library call that follows, even if
// terminate_destroy removes the number in between. An unknown number gives nullptr.
std::shared_ptr<MpvPlayers::Player> MpvPlayers::find(std::int32_t player) const {
    std::lock_guard lock(mutex_);
    const auto it = players_.find(player);
    return it == players_.end() ? nullptr : it->second;
}

// Proves the library by making and initialising a trial player, which is destroyed again before
// the result is stored and does not enter the table. Only a success is remembered; later calls
// then return at once without logging.
bool MpvPlayers::init_libmpv() {
    {
        std::lock_guard lock(mutex_);
        // checked_ becomes true only together with usable_, so this early return reports a
        // success.
        if (checked_) return usable_;
    }
    bool usable = false;
    std::string version;
    std::string why;
    if (!mpv_library().available(&why)) {
        write_debug_log("Libmpv cannot be loaded - " + why);
        return false;  // tried again at the next video
    }
    if (mpv_handle* h = lm::mpv_create()) {
        if (lm::mpv_initialize(h) >= 0) {
            usable = true;
            // The property may be missing even on a working player, and the log line then has an
            // empty version. The text belongs to libmpv and goes back through mpv_free, not
            // through free or delete.
            if (char* text = lm::mpv_get_property_string(h, "mpv-version")) {
                version = text;
                lm::mpv_free(text);
            }
        }
        // Reached for a trial player that failed to initialise as well, since mpv_create already
        // gave a handle that has to be released.
        lm::mpv_terminate_destroy(h);
    }
    write_debug_log("Libmpv version: " + version + " - " + libmpv_version_text() +
                    (usable ? "" : " - the library cannot make a player"));
    // The lock is taken again only to store the result; the slow loading and the trial above run
    // without it, so other members are not held up.
    std::lock_guard lock(mutex_);
    checked_ = usable;  // a failure is tried again at the next video
    usable_ = usable;
    return usable;
}

// The handle is made before the lock is taken, so the table is blocked only while the number is
// given out. The new player still needs initialize().
std::int32_t MpvPlayers::create() {
    mpv_handle* h = lm::mpv_create();
    if (!h) {
        write_debug_log("Unable to create MPV Player");
        return 0;
    }
    auto p = std::make_shared<Player>();
    p->handle = h;
    std::lock_guard lock(mutex_);
    // Numbers start at 1 and count upwards, not reusing those of ended players, so an old number
    // does not soon point to a new player. 0 is kept for failure.
    const std::int32_t number = next_++;
    if (next_ <= 0) next_ = 1;
    players_[number] = std::move(p);
    return number;
}

bool MpvPlayers::initialize(std::int32_t player) {
    const auto p = find(player);
    // An unknown number and a refusal by the library end in the same log line and the same false.
    // The player stays in the table after a failure, and the caller still has to end it with
    // terminate_destroy.
    if (!p || lm::mpv_initialize(p->handle) < 0) {
        write_debug_log("Unable to initialize MPV Player");
        return false;
    }
    return true;
}

// Removes the number first, so that new calls no longer find the player, and lets go of it second.
// A second call with the same number finds nothing and returns.
void MpvPlayers::terminate_destroy(std::int32_t player) {
    if (player == 0) return;
    std::shared_ptr<Player> p;
    {
        std::lock_guard lock(mutex_);
        const auto it = players_.find(player);
        if (it == players_.end()) return;
        // The share is moved out of the table so that erasing the entry does not run ~Player under
        // the mutex.
        p = std::move(it->second);
        players_.erase(it);
    }
    p.reset();  // the player ends when the last call that holds it returns
}

bool MpvPlayers::exists(std::int32_t player) const { return find(player) != nullptr; }

std::size_t MpvPlayers::count() const {
    std::lock_guard lock(mutex_);
    return players_.size();
}

// mpv gets a raw pointer to the heap block, whose address stays the same when the unique_ptr is
// moved into the player below. An unknown number is ignored and the procedure is dropped.
void MpvPlayers::set_wakeup(std::int32_t player, std::function<void()> proc) {
    const auto p = find(player);
    if (!p) return;
    auto block = std::make_unique<std::function<void()>>(std::move(proc));
    lm::mpv_set_wakeup_callback(
        p->handle,
        [](void* d) {
            // An exception must not leave the callback, because its caller is C code in libmpv
            // that cannot unwind it. It is logged and swallowed.
            try {
                (*static_cast<std::function<void()>*>(d))();
            } catch (...) {
                write_debug_log("Error on mpv_wakeup_callback");
            }
        },
        block.get());
    // The order counts: mpv has been given the new block before this assignment frees the old one.
    p->wakeup = std::move(block);  // the old block is no longer seen by mpv
}

void MpvPlayers::request_log_messages(std::int32_t player, const std::string& level) {
    if (const auto p = find(player)) lm::mpv_request_log_messages(p->handle, level.c_str());
}

// The pointers in argv borrow the strings of args, which outlive this synchronous call. For
// {"seek", "10", "absolute"} a failure logs "seek | 10 | absolute".
bool MpvPlayers::command(std::int32_t player, const std::vector<std::string>& args) {
    const auto p = find(player);
    std::vector<const char*> argv;
    std::string joined;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
        if (!joined.empty()) joined += " | ";
        joined += a;
    }
    // mpv_command takes no count and reads up to this null pointer.
    argv.push_back(nullptr);
    // An unknown player takes the same way as a library error: the code is negative, so it is
    // logged and gives false.
    const int r = p ? lm::mpv_command(p->handle, argv.data()) : MPV_ERROR_UNINITIALIZED;
    if (r < 0) write_debug_log2("Error on MPVCommand - " + joined + " | " + error_text(r));
    return r >= 0;
}

bool MpvPlayers::set_string(std::int32_t player, const std::string& name, const std::string& value) {
    const auto p = find(player);
    const int r =
        p ? lm::mpv_set_property_string(p->handle, name.c_str(), value.c_str()) : MPV_ERROR_UNINITIALIZED;
    if (r < 0)
        write_debug_log2("Error on MPVSetPropertyString - " + name + " - " + value + " - " + error_text(r));
    return r >= 0;
}

bool MpvPlayers::set_int(std::int32_t player, const std::string& name, std::int64_t value) {
    const auto p = find(player);
    // mpv_set_property takes a pointer to non-const data, hence the local copy.
    std::int64_t v = value;
    const int r =
        p ? lm::mpv_set_property(p->handle, name.c_str(), MPV_FORMAT_INT64, &v) : MPV_ERROR_UNINITIALIZED;
    if (r < 0)
        write_debug_log2("Error on MPVSetPropertyInt - " + name + " - " + std::to_string(value) + " - " +
                         error_text(r));
    return r >= 0;
}

bool MpvPlayers::set_double(std::int32_t player, const std::string& name, double value) {
    const auto p = find(player);
    double v = value;
    const int r =
        p ? lm::mpv_set_property(p->handle, name.c_str(), MPV_FORMAT_DOUBLE, &v) : MPV_ERROR_UNINITIALIZED;
    // The log shows the value rounded to two decimals, while mpv received it in full.
    if (r < 0)
        write_debug_log2("Error on MPVSetPropertyDouble - " + name + " - " + mpv_seconds_text(value) + " - " +
                         error_text(r));
    return r >= 0;
}

// An empty result can mean an unknown player, an unavailable property or a text that really is
// empty; callers cannot tell these apart.
std::string MpvPlayers::get_text(std::int32_t player, const std::string& name) const {
    const auto p = find(player);
    if (!p) return {};
    char* text = lm::mpv_get_property_string(p->handle, name.c_str());
    if (!text) return {};
    std::string s = text;
    // Freed only after the copy into s, since text is libmpv's own memory.
    lm::mpv_free(text);
    return s;
}

std::optional<double> MpvPlayers::get_double(std::int32_t player, const std::string& name) const {
    const auto p = find(player);
    double v = 0;
    // The short circuit keeps the library from being called without a player. A negative result
    // leaves v without meaning, so nullopt is returned rather than 0.
    if (!p || lm::mpv_get_property(p->handle, name.c_str(), MPV_FORMAT_DOUBLE, &v) < 0) return std::nullopt;
    return v;
}

std::optional<std::int64_t> MpvPlayers::get_int(std::int32_t player, const std::string& name) const {
    const auto p = find(player);
    std::int64_t v = 0;
    if (!p || lm::mpv_get_property(p->handle, name.c_str(), MPV_FORMAT_INT64, &v) < 0) return std::nullopt;
    return v;
}

bool MpvPlayers::has_video_track(std::int32_t player) const {
    return track_list_has_video(get_text(player, "track-list"));
}

// Drains the queue in the order mpv filled it. A result with exactly `most` entries may have left
// events behind, so the caller should call again until it gets fewer; mpv need not wake it a
// second time for those. A `most` of 0 or less takes nothing.
std::vector<PlayerEvent> MpvPlayers::take_events(std::int32_t player, int most) {
    std::vector<PlayerEvent> events;
    const auto p = find(player);
    if (!p) return events;
    for (int i = 0; i < most; ++i) {
        // The timeout of 0 makes this a poll. The event and its data stay valid only until the
        // next mpv_wait_event on this handle, which is why everything needed is copied into out
        // within the same turn.
        mpv_event* e = lm::mpv_wait_event(p->handle, 0);
        if (!e || e->event_id == MPV_EVENT_NONE) break;
        PlayerEvent out;
        out.id = static_cast<int>(e->event_id);
        out.name = lm::mpv_event_name(e->event_id);
        out.error = e->error;
        if (e->event_id == MPV_EVENT_LOG_MESSAGE && e->data) {
            const auto* m = static_cast<mpv_event_log_message*>(e->data);
            out.level = m->level ? m->level : "";
            out.prefix = m->prefix ? m->prefix : "";
            out.text = m->text ? m->text : "";
            // mpv ends its log messages with a newline, and the log needs bare text: "opened\r\n"
            // becomes "opened".
            while (!out.text.empty() && (out.text.back() == '\n' || out.text.back() == '\r'))
                out.text.pop_back();
        } else if (e->event_id == MPV_EVENT_END_FILE && e->data) {
            const auto* f = static_cast<mpv_event_end_file*>(e->data);
            out.reason = static_cast<int>(f->reason);
            // Replaces the general error taken above: for a file that ended with reason 4, the
            // cause is in the end-file data.
            out.error = f->error;
        }
        events.push_back(std::move(out));
    }
    return events;
}

}  // namespace vorna::video
