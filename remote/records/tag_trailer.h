// The 879-byte trailer the programs append to a media file: a 751-byte extended block that begins
// with "TAG", then a 128-byte ID3v1 tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "remote/records/element_record.h"

namespace vorna {

#pragma pack(push, 1)

// Lays out the two blocks that close a media file, so that one read of the last 879 bytes yields
// both. A reader that knows only ID3v1 looks at the last 128 bytes and finds id3_marker there,
// which is why the extended block stands in front. In a 5000-byte file the trailer begins at 4121
// and the ID3v1 tag at 4121 + 751 = 4872, which is 5000 - 128. Byte packing is needed because
// cue_points begins at the odd offset +3.
struct tag_trailer {
    char tag_marker[3];                    // +0 "TAG"
    ::vorna::cue_points cue_points;        // +3
    ::vorna::validity_rule validity_rule;  // +35
    char tag_comment[60];                  // +51
    char tag_composer[60];                 // +111
    char tag_label[60];                    // +171
    char tag_genre2[10];                   // +231
    char tag_genre3[10];                   // +241
    char tag_custom1[30];                  // +251
    char tag_custom2[30];                  // +281
    char tag_custom3[30];                  // +311
    std::uint8_t tag_opener;               // +341
    std::uint8_t tag_closer;               // +342
    // At +343 this four-byte integer is unaligned, as is tag_tempo behind it; copy the value
    // instead of passing a pointer to it.
    std::int32_t tag_tempo_on;             // +343
    std::int32_t tag_tempo;                // +347
    std::uint8_t zero_351[15];
    std::uint8_t tag_weight;      // +366
    // Exactly three bytes with no closing zero, so compare by length. The same text also stands at
    // +0 and +751, so finding it does not by itself tell which block was reached.
    char tag_marker2[3];          // +367 "TAG"
    std::uint8_t tag_language;    // +370
    std::uint8_t init_255;        // +371 255 after initialisation
    std::uint8_t tag_song_flags;  // +372
    std::uint8_t tag_rate;        // +373
    char tag_isrc[12];            // +374
    std::uint8_t zero_386[8];
    std::uint8_t init_127;            // +394 127 after initialisation
    std::uint8_t tag_hit;             // +395
    std::int32_t tag_hit_end;         // +396
    std::uint8_t tag_title_distance;  // +400
    std::uint8_t tag_bpm;             // +401
    float tag_fade_out_copy;          // +402
    char tag_artist[60];              // +406
    char tag_title[60];               // +466
    std::uint8_t zero_526[4];
    // 4095 is 0x0FFF, so in little-endian order +530 holds 0xFF and +531 holds 0x0F.
    std::int16_t init_4095;            // +530 4095 after initialisation
    char tag_album[60];                // +532
    char tag_alias[60];                // +592
    std::uint8_t tag_track;            // +652
    std::uint8_t tag_artist_distance;  // +653
    char tag_genre1[10];               // +654
    // Half the room of tag_label at +171: a 45-character label fits there whole, but only its
    // first 30 characters fit here.
    char tag_label30[30];              // +664
    char tag_composer30[30];           // +694
    // Three bytes shorter than catalogue_text in song_record; it ends the extended block at 724 +
    // 27 = 751.
    char tag_catalogue27[27];          // +724
    char id3_marker[3];                // +751 "TAG"
    char id3_title[30];                // +754
    char id3_artist[30];               // +784
    char id3_album[30];                // +814
    // Four digits fill the field and no zero follows, so parse exactly four characters or the
    // reading runs on into id3_comment.
    char id3_year[4];                  // +844
    char id3_comment[30];              // +848
    // ID3v1 keeps the genre as a number into its genre list, unlike the text in tag_genre1 to
    // tag_genre3.
    std::uint8_t id3_genre;            // +878
};

#pragma pack(pop)

static_assert(sizeof(tag_trailer) == 879);
static_assert(offsetof(tag_trailer, cue_points) == 3 && offsetof(tag_trailer, validity_rule) == 35 &&
              offsetof(tag_trailer, tag_comment) == 51 && offsetof(tag_trailer, tag_composer) == 111 &&
              offsetof(tag_trailer, tag_label) == 171 && offsetof(tag_trailer, tag_genre2) == 231 &&
              offsetof(tag_trailer, tag_genre3) == 241 && offsetof(tag_trailer, tag_custom1) == 251 &&
              offsetof(tag_trailer, tag_custom3) == 311);
static_assert(offsetof(tag_trailer, tag_opener) == 341 && offsetof(tag_trailer, tag_tempo_on) == 343 &&
              offsetof(tag_trailer, tag_tempo) == 347 && offsetof(tag_trailer, tag_weight) == 366 &&
              offsetof(tag_trailer, tag_marker2) == 367 && offsetof(tag_trailer, tag_language) == 370 &&
              offsetof(tag_trailer, init_255) == 371 && offsetof(tag_trailer, tag_song_flags) == 372 &&
              offsetof(tag_trailer, tag_rate) == 373 && offsetof(tag_trailer, tag_isrc) == 374);
static_assert(offsetof(tag_trailer, init_127) == 394 && offsetof(tag_trailer, tag_hit) == 395 &&
              offsetof(tag_trailer, tag_hit_end) == 396 && offsetof(tag_trailer, tag_title_distance) == 400 &&
              offsetof(tag_trailer, tag_bpm) == 401 && offsetof(tag_trailer, tag_fade_out_copy) == 402 &&
              offsetof(tag_trailer, tag_artist) == 406 && offsetof(tag_trailer, tag_title) == 466);
static_assert(offsetof(tag_trailer, init_4095) == 530 && offsetof(tag_trailer, tag_album) == 532 &&
              offsetof(tag_trailer, tag_alias) == 592 && offsetof(tag_trailer, tag_track) == 652 &&
              offsetof(tag_trailer, tag_artist_distance) == 653 && offsetof(tag_trailer, tag_genre1) == 654 &&
              offsetof(tag_trailer, tag_label30) == 664 && offsetof(tag_trailer, tag_composer30) == 694 &&
              offsetof(tag_trailer, tag_catalogue27) == 724);
// The 751 checked here and kTagTrailerExtendedSize below are separate literals, so a change to the
// extended block's length must update both.
static_assert(offsetof(tag_trailer, id3_marker) == 751 && offsetof(tag_trailer, id3_title) == 754 &&
              offsetof(tag_trailer, id3_artist) == 784 && offsetof(tag_trailer, id3_album) == 814 &&
              offsetof(tag_trailer, id3_year) == 844 && offsetof(tag_trailer, id3_comment) == 848 &&
              offsetof(tag_trailer, id3_genre) == 878);
// Permits reading and writing the trailer as one run of raw bytes.
static_assert(std::is_trivially_copyable_v<tag_trailer>);

// Size of the extended block before the ID3v1 tag.
inline constexpr std::size_t kTagTrailerExtendedSize = 751;

}  // namespace vorna
