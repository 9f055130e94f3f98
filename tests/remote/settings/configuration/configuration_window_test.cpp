// The configuration window: built once and reused, confirmed or closed with the same save, page 1's
// device, audio-editor and video controls, the key preview's page-2 rule, and a screenshot of every
// page.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "config_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"

namespace vorna {
namespace {

using test::output_device;

// Works the configuration window through its real controls and checks the results in the tables it
// shares with the fixture: settings, cards, shortcuts and folders. Data that a page shows, such as
// the devices or the editor path, is put in place before open_window(). Clicks and emitted signals
// then change the tables, while engine.calls, saves, presenter.shown and the log record the side
// effects. settings_file() builds the expected bytes of the saved settings from the record as it
// is at the moment of the call.
class ConfigurationWindowTest : public test::ConfigFixture {
protected:
    std::vector<std::uint8_t> settings_file() const {
        return test::versioned_file(&settings, sizeof settings);
    }
};

TEST_F(ConfigurationWindowTest, OpeningTwiceBuildsOnceAndRefreshesOnlyTheSelectedPage) {
    ConfigurationWindow& w = open_window();
    Form* first = w.form();
    ASSERT_TRUE(first->isVisible());
    EXPECT_EQ(w.selected_page(), 1);
    shortcuts[201].key_code = 97;  // unnamed: only the first filling clears it
    // OK hides the window, so the next open_window() takes the reopening path and not a call on a
    // visible window.
    w.configok_Click();
    // The list changes between the two openings, so a count of 2 (the mix entry and Speakers) can
    // only come from a refill.
    devices.devices() = {output_device("Speakers")};
    ConfigurationWindow& again = open_window();
    EXPECT_EQ(&again, &w);
    EXPECT_EQ(again.form(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(shortcuts[201].key_code, 97);
    EXPECT_EQ(first->control<QComboBox>("cbaudioselect", 11)->count(), 2);  // page 1 refilled
    int opened = 0;
    for (const std::string& l : test::main_log_texts())
        opened += l == "------------------ Open configuration window --------------------------";
    // The line is logged on each opening, not only on the one that builds the window.
    EXPECT_EQ(opened, 2);
}

TEST_F(ConfigurationWindowTest, CloseBoxSavesLikeOkAndTheWindowStaysReusable) {
    ConfigurationWindow& w = open_window();
    // Written straight into the record after opening, so the file can match only if closing saves
    // the current settings.
    write_field(settings.studio_name, "Studio A");
    EXPECT_FALSE(w.form()->close());  // the close is cancelled: the window is only hidden
    EXPECT_FALSE(w.form()->isVisible());
    EXPECT_TRUE(w.built());
    EXPECT_EQ(saves, 1);
    EXPECT_GE(engine.hides, 1);
    EXPECT_EQ(test::read_bytes(app() + "VornaRemote.cfg"), settings_file());
    EXPECT_TRUE(test::logged("------------------Close configuration window --------------------------"));

    // Reopens after the close box and leaves through OK. The count goes from 1 to 2, so each way
    // out saves exactly once.
    QTest::mouseClick(open_window().form()->control<QPushButton>("configok"), Qt::LeftButton);
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(w.form()->isVisible());
    open_window();
    EXPECT_TRUE(w.form()->isVisible());
}

TEST_F(ConfigurationWindowTest, CardButtonIsShownOnlyWhileTheCardIsOnADevice) {
    // A device's code is its index plus one, and 0 is the remote mix, so Studio Monitors at index
    // 1 is found below as data 2.
    devices.devices() = {output_device("Speakers"), output_device("Studio Monitors", 96000, 4)};
    ConfigurationWindow& w = open_window();
    auto* combo = w.form()->control<QComboBox>("cbaudioselect", 11);
    auto* button = w.form()->control<QPushButton>("cmdconfigcard", 11);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(from_qstring(combo->currentText()), "Vorna Ruduze Mix");
    combo->setCurrentIndex(combo->findData(2));
    // Qt emits activated only for a choice by the user, not for setCurrentIndex, so the test emits
    // it itself.
    emit combo->activated(combo->currentIndex());
    EXPECT_TRUE(button->isVisible());
    // The name is built from index, device name and rate in KHz. The channel count is added here
    // for 4 channels, while a stereo device shows none.
    EXPECT_EQ(read_field(cards[11].card_device_name), "1 - Studio Monitors - 96KHz - 4ch");
    QTest::mouseClick(button, Qt::LeftButton);
    // Only the last call is compared, because applying the device has already put calls in the
    // list.
    EXPECT_EQ(engine.calls.back(), "properties 11");
}

TEST_F(ConfigurationWindowTest, AudioEditorChangesOnlyThroughItsTwoButtons) {
    write_field(settings.audio_editor_path, "/usr/bin/old-editor");
    ConfigurationWindow& w = open_window();
    auto* box = w.form()->control<QLineEdit>("tbconfigaudioeditor");
    EXPECT_EQ(from_qstring(box->text()), "/usr/bin/old-editor");
    QTest::keyClicks(box, "typed");
    EXPECT_EQ(read_field(settings.audio_editor_path), "/usr/bin/old-editor");

    auto* choose = w.form()->control<QToolButton>("cmdaudioeditor", 0);
    // next_file is the answer of the file chooser, so it has to be set before each click on the
    // button.
    next_file = std::nullopt;  // cancelled
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(read_field(settings.audio_editor_path), "/usr/bin/old-editor");

    next_file = "/usr/bin/audacity";
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(read_field(settings.audio_editor_path), "/usr/bin/audacity");
    EXPECT_EQ(from_qstring(box->text()), "/usr/bin/audacity");

    // A path the 128-character field cannot hold is refused, not cut into another path.
    next_file = "/opt/" + std::string(130, 'x');
    // 5 + 130 makes 135 characters, more than the field holds, so the former path must survive.
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(read_field(settings.audio_editor_path), "/usr/bin/audacity");
    // The earlier steps, cancelling included, show no message, so the single one here belongs to
    // the refusal.
    ASSERT_EQ(presenter.shown.size(), 1u);

    QTest::mouseClick(w.form()->control<QToolButton>("cmdaudioeditor", 1), Qt::LeftButton);
    EXPECT_EQ(read_field(settings.audio_editor_path), "");
    EXPECT_TRUE(box->text().isEmpty());
}

TEST_F(ConfigurationWindowTest, SoftwareDecodersLabelFlipsTheBoxTheColourAndTheSetting) {
    ConfigurationWindow& w = open_window();
    auto* box = w.form()->control<QCheckBox>("chksoftwaredecoders");
    auto* label = w.form()->control<Label>("lbsoftwaredecoders");
    // Stops the test here if the control is missing, since the lines below dereference the label.
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(text_colour(label), colour_grey_caption);
    // The link is tried from both ends: a click on the label must tick the box, and a click on the
    // box must update the setting and the label's colour.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(settings.software_decoding, 1);
    EXPECT_EQ(text_colour(label), colour_green);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(settings.software_decoding, 0);
    EXPECT_EQ(text_colour(label), colour_grey_caption);
}

TEST_F(ConfigurationWindowTest, KeysAreHeldBackFromTheShortcutsOnlyOnPage2) {
    ConfigurationWindow& w = open_window();
    const std::pair<int, bool> pages[] = {{1, false}, {2, true}, {3, false}, {4, false}};
    for (const auto& [page, held] : pages) {
        // The same two key codes are asked on each page, so the answer can depend only on the
        // page: 0x20 is held on page 2, 0x08 on none.
        w.select_page(page);
        EXPECT_EQ(w.holds_back_shortcut(0x20), held) << page;
        EXPECT_FALSE(w.holds_back_shortcut(0x08)) << page;
    }
    w.configok_Click();
    EXPECT_FALSE(w.holds_back_shortcut(0x20));
}

TEST_F(ConfigurationWindowTest, ScreenshotsOfEveryPage) {
    devices.devices() = {output_device("Speakers"), output_device("HDMI", 48000, 6)};
    cards[11].card_device_code = 1;
    // Bit n stands for channel pair n, so 0x2 is pair 1, shown as ch1/2. Together with buffer
    // choice 2 it gives the label text checked below.
    cards[11].card_channel_pairs = 0x2;
    cards[11].card_buffer_choice = 2;
    write_field(settings.audio_editor_path, "/usr/bin/audacity");
    settings.software_decoding = 1;
    folder_texts[1] = app() + "Download/Songs/";
    folder_texts[2] = "/srv/music/jingles/";
    folder_days[1] = folder_days[2] = 46370;
    ConfigurationWindow& w = open_window();
    EXPECT_EQ(from_qstring(w.form()->control<QLabel>("lbconfigcard", 11)->text()),
              " - ch1/2 - Buffer Normal");
    const char* names[] = {"configuration_page1_options", "configuration_page2_fonts_default",
                           "configuration_page3_shortcuts", "configuration_page4_folders_default"};
    for (int page = 1; page <= 4; ++page) {
        // Pages count from 1 and the tab widget from 0, hence the page - 1 for both the tab and
        // the name.
        w.select_page(page);
        EXPECT_EQ(w.cfgtab()->currentIndex(), page - 1);
        screenshot(w.form(), names[page - 1]);
    }
}

}  // namespace
}  // namespace vorna
