// The podcast renderer bound to the running program.
// The playlist headers come before the Qt headers: a record field is named like Qt's "slots" keyword.
#include "remote/app/podcast_subsystem.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_files.h"
#include "remote/playlists/podcast_lists.h"
#include "remote/podcast/podcast_panel.h"
#include "remote/podcast/podcast_render_list.h"
#include "remote/podcast/podcast_renderer.h"
#include "remote/podcast/podcast_window.h"

#include <QApplication>
#include <QLayout>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/audio/render_audio.h"
#include "remote/audio/stream_opening.h"
#include "remote/main/progress_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/media/speech_generator.h"
#include "remote/rotation/random_draw.h"
#include "remote/rotation/song_rotation.h"
#include "remote/settings/message_window.h"
#include "remote/settings/operator_questions.h"
#include "remote/settings/text_variables.h"
#include "remote/songs/song_announcements.h"
#include "remote/studiolink/studio_file_requests.h"
#include "remote/studiolink/studio_side_slots.h"

namespace vorna {

namespace {

Form* download_window(RemoteProgram& program) {
    ProgressWindows* p = program.progress();
    return p ? p->progressodownload() : nullptr;
}

}  // namespace

ProgramPodcast::ProgramPodcast() = default;

ProgramPodcast::~ProgramPodcast() {
    alive_.reset();
    if (window_) delete window_.data();
    panel_.reset();
    renderer_.reset();
    if (program_) {
        // The rotation, while it is still there, stops reading the render's play history.
        if (SongRotation* rotation = program_->ports().find<SongRotation>()) rotation->set_play_history({});
    }
    render_.reset();
}

void ProgramPodcast::attach(RemoteProgram& program) {
    program_ = &program;
}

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
}

void ProgramPodcast::wire(RemoteProgram& program) {
    PortRegistry& ports = program.ports();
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
    PodcastServices s;
    s.sound_header1 = [&media](playout_element& e, std::uint32_t flags, bool no_search) {
        return media.sound_header1(e, flags, no_search) != 0;
    };
    s.request_file = [&requests](const std::string& name, int kind) { requests.request_file(name, kind); };
    s.transfers_busy = [&transfers] { return transfers.transfers_busy(); };
    s.reset_download_window = [&program] {
        if (Form* w = download_window(program)) set_tag(w, "");
    };
    s.download_window_visible = [&program] {
        Form* w = download_window(program);
        return w && w->isVisible();
    };
    s.download_cancelled = [&program] {
        Form* w = download_window(program);
        return w && std::atoi(tag(w).c_str()) != 0;
    };
    s.after = [alive = std::weak_ptr<int>(alive_)](int ms, std::function<void()> step) {
        QTimer::singleShot(ms, qApp, [alive, step = std::move(step)] {
            if (!alive.expired()) guarded("podcast_expand wait", step);
        });
    };
    s.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    s.expand_placeholders = [&state](std::string_view text, int place, double reference) {
        std::string t(text);
        const TextVariableContext context{
            state.config.weather_table.all(), state.config.folder_texts.all(), {}};
        return expand_placeholders(t, place, reference, context);
    };
    s.pick_song_announcement = [&announcements](playout_element& song_copy) {
        return announcements.pick_song_announcement(song_copy, false);
    };
    s.generate_speech = [&speech](playout_element& e, int place) { return speech.generate_speech(e, place, {}); };
    s.speak_now = [&speech](playout_element& e, std::function<void(bool)> done) {
        return speech.generate_speech(e, 0, std::move(done));
    };
    s.open_stream = [&program, &opening](const playout_element& e, std::function<void(std::uint32_t)> done) {
        std::string address = cut_and_trim(read_field(e.file_name));
        if (address.find("://") == std::string::npos) address = "http://" + address;
        // The element's URL entry takes what the stream tells; the studio's live audio its password.
        const auto urls = program.state().media.url_table.all();
        const bool listed = e.table_index >= 1 && static_cast<std::size_t>(e.table_index) < urls.size();
        const std::int32_t index = listed ? e.table_index : -1;
        if (address.rfind("vornas://", 0) == 0) {
            const std::string password =
                listed ? read_field(urls[static_cast<std::size_t>(e.table_index)].password) : std::string();
            opening.open_remote_audio(address, password, index, std::move(done));
        } else {
            opening.open_url_stream(address, index, std::move(done));
        }
    };
    const PodcastParts parts{playlists.lists(), playlists.breaks(), playlists.files(), media,
                             program.ports().find<SongRotation>(), program.ports().find<RandomDraw>()};
    render_ = std::make_unique<PodcastRenderList>(PodcastTables::of(state), parts, app_clock(), random_,
                                                  std::move(s));

    RemoteAudio& engine = audio.render_core();
    renderer_ = std::make_unique<PodcastRenderer>(*render_, engine);
    panel_ = std::make_unique<PodcastPanel>(*render_, *renderer_, engine, state.config,
                                            PanelPorts{playlists, *ports.find<OperatorQuestions>(), turns_});
    // The program's end: a render still running is stopped and its file finished while the kit is there.
    audio.add_end_step([alive = std::weak_ptr<int>(alive_), this] {
        if (alive.expired() || !renderer_ || !renderer_->running()) return;
        renderer_->stop();
        renderer_->run_to_end();
    });
}

void ProgramPodcast::startup(StartupStep step) {
    if (step != StartupStep::work_windows || !panel_ || !program_) return;
    // A program without the playlist editor's window (no page, or a page not laid out yet) shows no
    // panel; the render list and the renderer work without it.
    PodcastLists* playlists = program_->ports().find<PodcastLists>();
    QWidget* page = playlists ? playlists->podcast_page() : nullptr;
    if (!page || !page->layout()) return;
    window_ = new PodcastWindow(*panel_, program_->state().config.texts,
                                program_->state().audio.encoder_preset_table.all(), page);
    page->layout()->addWidget(window_);
}

}  // namespace vorna
