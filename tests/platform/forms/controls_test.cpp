// The forms runtime: control arrays, lookup by name, handles, posted clicks, check-box captions,
// the program's tag "1", timers, forms and colour arithmetic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

#include "platform/core/log.h"
#include "platform/forms/check_caption.h"
#include "platform/forms/colours.h"
#include "platform/forms/control_array.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/named_timer.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

using namespace vorna;

namespace {

using test::pump_until;

// Fixture for the tests that need the debug log: a handler that throws must leave its error there,
// and log() reads it back.
class FormsTest : public test::AppFolderFixture {
protected:
    // Reads the file at the moment of the call, so call it only after the step whose error is
    // looked for.
    std::string log() const { return test::read_text(debug_log_path()); }
};

}  // namespace

TEST_F(FormsTest, ControlArraysShareOneHandlerThatGetsTheIndex) {
    Form win("Win_1");
    ControlArray<QPushButton> cmdmain("cmdmain");
    ControlArray<Label> lbcmdmain("lbcmdmain");
    cmdmain.create(0, &win, "zero");
    cmdmain.create(5, &win, "five");
    std::vector<int> pressed, captions;
    // The index is recorded before the throw, so the failing press on 140 still counts in the list
    // of presses.
    cmdmain.bind(&QPushButton::clicked, "cmdmain_Click", [&](int index) {
        pressed.push_back(index);
        if (index == 140) throw std::runtime_error("no such command");
    });
    // Index and button are packed into one number: the right button, 2, on element 52 gives 52 *
    // 10 + 2 = 522.
    lbcmdmain.bind(&Label::mouse_down, "lbcmdmain_MouseDown",
                   [&](int index, int button, int, int, int) { captions.push_back(index * 10 + button); });
    cmdmain.create(140, &win, "late");  // made after the binding: bound too
    lbcmdmain.create(52, &win, "caption");
    win.resize(300, 200);
    win.show();

    // The second click on 5 comes after the failing 140 on purpose: it arrives only if the
    // exception was caught inside the binding and the handlers stayed connected.
    for (int i : {5, 0, 140, 5}) QTest::mouseClick(cmdmain(i), Qt::LeftButton);
    QTest::mouseClick(lbcmdmain(52), Qt::RightButton);
    EXPECT_EQ(pressed, (std::vector<int>{5, 0, 140, 5}));
    EXPECT_EQ(captions, std::vector<int>{522});
    // The line carries the name given to bind, number 5 for a standard exception, and the
    // exception's own text.
    EXPECT_NE(log().find("\tError on cmdmain_Click  - Err.Number = 5 - no such command - \r\n"),
              std::string::npos)
        << log();

    // Lookup by name and index; a missing or destroyed element does not exist.
    EXPECT_EQ(win.control<QPushButton>("cmdmain", 140), cmdmain(140));
    EXPECT_EQ(find_control<Label>(&win, "lbcmdmain", 52), lbcmdmain(52));
    EXPECT_EQ(win.control("cmdmain", 7), nullptr);
    EXPECT_EQ(win.control("cmdmain"), nullptr);  // no single control of that name
    EXPECT_EQ(cmdmain.indices(), (std::vector<int>{0, 5, 140}));
    EXPECT_EQ(cmdmain.index_of(cmdmain(5)), 5);
    // The widget is deleted directly, not through the array, which must notice it by itself: 0 no
    // longer exists and the lower bound moves up to 5.
    delete cmdmain(0);
    EXPECT_FALSE(cmdmain.exists(0));
    EXPECT_EQ(cmdmain.lower_bound(), 5);
    EXPECT_EQ(cmdmain.upper_bound(), 140);
    EXPECT_EQ(control_name(cmdmain(5)), "cmdmain");
    EXPECT_EQ(control_index(cmdmain(5)), 5);
}

TEST_F(FormsTest, HandlesNameLiveWidgetsOnly) {
    // Made without a parent, so the test owns the button and must delete it.
    auto* w = make_control<QPushButton>(nullptr, "cmdconnetto", "Connect");
    // The handle is taken while the widget lives, because after the delete only this number may
    // still be used, not the pointer.
    const std::intptr_t h = window_handle(w);
    EXPECT_EQ(widget_from_handle(h), w);
    delete w;
    EXPECT_EQ(widget_from_handle(h), nullptr);
    EXPECT_EQ(widget_from_handle(0), nullptr);
}

TEST_F(FormsTest, PostedClickRunsLaterFromTheQueueAndNotOnADisabledControl) {
    Form win("frm");
    auto* button = make_control<QPushButton>(&win, "cmdtermina", "Send");
    auto* label = make_control<Label>(&win, "lbcmdsotto", "face");
    button->setGeometry(0, 0, 80, 24);
    label->setGeometry(0, 30, 80, 24);
    win.show();
    int button_clicks = 0, label_clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++button_clicks; });
    QObject::connect(label, &Label::clicked, [&] { ++label_clicks; });
    post_click(button);
    post_click(label);
    EXPECT_EQ(button_clicks + label_clicks, 0);  // nothing yet: the clicks wait in the queue
    // Both counts must be exactly 1, so a click that ran twice before the check would make the
    // wait time out.
    ASSERT_TRUE(pump_until([&] { return button_clicks == 1 && label_clicks == 1; }, 5000));
    // Disabled before the click is posted; the count must then stay at 1 however often the queue
    // is run.
    button->setEnabled(false);
    post_click(button);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(button_clicks, 1);
}

TEST_F(FormsTest, CheckBoxCaptionClicksTheBoxAndShowsItsState) {
    Form win("configurazione");
    set_back_colour(&win, colour_black);
    const CheckWithCaption pair = make_check_box(&win, "chkflag", "Option", 3);
    pair.box->setGeometry(4, 4, 20, 20);
    pair.caption->setGeometry(28, 4, 120, 20);
    win.resize(160, 30);
    win.show();
    // The caption is found under the box's name with "lb" in front and with the same index, 3.
    EXPECT_EQ(find_control<Label>(&win, "lbchkflag", 3), pair.caption);
    int box_clicks = 0;
    QObject::connect(pair.box, &QCheckBox::clicked, [&] { ++box_clicks; });

    // One step of the sequence: what is done, then the state of the box and the caption colour
    // expected after it. Each step starts from the state the one before left, so their order
    // matters.
    struct Step {
        const char* action;
        bool checked;
        colorref caption;
    };
    // The caption is green, 0x00FF00, while the box is checked and grey, 0xAAAAAA, while it is
    // not, whether the change came from a click or from the program.
    const Step steps[] = {
        {"start", false, 0xAAAAAA},         {"click caption", true, 0x00FF00},
        {"click caption", false, 0xAAAAAA}, {"program sets", true, 0x00FF00},
        {"click box", false, 0xAAAAAA},     {"disabled caption click", false, 0xAAAAAA},
    };
    for (const Step& s : steps) {
        const std::string a = s.action;
        if (a == "click caption") QTest::mouseClick(pair.caption, Qt::LeftButton);
        if (a == "program sets") pair.box->setChecked(true);
        if (a == "click box") QTest::mouseClick(pair.box, Qt::LeftButton);
        if (a == "disabled caption click") {
            // The box stays disabled from here on, so this has to be the last step.
            pair.box->setEnabled(false);
            QTest::mouseClick(pair.caption, Qt::LeftButton);
        }
        EXPECT_EQ(pair.box->isChecked(), s.checked) << a;
        EXPECT_EQ(text_colour(pair.caption), s.caption) << a;
    }
    EXPECT_EQ(box_clicks, 3);  // two caption clicks and one on the box; the program's change is none
    // The last step left the box disabled and unchecked; it has to be checked again for the
    // picture to show a green caption.
    pair.box->setEnabled(true);
    pair.box->setChecked(true);
    const std::string path = test::output_dir() + "check_caption.png";
    ASSERT_TRUE(grab_to_png(&win, path));
    // The caption's text is drawn in green: some pixel of the label is pure green.
    const QImage img = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    // The loops cover just the caption's rectangle, x 28 to 147 and y 4 to 23, so green elsewhere
    // in the window cannot pass. One pure pixel is enough, since smoothed glyph edges blend with
    // the background.
    bool green = false;
    for (int y = 4; y < 24 && !green; ++y)
        for (int x = 28; x < 148 && !green; ++x) green = img.pixelColor(x, y) == QColor(0, 255, 0);
    EXPECT_TRUE(green);
}

TEST_F(FormsTest, ValuesSetByTheProgramAreNotTakenForTheOperators) {
    QLineEdit box;
    name_control(&box, "tbvornastudioporta");
    std::vector<std::string> operator_changes;
    int program_changes = 0;
    QObject::connect(&box, &QLineEdit::textChanged, [&](const QString& t) {
        // Asked inside the signal, while set_by_program is still running its function; the early
        // return keeps the program's text out of the operator's list.
        if (changed_by_program(&box)) {
            ++program_changes;
            return;
        }
        operator_changes.push_back(t.toStdString());
    });
    box.show();
    set_by_program(&box, [&] { box.setText("3000"); });
    set_by_program(&box, [&] { box.setText("3000"); });  // no change, no event: the tag must not stay
    EXPECT_EQ(tag(&box), "");
    // setText left the cursor at the end, so the typed 5 makes "30005". A mark left over from the
    // second call would have counted this key as the program's change.
    QTest::keyClick(&box, Qt::Key_5);
    EXPECT_EQ(program_changes, 1);
    EXPECT_EQ(operator_changes, std::vector<std::string>{"30005"});
}

TEST_F(FormsTest, TagsHoldBytes) {
    QObject o;
    // The length is given because the text holds a null byte: 14 bytes of path, the null, the x
    // and the literal's closing null make 17. The lone byte FC is not valid UTF-8, so a tag that
    // went through UTF-8 text would not come back equal.
    set_tag(&o, std::string("C:\\M\xFCsic\\a.mp3\0x", 17));
    EXPECT_EQ(tag(&o), std::string("C:\\M\xFCsic\\a.mp3\0x", 17));
    EXPECT_EQ(tag(nullptr), "");
}

TEST_F(FormsTest, NamedTimersFireOnlyWhenEnabledWithAnIntervalAndSurviveErrors) {
    // Declared before the timer, so that the timer is destroyed first; a parent that goes first
    // deletes its children, and this one is on the stack.
    QObject owner;
    NamedTimer tm("lampeggiatermina", 0, &owner);
    int ticks = 0;
    tm.set_handler([&] {
        // Counted before the throw, so the failing tick is number 1 and waiting for 3 proves two
        // more after it.
        if (++ticks == 1) throw std::runtime_error("first tick fails");
    });
    tm.set_enabled(true);  // interval 0: does not fire
    QTest::qWait(30);
    EXPECT_EQ(ticks, 0);
    tm.set_interval(5);
    ASSERT_TRUE(pump_until([&] { return ticks >= 3; }, 5000));  // goes on after the failing tick
    tm.set_enabled(false);
    const int at_stop = ticks;
    // 30 ms would hold about six intervals of 5 ms, enough for a timer still running to show
    // itself.
    QTest::qWait(30);
    EXPECT_EQ(ticks, at_stop);
    EXPECT_EQ(find_control<NamedTimer>(&owner, "lampeggiatermina"), &tm);
    EXPECT_NE(log().find("\tError on lampeggiatermina_Timer  - Err.Number = 5 - first tick fails - \r\n"),
              std::string::npos)
        << log();
}

TEST_F(FormsTest, FormsThatAreBuiltOnceOnlyHideAndTheCloseHandlerCanCancel) {
    Form allerta("allerta");
    allerta.set_hide_on_close(true);
    allerta.show();
    // close() reports false because the form refused to close, yet it is hidden afterwards; below,
    // a cancelled close also gives false but leaves the form visible.
    EXPECT_FALSE(allerta.close());
    EXPECT_FALSE(allerta.isVisible());

    Form win("Win_1");
    bool keep = true;
    int resized = 0;
    // keep is captured by reference, so changing it later alters the answer to the next close
    // without setting a new handler.
    win.set_close_handler([&](bool& cancel) { cancel = keep; });
    win.set_resize_handler([&] { ++resized; });
    win.show();
    win.resize(640, 480);
    QApplication::processEvents();
    // At least one, not exactly one: showing the form can bring a resize event of its own besides
    // the one to 640 by 480.
    EXPECT_GE(resized, 1);
    EXPECT_FALSE(win.close());
    EXPECT_TRUE(win.isVisible());
    keep = false;
    EXPECT_TRUE(win.close());
}

TEST(Colours, WindowsColourValuesAndTheirArithmetic) {
    // 60 is 0x3C and 50 is 0x32. Red and blue are equal here, so the byte order is checked only by
    // the next lines.
    EXPECT_EQ(rgb(60, 50, 60), 0x3C323Cu);
    EXPECT_EQ(to_qcolor(0x0000FF), QColor(255, 0, 0));  // red in the low byte
    EXPECT_EQ(to_colorref(QColor(0, 0, 255)), 0xFF0000u);
    EXPECT_EQ(to_qcolor(0xAB00FF00), QColor(0, 255, 0));  // the top byte is not used

    // A background and the text colour expected on it; 0x123456, the value passed in, means the
    // text was left as it was.
    struct Contrast {
        colorref back;
        colorref expected_text;
    };
    // White and yellow turn the text black, while middle grey and pure blue leave it alone.
    for (const Contrast& c : {Contrast{rgb(255, 255, 255), 0}, Contrast{rgb(128, 128, 128), 0x123456},
                              Contrast{rgb(255, 255, 0), 0}, Contrast{rgb(0, 0, 255), 0x123456}}) {
        colorref text = 0x123456;
        contrast_text_colour(c.back, text);
        EXPECT_EQ(text, c.expected_text) << std::hex << c.back;
    }
    struct Darken {
        colorref in, out;
    };
    // Each channel goes to 80 percent, rounded: 10 gives 8, 255 gives 204, and 1 stays 1 because
    // 0.8 rounds up. In the last case the top byte is dropped from the result.
    for (const Darken& d : {Darken{rgb(10, 0, 0), rgb(8, 0, 0)}, Darken{rgb(0, 0, 1), rgb(0, 0, 1)},
                            Darken{0, 0}, Darken{rgb(255, 255, 255), rgb(204, 204, 204)},
                            Darken{0xFF000000 | rgb(100, 0, 0), rgb(80, 0, 0)}}) {
        colorref c = d.in;
        darken_colour(c);
        EXPECT_EQ(c, d.out) << std::hex << d.in;
    }
}
