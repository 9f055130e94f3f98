// The break list (list 0 of the schedule tab) on 5,000 breaks of 20 items each, every item with its
// own validity rule: one refresh of the list (the filters over every break, the order by time, the
// visible rows made and painted), offscreen in a 1400 x 800 main window.
//
// BM_RefreshBreakList: refresh_sequence_list, then the list's visible rows painted.
// BM_RefreshBreakListAndDurations: the same with the pass that follows it on the next turns of the
// event loop (every break's expected duration, 500 breaks a turn); BM_DurationSlice: one such turn.
// BM_RefreshBreakListBandFilter: the same with a band chosen (a twelfth of the breaks shown).
// BM_RefreshContentsList: the contents list's refresh on the same schedule (every row made).
// BM_PaintVisibleRows (baseline): the least a refresh can do, painting the same visible rows from a
// plain list model whose texts are made already.
// Run: QT_QPA_PLATFORM=offscreen build/bin/bench/bench_spot_break_list
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QTabWidget>

#include <array>
#include <memory>

#include "bench/support/ratio_reporter.h"
#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/forms/controls.h"
#include "platform/forms/image_list.h"
#include "platform/text/fixed_field.h"
#include "remote/settings/message_window.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_question_window.h"
#include "spot/schedule_ui/schedule_tab_window.h"

#undef slots

namespace {

using namespace vorna;

constexpr int kBreaks = 5'000;
constexpr int kItems = 20;

struct Schedule {
    Schedule()
        : window(
              "Spot", [](bool& cancel) { cancel = true; }, [] {}) {
        const std::int32_t today = ole_day_from_civil(2026, 6, 15);
        breaks.sequence_table.assign(kBreaks, sequence_record{});
        for (int b = 0; b < kBreaks; ++b) {
            sequence_record& s = breaks.sequence_table[static_cast<std::size_t>(b)];
            s.time_of_day = 1 + (b * 17) % 86399;
            write_field(s.slots[0].element_properties.log_title, "Band " + std::to_string(b % 12));
            s.slots[0].validity_rule = {0xFFFFFF, 0x7F, 0xFFF, 0, 0};
            s.maximum_duration = 600;
            for (int k = 1; k <= kItems; ++k) {
                playout_element& e = s.slots[k];
                e.kind = element_kind::media_file;
                write_field(e.title, "Spot " + std::to_string(b * kItems + k));
                e.duration = static_cast<float>(10 + (b + k) % 50);
                e.validity_rule = {0xFFFFFF, 0x7F, 0xFFF, 0, 0};
                if ((b + k) % 2)
                    e.validity_rule.first_day = today - 30, e.validity_rule.last_day = today + 30;
            }
        }
        clock.set_now(today + 0.5);
        schedule = std::make_unique<BreakSchedule>(
            ScheduleView{breaks, spot, categories, HolidayTable(holidays), texts});
        window.crea_finestra_principale(texts);
        window.show_connected_state();
        window.form()->resize(1400, 800);
        window.form()->show();
        questions = std::make_unique<SpotQuestions>(texts, window.form());
        tab = std::make_unique<ScheduleTab>(window, breaks, spot, settings, texts, *schedule,
                                            ScheduleEditorParts{*questions, messages}, std::string());
        window.maintab()->setCurrentIndex(0);
        QApplication::processEvents();
    }

    BreakTables breaks;
    SpotDataTables spot;
    std::vector<random_category_record> categories = std::vector<random_category_record>(2);
    std::array<std::int32_t, 16> holidays{};
    LanguageTexts texts;
    ManualClock clock;
    ScopedClock scoped{clock};
    settings_record settings{};
    std::unique_ptr<BreakSchedule> schedule;
    SpotMainWindow window;
    ShownMessages messages;
    std::unique_ptr<SpotQuestions> questions;
    std::unique_ptr<ScheduleTab> tab;
};

// The schedule of all the benchmarks, made by the first; its widgets end before the application
// (main ends it).
std::unique_ptr<Schedule>& schedule_slot() {
    static std::unique_ptr<Schedule> s;
    return s;
}
Schedule& schedule() {
    if (!schedule_slot()) schedule_slot() = std::make_unique<Schedule>();
    return *schedule_slot();
}

int visible_rows(ListView* view) {
    return view->viewport()->height() / std::max(1, view->sizeHintForRow(0)) + 1;
}

void refresh(benchmark::State& state, int band_entry) {
    Schedule& s = schedule();
    auto* bands = find_control<QComboBox>(s.window.filters(0), "cbvisualizza", 0);
    bands->setCurrentIndex(band_entry);
    ListView* view = s.tab->break_list();
    for (auto _ : state) {
        s.tab->refresh_sequence_list();
        QPixmap shown = view->viewport()->grab();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rows"] = view->rows().row_count();
    state.counters["visible_rows"] = visible_rows(view);
    bands->setCurrentIndex(0);
}

void BM_RefreshBreakList(benchmark::State& state) { refresh(state, 0); }

// The refresh and the pass that follows it on the next turn of the event loop (every break's
// expected duration worked out and stored).
void BM_RefreshBreakListAndDurations(benchmark::State& state) {
    Schedule& s = schedule();
    ListView* view = s.tab->break_list();
    for (auto _ : state) {
        s.tab->refresh_sequence_list();
        QPixmap shown = view->viewport()->grab();
        benchmark::DoNotOptimize(shown);
        for (int turn = 0; turn <= kBreaks / 500; ++turn) QApplication::processEvents();
    }
}

void BM_DurationSlice(benchmark::State& state) {
    Schedule& s = schedule();
    for (auto _ : state) s.schedule->refresh_expected_durations(today_day_number(), 2000, 500);
}
void BM_RefreshBreakListBandFilter(benchmark::State& state) { refresh(state, 3); }

// The contents list (list 1) of the same schedule: 105,000 rows, every one made and described.
void BM_RefreshContentsList(benchmark::State& state) {
    Schedule& s = schedule();
    s.window.maintab()->setCurrentIndex(1);
    QApplication::processEvents();
    ListView* view = s.tab->content_list();
    for (auto _ : state) {
        s.tab->refresh_sequence_content_list();
        QPixmap shown = view->viewport()->grab();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rows"] = view->rows().row_count();
    s.window.maintab()->setCurrentIndex(0);
    QApplication::processEvents();
}

void BM_PaintVisibleRows(benchmark::State& state) {
    Schedule& s = schedule();
    ListView* shown = s.tab->break_list();
    s.tab->refresh_sequence_list();
    const int n = std::min(visible_rows(shown), shown->rows().row_count());
    auto* model = new ListModel;
    ListView plain(model, nullptr);
    std::vector<ListColumn> columns;
    for (int c = 0; c < shown->rows().column_count(); ++c) columns.push_back(shown->rows().column(c));
    plain.set_columns(std::move(columns));
    plain.set_image_list(shown->rows().image_list());
    std::vector<ListRow> rows;
    for (int r = 0; r < n; ++r) {
        ListRow row;
        for (int c = 0; c < shown->rows().column_count(); ++c) row.texts.push_back(shown->rows().text(r, c));
        row.icon = shown->rows().icon(r);
        const CellColours colours = shown->rows().cell_colours(r, 0);
        row.back = colours.back;
        row.text = colours.text;
        rows.push_back(std::move(row));
    }
    model->set_rows(std::move(rows));
    plain.resize(shown->size());
    plain.show();
    QApplication::processEvents();
    for (auto _ : state) {
        QPixmap painted = plain.viewport()->grab();
        benchmark::DoNotOptimize(painted);
    }
    state.counters["visible_rows"] = n;
}

BENCHMARK(BM_RefreshBreakList)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_RefreshBreakListAndDurations)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DurationSlice)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_RefreshBreakListBandFilter)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_RefreshContentsList)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_PaintVisibleRows)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_RefreshBreakList", "BM_PaintVisibleRows", "limit: painting the visible rows"},
         {"BM_RefreshBreakListAndDurations", "BM_PaintVisibleRows", "limit: painting the visible rows"},
         {"BM_RefreshBreakListBandFilter", "BM_PaintVisibleRows", "limit: painting the visible rows"}});
    schedule_slot().reset();
    return 0;
}
