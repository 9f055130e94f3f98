// The studio link's connection slots: tcp_client, the slot allocator, closing, time-out, keep-alive and
// the reader tcp_get with its dispatch by command code.
#include "remote/studiolink/connection_slots.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/net/socket_kit.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/link_host.h"

namespace vorna {

namespace {

// Keeps a table of connections to the studio and moves password-headed frames over them. Outgoing
// data goes into a slot's payload and tcp_client sends it, connecting first if the slot has no
// socket; frames that meet a connect under way queue until tcp_get hears that it has ended.
// Incoming bytes run from tcp_get through the slot's splitter and the password check to the type
// byte, which picks a message box or a handler in commands_. A slot in transfer belongs to its own
// thread, so the reader and the time-out pass it by. Closing a slot also releases whoever watches
// it for an answer.
constexpr std::int32_t kHandedOutSlots = 31;  // 0..30; slot 31 is never handed out

// The flags are a plain integer inside the record, yet transfer threads and the user-interface
// thread both use them, so they are written through an atomic view instead of changing the
// record's layout.
std::atomic_ref<std::int32_t> flags_ref(connection_slot& s) {
    return std::atomic_ref<std::int32_t>(s.state_flags);
}

// Runs body; a run-time error becomes one socket-log line "Error on <name> <error report text>".
template <class F>
bool socket_guarded(int slot, std::string_view name, F&& body) {
    try {
        body();
        return true;
    } catch (...) {
        // The error stops here, so a failing step on one slot can't unwind into a timer or the
        // reader's loop over the other slots.
        write_socket_log(slot, "Error on " + std::string(name) + " " +
                                   error_report_text(error_info_of(std::current_exception()), ""));
        return false;
    }
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

std::string hex_upper(int code) {
    // The cast makes a negative code print as its unsigned bit pattern, at most eight digits for
    // 32 bits; 10060 gives "274C".
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(code));
    return text;
}

// A text of a frame for the log: bytes up to the first zero, trimmed.
std::string log_cut(std::string_view bytes) {
    if (const auto zero = bytes.find('\0'); zero != std::string_view::npos) bytes = bytes.substr(0, zero);
    while (!bytes.empty() && bytes.front() == ' ') bytes.remove_prefix(1);
    while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
    return std::string(bytes);
}

}  // namespace

// ---- LinkCommand ---------------------------------------------------------------------------------

std::size_t LinkCommand::field_count() const {
    // Counts separators plus one, so "5;Studio" has 2 fields and "5;" also has 2, the second one
    // empty. The empty text needs its own case, or it would count as 1.
    if (parameters.empty()) return 0;
    return static_cast<std::size_t>(std::count(parameters.begin(), parameters.end(), ';')) + 1;
}

// Fields count from 1. For "5;Studio" and n = 2 the loop finds the separator at 1, start becomes 2
// and the rest, "Studio", is returned. Field 0 and a field past the end give an empty view, the
// same as a field that is there but empty. The view points into the frame's bytes, so a handler
// must copy what it keeps beyond its call.
std::string_view LinkCommand::field(std::size_t n) const {
    if (n == 0 || parameters.empty()) return {};
    std::size_t start = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto cut = parameters.find(';', start);
        if (cut == std::string_view::npos) return {};
        start = cut + 1;
    }
    const auto end = parameters.find(';', start);
    return parameters.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::optional<std::int32_t> LinkCommand::long_field(std::size_t n) const {
    std::string_view text = field(n);
    // The last field of a frame can carry a closing zero byte; the number ends before it.
    if (const auto zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
    const std::optional<std::int32_t> value = vb_val_long(text);
    // No value means that the number does not fit. The refusal is logged here with at most 40
    // bytes of the field, so a handler only has to stop.
    if (!value) {
        write_socket_log(slot, "Refused command " + std::to_string(code) + ": field " + std::to_string(n) +
                                   " out of range: " + log_cut(text.substr(0, 40)));
    }
    return value;
}

// Splits at the list separator and keeps empty items: two separators give three items even when
// nothing stands between them. Only empty parameters give an empty list.
std::vector<std::string_view> LinkCommand::items() const {
    std::vector<std::string_view> out;
    if (parameters.empty()) return out;
    std::size_t start = 0;
    for (;;) {
        const auto cut = parameters.find(list_separator, start);
        out.push_back(
            parameters.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    return out;
}

// ---- construction ------------------------------------------------------------------------------

ConnectionSlots::ConnectionSlots(SocketKit& kit, std::span<connection_slot, kConnectionSlots> slots,
                                 settings_record& settings, LinkHost& host, LinkOptions options)
    : kit_(kit), slots_(slots), settings_(settings), host_(host), options_(options), paced_(host) {
    epoch_ms_ = app_clock().monotonic_ms();
    // At least 4096 bytes whatever the option says; with a size of 0 read_slot's loop would never
    // run and no slot would be read.
    read_buffer_.resize(std::max<std::size_t>(options_.read_pass_bytes, 4096));
    for (int i = 0; i < kConnectionSlots; ++i) {
        new_receiver(i);
        last_activity_ms_[static_cast<std::size_t>(i)].store(epoch_ms_);
        note_peer(i);
    }
    // The log asks for a slot's peer through this call-back. It reads the copies in peers_ under
    // their mutex, not the slot record, which another thread may be changing. A slot number
    // outside the table, such as the -1 of general lines, leaves both outputs untouched.
    set_socket_peer_lookup([this](int slot, std::string& host_text, int& port) {
        if (slot < 0 || slot >= kConnectionSlots) return;
        std::lock_guard lock(peers_mutex_);
        host_text = peers_[static_cast<std::size_t>(slot)].host;
        port = peers_[static_cast<std::size_t>(slot)].port;
    });
}

ConnectionSlots::~ConnectionSlots() {
    // The lookup holds a pointer to this object, so it goes first; log lines written during the
    // rest of the destruction must not reach it.
    set_socket_peer_lookup({});
    for (Connect& c : connects_) {
        if (c.ticket >= 0) kit_.cancel_connect(c.ticket);
    }
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(workers_mutex_);
        // The list is swapped out and joined without the lock, so that a worker which needs
        // workers_mutex_ before it ends can't block the join.
        workers.swap(workers_);
    }
    for (auto& t : workers) {
        if (t.joinable()) t.join();
    }
}

// Gives the slot a splitter built from the options and drops the old one with its half-received
// bytes. Raising wait_ticket makes a record wait that is still scheduled find a foreign number and
// do nothing.
void ConnectionSlots::new_receiver(int slot) {
    SplitterOptions o;
    o.records = options_.records ? options_.records : &records_from_studio();
    o.accept_a3 = options_.accept_a3;
    o.max_frame = options_.max_frame;
    Receiver& r = receivers_[static_cast<std::size_t>(slot)];
    r.splitter = std::make_unique<FrameSplitter>(o);
    r.wait_ticket.fetch_add(1);
    r.waiting = false;
}

// As new_receiver, but the splitter object stays and only its contents go. Needed at each change
// of socket, or the rest of an old connection would be glued to the first frame of the new one.
void ConnectionSlots::reset_receiver(int slot) {
    Receiver& r = receivers_[static_cast<std::size_t>(slot)];
    r.splitter->reset();
    r.wait_ticket.fetch_add(1);
    r.waiting = false;
}

// Must follow each change of a slot's host or port, since the log sees only this copy.
void ConnectionSlots::note_peer(int slot) {
    const connection_slot& s = this->slot(slot);
    std::lock_guard lock(peers_mutex_);
    peers_[static_cast<std::size_t>(slot)].host = read_field(s.host);
    peers_[static_cast<std::size_t>(slot)].port = s.port;
}

// Brings the whole table to its empty state. It closes no socket and cancels no connect, so it
// must run while no slot is in use.
void ConnectionSlots::init_slots() {
    for (int i = 0; i < kConnectionSlots; ++i) {
        connection_slot& s = slot(i);
        std::memset(&s, 0, sizeof s);
        // Zero counts as an open socket in this code (tests are for below 0), so the cleared
        // record needs -1 in its handles.
        s.socket = -1;
        s.second_handle = -1;
        s.remote_audio_socket = -1;
        std::memcpy(s.frame_terminator, terminator_ampersand.data(), 4);
        new_receiver(i);
        note_peer(i);
        touch(i);
    }
}

// ---- state ----------------------------------------------------------------------------------------

std::int32_t ConnectionSlots::flags(int i) const { return slot_state_flags(slot(i)); }

void ConnectionSlots::set_flags(int i, std::int32_t flags) {
    flags_ref(slot(i)).store(flags, std::memory_order_release);
}

void ConnectionSlots::touch(int i) {
    const std::int64_t now = app_clock().monotonic_ms();
    // This whole-millisecond value is the one idle_seconds measures with; the float in the record
    // is only its copy in seconds since construction, and loses precision as the run gets longer.
    last_activity_ms_[static_cast<std::size_t>(i)].store(now, std::memory_order_relaxed);
    // The record keeps the seconds clock of the link as its value.
    slot(i).last_activity = static_cast<float>(static_cast<double>(now - epoch_ms_) / 1000.0);
}

double ConnectionSlots::idle_seconds(int i) const {
    const std::int64_t last = last_activity_ms_[static_cast<std::size_t>(i)].load(std::memory_order_relaxed);
    return static_cast<double>(app_clock().monotonic_ms() - last) / 1000.0;
}

FrameTerminator ConnectionSlots::terminator(int i) const {
    if (!options_.accept_a3) return FrameTerminator::ampersand;
    return std::string_view(slot(i).frame_terminator, 4) == terminator_a3 ? FrameTerminator::a3
                                                                          : FrameTerminator::ampersand;
}

// Returns a copy taken under the mutex, because tcp_client also runs on transfer threads while the
// user interface may be storing a new password.
std::string ConnectionSlots::stored_password() const {
    std::lock_guard lock(password_mutex_);
    return read_field(settings_.studio_password);
}

// Takes the password in its stored form. Nothing else has to be told: check_frame_password
// compares the stored text at each frame and makes its passwords anew when it differs.
void ConnectionSlots::set_stored_password(std::string_view stored) {
    std::lock_guard lock(password_mutex_);
    write_field(settings_.studio_password, stored);
}

std::string ConnectionSlots::socket_error_text() {
    // Must be read before anything else touches the system, since a later call can replace the
    // last error. Callers therefore build this text before they write to the log.
    const int code = SocketKit::last_error();
    std::string text = SocketKit::error_text(code);
    if (text.size() > 128) text.resize(128);
    if (!text.empty()) return text;
    return "Undefined error 0x" + hex_upper(code);
}

void ConnectionSlots::start_worker(const std::string& name, std::function<void(std::int32_t)> entry,
                                   std::int32_t slot) {
    // The host may run the worker itself; only when it declines does a thread of this object
    // start, which the destructor joins. An entry that never returns would therefore hang the
    // destruction.
    if (host_.start_worker(name, entry, slot)) return;
    std::lock_guard lock(workers_mutex_);
    workers_.emplace_back([name, entry = std::move(entry), slot] { guarded(name, [&] { entry(slot); }); });
}

// ---- the slot table ------------------------------------------------------------------------------

int ConnectionSlots::take_connection_slot() {
    for (int i = 0; i < kHandedOutSlots; ++i) {
        connection_slot& s = slot(i);
        // A slot whose socket a transfer thread still holds on to, or that connects, is not free yet.
        if (!slot_free(i)) continue;
        // The lowest free slot is wiped completely, so nothing of its last user (host, password,
        // payload, flags) shows through. The caller fills in host and port before it calls
        // tcp_client.
        std::memset(&s, 0, sizeof s);
        s.socket = -1;
        s.second_handle = -1;
        s.remote_audio_socket = -1;
        std::memcpy(s.frame_terminator, terminator_ampersand.data(), 4);
        // A watcher left from the slot's last user is dropped without being called; otherwise the
        // new user's answer would wake it.
        answer_watches_[static_cast<std::size_t>(i)] = nullptr;
        touch(i);
        new_receiver(i);
        note_peer(i);
        return i;
    }
    write_socket_log(-1, "<Socket error: No free sockets>");
    return -1;
}

// Clears only the handles, flags and receiver. Host, port, password, payload and terminator stay,
// which take_side_slot relies on. It closes nothing: the handles must already be closed or belong
// to another slot.
void ConnectionSlots::reset_connection_slot(int slot_number) {
    connection_slot& s = slot(slot_number);
    s.socket = -1;
    s.second_handle = -1;
    s.remote_audio_socket = -1;
    s.remote_audio_stream = 0;
    set_flags(slot_number, 0);
    new_receiver(slot_number);
    note_peer(slot_number);
}

// Opens a second way to the same studio: the new slot gets slot 0's host, port and terminator, and
// its first tcp_client makes a connection of its own.
int ConnectionSlots::take_side_slot() {
    const int n = take_connection_slot();
    // Besides -1 this turns down slot 0, which is handed out only when it was free itself, so that
    // there is no connection to model a side slot on.
    if (n < 1) return -1;
    std::memcpy(&slot(n), &slot(0), sizeof(connection_slot));
    // The copy has brought along slot 0's socket and flags. Without this reset both slots would
    // use one socket, and closing the side slot would end the control connection. The touch after
    // it replaces the copied time of last activity.
    reset_connection_slot(n);
    touch(n);
    return n;
}

// Closes a slot in whatever state it is: a connect under way is given up, an open socket is shut,
// and a slot with neither only releases its watcher. Calling it twice does no harm.
void ConnectionSlots::tcp_close(int slot_number) {
    socket_guarded(slot_number, "tcp_close", [&] {
        if (slot_number < 0 || slot_number >= kConnectionSlots) return;
        connection_slot& s = slot(slot_number);
        if (connecting(slot_number)) give_up_connect(slot_number);
        if (s.socket >= 0) {
            const int result = kit_.disconnect(s.socket);
            write_socket_log(slot_number, "Socket Close = " + std::to_string(result));
            if (in_transfer(slot_number)) {
                // The transfer thread owns the slot's fields until it clears the flag; its stream call
                // fails now that the socket is shut.
                s.socket = -1;
            } else {
                set_flags(slot_number, 0);
                s.second_handle = -1;
                std::memset(s.host, 0, sizeof s.host);
                s.port = 0;
                std::memset(s.slot_password, 0, sizeof s.slot_password);
                std::memset(s.payload, 0, sizeof s.payload);
                s.payload_length = 0;
                s.socket = -1;
                note_peer(slot_number);
            }
            // Bytes of an unfinished frame die with the connection, and a record wait still
            // running is made void.
            reset_receiver(slot_number);
            // Slot 0 is the control connection: what is still queued for paced sending has nowhere
            // to go, and the host must learn that the link is down.
            if (slot_number == 0) {
                paced_.clear();
                host_.control_connection_closed();
            }
        }
        // Outside the socket test on purpose: a watcher waiting on a slot whose connect was given
        // up, or that had no socket any more, still hears that no answer will come.
        request_over(slot_number);
        host_.place_transfer_window();
    });
}

// One watcher per slot: a new one replaces the old, which is then never called. It is told that
// the request is over, not whether it succeeded; an error text, a failed connect or write and a
// close all end here.
void ConnectionSlots::watch_answer(int slot_number, std::function<void()> answered) {
    if (slot_number < 0 || slot_number >= kConnectionSlots) return;
    answer_watches_[static_cast<std::size_t>(slot_number)] = std::move(answered);
}

void ConnectionSlots::request_over(int slot_number) {
    if (slot_number < 0 || slot_number >= kConnectionSlots) return;
    // Taken out before it is scheduled, so it runs once, even if the slot is closed right after
    // the answer, and the watcher may set a new watch on the same slot.
    std::function<void()> answered = std::move(answer_watches_[static_cast<std::size_t>(slot_number)]);
    answer_watches_[static_cast<std::size_t>(slot_number)] = nullptr;
    // Later, so that the watcher's next request never runs inside this slot's reading or closing.
    if (answered) host_.after_while(0, alive_, [answered = std::move(answered)] { answered(); });
}

void ConnectionSlots::slot_disconnected(int slot_number) {
    write_socket_log(slot_number, "Socket disconnected");
    tcp_close(slot_number);
}

void ConnectionSlots::tcp_timeout() {
    socket_guarded(-1, "tcp timeout", [&] {
        for (int i = 0; i < kHandedOutSlots; ++i) {
            // A slot that is still connecting has no socket yet and is skipped too; its limit is
            // connect_timeout_ms. A transfer can go long without a frame, so its idle time says
            // nothing.
            if (slot(i).socket < 0 || in_transfer(i)) continue;
            if (idle_seconds(i) >= options_.idle_seconds) {
                write_socket_log(i, "Socket timeout");
                tcp_close(i);
            }
        }
    });
}

void ConnectionSlots::serverkeepalive_Timer() {
    socket_guarded(0, "serverkeepalive_Timer", [&] {
        if (slot(0).socket < 0) return;
        // Replaces whatever payload slot 0 held. Sending also touches the slot, so the keep-alive
        // itself counts as activity and holds off tcp_timeout.
        set_payload(0, keep_alive_payload());
        tcp_client(0);
    });
}

void ConnectionSlots::close_all() {
    // Downwards, so the side connections go before slot 0, whose closing tells the host that the
    // link is down.
    for (int i = kConnectionSlots - 1; i >= 0; --i) tcp_close(i);
}

// ---- writing ----------------------------------------------------------------------------------------

void ConnectionSlots::set_payload(int slot_number, std::string_view payload) {
    connection_slot& s = slot(slot_number);
    // One byte is kept back for the closing zero: a payload as long as the field loses its last
    // byte. The length stored does not count that zero.
    const std::size_t n = std::min(payload.size(), sizeof s.payload - 1);
    std::memcpy(s.payload, payload.data(), n);
    s.payload[n] = 0;  // the composed closing zero byte
    s.payload_length = static_cast<std::int32_t>(n);
}

void ConnectionSlots::set_payload_text(int slot_number, std::string_view text) {
    set_payload(slot_number, text);
}

std::string ConnectionSlots::payload_text(int slot_number) const {
    const connection_slot& s = slot(slot_number);
    // The length comes from the record and could be any number; held between 0 and the field's
    // size, it can't read outside the payload.
    const std::size_t n =
        std::clamp<std::int32_t>(s.payload_length, 0, static_cast<std::int32_t>(sizeof s.payload));
    return std::string(reinterpret_cast<const char*>(s.payload), n);
}

// Sends the slot's payload as one frame, connecting first where needed. Returns the socket once
// written, kWriteAfterConnect when the frame waits for a connect, and -1 on failure. In the first
// and last case done is called before this returns; a waiting frame calls it from finish_connect.
int ConnectionSlots::tcp_client(int slot_number, WriteDone done) {
    int result = -1;
    bool handed_over = false;  // done goes with the frame to the connect
    socket_guarded(slot_number, "tcp client", [&] {
        connection_slot& s = slot(slot_number);
        const std::string host = read_field(s.host);
        // Payload and password are copied now, so a frame that waits for its connect goes out as
        // it was at the call, even if the slot gets another payload meanwhile.
        std::string payload = payload_text(slot_number);
        std::string password = stored_password();
        touch(slot_number);
        // A transfer thread's slot never has a connect of the user-interface thread.
        const bool own_thread = in_transfer(slot_number);
        Connect& c = connects_[static_cast<std::size_t>(slot_number)];
        if (!own_thread && c.ticket >= 0) {  // behind the frames waiting for this connect
            c.writes.push_back({std::move(payload), std::move(password), std::move(done)});
            handed_over = true;
            result = kWriteAfterConnect;
            return;
        }
        if (s.socket < 0) {
            // With no host there is nowhere to connect to: the result stays -1, and neither the
            // flags nor the payload change.
            if (host.empty()) return;
            if (s.frame_terminator[0] == 0) std::memcpy(s.frame_terminator, terminator_ampersand.data(), 4);
            note_peer(slot_number);
            write_socket_log(slot_number, "Socket TCP connecting");
            // The user-interface thread must not block, so it only starts the connect and tcp_get
            // finishes it. A transfer thread may wait and connects in place, for at most
            // connect_timeout_ms. A ticket below 0 means that the connect could not even start,
            // and falls through to the failure below.
            if (!own_thread) {
                const std::intptr_t ticket = kit_.connect_async(host, s.port, options_.connect_timeout_ms);
                if (ticket >= 0) {
                    c.ticket = ticket;
                    c.writes.push_back({std::move(payload), std::move(password), std::move(done)});
                    handed_over = true;
                    result = kWriteAfterConnect;
                    return;
                }
            } else {
                s.socket = kit_.connect(host, s.port, options_.connect_timeout_ms);
                if (s.socket >= 0) {
                    reset_receiver(slot_number);
                    kit_.enable_events(s.socket);
                }
            }
        }
        if (s.socket < 0) {
            connect_failed(slot_number);
            return;
        }
        result = write_frame(slot_number, payload, password);
    });
    // Guarded apart from the sending, so an error in the call-back is logged and can't change the
    // result returned here.
    if (!handed_over && done) socket_guarded(slot_number, "tcp client", [&] { done(result); });
    return result;
}

// Leaves the slot without socket and flags, with the error text as its payload, where a caller
// finds it through payload_text. Host and port stay, so a later tcp_client tries the same studio
// again.
void ConnectionSlots::connect_failed(int slot_number) {
    const std::string text = "Error on InetConnect - " + socket_error_text();
    // The transfer flag has to be read before set_flags clears it a few lines on; afterwards each
    // slot would look like one of the user interface.
    write_socket_log(slot_number, text);
    // A transfer thread's slot (0x80) is watched by nobody; its thread must not touch the watches.
    const bool transfer_thread = in_transfer(slot_number);
    slot(slot_number).socket = -1;
    set_flags(slot_number, 0);
    set_payload_text(slot_number, text);
    if (!transfer_thread) request_over(slot_number);
}

int ConnectionSlots::write_frame(int slot_number, const std::string& payload, const std::string& password) {
    connection_slot& s = slot(slot_number);
    // The frame without its terminator is what the log shows (from its "||||" on).
    std::string frame = build_frame(password, payload, terminator(slot_number));
    const std::string_view unterminated(frame.data(), frame.size() - 4);
    // The password's length is known here: the log starts right behind it, whatever it holds.
    const std::size_t password_length = unterminated.size() - frame_separator.size() - payload.size();
    write_socket_log(slot_number,
                     "InetWrite -> " + std::string(frame_log_text(unterminated, password_length, 80)));
    // A failed write ends the connection at once, since part of the frame may have gone out and
    // the next one would run into it. Host and port stay, so a later tcp_client can connect anew.
    if (kit_.write(s.socket, frame) < 0) {
        const std::string text = "Error on InetWrite -> " + socket_error_text();
        write_socket_log(slot_number, text);
        const bool transfer_thread = in_transfer(slot_number);  // as in connect_failed
        kit_.disconnect(s.socket);
        s.socket = -1;
        s.second_handle = -1;
        set_flags(slot_number, 0);
        set_payload_text(slot_number, text);
        if (!transfer_thread) request_over(slot_number);
        return -1;
    }
    return s.socket;
}

// The kit reported the slot's connect: the frames waiting for it go out in their order, or each hears
// of the failure.
void ConnectionSlots::finish_connect(int slot_number) {
    Connect& c = connects_[static_cast<std::size_t>(slot_number)];
    const int socket = kit_.take_connected(c.ticket);
    // The connect is still under way: ticket and waiting frames stay as they are for the next
    // report.
    if (socket == SocketKit::connect_pending) return;
    // The queue is taken out and the slot stops counting as connecting before anything is sent; a
    // tcp_client from a call-back would otherwise queue behind a connect that is over.
    std::vector<WaitingWrite> writes = std::move(c.writes);
    c = Connect{};
    connection_slot& s = slot(slot_number);
    if (socket >= 0) {
        s.socket = socket;
        reset_receiver(slot_number);
        kit_.enable_events(socket);
    } else {
        connect_failed(slot_number);
    }
    // Every frame goes out before anyone hears of it, so a call-back that writes on the slot writes
    // behind them. A frame after a failed write does not connect again: it fails as the one before it.
    std::vector<int> results;
    // If the second of three frames fails, write_frame sets the socket to -1 and the results are
    // the socket, -1 and -1.
    for (WaitingWrite& w : writes)
        results.push_back(s.socket >= 0 ? write_frame(slot_number, w.payload, w.password) : -1);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (writes[i].done) socket_guarded(slot_number, "tcp client", [&] { writes[i].done(results[i]); });
    }
}

// The waiting frames are thrown away with the connect and their call-backs are not called; whoever
// must hear of the end does so through watch_answer, as tcp_close calls request_over afterwards.
void ConnectionSlots::give_up_connect(int slot_number) {
    Connect& c = connects_[static_cast<std::size_t>(slot_number)];
    kit_.cancel_connect(c.ticket);
    c = Connect{};
    write_socket_log(slot_number, "Socket TCP connecting given up");
    // The slot is free again, as a closed one is.
    connection_slot& s = slot(slot_number);
    set_flags(slot_number, 0);
    std::memset(s.host, 0, sizeof s.host);
    s.port = 0;
    std::memset(s.payload, 0, sizeof s.payload);
    s.payload_length = 0;
    note_peer(slot_number);
}

// ---- reading ----------------------------------------------------------------------------------------

void ConnectionSlots::set_command(std::uint8_t code, CommandHandler handler) {
    // One handler per code; a second call replaces the first. handle_frame runs the stored
    // function in place, so a handler must not replace the entry of its own code while it runs.
    commands_[code] = std::move(handler);
}

bool ConnectionSlots::check_frame_password(std::string_view frame, std::size_t& payload_offset,
                                           int slot_number) {
    // Made again only when the stored password changed (deciphering costs more than the check).
    std::string stored = stored_password();
    // passwords_made_ covers the first call: an empty stored password equals the initial
    // passwords_of_, and without the flag nothing would be made for it.
    if (!passwords_made_ || stored != passwords_of_) {
        passwords_ = frame_passwords(
            stored, [this](std::string_view text) { return decipher_text(text, options_.password_key); });
        passwords_of_ = std::move(stored);
        passwords_made_ = true;
    }
    const FramePasswords& passwords = passwords_;
    const PasswordCheck check = vorna::check_frame_password(frame, passwords);
    if (!check.accepted) return false;
    payload_offset = check.payload_offset;
    // A payload right behind the separator means that no password stood before it. An error or
    // info text of that kind leaves the slot's password as it was; other accepted frames note the
    // stored password in the slot.
    const bool text_frame = check.payload_offset == frame_separator.size() &&
                            (static_cast<unsigned char>(frame[payload_offset]) == CMD_ERROR_TEXT ||
                             static_cast<unsigned char>(frame[payload_offset]) == CMD_INFO_TEXT);
    if (!text_frame) write_field(slot(slot_number).slot_password, passwords.stored);
    return true;
}

// The number says what to look at: a value from kFirstConnectTicket on is one connect, 0 means all
// connects and then all sockets, and anything else is one socket. Must run on the user-interface
// thread, which owns the connects and the shared read buffer.
void ConnectionSlots::tcp_get(std::intptr_t socket) {
    if (socket == 0 || socket >= SocketKit::kFirstConnectTicket) {
        for (int i = 0; i < kConnectionSlots; ++i) {
            if (!connecting(i) || (socket != 0 && connects_[static_cast<std::size_t>(i)].ticket != socket))
                continue;
            // Guarded for each slot, so an error while finishing one connect leaves the others to
            // be finished.
            socket_guarded(i, "tcp client", [&] { finish_connect(i); });
            if (socket != 0) return;
        }
        if (socket != 0) return;
    }
    for (int i = 0; i < kConnectionSlots; ++i) {
        const connection_slot& s = slot(i);
        if (s.socket < 0) continue;
        if (socket != 0 && s.socket != socket) continue;
        // The transfer thread reads this socket itself; bytes taken here would be missing from its
        // stream.
        if (in_transfer(i)) continue;
        read_slot(i);
        if (socket != 0) break;
    }
}

void ConnectionSlots::read_slot(int slot_number) {
    connection_slot& s = slot(slot_number);
    const int socket = s.socket;
    std::size_t total = 0;
    // Stays 1 when no read is tried, which tells "nothing was waiting" apart from the 0 of a
    // closed connection and a negative error.
    int last_result = 1;
    // One pass: what waits now, up to the pass size.
    while (total < read_buffer_.size()) {
        const int waiting = kit_.is_readable(socket, 0);
        if (waiting <= 0) break;
        // Never more than the room left: with 4096 bytes of buffer and 5000 waiting, this pass
        // takes 4096 and the other 904 wait for the next call.
        const int want = static_cast<int>(
            std::min<std::size_t>(static_cast<std::size_t>(waiting), read_buffer_.size() - total));
        const int n = kit_.read(socket, read_buffer_.data() + total, want);
        last_result = n;
        if (n < 1) break;
        total += static_cast<std::size_t>(n);
    }

    // Bytes that did arrive are handled first. If the connection ended right behind them, a later
    // call finds that out, so the studio's last frames are not lost.
    if (total > 0) {
        receive_bytes(slot_number, std::string_view(read_buffer_.data(), total));
        return;
    }
    if (last_result >= 1) return;  // nothing was waiting
    if (slot(slot_number).socket != socket) return;
    if (options_.split_slot31_every_event && slot_number == 31) return;  // the reader never closes it
    if (last_result == 0) {
        slot_disconnected(slot_number);
        return;
    }
    write_socket_log(slot_number, "Error on InetRead - " + socket_error_text());
    tcp_close(slot_number);
}

void ConnectionSlots::receive_bytes(int slot_number, std::string_view bytes) {
    // The log lines of the read's frames (one or more each) go to the files together when it is done.
    const LogBatch log_batch;
    // The frames are taken out first and handled afterwards, so that a handler may close or reuse
    // slots (also this one) while the later frames of the read are handled.
    TakenFrames taken = take_frames();
    FrameSplitter& splitter = *receivers_[static_cast<std::size_t>(slot_number)].splitter;
    const FeedResult fed = splitter.feed(bytes, [&](const Frame& f) { taken.take(f); });
    // With this option slot 31 needs no terminator: whatever a read leaves over counts as a whole
    // frame. It is marked as ampersand so that it can't switch the slot's terminator.
    if (options_.split_slot31_every_event && slot_number == 31 && splitter.pending_bytes() > 0) {
        const std::string rest = splitter.take_pending();
        taken.take(Frame{rest, FrameTerminator::ampersand});
    }
    // A frame handed out by this read means that the record waiting now (if one is) is another one.
    if (!splitter.waiting_for_record() || fed.frames > 0) cancel_record_wait(slot_number);
    if (splitter.waiting_for_record()) arm_record_wait(slot_number);
    // Last use of the slot's state here: a handler may close the slot or have it handed out anew,
    // and new_receiver then destroys the splitter referred to above. Arming the wait earlier also
    // lets such a close cancel it.
    handle_frames(slot_number, taken, fed.dropped_bytes);
    give_back(std::move(taken));
}

ConnectionSlots::TakenFrames ConnectionSlots::take_frames() {
    // The buffers are reused to save allocations, but each read owns its set while it runs, so a
    // handler that leads to another read can't overwrite the frames still to be handled.
    if (spare_frames_.empty()) return {};
    TakenFrames taken = std::move(spare_frames_.back());
    spare_frames_.pop_back();
    return taken;
}

void ConnectionSlots::give_back(TakenFrames taken) {
    taken.bytes.clear();
    taken.frames.clear();
    taken.saw_a3 = false;
    // At most two sets are kept; further ones from nested reads are simply freed.
    if (spare_frames_.size() < 2) spare_frames_.push_back(std::move(taken));
}

void ConnectionSlots::TakenFrames::take(const Frame& f) {
    // Offsets, not views, because bytes may move in memory as it grows. Frames of 10 and 5 bytes
    // are noted as (0, 10) and (10, 5).
    frames.emplace_back(bytes.size(), f.bytes.size());
    bytes += f.bytes;
    if (f.terminator == FrameTerminator::a3) saw_a3 = true;
}

void ConnectionSlots::handle_frames(int slot_number, const TakenFrames& taken, std::size_t dropped_bytes) {
    if (dropped_bytes > 0) {
        write_socket_log(slot_number, "Frame too long, dropped " + std::to_string(dropped_bytes) + " bytes");
    }
    // From now on this slot writes the terminator the studio used.
    if (taken.saw_a3 && options_.accept_a3)
        std::memcpy(slot(slot_number).frame_terminator, terminator_a3.data(), 4);
    std::uint8_t last_type = 0;
    const std::string_view all(taken.bytes);
    for (const auto& [offset, length] : taken.frames) {
        // Each frame has its own guard: one that fails is logged with the last accepted type, and
        // the frames after it are still handled.
        try {
            handle_frame(slot_number, all.substr(offset, length), last_type);
        } catch (...) {
            const ErrorInfo info = error_info_of(std::current_exception());
            write_socket_log(slot_number, "Error on tcp get " + error_report_text(info, "") +
                                              " - lastsub:" + std::to_string(last_type));
        }
    }
}

// The slot's splitter waits for the rest of a raw record: at most record_wait_ms from now (the first
// time it waits for this record; later reads do not push the end back).
void ConnectionSlots::arm_record_wait(int slot_number) {
    Receiver& r = receivers_[static_cast<std::size_t>(slot_number)];
    if (r.waiting) return;
    r.waiting = true;
    // The ticket is the counter's new value. From 7 it becomes 8 and the wait carries 8; a cancel
    // or a reset makes it 9, and the wait for 8 then ends without effect.
    const std::uint64_t ticket = r.wait_ticket.fetch_add(1) + 1;
    // Set only during this call, so that record_wait_over can tell a host that runs the work at
    // once from one that runs it later.
    arming_ = true;
    host_.after_while(options_.record_wait_ms, alive_,
                      [this, slot_number, ticket] { record_wait_over(slot_number, ticket); });
    arming_ = false;
}

void ConnectionSlots::cancel_record_wait(int slot_number) {
    Receiver& r = receivers_[static_cast<std::size_t>(slot_number)];
    if (!r.waiting) return;
    r.waiting = false;
    r.wait_ticket.fetch_add(1);
}

void ConnectionSlots::record_wait_over(int slot_number, std::uint64_t ticket) {
    Receiver& r = receivers_[static_cast<std::size_t>(slot_number)];
    // A host without later work runs it at once: the record then waits for its rest, as it must
    // while no time can pass.
    if (arming_) {
        // The wait counts as not armed, so the next read that still finds the record incomplete
        // arms it again.
        r.waiting = false;
        return;
    }
    if (in_transfer(slot_number) || r.wait_ticket.load() != ticket) return;
    r.waiting = false;
    socket_guarded(slot_number, "tcp get", [&] {
        FrameSplitter& splitter = *r.splitter;
        if (!splitter.waiting_for_record()) return;
        write_socket_log(slot_number, "Record not complete after " + std::to_string(options_.record_wait_ms) +
                                          " ms (" + std::to_string(splitter.pending_bytes()) +
                                          " bytes): taken as it is");
        TakenFrames taken;
        // Hands out the incomplete record with the bytes it has, so that one lost piece can't hold
        // up the slot for good. Bytes behind it may start another record, which gets a full wait
        // of its own.
        const FeedResult fed = splitter.end_short_record([&](const Frame& f) { taken.take(f); });
        if (splitter.waiting_for_record()) arm_record_wait(slot_number);
        handle_frames(slot_number, taken, fed.dropped_bytes);
    });
}

void ConnectionSlots::handle_frame(int slot_number, std::string_view frame, std::uint8_t& last_type) {
    // Also for a frame that is refused below: any frame received shows that the connection lives
    // and restarts the idle time.
    touch(slot_number);
    // The check comes first, so that the log of an accepted frame starts right behind the password
    // it found, whatever that password holds.
    std::size_t offset = 0;
    const bool accepted = check_frame_password(frame, offset, slot_number);
    const std::string_view shown =
        accepted ? frame_log_text(frame, offset - frame_separator.size(), 60) : frame_log_text(frame, 60);
    write_socket_log(slot_number, "InetRead <- " + std::string(shown));
    // A frame with a wrong password is logged and otherwise ignored; the connection stays open and
    // the watcher keeps waiting.
    if (!accepted) return;
    const auto type = static_cast<std::uint8_t>(frame[offset]);
    last_type = type;
    if (type == CMD_ERROR_TEXT || type == CMD_INFO_TEXT) {
        std::string_view text = frame.substr(offset + 1, 4096);
        if (const auto zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
        if (!text.empty()) {
            // 0xF4 is the studio's error, 0xF5 its confirmation, in both programs.
            host_.show_message(trimmed(host_.text(1440)), std::string(text), type == CMD_ERROR_TEXT ? 0 : -1);
        }
        // Error and confirmation both answer the request, even when the text is empty and no
        // message is shown.
        request_over(slot_number);
        return;
    }
    if (type == CMD_COMMAND) {
        LinkCommand command;
        command.slot = slot_number;
        // The payload is type, code, parameters: with the type at 12, the code is at 13 and the
        // parameters start at 14. A frame that ends after the type counts as code 0 with empty
        // parameters.
        command.code = frame.size() > offset + 1 ? static_cast<std::uint8_t>(frame[offset + 1]) : 0;
        command.parameters = frame.size() > offset + 2 ? frame.substr(offset + 2) : std::string_view{};
        const CommandHandler& handler = commands_[command.code];
        // Runs only if a handler is installed and the options allow this code to be received;
        // other commands pass without effect beyond the log line above. The watcher is not
        // released here, unlike for the two text types.
        if (handler && options_.received.test(command.code)) handler(command);
        return;
    }
    write_socket_log(slot_number, "Unknown command=" + log_cut(frame.substr(offset, 80)));
}

}  // namespace vorna
