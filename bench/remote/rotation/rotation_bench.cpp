// The rotation's costs: filling the rotation of a 512-request playlist over a 20,480-song archive,
// one count-mode recount beside a plain pass over the song table that reads the same fields, a random
// file of a folder of 10,000 files, and a burst of 5,000 category records from the studio with the
// one refresh of the list that follows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/core/random_source.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/break_tables.h"
#include "remote/playlists/list_tables.h"
#include "remote/rotation/random_catalogue.h"
#include "remote/rotation/random_folder.h"
#include "remote/rotation/rotation_engine.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_tables.h"
#include "remote/songs/validity_rules.h"

namespace {

using namespace vorna;

struct RotationState {
    SettingsState config;
    SongTables archive;
    ElementListTables lists;
    BreakTables breaks;
    RandomTables random;
};

constexpr std::int32_t kSongs = 20480;
constexpr int kGenres = 40;
const double kNow = ole_from_civil(2030, 3, 5, 12, 30, 0);

std::string folder() {
    static const std::string f = [] {
        auto p =
            std::filesystem::temp_directory_path() / ("vorna_bench_rotation_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p / "Debug");
        set_app_folder(p.string() + "/");
        return p.string() + "/";
    }();
    return f;
}

// 20,480 songs: 3,000 artists, 40 genres, three languages, years 1960..2029, about a quarter never
// played, the rest played over the last two months.
std::unique_ptr<RotationState> make_state() {
    auto s = std::make_unique<RotationState>();
    SeededRandom r(1);
    s->archive.songs.assign(static_cast<std::size_t>(kSongs) + 1, song_record{});
    s->archive.song_count = kSongs;
    for (std::int32_t i = 1; i <= kSongs; ++i) {
        song_record& x = s->archive.songs[static_cast<std::size_t>(i)];
        write_field(x.artist, "Artist " + std::to_string(r.below(3000)));
        write_field(x.title, "Title " + std::to_string(i));
        write_field(x.file_name, "song" + std::to_string(i) + ".mp3");
        write_field(x.genre1, "g" + std::to_string(r.below(kGenres)));
        if (r.below(3) == 0) write_field(x.genre2, "g" + std::to_string(r.below(kGenres)));
        x.language = static_cast<std::uint8_t>(1 + r.below(3));
        x.year = static_cast<std::int16_t>(1960 + r.below(70));
        x.rate = static_cast<std::uint8_t>(r.below(11));
        x.bpm = static_cast<std::uint8_t>(60 + r.below(120));
        x.weight = static_cast<std::uint8_t>(r.below(11));
        x.validity_rule = {0xFFFFFF, 127, 4095, ole_day_from_civil(2020, 1, 1), 0};
        x.daypart_flag = static_cast<std::int16_t>(r.below(2) ? -1 : 0);
        if (r.below(4)) {
            x.last_play = x.title_last_play = kNow - 1 - static_cast<double>(r.below(60 * 24)) / 24.0;
            x.artist_last_play = x.last_play;
            x.scheduled_time = x.last_play;
        }
    }
    studio_settings_block& studio = *s->config.studio_settings;
    studio.default_artist_distance = 2;
    studio.default_title_distance = 4;
    studio.hit_list_distance = 3;
    studio.default_item_duration = 210;
    return s;
}

// Request n of the playlist: a genre, every fourth also a language, every fifth a year range; the
// modes in turn.
playout_element request(int n, double air_time) {
    playout_element e{};
    e.kind = element_kind::genre_request;
    e.item_date = air_time;
    write_field(e.code_a1, "g" + std::to_string(n % kGenres));
    if (n % 4 == 0) e.sub_type = static_cast<std::uint8_t>(1 + n % 3);
    if (n % 5 == 0) {
        e.year_from = 1980;
        e.year_to = 1999;
    }
    e.day_part = static_cast<std::uint8_t>(n % 4);
    e.element_properties.stop_mode = 5;
    return e;
}

struct Engine {
    std::unique_ptr<RotationState> state = make_state();
    ManualClock clock{kNow};
    ScopedClock scoped{clock};
    SeededRandom random{7};
    RandomFolderPicker folders{folder() + "Temp/Random/", clock, random};
    RotationEngine engine{RotationEngineTables::of(*state), clock, random, folders};
};

void BM_FillRotation512(benchmark::State& st) {
    Engine e;
    int chosen = 0;
    for (auto _ : st) {
        st.PauseTiming();
        for (int p = 1; p <= 512; ++p)
            e.state->lists.edit_list[static_cast<std::size_t>(p)] = request(p, kNow + p * 3.5 / 1440.0);
        st.ResumeTiming();
        e.engine.fill_rotation(1, [&chosen](int n) { chosen = n; });
    }
    if (chosen != 512)
        st.SkipWithError(("only " + std::to_string(chosen) + " requests became songs").c_str());
    st.counters["songs"] = chosen;
    // Which songs were chosen, as one number (the same choices give the same number).
    std::uint64_t choices = 0;
    for (int p = 1; p <= 512; ++p)
        choices = choices * 1000003 + static_cast<std::uint64_t>(e.state->lists.edit_list[static_cast<std::size_t>(p)].song_index);
    st.counters["choices"] = static_cast<double>(choices % 1000000007);
}
BENCHMARK(BM_FillRotation512)->Unit(benchmark::kMillisecond)->Iterations(1);

// The random-song window's recount: a genre, a language and a year range.
playout_element window_request() {
    playout_element r = request(8, kNow);
    r.year_from = 1970;
    r.year_to = 2010;
    return r;
}

void BM_Recount(benchmark::State& st) {
    Engine e;
    e.state->lists.edit_list[1] = request(1, kNow);
    const playout_element r = window_request();
    std::int32_t n = 0;
    for (auto _ : st) benchmark::DoNotOptimize(n = e.engine.count_matching_songs(1, 1, r));
    st.counters["matching"] = n;
}
BENCHMARK(BM_Recount)->Unit(benchmark::kMillisecond);

// One plain pass over the song table reading the fields the filter reads: the record state, the
// three texts that must be there, the hit list, the suspension mark, the hour mask and validity rule,
// the language, the three genres, the year, rate and BPM. The songs that pass.
std::int32_t plain_pass(const SongTables& a, std::string_view genre, int language, int year_low, int year_high) {
    const std::int32_t today = static_cast<std::int32_t>(std::floor(kNow));
    const HolidayTable holidays(a.holiday_table.data(), kHolidayEntries);
    const ValidityDay day = calendar_day(0);
    std::int32_t n = 0;
    for (std::int32_t i = 1; i <= a.song_count; ++i) {
        const song_record& s = a.songs[static_cast<std::size_t>(i)];
        if (s.record_state == -1 || !s.file_name[0] || !s.artist[0] || !s.title[0]) continue;
        if (s.suspended == 1 || song_is_hit(s, today)) continue;
        if (!(s.validity_rule.hour_mask & (1 << 12)) ||
            validity_state(s.validity_rule, day, holidays) != validity::valid)
            continue;
        if (language != 0 && s.language != language) continue;
        if (cut_at_zero(std::string_view(s.genre1, sizeof s.genre1)) != genre &&
            cut_at_zero(std::string_view(s.genre2, sizeof s.genre2)) != genre &&
            cut_at_zero(std::string_view(s.genre3, sizeof s.genre3)) != genre)
            continue;
        if (s.year < year_low || s.year > year_high || s.bpm > 230) continue;
        ++n;
    }
    return n;
}

// The recount's floor: one plain pass for the window's request.
void BM_PlainPassSameFields(benchmark::State& st) {
    Engine e;
    std::int32_t n = 0;
    for (auto _ : st) benchmark::DoNotOptimize(n = plain_pass(e.state->archive, "g8", 3, 1970, 2010));
    st.counters["matching"] = n;
}
BENCHMARK(BM_PlainPassSameFields)->Unit(benchmark::kMillisecond);

// The fill's floor: one plain pass over the songs for each of the 512 requests (their genres,
// languages and years), choosing nothing.
void BM_PlainPassPerRequest512(benchmark::State& st) {
    Engine e;
    std::int64_t n = 0;
    for (auto _ : st) {
        for (int p = 1; p <= 512; ++p) {
            const playout_element r = request(p, kNow);
            n += plain_pass(e.state->archive, cut_at_zero(std::string_view(r.code_a1, sizeof r.code_a1)),
                            r.sub_type, r.year_from ? r.year_from : 0, r.year_to ? r.year_to : 9999);
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PlainPassPerRequest512)->Unit(benchmark::kMillisecond);

// A random file of a folder of 10,000 files, remembering (the markers of the files given out so far
// are read each time; a round lasts 10,000 calls).
void BM_FolderDraw10000(benchmark::State& st) {
    const std::string files = folder() + "files10000/";
    std::filesystem::create_directories(files);
    for (int i = 0; i < 10000; ++i) std::ofstream(files + "jingle" + std::to_string(i) + ".mp3");
    ManualClock clock{kNow};
    SeededRandom random{3};
    RandomFolderPicker picker(folder() + "Temp/Random/", clock, random);
    const int mode = static_cast<int>(st.range(0));
    for (auto _ : st) {
        std::string result, source = files;
        picker.filecasualedacartella(result, source, mode, true);
        if (result.empty()) st.SkipWithError("nothing chosen");
    }
}
BENCHMARK(BM_FolderDraw10000)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// 5,000 records of code 230 as the link hands them over, then the refresh timer: the table is current
// and the list gets its one refresh of 5,000 rows (each row's texts made as a list would show them).
void BM_Burst5000Records(benchmark::State& st) {
    auto state = make_state();
    std::vector<std::string> records;
    for (std::int32_t i = 1; i <= 5000; ++i) {
        random_category_record r{};
        r.entry_kind = 4;
        write_field(r.entry_name, "file" + std::to_string(i) + ".mp3");
        write_field(r.category_codes[0], "ID");
        r.own_index = i;
        records.emplace_back(reinterpret_cast<const char*>(&r), sizeof r);
    }
    std::vector<std::string> rows(5001);
    // The list's rows as the refresh writes them, and the refresh timer.
    struct Rows final : RandomFilesList, RefreshTimer {
        const RandomTables& random;
        std::vector<std::string>& rows;
        bool running = false;
        Rows(const RandomTables& r, std::vector<std::string>& out) : random(r), rows(out) {}
        void casuali_display(bool) override {}
        void refresh_categories(std::span<const std::int32_t> changed) override {
            for (std::int32_t i : changed) {
                const random_category_record& r = random.random_table[static_cast<std::size_t>(i)];
                rows[static_cast<std::size_t>(i)] = read_field(r.entry_name) + "\t" + category_code_list(r);
            }
        }
        bool refresh_running() const override { return running; }
        void start_refresh() override { running = true; }
    } list{state->random, rows};
    bool& running = list.running;
    RandomCatalogue catalogue(state->random, state->config.texts, folder(), {nullptr, nullptr, &list, &list});
    for (auto _ : st) {
        for (const std::string& r : records) catalogue.handle_random_category(r);
        running = false;
        catalogue.aggiornalistacasuali_Timer();
    }
    benchmark::DoNotOptimize(rows.data());
}
BENCHMARK(BM_Burst5000Records)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    folder();
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_FillRotation512", "BM_PlainPassPerRequest512",
          "limit: one plain pass over the songs per request"},
         {"BM_Recount", "BM_PlainPassSameFields", "limit: one plain pass over the songs"}});
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
    return 0;
}
