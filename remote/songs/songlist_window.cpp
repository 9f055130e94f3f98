// The song archive window: its model over the song table, its controls, the search and its commands.
#include "remote/songs/songlist_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/check_caption.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/image_list.h"
#include "platform/forms/units.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/main/main_pages.h"
#include "remote/records/list_numbers.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/songs/song_search_worker.h"

namespace vorna {

namespace {

// Shows the song archive as two lists in one place, the whole table and the result of a search,
// with filters, commands and a column chooser. The lists hold song indices, not records, and read
// the shared song table for what they show. A search turns the filter controls into criteria, runs
// on a worker while the operator types or directly on the search command, and puts the indices
// found into the second list. Changes from other parts arrive as song indices, and a timer
// refreshes the rows in view. Controls are looked up by name and index, so they answer only after
// the window is built.
constexpr colorref kWindowBack = 0x252525;
constexpr int kFrameWidth = 262;
// The pause after the last edit before a search starts. Typing restarts the timer, so three
// letters typed 100 ms apart start one search, 150 ms after the third.
constexpr int kLiveSearchMs = 150;
// Saved widths outside this range come from another version or a damaged file: the default is used.
constexpr int kSmallestSavedWidth = 2, kLargestSavedWidth = 30000;

// The place of a list in lists_, models_ and artist_counts_. Every number but song_search gives 0,
// so list() and model() test is_song_list before they use it; otherwise a foreign list number
// would reach the full list.
std::size_t slot(int list) { return list == list_number::song_search ? 1 : 0; }
bool is_song_list(int list) { return list == list_number::songs || list == list_number::song_search; }

// Turns a date counted in days into whole minutes: 0.5 gives 720. The small addition, far below a
// second, keeps a product such as 600.99999999 from being cut to 600 when the time is minute 601.
std::uint64_t whole_minutes(double date) {
    return static_cast<std::uint64_t>(std::floor(date * 1440.0 + 1e-7));
}

QString ui(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

QLabel* white_label(QWidget* parent, std::string_view name, int index, const QString& text) {
    auto* l = make_control_at<QLabel>(parent, name, index, text);
    set_colours(l, kWindowBack, colour_white);
    return l;
}

// The filter frame's combos give their width to the captions beside them.
QComboBox* narrow(QComboBox* c) {
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(3);
    return c;
}

QComboBox* green_combo(QWidget* parent, std::string_view name, int index = no_index) {
    auto* c = index == no_index ? make_control<QComboBox>(parent, name)
                                : make_control_at<QComboBox>(parent, name, index);
    set_colours(c, colour_black, colour_green);
    return narrow(c);
}

// The number stored with the chosen item, not its row. 0 stands for a missing combo and for no
// choice, and also for the first item of the language and weekday combos, which is stored with 0.
int combo_item(const QComboBox* c) { return c && c->currentIndex() >= 0 ? c->currentData().toInt() : 0; }
std::string combo_text(const QComboBox* c) { return c ? from_qstring(c->currentText()) : std::string(); }

// A frame of the window's side column with its caption label in green; its layout takes the controls.
struct SideFrame {
    QWidget* frame;
    QVBoxLayout* layout;
};
SideFrame side_frame(QWidget* parent, std::string_view name, std::string_view caption_name,
                     const QString& caption) {
    auto* frame = make_control<QWidget>(parent, name);
    frame->setFixedWidth(kFrameWidth);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(4, 0, 4, 0);
    auto* title = make_control<QLabel>(frame, caption_name, caption);
    set_colours(title, kWindowBack, colour_green);
    layout->addWidget(title);
    return {frame, layout};
}

// A key press and release posted to a view, as the platform's list views got WM_KEYDOWN/WM_KEYUP.
void post_key(QWidget* view, int qt_key, const QString& text = {}) {
    // postEvent takes ownership of the events, so they are made with new and not deleted here.
    // They are delivered from the event loop, after the click that asked for them has been
    // handled.
    if (!view) return;
    QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, qt_key, Qt::NoModifier, text));
    QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyRelease, qt_key, Qt::NoModifier, text));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// SongListModel

SongListModel::SongListModel(const SongTables& archive, const SettingsState& config, QObject* parent)
    : ListModel(parent), archive_(archive), config_(config) {}

// A row outside the list gives song 0, which song_at refuses. So record() and what is built on it
// answer null or empty for a bad row instead of reading past songs_.
std::int32_t SongListModel::song_of(int row) const {
    return row >= 0 && row < row_count() ? songs_[static_cast<std::size_t>(row)] : 0;
}

// Answers from row_index_, a table by song that is rebuilt at the first question after rows have
// moved. It stores row + 1, so that 0 means absent. Filling it from the last row up leaves a
// repeated song at its first row: with songs 5, 9, 5 the entry of song 5 ends as 1 and that of
// song 9 as 2, so row_of(5) is 0, row_of(9) is 1 and row_of(7) is -1. Whatever moves or removes
// rows must clear row_index_valid_.
int SongListModel::row_of(std::int32_t song) const {
    if (song <= 0) return -1;
    if (!row_index_valid_) {
        const std::int32_t top = songs_.empty() ? 0 : *std::max_element(songs_.begin(), songs_.end());
        row_index_.assign(static_cast<std::size_t>(std::max(top, 0)) + 1, 0);
        for (std::size_t r = songs_.size(); r-- > 0;)
            if (songs_[r] > 0) row_index_[static_cast<std::size_t>(songs_[r])] = static_cast<int>(r) + 1;
        row_index_valid_ = true;
    }
    const auto i = static_cast<std::size_t>(song);
    return i < row_index_.size() ? row_index_[i] - 1 : -1;
}

// Replacing all rows is announced as a model reset, after which model indexes held from before are
// no longer valid. unavailable_ and shown_ go by song, not by row, and therefore need no change.
void SongListModel::set_songs(std::vector<std::int32_t> songs) {
    beginResetModel();
    songs_ = std::move(songs);
    row_index_valid_ = false;
    endResetModel();
}

int SongListModel::add_song(std::int32_t song) {
    const int r = row_count();
    beginInsertRows({}, r, r);
    songs_.push_back(song);
    // A valid index is extended instead of rebuilt, which keeps adding many songs cheap. An entry
    // that is already set stays, since row_of answers with a song's first row.
    if (row_index_valid_ && song > 0) {
        const auto i = static_cast<std::size_t>(song);
        if (i >= row_index_.size()) row_index_.resize(i + 1, 0);
        if (row_index_[i] == 0) row_index_[i] = r + 1;
    }
    endInsertRows();
    return r;
}

// The table marks the songs that are not available, so a song beyond its end counts as available.
// Marking such a song available needs no growth; marking song 40 unavailable grows the table to 41
// entries.
void SongListModel::set_available(std::int32_t song, bool on) {
    if (song <= 0) return;
    const auto i = static_cast<std::size_t>(song);
    if (i >= unavailable_.size()) {
        if (on) return;
        unavailable_.resize(i + 1, 0);
    }
    unavailable_[i] = on ? 0 : 1;
}

bool SongListModel::available(std::int32_t song) const {
    const auto i = static_cast<std::size_t>(song);
    return song <= 0 || i >= unavailable_.size() || unavailable_[i] == 0;
}

const song_record* SongListModel::record(int row) const { return archive_.song_at(song_of(row)); }

SongColumnContext SongListModel::context() const {
    return {config_.texts, config_.language_list, config_.studio_settings->upper_case_songs != 0,
            app_clock().now()};
}

// A fingerprint of what a row shows: the song's record and index, the minute, the day, its
// language's colour, the upper-case setting and its availability. The hash of the surroundings is
// the starting value for the hash of the record. The lowest bit is set so that a row with a record
// never gives 0, the value refresh_row's table holds for a song not yet looked at. A further
// setting that changes the drawing must be added here, or rows keep their old look when it
// changes.
std::uint64_t SongListModel::shown_state(int row) const {
    const std::int32_t song = song_of(row);
    const song_record* s = record(row);
    if (!s) return 0;
    const studio_settings_block& studio = *config_.studio_settings;
    const std::uint64_t around[] = {static_cast<std::uint64_t>(song),
                                    whole_minutes(app_clock().now()),
                                    static_cast<std::uint64_t>(today_day_number()),
                                    static_cast<std::uint64_t>(studio.language_colours[s->language]),
                                    static_cast<std::uint64_t>(studio.upper_case_songs),
                                    available(song) ? 1u : 0u};
    return hash_bytes(s, sizeof *s, hash_bytes(around, sizeof around, 7)) | 1u;
}

// Announces a change only when the row's fingerprint differs from the one last seen, so the timer
// can call it for each row in view without repainting them all. The fingerprints are kept by song,
// so sorting or removing rows does not mix them up. Returns whether a change was announced or
// noted.
bool SongListModel::refresh_row(int row) {
    const std::int32_t song = song_of(row);
    if (song <= 0) return false;
    const auto i = static_cast<std::size_t>(song);
    // Grown to the size of the song table in one go, as rising song numbers would otherwise resize
    // it again and again. i + 1 covers a song beyond that size.
    if (i >= shown_.size()) shown_.resize(std::max<std::size_t>(i + 1, archive_.songs.size()), 0);
    const std::uint64_t now = shown_state(row);
    if (shown_[i] == now) return false;
    shown_[i] = now;
    if (column_count() > 0) changed(row, 0, column_count() - 1);
    return true;
}

QString SongListModel::text(int row, int column) const {
    const song_record* s = record(row);
    if (!s || column < 0 || column >= kSongColumns) return {};
    // The model counts columns from 0, the song column functions from 1.
    return to_qstring(song_column_text(*s, song_of(row), column + 1, context()));
}

int SongListModel::icon(int row) const {
    const song_record* s = record(row);
    if (!s) return 0;
    return song_row_look(*s, config_.studio_settings->language_colours, today_day_number(),
                         available(song_of(row)))
        .icon;
}

std::string SongListModel::tag(int row) const {
    const std::int32_t song = song_of(row);
    return song > 0 ? std::to_string(song) : std::string();
}

CellColours SongListModel::cell_colours(int row, int) const {
    const song_record* s = record(row);
    if (!s) return {};
    const SongRowLook look = song_row_look(*s, config_.studio_settings->language_colours, today_day_number(),
                                           available(song_of(row)));
    return {look.back, look.text};
}

QString SongListModel::row_text(int row) const {
    const song_record* s = record(row);
    return s ? to_qstring(song_row_text(*s, song_of(row), context())) : QString();
}

// A row's tag is its song index as text. Text that is empty, holds a character other than a digit
// or is longer than 9 digits gives -1; 999999999 still fits an int32, whereas stoi throws on a
// number too large for it. "0" gives -1 as well, because row_of refuses it.
int SongListModel::find_tag(const std::string& value) const {
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 9)
        return -1;
    return row_of(static_cast<std::int32_t>(std::stoi(value)));
}

// order names, for each new place, the old row that goes there, and must hold every row once.
// new_position is the reverse, the new place of each old row, which the persistent indexes need to
// follow their songs. With songs 7, 8, 9 and order 2, 0, 1 the list becomes 9, 7, 8 and
// new_position is 1, 2, 0. The two layout signals must enclose the change, so that views can save
// and restore what they hold by row.
void SongListModel::reorder(const std::vector<int>& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> new_position(order.size());
    std::vector<std::int32_t> sorted(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        new_position[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
        sorted[k] = songs_[static_cast<std::size_t>(order[k])];
    }
    songs_ = std::move(sorted);
    row_index_valid_ = false;
    move_persistent_rows(new_position);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The keys are read and folded once per row, as doing it inside the comparison would repeat the
// work for each pair compared. A row without a record has empty keys and so comes first. Rows with
// equal artist and title stay in their former order.
void SongListModel::sort_by_artist_and_title() {
    if (songs_.size() < 2) return;
    const std::size_t n = songs_.size();
    std::vector<std::string> artist(n), title(n);
    for (std::size_t r = 0; r < n; ++r) {
        if (const song_record* s = record(static_cast<int>(r))) {
            artist[r] = ansi_lower_case(read_field(s->artist));
            title[r] = ansi_lower_case(read_field(s->title));
        }
    }
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
        if (const int c = artist[ua].compare(artist[ub]); c != 0) return c < 0;
        return title[ua] < title[ub];
    });
    reorder(order);
}

// Sorts by the column's text in lower case, so numbers are compared character by character:
// without padding, 10 comes before 9. One context serves the whole sort, so columns that depend on
// the time are all made for the same moment.
void SongListModel::sort_rows(int column, bool ascending) {
    if (songs_.size() < 2 || column < 0 || column >= kSongColumns) return;
    const std::size_t n = songs_.size();
    const SongColumnContext ctx = context();
    std::vector<std::string> keys(n);
    for (std::size_t r = 0; r < n; ++r)
        if (const song_record* s = record(static_cast<int>(r)))
            keys[r] = ansi_lower_case(song_column_text(*s, songs_[r], column + 1, ctx));
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]);
        // Descending reverses the comparison instead of negating it: a negated c < 0 would be true
        // for equal keys, which std::stable_sort does not allow. Rows with equal keys thus keep
        // their order in both directions.
        return ascending ? c < 0 : c > 0;
    });
    reorder(order);
}

void SongListModel::remove_row(int row) {
    if (row < 0 || row >= row_count()) return;
    beginRemoveRows({}, row, row);
    songs_.erase(songs_.begin() + row);
    row_index_valid_ = false;
    endRemoveRows();
}

void SongListModel::remove_rows_tagged(std::string_view value) {
    const std::string text(value);
    // The tag is looked up again after each removal, since the rows below have moved up and
    // remove_row has made the index invalid. The loop ends when the song has no row left.
    for (int r = find_tag(text); r >= 0; r = find_tag(text)) remove_row(r);
}

// ---------------------------------------------------------------------------------------------------
// The deletion of songs from the studio's archive: one question per song, answered later.

struct SongListWindow::Deletion {
    int list = 0;
    int command = 4;                  // 4 the archive only, 5 also the studio's disk
    std::vector<std::int32_t> songs;  // the selected rows' songs, in list order
    // The place in songs of the song being asked about. It and done step together, once for each
    // song answered or skipped.
    std::size_t next = 0;
    int done = 0;
    // Set by answer 12; from then on the remaining songs are handled without a question.
    bool yes_to_all = false;
};

// ---------------------------------------------------------------------------------------------------
// SongListWindow

SongListWindow::SongListWindow(SongTables& archive, SettingsState& config, SongListTargets targets,
                               const ImageList* pictures, SongListPorts ports)
    : archive_(archive),
      config_(config),
      targets_(targets),
      pictures_(pictures),
      ports_(ports),
      worker_(std::make_unique<SongSearchWorker>(archive)) {}

SongListWindow::~SongListWindow() {
    worker_.reset();  // its thread ends before the window's parts go
    // Either window may not have been built yet; deleting a null pointer does nothing.
    delete chooser_.data();
    delete songlist_.data();
}

ListView* SongListWindow::list(int n) const { return is_song_list(n) ? lists_[slot(n)].data() : nullptr; }
// A model is given out only while its view exists, so a pointer left in models_ after its view has
// gone is not used. Callers get null for other list numbers and before the window is built.
SongListModel* SongListWindow::model(int n) const {
    return is_song_list(n) && list(n) ? models_[slot(n)] : nullptr;
}

// A search result is shown over the full list, which is not hidden beneath it, so the search list
// is asked first. isHidden tells whether the list itself was hidden; isVisible would also be false
// while another page covers the window, and the answer would then change with the page.
int SongListWindow::visible_list() const {
    ListView* found = list(list_number::song_search);
    return found && !found->isHidden() ? list_number::song_search : list_number::songs;
}

// Null until the window is built or when there is no such control. The callers test for it, so the
// filters can be read and reset before there is a window.
QLineEdit* SongListWindow::search_box(int i) const {
    return songlist_ ? find_control<QLineEdit>(songlist_, "tbricercacanzone", i) : nullptr;
}
QComboBox* SongListWindow::combo(const char* name, int index) const {
    return songlist_ ? find_control<QComboBox>(songlist_, name, index) : nullptr;
}
QCheckBox* SongListWindow::check(const char* name) const {
    return songlist_ ? find_control<QCheckBox>(songlist_, name) : nullptr;
}
QString SongListWindow::caption() const { return songlist_ ? songlist_->windowTitle() : QString(); }

// The window's caption, which the main window shows while its page is shown (the page's Tag).
void SongListWindow::set_caption(const std::string& text) {
    if (!songlist_) return;
    songlist_->setWindowTitle(to_qstring(text));
    set_tag(songlist_, text);
}

// live_search turns the timer off again, so one pause in typing gives one search and the next edit
// starts the wait anew. Until this has run, typing starts no search, as the edit handler finds no
// timer.
void SongListWindow::create_timers() {
    live_search_ = std::make_unique<NamedTimer>("tmricercacanzoni", kLiveSearchMs);
    live_search_->set_handler([this] { live_search(); });
}

// ---- building ---------------------------------------------------------------------------------------

void SongListWindow::build_songlist_window(QWidget* parent) {
    if (songlist_ || !parent) return;
    guarded("build_songlist_window", [&] {
        const LanguageTexts& t = config_.texts;
        auto* window = make_control<QWidget>(parent, "songlist");
        // Set before the frames are made, because they take songlist_ as their parent and
        // set_caption writes to it.
        songlist_ = window;
        set_colours(window, kWindowBack, colour_white);
        window->setAutoFillBackground(true);
        set_font_size(window, 9);
        if (!parent->layout()) {
            auto* page_layout = new QVBoxLayout(parent);
            page_layout->setContentsMargins(0, 0, 0, 0);
            page_layout->addWidget(window);
        } else {
            parent->layout()->addWidget(window);
        }

        auto* grid = new QGridLayout(window);
        grid->setContentsMargins(2, 2, 2, 2);
        grid->setHorizontalSpacing(2);
        grid->setVerticalSpacing(2);
        auto* area = new QWidget(window);
        build_lists(area);
        grid->addWidget(area, 0, 0);
        auto* side = new QWidget(window);
        auto* side_layout = new QVBoxLayout(side);
        side_layout->setContentsMargins(0, 2, 0, 0);
        side_layout->setSpacing(4);
        side_layout->addWidget(build_control_frame());
        side_layout->addWidget(build_filter_frame());
        side_layout->addWidget(build_scroll_frame());
        side_layout->addStretch(1);
        // The side column spans both rows of the grid, so the alphabet bar takes its height from
        // the lists alone.
        grid->addWidget(side, 0, 1, 2, 1, Qt::AlignTop);
        grid->addWidget(build_alphabet_bar(), 1, 0);
        grid->setColumnStretch(0, 1);
        grid->setRowStretch(0, 1);
        set_caption(t.text(70) + ": 0");

        // build_lists leaves both lists hidden, so the full list is shown here. The filters are
        // reset last, when all their controls exist.
        show_song_list(list_number::songs, false);
        reset_song_filters();
    });
}

// Makes both lists alike and puts them into the same cell of the grid. The search list is made
// second and so lies above the full list, which can stay shown while a result covers it. Both take
// the same columns, in the order of the song columns 1..kSongColumns; column c is section c - 1 of
// the view.
void SongListWindow::build_lists(QWidget* area) {
    auto* stack = new QGridLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    std::vector<ListColumn> columns;
    for (int c = 1; c <= kSongColumns; ++c) {
        const SongColumnSpec& spec = song_column(c);
        columns.push_back({to_qstring(song_column_caption(c, config_.texts)), spec.width_twips,
                           spec.right_aligned ? Qt::AlignRight : Qt::AlignLeft});
    }
    for (int list : {list_number::songs, list_number::song_search}) {
        auto* m = new SongListModel(archive_, config_);
        auto* v = new ListView(m, area);
        name_control(v, "playlistview", list);
        models_[slot(list)] = m;
        lists_[slot(list)] = v;
        v->set_columns(columns);
        v->set_multi_select(true);
        v->set_image_list(pictures_);
        // Lets the view use one row's height for all rows instead of measuring each, which counts
        // in a list of many thousand songs.
        v->setUniformRowHeights(true);
        v->hide();
        stack->addWidget(v, 0, 0);
        apply_resize_modes(v);
        // Connected only after the columns have their first widths, so that setting those is not
        // taken for the operator's dragging, which is copied to the other list and saved.
        QObject::connect(v->header(), &QHeaderView::sectionResized, this,
                         [this, list](int section, int, int) { header_resized(list, section); });
        // Scrolling restarts the refresh of the visible rows.
        QObject::connect(v->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            if (ports_.refresh) ports_.refresh->restart_song_list_timer();
        });
    }
}

CommandButton* SongListWindow::command_button(QWidget* parent, int number, const char* picture,
                                              const std::string& caption_text, int left, int top) {
    // The number ties the button to its action in pulsantiarchiviocanzoni: 50 searches, 51 ends
    // the search, 52 inserts and 53 appends. It is also how the search button is found again
    // later.
    auto* b = new CommandButton(number, parent);
    set_picture(b->icon(), picture, 32);
    b->set_caption_text(to_qstring(cut_and_trim(caption_text)));
    if (ports_.bars) ports_.bars->add_command_button(b);
    place_command_button(b, left, top, 0);
    return b;
}

QWidget* SongListWindow::build_control_frame() {
    const LanguageTexts& t = config_.texts;
    auto* frame = make_control<QWidget>(songlist_, "frcontrollocanzoni");
    frame->setFixedSize(kFrameWidth, 88);
    auto* label = make_control<QLabel>(frame, "lbfrcontrollocanzoni", ui(t, 127));
    set_colours(label, kWindowBack, colour_green);
    label->setGeometry(4, 0, kFrameWidth - 8, 16);
    command_button(frame, 52, ":inserisci32grigio1", t.text(580), 30, 22);
    command_button(frame, 53, ":accoda32grigio1", t.text(173), 120, 22);
    return frame;
}

QWidget* SongListWindow::build_filter_frame() {
    const LanguageTexts& t = config_.texts;
    auto [frame, outer] = side_frame(songlist_, "frfiltrocanzoni", "lbfrfiltrocanzoni", ui(t, 65));
    outer->setSpacing(2);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    outer->addLayout(grid);

    // The place in this table is also the index of the caption's label: 0..2 the text boxes, 3 the
    // language, 4..6 the genres, 7 and 8 the two ranges, 9 the hour band and 10 the weekday. 11
    // and 12 stand between the two ends of a range, so the years use 7 and 11 and the rates 8 and
    // 12.
    const std::string labels[13] = {
        t.text(66) + ":",   t.text(67) + ":",   t.text(794) + ":", t.text(166) + ":", t.text(35) + " 1:",
        t.text(35) + " 2:", t.text(35) + " 3:", t.text(37) + ":",  t.text(211) + ":", t.text(150) + ":",
        t.text(241) + ":",  t.text(361) + ":",  t.text(361) + ":"};
    int row = 0;
    for (int i = 0; i < 3; ++i, ++row) {
        grid->addWidget(white_label(frame, "sonlab", i, to_qstring(labels[i])), row, 0);
        auto* box = make_control_at<QLineEdit>(frame, "tbricercacanzone", i);
        box->setMaxLength(80);
        box->setMinimumWidth(60);
        set_colours(box, colour_black, colour_green);
        set_font_size(box, 11);
        grid->addWidget(box, row, 1, 1, 3);
        QObject::connect(box, &QLineEdit::returnPressed, this, [this, i] {
            guarded("tbricercacanzone_KeyDown", [&] { tbricercacanzone_KeyDown(i, 13); });
        });
        // textEdited is sent for the operator's typing and not for clear(), so resetting the
        // filters does not start a search.
        QObject::connect(box, &QLineEdit::textEdited, this, [this] {
            if (live_search_) live_search_->restart();
        });
    }
    grid->addWidget(white_label(frame, "sonlab", 3, to_qstring(labels[3])), row, 0);
    auto* language = green_combo(frame, "cbricercalingua");
    // Languages without a name are left out, so a row of the combo is not a language number; the
    // number is stored with the item instead. If only languages 1 and 4 have names, rows 0, 1 and
    // 2 carry 0, 1 and 4. Item 0 is there in any case and shows text 128 in place of a name.
    for (int n = 0; n <= 254; ++n) {
        const std::string& name = config_.language_list.name(n);
        if (n == 0 || !name.empty()) language->addItem(to_qstring(n == 0 ? t.text(128) : name), n);
    }
    grid->addWidget(language, row++, 1, 1, 3);
    for (int g = 0; g < 3; ++g, ++row) {
        grid->addWidget(white_label(frame, "sonlab", 4 + g, to_qstring(labels[4 + g])), row, 0);
        auto* genre = green_combo(frame, "cbricercagenere", g);
        // Editable, so that a genre can be typed which the list does not hold. Until
        // aggiorna_cbgenere fills it, the list has just its first entry.
        genre->setEditable(true);
        genre->addItem(ui(t, 128));
        grid->addWidget(genre, row, 1, 1, 3);
    }
    // Held at 1950 or later, so that the list has at least one year even when the clock stands
    // before that. In 2024 it runs from 2024 down to 1950, 75 years.
    const int this_year = std::max(1950, std::stoi(vb_format_date(app_clock().now(), "yyyy")));
    for (int range = 0; range < 2; ++range, ++row) {
        const char* name = range == 0 ? "cbricercaanno" : "cbricercagradimento";
        grid->addWidget(white_label(frame, "sonlab", 7 + range, to_qstring(labels[7 + range])), row, 0);
        for (int end = 0; end < 2; ++end) {
            auto* c = narrow(make_control_at<QComboBox>(frame, name, end));
            c->addItem(QStringLiteral("---"));
            if (range == 0) {
                for (int y = this_year; y >= 1950; --y) c->addItem(QString::number(y));
            } else {
                for (int r = 1; r <= 10; ++r) c->addItem(QString::number(r));
            }
            grid->addWidget(c, row, end == 0 ? 1 : 3);
        }
        grid->addWidget(white_label(frame, "sonlab", 11 + range, to_qstring(labels[11 + range])), row, 2);
    }
    grid->addWidget(white_label(frame, "sonlab", 9, to_qstring(labels[9])), row, 0);
    auto* band = narrow(make_control<QComboBox>(frame, "cbricercafasce"));
    // filter_values passes this combo's row on as a number, so the order of the items is part of
    // the filter's meaning: row 0 is no filter, rows 1..24 are + 0 to + 23 and rows 25..48 are - 0
    // to - 23. Hour 5 is thus row 6 with plus and row 30 with minus.
    band->addItem(QStringLiteral("---"));
    for (int h = 0; h < 24; ++h) band->addItem(QStringLiteral("+ %1").arg(h));
    for (int h = 0; h < 24; ++h) band->addItem(QStringLiteral("- %1").arg(h));
    grid->addWidget(band, row++, 1, 1, 3);
    grid->addWidget(white_label(frame, "sonlab", 10, to_qstring(labels[10])), row, 0);
    auto* week = narrow(make_control<QComboBox>(frame, "cbricercasettimana"));
    week->addItem(QStringLiteral("---"), 0);
    const QLocale locale = QLocale::system();
    // Sunday comes first here, whereas Qt numbers Monday 1 and Sunday 7, so the days are named one
    // by one. The items carry 1..7 for Sunday to Saturday with plus and 8..14 for the same days
    // with minus: Monday is 2 or 9. 0 is no filter.
    const Qt::DayOfWeek days[] = {Qt::Sunday,   Qt::Monday, Qt::Tuesday, Qt::Wednesday,
                                  Qt::Thursday, Qt::Friday, Qt::Saturday};
    for (int d = 0; d < 7; ++d)
        week->addItem(QStringLiteral(" + ") + locale.dayName(days[d], QLocale::LongFormat), d + 1);
    for (int d = 0; d < 7; ++d)
        week->addItem(QStringLiteral(" - ") + locale.dayName(days[d], QLocale::LongFormat), d + 8);
    grid->addWidget(week, row++, 1, 1, 3);
    // The captions' column is as wide as its widest caption; the boxes share the rest.
    int caption_width = 0;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (QLayoutItem* item = grid->itemAtPosition(r, 0); item && qobject_cast<QLabel*>(item->widget()))
            caption_width = std::max(caption_width, item->widget()->sizeHint().width());
    grid->setColumnMinimumWidth(0, caption_width);

    struct Check {
        const char* name;
        QString caption;
    };
    // filter_values and reset_song_filters look these boxes up by the same names; a box renamed
    // here alone would read as not ticked.
    for (const Check& c :
         {Check{"solohitlist", QStringLiteral("HitList")}, Check{"solovideo", QStringLiteral("Video")},
          Check{"chkescludicanzonirecenti", ui(t, 1492)}}) {
        const CheckWithCaption made = make_check_box(frame, c.name, c.caption);
        made.caption->setAutoFillBackground(false);
        auto* line = new QHBoxLayout;
        line->addWidget(made.box);
        line->addWidget(made.caption, 1);
        grid->addLayout(line, row++, 0, 1, 4);
    }
    auto* buttons = new QWidget(frame);
    buttons->setFixedHeight(66);
    command_button(buttons, 50, ":cerca-icona", t.text(660), 30, 4);
    command_button(buttons, 51, ":annullaricerca", t.text(64) + " " + t.text(660), 120, 4);
    outer->addWidget(buttons);
    return frame;
}

QWidget* SongListWindow::build_scroll_frame() {
    const LanguageTexts& t = config_.texts;
    auto [frame, layout] = side_frame(songlist_, "frscorricanzoni", "lbfrscorricanzoni", ui(t, 577));
    auto* chooser = make_control<QPushButton>(frame, "cmdvistacanzoni", ui(t, 855));
    chooser->setFixedSize(202, 20);
    QObject::connect(chooser, &QPushButton::clicked, this, [this] { cmdvistacanzoni_Click(); });
    layout->addWidget(chooser);
    auto* row = new QHBoxLayout;
    // The two spin controls differ in their step as well as in size: 0, the large one, moves by a
    // page and 1 by a row.
    for (int k = 0; k < 2; ++k) {
        auto* spin = make_control_at<SpinButtons>(frame, "scorricanzoni", k);
        spin->setFixedSize(k == 0 ? 50 : 30, k == 0 ? 108 : 54);
        QObject::connect(spin, &SpinButtons::up_click, this,
                         [this, k] { guarded("scorricanzoni_UpClick", [&] { scorricanzoni_UpClick(k); }); });
        QObject::connect(spin, &SpinButtons::down_click, this, [this, k] {
            guarded("scorricanzoni_DownClick", [&] { scorricanzoni_DownClick(k); });
        });
        row->addWidget(spin, 0, Qt::AlignTop);
    }
    row->addStretch(1);
    layout->addLayout(row);
    return frame;
}

QWidget* SongListWindow::build_alphabet_bar() {
    auto* bar = new QWidget(songlist_);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The letter's character code serves as the button's control index and as the argument of
    // alfabeto_Click: 65 for A up to 90 for Z.
    for (int k = 'A'; k <= 'Z'; ++k) {
        auto* b = make_control_at<QPushButton>(bar, "alfabeto", k, QString(QChar(k)));
        b->setFixedHeight(24);
        b->setMinimumWidth(12);
        // Tab reaches each letter; Space, Enter and Return press it.
        b->setFocusPolicy(Qt::TabFocus);
        b->setAutoDefault(true);
        QObject::connect(b, &QPushButton::clicked, this,
                         [this, k] { guarded("alfabeto_Click", [&] { alfabeto_Click(k); }); });
        row->addWidget(b, 1);
    }
    return bar;
}

// ---- rows that other parts change -----------------------------------------------------------------------

void SongListWindow::add_song_list_item(int list, std::int32_t index, int) {
    // Counted before the tests below, so the artists are counted again even when this list has no
    // model or does not take the song.
    ++songs_revision_;
    SongListModel* m = model(list);
    if (!m || !archive_.song_at(index)) return;
    try {
        // A song that already has a row is refreshed there and not added twice. It counts as
        // available until the timer next looks at its row.
        int row = m->row_of(index);
        if (row < 0) row = m->add_song(index);
        m->set_available(index, true);
        m->refresh_row(row);
    } catch (...) {
    }
}

void SongListWindow::refresh_song_list_item(int list, std::int32_t index) {
    ++songs_revision_;
    SongListModel* m = model(list);
    if (!m) return;
    if (!archive_.song_at(index)) {
        write_debug_log("refresh_song_list_item: song " + std::to_string(index) + " is outside 1.." +
                        std::to_string(archive_.song_count) + " - nothing refreshed");
        return;
    }
    try {
        if (const int row = m->row_of(index); row >= 0) m->refresh_row(row);
    } catch (...) {
    }
}

void SongListWindow::remove_list_item(int list, std::int32_t index) {
    ++songs_revision_;
    SongListModel* m = model(list);
    if (!m) return;
    try {
        // A list can hold a song in more than one row, so the removal repeats until row_of finds
        // none.
        for (int row = m->row_of(index); row >= 0; row = m->row_of(index)) m->remove_row(row);
    } catch (...) {
    }
}

void SongListWindow::listacanzoniricarica() {
    // Rebuilds the full list from the table. Command 51 comes first, which cancels a search, hides
    // its list and clears the filters, so that the new rows are not covered by an old result. The
    // list is hidden while its rows are replaced and sorted, and shown again afterwards. The genre
    // combos and the hit list's count follow at the end, as both are made from the songs now in
    // the table.
    guarded("listacanzoniricarica", [&] {
        SongListModel* all = model(list_number::songs);
        if (!all) return;
        std::int32_t last = 0;
        // Looks from the end for the last song with a file name and stops there. Without one the
        // lists stay as they are. The start is the lower of song_count and the last record, so the
        // search stays inside the table even if the two differ.
        for (std::int32_t i = std::min<std::int32_t>(archive_.song_count,
                                                     static_cast<std::int32_t>(archive_.songs.size()) - 1);
             i >= 1 && last == 0; --i)
            if (field_has_text(archive_.songs[static_cast<std::size_t>(i)].file_name,
                               sizeof(song_record::file_name)))
                last = i;
        if (last == 0) return;
        pulsantiarchiviocanzoni(51);
        show_song_list(list_number::songs, true);
        std::vector<std::int32_t> rows;
        rows.reserve(static_cast<std::size_t>(last));
        {
            // Taken to write, since announcement_requested is cleared in each record, and so its
            // release counts a change. The rows are gathered in a local list, so the lock is gone
            // before the model and its views are touched.
            std::lock_guard lock(archive_.mutex);
            const std::int32_t n = std::min<std::int32_t>(
                archive_.song_count, static_cast<std::int32_t>(archive_.songs.size()) - 1);
            for (std::int32_t i = 1; i <= n; ++i) {
                song_record& s = archive_.songs[static_cast<std::size_t>(i)];
                s.announcement_requested = 0;
                if (song_is_search_candidate(s)) rows.push_back(i);
            }
        }
        // The new list may have as many rows as the old one; the revision is what then makes
        // artist_count count again.
        ++songs_revision_;
        all->set_songs(std::move(rows));
        all->sort_by_artist_and_title();
        show_song_list(list_number::songs, false);
        aggiorna_cbgenere();
        if (ports_.hit_list) ports_.hit_list->count_songs();
    });
}

void SongListWindow::show_song_list(int n, bool hide) {
    ListView* v = list(n);
    // Serves both ways: with hide set the list is hidden, otherwise it is shown, enabled again and
    // the progress window taken away. In both cases the refresh timer restarts, so that the
    // caption and the rows in view come to match the list now in front.
    if (!v) return;
    if (hide) {
        v->hide();
    } else {
        if (ports_.progress) ports_.progress->hide_progress();
        v->setEnabled(true);
        v->show();
    }
    if (ports_.refresh) ports_.refresh->restart_song_list_timer();
}

void SongListWindow::aggiorna_cbgenere() {
    try {
        CanzoneContaGeneri(archive_);
        const QString all = ui(config_.texts, 128);
        for (int g = 0; g < 3; ++g) {
            QComboBox* c = combo("cbricercagenere", g);
            if (!c) continue;
            // clear() also empties the edit field, so the genre chosen or typed is kept and put
            // back afterwards. Because the combo is editable, setCurrentText restores even a genre
            // that the new list no longer holds.
            QString text = c->currentText();
            if (text.isEmpty()) text = all;
            c->clear();
            c->addItem(all);
            for (const std::string& name : archive_.song_genre_names.all())
                if (!name.empty()) c->addItem(to_qstring(name));
            c->setCurrentText(text);
        }
    } catch (...) {
        write_debug_log("Error on aggiorna_cbgenere - " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

// ---- columns --------------------------------------------------------------------------------------------

bool SongListWindow::column_shown(int c) const {
    // The range is tested first, as it guards the index into song_column_shown. A column without a
    // caption counts as hidden whatever the setting says.
    return c >= 1 && c <= kSongColumns && config_.studio_settings->song_column_shown[c] != 0 &&
           !song_column_caption(c, config_.texts).empty();
}

int SongListWindow::saved_width(int c) const {
    const std::int32_t w =
        config_.list_column_widths[SettingsState::column_width_index(list_number::songs, c)];
    // 1 is the width impostacolonnecanzoni gives a hidden column, so neither 0 nor 1 is usable for
    // a shown one. The 0 returned makes the caller take the column's default width.
    if (w == 0 || w == 1) return 0;
    if (w < kSmallestSavedWidth || w > kLargestSavedWidth) {
        // Each column is logged once, since the widths are read for both lists and again each time
        // the columns are set.
        if (std::find(bad_widths_logged_.begin(), bad_widths_logged_.end(), c) == bad_widths_logged_.end()) {
            const_cast<std::vector<int>&>(bad_widths_logged_).push_back(c);
            write_debug_log("Saved width " + std::to_string(w) + " of song column " + std::to_string(c) +
                            " is not a width of this version - the default width is used");
        }
        return 0;
    }
    return w;
}

void SongListWindow::set_saved_width(int list, int c, int twips) {
    // A column outside 1..kSongColumns is ignored, as its index could fall on an entry that
    // belongs to something else.
    if (c < 1 || c > kSongColumns) return;
    config_.list_column_widths[SettingsState::column_width_index(static_cast<std::size_t>(list),
                                                                 static_cast<std::size_t>(c))] = twips;
}

void SongListWindow::apply_resize_modes(ListView* v) {
    for (int c = 1; c <= kSongColumns; ++c) {
        // A hidden column (width 1) and a column without caption cannot be widened with the mouse;
        // columns 1 and 2 always can.
        const bool fixed = c > 2 && !column_shown(c);
        v->header()->setSectionResizeMode(c - 1, fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
    }
}

void SongListWindow::impostacolonnecanzoni() {
    guarded("impostacolonnecanzoni", [&] {
        // While this is set, header_resized ignores the signals that the new widths cause; they
        // would otherwise be copied from list to list as if the operator had dragged them. A shown
        // column takes its saved width, or its default when there is none: 1200 saved gives 1200,
        // 0 gives the width in song_column. A hidden column shrinks to 1 but stays in the view, so
        // the section numbers do not shift. Columns 1 and 2 are never shrunk.
        setting_widths_ = true;
        for (int n : {list_number::songs, list_number::song_search}) {
            ListView* v = list(n);
            if (!v) continue;
            for (int c = 1; c <= kSongColumns; ++c) {
                if (column_shown(c)) {
                    const int saved = saved_width(c);
                    v->set_column_width_twips(c - 1, saved > 1 ? saved : song_column(c).width_twips);
                } else if (c > 2) {
                    v->set_column_width_twips(c - 1, 1);
                }
            }
            apply_resize_modes(v);
        }
        setting_widths_ = false;
    });
}

void SongListWindow::copy_song_list_widths(int from) {
    ListView* source = list(from);
    const int other = from == list_number::songs ? list_number::song_search : list_number::songs;
    ListView* target = list(other);
    if (!source || !target) return;
    setting_widths_ = true;
    for (int c = 1; c <= kSongColumns; ++c) {
        const int twips = source->column_width_twips(c - 1);
        // The width is compared and passed on in pixels, so both lists get exactly the same
        // columns without a conversion between; twips are used only for the saved value. A column
        // that already matches is left alone, which spares the view a new layout.
        if (target->column_width_px(c - 1) != source->column_width_px(c - 1))
            target->setColumnWidth(c - 1, source->column_width_px(c - 1));
        set_saved_width(other, c, twips);
    }
    setting_widths_ = false;
}

void SongListWindow::header_resized(int n, int) {
    // Resizing the other list makes its header report a resize too. Without this test that report
    // would start a copy back to the first list.
    if (setting_widths_) return;
    guarded("ListViewProc", [&] { copy_song_list_widths(n); });
}

void SongListWindow::save_column_widths() {
    ListView* v = list(list_number::songs);
    if (!v) return;
    for (int c = 1; c <= kSongColumns; ++c) {
        // A hidden column has a width of 1 in the view; saving that would lose the width it had
        // when it was last shown.
        if (!column_shown(c)) continue;
        const int twips = v->column_width_twips(c - 1);
        set_saved_width(list_number::songs, c, twips);
        set_saved_width(list_number::song_search, c, twips);
    }
}

// ---- the refresh of the visible rows
// ------------------------------------------------------------------------

void SongListWindow::aggiornalistacanzoni_Timer() {
    try {
        // The regular pass over the window, which does nothing while its page is not shown. It
        // first brings the caption and the search button up to date, which must also happen for an
        // empty list, and then looks at the rows in view alone. A row further down is brought up
        // to date when it is scrolled into view, since scrolling restarts this timer.
        if (!songlist_ || !songlist_->isVisible()) return;
        // Kept for available_now, so that the songs judged until the next pass are all judged for
        // the same hour.
        refresh_hour_ = std::stoi(vb_format_date(app_clock().now(), "h")) % 24;
        const int n = visible_list();
        ListView* v = list(n);
        SongListModel* m = model(n);
        if (!v || !m) return;
        const LanguageTexts& t = config_.texts;
        std::string text = t.text(70) + ": " + std::to_string(m->row_count());
        if (const std::int32_t artists = artist_count(n); artists != 0)
            text += " - " + t.text(1473) + ": " + std::to_string(artists);
        set_caption(text);
        // The search button looks pressed while the search list is in front, so the operator can
        // tell a result from the whole archive.
        if (CommandButton* search = find_command_button(songlist_, 50)) {
            search->set_toggled(n == list_number::song_search);
            show_toggle_state(search);
        }
        // Page 1 takes its caption from this window, so the main window is told after set_caption
        // and not before.
        if (ports_.pages && ports_.pages->shown_page() == 1) ports_.pages->maintab_Change();
        if (m->row_count() == 0) return;
        const QModelIndex top = v->indexAt(QPoint(1, 1));
        const int first = top.isValid() ? top.row() : 0;
        // At least 1, so that the division below holds even when the view gives no height for the
        // row. With first 100, a viewport of 600 pixels and rows of 20, last becomes 131, which
        // covers a row cut off at the bottom edge.
        const int row_height = std::max(1, v->sizeHintForRow(first));
        const int last = first + v->viewport()->height() / row_height + 1;
        for (int r = first; r <= last && r < m->row_count();) {
            const song_record* s = archive_.song_at(m->song_of(r));
            // A record in state -1 loses its row. r is not raised then, because the next row has
            // moved up into its place; raising it would skip that row. The loop still ends, as
            // each removal lowers the row count.
            if (s && s->record_state == -1) {
                m->remove_row(r);
                continue;
            }
            const std::int32_t song = m->song_of(r);
            m->set_available(song, available_now(song));
            m->refresh_row(r);
            ++r;
        }
        // The list takes the focus, unless the operator is typing a search.
        QWidget* focus = QApplication::focusWidget();
        if (!qobject_cast<QLineEdit*>(focus) && !qobject_cast<QComboBox*>(focus)) v->setFocus();
    } catch (...) {
        write_debug_log("Error on aggiornalistacanzoni timer: " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

// The distinct artists of a list, counted again only after its rows or their songs changed.
std::int32_t SongListWindow::artist_count(int n) {
    SongListModel* m = model(n);
    const std::optional<RotationTables> tables = rotation_tables();
    if (!m || !tables) return 0;
    ArtistCount& cached = artist_counts_[slot(n)];
    // The count walks through the whole list, so it is kept with the state it was made for. The
    // number of rows is compared besides the revision because the refresh timer removes rows
    // without raising songs_revision_.
    if (!cached.valid || cached.revision != songs_revision_ || cached.rows != m->row_count()) {
        cached.count = CanzoneContaInterpreti(*tables, n, m->songs());
        cached.revision = songs_revision_;
        cached.rows = m->row_count();
        cached.valid = true;
    }
    return cached.count;
}

// ---- the search
// ---------------------------------------------------------------------------------------------

SongFilterValues SongListWindow::filter_values() const {
    // Collects what the filter controls hold, without judging it; song_search_criteria decides
    // what counts as a filter. The language and the weekday are passed as the number stored with
    // the item, the hour band as its row in the combo. A control that is not there leaves an empty
    // text, 0 or false, or the field's initial value.
    SongFilterValues v;
    for (int i = 0; i < 3; ++i)
        if (QLineEdit* box = search_box(i)) v.texts[static_cast<std::size_t>(i)] = from_qstring(box->text());
    QComboBox* language = combo("cbricercalingua");
    v.language_text = combo_text(language);
    v.language_item = combo_item(language);
    for (int g = 0; g < 3; ++g)
        v.genres[static_cast<std::size_t>(g)] = combo_text(combo("cbricercagenere", g));
    for (int e = 0; e < 2; ++e) {
        v.years[static_cast<std::size_t>(e)] = combo_text(combo("cbricercaanno", e));
        v.rates[static_cast<std::size_t>(e)] = combo_text(combo("cbricercagradimento", e));
    }
    if (QComboBox* band = combo("cbricercafasce")) {
        v.hour_band = band->currentIndex();
        v.hour_band_text = from_qstring(band->currentText());
    }
    QComboBox* week = combo("cbricercasettimana");
    v.weekday = combo_item(week);
    v.weekday_text = combo_text(week);
    auto on = [this](const char* name) {
        QCheckBox* b = check(name);
        return b && b->isChecked();
    };
    v.hit_only = on("solohitlist");
    v.video_only = on("solovideo");
    v.available_only = on("chkescludicanzonirecenti");
    return v;
}

void SongListWindow::search_songs(bool quiet) {
    // quiet marks a search made while the operator types: it runs on the worker, shows no progress
    // window, leaves the focus in the box and brings the full list back when the filters are
    // emptied. Without quiet it is the search command, which runs here to its end and reports what
    // it looks for. Both need a full list of at least two rows and both end in show_search_result.
    guarded("search_songs", [&] {
        SongListModel* all = model(list_number::songs);
        if (!all || all->row_count() <= 1) return;
        const LanguageTexts& t = config_.texts;
        const SongFilterValues values = filter_values();
        const SongSearchCriteria criteria =
            song_search_criteria(values, cut_and_trim(t.text(128)), config_.language_list.name(0));
        // Cancelled before the new criteria are judged, so that a search for an earlier text does
        // not go on after the boxes have been emptied.
        worker_->cancel();
        if (!criteria.any()) {
            // Emptied boxes bring the full list back while typing; the search command without
            // criteria leaves the lists as they are.
            if (quiet) show_full_list();
            for (const std::string& text : values.texts) {
                if (!cut_and_trim(text).empty()) {
                    write_debug_log("Search text \"" + cut_and_trim(text) +
                                    "\" holds no letter or digit to search for - nothing searched");
                    break;
                }
            }
            return;
        }
        if (!quiet) {
            const std::string description =
                song_search_description(values, criteria, t, config_.language_list);
            write_debug_log(t.text(82) + " - " + description);
            if (ports_.progress) ports_.progress->show_progress(t.text(82), description, true);
        }
        if (quiet) {
            // While typing: the search runs on the worker; its result comes back here unless a newer
            // keystroke has started another.
            const bool recent = criteria.available_only;
            // The worker hands its result to a callback that only posts it to this window's
            // thread, where models and views may be touched. Another search may have started
            // before the posted call runs, so its generation is compared again there, and a result
            // that is no longer the latest is dropped. Availability is also judged there and not
            // by the worker, because available_now reads the play lists and settings that belong
            // to this thread.
            worker_->start(criteria, today_day_number(),
                           [this, recent](std::uint64_t generation, std::vector<std::int32_t> found) {
                               QMetaObject::invokeMethod(
                                   this,
                                   [this, generation, recent, found = std::move(found)]() mutable {
                                       if (generation != worker_->generation()) return;
                                       if (recent)
                                           std::erase_if(
                                               found, [this](std::int32_t s) { return !available_now(s); });
                                       show_search_result(std::move(found), true);
                                   },
                                   Qt::QueuedConnection);
                           });
            return;
        }
        // The search command scans on this thread, so availability can be judged during the scan
        // and no second pass over the result is needed. search_index_ is a member and is handed to
        // each such search.
        SongSearchContext context;
        context.today = today_day_number();
        context.available_now = [this](std::int32_t song) { return available_now(song); };
        show_search_result(search_song_table(archive_, criteria, search_index_, context), quiet);
    });
}

ListView* SongListWindow::shown_random_files() const {
    if (!ports_.pages || !ports_.list_views) return nullptr;
    // The random files list counts only while page 2 or 4 is shown and the list has rows;
    // otherwise commands that could use it fall back to the lists of this window.
    const int page = ports_.pages->shown_page();
    ListView* random = ports_.list_views->list_view(list_number::random_files);
    return (page == 2 || page == 4) && random && random->rows().row_count() > 0 ? random : nullptr;
}

std::optional<RotationTables> SongListWindow::rotation_tables() const {
    // The spans in RotationTables have a fixed length, and making one from a list of another
    // length is undefined behaviour. Without exactly kListSlots places in both lists there are
    // therefore no tables; artist_count then answers 0 and available_now takes every song as
    // available.
    if (targets_.player_list.size() != kListSlots || targets_.edit_list.size() != kListSlots)
        return std::nullopt;
    return RotationTables{
        archive_,
        {std::span<const playout_element, kListSlots>(targets_.player_list.data(), kListSlots),
         std::span<const playout_element, kListSlots>(targets_.edit_list.data(), kListSlots),
         targets_.insert_position ? *targets_.insert_position : 0},
        config_};
}

// ---- the song import's lists ---------------------------------------------------------------------

ImportSelection SongListWindow::import_selection(int mode) {
    // What the keys mean depends on the list returned with them: song indices for the two song
    // lists, the numbers in the row tags for the random files. Mode 600 prefers the random files
    // when shown_random_files finds them. Without a view the keys are empty.
    ImportSelection chosen;
    chosen.list = visible_list();
    ListView* view = list(chosen.list);
    if (ListView* random = mode == 600 ? shown_random_files() : nullptr) {
        chosen.list = list_number::random_files;
        view = random;
    }
    if (!view) return chosen;
    for (int row : view->selected_rows()) {
        if (chosen.list == list_number::random_files) {
            chosen.keys.push_back(static_cast<std::int32_t>(std::atoi(view->rows().tag(row).c_str())));
        } else if (const std::int32_t song = model(chosen.list)->song_of(row); song > 0) {
            chosen.keys.push_back(song);
        }
    }
    return chosen;
}

void SongListWindow::enable_list(int n, bool enabled) {
    ListView* view =
        n == list_number::random_files && ports_.list_views ? ports_.list_views->list_view(n) : list(n);
    if (view) view->setEnabled(enabled);
}

void SongListWindow::show_new_songs(const std::vector<std::int32_t>& songs) {
    // Before the window is built its lists show the archive, new songs included, when it is.
    if (!songlist_) return;
    ListView* views[] = {list(list_number::songs), list(list_number::song_search)};
    for (ListView* view : views)
        if (view) view->setUpdatesEnabled(false);
    // The search list is emptied first, so that it ends up with the new songs alone, while the
    // full list gets them after its other rows. In both the new songs become the only selected
    // rows. Painting is off meanwhile, so the views are not drawn again for each song added.
    model(list_number::song_search)->clear_rows();
    for (int n : {list_number::songs, list_number::song_search}) {
        ListView* view = list(n);
        if (view) view->clear_selected();
        for (std::int32_t song : songs) {
            add_song_list_item(n, song, 1);
            const int row = model(n)->row_of(song);
            if (view && row >= 0) view->set_selected(row, true);
        }
    }
    for (ListView* view : views)
        if (view) view->setUpdatesEnabled(true);
    if (ports_.refresh) ports_.refresh->restart_song_list_timer();  // the caption counts the new rows
}

void SongListWindow::reset_search() {
    reset_song_filters();
    if (SongListModel* found = model(list_number::song_search)) found->clear_rows();
}

bool SongListWindow::available_now(std::int32_t song) const {
    // Without rotation tables a song counts as available, so a filter on availability then drops
    // nothing. The hour is the one set by the last pass of the refresh timer, not the hour of this
    // call.
    const std::optional<RotationTables> tables = rotation_tables();
    return !tables || song_available_now(*tables, song, refresh_hour_) != 0;
}

void SongListWindow::show_full_list() {
    // The search list covers the full one and visible_list asks for it first, so it has to be
    // hidden for the full list to count as the visible one.
    if (ListView* found = list(list_number::song_search)) found->hide();
    show_song_list(list_number::songs, false);
}

void SongListWindow::show_search_result(std::vector<std::int32_t> found, bool quiet) {
    SongListModel* result = model(list_number::song_search);
    if (!result) return;
    // The search list is hidden while its rows are replaced and sorted. A result with songs is
    // then shown, sorted by the first column. An empty one is shown only while typing, where an
    // empty list is the answer the operator needs; after the search command the list stays hidden,
    // so the full list remains in view and the progress window carries text 81 instead. The focus
    // moves to the result only after the search command, as taking it while typing would interrupt
    // the text.
    show_song_list(list_number::song_search, true);
    const bool any = !found.empty();
    ++songs_revision_;
    result->set_songs(std::move(found));
    if (any || quiet) {
        if (ports_.progress) ports_.progress->hide_progress();
        result->sort_rows(0, true);
        show_song_list(list_number::song_search, false);
        if (!quiet) list(list_number::song_search)->setFocus();
    } else {
        if (ports_.progress) ports_.progress->set_progress_label(config_.texts.text(81));
        if (ports_.refresh) ports_.refresh->restart_song_list_timer();
    }
}

void SongListWindow::live_search() {
    if (live_search_) live_search_->set_enabled(false);
    search_songs(true);
}

void SongListWindow::reset_song_filters() {
    guarded("reset_song_filters", [&] {
        for (int i = 0; i < 3; ++i)
            if (QLineEdit* box = search_box(i)) box->clear();
        if (QComboBox* c = combo("cbricercalingua")) c->setCurrentIndex(0);
        // Set by text and not by row, because the combo is editable. It is the same trimmed text
        // 128 that search_songs passes to song_search_criteria.
        for (int g = 0; g < 3; ++g)
            if (QComboBox* c = combo("cbricercagenere", g)) c->setCurrentText(ui(config_.texts, 128));
        for (const char* name : {"cbricercafasce", "cbricercasettimana"})
            if (QComboBox* c = combo(name)) c->setCurrentIndex(0);
        for (int e = 0; e < 2; ++e) {
            if (QComboBox* c = combo("cbricercaanno", e)) c->setCurrentIndex(0);
            if (QComboBox* c = combo("cbricercagradimento", e)) c->setCurrentIndex(0);
        }
        for (const char* name : {"solohitlist", "solovideo", "chkescludicanzonirecenti"})
            if (QCheckBox* b = check(name)) b->setChecked(false);
    });
}

void SongListWindow::tbricercacanzone_KeyDown(int box, int key) {
    QLineEdit* b = search_box(box);
    // Only the Enter key, 13, in a box with some text starts a search. The waiting live search is
    // stopped first, or it would run a second, quiet search after this one. The click is posted to
    // the search button, so Enter takes the same path as pressing it.
    if (key != 13 || !b || cut_and_trim(from_qstring(b->text())).empty()) return;
    if (live_search_) live_search_->set_enabled(false);
    if (CommandButton* search = find_command_button(songlist_, 50)) post_click(search->icon());
}

// ---- the command buttons
// --------------------------------------------------------------------------------------

void SongListWindow::pulsantiarchiviocanzoni(int button) {
    try {
        switch (button) {
            case 50:
                search_songs(false);
                break;
            case 51:
                // Ending a search: the worker is cancelled before its list is hidden, and the full
                // list is enabled as well as shown. The rows of the last result stay in the hidden
                // model until the next search replaces them.
                worker_->cancel();
                if (ListView* found = list(list_number::song_search)) found->hide();
                if (ListView* all = list(list_number::songs)) {
                    all->setEnabled(true);
                    all->show();
                }
                reset_song_filters();
                if (ports_.refresh) ports_.refresh->restart_song_list_timer();
                break;
            case 52:
            case 53:
                insert_selected(button);
                break;
            default:
                break;
        }
    } catch (...) {
        write_debug_log("Error on pulsantiarchiviocanzoni " + std::to_string(button) + " - " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

std::vector<std::int32_t> SongListWindow::selected_songs(int n) const {
    std::vector<std::int32_t> out;
    ListView* v = list(n);
    SongListModel* m = model(n);
    if (!v || !m) return out;
    for (int row : v->selected_rows()) out.push_back(m->song_of(row));
    return out;
}

std::int32_t SongListWindow::current_song(int n) const {
    ListView* v = list(n);
    SongListModel* m = model(n);
    return v && m ? m->song_of(v->selected_row()) : 0;
}

void SongListWindow::insert_selected(int button) {
    // Adds the selected songs to the list that current_list names, at insert_position. Both are
    // shared with other parts of the program and are changed here: no list chosen becomes list 1,
    // and position 0 becomes 1, as places count from 1. Outside replace mode the position steps on
    // after each song but stops at 512: three songs from 511 leave it at 512. A change here
    // therefore also moves where the next insertion elsewhere goes.
    if (!targets_.current_list || !targets_.insert_position) return;
    std::int32_t& target = *targets_.current_list;
    std::int32_t& position = *targets_.insert_position;
    if (target == 0) target = 1;
    if (button == 53) {
        const std::span<const playout_element> places = target == 1   ? targets_.edit_list
                                                        : target == 2 ? targets_.live_list
                                                                      : std::span<const playout_element>();
        position = 1;
        // Appending looks for the first empty place from 1 on: with places 1..4 taken the position
        // becomes 5. In a full list the loop stops at the last place. Targets other than 1 and 2
        // have no places here and keep position 1.
        if (!places.empty()) {
            std::size_t p = 1;
            while (p + 1 < places.size() && places[p].kind != element_kind::empty) ++p;
            position = static_cast<std::int32_t>(p);
        }
    } else if (position == 0) {
        position = 1;
    }
    const int n = visible_list();
    ListView* v = list(n);
    SongListModel* m = model(n);
    if (!v || !m) return;
    for (int row : v->selected_rows()) {
        const std::int32_t song = m->song_of(row);
        const song_record* s = archive_.song_at(song);
        if (song <= 0 || !s) continue;
        if (target == list_number::midstream) {
            if (ports_.prelisten && ports_.prelisten->midstream_page_shown()) {
                // The length is the span between the two cue points, and the cast below cuts it
                // instead of rounding: 188.9 is sent as 188. Only one song can fill this text, so
                // the loop ends after the first one selected.
                const float length = s->cue_points.end - s->cue_points.start;
                ports_.prelisten->set_midstream_text(
                    "|" + read_field(s->title) + "|" + read_field(s->artist) + "|" + std::to_string(s->year) +
                    "|" + read_field(s->label) + "|" + std::to_string(static_cast<std::int64_t>(length)));
            }
            break;
        }
        if (!ports_.element_lists || ports_.element_lists->list_is_full()) break;
        ports_.element_lists->aggiungi_canzone(song);
        // Several songs keep their order in the list: the next goes after the one just added.
        if (targets_.replace_mode && *targets_.replace_mode == 0 && position >= 1 && position < 512)
            ++position;
        // A row loses its selection once its song has been handed over, so when the list fills up
        // on the way, the songs left out are still selected.
        v->set_selected(row, false);
        if (ports_.pages) {
            if (target == 1) ports_.pages->show_page(2);
            if (target == 2) ports_.pages->show_page(5);
        }
    }
}

// ---- the right-click commands
// ------------------------------------------------------------------------------------

playout_element SongListWindow::song_element(std::int32_t song) const {
    // The braces zero the whole element, so callers need to set only the fields in which their use
    // differs.
    playout_element e{};
    e.kind = element_kind::song;
    e.song_index = song;
    return e;
}

void SongListWindow::listadellecanzoni_Timer(int n, int command) {
    try {
        ListView* v = list(n);
        // The commands act on list n, so a row must be selected there. 0 and 1 open the pre-listen
        // window on the current song, 1 with two of its pages besides; 2 and 3 become the menu's
        // transfer codes 601 and 602; 4 and 5 start a deletion. All but the deletion are finished
        // when they return here, so the progress window can be hidden; the deletion goes on
        // through later answers and must keep it.
        if (!v || v->selected_row() < 0) return;
        const std::int32_t song = current_song(n);
        switch (command) {
            case 0:
            case 1:
                if (ports_.prelisten) {
                    // The pre-listen window refreshes this list when it closes.
                    playout_element e = song_element(song);
                    e.origin_list = static_cast<std::uint8_t>(n);
                    ports_.prelisten->apri_preascolto(e, 0);
                    if (command == 1) {
                        ports_.prelisten->show_prelisten_page(7);
                        ports_.prelisten->show_prelisten_page(9);
                    }
                }
                break;
            case 2:
                songlist_MenuEvent(601);
                break;
            case 3:
                songlist_MenuEvent(602);
                break;
            case 4:
            case 5:
                start_deletion(n, command);
                return;  // the deletion hides the progress window when it ends
            default:
                break;
        }
        if (ports_.progress) ports_.progress->hide_progress();
    } catch (...) {
        write_debug_log("Error on listadellecanzoni_Timer " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

void SongListWindow::start_deletion(int n, int command) {
    if (deletion_) return;  // one deletion at a time (the lists are disabled meanwhile)
    deletion_ = std::make_unique<Deletion>();
    deletion_->list = n;
    deletion_->command = command;
    // Copied once at the start, so the deletion goes on with these songs whatever becomes of the
    // rows or the selection while a question is open.
    deletion_->songs = selected_songs(n);
    for (int l : {list_number::songs, list_number::song_search})
        if (ListView* v = list(l)) v->setEnabled(false);
    const LanguageTexts& t = config_.texts;
    if (ports_.progress) ports_.progress->show_progress(t.text(391), t.text(command == 5 ? 286 : 285), true);
    if (ports_.progress)
        ports_.progress->set_progress_value(0, static_cast<int>(deletion_->songs.size()) + 1);
    next_deletion();
}

// The answer for the song at the deletion's place; false when the deletion has ended.
bool SongListWindow::apply_deletion_answer(int a) {
    // Answers 2 and 14 end the whole deletion. 11 deletes this song, 12 deletes it and all that
    // follow without asking. Every other answer leaves the song and goes on to the next. After
    // end_deletion the object behind d is gone, so the function returns at once, and a caller that
    // gets false must not touch deletion_ through an old reference either.
    Deletion& d = *deletion_;
    const LanguageTexts& t = config_.texts;
    const std::int32_t song = d.songs[d.next];
    if (a == 2 || a == 14) {
        end_deletion();
        return false;
    }
    if (a == 11 || a == 12) {
        if (a == 12) d.yes_to_all = true;
        // Asked for each song, as the login can change while a question waits. A level below 2
        // ends the deletion with a message before anything is requested for this song.
        if (!ports_.studio || ports_.studio->login_level() < 2) {
            if (ports_.messages) ports_.messages->show_message(t.text(285), t.text(1176), 0);
            end_deletion();
            return false;
        }
        // The file name is read from the record for the request before forget_song_at is given the
        // index. The last argument tells the two commands apart: -1 for command 5, which also
        // covers the studio's disk, and 0 for command 4.
        if (const song_record* s = archive_.song_at(song)) {
            write_debug_log("Erasing " + read_field(s->artist) + " - " + read_field(s->title));
            if (ports_.uploads)
                ports_.uploads->request_media_delete(read_field(s->file_name), 3, d.command == 5 ? -1 : 0);
        }
        if (ports_.edits) ports_.edits->forget_song_at(song);
        if (ports_.refresh) ports_.refresh->restart_song_list_timer();
    }
    ++d.next;
    if (ports_.progress) ports_.progress->set_progress_value(++d.done, 0);
    return true;
}

void SongListWindow::next_deletion() {
    try {
        const LanguageTexts& t = config_.texts;
        // Works through the songs until one needs a question, then returns; the answer comes later
        // and calls this function again. Songs without a record are passed over but still move the
        // progress on. With three songs answered by 11 and then 12, the first two are deleted one
        // question each, and the loop takes the third without asking. A stop request or the lack
        // of a questions port leaves the loop, and the deletion ends.
        while (deletion_ && deletion_->next < deletion_->songs.size()) {
            Deletion& d = *deletion_;
            if (ports_.progress && ports_.progress->stop_requested()) break;
            const song_record* s = archive_.song_at(d.songs[d.next]);
            if (!s) {
                ++d.next;
                if (ports_.progress) ports_.progress->set_progress_value(++d.done, 0);
                continue;
            }
            if (d.yes_to_all) {
                if (!apply_deletion_answer(12)) return;
                continue;
            }
            if (!ports_.questions) break;
            std::string question = t.text(45) + "\r\n" + read_field(s->artist) + " - " + read_field(s->title);
            if (d.command == 5) question += "\r\n \r\n" + t.text(188) + "\r\n" + read_field(s->file_name);
            // The answer can come after this window is gone or the deletion has ended, so the
            // callback holds a pointer that turns null with the window and tests both before it
            // goes on.
            QPointer<SongListWindow> self(this);
            ports_.questions->ask_with_buttons(
                question, t.text(544) + "|" + t.text(545) + "|" + t.text(547) + "|" + t.text(64),
                [self](int a) {
                    if (!self || !self->deletion_) return;
                    guarded("listadellecanzoni_Timer", [&] {
                        if (self->apply_deletion_answer(a)) self->next_deletion();
                    });
                });
            return;
        }
        if (deletion_) end_deletion();
    } catch (...) {
        write_debug_log("Error on listadellecanzoni_Timer " +
                        error_report_text(error_info_of(std::current_exception()), ""));
        end_deletion();
    }
}

void SongListWindow::end_deletion() {
    // Every end of a deletion comes through here, after the last song, a stop, a refusal or an
    // error, because start_deletion has disabled both lists and they would otherwise stay so.
    // Resetting deletion_ is also what allows the next one to start.
    deletion_.reset();
    for (int l : {list_number::songs, list_number::song_search})
        if (ListView* v = list(l)) v->setEnabled(true);
    if (ports_.progress) ports_.progress->hide_progress();
}

// ---- the song menu
// --------------------------------------------------------------------------------------------------

void SongListWindow::songlist_MenuEvent(int code) {
    try {
        const LanguageTexts& t = config_.texts;
        int n = visible_list();
        ListView* v = list(n);
        // Code 600 also works on the random files, so v and n change together; the selection test
        // below must count the rows of the list that the command will use.
        if (ListView* random = code == 600 ? shown_random_files() : nullptr) {
            n = list_number::random_files;
            v = random;
        }
        const bool needs_selection = (code >= 202 && code <= 204) || (code >= 209 && code <= 213) ||
                                     code == 233 || code == 503 || (code >= 600 && code <= 602);
        const std::size_t selected = v ? v->selected_rows().size() : 0;
        // The codes in needs_selection require a selected row, and 202 and 600 at least two. The
        // message says which it was: text 468 for none selected, 470 for a single one. Code 201
        // and 501 pass without a selection.
        if (needs_selection && (selected == 0 || ((code == 202 || code == 600) && selected == 1))) {
            if (ports_.messages)
                ports_.messages->show_message(t.text(106),
                                              t.text(selected == 0 ? 468 : 470) + "\r\n" + t.text(469), -1);
            return;
        }
        switch (code) {
            case 201:
                write_debug_log("Select All Songs");
                try {
                    if (v && v->rows().row_count() > 0) {
                        v->clear_selected();
                        v->select_all_rows();
                        if (ports_.refresh) ports_.refresh->restart_song_list_timer();
                    }
                } catch (...) {
                    write_debug_log("Error on Select All Songs: " +
                                    error_report_text(error_info_of(std::current_exception()), ""));
                }
                break;
            case 202: {
                // The element carries the current song, while prelisten_source names the list, so
                // that the pre-listen window has both the first song and where the selection
                // stands.
                playout_element e = song_element(current_song(n));
                e.prelisten_source = static_cast<std::int16_t>(n);
                if (ports_.prelisten) {
                    ports_.prelisten->apri_preascolto(e, 0);
                    for (int page = 1; page <= 10; ++page) ports_.prelisten->show_prelisten_page(page);
                    ports_.prelisten->show_prelisten_page(9);
                }
                break;
            }
            case 501:
                if (ports_.csv) ports_.csv->build_csv_export_window(n);
                break;
            case 601:
            case 602:
                if (ports_.uploads) ports_.uploads->start_song_transfer(code);
                break;
            default:
                // Every code without a case of its own goes to the song import, 600 among them,
                // after the selection test above where it applies.
                if (ports_.imports) ports_.imports->song_import(code);
                break;
        }
    } catch (...) {
        write_debug_log("Error on songlist_MenuEvent " + std::to_string(code) + " " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

// ---- the alphabet bar and the scroll frame
// -----------------------------------------------------------------------------

void SongListWindow::send_key(int n, int key) {
    ListView* v = list(n);
    if (!v) return;
    // The view gets the focus first and then the key, so it handles the key as if the operator had
    // pressed it there, moving from its current row.
    v->setFocus();
    post_key(v, key);
}

void SongListWindow::alfabeto_Click(int letter) {
    if (letter < 'A' || letter > 'Z') return;
    ListView* v = list(visible_list());
    if (!v) return;
    // The list's own type-ahead finds the next row whose artist begins with the letter.
    v->setFocus();
    // Qt's codes for A to Z follow one another, so the distance from A gives the key: C is Key_A +
    // 2. The text is sent as well, in lower case, because type-ahead works from the text of a key.
    post_key(v, Qt::Key_A + (letter - 'A'), QString(QChar(letter).toLower()));
}

void SongListWindow::scorricanzoni_UpClick(int k) {
    SongListModel* all = model(list_number::songs);
    if (!all || all->row_count() == 0) return;
    // The test above looks at the full list, but the key goes to the list in front. Control 0
    // moves by a page, control 1 by a row.
    send_key(visible_list(), k == 0 ? Qt::Key_PageUp : Qt::Key_Up);
    if (ports_.refresh) ports_.refresh->restart_song_list_timer();
}

void SongListWindow::scorricanzoni_DownClick(int k) {
    SongListModel* all = model(list_number::songs);
    if (!all || all->row_count() == 0) return;
    send_key(visible_list(), k == 0 ? Qt::Key_PageDown : Qt::Key_Down);
    if (ports_.refresh) ports_.refresh->restart_song_list_timer();
}

// ---- the column chooser
// --------------------------------------------------------------------------------------------------

void SongListWindow::build_column_chooser() {
    const LanguageTexts& t = config_.texts;
    chooser_ = new Form("regolavistacanzoni", songlist_ ? songlist_->window() : nullptr);
    chooser_->setWindowFlag(Qt::Tool);
    chooser_->set_hide_on_close(true);
    chooser_->setWindowTitle(ui(t, 855));
    set_colours(chooser_, kWindowBack, colour_white);
    chooser_->setAutoFillBackground(true);
    set_font_size(chooser_, 9);
    // Closing never destroys the chooser: the close is cancelled, the window hidden, and only now
    // do the lists take the columns that were ticked. So several ticks lead to a single new layout
    // of the lists.
    chooser_->set_close_handler([this](bool& cancel) {
        cancel = true;
        chooser_->hide();
        impostacolonnecanzoni();
    });
    auto* layout = new QVBoxLayout(chooser_);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(6);
    layout->addLayout(grid);
    constexpr int kRowsPerColumn = 21;
    int placed = 0;
    for (int c = 1; c <= kSongColumns; ++c) {
        const std::string caption = song_column_caption(c, t);
        // Columns without a caption get no box. placed counts only the boxes made, so they leave
        // no gap in the grid; with 21 rows to a column, the box with placed 22 goes to row 1 of
        // the second column. The column number, not placed, is the box's control index.
        if (caption.empty()) continue;
        const CheckWithCaption made = make_check_box(chooser_, "chkvistacanzoni", to_qstring(caption), c);
        made.box->setFixedSize(16, 16);
        made.caption->setFixedWidth(std::max(104, made.caption->sizeHint().width()));
        made.box->setChecked(config_.studio_settings->song_column_shown[c] != 0);
        QObject::connect(made.box, &QCheckBox::clicked, this,
                         [this, c] { guarded("chkvistacanzoni_Click", [&] { chkvistacanzoni_Click(c); }); });
        auto* pair = new QHBoxLayout;
        pair->addWidget(made.box);
        pair->addWidget(made.caption);
        grid->addLayout(pair, placed % kRowsPerColumn, placed / kRowsPerColumn);
        ++placed;
    }
    auto* ok = make_control<QPushButton>(chooser_, "configvistacanzoniok", ui(t, 2));
    ok->setFixedSize(64, 24);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, this, [this] {
        guarded("configvistacanzoniok_Click", [&] { configvistacanzoniok_Click(); });
    });
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

void SongListWindow::cmdvistacanzoni_Click() {
    guarded("cmdvistacanzoni_Click", [&] {
        if (!ports_.studio || !ports_.studio->connected()) return;
        // Built at the first use and kept, so the boxes take their ticks from the settings at that
        // time and later openings show the same boxes again.
        if (!chooser_) build_column_chooser();
        // Opens 280 pixels to the left of the pointer but not beyond the left or top edge: pointer
        // x 500 gives 220, and 100 gives 0.
        chooser_->move(std::max(0, QCursor::pos().x() - 280), std::max(0, QCursor::pos().y()));
        chooser_->show();
    });
}

void SongListWindow::chkvistacanzoni_Click(int c) {
    QCheckBox* box = chooser_ ? chooser_->control<QCheckBox>("chkvistacanzoni", c) : nullptr;
    if (!box || c < 1 || c > kSongColumns) return;
    if (c < 3 && !box->isChecked()) box->setChecked(true);  // columns 1 and 2 cannot be hidden
    // The setting changes with the click; the lists follow when the chooser is closed. setChecked
    // above sends no clicked signal, so putting a tick back does not call this function again.
    config_.studio_settings->song_column_shown[c] = box->isChecked() ? 1 : 0;
}

void SongListWindow::configvistacanzoniok_Click() {
    // close() runs the close handler, so the OK button and the window's own close button take the
    // same path: hide, then set the columns.
    if (chooser_) chooser_->close();
}

}  // namespace vorna
