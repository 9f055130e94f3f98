// The random-files window's list 22 on 5,000 categories: the first fill, a refresh of the whole
// table when nothing or one entry changed (rows written only where they differ), and one studio record
// or a burst of 5,000 through the rows they touch; beside the limit of a refresh, every row's texts
// worked out once and nothing written. Run offscreen:
// QT_QPA_PLATFORM=offscreen build/bin/bench/bench_random_files
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "platform/core/clock.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/main/main_pages.h"
#include "remote/rotation/random_files_rows.h"
#include "remote/rotation/random_files_window.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/command_button_bars.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_tables.h"

using namespace vorna;

namespace {

constexpr std::int32_t kEntries = 5000;
constexpr double kNow = 47182.5;  // a day at 12:00

struct Catalogue {
    SettingsState config;
    SongTables archive;
    RandomTables random;
    Catalogue() {
        for (std::int32_t i = 1; i <= kEntries; ++i) {
            random_category_record& r = random.random_table[static_cast<std::size_t>(i)];
            // The remainders spread the values over the table. Entry 2500, which the benchmarks
            // below change, gets kind 4, the name Jingle 2500.mp3, codes NEWS and C21, duration
            // 45, bit 4 cleared in the rule's first mask and a last play 10 days before kNow.
            r.entry_kind = i % 9 == 0 ? 2 : 4;
            write_field(r.entry_name, "Jingle " + std::to_string(i) + (i % 9 == 0 ? ".mpl" : ".mp3"));
            write_field(r.category_codes[0], i % 2 ? "JIN" : "NEWS");
            write_field(r.category_codes[1], "C" + std::to_string(i % 37));
            r.entry_duration = static_cast<float>(5 + i % 60);
            r.entry_rule = {0xFFFFFF & ~(1 << (i % 24)), 0x7F, 0xFFF, 0, 0};
            random.random_last_play[static_cast<std::size_t>(i)] = kNow - (i % 30);
        }
    }
};

// The window alone: no command bars, no main window's pages.
struct NoBars final : CommandButtonBars {
    void add_command_button(CommandButton*) override {}
};
struct NoPages final : MainPages {
    void show_page(int) override {}
    int shown_page() const override { return 0; }
    void maintab_Change() override {}
};

struct Page {
    // The window is built from the members above it and so stands last; it is also destroyed
    // first, before the host widget it was built into.
    Catalogue c;
    QWidget host;
    NoBars bars;
    NoPages pages;
    ManualClock clock{kNow};
    RandomFilesWindow window;
    Page() : window(c.random, c.archive, c.config.texts, nullptr, {bars, pages, clock, nullptr}) {
        host.resize(1200, 700);
        window.build_editacasuali_window(&host);
    }
};

std::unique_ptr<Page> filled_page() {
    auto p = std::make_unique<Page>();
    // The first fill is done here, so the benchmarks that start from a filled page do not measure
    // it.
    p->window.casuali_display(true);
    return p;
}

void BM_FirstFill(benchmark::State& state) {
    for (auto _ : state) {
        // Building and destroying the page are left out of the time; each round needs a new page
        // because a first fill happens once per window.
        state.PauseTiming();
        auto p = std::make_unique<Page>();
        state.ResumeTiming();
        p->window.casuali_display(true);
        benchmark::DoNotOptimize(p->window.list()->rows().row_count());
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFill)->Unit(benchmark::kMillisecond);

void BM_DisplayNothingChanged(benchmark::State& state) {
    auto p = filled_page();
    // The tables stay untouched between calls, so this is the cost of finding that no row differs.
    for (auto _ : state) p->window.casuali_display(false);
}
BENCHMARK(BM_DisplayNothingChanged)->Unit(benchmark::kMillisecond);

void BM_DisplayOneChanged(benchmark::State& state) {
    auto p = filled_page();
    int n = 0;
    for (auto _ : state) {
        // The counter makes the name new in each round; with a fixed name the second round would
        // find nothing changed.
        write_field(p->c.random.random_table[2500].entry_name, "Renamed " + std::to_string(++n) + ".mp3");
        p->window.casuali_display(false);
    }
}
BENCHMARK(BM_DisplayOneChanged)->Unit(benchmark::kMillisecond);

// The limit of a refresh: every row's texts worked out once from the tables, nothing compared or
// written into the view.
void BM_PlainComputeEveryRow(benchmark::State& state) {
    auto p = filled_page();
    const ListView& view = *p->window.list();
    const RandomRowSources src{p->c.random, HolidayTable(p->c.archive.holiday_table.data(), kHolidayEntries),
                               p->c.config.texts};
    const RandomFilesFilter all = random_files_filter(0, "", kNow);
    std::vector<std::int32_t> keys;
    // The keys come from the tags of the filled view, so the same rows are worked out in the same
    // order. Parsing them here keeps it out of the measured loop.
    for (int r = 0; r < view.rows().row_count(); ++r) keys.push_back(std::stoi(view.rows().tag(r)));
    // One row value is reused for all keys, as nothing is kept; DoNotOptimize stops the compiler
    // from dropping the unused texts.
    RandomFileRow value;
    for (auto _ : state) {
        for (const std::int32_t key : keys) {
            casuali_row_text(src, key, all, value);
            benchmark::DoNotOptimize(value.texts.data());
        }
    }
}
BENCHMARK(BM_PlainComputeEveryRow)->Unit(benchmark::kMillisecond);

void BM_OneStudioRecord(benchmark::State& state) {
    auto p = filled_page();
    const std::vector<std::int32_t> one{2500};
    int n = 0;
    for (auto _ : state) {
        // Code slot 2 is empty at first. The remainder keeps the text to at most four characters,
        // and it still differs from the round before, even where X999 is followed by X0.
        write_field(p->c.random.random_table[2500].category_codes[2], "X" + std::to_string(++n % 1000));
        p->window.refresh_categories(one);
    }
}
BENCHMARK(BM_OneStudioRecord)->Unit(benchmark::kMicrosecond);

void BM_Burst5000Records(benchmark::State& state) {
    auto p = filled_page();
    std::vector<std::int32_t> all;
    for (std::int32_t i = 1; i <= kEntries; ++i) all.push_back(i);
    int n = 0;
    for (auto _ : state) {
        // One new text per round for all 5,000 entries, so each row named in the call really has
        // changed. Writing the table is part of the measured time.
        ++n;
        for (std::int32_t i = 1; i <= kEntries; ++i)
            write_field(p->c.random.random_table[static_cast<std::size_t>(i)].category_codes[2],
                        "B" + std::to_string(n));
        p->window.refresh_categories(all);
    }
}
BENCHMARK(BM_Burst5000Records)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when QApplication is constructed, so the variable has to be set
    // before. A value already given by the caller is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const char* limit = "limit: every row's texts worked out once, nothing written";
    // The first fill and the single record have no pair here, because the limit covers a pass over
    // all rows of a page already filled.
    vorna::bench::run_with_ratios(argc, argv,
                                  {{"BM_DisplayNothingChanged", "BM_PlainComputeEveryRow", limit},
                                   {"BM_DisplayOneChanged", "BM_PlainComputeEveryRow", limit},
                                   {"BM_Burst5000Records", "BM_PlainComputeEveryRow", limit}});
    return 0;
}
