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
#include "remote/playlists/element_describer.h"
#include "remote/playlists/element_list_display.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/playlists/properties_description.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/command_codes.h"
#include "remote/records/list_numbers.h"
#include "remote/records/window_messages.h"
#include "remote/settings/message_window.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/operator_questions.h"
#include "remote/songs/song_record_edits.h"
#include "remote/songs/tag_trailer_io.h"
#include "remote/studiolink/studio_commands.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_sender.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

// Defined here and not in the header, because the header only forward-declares ListPropertiesText,
// and a unique_ptr member needs the complete type wherever its owner is built or destroyed.
ProgramStreams::ProgramStreams() = default;

// Users go before what they use. The timer's handler reaches video_, the list commands hold
// references to the dialog, the list window and the table, and the dialog's save callback draws
// list_window_. The ports are withdrawn while their objects still exist, so no other part can look
// up a dead one. After end ran its audio step connect_ is already null, and its withdrawal is
// skipped here.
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

// Runs at the audio end step and again from the destructor. The second run finds the members null
// and changes nothing, as resetting an empty pointer has no effect.
void ProgramStreams::stop_video() {
    // The engine holds a plain pointer to video_, so it is taken back before anything is
    // destroyed.
    if (engine_) engine_->set_video_player(nullptr);
    if (dialog_) dialog_->streams_ended();
    // The pipes and the players end before the kit that their streams live in.
    connect_.reset();
    // connect_ was built on references to the resolver, the feeds and video_, and video_ on a
    // reference to players_. Hence this order, with the players last.
    video_site_.reset();
    podcasts_.reset();
    video_.reset();
    players_.reset();
}

void ProgramStreams::attach(RemoteProgram& program) {
    program_ = &program;
    // The table must exist before it is provided a few lines below, since the registry is given a
    // reference to it.
    make_url_windows();
    players_ = std::make_unique<video::MpvPlayers>();
    program.ports().provide<UrlFiles>(*urls_);
    // The message's first number tells which video woke up. The handler stays registered for the
    // whole run, so it tests video_, which is null before wire, without an audio engine, and after
    // stop_video.
    program.messages().on(WM_APP_VIDEO_WAKEUP,
                          [this](std::intptr_t video, std::intptr_t, const std::string&) {
                              if (video_) video_->mpvcodaeventi(static_cast<std::uint32_t>(video));
                          });
}

// Makes the list window's object and the table without any visible window. The controls follow in
// build_url_list_window, so the table can take entries before page 4 is ever opened.
void ProgramStreams::make_url_windows() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    UrlListWindowHooks w;
    w.bars = &program.command_bars();
    // The main tab is refreshed only while page 4, the URL list's own, is the one shown. With page
    // 2 in front a changed caption leaves the tab alone.
    w.caption_changed = [&program] {
        if (MainWindow* m = program.main_window(); m && m->shown_page() == 4) m->maintab_Change();
    };
    list_window_ = std::make_unique<UrlListWindow>(state.media.url_table.all(), program.texts(),
                                                   &program.iml(), std::move(w));
    // The table gets a plain pointer to the list window, which is why the window's object is made
    // first.
    urls_ = std::make_unique<UrlTable>(state.media, program.texts(), program.app_folder(), list_window_.get());
}

// Called at the end of wire, after make_video, because the dialog takes the value of
// connect_.get() once. Called earlier, it would keep a null pointer even with an audio engine. The
// registry's finds are dereferenced unchecked, relying on the requirements_met test in wire.
void ProgramStreams::make_url_commands(RemoteProgram& program, const PortRegistry& registry) {
    RemoteState& state = program.state();
    // The URL dialog singleurl, placed over the URL list window once that is built (startup). Its test
    // opens no stream without the audio engine (and so without connect_).
    const UrlDialogPorts d{*registry.find<StudioConnection>(), *ports_.sender, messages_,
                           *registry.find<ElementMedia>(), connect_.get()};
    // The owner is null at first and is set in startup. The callback brings the main window to the
    // front, if there is one, and redraws the URL list.
    dialog_ = std::make_unique<UrlDialogWindow>(state.media.url_table.all(), program.texts(), nullptr, d,
                                                [this, &program] {
                                                    if (MainWindow* m = program.main_window(); m && m->form())
                                                        m->form()->activateWindow();
                                                    list_window_->display_url();
                                                });
    const UrlListPorts c{*list_window_,
                         *dialog_,
                         *urls_,
                         *registry.find<StudioConnection>(),
                         messages_,
                         *registry.find<OperatorQuestions>(),
                         *ports_.uploads,
                         *ports_.list_edits,
                         *ports_.list_display};
    // The ports struct holds references to the dialog, the list window and the table, so all three
    // are made before the commands.
    commands_ = std::make_unique<UrlListCommands>(state.media.url_table.all(), state.lists, program.texts(), c);
    // The command bar and the list's own menu end in the same method, which tells them apart by
    // number alone, so the two number ranges must not overlap.
    program.command_targets().set(CommandOwner::url_list,
                                  [this](int number, int) { commands_->url_window_buttons(number); });
    program.list_commands().on(list_number::urls,
                               [this](int command) { commands_->url_window_buttons(command); });
}

// Only what wire cannot do without is named here. StudioCommands and StreamPlaying are left out,
// because wire tests for them and goes on without them.
void ProgramStreams::require(PortNeeds& needs) const {
    static constexpr const char* who = "The streams";
    needs.need<StudioUploads>(who);
    needs.need<StudioSender>(who);
    needs.need<ElementListEdits>(who);
    needs.need<ElementListDisplay>(who);
    needs.need<SongRecordEdits>(who);
    needs.need<StudioConnection>(who);
    needs.need<OperatorQuestions>(who);
    needs.need<ElementMedia>(who);
}

void ProgramStreams::wire(RemoteProgram& program) {
    const PortRegistry& registry = program.ports();
    // Leaving here keeps the table provided from attach, but there is no dialog, no list command
    // and no video.
    if (!requirements_met(registry)) return;
    ports_ = {registry.find<StudioUploads>(), registry.find<StudioSender>(), registry.find<ElementListEdits>(),
              registry.find<ElementListDisplay>(), registry.find<SongRecordEdits>()};
    // The handler captures the table itself. That holds because urls_ is made once in attach and
    // not replaced afterwards.
    if (StudioCommands* link = program.ports().find<StudioCommands>()) {
        UrlTable& urls = *urls_;
        link->set_command(CMD_URL_ENTRY,
                          [&urls](const LinkCommand& command) { urls.handle_url_entry(command.parameters); });
    }
    // No audio engine: no stream opens and no video plays.
    if (StreamPlaying* engine = registry.find<StreamPlaying>()) make_video(program, *engine);
    make_url_commands(program, registry);
}

// Builds from the bottom up: helpers, element video, page and feed readers, then connect_, which
// refers to them all. The ports struct carries plain pointers, so each helper is kept in a member
// that outlives this call.
void ProgramStreams::make_video(RemoteProgram& program, StreamPlaying& engine) {
    RemoteState& state = program.state();
    video_output_ = std::make_unique<PrelistenVideoOutput>(program.ports());
    companions_ = std::make_unique<StaticVideoFiles>(state);
    ElementVideoPorts v;
    v.engine = &engine;
    properties_ = std::make_unique<ListPropertiesText>(state.config, *program.ports().find<ElementMedia>());
    v.properties = properties_.get();
    v.describer = program.ports().find<ElementDescriber>();
    v.progress = program.ports().find<OperatorProgress>();
    v.output = video_output_.get();
    // The song's video mark follows whether its video plays; a change goes to the studio.
    v.songs = ports_.song_edits;
    v.companions = companions_.get();
    v.sync_timer = this;
    ElementVideoSettings settings;
    settings.settings = &*state.config.settings;
    settings.user_agent = &state.program.user_agent;
    // The platform name is empty when no GUI application exists. Both cases get mpv's null video
    // output, and audio falls back to a null device when no real one opens, so a run without a
    // screen still plays through.
    if (QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName().isEmpty())
        settings.extra_options = {{"vo", "null"}, {"audio-fallback-to-null", "yes"}};
    video_ = std::make_unique<ElementVideo>(engine.kit(), *players_, state.media, program.texts(), v,
                                            std::move(settings));

    video_site_ = std::make_unique<VideoSiteResolver>(program.app_folder());
    // The user agent is read at each fetch: it is known once the start-up ran.
    podcasts_ = std::make_unique<PodcastFeeds>(state.program.user_agent);
    const UrlConnectPorts c{*program.ports().find<StreamOpening>(), engine, *podcasts_, *video_site_,
                            messages_, program.ports().find<OperatorProgress>(),
                            program.ports().find<PlaceholderTexts>()};
    connect_ = std::make_unique<UrlConnect>(engine.kit(), *urls_, *video_, program.texts(), c);
    // Provided only on this path, so a part that finds no UrlStreams knows that no stream can be
    // opened.
    program.ports().provide<UrlStreams>(*connect_);

    // What the audio engine asks of the video player (nothing once the players ended).
    engine_ = &engine;
    engine_->set_video_player(video_.get());
}

// False until the timers step has made the timer. The two setters below likewise do nothing before
// then, so a video may call them at any moment.
bool ProgramStreams::sync_timer_running() const { return sync_timer_ && sync_timer_->enabled(); }

void ProgramStreams::restart_sync_timer() {
    if (sync_timer_) sync_timer_->restart();
}

void ProgramStreams::enable_sync_timer(bool on) {
    if (sync_timer_) sync_timer_->set_enabled(on);
}

// Returns 0 when there is no window to draw into. Asking for winId makes Qt create a native window
// for the widget if it has none yet, so the offscreen test comes first.
std::int64_t PrelistenVideoOutput::video_window_id() {
    // The pre-listen window is made after this part's wire: it is looked up when a video opens.
    PrelistenWindow* w = ports_.find<PrelistenWindow>();
    QWidget* output = w ? w->video_output() : nullptr;
    if (!output || QGuiApplication::platformName() == "offscreen") return 0;
    return static_cast<std::int64_t>(output->winId());
}

// The studio's setting serves only as a switch: its text is tested for emptiness, and the path
// returned is the program's own.
std::string StaticVideoFiles::static_video_folder() const {
    // The studio's static-video folder, when it names one, is the program's local folder.
    return read_field(state_.config.studio_settings->static_video_folder).empty()
               ? std::string()
               : state_.program.static_video_folder;
}

std::string StaticVideoFiles::companion_folder(const playout_element&) const { return static_video_folder(); }

// The namespace is spelled out because this member hides the free function of the same name.
// Without it the call would look for the member.
bool StaticVideoFiles::read_tag_trailer(const std::string& path, tag_trailer& tag) {
    return vorna::read_tag_trailer(path, tag) != 0;
}

void ProgramStreams::startup(StartupStep step) {
    if (step == StartupStep::work_windows) {
        MainWindow* main = program_->main_window();
        if (!main) return;
        // The URL dialog stays in front of the main window until the list's window is built.
        if (dialog_) dialog_->set_owner(main->form());
        // Building is put off until the page is needed, either by the main window or through
        // url_list_window.
        if (main->page(4)) main->set_page_builder(4, [this] { build_url_list_window(); });
        return;
    }
    if (step == StartupStep::timers) {
        sync_timer_ = std::make_unique<NamedTimer>("MPVSincroVideo", 3000);
        // The player is looked up at each tick, so a part that registers late is still found. With
        // no player or no video the tick passes without effect.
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

// The controls must exist before the list view is handed to the program, and the dialog's owner
// moves from the main form to the new window.
void ProgramStreams::build_url_list_window() {
    MainWindow* main = program_->main_window();
    list_window_->build_editaurl_window(main->page(4));
    program_->adopt_list_view(list_number::urls, list_window_->list());
    if (dialog_ && list_window_->editaurl()) dialog_->set_owner(list_window_->editaurl());
    // The entries the table took meanwhile, in the look of the other lists.
    list_window_->display_url();
    program_->work_window_built();
}

// An existing editaurl form means the page was built, so a second call builds nothing. Without a
// main window the object is still returned, but without controls.
UrlListWindow* ProgramStreams::url_list_window() const {
    if (program_ && !list_window_->editaurl())
        if (MainWindow* main = program_->main_window()) main->build_page(4);
    return list_window_.get();
}

void ProgramStreams::end(EndStep step) {
    if (step != EndStep::audio) return;
    // The timer is stopped but kept, so sync_timer_running answers false from here on.
    if (sync_timer_) sync_timer_->set_enabled(false);
    // Must precede stop_video, which destroys connect_ and leaves nothing to withdraw.
    if (program_ && connect_) program_->ports().withdraw<UrlStreams>(*connect_);
    stop_video();
}

}  // namespace vorna
