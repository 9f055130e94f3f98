// The podcast renderer bound to the running program.
// The playlist headers come before the Qt headers: a record field is named like Qt's "slots" keyword.
#include "remote/app/podcast_subsystem.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/studio_link_subsystem.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_files.h"
#include "remote/podcast/podcast_render_list.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "remote/audio/element_media.h"
#include "remote/main/progress_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/rotation/random_draw.h"
#include "remote/rotation/song_rotation.h"
#include "remote/settings/message_window.h"
#include "remote/settings/text_variables.h"
#include "remote/studiolink/file_transfers.h"

namespace vorna {

namespace {

FileTransfers* link_transfers(RemoteProgram& program) {
    ProgramStudioLink* link = program.ports().find<ProgramStudioLink>();
    return link ? &link->link().transfers() : nullptr;
}

Form* download_window(RemoteProgram& program) {
    ProgressWindows* p = program.progress();
    return p ? p->progressodownload() : nullptr;
}

}  // namespace

ProgramPodcast::ProgramPodcast() = default;

ProgramPodcast::~ProgramPodcast() {
    alive_.reset();
    if (program_) {
        // The rotation, while it is still there, stops reading the render's play history.
        if (SongRotation* rotation = program_->ports().find<SongRotation>()) rotation->set_play_history({});
        program_->ports().withdraw<ProgramPodcast>(*this);
    }
    render_.reset();
}

void ProgramPodcast::attach(RemoteProgram& program) {
    program_ = &program;
    program.ports().provide<ProgramPodcast>(*this);
}

void ProgramPodcast::wire(RemoteProgram& program) {
    ProgramPlaylists* playlists = program.ports().find<ProgramPlaylists>();
    if (!playlists || !playlists->element_lists() || !playlists->commercial_breaks() ||
        !playlists->playlist_files()) {
        program.ports().not_built("Playlists: the podcast's render list");
        return;
    }
    RemoteState& state = program.state();
    PodcastServices s;
    s.sound_header1 = [&program](playout_element& e, std::uint32_t flags, bool no_search) {
        ElementMedia* media = program.ports().find<ElementMedia>();
        if (!media) program.ports().not_built("Audio engine: sound_header1");
        return media && media->sound_header1(e, flags, no_search) != 0;
    };
    s.request_file = [&program](const std::string& name, int kind) {
        if (FileTransfers* t = link_transfers(program)) {
            t->request_file(name, kind);
        } else {
            program.ports().not_built("Studio link: request_file");
        }
    };
    s.transfers_busy = [&program] {
        FileTransfers* t = link_transfers(program);
        return t && t->transfers_busy();
    };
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
    s.pick_song_announcement = [&program](playout_element&) {
        program.ports().not_built("Song import: pick_song_announcement");
        return false;
    };
    s.generate_speech = [&program](playout_element&, int) {
        program.ports().not_built("Speech: the speech of a speech element");
        return false;
    };
    s.multi_voice_part = [&program](playout_element&, bool) {
        program.ports().not_built("Podcast renderer: multi_voice_file");
        return false;
    };
    const PodcastParts parts{*playlists->element_lists(), *playlists->commercial_breaks(),
                             *playlists->playlist_files(), program.ports().find<SongRotation>(),
                             program.ports().find<RandomDraw>()};
    render_ = std::make_unique<PodcastRenderList>(PodcastTables::of(state), parts, app_clock(), random_,
                                                  std::move(s));
}

}  // namespace vorna
