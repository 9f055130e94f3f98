// The song archive bound to the running program.
#include "remote/app/song_archive_subsystem.h"

#include <QLineEdit>

#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/audio/audio_subsystem.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

namespace {

// sound_header1 for a file element of that folder and name: the engine's own call fills the tag
// record; an engine without its core (tests with a fake) gives the cue points of the element.
bool open_song_media(RemoteProgram& program, const std::string& folder, const std::string& file_name,
                     std::uint32_t flags, tag_trailer& tag) {
    playout_element element{};
    element.kind = element_kind::media_file;
    write_field(element.second_text, folder);
    write_field(element.file_name, file_name);
    // The folder is known: a file of the same name elsewhere in the folder list is not this song.
    constexpr bool kNoSearch = true;
    if (RemoteAudio* core = remote_audio_core(program.subsystems().audio.get()))
        return core->sound_header1(element, flags, kNoSearch, &tag) != 0;
    if (program.subsystems().audio->sound_header1(element, flags, kNoSearch) == 0) return false;
    tag.cue_points = element.cue_points;
    return true;
}

SongServices program_song_services(RemoteProgram& program) {
    SongServices s;
    s.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    s.report_wrong_file_version = [](const std::string& path, float version) {
        report_wrong_file_version(path, version);
    };
    s.restart_song_list_timer = [&program] { program.restart_timer("aggiornalistacanzoni"); };
    s.song_table_resized = [&program](std::int32_t song_count) {
        program.state().archive.resize_work_arrays(song_count);
    };
    s.send_to_studio = [&program](std::string payload) {
        run_on_ui_thread([&] { program.subsystems().link->send_to_studio(std::move(payload)); });
    };
    s.open_media = [&program](const std::string& folder, const std::string& file_name, std::uint32_t flags,
                              tag_trailer& tag) {
        return open_song_media(program, folder, file_name, flags, tag);
    };
    s.find_in_folder_list = [&program](const std::string& file_name) {
        std::string folder;
        run_on_ui_thread([&] { folder = program.subsystems().config->find_in_folder_list(file_name); });
        return folder;
    };
    return s;
}

// A kit text as UTF-16: UTF-8 when it is valid UTF-8, else the code page's bytes.
std::u16string kit_text(const std::string& value) {
    std::u16string wide = utf8_to_utf16(value);
    if (utf16_to_utf8(wide) != value) wide = ansi_to_utf16(value);
    return wide;
}

}  // namespace

StreamMetadata kit_stream_metadata(audio::AudioKit& kit, audio::Handle channel) {
    StreamMetadata m;
    audio::ChannelInfo info;
    if (!kit.channel_get_info(channel, info)) return m;
    m.channel_type = static_cast<std::int32_t>(info.ctype);
    float kbps = 0;
    if (kit.channel_get_attribute(channel, audio::Attribute::bitrate, kbps)) m.bitrate_kbps = kbps;
    const auto tags = kit.channel_get_tags(channel);
    if (audio::AudioKit::last_error() == audio::err_handle) return m;
    m.loaded = true;
    std::size_t stream_title = SIZE_MAX;
    for (const auto& [key, value] : tags) {
        const std::string lower = ansi_lower_case(key);
        if (lower == "icy") continue;  // the raw packet; its title comes as StreamTitle
        if (lower == "streamtitle") {
            // One title however many places of the stream repeat it.
            TagItem item{"streamtitle", kit_text("StreamTitle='" + value + "';")};
            if (stream_title == SIZE_MAX) {
                stream_title = m.tags.size();
                m.tags.push_back(std::move(item));
            } else {
                m.tags[stream_title] = std::move(item);
            }
        } else if (lower.rfind("icy-", 0) == 0) {
            m.tags.push_back({"http tag", kit_text(lower + ":" + value)});
        } else {
            m.tags.push_back({key, kit_text(value)});
        }
    }
    return m;
}

ProgramSongArchive::ProgramSongArchive() = default;
ProgramSongArchive::~ProgramSongArchive() = default;

void ProgramSongArchive::attach(RemoteProgram& program) {
    program_ = &program;
    archive_ = std::make_unique<SongArchive>(program.state().archive, program.state().config,
                                             program_song_services(program));
}

void ProgramSongArchive::load_song_archive() {
    if (archive_) archive_->load_song_archive();
}

void ProgramSongArchive::load_holidays() {
    if (program_) vorna::load_holidays(program_->state().archive.holiday_table.all());
}

void ProgramSongArchive::read_stream_tags(std::intptr_t channel, std::intptr_t value) {
    if (!program_) return;
    const auto handle = static_cast<audio::Handle>(channel);
    RemoteAudioEngine* engine = remote_audio_engine(program_->subsystems().audio.get());
    const StreamMetadata metadata = engine ? kit_stream_metadata(engine->kit(), handle) : StreamMetadata{};
    StreamTagActions actions;
    actions.show_title = [this](std::uint32_t ch, const std::string& title) {
        show_prelisten_stream_title(static_cast<std::intptr_t>(ch), title);
    };
    actions.schedule_title = [engine](std::uint32_t ch, double delay, const std::string& title) {
        RemoteAudio* core = engine ? engine->core() : nullptr;
        if (!core) return false;
        const std::int64_t at = core->decode_position_plus(ch, static_cast<float>(delay));
        return engine->kit().channel_set_sync(
                   ch, audio::sync_position | audio::sync_onetime, at,
                   [title](audio::SyncHandle sync, audio::Handle c, std::uint32_t data, std::uintptr_t) {
                       stream_title_sync(sync, c, data, title);
                   },
                   0) != 0;
    };
    last_stream_tags_ =
        vorna::read_stream_tags(handle, static_cast<std::int32_t>(value), metadata,
                                program_->state().media.url_table.all(), program_->texts(), actions);
}

void ProgramSongArchive::show_prelisten_stream_title(std::intptr_t channel, const std::string& title) {
    if (!program_ || channel == 0) return;
    RemoteAudio* core = remote_audio_core(program_->subsystems().audio.get());
    if (!core || static_cast<audio::Handle>(channel) != core->play().prelisten_channel.load()) return;
    QWidget* window = program_->subsystems().prelisten->window();
    if (auto* box = window ? find_control<QLineEdit>(window, "nuovonome") : nullptr)
        box->setText(to_qstring(title));
}

void install_song_archive(Subsystems& subsystems) {
    subsystems.songs = std::make_unique<ProgramSongArchive>();
}

}  // namespace vorna
