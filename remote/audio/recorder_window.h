// The manual recorder's window `formregistratoremanuale`: the elapsed time and the input levels, the
// input device of card 8 (the device combo with its card label, card button and pre-listen button),
// the take's folder and file, the command bar 150 (record) to 156 (put into the playlist), the
// encoder preset, the two silence trims with the silence seconds, the play mode of the inserted
// element and the close button. It is built on its first opening and afterwards only shown and hidden.
//
// The window shows the ManualRecorder (manual_recorder.h) and hands the operator's choices to it; the
// command-bar buttons go to the program's command bars, which run the recorder's commands.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/forms/control_array.h"
#include "remote/audio/manual_recorder.h"
#include "remote/records/settings_records.h"

class QCheckBox;
class QComboBox;
class QSlider;
class QWidget;

namespace vorna {

class CommandButton;
class DeviceCombos;
class FileChoosers;
class Form;
class Label;
class LanguageTexts;

struct RecorderWindowContext {
    QWidget* owner = nullptr;  // the main window
    const LanguageTexts* texts = nullptr;
    const studio_settings_block* studio = nullptr;  // the level bars' colours
    std::span<const encoder_preset> presets;
    DeviceCombos* combos = nullptr;  // the device combo of card 8, its label and its card button
    // The device combo offers the mix and webcast inputs beside the devices (the spot program's does not).
    bool mix_and_webcast_inputs = true;
    // The program's file choosers, which put the chosen path into the file button's tag; null: the
    // save dialog (asking before it writes over a file that is there), whose answer runs the file
    // command with the chosen path.
    FileChoosers* choosers = nullptr;
    // The program's command bars take the buttons 150..156 (their look and their clicks); empty: the
    // buttons run the recorder's commands themselves.
    std::function<void(CommandButton*)> add_command_button;
};

class RecorderWindow final : public RecorderView, public MeterDisplay {
public:
    RecorderWindow(ManualRecorder& recorder, RecorderWindowContext context);
    ~RecorderWindow() override;
    RecorderWindow(const RecorderWindow&) = delete;
    RecorderWindow& operator=(const RecorderWindow&) = delete;

    // crea_form_registratoremanuale: builds the window on the first call, opens the recorder for the
    // work element and the insert target, starts card 8's input and shows the window.
    void crea_form_registratoremanuale(playout_element& work, int target_list, int target_position);
    // cmdchiudiformregistratoremanuale_Click and formregistratoremanuale_Close: the take is finished,
    // the recording mixer freed and the window hidden.
    void cmdchiudiformregistratoremanuale_Click();

    Form* form() const { return form_; }
    CommandButton* button(int number) const;
    // The file button's face, lbcmdsotto(154): a chooser puts the chosen path into its tag.
    QWidget* file_button_face() const;
    // The save dialog's answer: the path the take is written to (with the preset's extension).
    void choose_file(const std::string& path);

    // RecorderView. A button pressed by the program: now (cmdmain_MouseDown) or as a posted click.
    void recorder_changed() override;
    MeterDisplay* recorder_meters() override { return this; }
    void press_button(int number) override;
    void post_click(int number) override;
    std::optional<std::string> take_chosen_file() override;
    void open_file_chooser(const std::string& filter, const std::string& folder) override;
    void close_window() override;
    // MeterDisplay: the recorder's meters 4 and 5 and their strips lbmeterrecordermanuale(0), (1).
    bool prelisten_meters_visible() override { return false; }
    int meter_value(int meter) override;
    void set_meter_value(int meter, int value) override;
    void set_meter_label_colour(int meter, std::uint32_t back_colour) override;

private:
    void build();
    QWidget* build_command_bar(QWidget* parent);
    std::string text(int n) const;

    ManualRecorder& recorder_;
    RecorderWindowContext c_;
    QPointer<Form> form_;
    ControlArray<QProgressBar> vumeter_{"vumeter"};
    ControlArray<QLabel> lbmeterrecordermanuale_{"lbmeterrecordermanuale"};
    QLabel* recmdurata_ = nullptr;
    QLabel* labelrecmnomecartella_ = nullptr;
    QLabel* labelrecmnomefile_ = nullptr;
    QLabel* labelprofilorecm_ = nullptr;
    QComboBox* listaprofilirecm_ = nullptr;
    QCheckBox* chksilenzioinizio_ = nullptr;
    QCheckBox* chksilenziofine_ = nullptr;
    QSlider* recmsilenzio_ = nullptr;
    QLabel* lbrecmsilenzio_ = nullptr;
    QLabel* lbrecinviaconilmouse_ = nullptr;
    QComboBox* cbinviaconilmouse_ = nullptr;
    QComboBox* cbaudioselect_ = nullptr;
    std::array<QPointer<CommandButton>, 7> buttons_{};  // 150..156
    std::string chosen_;                                 // the save dialog's answer, until taken
    bool shown_once_ = false;
};

}  // namespace vorna
