// The 60-day placement grid.
#include "spot/placement/placement_grid_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/core/errors.h"
#include "platform/forms/check_caption.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// Draws the placement grid and turns the operator's picks into a calendar choice.
// PlacementGridView only reads a PlacementGrid through a pointer, paints it from cached cell
// pictures and reports presses and mouse moves through two callbacks. PlacementGridWindow owns
// that grid and the list of picks: open and refill load both, click_cell moves a cell between
// count and chosen, and apply hands the sorted picks to SpotPlacement. A cell marked chosen and
// its entry in chosen_ must change together. Questions to the operator are answered through
// callbacks, so the work that depends on an answer sits inside them.
const char* const kBlocked = "------";
const char* const kChosen = "+++++++++";
const QColor kBreakBackground = to_qcolor(0x5ABE);
constexpr int kFullBreakCount = 39;  // a break holds at most this many items

}  // namespace

PlacementGridView::PlacementGridView(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and hovered would not
    // follow a free mouse.
    setMouseTracking(true);
    // Qt then skips erasing the background, so paintEvent has to cover every pixel of the region
    // itself; that is why it starts each area with a black fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Keeps the pointer without copying the grid, so the caller must keep it alive and call this again
// when the breaks change: times_ is indexed by row and headers_ by day, and both must fit the
// grid. Dropping the pictures matters because headers and times are cached by position, not by
// text.
void PlacementGridView::set_grid(const PlacementGrid* grid, std::vector<QString> headers,
                                 std::vector<QString> times) {
    grid_ = grid;
    pictures_ = {};
    headers_ = std::move(headers);
    times_ = std::move(times);
    // The extra rows are the header and the totals, or the header alone when there are no breaks.
    // With 10 breaks the view is 12 * 20 = 240 pixels high.
    const int rows_shown = rows() + (rows() > 0 ? 2 : 1);
    setFixedSize(kTimeWidth + PlacementGrid::kDays * kDayWidth, rows_shown * kRowHeight);
    update();
}

int PlacementGridView::rows() const { return grid_ ? static_cast<int>(grid_->breaks.size()) : 0; }

// Row -1 lands at y 0 because of the + 1, so the header needs no case of its own. Row 2, day 3
// gives x = 72 + 3 * 78 = 306 and y = 60.
QRect PlacementGridView::cell_rect(int row, int day) const {
    const int x = day < 0 ? 0 : kTimeWidth + day * kDayWidth;
    return {x, (row + 1) * kRowHeight, day < 0 ? kTimeWidth : kDayWidth, kRowHeight};
}

void PlacementGridView::cell_changed(int row, int day) {
    update(cell_rect(row, day));
    update(cell_rect(rows(), day));
}

// Takes body rows and the totals row; the header row must not be passed, as a negative row would
// index outside times_. cell_look handles it before calling here. A zero total reads as blank,
// whereas a body cell with count 0 reads "0".
QString PlacementGridView::cell_text(int row, int day) const {
    if (!grid_) return {};
    if (row == rows()) {
        if (day < 0) return total_caption_;
        const std::int32_t n = grid_->total(day);
        return n > 0 ? QString::number(n) : QString();
    }
    if (day < 0) return times_[static_cast<std::size_t>(row)];
    const GridCell& c = grid_->at(static_cast<std::size_t>(row), day);
    switch (c.kind) {
        case GridCell::Kind::own:
        case GridCell::Kind::customer:
            return to_qstring(c.text);
        case GridCell::Kind::blocked:
            return QString::fromLatin1(kBlocked);
        case GridCell::Kind::chosen:
            return QString::fromLatin1(kChosen);
        case GridCell::Kind::count:
            break;
    }
    return QString::number(c.count);
}

// Everything a cell's look depends on has to be covered by the key that picture uses for it. A new
// colour rule based on anything else, such as the day, would let one cached picture stand for
// cells that should differ.
PlacementGridView::CellLook PlacementGridView::cell_look(int row, int day) const {
    CellLook look{kBreakBackground, Qt::white, {}};
    if (row < 0) {
        look.back = QColor(40, 40, 40);
        look.label = day < 0 ? time_caption_ : headers_[static_cast<std::size_t>(day)];
        return look;
    }
    look.label = cell_text(row, day);
    if (row == rows()) {
        look.back = Qt::black;
        look.text = to_qcolor(colour_green);
        return look;
    }
    if (day < 0) return look;
    switch (grid_->at(static_cast<std::size_t>(row), day).kind) {
        case GridCell::Kind::own:
            look.back = QColor(0, 160, 0);
            break;
        case GridCell::Kind::customer:
            look.back = QColor(0, 90, 160);
            break;
        case GridCell::Kind::blocked:
            look.back = QColor(90, 90, 90);
            break;
        case GridCell::Kind::chosen:
            look.back = QColor(200, 160, 0);
            look.text = Qt::black;
            break;
        case GridCell::Kind::count:
            break;
    }
    return look;
}

void PlacementGridView::paint_cell(QPainter& p, const QRect& r, const CellLook& look) {
    p.fillRect(r, look.back);
    p.setPen(QColor(20, 20, 20));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // so 78 by 20 is shrunk to 77 by 19 to keep the frame inside the cell.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(look.text);
    p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, look.label);
}

// A null pixmap marks a slot not drawn yet. The row and day only supply the size and look of the
// first cell that needs the slot; later cells with the same key get that picture as it is.
const QPixmap& PlacementGridView::drawn(QPixmap& slot, int row, int day) {
    if (!slot.isNull()) return slot;
    const QSize size = cell_rect(row, day).size();
    const qreal ratio = pictures_.ratio > 0 ? pictures_.ratio : 1.0;
    // The pixmap is sized in device pixels while the painter goes on working in logical ones. At a
    // ratio of 1.5 a 78 by 20 cell becomes 117 by 30 pixels, which keeps the text sharp.
    slot = QPixmap(size * ratio);
    slot.setDevicePixelRatio(ratio);
    QPainter p(&slot);
    p.setFont(font());
    paint_cell(p, QRect(QPoint(0, 0), size), cell_look(row, day));
    return slot;
}

// Chooses the cache slot by what the cell shows and lets drawn fill it. The reference may point
// into a vector that a later call enlarges, so a caller must copy the pixmap before asking for
// another picture; paint_cells does so when it starts a run.
const QPixmap& PlacementGridView::picture(int row, int day) {
    auto at = [](std::vector<QPixmap>& list, std::size_t i) -> QPixmap& {
        if (list.size() <= i) list.resize(i + 1);
        return list[i];
    };
    if (row < 0)
        return drawn(at(pictures_.headers, day < 0 ? headers_.size() : static_cast<std::size_t>(day)), row,
                     day);
    if (day < 0) return drawn(at(pictures_.times, static_cast<std::size_t>(row)), row, day);
    if (row == rows())
        return drawn(at(pictures_.totals, static_cast<std::size_t>(grid_->total(day))), row, day);
    const GridCell& c = grid_->at(static_cast<std::size_t>(row), day);
    switch (c.kind) {
        case GridCell::Kind::own:
        case GridCell::Kind::customer: {
            // Own and customer cells have separate maps because the same text is drawn on a
            // different background for each kind.
            auto& texts = c.kind == GridCell::Kind::own ? pictures_.own : pictures_.customer;
            auto it = texts.find(c.text);
            if (it == texts.end()) it = texts.emplace(c.text, QPixmap()).first;
            return drawn(it->second, row, day);
        }
        case GridCell::Kind::blocked:
            return drawn(pictures_.blocked, row, day);
        case GridCell::Kind::chosen:
            return drawn(pictures_.chosen, row, day);
        case GridCell::Kind::count:
            break;
    }
    // The count is used as a vector index, so a negative one must not get through and a huge one
    // would enlarge the vector for a single cell. Values from 0 to 39 are cached.
    if (c.count < 0 || c.count > kFullBreakCount) {
        pictures_.odd = QPixmap();  // not a count of items a break holds: drawn every time
        return drawn(pictures_.odd, row, day);
    }
    return drawn(at(pictures_.counts, static_cast<std::size_t>(c.count)), row, day);
}

void PlacementGridView::changeEvent(QEvent* event) {
    // The cached pictures contain text already drawn in the old font.
    if (event->type() == QEvent::FontChange) pictures_ = {};
    QWidget::changeEvent(event);
}

void PlacementGridView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    cells_painted_ = 0;
    const qreal ratio = p.device()->devicePixelRatio();
    // A reset Pictures has ratio 0, so the first paint after set_grid or a font change also comes
    // through here and stores the real ratio before any picture is drawn. Moving the window to a
    // screen with another ratio does the same.
    if (pictures_.ratio != ratio) {
        pictures_ = {};
        pictures_.ratio = ratio;
    }
    for (const QRect& area : event->region()) {
        p.fillRect(area, Qt::black);
        if (grid_) paint_cells(p, area);
    }
}

// Turns the pixel area into a range of rows and days and visits just those. For an area from x 300
// the first day is (300 - 72) / 78 = 2, and from y 45 the first row is 45 / 20 - 1 = 1. With no
// breaks the range ends at the header.
void PlacementGridView::paint_cells(QPainter& p, const QRect& area) {
    const int first_day = std::max(0, (area.left() - kTimeWidth) / kDayWidth);
    const int last_day = std::min(PlacementGrid::kDays - 1, (area.right() - kTimeWidth) / kDayWidth);
    const int first_row = std::max(-1, area.top() / kRowHeight - 1);
    const int last_row = std::min(rows() > 0 ? rows() : -1, area.bottom() / kRowHeight - 1);
    for (int row = first_row; row <= last_row; ++row) {
        // A run of equal cells in the row is copied at once.
        QPixmap run;
        QRect run_area;
        auto flush = [&] {
            if (!run.isNull()) p.drawTiledPixmap(run_area, run);
            run = QPixmap();
        };
        for (int day = area.left() < kTimeWidth ? -1 : first_day; day <= last_day; ++day) {
            const QRect r = cell_rect(row, day);
            // Integer division rounds toward zero, so an area lying wholly in the time column
            // still yields day 0 as the last day. This test drops such cells.
            if (!r.intersects(area)) continue;
            ++cells_painted_;
            const QPixmap& cell = picture(row, day);
            // Copies of one QPixmap share a cache key, so equal keys mean the same cached picture.
            // Five neighbouring cells with the same count become one tiled copy 390 pixels wide. A
            // cell drawn through the odd slot gets a fresh pixmap each time and so starts a new
            // run.
            if (!run.isNull() && run.cacheKey() == cell.cacheKey() && run_area.right() + 1 == r.left()) {
                run_area.setRight(r.right());
                continue;
            }
            flush();
            run = cell;
            run_area = r;
        }
        flush();
    }
}

// Answers true for body cells only; the header, the totals row and the time column are refused.
// row and day may have been written even when the answer is false, so they are to be used only
// after true.
bool PlacementGridView::cell_at(QPoint pos, int& row, int& day) const {
    // Tested before dividing, because (50 - 72) / 78 rounds to 0 and a point in the time column
    // would pass for day 0.
    if (pos.x() < kTimeWidth) return false;
    row = pos.y() / kRowHeight - 1;
    day = (pos.x() - kTimeWidth) / kDayWidth;
    return row >= 0 && row < rows() && day >= 0 && day < PlacementGrid::kDays;
}

void PlacementGridView::mousePressEvent(QMouseEvent* event) {
    guarded("listacalendarioorari_Click", [&] {
        int row = 0;
        int day = 0;
        if (event->button() == Qt::LeftButton && cell_at(event->pos(), row, day) && clicked)
            clicked(row, day);
    });
}

void PlacementGridView::mouseMoveEvent(QMouseEvent* event) {
    guarded("listacalendarioorari_MouseMove", [&] {
        int row = 0;
        int day = 0;
        if (cell_at(event->pos(), row, day) && hovered) hovered(row, day);
    });
}

PlacementGridWindow::PlacementGridWindow(QWidget* owner, SpotPlacement& placement, const LanguageTexts& texts,
                                         PlacementWindowHooks& hooks)
    : owner_(owner), placement_(placement), texts_(texts), hooks_(hooks) {}

// The form has owner_ as its parent and may already have been destroyed with it. The QPointer is
// null by then, and deleting null does nothing.
PlacementGridWindow::~PlacementGridWindow() { delete form_.data(); }

// Creates the form and its controls once; open and refill call it while form_ is null. The widgets
// are kept as plain pointers because the form's widget tree owns them.
void PlacementGridWindow::build() {
    auto* form = new Form("calendarioorari", owner_);
    form->set_hide_on_close(true);
    form->set_close_handler([this](bool& cancel) {
        guarded("calendarioorari_Close", [&] {
            // The close is cancelled every time and the form hidden by finish instead, so the
            // built window survives. With picks pending the hiding waits for the answer.
            cancel = true;
            auto finish = [this] {
                form_->hide();
                hooks_.enable_spot_list(true);
            };
            if (!chosen_.empty()) {
                // The answer may arrive after this handler has returned, so finish is captured by
                // value and the callback has a guard of its own.
                hooks_.ask_yes_no(grid_.tag, texts_.text(1444), [this, finish](bool yes) {
                    guarded("calendarioorari_Close", [&] {
                        if (yes) apply();
                        finish();
                    });
                });
                return;
            }
            finish();
        });
    });
    auto* column = new QVBoxLayout(form);
    auto* scroll = make_control<QScrollArea>(form, "listacalendarioorari_area");
    view_ = make_control<PlacementGridView>(scroll, "listacalendarioorari");
    view_->set_captions(to_qstring(texts_.text(155)), to_qstring(texts_.text(889)));
    scroll->setWidget(view_);
    column->addWidget(scroll, 1);
    view_->clicked = [this](int row, int day) { click_cell(row, day); };
    view_->hovered = [this](int row, int day) {
        mouse_label_->setText(
            view_->cell_text(row, -1) + " " +
            QString::fromStdString(format_date_serial(grid_.first_day + day, "ddd dd mmm")) + "\n" +
            view_->cell_text(row, day));
    };
    auto* bottom = new QHBoxLayout;
    CheckWithCaption whole = make_check_box(form, "chkmostratuttocliente", to_qstring(texts_.text(1446)));
    whole_customer_ = whole.box;
    // Connected to clicked and not toggled: clicked is not emitted by setChecked, so the
    // setChecked call in set_show_whole_customer does not come back here.
    QObject::connect(whole_customer_, &QCheckBox::clicked, this, [this](bool on) {
        guarded("chkmostratuttocliente_Click", [&] { set_show_whole_customer(on); });
    });
    bottom->addWidget(whole.box);
    bottom->addWidget(whole.caption);
    mouse_label_ = make_control<QLabel>(form, "lbposizionemouse2");
    bottom->addWidget(mouse_label_, 1);
    chosen_list_ = make_control<QListWidget>(form, "listacalendarioconto");
    chosen_list_->setMaximumHeight(110);
    bottom->addWidget(chosen_list_, 1);
    auto* side = new QVBoxLayout;
    count_label_ = make_control<QLabel>(form, "lbconteggiooggetti");
    side->addWidget(count_label_);
    auto* ok = make_control_at<QPushButton>(form, "cmdmain", 59);
    ok->setText(to_qstring(texts_.text(778)));
    set_picture(ok, ":checks", 24);
    QObject::connect(ok, &QPushButton::clicked, this,
                     [this] { guarded("apply_calendar_choice", [&] { apply(); }); });
    side->addWidget(ok);
    bottom->addLayout(side);
    column->addLayout(bottom);
    form->resize(1000, 520);
    form_ = form;
}

// Reloads on every call, so picks left from an earlier opening are gone. The title is set before
// refill, which uses it as the heading of its error message. The position is stored untouched
// until apply passes it on.
void PlacementGridWindow::open(const PlacementRequest& request, std::int32_t position) {
    if (!form_) build();
    request_ = request;
    position_ = position;
    // A customer index of 0 or less, or one past the table, gives a title without the customer's
    // name instead of reading outside the table.
    const customer_record* customer =
        request.customer > 0 &&
                static_cast<std::size_t>(request.customer) < placement_.breaks().customer_table.size()
            ? &placement_.breaks().customer_table[static_cast<std::size_t>(request.customer)]
            : nullptr;
    std::string caption = texts_.text(777);
    if (customer)
        caption += " - " + std::string(trim_blanks(read_field(customer->name))) + " - " +
                   std::string(trim_blanks(read_field(customer->genre)));
    if (request.slot > 0) caption += " - " + placement_.spot_description(request);
    form_->setWindowTitle(to_qstring(caption));
    refill();
    form_->show();
    hooks_.enable_spot_list(false);
}

void PlacementGridWindow::refill() {
    if (!form_) build();
    // The picks name breaks and days of the grid about to be replaced, so they go first.
    chosen_.clear();
    grid_ = placement_.grid(request_, show_whole_customer_);
    std::vector<QString> headers;
    for (int x = 0; x < PlacementGrid::kDays; ++x)
        headers.push_back(to_qstring(format_date_serial(grid_.first_day + x, "ddd dd mmm")));
    std::vector<QString> times;
    for (std::int32_t b : grid_.breaks)
        times.push_back(to_qstring(sectotime(static_cast<float>(
            placement_.breaks().sequence_table[static_cast<std::size_t>(b)].time_of_day))));
    // The view gets the address of the member grid_, which stays the same over refills; what
    // changes is its content, so the texts and the view's size have to be handed over again.
    view_->set_grid(&grid_, std::move(headers), std::move(times));
    show_chosen();
    if (grid_.breaks.empty())
        hooks_.show_error(form_->windowTitle().toStdString(), texts_.text(1447));
}

// Sorts chosen_ itself and not a copy, by day and then by the break's time. A pick for day 45004
// at 18:00 thus comes before one for 45005 at 10:00. apply sends the picks in this order, and
// stopped_at is an index into it.
void PlacementGridWindow::show_chosen() {
    auto time_of = [this](std::int32_t b) {
        return placement_.breaks().sequence_table[static_cast<std::size_t>(b)].time_of_day;
    };
    std::stable_sort(chosen_.begin(), chosen_.end(), [&](const ChosenCell& a, const ChosenCell& b) {
        return a.day != b.day ? a.day < b.day : time_of(a.brk) < time_of(b.brk);
    });
    chosen_list_->clear();
    for (const ChosenCell& c : chosen_)
        chosen_list_->addItem(to_qstring(format_date_serial(c.day, "dd mmm") + " - " +
                                         sectotime(static_cast<float>(time_of(c.brk)))));
    count_label_->setText(to_qstring(texts_.text(117) + " " + std::to_string(chosen_.size())));
}

bool PlacementGridWindow::remove_chosen_cell(std::int32_t day, std::int32_t brk) {
    const auto it = std::find_if(chosen_.begin(), chosen_.end(),
                                 [&](const ChosenCell& c) { return c.day == day && c.brk == brk; });
    if (it == chosen_.end()) return false;
    chosen_.erase(it);
    show_chosen();
    return true;
}

// Only count and chosen cells can be switched. A blocked cell gives a message and a cell that
// already holds the spot or another of the customer's is ignored; both return before the repaint.
void PlacementGridWindow::click_cell(int row, int day) {
    if (row < 0 || row >= static_cast<int>(grid_.breaks.size()) || day < 0 || day >= PlacementGrid::kDays)
        return;
    GridCell& cell = grid_.at(static_cast<std::size_t>(row), day);
    const std::int32_t b = grid_.breaks[static_cast<std::size_t>(row)];
    const std::int32_t x = grid_.first_day + day;
    switch (cell.kind) {
        case GridCell::Kind::chosen:
            if (remove_chosen_cell(x, b)) {
                cell.kind = GridCell::Kind::count;
                // Read again from the tables for that break and day, since the cell may no longer
                // show the number it had when it was picked.
                cell.count = placement_.count_active_items(b, 0, x);
            }
            break;
        case GridCell::Kind::blocked:
            hooks_.show_error(texts_.text(777), texts_.text(1443));
            return;
        case GridCell::Kind::own:
        case GridCell::Kind::customer:
            return;
        case GridCell::Kind::count:
            cell.kind = GridCell::Kind::chosen;
            chosen_.push_back({x, b});
            show_chosen();
            break;
    }
    view_->cell_changed(row, day);
}

void PlacementGridWindow::apply() {
    if (chosen_.empty()) return;
    const SpotPlacement::CalendarApply done = placement_.apply_calendar_choice(request_, chosen_, position_);
    // A value of 0 or more is the index of the pick that stopped the work. The picks are then kept
    // and the window stays open.
    if (done.stopped_at >= 0) {
        const ChosenCell& c = chosen_[static_cast<std::size_t>(done.stopped_at)];
        // The serial day plus the fraction of the day: day 45000 and 64800 seconds give 45000.75,
        // which formats as 18:00.
        const double when =
            c.day + placement_.breaks().sequence_table[static_cast<std::size_t>(c.brk)].time_of_day / 86400.0;
            hooks_.show_error(texts_.text(777), texts_.text(1495) + "\n" +
                                                       format_date(when, "Short Date") + " - " +
                                                       format_date(when, "Long Time"));
        return;
    }
    // Emptied before the window is hidden, so a later close finds nothing pending and asks no
    // question.
    chosen_.clear();
    show_chosen();
    hooks_.refresh();
    form_->hide();
    hooks_.enable_spot_list(true);
}

// Needs a built form, as whole_customer_ is null before build. The flag is stored before the
// question is asked because refill reads it in either case: yes applies the picks first, no drops
// them.
void PlacementGridWindow::set_show_whole_customer(bool on) {
    show_whole_customer_ = on;
    whole_customer_->setChecked(on);
    if (!chosen_.empty()) {
        hooks_.ask_yes_no(grid_.tag, texts_.text(1444), [this](bool yes) {
            guarded("chkmostratuttocliente_Click", [&] {
                if (yes) apply();
                refill();
            });
        });
        return;
    }
    refill();
}

}  // namespace vorna
