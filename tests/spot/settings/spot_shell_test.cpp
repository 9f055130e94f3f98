// The spot program's shell as the operator meets it: each menu entry opens its window (101 the
// configuration, 103 the about window with the spot report, 802 the update check that tells of a newer
// version from a local web server), the component check logs its versions, the fonts reach the lists
// and the seven-segment labels, a font change is written to VornaFonts.dat byte-exact (a cancelled one
// writes nothing), the band colours, the card properties of card 11, and an open dialog whose start
// folder is gone.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/audio/scripted_audio_backend.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/http/loopback_http_server.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/card_properties_window.h"
#include "remote/settings/list_look.h"
#include "spot/main/spot_program_window.h"
#include "spot/settings/spot_components.h"
#include "spot/settings/spot_fonts_window.h"
#include "spot/settings/spot_shell_window.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// The program's event loop until done() holds (at most 10 s).
bool run_until(const std::function<bool()>& done, int timeout_ms = 10000) {
    return test::pump_until(done, timeout_ms);
}

// Takes the place of the file and folder dialogs: it notes what was asked and hands back an empty
// answer within open(), so a chooser call returns without an operator or an event loop.
class FakeDialogs : public ChooserDialogs {
public:
    std::vector<ChooserRequest>* requests = nullptr;
    void open(const ChooserRequest& r, std::function<void(const ChooserAnswer&)> done) override {
        if (requests) requests->push_back(r);
        done(ChooserAnswer{});
    }
};

// Starts the program with its outside contacts replaced: sound goes to a scripted backend, the
// service address is the local server, and font and file dialogs answer by themselves. The tests
// then act on the shell and read the program's state, windows and files.
class SpotShellTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        SpotProgramOptions o;
        o.app_folder = app();
        o.fatal_message = [](const std::string&, const std::string&) {};
        o.font_message = [](const std::string&, const std::string&) {};
        o.audio_kit.backend = &sound_system;
        o.audio_kit.null_clock = audio::NullClock::offline;
        o.service_base_address = server.url("");
        // font_answer is read when the dialog would open, so a test can set it after the start.
        // Left empty, it means the operator cancelled.
        o.configuration_choosers.choose_font = [this](QWidget*, const FontChoice&,
                                                      std::function<void(std::optional<FontChoice>)> then) {
            then(font_answer);
        };
        o.chooser_dialogs = [this](QWidget*) {
            // The dialogs object is handed over to the caller, so the requests are kept in the
            // fixture's own vector, where the test can read them afterwards.
            auto d = std::make_unique<FakeDialogs>();
            d->requests = &requests;
            return d;
        };
        program = std::make_unique<SpotProgram>(std::move(o));
        ASSERT_TRUE(program->start());
        shell = program->shell();
        ASSERT_NE(shell, nullptr);
    }
    void TearDown() override {
        if (program) program->finish();
        program.reset();
        AppFolderFixture::TearDown();
    }
    // The menu's actions are looked up by their id as object name; an id without an entry gives
    // null.
    QAction* action(int id) {
        return program->main_window()->menu_bar()->findChild<QAction*>(QString::number(id));
    }
    font_record& font(int n) { return program->state().config.font_table[static_cast<std::size_t>(n)]; }

    // The server, the sound system and the answers are declared before the program that uses them,
    // so they are destroyed after it.
    test::LoopbackHttpServer server;
    audio::ScriptedAudioBackend sound_system;
    std::vector<ChooserRequest> requests;
    std::optional<FontChoice> font_answer;
    std::unique_ptr<SpotProgram> program;
    SpotShell* shell = nullptr;
};

TEST_F(SpotShellTest, TheMenuOpensTheConfigurationTheAboutWindowAndTheUpdateCheck) {
    ASSERT_NE(action(101), nullptr);
    action(101)->trigger();
    ASSERT_NE(shell->configuration_window(), nullptr);
    EXPECT_TRUE(shell->configuration_window()->form()->isVisible());
    EXPECT_EQ(shell->configuration_window()->form()->control<QTabWidget>("cfgtab")->count(), 4);

    action(103)->trigger();
    ASSERT_NE(shell->about_window(), nullptr);
    ASSERT_TRUE(shell->about_window()->form()->isVisible());
    const QString report = shell->about_window()->form()->findChild<QPlainTextEdit*>()->toPlainText();
    EXPECT_TRUE(report.startsWith("Prog version: VornaSpotRemote " +
                                  QString::fromStdString(spot_remote_identity().version)));
    EXPECT_TRUE(report.contains("Runtime Version: " + QString(qVersion()) + " - CommCtlVersion: "));
    EXPECT_TRUE(report.contains("Output Device: "));
    EXPECT_FALSE(report.contains("Status: "));  // the main program's line
    EXPECT_TRUE(grab_to_png(shell->about_window()->form(), test::output_dir() + "spot_vornasoft.png"));

    const std::string address = server.url("/setup/VornaSpotRemoteSetup.exe");
    // The version file has two lines, the version and the setup's address. It must be in place
    // before the menu entry is triggered, because that starts the check.
    server.set("/service/VornaRemoteLast.txt", {.body = "99.1.0\r\n" + address + "\r\n"});
    action(802)->trigger();
    ASSERT_TRUE(run_until([&] {
        // The reply arrives through the event loop, so the labels are searched again at each poll;
        // one label must hold both the version and the address.
        for (QLabel* l : program->main_window()->form()->findChildren<QLabel*>())
            if (l->text().contains("99.1.0") && l->text().contains(QString::fromStdString(address)))
                return true;
        return false;
    }));
    ASSERT_EQ(server.requests().size(), 1u);  // the version file only: nothing is downloaded
    EXPECT_TRUE(test::main_log_has("libzip version: "));
    EXPECT_TRUE(test::main_log_has("libcurl version: "));
}

// The first argument decides the Qt line, the third of the four: 0 gives the version passed in, -1
// the error text.
TEST_F(SpotShellTest, TheComponentCheckLogsTheLibrariesVersions) {
    const std::vector<std::string> lines = check_components(0, "6.4.2");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].starts_with("libcurl version: ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("libzip version: ")) << lines[1];
    EXPECT_EQ(lines[2], "Qt version: 6.4.2");
    EXPECT_EQ(check_components(-1, "")[2], "Error: Unable to create Qt");
}

// Font 1 goes to the main window's lists and font 2 to the labels in the seven-segment face. Such
// a label takes the family and the bold setting but keeps its own size, here 28 points.
TEST_F(SpotShellTest, FontsReachTheListsAndTheSevenSegmentLabelsKeepingTheirSize) {
    write_field(font(1).name, "DejaVu Serif");
    font(1).size = 15;
    write_field(font(2).name, "DejaVu Sans Mono");
    font(2).bold = 1;
    QWidget window;
    auto* clock = new QLabel("12:00", &window);
    // The face is what marks a label as a display; the plain label, in another face, has to stay
    // as it is.
    QFont seven(kSevenSegmentFace);
    seven.setPointSize(28);
    clock->setFont(seven);
    auto* plain = new QLabel("text", &window);
    plain->setFont(QFont("DejaVu Sans", 9));
    // A list outside the main window, to show that font 1 is not given to just any list view.
    ListView other;
    shell->imposta_caratteri(1);
    shell->imposta_caratteri(2);
    for (int n = 0; n <= 4; ++n) EXPECT_EQ(program->main_window()->list(n)->font().family(), "DejaVu Serif");
    EXPECT_NE(other.font().family(), "DejaVu Serif");
    EXPECT_EQ(clock->font().family(), "DejaVu Sans Mono");
    EXPECT_EQ(clock->font().pointSize(), 28);
    EXPECT_TRUE(clock->font().bold());
    EXPECT_EQ(plain->font().family(), "DejaVu Sans");
    // A later change of the display font reaches the label again.
    write_field(font(2).name, "DejaVu Serif");
    // By now the label no longer has the seven-segment face, so looking for that face alone would
    // miss it; the shell has to recognise a label it changed before.
    shell->imposta_caratteri(2);
    EXPECT_EQ(clock->font().family(), "DejaVu Serif");
    EXPECT_EQ(clock->font().pointSize(), 28);
}

TEST_F(SpotShellTest, AFontChangeIsWrittenByteExactAndACancelledOneWritesNothing) {
    shell->build_config_window();
    SpotConfigurationWindow* w = shell->configuration_window();
    const std::string file = app() + "VornaFonts.dat";
    fs::remove(file);
    // Cancelled: nothing changes, nothing is written, one log line.
    const font_record before = font(1);
    w->cmdcambiacarattere_Click(1);
    EXPECT_TRUE(test::main_log_has("Error on cmdcambiacarattere_Click  cancelled"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(std::memcmp(&before, &font(1), sizeof before), 0);

    // A chosen font is stored and the whole table written, without a version number.
    FontChoice chosen = font_choice_of(font(2));
    chosen.name = "DejaVu Sans";
    chosen.size = 17;
    font_answer = chosen;
    w->cmdcambiacarattere_Click(2);
    EXPECT_EQ(read_field(font(2).name), "DejaVu Sans");
    ASSERT_TRUE(fs::exists(file));
    std::vector<std::uint8_t> bytes = test::read_bytes(file);
    // The size equals the table's alone, which leaves no room for a header; the comparison from
    // font(0) then covers the table from its first record to its last.
    ASSERT_EQ(bytes.size(), kSpotFonts * sizeof(font_record));
    EXPECT_EQ(std::memcmp(bytes.data(), &font(0), bytes.size()), 0);

    // Index 0: the spot program's defaults, written as the raw table.
    write_field(font(1).name, "Changed");
    // font_answer still holds the font chosen above, yet the name becomes the default, so index 0
    // does not take the dialog's answer.
    w->cmdcambiacarattere_Click(0);
    EXPECT_EQ(read_field(font(1).name), "Swis721 Cn BT");
    bytes = test::read_bytes(file);
    ASSERT_EQ(bytes.size(), kSpotFonts * sizeof(font_record));
    EXPECT_EQ(std::memcmp(bytes.data(), &font(0), bytes.size()), 0);
}

// Index 1 resets the three widgets without a chooser; index 0 asks the chooser passed in and
// applies its answer to the band.
TEST_F(SpotShellTest, BandColoursResetToTheDefaultAndAChosenLightColourGetsBlackText) {
    QWidget a, b, c;
    const std::array<QPointer<QWidget>, 3> band{&a, &b, &c};
    band_colour_click(1, band, {});
    for (QWidget* w : {&a, &b, &c}) {
        EXPECT_EQ(back_colour(w), kBandBackColour);
        EXPECT_EQ(text_colour(w), colour_white);
    }
    colorref started = 1;
    band_colour_click(0, band,
                      [&](QWidget*, colorref initial, std::function<void(std::optional<colorref>)> then) {
                          started = initial;
                          // A light colour, with channels 0xE0, 0xF0 and 0xF0, which turns the
                          // text from white to 0, black.
                          then(0xE0F0F0);
                      });
    EXPECT_EQ(started, kBandBackColour);
    EXPECT_EQ(back_colour(&c), 0xE0F0F0u);
    EXPECT_EQ(text_colour(&c), 0u);
    band_colour_click(0, band, [](QWidget*, colorref, std::function<void(std::optional<colorref>)> then) {
        then(std::nullopt);
    });
    EXPECT_EQ(back_colour(&a), 0xE0F0F0u);
}

TEST_F(SpotShellTest, Card11OpensWithItsPairsAndVolumeAndNoAmplification) {
    card_record& card = program->state().audio.vornacard[11];
    card.card_device_code = 1;
    // Bit n stands for check box n: 0b0110 has bits 1 and 2 set, so boxes 1 and 2 are ticked and
    // box 3 is not.
    card.card_channel_pairs = 0b0110;
    card.set_card_volume(0.37f);
    // The record is filled first because the window shows its values on opening: volume 0.37
    // becomes slider position 37.
    shell->cmdconfigcard_Click(11);
    ASSERT_NE(shell->card_window(), nullptr);
    Form* f = shell->card_window()->form();
    ASSERT_TRUE(f && f->isVisible());
    EXPECT_EQ(f->control<QSlider>("volumecard")->value(), 37);
    EXPECT_FALSE(f->control<QScrollBar>("cbamplificazione")->isVisible());
    EXPECT_TRUE(f->control<QCheckBox>("chkdevicemask", 1)->isChecked());
    EXPECT_TRUE(f->control<QCheckBox>("chkdevicemask", 2)->isChecked());
    EXPECT_FALSE(f->control<QCheckBox>("chkdevicemask", 3)->isChecked());
    auto* apply = f->control<QPushButton>("cmdapplicadevicemask");
    // The apply button waits for a change of the pairs, here the click on box 3.
    EXPECT_FALSE(apply->isEnabled());
    f->control<QCheckBox>("chkdevicemask", 3)->click();
    EXPECT_TRUE(apply->isEnabled());
    // The slider writes to the record at once, without the apply button: 50 becomes 0.5.
    f->control<QSlider>("volumecard")->setValue(50);
    EXPECT_FLOAT_EQ(card.card_volume(), 0.5f);
}

// The configuration window's first page holds the pre-listen card's button, which opens the card's
// properties.
TEST_F(SpotShellTest, TheConfigurationsCardButtonOpensCard11sProperties) {
    program->state().audio.vornacard[11].card_device_code = 1;
    action(101)->trigger();
    SpotConfigurationWindow* w = shell->configuration_window();
    ASSERT_NE(w, nullptr);
    w->select_page(1);
    w->cfgtab_Click();
    // The control index is the card number, so 11 matches vornacard[11]. Clicking the button also
    // tests its connection to the shell, which the test above bypasses by calling
    // cmdconfigcard_Click itself.
    auto* button = w->form()->control<QPushButton>("cmdconfigcard", 11);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(grab_to_png(w->form(), test::output_dir() + "spot_configuration_page1_in_program.png"));
    button->click();
    ASSERT_NE(shell->card_window(), nullptr);
    EXPECT_TRUE(shell->card_window()->form()->isVisible());
}

TEST_F(SpotShellTest, AnOpenDialogWhoseStartFolderIsGoneStartsInTheDefaultFolder) {
    FileChoosers* choosers = shell->choosers();
    ASSERT_NE(choosers, nullptr);
    choosers->mycdlg.init_dir = app() + "removed-drive/";
    // The missing folder is replaced by an empty text both in the request and in the chooser's own
    // init_dir. Both chooser calls in this test return 1 for the fake's empty answer.
    EXPECT_EQ(choosers->SelectAndOpenFile(0), 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].start_folder, "");
    EXPECT_EQ(choosers->mycdlg.init_dir, "");
    choosers->folder_start = app();
    EXPECT_EQ(choosers->BrowseForFolderEx(0), 1);
    EXPECT_EQ(requests.back().kind, ChooserKind::folder);
}

}  // namespace
}  // namespace vorna
