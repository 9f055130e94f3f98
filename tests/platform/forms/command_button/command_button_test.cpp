// The four-part command button: placement and enabling of its parts together, clicks on any part,
// the press effect, its look and toggle colours, pictures.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <vector>

#include "platform/core/log.h"
#include "platform/forms/text_fit.h"
#include "platform/forms/command_button.h"
#include "platform/forms/form.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

using namespace vorna;
using Part = CommandButton::Part;

namespace {

using test::pump;
using test::pump_until;

class CommandButtonTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        window_ = std::make_unique<Form>("frmricercaremota");
        window_->resize(600, 300);
    }
    void TearDown() override {
        window_.reset();
        AppFolderFixture::TearDown();
    }
    // Where a part really is in the window.
    QRect on_window(QWidget* w) const { return QRect(w->mapTo(window_.get(), QPoint(0, 0)), w->size()); }
    std::string log() const { return test::read_text(debug_log_path()); }

    std::unique_ptr<Form> window_;
};

}  // namespace

TEST_F(CommandButtonTest, PlacementMovesTheFourPartsTogether) {
    auto* b = new CommandButton(371, window_.get());
    place_command_button(b, 10, 20, 80);
    EXPECT_EQ(b->part_geometry(Part::face), QRect(10, 20, 80, 42));
    EXPECT_EQ(b->part_geometry(Part::icon), QRect(34, 22, 32, 32));  // centred on the face, 2 below its top
    EXPECT_EQ(tag(b->icon()), "22");                                 // its resting top
    EXPECT_EQ(b->part_geometry(Part::caption), QRect(10, 62, 80, 18));  // under the face
    EXPECT_EQ(b->part_geometry(Part::shadow), QRect(8, 18, 84, 64));    // framing the face
    for (Part p : {Part::shadow, Part::face, Part::icon, Part::caption}) {
        QWidget* w = p == Part::shadow ? static_cast<QWidget*>(b->shadow())
                     : p == Part::face ? static_cast<QWidget*>(b->face())
                     : p == Part::icon ? static_cast<QWidget*>(b->icon())
                                       : static_cast<QWidget*>(b->caption());
        EXPECT_EQ(on_window(w), b->part_geometry(p)) << static_cast<int>(p);
    }
    EXPECT_EQ(find_control<QWidget>(window_.get(), "cmdmain", 371), b->icon());
    EXPECT_EQ(find_control<QWidget>(window_.get(), "lbcmdsotto", 371), b->face());

    // By number, only the left: face, caption and shadow follow, the icon stays centred.
    EXPECT_TRUE(place_command_button(window_.get(), 371, 100, 0, 0));
    EXPECT_EQ(b->part_geometry(Part::face), QRect(100, 20, 80, 42));
    EXPECT_EQ(on_window(b->icon()), QRect(124, 22, 32, 32));
    EXPECT_EQ(b->part_geometry(Part::caption).topLeft(), QPoint(100, 62));
    EXPECT_EQ(b->part_geometry(Part::shadow).topLeft(), QPoint(98, 18));
    EXPECT_FALSE(place_command_button(window_.get(), 999, 100, 0, 0));

    // A width alone sizes face and caption but does not centre the icon again; the next left does.
    place_command_button(b, 0, 0, 71);
    EXPECT_EQ(b->part_geometry(Part::icon).left(), 124);
    place_command_button(b, 10, 0, 0);
    EXPECT_EQ(b->part_geometry(Part::icon).left(), 30);  // 10 + 19.5 rounded to even
    EXPECT_EQ(b->part_geometry(Part::shadow).width(), 75);
}

TEST_F(CommandButtonTest, ZeroValuesOnlyReframeTheShadow) {
    auto* b = new CommandButton(59, window_.get());
    place_command_button(b, 40, 50, 90);
    const QRect face = b->part_geometry(Part::face), icon = b->part_geometry(Part::icon),
                caption = b->part_geometry(Part::caption);
    b->set_part_geometry(Part::shadow, QRect(0, 0, 10, 30));
    place_command_button(b, 0, 0, 0);
    EXPECT_EQ(b->part_geometry(Part::face), face);
    EXPECT_EQ(b->part_geometry(Part::icon), icon);
    EXPECT_EQ(b->part_geometry(Part::caption), caption);
    EXPECT_EQ(b->part_geometry(Part::shadow), QRect(38, 48, 94, 30));  // its height stays
}

TEST_F(CommandButtonTest, AButtonWithoutShadowIsPlacedAndEnabled) {
    auto* b = new CommandButton(161, window_.get(), false);
    auto* c = new CommandButton(160, window_.get());
    c->remove_shadow();
    for (CommandButton* x : {b, c}) {
        place_command_button(x, 5, 6, 60);
        enable_command_button(x, 0);
        EXPECT_EQ(x->part_geometry(Part::shadow), QRect());
        EXPECT_EQ(x->geometry(), QRect(5, 6, 60, 42 + 18));  // the composite covers just its parts
        EXPECT_FALSE(x->face()->isEnabled());
        EXPECT_FALSE(x->icon()->isEnabled());
        EXPECT_FALSE(x->caption()->isEnabled());
    }
    EXPECT_EQ(find_control<QWidget>(window_.get(), "lbsfondonero", 161), nullptr);

    auto* d = new CommandButton(162, window_.get());
    EXPECT_TRUE(enable_command_button(window_.get(), 162, 0));
    EXPECT_FALSE(d->shadow()->isEnabled());
    enable_command_button(d, 7);  // any non-zero value enables
    for (QWidget* w : {static_cast<QWidget*>(d->shadow()), static_cast<QWidget*>(d->face()),
                       static_cast<QWidget*>(d->icon()), static_cast<QWidget*>(d->caption())})
        EXPECT_TRUE(w->isEnabled());
}

TEST_F(CommandButtonTest, LeftClicksOnFaceOrCaptionActAsOnTheIcon) {
    auto* b = new CommandButton(290, window_.get());
    place_command_button(b, 10, 10, 80);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    std::vector<int> downs, ups;
    QObject::connect(b, &CommandButton::mouse_down,
                     [&](int button, int, int, int) { downs.push_back(button); });
    QObject::connect(b, &CommandButton::mouse_up, [&](int button, int, int, int) { ups.push_back(button); });

    for (QWidget* part : {static_cast<QWidget*>(b->caption()), static_cast<QWidget*>(b->face())}) {
        downs.clear();
        ups.clear();
        QTest::mousePress(part, Qt::LeftButton);
        ASSERT_TRUE(pump_until([&] { return !downs.empty(); }));
        QTest::mouseRelease(part, Qt::LeftButton);
        ASSERT_TRUE(pump_until([&] { return !ups.empty(); }));
        EXPECT_EQ(downs, std::vector<int>{1});
        EXPECT_EQ(ups, std::vector<int>{1});
    }

    // The right button on the caption or face does not reach the icon; on the icon it is reported as 2.
    downs.clear();
    QTest::mouseClick(b->caption(), Qt::RightButton);
    QTest::mouseClick(b->face(), Qt::RightButton);
    pump();
    EXPECT_TRUE(downs.empty());
    QTest::mouseClick(b->icon(), Qt::RightButton);
    EXPECT_EQ(downs, std::vector<int>{2});

    // A disabled button takes no click on any part.
    downs.clear();
    enable_command_button(b, 0);
    QTest::mouseClick(b->caption(), Qt::LeftButton);
    QTest::mouseClick(b->icon(), Qt::LeftButton);
    pump();
    EXPECT_TRUE(downs.empty());
}

TEST_F(CommandButtonTest, PressEffectReturnsToTheRestingTop) {
    auto* b = new CommandButton(150, window_.get());
    place_command_button(b, 10, 30, 80);
    const std::intptr_t icon = window_handle(b->icon());
    effettoclick(true, icon);
    EXPECT_EQ(on_window(b->icon()).top(), 34);
    effettoclick(true, icon);  // pressed twice: still 2 below the resting top
    EXPECT_EQ(on_window(b->icon()).top(), 34);
    effettoclick(false, icon);
    EXPECT_EQ(on_window(b->icon()).top(), 32);

    // A control without a resting top moves by 2 and back.
    auto* other = new Label(window_.get());
    other->setGeometry(5, 50, 20, 20);
    effettoclick(true, window_handle(other));
    EXPECT_EQ(other->y(), 52);
    effettoclick(false, window_handle(other));
    EXPECT_EQ(other->y(), 50);
    effettoclick(true, 12345);  // no such control: nothing happens
}

TEST_F(CommandButtonTest, LookAndToggleColours) {
    auto* b = new CommandButton(140, window_.get());
    place_command_button(b, 10, 30, 80);
    b->set_icon_top(40);
    style_command_button(b);
    EXPECT_EQ(back_colour(b->shadow()), colour_black);
    EXPECT_EQ(back_colour(b->face()), rgb(60, 50, 60));
    EXPECT_EQ(back_colour(b->icon()), rgb(60, 50, 60));
    EXPECT_EQ(tag(b->icon()), "40");  // the present top becomes the resting top
    EXPECT_EQ(text_colour(b->caption()), colour_white);
    EXPECT_TRUE(b->caption()->alignment() & Qt::AlignHCenter);

    b->set_toggled(true);
    show_toggle_state(b);
    for (QWidget* w : {static_cast<QWidget*>(b->face()), static_cast<QWidget*>(b->icon()),
                       static_cast<QWidget*>(b->caption())})
        EXPECT_EQ(back_colour(w), rgb(255, 0, 0));
    EXPECT_EQ(tag(b->caption()), "1");
    b->set_toggled(false);
    show_toggle_state(b);
    EXPECT_EQ(back_colour(b->face()), rgb(60, 50, 60));
}

TEST_F(CommandButtonTest, PicturesGoToButtonsAndLabels) {
    auto* b = new CommandButton(165, window_.get());
    b->set_caption_text("Insert");
    EXPECT_EQ(b->caption_text(), QString("Insert"));
    EXPECT_TRUE(settapicture(":zoom_in", 32, window_handle(b->icon())));
    EXPECT_FALSE(b->icon()->icon().isNull());
    EXPECT_TRUE(settapicture(":zoom_in", 16, window_handle(b->face())));
    EXPECT_FALSE(b->face()->pixmap().isNull());
    EXPECT_FALSE(settapicture(":zoom_in", 32, 4242));
    EXPECT_NE(log().find("Error at settapicture :zoom_in"), std::string::npos);
}

// Space, Enter and Return on the focused icon and the accessible press action act as the left button
// going down and up, once each; a mouse click stays one press.
TEST_F(CommandButtonTest, TheKeyboardAndTheAccessiblePressActionPressTheButton) {
    auto* first = new CommandButton(50, window_.get());
    auto* second = new CommandButton(51, window_.get());
    place_command_button(first, 10, 10, 70);
    place_command_button(second, 90, 10, 70);
    first->set_caption_text("Find");
    second->set_caption_text("Cancel");
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    std::vector<int> downs, ups;
    QObject::connect(second, &CommandButton::mouse_down, [&](int button, int, int, int) { downs.push_back(button); });
    QObject::connect(second, &CommandButton::mouse_up, [&](int button, int, int, int) { ups.push_back(button); });

    // Tab goes from one button to the next.
    first->icon()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pump_until([&] { return first->icon()->hasFocus(); }));
    QTest::keyClick(first->icon(), Qt::Key_Tab);
    ASSERT_TRUE(pump_until([&] { return second->icon()->hasFocus(); }));
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        downs.clear();
        ups.clear();
        QTest::keyPress(second->icon(), key);
        EXPECT_EQ(downs, std::vector<int>{1}) << "on the way down, key " << key;
        EXPECT_TRUE(ups.empty());
        QTest::keyRelease(second->icon(), key);
        EXPECT_EQ(ups, std::vector<int>{1});
    }

    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(second->icon());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), "Cancel");
    ASSERT_NE(button->actionInterface(), nullptr);
    ASSERT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    downs.clear();
    ups.clear();
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(pump_until([&] { return !ups.empty(); }));
    EXPECT_EQ(downs, std::vector<int>{1});
    EXPECT_EQ(ups, std::vector<int>{1});

    downs.clear();
    ups.clear();
    QTest::mouseClick(second->icon(), Qt::LeftButton);
    pump();
    EXPECT_EQ(downs, std::vector<int>{1}) << "a click is one press";
    EXPECT_EQ(ups, std::vector<int>{1});
}

// A caption wider than its face widens its button as far as its row has room; the buttons after it in
// its row keep their gaps. Where another control stands beside the row, the room stops before it and
// the caption that still lacks room is elided, whole in its tooltip.
TEST_F(CommandButtonTest, ACaptionWiderThanItsFaceWidensItsButtonAsFarAsItsRowHasRoom) {
    const QString long_caption = QStringLiteral("Resolve random songs");
    struct Case {
        const char* what;
        int box_left;  // a text box beside the row, 0 for none
    };
    for (const Case& c : {Case{"room in the bar", 0}, Case{"a box beside the row", 260}}) {
        SCOPED_TRACE(c.what);
        auto* bar = new QWidget(window_.get());
        bar->setGeometry(0, 0, 500, 300);
        auto* a = new CommandButton(60, bar, false);
        auto* b = new CommandButton(61, bar, false);
        auto* d = new CommandButton(62, bar, false);
        auto* below = new CommandButton(63, bar, false);
        place_command_button(a, 4, 4, 76);
        place_command_button(b, 84, 4, 76);
        place_command_button(d, 164, 4, 76);
        place_command_button(below, 84, 200, 76);
        if (c.box_left > 0) (new QLineEdit(bar))->setGeometry(c.box_left, 10, 100, 22);
        window_->show();
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        b->set_caption_text(long_caption);
        const int need = b->caption_width_needed();
        ASSERT_GT(need, 76);
        pump();
        EXPECT_EQ(a->part_geometry(Part::face), QRect(4, 4, 76, 42)) << "the buttons before it stay";
        const int width = c.box_left > 0 ? 76 + (c.box_left - 4 - 240) : need;
        EXPECT_EQ(b->part_geometry(Part::face), QRect(84, 4, width, 42));
        EXPECT_EQ(b->part_geometry(Part::caption), QRect(84, 46, width, 18));
        EXPECT_LE(std::abs(b->part_geometry(Part::icon).center().x() - b->part_geometry(Part::face).center().x()), 1)
            << "the icon stays centred on the face";
        EXPECT_EQ(d->part_geometry(Part::face), QRect(84 + width + 4, 4, 76, 42)) << "the gap of 4 stays";
        EXPECT_EQ(below->part_geometry(Part::face).left(), 84) << "another row";
        EXPECT_EQ(whole_text_at(b->caption(), b->caption()->rect().center()),
                  width < need ? long_caption : QString());
        delete bar;
    }
}
