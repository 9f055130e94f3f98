// List views: a full-size list shows the colours, pictures and check boxes it was given; sorting,
// selection and column widths.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include "platform/forms/controls.h"
#include "platform/forms/grab.h"
#include "platform/forms/image_list.h"
#include "platform/forms/keys.h"
#include "platform/forms/list_view.h"
#include "platform/forms/units.h"
#include "support/test_support.h"

using namespace vorna;

namespace {

// Checks a list view widget first on one large list and then on small ones. A fixture fills 20481
// rows from a function that derives a row's texts, picture, check mark and colours from its
// number, so a test can work out what any row must show without a stored table. The fixture's
// tests read that data back through the model, then as pixels of a screenshot, then after a sort
// with rows selected. The later tests build a few rows by hand for sort order, column widths, and
// mouse and key signals. Pixel and click tests must show the view and let events run before they
// ask for cell rectangles.
constexpr int big_rows = 20481;

// Row r of the big list: picture number r % 58 (0 = none, 57 one past the image list), every third
// row checked, rows with r % 5 == 0 painted red with yellow text, cell 2 of odd rows blue.
ListRow big_row(int r) {
    ListRow row;
    // Six texts for the fixture's six columns. The fifth is empty and belongs to the column of
    // width 0, yet it still counts as a column in row_text.
    row.texts = {QString::number(r),
                 QStringLiteral("Artist %1").arg(r % 97),
                 QStringLiteral("Title %1").arg(r),
                 QStringLiteral("03:%1").arg(r % 60, 2, 10, QLatin1Char('0')),
                 QString(),
                 QStringLiteral("x")};
    // Runs through 0 to 57 and starts again: row 57 gets 57, row 58 gets 0. With 56 pictures in
    // the list, both ends of the cycle ask for a picture that does not exist.
    row.icon = r % 58;
    // One more than the row number, so that a lookup mixing up tag and row fails: tag "1" is row
    // 0, and tag "0" belongs to no row.
    row.tag = std::to_string(r + 1);
    row.checked = r % 3 == 0;
    if (r % 5 == 0) {
        row.back = rgb(200, 0, 0);
        row.text = rgb(255, 255, 0);
    }
    if (r % 2 == 1) {
        // Index 2 needs three entries; 0 and 1 keep their default state. A row such as 10035 is
        // both odd and divisible by 5, so it carries row colours and a cell colour together.
        row.cells.resize(3);
        row.cells[2] = {rgb(0, 0, 170), colour_white};
    }
    return row;
}

QColor pixel(const QImage& img, QPoint p) { return img.pixelColor(p); }

}  // namespace

class BigList : public ::testing::Test {
protected:
    void SetUp() override {
        // The view gets the address of the list, so iml has to stay alive as long as the view uses
        // it.
        view.set_image_list(&iml);
        view.set_check_boxes(true);
        view.set_multi_select(true);
        // Widths are in twips. At 96 dots per inch 15 twips are one pixel, so 1800 is 120 pixels
        // and the sum of 7900 is about 527, which fits the 900 pixel window of the screenshot test
        // without scrolling sideways.
        view.set_columns({{"Nr", 1800},
                          {"Artist", 2400},
                          {"Title", 2400},
                          {"Time", 900, Qt::AlignRight},
                          {"", 0},
                          {"X", 400}});
        set_colours(&view, rgb(60, 50, 60), colour_white);
        std::vector<ListRow> rows;
        rows.reserve(big_rows);
        for (int r = 0; r < big_rows; ++r) rows.push_back(big_row(r));
        view.rows().append_rows(std::move(rows));
    }
    // Declared before view on purpose: members are destroyed in reverse order, so the view goes
    // before the image list it points to.
    ImageList iml = make_iml();
    ListView view;
};

TEST_F(BigList, ModelAnswersEveryRoleAsSet) {
    ListModel& m = view.rows();
    ASSERT_EQ(m.rowCount(), big_rows);
    struct Case {
        int row;
        bool picture;
        bool checked;
        // An invalid QVariant stands for no background of its own, which leaves the cell to the
        // list's colours.
        QVariant back2;  // background of column 2
    };
    const QColor red(200, 0, 0), blue(0, 0, 170);
    const Case cases[] = {
        {0, false, true, red},          // picture 0: none
        {1, true, false, blue},         // picture 1
        {56, true, false, QVariant()},  // picture 56, the last one
        {57, false, true, blue},        // picture 57 lies past the list: no picture
        {10005, true, true, blue},      // 10005 % 58 = 29; painted row, but cell 2 is its own
        {20480, true, false, red},      // the last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const QModelIndex first = m.index(c.row, 0);
        const QIcon icon = m.data(first, Qt::DecorationRole).value<QIcon>();
        // Pictures are compared by cache key. icon(0) and icon(57) are null and a null QIcon has
        // key 0, so a row without a picture passes only if the model hands out an icon that is not
        // null.
        EXPECT_EQ(icon.cacheKey() == iml.icon(c.row % 58).cacheKey(), c.picture);
        EXPECT_EQ(m.data(first, Qt::CheckStateRole).toInt(), c.checked ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(m.data(m.index(c.row, 2), Qt::BackgroundRole), c.back2);
        EXPECT_EQ(m.data(first, ListModel::TagRole).toString(), QString::number(c.row + 1));
        EXPECT_EQ(m.data(m.index(c.row, 2), Qt::DisplayRole).toString(),
                  QStringLiteral("Title %1").arg(c.row));
    }
    // Row 20480 is divisible by 5, so column 1, which has no cell colours, answers with the row's
    // yellow text.
    EXPECT_EQ(m.data(m.index(20480, 1), Qt::ForegroundRole), QVariant(QColor(255, 255, 0)));
    // Masked because the answer may also carry a vertical alignment flag.
    EXPECT_EQ(m.data(m.index(3, 3), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);
    // The two semicolons in a row are the empty text of the zero-width column.
    EXPECT_EQ(m.row_text(7), QStringLiteral("7;Artist 7;Title 7;03:07;;x"));
    // A tag is looked up to a 0-based row, one less than the tag here; -1 means that no row has
    // it.
    EXPECT_EQ(m.find_tag("20481"), 20480);
    EXPECT_EQ(m.find_tag("0"), -1);
}

TEST_F(BigList, ScreenshotShowsCellColoursPicturesAndCheckBoxes) {
    view.set_grid_lines(true, rgb(0, 200, 0));
    view.resize(900, 420);
    view.show();
    const int top = 10030;  // a red row, with odd blue-cell rows and a row without picture below
    // Scrolling comes after show, and the events are processed before the grab, so the rectangles
    // and the picture describe the same layout.
    view.scrollTo(view.rows().index(top, 0), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    const std::string path = test::output_dir() + "list_view_20481.png";
    ASSERT_TRUE(grab_to_png(view.viewport(), path));
    // The file is read back, so what is checked is the PNG as written. RGB32 makes each pixel
    // opaque, which matters because comparing QColor values includes alpha.
    const QImage img = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(img.isNull());

    auto rect = [&](int r, int c) { return view.visualRect(view.rows().index(r, c)); };
    // Row 10035 is the lowest one sampled. If it were cut off, later pixel reads would fall
    // outside the image.
    ASSERT_TRUE(view.viewport()->rect().contains(rect(top + 5, 2)));
    // Rows are as high as the pictures, pictured or not.
    EXPECT_GE(rect(top + 4, 0).height(), 32);
    // Column 1 (no own cell colour): row 10030 red, row 10032 the list's dark background.
    EXPECT_EQ(pixel(img, rect(top, 1).center() + QPoint(60, 0)), QColor(200, 0, 0));
    // The offset of 60 pixels from the centre keeps clear of the text: in a column 160 pixels wide
    // it samples at about 140, to the right of a short left-aligned "Artist 39".
    EXPECT_EQ(pixel(img, rect(top + 2, 1).center() + QPoint(60, 0)), QColor(60, 50, 60));
    // Cell 2 of odd rows is blue, also inside a painted row (10035).
    EXPECT_EQ(pixel(img, rect(top + 1, 2).topRight() + QPoint(-8, 6)), QColor(0, 0, 170));
    EXPECT_EQ(pixel(img, rect(top + 5, 2).topRight() + QPoint(-8, 6)), QColor(0, 0, 170));
    // Grid: the right edge of a cell in the grid colour (rows are under 48 pixels: 1 pixel).
    const QRect g = rect(top + 2, 1);
    // QRect::right() is left + width - 1, so this is the last pixel inside the cell; the next
    // check, one pixel further in, shows that the line is one pixel wide.
    EXPECT_EQ(pixel(img, QPoint(g.right(), g.center().y())), QColor(0, 200, 0));
    EXPECT_NE(pixel(img, QPoint(g.right() - 1, g.center().y())), QColor(0, 200, 0));

    // The picture place of row 10034 (picture 0) shows only the background; row 10035 shows picture 1.
    auto distinct_pixels = [&](const QRect& r, QColor back) {
        // Counts the pixels that differ from back; a true comparison adds 1. The bounds are
        // inclusive because right() and bottom() are themselves inside the rectangle.
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += pixel(img, QPoint(x, y)) != back;
        return n;
    };
    auto picture_place = [&](int r) {
        const QRect c = rect(r, 0);
        // 22 pixels skip the check box at the left, 34 take in a picture 32 wide, and 3 rows are
        // left out at top and bottom to stay off the row's edges.
        return QRect(c.left() + 22, c.top() + 3, 34, c.height() - 6);
    };
    ASSERT_EQ((top + 4) % 58, 0);
    EXPECT_EQ(distinct_pixels(picture_place(top + 4), QColor(60, 50, 60)), 0);
    // A loose threshold: with rows at least 32 high the area holds 34 * 26 = 884 pixels or more,
    // and 100 of them are enough to prove that something was drawn.
    EXPECT_GT(distinct_pixels(picture_place(top + 5), QColor(200, 0, 0)), 100);
    // A checked box (10032) and a clear one (10031) look different.
    auto box = [&](int r) { return img.copy(QRect(rect(r, 0).left() + 2, rect(r, 0).top() + 8, 16, 16)); };
    ASSERT_TRUE(view.rows().checked(top + 2));
    ASSERT_FALSE(view.rows().checked(top + 1));
    // Neither 10031 nor 10032 is divisible by 5, so both have the same background and a difference
    // can only come from the box.
    EXPECT_NE(box(top + 2), box(top + 1));
}

TEST_F(BigList, FillSortSelectStayConsistent) {
    view.select_only(5);
    // Adds to the selection without moving the current row, which stays on the one chosen by
    // select_only; the last check of the test relies on that.
    view.set_selected(20000, true);
    view.sort_by(2, false);  // "Title 9999" > "Title 20000" > ... as text
    const ListModel& m = view.rows();
    EXPECT_EQ(m.text(0, 2), QStringLiteral("Title 9999"));
    // The selected rows moved with their texts.
    std::vector<QString> selected;
    for (int r : view.selected_rows()) selected.push_back(m.text(r, 2));
    // Sorted so that the check does not depend on the order of selected_rows(). As text, "Title
    // 20000" comes before "Title 5".
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<QString>{"Title 20000", "Title 5"}));
    EXPECT_EQ(m.text(view.current_row(), 2), QStringLiteral("Title 5"));
}

TEST(ListViewSort, CaseInsensitiveStableBothWays) {
    ListView view;
    view.set_columns({{"Name", 1440}, {"Key", 1440}});
    const std::vector<std::pair<QString, std::string>> rows = {{"beta", "1"}, {"Alpha", "2"}, {"alpha", "3"},
                                                               {"", "4"},     {"Gamma", "5"}, {"BETA", "6"}};
    for (const auto& [t, tag] : rows) view.rows().add_row({{t, QString()}, 0, tag});
    struct Case {
        int column;
        bool ascending;
        std::vector<std::string> tags;
    };
    // The cases run one after another on the same view. Descending reverses the groups but not the
    // rows within them: 1 stays before 6 and 2 before 3, where a plain reversal would give 5, 6,
    // 1, 3, 2, 4. The last case finds equal keys throughout and must leave the order of the second
    // case.
    const Case cases[] = {
        {0, true, {"4", "2", "3", "1", "6", "5"}},
        {0, false, {"5", "1", "6", "2", "3", "4"}},
        {1, true, {"5", "1", "6", "2", "3", "4"}},  // all equal: order kept
    };
    for (const Case& c : cases) {
        view.sort_by(c.column, c.ascending);
        std::vector<std::string> got;
        for (int r = 0; r < view.rows().row_count(); ++r) got.push_back(view.rows().tag(r));
        EXPECT_EQ(got, c.tags) << c.column << " " << c.ascending;
    }
}

TEST(ListViewColumns, WidthsInTwipsAndHiddenColumns) {
    ListView view;
    const double dpi = view.logicalDpiX();
    view.set_columns({{"A", 1440}, {"", 0}, {"B", 2520}, {"", 1}});
    EXPECT_EQ(view.column_width_px(0), twips_to_pixels(1440, dpi));
    EXPECT_EQ(view.column_width_px(1), 0);
    EXPECT_EQ(view.column_width_px(2), twips_to_pixels(2520, dpi));
    // Column 1 has no width, so column 2 starts where column 0 ends.
    EXPECT_EQ(view.column_left_px(2), view.column_width_px(0));
    // Widths are kept in whole pixels, so the expected value takes the same way through pixels
    // instead of being 2520 itself.
    EXPECT_EQ(view.column_width_twips(2), pixels_to_twips(twips_to_pixels(2520, dpi), dpi));
    // A column that was hidden by width 0 gets a real width again.
    view.set_column_width_twips(1, 6330);
    EXPECT_EQ(view.column_width_px(1), twips_to_pixels(6330, dpi));
    // At 96 dots per inch 15 twips are one pixel.
    EXPECT_EQ(twips_to_pixels(1440, 96), 96);
    EXPECT_EQ(twips_to_pixels(1950, 96), 130);
    EXPECT_EQ(pixels_to_twips(34, 96), 510);
    // At 120 dots per inch a pixel is 1440 / 120 = 12 twips, and 2520 / 12 = 210.
    EXPECT_EQ(twips_to_pixels(2520, 120), 210);
}

TEST(ListViewEvents, ClicksReportRowsColumnsAndChecks) {
    ListView view;
    view.set_check_boxes(true);
    view.set_columns({{"Name", 2000}, {"Value", 2000}});
    for (int i = 0; i < 5; ++i)
        view.rows().add_row({{QStringLiteral("row %1").arg(i), "v"}, 0, std::to_string(i)});
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    std::vector<int> items, columns;
    std::vector<std::pair<int, bool>> checks;
    int clicks = 0, doubles = 0;
    QObject::connect(&view, &ListView::item_click, [&](int r) { items.push_back(r); });
    QObject::connect(&view, &ListView::column_click, [&](int c) { columns.push_back(c); });
    QObject::connect(&view, &ListView::click, [&] { ++clicks; });
    QObject::connect(&view, &ListView::double_click, [&] { ++doubles; });
    QObject::connect(&view, &ListView::item_check, [&](int r, bool on) { checks.push_back({r, on}); });

    // Column 1 is used because the check box sits in column 0, where a click could toggle it.
    const QRect r3 = view.visualRect(view.rows().index(3, 1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, r3.center());
    EXPECT_EQ(items, std::vector<int>{3});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(view.selected_row(), 3);
    EXPECT_EQ(view.row_at(r3.center().x(), r3.center().y()), 3);
    EXPECT_EQ(view.row_at(5, 290), -1);  // below the last row
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, r3.center());
    EXPECT_EQ(doubles, 1);

    const QHeaderView* h = view.header();
    // The header takes its mouse events on its own viewport. Ten pixels past the section's start
    // keeps the click off the border, where it would begin a resize.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionPosition(1) + 10, h->height() / 2));
    EXPECT_EQ(columns, std::vector<int>{2});  // the second header, 1-based

    // A change through setData counts as the user's and raises item_check with the 0-based row,
    // while set_checked below changes the state silently.
    view.rows().setData(view.rows().index(1, 0), Qt::Checked, Qt::CheckStateRole);  // as the box's click does
    EXPECT_EQ(checks, (std::vector<std::pair<int, bool>>{{1, true}}));
    EXPECT_TRUE(view.rows().checked(1));
    view.rows().set_checked(2, true);  // the program's own change is no ItemCheck event
    EXPECT_EQ(checks.size(), 1u);
}

TEST(ListViewEvents, KeysArriveAsVirtualKeyNumbers) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int vk;
    };
    // Letters and digits map to their ASCII codes whatever the Shift state. The keypad flag moves
    // digits up, 7 to 0x67, but leaves Home at 0x24. A key without a counterpart gives 0.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0x41},         {Qt::Key_Z, Qt::ShiftModifier, 0x5A},
        {Qt::Key_0, Qt::NoModifier, 0x30},         {Qt::Key_7, Qt::KeypadModifier, 0x67},
        {Qt::Key_F1, Qt::NoModifier, 0x70},        {Qt::Key_F12, Qt::NoModifier, 0x7B},
        {Qt::Key_Space, Qt::NoModifier, 0x20},     {Qt::Key_Delete, Qt::NoModifier, 0x2E},
        {Qt::Key_Return, Qt::NoModifier, 0x0D},    {Qt::Key_Enter, Qt::KeypadModifier, 0x0D},
        {Qt::Key_Plus, Qt::KeypadModifier, 0x6B},  {Qt::Key_Home, Qt::KeypadModifier, 0x24},
        {Qt::Key_Backspace, Qt::NoModifier, 0x08}, {Qt::Key_Escape, Qt::NoModifier, 0x1B},
        {Qt::Key_Comma, Qt::NoModifier, 0xBC},     {Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(virtual_key_of(c.key, c.modifiers), c.vk) << std::hex << c.key;

    ListView view;
    view.set_columns({{"Name", 2000}});
    view.rows().add_row({{"one"}});
    std::vector<int> down, up, typed;
    QObject::connect(&view, &ListView::key_down, [&](int k, int) { down.push_back(k); });
    QObject::connect(&view, &ListView::key_up, [&](int k, int) { up.push_back(k); });
    QObject::connect(&view, &ListView::key_press, [&](int ch) { typed.push_back(ch); });
    QTest::keyClick(&view, Qt::Key_Delete);
    QTest::keyClick(&view, Qt::Key_A);
    EXPECT_EQ(down, (std::vector<int>{0x2E, 0x41}));
    EXPECT_EQ(up, (std::vector<int>{0x2E, 0x41}));
    // Delete produces no typed character. A reports the key number 0x41 on key_down but the
    // lower-case character here, as Shift is not held.
    EXPECT_EQ(typed, std::vector<int>{'a'});
}
