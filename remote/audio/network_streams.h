// The network streams of the audio engine: internet streams opened on a worker of their own
// (open_url_stream_thread; the stream's metadata is read once when it opens, WM_APP_STREAM_META,
// and again at each change through its syncs), and the studio's remote audio (open_remote_audio): the request
// on the studio link, the studio's port, a plain TCP connection to that port whose bytes the kit decodes
// through the stream's own file procedures, and the watchdog that closes the connection when the
// stream is gone (BASSGetRemoteAudio).
//
// Remote audio, step by step:
//  1. "vornas://host:port" gives host and port; no port above 0: nothing is sent, the answer is 0.
//  2. The studio link sends CMD_REMOTE_AUDIO on a free slot and waits for CMD_REMOTE_AUDIO_PORT
//     (port_wait_ms, 5000): no slot, a failed send or no port give the message of text 363.
//  3. A worker connects to host and that port (5 s; a refused connection answers 0 without a
//     message), waits until more than 4095 bytes are readable (data_wait_ms, 5000; less, or a
//     closed connection, is text 327), and creates the decoding stream on the connection with an end
//     sync that frees it.
//  4. The stream's read procedure waits for bytes up to 5 s per call (in steps of 100 ms, so that a
//     freed stream lets go at once); nothing in that time, or the studio closing the connection,
//     ends the stream. When the kit releases the stream, the watchdog disconnects the socket and logs
//     "Disconnected from host:port" to the socket log.
//
// Threading contract: open_url_stream, open_remote_audio and the answers run on the user-interface
// thread; the connecting and the stream creation run on the object's workers, which touch only the
// kit, the engine's thread-safe members (message, set_stream_meta_syncs, the kit configuration) and
// their own connection. The read procedure and the watchdog run on the kit's threads and touch only
// their connection. The destructor asks the workers to give up and waits for them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "platform/audio/audio_types.h"
#include "remote/audio/stream_opening.h"
#include "remote/audio/ui_thread_queue.h"
#include "remote/records/catalogue_records.h"

namespace vorna {

class RemoteAudio;
class SocketKit;
class StudioRemoteAudio;

class NetworkStreams final : public StreamOpening {
public:
    // url_table: the stream URL entries whose empty names the remote audio fills. answers: where the
    // workers' answers run; nullptr: queued to the application's event loop.
    NetworkStreams(RemoteAudio& core, std::span<url_entry> url_table, UiThreadQueue* answers = nullptr);
    ~NetworkStreams() override;
    NetworkStreams(const NetworkStreams&) = delete;
    NetworkStreams& operator=(const NetworkStreams&) = delete;

    void open_url_stream(const std::string& url, std::int32_t url_index, Opened done) override;
    void open_remote_audio(const std::string& url, const std::string& password, std::int32_t url_index,
                           Opened done) override;

    // The studio link's remote-audio request (the link is made after the engine); nullptr, as
    // before it is set: there is no studio link and the remote audio is refused with a log line.
    void set_studio_link(StudioRemoteAudio* link) { studio_link_ = link; }
    // The program ends: the workers give up their waits and are waited for; no answer runs any more.
    void cancel();
    // The time limits of the remote audio's port answer and first data, in milliseconds (5000).
    void set_port_wait_ms(int ms) { port_wait_ms_ = ms; }
    void set_data_wait_ms(int ms) { data_wait_ms_ = ms; }

    // wait_remote_audio_data: -1 when more than 4095 bytes became readable on the socket within
    // wait_ms, else 0 (fewer, the connection closed, or cancelled).
    static int wait_remote_audio_data(SocketKit& kit, int socket, int wait_ms,
                                      const std::atomic<bool>& cancel);

    struct Connection;

private:
    // Runs work on a worker of this object (finished ones are joined first).
    void start_worker(std::function<void()> work);
    // Hands a worker's result to the user-interface thread, while this object lives; a stream nobody
    // takes any more is freed.
    void answer(Opened done, audio::Handle stream);
    void connect_remote_audio(std::string url, std::string host, std::int32_t slot, std::int32_t audio_port,
                              Opened done);

    RemoteAudio& core_;
    std::span<url_entry> url_table_;
    UiThreadQueue* answers_;
    StudioRemoteAudio* studio_link_ = nullptr;
    std::shared_ptr<SocketKit> sockets_;
    int port_wait_ms_ = 5000;
    int data_wait_ms_ = 5000;
    std::shared_ptr<std::atomic<bool>> alive_;  // false once the object is going: no answer runs
    std::atomic<bool> cancel_{false};           // the workers give up their waits

    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex workers_mutex_;
    std::list<Worker> workers_;
};

}  // namespace vorna
