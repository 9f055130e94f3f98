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
#include "remote/prelisten/prelisten_saving.h"
#include "remote/prelisten/prelisten_waveform.h"
#include "remote/prelisten/song_tag_copy.h"
#include "remote/prelisten/waveform_view.h"
#include "remote/records/card_record.h"
#include "remote/records/window_messages.h"
#include "remote/rotation/random_draw.h"
#include "remote/rotation/random_files.h"
#include "remote/settings/device_choices.h"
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

namespace {

// What the midstream overlays of kinds 3 to 5 use: the random-file draw, the announcements' folder and
// names, and the request of an announcement to the studio.
void midstream_announcements(RemoteProgram& program, MidstreamOverlayServices& m) {
    m.genera_casuale = [&program](playout_element& e, int mode) {
        float result = 0;
        program.ports().use<RandomDraw>("Rotation: genera_casuale",
                                        [&](RandomDraw& d) { result = d.genera_casuale(e, mode); });
        return result;
    };
    m.announcement_folder = app_folder() + "Download/AudioFiles/";
    m.time_name = program.texts().text(115);
    m.date_name = program.texts().text(58);
    m.request_announcement = [&program, folder = m.announcement_folder](int kind, const std::string& name) {
        program.ports().use<StudioUploads>("Studio link: request_announcement", [&](StudioUploads& u) {
            u.request_announcement(kind, folder, name);
        });
    };
}

// What saving the pre-listen edits asks of the other parts, through their ports.
PrelistenSavingServices saving_services(RemoteProgram& program) {
    PrelistenSavingServices v;
    auto studio = std::make_shared<StudioTrailerPorts>(program);
    v.show_message = [studio](const std::string& title, const std::string& text, int kind) {
        studio->show_message(title, text, kind);
    };
    v.send_to_studio = [studio](std::string payload) { studio->send_to_studio(std::move(payload)); };
    v.find_in_folder_list = [studio](const std::string& file_name) {
        return studio->find_in_folder_list(file_name);
    };
    v.song_saved = [&program](std::int32_t song) {
        program.ports().use<SongRecordEdits>("Song archive: song_saved",
                                             [&](SongRecordEdits& songs) { songs.song_saved(song); });
    };
    v.save_random_entry = [&program](std::int32_t entry, const RandomEntryEdits& edits) {
        program.ports().use<RandomFiles>("Random files: save_entry_edits",
                                         [&](RandomFiles& files) { files.save_entry_edits(entry, edits); });
    };
    v.copy_cues_to_element = [&program](int list, int position, const std::string& file,
                                        const cue_points& cues) {
        program.ports().use<ElementCueEdits>("Playlists: copy_cues_to_element", [&](ElementCueEdits& lists) {
            lists.copy_cues_to_element(list, position, file, cues);
        });
    };
    v.set_ext_fade_out = [&program](int card, float seconds) {
        program.ports().use<CardEngine>("Audio cards: set_ext_fade_out",
                                        [&](CardEngine& cards) { cards.set_ext_fade_out(card, seconds); });
    };
    v.static_video_folder = [] { return local_path(app_path("Download\\VideoStatic\\")); };
    return v;
}

}  // namespace

ProgramPrelisten::ProgramPrelisten() = default;

ProgramPrelisten::~ProgramPrelisten() {
    stop_renderer();
    if (program_) program_->ports().withdraw<ProgramPrelisten>(*this);
    if (program_ && window_) program_->ports().withdraw<PrelistenWindow>(*window_);
    if (program_ && actions_) program_->ports().withdraw<PropertyCopies>(*actions_);
    audio_editor_.reset();
    actions_.reset();
    date_picker_.reset();
    window_.reset();
    waveform_.reset();
    renderer_.reset();
    saving_.reset();
    object_.reset();
}

// edit_in_audio_editor: the shared launcher, made on first use (the studio's uploads are wired by
// then).
void ProgramPrelisten::edit_in_audio_editor(const playout_element& element) {
    if (!program_) return;
    if (!audio_editor_) {
        RemoteProgram* program = program_;
        AudioEditorServices s;
        s.news_folder = local_path(app_path("Download\\News\\"));
        s.search_path = program->outside_programs().search_path();
        s.upload = [program](const std::string& stored, int kind) {
            program->ports().use<StudioUploads>("Studio link: upload_list_add",
                                                [&](StudioUploads& u) { u.upload_list_add(stored, kind); });
        };
        audio_editor_ = std::make_unique<AudioEditorLauncher>(
            program->state().config, program->state().program.thread_table, std::move(s));
    }
    audio_editor_->edit_in_audio_editor(element);
}

void ProgramPrelisten::run_prelisten_tag(std::uint32_t stream, int entry) {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    const playout_element& o = object_->object();
    if (stream == 0 || stream != o.stream) {
        write_debug_log("run_midstream_tag: the tag of stream " + std::to_string(stream) +
                        " is not the pre-listen stream's");
        return;
    }
    MidstreamOverlayServices m;
    m.player = object_->player();
    m.media = object_->media();
    m.request_file = [&program](const std::string& name, int kind) {
        program.ports().use<StudioUploads>("Studio link: request_file",
                                           [&](StudioUploads& u) { u.request_file(name, kind); });
    };
    m.fade_seconds = state.config.studio_settings->default_fade_seconds;
    m.volume = state.config.studio_settings->default_volume;
    midstream_announcements(program, m);
    OverlayTarget target{o.stream, state.prelisten.prelisten_midstream.all(), card_index::prelisten_output,
                         &state.prelisten.overlay_stream};
    if (run_midstream_tag(target, entry, m) == OverlayOutcome::requested)
        pending_announcement_ = {stream, entry,
                                 state.prelisten.prelisten_midstream[static_cast<std::size_t>(entry)].kind};
}

void ProgramPrelisten::announcement_received(int kind, const std::string& folder, const std::string& name) {
    const PendingAnnouncement p = pending_announcement_;
    if (p.kind == kind && p.stream != 0) {
        pending_announcement_ = {};
        const playout_element& o = object_->object();
        if (o.stream == p.stream && object_->in_mixer()) run_prelisten_tag(p.stream, p.entry);
        return;
    }
    if (window_) window_->file_received(kReceivedFileOtherKind, folder, name);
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
    s.assegnatagacanzone = [](const tag_trailer& tag, song_record& song) { assegnatagacanzone(tag, song); };
    // A save the operator did not ask for goes through after the duplicate warning.
    s.scrivitag_click = [this] {
        if (saving_->scrivitag_click() == SaveOutcome::duplicate) saving_->scrivitag_click();
    };
    s.save_static_video_intro = [this] {
        saving_->save_static_video_intro(window_->static_video_offset_shown(),
                                         window_->static_video_offset());
    };
    // The stream of a URL element and the companion video, through the streams.
    s.save_midstream_tags = [this, &program] {
        MidstreamFileServices m;
        m.offer_file = [&program](const std::string& path, int kind) {
            program.ports().use<StudioUploads>("Studio link: offer_file",
                                               [&](StudioUploads& u) { u.offer_file(path, kind); });
        };
        m.request_media_delete = [&program](const std::string& file, int kind) {
            program.ports().use<StudioUploads>("Studio link: request_media_delete", [&](StudioUploads& u) {
                u.request_media_delete(file, kind, 0);
            });
        };
        m.show_message = [](const std::string& title, const std::string& text) {
            show_message(title, text, 0);
        };
        PrelistenTables& t = object_->tables();
        if (save_midstream_tags(t.prelisten_midstream.all(), read_field(object_->object().file_name), m,
                                cut_and_trim(program.texts().text(191))))
            t.midstream_changed = 0;
    };
    s.connettiurl = [&program](playout_element& e) {
        program.ports().use<UrlStreams>("Streams: connettiurl", [&](UrlStreams& u) {
            u.connettiurl(e, [&program, &e](bool) {
                if (PrelistenPlayer* p = program.ports().find<PrelistenPlayer>())
                    p->play().prelisten_channel = e.stream;
            });
        });
    };
    s.aprifilevideo = [&program](playout_element& e) {
        program.ports().use<UrlStreams>("Streams: aprifilevideo",
                                        [&](UrlStreams& u) { u.aprifilevideo(e, 22); });
    };
    s.mpv_play = [&program](playout_element& e, int command) {
        program.ports().use<UrlStreams>("Streams: MPVComandoPlay",
                                        [&](UrlStreams& u) { u.MPVComandoPlay(e, command != 0); });
    };
    // The companion video's sync control, on the streams' video timing.
    s.video_sync_offset = [&program](const playout_element& e) {
        std::optional<float> offset;
        program.ports().use<UrlStreams>("Streams: video_sync_offset",
                                        [&](UrlStreams& u) { offset = u.video_sync_offset(e); });
        return offset;
    };
    s.reset_video_sync = [&program](const playout_element& e) {
        std::optional<float> offset;
        program.ports().use<UrlStreams>("Streams: reset_video_sync",
                                        [&](UrlStreams& u) { offset = u.reset_video_sync(e); });
        return offset;
    };
    s.apply_video_sync = [&program](const playout_element& e, float offset) {
        bool applied = false;
        program.ports().use<UrlStreams>("Streams: apply_video_sync_slider",
                                        [&](UrlStreams& u) { applied = u.apply_video_sync(e, offset); });
        return applied;
    };
    object_ = std::make_unique<PrelistenObject>(state.prelisten, state.archive, state.config, state.random,
                                                std::move(s));
    saving_ =
        std::make_unique<PrelistenSaving>(*object_, state.archive, state.config, saving_services(program));
    waveform_ = std::make_unique<PrelistenWaveform>(*object_);

    CuePreview::Services cue;
    cue.reopen = [this] { window_->apri_preascolto(object_->object(), 0); };
    cue_preview_ =
        std::make_unique<CuePreview>(*object_, state.breaks.liner_sets.all(), state.lists.edit_list.all(),
                                     state.config.settings->prelisten_liner_choice, std::move(cue));
    PreascoltoServices w;
    w.cue_preview = cue_preview_.get();
    w.show_message = [](const std::string& title, const std::string& text) { show_message(title, text, 0); };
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
    w.popup_menu = [&program](const std::vector<std::string>& entries, std::function<void(int)> then) {
        program.popup_menu(entries, std::move(then));
    };
    w.cmdscrivitag_Click = [this] { saving_->scrivitag_click(); };
    w.edit_in_audio_editor = [this](const playout_element& e) { edit_in_audio_editor(e); };
    w.step_list_row = [&program](int list, bool up) {
        program.ports().use<ListRowSteps>("Playlists: step_list_row",
                                          [&](ListRowSteps& rows) { rows.step_list_row(list, up); });
    };
    w.built = [this](Form* form) {
        if (actions_) actions_->bind(form);
    };
    w.page_filled = [this](int page) {
        if (actions_) actions_->page_filled(page);
    };
    w.closed = [this](int origin_list) {
        if (actions_) actions_->window_closed(origin_list);
    };
    window_ = std::make_unique<PreascoltoWindow>(*object_, *waveform_, state.config, std::move(w));
    actions_ = std::make_unique<PrelistenPageActions>(*window_, *object_, state.config, state.random,
                                                      page_action_services(program, date_picker_));
    program.ports().provide<ProgramPrelisten>(*this);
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
        guarded("run_midstream_tag",
                [&] { run_prelisten_tag(static_cast<std::uint32_t>(stream), static_cast<int>(entry)); });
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
    // The time and date announcements asked for by a midstream tag arrive as kinds 4 and 5.
    for (int kind : {4, 5}) {
        files.on(kind, [this, kind](const std::string& folder, const std::string& name) {
            guarded("announcement_received", [&] { announcement_received(kind, folder, name); });
        });
    }
    // The song announcements page 7 asked for arrive unzipped into the announcement folder: the page's
    // list shows them.
    files.on(20, [this](const std::string&, const std::string&) {
        guarded("list_song_announcements", [&] {
            if (actions_) actions_->fill_announcement_list();
        });
    });
    // The video the pre-listen element waits for opens with the video player.
    files.on(14, [&window](const std::string&, const std::string& name) {
        guarded("video_received", [&] { window.video_received(name); });
    });
    // The buttons of the companion video's sync control moved it.
    messages.on(WM_APP_VIDEO_SYNC_CHANGED, [&window](std::intptr_t, std::intptr_t, const std::string&) {
        guarded("apply_video_sync_slider", [&] { window.apply_video_sync_slider(); });
    });
}

void ProgramPrelisten::wire(RemoteProgram& program) {
    PrelistenPlayer* player = program.ports().find<PrelistenPlayer>();
    object_->set_audio(player, program.ports().find<ElementMedia>());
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
