// The online lookups in the running program: the music-catalogue client on the installation's
// service addresses and credentials, and the cover, picture and composer lookups and the video-site
// import on workers of the thread table, bound to the song archive, the studio link's upload queue,
// the pre-listen player's element and the message window.
//
// Provides CatalogueLookup (the pre-listen window's lookups), the speech job (SpeechGenerator, and
// SpeechFiles for the voice table) on the installation's speech-service addresses, the speech window
// (SpeechWindows, the command bar's 180..182) and the AI assistant (AiRequests) behind the playlist
// menu's 32 with its window myai (the answer page in the web view of libbrowserhost.so, which the
// window loads at its first question) and its timer tmrai.
//
// Requires the song archive's song changes (SongRecordEdits), the studio link's upload list
// (StudioFileOffers), the audio engine's pre-listen element (PrelistenPlayer) and the pre-listen window
// (PrelistenWindow). The lookups take the first three in attach (their parts are attached before this
// one, and the pre-listen window's wire takes the lookups); the window is found once in wire.
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract); the
// lookups' workers reach the program only through run_on_ui_thread and posted messages.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/random_source.h"
#include "remote/main/subsystems.h"
#include "remote/media/ai_answer_window.h"
#include "remote/media/background_work.h"
#include "remote/media/speech_windows.h"
#include "remote/settings/message_window.h"
#include "remote/settings/placeholder_texts.h"

namespace vorna {

class AiAssistant;
class AiWindow;
class BrowserHostLibrary;
class NamedTimer;
class CatalogueClient;
class OnlineLookups;
class PrelistenWindow;
class SongRecordEdits;
class SpeechJob;
class SpeechWindow;
class StudioFileOffers;
class ThreadTable;

// The workers of the program's thread table, and tasks handed to the user-interface thread that are
// dropped once their owner went (alive expired).
class ThreadTableWork final : public BackgroundWork {
public:
    ThreadTableWork(ThreadTable& table, std::weak_ptr<int> alive) : table_(table), alive_(std::move(alive)) {}
    // A full table still tracks the thread.
    bool start_worker(const std::string& name, std::function<void()> work) override;
    void on_ui_thread(std::function<void()> task) override;

private:
    ThreadTable& table_;
    std::weak_ptr<int> alive_;
};

class ProgramMedia final : public Subsystem, public SpeechWindows, public AiAnswerWindow {
public:
    ProgramMedia();
    ~ProgramMedia() override;

    void attach(RemoteProgram& program) override;
    void require(PortNeeds& needs) const override;
    void wire(RemoteProgram& program) override;
    void startup(StartupStep step) override;
    void end(EndStep step) override;

    CatalogueClient& catalogue() { return *client_; }
    BrowserHostLibrary& browser_host() { return *browser_host_; }
    OnlineLookups& lookups() { return *lookups_; }
    SpeechJob& speech() { return *speech_; }
    SpeechWindow* speech_window() const { return speech_window_.get(); }
    AiAssistant* ai() const { return ai_.get(); }
    AiWindow* ai_window() const { return ai_window_.get(); }
    NamedTimer* tmrai() const { return tmrai_.get(); }

    void build_formspeech_window() override;
    void speech_window_buttons(int number) override;

    // AiAnswerWindow: the window myai, made on the first question, and its timer.
    void show_window() override;
    bool window_visible() const override;
    void navigate(const std::string& address) override;
    void enable_timer(bool on) override;

private:
    void attach_speech(RemoteProgram& program);
    void attach_ai(RemoteProgram& program);

    RemoteProgram* program_ = nullptr;
    // The pre-listen window the speech window plays on, found in wire (before the program runs).
    PrelistenWindow* prelisten_ = nullptr;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::unique_ptr<ThreadTableWork> work_;
    ShownMessages messages_;
    std::unique_ptr<CatalogueClient> client_;
    std::unique_ptr<OnlineLookups> lookups_;
    std::unique_ptr<BrowserHostLibrary> browser_host_;
    std::unique_ptr<SettingsPlaceholders> speech_texts_;  // the speech's text variables
    SeededRandom speech_random_;                          // a voice of a genre
    std::unique_ptr<SpeechJob> speech_;
    class SpeechEditorSide;
    std::unique_ptr<SpeechEditorSide> speech_side_;  // the speech window's editor and choosers
    std::unique_ptr<SpeechWindow> speech_window_;
    std::unique_ptr<AiAssistant> ai_;
    std::unique_ptr<AiWindow> ai_window_;
    std::unique_ptr<NamedTimer> tmrai_;
    std::string ai_wait_page_;
};

}  // namespace vorna
