// The pre-listen window bound to the running program.
#include "remote/app/prelisten_subsystem.h"

#include "remote/app/prelisten_frame_ports.h"
#include "remote/prelisten/prelisten_page_actions_window.h"
#include "remote/songs/date_picker_window.h"

#include <QWidget>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/thread_table.h"
#include "platform/forms/form.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "platform/waveform/waveform_kit.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/element_media.h"
#include "remote/audio/prelisten_player.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/media/catalogue_lookup.h"
#include "remote/media/url_streams.h"
#include "remote/playlists/element_cue_edits.h"
#include "remote/playlists/list_row_steps.h"
#include "remote/playlists/song_element_refresh.h"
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
#include "remote/songs/hit_list_count.h"
#include "remote/songs/song_announcements.h"
#include "remote/songs/song_covers.h"
#include "remote/songs/song_list_actions.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/song_record_edits.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/studiolink/studio_commands.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_file_offers.h"
#include "remote/studiolink/studio_file_requests.h"
#include "remote/studiolink/studio_sender.h"
#include "remote/studiolink/upload_queue.h"

namespace vorna {

namespace {

// The provider of a port the window requires (wire makes nothing while one is missing).
template <class Port>
Port& provided(PortRegistry& ports) {
    // The pointer is not tested, so this may be used only after requirements_met has returned true
    // and only for ports named in require. An optional port, such as PrelistenPlayer, is fetched
    // with find and may be null.
    return *ports.find<Port>();
}

}  // namespace

ProgramPrelisten::ProgramPrelisten() = default;

ProgramPrelisten::~ProgramPrelisten() {
    // The renderer goes first, while the waveform that points to it still exists. Then the ports
    // are withdrawn, so that nobody can find an object that is about to be destroyed, and only
    // after that are the objects released.
    stop_renderer();
    // The tests cover a program that was never attached and a wire that returned early; in both
    // cases window_ is null and nothing was provided under this port.
    if (program_ && window_) program_->ports().withdraw<PrelistenWindow>(*window_);
    if (program_ && actions_) program_->ports().withdraw<PropertyCopies>(*actions_);
    if (program_ && audio_editor_) program_->ports().withdraw<AudioEditing>(*audio_editor_);
    // frame_ and dates_ are made together in attach, so this one test also covers the date picker.
    if (program_ && frame_) {
        PortRegistry& ports = program_->ports();
        ports.withdraw<ProgramWindow>(frame_->window);
        ports.withdraw<OperatorQuestions>(frame_->questions);
        ports.withdraw<ChooserRequests>(frame_->choosers);
        ports.withdraw<OperatorProgress>(frame_->progress);
        ports.withdraw<DownloadProgress>(frame_->progress);
        ports.withdraw<MessageWindowHiding>(frame_->notices);
        ports.withdraw<DesktopOpen>(frame_->desktop);
        ports.withdraw<DatePicking>(*dates_);
    }
    // The objects go in the reverse order of their making in wire, users before what they use: the
    // page actions hold the window, the window holds the waveform and the saving, and nearly
    // everything holds object_, which therefore goes last.
    actions_.reset();
    window_.reset();
    cue_preview_.reset();
    audio_editor_.reset();
    overlays_.reset();
    waveform_.reset();
    renderer_.reset();
    saving_.reset();
    object_.reset();
}

// Called from the audio end step and again from the destructor. The second call finds renderer_
// already empty and changes nothing.
void ProgramPrelisten::stop_renderer() {
    // The waveform keeps a plain pointer to the renderer, so it has to let go before the renderer
    // is destroyed. The waveform itself stays, because the window still refers to it.
    if (waveform_) waveform_->set_kit(nullptr);
    renderer_.reset();  // its threads end with it
}

void ProgramPrelisten::attach(RemoteProgram& program) {
    program_ = &program;
    // The frame's windows, the desktop and the date picker as ports; the window takes them in wire.
    frame_ = std::make_unique<FramePorts>(program);
    dates_ = std::make_unique<ProgramDatePicker>(program);
    // These ports are provided here and not in wire, because require names several of them as
    // needs and wire gives up when a need is not met.
    PortRegistry& ports = program.ports();
    ports.provide<ProgramWindow>(frame_->window);
    ports.provide<OperatorQuestions>(frame_->questions);
    ports.provide<ChooserRequests>(frame_->choosers);
    // One progress object answers for both ports. They are separate entries in the registry, so
    // the destructor withdraws each of them.
    ports.provide<OperatorProgress>(frame_->progress);
    ports.provide<DownloadProgress>(frame_->progress);
    ports.provide<MessageWindowHiding>(frame_->notices);
    ports.provide<DesktopOpen>(frame_->desktop);
    ports.provide<DatePicking>(*dates_);
}

void ProgramPrelisten::require(PortNeeds& needs) const {
    // Each port that wire or connect fetches with provided must be named here, or it would be
    // dereferenced without having been checked. The player, the element media and the URL streams
    // are left out on purpose, since wire accepts null for them.
    constexpr std::string_view who = "Pre-listen window";
    needs.need<StudioFileRequests>(who);
    needs.need<StudioFileOffers>(who);
    needs.need<StudioSender>(who);
    needs.need<StudioConnection>(who);
    needs.need<StudioCommands>(who);
    needs.need<ProgramWindow>(who);
    needs.need<OperatorQuestions>(who);
    needs.need<ChooserRequests>(who);
    needs.need<OperatorProgress>(who);
    needs.need<DesktopOpen>(who);
    needs.need<DatePicking>(who);
    needs.need<SongRecordEdits>(who);
    needs.need<HitListCount>(who);
    needs.need<SongListRefresh>(who);
    needs.need<SongListActions>(who);
    needs.need<SongAnnouncements>(who);
    needs.need<SongCovers>(who);
    needs.need<SongElementRefresh>(who);
    needs.need<ElementCueEdits>(who);
    needs.need<ListRowSteps>(who);
    needs.need<RandomFiles>(who);
    needs.need<RandomDraw>(who);
    needs.need<CardEngine>(who);
    needs.need<FolderDirectory>(who);
    needs.need<StyledControls>(who);
    needs.need<CatalogueLookup>(who);
}

// The objects of the window are made once every part is attached: they take the ports they use. The
// audio engine's ports and the streams are optional (without them nothing opens or plays).
void ProgramPrelisten::wire(RemoteProgram& program) {
    PortRegistry& ports = program.ports();
    // Returning here leaves window_, actions_ and the other parts null. That is why startup, end
    // and the destructor test them before use.
    if (!requirements_met(ports)) return;
    RemoteState& state = program.state();
    // The separator is added once here, so the subfolders below can simply be appended: the app
    // folder plus Download/Songs/ gives a complete folder path with its separator at the end.
    const std::string app = folder_with_separator(program.app_folder());
    PrelistenPlayer* player = ports.find<PrelistenPlayer>();
    const PrelistenAudio audio{player, ports.find<ElementMedia>(), ports.find<UrlStreams>()};
    // Made first because the saving, the waveform, the overlays, the cue preview, the window and
    // the page actions below all take a reference to it.
    object_ = std::make_unique<PrelistenObject>(state.prelisten, state.archive, state.config, state.random,
                                                provided<StudioFileRequests>(ports), audio);
    // The targets are plain pointers to ports owned elsewhere; nothing is transferred to the
    // saving.
    SaveTargets targets;
    targets.songs = &provided<SongRecordEdits>(ports);
    targets.random_files = &provided<RandomFiles>(ports);
    targets.lists = &provided<ElementCueEdits>(ports);
    targets.cards = &provided<CardEngine>(ports);
    targets.folders = &provided<FolderDirectory>(ports);
    saving_ = std::make_unique<PrelistenSaving>(*object_, state.archive, state.config, provided<StudioSender>(ports),
                                                provided<StudioFileOffers>(ports), targets,
                                                app + "Download/VideoStatic/");
    // Without a player there is no audio kit to read from, so the renderer is made with null and
    // the rest of the window can still be built.
    renderer_ = std::make_unique<waveform::WaveformRenderer>(player ? &player->kit() : nullptr);
    // The waveform gets the renderer as a plain pointer while this class keeps the ownership;
    // stop_renderer depends on that split.
    waveform_ = std::make_unique<PrelistenWaveform>(*object_, renderer_.get());
    overlays_ = std::make_unique<PrelistenOverlays>(*object_, state.config, &provided<RandomDraw>(ports),
                                                    app + "Download/AudioFiles/");
    // The program's one audio-editor launcher: a file it changed goes on the upload list.
    audio_editor_ = std::make_unique<AudioEditorLauncher>(
        state.config, state.program.thread_table, provided<StudioFileOffers>(ports),
        AudioEditorPaths{app + "Download/News/", program.outside_programs().search_path()});
    cue_preview_ =
        std::make_unique<CuePreview>(*object_, state.breaks.liner_sets.all(), state.lists.edit_list.all(),
                                     state.config.settings->prelisten_liner_choice);
    // The window borrows these parts by pointer. The cue preview and the audio editor must
    // therefore exist before it is made and be released after it.
    PreascoltoParts parts;
    parts.cue_preview = cue_preview_.get();
    parts.audio_editor = audio_editor_.get();
    parts.list_rows = &provided<ListRowSteps>(ports);
    parts.list_views = &frame_->list_views;
    parts.styles = &provided<StyledControls>(ports);
    parts.song_lists = &provided<SongListRefresh>(ports);
    parts.covers = &provided<SongCovers>(ports);
    parts.pages = &frame_->pages;
    window_ = std::make_unique<PreascoltoWindow>(*object_, *waveform_, *saving_, state.config,
                                                 provided<ProgramWindow>(ports), parts);
    // The entries are matched by position, not by name, so a port added to PageActionPorts has to
    // be inserted at the same place here, and named in require if it is fetched with provided.
    PageActionPorts page{provided<StudioSender>(ports),
                         provided<StudioConnection>(ports),
                         provided<StudioFileOffers>(ports),
                         provided<ChooserRequests>(ports),
                         provided<OperatorQuestions>(ports),
                         provided<ProgramWindow>(ports),
                         frame_->pages,
                         frame_->list_views,
                         provided<OperatorProgress>(ports),
                         provided<DesktopOpen>(ports),
                         provided<DatePicking>(ports),
                         provided<SongRecordEdits>(ports),
                         provided<HitListCount>(ports),
                         provided<SongListRefresh>(ports),
                         provided<SongListActions>(ports),
                         provided<SongElementRefresh>(ports),
                         provided<SongAnnouncements>(ports),
                         provided<RandomFiles>(ports),
                         provided<FolderDirectory>(ports),
                         provided<CatalogueLookup>(ports)};
    PageActionPlaces places;
    places.songs_folder = app + "Download/Songs/";
    places.static_video_folder = app + "Download/VideoStatic/";
    places.temp_folder = app + "Temp/";
    // The window and the page actions refer to each other. The actions take the window in their
    // constructor, so the window has to be made first and is given the actions afterwards through
    // set_page_parts.
    actions_ = std::make_unique<PrelistenPageActions>(*window_, *object_, state.config, state.random, page,
                                                      std::move(places));
    window_->set_page_parts(actions_.get());
    // Provided only now that the page parts are set, so whoever finds the window through the
    // registry gets one that is completely put together.
    ports.provide<PrelistenWindow>(*window_);
    ports.provide<PropertyCopies>(*actions_);
    ports.provide<AudioEditing>(*audio_editor_);
    // Comes last because the handlers bind references to the window, the page actions and the
    // overlays, which must all exist by then.
    connect(program);
}

// The messages, the studio's files and commands the window handles.
void ProgramPrelisten::connect(RemoteProgram& program) {
    // The handlers capture these references by reference, which binds them to the objects
    // themselves and not to the local names, so they stay usable after connect returns for as long
    // as the objects live.
    PreascoltoWindow& window = *window_;
    PrelistenPageActions& actions = *actions_;
    PrelistenOverlays& overlays = *overlays_;
    MessageTable& messages = program.messages();
    // Each handler gets two integers and a text whose meaning depends on the message. Here the
    // first is the audio channel and the second the picture, handed on in its raw integer form.
    messages.on(WM_APP_WAVEFORM_READY,
                [&window](std::intptr_t channel, std::intptr_t picture, const std::string&) {
                    window.waveform_ready(static_cast<audio::Handle>(channel), picture);
                });
    // Only the error code is passed on; the first value is not used, so the window is not told
    // which channel failed.
    messages.on(WM_APP_WAVEFORM_ERROR, [&window](std::intptr_t, std::intptr_t code, const std::string&) {
        window.waveform_error(static_cast<int>(code));
    });
    // A midstream tag of the pre-listen stream was reached: the sound it carries plays over the song.
    messages.on(WM_APP_OVERLAY_CUE, [&overlays](std::intptr_t stream, std::intptr_t entry, const std::string&) {
        guarded("run_midstream_tag", [&] {
            overlays.run_prelisten_tag(static_cast<std::uint32_t>(stream), static_cast<int>(entry));
        });
    });
    // The operator applied a row of the catalogue lookup's list.
    messages.on(WM_APP_APPLY_LOOKUP_FIELDS, [&actions](std::intptr_t, std::intptr_t, const std::string&) {
        guarded("apply_lookup_fields", [&] { actions.apply_lookup_fields(); });
    });
    messages.on(WM_APP_LOOKUP_DONE, [&actions](std::intptr_t button, std::intptr_t, const std::string&) {
        actions.lookup_done(static_cast<int>(button));
    });
    messages.on(WM_APP_SONG_ANNOUNCEMENT_CLICK, [&actions](std::intptr_t, std::intptr_t, const std::string&) {
        guarded("song_announcement_click", [&] { actions.song_announcement_click(); });
    });
    messages.on(WM_APP_COVER_READY, [&window](std::intptr_t stream, std::intptr_t, const std::string& path) {
        window.cover_ready(static_cast<audio::Handle>(stream), path);
    });
    messages.on(WM_APP_MIDSTREAM_CLICK, [&window](std::intptr_t entry, std::intptr_t button, const std::string&) {
        window.midstream_click(static_cast<int>(entry), static_cast<int>(button));
    });
    // The buttons of the companion video's sync control moved it.
    messages.on(WM_APP_VIDEO_SYNC_CHANGED, [&window](std::intptr_t, std::intptr_t, const std::string&) {
        guarded("apply_video_sync_slider", [&] { window.apply_video_sync_slider(); });
    });
    // The files the studio sends for the pre-listen object: its midstream tags (17), its cover (19) and
    // its media of any other kind.
    ReceivedFiles& files = program.received_files();
    // The kind is captured by value, so each registration keeps its own number after the loop has
    // moved on, and one handler body serves all three kinds.
    for (int kind : {17, 19, kReceivedFileOtherKind}) {
        files.on(kind, [&window, kind](const std::string& folder, const std::string& name) {
            window.file_received(kind, folder, name);
        });
    }
    // The time and date announcements asked for by a midstream tag arrive as kinds 4 and 5; a file no
    // tag waits for is the window's.
    for (int kind : {4, 5}) {
        files.on(kind, [&overlays, &window, kind](const std::string& folder, const std::string& name) {
            guarded("announcement_received", [&] {
                // The overlays are asked first. If no tag is waiting, a file of kind 4, for
                // example, reaches the window as kReceivedFileOtherKind and not as 4, so the
                // window treats it like any other media file.
                if (!overlays.announcement_received(kind))
                    window.file_received(kReceivedFileOtherKind, folder, name);
            });
        });
    }
    // The song announcements page 7 asked for arrive unzipped into the announcement folder: the page's
    // list shows them.
    files.on(20, [&actions](const std::string&, const std::string&) {
        guarded("list_song_announcements", [&] { actions.fill_announcement_list(); });
    });
    // The video the pre-listen element waits for opens with the video player.
    files.on(14, [&window](const std::string&, const std::string& name) {
        guarded("video_received", [&] { window.video_received(name); });
    });
    // The studio has no cover of the shown element ("----"): the cover comes from its file's tag.
    provided<StudioCommands>(program.ports()).on_cover_from_prelisten([&window] {
        guarded("cover_from_prelisten", [&] { window.cover_from_prelisten(); });
    });
}

void ProgramPrelisten::startup(StartupStep step) {
    // The timers wait for their own start-up step and are not made in wire. Without a window,
    // after an early return from wire, there is nothing to start.
    if (step == StartupStep::timers && window_) window_->make_timers();
}

// Called once for each step of the program's end. The window outlives the audio step, so its
// placement can still be read in the placements step; the objects themselves go in the destructor.
void ProgramPrelisten::end(EndStep step) {
    switch (step) {
        case EndStep::audio:
            // The renderer reads the audio kit: it stops first.
            stop_renderer();
            break;
        case EndStep::placements:
            // Both the window object and its form can be missing. In either case nothing is saved
            // and the placement stored earlier stays as it is.
            if (Form* f = window_ ? window_->preascolto() : nullptr)
                save_window_placement(f, kPlacementKey, program_->identity().name, "Preascolto");
            break;
        default:
            break;
    }
}

}  // namespace vorna
