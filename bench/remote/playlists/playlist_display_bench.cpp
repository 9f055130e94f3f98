// display_playlist of a full 512-element edit list into its list view (first fill, full refresh,
// unchanged refresh, one changed row, each with and without painting), beside filling the same rows
// into a bare QStandardItemModel.
//
// Run: QT_QPA_PLATFORM=offscreen build/bin/bench/bench_remote_playlists
#include "remote/playlists/playlistview_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <memory>

#include "bench/support/ratio_reporter.h"
#include "platform/core/app_folder.h"
#include "platform/text/fixed_field.h"
#include "remote/main/remote_state.h"
#include "remote/records/element_ops.h"
#include "tests/support/playlist_models.h"
#include "remote/settings/language.h"

using namespace vorna;

namespace {

// A full edit list of songs, files and events with intros, outros, colours and links.
struct Bench {
    // Creates and shows a widget, so a QApplication must already exist when the first benchmark
    // calls bench().
    Bench() {
        state = std::make_unique<RemoteState>();
        read_language_file(std::string(VORNA_SOURCE_DIR) + "/resources/Languages/English.lng",
                           state->config.texts);
        init_defaults(*state);
        // 300 songs are enough, because the places below refer only to indexes 1 to 300.
        for (int i = 1; i <= 300; ++i) {
            song_record& s = state->archive.songs[static_cast<std::size_t>(i)];
            write_field(s.artist, "Artist " + std::to_string(i));
            write_field(s.title, "Title of song " + std::to_string(i));
            write_field(s.genre1, "Pop");
            write_field(s.album, "Album " + std::to_string(i % 17));
            s.year = static_cast<std::int16_t>(1970 + i % 50);
            s.language = static_cast<std::uint8_t>(i % 5);
        }
        for (int p = 1; p <= kLastPlace; ++p) {
            playout_element& e = state->lists.edit_list[static_cast<std::size_t>(p)];
            init_object(e);
            // Times are fractions of a day: .25 is 06:00 and each place adds 200 seconds, so place
            // 1 starts at 06:03:20.
            e.item_date = 46377.25 + p * 200.0 / 86400;
            // Out of every four places two are songs, one is a media file and one is an event.
            switch (p % 4) {
                case 0:
                case 1:
                    e.kind = element_kind::song;
                    // The added 1 keeps the index off slot 0: place 300 gives song 1 and place 304
                    // gives song 5.
                    e.song_index = 1 + p % 300;
                    e.cue_points = {0, 12, 0, 0, 180, 200, 0, 200};
                    e.duration = 200;
                    break;
                case 2:
                    e.kind = element_kind::media_file;
                    write_field(e.file_name, "Jingle " + std::to_string(p) + ".mp3");
                    write_field(e.second_text, "C:\\Music\\Jingles\\");
                    e.duration = 8;
                    // Media files sit at places 2, 6, 10, 14 and so on; this colours every second
                    // one (2, 10, 18), so coloured and plain rows are mixed.
                    e.colour = p % 8 == 2 ? 0x5A0000 : 0;
                    break;
                default:
                    e.kind = element_kind::event;
                    write_field(e.file_name, "Time announcement");
                    // Sets the flag on every third event: places 3, 15 and 27, but not 7 or 11.
                    e.element_properties.flags = p % 12 == 3 ? 0x1 : 0;
                    break;
            }
        }
        models = std::make_unique<test::PlaylistModels<RemoteState>>(*state, test::ListRules::none);
        views = std::make_unique<PlaylistViews>(models->lists, models->media, models->messages,
                                                models->placeholders);
        view = views->create_element_list(1, nullptr);
        // The same size as the reference tree view, so that painted figures cover an equal area.
        view->resize(1600, 900);
        view->show();
        // Handles the events that showing the view has queued, so they don't fall into the first
        // timed iteration.
        QApplication::processEvents();
    }
    void paint() {
        // repaint() paints at once, while update() would only schedule it and could let the
        // painting slip out of the measured time.
        view->viewport()->repaint();
        QApplication::processEvents();
    }
    // Declared in order of dependence: the views use the models and the models use the state, so
    // destruction in reverse order keeps each alive long enough.
    std::unique_ptr<RemoteState> state;
    std::unique_ptr<test::PlaylistModels<RemoteState>> models;
    std::unique_ptr<PlaylistViews> views;
    ListView* view = nullptr;
};

Bench& bench() {
    // One instance serves all the benchmarks, so titles written by one are still in the edit list
    // when the next starts.
    static Bench b;
    return b;
}

void BM_DisplayFirstFill(benchmark::State& st) {
    Bench& b = bench();
    const bool painted = st.range(0) != 0;
    for (auto _ : st) {
        st.PauseTiming();
        // Emptied with the clock stopped, so only building the rows again is measured.
        b.view->rows().clear_rows();
        st.ResumeTiming();
        b.models->lists.display_playlist(1);
        if (painted) b.paint();
    }
    st.counters["rows"] = b.view->rows().row_count();
}
BENCHMARK(BM_DisplayFirstFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every row changes (a title on every element), as after loading another playlist of the same length.
void BM_DisplayFullRefresh(benchmark::State& st) {
    Bench& b = bench();
    const bool painted = st.range(0) != 0;
    int round = 0;
    // Fills the rows beforehand, so the timed calls update existing rows and do not create them.
    b.models->lists.display_playlist(1);
    for (auto _ : st) {
        st.PauseTiming();
        // The new number makes every title differ from the previous iteration's; with equal text
        // the call would measure an unchanged refresh.
        ++round;
        for (int p = 1; p <= kLastPlace; ++p)
            write_field(b.state->lists.edit_list[static_cast<std::size_t>(p)].title,
                        "take " + std::to_string(round));
        st.ResumeTiming();
        b.models->lists.display_playlist(1);
        if (painted) b.paint();
    }
}
BENCHMARK(BM_DisplayFullRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DisplayUnchanged(benchmark::State& st) {
    Bench& b = bench();
    // This untimed call brings the rows up to date, so the timed ones find nothing to change.
    b.models->lists.display_playlist(1);
    for (auto _ : st) b.models->lists.display_playlist(1);
}
BENCHMARK(BM_DisplayUnchanged)->Unit(benchmark::kMillisecond);

void BM_DisplayOneRowChanged(benchmark::State& st) {
    Bench& b = bench();
    const bool painted = st.range(0) != 0;
    b.models->lists.display_playlist(1);
    int round = 0;
    for (auto _ : st) {
        st.PauseTiming();
        // Place 200 is a song, as 200 % 4 is 0; only its title changes between two calls.
        write_field(b.state->lists.edit_list[200].title, "take " + std::to_string(++round));
        st.ResumeTiming();
        b.models->lists.display_playlist(1);
        if (painted) b.paint();
    }
}
BENCHMARK(BM_DisplayOneRowChanged)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same 513 rows of texts and per-cell colours into a bare QStandardItemModel shown in a tree view.
void BM_StandardItemModelFill(benchmark::State& st) {
    Bench& b = bench();
    b.models->lists.display_playlist(1);
    // The texts are copied out before timing, so the loop measures the Qt model alone and not
    // reading from the list view.
    std::vector<QStringList> texts;
    for (int r = 0; r < b.view->rows().row_count(); ++r) {
        QStringList row;
        for (int c = 0; c < 8; ++c) row << b.view->rows().text(r, c);
        texts.push_back(row);
    }
    QStandardItemModel model(0, 8);
    QTreeView tree;
    tree.setModel(&model);
    tree.resize(1600, 900);
    tree.show();
    const bool painted = st.range(0) != 0;
    for (auto _ : st) {
        // Removing the old rows is part of the time here, and it also deletes their items, which
        // the model owns once appendRow has taken them.
        model.removeRows(0, model.rowCount());
        for (std::size_t r = 0; r < texts.size(); ++r) {
            QList<QStandardItem*> items;
            for (int c = 0; c < 8; ++c) {
                auto* item = new QStandardItem(texts[r][c]);
                item->setBackground(QColor(60, 50, 60));
                item->setForeground(QColor(255, 255, 255));
                items << item;
            }
            model.appendRow(items);
        }
        if (painted) {
            tree.viewport()->repaint();
            QApplication::processEvents();
        }
    }
}
BENCHMARK(BM_StandardItemModelFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin when constructed. A value
    // already set is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    set_app_folder("/tmp/vorna-bench-playlists/");
    const char* reference = "reference: the same rows into a plain QStandardItemModel";
    // The suffix is the Arg value, 0 without painting and 1 with it, so each figure is compared
    // with a reference measured the same way. The unchanged and one-row benchmarks run without a
    // ratio.
    vorna::bench::run_with_ratios(argc, argv,
                                  {{"BM_DisplayFirstFill/0", "BM_StandardItemModelFill/0", reference},
                                   {"BM_DisplayFirstFill/1", "BM_StandardItemModelFill/1", reference},
                                   {"BM_DisplayFullRefresh/0", "BM_StandardItemModelFill/0", reference},
                                   {"BM_DisplayFullRefresh/1", "BM_StandardItemModelFill/1", reference}});
    return 0;
}
