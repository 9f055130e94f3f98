// List views in report style: columns sized in twips, row pictures from an image list, per-row and
// per-cell colours (Windows colour values), check boxes, a tag text per row, selection, sorting hooks,
// and a table model that stays fast with tens of thousands of rows.
//
// User-interface thread only. Rows and columns are counted from 0 here (the platform's ListItems
// counted rows from 1); column_click reports the clicked header 1-based, as the ColumnClick event of
// the platform did.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/colours.h"

namespace vorna {

class ImageList;

// "No colour of its own": the cell takes the row's colour, the row the list's.
inline constexpr colorref no_colour = 0xFFFFFFFF;

struct ListColumn {
    QString caption;
    int width_twips = 1440;
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct CellColours {
    colorref back = no_colour;
    colorref text = no_colour;
};

struct ListRow {
    std::vector<QString> texts;  // column 0 is the item's text, the others its sub-items
    int icon = 0;                // picture number in the list's image list; 0 = none
    std::string tag;             // the row's tag text (the number of the record it shows)
    bool checked = false;
    colorref back = no_colour;
    colorref text = no_colour;
    std::vector<CellColours> cells;  // per-cell colours, by column; may be shorter than the columns
};

// The rows of one list view. A model whose rows live elsewhere (the song lists show the song table
// itself) derives from it and overrides the readers marked virtual, rowCount and data; the writers of
// stored rows then leave it alone (they only touch rows the model stores itself).
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { TagRole = Qt::UserRole + 1, IconNumberRole };

    explicit ListModel(QObject* parent = nullptr);

    // Columns.
    void set_columns(std::vector<ListColumn> columns);
    int add_column(ListColumn column);  // returns its index
    int column_count() const { return static_cast<int>(columns_.size()); }
    const ListColumn& column(int c) const { return columns_.at(static_cast<std::size_t>(c)); }
    void set_column_caption(int c, const QString& caption);

    // Rows.
    virtual int row_count() const { return static_cast<int>(rows_.size()); }
    int add_row(ListRow row);                    // appends; returns the row
    void insert_row(int position, ListRow row);  // position 0..row_count
    void append_rows(std::vector<ListRow> rows);
    void set_rows(std::vector<ListRow> rows);  // replaces every row
    void set_row(int row, ListRow value);
    virtual void remove_row(int row);
    // Every row whose tag is that text leaves the list.
    virtual void remove_rows_tagged(std::string_view tag);
    virtual void clear_rows();
    const ListRow& row(int r) const { return rows_.at(static_cast<std::size_t>(r)); }
    bool has_row(int r) const { return r >= 0 && r < row_count(); }

    // Cells and row fields; calls for a row that does not exist do nothing (getters answer empty).
    virtual QString text(int row, int column) const;
    void set_text(int row, int column, const QString& text);
    void set_texts(int row, std::vector<QString> texts);
    virtual int icon(int row) const;
    void set_icon(int row, int picture_number);
    virtual std::string tag(int row) const;
    void set_tag(int row, std::string tag);
    virtual bool checked(int row) const;
    virtual void set_checked(int row, bool on);
    void set_row_colours(int row, colorref back, colorref text);
    void set_cell_colours(int row, int column, colorref back, colorref text);
    // The colours a cell shows: its own, else its row's, else no_colour (the list's).
    virtual CellColours cell_colours(int row, int column) const;

    // The row's texts joined by ";" (the form the element lists compare), and the reverse.
    virtual QString row_text(int row) const;
    void set_row_text(int row, const QString& joined);

    // The first row whose tag is that text, -1 when none.
    virtual int find_tag(const std::string& tag) const;

    // Sorts the rows by the text of one column, case-insensitive, keeping equal rows in their order;
    // selection and current row follow their rows.
    virtual void sort_rows(int column, bool ascending);

    void set_image_list(const ImageList* list);
    const ImageList* image_list() const { return images_; }
    void set_check_boxes(bool on);
    bool check_boxes() const { return check_boxes_; }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The operator set or cleared a row's check box.
    void item_check(int row, bool checked);

protected:
    void changed(int row, int first_column, int last_column);
    // Inside a layout change that reordered the rows: the selection and the current row follow their
    // rows (new_position[old row] = its new row).
    void move_persistent_rows(const std::vector<int>& new_position);

private:
    // Whether the row is one this model stores (the writers act only on those).
    bool stored(int r) const { return r >= 0 && r < static_cast<int>(rows_.size()); }

    std::vector<ListColumn> columns_;
    std::vector<ListRow> rows_;
    const ImageList* images_ = nullptr;
    QIcon blank_icon_;  // keeps the picture's place in rows without one, so the texts stay aligned
    bool check_boxes_ = false;
};

// Paints the cells with their colours and, when asked, the grid lines of the element lists: the right
// and bottom edge of every cell, 2 pixels wide on rows 48 or more pixels high, else 1 pixel.
class ListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void set_grid(bool on, colorref colour) {
        grid_ = on;
        grid_colour_ = colour;
    }
    bool grid() const { return grid_; }
    // Every row is at least this high (the pictures' height), pictured or not, as on the platform.
    void set_min_row_height(int px) { min_row_height_ = px; }
    colorref grid_colour() const { return grid_colour_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int min_row_height_ = 0;
    bool grid_ = false;
    colorref grid_colour_ = rgb(80, 80, 80);
};

class ListView : public QTreeView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    // A view on a model of its own kind (a derived ListModel); the view takes ownership of it.
    ListView(ListModel* model, QWidget* parent);

    ListModel& rows() { return *model_; }
    const ListModel& rows() const { return *model_; }

    // Columns: widths in twips, converted with the list's logical resolution; 0 twips is a hidden column.
    void set_columns(std::vector<ListColumn> columns);
    int add_column(const QString& caption, int width_twips, Qt::Alignment alignment = Qt::AlignLeft);
    int column_width_twips(int column) const;
    void set_column_width_twips(int column, int twips);
    int column_left_px(int column) const;  // left edge in the list's content, before scrolling
    int column_width_px(int column) const;
    // The last column takes the rest of the view's width, never less than min_twips.
    void fill_last_column(int min_twips);
    int horizontal_scroll_px() const;

    void set_image_list(const ImageList* list);
    void set_check_boxes(bool on);
    void set_grid_lines(bool on, colorref colour = rgb(80, 80, 80));
    void set_multi_select(bool on);

    // Selection.
    std::vector<int> selected_rows() const;  // ascending
    int selected_row() const;  // the current row when selected, else the first selected, else -1
    bool is_selected(int row) const;
    void set_selected(int row, bool on);
    void select_only(int row);
    void select_all_rows();
    void clear_selected();
    int current_row() const;
    void set_current_row(int row);
    void ensure_row_visible(int row);

    // The row under a point of the list's client area (pixels), -1 when none.
    int row_at(int x, int y) const;

    // Sorting by column (0-based), as the column handlers decide.
    void sort_by(int column, bool ascending) { model_->sort_rows(column, ascending); }

    // Suspends and resumes painting while many rows change.
    void begin_update();
    void end_update();

signals:
    void click();
    void double_click();
    void item_click(int row);
    void column_click(int column);  // 1-based header number
    void mouse_down(int button, int shift, int x, int y);
    void mouse_up(int button, int shift, int x, int y);
    void mouse_move(int button, int shift, int x, int y);
    void key_down(int key, int shift);  // virtual-key number (keys.h)
    void key_up(int key, int shift);
    void key_press(int character);  // the character typed
    void begin_drag();
    void item_check(int row, bool checked);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    int dpi() const;

    ListModel* model_;
    ListDelegate* delegate_;
    int update_depth_ = 0;
    QPoint press_pos_;
    bool drag_armed_ = false;
    bool dragging_ = false;
};

}  // namespace vorna
