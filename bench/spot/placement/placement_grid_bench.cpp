// Drawing the 60-day grid: 50 breaks over the 60 days (3,000 cells, the header and the totals row),
// the whole grid painted into a picture, and the repaint after a click (the cell and its total).
//
// BM_PaintWholeGrid: the grid view paints every cell.
// BM_PaintVisibleGrid: what a window of 1200 x 600 pixels shows of it.
// BM_PaintClickedCell: the grid view repaints what a click changed.
// BM_FillTheGridOnce (the limit): every pixel of the grid's picture written once, by one fill; a
// painting of the grid writes each of them at least once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include "bench/support/ratio_reporter.h"
#include "spot/placement/placement_grid_window.h"

namespace {

using namespace vorna;

constexpr int kRows = 50;

struct Grid {
    Grid() {
        grid.first_day = 46000;
        for (int b = 0; b < kRows; ++b) grid.breaks.push_back(b);
        grid.cells.resize(kRows * PlacementGrid::kDays);
        for (int i = 0; i < kRows * PlacementGrid::kDays; ++i) {
            GridCell& c = grid.cells[static_cast<std::size_t>(i)];
            c.count = i % 39;
            if (i % 11 == 0) c.kind = GridCell::Kind::blocked;
            if (i % 17 == 0) c.kind = GridCell::Kind::own, c.text = "Acme spot summer";
        }
        std::vector<QString> headers, times;
        for (int d = 0; d < PlacementGrid::kDays; ++d)
            headers.push_back(QString("Mon %1 Jun").arg(d % 30 + 1));
        for (int b = 0; b < kRows; ++b)
            times.push_back(QString::asprintf("%02d:%02d:00", 6 + b / 4, (b % 4) * 15));
        view.set_captions("Time", "Total");
        view.set_grid(&grid, headers, times);
    }
    PlacementGrid grid;
    PlacementGridView view;
};

Grid& grid() {
    static Grid g;
    return g;
}

void BM_PaintWholeGrid(benchmark::State& state) {
    Grid& g = grid();
    QPixmap picture(g.view.size());
    for (auto _ : state) {
        g.view.render(&picture);
        benchmark::DoNotOptimize(picture);
    }
    state.counters["cells"] = g.view.cells_painted();
}

// What a window of 1200 x 600 pixels shows of the grid (its scroll area paints only that).
void BM_PaintVisibleGrid(benchmark::State& state) {
    Grid& g = grid();
    QPixmap picture(g.view.size());
    const QRegion shown(0, 0, 1200, 600);
    for (auto _ : state) {
        g.view.render(&picture, QPoint(), shown);
        benchmark::DoNotOptimize(picture);
    }
    state.counters["cells"] = g.view.cells_painted();
}

void BM_PaintClickedCell(benchmark::State& state) {
    Grid& g = grid();
    QPixmap picture(g.view.size());
    QRegion changed(g.view.cell_rect(20, 30));
    changed += g.view.cell_rect(kRows, 30);
    for (auto _ : state) {
        g.view.render(&picture, QPoint(), changed);
        benchmark::DoNotOptimize(picture);
    }
}

void BM_FillTheGridOnce(benchmark::State& state) {
    Grid& g = grid();
    QPixmap picture(g.view.size());
    for (auto _ : state) {
        QPainter p(&picture);
        p.fillRect(QRect(QPoint(0, 0), g.view.size()), QColor(190, 90, 0));
        p.end();
        benchmark::DoNotOptimize(picture);
    }
}

BENCHMARK(BM_PaintWholeGrid)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PaintVisibleGrid)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PaintClickedCell)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_FillTheGridOnce)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

// The placement's benchmarks of both files, with their ratios.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_PlaceSixtyDays", "BM_ReadEverySlot", "limit: reading every slot once a day"},
         {"BM_PaintWholeGrid", "BM_FillTheGridOnce", "limit: every pixel of the grid written once"}});
    return 0;
}
