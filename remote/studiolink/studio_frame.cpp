// Studio link frames: building, splitting and the password check.
#include "remote/studiolink/studio_frame.h"

#include <cstring>

#include "remote/records/command_codes.h"

namespace vorna {

namespace {

constexpr unsigned char amp = '&';
constexpr unsigned char a3 = 0xA3;

bool is_text_type(std::string_view payload) {
    if (payload.empty()) return false;
    const auto type = static_cast<unsigned char>(payload.front());
    return type == CMD_ERROR_TEXT || type == CMD_INFO_TEXT;
}

// Compares without stopping at the first difference, so the time taken does not tell how much of a
// password matched.
bool same_bytes(const char* a, const char* b, std::size_t n) {
    unsigned char diff = 0;
    for (std::size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool starts_with_password(std::string_view frame, std::string_view password) {
    if (frame.size() < password.size() + frame_separator.size()) return false;
    return same_bytes(frame.data(), password.data(), password.size()) &&
           frame.substr(password.size(), frame_separator.size()) == frame_separator;
}

RawRecordTable make_table(bool to_studio) {
    RawRecordTable t{};
    t[CMD_SONG_PLAYED] = {play_record_size, false};
    t[CMD_SONG_RECORD] = {song_record_size, false};
    t[CMD_RANDOM_CATEGORY] = {random_category_record_size, false};
    t[CMD_URL_ENTRY] = {url_entry_size, false};
    t[CMD_ELEMENT] = {playout_element_size, false};
    if (to_studio) {
        t[CMD_COVER_REQUEST] = {playout_element_size, false};  // from the studio it is text
        t[CMD_TAG] = {tag_trailer_size, true};
    }
    return t;
}

}  // namespace

std::string_view terminator_bytes(FrameTerminator terminator) {
    return terminator == FrameTerminator::a3 ? terminator_a3 : terminator_ampersand;
}

std::string frame_password_text(std::string_view stored_password) {
    std::string_view p = stored_password.substr(0, frame_password_width);
    if (const auto zero = p.find('\0'); zero != std::string_view::npos) p = p.substr(0, zero);
    while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
    while (!p.empty() && p.back() == ' ') p.remove_suffix(1);
    return std::string(p);
}

std::string command_payload(std::uint8_t code, std::string_view parameters) {
    std::string payload;
    payload.reserve(2 + parameters.size());
    payload.push_back(static_cast<char>(CMD_COMMAND));
    if (code != CMD_KEEP_ALIVE) payload.push_back(static_cast<char>(code));
    payload.append(parameters);
    return payload;
}

std::string record_payload(std::uint8_t code, const void* record, std::size_t size) {
    return command_payload(code, std::string_view(static_cast<const char*>(record), size));
}

std::string keep_alive_payload() { return command_payload(CMD_KEEP_ALIVE); }

void append_frame(std::string& out, std::string_view stored_password, std::string_view payload,
                  FrameTerminator terminator) {
    const std::string password = is_text_type(payload) ? std::string() : frame_password_text(stored_password);
    out.reserve(out.size() + password.size() + 8 + payload.size());
    out.append(password);
    out.append(frame_separator);
    out.append(payload);
    out.append(terminator_bytes(terminator));
}

std::string build_frame(std::string_view stored_password, std::string_view payload,
                        FrameTerminator terminator) {
    std::string frame;
    append_frame(frame, stored_password, payload, terminator);
    return frame;
}

std::string_view frame_log_text(std::string_view frame, std::size_t password_length, std::size_t max_bytes) {
    if (frame.substr(password_length, frame_separator.size()) != frame_separator) return {};
    return frame.substr(password_length, max_bytes);
}

std::string_view frame_log_text(std::string_view frame, std::size_t max_bytes) {
    const std::string_view head = frame.substr(0, frame_password_width + frame_separator.size());
    const auto sep = head.rfind(frame_separator);
    if (sep == std::string_view::npos) return {};
    return frame.substr(sep, max_bytes);
}

FramePasswords frame_passwords(std::string_view stored_password, const PasswordCipher& cipher) {
    FramePasswords p;
    p.stored = frame_password_text(stored_password);
    if (cipher) {
        p.ciphered = cipher(p.stored);
        p.has_ciphered = true;
    }
    return p;
}

PasswordCheck check_frame_password(std::string_view frame, const FramePasswords& passwords) {
    PasswordCheck check;
    const std::size_t sep = frame_separator.size();
    // The server's texts come without a password.
    if (frame.size() > sep && frame.substr(0, sep) == frame_separator) {
        const auto type = static_cast<unsigned char>(frame[sep]);
        if (type == CMD_ERROR_TEXT || type == CMD_INFO_TEXT) {
            check.accepted = true;
            check.payload_offset = sep;
            return check;
        }
    }
    if (starts_with_password(frame, passwords.stored)) {
        check.payload_offset = passwords.stored.size() + sep;
    } else if (passwords.has_ciphered && starts_with_password(frame, passwords.ciphered)) {
        check.payload_offset = passwords.ciphered.size() + sep;
        check.ciphered_form = true;
    } else {
        return check;
    }
    check.accepted = check.payload_offset < frame.size();
    return check;
}

const RawRecordTable& records_from_studio() {
    static const RawRecordTable table = make_table(false);
    return table;
}

const RawRecordTable& records_to_studio() {
    static const RawRecordTable table = make_table(true);
    return table;
}

const RawRecordTable& no_raw_records() {
    static const RawRecordTable table{};
    return table;
}

FrameSplitter::FrameSplitter(SplitterOptions options) : options_(options) {
    if (!options_.records) options_.records = &no_raw_records();
}

void FrameSplitter::reset() {
    buffer_.clear();
    waiting_length_ = 0;
    discarding_ = false;
    give_up_record_ = false;
}

std::string FrameSplitter::take_pending() {
    std::string pending;
    pending.swap(buffer_);
    waiting_length_ = 0;
    discarding_ = false;
    give_up_record_ = false;
    return pending;
}

// First place at or after from, and before limit, where a terminator of an accepted kind starts;
// npos when none.
std::size_t FrameSplitter::find_terminator(std::size_t from, std::size_t limit) const {
    const auto* b = reinterpret_cast<const unsigned char*>(data_.data());
    const std::size_t n = data_.size();
    const bool take_a3 = options_.accept_a3;
    std::size_t i = from;
    while (i + 4 <= n && i < limit) {
        const unsigned char c = b[i + 3];
        if (c != amp && !(take_a3 && c == a3)) {
            i += 4;  // no terminator can cover position i + 3
            continue;
        }
        if (b[i + 2] != c) {
            i += 3;
        } else if (b[i + 1] != c) {
            i += 2;
        } else if (b[i] != c) {
            i += 1;
        } else {
            return i;
        }
    }
    return std::string::npos;
}

bool FrameSplitter::is_terminator_at(std::size_t at, FrameTerminator* kind) const {
    if (at + 4 > data_.size()) return false;
    const std::string_view four = data_.substr(at, 4);
    if (four == terminator_ampersand) {
        *kind = FrameTerminator::ampersand;
        return true;
    }
    if (options_.accept_a3 && four == terminator_a3) {
        *kind = FrameTerminator::a3;
        return true;
    }
    return false;
}

// The frame ends at the terminator found at terminator_at; a longer run of the terminator byte
// leaves its first bytes to the payload.
FrameSplitter::End FrameSplitter::plain_end(std::size_t terminator_at) const {
    End end;
    if (terminator_at == std::string::npos) return end;
    const char c = data_[terminator_at];
    std::size_t q = terminator_at + 4;
    while (q < data_.size() && data_[q] == c) ++q;
    end.scan = Scan::complete;
    end.frame_end = q - 4;
    end.next = q;
    end.terminator = static_cast<unsigned char>(c) == a3 ? FrameTerminator::a3 : FrameTerminator::ampersand;
    return end;
}

FrameSplitter::End FrameSplitter::find_end(std::size_t start) const {
    const std::size_t n = data_.size();
    // The header (password and separator) lies within the password width plus four bytes and before
    // any terminator.
    const std::size_t window_end = std::min(n, start + frame_password_width + frame_separator.size());
    std::size_t early = std::string::npos;  // the first terminator in the window, when looked for
    std::size_t sep = std::string_view::npos;
    // The usual header: the window's first "|" begins "||||", a command follows it and no terminator
    // stands in front of it. Then that is the separator, and no terminator starts before the payload's
    // second byte, so the search for the frame's end may begin at the payload.
    std::size_t q = start;  // the window is at most 20 bytes: a plain loop beats a call of memchr
    while (q < window_end && data_[q] != '|') ++q;
    if (q + frame_separator.size() < n && q + frame_separator.size() <= window_end &&
        data_.substr(q, frame_separator.size()) == frame_separator &&
        static_cast<unsigned char>(data_[q + frame_separator.size()]) == CMD_COMMAND &&
        find_terminator(start, q) == std::string::npos)
        sep = q - start;
    if (sep == std::string_view::npos) {
        early = find_terminator(start, window_end);
        const std::size_t header_limit = early == std::string::npos ? window_end : early;
        // The separator behind the password: the first one there that a command follows, else the
        // first one (a password may hold "||||" itself).
        const std::string_view header = data_.substr(start, header_limit - start);
        sep = header.find(frame_separator);
        for (auto at = sep; at != std::string_view::npos; at = header.find(frame_separator, at + 1)) {
            const std::size_t type_at = start + at + frame_separator.size();
            if (type_at < n && static_cast<unsigned char>(data_[type_at]) == CMD_COMMAND) {
                sep = at;
                break;
            }
        }
    }
    if (sep == std::string_view::npos) {  // no header: ends like text
        return plain_end(early != std::string::npos ? early : find_terminator(start));
    }
    const std::size_t payload = start + sep + frame_separator.size();
    // Any terminator found so far lies after the separator.
    auto first_after_payload = [&] { return early != std::string::npos ? early : find_terminator(payload); };
    if (early == payload) return plain_end(early);  // empty payload
    if (payload + 2 > n) return End{};              // type or code byte still to come
    if (static_cast<unsigned char>(data_[payload]) != CMD_COMMAND) return plain_end(first_after_payload());

    const RawRecordRule rule = (*options_.records)[static_cast<unsigned char>(data_[payload + 1])];
    if (rule.length == 0) return plain_end(first_after_payload());
    const std::size_t record = payload + 2;
    FrameTerminator kind{};
    if (!rule.after_text_field) {
        const std::size_t e = record + rule.length;
        if (give_up_record_ && start == 0) return plain_end(first_after_payload());  // waited long enough
        if (e + 4 > n) {  // the record is still arriving
            End wait;
            wait.whole_length = e + 4 - start;
            return wait;
        }
        if (is_terminator_at(e, &kind)) return End{Scan::complete, e, e + 4, kind};
        return plain_end(first_after_payload());  // a record of another length: ends like text
    }
    // Text field, ";", record: the first terminator that has the record and a ";" in front of it.
    for (std::size_t from = record + rule.length + 1;;) {
        const std::size_t t = find_terminator(from);
        if (t == std::string::npos) return End{};
        if (data_[t - rule.length - 1] == ';') {
            is_terminator_at(t, &kind);
            return End{Scan::complete, t, t + 4, kind};
        }
        from = t + 1;
    }
}

FeedResult FrameSplitter::feed(std::string_view bytes, const FrameHandler& on_frame) {
    FeedResult result;
    // An unfinished frame from earlier reads is completed from a slice of the new bytes (the next
    // slice is at least one whole frame long); whole frames after it are cut straight from the
    // caller's bytes.
    std::size_t slice = 2048;  // enough for the longest record frame
    while (!buffer_.empty() && !bytes.empty()) {
        const std::size_t old = buffer_.size();
        std::size_t take = std::min(bytes.size(), slice);
        if (waiting_length_ > old) take = std::min(take, waiting_length_ - old);  // a record: just its rest
        slice = options_.max_frame + 8;
        buffer_.append(bytes.substr(0, take));
        data_ = buffer_;
        const std::size_t used = cut(result, on_frame);
        if (used >= old) {  // the waiting bytes are used up: go on in the caller's bytes
            bytes.remove_prefix(used - old);
            buffer_.clear();
            break;
        }
        bytes.remove_prefix(take);
        buffer_.erase(0, used);
    }
    if (!bytes.empty()) {
        data_ = bytes;
        const std::size_t used = cut(result, on_frame);
        buffer_.assign(bytes.substr(used));
    }
    data_ = {};
    return result;
}

FeedResult FrameSplitter::end_short_record(const FrameHandler& on_frame) {
    FeedResult result;
    if (!waiting_for_record()) return result;
    // The record ends at its first terminator: now, or with the read that brings one.
    give_up_record_ = true;
    data_ = buffer_;
    const std::size_t used = cut(result, on_frame);
    buffer_.erase(0, used);
    data_ = {};
    return result;
}

// Hands out the frames that data_ completes; returns how many of its bytes are used up.
std::size_t FrameSplitter::cut(FeedResult& result, const FrameHandler& on_frame) {
    const std::size_t used = cut_frames(result, on_frame);
    if (used > 0) give_up_record_ = false;  // the frame it was meant for is out (or dropped)
    return used;
}

std::size_t FrameSplitter::cut_frames(FeedResult& result, const FrameHandler& on_frame) {
    std::size_t s = 0;
    waiting_length_ = 0;
    for (;;) {
        const std::size_t n = data_.size();
        if (discarding_) {
            const std::size_t t = find_terminator(s);
            if (t == std::string::npos) {
                const std::size_t keep = std::min<std::size_t>(3, n - s);  // may begin a terminator
                result.dropped_bytes += n - s - keep;
                return n - keep;
            }
            const End end = plain_end(t);
            result.dropped_bytes += end.next - s;
            s = end.next;
            discarding_ = false;
            continue;
        }
        if (s >= n) return s;
        const End end = find_end(s);
        if (end.scan == Scan::need_more) {
            if (n - s > options_.max_frame + 3) {  // over-long: drop it and skip to the next terminator
                result.dropped_bytes += n - s - 3;
                s = n - 3;
                discarding_ = true;
                continue;
            }
            waiting_length_ = end.whole_length;
            return s;
        }
        if (end.terminator == FrameTerminator::a3) peer_used_a3_ = true;
        if (end.frame_end > s) {  // two terminators in a row carry nothing
            ++result.frames;
            if (on_frame) on_frame(Frame{data_.substr(s, end.frame_end - s), end.terminator});
        }
        s = end.next;
    }
}

}  // namespace vorna
