// The song archive window on 20,480 songs: filling list 20 and showing its first screen (beside a bare
// QStandardItemModel filled with the same texts), one search keystroke of artist, title and free text
// (beside a plain lower-case substring scan of the same texts), and one refresh tick of the visible
// rows. Run offscreen: QT_QPA_PLATFORM=offscreen build/bin/bench/bench_song_list
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>

#include <map>
#include <memory>

#include "bench/support/ratio_reporter.h"
#include "platform/forms/image_list.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/playlists/list_tables.h"
#include "remote/records/list_numbers.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_columns.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/songs/song_search.h"
#include "remote/songs/songlist_window.h"
#include "tests/remote/songs/song_fixture.h"

using namespace vorna;

namespace {

constexpr std::int32_t kSongs = 20480;

// The slices the window reads, with the fixture's songs.
struct Archive {
    SettingsState config;
    SongTables archive;
    ElementListTables lists;
    Archive() {
        // Songs are numbered from 1, so the table needs one slot more than there are songs: 20,481
        // entries, with slot 0 left as resize made it and never filled from the fixture.
        archive.songs.resize(kSongs + 1);
        archive.song_count = kSongs;
        for (std::int32_t i = 1; i <= kSongs; ++i)
            archive.songs[static_cast<std::size_t>(i)] = test::fixture_song(i);
        for (int c = 1; c <= kSongColumns; ++c) config.studio_settings->song_column_shown[c] = 1;
    }
};

// Built at the first call and kept to the end of the program, so its 20,480 songs are made once,
// outside the timed loops. The fill and window benchmarks share this one object, so whatever one
// of them changes in it is still there for the next.
Archive& shared_archive() {
    static Archive a;
    return a;
}

// The rows hold song numbers, not indexes from zero: row 0 holds song 1 and the last row holds
// song 20,480, matching the table's unused slot 0.
std::vector<std::int32_t> all_songs() {
    std::vector<std::int32_t> rows(kSongs);
    for (std::int32_t i = 0; i < kSongs; ++i) rows[static_cast<std::size_t>(i)] = i + 1;
    return rows;
}

std::vector<ListColumn> song_columns(const LanguageTexts& texts) {
    // Column numbers start at 1 but the vector starts at 0, so column c lands at index c - 1; the
    // order of the pushes is the order of the columns.
    std::vector<ListColumn> columns;
    for (int c = 1; c <= kSongColumns; ++c)
        columns.push_back({to_qstring(song_column_caption(c, texts)), song_column(c).width_twips});
    return columns;
}

// ---- filling list 20 and showing the first screen ---------------------------------------------------

void BM_SongListFillAndFirstScreen(benchmark::State& state) {
    Archive& a = shared_archive();
    // Declared before the view because the view is given its address: locals are destroyed in
    // reverse order, so the list is still there while the view goes.
    const ImageList iml = make_iml();
    auto* model = new SongListModel(a.archive, a.config);
    ListView view(model, nullptr);
    view.set_columns(song_columns(a.config.texts));
    view.set_image_list(&iml);
    view.resize(1200, 800);
    for (auto _ : state) {
        // The model and view are kept over the iterations, so only the first one fills an empty
        // model; later ones replace the previous rows. Making the vector of song numbers and
        // sorting are both part of the time.
        model->set_songs(all_songs());
        model->sort_by_artist_and_title();
        // grab() renders the widget into a pixmap without the view ever being shown, which brings
        // the painting of the first screen into the measured time.
        QPixmap screen = view.grab();
        benchmark::DoNotOptimize(screen);
    }
    state.counters["rows"] = model->row_count();
}

void BM_StandardItemModelFillAndFirstScreen(benchmark::State& state) {
    Archive& a = shared_archive();
    const SongColumnContext context{a.config.texts, a.config.language_list, false, 47000};
    // The texts are made before the loop, so the baseline is not charged for deriving them from
    // the songs. Song i goes to row i - 1.
    std::vector<QStringList> texts(kSongs);
    for (std::int32_t i = 1; i <= kSongs; ++i)
        for (int c = 1; c <= kSongColumns; ++c)
            texts[static_cast<std::size_t>(i - 1)].push_back(
                to_qstring(song_column_text(a.archive.songs[static_cast<std::size_t>(i)], i, c, context)));
    QTreeView view;
    view.resize(1200, 800);
    for (auto _ : state) {
        // A new model with no rows on every pass, so each iteration pays for one item per cell.
        // QString shares its characters when copied, so the items cost allocations rather than
        // text copies.
        auto* model = new QStandardItemModel(0, kSongColumns);
        for (const QStringList& row : texts) {
            QList<QStandardItem*> items;
            items.reserve(kSongColumns);
            for (const QString& t : row) items.push_back(new QStandardItem(t));
            model->appendRow(items);
        }
        view.setModel(model);
        QPixmap screen = view.grab();
        benchmark::DoNotOptimize(screen);
        // setModel() does not take ownership, so the model is detached and then deleted here.
        // Deleting it frees every item that appendRow() handed over, and that is timed too.
        view.setModel(nullptr);
        delete model;
    }
}

// ---- one search keystroke ---------------------------------------------------------------------------------

SongSearchCriteria keystroke() {
    SongFilterValues v;
    // Artist, title and free text, in that order. BM_PlainLowerCaseSubstringScan has the same
    // three words written out, and the window benchmark types them into its boxes; change them
    // together or the ratios compare different searches.
    v.texts = {"artist 7", "song 1", "album"};
    v.years = {"---", "---"};
    v.rates = {"---", "---"};
    return song_search_criteria(v, "All", "All");
}

// A table of n songs, one per size asked for.
const SongTables& table_of(std::int32_t n) {
    // Each size is built at its first request and kept to the end of the run, so repetitions, and
    // the scan and the search of one size, read the same songs. Asking for 5,120 makes 5,121
    // slots. The returned reference stays valid because entries are never removed.
    static std::map<std::int32_t, std::unique_ptr<SongTables>> tables;
    std::unique_ptr<SongTables>& t = tables[n];
    if (!t) {
        t = std::make_unique<SongTables>();
        t->songs.resize(static_cast<std::size_t>(n) + 1);
        t->song_count = n;
        for (std::int32_t i = 1; i <= n; ++i) t->songs[static_cast<std::size_t>(i)] = test::fixture_song(i);
    }
    return *t;
}

// A keystroke while the table stands (the texts were folded by the run's first keystroke).
void BM_SearchKeystroke(benchmark::State& state) {
    const SongTables& table = table_of(static_cast<std::int32_t>(state.range(0)));
    const SongSearchCriteria criteria = keystroke();
    // Lives outside the loop so that the folded texts carry over from one iteration to the next.
    SongSearchIndex index;
    const SongSearchContext context{47000, {}};
    search_song_table(table, criteria, index, context);  // the first search folds the texts
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<std::int32_t> hits = search_song_table(table, criteria, index, context);
        found = hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    // The plain scan reports a counter of the same name, so the two hit counts can be compared for
    // each size.
    state.counters["found"] = static_cast<double>(found);
}

// A keystroke after the table changed (a song record from the studio): every folded text is checked
// against its song.
void BM_SearchKeystrokeAfterAChange(benchmark::State& state) {
    const SongTables& table = table_of(static_cast<std::int32_t>(state.range(0)));
    const SongSearchCriteria criteria = keystroke();
    SongSearchIndex index;
    const SongSearchContext context{47000, {}};
    search_song_table(table, criteria, index, context);
    for (auto _ : state) {
        // Only the change count is touched, inside the timing; the songs keep their texts. The
        // table is shared with BM_SearchKeystroke, which makes its own untimed search before its
        // loop.
        table.mutex.count_change();
        benchmark::DoNotOptimize(search_song_table(table, criteria, index, context).data());
    }
}

void BM_SearchFirstKeystrokeOfARun(benchmark::State& state) {
    const SongTables& table = table_of(static_cast<std::int32_t>(state.range(0)));
    const SongSearchCriteria criteria = keystroke();
    const SongSearchContext context{47000, {}};
    for (auto _ : state) {
        // Created inside the loop so that each search starts with nothing folded; making and
        // destroying the index is timed with it.
        SongSearchIndex index;
        benchmark::DoNotOptimize(search_song_table(table, criteria, index, context).size());
    }
}

// The same texts lower-cased and searched for the same three words on every keystroke.
void BM_PlainLowerCaseSubstringScan(benchmark::State& state) {
    const std::int32_t n = static_cast<std::int32_t>(state.range(0));
    const SongTables& table = table_of(n);
    // Already in lower case, since they are compared with lower-cased text.
    const std::string artist = "artist 7", title = "song 1", free = "album";
    std::size_t found = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter gives the hits of one scan and not their sum over the
        // iterations.
        found = 0;
        for (std::int32_t i = 1; i <= n; ++i) {
            const song_record& s = table.songs[static_cast<std::size_t>(i)];
            // The space keeps the two fields apart: "ab" and "cd" are scanned as "ab cd", so "bc"
            // is not found. "artist 7" matches "Artist 7" and "Artist 712" but not "Artist 17".
            if (ansi_lower_case(read_field(s.artist) + " " + read_field(s.artist_alias)).find(artist) ==
                std::string::npos)
                continue;
            if (ansi_lower_case(read_field(s.title) + " " + read_field(s.title_alias)).find(title) ==
                std::string::npos)
                continue;
            // Reached only by songs that passed the artist and title tests, so the joining of
            // these nine fields is paid for few or many songs depending on those two words.
            const std::string text = read_field(s.comment) + " " + read_field(s.album) + " " +
                                     read_field(s.file_name) + " " + read_field(s.label) + " " +
                                     read_field(s.composers) + " " + read_field(s.catalogue_text) + " " +
                                     read_field(s.custom_text1) + " " + read_field(s.custom_text2) + " " +
                                     read_field(s.custom_text3);
            if (ansi_lower_case(text).find(free) == std::string::npos) continue;
            ++found;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}

// What a keystroke costs the user-interface thread in the window: reading the filter frame and handing
// the search to the window's worker (the pass above then runs there).
void BM_KeystrokeOnTheUserInterfaceThread(benchmark::State& state) {
    Archive& a = shared_archive();
    SongListWindow window(a.archive, a.config, SongListTargets{}, nullptr);
    QWidget page;
    window.build_songlist_window(&page);
    window.model(list_number::songs)->set_songs(all_songs());
    window.search_box(0)->setText("artist 7");
    window.search_box(1)->setText("song 1");
    window.search_box(2)->setText("album");
    // The loop itself processes no events; those still queued for this thread are handled by
    // processEvents() after the timing.
    for (auto _ : state) window.search_songs(true);
    QApplication::processEvents();
}

// ---- one refresh tick ------------------------------------------------------------------------------------

void BM_RefreshTickOfTheVisibleRows(benchmark::State& state) {
    Archive& a = shared_archive();
    // The element lists the availability test and the artist count read.
    SongListTargets targets;
    // The targets point into the shared archive, which outlives the window.
    targets.insert_position = &a.lists.insert_position;
    targets.edit_list = a.lists.edit_list.all();
    targets.player_list = a.lists.player_list.all();
    SongListWindow window(a.archive, a.config, targets, nullptr);
    QWidget page;
    page.resize(1400, 1000);
    window.build_songlist_window(&page);
    window.impostacolonnecanzoni();
    window.model(list_number::songs)->set_songs(all_songs());
    // Showing the page and processing events gets the layout and first paint done before the
    // timing, and gives the viewport the height that the row counter below divides.
    page.show();
    QApplication::processEvents();
    ListView* view = window.list(list_number::songs);
    // One tick ahead of the loop keeps any work that only the first tick does out of the
    // measurement.
    window.aggiornalistacanzoni_Timer();
    for (auto _ : state) window.aggiornalistacanzoni_Timer();
    // Whole rows only: a viewport 700 high with rows of 17 gives 41. sizeHintForRow() can return
    // -1 when there is no row to measure, and max() then keeps the divisor at 1.
    state.counters["visible_rows"] = view->viewport()->height() / std::max(1, view->sizeHintForRow(0));
}

}  // namespace

BENCHMARK(BM_SongListFillAndFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardItemModelFillAndFirstScreen)->Unit(benchmark::kMillisecond);
// The search at 5,120, 20,480 and 81,920 songs, each beside its plain scan (alternated in the run).
void search_sizes(benchmark::internal::Benchmark* b) {
    // Each size becomes part of the benchmark's name, such as BM_SearchKeystroke/5120, and main()
    // names its ratio pairs that way; a size changed here must change there too. Each step is four
    // times the last, which shows how the cost grows.
    for (int n : {5120, 20480, 81920}) b->Arg(n);
}
BENCHMARK(BM_PlainLowerCaseSubstringScan)->Apply(search_sizes)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_SearchKeystroke)->Apply(search_sizes)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_SearchKeystrokeAfterAChange)->Arg(20480)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_SearchFirstKeystrokeOfARun)->Arg(20480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeOnTheUserInterfaceThread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshTickOfTheVisibleRows)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. A value already in the environment is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Must exist before any benchmark makes a widget or pixmap, hence its place ahead of the run.
    // It also removes the Qt options it recognises from argc and argv, leaving the rest for the
    // benchmark run.
    QApplication app(argc, argv);
    const char* scan = "limit: a plain lower-case scan of the same texts";
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_SearchKeystroke/5120", "BM_PlainLowerCaseSubstringScan/5120", scan},
         {"BM_SearchKeystroke/20480", "BM_PlainLowerCaseSubstringScan/20480", scan},
         {"BM_SearchKeystroke/81920", "BM_PlainLowerCaseSubstringScan/81920", scan},
         {"BM_SearchKeystrokeAfterAChange/20480", "BM_PlainLowerCaseSubstringScan/20480", scan},
         {"BM_SearchFirstKeystrokeOfARun/20480", "BM_PlainLowerCaseSubstringScan/20480", scan}});
    return 0;
}
