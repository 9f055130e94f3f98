// A studio-server simulator on 127.0.0.1 for tests and the demo: frames, login, keep-alive, the
// configuration package and file downloads, scripted frames and raw bursts, a record of what came in.
//
// Commands are answered through a handler table by command code; the defaults:
//   233 CMD_LOGIN, 236 CMD_LOGIN_SPOT ... "level;studio name" back with the same code, then a
//                              232 CMD_FILE_AVAILABLE "name;kind" for the first announced file; each
//                              further one once the file before it was served (or refused)
//   0   keep-alive ........... a keep-alive back (can be switched off)
//   225 CMD_CONFIG_PACKAGE, 235 CMD_CONFIG_PACKAGE_SPOT ... "path;length" of a zip of the fixtures
//                              folder, then the zip's bytes after the client's 210 CMD_RECEIVE_FILE
//   226 CMD_FILE_REQUEST ..... "name;kind": "path;length" of that file of the fixtures folder (or of
//                              the media folder), then its bytes after 210; an unknown file gets a
//                              0xF4 text. Kind 20 names a song by its index: the answer is a zip of
//                              that song's announcements (media folder, SongAnnouncement/); kind 17
//                              the side file of a medium's midstream tags ("<base>.txt"): for a
//                              medium of the studio without one, a side file that holds none
//   227 CMD_FILE_OFFER ....... "name;kind;length;16" (the spot program adds ";customer"): the offer
//                              policy answers 204 "send" (the next length bytes of that connection
//                              are the file, kept as an upload; the connection is closed when the
//                              file is whole) or 254 "skip" with the name
//   29  CMD_TAIL_OFFER ....... ";studio name;29;length;first;second;": 204, the tail kept as an upload
//                              under the studio name
//   228 CMD_MEDIA_DELETE ..... "name;kind;flag": passed on to every client as "name;kind"
//   201 CMD_REMOTE_SEARCH .... a search text: the studio's files whose name holds it (see
//                              StudioCatalogue), as "folder;name" items separated by 0xFB, in parts
//                              of at most reply_part_bytes: 201 the first part, 202 the others, 203
//                              the end
//   21  CMD_FOLDER_LIST ...... a studio folder: the folders inside it the same way, 21, 22 and 23
//   237 CMD_ELEMENT .......... an element of the remote search: sent back with the length and cue
//                              points the studio knows for its file and byte 968 set to 17; not
//                              answered when the studio does not have the file
//   32  CMD_RANDOM_FILE ...... ";folder;mode": a file of that studio folder (the media folder's files
//                              under the studio folder, the first by name for mode 1, else one at
//                              random), sent on the asking connection as a 226 answer; a folder
//                              without files closes that connection
//   24  CMD_TAIL_LIST ........ ";customer;slot": the studio paths of that spot's tails (the media
//                              folder's Spots/<spot base>__*), 24 the first part, 25 the others, 26
//                              the end
//   15  CMD_REMOTE_AUDIO ..... with remote audio configured: 16 CMD_REMOTE_AUDIO_PORT with the port of
//                              a listener that serves the file's bytes plain to its first connection
//                              (see RemoteAudioService); unanswered without
//   0xED logout .............. the connection is closed
// A frame whose password does not match is recorded and not answered.
//
// Threading contract: the simulator runs one thread of its own that accepts, reads and runs the
// handlers. Every public member may be called on any thread, also from inside a handler. Sends to one
// client are serialised by that client's lock; the record of received frames has its own lock; no
// lock is held while a handler runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "remote/studiolink/studio_frame.h"
#include "tools/studiosim/remote_audio_service.h"

namespace vorna::studiosim {

struct SimOptions {
    std::string password;  // the password form clients put in their frames (the stored form)
    std::int32_t login_level = 2;
    std::string studio_name = "Studio One";
    std::string fixtures_folder;  // files of the configuration package and of downloads ("" = none)
    // Media of the studio computer ("" = none): served like the fixtures, seen by the search and the
    // folders under the studio folder, never part of the package.
    std::string media_folder;
    FrameTerminator terminator = FrameTerminator::ampersand;  // what new clients get
    bool answer_keep_alive = true;
    std::uint16_t port = 0;  // 0 = any free port
    std::string package_name = "VornaPackage.zip";
    // Files the configuration package holds besides the fixtures (name -> bytes), e.g. a generated
    // VornaStudiocfg.tmp for the demo.
    std::map<std::string, std::string> package_extras;
    // Files the studio sends when they are asked for, besides the fixtures and the media (name ->
    // bytes), e.g. the demo's news list.
    std::map<std::string, std::string> served_files;
    bool keep_uploads = true;  // false: only the size of a received upload is kept (benchmarks)
    // Files announced to a client right after its login reply (name, transfer kind), which the client
    // then asks for: the demo's playlist.
    std::vector<std::pair<std::string, int>> announced_files;
    // The studio's own folder: songs of the archive are in its Songs\ folder, files of the fixtures
    // folder under it as they lie there.
    std::string studio_folder = "C:\\VornaStudio\\";
    // More files of the studio computer for the search and the folders (studio paths).
    std::vector<std::string> studio_files;
    // The most parameter bytes of one search or folder reply frame.
    std::size_t reply_part_bytes = 2000;
    // The studio's remote audio (CMD_REMOTE_AUDIO); without a file the request is not answered.
    RemoteAudioOptions remote_audio;
};

struct ReceivedFrame {
    int client = 0;
    std::uint64_t sequence = 0;  // order of arrival over all clients, from 1
    std::string frame;           // password, "||||" and payload, without the terminator
    FrameTerminator terminator = FrameTerminator::ampersand;
    bool password_ok = false;
    std::uint8_t type = 0;   // the payload's first byte (0 when there is none)
    std::uint8_t code = 0;   // for 0xF8: the code byte (0 when missing)
    std::string parameters;  // the bytes after the code (0xF8) or after the type byte
};

class StudioSim {
public:
    using Handler = std::function<void(StudioSim& sim, const ReceivedFrame& frame)>;
    using Clock = std::chrono::milliseconds;

    explicit StudioSim(SimOptions options = {});
    ~StudioSim();  // stop()
    StudioSim(const StudioSim&) = delete;
    StudioSim& operator=(const StudioSim&) = delete;

    // Listens on 127.0.0.1 and starts the thread. False (with a message on stderr) when it cannot.
    bool start();
    void stop();
    std::uint16_t port() const { return port_; }
    const SimOptions& options() const { return options_; }

    // The handler for a command code (0xF8 frames) replaces the default; an empty one removes it.
    void set_handler(std::uint8_t code, Handler handler);
    // Called for every frame that arrives, before its handler (the demo prints them).
    void set_frame_observer(Handler observer);

    // Clients, numbered from 1 in the order they connected.
    std::optional<int> wait_for_client(std::size_t count = 1, Clock timeout = std::chrono::seconds(5));
    std::vector<int> clients() const;
    bool connected(int client) const;
    void set_terminator(int client, FrameTerminator terminator);
    void disconnect(int client);
    // Waits until the client's connection is gone (it closed or was disconnected).
    bool wait_for_disconnect(int client, Clock timeout = std::chrono::seconds(5));

    // Sending, framed with the simulator's password (none in front of 0xF4/0xF5) and the client's
    // terminator. False when the client is gone or the write failed.
    bool send_payload(int client, std::string_view payload);
    bool send_command(int client, std::uint8_t code, std::string_view parameters = {});
    bool send_text(int client, std::uint8_t type, std::string_view text);  // CMD_ERROR_TEXT / CMD_INFO_TEXT
    // One write of several frames: every payload framed, all sent at once (a burst).
    bool send_burst(int client, const std::vector<std::string>& payloads);
    // Bytes as they are, unframed.
    bool send_raw(int client, std::string_view bytes);

    // What arrived.
    std::vector<ReceivedFrame> frames() const;
    std::string received_bytes(int client) const;  // every byte the client sent, as it came
    // Waits for a frame, newer than after_sequence, that the predicate accepts.
    std::optional<ReceivedFrame> wait_for_frame(const std::function<bool(const ReceivedFrame&)>& accept,
                                                Clock timeout = std::chrono::seconds(5),
                                                std::uint64_t after_sequence = 0);
    std::optional<ReceivedFrame> wait_for_code(std::uint8_t code, Clock timeout = std::chrono::seconds(5),
                                               std::uint64_t after_sequence = 0);

    // Arranges that the client's next 210 CMD_RECEIVE_FILE is answered with these bytes, unframed.
    void offer_stream(int client, std::string bytes);
    // The same with the bytes of a file, sent from the file as they are read.
    void offer_stream_file(int client, std::string path);
    // The configuration package as the simulator sends it (a zip of the fixtures folder).
    std::string package_bytes() const;

    // Offers: the policy says whether the simulator wants the file (default: always "send").
    using OfferPolicy = std::function<bool(const std::string& name, int kind, std::int64_t length)>;
    void set_offer_policy(OfferPolicy policy);
    // The files received for offers that were answered "send", by name, once complete.
    std::optional<std::string> upload(const std::string& name) const;
    std::optional<std::string> wait_for_upload(const std::string& name,
                                               Clock timeout = std::chrono::seconds(5));
    std::int64_t upload_size(const std::string& name) const;  // -1 while none is complete
    void forget_uploads();
    // A delete order to one client: "name;kind".
    bool send_delete_order(int client, std::string_view name, int kind);

    // The remote audio's counters, and other options for the next requests.
    RemoteAudioService& remote_audio() { return *remote_audio_; }

    // A list reply in parts: items joined with 0xFB, at most reply_part_bytes of them a frame (an item
    // longer than that goes alone), first_code for the first part, first_code + 1 for the others,
    // first_code + 2 with no parameters at the end.
    bool send_list_reply(int client, std::uint8_t first_code, const std::vector<std::string>& items);

private:
    struct Client;

    void run();
    void accept_clients();
    void read_client(const std::shared_ptr<Client>& c);
    void feed_client(const std::shared_ptr<Client>& c, std::string_view bytes);
    void handle_frame(const std::shared_ptr<Client>& c, const Frame& f);
    void close_client(const std::shared_ptr<Client>& c);
    std::shared_ptr<Client> find(int client) const;
    bool write_to(const std::shared_ptr<Client>& c, std::string_view bytes);
    bool send_file(const std::shared_ptr<Client>& c, const std::string& path);
    std::string frame_for(const std::shared_ptr<Client>& c, std::string_view payload) const;
    void install_default_handlers();
    // The path of a file that a request names: the fixtures first, then the media.
    std::optional<std::string> file_path(std::string_view name) const;
    // Whether the studio has a medium (on this computer) of the side file's base name.
    bool has_medium_named(std::string_view side_file) const;
    // Serves bytes on the client's connection as the answer to its request (226, then after 210).
    void serve_bytes(int client, const std::string& name, std::string bytes);
    // The answers to a kind-20 request, CMD_RANDOM_FILE and CMD_TAIL_LIST.
    void serve_announcements(int client, std::string_view song_index);
    void serve_random_file(const ReceivedFrame& f);
    void serve_tails(const ReceivedFrame& f);
    // After a file was served (or refused) on a request: the next announced file goes to the client
    // whose login announced this one.
    void announce_next_after(const std::string& name);
    // An offer's answer from the reader's thread: 204 and the next length bytes taken as the upload of
    // that name, or 254 with the name.
    void answer_offer(int client, const std::string& name, std::int64_t length, bool wanted);
    void wake();

    SimOptions options_;
    std::unique_ptr<RemoteAudioService> remote_audio_;
    FramePasswords passwords_;
    std::uint16_t port_ = 0;
    int listen_fd_ = -1;
    int wake_fd_ = -1;
    std::thread thread_;
    bool running_ = false;

    mutable std::mutex mutex_;  // clients_, handlers_, observer_, next_client_
    std::condition_variable clients_changed_;
    std::map<int, std::shared_ptr<Client>> clients_;
    int next_client_ = 1;
    std::map<std::uint8_t, Handler> handlers_;
    Handler observer_;

    OfferPolicy offer_policy_;                      // guarded by mutex_
    std::map<int, std::size_t> next_announcement_;  // guarded by mutex_: login client -> next index
    std::map<std::string, std::string> uploads_;    // guarded by frames_mutex_
    std::map<std::string, std::int64_t> upload_sizes_;

    mutable std::mutex frames_mutex_;
    std::condition_variable frame_arrived_;
    std::vector<ReceivedFrame> frames_;
    std::uint64_t next_sequence_ = 1;
};

}  // namespace vorna::studiosim
