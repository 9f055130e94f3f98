// The 972-byte playout element and its three groups (properties, validity rule, cue points): one byte
// layout in the element lists, in playlist, minilist and group files, in customer and break records
// and on the wire. Bytes the program does not interpret are named padding, so a record is always
// copied whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vorna {

// An element list (the player, edit and live lists, the clipboard): slots 0..513, places 1..512.
inline constexpr std::size_t kListSlots = 514;

#pragma pack(push, 1)

// When an item may air: hours, weekdays, day and week parity, holidays, months, first and last day.
struct validity_rule {
    std::int32_t hour_mask;   // bit h: hour h (0..23) allowed
    std::int16_t day_flags;   // bits 0..6 Sunday..Saturday; 7/8 not odd/even days; 9/10 not odd/even
                              // weeks; 11 not on holidays; 12 only on holidays
    std::int16_t month_mask;  // bit m-1: month m allowed
    std::int32_t first_day;   // day number; 0 or less: no lower bound
    std::int32_t last_day;    // day number; 0 or less: no upper bound
};

// Eight f32 seconds.
struct cue_points {
    float start;
    float intro;
    float ref_in;
    float ref_out;
    float outro;
    float end;
    float fade_out;  // relative to End
    float original_length;
};

// Playback properties of an element (also the default properties of an audio card).
struct element_properties {
    std::uint8_t repeat;                  // +0  non-zero: loop
    std::uint8_t play_mode;               // +1  0..8 (play_mode:: constants)
    std::uint8_t reserved_2[2];           // +2  never written by the program
    float volume;                         // +4  1.0 = unchanged
    std::uint32_t flags;                  // +8  property_flag:: bits
    std::uint16_t input_bits;             // +12
    std::uint16_t start_signal_bits;      // +14
    std::uint16_t end_signal_bits;        // +16
    std::uint8_t timer_mode;              // +18 0..3
    std::uint8_t start_mode;              // +19 cue point where playing starts (cue_point:: values)
    std::uint8_t stop_mode;               // +20 cue point where playing stops; 5 = End
    char log_title[32];                   // +21
    char log_comment[22];                 // +53
    std::uint8_t start_index;             // +75
    std::uint8_t end_index;               // +76
    char start_command[4];                // +77
    char end_command[4];                  // +81
    std::uint8_t video_x;                 // +85
    std::uint8_t video_y;                 // +86
    std::uint8_t video_shrink;            // +87
    std::uint8_t title_overlay_position;  // +88
    std::uint8_t video_position;          // +89
    std::uint8_t velleman_start_bits;     // +90
    std::uint8_t velleman_end_bits;       // +91
    std::uint8_t live_mode;               // +92 (in break items of the spot program: placement position)
    std::uint8_t reserved_93;             // +93 never written by the program
    std::uint8_t metadata_display;        // +94 0 studio setting, 1 yes, 2 no
    std::uint8_t transition_style;        // +95 0 studio default, 1..4
};

// One playlist, spot or break item.
struct playout_element {
    std::uint8_t kind;  // element_kind::
    std::uint8_t unused_1[3];
    double item_date;           // the day the element belongs to (OLE date)
    char file_name[128];        // main text, by kind
    char second_text[128];      // folder of a media file ("\"-terminated), event parameter...
    std::int32_t channel_type;  // run time: channel type of the opened media
    std::int32_t request_tick;  // speech: tick count when a queued request started
    std::uint8_t url_audio;     // URL element without a table entry: kind of the temporary entry
    std::uint8_t codes_moved;   // random-file request: codes moved out of file_name
    std::uint8_t unused_278[2];
    std::int32_t bitrate;       // run time: kbit/s of the opened media
    std::uint32_t sync_handle;  // run time: sync at the End cue of a looping element
    std::int32_t object_id;     // spot element id (spot program)
    std::uint8_t reserved_292[4];
    std::int32_t customer_index;  // placed from a commercial break: its customer
    std::int32_t spot_index;      // the spot's slot in that customer (values >= 40 ignored)
    std::uint8_t reserved_304[8];
    std::uint8_t media_type;    // 0 audio, 1 video, 2 picture
    std::uint8_t origin_list;   // list the element was taken from for pre-listening
    std::int16_t origin_place;  // place in that list
    std::uint8_t unused_316[4];
    std::uint32_t spot_runtime_320;  // spot program: run-time value cleared with the handles
    std::uint32_t player_index;      // run time: video player instance
    std::uint8_t unused_328[4];
    std::uint32_t mixer_channel;                     // run time: second channel (mixer or video audio)
    float duration;                                  // play length in seconds
    std::uint32_t stream;                            // run time: stream handle of the opened media
    ::vorna::element_properties element_properties;  // +344
    ::vorna::validity_rule validity_rule;            // +440
    ::vorna::cue_points cue_points;                  // +456
    std::uint8_t sub_type;                           // events: event_code::; genre requests: song language
    std::uint8_t sub_type2;                          // genre requests: excluded song language
    char code_a1[20];
    char code_b1[10];
    std::int16_t video_width;
    std::int16_t video_height;
    std::uint8_t runtime_524;       // run time, cleared with the handles
    std::uint8_t stream_kind;       // URL elements: 0 internet, 6 studio remote audio, 13 slot audio
    std::int16_t prelisten_source;  // list an element comes from for the pre-listen window
    std::uint8_t cover_flag;
    std::uint8_t unused_529;
    char code_a2[10];
    char code_b2[10];
    char code_a3[10];
    char code_b3[10];
    char conditions[60];  // genre requests: ";"-separated conditions
    std::uint8_t unused_630[2];
    double last_date;
    std::int16_t year_from;
    std::int16_t year_to;
    std::uint8_t range_from;
    std::uint8_t range_to;
    std::uint8_t bpm_from;
    std::uint8_t bpm_to;
    std::uint8_t day_part;  // genre requests: day part; 4 = song from a folder
    std::uint8_t unused_649[3];
    std::uint32_t item_flags;  // item_flag::
    std::uint32_t song_flags;  // song_flag::
    std::int32_t song_index;   // 1-based song index; 0 = none
    std::int32_t break_index;  // commercial break; -1 = none
    std::int32_t break_time;   // time of day of that break, seconds
    std::int32_t table_index;  // URL entry, slot, agenda entry, random category, customer
    char title[128];
    char label[32];
    std::int32_t speech_style;  // language text 1505..1533; 1504 none
    std::int32_t voice_index;
    char minilist_name[90];
    char custom_text[30];
    std::int32_t colour;  // RGB; 0 by kind; 0x20202020 reads as 0
    std::uint8_t unused_968[2];
    std::uint8_t video_card;   // run time: 22 while its video plays
    std::uint8_t choice_mode;  // random choice mode 1..6
};

#pragma pack(pop)

static_assert(sizeof(validity_rule) == 16);
static_assert(offsetof(validity_rule, day_flags) == 4 && offsetof(validity_rule, month_mask) == 6 &&
              offsetof(validity_rule, first_day) == 8 && offsetof(validity_rule, last_day) == 12);
static_assert(sizeof(cue_points) == 32);
static_assert(offsetof(cue_points, end) == 20 && offsetof(cue_points, original_length) == 28);

static_assert(sizeof(element_properties) == 96);
static_assert(offsetof(element_properties, volume) == 4 && offsetof(element_properties, flags) == 8);
static_assert(offsetof(element_properties, input_bits) == 12 &&
              offsetof(element_properties, start_signal_bits) == 14 &&
              offsetof(element_properties, end_signal_bits) == 16);
static_assert(offsetof(element_properties, timer_mode) == 18 &&
              offsetof(element_properties, start_mode) == 19 &&
              offsetof(element_properties, stop_mode) == 20);
static_assert(offsetof(element_properties, log_title) == 21 &&
              offsetof(element_properties, log_comment) == 53);
static_assert(offsetof(element_properties, start_index) == 75 &&
              offsetof(element_properties, end_index) == 76);
static_assert(offsetof(element_properties, start_command) == 77 &&
              offsetof(element_properties, end_command) == 81);
static_assert(offsetof(element_properties, video_x) == 85 &&
              offsetof(element_properties, video_position) == 89);
static_assert(offsetof(element_properties, velleman_start_bits) == 90 &&
              offsetof(element_properties, live_mode) == 92);
static_assert(offsetof(element_properties, metadata_display) == 94 &&
              offsetof(element_properties, transition_style) == 95);

static_assert(sizeof(playout_element) == 972);
static_assert(offsetof(playout_element, item_date) == 4);
static_assert(offsetof(playout_element, file_name) == 12 && offsetof(playout_element, second_text) == 140);
static_assert(offsetof(playout_element, channel_type) == 268 &&
              offsetof(playout_element, request_tick) == 272);
static_assert(offsetof(playout_element, url_audio) == 276 && offsetof(playout_element, codes_moved) == 277);
static_assert(offsetof(playout_element, bitrate) == 280 && offsetof(playout_element, sync_handle) == 284);
static_assert(offsetof(playout_element, object_id) == 288 &&
              offsetof(playout_element, customer_index) == 296 &&
              offsetof(playout_element, spot_index) == 300);
static_assert(offsetof(playout_element, media_type) == 312 && offsetof(playout_element, origin_list) == 313 &&
              offsetof(playout_element, origin_place) == 314);
static_assert(offsetof(playout_element, spot_runtime_320) == 320 &&
              offsetof(playout_element, player_index) == 324);
static_assert(offsetof(playout_element, mixer_channel) == 332 && offsetof(playout_element, duration) == 336 &&
              offsetof(playout_element, stream) == 340);
static_assert(offsetof(playout_element, element_properties) == 344);
static_assert(offsetof(playout_element, validity_rule) == 440);
static_assert(offsetof(playout_element, cue_points) == 456);
static_assert(offsetof(playout_element, sub_type) == 488 && offsetof(playout_element, sub_type2) == 489);
static_assert(offsetof(playout_element, code_a1) == 490 && offsetof(playout_element, code_b1) == 510);
static_assert(offsetof(playout_element, video_width) == 520 &&
              offsetof(playout_element, video_height) == 522);
static_assert(offsetof(playout_element, runtime_524) == 524 &&
              offsetof(playout_element, stream_kind) == 525 &&
              offsetof(playout_element, prelisten_source) == 526 &&
              offsetof(playout_element, cover_flag) == 528);
static_assert(offsetof(playout_element, code_a2) == 530 && offsetof(playout_element, code_b2) == 540 &&
              offsetof(playout_element, code_a3) == 550 && offsetof(playout_element, code_b3) == 560);
static_assert(offsetof(playout_element, conditions) == 570 && offsetof(playout_element, last_date) == 632);
static_assert(offsetof(playout_element, year_from) == 640 && offsetof(playout_element, year_to) == 642);
static_assert(offsetof(playout_element, range_from) == 644 && offsetof(playout_element, bpm_to) == 647 &&
              offsetof(playout_element, day_part) == 648);
static_assert(offsetof(playout_element, item_flags) == 652 && offsetof(playout_element, song_flags) == 656);
static_assert(offsetof(playout_element, song_index) == 660 && offsetof(playout_element, break_index) == 664 &&
              offsetof(playout_element, break_time) == 668 && offsetof(playout_element, table_index) == 672);
static_assert(offsetof(playout_element, title) == 676 && offsetof(playout_element, label) == 804);
static_assert(offsetof(playout_element, speech_style) == 836 &&
              offsetof(playout_element, voice_index) == 840);
static_assert(offsetof(playout_element, minilist_name) == 844 &&
              offsetof(playout_element, custom_text) == 934);
static_assert(offsetof(playout_element, colour) == 964 && offsetof(playout_element, video_card) == 970 &&
              offsetof(playout_element, choice_mode) == 971);
static_assert(std::is_trivially_copyable_v<playout_element> && std::is_standard_layout_v<playout_element>);

// Element kinds (byte +0).
namespace element_kind {
inline constexpr std::uint8_t empty = 0;
inline constexpr std::uint8_t genre_request = 1;  // random song by genre
inline constexpr std::uint8_t minilist = 2;
inline constexpr std::uint8_t song = 3;
inline constexpr std::uint8_t media_file = 4;
inline constexpr std::uint8_t event = 5;  // event, command or announcement
inline constexpr std::uint8_t random_file = 6;
inline constexpr std::uint8_t studio_kind_7 = 7;  // shown without a description
inline constexpr std::uint8_t any_file = 8;       // media file inserted with play mode 2; a program
inline constexpr std::uint8_t stream = 9;         // stream URL
inline constexpr std::uint8_t video_site = 10;
inline constexpr std::uint8_t speech = 11;
inline constexpr std::uint8_t studio_file_12 = 12;  // shown like a media file
inline constexpr std::uint8_t studio_file_13 = 13;
}  // namespace element_kind

// Event codes: sub_type (+488) of a kind-5 element.
namespace event_code {
inline constexpr std::uint8_t none = 0;  // set from the name by event_code_of_name
inline constexpr std::uint8_t output_1 = 1;
inline constexpr std::uint8_t output_2 = 2;
inline constexpr std::uint8_t output_3 = 3;
inline constexpr std::uint8_t output_4 = 4;
inline constexpr std::uint8_t refrain = 6;
inline constexpr std::uint8_t reload = 7;
inline constexpr std::uint8_t delay = 8;
inline constexpr std::uint8_t commercial_break = 9;
inline constexpr std::uint8_t announcement = 10;
inline constexpr std::uint8_t song_announcement = 11;
inline constexpr std::uint8_t live_stream = 12;
inline constexpr std::uint8_t studio_random_file = 13;  // the element becomes kind 6 when read
inline constexpr std::uint8_t event_14 = 14;
inline constexpr std::uint8_t agenda_entry = 15;
inline constexpr std::uint8_t hour_announcement = 16;
inline constexpr std::uint8_t date_announcement = 17;
inline constexpr std::uint8_t picture = 21;
inline constexpr std::uint8_t wait_until_time = 22;  // time of day in seconds at +452
inline constexpr std::uint8_t unknown = 254;
}  // namespace event_code

// Sub-type of a kind-6 element.
namespace random_sub_type {
inline constexpr std::uint8_t by_request_fields = 0;
inline constexpr std::uint8_t studio_category = 13;  // from a folder or studio category (second_text)
}  // namespace random_sub_type

// Item flags (+652).
namespace item_flag {
inline constexpr std::uint32_t rotation_song = 0x1;
inline constexpr std::uint32_t drawn = 0x2;
inline constexpr std::uint32_t menu_made = 0x4;  // made by the insert menu / filled from a song
inline constexpr std::uint32_t own_icon = 0x8;
inline constexpr std::uint32_t plus_mark = 0x20;
inline constexpr std::uint32_t tail_file = 0x40;  // a "__" tail played after its break element
inline constexpr std::uint32_t from_break = 0x80;
inline constexpr std::uint32_t song_icon_100 = 0x100;
inline constexpr std::uint32_t forced_break = 0x200;
inline constexpr std::uint32_t hour_announcement = 0x800;
inline constexpr std::uint32_t date_announcement = 0x1000;
inline constexpr std::uint32_t live_list_insert = 0x2000;  // in the render: a kept random file
inline constexpr std::uint32_t prepared = 0x4000;
inline constexpr std::uint32_t follows_song = 0x20000;
inline constexpr std::uint32_t start_time_mark = 0x40000;
inline constexpr std::uint32_t used_for_refrain = 0x80000;
inline constexpr std::uint32_t from_minilist = 0x200000;
inline constexpr std::uint32_t song_icon_400000 = 0x400000;
inline constexpr std::uint32_t no_automatic_announcement = 0x800000;
inline constexpr std::uint32_t stream_not_owned = 0x4000000;
inline constexpr std::uint32_t no_colour = 0x8000000;
// Liners 1 (opening), 2 (between) and 3 (closing) of a break's liner set: bit 28 + n.
inline constexpr std::uint32_t opening_liner = 0x20000000;
inline constexpr std::uint32_t between_liner = 0x40000000;
inline constexpr std::uint32_t closing_liner = 0x80000000;
inline constexpr std::uint32_t any_liner = opening_liner | between_liner | closing_liner;
constexpr std::uint32_t liner(int n) { return 1u << (28 + n); }
}  // namespace item_flag

// Song flags (+656).
namespace song_flag {
inline constexpr std::uint32_t hit = 0x1;  // songs: in the hit list; requests: hit-list songs only
inline constexpr std::uint32_t refrain = 0x2;
inline constexpr std::uint32_t option_4 = 0x4;
inline constexpr std::uint32_t option_8 = 0x8;
inline constexpr std::uint32_t video_only = 0x10;
inline constexpr std::uint32_t openers_only = 0x20;
inline constexpr std::uint32_t closers_only = 0x40;
inline constexpr std::uint32_t option_80 = 0x80;
}  // namespace song_flag

// Play modes (element_properties.play_mode).
namespace play_mode {
inline constexpr std::uint8_t mode_0 = 0;
inline constexpr std::uint8_t mode_2 = 2;  // takes no time in the list; sets flag bit 0 in the window
inline constexpr std::uint8_t mode_6 = 6;  // plays to the original length
inline constexpr std::uint8_t last = 8;
// Modes 3, 4, 5, 7 and 8 overlap the neighbouring elements.
constexpr bool is_overlay(std::uint8_t mode) {
    return mode == 3 || mode == 4 || mode == 5 || mode == 7 || mode == 8;
}
}  // namespace play_mode

// Cue points named by start_mode and stop_mode.
namespace cue_point {
inline constexpr std::uint8_t start = 0;
inline constexpr std::uint8_t intro = 1;
inline constexpr std::uint8_t ref_in = 2;
inline constexpr std::uint8_t ref_out = 3;
inline constexpr std::uint8_t outro = 4;
inline constexpr std::uint8_t end = 5;
}  // namespace cue_point

// Property flag bits (element_properties.flags) the program itself acts on.
namespace property_flag {
inline constexpr std::uint32_t linked_to_next = 0x1;
inline constexpr std::uint32_t hourly_breaks_off = 0x2;
inline constexpr std::uint32_t hourly_breaks_on = 0x4;
inline constexpr std::uint32_t remove_next_to_break = 0x800;      // left out beside another break
inline constexpr std::uint32_t remove_near_random_file = 0x1000;  // left out near a drawn random file
inline constexpr std::uint32_t companion_video = 0x8000;          // bit 15
}  // namespace property_flag

// Stream kinds of URL elements (+525).
namespace stream_kind {
inline constexpr std::uint8_t internet = 0;
inline constexpr std::uint8_t studio_remote_audio = 6;
inline constexpr std::uint8_t slot_remote_audio = 13;
}  // namespace stream_kind

// Colour of an element: four blanks mean unset.
inline std::int32_t element_colour(const playout_element& e) { return e.colour == 0x20202020 ? 0 : e.colour; }

// Cue value i (0 Start .. 7 original length).
inline float cue_value(const cue_points& c, int i) {
    float v = 0;
    if (i >= 0 && i < 8) std::memcpy(&v, reinterpret_cast<const char*>(&c) + i * 4, 4);
    return v;
}

}  // namespace vorna
