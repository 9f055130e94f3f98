// The placement's windows offscreen: the 60-day grid's cells after clicks (and what a click repaints),
// the chooser's ticked rows, the plan window's lines, and the validity calendar's OK with and without
// its hours; the grid and the calendar are saved as screenshots.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "spot/placement/placement_grid_window.h"
#include "spot/placement/placement_windows_window.h"
#include "spot/placement/validity_calendar_window.h"
#include "tests/spot/placement/placement_fixture.h"

#pragma push_macro("slots")
#undef slots

namespace vorna {
namespace {

using test::FakePlacementHooks;
using test::kAllHours;

class PlacementWindowsTest : public test::PlacementFixture {
protected:
    PlacementWindowsTest() {
        for (int i = 0; i < 12; ++i) add_break(8 * 3600 + i * 1800);
        brk(1).slots[1] = breaks.customer_table[1].slots[1];  // the spot, from today on
        brk(2).slots[1] = item("van", 10);
        write_field(brk(2).slots[1].label, "cars");  // the genre: blocked
        for (int k = 1; k <= 3; ++k) brk(3).slots[k] = item("x", 10, today + 10 * k, 0);
    }
    static std::string shot(const std::string& name) {
        return std::string(VORNA_TEST_OUTPUT_DIR) + "/" + name + ".png";
    }

    PlacementRequest card() {
        PlacementRequest r;
        r.customer = 1;
        r.slot = 1;
        r.band = "Day";
        return r;
    }
    FakePlacementHooks hooks;
    const std::vector<std::string>& errors = hooks.errors;
};

TEST_F(PlacementWindowsTest, GridClicksChooseCellsAndRepaintOnlyThem) {
    texts.set(1443, "blocked");
    PlacementGridWindow window(nullptr, placement, texts, hooks);
    window.open(card(), 0);
    PlacementGridView* view = window.grid_view();
    ASSERT_EQ(view->rows(), 10);  // all but the two noon breaks
    EXPECT_EQ(view->cell_text(1, 0).toStdString(), "acme spot");
    EXPECT_EQ(view->cell_text(2, 0).toStdString(), "------");
    EXPECT_EQ(view->cell_text(3, 0).toStdString(), "0");
    EXPECT_EQ(view->cell_text(3, 59).toStdString(), "3");
    EXPECT_EQ(view->cell_text(10, 0).toStdString(), "1");  // the totals row

    window.form()->resize(1200, 420);
    QApplication::processEvents();
    ASSERT_TRUE(grab_to_png(window.form(), shot("spot_placement_grid")));
    view->repaint();
    EXPECT_GT(view->cells_painted(), 60);

    window.click_cell(3, 4);
    view->repaint(view->cell_rect(3, 4));
    EXPECT_EQ(view->cells_painted(), 2);  // the cell and its day's total
    EXPECT_EQ(view->cell_text(3, 4).toStdString(), "+++++++++");
    window.click_cell(0, 2);
    ASSERT_EQ(window.chosen_list()->count(), 2);  // sorted by day
    EXPECT_EQ(window.chosen().front().day, today + 3);
    window.click_cell(2, 0);  // blocked: the error, nothing chosen
    EXPECT_EQ(errors, (std::vector<std::string>{"blocked"}));
    window.click_cell(1, 0);  // the spot itself: nothing
    window.click_cell(3, 4);  // chosen again: unchosen
    EXPECT_EQ(view->cell_text(3, 4).toStdString(), "0");
    EXPECT_EQ(window.chosen().size(), 1u);

    window.apply();
    EXPECT_FALSE(window.form()->isVisible());
    EXPECT_EQ(brk(0).slots[1].validity_rule.first_day, today + 3);
    EXPECT_EQ(brk(0).slots[1].validity_rule.last_day, today + 3);
}

TEST_F(PlacementWindowsTest, ChooserAndPlanWindowsPlaceTheTickedAndPlannedBreaks) {
    TimeSlotChooserWindow chooser(nullptr, placement, texts, hooks);
    chooser.open(card(), 2);
    QTreeWidget* rows = chooser.rows();
    ASSERT_EQ(rows->topLevelItemCount(), 8);  // not the spot's, the genre's or the noon breaks
    // The counts are two digits with their leading zeros blank: break 3 holds three items, none of
    // them valid on the placement day.
    EXPECT_EQ(rows->topLevelItem(1)->text(0).toStdString(), "09:30:00");
    EXPECT_EQ(rows->topLevelItem(1)->text(1).toStdString(), "  ");
    EXPECT_EQ(rows->topLevelItem(1)->text(2).toStdString(), " 3");
    rows->topLevelItem(0)->setCheckState(0, Qt::Checked);
    rows->topLevelItem(4)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(chooser.ticked(), (std::vector<std::int32_t>{0, 6}));
    EXPECT_EQ(chooser.apply().placed, 2);
    EXPECT_EQ(brk(6).slots[1].element_properties.live_mode, 2);

    PlanWindow plan(nullptr, placement, texts, hooks, seeded_random_source(11));
    PlacementRequest r = card();
    r.quantity = 3;
    r.first_break = 0;
    r.last_break = 11;
    const PlacementPlan p = plan.generate(r);
    ASSERT_EQ(p.outcome, PlacementPlan::Outcome::planned);
    ASSERT_EQ(plan.plan_list()->count(), 3);
    EXPECT_EQ(plan.apply().placed, 3);
}

TEST_F(PlacementWindowsTest, CalendarOkWritesTheBoxesAndKeepsHoursWhenTheyAreHidden) {
    std::vector<std::string> log;
    ValidityCalendarWindow window(nullptr, texts, hooks, [&](const std::string& line) { log.push_back(line); });
    playout_element& e = brk(3).slots[1];
    e.validity_rule = {0x0000FF, 0x3E, 0x0F0, today, today + 20};
    int applied = 0;
    CalendarTarget target;
    target.element = [&]() -> playout_element* { return &brk(3).slots[1]; };
    target.slot = 1;
    target.applied = [&](const validity_rule&, bool) { ++applied; };

    // Opened with hours: the boxes load the element; a cleared day, month and hour reach the rule.
    window.open("x", true, target);
    CalendarBoxes b = window.boxes();
    EXPECT_TRUE(b.hours[7]);
    EXPECT_FALSE(b.hours[8]);
    b.days[1] = false;
    b.months[4] = false;
    b.hours[0] = false;
    window.set_boxes(b);
    ASSERT_TRUE(grab_to_png(window.form(), shot("spot_validity_calendar")));
    window.calendariook_Click();
    EXPECT_EQ(e.validity_rule.hour_mask, 0xFE);
    EXPECT_EQ(e.validity_rule.day_flags, 0x3C);
    EXPECT_EQ(e.validity_rule.month_mask, 0x0E0);
    EXPECT_EQ(applied, 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("Set calendar at 1 x - ", 0), 0u);

    // Opened without hours on an element of other hours: its own mask stays; all boxes clear and the
    // end date cleared are stored as they are.
    brk(3).slots[2].validity_rule = {0x00F000, 0x7F, 0xFFF, today, today + 5};
    target.element = [&]() -> playout_element* { return &brk(3).slots[2]; };
    window.open("y", false, target);
    b = window.boxes();
    b.days.fill(false);
    b.months.fill(false);
    b.last_day = 0;
    window.set_boxes(b);
    window.calendariook_Click();
    EXPECT_EQ(brk(3).slots[2].validity_rule.hour_mask, 0x00F000);
    EXPECT_EQ(brk(3).slots[2].validity_rule.day_flags, 0);
    EXPECT_EQ(brk(3).slots[2].validity_rule.month_mask, 0);
    EXPECT_EQ(brk(3).slots[2].validity_rule.last_day, 0);
}

// The grid view draws each distinct cell once and copies it: the picture must be what drawing every
// cell on its own gives, also after cells changed and with another font.
class PlacementGridViewTest : public ::testing::Test {
protected:
    PlacementGridViewTest() {
        grid.first_day = 46000;
        for (int b = 0; b < 6; ++b) grid.breaks.push_back(b);
        grid.cells.resize(grid.breaks.size() * PlacementGrid::kDays);
        for (std::size_t i = 0; i < grid.cells.size(); ++i) {
            GridCell& c = grid.cells[i];
            c.count = static_cast<std::int32_t>(i % 5);
            if (i % 7 == 0) c.kind = GridCell::Kind::blocked;
            if (i % 11 == 0) c.kind = GridCell::Kind::own, c.text = "acme spot";
            if (i % 13 == 0)
                c.kind = GridCell::Kind::customer, c.text = i % 2 ? "acme night" : "acme summer long";
            if (i % 17 == 0) c.kind = GridCell::Kind::chosen;
        }
        std::vector<QString> headers, times;
        for (int d = 0; d < PlacementGrid::kDays; ++d) headers.push_back(QString("Day %1").arg(d));
        for (std::size_t b = 0; b < grid.breaks.size(); ++b) times.push_back(QString("0%1:00:00").arg(b));
        view.set_captions("Time", "Total");
        view.set_grid(&grid, headers, times);
    }

    QImage painted(const QRegion& region = {}) {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        view.render(&image, region.boundingRect().topLeft(), region);  // in place
        return image;
    }
    QImage each_cell_drawn() {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        p.setFont(view.font());
        for (int row = -1; row <= view.rows(); ++row)
            for (int day = -1; day < PlacementGrid::kDays; ++day)
                PlacementGridView::paint_cell(p, view.cell_rect(row, day), view.cell_look(row, day));
        return image;
    }

    PlacementGrid grid;
    PlacementGridView view;
};

TEST_F(PlacementGridViewTest, CopiedCellsGiveThePictureOfEachCellDrawn) {
    EXPECT_TRUE(painted() == each_cell_drawn());
    EXPECT_EQ(view.cells_painted(), 8 * 61);

    // Cells change kind, count and text; the totals follow.
    grid.at(1, 3).kind = GridCell::Kind::chosen;
    grid.at(2, 3).kind = GridCell::Kind::own;
    grid.at(2, 3).text = "another spot";
    grid.at(4, 5) = GridCell{GridCell::Kind::count, 38, {}};
    for (auto [row, day] : {std::pair{1, 3}, {2, 3}, {4, 5}}) view.cell_changed(row, day);
    EXPECT_TRUE(painted() == each_cell_drawn());
    EXPECT_EQ(view.cell_text(2, 3).toStdString(), "another spot");

    // A part of the view: the cells in it as the whole picture has them.
    const QRect part(100, 30, 300, 80);
    EXPECT_TRUE(painted(part).copy(part) == each_cell_drawn().copy(part));

    QFont bigger = view.font();
    bigger.setPointSize(bigger.pointSize() + 3);
    bigger.setBold(true);
    view.setFont(bigger);
    EXPECT_TRUE(painted() == each_cell_drawn());
}

}  // namespace
}  // namespace vorna

#pragma pop_macro("slots")
