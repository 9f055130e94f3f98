// The right-click menu window on screen (offscreen): rows per list type, a click posting the choice,
// the right button, closing and showing again without rebuilding, and a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "platform/forms/command_button.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/hub/recording_sink.h"
#include "platform/text/language_texts.h"
#include "remote/playlists/context_menu_window.h"
#include "remote/playlists/playlist_view.h"
#include "support/test_support.h"

using namespace vorna;

namespace {

// Clicks a real ContextMenuWindow and checks its captions, height, visibility and posted messages.
// SetUp fills the texts and installs the recording sink before it builds the menu on a shown
// parent widget. Each test first shows the menu for a list type, then reaches the form and its
// rows through frmmenudestro(). Members are destroyed in reverse order, so the menu goes while its
// texts and parent still exist.
class ContextMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // Text n reads "Tn", so an expected caption such as "T1168" names the text number the row
        // must use.
        for (int n = 0; n <= 2000; ++n) texts.set(n, "T" + std::to_string(n));
        sink.install();
        main.resize(600, 400);
        main.show();
        menu = std::make_unique<ContextMenuWindow>(texts, &main);
    }

    QLabel* caption(int row) { return menu->frmmenudestro()->control<QLabel>("lbmenudestro", row); }
    void press(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, button, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
        QApplication::processEvents();
        QApplication::processEvents();
    }

    LanguageTexts texts;
    RecordingSink sink;
    QWidget main;
    std::unique_ptr<ContextMenuWindow> menu;
};

TEST_F(ContextMenu, EachListTypeShowsItsRowsAndTheUrlMenuOnlyThree) {
    menu->show_context_menu_window_at(22, QPoint(100, 100));
    Form* f = menu->frmmenudestro();
    EXPECT_EQ(f->height(), 238);
    EXPECT_EQ(caption(1)->text(), "T240");
    EXPECT_EQ(caption(6)->text(), "T1168");
    menu->show_context_menu_window_at(23, QPoint(100, 100));
    EXPECT_EQ(menu->frmmenudestro(), f);
    // Both heights fit 34 pixels a row: 238 is 7 rows, 102 is 3.
    EXPECT_EQ(f->height(), 102);
    EXPECT_EQ(caption(0)->text(), "T23");
    EXPECT_EQ(caption(2)->text(), "T64");
    EXPECT_EQ(caption(3)->text(), "T148");  // type 22's row, outside the client area
    EXPECT_GE(caption(3)->geometry().top(), f->height());
    menu->show_context_menu_window_at(20, QPoint(100, 100));
    EXPECT_EQ(caption(5)->text(), "T286");
    EXPECT_EQ(tag(f), "20");
}

TEST_F(ContextMenu, AClickOnARowHidesTheWindowAndPostsTheChoice) {
    menu->show_context_menu_window_at(23, QPoint(100, 100));
    // The right button goes first: it must neither hide the window nor post, so the single message
    // counted later belongs to the left click.
    press(menu->frmmenudestro()->control<QLabel>("lbmenudestrosotto", 1), Qt::RightButton);
    EXPECT_TRUE(menu->frmmenudestro()->isVisible());
    EXPECT_EQ(sink.size(), 0u);
    press(caption(1));
    EXPECT_FALSE(menu->frmmenudestro()->isVisible());
    const auto m = sink.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].number, WM_APP_LIST_COMMAND);
    // wparam carries the list type and lparam the zero-based row.
    EXPECT_EQ(m[0].wparam, 23);
    EXPECT_EQ(m[0].lparam, 1);
}

TEST_F(ContextMenu, TheCloseBoxHidesAndTheNextRightClickShowsTheSameWindow) {
    menu->show_context_menu_window_at(21, QPoint(50, 60));
    Form* f = menu->frmmenudestro();
    // The test keeps using f after this, which works only because closing hides the form instead
    // of destroying it.
    f->close();
    QApplication::processEvents();
    EXPECT_FALSE(f->isVisible());
    menu->show_context_menu_window_at(21, QPoint(70, 80));
    EXPECT_EQ(menu->frmmenudestro(), f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(grab_to_png(f, vorna::test::output_dir() + "frmmenudestro.png"));
}

}  // namespace
