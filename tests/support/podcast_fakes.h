// Fakes of the ports the podcast's render list takes besides the playlists' (playlist_fakes.h), for
// the tests and benchmarks that make the render list without the program. Each does what the program
// would do without that part (nothing asked, no transfer, no window, nothing spoken or opened), and
// each call can be replaced: a test sets the member of the same name.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/hub/delayed_steps.h"
#include "playlist_fakes.h"
#include "remote/audio/stream_opening.h"
#include "remote/media/speech_generator.h"
#include "remote/podcast/podcast_context.h"
#include "remote/settings/download_progress.h"
#include "remote/songs/song_announcements.h"
#include "remote/studiolink/studio_file_requests.h"
#include "remote/studiolink/studio_side_slots.h"

namespace vorna::test {

class FakeFileRequests final : public StudioFileRequests {
public:
    std::function<void(const std::string& name, int kind)> requested = [](const std::string& name, int kind) {
        write_debug_log("Podcast: no studio link to ask for " + name + " (" + std::to_string(kind) + ")");
    };
    void request_file(const std::string& name, int kind) override { requested(name, kind); }
    void request_announcement(int, const std::string&, const std::string&) override {}
};

// No side slot busy; transfers_busy as `busy` answers.
class FakeSideSlots final : public StudioSideSlots {
public:
    std::function<bool()> busy = [] { return false; };
    int send_side_request(const std::string&, std::int32_t, const std::string&) override { return -1; }
    bool side_slot_busy(int) const override { return false; }
    SideSlotTransfer side_slot_transfer(int) const override { return {}; }
    bool transfers_busy() const override { return busy(); }
};

class FakeDownloadWindow final : public DownloadProgress {
public:
    bool shown = false;
    bool cancelled = false;
    void reset_download_wait() override {}
    bool download_window_shown() const override { return shown; }
    bool download_cancelled() const override { return cancelled; }
    void place_download_progress_window() override {}
};

// The steps wait in a queue with their milliseconds; the test runs them in its own order.
class QueuedSteps final : public DelayedSteps {
public:
    struct Step {
        int ms;
        std::function<void()> step;
    };
    std::deque<Step> steps;
    void after(int ms, std::function<void()> step) override { steps.push_back({ms, std::move(step)}); }
};

// No announcement file: pick (of a copy of a song) answers.
class FakeAnnouncements final : public SongAnnouncements {
public:
    std::function<bool(playout_element& song_copy)> pick = [](playout_element&) { return false; };
    bool pick_song_announcement(playout_element& e, bool) override { return pick(e); }
    SongAnnouncementList list_song_announcements(std::int32_t) override { return {}; }
    int delete_song_announcements(std::int32_t) override { return 0; }
};

// No speech: generate answers (place 0, the element on air, with done to call later).
class FakeSpeech final : public SpeechGenerator {
public:
    std::function<bool(playout_element& e, int place, std::function<void(bool written)> done)> generate =
        [](playout_element&, int, std::function<void(bool)>) { return false; };
    bool generate_speech(playout_element& e, int place, std::function<void(bool written)> done) override {
        return generate(e, place, std::move(done));
    }
};

// A stream goes to `to` when it is set; else nothing opens (done gets 0 at once).
class FakeStreamOpening final : public StreamOpening {
public:
    StreamOpening* to = nullptr;
    void open_url_stream(const std::string& url, std::int32_t index, Opened done) override {
        if (to) return to->open_url_stream(url, index, std::move(done));
        done(0);
    }
    void open_remote_audio(const std::string& url, const std::string& password, std::int32_t index,
                           Opened done) override {
        if (to) return to->open_remote_audio(url, password, index, std::move(done));
        done(0);
    }
};

// The window messages posted while the object lives (WM_APP_SEQUENCE_USED from the breaks), counted
// by number; the program's main window would take them.
class PostedMessages final : public MessageSink {
public:
    PostedMessages() { set_message_sink(this); }
    ~PostedMessages() override { set_message_sink(nullptr); }
    PostedMessages(const PostedMessages&) = delete;
    PostedMessages& operator=(const PostedMessages&) = delete;
    void post(AppMessage message) override {
        std::lock_guard lock(mutex_);
        ++counts_[message.number];
    }
    int count(std::uint32_t number) const {
        std::lock_guard lock(mutex_);
        const auto at = counts_.find(number);
        return at == counts_.end() ? 0 : at->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::uint32_t, int> counts_;
};

// The render list's ports together, each a fake above (the messages go to the debug log, the
// placeholders stay as they are).
struct PodcastFakes {
    FakeFileRequests requests;
    FakeSideSlots transfers;
    FakeDownloadWindow downloads;
    QueuedSteps steps;
    FakeMessages messages;
    FakePlaceholders placeholders;
    FakeAnnouncements announcements;
    FakeSpeech speech;
    FakeStreamOpening streams;

    PodcastPorts ports() {
        return {requests,     transfers,     downloads, steps,  messages,
                placeholders, announcements, speech,    streams};
    }
};

}  // namespace vorna::test
