// The streams bound to the running program.
#include "remote/app/streams_subsystem.h"

#include <QGuiApplication>
#include <QWidget>

#include "platform/core/errors.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/element_media.h"
#include "remote/audio/prelisten_player.h"
#include "remote/audio/stream_opening.h"
#include "remote/audio/stream_playing.h"
#include "remote/main/command_bars.h"
#include "remote/main/main_window.h"
#include "remote/main/progress_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/playlists/element_list_display.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/command_codes.h"
#include "remote/records/list_numbers.h"
#include "remote/records/window_messages.h"
#include "remote/settings/message_window.h"
#include "remote/settings/operator_progress.h"
#include "remote/songs/song_record_edits.h"
#include "remote/songs/tag_trailer_io.h"
#include "remote/studiolink/studio_commands.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_sender.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

ProgramStreams::ProgramStreams() = default;

ProgramStreams::~ProgramStreams() {
    sync_timer_.reset();
    commands_.reset();
    dialog_.reset();
    list_window_.reset();
    if (program_) {
        PortRegistry& ports = program_->ports();
        if (urls_) ports.withdraw<UrlFiles>(*urls_);
        if (connect_) ports.withdraw<UrlStreams>(*connect_);
    }
    stop_video();
}

void ProgramStreams::stop_video() {
    if (engine_) engine_->set_video_player(nullptr);
    // The pipes and the players end before the kit that their streams live in.
    connect_.reset();
    video_site_.reset();
    podcasts_.reset();
    video_.reset();
    players_.reset();
}

void ProgramStreams::attach(RemoteProgram& program) {
    program_ = &program;
    make_url_windows();
    players_ = std::make_unique<video::MpvPlayers>();
    program.ports().provide<UrlFiles>(*urls_);
    program.messages().on(WM_APP_VIDEO_WAKEUP,
                          [this](std::intptr_t video, std::intptr_t, const std::string&) {
                              if (video_) video_->mpvcodaeventi(static_cast<std::uint32_t>(video));
                          });
}

void ProgramStreams::make_url_windows() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    UrlListWindowHooks w;
    w.add_command_button = [&program](CommandButton* b) { program.command_bars().add_button(b); };
    w.caption_changed = [&program] {
        if (MainWindow* m = program.main_window(); m && m->shown_page() == 4) m->maintab_Change();
    };
    list_window_ = std::make_unique<UrlListWindow>(state.media.url_table.all(), program.texts(),
                                                   &program.iml(), std::move(w));
    urls_ = std::make_unique<UrlTable>(state.media, program.texts(), program.app_folder(), list_window_.get());

    UrlListWindow* list = list_window_.get();
    UrlListServices c;
    c.selected_entries = [list] { return list->selected_entries(); };
    c.remove_row = [list](std::int32_t index) { list->remove_row(index); };
    c.display_url = [list] { list->display_url(); };
    c.search_text = [list] { return list->search_text(); };
    c.clear_search_text = [list] { list->clear_search_text(); };
    c.mark_search = [list](bool on) { list->mark_search(on); };
    c.click_search = [list] { list->click_search(); };
    c.open_dialog = [this](std::int32_t index) {
        if (!dialog_) {
            UrlDialogHooks h;
            RemoteProgram& p = *program_;
            h.login_level = [&p] {
                const StudioConnection* link = p.ports().find<StudioConnection>();
                return link ? static_cast<int>(link->login_level()) : 0;
            };
            h.show_message = [](const std::string& title, const std::string& text, int kind) {
                show_message(title, text, kind);
            };
            h.send_entry = [this](std::int32_t i) { send_url_entry(i); };
            // Without the audio engine (and so without connect_) no stream opens.
            h.connettiurl = [this](playout_element& e, std::function<void(bool)> done) {
                if (connect_) {
                    connect_->connettiurl(e, std::move(done));
                } else {
                    done(false);
                }
            };
            h.free_stream = [&p](std::uint32_t stream) {
                if (ElementMedia* media = p.ports().find<ElementMedia>()) media->free_stream(stream);
            };
            h.saved = [this, &p] {
                if (MainWindow* m = p.main_window(); m && m->form()) m->form()->activateWindow();
                if (list_window_) list_window_->display_url();
            };
            QWidget* owner = list_window_->editaurl();
            if (!owner && p.main_window()) owner = p.main_window()->form();
            dialog_ = std::make_unique<UrlDialogWindow>(p.state().media.url_table.all(), p.texts(), owner,
                                                        std::move(h));
        }
        dialog_->singleurl_dialog(index);
    };
    c.dialog_visible = [this] { return dialog_ && dialog_->visible(); };
    c.dialog_ok = [this] {
        if (dialog_) dialog_->oksingleurl_Click();
    };
    c.login_level = [&program] {
        const StudioConnection* link = program.ports().find<StudioConnection>();
        return link ? static_cast<int>(link->login_level()) : 0;
    };
    c.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    c.ask_yes_no = [&program](const std::string& text, const std::string& title,
                              std::function<void(bool)> then) {
        program.ask_yes_no(text, title, std::move(then));
    };
    // The ports found in wire (require names them): the commands run once the program started.
    c.request_media_delete = [this](const std::string& file, int kind, int flag) {
        ports_.uploads->request_media_delete(file, kind, flag);
    };
    c.insert_element = [this](int l, int position, const playout_element& e) {
        ports_.list_edits->oggetto_inserisci(l, position, e);
    };
    c.replace_element = [this](int l, int position, const playout_element& e) {
        ports_.list_edits->oggetto_sostituisci(l, position, e);
    };
    c.display_playlist = [this](int l) { ports_.list_display->display_playlist(l); };
    UrlTable* urls = urls_.get();
    commands_ = std::make_unique<UrlListCommands>(
        state.media.url_table.all(), state.lists, program.texts(), [urls] { return urls->find_url_slot(); },
        std::move(c));
    program.command_targets().set(CommandOwner::url_list,
                                  [this](int number, int) { commands_->url_window_buttons(number); });
    program.list_commands().on(list_number::urls,
                               [this](int command) { commands_->url_window_buttons(command); });
}

void ProgramStreams::send_url_entry(std::int32_t index) {
    if (index < 1 || index > 255) return;
    url_entry& e = program_->state().media.url_table[static_cast<std::size_t>(index)];
    e.own_index = index;
    std::string payload;
    payload.reserve(2 + sizeof e);
    payload += static_cast<char>(CMD_COMMAND);
    payload += static_cast<char>(CMD_URL_ENTRY);
    payload.append(reinterpret_cast<const char*>(&e), sizeof e);
    ports_.sender->send_to_studio(std::move(payload));
}

void ProgramStreams::require(PortNeeds& needs) const {
    static constexpr const char* who = "The streams";
    needs.need<StudioUploads>(who);
    needs.need<StudioSender>(who);
    needs.need<ElementListEdits>(who);
    needs.need<ElementListDisplay>(who);
    needs.need<SongRecordEdits>(who);
}

void ProgramStreams::wire(RemoteProgram& program) {
    const PortRegistry& registry = program.ports();
    ports_ = {registry.find<StudioUploads>(), registry.find<StudioSender>(), registry.find<ElementListEdits>(),
              registry.find<ElementListDisplay>(), registry.find<SongRecordEdits>()};
    if (StudioCommands* link = program.ports().find<StudioCommands>()) {
        UrlTable& urls = *urls_;
        link->set_command(CMD_URL_ENTRY,
                          [&urls](const LinkCommand& command) { urls.handle_url_entry(command.parameters); });
    }
    StreamPlaying* engine = program.ports().find<StreamPlaying>();
    if (!engine) return;  // no audio engine: no stream opens and no video plays
    RemoteState& state = program.state();
    ElementVideoServices v;
    v.show_progress = [&program](const std::string& title, const std::string& text) {
        if (ProgressWindows* p = program.progress()) p->mostra_progresso(title, text, false);
    };
    v.hide_progress = [&program] {
        if (ProgressWindows* p = program.progress()) p->hide_progress();
    };
    v.video_window = [&program]() -> std::int64_t {
        PrelistenWindow* w = program.ports().find<PrelistenWindow>();
        QWidget* output = w ? w->video_output() : nullptr;
        if (!output || QGuiApplication::platformName() == "offscreen") return 0;
        return static_cast<std::int64_t>(output->winId());
    };
    if (QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName().isEmpty())
        v.extra_options = {{"vo", "null"}, {"audio-fallback-to-null", "yes"}};
    v.start_pull_stream = [engine](std::uint32_t stream) { return engine->start_pull_stream(stream); };
    v.software_decoders = [&state] { return state.config.settings->software_decoding != 0; };
    // The studio's static-video folder, when it names one, is the program's local folder.
    v.static_video_folder = [&state] {
        return read_field(state.config.studio_settings->static_video_folder).empty()
                   ? std::string()
                   : state.program.static_video_folder;
    };
    v.read_tag_trailer = [](const std::string& path, tag_trailer& tag) {
        return read_tag_trailer(path, tag) != 0;
    };
    v.descrivistream = [engine](const playout_element& e) { return engine->descrivistream(e); };
    // The song's video mark follows whether its video plays; a change goes to the studio.
    v.song_video_changed = [this](std::int32_t song, bool has_video) {
        ports_.song_edits->set_song_video_mark(song, has_video);
    };
    v.user_agent = [&state] { return state.program.user_agent; };
    v.sync_timer_running = [this] { return sync_timer_ && sync_timer_->enabled(); };
    v.restart_sync_timer = [this] {
        if (sync_timer_) sync_timer_->restart();
    };
    v.enable_sync_timer = [this](bool on) {
        if (sync_timer_) sync_timer_->set_enabled(on);
    };
    video_ =
        std::make_unique<ElementVideo>(engine->kit(), *players_, state.media, program.texts(), std::move(v));

    video_site_ = std::make_unique<VideoSiteResolver>(program.app_folder());
    // The user agent is read at each fetch: it is known once the start-up ran.
    podcasts_ = std::make_unique<PodcastFeeds>(state.program.user_agent);
    const UrlConnectPorts c{*program.ports().find<StreamOpening>(), *engine, *podcasts_, *video_site_,
                            messages_, program.ports().find<OperatorProgress>(),
                            program.ports().find<PlaceholderTexts>()};
    connect_ = std::make_unique<UrlConnect>(engine->kit(), *urls_, *video_, program.texts(), c);
    program.ports().provide<UrlStreams>(*connect_);

    // What the audio engine asks of the video player (nothing once the players ended).
    engine_ = engine;
    engine_->set_video_player(video_.get());
}

void ProgramStreams::startup(StartupStep step) {
    if (step == StartupStep::work_windows) {
        if (MainWindow* main = program_->main_window(); main && main->page(4)) {
            list_window_->build_editaurl_window(main->page(4));
            program_->adopt_list_view(list_number::urls, list_window_->list());
        }
        return;
    }
    if (step == StartupStep::timers) {
        sync_timer_ = std::make_unique<NamedTimer>("MPVSincroVideo", 3000);
        sync_timer_->set_handler([this] {
            if (!video_ || !program_) return;
            if (PrelistenPlayer* p = program_->ports().find<PrelistenPlayer>())
                video_->MPVSincroVideo_Timer(p->play().prelisten);
        });
        sync_timer_->set_enabled(true);
    } else if (step == StartupStep::shown) {
        // After the audio engine started device 0.
        if (video_) video_->start_video_clock();
    }
}

void ProgramStreams::end(EndStep step) {
    if (step != EndStep::audio) return;
    if (sync_timer_) sync_timer_->set_enabled(false);
    if (program_ && connect_) program_->ports().withdraw<UrlStreams>(*connect_);
    stop_video();
}

}  // namespace vorna
