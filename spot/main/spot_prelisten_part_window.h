// The pre-listen's part of the spot program, on the program's audio engine: the pre-listen window in
// the spot layout (the PrelistenWindow port; the files it asked the studio for; its window messages and
// the stream titles; the pre-listen key), the manual recorder (SpotRecorder; the recorder's command
// buttons), the speech window with its job (SpotSpeech; the speech buttons; the voices the studio
// sends) and the outside audio editor, whose changed file goes to the studio link's upload list.
//
// Threading contract: user-interface thread only (the Subsystem contract); the speech job's worker
// and the waveform renderer post back through the message hub and the event loop.
#pragma once

#include <memory>

#include "remote/prelisten/audio_editing.h"
#include "remote/records/element_record.h"
#include "remote/settings/message_window.h"
#include "spot/main/spot_subsystems.h"
#include "spot/prelisten/spot_take_pages.h"
#include "spot/studiolink/spot_link_listeners.h"

namespace vorna {

class AudioEditorLauncher;
class SpeechJob;
class SpotPrelisten;
class SpotQuestions;
class SpotRecorder;
class SpotSpeech;
class OpenCustomerCard;
class StudioFileOffers;

class SpotPrelistenPart final : public SpotSubsystem,
                                public AudioEditing,
                                public PrelistenLinkEvents,
                                public SpotTakePages {
public:
    SpotPrelistenPart();
    ~SpotPrelistenPart() override;

    void attach(SpotProgram& program) override;
    void wire(SpotProgram& program) override;
    void require(PortNeeds& needs) const override;
    void startup(StartupStep step) override;
    void end(EndStep step) override;

    // From attach on.
    SpotPrelisten* prelisten() const { return prelisten_.get(); }
    SpotRecorder* recorder() const { return recorder_.get(); }
    SpotSpeech* speech() const { return speech_.get(); }
    SpeechJob* speech_job() const { return speech_job_.get(); }
    // AudioEditing: the program's one audio-editor launcher (made on first use) on the element's file.
    bool edit_in_audio_editor(const playout_element& element) override;
    // PrelistenLinkEvents: the files the pre-listen window asked the studio for; the voices it sends.
    void prelisten_file(int kind, const std::string& folder, const std::string& file_name) override;
    void load_voice_table() override;
    // SpotTakePages: the schedule's insert pop-up, the main window's page, the customer card.
    void recorded_file(int item, const std::string& path) override;
    void break_items_changed() override;
    void customer_items_changed() override;

private:
    void make_prelisten();
    void make_recorder();
    void make_speech();
    std::string voice_table() const;

    SpotProgram* program_ = nullptr;
    class MainWindowSide;
    std::unique_ptr<MainWindowSide> main_side_;  // the pre-listen window's pages; outlives the window
    std::unique_ptr<SpotPrelisten> prelisten_;
    std::unique_ptr<SpotQuestions> questions_;  // the recorder's, over the main window
    std::unique_ptr<SpotRecorder> recorder_;
    StudioFileOffers* studio_offers_ = nullptr;  // the studio link's upload list, from wire on
    OpenCustomerCard* customer_card_ = nullptr;  // the customers part's card, from wire on
    std::unique_ptr<AudioEditorLauncher> audio_editor_;
    class SpeechWork;
    std::unique_ptr<SpeechWork> speech_work_;  // the speech job's workers
    ShownMessages messages_;
    std::unique_ptr<SpeechJob> speech_job_;
    std::unique_ptr<SpotSpeech> speech_;
};

}  // namespace vorna
