// The URL list window and its list.
#include "remote/media/url_list_window.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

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
#include "remote/media/url_list.h"
#include "remote/records/list_numbers.h"
#include "remote/settings/command_button_bars.h"

namespace vorna {

namespace {

// Builds the URL list window and keeps its list in step with the stream URL table. Rows are tied
// to entries by a tag holding the entry index as text: display_url writes it, selected_entries
// reads it back and remove_row searches for it, so row positions are never used as identities. The
// window has to be built by build_editaurl_window first; until then the list and search methods do
// nothing or return empty results. Searching from the keyboard goes through a posted click on
// button 75, the same path as the mouse.
constexpr colorref kWindowBack = rgb(37, 37, 37);
constexpr int kButtonBoxHeight = 68;
constexpr int kSideWidth = 190;

QString ui(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

std::int32_t key_of(const std::string& tag) { return row_key(tag, 1000); }

}  // namespace

UrlListWindow::UrlListWindow(std::span<const url_entry> table, const LanguageTexts& texts,
                             const ImageList* pictures, UrlListWindowHooks hooks)
    : table_(table), texts_(texts), pictures_(pictures), hooks_(std::move(hooks)) {}

UrlListWindow::~UrlListWindow() = default;

// Numbers 71 to 78 map to places 0 to 7, so 75 is place 4. The result is null for other numbers
// and for buttons that were not built or are already destroyed, so callers must check it.
CommandButton* UrlListWindow::button(int number) const {
    return number >= 71 && number <= 78 ? buttons_[static_cast<std::size_t>(number - 71)].data() : nullptr;
}

// Reads the tag that display_url stores with the title, not the title itself.
std::string UrlListWindow::caption() const { return window_ ? tag(window_) : std::string(); }

// The number must lie in 71..78, since it is turned into an array place without a check.
CommandButton* UrlListWindow::command_button(QWidget* parent, int number, const char* picture, int caption,
                                             int left, int top) {
    auto* b = new CommandButton(number, parent);
    set_picture(b->icon(), picture, 32);
    b->set_caption_text(ui(texts_, caption));
    if (hooks_.bars) hooks_.bars->add_command_button(b);
    place_command_button(b, left, top, 0);
    buttons_[static_cast<std::size_t>(number - 71)] = b;
    return b;
}

void UrlListWindow::build_editaurl_window(QWidget* page) {
    // A second call leaves the existing window as it is.
    if (window_ || !page) return;
    guarded("build_editaurl_window", [&] {
        const LanguageTexts& t = texts_;
        QWidget* w = make_page_window(page, "editaurl", kWindowBack);
        window_ = w;
        // Provisional title; the display_url call at the end replaces it with the one that has the
        // row count.
        w->setWindowTitle(ui(t, 363));
        auto* grid = new QGridLayout(w);
        grid->setContentsMargins(0, 0, 2, 2);
        grid->setSpacing(2);

        auto* list = new ListView(w);
        list_ = list;
        name_control(list, "playlistview", list_number::urls);
        list->set_columns({{ui(t, 680), 600}, {ui(t, 67), 4000}, {ui(t, 604), 6000}});
        list->set_multi_select(true);
        list->set_image_list(pictures_);
        list->setUniformRowHeights(true);
        set_colours(list, kWindowBack, colour_white);
        grid->addWidget(list, 0, 0);

        QWidget* side = nullptr;
        QVBoxLayout* column = make_side_column(w, kSideWidth, &side);
        side_ = side;

        // frdimmiurldurata: insert and append.
        QWidget* into = make_caption_box(side, "frdimmiurldurata", "lbfrdimmiurldurata", ui(t, 127),
                                         kWindowBack, kSideWidth, kButtonBoxHeight + 20);
        // Top 20 leaves room for the box's caption line, which is why this box is 20 higher than
        // the plain button rows.
        command_button(into, 77, ":inserisci32grigio1", 580, 10, 20);
        command_button(into, 78, ":accoda32grigio1", 173, 100, 20);
        column->addWidget(into);

        // fropzioniurl: the search box, search and clear search.
        auto* options = make_control<QWidget>(side, "fropzioniurl");
        auto* form = new QVBoxLayout(options);
        form->setContentsMargins(4, 0, 4, 0);
        form->setSpacing(2);
        form->addWidget(make_box_caption(options, "lbfropzioniurl", no_index, ui(t, 660), kWindowBack));
        search_ = make_search_box(options, "tbricercaurl");
        form->addWidget(search_);
        // The buttons are placed by coordinates rather than by a layout, so their holder needs a
        // fixed height to keep its space in the column.
        auto* search_buttons = new QWidget(options);
        search_buttons->setFixedHeight(kButtonBoxHeight);
        command_button(search_buttons, 75, ":cerca-icona", 280, 6, 4);
        command_button(search_buttons, 76, ":annullaricerca", 1023, 96, 4);
        form->addWidget(search_buttons);
        column->addWidget(options);
        column->addStretch(1);

        // The new entry, at the bottom.
        auto* adds = new QWidget(side);
        adds->setFixedHeight(kButtonBoxHeight);
        command_button(adds, 71, ":aggiungi-icona", 3, 6, 4);
        column->addWidget(adds);
        grid->addWidget(side, 0, 1);
        // Extra width goes to the list; the side column keeps its own.
        grid->setColumnStretch(0, 1);

        connect(search_, &QLineEdit::returnPressed, this,
                [this] { guarded("tbricercaurl_KeyPress", [this] { click_search(); }); });
        list_object_ = list;
        list->installEventFilter(this);
        // Comes last because it reads the search box and writes to the list and the window title.
        display_url();
    });
}

bool UrlListWindow::eventFilter(QObject* watched, QEvent* event) {
    // The list is compared as the QObject it is: the filter also sees the events of its destruction,
    // when it is a ListView no more.
    if (event->type() == QEvent::Resize && watched == list_object_) {
        // Exceptions must not travel through Qt's event delivery, so they end here as a log line.
        try {
            editaurl_ReSize();
        } catch (...) {
            write_debug_log("Error on editaurl_Resize " +
                            error_report_text(error_info_of(std::current_exception()), std::string_view{}));
        }
    }
    // The resize is only observed: the event still goes on to the list.
    return QObject::eventFilter(watched, event);
}

// Tiny sizes are skipped so that the column does not collapse. Otherwise a list 800 pixels wide at
// 96 dpi gets a name column of 400 pixels, which is 6000 twips.
void UrlListWindow::editaurl_ReSize() {
    if (!window_ || !list_) return;
    if (window_->width() < 50 || window_->height() < 20) return;
    // The name column: half the list.
    list_->set_column_width_twips(1, pixels_to_twips(list_->width() / 2, list_->logicalDpiX()));
}

void UrlListWindow::display_url() {
    if (!list_) return;
    // Keeps the index of the row being made, so that the log names the entry where a failure
    // happened.
    std::int32_t reached = 0;
    list_->begin_update();
    try {
        std::set<std::int32_t> selected;
        // The selection is remembered by entry index before the rows are replaced, since a filter
        // or a table change shifts the positions.
        for (const std::int32_t i : selected_entries()) selected.insert(i);
        const std::vector<UrlListRow> rows = url_list_rows(table_, search_text());
        std::vector<ListRow> shown;
        shown.reserve(rows.size());
        for (const UrlListRow& r : rows) {
            reached = r.index;
            ListRow row;
            for (const std::string& text : r.texts) row.texts.push_back(to_qstring(text));
            row.icon = r.icon;
            // This tag must stay the plain decimal index, as remove_row compares against the same
            // text.
            row.tag = std::to_string(r.index);
            // A single row keeps the list's own colours; striping starts at two rows, as in
            // url_list_rows.
            if (rows.size() >= 2) {
                row.back = r.back;
                row.text = colour_white;
            }
            shown.push_back(std::move(row));
        }
        list_->rows().set_rows(std::move(shown));
        int first = -1;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // With entries 3, 5 and 9 shown and 9 selected, a filter that drops 3 moves 9 from row
            // 2 to row 1, where it is selected again. A selected entry that is no longer listed
            // loses its selection.
            if (!selected.contains(rows[r].index)) continue;
            list_->set_selected(static_cast<int>(r), true);
            if (first < 0) first = static_cast<int>(r);
        }
        if (first >= 0) list_->ensure_row_visible(first);
    } catch (...) {
        write_debug_log("Error on display_url " + std::to_string(reached) + " - " +
                        error_info_of(std::current_exception()).description);
    }
    // Placed after the catch so that begin_update is matched even when filling the rows failed.
    list_->end_update();
    // Counts the rows the list really holds, which also fits when the new rows could not be set.
    const std::string caption = url_list_caption(list_->rows().row_count(), texts_);
    if (window_ && caption != tag(window_)) {
        window_->setWindowTitle(to_qstring(caption));
        // The tag is set before the hook runs, so a hook that calls caption() gets the new text.
        // An unchanged caption does not call the hook.
        set_tag(window_, caption);
        if (hooks_.caption_changed) hooks_.caption_changed();
    }
}

std::vector<std::int32_t> UrlListWindow::selected_entries() const {
    std::vector<std::int32_t> out;
    if (!list_) return out;
    for (const int r : list_->selected_rows()) {
        const std::int32_t k = key_of(list_->rows().tag(r));
        // Tags that do not give an index in the table's range 1..255 are left out, so callers get
        // usable entry numbers.
        if (k >= 1 && k <= 255) out.push_back(k);
    }
    return out;
}

void UrlListWindow::remove_row(std::int32_t index) {
    if (list_) list_->rows().remove_rows_tagged(std::to_string(index));
}

std::string UrlListWindow::search_text() const {
    // Before the search box exists the text is empty, which means no filter.
    return search_ ? from_qstring(search_->text()) : std::string();
}

void UrlListWindow::clear_search_text() {
    if (search_) search_->clear();
}

void UrlListWindow::mark_search(bool on) {
    if (CommandButton* b = button(75)) {
        // Setting the state and showing it are separate steps; both are needed for the button to
        // look pressed.
        b->set_toggled(on);
        show_toggle_state(b);
    }
}

void UrlListWindow::click_search() {
    // The click is posted, so the search command runs later from the event loop and not inside the
    // caller.
    if (CommandButton* b = button(75)) post_click(b->face());
}

}  // namespace vorna
