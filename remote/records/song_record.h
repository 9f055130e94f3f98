// The 1036-byte song record of the studio's archive, the hit-play history entry and the 24-byte play
// record exchanged with the studio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "remote/records/element_record.h"

namespace vorna {

#pragma pack(push, 1)

// Fixes the byte layout of a song and of the two small records that report its plays, and decides
// from a song's hit fields whether it counts as a hit. The layouts are packed to one byte because
// offsets such as +948 for a double are not what the compiler would choose, and the assertions
// after the types stop the build when a checked field moves. The history entry and the play record
// refer to a song by song_index and carry a date. song_is_hit reads hit_value and hit_end_day and
// changes nothing.
struct song_record {
    char artist[60];          // +0
    char title[60];           // +60; the part before the first "(" is the title stem
    char file_name[130];      // +120 media file name, no folder
    char comment[60];         // +250
    char album[60];           // +310
    char label[60];           // +370 record label
    char catalogue_text[30];  // +430
    char composers[60];       // +460
    char artist_alias[60];    // +520 ";" or "," separated
    char genre1[10];          // +580
    char genre2[10];          // +590
    char genre3[10];          // +600
    char custom_text1[30];    // +610
    char custom_text2[30];    // +640
    char custom_text3[30];    // +670
    std::uint8_t opener;      // +700
    std::uint8_t closer;      // +701
    // Packing leaves no automatic padding, so these two bytes bring own_index to +704; dropping
    // them would shift the fields behind them.
    std::uint8_t unused_702[2];
    std::int32_t own_index;          // +704 written before sending, read on receipt
    std::int32_t tempo_on;           // +708
    std::int32_t tempo_percent;      // +712
    // A full ISRC has 12 characters and leaves no room for a closing zero, so read it by length.
    char isrc[12];                   // +716
    char title_alias[60];            // +728
    char video_site_address[72];     // +788
    std::int16_t announcement_flag;  // +860 announcement files exist
    std::int16_t daypart_flag;       // +862
    std::int32_t record_state;       // +864 0 archive song, -1 temporary record
    std::uint8_t block_other_songs;  // +868
    std::uint8_t suspended;          // +869 1: never drawn
    std::uint8_t language;           // +870
    std::uint8_t unused_871;
    std::int16_t year;                    // +872
    std::uint8_t bpm;                     // +874
    // A value of 3 has both bits set; test with the masks 1 and 2, not by comparing the whole
    // byte.
    std::uint8_t flag_bits;               // +875 bit 0 accurate MP3 positioning, bit 1 video
    std::uint8_t rate;                    // +876
    std::uint8_t weight;                  // +877
    std::uint8_t announcement_requested;  // +878
    std::uint8_t unused_879;
    ::vorna::validity_rule validity_rule;  // +880
    std::uint8_t hit_value;                // +896 0: not in the hit list
    std::uint8_t unused_897[3];
    std::int32_t hit_end_day;      // +900
    std::int16_t play_count;       // +904
    std::uint8_t music_line_flag;  // +906
    std::uint8_t unused_907;
    std::int16_t music_line_number;  // +908
    std::uint8_t unused_910[2];
    ::vorna::cue_points cue_points;  // +912
    std::uint8_t artist_distance;    // +944 hours, 0 = default
    std::uint8_t title_distance;     // +945
    std::uint8_t unused_946[2];
    // Copy the value out rather than passing its address: +948 is not a multiple of 8, and in an
    // array the next record's last_play lies at 1036 + 948 = 1984, which is, so the alignment
    // changes from record to record.
    double last_play;         // +948
    double artist_last_play;  // +956
    double title_last_play;   // +964
    std::uint8_t unused_972[8];
    double artist_last_refrain;    // +980
    double title_last_refrain;     // +988
    // Unsigned, so lowering it at 0 would wrap to 65535; test for 0 first.
    std::uint16_t plays_left;      // +996
    std::uint16_t studio_counter;  // +998
    double scheduled_time;         // +1000
    double artist_scheduled_time;  // +1008
    double title_scheduled_time;   // +1016
    std::uint8_t unused_1024[8];
    std::uint16_t hit_schedules_left;  // +1032
    std::uint16_t schedule_count;      // +1034
};

// One entry of the hit-play history (1025 entries, newest first).
struct song_statistics_entry {
    std::int32_t song_index;
    // Stands directly behind the index at +4; with natural alignment it would move to +8 and the
    // entry would grow from 12 to 16 bytes, making 1025 entries 16,400 bytes instead of 12,300.
    double date;
};

// CMD_SONG_PLAYED record.
struct song_play_record {
    std::int32_t zero_0;
    std::int32_t event_kind;  // 1 scheduled, 0 played
    std::int32_t song_index;
    std::int32_t zero_12;
    double date;
};

#pragma pack(pop)

static_assert(sizeof(song_record) == 1036);
static_assert(offsetof(song_record, title) == 60 && offsetof(song_record, file_name) == 120 &&
              offsetof(song_record, comment) == 250 && offsetof(song_record, album) == 310 &&
              offsetof(song_record, label) == 370 && offsetof(song_record, catalogue_text) == 430 &&
              offsetof(song_record, composers) == 460 && offsetof(song_record, artist_alias) == 520);
static_assert(offsetof(song_record, genre1) == 580 && offsetof(song_record, genre2) == 590 &&
              offsetof(song_record, genre3) == 600 && offsetof(song_record, custom_text1) == 610 &&
              offsetof(song_record, custom_text2) == 640 && offsetof(song_record, custom_text3) == 670);
static_assert(offsetof(song_record, opener) == 700 && offsetof(song_record, own_index) == 704 &&
              offsetof(song_record, tempo_on) == 708 && offsetof(song_record, isrc) == 716 &&
              offsetof(song_record, title_alias) == 728 && offsetof(song_record, video_site_address) == 788);
// rate and weight are not checked by name, and exchanging two one-byte neighbours moves no other
// field, so their order must be kept by hand.
static_assert(offsetof(song_record, announcement_flag) == 860 && offsetof(song_record, record_state) == 864 &&
              offsetof(song_record, suspended) == 869 && offsetof(song_record, language) == 870 &&
              offsetof(song_record, year) == 872 && offsetof(song_record, flag_bits) == 875 &&
              offsetof(song_record, announcement_requested) == 878);
static_assert(offsetof(song_record, validity_rule) == 880 && offsetof(song_record, hit_value) == 896 &&
              offsetof(song_record, hit_end_day) == 900 && offsetof(song_record, play_count) == 904 &&
              offsetof(song_record, music_line_number) == 908);
static_assert(offsetof(song_record, cue_points) == 912 && offsetof(song_record, artist_distance) == 944 &&
              offsetof(song_record, last_play) == 948 && offsetof(song_record, title_last_play) == 964 &&
              offsetof(song_record, artist_last_refrain) == 980 && offsetof(song_record, plays_left) == 996);
static_assert(offsetof(song_record, scheduled_time) == 1000 &&
              offsetof(song_record, title_scheduled_time) == 1016 &&
              offsetof(song_record, hit_schedules_left) == 1032 &&
              offsetof(song_record, schedule_count) == 1034);
// Lets a record be copied as raw bytes; a member such as std::string would stop the build here.
static_assert(std::is_trivially_copyable_v<song_record>);
static_assert(sizeof(song_statistics_entry) == 12 && offsetof(song_statistics_entry, date) == 4);
static_assert(sizeof(song_play_record) == 24 && offsetof(song_play_record, date) == 16);

// Whether the song is in the hit list today: a hit value, and an end day in 32875..73049 that is today
// or later.
inline bool song_is_hit(const song_record& s, std::int32_t today_day) {
    // The end day itself still counts: with hit value 5 and end day 45000 the song is a hit on day
    // 45000 but not on 45001. An end day of 0 or 80000 fails the range test whatever today is.
    return s.hit_value != 0 && s.hit_end_day >= 32875 && s.hit_end_day <= 73049 && s.hit_end_day >= today_day;
}

}  // namespace vorna
