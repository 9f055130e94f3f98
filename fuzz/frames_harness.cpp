// Fuzzing the frame splitter, the password check and the field readers of a command: the bytes of one
// connection, cut into reads where the first byte says, as the studio's (and, with its bit 7, the
// spot program's) reader meets them.
#include <string>
#include <vector>

#include "fuzz/harnesses.h"
#include "remote/studiolink/connection_slots.h"
#include "remote/studiolink/studio_frame.h"

namespace vorna::fuzz {

void frames(Input input) {
    if (input.empty()) return;
    const std::uint8_t mode = input[0];
    const std::string_view bytes = text_of(input.subspan(1));
    SplitterOptions options;
    options.accept_a3 = (mode & 0x80) == 0;
    options.records = (mode & 0x40) ? &records_to_studio() : &records_from_studio();
    options.max_frame = (mode & 0x20) ? 1200 : 8192;
    FrameSplitter splitter(options);
    const FramePasswords passwords =
        frame_passwords("pw", [](std::string_view t) { return std::string(t) + "x"; });
    const auto take = [&](const Frame& f) {
        const PasswordCheck check = check_frame_password(f.bytes, passwords);
        (void)frame_log_text(f.bytes, 60);
        if (!check.accepted) return;
        (void)frame_log_text(f.bytes, check.payload_offset - frame_separator.size(), 60);
        LinkCommand c;
        c.code = f.bytes.size() > check.payload_offset + 1
                     ? static_cast<std::uint8_t>(f.bytes[check.payload_offset + 1])
                     : 0;
        c.parameters = f.bytes.size() > check.payload_offset + 2 ? f.bytes.substr(check.payload_offset + 2)
                                                                 : std::string_view{};
        for (std::size_t n = 0; n <= c.field_count() + 1 && n < 8; ++n) {
            (void)c.field(n);
            (void)c.long_field(n);
        }
        (void)c.items();
    };
    // Reads of (mode & 7) + 1 even parts; a short record is given up on after every read but the last
    // when bit 3 says so, as the reader's wait does.
    const std::size_t reads = (mode & 7u) + 1;
    const std::size_t part = bytes.size() / reads + 1;
    for (std::size_t at = 0; at < bytes.size(); at += part) {
        splitter.feed(bytes.substr(at, part), take);
        if ((mode & 8) && splitter.waiting_for_record()) splitter.end_short_record(take);
    }
    if (splitter.pending_bytes() > 0) (void)splitter.take_pending();
}

}  // namespace vorna::fuzz
