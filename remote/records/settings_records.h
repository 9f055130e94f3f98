// Settings layouts kept raw in the program folder's files (settings record, keyboard shortcuts, fonts),
// the encoder preset row, the playlist header, and the studio configuration block sent by the server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace vorna {

#pragma pack(push, 1)

// VornaRemote.cfg after its version: 19,936 bytes. Bytes not named are kept as they were read (the
// spot program keeps its own options in some of them).
struct settings_record {
    // Reserved arrays hold the offsets of the named fields in place. Naming a byte inside one
    // means splitting it so that the sizes still add up: taking one byte at +4 would leave 4 bytes
    // before it and 11 after it, 16 in all.
    std::uint8_t reserved_0[16];
    std::uint8_t unused_16;  // +16 (0)
    std::uint8_t reserved_17;
    // Signed 16 bits, so an item data value beyond 32767 does not fit. The two single bytes before
    // it bring the offset to 18.
    std::int16_t recorder_profile;            // +18 listaprofilirecm item data
    std::int32_t recorder_silence_start;      // +20 chksilenzioinizio
    std::int32_t recorder_silence_end;        // +24 chksilenziofine
    std::int32_t recorder_silence_threshold;  // +28 recmsilenzio
    std::uint8_t reserved_32[8];
    std::uint8_t list_loopback_inputs;  // +40
    char unused_41[10];                 // +41 ("320")
    std::uint8_t reserved_51[277];
    char studio_address[64];   // +328 tbvornastudioip
    std::int32_t studio_port;  // +392 tbvornastudioporta
    // These 16 bytes carry the enciphered form, so a clear password is never to be copied straight
    // in or compared with them; the conversion belongs to the code that reads and writes this
    // field.
    char studio_password[16];  // +396 enciphered form
    std::uint8_t unused_412;   // +412 (0)
    std::uint8_t reserved_413[3];
    // Several check boxes share this word, one bit each. Change one with a mask and keep the
    // others; assigning 0 or 1 to the whole word would drop the remaining choices.
    std::int32_t tag_read_options;  // +416 chkleggitag bits
    std::int32_t unused_420;        // +420 (2)
    std::uint8_t reserved_424[4];
    std::uint8_t unused_428[64];  // +428 (each 1)
    std::uint8_t reserved_492;
    std::uint8_t waveform_mode;   // +493 cbmodowave
    char audio_editor_path[128];  // +494 tbconfigaudioeditor
    std::uint8_t reserved_622[9];
    std::uint8_t random_file_mode;  // +631 cbmodocasuale
    std::uint8_t reserved_632;
    // The two autoplay boxes are not neighbours in the record: box 0 is here and box 1 is at +903.
    // They cannot be reached as an array from this address, so code that loops over the boxes has
    // to choose the field by number.
    std::uint8_t prelisten_autoplay;  // +633 chkautoplay 0
    std::uint8_t reserved_634[6];
    std::uint8_t prelisten_liner_choice;  // +640 cbvirgolapreascolto
    std::uint8_t bpm_range;               // +641 cbrangebpm
    char recorder_output_file[256];       // +642 labelrecmnomefile
    std::uint8_t reserved_898[2];
    std::uint8_t scrivievento_state;  // +900
    std::uint8_t reserved_901;
    std::uint8_t prelisten_video_import_mode;  // +902 cbimportapreascoltoyoutube
    std::uint8_t prelisten_autoplay_1;         // +903 chkautoplay 1
    std::uint8_t reserved_904[152];
    std::int32_t unused_1056;        // +1056 (0)
    // Red is the lowest byte: pure red is 0x000000FF and pure blue 0x00FF0000. A colour written as
    // 0xRRGGBB must have its outer bytes exchanged first. The 256 entries take 1024 bytes, from
    // +1060 up to +2084.
    std::int32_t colour_table[256];  // +1060 0x00BBGGRR
    std::uint8_t reserved_2084[132];
    // Row i starts at 2216 + i * 260, so the last row, 64, starts at +18856 and ends just before
    // +19116. The row number is part of the file layout: inserting a chooser in the middle would
    // hand each later one its neighbour's folder.
    char last_folder[65][260];  // +2216 start folder of each chooser
    std::uint8_t reserved_19116[128];
    std::int32_t spot_card_option;           // +19244 spot program: customer card option (1)
    std::int32_t spot_card_first_position;   // +19248 spot program: first position combo (0..3)
    // Choice i lies at 19252 + i * 4, for i in 0..7. The second position combo is not among these;
    // it has its own field at +19892.
    std::int32_t spot_card_choices[8];       // +19252..+19280 spot program: the card's other choices
    char studio_name[64];                    // +19284 tbvornastudionome
    std::int32_t remote_list_grid_lines;     // +19348
    // A word of bits, as tag_read_options, to be changed through a mask. The options for songs
    // from a video site are a separate word at +19912, so a change here does not reach them.
    std::int32_t song_import_options;        // +19352 chkoperazione bits
    char podcast_folder[256];                // +19356 cmdcartellapodcast
    std::int32_t podcast_encoder;            // +19612 cbcfgcodecpodcast
    std::int32_t podcast_options;            // +19616 chkcfgpodcast bits
    std::int32_t podcast_speed;              // +19620 cbcfgpodcastvelocita
    std::int32_t podcast_count;              // +19624 cbcfgpodcastquanti
    char podcast_dsp_plugin[128];            // +19628 cbpodcastplugin
    char video_site_download_folder[128];    // +19756 cmdcartellamenuyoutube
    // A calendar month, not to be confused with spot_purge_months at +19904, which is a length of
    // time. A zero here lies outside 1..12 and so names no month.
    std::int32_t spot_purge_month;           // +19884 spot program: month 1..12 of the last purge
    std::int32_t picture_default_duration;   // +19888 seconds
    std::int32_t spot_card_second_position;  // +19892 spot program: second position combo
    // Keeps software_decoding at +19900: the field before it ends at 19892 + 4 = 19896. Removing
    // these four bytes would move the fields that follow and shorten the record to 19,932 bytes.
    std::int32_t reserved_19896;
    std::int32_t software_decoding;                   // +19900 chksoftwaredecoders
    std::int32_t spot_purge_months;                   // +19904 spot program: months before a purge
    std::int32_t lookup_field_mask;                   // +19908 chkspotifyopzioni bits
    std::int32_t video_site_song_import_options;      // +19912 chkimportacanzoneyoutube bits
    std::int32_t import_source;                       // +19916 optimporta bit
    std::int32_t video_site_playlist_import_options;  // +19920 chkimportaplaylistyoutube bits
    std::int32_t video_site_menu_import;              // +19924 chkimportamenuyoutube
    std::int32_t prelisten_video_import;              // +19928 chkimportapreascoltoyoutube
    std::int32_t spot_calendar_all_customers;         // +19932 spot program
};

// One keyboard shortcut (12 bytes); the table holds 351 entries, one per function number.
struct shortcut_entry {
    // The entry does not store its function number; its place in the table gives it. With 351
    // entries the indexes are 0..350, and function 10 starts at byte 120. Reordering entries would
    // therefore give keys to other functions.
    std::uint8_t key_code;   // virtual-key code; 0 = none
    // In a zeroed entry both this and key_code are 0, so it has neither a key nor an input
    // assigned.
    std::uint8_t input_bit;  // 0 none, 1..5
    // Fills the entry to 12 bytes, the step from one function to the next in the table; 351
    // entries make 4,212 bytes.
    std::uint8_t reserved[10];
};

// One font of the font table (21 entries).
struct font_record {
    // The two texts fill the first 256 bytes, so the numbers start at +256. A font takes 276 bytes
    // and the table of 21 takes 5,796.
    char name[128];
    char style[128];
    std::int32_t bold;
    std::int32_t charset;
    float size;
    std::int32_t colour;
    std::int32_t italic;
};

// One encoder preset row.
struct encoder_preset {
    char name[64];
    // Zero means that no bitrate applies, so test for it before dividing by the rate or estimating
    // a file size from it.
    std::int32_t bitrate;   // kbit/s; 0 for the lossless rows
    std::int32_t channels;  // 1 mono, 2 stereo
};

// The header kept for the open playlist of list 0 and of list 1 (308 bytes).
struct playlist_header {
    // An empty name marks a new playlist, so a zeroed header already describes one. The array has
    // 114 bytes, the same as saved_name, so either can be copied whole into the other.
    char playlist_name[114];  // file name without folder; empty for a new playlist
    char playlist_title[32];
    char playlist_subtitle[32];
    // The three texts end at 114 + 32 + 32 = 178; these two bytes bring playlist_options to +180,
    // a multiple of four.
    std::uint8_t unused_178[2];
    std::int32_t playlist_options;
    char saved_name[114];
    std::uint8_t unused_298[10];
};

// The studio's configuration, VornaStudiocfg.tmp after its version: 50,076 bytes. Only the fields
// this program reads are named.
struct studio_settings_block {
    // The server sets this layout, so a field may be given a name here but not moved or resized.
    // Unnamed bytes are best left as received, since the block is copied as a whole.
    std::uint8_t reserved_0[2];
    std::uint8_t default_transition_style;  // +2 0..3
    std::uint8_t reserved_3[3];
    std::int16_t voice_intro_option_6;  // +6
    std::int16_t voice_intro_option_8;  // +8
    std::uint8_t reserved_10[2];
    float cue_lead_seconds;  // +12
    std::uint8_t reserved_16[4];
    std::uint8_t gap_level;  // +20
    std::uint8_t reserved_21[3];
    float fade_in_seconds;       // +24
    float default_fade_seconds;  // +28
    // One value serves two purposes: changing it for the default volume changes the overlay level
    // too.
    float default_volume;        // +32 (also the overlay level)
    std::uint8_t reserved_36[3];
    // Only bit 0 is meant here. Test it with a mask, as a value of 2 is not zero and yet has bit 0
    // clear.
    std::uint8_t random_file_option;  // +39 bit 0
    std::uint8_t reserved_40;
    std::uint8_t song_list_grid_lines;  // +41
    std::uint8_t reserved_42[18];
    std::int32_t recorder_start_trim;       // +60
    // The checks below pin +60 and +72 but not this field or the next. Both are 4 bytes, so
    // exchanging them would still compile and would silently swap their values.
    std::int32_t recorder_end_trim;         // +64
    std::int32_t recorder_silence_seconds;  // +68
    std::int32_t studio_sample_rate;        // +72
    std::int32_t song_list_colour_scheme;   // +76 0 or 1
    std::uint8_t reserved_80[6];
    // Text rather than a number, in 10 bytes with no length beside it; a reader has to stop at the
    // end of the array when no zero byte comes earlier.
    char cover_size[10];                   // +86
    std::uint8_t default_artist_distance;  // +96 hours
    std::uint8_t default_title_distance;   // +97
    std::uint8_t reserved_98;
    std::uint8_t hit_list_distance;  // +99
    // Zero or a negative value sets no limit. Comparing a song's length with it without that test
    // would make every song too long.
    std::int32_t max_song_length;    // +100 seconds, when above 0
    std::uint8_t refrain_cut;        // +104
    std::uint8_t refrain_length;     // +105
    std::uint8_t reserved_106[2];
    // The value -61 is a marker and not a duration, so it must be recognised before the field
    // enters any sum of times.
    std::int32_t voice_overlap_seconds;  // +108 -61 = the whole voice
    std::uint8_t upper_case_songs;       // +112
    std::uint8_t reserved_113[7];
    // The folder received belongs to the studio's machine. Copying a received block over the
    // record brings that path back, so the local replacement has to follow each such copy. The
    // same holds for cover_folder and static_video_folder.
    char song_announcement_folder[128];    // +120 replaced locally on load
    // The mask for bits 0 and 9 together is 0x201. In little-endian order byte +249 holds bits
    // 8..15, so bit 9 is bit 1 of that byte. Writing the word as a whole also writes the engine
    // option.
    std::uint32_t song_announcement_bits;  // +248 bits 0 and 9 (byte +249 is an engine option)
    std::uint8_t reserved_252[388];
    std::int16_t recorder_preset;  // +640
    // As the closing backslash is already there, a file name is appended directly.
    char studio_data_folder[128];  // +642 ends in "\"
    std::uint8_t reserved_770[142];
    std::int32_t cover_from_tag;      // +912
    std::uint8_t list_colour_scheme;  // +916 0 or 1
    std::uint8_t reserved_917[532];
    std::uint8_t whole_outro;  // +1449
    std::uint8_t reserved_1450[33];
    std::uint8_t waveform_option;  // +1483
    std::uint8_t reserved_1484[16];
    // A zeroed block holds 0 here, which is outside 1..9, so the value is meaningful only once a
    // block has been received.
    std::int32_t hit_end_months;     // +1500 1..9
    std::int32_t meter_back_colour;  // +1504
    std::int32_t meter_bar_colour;   // +1508
    std::uint8_t reserved_1512[552];
    // Indexed by column number, 0..1751, with a byte and not a bit for each column. The array ends
    // at 2064 + 1752 = 3816, where cover_folder starts.
    std::uint8_t song_column_shown[1752];  // +2064 one byte per song-list column
    char cover_folder[128];                // +3816 replaced locally on load
    std::uint8_t reserved_3944[328];
    float voice_fade_seconds;  // +4272
    std::uint8_t reserved_4276[2];
    std::uint8_t show_file_metadata;  // +4278
    std::uint8_t reserved_4279[196];
    std::uint8_t prelisten_tempo_option;  // +4475
    std::uint8_t reserved_4476[44];
    std::int32_t video_site_download_option;  // +4520
    std::uint8_t reserved_4524[24];
    // Mask with 0xFFFF before use: a stored 0x00030005 means 5. The upper half may hold other
    // data, so comparing the whole word can fail although the low half matches.
    std::int32_t new_song_daypart;  // +4548 low 16 bits
    std::uint8_t reserved_4552[584];
    std::uint8_t prelisten_option_5136;  // +5136
    std::uint8_t reserved_5137[131];
    std::int32_t utf8_without_bom;  // +5268
    std::uint8_t reserved_5272[6];
    char static_video_folder[128];  // +5278 replaced locally on load
    std::uint8_t reserved_5406[1504];
    char playlist_check_folder[128];  // +6910
    std::uint8_t reserved_7038[278];
    std::uint32_t list_option_word;  // +7316
    std::uint8_t reserved_7320[2];
    char studio_text_7322[128];  // +7322 logged after UI text 65
    std::uint8_t reserved_7450[134];
    std::int32_t grid_colour;  // +7584
    std::uint8_t reserved_7588[13604];
    std::int32_t default_item_duration;  // +21192 seconds
    std::uint8_t reserved_21196[2940];
    // 256 colours of 4 bytes, 1,024 in all, ending at +25160. This table is separate from
    // colour_table in settings_record, which is stored in this program's own file.
    std::int32_t language_colours[256];  // +24136
    std::uint8_t reserved_25160[18252];
    std::uint32_t lookup_option_mask;  // +43412
    std::uint8_t reserved_43416[1100];
    // The range 0..7 matches the eight rows of ai_models and ai_keys. A raw copy does not enforce
    // it, so check the value before using it as an index.
    std::int32_t ai_provider;  // +44516 0..7
    char ai_models[8][64];     // +44520
    // An image of the whole block, as record_bytes makes, contains these keys and the speech keys
    // as well, so such an image must stay out of the log too.
    char ai_keys[8][256];      // +45032 secrets: never logged
    char ai_text_1[256];       // +47080
    char ai_text_2[256];       // +47336
    char speech_keys[5][256];  // +47592 secrets: never logged
    // The last field: 48872 + 1204 = 50076, the full size. A field named in this area has to be
    // taken out of these bytes and not added after them.
    std::uint8_t reserved_48872[1204];
};

#pragma pack(pop)

// Fails on any change to the total, but two opposite changes cancel out: one array a byte longer
// and another a byte shorter keep 19,936. The offset checks that follow catch the shift between
// them.
static_assert(sizeof(settings_record) == 19936);
// Fields left out are held by their neighbours: recorder_silence_end has to start at 24, since a
// 4-byte field at 20 comes before it and the next one is pinned at 28.
static_assert(offsetof(settings_record, unused_16) == 16 &&
              offsetof(settings_record, recorder_profile) == 18 &&
              offsetof(settings_record, recorder_silence_start) == 20 &&
              offsetof(settings_record, recorder_silence_threshold) == 28 &&
              offsetof(settings_record, list_loopback_inputs) == 40 &&
              offsetof(settings_record, unused_41) == 41);
static_assert(offsetof(settings_record, studio_address) == 328 &&
              offsetof(settings_record, studio_port) == 392 &&
              offsetof(settings_record, studio_password) == 396 &&
              offsetof(settings_record, unused_412) == 412 &&
              offsetof(settings_record, tag_read_options) == 416 &&
              offsetof(settings_record, unused_420) == 420 && offsetof(settings_record, unused_428) == 428 &&
              offsetof(settings_record, waveform_mode) == 493 &&
              offsetof(settings_record, audio_editor_path) == 494);
static_assert(offsetof(settings_record, random_file_mode) == 631 &&
              offsetof(settings_record, prelisten_autoplay) == 633 &&
              offsetof(settings_record, prelisten_liner_choice) == 640 &&
              offsetof(settings_record, bpm_range) == 641 &&
              offsetof(settings_record, recorder_output_file) == 642 &&
              offsetof(settings_record, scrivievento_state) == 900 &&
              offsetof(settings_record, prelisten_video_import_mode) == 902 &&
              offsetof(settings_record, prelisten_autoplay_1) == 903);
// Pinning both last_folder and the bytes after it also fixes the table's size: 19116 - 2216 =
// 16900, which is 65 rows of 260.
static_assert(offsetof(settings_record, unused_1056) == 1056 &&
              offsetof(settings_record, colour_table) == 1060 &&
              offsetof(settings_record, last_folder) == 2216 &&
              offsetof(settings_record, reserved_19116) == 19116 &&
              offsetof(settings_record, spot_card_option) == 19244 &&
              offsetof(settings_record, spot_card_first_position) == 19248 &&
              offsetof(settings_record, spot_card_choices) == 19252 &&
              offsetof(settings_record, studio_name) == 19284);
static_assert(offsetof(settings_record, remote_list_grid_lines) == 19348 &&
              offsetof(settings_record, song_import_options) == 19352 &&
              offsetof(settings_record, podcast_folder) == 19356 &&
              offsetof(settings_record, podcast_encoder) == 19612 &&
              offsetof(settings_record, podcast_count) == 19624 &&
              offsetof(settings_record, podcast_dsp_plugin) == 19628 &&
              offsetof(settings_record, video_site_download_folder) == 19756);
// This list and the next interleave over the same end of the record, +19884 to +19932; a field
// added there concerns both.
static_assert(offsetof(settings_record, spot_purge_month) == 19884 &&
              offsetof(settings_record, spot_card_second_position) == 19892 &&
              offsetof(settings_record, spot_purge_months) == 19904 &&
              offsetof(settings_record, spot_calendar_all_customers) == 19932);
static_assert(offsetof(settings_record, picture_default_duration) == 19888 &&
              offsetof(settings_record, software_decoding) == 19900 &&
              offsetof(settings_record, lookup_field_mask) == 19908 &&
              offsetof(settings_record, video_site_song_import_options) == 19912 &&
              offsetof(settings_record, import_source) == 19916 &&
              offsetof(settings_record, video_site_playlist_import_options) == 19920 &&
              offsetof(settings_record, video_site_menu_import) == 19924 &&
              offsetof(settings_record, prelisten_video_import) == 19928);
// The size is the table's step, so a wrong one would misplace each entry after the first by a
// growing distance.
static_assert(sizeof(shortcut_entry) == 12);
static_assert(sizeof(font_record) == 276 && offsetof(font_record, bold) == 256 &&
              offsetof(font_record, size) == 264 && offsetof(font_record, italic) == 272);
static_assert(sizeof(encoder_preset) == 72 && offsetof(encoder_preset, bitrate) == 64 &&
              offsetof(encoder_preset, channels) == 68);
static_assert(sizeof(playlist_header) == 308 && offsetof(playlist_header, playlist_title) == 114 &&
              offsetof(playlist_header, playlist_subtitle) == 146 &&
              offsetof(playlist_header, playlist_options) == 180 &&
              offsetof(playlist_header, saved_name) == 184);
// This is also the least that record_from_bytes accepts: a buffer of 50,075 bytes leaves the
// record unchanged and returns false, while overlay_record_prefix would copy those bytes and keep
// the last one as it was.
static_assert(sizeof(studio_settings_block) == 50076);
static_assert(offsetof(studio_settings_block, default_transition_style) == 2 &&
              offsetof(studio_settings_block, voice_intro_option_6) == 6 &&
              offsetof(studio_settings_block, cue_lead_seconds) == 12 &&
              offsetof(studio_settings_block, gap_level) == 20 &&
              offsetof(studio_settings_block, fade_in_seconds) == 24 &&
              offsetof(studio_settings_block, default_fade_seconds) == 28 &&
              offsetof(studio_settings_block, default_volume) == 32 &&
              offsetof(studio_settings_block, random_file_option) == 39 &&
              offsetof(studio_settings_block, song_list_grid_lines) == 41);
static_assert(offsetof(studio_settings_block, recorder_start_trim) == 60 &&
              offsetof(studio_settings_block, studio_sample_rate) == 72 &&
              offsetof(studio_settings_block, song_list_colour_scheme) == 76 &&
              offsetof(studio_settings_block, cover_size) == 86 &&
              offsetof(studio_settings_block, default_artist_distance) == 96 &&
              offsetof(studio_settings_block, hit_list_distance) == 99 &&
              offsetof(studio_settings_block, max_song_length) == 100 &&
              offsetof(studio_settings_block, refrain_cut) == 104 &&
              offsetof(studio_settings_block, voice_overlap_seconds) == 108 &&
              offsetof(studio_settings_block, upper_case_songs) == 112 &&
              offsetof(studio_settings_block, song_announcement_folder) == 120 &&
              offsetof(studio_settings_block, song_announcement_bits) == 248);
// The checks stand on both sides of the large reserved gaps. When one fails after an edit, the
// fault lies between the last offset that still holds and the first that does not.
static_assert(offsetof(studio_settings_block, recorder_preset) == 640 &&
              offsetof(studio_settings_block, studio_data_folder) == 642 &&
              offsetof(studio_settings_block, cover_from_tag) == 912 &&
              offsetof(studio_settings_block, list_colour_scheme) == 916 &&
              offsetof(studio_settings_block, whole_outro) == 1449 &&
              offsetof(studio_settings_block, waveform_option) == 1483 &&
              offsetof(studio_settings_block, hit_end_months) == 1500 &&
              offsetof(studio_settings_block, meter_bar_colour) == 1508 &&
              offsetof(studio_settings_block, song_column_shown) == 2064 &&
              offsetof(studio_settings_block, cover_folder) == 3816);
static_assert(offsetof(studio_settings_block, voice_fade_seconds) == 4272 &&
              offsetof(studio_settings_block, show_file_metadata) == 4278 &&
              offsetof(studio_settings_block, prelisten_tempo_option) == 4475 &&
              offsetof(studio_settings_block, video_site_download_option) == 4520 &&
              offsetof(studio_settings_block, new_song_daypart) == 4548 &&
              offsetof(studio_settings_block, prelisten_option_5136) == 5136 &&
              offsetof(studio_settings_block, utf8_without_bom) == 5268 &&
              offsetof(studio_settings_block, static_video_folder) == 5278 &&
              offsetof(studio_settings_block, playlist_check_folder) == 6910 &&
              offsetof(studio_settings_block, list_option_word) == 7316 &&
              offsetof(studio_settings_block, studio_text_7322) == 7322 &&
              offsetof(studio_settings_block, grid_colour) == 7584);
static_assert(offsetof(studio_settings_block, default_item_duration) == 21192 &&
              offsetof(studio_settings_block, language_colours) == 24136 &&
              offsetof(studio_settings_block, lookup_option_mask) == 43412 &&
              offsetof(studio_settings_block, ai_provider) == 44516 &&
              offsetof(studio_settings_block, ai_models) == 44520 &&
              offsetof(studio_settings_block, ai_keys) == 45032 &&
              offsetof(studio_settings_block, ai_text_1) == 47080 &&
              offsetof(studio_settings_block, ai_text_2) == 47336 &&
              offsetof(studio_settings_block, speech_keys) == 47592);
// The copy helpers in record_bytes.h move these records with memcpy and require the same property.
// Checking it here makes a member such as std::string fail at the layout itself, even where no
// helper is used.
static_assert(std::is_trivially_copyable_v<settings_record> &&
              std::is_trivially_copyable_v<studio_settings_block>);

}  // namespace vorna
