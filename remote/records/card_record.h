// The 1832-byte logical audio card record (table of 47, kept raw in the devices file) and the 24-byte
// user data the audio engine keeps on a channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "remote/records/element_record.h"

namespace vorna {

#pragma pack(push, 1)

struct card_record {
    std::int32_t card_device_code;  // +0 -2 none, -1 webcast, 0 master mix, 1..500 device + 1
    char card_device_name[128];     // +4 device text as the device combo showed it
    std::uint8_t reserved_132[512];
    char card_device_id[128];          // +644 device name as the device information reports it
    std::uint32_t card_channel_pairs;  // +772 bits 1..4 channel pairs; bit 30 forced channel map
    std::int32_t card_buffer_choice;   // +776 0 Default, 1 Low, 2 Normal, 3 High
    // +780 default properties of the event code with the card's number; its volume (+784) is
    // card_volume and its log title (+801) is card_label.
    ::vorna::element_properties default_properties;
    std::uint32_t mixerhandle;         // +876
    std::uint32_t mixerhandlemono;     // +880
    std::uint32_t card_handle_3;       // +884
    std::uint32_t card_handle_4;       // +888
    std::int32_t card_channel_count;   // +892
    std::int32_t card_amplification;   // +896 0..10
    std::int32_t dsp_priority_marker;  // +900 -50: recording DSP at priority -50
    float event_value_904;             // +904 15.0 on card 25
    std::uint8_t reserved_908[176];
    std::int32_t device_change_mark;  // +1084 0 when the operator chooses another device
    std::uint8_t reserved_1088[592];
    float ext_fade_out;  // +1680 cards 1..4: fade-out of the EXT output events
    std::uint8_t reserved_1684[148];

    float card_volume() const { return default_properties.volume; }
    void set_card_volume(float v) { default_properties.volume = v; }
};

struct channel_user_data {
    std::int32_t player;      // video player instance of a video's audio channel
    std::int32_t card;        // card the channel was attached to; 44 = audio of a video player
    std::int32_t source;      // device code of a recording source; slot of a remote-audio stream
    std::int32_t pairs;       // low byte of the recording card's channel pairs
    std::int32_t fade_state;  // 0 none, 1 settled, 2 fading to a level, 3 fading out before removal
    std::int32_t video_word;  // used by the video player
};

#pragma pack(pop)

static_assert(sizeof(card_record) == 1832);
static_assert(offsetof(card_record, card_device_name) == 4 && offsetof(card_record, card_device_id) == 644 &&
              offsetof(card_record, card_channel_pairs) == 772 &&
              offsetof(card_record, card_buffer_choice) == 776);
static_assert(offsetof(card_record, default_properties) == 780);
static_assert(offsetof(card_record, default_properties) + offsetof(element_properties, volume) == 784);
static_assert(offsetof(card_record, default_properties) + offsetof(element_properties, flags) == 788);
static_assert(offsetof(card_record, default_properties) + offsetof(element_properties, log_title) == 801);
static_assert(offsetof(card_record, mixerhandle) == 876 && offsetof(card_record, mixerhandlemono) == 880 &&
              offsetof(card_record, card_handle_3) == 884 && offsetof(card_record, card_handle_4) == 888 &&
              offsetof(card_record, card_channel_count) == 892 &&
              offsetof(card_record, card_amplification) == 896 &&
              offsetof(card_record, dsp_priority_marker) == 900 &&
              offsetof(card_record, event_value_904) == 904);
static_assert(offsetof(card_record, device_change_mark) == 1084 &&
              offsetof(card_record, ext_fade_out) == 1680);
static_assert(std::is_trivially_copyable_v<card_record>);
static_assert(sizeof(channel_user_data) == 24);

// Roles of the card indices.
namespace card_index {
inline constexpr int CARDWEBCAST = 0;
inline constexpr int recorder_input = 8;
inline constexpr int CARDMASTER = 10;
inline constexpr int prelisten_output = 11;
inline constexpr int podcast_render = 16;
inline constexpr int video_output = 22;
inline constexpr int video_audio_mark = 44;
inline constexpr int count = 47;
}  // namespace card_index

}  // namespace vorna
