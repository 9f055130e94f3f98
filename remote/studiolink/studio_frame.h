// Studio link frames: building them, cutting the incoming byte stream into them, the password check.
//
// A frame is the password (empty in front of the server's 0xF4/0xF5 texts), "||||", the payload and a
// terminator, "&&&&" or four 0xA3 bytes. The payload is 0xF8 + a command code + ";"-separated text
// or one raw record, 0xED (logout), or 0xF4/0xF5 + a text.
//
// How the splitter tells a frame's end:
//  - A raw record travels whole, zero bytes and any "&&&&" or 0xA3 bytes inside it included; its length
//    is fixed by its command code (RawRecordTable). A frame that carries one ends right after the
//    record, so terminator bytes inside a record never cut it. When the bytes at that place are not a
//    terminator (a record of another length), the frame ends at the first terminator, as text does.
//  - Any other frame ends at the first terminator. When the terminator byte runs on for more than four
//    bytes ("tom &&&&&"), the terminator is the last four of the run, so a text that ends with "&" (or
//    a "£" before 0xA3 terminators) keeps it, unless a read ends inside that run. A password therefore
//    never starts with a terminator byte.
//  - A password may hold "||||": the separator is the first one within the password's width that a
//    command (0xF8) follows, else the first one.
//  - Frames split across reads wait in the splitter until their end arrives; several frames in one
//    read come out one by one, in order.
//  - A frame that grows past max_frame bytes without an end is dropped, and the splitter skips to the
//    next terminator; the frames after it come through.
//  - A record frame waits for its whole length only as long as its reader lets it: the reader calls
//    end_short_record() when the rest has not come within its bounded wait, and the record then ends
//    at its first terminator, as a record of another length does, with the frames behind it handed
//    out in order. (A peer that sends a short record and then waits for an answer would otherwise
//    stall the connection.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vorna {

inline constexpr std::string_view frame_separator{"||||", 4};
inline constexpr std::string_view terminator_ampersand{"&&&&", 4};
inline constexpr std::string_view terminator_a3{"\xA3\xA3\xA3\xA3", 4};

enum class FrameTerminator : std::uint8_t { ampersand, a3 };

std::string_view terminator_bytes(FrameTerminator terminator);

// The settings field that holds the password is 16 bytes wide.
inline constexpr std::size_t frame_password_width = 16;

// The password as it travels: the stored form cut at its first zero byte, at most 16 bytes, blanks
// trimmed at both ends.
std::string frame_password_text(std::string_view stored_password);

// A command payload: 0xF8, the code, then the parameters (text or a raw record) as given. The closing
// zero byte of the composed payload is never part of it. The keep-alive (code 0) is the single byte 0xF8.
std::string command_payload(std::uint8_t code, std::string_view parameters = {});
std::string record_payload(std::uint8_t code, const void* record, std::size_t size);
std::string keep_alive_payload();

// The whole frame: password (left out when the payload starts with 0xF4 or 0xF5), "||||", payload,
// terminator.
std::string build_frame(std::string_view stored_password, std::string_view payload,
                        FrameTerminator terminator);
void append_frame(std::string& out, std::string_view stored_password, std::string_view payload,
                  FrameTerminator terminator);

// The part of a frame that may be logged: from the "||||" behind its password on, at most max_bytes;
// the password in front is always left out, also when it holds "||||" itself.
// - password_length: the length of the password in front, as the writer (or the password check of
//   an accepted frame) knows it; empty when no separator stands at that place.
// - without it (a frame the check refused, whose password is unknown): from the last "||||" that
//   begins within the password width, so that no byte of a password can show; empty when the frame
//   has no separator there.
std::string_view frame_log_text(std::string_view frame, std::size_t password_length, std::size_t max_bytes);
std::string_view frame_log_text(std::string_view frame, std::size_t max_bytes);

// The forms of the password a frame may carry: the stored form, and the stored form passed through
// the keyed text cipher (when one is given).
using PasswordCipher = std::function<std::string(std::string_view)>;
struct FramePasswords {
    std::string stored;
    std::string ciphered;
    bool has_ciphered = false;
};
FramePasswords frame_passwords(std::string_view stored_password, const PasswordCipher& cipher = {});

struct PasswordCheck {
    bool accepted = false;
    bool ciphered_form = false;      // the frame carried the ciphered form
    std::size_t payload_offset = 0;  // index of the payload's first byte (the type byte) in the frame
};

// Accepts a frame that starts with one of the password forms followed by "||||", or with "||||"
// followed by 0xF4 or 0xF5 (the server's texts carry no password). A frame without a payload byte is
// rejected. Safe to call on any bytes.
PasswordCheck check_frame_password(std::string_view frame, const FramePasswords& passwords);

// Raw records by command code: the record's length, and whether a text field and ";" stand in front
// of it (the tag command: file name ";" tag trailer).
struct RawRecordRule {
    std::uint16_t length = 0;  // 0 = the code carries text
    bool after_text_field = false;
};
using RawRecordTable = std::array<RawRecordRule, 256>;

const RawRecordTable& records_from_studio();  // what the programs receive
const RawRecordTable& records_to_studio();    // what the programs send
const RawRecordTable& no_raw_records();

struct SplitterOptions {
    const RawRecordTable* records = &records_from_studio();
    bool accept_a3 = true;         // false: only "&&&&" ends a frame (the spot program)
    std::size_t max_frame = 8192;  // longest frame, terminator not counted
};

struct Frame {
    std::string_view bytes;  // password, "||||" and payload; valid during the callback only
    FrameTerminator terminator = FrameTerminator::ampersand;
};

struct FeedResult {
    std::size_t frames = 0;         // frames handed out by this call
    std::size_t dropped_bytes = 0;  // bytes of over-long frames thrown away by this call
};

// Cuts the bytes of one connection into frames as they arrive. Not thread-safe: one connection's
// reader owns it.
class FrameSplitter {
public:
    using FrameHandler = std::function<void(const Frame&)>;

    explicit FrameSplitter(SplitterOptions options = {});

    // Adds bytes as they were read and hands every frame completed by them to on_frame, in order
    // (on_frame must not call back into this splitter).
    FeedResult feed(std::string_view bytes, const FrameHandler& on_frame);

    // Bytes of an unfinished frame waiting for the rest.
    std::size_t pending_bytes() const { return buffer_.size(); }
    // True while the waiting frame is a raw record that has not reached its length yet.
    bool waiting_for_record() const { return waiting_length_ > 0 && !buffer_.empty() && !give_up_record_; }
    // Gives up waiting for the rest of that record: it ends at its first terminator, and every frame
    // complete behind it is handed to on_frame, in order. While no terminator has come yet, the record
    // ends at the first one a later feed brings.
    FeedResult end_short_record(const FrameHandler& on_frame);
    // Drops what waits (the connection closed or was handed out again). The terminator memory stays.
    void reset();
    // Hands over what waits, as it is, and forgets it (a connection whose unended data count as a
    // frame on every read).
    std::string take_pending();
    // True once a frame ended with four 0xA3 bytes.
    bool peer_used_a3() const { return peer_used_a3_; }

private:
    enum class Scan { complete, need_more };
    struct End {
        Scan scan = Scan::need_more;
        std::size_t frame_end = 0;
        std::size_t next = 0;
        FrameTerminator terminator = FrameTerminator::ampersand;
        std::size_t whole_length = 0;  // need_more: the frame's length with its terminator, when known
    };

    std::size_t find_terminator(std::size_t from, std::size_t limit = std::string::npos) const;
    bool is_terminator_at(std::size_t at, FrameTerminator* kind) const;
    End plain_end(std::size_t terminator_at) const;
    End find_end(std::size_t start) const;
    std::size_t cut(FeedResult& result, const FrameHandler& on_frame);
    std::size_t cut_frames(FeedResult& result, const FrameHandler& on_frame);

    SplitterOptions options_;
    std::string buffer_;              // an unfinished frame, waiting for the rest
    std::string_view data_;           // what feed() is cutting: the caller's bytes or buffer_
    std::size_t waiting_length_ = 0;  // length of the waiting frame when it is known (a record)
    bool discarding_ = false;
    bool peer_used_a3_ = false;
    bool give_up_record_ = false;  // end_short_record: the record at the start of buffer_ ends like text
};

}  // namespace vorna
