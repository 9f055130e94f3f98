// List views in report style and their table model.
#include "platform/forms/list_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <numeric>

#include "platform/forms/controls.h"
#include "platform/forms/image_list.h"
#include "platform/forms/keys.h"
#include "platform/forms/text_fit.h"
#include "platform/forms/units.h"

namespace vorna {

// ---------------------------------------------------------------------------------------------------
// ListModel

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Stored rows keep their texts, which belong to columns by position. The reset makes attached
// views drop their selection and current row.
void ListModel::set_columns(std::vector<ListColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

int ListModel::add_column(ListColumn column) {
    const int c = column_count();
    // The insertion is announced before the vector grows and closed after it, as Qt's model rules
    // demand; views keep their selection, unlike with set_columns().
    beginInsertColumns({}, c, c);
    columns_.push_back(std::move(column));
    endInsertColumns();
    return c;
}

void ListModel::set_column_caption(int c, const QString& caption) {
    if (c < 0 || c >= column_count()) return;
    columns_[static_cast<std::size_t>(c)].caption = caption;
    emit headerDataChanged(Qt::Horizontal, c, c);
}

int ListModel::add_row(ListRow row) {
    const int r = row_count();
    insert_row(r, std::move(row));
    return r;
}

void ListModel::insert_row(int position, ListRow row) {
    // An out-of-range position is pulled to the nearest end: with 3 rows, 10 becomes 3 and
    // appends, -1 becomes 0.
    position = std::clamp(position, 0, row_count());
    beginInsertRows({}, position, position);
    rows_.insert(rows_.begin() + position, std::move(row));
    endInsertRows();
}

void ListModel::append_rows(std::vector<ListRow> rows) {
    // An empty batch must stop here, as its last row would lie before its first.
    if (rows.empty()) return;
    const int first = row_count();
    // One announcement covers the whole batch: 4 rows added to 3 are rows 3 to 6. That spares the
    // views the work of one insertion per row.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    if (rows_.empty()) {
        rows_ = std::move(rows);
    } else {
        rows_.reserve(rows_.size() + rows.size());
        std::move(rows.begin(), rows.end(), std::back_inserter(rows_));
    }
    endInsertRows();
}

// Replaces everything in one reset, so selection and current row are lost; clear_rows() takes this
// way with an empty list.
void ListModel::set_rows(std::vector<ListRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// Exchanges the whole row, with its tag, icon, check mark and colours as well as its texts. A row
// that is not stored is ignored, as in the other setters.
void ListModel::set_row(int r, ListRow value) {
    if (!stored(r)) return;
    rows_[static_cast<std::size_t>(r)] = std::move(value);
    changed(r, 0, column_count() - 1);
}

void ListModel::remove_rows_tagged(std::string_view tag) {
    // Runs from the last row up: removing a row moves the later ones down by one, and an upward
    // count would skip the neighbour of each removed row.
    for (int r = row_count() - 1; r >= 0; --r)
        if (this->tag(r) == tag) remove_row(r);
}

void ListModel::remove_row(int r) {
    if (!stored(r)) return;
    beginRemoveRows({}, r, r);
    rows_.erase(rows_.begin() + r);
    endRemoveRows();
}

void ListModel::clear_rows() { set_rows({}); }

void ListModel::changed(int r, int first_column, int last_column) {
    // Without columns there is no valid cell index to report.
    if (column_count() == 0) return;
    first_column = std::max(first_column, 0);
    last_column = std::min(last_column, column_count() - 1);
    emit dataChanged(index(r, first_column), index(r, last_column));
}

QString ListModel::text(int r, int c) const {
    if (!stored(r) || c < 0) return {};
    const auto& t = rows_[static_cast<std::size_t>(r)].texts;
    // A row may hold fewer texts than there are columns; the cells beyond its end read as empty.
    return static_cast<std::size_t>(c) < t.size() ? t[static_cast<std::size_t>(c)] : QString();
}

void ListModel::set_text(int r, int c, const QString& value) {
    if (!stored(r) || c < 0) return;
    auto& t = rows_[static_cast<std::size_t>(r)].texts;
    // The row grows up to the cell written, and the cells between are empty texts.
    if (static_cast<std::size_t>(c) >= t.size()) t.resize(static_cast<std::size_t>(c) + 1);
    // An equal text sends no signal, so rewriting the same values costs no repaint.
    if (t[static_cast<std::size_t>(c)] == value) return;
    t[static_cast<std::size_t>(c)] = value;
    changed(r, c, c);
}

void ListModel::set_texts(int r, std::vector<QString> texts) {
    if (!stored(r)) return;
    rows_[static_cast<std::size_t>(r)].texts = std::move(texts);
    changed(r, 0, column_count() - 1);
}

int ListModel::icon(int r) const { return stored(r) ? rows_[static_cast<std::size_t>(r)].icon : 0; }

void ListModel::set_icon(int r, int n) {
    if (!stored(r) || rows_[static_cast<std::size_t>(r)].icon == n) return;
    rows_[static_cast<std::size_t>(r)].icon = n;
    // The picture is shown in column 0, so just that cell is reported.
    changed(r, 0, 0);
}

std::string ListModel::tag(int r) const {
    return stored(r) ? rows_[static_cast<std::size_t>(r)].tag : std::string();
}

// The tag is not painted, and no change signal is sent for it.
void ListModel::set_tag(int r, std::string value) {
    if (stored(r)) rows_[static_cast<std::size_t>(r)].tag = std::move(value);
}

bool ListModel::checked(int r) const { return stored(r) && rows_[static_cast<std::size_t>(r)].checked; }

// A check mark set from code does not raise item_check; that signal comes from setData(), the way
// a click in the view takes.
void ListModel::set_checked(int r, bool on) {
    if (!stored(r) || rows_[static_cast<std::size_t>(r)].checked == on) return;
    rows_[static_cast<std::size_t>(r)].checked = on;
    changed(r, 0, 0);
}

void ListModel::set_row_colours(int r, colorref back, colorref text) {
    if (!stored(r)) return;
    ListRow& row = rows_[static_cast<std::size_t>(r)];
    row.back = back;
    row.text = text;
    changed(r, 0, column_count() - 1);
}

void ListModel::set_cell_colours(int r, int c, colorref back, colorref text) {
    if (!stored(r) || c < 0) return;
    auto& cells = rows_[static_cast<std::size_t>(r)].cells;
    if (static_cast<std::size_t>(c) >= cells.size()) cells.resize(static_cast<std::size_t>(c) + 1);
    cells[static_cast<std::size_t>(c)] = {back, text};
    changed(r, c, c);
}

// The cell's own colours are laid over the row's, background and text separately. A yellow row
// with a cell that sets just a red text shows that cell red on yellow.
CellColours ListModel::cell_colours(int r, int c) const {
    if (!stored(r)) return {};
    const ListRow& row = rows_[static_cast<std::size_t>(r)];
    CellColours out{row.back, row.text};
    if (c >= 0 && static_cast<std::size_t>(c) < row.cells.size()) {
        const CellColours& own = row.cells[static_cast<std::size_t>(c)];
        if (own.back != no_colour) out.back = own.back;
        if (own.text != no_colour) out.text = own.text;
    }
    return out;
}

QString ListModel::row_text(int r) const {
    if (!stored(r)) return {};
    QString out;
    const auto& t = rows_[static_cast<std::size_t>(r)].texts;
    // The longer of the two counts decides, so no column and no extra text is lost: texts "a" and
    // "b" under 4 columns give "a;b;;".
    const int n = std::max(column_count(), static_cast<int>(t.size()));
    for (int c = 0; c < n; ++c) {
        if (c > 0) out += QLatin1Char(';');
        if (static_cast<std::size_t>(c) < t.size()) out += t[static_cast<std::size_t>(c)];
    }
    return out;
}

// The reverse of row_text(): "a;b;;" gives four texts, the last two empty. Every semicolon
// separates, also one that was part of a text. Tag, icon and colours stay.
void ListModel::set_row_text(int r, const QString& joined) {
    if (!stored(r)) return;
    std::vector<QString> texts;
    for (const QString& part : joined.split(QLatin1Char(';'))) texts.push_back(part);
    set_texts(r, std::move(texts));
}

// Searches from the top and returns the first match or -1. An empty value finds the first row
// without a tag.
int ListModel::find_tag(const std::string& value) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].tag == value) return static_cast<int>(i);
    return -1;
}

// Sorts row numbers first and moves the rows afterwards, because the numbers are also needed to
// carry the views' selection and current row to the new places.
void ListModel::sort_rows(int column, bool ascending) {
    if (rows_.size() < 2 || column < 0) return;
    // Must come before any row moves, as views save their positions as persistent indexes on this
    // signal.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    const auto key = [&](int r) -> const QString& {
        // Stands in for a missing text, so short rows sort as empty; static because the lambda
        // returns a reference.
        static const QString empty;
        const auto& t = rows_[static_cast<std::size_t>(r)].texts;
        return static_cast<std::size_t>(column) < t.size() ? t[static_cast<std::size_t>(column)] : empty;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Compares as text without regard to case, so "10" comes before "9". Descending order
        // turns the test round instead of reversing the result, which keeps equal rows in their
        // previous order both ways.
        const int cmp = QString::compare(key(a), key(b), Qt::CaseInsensitive);
        return ascending ? cmp < 0 : cmp > 0;
    });
    // The inverse of order, from old row to new: order {2, 0, 1} gives {1, 2, 0}.
    std::vector<int> new_position(rows_.size());
    std::vector<ListRow> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        new_position[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
        // Each old row number occurs once in order, so no row is moved from twice.
        sorted.push_back(std::move(rows_[static_cast<std::size_t>(order[i])]));
    }
    rows_ = std::move(sorted);
    // The persistent indexes must be remapped before layoutChanged, when the views read them
    // again.
    move_persistent_rows(new_position);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListModel::move_persistent_rows(const std::vector<int>& new_position) {
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after.push_back(index(new_position[static_cast<std::size_t>(i.row())], i.column()));
    changePersistentIndexList(before, after);
}

void ListModel::set_image_list(const ImageList* list) {
    // The list is kept by pointer, not copied: it must stay alive until another list or null is
    // set.
    images_ = list;
    blank_icon_ = QIcon();
    if (list) {
        // A transparent picture of full size keeps the texts of rows without a picture in line
        // with the others.
        QPixmap blank(list->size(), list->size());
        blank.fill(Qt::transparent);
        blank_icon_.addPixmap(blank);
    }
    if (!rows_.empty() && column_count() > 0)
        emit dataChanged(index(0, 0), index(row_count() - 1, 0), {Qt::DecorationRole});
}

void ListModel::set_check_boxes(bool on) {
    if (on == check_boxes_) return;
    beginResetModel();
    check_boxes_ = on;
    endResetModel();
}

// A cell has no children. The tree view asks for them, and any other answer would make it show
// rows below rows.
int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : row_count(); }
int ListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : column_count(); }

QVariant ListModel::data(const QModelIndex& idx, int role) const {
    // Through the readers, so that a model whose rows live elsewhere shows them the same way.
    const int r = idx.row(), c = idx.column();
    if (!idx.isValid() || r < 0 || r >= row_count()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return text(r, c);
        case Qt::DecorationRole: {
            if (c != 0 || !images_) return {};
            const int picture = icon(r);
            // Number 0 and numbers past the end of the list get the blank picture.
            return images_->has(picture) ? images_->icon(picture) : blank_icon_;
        }
        case Qt::BackgroundRole: {
            const colorref b = cell_colours(r, c).back;
            // An empty QVariant leaves the colour to the view's palette.
            return b == no_colour ? QVariant() : QVariant(to_qcolor(b));
        }
        case Qt::ForegroundRole: {
            const colorref t = cell_colours(r, c).text;
            return t == no_colour ? QVariant() : QVariant(to_qcolor(t));
        }
        case Qt::CheckStateRole:
            if (c == 0 && check_boxes_) return checked(r) ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole:
            if (c < column_count())
                return QVariant::fromValue(columns_[static_cast<std::size_t>(c)].alignment |
                                           Qt::AlignVCenter);
            return {};
        case TagRole: {
            const std::string t = tag(r);
            // Latin-1 maps each byte to one character, so a tag of any bytes passes through
            // unchanged and toLatin1() gives it back.
            return QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
        }
        case IconNumberRole:
            return icon(r);
        default:
            return {};
    }
}

bool ListModel::setData(const QModelIndex& idx, const QVariant& value, int role) {
    // The check box in column 0 is the one thing a view can edit here; every other request is
    // refused with false.
    if (!idx.isValid() || !stored(idx.row()) || role != Qt::CheckStateRole || idx.column() != 0 ||
        !check_boxes_)
        return false;
    const bool on = value.toInt() == Qt::Checked;
    // An unchanged state counts as success but raises no item_check.
    if (rows_[static_cast<std::size_t>(idx.row())].checked == on) return true;
    // Stored before the signals, so a handler that asks checked() gets the new state.
    rows_[static_cast<std::size_t>(idx.row())].checked = on;
    emit dataChanged(idx, idx, {Qt::CheckStateRole});
    emit item_check(idx.row(), on);
    return true;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= column_count()) return {};
    if (role == Qt::DisplayRole) return columns_[static_cast<std::size_t>(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columns_[static_cast<std::size_t>(section)].alignment | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& idx) const {
    if (!idx.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Matches the conditions in setData(): a cell not marked here offers no box to click.
    if (check_boxes_ && idx.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

// ---------------------------------------------------------------------------------------------------
// ListDelegate

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    // The cell is painted first, so that the grid lines lie on top of its background and
    // selection.
    QStyledItemDelegate::paint(painter, option, index);
    if (!grid_) return;
    const QRect rc = option.rect;
    // Rows of 48 pixels or more get lines two pixels wide.
    const int pen_width = rc.height() >= 48 ? 2 : 1;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(to_qcolor(grid_colour_));
    // right() is the last pixel inside the cell: for a cell from 0 to 99 and a 2 pixel line this
    // starts at 98 and stays within the cell.
    painter->drawRect(QRect(rc.right() - pen_width + 1, rc.top(), pen_width, rc.height()));
    painter->drawRect(QRect(rc.left(), rc.bottom() - pen_width + 1, rc.width(), pen_width));
    painter->restore();
}

QSize ListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Raises the row to the minimum that set_image_list() sets; a taller row keeps its height.
    s.setHeight(std::max(s.height(), min_row_height_));
    return s;
}

// ---------------------------------------------------------------------------------------------------
// ListView

ListView::ListView(QWidget* parent) : ListView(new ListModel, parent) {}

ListView::ListView(ListModel* model, QWidget* parent) : QTreeView(parent) {
    model_ = model;
    // The view takes ownership: the model is deleted with it, so it must come from new and not be
    // shared with a view that may live longer.
    model_->setParent(this);
    delegate_ = new ListDelegate(this);
    setModel(model_);
    setItemDelegate(delegate_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Qt then measures one row and uses its height for all, which keeps long lists fast; rows of
    // differing heights are not possible.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setIconSize(QSize(16, 16));
    // Lets a column shrink to width 0, which hides it.
    header()->setMinimumSectionSize(0);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The columns keep the widths the program and the operator give them: a caption wider than its
    // column is elided, and whole in its tooltip.
    keep_size_elide_text(header());
    // The header counts from 0, column_click from 1: a click on the first caption reports 1.
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit column_click(section + 1); });
    connect(model_, &ListModel::item_check, this, &ListView::item_check);
}

// Twips are 1/1440 inch, so widths depend on this value: at 96 dpi a pixel is 15 twips and 1500
// twips are 100 pixels.
int ListView::dpi() const {
    const int d = logicalDpiX();
    return d > 0 ? d : 96;
}

void ListView::set_columns(std::vector<ListColumn> columns) {
    // The model gets a copy because the widths are read below, and it comes first because a column
    // must exist before its width can be set.
    model_->set_columns(columns);
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        setColumnWidth(c, twips_to_pixels(columns[static_cast<std::size_t>(c)].width_twips, dpi()));
}

int ListView::add_column(const QString& caption, int width_twips, Qt::Alignment alignment) {
    const int c = model_->add_column({caption, width_twips, alignment});
    setColumnWidth(c, twips_to_pixels(width_twips, dpi()));
    return c;
}

int ListView::column_width_twips(int column) const { return pixels_to_twips(columnWidth(column), dpi()); }

void ListView::set_column_width_twips(int column, int twips) {
    if (column < 0 || column >= model_->column_count()) return;
    setColumnWidth(column, twips_to_pixels(std::max(0, twips), dpi()));
}

int ListView::column_left_px(int column) const { return header()->sectionPosition(column); }
int ListView::column_width_px(int column) const { return header()->sectionSize(column); }
int ListView::horizontal_scroll_px() const { return horizontalScrollBar()->value(); }

void ListView::fill_last_column(int min_twips) {
    const int last = model_->column_count() - 1;
    if (last < 0) return;
    // The room from the last column's left edge to the right edge of the view. At 96 dpi, 600
    // pixels less 400 are 9000 - 6000 = 3000 twips; a min_twips of 4000 would win and make the
    // list scroll.
    const int room =
        pixels_to_twips(viewport()->width(), dpi()) - pixels_to_twips(column_left_px(last), dpi());
    const int width = std::max(min_twips, room);
    if (column_width_twips(last) != width) set_column_width_twips(last, width);
}

void ListView::set_image_list(const ImageList* list) {
    model_->set_image_list(list);
    const int side = list ? list->size() : 16;
    setIconSize(QSize(side, side));
    // Leaves a pixel above and below the picture: 32 pixel pictures make rows of at least 34.
    // Without a list the minimum is dropped.
    delegate_->set_min_row_height(list ? side + 2 : 0);
    // Row heights are taken again from the new picture size.
    doItemsLayout();
}

void ListView::set_check_boxes(bool on) { model_->set_check_boxes(on); }

void ListView::set_grid_lines(bool on, colorref colour) {
    delegate_->set_grid(on, colour);
    // The delegate just stores the setting, so the repaint is asked for here.
    viewport()->update();
}

void ListView::set_multi_select(bool on) {
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

std::vector<int> ListView::selected_rows() const {
    std::vector<int> out;
    for (const QModelIndex& i : selectionModel()->selectedRows()) out.push_back(i.row());
    // Qt returns the rows in the order of its selection ranges, so they are sorted to run from top
    // to bottom.
    std::sort(out.begin(), out.end());
    return out;
}

int ListView::selected_row() const {
    const int cur = current_row();
    // The current row wins when it is selected, otherwise the topmost selected one: with rows 2
    // and 5 selected, current row 5 gives 5 and current row 3 gives 2.
    if (cur >= 0 && is_selected(cur)) return cur;
    const auto rows = selected_rows();
    return rows.empty() ? -1 : rows.front();
}

bool ListView::is_selected(int row) const {
    return model_->has_row(row) && selectionModel()->isRowSelected(row, {});
}

void ListView::set_selected(int row, bool on) {
    if (!model_->has_row(row)) return;
    // Changes this row alone; the other rows and the current row stay as they are.
    selectionModel()->select(
        model_->index(row, 0),
        (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

void ListView::select_only(int row) {
    if (!model_->has_row(row)) {
        // A row that does not exist, such as -1, clears the selection but leaves the current row.
        clear_selected();
        return;
    }
    selectionModel()->setCurrentIndex(model_->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ListView::select_all_rows() {
    if (model_->row_count() == 0 || model_->column_count() == 0) return;
    // One range over all cells, so the selection changes in a single step.
    const QItemSelection all(model_->index(0, 0),
                             model_->index(model_->row_count() - 1, model_->column_count() - 1));
    selectionModel()->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ListView::clear_selected() { selectionModel()->clearSelection(); }

int ListView::current_row() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ListView::set_current_row(int row) {
    if (model_->has_row(row))
        selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
}

void ListView::ensure_row_visible(int row) {
    if (model_->has_row(row)) scrollTo(model_->index(row, 0));
}

int ListView::row_at(int x, int y) const {
    const QModelIndex i = indexAt(QPoint(x, y));
    return i.isValid() ? i.row() : -1;
}

void ListView::begin_update() {
    // Calls may be nested: the first one stops painting and the matching last end_update() starts
    // it again.
    if (update_depth_++ == 0) setUpdatesEnabled(false);
}

void ListView::end_update() {
    // A surplus call is ignored and cannot push the depth below zero.
    if (update_depth_ == 0) return;
    if (--update_depth_ == 0) setUpdatesEnabled(true);
}

void ListView::mousePressEvent(QMouseEvent* e) {
    // A handler may delete the list. The pointer turns null then, and each check after a signal
    // stops before members are touched.
    QPointer<ListView> self(this);
    // Qt handles the press first, so the handlers below already see the new selection.
    QTreeView::mousePressEvent(e);
    if (!self) return;
    const QPoint p = e->position().toPoint();
    emit mouse_down(mouse_button_code(e->button()), shift_code(e->modifiers()), p.x(), p.y());
    if (!self) return;
    dragging_ = false;
    // A drag can start only from a left press on a row, not from the empty area.
    drag_armed_ = e->button() == Qt::LeftButton && row_at(p.x(), p.y()) >= 0;
    press_pos_ = p;
    // Looked up again, because the mouse_down handler may have changed the rows.
    const int r = row_at(p.x(), p.y());
    if (r >= 0 && e->button() == Qt::LeftButton) emit item_click(r);
}

void ListView::mouseReleaseEvent(QMouseEvent* e) {
    QPointer<ListView> self(this);
    QTreeView::mouseReleaseEvent(e);
    if (!self) return;
    // The drag state is cleared before the signals, and click is raised before mouse_up.
    drag_armed_ = false;
    dragging_ = false;
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) emit click();
    if (!self) return;
    emit mouse_up(mouse_button_code(e->button()), shift_code(e->modifiers()), p.x(), p.y());
}

void ListView::mouseDoubleClickEvent(QMouseEvent* e) {
    QPointer<ListView> self(this);
    QTreeView::mouseDoubleClickEvent(e);
    if (self && e->button() == Qt::LeftButton) emit double_click();
}

void ListView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // With a start distance of 10, a move of 6 right and 5 down counts 11 and begins the drag.
    // Disarming first limits begin_drag to one per press.
    if (drag_armed_ && (p - press_pos_).manhattanLength() >= QApplication::startDragDistance()) {
        drag_armed_ = false;
        dragging_ = true;
        emit begin_drag();
    }
    // While a drag is under way the rows stay as they were selected, as on the platform's lists.
    if (!dragging_) QTreeView::mouseMoveEvent(e);
    // A move event carries no single button, so the set of buttons held down is sent instead.
    emit mouse_move(mouse_buttons_code(e->buttons()), shift_code(e->modifiers()), p.x(), p.y());
}

void ListView::keyPressEvent(QKeyEvent* e) {
    QPointer<ListView> self(this);
    // Sent before Qt handles the key, so the handler still sees the old current row; key_press
    // follows after the list has reacted.
    emit key_down(virtual_key_of(*e), shift_code(e->modifiers()));
    if (!self) return;
    QTreeView::keyPressEvent(e);
    if (!self) return;
    const QString t = e->text();
    // Keys without text, such as the arrows, raise no key_press.
    if (!t.isEmpty()) emit key_press(t.at(0).unicode());
}

void ListView::keyReleaseEvent(QKeyEvent* e) {
    // The reverse order of key_down: Qt handles the release before key_up is sent.
    QTreeView::keyReleaseEvent(e);
    emit key_up(virtual_key_of(*e), shift_code(e->modifiers()));
}

}  // namespace vorna
