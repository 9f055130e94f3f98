// Windows kept on the screen they open on.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/screen_fit.h"
#include "support/qt_test_support.h"

using namespace vorna;

TEST(ScreenFitTest, AWindowIsMovedAndWhereNeededShrunkIntoTheFreeArea) {
    const QRect area(0, 0, 1366, 768);
    const QMargins frame(4, 30, 4, 4);
    struct Case {
        QRect inside, fitted;
        QSize minimum;
    };
    const std::vector<Case> cases = {
        {{100, 100, 600, 400}, {100, 100, 600, 400}, {}},      // fits: stays
        {{1000, 500, 600, 400}, {762, 364, 600, 400}, {}},     // too far right and down: moved back
        {{-50, -20, 600, 400}, {4, 30, 600, 400}, {}},         // above and left of the screen
        {{171, 28, 1260, 760}, {102, 30, 1260, 734}, {}},      // too high: shrunk, then moved
        {{0, 0, 2000, 1000}, {4, 30, 1358, 734}, {}},          // larger than the screen both ways
        {{0, 0, 2000, 1000}, {4, 30, 1358, 734}, {3000, 50}},  // a minimum wider than the screen gives way
        {{10, 40, 300, 200}, {10, 40, 400, 200}, {400, 0}},    // never below the minimum
    };
    for (const Case& c : cases)
        EXPECT_EQ(fit_into(c.inside, frame, area, c.minimum), c.fitted) << c.inside.x() << "," << c.inside.y();
}

TEST(ScreenFitTest, AWindowShownOrMovedOffTheScreenComesBackOntoIt) {
    install_screen_fit();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QMargins frame = kAssumedFrame;
    Form window("wide");
    window.setGeometry(area.right() - 100, area.bottom() - 50, area.width() + 300, area.height() + 200);
    window.show();
    test::pump();
    EXPECT_TRUE(area.contains(window.geometry().marginsAdded(frame))) << "shown";
    window.move(area.right() + 500, 10);
    test::pump();
    EXPECT_TRUE(area.contains(window.geometry().marginsAdded(frame))) << "moved by the program";
}
