// VornaStudioRemote on its wired subsystems for the pre-listen window's tests: offscreen, the audio
// engine on the null device with an offline clock and one output of the scripted sound system (which
// the tests pull), window placements of the test alone, and the studio simulator with a song archive.
#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <QStandardPaths>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/app_folder.h"
#include "platform/text/text_cipher.h"
#include "remote/app/app_test_support.h"
#include "remote/app/prelisten_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "support/test_support.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna::test {

class PrelistenProgramFixture : public ::testing::Test {
protected:
    // The temporary folder (name), the short media folder (prefix), the studio's songs (artist,
    // title) and the program started with the installation settings ini (none when empty); adjust
    // changes its options after those, before the start.
    void start_program(const std::string& name, const std::string& media_prefix,
                       const std::vector<std::pair<std::string, std::string>>& songs,
                       const std::function<void(ProgramOptions&)>& adjust = {}, const std::string& ini = {}) {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<TempFolder>(name);
        // Window placements of this test alone (test programs run side by side).
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(folder_->path() + "settings"));
        previous_app_ = app_folder();
        media_ = make_short_folder(media_prefix);
        studio_ = folder_->path() + "studio/";
        std::filesystem::create_directories(studio_);
        write_bytes(studio_ + "VornaSongs.dat", song_archive_file(songs));
        studiosim::SimOptions so;
        so.password = encipher_text("demo", kDefaultTextCipherKey);
        so.fixtures_folder = studio_;
        so.package_extras["VornaStudiocfg.tmp"] = studiosim::demo_studio_settings_file();
        sim = std::make_unique<studiosim::StudioSim>(so);
        ASSERT_TRUE(sim->start());

        backend_.set_endpoints({audio::test::endpoint("Speakers", false, true, 44100, 2)});
        const std::string app = folder_->path() + "app/";
        std::filesystem::create_directories(app);
        if (!ini.empty()) write_text(app + "VornaStudioRemote.ini", ini);
        ProgramOptions o = quiet_program_options(app);
        apply_program_settings(o);
        if (adjust) adjust(o);
        WiringOptions wiring;
        wiring.audio.kit.null_clock = audio::NullClock::offline;
        wiring.audio.kit.backend = &backend_;
        Subsystems parts = wired_subsystems(o, std::move(wiring));
        for (std::unique_ptr<Subsystem>& extra : extra_parts_) parts.add(std::move(extra));
        extra_parts_.clear();
        parts.for_each([this](Subsystem& s) {
            if (auto* p = dynamic_cast<ProgramPrelisten*>(&s)) part_ = p;
        });
        ASSERT_NE(part_, nullptr);
        program = std::make_unique<RemoteProgram>(std::move(o), std::move(parts));
        ASSERT_TRUE(program->start());
    }
    void stop_program() {
        program.reset();
        sim.reset();
        set_app_folder(previous_app_);
        if (!media_.empty()) std::filesystem::remove_all(media_);
    }

    // Parts of the test added after the program's own: they are attached last, so a port they provide
    // takes the place of the program's before any part is wired.
    std::vector<std::unique_ptr<Subsystem>> extra_parts_;
    audio::ScriptedAudioBackend backend_;
    std::unique_ptr<TempFolder> folder_;
    std::string previous_app_, media_, studio_;
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<RemoteProgram> program;
    ProgramPrelisten* part_ = nullptr;
};

}  // namespace vorna::test
