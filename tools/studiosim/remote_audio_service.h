// The simulator's remote audio: CMD_REMOTE_AUDIO (15) is answered with CMD_REMOTE_AUDIO_PORT (16) and
// the port of a listener of its own, on which the first connection gets the bytes of a file, plain
// and unframed, after which the connection is closed (the studio ending its live audio).
//
// Threading contract: each request runs on a thread of its own (a delayed answer keeps no other
// client waiting); stop() wakes and joins them all. The counters may be read on any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vorna::studiosim {

struct RemoteAudioOptions {
    std::string file;            // the audio served; "" = the simulator has no remote audio (15 unanswered)
    int port_delay_ms = 0;       // wait before the port answer
    std::size_t byte_limit = 0;  // at most this many bytes, then the connection closes (0 = the whole file)
    int bytes_per_second = 0;    // pace the bytes (0 = as fast as the client takes them)
    int hold_open_ms = 0;        // after the bytes, keep the connection open (silent) this long
};

class RemoteAudioService {
public:
    // send_port(client, digits) sends the port answer to the client that asked.
    using SendPort = std::function<bool(int client, std::string_view digits)>;
    RemoteAudioService(RemoteAudioOptions options, SendPort send_port);
    ~RemoteAudioService();  // stop()
    RemoteAudioService(const RemoteAudioService&) = delete;
    RemoteAudioService& operator=(const RemoteAudioService&) = delete;

    void set_options(RemoteAudioOptions options);
    // A client asked for the remote audio (CMD_REMOTE_AUDIO).
    void request(int client);
    // Ends every request (their connections close); resume() takes requests again.
    void stop();
    void resume();

    int requests() const { return requests_.load(); }
    int connections() const { return connections_.load(); }         // data connections accepted
    std::int64_t bytes_sent() const { return bytes_sent_.load(); }  // over all of them
    int closed() const { return closed_.load(); }                   // data connections the service ended

private:
    void serve(int client, RemoteAudioOptions options);
    // Sleeps ms unless stopped; false when stopped.
    bool pause(int ms);

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    RemoteAudioOptions options_;
    SendPort send_port_;
    std::list<std::thread> threads_;
    std::atomic<int> requests_{0}, connections_{0}, closed_{0};
    std::atomic<std::int64_t> bytes_sent_{0};
};

}  // namespace vorna::studiosim
