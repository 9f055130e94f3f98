// The manual recorder: recording from the input of card 8 into a file through an encoder preset, with
// the silence trims at the start (the encoder waits, paused, for the first sound) and at the end (a set
// time of silence stops the take), pausing, and then pre-listening the file, editing it in the audio
// editor or putting it into a playlist as a file element. The window formregistratoremanuale shows it
// (recorder_window.h); this is its model, without a widget.
//
// The recording chain: card 8's input (startrecordevice through the device combo) feeds card 8's
// mixer, a decoding mixer at 44,100 Hz with the chosen preset's channels; the encoder is a sink of that
// mixer; nothing plays the mixer, so the meter timer pulls 0.1 s of it on each tick (the periodic step,
// RecorderPanel) and the stop drains the rest. The encoder writes its file under a temporary name and
// renames it into place only when it is complete: a take that fails (a full disk) leaves the file that
// was there before.
//
// Record needs a sound input: without one (card 8's device gave no stream) the operator is told and no
// file is made.
//
// States (record tag, pause tag, encoder): idle ("", "", none); waiting for sound ("1", "", paused,
// start trim on); recording ("1", "", running); paused ("1", "1", paused). Every command but pause
// first finishes a take (the stop step), so pre-listen, file, edit and insert work on a closed file.
//
// Threading contract: user-interface thread only (the commands, the periodic step of the meter timer,
// the answers of the question and the file chooser, which come later through the ports).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "remote/audio/audio_engine.h"
#include "remote/audio/prelisten_opening.h"
#include "remote/audio/recorded_takes.h"
#include "remote/records/element_record.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/operator_questions.h"
#include "remote/settings/placeholder_texts.h"
#include "remote/settings/settings_state.h"

namespace vorna {

class KitEncoderHost;

// The ports the recorder calls; each may be null: its step is then left out (without the questions
// a file that is there is not recorded over).
struct RecorderPorts {
    // The Yes/No/Cancel question about a file that is there (buttons 544, 547, 64).
    OperatorQuestions* questions = nullptr;
    // Where a finished take goes: its length, the playlist, the audio editor.
    RecordedTakes* takes = nullptr;
    // The pre-listen window: the take opened in it, and emptied before a take into its file.
    PrelistenOpening* prelisten = nullptr;
    // The folder list (aggiorna_percorsi) of a chosen file's folder.
    FolderDirectory* folders = nullptr;
    // The text variables of a proposed file name.
    PlaceholderTexts* placeholders = nullptr;
};

// What the window shows of the recorder: told after every change, it reads the state again. Without
// a window the recorder runs its commands itself and leaves the window's steps out.
class RecorderView {
public:
    virtual ~RecorderView() = default;
    virtual void recorder_changed() = 0;
    virtual MeterDisplay* recorder_meters() = 0;
    // A command-bar button as the operator's mouse would press it: now (the pause that the start trim
    // releases) or later, in the event loop's order (the simulated clicks).
    virtual void press_button(int number) = 0;
    virtual void post_click(int number) = 0;
    // The file command's chooser: the path a chooser gave back (emptied when taken), and the save-file
    // chooser (filter, start folder), which returns at once; its answer comes back as the file
    // command again, with the chosen path to take.
    virtual std::optional<std::string> take_chosen_file() = 0;
    virtual void open_file_chooser(const std::string& filter, const std::string& folder) = 0;
    // The window closes (after an insert).
    virtual void close_window() = 0;
};

// update_recorded_length: the first file element (kind 4) of elements 1..512 of the list whose file
// name (trimmed) is name gets seconds as its End and original length. Whether one was found.
bool update_recorded_length(std::span<playout_element> list, const std::string& name, float seconds);

// recorder_match_file_format's choice for a file's channels, bitrate and channel type: the highest
// preset of the family (MP3 26..15, AAC 41..33, Opus 11..0, FLAC 43..42, other types WAV 45..44) with
// those channels and, but for FLAC and WAV, a bitrate within 10 kbit/s; nullopt when none fits.
std::optional<int> matching_preset(std::span<const encoder_preset> table, int channels, int bitrate_kbps,
                                   std::uint32_t channel_type);
// The channel type a file's lower-cased extension stands for (".mp3" MP3, ".m4a"/".aac" AAC, ".opus",
// ".flac", anything else WAV), for a file that does not exist yet.
std::uint32_t channel_type_of_extension(const std::string& extension);

class ManualRecorder final : public RecorderPanel {
public:
    // drained_by_master_mixer: the recording mixer plays, silent, in the master mixer, so that the
    // input is drained by the kit's own recording path in real time and nothing is lost while the
    // user-interface thread is busy; false: the meter timer's tick pulls it (0.1 s each).
    ManualRecorder(RemoteAudio& engine, KitEncoderHost& encoders, SettingsState& config, RecorderPorts ports = {},
                   bool drained_by_master_mixer = false);
    ~ManualRecorder() override;
    ManualRecorder(const ManualRecorder&) = delete;
    ManualRecorder& operator=(const ManualRecorder&) = delete;

    void set_view(RecorderView* view) { view_ = view; }

    // The first opening's defaults: the trims and the silence seconds from the studio block (+60,
    // +64, +68) into the settings, as the check boxes' and the slider's procedures store them.
    void take_studio_defaults();
    // crea_form_registratoremanuale's model steps for the work element and the insert target: the
    // stop step, the folder and file name, the matching preset, the insert target, the recording
    // mixer made again. The window then starts the input (the device combo) and shows itself.
    void open(playout_element& work, int target_list, int target_position);
    // The window closes: the stop step, card 8's mixer freed.
    void close();

    // recorder_command: the command-bar buttons 150 (record) to 156 (put into the playlist).
    void recorder_command(int number);
    // listaprofilirecm_Click: the operator chose a preset; the file takes its extension.
    void listaprofilirecm_Click(int preset);
    // recorder_match_file_format: selects the preset that matches an existing file (or, for a new
    // one, its extension); true when one was found.
    bool recorder_match_file_format(const std::string& path);
    void chksilenzioinizio_Click(bool on);
    void chksilenziofine_Click(bool on);
    void recmsilenzio_Scroll(int seconds);
    // cbinviaconilmouse: the list index of the play mode of the inserted element (0..3).
    void set_play_mode_choice(int index) { play_mode_choice_ = index; }

    // The state the window shows.
    const std::string& folder() const { return folder_; }
    const std::string& file_name() const { return file_name_; }
    const std::string& target() const { return target_; }  // folder + file name: the take's file
    int preset() const;
    bool recording() const { return record_tag_; }
    bool paused() const { return pause_tag_; }
    bool editing_file_element() const { return file_element_; }
    int play_mode_choice() const { return play_mode_choice_; }
    std::uint32_t duration_colour_now() const { return duration_colour_; }
    const std::string& duration() const { return duration_text_; }
    const settings_record& settings() const { return *config_.settings; }
    // The mixer of card 8, 0 when there is none.
    audio::Handle recording_mixer() const;

    // RecorderPanel, for the meter timer's periodic step.
    audio::Handle input_stream() override;
    audio::SinkHandle encoder() override { return static_cast<audio::SinkHandle>(encoder_); }
    std::string duration_text() override { return duration_text_; }
    void set_duration_text(const std::string& text) override;
    std::uint32_t duration_colour() override { return duration_colour_; }
    void set_duration_colour(std::uint32_t colour) override;
    std::string pause_tag() override { return pause_tag_ ? "1" : ""; }
    void set_pause_tag(const std::string& tag) override { pause_tag_ = tag == "1"; }
    void press_pause() override;
    void click_stop() override;
    MeterDisplay* recorder_meters() override { return view_ ? view_->recorder_meters() : nullptr; }
    void after_pull() override;

private:
    void record();
    void start_take();
    void pause_or_resume();
    void stop_step();
    void prelisten();
    void choose_file();
    void take_chosen_path(std::string path);
    void edit();
    void insert();
    // The encoder's state: sink_running, sink_paused or sink_none.
    int encoder_state() const;
    void drain();
    playout_element file_element() const;
    void show_target(const std::string& folder, const std::string& name);
    void make_recording_mixer();
    void free_recording_mixer();
    void changed();
    std::string text(int n) const;
    card_record& recorder_card();
    const card_record& recorder_card() const;

    RemoteAudio& engine_;
    KitEncoderHost& encoders_;
    SettingsState& config_;
    RecorderPorts ports_;
    bool drained_by_master_mixer_ = false;
    RecorderView* view_ = nullptr;

    playout_element* work_ = nullptr;  // the playlist menu's work element
    playout_element own_work_{};       // the one used before the menu gave one
    std::string folder_, file_name_, target_;
    std::int32_t target_list_ = 0, target_position_ = 0;  // the form's tag
    bool file_element_ = false;
    int play_mode_choice_ = 0;
    bool record_tag_ = false;
    bool pause_tag_ = false;
    std::int32_t encoder_ = 0;  // recorder_encoder
    std::string duration_text_ = "-:--:--";
    std::uint32_t duration_colour_ = 0xFFFFFF;
    bool failure_shown_ = false;  // the failed take's message, once
};

}  // namespace vorna
