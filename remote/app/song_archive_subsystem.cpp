// The song archive bound to the running program.
#include "remote/app/song_archive_subsystem.h"

#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

namespace {

SongServices program_song_services(RemoteProgram& program) {
    SongServices s;
    s.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    s.report_wrong_file_version = [](const std::string& path, float version) {
        report_wrong_file_version(path, version);
    };
    s.restart_song_list_timer = [&program] { program.restart_timer("aggiornalistacanzoni"); };
    s.send_to_studio = [&program](std::string payload) {
        run_on_ui_thread([&] { program.subsystems().link->send_to_studio(std::move(payload)); });
    };
    s.find_in_folder_list = [&program](const std::string& file_name) {
        std::string folder;
        run_on_ui_thread([&] { folder = program.subsystems().config->find_in_folder_list(file_name); });
        return folder;
    };
    return s;
}

}  // namespace

ProgramSongArchive::ProgramSongArchive() = default;
ProgramSongArchive::~ProgramSongArchive() = default;

void ProgramSongArchive::attach(RemoteProgram& program) {
    program_ = &program;
    archive_ = std::make_unique<SongArchive>(program.state(), program_song_services(program));
}

void ProgramSongArchive::load_song_archive() {
    if (archive_) archive_->load_song_archive();
}

void ProgramSongArchive::load_holidays() {
    if (program_) vorna::load_holidays(program_->state().holiday_table.all());
}

void install_song_archive(Subsystems& subsystems) {
    subsystems.songs = std::make_unique<ProgramSongArchive>();
}

}  // namespace vorna
