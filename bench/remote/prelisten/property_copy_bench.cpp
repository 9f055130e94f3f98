// The copy list of the pre-listen window onto 20,000 songs, one song per turn of the event loop: the
// rows copied into a song record (every row ticked) beside its limit, the same rows copied as plain
// assignments; and one whole turn, the rows and the song's trailer written into its 1 MB media file,
// against the 16 ms of a frame.
// Run: build/bin/bench/bench_prelisten_copies
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "platform/text/fixed_field.h"
#include "platform/text/language_texts.h"
#include "remote/prelisten/property_copy.h"
#include "remote/songs/tag_trailer_io.h"

using namespace vorna;

namespace {

constexpr int kSongs = 20000;

song_record source_song() {
    song_record s{};
    write_field(s.artist, "Source Artist");
    write_field(s.comment, "a comment");
    write_field(s.album, "The Album");
    write_field(s.label, "Label");
    write_field(s.composers, "Composer One, Composer Two");
    write_field(s.genre1, "POP");
    write_field(s.custom_text1, "custom");
    s.validity_rule = {0xFFFFFF, 0x7F, 0xFFF, 40000, 50000};
    return s;
}

CopyRows every_row() {
    CopyRows rows;
    rows.set();
    return rows;
}

// The limit: the same 30 rows copied as plain assignments, without asking which are ticked.
template <std::size_t N>
void copy_bytes(char (&to)[N], const char (&from)[N]) {
    std::memcpy(to, from, N);
}

void copy_plainly(const song_record& from, float fade, song_record& to) {
    copy_bytes(to.artist, from.artist);
    to.language = from.language;
    copy_bytes(to.genre1, from.genre1);
    copy_bytes(to.genre2, from.genre2);
    copy_bytes(to.genre3, from.genre3);
    to.year = from.year;
    to.rate = from.rate;
    to.weight = from.weight;
    copy_bytes(to.comment, from.comment);
    to.artist_distance = from.artist_distance;
    to.title_distance = from.title_distance;
    to.validity_rule.first_day = from.validity_rule.first_day;
    to.music_line_flag = from.music_line_flag;
    to.hit_value = from.hit_value;
    to.hit_end_day = from.hit_end_day;
    to.validity_rule.hour_mask = from.validity_rule.hour_mask;
    to.validity_rule.day_flags = from.validity_rule.day_flags;
    to.validity_rule.month_mask = from.validity_rule.month_mask;
    copy_bytes(to.album, from.album);
    copy_bytes(to.composers, from.composers);
    copy_bytes(to.label, from.label);
    copy_bytes(to.artist_alias, from.artist_alias);
    to.cue_points.fade_out = fade;
    to.validity_rule.last_day = from.validity_rule.last_day;
    to.tempo_on = from.tempo_on;
    to.tempo_percent = from.tempo_percent;
    copy_bytes(to.custom_text1, from.custom_text1);
    copy_bytes(to.custom_text2, from.custom_text2);
    copy_bytes(to.custom_text3, from.custom_text3);
    copy_bytes(to.title_alias, from.title_alias);
    to.daypart_flag = from.daypart_flag;
}

void BM_CopyRowsInto20000Songs(benchmark::State& state) {
    const song_record from = source_song();
    std::vector<song_record> songs(kSongs);
    const CopyRows rows = every_row();
    for (auto _ : state) {
        for (song_record& s : songs) copy_song_rows(rows, from, -2.0f, s);
        benchmark::DoNotOptimize(songs.data());
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_CopyRowsInto20000Songs)->Unit(benchmark::kMillisecond);

void BM_PlainAssignmentsInto20000Songs(benchmark::State& state) {
    const song_record from = source_song();
    std::vector<song_record> songs(kSongs);
    for (auto _ : state) {
        for (song_record& s : songs) copy_plainly(from, -2.0f, s);
        benchmark::DoNotOptimize(songs.data());
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_PlainAssignmentsInto20000Songs)->Unit(benchmark::kMillisecond);

// One turn of the apply loop: the rows into the song, its trailer into its media file.
void BM_OneTurnRowsAndTrailer(benchmark::State& state) {
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("vorna_copy_bench_" + std::to_string(::getpid()) + "/"))
            .string();
    std::filesystem::create_directories(folder);
    {
        std::ofstream media(folder + "song.mp3", std::ios::binary);
        media << std::string(1 << 20, '\x55');
    }
    const song_record from = source_song();
    song_record song{};
    write_field(song.file_name, "song.mp3");
    LanguageTexts texts;
    const CopyRows rows = every_row();
    for (auto _ : state) {
        copy_song_rows(rows, from, -2.0f, song);
        benchmark::DoNotOptimize(write_song_trailer(song, folder, texts, TrailerPorts{}));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_OneTurnRowsAndTrailer)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(argc, argv,
                                  {{"BM_CopyRowsInto20000Songs", "BM_PlainAssignmentsInto20000Songs",
                                    "limit: the same rows as plain assignments"}});
    return 0;
}
