// The 4944-byte record of one studio-link connection (table of 32, slot 0 the control connection).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace vorna {

#pragma pack(push, 1)

struct connection_slot {
    std::int32_t socket;                // +0 -1 when the slot is free
    std::int32_t second_handle;         // +4 (the spot program sets it to -1 with the socket)
    char host[128];                     // +8
    std::int32_t port;                  // +136
    std::uint8_t payload[4096];         // +140 next message; also the text of a failed send
    std::int32_t state_flags;           // +4236 0x10 logged in, 0x80 owned by a transfer thread
    float last_activity;                // +4240 seconds clock of the last write, read or progress
    std::int32_t seconds_remaining;     // +4244 of a running transfer
    std::int32_t payload_length;        // +4248 bytes of payload to write
    std::int32_t remote_audio_stream;   // +4252
    std::int32_t remote_audio_bitrate;  // +4256 valid with state flag 0x2
    std::int32_t remote_audio_buffer;   // +4260 buffer percentage, valid with state flag 0x2
    std::int32_t remote_audio_socket;   // +4264 -1 when none
    char transfer_folder[128];          // +4268
    char transfer_file_name[128];       // +4396
    std::int32_t transfer_length;       // +4524
    std::int32_t transfer_kind;         // +4528
    std::uint8_t reserved_4532[240];
    char slot_password[16];    // +4772 text-cipher form accepted on this slot
    char frame_terminator[4];  // +4788 "&&&&" or four 0xA3
    std::uint8_t reserved_4792[132];
    std::int32_t remote_audio_port;  // +4924
    std::int32_t bytes_transferred;  // +4928
    std::uint8_t reserved_4932[12];
};

#pragma pack(pop)

static_assert(sizeof(connection_slot) == 4944);
static_assert(offsetof(connection_slot, host) == 8 && offsetof(connection_slot, port) == 136 &&
              offsetof(connection_slot, payload) == 140 && offsetof(connection_slot, state_flags) == 4236 &&
              offsetof(connection_slot, remote_audio_stream) == 4252 &&
              offsetof(connection_slot, remote_audio_bitrate) == 4256 &&
              offsetof(connection_slot, remote_audio_buffer) == 4260 &&
              offsetof(connection_slot, remote_audio_socket) == 4264 &&
              offsetof(connection_slot, slot_password) == 4772 &&
              offsetof(connection_slot, remote_audio_port) == 4924);
static_assert(std::is_trivially_copyable_v<connection_slot>);

// A slot's state flags, which a transfer thread changes while the window reads them: read as the
// link writes them, atomically (any thread).
inline std::int32_t slot_state_flags(const connection_slot& s) {
    return std::atomic_ref<std::int32_t>(const_cast<std::int32_t&>(s.state_flags))
        .load(std::memory_order_acquire);
}

namespace slot_flag {
inline constexpr std::int32_t remote_audio_info = 0x2;
inline constexpr std::int32_t logged_in = 0x10;
inline constexpr std::int32_t in_transfer = 0x80;
}  // namespace slot_flag

inline constexpr int kConnectionSlots = 32;

}  // namespace vorna
