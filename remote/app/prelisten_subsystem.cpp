// The pre-listen window bound to the running program.
#include "remote/app/prelisten_subsystem.h"

#include <QProgressBar>

#include <filesystem>

#include "platform/core/errors.h"
#include "platform/forms/form.h"
#include "platform/text/fixed_field.h"
#include "platform/waveform/waveform_kit.h"
#include "remote/audio/element_media.h"
#include "remote/audio/prelisten_player.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/prelisten/preascolto_window.h"
#include "remote/prelisten/prelisten_object.h"
#include "remote/prelisten/prelisten_waveform.h"
#include "remote/prelisten/waveform_view.h"
#include "remote/records/window_messages.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/styled_controls.h"
#include "remote/settings/window_placement.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/studiolink/studio_uploads.h"
#include "remote/studiolink/upload_queue.h"

namespace vorna {

ProgramPrelisten::ProgramPrelisten() = default;

ProgramPrelisten::~ProgramPrelisten() {
    stop_renderer();
    if (program_) program_->ports().withdraw<ProgramPrelisten>(*this);
    if (program_ && window_) program_->ports().withdraw<PrelistenWindow>(*window_);
    window_.reset();
    waveform_.reset();
    renderer_.reset();
    object_.reset();
}

void ProgramPrelisten::stop_renderer() {
    if (waveform_) waveform_->set_kit(nullptr);
    renderer_.reset();  // its threads end with it
}

void ProgramPrelisten::attach(RemoteProgram& program) {
    program_ = &program;
    RemoteState& state = program.state();
    PrelistenServices s;
    s.request_file = [&program](const std::string& name, int kind) {
        program.ports().use<StudioUploads>("Studio link: request_file",
                                           [&](StudioUploads& u) { u.request_file(name, kind); });
    };
    s.dammi_copertina = [this, &state](const playout_element&) {
        return song_cover_file(object_->current_song(), *state.config.studio_settings);
    };
    object_ = std::make_unique<PrelistenObject>(state.prelisten, state.archive, state.config, state.random,
                                                std::move(s));
    waveform_ = std::make_unique<PrelistenWaveform>(*object_);

    PreascoltoServices w;
    w.main_window = [&program]() -> QWidget* {
        return program.main_window() ? program.main_window()->form() : nullptr;
    };
    w.song_archive_shown = [&program] {
        return program.main_window() && program.main_window()->shown_page() == 1;
    };
    w.restart_song_list_timer = [&program] {
        if (SongListRefresh* songs = program.ports().find<SongListRefresh>())
            songs->restart_song_list_timer();
    };
    w.adopt_midstream_list = [&program](ListView* view) { program.adopt_list_view(24, view); };
    w.meter_made = [&program](QProgressBar* meter, int index) {
        if (StyledControls* look = program.ports().find<StyledControls>())
            look->add_styled_control(StyledControl::meter, meter, index);
    };
    w.genre_names = [&state] {
        CanzoneContaGeneri(state.archive);
        std::vector<std::string> names;
        for (const std::string& n : state.archive.song_genre_names.all()) names.push_back(n);
        return names;
    };
    window_ = std::make_unique<PreascoltoWindow>(*object_, *waveform_, state.config, std::move(w));
    program.ports().provide<ProgramPrelisten>(*this);
    program.ports().provide<PrelistenWindow>(*window_);

    PreascoltoWindow& window = *window_;
    MessageTable& messages = program.messages();
    messages.on(WM_APP_WAVEFORM_READY,
                [&window](std::intptr_t channel, std::intptr_t picture, const std::string&) {
                    window.waveform_ready(static_cast<audio::Handle>(channel), picture);
                });
    messages.on(WM_APP_WAVEFORM_ERROR, [&window](std::intptr_t, std::intptr_t code, const std::string&) {
        window.waveform_error(static_cast<int>(code));
    });
    messages.on(WM_APP_COVER_READY, [&window](std::intptr_t stream, std::intptr_t, const std::string& path) {
        window.cover_ready(static_cast<audio::Handle>(stream), path);
    });
    messages.on(WM_APP_MIDSTREAM_CLICK,
                [&window, &program](std::intptr_t entry, std::intptr_t button, const std::string&) {
                    const int e = static_cast<int>(entry);
                    window.midstream_click(e, static_cast<int>(button));
                    if (button != 2) return;
                    const LanguageTexts& t = program.texts();
                    program.popup_menu({t.text(1121), t.text(64)}, [&window, e](int chosen) {
                        if (chosen == 0) window.remove_midstream_entry(e);
                    });
                });
    // The files the studio sends for the pre-listen object: its video (14), its midstream tags (17), its
    // cover (19) and its media of any other kind.
    ReceivedFiles& files = program.received_files();
    for (int kind : {17, 19, kReceivedFileOtherKind}) {
        files.on(kind, [&window, kind](const std::string& folder, const std::string& name) {
            window.file_received(kind, folder, name);
        });
    }
    files.on(14, [&program](const std::string&, const std::string&) {
        program.ports().not_built(
            "Streams: aprifilevideo");  // the companion video opens with the video player
    });
}

void ProgramPrelisten::wire(RemoteProgram& program) {
    PrelistenPlayer* player = program.ports().find<PrelistenPlayer>();
    object_->set_audio(player, program.ports().find<ElementMedia>());
    renderer_ = std::make_unique<waveform::WaveformRenderer>(player ? &player->kit() : nullptr);
    waveform_->set_kit(renderer_.get());
}

void ProgramPrelisten::startup(StartupStep step) {
    if (step == StartupStep::timers) window_->make_timers();
}

void ProgramPrelisten::end(EndStep step) {
    switch (step) {
        case EndStep::audio:
            // The renderer reads the audio kit: it stops first.
            stop_renderer();
            break;
        case EndStep::placements:
            if (Form* f = window_->preascolto())
                save_window_placement(f, kPlacementKey, program_->identity().name, "Preascolto");
            break;
        default:
            break;
    }
}

}  // namespace vorna
