// The video players on libmpv: one mpv instance per opened video, known to the program by a small
// player number (the number kept in an element and in a video stream's user data), its wake-up
// callback, the drain of its events, and the small wrappers around the library's property and
// command calls with their log lines.
//
// libmpv is Debian's, linked at build time: nothing is fetched or deleted at run time, and the version
// check only logs. Options that name Windows-only parts are mapped or dropped with a log line
// (platform_option). Options that come from outside (a URL entry's player options) pass an allow-list
// first (outside_option_allowed): scripts, IPC servers, dump and record files and the like are refused.
//
// Threading contract: every member may be called from any thread; the table of players is guarded by a
// mutex, and libmpv's own calls are thread-safe. The wake-up procedure runs on mpv's thread and must
// only post (the program posts WM_APP_MPV_WAKEUP). terminate_destroy may wait for the player's threads
// to end; it is called from the audio kit's relay thread (a video stream's free sync) or the owner's.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct mpv_handle;

namespace vorna::video {

// One event taken from a player's queue, reduced to what the program looks at.
struct PlayerEvent {
    int id = 0;  // mpv_event_id: 0 none, 2 log message, 7 end of file, 21 playback restart, ...
    std::string name;
    int error = 0;
    // Log messages.
    std::string level, prefix, text;
    // End of file.
    int reason = 0;
};

// mpv_seconds_text: "0.00" with "." whatever the locale.
std::string mpv_seconds_text(double seconds);
// mpv_end_reason_text: 0 "EOF", 2 "STOP", 3 "QUIT", 4 "ERROR", 5 "REDIRECT", else "".
std::string mpv_end_reason_text(int reason);
// Whether a "track-list" text has a video track.
bool track_list_has_video(const std::string& track_list);
// The option as this platform takes it: Windows-only values mapped ("hwdec" "d3d11va" to "auto-safe")
// or dropped (nullopt, "gpu-context" "d3d11") with a log line.
std::optional<std::pair<std::string, std::string>> platform_option(const std::string& name,
                                                                   const std::string& value);
// Whether an option from outside the program (the studio's URL entries) may be set.
bool outside_option_allowed(const std::string& name);
// "Libmpv version: ..." for the log; the library's version as "0.35.1".
std::string libmpv_version_text();

class MpvPlayers {
public:
    MpvPlayers();
    ~MpvPlayers();  // destroys the players left
    MpvPlayers(const MpvPlayers&) = delete;
    MpvPlayers& operator=(const MpvPlayers&) = delete;

    // init_libmpv: true once a player could be created and initialised (logged once with the version).
    bool init_libmpv();
    // mpv_create: a new player number (1, 2, ...), 0 when the library made none ("Unable to create MPV
    // Player" is logged).
    std::int32_t create();
    // mpv_initialize; false (logged "Unable to initialize MPV Player") when it failed.
    bool initialize(std::int32_t player);
    // mpv_terminate_destroy; a 0 or unknown number is ignored.
    void terminate_destroy(std::int32_t player);
    bool exists(std::int32_t player) const;
    std::size_t count() const;
    // mpv_set_wakeup_callback: proc runs on mpv's thread whenever the player has events.
    void set_wakeup(std::int32_t player, std::function<void()> proc);
    // mpv_request_log_messages.
    void request_log_messages(std::int32_t player, const std::string& level);

    // MPVCommand: true on success; a failure is logged with the arguments joined by " | ".
    bool command(std::int32_t player, const std::vector<std::string>& args);
    // MPVSetPropertyString / MPVSetPropertyInt: failures are logged and do not stop the caller.
    bool set_string(std::int32_t player, const std::string& name, const std::string& value);
    bool set_int(std::int32_t player, const std::string& name, std::int64_t value);
    bool set_double(std::int32_t player, const std::string& name, double value);
    // mpv_get_property_text: "" when the library gives nothing.
    std::string get_text(std::int32_t player, const std::string& name) const;
    // The property as a double; nullopt when not available.
    std::optional<double> get_double(std::int32_t player, const std::string& name) const;
    std::optional<std::int64_t> get_int(std::int32_t player, const std::string& name) const;
    // mpv_has_video_track.
    bool has_video_track(std::int32_t player) const;
    // Up to `most` events without waiting (fewer when the queue is empty).
    std::vector<PlayerEvent> take_events(std::int32_t player, int most);

private:
    struct Player;
    std::shared_ptr<Player> find(std::int32_t player) const;

    mutable std::mutex mutex_;
    std::map<std::int32_t, std::shared_ptr<Player>> players_;
    std::int32_t next_ = 1;
    bool usable_ = false;
    bool checked_ = false;
};

}  // namespace vorna::video
