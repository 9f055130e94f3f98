// The copy list of the pre-listen window onto 20,000 songs, one song per turn of the event loop: the
// rows copied into a song record (every row ticked) beside the baseline that copies each text row
// through its trimmed text, as the page's captions show it; and one whole turn, the rows and the
// song's trailer written into its 1 MB media file, against the 16 ms of a frame.
// Run: build/bin/bench/bench_prelisten_copies
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// The baseline: each text row read as its text and written back, the other rows as in copy_song_rows.
template <std::size_t N>
void copy_as_text(char (&to)[N], const char (&from)[N]) {
    write_field(to, read_field(from));
}

void copy_through_texts(const song_record& from, float fade, song_record& to) {
    copy_as_text(to.artist, from.artist);
    copy_as_text(to.genre1, from.genre1);
    copy_as_text(to.genre2, from.genre2);
    copy_as_text(to.genre3, from.genre3);
    copy_as_text(to.comment, from.comment);
    copy_as_text(to.album, from.album);
    copy_as_text(to.composers, from.composers);
    copy_as_text(to.label, from.label);
    copy_as_text(to.artist_alias, from.artist_alias);
    copy_as_text(to.custom_text1, from.custom_text1);
    copy_as_text(to.custom_text2, from.custom_text2);
    copy_as_text(to.custom_text3, from.custom_text3);
    copy_as_text(to.title_alias, from.title_alias);
    CopyRows others = every_row();
    for (int r : {1, 3, 4, 5, 9, 19, 20, 21, 22, 26, 27, 28, 29}) others.reset(static_cast<std::size_t>(r));
    copy_song_rows(others, from, fade, to);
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

void BM_Baseline_CopyRowsThroughTexts(benchmark::State& state) {
    const song_record from = source_song();
    std::vector<song_record> songs(kSongs);
    for (auto _ : state) {
        for (song_record& s : songs) copy_through_texts(from, -2.0f, s);
        benchmark::DoNotOptimize(songs.data());
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_Baseline_CopyRowsThroughTexts)->Unit(benchmark::kMillisecond);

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

BENCHMARK_MAIN();
