// The streams in the running program: the URL table from the configuration package and the studio's
// code 231 on the wire, and the ports the pre-listen window and the audio engine take.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <cstring>
#include <filesystem>

#include "app_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/list_view.h"
#include "platform/forms/named_timer.h"
#include "platform/records/byte_io.h"
#include "platform/tags/media_files.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_cipher.h"
#include "platform/text/text_helpers.h"
#include "remote/app/audio_subsystem.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/app/streams_subsystem.h"
#include "remote/main/main_window.h"
#include "remote/media/element_video.h"
#include "remote/media/url_streams.h"
#include "remote/media/url_table.h"
#include "remote/playlists/element_lists.h"
#include "remote/records/command_codes.h"
#include "remote/records/list_numbers.h"
#include "remote/records/window_messages.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Runs the remote program against a simulated studio and checks how stream addresses reach the URL
// table, the list window and the studio, and what the log says when a video starts. The fixture
// packs a catalogue with one filled entry, starts the simulator and then the program. Two tests
// connect and wait for that entry before they look at the table; the video test works without a
// connection. Results come in while the event loop runs, so the tests wait for them with
// pump_until and attach the log to a failure.
const std::string kStoredPassword = encipher_text("demo", kDefaultTextCipherKey);

// Builds the raw bytes of one table entry, used both inside the catalogue file and as the body of
// a code 231 frame. The string is made with an explicit length because the record is full of zero
// bytes.
std::string url_record(std::int32_t index, const std::string& name, const std::string& address) {
    url_entry e{};
    write_field(e.name, name);
    write_field(e.address, address);
    e.own_index = index;
    // A non-zero byte in the reserved area shows whether an entry is stored whole or rebuilt from
    // its known fields; the first test looks for it in entry 7.
    e.reserved_648[2] = 0x5C;  // kept as it came
    return std::string(reinterpret_cast<const char*>(&e), sizeof e);
}

class StreamsWiringTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, but TearDown still runs, so it has to
    // cope with a program or simulator that was never made.
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("streamswiring");
        // Read before the program starts, because the program sets its own application folder and
        // TearDown has to put the old one back.
        previous_app_ = app_folder();
        app_ = folder_->path() + "app/";
        const std::string studio = folder_->path() + "studio/";
        fs::create_directories(studio);
        test::write_bytes(studio + "VornaSongs.dat", test::song_archive_file({{"Alpha", "One"}}));
        // The studio's URL catalogue: entry 2 is a radio.
        std::vector<std::uint8_t> dat(kUrlFileSize, 0);
        // The file is a 4-byte version followed by the records from index 0, so with 1620-byte
        // records entry 2 begins at 4 + 2 * 1620 = 3244. The other entries stay zero and count as
        // free.
        const auto v = version_bytes(8.81f);
        std::memcpy(dat.data(), v.data(), 4);
        const std::string radio = url_record(2, "Radio Two", "http://radio.example/two");
        std::memcpy(dat.data() + 4 + 2 * kUrlRecordBytes, radio.data(), radio.size());
        studiosim::SimOptions so;
        so.password = kStoredPassword;
        so.fixtures_folder = studio;
        so.package_extras["VornaStudiocfg.tmp"] = studiosim::demo_studio_settings_file();
        so.package_extras["VornaCacheUrl.dat"] = std::string(dat.begin(), dat.end());
        sim = std::make_unique<studiosim::StudioSim>(so);
        ASSERT_TRUE(sim->start());
        program = make_remote_program(test::quiet_program_options(app_));
        ASSERT_TRUE(program->start());
        streams = program->part<ProgramStreams>();
        ASSERT_NE(streams, nullptr);
    }
    void TearDown() override {
        // The program goes first, while the studio it may be connected to still exists.
        program.reset();
        sim.reset();
        set_app_folder(previous_app_);
    }
    std::string log() const { return test::read_text(debug_log_path()); }
    // Waits for the name in entry 2 and not just for the connection, as the table is filled only
    // once the package has been received and read.
    void connect_and_load() {
        test::connect_to_local_studio(*program, sim->port());
        ASSERT_TRUE(test::pump_until(
            [&] { return read_field(program->state().media.url_table[2].name) == "Radio Two"; }, 10000))
            << log();
    }

    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_;
    std::string app_;
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<RemoteProgram> program;
    // Belongs to the program and is invalid once the program is reset.
    ProgramStreams* streams = nullptr;
};

TEST_F(StreamsWiringTest, TheTableComesWithThePackageAndThenEntryByEntry) {
    connect_and_load();
    RemoteState& state = program->state();
    EXPECT_EQ(read_field(state.media.url_table[2].address), "http://radio.example/two");
    // The second byte, 0xE7, is the code 231; the record follows directly. Entry 256 is sent
    // behind entry 7 and must not show up in the list.
    ASSERT_TRUE(sim->send_burst(1, {std::string("\xF8\xE7", 2) + url_record(7, "Seven", "http://seven"),
                                    std::string("\xF8\xE7", 2) + url_record(256, "Outside", "http://no")}));
    ASSERT_TRUE(test::pump_until([&] { return read_field(state.media.url_table[7].name) == "Seven"; }, 10000))
        << log();
    EXPECT_EQ(state.media.url_table[7].reserved_648[2], 0x5C);
    // The URL list window (page 4, list 23) shows the entries as they come.
    ListView* view = streams->url_list_window()->list();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(program->main_window()->page(4)->isAncestorOf(view));
    // Entries 2 and 7 make the two rows. Rows count from 0 in the order of the entries, so entry 7
    // is row 1.
    ASSERT_EQ(view->rows().row_count(), 2) << log();
    EXPECT_EQ(view->rows().text(1, 1), "Seven");
    // The streams and the video are offered once the audio engine is there.
    EXPECT_NE(program->ports().find<UrlStreams>(), nullptr);
    EXPECT_NE(streams->element_video(), nullptr);
    EXPECT_NE(streams->MPVSincroVideo(), nullptr);
    EXPECT_TRUE(streams->MPVSincroVideo()->enabled());
}

// The new-entry button of the URL list opens the dialog; OK sends the entry to the studio as code 231
// with its 1620 bytes, and the list shows it.
TEST_F(StreamsWiringTest, TheUrlDialogSendsANewEntryToTheStudio) {
    connect_and_load();
    UrlListWindow* list = streams->url_list_window();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->button(71), nullptr);
    program->main_window()->show_page(4);
    QTest::mouseClick(list->button(71)->icon(), Qt::LeftButton);
    ASSERT_TRUE(
        test::pump_until([&] { return streams->url_dialog() && streams->url_dialog()->visible(); }, 5000))
        << log();
    UrlDialogWindow* dialog = streams->url_dialog();
    // Entries 0 and 1 are both blank in the package and 2 is taken; the answer is 1, so entry 0 is
    // not offered for new streams.
    EXPECT_EQ(dialog->index(), 1) << "the first free entry";
    dialog->tbindirizzourl()->setText("radio.example/three");
    dialog->tbnomeurl()->setText("Radio Three");
    QTest::mouseClick(dialog->oksingleurl(), Qt::LeftButton);
    EXPECT_FALSE(dialog->visible());
    std::string sent;
    ASSERT_TRUE(test::pump_until(
        [&] {
            // Scans the frames received so far on each pass and keeps the parameters of the last
            // match; an empty result keeps the wait going.
            for (const studiosim::ReceivedFrame& f : sim->frames())
                if (f.code == CMD_URL_ENTRY) sent = f.parameters;
            return !sent.empty();
        },
        10000))
        << log();
    // Guards the copy below, which reads a whole record from the start of the parameters.
    ASSERT_GE(sent.size(), kUrlRecordBytes);
    url_entry e;
    std::memcpy(&e, sent.data(), sizeof e);
    EXPECT_EQ(read_field(e.address), "http://radio.example/three");
    EXPECT_EQ(read_field(e.name), "Radio Three");
    EXPECT_EQ(e.own_index, 1);
    // Compares the complete record, reserved bytes included, so the program's own table and the
    // studio hold the same entry.
    EXPECT_EQ(std::memcmp(&e, &program->state().media.url_table[1], sizeof e), 0);
    ASSERT_EQ(list->list()->rows().row_count(), 2);
    EXPECT_EQ(list->list()->rows().text(0, 1), "Radio Three");

    // List 23's command 0 (its context menu's edit) opens the dialog for the selected row's entry.
    ListView* view = list->list();
    // Row 1 is now entry 2, since the new entry 1 took row 0. The dialog must open on the entry's
    // index and not on the row number.
    view->select_only(1);
    post_message(WM_APP_LIST_COMMAND, list_number::urls, 0);
    ASSERT_TRUE(test::pump_until([&] { return dialog->visible(); }, 5000)) << log();
    EXPECT_EQ(dialog->index(), 2);
    EXPECT_EQ(dialog->tbnomeurl()->text(), "Radio Two");
    dialog->singleurl()->close();

    // Enter in the search box clicks the search button (75), which marks itself and filters the list;
    // the clear-search button (76) shows every entry again.
    list->tbricercaurl()->setText("THREE");
    QTest::keyClick(list->tbricercaurl(), Qt::Key_Return);
    ASSERT_TRUE(test::pump_until([&] { return view->rows().row_count() == 1; }, 5000)) << log();
    EXPECT_EQ(view->rows().text(0, 1), "Radio Three");
    EXPECT_TRUE(list->button(75)->toggled());
    QTest::mouseClick(list->button(76)->icon(), Qt::LeftButton);
    ASSERT_TRUE(test::pump_until([&] { return view->rows().row_count() == 2; }, 5000)) << log();
    EXPECT_FALSE(list->button(75)->toggled());
    EXPECT_TRUE(list->tbricercaurl()->text().isEmpty());
}

// The video's start line names the element's properties and its description in the words the element
// lists give them (the description, the file's name here, stands just before the time it took).
TEST_F(StreamsWiringTest, AVideosStartLineNamesItsPropertiesAndDescription) {
    if (!test::have_ffmpeg()) GTEST_SKIP() << "no ffmpeg to make the clip";
    const std::string folder = folder_->path() + "clips/";
    fs::create_directories(folder);
    std::string out;
    // Five seconds of test picture with no sound track; the silent stream made below has the same
    // length.
    ASSERT_EQ(test::run_program({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=d=5:s=160x120:r=25",
                                 "-c:v", "mpeg4", folder + "picture.mp4"},
                                &out),
              0)
        << out;
    ElementVideo* video = streams->element_video();
    ASSERT_NE(video, nullptr);
    audio::AudioKit& kit = program->part<ProgramAudio>()->engine()->kit();
    playout_element e{};
    e.kind = element_kind::media_file;
    write_field(e.second_text, folder);
    write_field(e.file_name, "picture.mp4");
    e.element_properties.play_mode = 5;
    e.stream = kit.stream_create_silent(48000, 2, audio::stream_decode, 5.0);
    ASSERT_NE(e.stream, 0u);
    // Two flags, so that a start that reports failure can be told from one that never reports.
    bool answered = false, playing = false;
    video->MPVPlayerInit(e, folder + "picture.mp4", 0, [&](bool p) {
        answered = true;
        playing = p;
    });
    ASSERT_TRUE(test::pump_until([&] { return answered; }, 20000)) << log();
    ASSERT_TRUE(playing) << log();
    const std::string text = log();
    const std::size_t at = text.find("MPV started V=");
    ASSERT_NE(at, std::string::npos) << text;
    // Cuts the text down to the one log line, so the checks below cannot be met by words from
    // other lines. Without a line end the rest of the log is taken.
    const std::string line = text.substr(at, text.find('\n', at) - at);
    // The expected words come from the program's loaded texts, so the check does not depend on the
    // language in use.
    EXPECT_NE(line.find(" - " + cut_and_trim(program->state().config.texts.text(260))), std::string::npos)
        << line;  // play mode 5
    const std::size_t ms = line.find(" - ms=");
    ASSERT_NE(ms, std::string::npos) << line;
    // Takes the 14 characters just before " - ms=", the length of " - picture.mp4", so the
    // description must end exactly there.
    EXPECT_EQ(line.substr(0, ms).substr(ms - std::string(" - picture.mp4").size()), " - picture.mp4") << line;
    // The test made this stream itself and so frees it, through the same kit.
    kit.channel_free(e.stream);
}

}  // namespace
}  // namespace vorna
