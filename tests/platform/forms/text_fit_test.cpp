// Texts that do not fit their controls: drawn elided, whole in the tooltip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/text_fit.h"
#include "support/qt_test_support.h"

using namespace vorna;

namespace {

// Checks that text too wide for its control is drawn with an ellipsis and can be read whole in the
// tooltip. The fixture installs the text fitting and then makes a fresh parent window, which owns
// the controls a test creates. Drawing is checked by comparing a control with a reference that
// needs no shortening, and tooltips by sending the help event directly, without waiting for a
// mouse to rest. Geometry is set before the window is shown, and checks wait until it is exposed.
const QString kLong = QStringLiteral("Resolve random songs");

// What the tooltip shows when the mouse rests at pos of the widget ("" for none).
QString tooltip_at(QWidget* w, QPoint pos) {
    // The tooltip of the case before goes first (it fades after a moment).
    QToolTip::hideText();
    // Without this wait a tooltip still fading from the previous call would be taken for the
    // answer to this one.
    test::pump_until([] { return !QToolTip::isVisible(); });
    QHelpEvent e(QEvent::ToolTip, pos, w->mapToGlobal(pos));
    // sendEvent returns after the event was handled, so the tooltip's state can be read at once.
    QApplication::sendEvent(w, &e);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

QImage picture_of(QWidget* w) { return w->grab().toImage(); }

class TextFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the window and its controls exist, so they are created with text
        // fitting already active.
        install_text_fit();
        window_ = std::make_unique<QWidget>();
        window_->resize(400, 300);
    }
    std::unique_ptr<QWidget> window_;
};

}  // namespace

TEST_F(TextFitTest, ATextWiderThanItsLabelIsDrawnElidedNeverCutInAWord) {
    auto* label = new QLabel(kLong, window_.get());
    label->setGeometry(10, 10, 70, 20);
    const QString elided = label->fontMetrics().elidedText(kLong, Qt::ElideRight, 70);
    // Makes sure the case is a real one: if the font were so narrow that the text fitted into 70
    // pixels, the image comparison would prove nothing.
    ASSERT_NE(elided, kLong);
    ASSERT_TRUE(elided.endsWith(QChar(0x2026)));
    // This label gets the shortened text as its own, so it fits and is drawn plainly. Same size
    // and font, so the two images must match to the pixel.
    auto* reference = new QLabel(elided, window_.get());
    reference->setGeometry(10, 40, 70, 20);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    EXPECT_EQ(picture_of(label), picture_of(reference));

    // A text that fits is drawn as it is.
    auto* fits = new QLabel(QStringLiteral("Find"), window_.get());
    fits->setGeometry(10, 70, 70, 20);
    auto* plain = new QLabel(QStringLiteral("Find"), window_.get());
    plain->setGeometry(10, 100, 70, 20);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    fits->show();
    plain->show();
    EXPECT_EQ(picture_of(fits), picture_of(plain));
    EXPECT_TRUE(shown_texts(fits).front().fits());
    EXPECT_FALSE(shown_texts(label).front().fits());
    EXPECT_EQ(shown_texts(label).front().need_width, label->fontMetrics().horizontalAdvance(kLong));
    EXPECT_EQ(shown_texts(label).front().room_width, 70);
}

TEST_F(TextFitTest, AnElidedTextShowsWholeInItsTooltipAndOneThatFitsShowsNone) {
    struct Case {
        const char* what;
        std::function<QWidget*(QWidget*)> make;
        QPoint at;
    };
    // The points lie over the text of the control; for the check box that is 40, to the right of
    // its indicator.
    const std::vector<Case> cases = {
        {"label", [](QWidget* p) { auto* l = new QLabel(kLong, p); l->setGeometry(0, 0, 70, 20); return l; }, {30, 10}},
        {"button", [](QWidget* p) { auto* b = new QPushButton(kLong, p); b->setGeometry(0, 30, 70, 24); return b; }, {30, 12}},
        {"check box", [](QWidget* p) { auto* c = new QCheckBox(kLong, p); c->setGeometry(0, 60, 70, 20); return c; }, {40, 10}},
        {"tab", [](QWidget* p) {
             auto* t = new QTabBar(p);
             t->addTab(kLong);
             t->setGeometry(0, 90, 80, 26);
             t->setExpanding(false);
             keep_size_elide_text(t);
             return t;
         }, {20, 13}},
    };
    for (const Case& c : cases) {
        QWidget* w = c.make(window_.get());
        w->show();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        test::pump();
        EXPECT_EQ(tooltip_at(w, c.at), kLong) << c.what;
        EXPECT_EQ(whole_text_at(w, c.at), kLong) << c.what;
    }
    auto* short_label = new QLabel(QStringLiteral("Find"), window_.get());
    short_label->setGeometry(0, 200, 70, 20);
    short_label->show();
    // A text that fits must not raise a tooltip, or it would only repeat what can be read already.
    EXPECT_EQ(tooltip_at(short_label, {10, 10}), QString());
    // A tooltip of the control's own wins.
    auto* own = new QLabel(kLong, window_.get());
    own->setGeometry(0, 230, 70, 20);
    own->setToolTip(QStringLiteral("own"));
    own->show();
    EXPECT_EQ(tooltip_at(own, {10, 10}), QStringLiteral("own"));
}

TEST_F(TextFitTest, AColumnHeaderTooNarrowForItsCaptionShowsItWholeInTheTooltip) {
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Duration"), QStringLiteral("Remove")});
    auto* view = new QTreeView(window_.get());
    view->setModel(&model);
    view->setGeometry(0, 0, 300, 200);
    keep_size_elide_text(view->header());
    // Without this the header could refuse the 30 pixels set next and keep the section at its
    // minimum width.
    view->header()->setMinimumSectionSize(0);
    view->setColumnWidth(0, 30);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    test::pump();
    // With the first section 30 pixels wide, x = 10 lies over "Duration" and x = 60 over "Remove".
    // The event goes to the viewport, the widget under the mouse in a scroll area.
    EXPECT_EQ(tooltip_at(view->header()->viewport(), {10, 5}), QStringLiteral("Duration"));
    EXPECT_EQ(tooltip_at(view->header()->viewport(), {60, 5}), QString()) << "Remove fits";
}
