// The song archive bound to the running program.
#include "remote/app/song_archive_subsystem.h"

#include "platform/core/log.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/element_media.h"
#include "remote/audio/stream_channels.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/command_codes.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/message_window.h"
#include "remote/songs/song_archive.h"
#include "remote/studiolink/studio_commands.h"
#include "remote/studiolink/studio_sender.h"

namespace vorna {

namespace {

// sound_header1 for a file element of that folder and name: the engine's own call fills the tag
// record.
bool open_song_media(RemoteProgram& program, const std::string& folder, const std::string& file_name,
                     std::uint32_t flags, tag_trailer& tag) {
    ElementMedia* media = program.ports().find<ElementMedia>();
    if (!media) return false;
    playout_element element{};
    element.kind = element_kind::media_file;
    write_field(element.second_text, folder);
    write_field(element.file_name, file_name);
    // The folder is known: a file of the same name elsewhere in the folder list is not this song.
    constexpr bool kNoSearch = true;
    return media->sound_header1(element, flags, kNoSearch, &tag) != 0;
}

}  // namespace

ProgramSongArchive::ProgramSongArchive() = default;

ProgramSongArchive::~ProgramSongArchive() {
    aggiornalistacanzoni_.reset();
    if (program_ && archive_) {
        program_->ports().withdraw<SongArchiveFiles>(*archive_);
        program_->ports().withdraw<SongRecordEdits>(*archive_);
    }
}

void ProgramSongArchive::attach(RemoteProgram& program) {
    program_ = &program;
    SongServices s;
    s.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    s.report_wrong_file_version = [](const std::string& path, float version) {
        report_wrong_file_version(path, version);
    };
    s.restart_song_list_timer = [this] { restart_song_list_timer(); };
    s.remove_song_list_item = [&program](int list, std::int32_t index) {
        program.remove_keyed_rows(list, index);
    };
    s.song_table_resized = [&program](std::int32_t song_count) {
        program.state().archive.resize_work_arrays(song_count);
    };
    s.send_to_studio = [&program](std::string payload) {
        run_on_ui_thread([&] {
            if (StudioSender* link = program.ports().find<StudioSender>())
                link->send_to_studio(std::move(payload));
        });
    };
    s.open_media = [&program](const std::string& folder, const std::string& file_name, std::uint32_t flags,
                              tag_trailer& tag) {
        return open_song_media(program, folder, file_name, flags, tag);
    };
    s.find_in_folder_list = [&program](const std::string& file_name) {
        std::string folder;
        run_on_ui_thread([&] {
            if (FolderDirectory* folders = program.ports().find<FolderDirectory>())
                folder = folders->find_in_folder_list(file_name);
        });
        return folder;
    };
    archive_ = std::make_unique<SongArchive>(program.state().archive, program.state().config, std::move(s));

    PortRegistry& ports = program.ports();
    ports.provide<ProgramSongArchive>(*this);
    ports.provide<SongArchiveFiles>(*archive_);
    ports.provide<SongRecordEdits>(*archive_);
    ports.provide<SongListRefresh>(*this);

    program.messages().on(WM_APP_STREAM_META,
                          [this](std::intptr_t channel, std::intptr_t value, const std::string&) {
                              read_stream_tags(channel, value);
                          });
    program.messages().on(WM_APP_STREAM_TITLE,
                          [this](std::intptr_t channel, std::intptr_t, const std::string& title) {
                              show_prelisten_stream_title(channel, title);
                          });
}

void ProgramSongArchive::wire(RemoteProgram& program) {
    // The studio's song commands: the bytes after the code go to the archive.
    StudioCommands* link = program.ports().find<StudioCommands>();
    if (!link) return;
    SongArchive& a = *archive_;
    link->set_command(CMD_SONG_RECORD, [&a](const LinkCommand& c) { a.handle_song_record(c.parameters); });
    link->set_command(CMD_ARTIST_DISTANCE,
                      [&a](const LinkCommand& c) { a.handle_artist_distance(c.parameters); });
    link->set_command(CMD_SONG_PLAYED, [&a](const LinkCommand& c) {
        if (!c.parameters.empty()) a.handle_song_played(c.parameters);
    });
    link->set_command(CMD_SONG_ANNOUNCEMENT_FLAG,
                      [&a](const LinkCommand& c) { a.handle_song_announcement_flag(c.parameters); });
    link->on_song_announcements_ready(
        [&a](std::string_view parameters) { a.handle_file_available(parameters); });
}

void ProgramSongArchive::startup(StartupStep step) {
    switch (step) {
        case StartupStep::work_windows:
            program_->ports().not_built("Song archive: build_songlist_window");
            break;
        case StartupStep::timers:
            aggiornalistacanzoni_ = std::make_unique<NamedTimer>("aggiornalistacanzoni", 250);
            aggiornalistacanzoni_->set_handler([this] { aggiornalistacanzoni_Timer(); });
            break;
        case StartupStep::song_columns:
            program_->ports().not_built("Song archive: impostacolonnecanzoni");
            break;
        default:
            break;
    }
}

void ProgramSongArchive::stop_song_list_timer() {
    if (aggiornalistacanzoni_) aggiornalistacanzoni_->set_enabled(false);
}

void ProgramSongArchive::restart_song_list_timer() {
    if (aggiornalistacanzoni_) aggiornalistacanzoni_->restart();
}

void ProgramSongArchive::aggiornalistacanzoni_Timer() {
    program_->ports().not_built("Song archive: aggiornalistacanzoni_Timer");
}

void ProgramSongArchive::read_stream_tags(std::intptr_t channel, std::intptr_t value) {
    const auto handle = static_cast<audio::Handle>(channel);
    StreamChannels* streams = program_->ports().find<StreamChannels>();
    const StreamMetadata metadata = streams ? streams->stream_metadata(handle) : StreamMetadata{};
    StreamTagActions actions;
    actions.show_title = [this](std::uint32_t ch, const std::string& title) {
        show_prelisten_stream_title(static_cast<std::intptr_t>(ch), title);
    };
    actions.schedule_title = [streams](std::uint32_t ch, double delay, const std::string& title) {
        return streams && streams->schedule_stream_title(ch, delay, title);
    };
    last_stream_tags_ =
        vorna::read_stream_tags(handle, static_cast<std::int32_t>(value), metadata,
                                program_->state().media.url_table.all(), program_->texts(), actions);
}

void ProgramSongArchive::show_prelisten_stream_title(std::intptr_t channel, const std::string& title) {
    if (channel == 0) return;
    StreamChannels* streams = program_->ports().find<StreamChannels>();
    if (!streams || static_cast<audio::Handle>(channel) != streams->prelisten_stream_channel()) return;
    if (PrelistenWindow* prelisten = program_->ports().find<PrelistenWindow>())
        prelisten->show_stream_title(title);
}

}  // namespace vorna
