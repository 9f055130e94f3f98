// The studio link's 32 connection slots: connecting and writing frames (tcp_client), handing out and
// closing slots, the idle time-out and keep-alive, and the one reader of the link (tcp_get), which
// cuts what arrives into frames, checks their password and dispatches each command by its code.
//
// One ConnectionSlots serves one program: the main program and the spot program differ only in their
// LinkOptions (the spot program knows no 0xA3 terminator, shows the studio's two texts the other way
// round, receives one raw record and dispatches only its own codes) and in the command handlers they
// install (remote/studiolink/link_profile.h holds both programs' data).
//
// Reading. The sockets kit posts WM_APP_SOCKET_EVENT when a slot's socket is readable or closed; the
// message hub calls tcp_get with the socket. A read pass takes what waits (up to read_pass_bytes) and
// feeds the slot's FrameSplitter, which hands out every complete frame at once and keeps only the
// unfinished tail. So a burst larger than any buffer loses nothing, a raw record that holds "&&&&" or
// 0xA3 bytes stays whole, and only a single frame longer than max_frame without a terminator is
// dropped (and logged). The reader never sleeps on the user-interface thread: a large reply is read
// in further passes as the kit reports the rest. A raw record that has not reached its length waits
// for the rest at most record_wait_ms (a later work of the host, never a sleep): then it is taken as
// it is, which its handler refuses as short, and the frames behind it are handled in order.
//
// Dispatch. Each accepted frame is handled in order: the options' error text type (0xF4 in the main
// program) is shown as an error, the other text type as a confirmation, 0xF8 commands go to the
// handler installed for their code (codes without one, or that the options do not receive, are
// ignored), anything else is logged as "Unknown command=". A handler that fails is logged
// "Error on tcp get ... - lastsub:<type>" and the frames after it are still handled.
//
// Connecting. A tcp_client on a slot that is not connected starts the connect on the sockets kit's
// own thread and returns at once; the frame (and any frame written on the slot meanwhile, in order)
// goes out when the kit reports the connect (WM_APP_SOCKET_EVENT with the connect's ticket, which the
// hub hands to tcp_get like any socket event), and a failed or timed-out connect reports then what it
// reported before. While its connect runs a slot is not free, has no socket and no idle time-out. A
// transfer thread that owns its slot still connects it synchronously, on its own thread.
//
// Socket log. Every line goes to write_socket_log with the slot number; the slot's host and port come
// from a copy that this object keeps under a lock, so transfer threads can log too. The password is
// never logged: frame texts in the log start at their "||||".
//
// Threading contract: the slot table and the receive state belong to the user-interface thread. The
// one exception is a slot flagged 0x80 (in transfer): the transfer thread that owns it may call
// tcp_client, touch and the transfer-field setters for that slot only; the reader, tcp_timeout and the
// free-slot search leave such a slot alone, and tcp_close only shuts its socket down, leaving the slot's
// fields to the thread until it clears the flag. The flags word is read and written atomically.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/text/text_cipher.h"
#include "remote/records/connection_slot.h"
#include "remote/records/settings_records.h"
#include "remote/studiolink/paced_sends.h"
#include "remote/studiolink/studio_frame.h"

namespace vorna {

class SocketKit;
class LinkHost;

struct LinkOptions {
    bool accept_a3 = true;  // false: only "&&&&" ends and terminates frames (spot)
    // The spot program's slot 31: unended data are a frame too, and the reader never closes it.
    bool split_slot31_every_event = false;
    CipherKey password_key = kDefaultTextCipherKey;
    int connect_timeout_ms = 15000;
    double idle_seconds = 65.0;
    std::size_t read_pass_bytes = 65536;  // bytes one read pass takes before it hands over
    std::size_t max_frame = 8192;         // the longest frame waiting for its terminator
    // How long a raw record that has not reached its length waits for the rest before it is taken
    // as it is (see Reading).
    int record_wait_ms = 300;
    // The raw records the studio sends, by code (nullptr: records_from_studio()).
    const RawRecordTable* records = nullptr;
    // The command codes the reader dispatches; a frame with any other code is ignored.
    std::bitset<256> received = std::bitset<256>().set();
};

// One 0xF8 command as it arrived.
struct LinkCommand {
    int slot = 0;
    std::uint8_t code = 0;
    std::string_view parameters;  // the bytes after the code byte

    // Text fields split at ";", numbered from 1 (field(1) is the first); no fields when the
    // parameters are empty.
    std::size_t field_count() const;
    std::string_view field(std::size_t n) const;  // "" past the last field
    // Field n as a whole number: cut at a zero byte, read as Val does and rounded as a Long is.
    // nullopt when it does not fit 32 bits: the field is invalid, and the caller refuses the command
    // ("Refused command <code>: field <n> out of range: <text>" is in the socket log by then).
    std::optional<std::int32_t> long_field(std::size_t n) const;
    // Items split at the list separator 0xFB (one item when there is none; none when empty).
    std::vector<std::string_view> items() const;
};

using CommandHandler = std::function<void(const LinkCommand& command)>;

class ConnectionSlots {
public:
    ConnectionSlots(SocketKit& kit, std::span<connection_slot, kConnectionSlots> slots,
                    settings_record& settings, LinkHost& host, LinkOptions options = {});
    ~ConnectionSlots();  // waits for the workers it started itself
    ConnectionSlots(const ConnectionSlots&) = delete;
    ConnectionSlots& operator=(const ConnectionSlots&) = delete;

    // ---- the slot table (user-interface thread) -------------------------------------------------

    // Every slot free (socket and remote-audio socket -1), as start-up creates the table.
    void init_slots();
    // The first free slot among 0..30, cleared for use; -1 (and "<Socket error: No free sockets>")
    // when none is free.
    int take_connection_slot();
    // Marks a copied slot as not connected (socket -1, remote-audio socket -1, stream 0, flags 0).
    void reset_connection_slot(int slot);
    // A side request's slot: take one numbered 1 or more, copy slot 0 into it and reset it. -1 when
    // none is usable (no free slot, or only slot 0 is free).
    int take_side_slot();
    // Closes the slot's socket and frees the slot; slot 0 returns the main window to its
    // not-connected state and drops the paced sends still waiting. A connect under way is given up.
    void tcp_close(int slot);
    // The peer closed the connection: "Socket disconnected", then tcp_close.
    void slot_disconnected(int slot);
    // Closes every slot 0..30 idle for 65 s or more that no transfer thread owns (once a second).
    void tcp_timeout();
    // Every 55 s: the keep-alive on slot 0 while it is connected.
    void serverkeepalive_Timer();
    // Closes every slot (program end).
    void close_all();
    // answered runs once, later on this thread, when the studio answers the request on the slot with a
    // text (0xF4 or 0xF5) or the slot's connection ends (closed by either side or the idle time-out, or
    // its connect or write failed): whoever waits for that request learns that nothing more comes. A
    // slot taken for a new request drops the watch of its last one.
    void watch_answer(int slot, std::function<void()> answered);

    // ---- writing ----------------------------------------------------------------------------------

    // The payload the next tcp_client writes (at most 4096 bytes; the composed closing zero byte is
    // not part of it).
    void set_payload(int slot, std::string_view payload);
    // The slot's payload as text: after a failed tcp_client, the error text.
    std::string payload_text(int slot) const;
    // What a tcp_client reports once its frame went out or could not: the socket (3 or more), or -1
    // (nothing sent; the slot's payload holds the error text).
    using WriteDone = std::function<void(int result)>;
    // tcp_client's answer while the slot connects first: the frame goes out once it is connected.
    static constexpr int kWriteAfterConnect = 0;
    // Writes the slot's payload as one frame, connecting the slot first when needed (at most 15 s, on
    // the sockets kit's thread: see Connecting). Returns the socket (3 or more) when it was written, -1
    // when nothing was sent (the payload holds the error text), or kWriteAfterConnect while the slot
    // connects. done, when given, gets the outcome exactly once: at once, or when the connect has ended
    // (not at all when the slot is closed before). User-interface thread, or the transfer thread that
    // owns the slot (which connects synchronously).
    int tcp_client(int slot, WriteDone done = {});
    // Whether the slot's connect is under way.
    bool connecting(int i) const { return connects_[static_cast<std::size_t>(i)].ticket >= 0; }
    // Free for a new request: no socket, no connect under way, no transfer thread.
    bool slot_free(int i) const { return slot(i).socket == -1 && !connecting(i) && !in_transfer(i); }
    // The sends that keep a pause behind them (records, plays, tags, delete requests, offers).
    PacedSends& paced() { return paced_; }

    // ---- reading (user-interface thread) ---------------------------------------------------------

    // Reads the slot whose socket this is (0: every slot) and dispatches what came.
    void tcp_get(std::intptr_t socket);
    // What a read of the slot brought: cut into frames and dispatched, as tcp_get does with the bytes
    // it read (also the way the readers are fuzzed).
    void receive_bytes(int slot, std::string_view bytes);
    // The handler for a command code (an empty one removes it).
    void set_command(std::uint8_t code, CommandHandler handler);
    // The password check of one frame: accepted frames give the place of their payload's type byte.
    bool check_frame_password(std::string_view frame, std::size_t& payload_offset, int slot);

    // ---- state ------------------------------------------------------------------------------------

    connection_slot& slot(int i) { return slots_[static_cast<std::size_t>(i)]; }
    const connection_slot& slot(int i) const { return slots_[static_cast<std::size_t>(i)]; }
    bool connected(int i) const { return slot(i).socket >= 0; }
    // State flags, atomically (any thread).
    std::int32_t flags(int i) const;
    void set_flags(int i, std::int32_t flags);
    bool in_transfer(int i) const { return (flags(i) & slot_flag::in_transfer) != 0; }
    // Last activity := now (any thread, for a slot it owns).
    void touch(int i);
    // Seconds since the slot's last activity on the monotonic clock.
    double idle_seconds(int i) const;
    FrameTerminator terminator(int i) const;

    // The connection password as stored (enciphered) in the settings; set through here so that the
    // transfer threads read it safely.
    std::string stored_password() const;
    void set_stored_password(std::string_view stored);

    // The text of the sockets kit's last error on this thread ("Undefined error 0x<code>" when it
    // has none).
    static std::string socket_error_text();

    // Starts a worker (through the host, else on a thread of this object).
    void start_worker(const std::string& name, std::function<void(std::int32_t)> entry, std::int32_t slot);

    SocketKit& kit() { return kit_; }
    LinkHost& host() { return host_; }
    settings_record& settings() { return settings_; }
    const LinkOptions& options() const { return options_; }

private:
    struct Receiver {
        std::unique_ptr<FrameSplitter> splitter;
        // The wait for the rest of a record: each arming and each reset of the splitter takes a new
        // ticket, so a wait that ends finds out whether it still stands.
        std::atomic<std::uint64_t> wait_ticket{0};
        bool waiting = false;
    };
    struct PeerText {
        std::string host;
        int port = 0;
    };

    // A frame waiting for its slot's connect: the payload and password as tcp_client found them.
    struct WaitingWrite {
        std::string payload;
        std::string password;
        WriteDone done;
    };
    struct Connect {
        std::intptr_t ticket = -1;  // the sockets kit's connect, -1 when none runs
        std::vector<WaitingWrite> writes;
    };

    void finish_connect(int slot);
    void give_up_connect(int slot);
    void connect_failed(int slot);
    int write_frame(int slot, const std::string& payload, const std::string& password);
    void note_peer(int slot);
    void new_receiver(int slot);
    void reset_receiver(int slot);
    void read_slot(int slot);
    void arm_record_wait(int slot);
    void cancel_record_wait(int slot);
    void record_wait_over(int slot, std::uint64_t ticket);
    // The frames a read handed out, copied one after another into one text.
    struct TakenFrames {
        std::string bytes;
        std::vector<std::pair<std::size_t, std::size_t>> frames;  // offset and length in bytes
        bool saw_a3 = false;
        void take(const Frame& f);
    };
    void handle_frames(int slot, const TakenFrames& taken, std::size_t dropped_bytes);
    // A TakenFrames with the room of earlier reads, empty; given back when its frames are handled (a
    // handler that reads again takes another).
    TakenFrames take_frames();
    void give_back(TakenFrames taken);
    std::vector<TakenFrames> spare_frames_;
    void handle_frame(int slot, std::string_view frame, std::uint8_t& last_type);
    void set_payload_text(int slot, std::string_view text);
    // The slot's request is answered or over: its watch runs.
    void request_over(int slot);

    SocketKit& kit_;
    std::span<connection_slot, kConnectionSlots> slots_;
    settings_record& settings_;
    LinkHost& host_;
    LinkOptions options_;

    std::array<Receiver, kConnectionSlots> receivers_;
    std::array<Connect, kConnectionSlots> connects_;
    PacedSends paced_;
    std::array<std::atomic<std::int64_t>, kConnectionSlots> last_activity_ms_{};
    std::array<CommandHandler, 256> commands_;
    std::array<std::function<void()>, kConnectionSlots> answer_watches_;
    std::vector<char> read_buffer_;
    std::int64_t epoch_ms_ = 0;

    mutable std::mutex peers_mutex_;
    std::array<PeerText, kConnectionSlots> peers_;
    mutable std::mutex password_mutex_;
    // The passwords a frame may start with, made of the stored password `passwords_of_` (the
    // user-interface thread's, as the reading is).
    std::string passwords_of_;
    FramePasswords passwords_;
    bool passwords_made_ = false;

    std::mutex workers_mutex_;
    std::vector<std::thread> workers_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the host's later work runs while it lives
    bool arming_ = false;  // inside the host's after(): a host that runs it at once has no later
};

}  // namespace vorna
