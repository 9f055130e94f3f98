// Records of the studio's catalogues that the programs mirror: random-file categories, stream URLs
// (current and older file layout), agenda entries, weather cities, midstream tags and video timings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "remote/records/element_record.h"

namespace vorna {

#pragma pack(push, 1)

// One random-file category (1208 bytes, the same in memory, in the file and on the wire).
struct random_category_record {
    std::uint8_t entry_kind;     // +0 0 empty, 2 minilist, 4 media file
    char entry_name[128];        // +1
    char category_codes[3][10];  // +129, +139, +149
    std::uint8_t reserved_159;
    float entry_duration;       // +160
    std::uint8_t reserved_164;  // set to 0 when the program creates an entry
    std::uint8_t reserved_165;
    std::uint8_t remove_duplicate;  // +166
    std::uint8_t reserved_167;
    ::vorna::validity_rule entry_rule;  // +168
    std::int32_t own_index;             // +184
    ::vorna::cue_points entry_cue;      // +188
    std::int32_t entry_state;           // +220 -1 withheld, 0 normal
    std::uint8_t reserved_224[4];
    std::int32_t new_entry_mark;     // +228 -1 in an entry the program creates
    std::uint8_t reserved_232[976];  // sent back exactly as received
};

// One stream URL (1620 bytes, the same in memory, in VornaCacheUrl.dat and on the wire).
struct url_entry {
    char name[96];                    // +0
    char meta_start_text[32];         // +96
    char address[512];                // +128
    std::int32_t channel_type;        // +640
    std::int32_t meta_start_timeout;  // +644 seconds
    std::uint8_t reserved_648[4];
    std::int32_t bitrate;  // +652 kbit/s
    char user_name[32];    // +656
    char password[32];     // +688 stored as the studio keeps it
    std::int32_t reserved_720;
    char meta_stop_text[32];  // +724
    std::uint8_t kind;        // +756 0 audio, 1 video, 2 podcast feed
    std::uint8_t padding_757[3];
    std::int32_t reserved_760;
    char player_options[84];      // +764 extra video-player options
    std::int32_t own_index;       // +848 1..255
    char info_texts[5][128];      // +852 .. +1364
    char genre[120];              // +1492
    std::int32_t temporary_mark;  // +1612 -1: made by the program for an element without entry
    std::int32_t live_flag;       // +1616
};

// The older 1236-byte URL record of VornaCacheUrl.dat files of exactly 316,420 bytes.
struct url_entry_v1 {
    char name[96];
    char meta_start_text[32];
    char address[128];
    std::int32_t channel_type;  // +256
    std::uint8_t skipped_260[8];
    std::int32_t bitrate;       // +268
    char user_name[32];         // +272
    char password[32];          // +304
    std::int32_t reserved_720;  // +336
    char meta_stop_text[32];    // +340
    std::uint8_t kind;          // +372
    std::uint8_t skipped_373[3];
    std::int32_t reserved_760;  // +376
    std::uint8_t skipped_380[84];
    std::int32_t own_index;       // +464
    char info_texts[5][128];      // +468
    char genre[124];              // +1108
    std::uint8_t temporary_mark;  // +1232
    std::uint8_t live_flag;       // +1233
    std::uint8_t skipped_1234[2];
};

// One agenda entry of the studio (548 bytes).
struct agenda_record {
    std::uint8_t reserved_0[8];
    std::uint8_t entry_kind;  // +8 0 empty; 202, 205 labelled specially; 13, 14 void a break event
    char first_text[256];     // +9
    char second_text[256];    // +265
    std::uint8_t reserved_521[19];
    std::int16_t command_kind;  // +540 0..3
    std::uint8_t reserved_542[6];
};

// One city of the studio's weather file (1700 bytes).
struct weather_entry {
    std::uint8_t reserved_0[140];
    char city_name[128];  // +140
    std::uint8_t reserved_268[132];
    std::int16_t temperature_now;  // +400
    std::uint8_t reserved_402[4];
    std::int16_t temperature_min;            // +406
    std::int16_t forecast1_temperature_min;  // +408
    std::int16_t forecast2_temperature_min;  // +410
    std::int16_t temperature_max;            // +412
    std::int16_t forecast1_temperature_max;  // +414
    std::int16_t forecast2_temperature_max;  // +416
    std::int16_t humidity;                   // +418
    std::uint8_t reserved_420[2];
    std::int16_t felt_temperature;        // +422
    std::int32_t wind;                    // +424
    std::int16_t weather_code;            // +428
    std::int16_t forecast1_weather_code;  // +430
    std::int16_t forecast2_weather_code;  // +432
    std::uint8_t reserved_434[2];
    char weather_description[128];    // +436
    char forecast1_description[128];  // +564
    char forecast2_description[128];  // +692
    std::uint8_t reserved_820[880];
};

// One midstream tag of a media file (1036 bytes).
struct midstream_entry {
    std::int32_t kind;  // 0 free, 1..13
    float position;     // seconds from the start of the media
    char text[1024];
    std::int32_t sync;  // position sync on the stream; 0 none
};

#pragma pack(pop)

// One entry of the video-sync table (in memory only).
struct video_timing {
    std::int32_t channel = 0;  // audio stream owning the entry
    float video_start = 0;     // first usable position of the companion video
    float video_mark = 0;      // its Intro cue, or Start when Intro is 0
    float video_end = 0;       // last usable position; 0 none
    float offset = 0;          // added to the audio position
};

static_assert(sizeof(random_category_record) == 1208);
static_assert(offsetof(random_category_record, entry_name) == 1 &&
              offsetof(random_category_record, category_codes) == 129 &&
              offsetof(random_category_record, entry_duration) == 160 &&
              offsetof(random_category_record, reserved_164) == 164 &&
              offsetof(random_category_record, remove_duplicate) == 166 &&
              offsetof(random_category_record, entry_rule) == 168 &&
              offsetof(random_category_record, own_index) == 184 &&
              offsetof(random_category_record, entry_cue) == 188 &&
              offsetof(random_category_record, entry_state) == 220 &&
              offsetof(random_category_record, new_entry_mark) == 228);
static_assert(sizeof(url_entry) == 1620);
static_assert(offsetof(url_entry, meta_start_text) == 96 && offsetof(url_entry, address) == 128 &&
              offsetof(url_entry, channel_type) == 640 && offsetof(url_entry, meta_start_timeout) == 644 &&
              offsetof(url_entry, bitrate) == 652 && offsetof(url_entry, user_name) == 656 &&
              offsetof(url_entry, password) == 688 && offsetof(url_entry, reserved_720) == 720 &&
              offsetof(url_entry, meta_stop_text) == 724 && offsetof(url_entry, kind) == 756 &&
              offsetof(url_entry, reserved_760) == 760 && offsetof(url_entry, player_options) == 764 &&
              offsetof(url_entry, own_index) == 848 && offsetof(url_entry, info_texts) == 852 &&
              offsetof(url_entry, genre) == 1492 && offsetof(url_entry, temporary_mark) == 1612 &&
              offsetof(url_entry, live_flag) == 1616);
static_assert(sizeof(url_entry_v1) == 1236);
static_assert(offsetof(url_entry_v1, channel_type) == 256 && offsetof(url_entry_v1, bitrate) == 268 &&
              offsetof(url_entry_v1, user_name) == 272 && offsetof(url_entry_v1, password) == 304 &&
              offsetof(url_entry_v1, reserved_720) == 336 && offsetof(url_entry_v1, meta_stop_text) == 340 &&
              offsetof(url_entry_v1, kind) == 372 && offsetof(url_entry_v1, reserved_760) == 376 &&
              offsetof(url_entry_v1, own_index) == 464 && offsetof(url_entry_v1, info_texts) == 468 &&
              offsetof(url_entry_v1, genre) == 1108 && offsetof(url_entry_v1, temporary_mark) == 1232 &&
              offsetof(url_entry_v1, live_flag) == 1233);
static_assert(sizeof(agenda_record) == 548);
static_assert(offsetof(agenda_record, entry_kind) == 8 && offsetof(agenda_record, first_text) == 9 &&
              offsetof(agenda_record, second_text) == 265 && offsetof(agenda_record, command_kind) == 540);
static_assert(sizeof(weather_entry) == 1700);
static_assert(offsetof(weather_entry, city_name) == 140 && offsetof(weather_entry, temperature_now) == 400 &&
              offsetof(weather_entry, temperature_min) == 406 &&
              offsetof(weather_entry, forecast2_temperature_min) == 410 &&
              offsetof(weather_entry, temperature_max) == 412 &&
              offsetof(weather_entry, forecast2_temperature_max) == 416 &&
              offsetof(weather_entry, humidity) == 418 && offsetof(weather_entry, felt_temperature) == 422 &&
              offsetof(weather_entry, wind) == 424 && offsetof(weather_entry, weather_code) == 428 &&
              offsetof(weather_entry, forecast2_weather_code) == 432 &&
              offsetof(weather_entry, weather_description) == 436 &&
              offsetof(weather_entry, forecast1_description) == 564 &&
              offsetof(weather_entry, forecast2_description) == 692);
static_assert(sizeof(midstream_entry) == 1036);
static_assert(offsetof(midstream_entry, position) == 4 && offsetof(midstream_entry, text) == 8 &&
              offsetof(midstream_entry, sync) == 1032);
static_assert(std::is_trivially_copyable_v<random_category_record> &&
              std::is_trivially_copyable_v<url_entry> && std::is_trivially_copyable_v<agenda_record> &&
              std::is_trivially_copyable_v<weather_entry> && std::is_trivially_copyable_v<midstream_entry>);

}  // namespace vorna
