// What the tests of the running program share: choosers that answer at once, the program started on
// a sound system of the test's, and the studio's song archive file as a package brings it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include "platform/audio/device_backend.h"
#include "platform/core/app_folder.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/records/byte_io.h"
#include "platform/text/fixed_field.h"
#include "platform/forms/controls.h"
#include "remote/app/remote_wiring.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/subsystems.h"
#include "remote/settings/file_choosers.h"
#include "remote/songs/song_tables.h"
#include "support/test_support.h"

namespace vorna::test {

// The operator types a studio's name, address, port and password into the main window and connects.
inline void log_in_through_main_window(QWidget* main_window, int port) {
    QTest::keyClicks(find_control<QLineEdit>(main_window, "tbvornastudionome"), "North");
    QTest::keyClicks(find_control<QLineEdit>(main_window, "tbvornastudioip"), "127.0.0.1");
    QTest::keyClicks(find_control<QLineEdit>(main_window, "tbvornastudioporta"), QString::number(port));
    QTest::keyClicks(find_control<QLineEdit>(main_window, "tbvornastudiopassword"), "demo");
    find_control<QPushButton>(main_window, "cmdconnetto")->click();
}

// The choosers' dialogs answer at once with the paths a test sets.
class AnsweringDialogs final : public ChooserDialogs {
public:
    explicit AnsweringDialogs(std::vector<std::string>* paths) : paths_(paths) {}
    void open(const ChooserRequest&, std::function<void(const ChooserAnswer&)> done) override {
        done(ChooserAnswer{true, *paths_, 0});
    }

private:
    std::vector<std::string>* paths_;
};

// The options of a program started inside the test process on the data folder app: no settling wait, no
// message boxes (the errors of a missing language file or font are dropped), every question answered
// No. Tests set their own hooks over these.
inline ProgramOptions quiet_program_options(const std::string& app) {
    ProgramOptions o;
    o.app_folder = app;
    o.font_message = [](const std::string&, const std::string&) {};
    o.fatal_message = [](const std::string&, const std::string&) {};
    o.ask_yes_no = [](const std::string&, const std::string&) { return false; };
    return o;
}

// Types the studio's name, 127.0.0.1, the port and the password "demo" into the main window's boxes
// and clicks connect (the connection then goes on in the event loop).
inline void connect_to_local_studio(RemoteProgram& program, int port) {
    log_in_through_main_window(program.main_window()->form(), port);
}

// VornaStudioRemote on its wired subsystems (quiet_program_options and the test's own options),
// started inside the test on the data folder app, its audio kit on the test's sound system (device 0
// on the offline clock when asked). The data folder before it comes back when the object goes.
class StartedProgram {
public:
    StartedProgram(const std::string& app, audio::AudioBackend* backend, bool offline = false,
                   const std::function<void(ProgramOptions&)>& options = {})
        : previous_app_(app_folder()) {
        QStandardPaths::setTestModeEnabled(true);
        ProgramOptions o = quiet_program_options(app);
        if (options) options(o);
        WiringOptions wiring;
        wiring.audio.kit.backend = backend;
        if (offline) wiring.audio.kit.null_clock = audio::NullClock::offline;
        program_ = make_remote_program(std::move(o), std::move(wiring));
        started_ = program_->start();
    }
    ~StartedProgram() {
        program_.reset();
        set_app_folder(previous_app_);
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool started() const { return started_; }
    RemoteProgram* operator->() const { return program_.get(); }
    RemoteProgram& operator*() const { return *program_; }

private:
    std::string previous_app_;
    std::unique_ptr<RemoteProgram> program_;
    bool started_ = false;
};

// Attached after the program's parts: takes one port away again (a program that lacks it).
template <class Port>
class WithoutPort final : public Subsystem {
public:
    void attach(RemoteProgram& program) override {
        PortRegistry& ports = program.ports();
        if (Port* port = ports.find<Port>()) ports.withdraw<Port>(*port);
    }
};

// VornaStudioRemote on its wired parts with one more attached after them (a WithoutPort), started on a
// data folder of its own; the fatal messages it showed ("caption|text").
class RequiredPortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<TempFolder>("port-needs");
        previous_app_ = app_folder();
    }
    void TearDown() override {
        program.reset();
        set_app_folder(previous_app_);
    }
    // Whether the program started.
    bool start(std::unique_ptr<Subsystem> extra) {
        ProgramOptions o = quiet_program_options(folder_->path() + "app/");
        o.fatal_message = [this](const std::string& caption, const std::string& text) {
            fatal_messages.push_back(caption + "|" + text);
        };
        Subsystems parts = wired_subsystems(o);
        if (extra) parts.add(std::move(extra));
        program = std::make_unique<RemoteProgram>(std::move(o), std::move(parts));
        return program->start();
    }
    // The one fatal message of a program with `extra` that did not start; "" when it started or
    // showed another number of messages. The program is gone afterwards.
    std::string refusal(std::unique_ptr<Subsystem> extra) {
        fatal_messages.clear();
        const bool started = start(std::move(extra));
        program.reset();
        return !started && fatal_messages.size() == 1 ? fatal_messages.front() : std::string();
    }

    std::unique_ptr<TempFolder> folder_;
    std::string previous_app_;
    std::unique_ptr<RemoteProgram> program;
    std::vector<std::string> fatal_messages;
};

// VornaSongs.dat: the version, the rest of the 472-byte header, record 0 and the songs (artist,
// title; the file "<artist> - <title>.mp3"), each with its index at +704.
inline std::vector<std::uint8_t> song_archive_file(
    const std::vector<std::pair<std::string, std::string>>& songs) {
    std::vector<std::uint8_t> bytes(472 + 1036 * (songs.size() + 1), 0);
    const auto v = version_bytes(8.81f);
    std::copy(v.begin(), v.end(), bytes.begin());
    for (std::size_t i = 0; i < songs.size(); ++i) {
        std::uint8_t* r = bytes.data() + 472 + 1036 * (i + 1);
        const auto& [artist, title] = songs[i];
        std::copy(artist.begin(), artist.end(), r);
        std::copy(title.begin(), title.end(), r + 60);
        const std::string file = artist + " - " + title + ".mp3";
        std::copy(file.begin(), file.end(), r + 120);
        encode_le<std::int32_t>(r + 704, static_cast<std::int32_t>(i + 1));
    }
    return bytes;
}

// Two rock songs in the song archive, valid at every hour of every day: "Artist n", "Title n",
// file "song<n><extension>" (n = 1, 2).
inline void put_two_rock_songs(SongTables& archive, const std::string& extension) {
    archive.songs.assign(3, song_record{});
    archive.song_count = 2;
    for (int i = 1; i <= 2; ++i) {
        song_record& s = archive.songs[static_cast<std::size_t>(i)];
        write_field(s.artist, "Artist " + std::to_string(i));
        write_field(s.title, "Title " + std::to_string(i));
        write_field(s.file_name, "song" + std::to_string(i) + extension);
        write_field(s.genre1, "rock");
        s.validity_rule = {0xFFFFFF, 127, 4095, 1, 0};
    }
}

}  // namespace vorna::test
