// The pre-listen window bound to the running program.
#include "remote/app/prelisten_subsystem.h"

#include "remote/app/prelisten_page_services.h"
#include "remote/prelisten/prelisten_page_actions_window.h"
#include "remote/songs/date_picker_window.h"

#include <QProgressBar>
#include <QWidget>

#include <filesystem>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/thread_table.h"
#include "platform/forms/form.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "platform/waveform/waveform_kit.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/element_media.h"
#include "remote/audio/prelisten_player.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/media/url_streams.h"
#include "remote/playlists/element_cue_edits.h"
#include "remote/playlists/list_row_steps.h"
#include "remote/prelisten/audio_editor_launch.h"
#include "remote/prelisten/cue_preview.h"
#include "remote/prelisten/midstream_file.h"
#include "remote/prelisten/midstream_overlays.h"
#include "remote/prelisten/preascolto_window.h"
#include "remote/prelisten/prelisten_object.h"
#include "remote/prelisten/prelisten_overlays.h"
#include "remote/prelisten/prelisten_saving.h"
#include "remote/prelisten/prelisten_waveform.h"
#include "remote/prelisten/song_tag_copy.h"
#include "remote/prelisten/waveform_view.h"
#include "remote/records/card_record.h"
#include "remote/records/window_messages.h"
#include "remote/rotation/random_draw.h"
#include "remote/rotation/random_files.h"
#include "remote/settings/device_choices.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/message_window.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/styled_controls.h"
#include "remote/settings/window_placement.h"
#include "remote/songs/song_covers.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/song_record_edits.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/studiolink/studio_commands.h"
#include "remote/studiolink/studio_sender.h"
#include "remote/studiolink/studio_uploads.h"
#include "remote/studiolink/upload_queue.h"

namespace vorna {

namespace {}  // namespace

ProgramPrelisten::ProgramPrelisten() = default;

ProgramPrelisten::~ProgramPrelisten() {
    stop_renderer();
    if (program_ && window_) program_->ports().withdraw<PrelistenWindow>(*window_);
    if (program_ && actions_) program_->ports().withdraw<PropertyCopies>(*actions_);
    if (program_ && audio_editor_) program_->ports().withdraw<AudioEditing>(*audio_editor_);
    if (program_ && frame_) {
        PortRegistry& ports = program_->ports();
        ports.withdraw<ProgramWindow>(*frame_);
        ports.withdraw<Questions>(*frame_);
        ports.withdraw<FileChoice>(*frame_);
        ports.withdraw<ProgressDisplay>(*frame_);
        ports.withdraw<DesktopOpen>(desktop_);
        ports.withdraw<DatePicking>(*dates_);
    }
    audio_editor_.reset();
    actions_.reset();
    window_.reset();
    waveform_.reset();
    overlays_.reset();
    renderer_.reset();
    saving_.reset();
    object_.reset();
}

void ProgramPrelisten::stop_renderer() {
    if (waveform_) waveform_->set_kit(nullptr);
    renderer_.reset();  // its threads end with it
}

void ProgramPrelisten::attach(RemoteProgram& program) {
    program_ = &program;
    // The frame's windows and the desktop as ports; the pre-listen window takes them in wire.
    frame_ = std::make_unique<ProgramFrameWindows>(program);
    list_views_ = std::make_unique<FrameListViews>(program);
    dates_ = std::make_unique<ProgramDatePicker>(program);
    PortRegistry& ports = program.ports();
    ports.provide<ProgramWindow>(*frame_);
    ports.provide<Questions>(*frame_);
    ports.provide<FileChoice>(*frame_);
    ports.provide<ProgressDisplay>(*frame_);
    ports.provide<DesktopOpen>(desktop_);
    ports.provide<DatePicking>(*dates_);
}

// The objects of the window are made once every part is attached: they take the ports they use.
void ProgramPrelisten::wire(RemoteProgram& program) {
    RemoteState& state = program.state();
    PortRegistry& ports = program.ports();
    // Without what the window requires nothing is made: the start-up reports the missing part and ends.
    StudioFileRequests* requests = ports.find<StudioFileRequests>();
    StudioFileOffers* offers = ports.find<StudioFileOffers>();
    StudioSender* sender = ports.find<StudioSender>();
    if (!requests || !offers || !sender) return;
    PrelistenPlayer* player = ports.find<PrelistenPlayer>();
    const PrelistenAudio audio{player, ports.find<ElementMedia>(), ports.find<UrlStreams>()};
    object_ = std::make_unique<PrelistenObject>(state.prelisten, state.archive, state.config, state.random,
                                                *requests, audio);
    SaveTargets targets;
    targets.songs = ports.find<SongRecordEdits>();
    targets.random_files = ports.find<RandomFiles>();
    targets.lists = ports.find<ElementCueEdits>();
    targets.cards = ports.find<CardEngine>();
    targets.folders = ports.find<FolderDirectory>();
    saving_ = std::make_unique<PrelistenSaving>(
        *object_, state.archive, state.config, *sender, *offers, targets,
        folder_with_separator(program.app_folder()) + "Download/VideoStatic/");
    waveform_ = std::make_unique<PrelistenWaveform>(*object_);
    // The program's one audio-editor launcher: a file it changed goes on the upload list.
    audio_editor_ = std::make_unique<AudioEditorLauncher>(
        state.config, state.program.thread_table, *offers,
        AudioEditorPaths{folder_with_separator(program.app_folder()) + "Download/News/",
                         program.outside_programs().search_path()});
    ports.provide<AudioEditing>(*audio_editor_);
    overlays_ = std::make_unique<PrelistenOverlays>(
        *object_, state.config, ports.find<RandomDraw>(),
        folder_with_separator(program.app_folder()) + "Download/AudioFiles/");

    ProgramWindow* program_window = ports.find<ProgramWindow>();
    if (!program_window) return;
    cue_preview_ =
        std::make_unique<CuePreview>(*object_, state.breaks.liner_sets.all(), state.lists.edit_list.all(),
                                     state.config.settings->prelisten_liner_choice);
    PreascoltoParts parts;
    parts.cue_preview = cue_preview_.get();
    parts.audio_editor = audio_editor_.get();
    parts.list_rows = ports.find<ListRowSteps>();
    parts.list_views = list_views_.get();
    parts.styles = ports.find<StyledControls>();
    parts.song_lists = ports.find<SongListRefresh>();
    window_ = std::make_unique<PreascoltoWindow>(*object_, *waveform_, *saving_, state.config,
                                                 *program_window, parts);
    actions_ = std::make_unique<PrelistenPageActions>(*window_, *object_, state.config, state.random,
                                                      page_action_services(program, *dates_));
    window_->set_page_parts(actions_.get());
    program.ports().provide<PrelistenWindow>(*window_);
    program.ports().provide<PropertyCopies>(*actions_);

    PreascoltoWindow& window = *window_;
    MessageTable& messages = program.messages();
    messages.on(WM_APP_WAVEFORM_READY,
                [&window](std::intptr_t channel, std::intptr_t picture, const std::string&) {
                    window.waveform_ready(static_cast<audio::Handle>(channel), picture);
                });
    messages.on(WM_APP_WAVEFORM_ERROR, [&window](std::intptr_t, std::intptr_t code, const std::string&) {
        window.waveform_error(static_cast<int>(code));
    });
    // A midstream tag of the pre-listen stream was reached: the sound it carries plays over the song.
    messages.on(WM_APP_OVERLAY_CUE, [this](std::intptr_t stream, std::intptr_t entry, const std::string&) {
        guarded("run_midstream_tag", [&] {
            overlays_->run_prelisten_tag(static_cast<std::uint32_t>(stream), static_cast<int>(entry));
        });
    });
    // The operator applied a row of the catalogue lookup's list.
    messages.on(WM_APP_APPLY_LOOKUP_FIELDS, [this](std::intptr_t, std::intptr_t, const std::string&) {
        guarded("apply_lookup_fields", [&] { actions_->apply_lookup_fields(); });
    });
    messages.on(WM_APP_LOOKUP_DONE, [this](std::intptr_t button, std::intptr_t, const std::string&) {
        actions_->lookup_done(static_cast<int>(button));
    });
    messages.on(WM_APP_SONG_ANNOUNCEMENT_CLICK, [this](std::intptr_t, std::intptr_t, const std::string&) {
        guarded("song_announcement_click", [&] { actions_->song_announcement_click(); });
    });
    messages.on(WM_APP_COVER_READY, [&window](std::intptr_t stream, std::intptr_t, const std::string& path) {
        window.cover_ready(static_cast<audio::Handle>(stream), path);
    });
    messages.on(WM_APP_MIDSTREAM_CLICK,
                [&window](std::intptr_t entry, std::intptr_t button, const std::string&) {
                    window.midstream_click(static_cast<int>(entry), static_cast<int>(button));
                });
    // The files the studio sends for the pre-listen object: its video (14), its midstream tags (17), its
    // cover (19) and its media of any other kind.
    ReceivedFiles& files = program.received_files();
    for (int kind : {17, 19, kReceivedFileOtherKind}) {
        files.on(kind, [&window, kind](const std::string& folder, const std::string& name) {
            window.file_received(kind, folder, name);
        });
    }
    // The time and date announcements asked for by a midstream tag arrive as kinds 4 and 5.
    for (int kind : {4, 5}) {
        files.on(kind, [this, kind](const std::string& folder, const std::string& name) {
            guarded("announcement_received", [&] {
                if (!overlays_->announcement_received(kind))
                    window_->file_received(kReceivedFileOtherKind, folder, name);
            });
        });
    }
    // The video the pre-listen element waits for opens with the video player.
    files.on(14, [&window](const std::string&, const std::string& name) {
        guarded("video_received", [&] { window.video_received(name); });
    });
    // The buttons of the companion video's sync control moved it.
    messages.on(WM_APP_VIDEO_SYNC_CHANGED, [&window](std::intptr_t, std::intptr_t, const std::string&) {
        guarded("apply_video_sync_slider", [&] { window.apply_video_sync_slider(); });
    });

    renderer_ = std::make_unique<waveform::WaveformRenderer>(player ? &player->kit() : nullptr);
    waveform_->set_kit(renderer_.get());
    // The studio has no cover of the shown element ("----"): the cover comes from its file's tag.
    if (StudioCommands* link = program.ports().find<StudioCommands>()) {
        link->on_cover_from_prelisten([this, &program] {
            guarded("cover_from_prelisten", [&] {
                QWidget* shown = window_ ? window_->window() : nullptr;
                if (!shown || !shown->isVisible()) return;
                program.ports().use<SongCovers>("Song archive: dammi_copertinadatag", [&](SongCovers& c) {
                    const std::string picture = c.dammi_copertinadatag(object_->object());
                    std::error_code ec;
                    if (!picture.empty() && std::filesystem::is_regular_file(local_path(picture), ec))
                        window_->show_prelisten_cover(picture);
                });
            });
        });
    }
}

void ProgramPrelisten::startup(StartupStep step) {
    if (step == StartupStep::timers && window_) window_->make_timers();
}

void ProgramPrelisten::end(EndStep step) {
    switch (step) {
        case EndStep::audio:
            // The renderer reads the audio kit: it stops first.
            stop_renderer();
            break;
        case EndStep::placements:
            if (Form* f = window_ ? window_->preascolto() : nullptr)
                save_window_placement(f, kPlacementKey, program_->identity().name, "Preascolto");
            break;
        default:
            break;
    }
}

}  // namespace vorna
