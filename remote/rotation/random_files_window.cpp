// The random-files window and its list.
#include "remote/rotation/random_files_window.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/colours.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/list_view.h"
#include "platform/forms/row_keys.h"
#include "platform/forms/side_column.h"
#include "platform/forms/units.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/main/main_pages.h"
#include "remote/records/list_numbers.h"
#include "remote/settings/chooser_requests.h"
#include "remote/settings/command_button_bars.h"

namespace vorna {

namespace {

constexpr colorref kWindowBack = rgb(37, 37, 37);
constexpr int kButtonBoxHeight = 68;
constexpr int kSideWidth = 190;

QString ui(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

// The model row for one entry. The tag carries the entry index in decimal and is the one link back
// from a row to its entry, so key_of and the find_tag calls depend on this format. In ListRow,
// texts holds the column strings while text is the text colour.
ListRow list_row(std::int32_t key, const RandomFileRow& r) {
    ListRow row;
    row.texts.reserve(kRandomFileColumns + 1);
    for (const std::string& text : r.texts) row.texts.push_back(to_qstring(text));
    // The twelfth, captionless column gets an empty text, so the row has as many texts as
    // build_editacasuali_window gives the list columns.
    row.texts.emplace_back();
    row.icon = r.icon;
    row.tag = std::to_string(key);
    row.back = r.back;
    row.text = r.colour;
    return row;
}

// Compares a stored row with one fresh from list_row. The fresh row has no cells of its own, so a
// stored row that has some counts as different and is written again.
bool same_row(const ListRow& a, const ListRow& b) {
    return a.texts == b.texts && a.icon == b.icon && a.tag == b.tag && a.back == b.back && a.text == b.text &&
           a.cells.empty();
}

// Reads an entry index back from a row's tag. The limit passed here is far above
// kRandomFileRowsMax, so a result must still be checked against 1..5000 before it indexes a table,
// as known_key and selected_entries do.
std::int32_t key_of(const std::string& tag) { return row_key(tag, 100000); }

}  // namespace

// List 22's rows as the refresh writes them: the stored rows of the view's model, found by their
// tag (the entry index) through a table made once per refresh.
class RandomFilesWindow::Rows final : public RandomFileRows {
public:
    // An instance lives for one refresh. While it exists refreshing_ is set, so the model signals
    // raised by its own writes do not make forget_shown_rows drop what remember has just stored.
    // Keep one instance per window at a time: the first to be destroyed clears the flag for both.
    Rows(RandomFilesWindow& w, ListView& view) : w_(w), view_(view), model_(view.rows()) {
        w_.refreshing_ = true;
    }
    ~Rows() override { w_.refreshing_ = false; }
    int row_count() const override { return model_.row_count(); }
    std::int32_t key(int row) const override { return key_of(model_.tag(row)); }
    // Looks the row up in row_of_, which is filled by one walk over the model at the first call
    // and again after a removal or a sort. A refresh of thousands of entries thus avoids searching
    // the list for each one. Keys outside 1..5000 give -1.
    int find_row(std::int32_t key) const override {
        if (!index_valid_) {
            // One slot more than the maximum, so that a key is its own index; slot 0 stays unused.
            row_of_.assign(kRandomFileRowsMax + 1, -1);
            for (int r = 0; r < model_.row_count(); ++r) {
                const std::int32_t k = key_of(model_.tag(r));
                // When two rows carry the same key the first one wins, and add_row keeps to the
                // same rule.
                if (known_key(k) && row_of_[static_cast<std::size_t>(k)] < 0)
                    row_of_[static_cast<std::size_t>(k)] = r;
            }
            index_valid_ = true;
        }
        return known_key(key) ? row_of_[static_cast<std::size_t>(key)] : -1;
    }
    // Works in two stages. If the row's value is remembered and equal, it returns before any
    // string is converted. Otherwise the row is converted and compared with the model, which
    // covers the first refresh after forget_shown_rows: rows that still look right are remembered
    // again but not written, and false is returned.
    bool update_row(int row, const RandomFileRow& value) override {
        const std::int32_t k = key(row);
        if (known_key(k) && w_.shown_known_[static_cast<std::size_t>(k)] &&
            w_.shown_rows_[static_cast<std::size_t>(k)] == value)
            return false;
        ListRow wanted = list_row(k, value);
        // Must be worked out before the next line, which moves wanted away.
        const bool same = same_row(model_.row(row), wanted);
        if (!same) model_.set_row(row, std::move(wanted));
        remember(k, value);
        return !same;
    }
    // Changes the background and passes the present text colour back unchanged. The remembered
    // copy is corrected too; otherwise the next update_row would compare against the old
    // background and could skip or repeat a write.
    bool set_row_back(int row, std::uint32_t back) override {
        const ListRow& r = model_.row(row);
        if (r.back == back) return false;
        model_.set_row_colours(row, back, r.text);
        const std::int32_t k = key(row);
        if (known_key(k)) w_.shown_rows_[static_cast<std::size_t>(k)].back = back;
        return true;
    }
    void add_row(std::int32_t key, const RandomFileRow& value) override {
        const int r = model_.add_row(list_row(key, value));
        remember(key, value);
        // A table already built is extended in place, which holds as long as new rows go to the
        // end and shift no others. If it is not built yet, the next find_row picks the row up from
        // the model.
        if (index_valid_ && known_key(key) && row_of_[static_cast<std::size_t>(key)] < 0)
            row_of_[static_cast<std::size_t>(key)] = r;
    }
    // The key is read before the removal, since afterwards the same position belongs to the
    // following row. Removing row 3 turns row 4 into row 3, so the whole table is dropped and not
    // just one slot. Clearing the known flag makes a later row for this entry go through the full
    // comparison.
    void remove_row(int row) override {
        const std::int32_t k = key(row);
        model_.remove_row(row);
        if (known_key(k)) w_.shown_known_[static_cast<std::size_t>(k)] = 0;
        index_valid_ = false;
    }
    void sort_rows() override {
        // The remembered values are stored by entry and stay true after a sort; the row positions
        // do not, hence the reset of the table.
        model_.sort_rows(0, true);
        index_valid_ = false;
    }
    // Switching off opens an update block on the view and switching on closes it, so the calls
    // have to come in pairs, off first.
    void set_redraw(bool on) override {
        if (on) {
            view_.end_update();
        } else {
            view_.begin_update();
        }
    }
    void show_selected_row() override {
        const int r = view_.selected_row();
        if (r >= 0) view_.ensure_row_visible(r);
    }

private:
    // The guard for each access to row_of_, shown_rows_ and shown_known_, which all have 5001
    // slots.
    static bool known_key(std::int32_t k) { return k >= 1 && k <= kRandomFileRowsMax; }
    void remember(std::int32_t k, const RandomFileRow& value) {
        if (!known_key(k)) return;
        w_.shown_rows_[static_cast<std::size_t>(k)] = value;
        w_.shown_known_[static_cast<std::size_t>(k)] = 1;
    }

    RandomFilesWindow& w_;
    ListView& view_;
    ListModel& model_;
    mutable std::vector<int> row_of_;
    mutable bool index_valid_ = false;
};

// Clears just the flags; the old values stay in shown_rows_ but are not consulted while their flag
// is 0. The next refresh then compares against the model itself.
void RandomFilesWindow::forget_shown_rows() {
    if (!refreshing_) std::fill(shown_known_.begin(), shown_known_.end(), std::uint8_t{0});
}

// Keeps references to the tables, the texts and what the ports refer to, so these must outlive the
// window. No widget is made here: until build_editacasuali_window has run, the other methods find
// null pointers and return early or give empty results.
RandomFilesWindow::RandomFilesWindow(RandomTables& random, const SongTables& archive,
                                     const LanguageTexts& texts, const ImageList* pictures,
                                     RandomFilesWindowPorts ports)
    : random_(random), archive_(archive), texts_(texts), pictures_(pictures), ports_(ports) {}

RandomFilesWindow::~RandomFilesWindow() = default;

// Button 80 is slot 0 and 89 is slot 9. Null for other numbers and for a button not built yet or
// already destroyed, so callers test the result.
CommandButton* RandomFilesWindow::button(int number) const {
    return number >= 80 && number <= 89 ? buttons_[static_cast<std::size_t>(number - 80)].data() : nullptr;
}

std::string RandomFilesWindow::caption() const { return window_ ? tag(window_) : std::string(); }

// Makes a button, registers it with the command bars and stores it for button(). The number is not
// checked here and must be 80..89, or the slot index runs outside buttons_. The position set here
// is provisional; both callers place the button again.
CommandButton* RandomFilesWindow::command_button(QWidget* parent, int number, const char* picture,
                                                 const std::string& caption) {
    auto* b = new CommandButton(number, parent);
    set_picture(b->icon(), picture, 32);
    b->set_caption_text(to_qstring(cut_and_trim(caption)));
    ports_.bars.add_command_button(b);
    place_command_button(b, 4, 4, 0);
    buttons_[static_cast<std::size_t>(number - 80)] = b;
    return b;
}

// The second button stands 90 units to the right of the first: with left 10 they are placed at 10
// and 100. Pictures and captions are matched to the buttons by position.
void RandomFilesWindow::button_pair(QWidget* parent, int first, std::array<const char*, 2> pictures,
                                    std::array<int, 2> captions, int left, int top) {
    for (std::size_t i = 0; i < 2; ++i) {
        CommandButton* b =
            command_button(parent, first + static_cast<int>(i), pictures[i], texts_.text(captions[i]));
        place_command_button(b, left + static_cast<int>(i) * 90, top, 0);
    }
}

void RandomFilesWindow::build_editacasuali_window(QWidget* page) {
    // Makes a repeated call harmless: a second build would replace the stored pointers and connect
    // the signals twice.
    if (window_ || !page) return;
    guarded("build_editacasuali_window", [&] {
        const LanguageTexts& t = texts_;
        QWidget* w = make_page_window(page, "editacasuali", kWindowBack);
        window_ = w;
        auto* grid = new QGridLayout(w);
        grid->setContentsMargins(2, 2, 2, 2);
        grid->setSpacing(4);

        // Both tables are sized before list_ is set, because a non-null list_ is what lets a
        // refresh run and index them by entry.
        shown_rows_.assign(kRandomFileRowsMax + 1, RandomFileRow{});
        shown_known_.assign(kRandomFileRowsMax + 1, 0);
        auto* list = new ListView(w);
        list_ = list;
        name_control(list, "playlistview", list_number::random_files);
        const int widths[kRandomFileColumns] = {5500, 2000, 2000, 2000, 1050, 2800,
                                                3100, 1600, 1600, 400,  2100};
        const QString codes = ui(t, 35);
        // The order must match RandomFileRow::texts, since list_row copies the texts by position,
        // and the widths above follow the same order. Captions two to four share text 35, the
        // latter two with a number added.
        const std::vector<QString> captions = {ui(t, 134), codes,      codes + " 2", codes + " 3",
                                               ui(t, 279), ui(t, 241), ui(t, 833),   ui(t, 753),
                                               ui(t, 754), ui(t, 53),  ui(t, 313)};
        std::vector<ListColumn> columns;
        for (int c = 0; c < kRandomFileColumns; ++c)
            columns.push_back({captions[static_cast<std::size_t>(c)], widths[c]});
        columns.push_back({QString(), 1});
        list->set_columns(std::move(columns));
        list->set_multi_select(true);
        list->set_image_list(pictures_);
        // Lets the view take one row's height for all of them instead of measuring each, which
        // matters with up to 5,000 rows. It requires that no row is made taller than the others.
        list->setUniformRowHeights(true);
        set_colours(list, rgb(60, 50, 60), colour_white);
        grid->addWidget(list, 0, 0, 2, 1);

        QWidget* side = nullptr;
        QVBoxLayout* column = make_side_column(w, kSideWidth, &side);
        side_ = side;

        // frcasualeinplaylist: insert and append.
        QWidget* into = make_caption_box(side, "frcasualeinplaylist", "lbfrcasualeinplaylist", ui(t, 127),
                                         kWindowBack, kSideWidth, kButtonBoxHeight + 20);
        // The box is 88 high, the button height of 68 plus 20 for its caption, and the top of 20
        // puts the buttons below that caption.
        button_pair(into, 88, {":inserisci32grigio1", ":accoda32grigio1"}, {580, 173}, 10, 20);
        column->addWidget(into);

        // frcomandicasuali: filter, search, search and cancel.
        auto* commands = make_control<QWidget>(side, "frcomandicasuali");
        auto* form = new QVBoxLayout(commands);
        form->setContentsMargins(4, 0, 4, 0);
        form->setSpacing(2);
        form->addWidget(make_box_caption(commands, "lbfrcomandicasuali", 0, ui(t, 28) + ":", kWindowBack));
        filter_ = make_control<QComboBox>(commands, "cbricercacasuali");
        set_colours(filter_, colour_black, colour_green);
        set_font_size(filter_, 10);
        // The position of an item is the filter number that filter() hands to random_files_filter,
        // so the order of the addItem calls is fixed: 0 is every entry, weekday bits 0..6 become
        // 1..7, then 8 is valid now and 9 not valid now. An item inserted in between would shift
        // the meaning of those after it.
        filter_->addItem(ui(t, 421));
        for (int bit = 0; bit < 7; ++bit) filter_->addItem(to_qstring(weekday_bit_long_text(bit, t)));
        filter_->addItem(ui(t, 1372));
        filter_->addItem(ui(t, 689));
        filter_->setCurrentIndex(0);
        form->addWidget(filter_);
        form->addWidget(make_box_caption(commands, "lbfrcomandicasuali", 1, ui(t, 660) + ":", kWindowBack));
        search_ = make_search_box(commands, "tbricercacasuali");
        form->addWidget(search_);
        auto* search_buttons = new QWidget(commands);
        search_buttons->setFixedHeight(kButtonBoxHeight);
        button_pair(search_buttons, 86, {":cerca-icona", ":annullaricerca"}, {280, 1023}, 6, 4);
        form->addWidget(search_buttons);
        column->addWidget(commands);
        column->addStretch(1);

        // Add files, add minilists, the remote search.
        auto* adds = new QWidget(side);
        adds->setFixedHeight(3 * kButtonBoxHeight);
        const char* pictures[3] = {":filestandard-icona", ":minilist-icona", ":cerca-icona"};
        const std::string add_captions[3] = {t.text(134) + " " + t.text(3), t.text(3) + " Minilist",
                                             t.text(1209)};
        // Buttons 80, 81 and 82 stand below each other at 4, 72 and 140, inside the box of 3 * 68
        // = 204.
        for (int i = 0; i < 3; ++i) {
            CommandButton* b = command_button(adds, 80 + i, pictures[i], add_captions[i]);
            place_command_button(b, 6, 4 + i * kButtonBoxHeight, 0);
        }
        column->addWidget(adds);
        grid->addWidget(side, 0, 1, 2, 1);
        grid->setColumnStretch(0, 1);

        ListModel* model = &list->rows();
        // These five signals cover changed, removed, inserted, reset and reordered rows. A change
        // made past Rows would leave shown_rows_ out of step with the list, and update_row would
        // then skip a row that needs writing.
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { forget_shown_rows(); });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { forget_shown_rows(); });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { forget_shown_rows(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { forget_shown_rows(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { forget_shown_rows(); });
        // activated comes from a choice by the user, even of the item already shown, and not from
        // setCurrentIndex. That is why clear_search can reset the combo without starting a search.
        connect(filter_, &QComboBox::activated, this, [this](int) { cbricercacasuali_Click(); });
        connect(search_, &QLineEdit::returnPressed, this, [this] { tbricercacasuali_KeyPress(13); });
        w->installEventFilter(this);
        show_count();
    });
}

// Watches the window for size changes and passes the event on to the base class, so the window
// still handles it itself.
bool RandomFilesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize)
        guarded("editacasuali_ReSize", [&] { editacasuali_ReSize(); });
    return QObject::eventFilter(watched, event);
}

void RandomFilesWindow::editacasuali_ReSize() {
    // Button 81 is among the last things built, so its presence shows that the layout is complete.
    // Very small sizes are ignored on the next line and leave the column as it was.
    if (!window_ || !list_ || !button(81)) return;
    if (window_->width() < 50 || window_->height() < 20) return;
    // The first column: a quarter of the list, at least 4000 twips.
    const int quarter = pixels_to_twips(list_->viewport()->width() / 4, list_->logicalDpiX());
    // At 96 dpi a pixel is 15 twips: a viewport 1600 pixels wide gives 400 pixels or 6000 twips,
    // while one of 800 gives 3000 and is raised to 4000.
    list_->set_column_width_twips(0, std::max(4000, quarter));
}

// Reads the combo, the search box and the clock anew for each refresh, so the judgement of what is
// valid now moves on when the list is refreshed and not in between.
RandomFilesFilter RandomFilesWindow::current_filter() const {
    return random_files_filter(filter(), search(), ports_.clock.now());
}

RandomRowSources RandomFilesWindow::sources() const {
    return {random_, HolidayTable(archive_.holiday_table.data(), kHolidayEntries), texts_};
}

void RandomFilesWindow::show_count() {
    if (!window_) return;
    const std::string text = random_files_caption(list_ ? list_->rows().row_count() : 0, texts_);
    // The window's tag holds the caption last set, which caption() returns. An unchanged caption
    // ends here and spares the tab strip an update.
    if (text == tag(window_)) return;
    window_->setWindowTitle(to_qstring(text));
    // The tag is set before the tab strip is told, so that a caption read during maintab_Change is
    // already the new one.
    set_tag(window_, text);
    if (ports_.pages.shown_page() == 3) ports_.pages.maintab_Change();
}

void RandomFilesWindow::casuali_display(bool sort) {
    if (!list_) return;
    Rows rows(*this, *list_);
    // The qualifier is needed: inside this class the plain name finds the member function, which
    // takes a single bool, and hides the free one.
    vorna::casuali_display(rows, sources(), current_filter(), sort);
    show_count();
}

// Takes the same path as casuali_display but for the given entries, without a sort, so added rows
// are not moved into name order here.
void RandomFilesWindow::refresh_categories(std::span<const std::int32_t> indices) {
    if (!list_) return;
    Rows rows(*this, *list_);
    refresh_random_rows(rows, sources(), current_filter(), indices);
    show_count();
}

std::vector<std::int32_t> RandomFilesWindow::selected_entries() const {
    std::vector<std::int32_t> out;
    if (!list_) return out;
    for (const int r : list_->selected_rows()) {
        const std::int32_t k = key_of(list_->rows().tag(r));
        if (k >= 1 && k <= kRandomFileRowsMax) out.push_back(k);
    }
    return out;
}

// Reads the first column of the row on screen, not the table. An entry without a row, for instance
// one the filter hides, gives an empty string.
std::string RandomFilesWindow::shown_name(std::int32_t index) const {
    if (!list_) return {};
    const int r = list_->rows().find_tag(std::to_string(index));
    return r >= 0 ? from_qstring(list_->rows().text(r, 0)) : std::string();
}

void RandomFilesWindow::select_all() {
    if (list_ && list_->rows().row_count() > 0) list_->select_all_rows();
}

void RandomFilesWindow::clear_selection() {
    if (list_) list_->clear_selected();
}

void RandomFilesWindow::add_selected_row(std::int32_t index, int icon) {
    if (!list_) return;
    RandomFileRow value;
    // A default filter has number 0 and no search text, so the new entry gets its row whatever the
    // combo and the search box say.
    RandomFilesFilter all;
    casuali_row_text(sources(), index, all, value);
    value.icon = icon;
    // The count before the insertion is the 0-based position of a row added at the end: with three
    // rows present the new one is at position 3 and gets the dark background.
    value.back = random_row_back(list_->rows().row_count());
    // Written straight to the model and not through Rows, so the rowsInserted signal makes the
    // window forget its remembered rows.
    const int r = list_->rows().add_row(list_row(index, value));
    list_->set_selected(r, true);
    list_->ensure_row_visible(r);
}

void RandomFilesWindow::remove_row(std::int32_t index) {
    if (list_) list_->rows().remove_rows_tagged(std::to_string(index));
}

void RandomFilesWindow::show_row(std::int32_t index) {
    if (!list_) return;
    const int r = list_->rows().find_tag(std::to_string(index));
    if (r >= 0) list_->ensure_row_visible(r);
}

// The mark is kept nowhere but in the toggle state of button 86, and is false before that button
// exists.
bool RandomFilesWindow::search_marked() const {
    const CommandButton* b = button(86);
    return b && b->toggled();
}

void RandomFilesWindow::mark_search(bool on) {
    if (CommandButton* b = button(86)) {
        b->set_toggled(on);
        show_toggle_state(b);
    }
}

// A combo without a current item reports -1, which becomes 0, every entry.
int RandomFilesWindow::filter() const { return filter_ ? std::max(0, filter_->currentIndex()) : 0; }

std::string RandomFilesWindow::search() const {
    return search_ ? from_qstring(search_->text()) : std::string();
}

// Resets the controls alone. Neither call raises the signals connected in
// build_editacasuali_window, so the list keeps its rows until a caller refreshes it, and the mark
// on button 86 stays.
void RandomFilesWindow::clear_search() {
    if (filter_) filter_->setCurrentIndex(0);
    if (search_) search_->clear();
}

// Returns without a result; the label's window handle tells the dialog where to leave its answer,
// and take_chosen_files collects it later.
void RandomFilesWindow::choose_files(int command, const CommonDialog& dialog) {
    CommandButton* b = button(command);
    if (!ports_.dialog || !b) return;
    // The answer comes back in the face label's tag (the button's second pass).
    ports_.dialog->select_and_open_file(dialog, window_handle(b->face()));
}

std::string RandomFilesWindow::take_chosen_files(int number) {
    CommandButton* b = number == 80 || number == 81 ? button(number) : nullptr;
    if (!b) return {};
    std::string chosen = tag(b->face());
    // Emptied as soon as it is read, so one choice is handled once and a second call returns "".
    set_tag(b->face(), "");
    return chosen;
}

// Choosing a filter is turned into a click on button 86, so it takes the same way as pressing the
// search button. Nothing is refreshed here directly.
void RandomFilesWindow::cbricercacasuali_Click() {
    if (CommandButton* b = button(86)) post_click(b->face());
}

void RandomFilesWindow::tbricercacasuali_KeyPress(int key) {
    // 13 is the Enter key's code, which the returnPressed connection passes in; other keys do
    // nothing.
    if (key == 13) cbricercacasuali_Click();
}

}  // namespace vorna
