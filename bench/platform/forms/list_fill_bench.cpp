// Filling 20,481 rows into a list view: our table model against a plain QStandardItemModel.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include "bench/support/ratio_reporter.h"
#include "platform/forms/image_list.h"
#include "platform/forms/list_view.h"

using namespace vorna;

namespace {

// Measures how fast a list view's model takes in a large table, rewrites one column and sorts.
// Both fill runs use the same cell texts, colours, icons and row numbers, so they differ in the
// model and in how rows reach it: one batch against one append per row. The refresh and sort runs
// fill their view once before timing and then work on it again and again. A QApplication must
// exist before a view is built, so main creates it before starting the runs.
constexpr int rows = 20481;
constexpr int columns = 9;

// Texts depend on row and column alone, so all runs see the same data. Artists repeat every 997
// rows, and columns 3 to 8 give texts such as "3:1" for row 61.
QString cell(int r, int c) {
    switch (c) {
        case 0:
            return QString::number(r + 1);
        case 1:
            return QStringLiteral("Artist %1").arg(r % 997);
        case 2:
            return QStringLiteral("Title of song %1").arg(r);
        default:
            return QStringLiteral("%1:%2").arg(c).arg(r % 60);
    }
}

// Every column and every row's texts, without images (the view the refresh and sort runs start from).
void fill_texts(ListView& view) {
    view.set_columns(std::vector<ListColumn>(columns));
    std::vector<ListRow> batch(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) batch[static_cast<std::size_t>(r)].texts.push_back(cell(r, c));
    // The batch is moved in, so the rows' texts need not be copied at the call.
    view.rows().append_rows(std::move(batch));
}

void BM_ListModelFill(benchmark::State& state) {
    // Made outside the loop: it is not timed, and it outlives the views that are given its
    // address.
    const ImageList iml = make_iml();
    for (auto _ : state) {
        // A new view per iteration, so each fill starts empty; building and destroying the view
        // are timed too, as in the reference run.
        ListView view;
        view.set_image_list(&iml);
        std::vector<ListColumn> cols(columns);
        view.set_columns(cols);
        std::vector<ListRow> batch;
        batch.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            ListRow row;
            row.texts.reserve(columns);
            for (int c = 0; c < columns; ++c) row.texts.push_back(cell(r, c));
            // Icon numbers run from 1 to 56 and start over: row 55 gets 56, row 56 gets 1.
            row.icon = 1 + r % 56;
            row.tag = std::to_string(r + 1);
            row.back = r % 2 ? rgb(37, 37, 37) : rgb(0, 0, 0);
            row.text = colour_white;
            batch.push_back(std::move(row));
        }
        view.rows().append_rows(std::move(batch));
        benchmark::DoNotOptimize(view.rows().row_count());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_StandardItemModelFill(benchmark::State& state) {
    const ImageList iml = make_iml();
    for (auto _ : state) {
        QTreeView view;
        // The view does not own the model set on it; both are locals and end with the iteration.
        QStandardItemModel model(0, columns);
        view.setModel(&model);
        for (int r = 0; r < rows; ++r) {
            QList<QStandardItem*> items;
            items.reserve(columns);
            const QBrush back(r % 2 ? QColor(37, 37, 37) : QColor(0, 0, 0));
            for (int c = 0; c < columns; ++c) {
                // appendRow passes ownership to the model, which deletes the items when it is
                // destroyed.
                auto* item = new QStandardItem(cell(r, c));
                item->setBackground(back);
                item->setForeground(QBrush(Qt::white));
                // Icon and row number belong to the row as a whole, so the first column alone
                // carries them, while the colours have to be set on all nine items.
                if (c == 0) {
                    item->setIcon(iml.icon(1 + r % 56));
                    item->setData(QString::number(r + 1), Qt::UserRole + 1);
                }
                items.push_back(item);
            }
            // The view is already attached, so the model announces each row to it as it is added.
            model.appendRow(items);
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// Refreshing every row's text in place (the element lists' redisplay).
void BM_ListModelRefreshTexts(benchmark::State& state) {
    ListView view;
    fill_texts(view);
    int round = 0;
    for (auto _ : state) {
        // The round number makes each pass write a new text ("Title 5 1", then "Title 5 2"), so no
        // pass stores what is already there.
        ++round;
        for (int r = 0; r < rows; ++r)
            view.rows().set_text(r, 2, QStringLiteral("Title %1 %2").arg(r).arg(round));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_ListModelSort(benchmark::State& state) {
    ListView view;
    fill_texts(view);
    bool ascending = true;
    for (auto _ : state) {
        view.sort_by(2, ascending);
        // Turning the direction round makes the next pass reorder the rows instead of finding them
        // already sorted.
        ascending = !ascending;
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

}  // namespace

BENCHMARK(BM_ListModelFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardItemModelFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListModelRefreshTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListModelSort)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Lets the run work without a display, unless the caller chose a platform. It must come before
    // QApplication, which picks its platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vorna::bench::run_with_ratios(argc, argv,
                                  {{"BM_ListModelFill", "BM_StandardItemModelFill",
                                    "reference: the same rows into a plain QStandardItemModel"}});
    return 0;
}
