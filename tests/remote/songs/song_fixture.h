// A song archive of any size made by rule, for the tests and benchmarks of the archive window: song i
// (1..N) has texts, genres, year, rate, language, validity rule, hit-list value and cue points that
// follow from i, so a test can say how many songs a filter finds.
//
//   artist "Artist <i mod 512>", title "Song <i>", file "<artist> - <title>.mp3"
//   genre 1 kGenres[i mod 8]; genre 2 kGenres[(i + 3) mod 8] in small letters when i mod 5 = 0
//   year 1950 + i mod 70, rate i mod 11, language 1 + i mod 4
//   every hour but i mod 24, every weekday but i mod 7 (Sunday 0)
//   hit value 5 (until day 73000) when i mod 10 = 0; video when i mod 16 = 0
//   cue points: Start 0, Intro 5 + i mod 10, RefIn 30, RefOut 60, Outro 170 (0.5 when i mod 3 = 0),
//   End 180 + i mod 60
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/records/byte_io.h"
#include "platform/text/fixed_field.h"
#include "remote/records/song_record.h"

namespace vorna::test {

inline constexpr const char* kFixtureGenres[8] = {"Pop",   "Rock", "Jazz",  "Soul",
                                                  "Dance", "Folk", "Blues", "Latin"};

inline std::string lower_ascii_text(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

inline song_record fixture_song(std::int32_t i) {
    song_record s{};
    const std::string artist = "Artist " + std::to_string(i % 512);
    const std::string title = "Song " + std::to_string(i);
    write_field(s.artist, artist);
    write_field(s.title, title);
    write_field(s.file_name, artist + " - " + title + ".mp3");
    write_field(s.album, "Album " + std::to_string(i % 100));
    write_field(s.comment, i % 1000 == 7 ? "Live; \"best\" take" : "Studio");
    write_field(s.label, "Label " + std::to_string(i % 7));
    write_field(s.composers, "Writer " + std::to_string(i % 33));
    write_field(s.genre1, kFixtureGenres[i % 8]);
    if (i % 5 == 0) write_field(s.genre2, lower_ascii_text(kFixtureGenres[(i + 3) % 8]));
    if (i % 64 == 1) write_field(s.artist_alias, "Alias A;Alias B");
    s.year = static_cast<std::int16_t>(1950 + i % 70);
    s.rate = static_cast<std::uint8_t>(i % 11);
    s.language = static_cast<std::uint8_t>(1 + i % 4);
    s.validity_rule.hour_mask = 0xFFFFFF & ~(1 << (i % 24));
    s.validity_rule.day_flags = static_cast<std::int16_t>(0x7F & ~(1 << (i % 7)));
    s.validity_rule.month_mask = 0xFFF;
    if (i % 10 == 0) {
        s.hit_value = 5;
        s.hit_end_day = 73000;
    }
    if (i % 16 == 0) s.flag_bits = 0x02;
    s.cue_points.start = 0;
    s.cue_points.intro = static_cast<float>(5 + i % 10);
    s.cue_points.ref_in = 30;
    s.cue_points.ref_out = 60;
    s.cue_points.outro = i % 3 == 0 ? 0.5f : 170.0f;
    s.cue_points.end = static_cast<float>(180 + i % 60);
    s.play_count = static_cast<std::int16_t>(i % 13);
    s.own_index = i;
    return s;
}

// The bytes of VornaSongs.dat with songs 1..count (version 8.81, the rest of the header zero).
inline std::vector<std::uint8_t> fixture_archive_file(std::int32_t count) {
    std::vector<std::uint8_t> bytes(472 + sizeof(song_record) * static_cast<std::size_t>(count + 1), 0);
    const auto v = version_bytes(8.81f);
    std::copy(v.begin(), v.end(), bytes.begin());
    for (std::int32_t i = 1; i <= count; ++i) {
        const song_record s = fixture_song(i);
        std::memcpy(bytes.data() + 472 + sizeof(song_record) * static_cast<std::size_t>(i), &s, sizeof s);
    }
    return bytes;
}

}  // namespace vorna::test
