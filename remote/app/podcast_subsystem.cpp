// The podcast renderer bound to the running program.
// The playlist headers come before the Qt headers: a record field is named like Qt's "slots" keyword.
#include "remote/app/podcast_subsystem.h"
#include "remote/main/main_window.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_files.h"
#include "remote/playlists/podcast_lists.h"
#include "remote/podcast/podcast_panel.h"
#include "remote/podcast/podcast_render_list.h"
#include "remote/podcast/podcast_renderer.h"
#include "remote/podcast/podcast_window.h"

#include <QLayout>
#include <QWidget>

#include "platform/core/clock.h"
#include "remote/audio/element_media.h"
#include "remote/audio/render_audio.h"
#include "remote/audio/stream_opening.h"
#include "remote/main/remote_program_window.h"
#include "remote/media/speech_generator.h"
#include "remote/rotation/random_draw.h"
#include "remote/rotation/song_rotation.h"
#include "remote/settings/download_progress.h"
#include "remote/settings/operator_questions.h"
#include "remote/settings/placeholder_texts.h"
#include "remote/songs/song_announcements.h"
#include "remote/studiolink/studio_file_requests.h"
#include "remote/studiolink/studio_side_slots.h"

namespace vorna {

// Builds the podcast render chain and ties its lifetime to the program's. attach keeps the
// program, wire finds the ports and makes the render list, the renderer that works on it and the
// panel that drives both, and startup leaves a callback that puts the window on the playlist
// editor's page once that page is there. Each object holds references to those made before it, so
// they are taken down in the reverse order. When wire could not run, the models stay null and
// startup does nothing.
ProgramPodcast::ProgramPodcast() = default;

// The order matters: alive_ goes first so that the end step left with the audio part finds it
// expired, then the window, which refers to the panel, then the panel and the renderer, and the
// render list last.
ProgramPodcast::~ProgramPodcast() {
    alive_.reset();
    if (window_) delete window_.data();
    panel_.reset();
    renderer_.reset();
    // program_ is null when attach never ran. The play history is cleared before render_ goes, so
    // the rotation is not left reading a destroyed list.
    if (program_) {
        // The rotation, while it is still there, stops reading the render's play history.
        if (SongRotation* rotation = program_->ports().find<SongRotation>()) rotation->set_play_history({});
    }
    render_.reset();
}

void ProgramPodcast::attach(RemoteProgram& program) {
    program_ = &program;
}

// SongRotation and RandomDraw are absent here on purpose of wire's handling: it hands them on as
// pointers that may be null, while every port named here is dereferenced.
void ProgramPodcast::require(PortNeeds& needs) const {
    constexpr std::string_view who = "Podcast render";
    needs.need<ElementMedia>(who);
    needs.need<StreamOpening>(who);
    needs.need<StudioFileRequests>(who);
    needs.need<SongAnnouncements>(who);
    needs.need<SpeechGenerator>(who);
    needs.need<PodcastLists>(who);
    needs.need<RenderAudio>(who);
    needs.need<StudioSideSlots>(who);
    needs.need<OperatorQuestions>(who);
    needs.need<DownloadProgress>(who);
    needs.need<PlaceholderTexts>(who);
}

void ProgramPodcast::wire(RemoteProgram& program) {
    PortRegistry& ports = program.ports();
    // Returning here leaves render_, renderer_ and panel_ null; going on would dereference ports
    // that were not found.
    if (!requirements_met(ports)) return;
    ElementMedia& media = *ports.find<ElementMedia>();
    StreamOpening& opening = *ports.find<StreamOpening>();
    StudioFileRequests& requests = *ports.find<StudioFileRequests>();
    SongAnnouncements& announcements = *ports.find<SongAnnouncements>();
    SpeechGenerator& speech = *ports.find<SpeechGenerator>();
    PodcastLists& playlists = *ports.find<PodcastLists>();
    RenderAudio& audio = *ports.find<RenderAudio>();
    const StudioSideSlots& transfers = *ports.find<StudioSideSlots>();
    RemoteState& state = program.state();
    // The lists, breaks and files are the playlist part's own objects, reached through
    // PodcastLists, so the render works on the same lists the program shows.
    const PodcastParts parts{playlists.lists(),          playlists.breaks(),      playlists.files(), media,
                             ports.find<SongRotation>(), ports.find<RandomDraw>()};
    const PodcastPorts podcast_ports{requests,      transfers, *ports.find<DownloadProgress>(),
                                     turns_,        messages_, *ports.find<PlaceholderTexts>(),
                                     announcements, speech,    opening};
    // Made first, since the renderer and the panel below both take a reference to it.
    render_ = std::make_unique<PodcastRenderList>(PodcastTables::of(state), parts, podcast_ports, app_clock(),
                                                  random_);

    RemoteAudio& engine = audio.render_core();
    renderer_ = std::make_unique<PodcastRenderer>(*render_, engine);
    panel_ = std::make_unique<PodcastPanel>(*render_, *renderer_, engine, state.config,
                                            PanelPorts{playlists, *ports.find<OperatorQuestions>(), turns_});
    // The program's end: a render still running is stopped and its file finished while the kit is there.
    audio.add_end_step([alive = std::weak_ptr<int>(alive_), this] {
        // The expiry test comes before any use of this, because the step is held by the audio part
        // and may run after this object is gone.
        if (alive.expired() || !renderer_ || !renderer_->running()) return;
        renderer_->stop();
        renderer_->run_to_end();
    });
}

// Building page 2, the playlist editor's, can run the callback left by startup, which sets
// window_. The result is still null without a main window, before the work_windows step, or when
// the page has no layout.
PodcastWindow* ProgramPodcast::window() {
    if (!window_ && program_)
        if (MainWindow* main = program_->main_window()) main->build_page(2);
    return window_.data();
}

void ProgramPodcast::startup(StartupStep step) {
    if (step != StartupStep::work_windows || !panel_ || !program_) return;
    // A program without the playlist editor's window (no page, or a page not laid out yet) shows no
    // panel; the render list and the renderer work without it.
    PodcastLists* playlists = program_->ports().find<PodcastLists>();
    if (!playlists) return;
    playlists->when_podcast_page([this](QWidget* page) {
        // The window_ test keeps a second call from adding another window to the page.
        if (!page || !page->layout() || window_) return;
        window_ = new PodcastWindow(*panel_, program_->state().config.texts,
                                    program_->state().audio.encoder_preset_table.all(), page);
        // The layout places the window inside the page, which as its Qt parent also deletes it if
        // the page goes first.
        page->layout()->addWidget(window_);
    });
}

}  // namespace vorna
