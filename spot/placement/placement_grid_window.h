// The 60-day placement grid calendarioorari: the chosen band's breaks (rows) over the next 60 days
// (columns) for the spot chosen on the customer card; the operator picks free cells and applies, which
// stretches an existing one-day copy or adds the spot with a one-day calendar. Built on its first
// opening, afterwards only refilled, shown and hidden.
//
// The grid is a view of its own that paints only the cells inside the region Qt asks for; a click
// repaints the clicked cell and its day's total, nothing else.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/text/language_texts.h"
#include "spot/placement/placement_window_hooks.h"
#include "spot/placement/spot_placement.h"

class QCheckBox;
class QPainter;
class QLabel;
class QListWidget;

namespace vorna {

// The grid itself: a header row, one row per break and the totals row; column 0 the break times.
//
// Each distinct cell (its colours and text) is drawn once into a picture of its own and then copied
// wherever it appears, a run of equal cells in a row at once; the pictures are looked up by the
// cell's content, so a changed cell never shows an old picture. They are dropped with a new grid,
// new captions, another font or another pixel ratio.
class PlacementGridView : public QWidget {
public:
    // How a cell looks.
    struct CellLook {
        QColor back;
        QColor text;
        QString label;
    };

    static constexpr int kTimeWidth = 72;
    static constexpr int kDayWidth = 78;
    static constexpr int kRowHeight = 20;

    explicit PlacementGridView(QWidget* parent = nullptr);

    // The grid shown (owned by the caller) and its column headers (60 texts).
    void set_grid(const PlacementGrid* grid, std::vector<QString> headers, std::vector<QString> times);
    // The time column's header and the totals row's first cell.
    void set_captions(QString time, QString total) {
        time_caption_ = std::move(time);
        total_caption_ = std::move(total);
        pictures_ = {};
    }
    // The area of a cell (row -1 the header, rows() the totals row; day -1 the time column).
    QRect cell_rect(int row, int day) const;
    // Repaints one cell and its day's total.
    void cell_changed(int row, int day);
    // The text of a cell as the operator reads it.
    QString cell_text(int row, int day) const;
    // The colours and text of a cell.
    CellLook cell_look(int row, int day) const;
    // Draws a cell of that look into the rectangle (background, frame, text).
    static void paint_cell(QPainter& p, const QRect& r, const CellLook& look);
    int rows() const;
    // How many cells the last paint drew (each only where Qt asked for it).
    int cells_painted() const { return cells_painted_; }

    std::function<void(int row, int day)> clicked;
    std::function<void(int row, int day)> hovered;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The pictures of the distinct cells, found by what decides the cell's look.
    struct Pictures {
        qreal ratio = 0;
        std::vector<QPixmap> counts;   // body cells by count
        std::vector<QPixmap> totals;   // totals row by number
        std::vector<QPixmap> headers;  // by day; the last the time column's caption
        std::vector<QPixmap> times;    // by row; the last the totals row's caption
        QPixmap blocked;
        QPixmap chosen;
        QPixmap odd;  // a cell not kept
        std::map<std::string, QPixmap, std::less<>> own;
        std::map<std::string, QPixmap, std::less<>> customer;
    };

    bool cell_at(QPoint p, int& row, int& day) const;
    void paint_cells(QPainter& p, const QRect& area);
    // The picture of a cell, drawn when it is first needed.
    const QPixmap& picture(int row, int day);
    const QPixmap& drawn(QPixmap& slot, int row, int day);

    const PlacementGrid* grid_ = nullptr;
    Pictures pictures_;
    std::vector<QString> headers_;
    std::vector<QString> times_;
    QString time_caption_;
    QString total_caption_;
    int cells_painted_ = 0;
};

class PlacementGridWindow : public QObject {
public:
    PlacementGridWindow(QWidget* owner, SpotPlacement& placement, const LanguageTexts& texts,
                        PlacementWindowHooks& hooks);
    ~PlacementGridWindow() override;

    // build_times_calendar_window: caption, tag, refill, shown.
    void open(const PlacementRequest& request, std::int32_t position);
    // listacalendarioorari_aggiorna (pending choices are dropped).
    void refill();
    // listacalendarioorari_Click on a cell.
    void click_cell(int row, int day);
    // apply_calendar_choice.
    void apply();
    // chkmostratuttocliente_Click.
    void set_show_whole_customer(bool on);

    Form* form() const { return form_.data(); }
    PlacementGridView* grid_view() const { return view_; }
    QListWidget* chosen_list() const { return chosen_list_; }
    const std::vector<ChosenCell>& chosen() const { return chosen_; }
    const PlacementGrid& grid() const { return grid_; }

private:
    void build();
    void show_chosen();
    bool remove_chosen_cell(std::int32_t day, std::int32_t brk);

    QWidget* owner_;
    SpotPlacement& placement_;
    const LanguageTexts& texts_;
    PlacementWindowHooks& hooks_;
    QPointer<Form> form_;
    PlacementGridView* view_ = nullptr;
    QListWidget* chosen_list_ = nullptr;
    QLabel* count_label_ = nullptr;
    QLabel* mouse_label_ = nullptr;
    QCheckBox* whole_customer_ = nullptr;
    PlacementRequest request_;
    std::int32_t position_ = 0;
    bool show_whole_customer_ = false;
    PlacementGrid grid_;
    std::vector<ChosenCell> chosen_;
};

}  // namespace vorna
