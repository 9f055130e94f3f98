// The playlistview control array's views and event procedures.
#include "remote/playlists/playlistview_window.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <exception>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/settings/operator_messages.h"

namespace vorna {

// ---------------------------------------------------------------------------------------------------
// The rows of a list view as the element lists see them.

class PlaylistViews::Rows : public PlaylistRows {
public:
    // Holds the view without owning it. For the element lists the object is dropped when the view
    // sends destroyed; drop() builds a short-lived one on the stack for the source of a drag.
    explicit Rows(ListView* view) : view_(view) {}

    int row_count() const override { return view_->rows().row_count(); }
    int column_count() const override { return view_->rows().column_count(); }
    // The reference points into text_, which the next call overwrites, so a caller that needs two
    // rows' texts at once must copy the first. text_ is mutable because the method is const.
    const std::string& row_text(int row) const override {
        text_ = from_qstring(view_->rows().row_text(row));
        return text_;
    }
    std::string tag(int row) const override { return view_->rows().tag(row); }
    int icon(int row) const override { return view_->rows().icon(row); }
    void add_row(int icon) override {
        ListRow row;
        row.icon = icon;
        view_->rows().add_row(std::move(row));
    }
    void set_icon(int row, int icon) override { view_->rows().set_icon(row, icon); }
    void set_tag(int row, std::string tag) override { view_->rows().set_tag(row, std::move(tag)); }
    // Replaces the texts and cell colours of an existing row and keeps the rest of it, such as
    // icon and tag, because it edits a copy of the row. The joined text is cut at each semicolon
    // and empty parts stay: "a;;c" gives three texts, the second empty. A row that does not exist
    // is ignored.
    void set_row(int row, const std::string& joined, std::span<const CellColour> cells) override {
        ListModel& m = view_->rows();
        if (!m.has_row(row)) return;
        ListRow value = m.row(row);
        value.texts.clear();
        for (const QString& part : to_qstring(joined).split(QLatin1Char(';'))) value.texts.push_back(part);
        value.cells.clear();
        for (const CellColour& c : cells) value.cells.push_back({c.back, c.text});
        m.set_row(row, std::move(value));
    }
    void remove_row(int row) override { view_->rows().remove_row(row); }
    std::vector<int> selected_rows() const override { return view_->selected_rows(); }
    void set_selected(int row, bool on) override { view_->set_selected(row, on); }
    void begin_update() override { view_->begin_update(); }
    void end_update() override { view_->end_update(); }

private:
    ListView* view_;
    mutable std::string text_;
};

// ---------------------------------------------------------------------------------------------------

namespace {

auto missing(const char* name) {
    return [name](auto&&...) { write_debug_log(std::string(name) + " is not available"); };
}

QString caption(const LanguageTexts& t, int n) { return to_qstring(t.text(n)); }

// Runs a handler and logs a failure with the procedure's own prefix.
template <class F>
void trap(const std::string& procedure, F&& body) {
    // Qt does not support exceptions that leave a handler and pass through its event dispatch, so
    // whatever the body throws ends here as a log entry. The rest of the body is skipped, but the
    // window keeps running.
    try {
        body();
    } catch (...) {
        log_procedure_error(procedure);
    }
}

// Both borders are excluded: left 100 and width 50 accept 101 to 149. A column 0 or 1 pixel wide
// therefore never matches, so a hidden column takes no clicks.
bool strictly_inside(int x, int left, int width) { return x > left && x < left + width; }

}  // namespace

// Gives the hooks a default, since the event procedures call them without testing whether one was
// set. The owner then replaces those it can serve.
PlaylistViewHooks::PlaylistViewHooks() {
    playlistmenu = missing("playlistmenu");
    show_insert_popup = missing("show_insert_popup");
    apri_preascolto = missing("apri_preascolto");
    pulsanticasuali = missing("pulsanticasuali");
    request_folder_listing = missing("request_folder_listing");
    command_click = missing("lbcmdsotto");
    fill_connection_panel = missing("connection panel");
    click_connect = missing("cmdconnetto");
    seek_prelisten = missing("pre-listen player");
    show_midstream_entry = missing("midstream-tag editor");
    imgmidstream_KeyPress = missing("imgmidstream_KeyPress");
    // These two must return a string, which the logging default cannot do.
    remote_folder_base = [] { return std::string(); };
    remote_folder_path = [] { return std::string(); };
    set_remote_folder_path = missing("lbpathcartelleremote");
    // Silent on purpose of use: the song lists call the timer hooks at each key press and release,
    // where the logging default would write a line each time.
    stop_song_list_timer = [] {};
    restart_song_list_timer = [] {};
}

// The referenced objects are kept as references and must outlive this one. The image list is a
// member because the element lists receive its address, so it has to stay at one place for as long
// as they draw from it.
PlaylistViews::PlaylistViews(Playlists& playlists, ElementMedia& media, OperatorMessages& messages,
                             PlaceholderTexts& placeholders, PlaylistViewHooks hooks, QObject* parent)
    : QObject(parent),
      pl_(playlists),
      media_(media),
      messages_(messages),
      placeholders_(placeholders),
      hooks_(std::move(hooks)),
      iml_(make_iml()) {}

PlaylistViews::~PlaylistViews() {
    // The override cursor belongs to the whole application, so a drag still pending here would
    // leave the size-all pointer on after this object is gone.
    if (state_.drag_pointer) QApplication::restoreOverrideCursor();
    // Playlists holds plain pointers to the adapters in rows_, which are about to be destroyed, so
    // they are withdrawn first.
    for (int list = 0; list <= 2; ++list)
        if (rows_[static_cast<std::size_t>(list)]) pl_.set_view(list, nullptr);
}

// Builds one of the lists 0 to 2 and ties it to Playlists: columns first, then the adapter, the
// event connections, and last the column locks, which need the header's sections to exist. Other
// numbers give nullptr.
ListView* PlaylistViews::create_element_list(int list, QWidget* parent) {
    if (list < 0 || list > 2) return nullptr;
    ListView* v = views_.create(list, parent);
    const LanguageTexts& t = pl_.tables().config.texts;
    const bool player = list == list_number::player;
    // The order of the columns is a contract. The click procedures address them by position from 0
    // (2, 6 and 7), while the lock and link rules count from 1. The player list keeps the same
    // eight columns and gives the second and seventh zero width, so the positions agree in the
    // three lists.
    v->set_columns({{caption(t, 621), player ? 1400 : 1620},
                    {QStringLiteral("Play"), player ? 0 : 1065, Qt::AlignHCenter},
                    {caption(t, 610), 5175},
                    {caption(t, 171), 1065, Qt::AlignRight},
                    {caption(t, 832), 1065, Qt::AlignRight},
                    {caption(t, 279), 1065, Qt::AlignRight},
                    {caption(t, 287), player ? 0 : 1065, Qt::AlignHCenter},
                    {caption(t, 136), 7500}});
    v->set_image_list(&iml_);
    v->set_multi_select(true);
    v->set_grid_lines(true, static_cast<colorref>(pl_.tables().config.studio_settings->grid_colour));
    set_colours(v, rgb(60, 50, 60), colour_white);
    // rows_ owns the adapter and Playlists only borrows it, so the pointer must be taken back from
    // Playlists before the adapter is reset.
    rows_[static_cast<std::size_t>(list)] = std::make_unique<Rows>(v);
    pl_.set_view(list, rows_[static_cast<std::size_t>(list)].get());
    // A view destroyed with its window leaves the list without a view (display only computes).
    connect(v, &QObject::destroyed, this, [this, list] {
        pl_.set_view(list, nullptr);
        rows_[static_cast<std::size_t>(list)].reset();
    });
    connect_view(list, v);
    // The header's viewport is filtered as well, so that the locks can be refreshed just before
    // the operator works on a column border.
    v->header()->viewport()->installEventFilter(this);
    // sectionResized also comes for widths set by code. The view's tag is "1" while sistemacolonne
    // runs, which keeps its own changes from starting it again. Sections count from 0, columns
    // from 1.
    connect(v->header(), &QHeaderView::sectionResized, this, [this, list, v](int section, int, int) {
        if (tag(v).empty()) sistemacolonne(list, section + 1);
    });
    apply_column_locks(list);
    return v;
}

// Takes over a view built elsewhere for its events only: it gets no columns, image list or adapter
// here, and Playlists is not told of it.
void PlaylistViews::adopt(int list, ListView* view) {
    if (!view || list < 0) return;
    views_.add(list, view);
    connect_view(list, view);
}

// Routes the view's signals to the event procedures, each inside trap with its log prefix. The
// list number is captured by value because the lambdas live on after this call.
void PlaylistViews::connect_view(int list, ListView* v) {
    const std::string n = std::to_string(list);
    // Without tracking, Qt reports pointer moves only while a button is held, and the stored
    // position would lag behind the pointer.
    v->setMouseTracking(true);
    v->viewport()->installEventFilter(this);
    connect(v, &ListView::mouse_down, this, [this, list, n](int b, int s, int x, int y) {
        trap("playlistview_Mousedown" + n, [&] { playlistview_MouseDown(list, b, s, x, y); });
    });
    connect(v, &ListView::mouse_up, this, [this, list, n](int b, int s, int x, int y) {
        // eventFilter sets this flag when a release has already been handled as a drop. It is
        // cleared here, while the click handler below only reads it, so the click of a drop is
        // ignored only if it arrives before mouse_up.
        if (release_was_drop_) {
            release_was_drop_ = false;
            return;
        }
        trap("playlistview_MouseUp " + n, [&] { playlistview_MouseUp(list, b, s, x, y); });
    });
    connect(v, &ListView::click, this, [this, list, n] {
        if (release_was_drop_) return;
        trap("playlistview_ItemClick " + n, [&] { playlistview_Click(list); });
    });
    connect(v, &ListView::double_click, this,
            [this, list, n] { trap("playlistview_DblClick" + n, [&] { playlistview_DblClick(list); }); });
    connect(v, &ListView::item_click, this, [this, list, n](int row) {
        trap("playlistview_ItemClick " + n, [&] { playlistview_ItemClick(list, row); });
    });
    connect(v, &ListView::column_click, this, [this, list, n](int c) {
        trap("playlistview_ColumnClick " + n, [&] { playlistview_ColumnClick(list, c); });
    });
    connect(v, &ListView::key_down, this, [this, list, n](int k, int s) {
        trap("playlistview_KeyDown " + n, [&] { playlistview_KeyDown(list, k, s); });
    });
    connect(v, &ListView::key_up, this, [this, list, n](int k, int s) {
        trap("playlistview_KeyUp " + n, [&] { playlistview_KeyUp(list, k, s); });
    });
    connect(v, &ListView::key_press, this, [this, list, n](int k) {
        trap("playlistview_KeyPress " + n, [&] { playlistview_KeyPress(list, k); });
    });
    connect(v, &ListView::begin_drag, this, [this, list] {
        trap("playlist_redraw: listview=" + std::to_string(list) + " - code=-109",
             [&] { playlistview_BeginDrag(list); });
    });
}

// The filter sits on the viewports, which are what Qt passes as the watched object, so the list
// has to be found from its viewport. The result is -1 for an object that is no list's viewport.
int PlaylistViews::list_of_viewport(const QObject* viewport) const {
    for (int i : views_.indices())
        if (views_(i)->viewport() == viewport) return i;
    return -1;
}

// Finds the visible list below a screen position. Hidden views are skipped because they may cover
// the same area as a shown one. local is written only when a list is found; with -1 it keeps the
// caller's value.
int PlaylistViews::list_under(const QPoint& global, QPoint& local) const {
    for (int i : views_.indices()) {
        ListView* v = views_(i);
        if (!v->isVisible()) continue;
        const QPoint p = v->viewport()->mapFromGlobal(global);
        if (v->viewport()->rect().contains(p)) {
            local = p;
            return i;
        }
    }
    return -1;
}

int PlaylistViews::list_of_header(const QObject* viewport) const {
    // Only lists 0 to 2 have a filter on their header, so no others need to be searched.
    for (int i = 0; i <= 2; ++i)
        if (ListView* v = views_(i); v && v->header()->viewport() == viewport) return i;
    return -1;
}

// Reads the settings anew at each call, so a changed option word takes effect at the next pointer
// event over a header.
std::uint32_t PlaylistViews::column_hiding_bits() const {
    const auto& studio = pl_.tables().config.studio_settings;
    return static_cast<std::uint32_t>(studio->list_option_word);
}

// Fixed stops only the operator's dragging; setColumnWidth still works, so sistemacolonne can go
// on changing a locked column. Section c is column c + 1: section 1 is column 2 and is locked
// while bit 2 is set.
void PlaylistViews::apply_column_locks(int list) {
    ListView* v = views_(list);
    if (!v) return;
    const std::uint32_t bits = column_hiding_bits();
    QHeaderView* h = v->header();
    for (int c = 0; c < h->count(); ++c) {
        const QHeaderView::ResizeMode mode =
            element_column_locked(list, c + 1, bits) ? QHeaderView::Fixed : QHeaderView::Interactive;
        // This runs at each pointer move over the header, so the mode is set only when it really
        // changes.
        if (h->sectionResizeMode(c) != mode) h->setSectionResizeMode(c, mode);
    }
}

// Gives the linked columns the width of the one just resized. If column 4 becomes 80 pixels wide
// and neither 5 nor 6 is hidden, sections 4 and 5 are set to 80 as well. A width that already
// matches is left alone.
void PlaylistViews::sistemacolonne(int list, int column) {
    ListView* v = views_(list);
    if (!v) return;
    // Marks the view as busy: setColumnWidth below sends sectionResized at once, and the handler
    // skips it while the tag is not empty.
    set_tag(v, "1");
    try {
        const int width = v->column_width_px(column - 1);
        for (int c : linked_columns(column, column_hiding_bits()))
            if (c <= v->rows().column_count() && v->column_width_px(c - 1) != width)
                v->setColumnWidth(c - 1, width);
    } catch (...) {
        write_debug_log("Error on sistemacolonne list=" + std::to_string(list) +
                        "- Column=" + std::to_string(column));
    }
    // Stands after the catch so that it also runs after a failure; a tag left at "1" would switch
    // the column links off for this list.
    set_tag(v, "");
}

bool PlaylistViews::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (const int header_list = list_of_header(watched); header_list >= 0) {
        // The rules are those of the moment the pointer works on the header: a drag, a double click
        // on a handle, or the pointer's shape over one.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
            type == QEvent::MouseMove || type == QEvent::Enter || type == QEvent::HoverMove)
            apply_column_locks(header_list);
        // The header still has to handle the event itself; only its resize modes were brought up
        // to date first.
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonDblClick)
        return false;
    const int list = list_of_viewport(watched);
    if (list < 0) return false;
    // The type test above lets only the four mouse events through, which makes this cast valid.
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint p = me->position().toPoint();
    const int shift = shift_code(me->modifiers());
    // A press stores its position too, so the click procedures find the right x even when no move
    // came before it. A release stores nothing: a click is judged by the last position before the
    // button went up.
    if (type != QEvent::MouseButtonRelease)
        playlistview_MouseMove(list, mouse_buttons_code(me->buttons()), shift, p.x(), p.y());
    if (type == QEvent::MouseButtonPress) {
        drag_press_list_ = -1;
        if (me->button() == Qt::LeftButton && state_.drag_pointer) {
            // A left press while a drag is pending drops there; the list itself sees nothing of it.
            trap("playlistview_Mousedown" + std::to_string(list),
                 [&] { playlistview_MouseDown(list, 1, shift, p.x(), p.y()); });
            // The list never saw the press, so the release that belongs to it must be kept from
            // the list as well.
            swallow_release_ = true;
            return true;
        }
        // Remembers where the button went down. Qt sends the release to that same viewport even if
        // the pointer has left it, so the release branch can tell the end of this drag from other
        // releases.
        if (me->button() == Qt::LeftButton) drag_press_list_ = list;
        return false;
    }
    if (type == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
        if (swallow_release_) {
            swallow_release_ = false;
            return true;
        }
        if (state_.drag_source_list >= 0 && state_.drag_pointer && drag_press_list_ == list) {
            // The release that ends a drag: the list under the pointer takes the drop.
            drag_press_list_ = -1;
            QPoint local;
            // The event's own coordinates belong to the list where the press began, so the target
            // is looked up by screen position. For a drag from list 0 released over list 1,
            // watched is list 0, target is 1 and local counts from list 1's viewport.
            const int target = list_under(me->globalPosition().toPoint(), local);
            if (target >= 0) {
                trap("playlistview_MouseUp " + std::to_string(target),
                     [&] { playlistview_MouseUp(target, 1, shift, local.x(), local.y()); });
            }
            // Set even when no list lay under the pointer, so the source list does not treat the
            // release as a click. The drag then stays pending, and the next left press on a list
            // drops there. The event itself still goes on to the view.
            release_was_drop_ = true;
        }
    }
    return false;
}

void PlaylistViews::set_drag_pointer(bool on) {
    // Qt keeps override cursors on a stack. Leaving here when nothing changes pairs each set with
    // exactly one restore.
    if (on == state_.drag_pointer) return;
    state_.drag_pointer = on;
    if (on) {
        QApplication::setOverrideCursor(Qt::SizeAllCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

// The result is the record number held in the row's tag, not the row's position; the two differ
// once a list has been sorted. Without a view or a selection it is -1.
int PlaylistViews::selected_number(int list) const {
    ListView* v = views_(list);
    if (!v) return -1;
    const int row = v->selected_row();
    if (row < 0) return -1;
    return row_number_of(v->rows().tag(row));
}

// Colours of one cell of the element lists. The colour tables keep a row one place further on than
// the view, so view row 0 reads table row 1, and the range test is made on row + 1. Anything
// outside the tables gives a default colour pair.
CellColour PlaylistViews::playlist_redraw(int list, int row, int column) const {
    if (list < 0 || list > 2 || row < 0 || row + 1 >= static_cast<int>(kCellRows) || column < 0 ||
        column >= static_cast<int>(kCellColumns))
        return {};
    const std::size_t i = ElementListTables::cell_index(
        static_cast<std::size_t>(list), static_cast<std::size_t>(row + 1), static_cast<std::size_t>(column));
    return {pl_.tables().lists.cell_back_colour[i], pl_.tables().lists.cell_text_colour[i]};
}

// ---- event procedures ------------------------------------------------------------------------------

void PlaylistViews::playlistview_BeginDrag(int list) {
    if (!list_starts_drags(list)) return;
    set_drag_pointer(true);
    state_.drag_source_list = list;
}

void PlaylistViews::playlistview_MouseMove(int list, int, int, int x, int y) {
    if (list < 0 || list >= static_cast<int>(state_.list_mouse_x.size())) return;
    state_.list_mouse_x[static_cast<std::size_t>(list)] = x;
    state_.list_mouse_y[static_cast<std::size_t>(list)] = y;
}

void PlaylistViews::playlistview_MouseDown(int list, int button, int shift, int x, int y) {
    // A left press during a pending drag counts as its release.
    if (button == 1 && state_.drag_pointer) {
        playlistview_MouseUp(list, button, shift, x, y);
        return;
    }
    if (button != 2) return;
    switch (list) {
        case list_number::edit:
        case list_number::live:
        case list_number::address_book:
            post_message(WM_APP_LIST_COMMAND, list, 0);
            break;
        case list_number::songs:
        case list_number::song_search:
        case list_number::random_files:
        case list_number::urls:
            post_message(WM_APP_LIST_COMMAND, list, -1);
            break;
        case list_number::midstream: {
            ListView* v = views_(list);
            // Unlike the lists above, this one needs a selected row, since the message carries its
            // number.
            if (v && v->selected_row() >= 0) post_message(WM_APP_MIDSTREAM_CLICK, selected_number(list), 2);
            break;
        }
        default:
            break;
    }
}

void PlaylistViews::playlistview_MouseUp(int list, int button, int, int x, int y) {
    // Without a pending drag the release of an ordinary click does nothing here; the click itself
    // is handled by playlistview_Click.
    if (button != 1 || state_.drag_source_list < 0) return;
    drop(list, x, y);
}

// Ends a drag over one of the element lists. On a row, the source's selected rows go there; on
// empty space nothing is moved, but a drag from the live list frees the stream of its selected
// element.
void PlaylistViews::drop(int list, int x, int y) {
    if (list < 0 || list > 2) return;  // the drag stays pending
    const int source = state_.drag_source_list;
    ListView* target = views_(list);
    const int row = target ? target->row_at(x, y) : -1;
    if (row >= 0) {
        // Taken before anything moves, so it is the number of the row the pointer was on.
        const int number = row_number_of(target->rows().tag(row));
        if (ListView* from = views_(source)) {
            // The source can be a list without an adapter in rows_, such as the song lists, so one
            // is made just for this call.
            Rows source_rows(from);
            drop_selected_rows(pl_, source, source_rows, list, number);
        }
        // drop_selected_rows has deselected rows on its way, so the target row is selected only
        // afterwards.
        target->set_selected(row, true);
        target->set_current_row(row);
    } else if (state_.drag_pointer && source == list_number::live) {
        const int n = selected_number(list_number::live);
        // kSparePlace is itself a valid index of the live list, hence the inclusive limit.
        if (n >= 0 && n <= kSparePlace)
            media_.free_stream(pl_.tables().lists.live_list[static_cast<std::size_t>(n)].stream);
    }
    set_drag_pointer(false);
    state_.drag_source_list = -1;
}

// Abandons a pending drag without moving anything; the click and double-click procedures call it
// before their own work. After a drag from the live list it also frees streams of the selected
// elements.
void PlaylistViews::drag_end() {
    if (state_.drag_pointer) set_drag_pointer(false);
    if (state_.drag_source_list == list_number::live) {
        if (ListView* v = views_(list_number::live)) {
            for (int row : v->selected_rows()) {
                const int n = row_number_of(v->rows().tag(row));
                if (n < 0 || n > kSparePlace) continue;
                const std::uint32_t stream = pl_.tables().lists.live_list[static_cast<std::size_t>(n)].stream;
                // A stream that is in the mixer is left alone; only one that is live outside it is
                // freed.
                if (media_.channel_live(stream) && !media_.channel_in_mixer(stream)) media_.free_stream(stream);
            }
        }
    }
    state_.drag_source_list = -1;
}

void PlaylistViews::playlistview_Click(int list) {
    // Comes before the early returns, so a click ends a pending drag even while the properties
    // window is open.
    drag_end();
    ListView* v = views_(list);
    if (pl_.properties_window_open || !v) return;
    const int row = v->selected_row();
    if (row < 0) return;
    PlaylistTables& s = pl_.tables();
    const int n = row_number_of(v->rows().tag(row));
    // The stored x counts from the viewport's edge, so the scroll offset is added to get a
    // position within the columns: a pointer at 30 in a list scrolled by 200 is at 230, outside
    // the icon area.
    const int x = (list >= 0 && list < 32 ? state_.list_mouse_x[static_cast<std::size_t>(list)] : 0) +
                  v->horizontal_scroll_px();
    const bool element_list = list == list_number::edit || list == list_number::live;
    if (element_list) {
        // Only the edit and live lists move the insert position; a click in another list leaves it
        // where it was.
        s.lists.current_list = list;
        s.lists.insert_position = n;
    }
    // A separate element, so the changes made to it below do not reach the tables.
    playout_element buffer = work_buffer(pl_, placeholders_, list, n);

    // A click anywhere on an address row loads it; the icon area plays no part, hence the return
    // at the end of the block.
    if (list == list_number::address_book) {
        const std::string name = from_qstring(v->rows().text(row, 0));
        const std::string address = from_qstring(v->rows().text(row, 1));
        const std::string port = from_qstring(v->rows().text(row, 2));
        const std::string stored = from_qstring(v->rows().text(row, 3));
        write_field(s.config.settings->studio_name, name);
        write_field(s.config.settings->studio_address, address);
        s.config.settings->studio_port = vb_val_long(port).value_or(0);  // out of range: no port
        // The settings keep the password as the list holds it; only the panel receives the
        // deciphered text.
        write_field(s.config.settings->studio_password, stored);
        hooks_.fill_connection_panel(name, address, port, decipher_text(stored, hooks_.cipher_key));
        return;
    }

    const int autoplay = s.config.settings->prelisten_autoplay;
    if (in_icon_area(list, x)) {
        switch (list) {
            case list_number::edit:
            case list_number::live:
            case list_number::urls:
                // Both templates and the replace mode are set before the menu command is called,
                // so that it starts from this row's element.
                s.lists.element_template[2] = buffer;
                s.lists.element_template[3] = buffer;
                s.lists.replace_mode = 0;
                hooks_.playlistmenu(25);
                break;
            case list_number::remote_search: {
                buffer.kind = element_kind::media_file;
                write_field(buffer.second_text, app_path("\\Download\\AudioFiles\\"));
                const std::string file = from_qstring(v->rows().text(row, 1));
                write_field(buffer.file_name, file);
                // Compared in lower case, so a name ending in .MPL is kept from pre-listening too.
                if (ansi_lower_case(cut_and_trim(path_extension(file))) != ".mpl")
                    hooks_.apri_preascolto(buffer, autoplay);
                break;
            }
            case list_number::songs:
            case list_number::song_search:
                // With icon 19 the row's tag is a file path instead of a song number, so folder
                // and file name are cut from it. For other icons the tag gives the song index n.
                if (v->rows().icon(row) == 19) {
                    const std::string path = v->rows().tag(row);
                    buffer.kind = element_kind::media_file;
                    write_field(buffer.second_text, path_folder(path));
                    write_field(buffer.file_name, path_file_name(path));
                } else {
                    buffer.kind = element_kind::song;
                    buffer.song_index = n;
                }
                hooks_.apri_preascolto(buffer, autoplay);
                break;
            case list_number::random_files:
                hooks_.apri_preascolto(buffer, autoplay);
                break;
            default:
                break;
        }
        return;
    }
    // Column 7 (position 6) removes on a single click only when the option bit is set and the
    // element is not empty. A double click there needs no such option.
    if (element_list && strictly_inside(x, v->column_left_px(6), v->column_width_px(6)) &&
        (s.config.studio_settings->list_option_word & kOptionClickRemoves) && buffer.kind > 0)
        hooks_.playlistmenu(17);
}

void PlaylistViews::playlistview_DblClick(int list) {
    PlaylistTables& s = pl_.tables();
    const LanguageTexts& t = s.config.texts;
    // A list sorted by a position above 1 takes no double click and shows a message instead. A
    // header click on column 3 stores 2 and blocks; one on column 2 stores 1 and does not.
    if (list >= 0 && list < static_cast<int>(s.lists.list_sort_column.size()) &&
        s.lists.list_sort_column[static_cast<std::size_t>(list)] > 1) {
        messages_.show_message(t.text(548), t.text(1065), 0);
        return;
    }
    drag_end();
    ListView* v = views_(list);
    if (pl_.properties_window_open || !v) return;
    const int row = v->selected_row();
    if (row < 0) return;
    const int n = row_number_of(v->rows().tag(row));
    const int x = (list >= 0 && list < 32 ? state_.list_mouse_x[static_cast<std::size_t>(list)] : 0) +
                  v->horizontal_scroll_px();
    auto left = [&](int c) { return v->column_left_px(c); };
    auto width = [&](int c) { return v->column_width_px(c); };

    switch (list) {
        case list_number::random_files:
            // Three zones with their border pixels left out. If column 0 is 0 to 50 and column 4
            // starts at 300, x from 1 to 49 gives command 88, 51 to 299 gives 0, and from 301 up
            // to the start of column 9 gives 2.
            if (strictly_inside(x, left(0), width(0))) {
                hooks_.command_click(88);
            } else if (x > left(0) + width(0) && x < left(4)) {
                hooks_.pulsanticasuali(0);
            } else if (x > left(4) && x < left(9)) {
                hooks_.pulsanticasuali(2);
            }
            break;
        case list_number::urls:
            if (strictly_inside(x, left(1), width(1))) hooks_.command_click(77);
            break;
        case list_number::songs:
        case list_number::song_search:
            hooks_.command_click(52);
            break;
        case list_number::midstream:
            if (n >= 0 && n < static_cast<int>(s.prelisten.prelisten_midstream.size())) {
                const midstream_entry& m = s.prelisten.prelisten_midstream[static_cast<std::size_t>(n)];
                // Entries with a kind below 1 have no position to jump to and are skipped.
                if (m.kind >= 1) hooks_.seek_prelisten(m.position);
            }
            break;
        case list_number::lookup:
            if (s.config.settings->lookup_field_mask > 0) post_message(WM_APP_APPLY_LOOKUP_FIELDS, 0, 0);
            break;
        case list_number::remote_search:
            hooks_.command_click(370);
            break;
        case list_number::address_book:
            hooks_.click_connect();
            break;
        case list_number::remote_folders:
            // The row's text is not read here: the path comes from the hook, and
            // playlistview_ItemClick is what passes a clicked folder to set_remote_folder_path.
            hooks_.request_folder_listing(hooks_.remote_folder_path());
            break;
        case list_number::edit:
        case list_number::live: {
            // Position and templates are set wherever the double click falls; the zones below only
            // decide what opens. Columns outside them do nothing more.
            s.lists.current_list = list;
            s.lists.insert_position = n;
            const playout_element buffer = work_buffer(pl_, placeholders_, list, n);
            s.lists.element_template[2] = buffer;
            s.lists.element_template[3] = buffer;
            if (strictly_inside(x, left(2), width(2))) {
                hooks_.show_insert_popup(0);
            } else if (strictly_inside(x, left(6), width(6))) {
                if (buffer.kind > 0) hooks_.playlistmenu(17);
            } else if (x > left(7)) {
                s.lists.replace_mode = 0;
                hooks_.playlistmenu(24);
            }
            break;
        }
        default:
            // These lists supply no element, so both templates are emptied; otherwise the menu
            // command would find the element of an earlier click.
            s.lists.element_template[2] = playout_element{};
            s.lists.element_template[3] = playout_element{};
            if (x > 0) {
                s.lists.replace_mode = 0;
                hooks_.playlistmenu(24);
            }
            break;
    }
}

void PlaylistViews::playlistview_ItemClick(int list, int row) {
    ListView* v = views_(list);
    if (!v) return;
    if (list == list_number::midstream) {
        hooks_.show_midstream_entry(row_number_of(v->rows().tag(row)));
    } else if (list == list_number::remote_folders) {
        // The trailing backslash makes the result a folder path: the base followed by "Jingles"
        // ends in "Jingles\".
        hooks_.set_remote_folder_path(hooks_.remote_folder_base() + from_qstring(v->rows().text(row, 0)) +
                                      "\\");
    }
}

// c counts from 1 and sort_by from 0, hence c - 1 in the calls below.
void PlaylistViews::playlistview_ColumnClick(int list, int c) {
    ListView* v = views_(list);
    if (!v || c < 1) return;
    PlaylistTables& s = pl_.tables();
    const int rows = v->rows().row_count();
    switch (list) {
        case list_number::edit:
        case list_number::live:
            if (rows > 1) {
                // playlistview_DblClick reads this position to decide whether the list may take a
                // double click. The element lists sort ascending each time and keep no direction.
                s.lists.list_sort_column[static_cast<std::size_t>(list)] = c - 1;
                v->sort_by(c - 1, true);
                v->select_only(0);  // as the key {home}: the first row becomes current
                v->ensure_row_visible(0);
            }
            break;
        case list_number::songs:
        case list_number::song_search:
            // Turns off Qt's own sorting by header click, which would otherwise order the rows as
            // well.
            v->setSortingEnabled(false);
            // The limit is one below the size because c may go up by one below and must still be a
            // valid index.
            if (rows > 1 && c < static_cast<int>(s.lists.song_sort_state.size()) - 1) {
                // Clears the direction memory of the clicked column, so columns 1 and 2 do not
                // alternate. If the sort passes to the hidden column beside them, that column's
                // own memory decides.
                if (c == 1 || c == 2) s.lists.song_sort_state[static_cast<std::size_t>(c)] = 0;
                v->begin_update();
                // Counted from 0, column c is the one to the right of the clicked one. An empty
                // caption marks it as a hidden sort column: a click on column 3 with an empty
                // heading beside it makes c 4, sorts position 3 and uses direction memory 4.
                if (c < v->rows().column_count() && v->rows().column(c).caption.isEmpty()) {
                    if (v->column_width_px(c) != 1) v->setColumnWidth(c, 1);
                    ++c;  // the sort uses the hidden column
                }
                const bool ascending =
                    next_sort_ascending(s.lists.song_sort_state[static_cast<std::size_t>(c)]);
                v->sort_by(c - 1, ascending);
                v->end_update();
                hooks_.stop_song_list_timer();
                hooks_.restart_song_list_timer();
            }
            break;
        case list_number::random_files:
        case list_number::urls:
            if (rows > 1) {
                if (c == 1) s.lists.file_sort_state[0] = 0;
                v->begin_update();
                // Column 10 sorts by the position to its right: c = 9 gives 8, but c = 10 gives
                // 10, as c = 11 does. A position beyond the direction memory sorts nothing.
                const int k = c == 10 ? 10 : c - 1;
                if (k < static_cast<int>(s.lists.file_sort_state.size())) {
                    const bool ascending =
                        next_sort_ascending(s.lists.file_sort_state[static_cast<std::size_t>(k)]);
                    v->sort_by(k, ascending);
                }
                v->end_update();
            }
            break;
        case list_number::midstream:
            if (rows > 0 && c == 1) v->sort_by(0, true);
            break;
        case list_number::lookup:
            if (rows > 0) v->sort_by(c - 1, true);
            break;
        default:
            break;
    }
}

// Moves the selection by one row and then acts as a click on the new row's icon. It returns false
// only when the list has no view; at the end of the list it still clicks the selected row. The
// click runs outside trap, so an exception reaches the caller.
bool PlaylistViews::step_list_row(int list, bool up) {
    ListView* v = views_(list);
    if (!v) return false;
    // The arrow key as the list view gets it from the keyboard: it moves the selection by one row.
    QKeyEvent down(QEvent::KeyPress, up ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
    // sendEvent delivers at once, so the selection has moved before the click below reads it.
    QApplication::sendEvent(v, &down);
    QKeyEvent release(QEvent::KeyRelease, up ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(v, &release);
    // Puts the stored pointer at the left edge, so that playlistview_Click finds it in the icon
    // area (1 lies within 0 to 48) while the list is not scrolled sideways.
    if (list >= 0 && list < 32) state_.list_mouse_x[static_cast<std::size_t>(list)] = 1;
    playlistview_Click(list);
    return true;
}

void PlaylistViews::playlistview_KeyDown(int list, int, int) {
    if (list == list_number::songs || list == list_number::song_search) hooks_.stop_song_list_timer();
}

// Stops the timer before restarting it, so the wait counts from the latest key release.
void PlaylistViews::playlistview_KeyUp(int list, int, int) {
    if (list == list_number::songs || list == list_number::song_search) {
        hooks_.stop_song_list_timer();
        hooks_.restart_song_list_timer();
    }
}

void PlaylistViews::playlistview_KeyPress(int list, int key) {
    if (list != list_number::midstream) return;
    ListView* v = views_(list);
    if (!v || v->selected_row() < 0) return;
    const int n = selected_number(list);
    // Entry numbers run from 0 to 100 inclusive; others are dropped.
    if (n >= 0 && n <= 100) hooks_.imgmidstream_KeyPress(n, key);
}

// Opens the insert popup for the selected row. It has its own trap because it is not called
// through the connections of connect_view.
void PlaylistViews::playlista_Timer(int list) {
    trap("playlista_Timer", [&] {
        if (pl_.properties_window_open) return;
        ListView* v = views_(list);
        if (!v || v->selected_row() < 0) return;
        PlaylistTables& s = pl_.tables();
        const int n = selected_number(list);
        s.lists.current_list = list;
        s.lists.insert_position = n;
        // For other lists the template keeps the element it already had, and only its source
        // number is changed below.
        if (list == list_number::edit || list == list_number::live)
            s.lists.element_template[2] = work_buffer(pl_, placeholders_, list, n);
        s.lists.element_template[2].prelisten_source = static_cast<std::int16_t>(s.lists.current_list);
        // Copied last, so both templates carry the same source number when the popup opens.
        s.lists.element_template[3] = s.lists.element_template[2];
        hooks_.show_insert_popup(1);
    });
}

}  // namespace vorna
