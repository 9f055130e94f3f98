// The system report, init_debug and the resource probes on a probe the test sets, and the about window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "components_fixture.h"
#include "platform/core/ole_date.h"
#include "platform/forms/grab.h"
#include "remote/settings/about_window.h"
#include "remote/settings/diagnostics.h"

namespace vorna {
namespace {

// Stands in for the system with fixed answers. Fields that tests vary are public and read at each
// call, so a change made after a Diagnostics object was built shows in its next text.
class FixedProbe final : public SystemProbe {
public:
    std::string os = "Debian GNU/Linux 12 (bookworm)";
    std::string build = "6.1.0-18-amd64";
    bool sixty_four = true;
    std::string logon = "studio-pc\\radio";
    std::int64_t handles = 42;
    MemoryFigures mem{2048, 4096};

    std::string os_name() const override { return os; }
    std::string os_build() const override { return build; }
    bool is_64bit() const override { return sixty_four; }
    std::string locale_name() const override { return "it_IT.UTF-8"; }
    std::string logon_name() const override { return logon; }
    int cpu_mhz() const override { return 2400; }
    std::string cpu_description() const override { return "Test CPU @ 2.40GHz"; }
    int cpu_count() const override { return 8; }
    std::int64_t open_handles() const override { return handles; }
    MemoryFigures memory() const override { return mem; }
    std::string machine_id() const override { return "0123456789abcdef"; }
    std::string volume_root(const std::string&) const override { return "/"; }
    // Begins with the same number as volume_serial: one report prints this whole text, the spot
    // report prints the serial alone.
    std::string volume_text(const std::string&) const override { return "-123456 - /dev/sda1 - ext4"; }
    std::string host_name() const override { return "studio-pc"; }
    std::int32_t volume_serial(const std::string&) const override { return -123456; }
};

// Supplies the inputs of a Diagnostics object with the outside world replaced by lambdas. They
// capture the fixture, so hour can be changed after the object exists and requests to end the
// program gather in end_requests.
class DiagnosticsTest : public test::ComponentsTest {
protected:
    DiagnosticInputs inputs() {
        DiagnosticInputs in;
        in.program_name = "VornaStudioRemote";
        in.program_version = "1.81.4.8";
        in.language_name = "Italian";
        in.language_entry = "Italian";
        // Card 11 answers as a loudspeaker and every other number as a microphone, so the device
        // lines of a report show whether the right card was asked for.
        in.card_device_text = [](int card) {
            return card == 11 ? std::string("Speakers [2ch 80ms]") : std::string("Mic [1ch]");
        };
        in.audio_handle_count = [] { return 3; };
        in.prelisten_video_on_device = [] { return true; };
        in.request_end = [this](const std::string& code) { end_requests.push_back(code); };
        in.current_hour = [this] { return hour; };
        return in;
    }
    FixedProbe probe;
    std::vector<std::string> end_requests;
    int hour = 14;
};

TEST_F(DiagnosticsTest, OsInfoNamesTheSystemAndMarks32Bits) {
    Diagnostics d(probe, inputs());
    // The text ends in a space even when nothing follows. The 32-bit mark brings its own leading
    // space, hence the two spaces before "32bits".
    EXPECT_EQ(d.os_info(), "Debian GNU/Linux 12 (bookworm) Build: 6.1.0-18-amd64 ");
    probe.sixty_four = false;
    EXPECT_EQ(d.os_info(), "Debian GNU/Linux 12 (bookworm) Build: 6.1.0-18-amd64  32bits");
}

TEST_F(DiagnosticsTest, ReportHasItsElevenLines) {
    ManualClock clock(ole_from_civil(2026, 3, 5, 15, 7, 9));
    // Declared after the clock it refers to, so it is destroyed first and the clock is still alive
    // at that moment.
    ScopedClock scoped(clock);
    Diagnostics d(probe, inputs());
    const std::string report = d.diagnostic_report_text();
    // 15:07:09 is written as 3:07:09 PM, and month and day have no leading zero. In the status
    // line H is the probe's handle count, A comes from audio_handle_count and V is 1 because the
    // video callback returns true. On the last line the volume root "/" runs straight into the
    // volume text, giving "/-123456".
    const std::string expected =
        "Prog version: VornaStudioRemote 1.81.4.8\r\n"
        "Operating system: Debian GNU/Linux 12 (bookworm) Build: 6.1.0-18-amd64 \r\n"
        "Language: it_IT.UTF-8 (Italian) Italian\r\n"
        "Computer\\User: studio-pc\\radio\r\n"
        "App Path: " +
        app() +
        "\r\n"
        "Pc Freq: 2400 Mhz - Test CPU @ 2.40GHz - 8 Cpu(s)\r\n"
        "Monitor Device: Speakers [2ch 80ms]\r\n"
        "Recorder Device: Mic [1ch]\r\n"
        "Status: H:42  A:3  V:1 - Avm:2048/Tvm:4096\r\n"
        "PC Date & Time:3/5/2026 3:07:09 PM\r\n"
        "Serial: 0123456789abcdef - /-123456 - /dev/sda1 - ext4\r\n";
    EXPECT_EQ(report, expected);

    // Without a user name the whole line is dropped, not left empty.
    probe.logon.clear();
    EXPECT_EQ(d.diagnostic_report_text().find("Computer\\User"), std::string::npos);
}

TEST_F(DiagnosticsTest, ProbesAskForARestartPastTheirLimits) {
    Diagnostics d(probe, inputs());
    std::string text;
    // The same high handle count is tried at two hours: at 14 nothing is requested, at 5 the
    // program is asked to end with code "2". The hour stays at 5 for the memory checks that
    // follow.
    probe.handles = 10'001;
    d.dammihandles(text);
    EXPECT_TRUE(end_requests.empty());  // 14:00
    hour = 5;
    d.dammihandles(text);
    EXPECT_EQ(end_requests, std::vector<std::string>{"2"});

    end_requests.clear();
    // 101 MB available passes and 100 MB asks for the restart, so the limit itself already counts
    // as too low.
    probe.mem = {101, 4096};
    EXPECT_EQ(d.dammimemoria(text), "Avm:101/Tvm:4096");
    EXPECT_TRUE(end_requests.empty());
    probe.mem = {100, 4096};
    d.dammimemoria(text);
    EXPECT_EQ(end_requests, std::vector<std::string>{"2"});
    EXPECT_EQ(d.last_available_mb(), 100);

    // Off the user-interface thread the texts stay as they were.
    DiagnosticInputs in = inputs();
    // Both probes then hand back the text they were given, here "before", instead of building a
    // new one.
    in.on_ui_thread = [] { return false; };
    Diagnostics worker(probe, in);
    std::string kept = "before";
    EXPECT_EQ(worker.dammimemoria(kept), "before");
    EXPECT_EQ(worker.dammihandles(kept), "before");
}

// The spot program's report: ten lines (nine without a user name), the toolkit's version on line 8,
// the date and time apart on line 9, the volume's serial after its root on line 10; its probes only
// report, and dammihandles answers on any thread.
TEST_F(DiagnosticsTest, TheSpotReportHasItsTenLinesAndItsProbesOnlyReport) {
    ManualClock clock(ole_from_civil(2026, 3, 5, 15, 7, 9));
    ScopedClock scoped(clock);
    DiagnosticInputs in = inputs();
    in.report = DiagnosticReport::spot;
    in.program_name = "VornaSpotRemote";
    // An empty std::function would throw when called, so passing the limits in this report must
    // not lead to a call.
    in.request_end = {};
    in.handles_on_any_thread = true;
    in.toolkit_version = "6.4.2";
    in.toolkit_version_number = 604;
    in.themed = true;
    // Captured by reference, so the test can move the same Diagnostics object off the
    // user-interface thread later on.
    bool ui = true;
    in.on_ui_thread = [&ui] { return ui; };
    in.prelisten_video_on_device = [] { return false; };
    Diagnostics d(probe, in);
    const std::string expected =
        "Prog version: VornaSpotRemote 1.81.4.8\r\n"
        "Operating system: Debian GNU/Linux 12 (bookworm) Build: 6.1.0-18-amd64 \r\n"
        "Language: it_IT.UTF-8 (Italian) Italian\r\n"
        "Computer\\User: studio-pc\\radio\r\n"
        "App Path: " +
        app() +
        "\r\n"
        "Output Device: Speakers [2ch 80ms]\r\n"
        "Recorder Device: Mic [1ch]\r\n"
        "Runtime Version: 6.4.2 - CommCtlVersion: 604 True\r\n"
        "PC Date & Time:3/5/2026 - 3:07:09 PM\r\n"
        "Serial: studio-pc - /-123456\r\n";
    EXPECT_EQ(d.diagnostic_report_text(), expected);
    probe.logon.clear();
    const std::string nine = d.diagnostic_report_text();
    // Every line ends in one line feed, so counting them counts the lines.
    EXPECT_EQ(std::count(nine.begin(), nine.end(), '\n'), 9);
    EXPECT_EQ(nine.find("Computer\\User"), std::string::npos);

    std::string text;
    // With these handles at hour 5, and with 10 MB of memory below, the other report would ask for
    // a restart; here the figures are just returned.
    probe.handles = 20'000;
    hour = 5;
    EXPECT_EQ(d.dammihandles(text), "H:20000  A:3  V:0");
    probe.mem = {10, 4096};
    EXPECT_EQ(d.dammimemoria(text), "Avm:10/Tvm:4096");
    EXPECT_TRUE(end_requests.empty());
    ui = false;
    std::string kept = "before";
    EXPECT_EQ(d.dammimemoria(kept), "before");
    // handles_on_any_thread lets this probe build a fresh text away from the user-interface
    // thread, while the memory probe returns the text it was given.
    EXPECT_EQ(d.dammihandles(kept), "H:20000  A:3  V:0");
}

TEST_F(DiagnosticsTest, InitDebugAddsSettingsFoldersAndFonts) {
    auto settings = std::make_unique<settings_record>();
    auto studio = std::make_unique<studio_settings_block>();
    // Both blocks start as zeros, so whatever the test does not set reads as 0 or as an empty
    // text.
    std::memset(settings.get(), 0, sizeof *settings);
    std::memset(studio.get(), 0, sizeof *studio);
    reinterpret_cast<std::uint8_t*>(studio.get())[4278] = 1;
    reinterpret_cast<std::uint8_t*>(settings.get())[40] = 1;
    // The settings are written at their byte positions in the block. Bytes 96, 97 and 99 come back
    // in the report as the artist, title and hit list distances 3, 4 and 24.
    reinterpret_cast<std::uint8_t*>(studio.get())[96] = 3;
    reinterpret_cast<std::uint8_t*>(studio.get())[97] = 4;
    reinterpret_cast<std::uint8_t*>(studio.get())[99] = 24;
    // The trailing space is deliberate: the report shows "rock" without it.
    std::strcpy(reinterpret_cast<char*>(studio.get()) + 7322, "rock ");
    std::strcpy(settings->audio_editor_path, "/usr/bin/audacity");
    std::strcpy(settings->studio_address, "studio.local");
    // Set so that the check on the finished report can show that the password is left out.
    std::strcpy(settings->studio_password, "never-logged");

    std::vector<std::string> folders(514);
    std::vector<std::int32_t> last_use(514);
    // The index is the path number in the report. Entries 1 and 7 are filled, and the empty ones
    // between and after them produce no line.
    folders[1] = "C:\\Music\\";
    // Last use is a day number without a time, so the report prints the date alone, as 3/5/2026.
    last_use[1] = ole_day_from_civil(2026, 3, 5);
    folders[7] = "/srv/jingles/";
    last_use[7] = ole_day_from_civil(2025, 12, 24);
    std::vector<font_record> fonts(21);
    std::memset(fonts.data(), 0, fonts.size() * sizeof(font_record));
    std::strcpy(fonts[1].name, "DejaVu Sans");
    std::strcpy(fonts[1].style, "Bold");
    // A size with a fraction shows that the report does not round it: it prints 10.5.
    fonts[1].size = 10.5f;
    fonts[1].bold = 1;
    fonts[1].colour = 65280;

    // Listing the devices is left to the two callbacks; the counters show that each is called
    // once.
    int outputs = 0, inputs_logged = 0;
    InitDebugTables tables{
        settings.get(), studio.get(), folders, last_use, fonts, [&] { ++outputs; }, [&] { ++inputs_logged; }};
    Diagnostics d(probe, inputs());
    const std::string report = d.init_debug(texts, tables);
    EXPECT_EQ(outputs, 1);
    EXPECT_EQ(inputs_logged, 1);
    // init_debug starts with the ordinary report, so skipping as many characters as that report
    // has leaves the part it adds.
    const std::string tail = report.substr(d.diagnostic_report_text().size());
    EXPECT_EQ(
        tail,
        "\r\n"
        "Show Tag=1\r\n"
        "Show loopback devices=1\r\n"
        "Artist distance (hours)=3\r\n"
        "Title distance (hours)=4\r\n"
        "Hit list distance (hours)=24\r\n"
        "Song filter=rock\r\n"
        "Audio editor program=/usr/bin/audacity\r\n"
        "Address=studio.local\r\n"
        "\r\n\r\n"
        "Path n. 1=C:\\Music\\ - 3/5/2026\r\n"
        "Path n. 7=/srv/jingles/ - 12/24/2025\r\n"
        "\r\n"
        "Font n.1 = DejaVu Sans - Size:10.5 - Style:Bold - Italic:0 - Bold:1 - Charset:0 - FColor:65280\r\n");
    EXPECT_EQ(report.find("never-logged"), std::string::npos);
    const std::string log = main_log();
    EXPECT_LT(log.find("List of outputs:"), log.find("List of inputs:"));
}

// The values depend on the machine, so the checks are limited to what holds on any Linux system.
TEST_F(DiagnosticsTest, LinuxProbeAnswersFromTheSystem) {
    SystemProbe real;
    EXPECT_FALSE(real.os_name().empty());
    EXPECT_FALSE(real.os_build().empty());
    EXPECT_GT(real.cpu_count(), 0);
    // Standard input, output and error normally take the first three handles.
    EXPECT_GT(real.open_handles(), 2);
    const MemoryFigures m = real.memory();
    EXPECT_GT(m.total_mb, 0);
    EXPECT_GE(m.total_mb, m.available_mb);
    const std::string root = real.volume_root(app());
    EXPECT_EQ(root.back(), '/');
    // canonical() resolves symbolic links, so the path can be compared with a mount point. The
    // added slash lets the comparison work when the folder is itself the root of a volume.
    EXPECT_EQ((std::filesystem::canonical(app()).string() + "/").rfind(root, 0), 0u);
    EXPECT_NE(real.volume_text(root).find(" - "), std::string::npos);
}

TEST_F(DiagnosticsTest, AboutWindowIsBuiltOnceAndShowsAFreshReport) {
    // Parent of the about window; the count of its Form children further down shows whether a
    // second window was built.
    QWidget main;
    main.setGeometry(100, 100, 1000, 700);
    main.show();
    int reports = 0;
    std::vector<QUrl> opened;
    Diagnostics d(probe, inputs());
    AboutSettings settings;
    settings.program_version = "1.81.4.8";
    AboutWindow about(
        &main, texts, settings,
        [&] {
            ++reports;
            return d.diagnostic_report_text();
        },
        [&](const QUrl& u) {
            // Records the address and reports success, so that no browser or mail program opens
            // during the test.
            opened.push_back(u);
            return true;
        });

    about.build_about_window();
    Form* form = about.form();
    // Everything below goes through this pointer, so the test has to stop here when it is null.
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Info");
    EXPECT_EQ(form->size(), QSize(600, 500));
    auto* box = form->control<QPlainTextEdit>("tbsoftwareinfo");
    ASSERT_NE(box, nullptr);
    // The report uses CR LF, but QPlainTextEdit gives its text back with a single line feed.
    EXPECT_TRUE(box->toPlainText().startsWith("Prog version: VornaStudioRemote 1.81.4.8\n"));
    EXPECT_EQ(form->control<QPushButton>("okabout")->text(), "OK");
    EXPECT_EQ(form->control<QLabel>("lbabout", 0)->text().toStdString(), program_name() + " 1.81.4.8");

    const std::string shot = test::output_dir() + "about_window.png";
    EXPECT_TRUE(grab_to_png(form, shot));
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);

    form->close();  // hides, keeps the window
    EXPECT_FALSE(form->isVisible());
    // Building again shows the hidden form once more: the pointer is the same, but the report
    // function runs a second time, so the figures are current.
    about.build_about_window();
    EXPECT_EQ(about.form(), form);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(main.findChildren<Form*>().size(), 1);

    about.lbabout_Click(0);
    about.lbabout_Click(1);
    about.lbabout_Click(2);
    // Four labels are clicked and three addresses arrive, so one of the labels opens nothing.
    about.lbabout_Click(3);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].toString(), "https://www.vornaradio.com");
    EXPECT_EQ(opened[1].toString(), "mailto:info@vornaradio.com");

    // The OK button hides the form just as closing it does.
    form->control<QPushButton>("okabout")->click();
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace vorna
