// The schedule's pages of the spot program's main window, its pop-ups, date picker and print period.
// The records come before the Qt headers: a record field is named like Qt's "slots" keyword macro.
#include "spot/schedule_ui/schedule_tab_window.h"

#include <algorithm>

#include "platform/core/ole_date.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/image_list.h"
#include "platform/text/qt_text.h"
#include "remote/media/speech_windows.h"
#include "remote/prelisten/audio_editing.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_questions.h"
#include "remote/songs/csv_exports.h"
#include "remote/studiolink/remote_search_windows.h"
#include "spot/elements/element_windows.h"
#include "spot/main/customer_card_selection.h"
#include "spot/main/settings_saving.h"
#include "spot/main/spot_main_window.h"
#include "spot/pickers/spot_item_pickers.h"
#include "spot/placement/placement_windows.h"
#include "spot/prelisten/spot_recording.h"
#include "spot/settings/remote_search_hits.h"
#include "spot/settings/spot_upload_timers.h"

// A record field is named like Qt's "slots" keyword macro; nothing below uses the keyword.
#undef slots

namespace vorna {

namespace {

constexpr int kAllTimesText = 729;
// band_filter compares a combo's trimmed text with this text to tell "no band chosen" from a band
// name. The entry that cbvisualizza_aggiorna puts first must therefore be built from the same
// number, or the list would be filtered by a band of that name.
constexpr int kAllBandsText = 592;
constexpr int kNoRowText = 512;
constexpr int kNoItemText = 603;
// playlistview_Click takes a click as one on the row's picture when its x, with the horizontal
// scroll added, is between 1 and this value inclusive.
constexpr int kIconColumnRight = 39;
constexpr int kFirst = kFirstSpotSlot;
constexpr int kLast = kLastSpotSlot;
constexpr int kCustomerCardList = -1;  // the pop-ups opened on the customer card's element list

std::string trimmed(const LanguageTexts& texts, int n) { return std::string(trim_blanks(texts.text(n))); }

// The entry gets a blank in front of the text, so code that compares a combo's text with the
// language text has to trim it first, as band_filter does.
QString all_entry(const LanguageTexts& texts, int n) { return to_qstring(" " + trimmed(texts, n)); }

// An entry past the end is ignored and leaves the combo as it was. The filters listen to
// QComboBox::activated, which Qt sends for a user's choice but not for setCurrentIndex, so this
// starts no refresh; the caller has to refresh the lists itself.
void set_entry(QComboBox* c, int entry) {
    if (c && entry < c->count()) c->setCurrentIndex(entry);
}

// The insert pop-up's and the edit pop-up's buttons: index, picture, caption text (0: the quoted one).
struct PopupButton {
    // This is the command number that cmdinserimento_MouseDown switches on, not a position: the
    // place in the grid comes from the order of the table.
    int index;
    const char* picture;
    int caption;
    // When this is set it wins and caption is not read, so {4, ..., 0, "Minilist"} shows the fixed
    // word instead of a language text.
    const char* quoted = nullptr;
};
// build_insert_remove_popups lays the entries out three to a row in this order. Button 29 is the
// 17th entry, so n is 16 there and it lands in row 16 / 3 = 5, second pair of columns, although
// its number is out of sequence.
constexpr PopupButton kInsertButtons[] = {
    {0, ":filestandard-icona", 134},
    {1, ":voiceoutro32", 861},
    {2, ":voicetrack32", 259},
    {3, ":voiceintro32", 260},
    {4, ":aggiungiminilist32", 0, "Minilist"},
    {5, ":aggiungifilecasuale32", 5},
    {6, ":eseguibile32", 283},
    {7, ":url", 363},
    {8, ":vocesintetica-icona", 437},
    {9, ":aggiunginotizia32", 590},
    {10, ":aggiungicanzonecasuale32", 877},
    {11, ":aggiungiannuncioorario32", 115},
    {12, ":aggiungiannunciodata", 58},
    {13, ":youtube-logo", 0, "YouTube"},
    {14, ":evento-icona", 93},
    {15, ":registratore32grigio1", 513},
    {29, ":cerca-icona", 1209},
};
// The numbers go on from the insert table and do not overlap it, because the buttons of both
// pop-ups share one click handler that tells them apart by number alone.
constexpr PopupButton kEditButtons[] = {
    {16, ":rimuovioggetto32", 287},
    {17, ":sostituisci32grigio1", 461},
    {18, ":calendario-icona", 240},
    {19, ":copia32grigio1", 269},
    {20, ":incolla32grigio1", 129},
    {21, ":proprieta32grigio1", 136},
    {22, ":preascolto32grigio1", 101},
    {23, ":audioeditor32", 516},
    {24, ":registratore32grigio1", 513},
    {25, ":progresso", 1169},
    {26, ":upload", 1168},
    {27, ":exit32grigio1", 22},
};

}  // namespace

// ---- ScheduleRowsModel -----------------------------------------------------------------------------

ScheduleRowsModel::ScheduleRowsModel(std::function<void(ScheduleRow&)> fill, QObject* parent)
    : ListModel(parent), fill_(std::move(fill)) {}

// Rows may arrive with little more than their keys: row_data() makes the texts on first read. The
// stamp matters for rows that arrive already made, since a generation other than the model's would
// have them made again at once.
void ScheduleRowsModel::set_schedule_rows(std::vector<ScheduleRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    for (ScheduleRow& r : rows_) r.generation = generation_;
    endResetModel();
}

// Tells the views that every cell may have changed, so they ask again for what they draw and
// row_data() remakes the outdated rows among those. An empty model is skipped because it has no
// last row to name in the signal.
void ScheduleRowsModel::repaint_rows() {
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(row_count() - 1, std::max(0, columnCount() - 1)));
}

// Appends the row without sorting it in and returns its row number, which the caller uses to
// select it. Its texts are still made on first read unless the row comes with made set.
int ScheduleRowsModel::add_schedule_row(ScheduleRow row) {
    const int r = row_count();
    beginInsertRows({}, r, r);
    row.generation = generation_;
    rows_.push_back(std::move(row));
    endInsertRows();
    return r;
}

// Reads the key straight from the row without going through row_data(), so looking up a break does
// not cause any texts to be made. A row outside the list, such as the -1 of an empty selection,
// gives -1.
std::int32_t ScheduleRowsModel::break_of(int row) const {
    return row >= 0 && row < row_count() ? rows_[static_cast<std::size_t>(row)].break_index : -1;
}

// A linear search that returns the first match. In a list where several rows belong to one break,
// the others are not reported.
int ScheduleRowsModel::row_of_break(std::int32_t b) const {
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r].break_index == b) return static_cast<int>(r);
    return -1;
}

// Makes a row's content when it is first read, and again once its generation differs from the
// model's. The reference points into rows_, so it must not be kept across a call that sets, adds,
// sorts or removes rows.
const ScheduleRow& ScheduleRowsModel::row_data(int row) const {
    // One shared blank row stands in for any row number out of range, so text(), icon() and
    // cell_colours() need no range check of their own.
    static const ScheduleRow kNone;
    if (row < 0 || row >= row_count()) return kNone;
    ScheduleRow& r = rows_[static_cast<std::size_t>(row)];
    if ((!r.made || r.generation != generation_) && fill_) {
        // Cleared before the fill, so that if fill_ throws, the row stays unmade and the next read
        // tries again instead of showing half-made texts.
        r.made = false;
        fill_(r);
        // Both marks are set after the fill and not before, because the break list's fill assigns
        // a whole new row over this one and would wipe them out. Without them the row would be
        // made again on each read.
        r.made = true;
        r.generation = generation_;
    }
    return r;
}

QString ScheduleRowsModel::text(int row, int column) const {
    const ScheduleRow& r = row_data(row);
    if (column < 0 || static_cast<std::size_t>(column) >= r.texts.size()) return {};
    return to_qstring(r.texts[static_cast<std::size_t>(column)]);
}

int ScheduleRowsModel::icon(int row) const { return row_data(row).icon; }

// The tag is the break's index in decimal, and find_tag() is its inverse. A row without a break
// has an empty tag, which find_tag() does not accept.
std::string ScheduleRowsModel::tag(int row) const {
    const std::int32_t b = break_of(row);
    return b >= 0 ? std::to_string(b) : std::string();
}

CellColours ScheduleRowsModel::cell_colours(int row, int) const {
    const ScheduleRow& r = row_data(row);
    return {r.back, r.text};
}

// A semicolon follows each cell, the last one included: the texts "a" and "b" give "a;b;".
QString ScheduleRowsModel::row_text(int row) const {
    QString joined;
    for (const std::string& t : row_data(row).texts) joined += to_qstring(t) + ';';
    return joined;
}

// Only one to nine decimal digits pass. That keeps std::stoi from throwing: digits alone always
// convert, and the largest value let through, 999999999, is still below the int limit of
// 2147483647.
int ScheduleRowsModel::find_tag(const std::string& value) const {
    if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return row_of_break(std::stoi(value));
}

// Sorts by the lower-cased text of one column, not by value, so "10" comes before "9". Collecting
// the keys reads the column in all rows and therefore makes each row that has not been made yet.
void ScheduleRowsModel::sort_rows(int column, bool ascending) {
    if (rows_.size() < 2 || column < 0) return;
    const std::size_t n = rows_.size();
    std::vector<std::string> keys(n);
    for (std::size_t r = 0; r < n; ++r)
        keys[r] = ansi_lower_case(from_qstring(text(static_cast<int>(r), column)));
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // The descending order uses its own comparison instead of reversing the result, so rows with
    // equal keys keep their present order in both directions.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]);
        return ascending ? c < 0 : c > 0;
    });
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // order[k] names the old row that goes to place k, and new_position is the reverse map. With
    // the keys c, a, b the order is {1, 2, 0} and new_position becomes {2, 0, 1}: old row 0 ends
    // up at place 2.
    std::vector<int> new_position(n);
    std::vector<ScheduleRow> sorted(n);
    for (std::size_t k = 0; k < n; ++k) {
        const auto from = static_cast<std::size_t>(order[k]);
        new_position[from] = static_cast<int>(k);
        sorted[k] = std::move(rows_[from]);
    }
    rows_ = std::move(sorted);
    // Qt wants persistent indexes moved between layoutAboutToBeChanged and layoutChanged. The
    // selection is kept in such indexes, so leaving this out would keep the same places selected
    // while other breaks moved into them.
    move_persistent_rows(new_position);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ScheduleRowsModel::remove_row(int row) {
    if (row < 0 || row >= row_count()) return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

// Searches again from the top after each removal, because the rows behind the removed one have
// moved up. A value that is not a valid tag gives -1 at once and removes nothing.
void ScheduleRowsModel::remove_rows_tagged(std::string_view value) {
    const std::string t(value);
    for (int r = find_tag(t); r >= 0; r = find_tag(t)) remove_row(r);
}

// ---- ScheduleTab -----------------------------------------------------------------------------------

ScheduleTab::ScheduleTab(SpotMainWindow& main, BreakTables& breaks, SpotDataTables& spot,
                         settings_record& settings, const LanguageTexts& texts, BreakSchedule& schedule,
                         ScheduleEditorParts editor, std::string app_folder, const ItemLooks* looks,
                         ChooserDialogs* dialogs)
    : main_(main),
      breaks_(breaks),
      spot_(spot),
      settings_(settings),
      texts_(texts),
      schedule_(schedule),
      messages_(editor.messages),
      looks_(looks),
      editor_(breaks, spot, schedule, texts, editor, std::move(app_folder),
              [this] { main_.maintab_Change(); }),
      dialogs_(dialogs) {
    // A chooser passed in is only borrowed; without one the tab makes its own and own_dialogs_
    // keeps it alive. Afterwards the code uses dialogs_ alone, whichever of the two it points to.
    if (!dialogs_) {
        own_dialogs_ = make_qt_chooser_dialogs(main_.form());
        dialogs_ = own_dialogs_.get();
    }
    // The callback runs when a row is read, which may be long after the refresh that listed it. It
    // therefore takes the day from break_day_, as set by that refresh, and builds a complete new
    // row from the old row's break index.
    break_model_ = new ScheduleRowsModel([this](ScheduleRow& row) {
        row = break_row(breaks_, row.break_index, break_day_, schedule_, texts_);
    });
    list0_ = main_.use_list_model(0, break_model_);
    // Unlike the break list's callback, this one fills the given row in place, so the kind, break
    // and slot that content_rows() put there serve as its keys. Its day is content_day_, set
    // together with the rows.
    content_model_ = new ScheduleRowsModel([this](ScheduleRow& row) {
        fill_content_row(row, breaks_, content_day_, schedule_, texts_, looks_);
    });
    list1_ = main_.use_list_model(1, content_model_);
    QWidget* f0 = main_.filters(0);
    QWidget* f1 = main_.filters(1);
    // Index 0 of these arrays belongs to the break list and index 1 to the break contents list. A
    // control that is not found stays null, which is why the filter code tests the pointers before
    // use.
    for (int i = 0; i < 2; ++i) {
        QWidget* f = i == 0 ? f0 : f1;
        times_[i] = find_control<QComboBox>(f, "cblistaorari", i);
        bands_[i] = find_control<QComboBox>(f, "cbvisualizza", i);
        states_[i] = find_control<QComboBox>(f, "cbelencooggetti", i);
    }
    search_ = find_control<QLineEdit>(f1, "tbricercaoggetto");
    // These callbacks and the two command targets below hold this tab by plain pointer, so the
    // destructor has to take all four back.
    main_.set_page_refresh(0, [this] { refresh_sequence_list(); });
    main_.set_page_refresh(1, [this] { refresh_sequence_content_list(); });
    main_.set_command_target(SpotCommandOwner::schedule, [this](int n) { schedule_command_bar(n); });
    main_.set_command_target(SpotCommandOwner::sequence_content,
                             [this](int n) { sequence_content_command_bar(n); });
    connect_lists();
    connect_filters();
    apply_grid_lines();
    // The bands have to be filled before the times, because cblistaorari_aggiorna reads the band
    // filter from the first band combo to decide which times to offer.
    cbvisualizza_aggiorna();
    cblistaorari_aggiorna();
    schedule_.watch(this);
}

ScheduleTab::~ScheduleTab() {
    // The schedule lets go of the tab first, so no notice of a written break arrives while the
    // rest is being taken apart.
    schedule_.watch(nullptr);
    // The main window may outlive the tab: its pages and bars no longer reach it.
    main_.set_page_refresh(0, nullptr);
    main_.set_page_refresh(1, nullptr);
    main_.set_command_target(SpotCommandOwner::schedule, nullptr);
    main_.set_command_target(SpotCommandOwner::sequence_content, nullptr);
    // The lists' rows are made by this tab: the views keep no row to make.
    for (ScheduleRowsModel* m : {break_model_.data(), content_model_.data()})
        if (m) m->set_schedule_rows({});
    // These windows are children of the main form, which deletes them itself if it goes first. The
    // guarded pointers are null in that case, and deleting null does nothing.
    for (QPointer<QWidget>& w : popups_) delete w.data();
    delete picker_.data();
    delete period_.data();
}

std::int32_t ScheduleTab::today() const { return schedule_.today(); }

// The windows arrive here, after construction, so the methods of this class test a window's
// pointer in parts_ before they use it. The editor gets the uploads separately because it holds no
// reference to parts_.
void ScheduleTab::join(ScheduleTabParts parts) {
    parts_ = parts;
    editor_.join_uploads(parts.uploads);
}

void ScheduleTab::show_message(std::string_view title, std::string_view text, int kind) {
    messages_.show_message(std::string(title), std::string(text), kind);
}

// Callers set current_break, current_slot and current_customer first, since the calendar's target
// is read from them. The break list's calendar command sets customer -1 and slot 0, so choice is
// true; the contents command on a header row sets customer 0 and slot 0, so it is false.
void ScheduleTab::open_calendar(const std::string& title) {
    if (!parts_.placement) return;
    const bool choice = spot_.current_slot > 0 || spot_.current_customer == -1;
    parts_.placement->open_break_calendar(title, false, spot_.current_break, spot_.current_slot, choice);
}

void ScheduleTab::prelisten(const playout_element& item) {
    if (parts_.prelisten) parts_.prelisten->apri_preascolto(item, settings_.prelisten_autoplay);
}

// The tab widget may be missing, and then no page counts as shown. The refreshes rely on this test
// and do no work for a page the user can't see.
bool ScheduleTab::page_shown(int page) const { return main_.maintab() && main_.current_page() == page; }

void ScheduleTab::connect_lists() {
    QObject::connect(list0_, &ListView::item_click, this, [this](int row) {
        guarded("playlistview_ItemClick", [&] { playlistview_ItemClick(0, row); });
    });
    QObject::connect(list0_, &ListView::click, this,
                     [this] { guarded("playlistview_Click", [&] { playlistview_Click(0); }); });
    QObject::connect(list0_, &ListView::double_click, this, [this] {
        guarded("playlistview_DblClick", [&] {
            // The double-click signal carries no position, so it is taken from the pointer. Adding
            // the scroll turns the place in the visible part into the place in the whole list: 30
            // pixels in, scrolled by 50, gives 80.
            const QPoint p = list0_->viewport()->mapFromGlobal(QCursor::pos());
            playlistview_DblClick(0, p.x() + list0_->horizontal_scroll_px());
        });
    });
    QObject::connect(list0_, &ListView::column_click, this, [this](int c) {
        guarded("playlistview_ColumnClick", [&] { playlistview_ColumnClick(0, c); });
    });
    QObject::connect(list1_, &ListView::item_click, this, [this](int row) {
        guarded("playlistview_ItemClick", [&] { playlistview_ItemClick(1, row); });
    });
    QObject::connect(list1_, &ListView::click, this,
                     [this] { guarded("playlistview_Click", [&] { playlistview_Click(1); }); });
    QObject::connect(list1_, &ListView::double_click, this, [this] {
        guarded("playlistview_DblClick", [&] {
            const QPoint p = list1_->viewport()->mapFromGlobal(QCursor::pos());
            playlistview_DblClick(1, p.x() + list1_->horizontal_scroll_px());
        });
    });
    // Only the contents list is wired for mouse presses, releases and drags. The break list has
    // neither a pop-up nor a drag.
    QObject::connect(list1_, &ListView::mouse_down, this, [this](int button, int, int x, int y) {
        guarded("playlistview_MouseDown", [&] { playlistview_MouseDown(1, button, x, y); });
    });
    QObject::connect(list1_, &ListView::mouse_up, this, [this](int button, int, int x, int y) {
        guarded("playlistview_MouseUp", [&] { playlistview_MouseUp(1, button, x, y); });
    });
    QObject::connect(list1_, &ListView::begin_drag, this,
                     [this] { guarded("playlist_redraw", [&] { begin_drag(1); }); });
}

void ScheduleTab::connect_filters() {
    for (int i = 0; i < 2; ++i) {
        // The signal is activated and not currentIndexChanged, so only a choice made by the user
        // gets here. The many places that set a combo from code would otherwise start refreshes in
        // the middle of their own work.
        if (times_[i])
            QObject::connect(times_[i], &QComboBox::activated, this, [this, i](int) {
                guarded("cblistaorari_Click", [&] { cblistaorari_Click(i); });
            });
        if (bands_[i])
            QObject::connect(bands_[i], &QComboBox::activated, this, [this, i](int) {
                guarded("cbvisualizza_Click", [&] { cbvisualizza_Click(i); });
            });
        if (states_[i])
            QObject::connect(states_[i], &QComboBox::activated, this, [this, i](int) {
                guarded("cbelencooggetti_Click", [&] { cbelencooggetti_Click(i); });
            });
    }
    if (search_)
        QObject::connect(search_, &QLineEdit::returnPressed, this, [this] {
            // Qt reports the Enter key through returnPressed, so the key code 13 that the handler
            // expects is passed by hand.
            guarded("tbricercaoggetto_KeyPress", [&] { tbricercaoggetto_KeyPress(13); });
        });
    QWidget* f1 = main_.filters(1);
    if (auto* refresh = find_control<QToolButton>(f1, "cmdaggiornaduratasequenza"))
        QObject::connect(refresh, &QToolButton::clicked, this, [this] {
            guarded("cmdaggiornaduratasequenza_Click", [&] { refresh_sequence_content_list(); });
        });
    // The up-down controls beside lists 0 and 1 page through them.
    for (int i = 0; i < 2; ++i) {
        auto* pager = find_control<QScrollBar>(main_.form(), "scorrioggetti", i);
        if (!pager) continue;
        // The scroll bar serves as a pair of step buttons: it rests at 1, a step to 0 means up and
        // a step to 2 means down.
        pager->setRange(0, 2);
        pager->setValue(1);
        QObject::connect(pager, &QScrollBar::valueChanged, this, [this, pager, i](int v) {
            if (v == 1) return;
            guarded("scorrioggetti_Click", [&] { scorrioggetti_Click(i, v > 1); });
            // The bar goes back to its middle after each step. If it stayed at 2, a further step
            // down would not change the value and no signal would come. The blocker keeps this
            // return from being reported as another step.
            QSignalBlocker block(pager);
            pager->setValue(1);
        });
    }
    // Control 4 uses the same resting position as the pagers, but it moves the contents list's
    // time filter from one time to the next instead of paging a list.
    if (auto* step = find_control<QScrollBar>(f1, "scorrioggetti", 4)) {
        step->setRange(0, 2);
        step->setValue(1);
        QObject::connect(step, &QScrollBar::valueChanged, this, [this, step](int v) {
            if (v == 1) return;
            guarded("scorrioggetti_Click", [&] { scorrioggetti_Click(4, v > 1); });
            QSignalBlocker block(step);
            step->setValue(1);
        });
    }
}

// Returns the chosen band's name, or nothing when there is no combo, its text is blank, or it
// shows the entry for all bands. The choice is recognised by text and not by index.
std::optional<std::string> ScheduleTab::band_filter(int index) const {
    QComboBox* c = bands_[index];
    if (!c) return std::nullopt;
    const std::string text(trim_blanks(from_qstring(c->currentText())));
    if (text.empty() || text == trimmed(texts_, kAllBandsText)) return std::nullopt;
    return text;
}

// Fills both time combos with the times allowed by the break list's band filter, also the one of
// the contents list. Each keeps its choice by text, since the break index stored with an entry may
// differ after a change to the table.
void ScheduleTab::cblistaorari_aggiorna() {
    const auto entries = time_combo_entries(breaks_, band_filter(0));
    for (QComboBox* c : times_) {
        if (!c) continue;
        const QString kept = c->currentText();
        // The combo is emptied and filled again with its signals blocked, so nothing reacts to the
        // states in between.
        QSignalBlocker block(c);
        c->clear();
        // The entry for all times carries -1 as its data, where the others carry a break index.
        // Code that reads currentData() depends on that difference.
        c->addItem(all_entry(texts_, kAllTimesText), -1);
        for (const ScheduleComboEntry& e : entries) c->addItem(to_qstring(e.text), e.data);
        const int at = kept.isEmpty() ? 0 : c->findText(kept);
        c->setCurrentIndex(at >= 0 ? at : 0);
    }
}

void ScheduleTab::cbvisualizza_aggiorna() {
    // The choice is read from the first combo before either is cleared, and both combos then get
    // it. A different band chosen in the contents list's combo is given up here.
    const QString kept = bands_[0] ? bands_[0]->currentText() : QString();
    const auto entries = band_combo_entries(breaks_);
    for (QComboBox* c : bands_) {
        if (!c) continue;
        QSignalBlocker block(c);
        c->clear();
        c->addItem(all_entry(texts_, kAllBandsText), -1);
        for (const ScheduleComboEntry& e : entries) c->addItem(to_qstring(e.text), e.data);
        // A band that no longer exists is not found, and the combo falls back to entry 0, which
        // means no band filter.
        const int at = kept.isEmpty() ? 0 : c->findText(kept);
        c->setCurrentIndex(at >= 0 ? at : 0);
    }
}

// An index outside the table, -1 included, empties the window caption, so callers can pass a row's
// break without checking it.
void ScheduleTab::set_caption_for_break(std::int32_t b) {
    if (b < 0 || static_cast<std::size_t>(b) >= breaks_.sequence_table.size()) {
        main_.titolo_finestra("");
        return;
    }
    main_.titolo_finestra(break_caption(breaks_.sequence_table[static_cast<std::size_t>(b)], texts_));
}

// Rebuilds the break list from the filters, keeps the selection on the same time, and renews the
// caption, the tab's count and the "view all" button. It does nothing while the page is hidden, so
// a caller that needs the list current has to show the page first.
void ScheduleTab::refresh_sequence_list() {
    if (!page_shown(0)) return;
    list0_->begin_update();
    std::int32_t kept_time = -1;
    const std::vector<int> selected = list0_->selected_rows();
    // The selection is remembered only when it is exactly one row, and by its time of day, because
    // the row numbers may mean other breaks after the rebuild.
    if (selected.size() == 1) {
        const std::int32_t b = break_model_->break_of(selected[0]);
        if (b >= 0) kept_time = breaks_.sequence_table[static_cast<std::size_t>(b)].time_of_day;
    }
    BreakListFilter filter;
    filter.band = band_filter(0);
    filter.validity = states_[0] ? std::max(0, states_[0]->currentIndex()) : 0;
    const std::int32_t day = today();
    // The texts of a row, with its break's expected duration worked out again and stored, are made
    // when the row is drawn; every break's duration follows, a slice of the table on each of the next
    // turns of the event loop, so the list shows at once and the breaks file keeps every duration.
    durations_from_ = 0;
    // A running pass is not joined by a second one: it reads durations_from_ at its next turn and
    // so starts again at break 0. A new timer is posted only when none is waiting.
    if (!durations_pending_) post_durations();
    // Must be set before the new rows go in, because the model's callback reads it as soon as a
    // view asks for a row.
    break_day_ = day;
    std::vector<ScheduleRow> rows;
    for (std::int32_t b : shown_breaks(breaks_, filter, day, schedule_)) {
        ScheduleRow row;
        row.break_index = b;
        rows.push_back(std::move(row));
    }
    break_model_->set_schedule_rows(std::move(rows));
    int chosen = -1;
    // Time 0 is not looked for, since it marks an unused place in the table. Where several listed
    // breaks share the kept time, the first of them is selected.
    if (kept_time > 0)
        for (int r = 0; r < break_model_->row_count() && chosen < 0; ++r)
            if (breaks_.sequence_table[static_cast<std::size_t>(break_model_->break_of(r))].time_of_day ==
                kept_time)
                chosen = r;
    if (chosen >= 0) {
        list0_->select_only(chosen);
        list0_->ensure_row_visible(chosen);
    }
    // The caption follows the reselected break, or the first row when nothing was reselected. With
    // an empty list it is cleared.
    const int caption_row = chosen >= 0 ? chosen : (break_model_->row_count() > 0 ? 0 : -1);
    if (caption_row >= 0) {
        // Called for its effect and not its result: making the row stores the duration in the
        // break's record, which the caption on the next line is built from.
        break_model_->row_data(caption_row);  // its expected duration
        set_caption_for_break(break_model_->break_of(caption_row));
    } else {
        main_.titolo_finestra("");
    }
    // The list's parent is looked up among the pages instead of assuming a fixed position. The
    // title ends in the number of listed breaks, such as "(12)".
    const int tab = main_.maintab()->indexOf(list0_->parentWidget());
    if (tab >= 0)
        main_.maintab()->setTabText(
            tab, to_qstring(trimmed(texts_, 730) + " (" + std::to_string(break_model_->row_count()) + ")"));
    // The time combo counts as a filter for the button although it leaves no break out: in this
    // list it only jumps to a row.
    const bool filtered = (times_[0] && times_[0]->currentIndex() > 0) ||
                          (bands_[0] && bands_[0]->currentIndex() > 0) ||
                          (states_[0] && states_[0]->currentIndex() > 0);
    if (CommandButton* view_all = main_.command_button(9)) {
        view_all->set_toggled(filtered);
        main_.attivacmdmain(9);
    }
    list0_->end_update();
}

// Gives nullptr for a row outside the list, where row_data() would give a blank one, so callers
// can tell "no row" apart. The pointer is good only until the model's rows are replaced, which a
// refresh does.
const ScheduleRow* ScheduleTab::content_row(int row) const {
    if (row < 0 || row >= content_model_->row_count()) return nullptr;
    return &content_model_->row_data(row);
}

// Rebuilds the contents list from the time, band, object and search filters. Like the break list's
// refresh, it returns at once while its page is hidden.
void ScheduleTab::refresh_sequence_content_list() {
    if (!page_shown(1)) return;
    ContentFilter filter;
    // The entry's break index is turned into a time of day, so the filter lets through the breaks
    // of all bands at that time unless a band is chosen as well. The range test covers an index
    // stored before the table changed.
    if (times_[1] && times_[1]->currentIndex() > 0) {
        const std::int32_t b = times_[1]->currentData().toInt();
        if (b >= 0 && static_cast<std::size_t>(b) < breaks_.sequence_table.size())
            filter.break_time = breaks_.sequence_table[static_cast<std::size_t>(b)].time_of_day;
    }
    filter.band = band_filter(1);
    filter.object_filter = states_[1] ? std::max(0, states_[1]->currentIndex()) : 0;
    filter.search = search_ ? from_qstring(search_->text()) : std::string();
    // Rows are rebuilt in place in the order of their key; the selection stays on the same place.
    const std::vector<int> selected = list1_->selected_rows();
    list1_->begin_update();
    // Set before the rows, because the model's callback uses it when a row is first read. It can
    // differ from today, depending on the object filter.
    content_day_ = content_reference_day(today(), filter.object_filter);
    content_model_->set_schedule_rows(
        vorna::content_rows(breaks_, filter, today(), schedule_, texts_, looks_, false));
    // The rebuilt list may be shorter, so places past its end are dropped. If nothing is left
    // selected, the next step takes the first row, and commands that need a selection still find
    // one.
    for (int r : selected)
        if (r < list1_->rows().row_count()) list1_->set_selected(r, true);
    if (list1_->selected_rows().empty() && list1_->rows().row_count() > 0) list1_->select_only(0);
    if (CommandButton* view_all = main_.command_button(17)) {
        const bool filtered = filter.active() || filter.break_time || filter.band;
        view_all->set_toggled(filtered);
        main_.attivacmdmain(17);
    }
    const int sel = list1_->selected_row();
    if (const ScheduleRow* r = content_row(sel)) {
        set_caption_for_break(r->break_index);
    } else {
        main_.titolo_finestra("");
    }
    // Renewing and stepping only make sense while one time is chosen, so both controls are
    // disabled on the entry for all times.
    const bool one_time = times_[1] && times_[1]->currentIndex() > 0;
    QWidget* f1 = main_.filters(1);
    if (auto* refresh = find_control<QToolButton>(f1, "cmdaggiornaduratasequenza"))
        refresh->setEnabled(one_time);
    if (auto* step = find_control<QScrollBar>(f1, "scorrioggetti", 4)) step->setEnabled(one_time);
    const int tab = main_.maintab()->indexOf(list1_->parentWidget());
    if (tab >= 0)
        main_.maintab()->setTabText(
            tab, to_qstring(trimmed(texts_, 548) + " (" + std::to_string(list1_->rows().row_count()) + ")"));
    list1_->end_update();
}

// In the contents list a time filters the rows; in the break list it only scrolls to the break and
// selects it.
void ScheduleTab::cblistaorari_Click(int index) {
    if (index == 1) {
        refresh_sequence_content_list();
        return;
    }
    if (!times_[0]) return;
    const int wanted = times_[0]->currentData().toInt();
    // The entry for all times carries -1, and a break left out by the filters has no row. In both
    // cases the search gives -1 and the list stays where it is.
    const int r = break_model_->row_of_break(wanted);
    if (r < 0) return;
    list0_->setFocus();
    list0_->select_only(r);
    list0_->scrollTo(break_model_->index(r, 0), QAbstractItemView::PositionAtTop);
}

void ScheduleTab::cbvisualizza_Click(int index) {
    if (index == 0) {
        // The break properties window and the selection both refer to rows about to be replaced.
        // Clearing the selection also keeps the refresh below from going back to the old time, so
        // the new band's list starts at its top.
        if (parts_.element_windows) parts_.element_windows->hide_break_properties();
        list0_->clear_selected();
        if (bands_[1] && bands_[0]) {
            QSignalBlocker block(bands_[1]);
            // The contents list's combo follows the same band. A name it does not have becomes
            // entry 0, all bands.
            bands_[1]->setCurrentIndex(std::max(0, bands_[1]->findText(bands_[0]->currentText())));
        }
        cblistaorari_aggiorna();
        refresh_sequence_list();
        if (break_model_->row_count() > 0) {
            list0_->ensure_row_visible(0);
            list0_->setFocus();
        }
        return;
    }
    for (QComboBox* c : {times_[0], times_[1], states_[1]}) set_entry(c, 0);
    // The contents list's band is copied to the first combo before the times are filled, because
    // cblistaorari_aggiorna looks only at the first one. In the other order the times offered
    // would be those of the previous band.
    if (bands_[0] && bands_[1]) {
        QSignalBlocker block(bands_[0]);
        bands_[0]->setCurrentIndex(std::max(0, bands_[0]->findText(bands_[1]->currentText())));
    }
    cblistaorari_aggiorna();
    refresh_sequence_content_list();
    if (list1_->rows().row_count() > 0) list1_->ensure_row_visible(0);
}

// A choice in the break list resets both time filters. A choice in the contents list leaves them,
// so time and object filter can work together there.
void ScheduleTab::cbelencooggetti_Click(int index) {
    if (index == 0) {
        set_entry(times_[0], 0);
        set_entry(times_[1], 0);
    }
    main_.maintab_Change();
}

void ScheduleTab::tbricercaoggetto_KeyPress(int key) {
    if (key != 13 || !search_) return;
    // Enter on a blank field clears the search: command 17 resets all filters and shows the whole
    // list.
    if (std::string(trim_blanks(from_qstring(search_->text()))).empty()) {
        sequence_content_command_bar(17);
        return;
    }
    // A search starts from all breaks, so the time, band and object combos of both pages go back
    // to their first entry before the refresh.
    for (int i = 0; i < 2; ++i)
        for (QComboBox* c : {times_[i], bands_[i], states_[i]}) set_entry(c, 0);
    refresh_sequence_content_list();
    if (list1_->rows().row_count() > 0) list1_->select_only(0);
}

void ScheduleTab::scorrioggetti_Click(int index, bool down) {
    if (index == 0 || index == 1) {
        ListView* list = index == 0 ? list0_ : list1_;
        if (list->rows().row_count() < 2) return;
        list->setFocus();
        // Paging is left to the list's own handling of the page keys. sendEvent delivers the event
        // before it returns and does not take it over, so a local object will do.
        QKeyEvent key(QEvent::KeyPress, down ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::NoModifier);
        QApplication::sendEvent(list, &key);
        return;
    }
    if (index != 4 || !times_[1] || times_[1]->count() < 2) return;
    const int last = times_[1]->count() - 1;
    int at = times_[1]->currentIndex();
    if (down) {
        // Steps through the times in a ring and skips entry 0, all times. With entries 1 to 3,
        // down goes 3, 2, 1, 3 and up goes 1, 2, 3, 1. From entry 0, down gives 3 and up gives 1.
        at = at <= 1 ? last : at - 1;
    } else {
        at = at >= last ? 1 : at + 1;
    }
    times_[1]->setCurrentIndex(at);
    // Setting the entry from code does not send activated, so the refresh that a user's choice
    // would start is called by hand.
    cblistaorari_Click(1);
}

// Hands over the breaks of all selected rows, not just current_break. Callers that want one
// particular break shown have to select its row first.
void ScheduleTab::open_break_window() {
    if (!parts_.element_windows) return;
    std::vector<std::int32_t> chosen;
    for (int r : list0_->selected_rows()) chosen.push_back(break_model_->break_of(r));
    parts_.element_windows->open_break_properties(chosen);
}

void ScheduleTab::post_durations() {
    // A slice of the table a turn, so that no turn of the event loop waits long.
    constexpr std::size_t kSlice = 500;
    // Tells refresh_sequence_list that a turn is already waiting, so that two chains of timers do
    // not run side by side.
    durations_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        durations_pending_ = false;
        const std::size_t first = durations_from_;
        // Advanced before the work, so that if a refresh sets the start back to 0 in the meantime,
        // that is not overwritten. With 1200 breaks the turns start at 0, 500 and 1000; then 1500
        // is past the end and the chain stops.
        durations_from_ += kSlice;
        guarded("refresh_sequence_list",
                [&] { schedule_.refresh_expected_durations(today(), first, kSlice); });
        if (durations_from_ < breaks_.sequence_table.size()) post_durations();
    });
}

void ScheduleTab::breaks_written() {
    // The texts first, at once: whatever reads a row from now on makes it from the breaks as they are.
    for (ScheduleRowsModel* m : {break_model_.data(), content_model_.data()})
        if (m) m->texts_outdated();
    // Many breaks can be written in one go, so a single repaint is queued for all of them and runs
    // on the next turn of the event loop.
    if (repaint_pending_) return;
    repaint_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the repaint, so a break written while the views redraw queues another one
        // and is not missed.
        repaint_pending_ = false;
        for (ScheduleRowsModel* m : {break_model_.data(), content_model_.data()})
            if (m) m->repaint_rows();
    });
}

void ScheduleTab::refresh_current_tab() { main_.maintab_Change(); }

void ScheduleTab::apply_grid_lines() {
    // The pre-listen window's list and the customer card's lists follow when they are built.
    for (int n = 0; n < kSpotPages; ++n)
        if (ListView* list = main_.list(n)) list->set_grid_lines(settings_.remote_list_grid_lines != 0);
}

// The order matters: the times depend on the chosen band, and the list depends on the band filter.
void ScheduleTab::refresh_break_lists() {
    cbvisualizza_aggiorna();
    cblistaorari_aggiorna();
    refresh_sequence_list();
}

// Keeps the filter on a band that has just been renamed. Refilling the combos can't find the old
// name and falls back to all bands, so the new name is chosen afterwards. Without a band filter
// nothing has to follow. The lists themselves are not refreshed here.
void ScheduleTab::rename_shown_band(const std::string& name) {
    if (!band_filter(0)) return;
    cbvisualizza_aggiorna();
    for (QComboBox* c : bands_)
        if (c) set_entry(c, std::max(0, c->findText(to_qstring(name))));
}

// Sets the contents filters so that the given break is listed, shows that page and selects the row
// of the slot. A break or slot out of range does nothing; if no row matches, the page is still
// shown and the selection stays as the refresh left it.
void ScheduleTab::show_airing(std::int32_t brk, int slot) {
    if (brk < 0 || static_cast<std::size_t>(brk) >= breaks_.sequence_table.size() || slot < kFirst ||
        slot > kLast)
        return;
    const sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(brk)];
    // Both band filters on all, then the contents' band filter on the break's band (letter case
    // ignored); the time filters of all bands, the contents' one on the break's time.
    for (QComboBox* c : bands_)
        if (c) set_entry(c, 0);
    if (QComboBox* c = bands_[1]) {
        const QString band = to_qstring(band_name(s)).toUpper();
        // Starts at 1 to pass over the entry for all bands. The texts are trimmed and put in
        // capitals on both sides, so neither blanks nor letter case stand in the way of a match.
        for (int i = 1; i < c->count(); ++i)
            if (c->itemText(i).trimmed().toUpper() == band) {
                set_entry(c, i);
                break;
            }
    }
    // Runs while the break list's band filter is on all, so that the times of all bands are
    // offered and the break's time can be found below.
    cblistaorari_aggiorna();
    if (QComboBox* c = times_[1]) {
        set_entry(c, 0);
        set_entry(c, std::max(0, c->findText(to_qstring(sectotime(static_cast<float>(s.time_of_day))))));
    }
    // Choosing the page that is already current would not count as a change, so the list is
    // refreshed directly in that case. After a switch the page is checked again, because the rest
    // only makes sense on a shown page.
    if (page_shown(1)) {
        refresh_sequence_content_list();
    } else {
        main_.maintab()->setCurrentIndex(1);
        if (!page_shown(1)) return;
        refresh_sequence_content_list();
    }
    const auto& rows = content_model_->schedule_rows();
    // Compares the keys in the rows directly instead of calling content_row(), so a long list can
    // be searched without making its texts. Kind is compared too, because other kinds of row can
    // belong to the same break.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].break_index != brk || rows[r].kind != ScheduleRow::Kind::item || rows[r].slot != slot)
            continue;
        list1_->select_only(static_cast<int>(r));
        list1_->ensure_row_visible(static_cast<int>(r));
        set_caption_for_break(brk);
        break;
    }
}

// The customer card works with current_break -1 and a customer above 0; in any other state the
// call does nothing. Setting popup_list_ sends the pop-up's later commands to the card instead of
// the contents list.
void ScheduleTab::open_customer_popup(int mode) {
    if (spot_.current_break != -1 || spot_.current_customer <= 0) return;
    popup_list_ = kCustomerCardList;
    build_insert_remove_popups(mode);
}

void ScheduleTab::run_customer_command(int index) {
    if (spot_.current_break != -1 || spot_.current_customer <= 0) return;
    popup_list_ = kCustomerCardList;
    cmdinserimento_MouseDown(index, 1);
}

// The times are refilled first, so that a break added or moved a moment ago can be found by its
// time. The refresh at the end is needed when the page was already showing, since the tab then
// does not change.
void ScheduleTab::show_break_contents(std::int32_t time_of_day) {
    cblistaorari_aggiorna();
    if (times_[1])
        set_entry(times_[1],
                  std::max(0, times_[1]->findText(to_qstring(sectotime(static_cast<float>(time_of_day))))));
    main_.maintab()->setCurrentIndex(1);
    refresh_sequence_content_list();
}

// ---- the schedule command bar ----------------------------------------------------------------------

void ScheduleTab::schedule_command_bar(int button) {
    const std::vector<int> rows = list0_->selected_rows();
    switch (button) {
        case 0: {  // new break
            auto& table = breaks_.sequence_table;
            // A place whose time of day is 0 is unused, and the first such place is taken again
            // before the table grows.
            std::size_t free = 0;
            while (free < table.size() && table[free].time_of_day != 0) ++free;
            // Growing adds 20 places filled with the empty record. It may move the whole table in
            // memory, so the reference to the new break is taken only after this step.
            if (free == table.size()) table.resize(table.size() + 20, *spot_.empty_sequence);
            sequence_record& s = table[free];
            // Clears what an earlier use of the place may have left and gives slot 0, the break's
            // own entry, the template. The time is not set here, so until a time is stored the
            // place still counts as unused in the search above.
            s.liner_set = 0;
            s.forcing_bits = 0;
            s.second_time = 0;
            s.rotation = 0;
            s.slots[0] = spot_.element_template[0];
            const std::optional<std::string> band = band_filter(0);
            // The new break starts with the name of the band the list is filtered by, so that it
            // belongs to the shown band; without a filter it gets the text 109.
            write_field(s.slots[0].element_properties.log_title, band ? *band : trimmed(texts_, 109));
            write_field(s.slots[0].element_properties.log_comment, "");
            spot_.current_customer = 0;
            spot_.current_break = static_cast<std::int32_t>(free);
            schedule_.breaks_written(spot_.current_break);
            ScheduleRow row;
            row.break_index = static_cast<std::int32_t>(free);
            const int r = break_model_->add_schedule_row(std::move(row));
            // The row has to be selected before the window opens, because open_break_window passes
            // on the breaks of the selected rows.
            list0_->select_only(r);
            list0_->ensure_row_visible(r);
            open_break_window();
            break;
        }
        case 1:
            if (parts_.element_windows)
                parts_.element_windows->open_band_copy(
                    rows.empty() ? -1 : break_model_->break_of(list0_->selected_row()));
            break;
        case 2: {  // delete the selected breaks
            if (rows.empty()) {
                show_message("", trimmed(texts_, kNoRowText) + "!", kMessageError);
                return;
            }
            // The break indexes are gathered before the first question, so the rest of the
            // deletion does not depend on the list's rows or selection. Deleting empties a record
            // in place, so the indexes still waiting stay right.
            auto left = std::make_shared<std::vector<std::int32_t>>();
            for (int r : rows) left->push_back(break_model_->break_of(r));
            auto all = std::make_shared<bool>(false);
            auto step = std::make_shared<std::function<void(std::size_t)>>();
            const std::string buttons =
                texts_.text(544) + "|" + texts_.text(545) + "|" + texts_.text(547) + "|" + texts_.text(64);
            // The function refers to itself only weakly; a strong reference would form a cycle and
            // keep it in memory for good. While a question is open, its answer handler holds the
            // strong one, and when the chain ends the last reference goes with it.
            std::weak_ptr<std::function<void(std::size_t)>> weak = step;
            *step = [this, left, all, weak, buttons](std::size_t i) {
                // The combos and the page are renewed once at the end of the chain, whether it
                // finished or was broken off, and not after each break.
                auto done = [this] {
                    cbvisualizza_aggiorna();
                    cblistaorari_aggiorna();
                    main_.maintab_Change();
                };
                auto self = weak.lock();
                if (!self || i >= left->size()) {
                    done();
                    return;
                }
                const std::int32_t k = (*left)[i];
                auto erase = [this, k] {
                    if (k >= 0 && static_cast<std::size_t>(k) < breaks_.sequence_table.size()) {
                        // The record is overwritten with the empty one and not removed from the
                        // table. Removing it would shift the breaks behind it and spoil the
                        // indexes held in left and elsewhere.
                        breaks_.sequence_table[static_cast<std::size_t>(k)] = *spot_.empty_sequence;
                        schedule_.breaks_written(k);
                    }
                };
                if (*all) {
                    erase();
                    (*self)(i + 1);
                    return;
                }
                const sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(k)];
                const std::string q = trimmed(texts_, 560) + "\r\n" + trimmed(texts_, 600) + "\r\n" +
                                      sectotime(static_cast<float>(s.time_of_day)) + " " + band_name(s) +
                                      " ?";
                editor_.parts().questions.ask_with_buttons(
                    q, buttons, [this, self, i, all, erase, done](int answer) {
                        // These answers end the whole run. Breaks already deleted stay deleted,
                        // and done() brings the lists in line with them.
                        if (answer == 14 || answer <= 0 || answer == 2) {
                            done();
                            return;
                        }
                        // Answer 12 deletes this break and the remaining ones without asking
                        // again, and 11 deletes just this one. An answer handled by neither test,
                        // such as 13, leaves the break and goes on to the next question.
                        if (answer == 12) *all = true;
                        if (answer == 11 || answer == 12) erase();
                        (*self)(i + 1);
                    });
            };
            (*step)(0);
            break;
        }
        case 5:
        case 6: {
            if (rows.empty()) {
                show_message(button == 5 ? "" : trimmed(texts_, 136),
                             button == 5 ? trimmed(texts_, kNoItemText) + "!" : trimmed(texts_, kNoRowText),
                             kMessageError);
                return;
            }
            const int r = list0_->selected_row();
            const std::int32_t b = break_model_->break_of(r);
            if (b < 0) return;
            spot_.current_break = b;
            if (button == 5) {
                // Customer -1 makes open_calendar pass choice as true even though slot 0 is meant
                // here. The properties branch below uses 0 instead.
                spot_.current_customer = -1;
                spot_.current_slot = 0;
                open_calendar(band_name(breaks_.sequence_table[static_cast<std::size_t>(b)]));
            } else {
                spot_.current_customer = 0;
                open_break_window();
            }
            break;
        }
        case 7:
            if (break_model_->row_count() == 0) return;
            if (parts_.element_windows) parts_.element_windows->hide_break_properties();
            list0_->select_all_rows();
            list0_->setFocus();
            break;
        case 8:
            if (break_model_->row_count() == 0) return;
            if (parts_.csv) parts_.csv->build_csv_export_window(0);
            break;
        case 9:
            // Resets the combos first and then runs the band combo's own handler, which also
            // aligns the contents list's band, refills the times and refreshes the list.
            for (QComboBox* c : {times_[0], bands_[0], states_[0]}) set_entry(c, 0);
            cbvisualizza_Click(0);
            break;
        default:
            break;
    }
}

// ---- the break contents command bar -------------------------------------------------------------------

std::vector<SlotRef> ScheduleTab::selected_content_items() const {
    // Only rows that stand for an item are returned. Headers and other kinds of row in the
    // selection are passed over, so a selection of headers alone gives an empty result.
    std::vector<SlotRef> out;
    for (int r : list1_->selected_rows()) {
        const ScheduleRow* row = content_row(r);
        if (row && row->kind == ScheduleRow::Kind::item) out.push_back({row->break_index, row->slot});
    }
    return out;
}

// Narrows the selection to one break. It is used when files are inserted, where selected slots of
// other breaks must not be mixed in.
std::vector<std::int32_t> ScheduleTab::selected_slots_of(std::int32_t brk) const {
    std::vector<std::int32_t> out;
    for (const SlotRef& s : selected_content_items())
        if (s.brk == brk) out.push_back(s.slot);
    return out;
}

void ScheduleTab::sequence_content_command_bar(int code) {
    const std::vector<int> rows = list1_->selected_rows();
    // Code 255 is the edit pop-up's form of 12; the two differ only in the flag given to
    // remove_items.
    const bool needs_rows = code == 10 || code == 11 || code == 12 || code == 13 || code == 14 || code == 255;
    if (needs_rows && rows.empty()) {
        show_message("", trimmed(texts_, kNoItemText) + "!", kMessageError);
        return;
    }
    switch (code) {
        case 10:
        case 11: {
            // Looks for the first selected row with a usable slot, opens the pop-up for it and
            // returns. Further selected rows do not matter, and if none fits nothing happens.
            for (int r : rows) {
                const ScheduleRow* row = content_row(r);
                if (!row || row->kind == ScheduleRow::Kind::header || row->slot < kFirst || row->slot > kLast)
                    continue;
                const playout_element& e =
                    breaks_.sequence_table[static_cast<std::size_t>(row->break_index)].slots[row->slot];
                if (code == 11 && e.kind == element_kind::empty) continue;
                spot_.current_customer = 0;
                spot_.current_break = row->break_index;
                spot_.current_slot = row->slot;
                // 0 for insert (code 10) and 1 for replace (code 11). For a replacement the
                // element about to go is also put in the clipboard, after the clipboard has been
                // emptied.
                spot_.replace_mode = code - 10;
                if (code == 11) {
                    editor_.clear_object_clipboard();
                    editor_.store_in_clipboard(e);
                }
                popup_list_ = 1;
                build_insert_remove_popups(0);
                return;
            }
            break;
        }
        case 12:
        case 255: {
            std::vector<SlotRef> items = selected_content_items();
            const int first_row = rows.empty() ? 0 : rows.front();
            // The result comes through a callback, so the row number is kept by value. Afterwards
            // the row above the first removed one is selected: first row 5 gives 4, and row 0
            // stays 0. If nothing was removed, the selection is left alone.
            editor_.remove_items(std::move(items), code == 12, [this, first_row](int removed, SlotRef) {
                if (removed == 0) return;
                const int r = std::max(0, first_row - 1);
                if (r < list1_->rows().row_count()) list1_->select_only(r);
            });
            break;
        }
        case 13:
        case 14: {
            const ScheduleRow* row = content_row(list1_->selected_row());
            if (!row || row->icon >= kFooterIcon || row->kind == ScheduleRow::Kind::add_here) return;
            sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(row->break_index)];
            // Slot 0 stands for the break itself, so a header row opens the calendar or properties
            // of the whole break. For a real slot, an empty one has nothing to show and ends the
            // command.
            const int slot = row->kind == ScheduleRow::Kind::header ? 0 : row->slot;
            if (slot > 0 && s.slots[slot].kind == element_kind::empty) return;
            spot_.current_customer = 0;
            spot_.current_break = row->break_index;
            spot_.current_slot = slot;
            const std::string title(trim_blanks(row->texts.size() > 1 ? row->texts[1] : ""));
            if (code == 13) {
                open_calendar(title);
            } else if (parts_.element_windows) {
                std::vector<SelectedItemRow> chosen;
                for (int r : list1_->selected_rows())
                    if (const ScheduleRow* c = content_row(r); c && c->kind != ScheduleRow::Kind::add_here)
                        chosen.push_back(
                            {c->break_index, c->kind == ScheduleRow::Kind::header ? 0 : c->slot, c->icon});
                parts_.element_windows->open_properties_window(chosen);
            }
            break;
        }
        case 15:
            list1_->clear_selected();
            // The rows need not be made: a header's picture is known, an item's is below 100.
            for (std::size_t r = 0; r < content_model_->schedule_rows().size(); ++r) {
                const ScheduleRow& row = content_model_->schedule_rows()[r];
                if (row.icon != kBreakIcon && row.icon < kFooterIcon)
                    list1_->set_selected(static_cast<int>(r), true);
            }
            list1_->setFocus();
            break;
        case 16:
            if (list1_->rows().row_count() == 0) return;
            if (parts_.csv) parts_.csv->build_csv_export_window(1);
            break;
        case 17:
            if (search_) search_->clear();
            for (int i = 0; i < 2; ++i)
                for (QComboBox* c : {times_[i], bands_[i], states_[i]}) set_entry(c, 0);
            refresh_sequence_content_list();
            break;
        default:
            break;
    }
}

// ---- list events ----------------------------------------------------------------------------------

void ScheduleTab::playlistview_Click(int list) {
    if (list == 1 && drag_source_list_ >= 0) return;  // the button's release ends the drag: the drop follows
    end_drag();
    if (list != 1) return;
    const std::string list_tag = tag(list1_);
    // The list's tag can hold an order for the next click. "5" only uses the click up, and "13"
    // runs command 20, paste. The tag is set back to "0" before the command, so the order counts
    // once.
    if (list_tag == "5") {
        set_tag(list1_, "0");
        return;
    }
    if (list_tag == "13") {
        set_tag(list1_, "0");
        cmdinserimento_MouseDown(20, 2);
        return;
    }
    const QPoint p = list1_->viewport()->mapFromGlobal(QCursor::pos());
    const int x = p.x() + list1_->horizontal_scroll_px();
    // Beyond this point only a click on the picture has an effect; clicks elsewhere in the row
    // just select it.
    if (x < 1 || x > kIconColumnRight) return;
    const ScheduleRow* row = content_row(list1_->selected_row());
    if (!row || row->icon > 99) return;
    spot_.current_customer = 0;
    spot_.current_break = row->break_index;
    if (row->kind == ScheduleRow::Kind::header) {
        spot_.current_slot = 0;
        // A click on a header's picture narrows the list to that break's time. The header's first
        // text is looked up among the times, and if it is missing the filter goes to all times.
        if (times_[1])
            times_[1]->setCurrentIndex(std::max(0, times_[1]->findText(to_qstring(row->texts[0]))));
        refresh_sequence_content_list();
        return;
    }
    if (row->slot > kLast) return;
    spot_.current_slot = row->slot;
    const playout_element& e =
        breaks_.sequence_table[static_cast<std::size_t>(row->break_index)].slots[row->slot];
    // Only elements of these kinds are handed to the pre-listen window. For any other kind the
    // click still sets the current break and slot, but nothing is opened.
    const bool listens = (e.kind == element_kind::genre_request && e.day_part == 4) ||
                         e.kind == element_kind::media_file || e.kind == element_kind::event ||
                         e.kind == element_kind::stream || e.kind == element_kind::video_site ||
                         (e.kind == element_kind::random_file && e.sub_type == 13);
    if (!listens) return;
    prelisten(e);
}

void ScheduleTab::playlistview_ItemClick(int list, int row) {
    if (list == 0) {
        const std::int32_t b = break_model_->break_of(row);
        // An open properties window follows the selection from break to break. When it is closed,
        // a single click does not open it.
        if (parts_.element_windows && parts_.element_windows->break_properties_shown()) {
            spot_.current_customer = 0;
            spot_.current_break = b;
            open_break_window();
        }
        // Makes the row before the caption is built, so that the expected duration is worked out
        // and stored first.
        break_model_->row_data(row);
        set_caption_for_break(b);
        return;
    }
    if (const ScheduleRow* r = content_row(row); r && r->icon <= 99) set_caption_for_break(r->break_index);
}

void ScheduleTab::playlistview_DblClick(int list, int x) {
    ListView* view = list == 0 ? list0_ : list1_;
    const int r = view->selected_row();
    if (r < 0) return;
    // True when x lies strictly between the left edge of column a and the left edge of the column
    // after b, that is, over columns a to b.
    auto over = [&](int a, int b) { return x > view->column_left_px(a) && x < view->column_left_px(b + 1); };
    if (list == 0) {
        const std::int32_t b = break_model_->break_of(r);
        if (over(0, 2)) {
            if (times_[1]) {
                // Goes to all times first and then to the break's time. The refresh of the
                // contents list follows from the page change below, so no refresh is started here.
                times_[1]->setCurrentIndex(0);
                times_[1]->setCurrentIndex(std::max(0, times_[1]->findText(break_model_->text(r, 0))));
            }
            main_.maintab()->setCurrentIndex(1);
        } else if (over(3, 5)) {
            schedule_command_bar(5);
        } else {
            spot_.current_customer = 0;
            spot_.current_break = b;
            open_break_window();
        }
        return;
    }
    const ScheduleRow* row = content_row(r);
    if (!row) return;
    spot_.current_customer = 0;
    spot_.current_break = row->break_index;
    if (row->kind == ScheduleRow::Kind::header) {
        spot_.current_slot = 0;
        // A double-click on a header is judged as if it were at least 120 pixels in: one at 20
        // counts as 120, one at 300 stays 300.
        x = std::max(x, 120);
    } else {
        spot_.current_slot = row->slot;
    }
    if (over(0, 1)) {
        // Only a header sets slot 0 here, and it narrows the list to its time. An item opens the
        // insert pop-up for its slot, unless the slot lies past the last one.
        if (spot_.current_slot == 0) {
            if (times_[1])
                times_[1]->setCurrentIndex(std::max(0, times_[1]->findText(to_qstring(row->texts[0]))));
            refresh_sequence_content_list();
        } else if (spot_.current_slot <= kLast) {
            popup_list_ = 1;
            build_insert_remove_popups(0);
        }
    } else if (over(2, 4)) {
        sequence_content_command_bar(13);
    } else {
        sequence_content_command_bar(14);
    }
}

void ScheduleTab::playlistview_ColumnClick(int list, int column) {
    if (list != 0 || break_model_->row_count() == 0) return;
    // The signal counts columns from 1 and the model from 0. If the following column has no
    // caption, that one is sorted instead: a click on column 2 gives c = 1, and c becomes 2 when
    // column 2 of the model has a blank heading.
    int c = column - 1;
    if (c + 1 < break_model_->column_count() && break_model_->column(c + 1).caption.isEmpty()) ++c;
    // 1 means ascending and 65537 descending, and each click changes over. Any value other than 1
    // is followed by ascending.
    list_sort_order_ = list_sort_order_ == 1 ? 65537 : 1;
    break_model_->sort_rows(c, list_sort_order_ == 1);
    list0_->scrollToTop();
}

void ScheduleTab::playlistview_MouseDown(int list, int button, int x, int y) {
    if (list != 1) return;
    // This test has to come before the general one for a running drag. In the other order, a press
    // meant to drop search hits would cancel them.
    if (button == 1 && drag_source_list_ == 6) {
        // Hits dragged out of the remote search window: the press on a row drops them there.
        playlistview_MouseUp(1, button, x, y);
    } else if (button == 1 && drag_source_list_ >= 0) {
        // A press while the drag pointer still shows: the press has already moved the selection, so
        // the drag ends without moving anything.
        end_drag();
    } else if (button == 2) {
        // WM_APP+97: the pop-up opens once the mouse event is over.
        QTimer::singleShot(0, this, [this] { guarded("open_item_popup", [&] { open_item_popup(1); }); });
    }
}

// The source is 1 for the contents list and 6 for the remote search list; other numbers are
// refused. A drag still open is ended first, because Qt stacks override cursors and a second one
// would leave the drag pointer behind.
void ScheduleTab::begin_drag(int list) {
    if (list != 1 && list != 6) return;
    end_drag();
    drag_source_list_ = list;
    QApplication::setOverrideCursor(Qt::DragMoveCursor);
}

// The cursor is restored only when a drag was running, so calling this at any time keeps
// setOverrideCursor and restoreOverrideCursor in balance.
void ScheduleTab::end_drag() {
    if (drag_source_list_ >= 0) QApplication::restoreOverrideCursor();
    drag_source_list_ = -1;
}

void ScheduleTab::playlistview_MouseUp(int list, int, int x, int y) {
    if (drag_source_list_ < 0) return;
    const int source = drag_source_list_;
    // The drag is ended before the drop is carried out, with its source kept in a local. Whatever
    // the drop opens then appears with the normal pointer, and the drag can't be handled a second
    // time.
    end_drag();
    if (list != 1) return;
    const int target_row = list1_->row_at(x, y);
    if (source == 6) {
        drop_search_hits(target_row);
        return;
    }
    if (source != 1) return;
    const ScheduleRow* target = content_row(target_row);
    if (!target) return;
    // A drop needs a header or a row whose first text begins with a number above 0. Text without a
    // leading number makes atoi return 0, and the drop is refused.
    if (std::atoi(target->texts[0].c_str()) <= 0 && target->kind != ScheduleRow::Kind::header) return;
    std::vector<SlotRef> sources;
    for (int r : list1_->selected_rows()) {
        // The target row itself is left out, so dropping a single item on itself leaves no sources
        // and moves nothing.
        if (r == target_row) continue;
        const ScheduleRow* row = content_row(r);
        if (row && row->kind == ScheduleRow::Kind::item) sources.push_back({row->break_index, row->slot});
    }
    if (sources.empty()) return;
    // A drop on a header goes to the break's first slot, since the header has no slot of its own
    // to move to.
    const SlotRef at{target->break_index, target->kind == ScheduleRow::Kind::header ? kFirst : target->slot};
    editor_.move_items(std::move(sources), at, [this](int moved) {
        if (moved > 0) refresh_sequence_content_list();
    });
}

void ScheduleTab::drop_search_hits(int target_row) {
    const ScheduleRow* target = content_row(target_row);
    if (!target) return;
    if (std::atoi(target->texts[0].c_str()) <= 0 && target->kind != ScheduleRow::Kind::header) return;
    if (!search_list_ || search_list_->selected_rows().empty()) return;
    // The hits go in front of the target item (a header row: the break's first slot).
    spot_.current_customer = 0;
    // insert_remote_search_hits takes no arguments, so the place for the hits is handed over
    // through the current break and slot.
    spot_.current_break = target->break_index;
    spot_.current_slot = target->kind == ScheduleRow::Kind::header ? kFirst : target->slot;
    if (spot_.current_slot < kFirst || spot_.current_slot > kLast) return;
    if (parts_.search_hits) parts_.search_hits->insert_remote_search_hits();
}

void ScheduleTab::adopt_search_list(ListView* list) {
    // The list is offered again each time the search window is opened. Connecting the same list
    // twice would handle each of its drags twice, so a known one is skipped.
    if (!list || list == search_list_) return;
    search_list_ = list;
    QObject::connect(list, &ListView::begin_drag, this,
                     [this] { guarded("playlist_redraw", [&] { begin_drag(6); }); });
    QObject::connect(list, &ListView::mouse_up, this, [this, list](int button, int, int x, int y) {
        if (drag_source_list_ != 6 || button != 1) return;
        // The release of a drag out of the result list: a drop when it is over the contents list, else
        // the drag stays pending until a press on a row of the contents list.
        const QPoint at = list1_->viewport()->mapFromGlobal(list->viewport()->mapToGlobal(QPoint(x, y)));
        if (!list1_->isVisible() || !list1_->viewport()->rect().contains(at)) return;
        guarded("playlistview_MouseUp", [&] { playlistview_MouseUp(1, button, at.x(), at.y()); });
    });
}

// ---- pop-ups -----------------------------------------------------------------------------------------

void ScheduleTab::open_item_popup(int list) {
    if (list != 1) return;
    const ScheduleRow* row = content_row(list1_->selected_row());
    if (!row) return;
    // A row of this kind has no item to edit, so the pop-up opens there only when the clipboard
    // holds something to paste.
    if (row->icon >= kFooterIcon && spot_.object_clipboard[0].kind == element_kind::empty) return;
    spot_.current_customer = 0;
    spot_.current_break = row->break_index;
    spot_.current_slot = std::atoi(row->texts[0].c_str());
    if (spot_.current_slot >= kFirst && spot_.current_slot <= kLast) {
        popup_list_ = 1;
        build_insert_remove_popups(1);
    }
}

void ScheduleTab::build_insert_remove_popups(int mode) {
    // Both pop-ups are built together on first use and kept; closing hides them. Only the paste
    // caption and the position are renewed on later calls.
    if (!popups_[0]) {
        for (int p = 0; p < 2; ++p) {
            auto* form = new Form(p == 0 ? "frminserimento" : "frmrimozione", main_.form());
            form->setWindowTitle(to_qstring(texts_.text(p == 0 ? 580 : 23)));
            form->set_hide_on_close(true);
            auto* grid = new QGridLayout(form);
            int n = 0;
            auto add = [&](const PopupButton& b) {
                auto* button = make_control_at<QToolButton>(form, "cmdinserimento", b.index);
                set_picture(button, b.picture, 32);
                button->setIconSize(QSize(32, 32));
                auto* label = make_control_at<QLabel>(form, "lbinserimento", b.index);
                std::string caption = b.quoted ? std::string(b.quoted) : trimmed(texts_, b.caption);
                if (b.index == 16) caption += " " + trimmed(texts_, 610);
                label->setText(to_qstring(caption));
                if (b.index == 20) paste_caption_ = label;
                // Each button takes two of six columns, picture and caption. The fifth button has
                // n = 4 and so goes to row 1, columns 2 and 3.
                grid->addWidget(button, n / 3, (n % 3) * 2);
                grid->addWidget(label, n / 3, (n % 3) * 2 + 1);
                ++n;
                const int index = b.index;
                QObject::connect(button, &QToolButton::clicked, this, [this, index] {
                    guarded("cmdinserimento_MouseDown", [&] { cmdinserimento_MouseDown(index, 1); });
                });
            };
            if (p == 0) {
                for (const PopupButton& b : kInsertButtons) add(b);
            } else {
                for (const PopupButton& b : kEditButtons) add(b);
            }
            // The line at the bottom spans all six columns below the last buttons: with 17
            // buttons, which end in row 5, it is placed in row 17 / 3 + 1 = 6.
            grid->addWidget(make_control<QLabel>(form, "lbinserimentosotto"), n / 3 + 1, 0, 1, 6);
            popups_[p] = form;
        }
    }
    QWidget* shown = popups_[mode == 0 ? 0 : 1];
    popups_[mode == 0 ? 1 : 0]->hide();
    // The caption names the first object in the clipboard, so it is put together again each time
    // the edit pop-up opens; with an empty clipboard it is the plain word.
    if (mode == 1 && paste_caption_) {
        const playout_element& first = spot_.object_clipboard[0];
        std::string text = trimmed(texts_, 129);
        if (first.kind != element_kind::empty) text += " " + schedule_.describe(first, today());
        paste_caption_->setText(to_qstring(text));
    }
    // The size is settled before the window is placed, because the check against the lower screen
    // edge needs its height. With the edge at 1040, a top of 900 and a height of 300, the window
    // moves up to 740.
    shown->adjustSize();
    QPoint at = QCursor::pos() + QPoint(2, -40);
    if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
        const int bottom = screen->availableGeometry().bottom();
        if (at.y() + shown->height() > bottom) at.setY(bottom - shown->height());
    }
    shown->move(at);
    shown->show();
    shown->raise();
}

void ScheduleTab::choose_files(int command) {
    ChooserRequest r;
    r.kind = ChooserKind::open_file;
    r.flags = 0x80204;
    if (command == kInsertMinilist) {
        r.filters = {{"Minilist", "*.mpl"}};
        r.title = "Minilist";
        r.start_folder = editor_.app_folder() + "Download/Playlist/";
    } else if (command == kInsertAnyFile) {
        r.filters = {{"All files", "*.*"}};
        r.title = texts_.text(283);
        // Media files and other files share the folder last used, while a minilist has its own
        // start folder and does not change the remembered one.
        r.start_folder = last_file_folder_;
    } else {
        r.filters = split_dialog_filter(
            "AUDIO/"
            "VIDEO|*.mp*;*.m4*;*.wav;*.wma;*.o*;*.vornas;*.aac;*.flac;*.aif;*.wmv;*.avi;*.mkv;*.mov;*.web*;*."
            "jpg;"
            "*.png");
        r.title = texts_.text(134);
        r.start_folder = last_file_folder_;
    }
    // The answer comes through a callback, so the insertion uses the break and slot that are
    // current when the user confirms, not a copy made when the dialog opened.
    dialogs_->open(r, [this, command](const ChooserAnswer& answer) {
        guarded("cmdinserimento_MouseDown", [&] {
            if (!answer.chosen || answer.paths.empty()) return;
            const std::string& first = answer.paths.front();
            const std::size_t cut = first.find_last_of("/\\");
            // The folder keeps its closing slash and comes from the first path: "C:/a/b.mp3" gives
            // "C:/a/" and "b.mp3". The other paths add only their names, so all chosen files count
            // as lying in that one folder.
            const std::string folder = cut == std::string::npos ? std::string() : first.substr(0, cut + 1);
            std::vector<std::string> names;
            for (const std::string& p : answer.paths) {
                const std::size_t c = p.find_last_of("/\\");
                names.push_back(c == std::string::npos ? p : p.substr(c + 1));
            }
            if (command != kInsertMinilist) last_file_folder_ = folder;
            editor_.insert_files(command, folder, names, {}, selected_slots_of(spot_.current_break));
        });
    });
}

void ScheduleTab::recorded_file(int index, const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    // Recording buttons are numbered 100 above the file commands they stand for, so 102 inserts
    // the recording as command 2 would insert a chosen file.
    editor_.insert_files(index - 100, folder, {name}, {}, selected_slots_of(spot_.current_break));
}

void ScheduleTab::run_insert_command(int index) {
    switch (index) {
        case 0:
        case 1:
        case 2:
        case 3:
        case kInsertMinilist:
        case kInsertAnyFile:
            choose_files(index);
            return;
        case 29:
            if (parts_.remote_search) parts_.remote_search->show_remote_search_window();
            // The result list is asked for after the window has been shown and may still be
            // missing. Once adopted, its hits can be dragged into the contents list.
            if (parts_.search_hits)
                if (ListView* hits = parts_.search_hits->remote_search_hit_list()) adopt_search_list(hits);
            return;
        case 9:
            if (popup_list_ == 1) {
                // The tag is set before the page changes, so that whatever the change starts
                // already finds it.
                set_tag(main_.list(3), "1");
                main_.maintab()->setCurrentIndex(3);
            }
            return;
        default:
            open_popup_window(index);
    }
}

void ScheduleTab::open_popup_window(int button) {
    // The speech window (8) and the manual recorder, on a blank item (15) or to record the current
    // item again (24), place their item themselves; a button no picker has opens nothing.
    if (button == 8) {
        if (parts_.speech) parts_.speech->build_formspeech_window();
        return;
    }
    if (button == 15 || button == 24) {
        if (!parts_.recorder) return;
        const playout_element blank{};
        // Button 24 passes the current item, and a missing or empty one falls back to the blank
        // item, just as button 15 starts.
        const playout_element* item = button == 24 ? current_item() : nullptr;
        parts_.recorder->crea_form_registratoremanuale(item ? *item : blank);
        return;
    }
    if (parts_.pickers) parts_.pickers->open_picker(button);
}

// Finds the element the pop-up commands work on: a slot of the current break, or of the current
// customer when current_break is -1. It gives nullptr for an index out of range and for an empty
// slot. The pointer leads into the table and must not be kept once the table may grow.
const playout_element* ScheduleTab::current_item() const {
    const int slot = spot_.current_slot;
    if (slot < kFirst || slot > kLast) return nullptr;
    const playout_element* e = nullptr;
    if (spot_.current_break >= 0 &&
        static_cast<std::size_t>(spot_.current_break) < breaks_.sequence_table.size())
        e = &breaks_.sequence_table[static_cast<std::size_t>(spot_.current_break)].slots[slot];
    else if (spot_.current_break == -1 && spot_.current_customer > 0 &&
             static_cast<std::size_t>(spot_.current_customer) < breaks_.customer_table.size())
        e = &breaks_.customer_table[static_cast<std::size_t>(spot_.current_customer)].slots[slot];
    return e && e->kind != element_kind::empty ? e : nullptr;
}

// Single entry for the commands of both pop-ups, also used by the customer card and by the list's
// own click. It hides the pop-ups, checks that there is a target, and sends insert commands one
// way and edit commands another. Where popup_list_ is not 1, remove, calendar, properties, copy
// and paste go to the customer card's side.
void ScheduleTab::cmdinserimento_MouseDown(int index, int) {
    for (QPointer<QWidget>& p : popups_)
        if (p) p->hide();
    // A current customer of 0 or more is enough by itself. With -1, as the break list's calendar
    // command leaves it, there must be an existing break and a slot of at least 1.
    const bool valid = spot_.current_customer >= 0 ||
                       (spot_.current_break >= 0 &&
                        static_cast<std::size_t>(spot_.current_break) < breaks_.sequence_table.size() &&
                        spot_.current_slot >= 1);
    if (!valid) return;
    if (index >= 100 && index <= 103) return;  // recorded_file carries the recording
    if (index <= 15 || index == 29) {
        run_insert_command(index);
        return;
    }
    switch (index) {
        case 16:
            if (popup_list_ == 1) {
                sequence_content_command_bar(255);
            } else if (parts_.customer_card) {
                parts_.customer_card->customer_card_command(255);
            }
            break;
        case 17: {
            // The editor answers with the insert command that fits the replacement, or with a
            // negative number when none is to run.
            const int command = editor_.start_replace();
            if (command >= 0) run_insert_command(command);
            break;
        }
        case 18:
        case 21:
            if (popup_list_ == 1) {
                sequence_content_command_bar(index == 18 ? 13 : 14);
            } else if (parts_.customer_card) {
                parts_.customer_card->customer_card_command(index == 18 ? 43 : 44);
            }
            break;
        case 19:
        case 20:
            if (popup_list_ != 1) {
                // The card's own copy and paste: the paste takes the current object's place.
                if (index == 20) {
                    // A break of -1 in a slot reference means the customer card. The slot is
                    // raised to the first one if none is current.
                    editor_.paste({-1, std::max(kFirst, spot_.current_slot)});
                } else if (parts_.customer_card) {
                    std::vector<SlotRef> items;
                    for (int slot : parts_.customer_card->take_selected_slots())
                        if (slot >= kFirst && slot <= kLast) items.push_back({-1, slot});
                    // The card may report its selection in any order. Sorting by slot makes the
                    // copied objects keep the order they have on the card.
                    std::sort(items.begin(), items.end(),
                              [](const SlotRef& a, const SlotRef& b) { return a.slot < b.slot; });
                    editor_.copy_items(items);
                }
                break;
            }
            if (index == 20) {
                const ScheduleRow* row = content_row(list1_->selected_row());
                if (!row) return;
                // The slot is read from the row's first text; where that gives no positive number,
                // the paste goes to the first slot.
                const SlotRef at{row->break_index, std::max(kFirst, std::atoi(row->texts[0].c_str()))};
                editor_.paste(at);
                break;
            }
            {
                std::vector<SlotRef> items = selected_content_items();
                editor_.copy_items(items);
                // The copied items are deselected afterwards. The selected rows are fetched once
                // for the loop, so changing the selection inside it does not disturb the walk.
                for (int r : list1_->selected_rows())
                    if (const ScheduleRow* row = content_row(r); row && row->kind == ScheduleRow::Kind::item)
                        list1_->set_selected(r, false);
            }
            break;
        case 22: {
            const SlotRef at{spot_.current_break, spot_.current_slot};
            // Only items of a break are played from here. On the customer card the break is -1, so
            // the command does nothing.
            if (at.brk >= 0 && at.slot >= kFirst && at.slot <= kLast)
                prelisten(breaks_.sequence_table[static_cast<std::size_t>(at.brk)].slots[at.slot]);
            break;
        }
        case 23:
            if (const playout_element* item = current_item(); item && parts_.audio_editor)
                parts_.audio_editor->edit_in_audio_editor(*item);
            break;
        case 25:
        case 26: {
            // The same test as for opening the card's pop-up decides which transfer timer is
            // started. The button's number goes along as text, "25" or "26", so the transfer can
            // tell the two commands apart.
            const bool customer = spot_.current_break == -1 && spot_.current_customer > 0;
            if (parts_.transfers)
                parts_.transfers->start_transfer(
                    customer ? SpotTransferTimer::trasferiscicliente : SpotTransferTimer::trasferisciplaylist,
                    std::to_string(index));
            break;
        }
        case 27:
            break;
        default:
            open_popup_window(index);
    }
}

// ---- purge, date picker, print period ---------------------------------------------------------------

bool ScheduleTab::purge_due() const {
    // A month outside 1..12 counts as this month (the settings loader's rule): no offer at the first start.
    const std::int32_t last = settings_.spot_purge_month;
    // Only the month number is compared: with 3 stored, any day in April makes the purge due, and
    // a day in March does not. purge_expired_spots stores the new month, which ends the offer.
    return last >= 1 && last <= 12 && last != civil_from_ole(today()).month;
}

void ScheduleTab::purge_expired_spots() {
    // The month is stored and saved before the question is asked, so an answer of no also counts
    // and the offer does not come back in the same month.
    settings_.spot_purge_month = civil_from_ole(today()).month;
    if (parts_.settings) parts_.settings->salvaconfigurazione();
    const std::string text = trimmed(texts_, 1232);
    editor_.parts().questions.ask_yes_no(text, text, [this, text](bool yes) {
        guarded("purge_expired_spots", [&] {
            if (!yes) return;
            write_debug_log(text);
            std::vector<std::string> removed;
            // The number of months kept is raised to at least 1, so a setting of 0 or below can't
            // shorten the period to nothing.
            const int count =
                vorna::purge_expired_spots(breaks_, spot_, today(), std::max(1, settings_.spot_purge_months),
                                           schedule_, texts_, &removed);
            for (const std::string& line : removed) write_debug_log(line);
            show_message("", std::to_string(count) + " " + trimmed(texts_, 1233), kMessageInformation);
            if (count > 0) main_.maintab_Change();
        });
    });
}

void ScheduleTab::show_date_picker(std::int32_t label_day, std::function<void(std::int32_t)> chosen) {
    // The window is built on first use and only hidden afterwards, so its signals are connected
    // once. What differs from call to call, the start day, the callback and the position, is set
    // below.
    if (!picker_) {
        auto* form = new Form("visualizzadata", main_.form());
        form->setWindowTitle(to_qstring(texts_.text(240)));
        form->set_hide_on_close(true);
        auto* column = new QVBoxLayout(form);
        picker_calendar_ = make_control<QCalendarWidget>(form, "svvisualizzadata");
        picker_label_ = make_control<QLabel>(form, "lbvisualizzadata");
        auto* ok = make_control<QPushButton>(form, "okvisualizzadata");
        ok->setText("OK");
        column->addWidget(picker_calendar_);
        column->addWidget(picker_label_);
        column->addWidget(ok);
        QObject::connect(picker_calendar_, &QCalendarWidget::clicked, this, [this](QDate d) {
            guarded("svvisualizzadata_DateClick", [&] {
                picker_label_->setText(
                    to_qstring(format_date_serial(ole_day_from_civil(d.year(), d.month(), d.day()), "")));
            });
        });
        QObject::connect(ok, &QPushButton::clicked, this,
                         [this] { guarded("okvisualizzadata_Click", [&] { okvisualizzadata_Click(); }); });
        picker_ = form;
    }
    const PickerStart start = date_picker_start(label_day, today());
    // Kept from the start day for okvisualizzadata_Click, which passes it to date_picker_result so
    // that the chosen day comes back in the same form as the label's.
    picker_every_year_ = start.every_year;
    // Replaces the callback of an earlier call that was closed without an answer. Closing the
    // window only hides it and reports nothing to the caller.
    picker_chosen_ = std::move(chosen);
    const CivilDateTime d = civil_from_ole(start.day);
    picker_calendar_->setSelectedDate(QDate(d.year, d.month, d.day));
    picker_label_->setText(to_qstring(format_date_serial(start.day, "")));
    picker_->adjustSize();
    QPoint at = QCursor::pos();
    if (main_.form()) {
        const QRect frame = main_.form()->frameGeometry();
        // Moves the picker left and up where it would pass the main window's right or bottom edge.
        // It opens at the pointer otherwise.
        at.setX(std::min(at.x(), frame.right() - picker_->width()));
        at.setY(std::min(at.y(), frame.bottom() - picker_->height()));
    }
    picker_->move(at);
    picker_->show();
    picker_->raise();
}

void ScheduleTab::okvisualizzadata_Click() {
    const QDate d = picker_calendar_->selectedDate();
    const std::int32_t day =
        date_picker_result(ole_day_from_civil(d.year(), d.month(), d.day()), picker_every_year_);
    picker_->hide();
    // The callback is moved out of the member before it is called, so it may open the picker again
    // and store a new one without overwriting the function that is running.
    if (auto then = std::move(picker_chosen_)) then(day);
}

// Returns at once; the answer comes later through then, with the two days after OK or with nothing
// when the window is closed. An error while building or showing the window is written to the log
// and does not reach the caller.
void ScheduleTab::periododistampa(std::int32_t first_day, std::int32_t last_day,
                                  std::function<void(std::optional<PrintPeriod>)> then) {
    try {
        if (!period_) {
            auto* form = new Form("frmperiododistampa", main_.form());
            form->setWindowTitle(to_qstring(texts_.text(240)));
            form->set_close_handler([this](bool& cancel) {
                // The close is refused and the window hidden instead, so it can be used again. The
                // caller still has to hear that no period was chosen, hence the empty answer.
                cancel = true;
                guarded("frmperiododistampa_Close", [&] {
                    period_->hide();
                    if (auto t = std::move(period_then_)) t(std::nullopt);
                });
            });
            auto* column = new QVBoxLayout(form);
            for (int i = 0; i < 2; ++i) {
                auto* frame = make_control<QWidget>(form, i == 0 ? "frmstampadal" : "frmstampaal");
                auto* row = new QHBoxLayout(frame);
                row->addWidget(make_control<QLabel>(frame, i == 0 ? "lbfrmstampadal" : "lbfrmstampaal"));
                find_control<QLabel>(frame, i == 0 ? "lbfrmstampadal" : "lbfrmstampaal")
                    ->setText(to_qstring(texts_.text(i == 0 ? 753 : 754)));
                auto* button = make_control_at<QToolButton>(frame, "cmdmostradata", 5 + i);
                set_picture(button, ":calendario-icona", 32);
                period_labels_[i] = make_control_at<QLabel>(frame, "lbmostradata", 5 + i);
                row->addWidget(button);
                row->addWidget(period_labels_[i], 1);
                // Both ends of the period share the one date picker. The index is captured by
                // value, so the chosen day goes to the right end, and the label is renewed
                // together with the stored day.
                QObject::connect(button, &QToolButton::clicked, this, [this, i] {
                    guarded("cmdmostradata_Click", [&] {
                        show_date_picker(period_days_[i], [this, i](std::int32_t day) {
                            period_days_[i] = day;
                            period_labels_[i]->setText(to_qstring(format_date_serial(day, "")));
                        });
                    });
                });
                column->addWidget(frame);
            }
            auto* ok = make_control<QPushButton>(form, "cmdokstampa");
            ok->setText(to_qstring(texts_.text(289)));
            QObject::connect(ok, &QPushButton::clicked, this,
                             [this] { guarded("cmdokstampa", [&] { cmdokstampa_Click(); }); });
            column->addWidget(ok);
            period_ = form;
        }
        // The window is reused, so both days, their labels and the callback are set on each call
        // and nothing of the previous period is left.
        period_days_[0] = first_day;
        period_days_[1] = last_day;
        for (int i = 0; i < 2; ++i) period_labels_[i]->setText(to_qstring(format_date(period_days_[i], "")));
        period_then_ = std::move(then);
        period_->show();
        period_->raise();
    } catch (...) {
        write_debug_log("Error on periododistampa: " +
                        error_report_text(error_info_of(std::current_exception())));
    }
}

void ScheduleTab::cmdokstampa_Click() {
    // Hidden before the callback runs, so that whatever the caller opens next does not have this
    // window in front of it. Hiding is not closing, so the close handler and its empty answer are
    // not started.
    period_->hide();
    if (auto then = std::move(period_then_)) then(PrintPeriod{period_days_[0], period_days_[1]});
}

}  // namespace vorna
