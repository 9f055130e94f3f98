// Internet streams and the studio's remote audio as decoding streams of the audio kit.
#include "remote/audio/network_streams.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <climits>
#include <utility>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/net/socket_kit.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/audio_texts.h"
#include "remote/records/window_messages.h"
#include "remote/settings/message_window.h"
#include "remote/studiolink/studio_remote_audio.h"

namespace vorna {

using audio::AudioKit;
using audio::Handle;
using steady = std::chrono::steady_clock;

namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr int kReadWaitMs = 5000;  // a read that gets nothing in this time ends the stream
constexpr int kReadStepMs = 100;   // each readability test: a freed stream lets go within it
// The opening wait must see more than this many bytes waiting: 4095 is not enough, 4096 is.
constexpr int kFirstDataBytes = 4095;
constexpr std::size_t kUrlShown = 128;

// Whole milliseconds on the steady clock, so a change of the system time neither shortens nor
// stretches a wait.
std::int64_t elapsed_ms(steady::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - since).count();
}

}  // namespace

// The data connection of one remote-audio stream: its socket, read by the stream's file procedure on
// the kit's reader thread, and closed by the watchdog when the kit lets the stream go.
struct NetworkStreams::Connection {
    // The shared pointer keeps the socket kit in being for as long as a stream's procedures still
    // hold this connection.
    std::shared_ptr<SocketKit> kit;
    // Stays -1 until connect has given a socket.
    int socket = -1;
    std::int32_t slot = -1;
    std::string host;
    std::int32_t port = 0;
    std::atomic<bool> stopping{false};  // the stream is being freed: a read gives up
    std::atomic<bool> closed{false};

    std::string peer() const { return host + ":" + std::to_string(port); }

    // remote_audio_file_read: the bytes that arrive within 5 s of the call; 0 ends the stream.
    std::uint32_t remote_audio_file_read(void* buffer, std::uint32_t length) {
        // The time limit counts from this call, not from the last data, so each read gets its own
        // 5 seconds. The last test may begin at 4999 ms and run for a further step of 100 ms.
        const auto started = steady::now();
        while (!stopping.load() && elapsed_ms(started) <= kReadWaitMs - 1) {
            const int waiting = kit->is_readable(socket, kReadStepMs);
            if (waiting < 0) return 0;
            if (waiting == 0) continue;
            // The length is unsigned and the socket read takes an int, so it is capped at INT_MAX.
            // The read may return fewer bytes than asked for: what has arrived is handed on at
            // once instead of waiting for a full buffer.
            const int n =
                kit->read(socket, buffer, static_cast<int>(std::min<std::uint32_t>(length, INT_MAX)));
            if (n > 0) return static_cast<std::uint32_t>(n);
            if (n == 0) return 0;  // the studio closed the connection
        }
        // Reached when the time is up or stopping was set. Both look like the end of the data to
        // the kit.
        return 0;
    }

    // BASSGetRemoteAudio: the kit has let the stream go (its end, the playout freeing it, the end of
    // the program): the connection is closed and the disconnection logged. Runs once.
    void BASSGetRemoteAudio() {
        // The exchange sets the flag and tests it in one step, so of two calls at the same moment
        // only one disconnects and logs.
        if (closed.exchange(true)) return;
        // This runs as a callback of the kit, so a failed disconnect is caught and logged here
        // instead of being thrown into the kit's code.
        try {
            kit->disconnect(socket);
            write_socket_log(slot, "Disconnected from " + peer());
        } catch (...) {
            write_socket_log(slot, "Error on BASSGetRemoteAudio: " +
                                       error_report_text(error_info_of(std::current_exception()), "") +
                                       " - " + peer());
        }
    }
};

namespace {

// The application's event loop as the queue of the workers' answers.
class ApplicationQueue final : public UiThreadQueue {
public:
    // The work is queued even when the caller is already on the application's thread, so it never
    // runs inside the call. Without an application object it is dropped.
    void run_later(std::function<void()> work) override {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    }
};

UiThreadQueue& application_queue() {
    // Built at first use and kept until the program ends, so the pointer the constructor takes
    // stays valid for the life of any NetworkStreams.
    static ApplicationQueue queue;  // keeps no state
    return queue;
}

}  // namespace

// A null answers selects the application's event loop. The span refers to the caller's own
// entries, so a name written by open_remote_audio appears in the caller's table, which must
// outlive this object.
NetworkStreams::NetworkStreams(RemoteAudio& core, std::span<url_entry> url_table, UiThreadQueue* answers)
    : core_(core),
      url_table_(url_table),
      answers_(answers ? answers : &application_queue()),
      sockets_(std::make_shared<SocketKit>()),
      alive_(std::make_shared<std::atomic<bool>>(true)) {}

NetworkStreams::~NetworkStreams() { cancel(); }

// Ends all background work and returns when the last worker has finished. A worker still
// connecting can hold this up for the connect timeout. A second call, such as the destructor's
// after an explicit one, finds an empty list and returns at once.
void NetworkStreams::cancel() {
    // Cleared before the joins, so answers already queued, or queued by workers while they finish,
    // do nothing when they run.
    alive_->store(false);
    cancel_.store(true);
    std::list<Worker> workers;
    {
        // The list is taken out under the lock but joined outside it, so a start_worker call on
        // another thread is not held up by a slow worker.
        std::lock_guard lock(workers_mutex_);
        workers.swap(workers_);
    }
    for (Worker& w : workers) w.thread.join();
}

void NetworkStreams::start_worker(std::function<void()> work) {
    std::lock_guard lock(workers_mutex_);
    // Tested under the lock. cancel() sets the flag before it takes the same lock, so a new worker
    // is either in the list that cancel() joins or is not started. Work refused here gives no
    // answer.
    if (cancel_.load()) return;
    // Each start first clears away finished workers, which keeps the list from growing with every
    // stream opened. Setting done is a thread's last step, so this join hardly waits.
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back({std::thread([work = std::move(work), done] {
                            work();
                            done->store(true);
                        }),
                        done});
}

// Hands a worker's result to the queue's thread; stream 0 means the opening failed. The shared
// alive flag is copied into the queued work because this object may be destroyed before that work
// runs.
void NetworkStreams::answer(Opened done, Handle stream) {
    AudioKit& kit = core_.kit();
    answers_->run_later([alive = alive_, done = std::move(done), stream, &kit] {
        if (!alive->load()) return;  // the engine and its kit are gone with this object's owner
        if (done) {
            guarded("open_stream answer", [&] { done(stream); });
        } else if (stream) {
            // With no callback nobody would take over the handle, so the stream is freed here.
            kit.channel_free(stream);
        }
    });
}

void NetworkStreams::open_url_stream(const std::string& url, std::int32_t url_index, Opened done) {
    start_worker([this, url, url_index, done = std::move(done)]() mutable {
        Handle stream = 0;
        guarded("open_url_stream_thread", [&] {
            AudioKit& kit = core_.kit();
            // In BASS the current device is a per-thread choice, so the worker sets it for itself.
            // Device 0 is the one without sound, enough for a stream that is only decoded.
            kit.set_device(0);
            core_.set_bass_url_config();
            stream = kit.stream_create_url(url, audio::stream_decode | audio::stream_float);
            if (stream == 0) {
                // Read before any other call to the kit, which could replace the error code.
                const int code = AudioKit::last_error();
                core_.message(
                    core_.ui_text(363),
                    core_.ui_text(326) + "\r\n" + url.substr(0, kUrlShown) + "\r\n" + bass_error_text(code),
                    kMessageError);
                return;
            }
            core_.set_stream_meta_syncs(stream, url_index);
            // What the stream told when it opened (its server's headers, the first title) is read
            // once now; the syncs bring the changes.
            post_message(WM_APP_STREAM_META, static_cast<std::intptr_t>(stream), url_index);
        });
        // Stands outside the guarded step, so the early return above still reaches it and the
        // caller gets an answer with 0.
        answer(std::move(done), stream);
    });
}

// Asks the studio for an audio port; the actual connection follows in connect_remote_audio once
// the port is known. A url without a usable port, or a missing studio link, is answered with 0
// before this call returns.
void NetworkStreams::open_remote_audio(const std::string& url, const std::string& password,
                                       std::int32_t url_index, Opened done) {
    Handle none = 0;
    bool asked = false;
    guarded("open_remote_audio", [&] {
        std::string host;
        std::int32_t port = 0;
        split_host_port(url, host, port);
        if (port <= 0) return;
        StudioRemoteAudio* link = studio_link_;
        if (!link) {
            write_debug_log("Audio engine: open_remote_audio without the studio link - " +
                            url.substr(0, kUrlShown));
            return;
        }
        // From here on the request's callback holds done and gives the answer, so the fallback at
        // the end must not run.
        asked = true;
        link->request_remote_audio(
            host, port, password, port_wait_ms_,
            [this, url, url_index, done = std::move(done),
             alive = alive_](const RemoteAudioAnswer& a) mutable {
                // Tested before any member is touched, because the callback holds a plain this.
                if (!alive->load()) return;
                using Outcome = RemoteAudioAnswer::Outcome;
                if (a.outcome == Outcome::no_slot) {
                    if (done) done(0);
                    return;
                }
                if (a.outcome == Outcome::send_failed) {
                    core_.message(core_.ui_text(363),
                                  core_.ui_text(326) + "\r\n" + url.substr(0, kUrlShown) + "\r\n" + a.failure,
                                  kMessageError);
                    if (done) done(0);
                    return;
                }
                // A negative index or one past the table, such as 10 for 10 entries, means no
                // entry to name. Only an empty name is filled, so an existing one is kept, and
                // this happens even if no port came back.
                if (url_index >= 0 && static_cast<std::size_t>(url_index) < url_table_.size()) {
                    url_entry& entry = url_table_[static_cast<std::size_t>(url_index)];
                    if (read_field(entry.name).empty())
                        write_field(entry.name, a.host + ":" + std::to_string(a.port));
                }
                if (a.outcome != Outcome::port) {
                    core_.message(core_.ui_text(363), core_.ui_text(327), kMessageError);
                    if (done) done(0);
                    return;
                }
                connect_remote_audio(url, a.host, a.slot, a.audio_port, std::move(done));
            });
    });
    if (!asked && done) done(none);
}

void NetworkStreams::connect_remote_audio(std::string url, std::string host, std::int32_t slot,
                                          std::int32_t audio_port, Opened done) {
    // Connecting and waiting for data both block, so they run on a worker. The strings are moved
    // in because it outlives this call.
    start_worker([this, url = std::move(url), host = std::move(host), slot, audio_port,
                  done = std::move(done)]() mutable {
        Handle stream = 0;
        auto c = std::make_shared<Connection>();
        c->kit = sockets_;
        c->slot = slot;
        c->host = host;
        c->port = audio_port;
        guarded("open_remote_audio", [&] {
            write_socket_log(slot, "Connecting to " + c->peer());
            c->socket = sockets_->connect(host, audio_port, kConnectTimeoutMs);
            if (c->socket < 0) {
                // A refused connection ends the opening without a message to the operator.
                write_socket_log(slot, "Error on InetConnect - " +
                                           SocketKit::error_text(SocketKit::last_error()) + " - " +
                                           c->peer());
                return;
            }
            write_socket_log(slot, "Connected to " + c->peer());
            // The bytes are only counted here, not read, so the kit still finds the beginning of
            // the audio when it opens the stream.
            if (wait_remote_audio_data(*sockets_, c->socket, data_wait_ms_, cancel_) != -1) {
                c->closed = true;
                sockets_->disconnect(c->socket);
                write_socket_log(slot, "No data from " + c->peer());
                core_.message(core_.ui_text(363), core_.ui_text(327), kMessageError);
                return;
            }
            AudioKit& kit = core_.kit();
            kit.set_device(0);
            core_.set_bass_remote_audio_config();
            audio::FileProcs procs;
            // The procedures and the free sync share ownership of the connection, so it lasts
            // until the kit drops the last of them.
            procs.close = [c] { c->BASSGetRemoteAudio(); };
            procs.length = [] { return std::uint64_t{0}; };
            procs.read = [c](void* buffer, std::uint32_t length) {
                return c->remote_audio_file_read(buffer, length);
            };
            stream =
                kit.stream_create_file_user(std::move(procs), audio::stream_decode | audio::stream_float);
            if (stream == 0) {
                core_.message(core_.ui_text(363), bass_error_text(AudioKit::last_error()), kMessageError);
                return;
            }
            kit.channel_set_sync(stream, audio::sync_end | audio::sync_onetime, 0,
                                 core_.free_stream_sync_proc(), stream);
            // Raising stopping when the stream is freed lets a read that is waiting for data give
            // up at its next test, within about 100 ms.
            kit.channel_set_sync(
                stream, audio::sync_free | audio::sync_mixtime, 0,
                [c](audio::SyncHandle, Handle, std::uint32_t, std::uintptr_t) { c->stopping = true; }, 0);
            // Read, changed and written back, so the other fields of the stream's user data keep
            // their values.
            channel_user_data u = core_.get_channel_user_data(stream);
            u.source = slot;
            core_.set_channel_user_data(stream, u);
        });
        answer(std::move(done), stream);
    });
}

// Returns -1 once enough data is waiting, and 0 on timeout, cancellation, socket error or a closed
// connection. A wait_ms of 0 returns 0 without a test.
int NetworkStreams::wait_remote_audio_data(SocketKit& kit, int socket, int wait_ms,
                                           const std::atomic<bool>& cancel) {
    const auto started = steady::now();
    while (!cancel.load() && elapsed_ms(started) < wait_ms) {
        const int waiting = kit.is_readable(socket, std::min<int>(kReadStepMs, wait_ms));
        // Tested before peer_closed, so a studio that sent 4096 bytes and then closed still counts
        // as having delivered.
        if (waiting > kFirstDataBytes) return -1;
        if (waiting < 0 || kit.peer_closed(socket)) return 0;
        // Some bytes are there already, so the next test would not wait: give the studio a moment.
        if (waiting > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

}  // namespace vorna
