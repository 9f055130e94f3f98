// The spot program as the operator and other processes meet it: started on a fresh data folder it
// makes its folders and shows its main window; closing the window, the idle rule and the quit message
// of another process end it in order; a second copy brings the first to the front; a data folder on a
// network drive ends it at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/forms/grab.h"
#include "platform/records/byte_io.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/window_messages.h"
#include "spot/audio/spot_audio.h"
#include "spot/elements/spot_element_description.h"
#include "spot/main/spot_link_part_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_shell_part_window.h"
#include "spot/prelisten/spot_prelisten_window.h"
#include "spot/prelisten/spot_recorder_window.h"
#include "spot/prelisten/spot_speech_window.h"
#include "spot/studiolink/spot_studio.h"
#include "support/program_process_fixture.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Most tests here build a SpotProgram inside the test process, with a clock the test moves, a
// scripted sound system and message boxes collected as text. They start it, change its state or
// send it a request, and then read close_request(), the files and the log, before finish() ends
// it. One test adds a page whose port is missing, and one refuses the drive, so that the start-up
// itself fails. The last test runs the program file as real processes, which share one data folder
// and one log.
class SpotProgramTest : public test::AppFolderFixture {
protected:
    // The options hold this and the address of sound_system, so the program must be gone before
    // the fixture is. The tests keep it in a local variable, which ends with the test body.
    std::unique_ptr<SpotProgram> make() {
        SpotProgramOptions o;
        o.app_folder = app();
        o.fatal_message = [this](const std::string&, const std::string& text) { boxes.push_back(text); };
        o.font_message = [this](const std::string&, const std::string& text) { boxes.push_back(text); };
        // The clock reads the member at each call, so a test lets time pass by adding to seconds.
        o.seconds = [this] { return seconds; };
        o.audio_kit.backend = &sound_system;  // a machine without audio devices
        o.audio_kit.null_clock = audio::NullClock::offline;
        return std::make_unique<SpotProgram>(std::move(o));
    }
    // Gives the index of the first line holding the text, or npos. npos is the largest std::size_t
    // and would pass any "later than" comparison, so callers check for it before they compare
    // positions.
    std::size_t position(const std::string& text) const {
        const std::vector<std::string> lines = test::main_log_texts();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return i;
        return std::string::npos;
    }
    double seconds = 1000.0;
    std::vector<std::string> boxes;
    audio::ScriptedAudioBackend sound_system;
};

TEST_F(SpotProgramTest, StartsOnAFreshFolderShowsItsWindowAndEndsInOrderOnTheQuitMessage) {
    auto program = make();
    ASSERT_TRUE(program->start());
    for (const char* f :
         {"Debug", "Download/Sequences", "Download/LogSpot", "Temp/Jolly0", "CSV", "Languages/English.lng"})
        EXPECT_TRUE(fs::exists(app() + f)) << f;
    QWidget* window = program->main_window()->form();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), main_caption(spot_remote_identity()));
    ASSERT_NE(program->link_part(), nullptr);
    NamedTimer* keepalive = program->link_part()->serverkeepalive();
    ASSERT_NE(keepalive, nullptr);
    EXPECT_TRUE(keepalive->enabled());
    EXPECT_EQ(keepalive->interval(), 55000);
    ASSERT_NE(program->shell_part(), nullptr);
    // The transfer timer exists from the start but stays off.
    EXPECT_FALSE(program->shell_part()->transfer_timer(SpotTransferTimer::trasferiscicliente)->enabled());
    EXPECT_TRUE(program->aggiornameter()->enabled());
    EXPECT_EQ(program->state().program.user_agent, "VORNASPOT/" + spot_remote_identity().version);
    EXPECT_TRUE(test::log_mentions("The x86 runtime redistributable does not apply on this system"));
    // The audio: the pre-listen card plays on the no-sound device, the master mixer runs.
    ASSERT_NE(program->audio(), nullptr);
    // This reference is used again after finish(), which stops the audio but leaves the object in
    // place until the program is destroyed.
    RemoteAudio& audio = program->audio()->engine();
    EXPECT_TRUE(audio.live(program->state().audio.vornacard[card_index::prelisten_output].mixerhandle));
    EXPECT_TRUE(audio.live(audio.play().master_mixer));
    // The pre-listen window is what every window asks to pre-listen through.
    ASSERT_NE(program->prelisten(), nullptr);
    // The address is compared, so the port must lead to this very window and not to another one of
    // the same type.
    EXPECT_EQ(program->ports().find<PrelistenWindow>(), &program->prelisten()->window());
    EXPECT_TRUE(program->MPVSincroVideo()->enabled());
    // The pre-listen window's resize timers: made, waiting for a resize.
    for (const auto& [timer, ms] : {std::pair{program->prelisten()->aggiornaonda(), 500},
                                    std::pair{program->prelisten()->tmcopertinapreascolto(), 1000}}) {
        ASSERT_NE(timer, nullptr) << ms;
        EXPECT_EQ(timer->interval(), ms) << ms;
        EXPECT_FALSE(timer->enabled()) << ms;
    }
    // Two null pointers would also be equal here, so the next line checks that there is a recorder
    // at all. The speech windows are checked in the same way.
    EXPECT_EQ(program->ports().find<SpotRecording>(), program->recorder());
    EXPECT_NE(program->recorder(), nullptr);
    EXPECT_EQ(program->ports().find<SpeechWindows>(), program->speech());
    EXPECT_NE(program->speech(), nullptr);

    EXPECT_EQ(program->main_window()->status_text(1), main_caption(spot_remote_identity()));
    QApplication::processEvents();  // the status bar's layout after its first text
    const std::string png = std::string(VORNA_TEST_OUTPUT_DIR) + "/spot_main_window.png";
    ASSERT_TRUE(grab_to_png(window, png));
    // The picture is read back from the file. An unreadable PNG gives an empty image of width 0,
    // which fails the width check as well.
    const QImage shot(QString::fromStdString(png));
    EXPECT_GE(shot.width(), 600);

    // A change not yet saved is written before the program ends.
    write_field(program->state().breaks.customer_table[1].name, "Alpha");
    // The test changes the table directly, so it has to set the mark itself. The save puts it back
    // to 0.
    program->state().spot.customers_modified = kModified;
    // The handler saves before it returns: the mark is 0 and Customers.dat exists before finish()
    // is called. The 5 comes back as the text of close_request().
    program->Win_1_MessageProc(WM_APP_QUIT_REQUEST, 5, 0, "");
    EXPECT_EQ(program->close_request(), "5");
    EXPECT_EQ(program->state().spot.customers_modified, 0);
    EXPECT_TRUE(fs::exists(app() + "Download/Sequences/Customers.dat"));
    program->finish();
    // finish() replaces the request "5" with "CLOSE", so the reason has to be read before it.
    EXPECT_EQ(program->close_request(), "CLOSE");
    EXPECT_FALSE(program->audio()->started());
    EXPECT_FALSE(audio.live(audio.play().master_mixer));
    const std::size_t quit = position("Close Vorna SPOT on message request=5");
    // position() finds the first match, so a later place than the quit line also shows that the
    // settings file was not written earlier in the run.
    const std::size_t saved = position("Write " + app() + "VornaRemote.cfg");
    const std::size_t exit = position(" EXIT ");
    ASSERT_NE(quit, std::string::npos);
    EXPECT_TRUE(saved != std::string::npos && saved > quit);
    EXPECT_TRUE(exit != std::string::npos && exit > saved);
    for (const char* f :
         {"VornaRemote.cfg", "VornaRemoteDevices.cfg", "VornaSpotRemoteCsv.cfg", "VornaRemoteFolders.dat"})
        EXPECT_TRUE(fs::exists(app() + f)) << f;
}

// A page that requires a port no part provides stops the start-up: the operator is told which part
// lacks what, and the program ends with code 3. The ports that are there count.
struct UnprovidedPort {
    virtual ~UnprovidedPort() = default;
};
struct NeedyPage final : SpotSubsystem {
    void attach(SpotProgram&) override {}
    // A need pairs a port type with the words that begin its complaint, here "The needy page needs
    // " followed by the type. SpotStudio is provided by the program's own parts and must not
    // appear in the message.
    void require(PortNeeds& needs) const override {
        needs.need<SpotStudio>("The studio's commands");
        needs.need<UnprovidedPort>("The needy page");
    }
};

TEST_F(SpotProgramTest, APortNoPartProvidesEndsTheStartUpWithTheReason) {
    SpotProgramOptions o;
    o.app_folder = app();
    o.fatal_message = [this](const std::string&, const std::string& text) { boxes.push_back(text); };
    // Font messages are dropped, so that boxes counts only the fatal ones and must hold exactly
    // one.
    o.font_message = [](const std::string&, const std::string&) {};
    o.audio_kit.backend = &sound_system;
    o.audio_kit.null_clock = audio::NullClock::offline;
    SpotSubsystems pages;
    pages.add(std::make_unique<NeedyPage>());
    SpotProgram program(std::move(o), std::move(pages));
    // run() is used instead of start() because it returns the program's exit code. With the
    // start-up refused it comes back at once.
    EXPECT_EQ(program.run(), 3);
    EXPECT_FALSE(program.started());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("The needy page needs "), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("UnprovidedPort"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[0].find("SpotStudio"), std::string::npos) << boxes[0];
}

TEST_F(SpotProgramTest, TheWindowClosesTheProgramOnlyWithoutAConnection) {
    auto program = make();
    ASSERT_TRUE(program->start());
    // The 7 belongs to no real connection. A value other than -1 is enough for the program to
    // count as connected.
    program->state().link.connection_slots[0].socket = 7;
    bool cancel = false;
    program->Win_1_Close(cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(program->close_request(), "") << "connected, closing the window only disconnects";
    // With the slot back at -1 the same call requests the end, with "1" as its reason.
    program->state().link.connection_slots[0].socket = -1;
    program->Win_1_Close(cancel);
    EXPECT_EQ(program->close_request(), "1");
    program->finish();
}

TEST_F(SpotProgramTest, TheIdleRuleEndsAnIdleProgramButNotOneWithUnsentChanges) {
    auto program = make();
    ASSERT_TRUE(program->start());
    SpotMainLoop& loop = *program->main_loop();
    program->state().spot.sequences_modified = kModified;
    // One jump carries the clock past the idle limit, so a single turn is enough for the rule to
    // apply.
    seconds += kSpotIdleSeconds + 1;
    loop.turn();
    EXPECT_EQ(program->close_request(), "") << "unsent changes and no connection: the program stays open";
    // Clearing the mark by hand stands for a save that went through. From here on only the open
    // slot holds the program back.
    program->state().spot.sequences_modified = 0;
    program->state().link.connection_slots[3].socket = 9;
    // The clock must move a whole second before each turn; otherwise the loop does not do its
    // once-a-second work and the check would prove nothing.
    seconds += 1;
    loop.turn();
    EXPECT_EQ(program->close_request(), "") << "a transfer runs";
    program->state().link.connection_slots[3].socket = -1;
    seconds += 1;
    loop.turn();
    // An idle end leaves the same request, "1", as closing the window.
    EXPECT_EQ(program->close_request(), "1");
    program->finish();
}

// A voice intro over the pre-listen (a midstream tag's file) is logged with its file and its properties
// in the words the element lists give them: play mode, level and fade-out.
TEST_F(SpotProgramTest, AVoiceIntrosLogLineNamesItsPropertiesInTheListsWords) {
    auto program = make();
    ASSERT_TRUE(program->start());
    const std::string media = test::make_short_folder("vvi");  // fits an element's folder field
    audio::test::write_wav(media + "jingle.wav", audio::test::sine(440.0, 1.0));
    playout_element e{};
    e.kind = element_kind::media_file;
    // An element keeps its folder in second_text and its name in file_name. The log line joins the
    // two into one path.
    write_field(e.second_text, media);
    write_field(e.file_name, "jingle.wav");
    const audio::Handle overlay = program->audio()->start_midstream_overlay(e);
    ASSERT_NE(overlay, 0u);
    // The expected words come from the describer itself, so the test does not fix their wording.
    // The check for text 260 makes sure that the description is not empty or missing the play
    // mode.
    const std::string properties = program->describer()->describe_properties(e);
    ASSERT_NE(properties.find(cut_and_trim(program->state().config.texts.text(260))), std::string::npos)
        << properties;  // play mode 5
    const std::size_t line = position("Start Voice Intro: ");
    ASSERT_NE(line, std::string::npos);
    const std::string text = test::main_log_texts()[line];
    EXPECT_NE(text.find(media + "jingle.wav - " + properties + " - Handle:" + std::to_string(overlay)),
              std::string::npos)
        << text;
    // The test never stops the overlay, so the program finishes first and the wav file is no
    // longer in use when its folder is removed. The test made that folder itself and must remove
    // it itself.
    program->finish();
    fs::remove_all(media);
}

// Saves cut off by a kill leave their temporary files beside the data files: the next start removes
// them, and only them.
TEST_F(SpotProgramTest, TheLeftoversOfInterruptedSavesGoAtTheNextStart) {
    const std::string leftovers[] = {"Download/Sequences/.Customers.dat.tmp-4711-3",
                                     "Download/Sequences/.Sequences.dat.tmp-4711-12", ".VornaRemote.cfg.tmp-9-0",
                                     "Temp/.package-Ab12Cd/files/Holidays.cfg"};
    for (const std::string& f : leftovers) test::write_text(app() + f, std::string(10'000, 'x'));
    // This name has the same ending but no leading dot. A clean-up that looked only for ".tmp-"
    // would delete the operator's file.
    test::write_text(app() + "Download/Sequences/notes.tmp-4711-3", "the operator's");
    auto program = make();
    ASSERT_TRUE(program->start());
    for (const std::string& f : leftovers) EXPECT_FALSE(fs::exists(app() + f)) << f;
    // The whole package folder goes, not only the file inside it.
    EXPECT_FALSE(fs::exists(app() + "Temp/.package-Ab12Cd"));
    EXPECT_EQ(test::read_text(app() + "Download/Sequences/notes.tmp-4711-3"), "the operator's");
    EXPECT_TRUE(test::log_mentions("Removed the leftover of an interrupted write: " + app() +
                                   "Download/Sequences/.Customers.dat.tmp-4711-3"));
    program->finish();
}

TEST_F(SpotProgramTest, ADataFolderOnANetworkDriveEndsTheProgramAtOnce) {
    SpotProgramOptions o;
    o.app_folder = app() + "share/";
    // The answer is forced, so no network drive is needed. The drive has to be judged before the
    // folders are made and the log is opened, since both would write to it.
    o.unusable_drive = [](const std::string&) { return true; };
    SpotProgram program(std::move(o));
    EXPECT_FALSE(program.start());
    EXPECT_FALSE(fs::exists(app() + "share/Debug")) << "nothing is written, no log line";
}

// The program file itself, as other processes meet it.
class SpotProcessTest : public test::ProgramProcessFixture {
protected:
    // The name tells the base fixture which program to run; starting it, waiting for it and
    // reading its log come from there.
    SpotProcessTest() : ProgramProcessFixture("VornaSpotRemote") {}
};

TEST_F(SpotProcessTest, ASecondCopyBringsTheFirstForwardAndThePostedQuitEndsItInOrder) {
    // A settings file from the last run, with its ruled fields in range: it comes back byte for byte.
    std::vector<std::uint8_t> cfg = test::random_bytes(19'936, 7);
    // These five little-endian numbers are set to allowed values. Random ones could be corrected
    // on loading, and the file written back would then differ.
    encode_le<std::int32_t>(cfg.data() + 19884, 4);
    encode_le<std::int32_t>(cfg.data() + 19888, 15);
    encode_le<std::int32_t>(cfg.data() + 19248, 0);
    encode_le<std::int32_t>(cfg.data() + 19892, 3);
    encode_le<std::int32_t>(cfg.data() + 19904, 2);
    cfg = test::with_version(cfg);
    fs::create_directories(app_);
    test::write_bytes(app_ + "VornaRemote.cfg", cfg);

    QProcess* first = start();
    // The number is taken while the process runs, because QProcess gives 0 once it has ended. It
    // later tells the first copy's EXIT line from those of other copies in the same log.
    const std::string pid = std::to_string(first->processId());
    // The second copy starts only after this line, so that it meets a first copy that is already
    // well through its start-up.
    ASSERT_TRUE(wait_for_log("explorerframe.dll does not apply on this system")) << log();
    EXPECT_EQ(run_to_end({}), 0);
    EXPECT_NE(log().find("VornaSpotRemote already running....exiting"), std::string::npos);
    // The first copy writes this line in its own time, perhaps after the second has ended, so the
    // test waits for it. The line before was written by a process that is already gone and can be
    // read at once.
    EXPECT_TRUE(wait_for_log("Brought to the front by a second copy")) << log();
    EXPECT_EQ(first->state(), QProcess::Running);

    // The exit code of --post tells the outcomes apart: 2 for a message that may not be sent, 0
    // for one that was posted, and 1 when no copy is there to receive it, as in the last check.
    EXPECT_EQ(run_to_end({"--post", "78", "0"}), 2) << "only the messages other programs may send";
    EXPECT_EQ(run_to_end({"--post", "101", "5"}), 0);
    // Posting does not wait for the first copy to end, so its exit is awaited here, for at most 30
    // seconds, before the log and the settings file are read.
    ASSERT_TRUE(first->waitForFinished(30000));
    EXPECT_EQ(first->exitCode(), 0);
    const std::string text = log();
    const std::size_t quit = text.find("Close Vorna SPOT on message request=5");
    // The positions are offsets into one text taken after the exit, so they compare directly as an
    // order in time.
    const std::size_t saved = text.find("Write " + app_ + "VornaSpotRemoteCsv.cfg");
    const std::size_t exit = text.find(" - " + pid + " EXIT ");
    ASSERT_NE(quit, std::string::npos);
    EXPECT_TRUE(saved != std::string::npos && saved > quit);
    EXPECT_TRUE(exit != std::string::npos && exit > saved);
    EXPECT_EQ(test::read_bytes(app_ + "VornaRemote.cfg"), cfg);
    EXPECT_EQ(run_to_end({"--post", "101", "5"}), 1) << "no copy runs any more";
}

}  // namespace
}  // namespace vorna
