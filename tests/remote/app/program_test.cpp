// The program as an operator or a shell script meets it: started on a data folder, started a second
// time, ended by the quit message of another process, its settings file kept byte for byte.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/records/byte_io.h"
#include "remote/process/program_identity.h"
#include "support/program_process_fixture.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
class ProgramTest : public test::ProgramProcessFixture {
protected:
    ProgramTest() : ProgramProcessFixture("VornaStudioRemote") {}
};

std::vector<std::uint8_t> settings_file() {
    std::mt19937 gen(42);
    std::vector<std::uint8_t> body(19'936);
    for (auto& b : body) b = static_cast<std::uint8_t>(gen());
    encode_le<std::int32_t>(body.data() + 19'888, 30);     // a default duration in range
    encode_le<std::int32_t>(body.data() + 19'908, 0x6BE);  // catalogue options set
    const auto v = version_bytes(1.81f);
    body.insert(body.begin(), v.begin(), v.end());
    return body;
}

TEST_F(ProgramTest, SecondCopyBringsTheFirstForwardAndTheQuitMessageEndsIt) {
    const auto cfg = settings_file();
    ASSERT_EQ(cfg.size(), 19'940u);
    test::write_bytes(app_ + "VornaRemote.cfg", cfg);

    QProcess* first = start();
    ASSERT_TRUE(wait_for_log("The shell library for the taskbar does not apply on this system")) << log();
    const std::string d46(46, '-');
    const std::string first_pid = std::to_string(first->processId());
    EXPECT_NE(log().find(" - " + first_pid + " STARTUP " + d46), std::string::npos);

    EXPECT_EQ(run_to_end({}), 0);
    EXPECT_NE(log().find("Vorna REMOTE already running....exiting"), std::string::npos);
    EXPECT_NE(log().find(d46 + "Vorna REMOTE CLOSED" + std::string(50, '-')), std::string::npos);
    EXPECT_EQ(first->state(), QProcess::Running) << "the first copy goes on";
    EXPECT_TRUE(wait_for_log("Brought to the front by a second copy")) << log();
    EXPECT_EQ(log().find(" EXIT "), std::string::npos) << "an early end writes no EXIT line";

    EXPECT_EQ(run_to_end({"--post", "78", "0"}), 2) << "only the messages other programs may send";
    EXPECT_EQ(run_to_end({"--post", "101", "5"}), 0);
    ASSERT_TRUE(first->waitForFinished(30000));
    EXPECT_EQ(first->exitCode(), 0);
    const std::string text = log();
    const std::size_t quit = text.find("Quit Vorna REMOTE on message request=5");
    const std::size_t saved = text.find("Write " + app_ + "VornaRemote.cfg");
    const std::size_t forms = text.find("Close all forms");
    const std::size_t exit = text.find(d46 + " VornaStudioRemote Linux ");
    const std::size_t exit_line = text.find(" - " + first_pid + " EXIT " + d46);
    ASSERT_NE(quit, std::string::npos);
    EXPECT_TRUE(saved != std::string::npos && saved > quit);
    EXPECT_TRUE(forms != std::string::npos && forms > saved);
    EXPECT_TRUE(exit_line != std::string::npos && exit_line > forms);
    EXPECT_NE(exit, std::string::npos);
    EXPECT_EQ(test::read_bytes(app_ + "VornaRemote.cfg"), cfg) << "loaded and saved back byte for byte";
    EXPECT_EQ(fs::status(app_ + "VornaRemote.cfg").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << "it holds the password";
    for (const char* f :
         {"VornaRemoteDevices.cfg", "VornaRemoteKeyboard.cfg", "VornaRemoteFonts.dat", "VornaTemp.dat",
          "Languages/English.lng", "Download/Songs/SongAnnouncement", "Temp/Jolly0", "Download/MidStreamTag"})
        EXPECT_TRUE(fs::exists(app_ + f)) << f;

    EXPECT_EQ(run_to_end({"--post", "101", "5"}), 1) << "no copy runs any more";
}

TEST_F(ProgramTest, AnUnreadableSettingsFileIsKeptAndTheProgramStartsWithDefaults) {
    fs::create_directories(app_ + "VornaRemoteKeyboard.cfg");  // a file the program cannot read
    QProcess* first = start();
    ASSERT_TRUE(wait_for_log("The shell library for the taskbar does not apply on this system")) << log();
    EXPECT_NE(log().find("Error Settings - " + app_ + "VornaRemoteKeyboard.cfg "), std::string::npos)
        << log();
    EXPECT_EQ(run_to_end({"--post", "101", "0"}), 0);
    ASSERT_TRUE(first->waitForFinished(30000));
    EXPECT_NE(log().find("Not saved: " + app_ + "VornaRemoteKeyboard.cfg could not be read at start"),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(app_ + "VornaRemoteKeyboard.cfg"));
    EXPECT_TRUE(fs::exists(app_ + "VornaRemote.cfg"));
}

TEST_F(ProgramTest, TheSessionEndingEndsTheProgramInOrder) {
    QProcess* first = start();
    ASSERT_TRUE(wait_for_log("The shell library for the taskbar does not apply on this system")) << log();
    const std::string pid = std::to_string(first->processId());
    first->terminate();  // SIGTERM, as when the session ends
    ASSERT_TRUE(first->waitForFinished(30000));
    EXPECT_EQ(first->exitCode(), 0);
    const std::string text = log();
    const std::size_t query = text.find("Windows query End Session");
    const std::size_t exit_line = text.find(" - " + pid + " EXIT ");
    ASSERT_NE(query, std::string::npos) << text;
    EXPECT_TRUE(exit_line != std::string::npos && exit_line > query);
}

// The libraries a process has mapped, by file name ("libavcodec.so.59.37.100", ...).
std::string mapped_libraries(qint64 pid) {
    std::string names;
    std::istringstream maps(test::read_text("/proc/" + std::to_string(pid) + "/maps"));
    for (std::string line; std::getline(maps, line);) {
        const std::size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            names += line.substr(slash + 1) + "\n";
    }
    return names;
}

// A started program has not loaded the demuxing, download and zip libraries (and the libraries behind
// them): they are opened when it first decodes, fetches or unpacks something. The ALSA plug-ins the
// sound system loads to list the devices (one brings in FFmpeg's codec library) are let go once the
// list is made.
TEST_F(ProgramTest, TheStartedProgramHasNotLoadedTheMediaDownloadOrZipLibraries) {
    QProcess* first = start();
    ASSERT_TRUE(wait_for_log("The shell library for the taskbar does not apply on this system")) << log();
    ASSERT_TRUE(wait_for_log("List of outputs:")) << log();
    const std::string libraries = mapped_libraries(first->processId());
    EXPECT_NE(libraries.find("libQt6Widgets.so"), std::string::npos) << libraries;
    for (const char* lazy : {"libavformat.so", "libavcodec.so", "libcurl.so", "libzip.so"})
        EXPECT_EQ(libraries.find(lazy), std::string::npos) << lazy << " is loaded at start";
    EXPECT_EQ(run_to_end({"--post", "101", "0"}), 0);
    ASSERT_TRUE(first->waitForFinished(30000));
}

TEST_F(ProgramTest, TheLeftoversOfAnInterruptedRunGoAtTheNextStart) {
    for (const char* f : {".VornaRemote.cfg.tmp-99-1", "Download/.VornaSongs.dat.unzip-Ab12Cd",
                          "Temp/.package-K3j4L5/VornaSongs.dat"})
        test::write_text(app_ + f, "x");
    test::write_text(app_ + "Download/VornaSongs.dat", "kept");
    QProcess* first = start();
    ASSERT_TRUE(wait_for_log("The shell library for the taskbar does not apply on this system")) << log();
    EXPECT_NE(
        log().find("Removed the leftover of an interrupted write: " + app_ + ".VornaRemote.cfg.tmp-99-1"),
        std::string::npos);
    EXPECT_EQ(run_to_end({"--post", "101", "0"}), 0);
    ASSERT_TRUE(first->waitForFinished(30000));
    for (const char* f :
         {".VornaRemote.cfg.tmp-99-1", "Download/.VornaSongs.dat.unzip-Ab12Cd", "Temp/.package-K3j4L5"})
        EXPECT_FALSE(fs::exists(app_ + f)) << f;
    EXPECT_EQ(test::read_text(app_ + "Download/VornaSongs.dat"), "kept");
}

// A wrong argument or a data folder the program cannot use is told on stderr with exit code 2, before
// Qt starts: also where there is no display at all (Qt would end the process before a word).
TEST_F(ProgramTest, AWrongArgumentOrDataFolderIsToldOnStderrBeforeQtStarts) {
    env_.remove("QT_QPA_PLATFORM");
    env_.remove("DISPLAY");
    env_.remove("WAYLAND_DISPLAY");
    const std::string base = folder_->path();
    test::write_text(base + "a-file", "x");
    fs::create_directories(base + "locked");
    fs::create_directories(base + "readonly");
    fs::permissions(base + "locked", fs::perms::none);
    fs::permissions(base + "readonly", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
    // Permissions bind every user but root: as root those cases run as the user nobody.
    const bool as_root = ::geteuid() == 0;
    struct Case {
        QStringList arguments;
        bool permissions;  // the case needs the folder's permissions to bind
        const char* said;
    } cases[] = {
        {{"--bogus"}, false, "unknown argument --bogus\nusage: Vorna"},
        {{"--app-dir", ""}, false, "--app-dir needs a folder"},
        {{"--app-dir", QString::fromStdString(base + "one"), "--app-dir", QString::fromStdString(base + "two")},
         false,
         "--app-dir is given more than once"},
        {{"--app-dir", QString::fromStdString(base + "a-file")}, false, "a-file is not a folder"},
        {{"--app-dir", QString::fromStdString(base + "a-file/app")}, false, "cannot create"},
        {{"--app-dir", QString::fromStdString(base + "locked")}, true, "cannot enter and write in"},
        {{"--app-dir", QString::fromStdString(base + "locked/app")}, true, "cannot create"},
        {{"--app-dir", QString::fromStdString(base + "readonly")}, true, "cannot enter and write in"},
    };
    // Both programs share the check.
    for (const char* name : {"VornaStudioRemote", "VornaSpotRemote"})
        for (const Case& c : cases) {
            const QString program = QStringLiteral(VORNA_BIN_DIR "/") + name;
            QProcess p;
            p.setProcessEnvironment(env_);
            if (c.permissions && as_root) {
                p.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} +
                                       c.arguments);
            } else {
                p.start(program, c.arguments);
            }
            const std::string shown = name + (" " + c.arguments.join(' ').toStdString());
            ASSERT_TRUE(p.waitForFinished(20000)) << shown;
            const std::string err = p.readAllStandardError().toStdString();
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << shown << ": " << err;
            EXPECT_EQ(p.exitCode(), 2) << shown << ": " << err;
            EXPECT_NE(err.find(c.said), std::string::npos) << shown << ": " << err;
        }
    EXPECT_FALSE(fs::exists(base + "one") || fs::exists(base + "two")) << "no data folder of a refused line";
    fs::permissions(base + "locked", fs::perms::owner_all);
}

// scripts/run --demo as the operator meets it: the studio simulator and the program with
// --demo-connect; the program fills its panel, logs in, fetches the package on a side connection and
// opens the studio's announced playlist.
TEST_F(ProgramTest, TheDemoConnectsToTheStudioSimulatorAndReceivesItsPlaylist) {
    QProcess sim;
    sim.setProcessChannelMode(QProcess::MergedChannels);
    sim.start(QStringLiteral(VORNA_BIN_DIR "/studiosim"), {"--demo", "--port", "0"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    std::string said;
    int port = 0;
    const std::string listening = "studiosim listening on 127.0.0.1:";
    while (port == 0 && sim.waitForReadyRead(10000)) {
        said += sim.readAll().toStdString();
        if (const std::size_t at = said.find(listening); at != std::string::npos)
            port = std::atoi(said.c_str() + at + listening.size());
    }
    ASSERT_GT(port, 0) << said;

    QProcess* program = start({"--demo-connect", "--demo-port", QString::number(port)});
    const std::string pid = std::to_string(program->processId());
    // The playlist arrives in the editor's playlist folder, where its file list shows it.
    const std::string playlist = "edit_list.vornap";
    const std::string archive = "Read " + app_ + "Download/VornaSongs.dat - 5 songs";
    // The package and the playlist come on two side connections: either may be done first.
    ASSERT_TRUE(wait_for_log("Playlist received: ")) << log();
    EXPECT_TRUE(fs::exists(app_ + "Download/Playlist/" + playlist));
    ASSERT_TRUE(wait_for_log(archive)) << log();
    std::string text = log();
    const std::size_t demo = text.find("Demo connection requested");
    const std::size_t songs = text.find(archive);
    ASSERT_NE(demo, std::string::npos);
    ASSERT_NE(songs, std::string::npos) << "the package's song archive";
    EXPECT_LT(demo, songs);
    EXPECT_EQ(text.find("Configuration: load_studio_settings is not built yet"), std::string::npos);

    std::string sockets;
    for (const auto& entry : fs::directory_iterator(app_ + "Debug"))
        if (entry.path().filename().string().rfind("Socket_", 0) == 0)
            sockets += test::read_text(entry.path());
    EXPECT_NE(sockets.find("InetRead <- ||||\xF8\xE9"
                           "2;Studio simulator"),
              std::string::npos)
        << sockets;

    EXPECT_EQ(run_to_end({"--post", "101", "1"}), 0);
    ASSERT_TRUE(program->waitForFinished(30000));
    EXPECT_NE(log().find(" - " + pid + " EXIT "), std::string::npos);
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(10000));
    said += sim.readAll().toStdString();

    // What the simulator printed of the frames it received (the password left out).
    const std::string version = studio_remote_identity().version;
    EXPECT_NE(said.find("client 1 <- ||||\\xF8\\xE9VornaStudioRemote;" + version + "\n"), std::string::npos)
        << said;
    bool package_on_side = false;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
        package_on_side |= line.rfind("client 1 ", 0) != 0 && line.ends_with(" <- ||||\\xF8\\xE1");
    EXPECT_TRUE(package_on_side) << said;
    EXPECT_NE(said.find("studiosim stopped"), std::string::npos);
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

// scripts/run --demo twice on one machine: each simulator takes a free port of its own, each program
// is told its simulator's port and logs in there; ending a program ends its simulator.
TEST_F(ProgramTest, TwoDemosOnOneMachineGetTwoPortsAndEachLogsIn) {
    QProcessEnvironment env = env_;
    env.insert("VORNA_BUILD_DIR", QString::fromStdString(std::string(VORNA_BIN_DIR) + "/.."));
    env.insert("VORNA_RUN_NO_BUILD", "1");
    struct Demo {
        std::string app;
        std::unique_ptr<QProcess> script;
        int port = 0;
    };
    std::vector<Demo> demos(2);
    for (std::size_t i = 0; i < demos.size(); ++i) {
        Demo& d = demos[i];
        d.app = folder_->path() + "demo" + std::to_string(i) + "/";
        d.script = std::make_unique<QProcess>();
        d.script->setProcessEnvironment(env);
        d.script->setProcessChannelMode(QProcess::MergedChannels);
        d.script->start(QStringLiteral(VORNA_SOURCE_DIR "/scripts/run"),
                        {"--demo", "--app-dir", QString::fromStdString(d.app)});
        ASSERT_TRUE(d.script->waitForStarted(10000));
    }
    const std::string listening = "the studio simulator listens on 127.0.0.1:";
    for (Demo& d : demos) {
        std::string said;
        while (d.port == 0 && d.script->waitForReadyRead(20000)) {
            said += d.script->readAll().toStdString();
            if (const std::size_t at = said.find(listening); at != std::string::npos)
                d.port = std::atoi(said.c_str() + at + listening.size());
        }
        ASSERT_GT(d.port, 0) << said;
    }
    EXPECT_NE(demos[0].port, demos[1].port);
    const auto main_log = [](const std::string& app) {
        std::string all;
        std::error_code ec;
        for (fs::directory_iterator it(app + "Debug", ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string().rfind("VornaStudioRemote_", 0) == 0)
                all += test::read_text(it->path());
        return all;
    };
    for (Demo& d : demos) {
        // Logged in to its own simulator: the archive of the demo's package is read.
        bool in = false;
        for (int waited = 0; !in && waited < 30000; waited += 100) {
            in = main_log(d.app).find("Download/VornaSongs.dat - 5 songs") != std::string::npos;
            if (!in) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(in) << main_log(d.app);
    }
    for (Demo& d : demos) {
        QProcess quit;
        quit.setProcessEnvironment(env_);
        quit.start(QStringLiteral(VORNA_BIN_DIR "/VornaStudioRemote"),
                   {"--app-dir", QString::fromStdString(d.app), "--post", "101", "1"});
        ASSERT_TRUE(quit.waitForFinished(30000));
        EXPECT_EQ(quit.exitCode(), 0);
        EXPECT_TRUE(d.script->waitForFinished(30000)) << "the script ends with its program";
        // The studio it connected to, as its settings keep it: its own simulator's port.
        const std::string cfg = test::read_text(d.app + "VornaRemote.cfg");
        ASSERT_GE(cfg.size(), 4u + 396u);
        EXPECT_EQ(decode_le<std::int32_t>(reinterpret_cast<const std::uint8_t*>(cfg.data()) + 4 + 392),
                  d.port);
    }
    // Each simulator ended with its script: its port is free again.
    for (const Demo& d : demos) {
        QProcess sim;
        sim.start(QStringLiteral(VORNA_BIN_DIR "/studiosim"), {"--demo", "--port", QString::number(d.port)});
        ASSERT_TRUE(sim.waitForStarted(10000));
        std::string said;
        while (said.find("listening") == std::string::npos && sim.waitForReadyRead(10000))
            said += sim.readAll().toStdString();
        EXPECT_NE(said.find("listening on 127.0.0.1:" + std::to_string(d.port)), std::string::npos) << said;
        sim.terminate();
        sim.waitForFinished(10000);
    }
}

}  // namespace
}  // namespace vorna
