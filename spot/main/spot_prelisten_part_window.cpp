// The pre-listen's part of the spot program.
#include "spot/main/spot_prelisten_part_window.h"

#include <QCoreApplication>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/text/local_path.h"
#include "remote/main/main_pages.h"
#include "remote/media/background_work.h"
#include "remote/media/speech_job.h"
#include "remote/prelisten/audio_editor_launch.h"
#include "remote/records/window_messages.h"
#include "remote/settings/message_window.h"
#include "remote/settings/program_window.h"
#include "remote/studiolink/studio_file_offers.h"
#include "remote/studiolink/studio_file_requests.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/main/open_customer_card.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_question_window.h"
#include "spot/pickers/spot_folder_files.h"
#include "spot/prelisten/spot_prelisten_window.h"
#include "spot/prelisten/spot_recorder_window.h"
#include "spot/prelisten/spot_speech_window.h"
#include "spot/schedule_ui/schedule_item_popups.h"
#include "spot/studiolink/spot_studio_link.h"

namespace vorna {

// The spot program's main window as the pre-listen window's pages: the refresh of its page; the spot
// program has no song archive page.
class SpotPrelistenPart::MainWindowSide final : public MainPages {
public:
    // Keeps a reference, so the main window must outlive this object. Page 0 is reported whatever
    // is shown, and a request to change page does nothing; maintab_Change is the one call passed
    // on.
    explicit MainWindowSide(SpotMainWindow& main) : main_(main) {}
    int shown_page() const override { return 0; }
    void show_page(int) override {}
    void maintab_Change() override { main_.maintab_Change(); }

private:
    SpotMainWindow& main_;
};

// The speech job's workers on the program's thread table; their outcome queued to the event loop.
class SpotPrelistenPart::SpeechWork final : public BackgroundWork {
public:
    explicit SpeechWork(ThreadTable& table) : table_(table) {}
    bool start_worker(const std::string& name, std::function<void()> work) override {
        // The vorna:: prefix is needed: inside this class the plain name means this method, not
        // the free function that starts the thread. The thread is stored in a slot of the
        // program's table; the number the free function hands to the worker is dropped.
        table_.store(table_.take_thread_slot(),
                     vorna::start_worker(
                         name, [work = std::move(work)](std::int32_t) { work(); }, 0));
        return true;
    }
    void on_ui_thread(std::function<void()> task) override {
        // The application object gives the task its thread, the user-interface one. Queued means
        // that the task runs on a later turn of the event loop, even when the caller is already on
        // that thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
    }

private:
    ThreadTable& table_;
};

SpotPrelistenPart::SpotPrelistenPart() = default;

SpotPrelistenPart::~SpotPrelistenPart() {
    // Without attach no port was provided and no part was made, so there is nothing to withdraw.
    if (!program_) return;
    PortRegistry& ports = program_->ports();
    ports.withdraw<AudioEditing>(*this);
    ports.withdraw<PrelistenLinkEvents>(*this);
    // Each port is withdrawn while its object still exists, so the registry never offers a
    // destroyed one. The speech window goes before the job it refers to, and the recorder before
    // the pre-listen, whose window it points to.
    if (speech_) ports.withdraw<SpeechWindows>(*speech_);
    speech_.reset();
    speech_job_.reset();
    if (recorder_) ports.withdraw<SpotRecording>(*recorder_);
    recorder_.reset();
    // The pre-listen itself goes with the members. It is declared after main_side_, so it is
    // destroyed first and its pointer to the pages stays valid to the end.
    if (prelisten_) ports.withdraw<PrelistenWindow>(prelisten_->window());
}

void SpotPrelistenPart::attach(SpotProgram& program) {
    program.ports().provide<AudioEditing>(*this);
    program.ports().provide<PrelistenLinkEvents>(*this);
    // Set before the make_ calls, which read it. The pre-listen must come first among them: the
    // recorder and the speech window both take the address of its window.
    program_ = &program;
    make_prelisten();
    make_recorder();
    make_speech();
    // The pre-listen key (keyboard_table entry 90) starts or stops the pre-listen window's player.
    SpotState& state = program.state();
    program.main_window()->set_prelisten_key(
        [&state] { return static_cast<int>(state.config.shortcut_table[90].key_code); },
        [this] { prelisten_->window().play_shortcut(); });
}

void SpotPrelistenPart::make_prelisten() {
    SpotProgram& p = *program_;
    // Made before the pre-listen, which receives its raw pointer.
    main_side_ = std::make_unique<MainWindowSide>(*p.main_window());
    prelisten_ =
        std::make_unique<SpotPrelisten>(SpotPrelistenTables::of(p.state()), *p.schedule(), p.audio(),
                                        p.main_window(), main_side_.get());
    prelisten_->make_timers();
    p.ports().provide<PrelistenWindow>(prelisten_->window());
}

void SpotPrelistenPart::make_recorder() {
    SpotProgram& p = *program_;
    questions_ = std::make_unique<SpotQuestions>(p.state().config.texts, p.main_window()->form());
    SpotRecorderPorts r;
    r.owner = p.main_window()->form();
    r.questions = questions_.get();
    r.prelisten = &prelisten_->window();
    // The part hands itself over twice: as AudioEditing for the outside editor and as
    // SpotTakePages for what follows a take, so the recorder's calls come back to the methods
    // below.
    r.editor = this;
    r.pages = this;
    recorder_ = std::make_unique<SpotRecorder>(p.state().config, p.state().breaks, *p.audio(), r);
    p.ports().provide<SpotRecording>(*recorder_);
    p.main_window()->set_command_target(SpotCommandOwner::recorder,
                                        [this](int index) { recorder_->recorder().recorder_command(index); });
}

// The take goes into the item the schedule's insert pop-up asked it for; a program without the
// schedule's page asks for none.
void SpotPrelistenPart::recorded_file(int item, const std::string& path) {
    if (SpotItemPopups* popups = program_->ports().find<SpotItemPopups>()) popups->recorded_file(item, path);
}

void SpotPrelistenPart::break_items_changed() { program_->main_window()->maintab_Change(); }

// The card is found in wire, so this must not be called earlier.
void SpotPrelistenPart::customer_items_changed() { customer_card_->refresh_customer_card(); }

void SpotPrelistenPart::prelisten_file(int kind, const std::string& folder, const std::string& file_name) {
    prelisten_->file_received(kind, folder, file_name);
}

void SpotPrelistenPart::load_voice_table() { speech_job_->load_voice_table(voice_table()); }

bool SpotPrelistenPart::edit_in_audio_editor(const playout_element& element) {
    // The launcher is made at the first edit and then reused. It takes the upload list by
    // reference, which is null until wire has run, so no edit may be asked for before that.
    if (!audio_editor_) {
        SpotProgram& p = *program_;
        AudioEditorPaths paths;
        paths.news_folder = local_path(p.options().app_folder + "Download/News/");
        audio_editor_ = std::make_unique<AudioEditorLauncher>(
            p.state().config, p.state().program.thread_table, *studio_offers_, std::move(paths));
    }
    return audio_editor_->edit_in_audio_editor(element);
}

std::string SpotPrelistenPart::voice_table() const {
    // The app folder ends with "/", which the program's constructor sees to: "/data/" gives
    // "/data/Download/VornaSpeechVoices.cfg".
    return program_->options().app_folder + "Download/VornaSpeechVoices.cfg";
}

void SpotPrelistenPart::make_speech() {
    SpotProgram& p = *program_;
    SpotState& state = p.state();
    // Built from the bottom up: the job takes the worker side by reference, and the speech window
    // takes the job. No voices are loaded yet; that waits for the audio step of the start-up.
    speech_work_ = std::make_unique<SpeechWork>(state.program.thread_table);
    speech_job_ = std::make_unique<SpeechJob>(
        *state.config.studio_settings, p.options().app_folder, SpeechServiceAddresses{}, "",
        SpeechPorts{messages_, *speech_work_, state.config.texts, app_clock()});
    speech_ = std::make_unique<SpotSpeech>(
        ScheduleView::of(state), *state.config.studio_settings, *speech_job_,
        SpotSpeechPorts{p.main_window(), main_side_.get(), &prelisten_->window(), app_clock()});
    p.ports().provide<SpeechWindows>(*speech_);
    p.main_window()->set_command_target(SpotCommandOwner::speech,
                                        [this](int index) { speech_->speech_window_buttons(index); });
}

// The audio editor hands a changed file to the studio link's upload list.
void SpotPrelistenPart::require(PortNeeds& needs) const {
    // A port named here and provided by no part stops the program's start with a message. That is
    // why studio_offers_ and customer_card_ are used without a null check after wire.
    needs.need<StudioFileOffers>("Spot audio editor");
    needs.need<OpenCustomerCard>("Spot recorder");
}

void SpotPrelistenPart::wire(SpotProgram& program) {
    // The studio link and the pickers' folder files the pre-listen works with.
    const PortRegistry& ports = program.ports();
    studio_offers_ = ports.find<StudioFileOffers>();
    customer_card_ = ports.find<OpenCustomerCard>();
    // Needs the pre-listen made in attach. The other three ports are not required by this part, so
    // find may give null for them.
    prelisten_->join({ports.find<StudioFileRequests>(), studio_offers_,
                      ports.find<StudioSender>(), ports.find<FolderFileChoice>()});
    for (std::uint32_t n :
         {WM_APP_WAVEFORM_READY, WM_APP_WAVEFORM_ERROR, WM_APP_COVER_READY, WM_APP_MIDSTREAM_CLICK})
        program.messages().on(n, [this, n](std::intptr_t w, std::intptr_t l, const std::string& text) {
            // The handler keeps its own copy of n, since one lambda serves four messages and the
            // pre-listen tells them apart by the number.
            prelisten_->handle_message(n, w, l, text);
        });
    // A stream's title: the audio engine's display of it, and the pre-listen window's.
    program.messages().on(WM_APP_STREAM_TITLE,
                          [this](std::intptr_t w, std::intptr_t, const std::string& text) {
                              // The first number of the message carries the stream's handle; the
                              // second is not used.
                              program_->audio()->show_stream_title(static_cast<audio::Handle>(w), text);
                              prelisten_->show_stream_title(static_cast<audio::Handle>(w), text);
                          });
}

void SpotPrelistenPart::startup(StartupStep step) {
    // Reads the voices already on disk; load_voice_table reads the same file again when the studio
    // sends a new one.
    if (step == StartupStep::audio) speech_job_->load_voice_table(voice_table());
}

void SpotPrelistenPart::end(EndStep step) {
    // The other end steps need nothing here. The program stops its audio engine right after this
    // step, so the recorder and the pre-listen must be done with it when this returns.
    if (step != EndStep::audio) return;
    // A take is finished before the audio goes.
    recorder_->recorder().close();
    // Comes after the recorder's close, because the recorder works with the pre-listen's window.
    prelisten_->end();
}

}  // namespace vorna
