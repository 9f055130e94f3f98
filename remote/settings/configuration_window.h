// The configuration window `configurazione` with its four pages (pre-listen output device, audio
// editor and video option; screen fonts; keyboard shortcuts; folder list), the device combos it
// shares with the recorder window (control array `cbaudioselect`), the channel-pair controls of the
// card properties window, and the encoder and video-position combos of the other windows.
//
// Every control applies its change at once to the table it edits; confirming (or closing) the window
// writes the settings files. The window is built on first use and afterwards only hidden and shown.
//
// Threading contract: user-interface thread only. The choosers (file, folder, font, colour) are
// non-blocking dialogs on that thread (the audio-editor chooser alone waits in the calling thread); an
// answer reaches the control that asked as the platform's chooser threads did: its Tag is filled and
// its handler runs again. An answer that arrives after the window object is gone is dropped.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/text/language_texts.h"
#include "remote/records/card_record.h"
#include "remote/records/settings_records.h"
#include "remote/settings/device_choices.h"
#include "remote/settings/folder_list.h"
#include "remote/settings/list_look.h"
#include "remote/settings/shortcuts.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QWidget;

namespace vorna {

inline constexpr std::size_t kFontTableEntries = 21;

class ListLook;
class ListView;
class Label;

// ---- device combos ---------------------------------------------------------------------------------

// Starting the system's sound settings (the card properties window's cmdproprietawasapiasio).
struct SoundSettingsProgram {
    std::string program = "pavucontrol";
    // The full path of a program on the search path, "" when missing. Default: find_program.
    std::function<std::string(std::string_view name)> find;
    // Starts the program without waiting; true when it started. Default: QProcess::startDetached.
    std::function<bool(const std::string& path)> start;
};

// The device combos of every window (control array cbaudioselect by card number), the card labels
// (lbconfigcard) and the card buttons (cmdconfigcard) beside them.
class DeviceCombos {
public:
    DeviceCombos(CardTable cards, const settings_record& settings, const LanguageTexts& texts,
                 DeviceListProvider& devices, CardEngine& engine);
    ~DeviceCombos();
    DeviceCombos(const DeviceCombos&) = delete;
    DeviceCombos& operator=(const DeviceCombos&) = delete;

    ControlArray<QComboBox>& cbaudioselect() { return cbaudioselect_; }
    ControlArray<QLabel>& lbconfigcard() { return lbconfigcard_; }
    ControlArray<QPushButton>& cmdconfigcard() { return cmdconfigcard_; }

    // Element `card` of the arrays, made in parent; the combo's operator choice runs
    // cbaudioselect_Click, the button cmdconfigcard_Click of the engine.
    QComboBox* create_combo(int card, QWidget* parent);
    QLabel* create_card_label(int card, QWidget* parent);
    QPushButton* create_card_button(int card, QWidget* parent, const std::string& caption);

    // Fill the combo of that card (kDeviceLogMode: only write the devices into the main log).
    void riempicbaudioout(int card, bool with_webcast);
    void riempicbaudioin(int card, bool with_mix, bool with_webcast);
    // The start-up's device report: outputs, then inputs (with loopback inputs when the settings
    // ask for them).
    void log_devices();

    void cbaudioselect_Click(int card);
    // The pre-listen button of an input (cmdpreascoltomixer, 8 in the recorder window): what that
    // input delivers, in the pre-listen window.
    void cmdpreascoltomixer_Click(int n);
    // The card label's caption (card_channels_text) and the card button shown while the card is on
    // a device (code 1 or more).
    void relabel_card(int card);

    CardEngine& engine() { return engine_; }
    CardTable cards() { return cards_; }

private:
    void fill(int card, const std::vector<Choice>& choices);

    CardTable cards_;
    const settings_record& settings_;
    const LanguageTexts& texts_;
    DeviceListProvider& devices_;
    CardEngine& engine_;
    ControlArray<QComboBox> cbaudioselect_{"cbaudioselect"};
    ControlArray<QLabel> lbconfigcard_{"lbconfigcard"};
    ControlArray<QPushButton> cmdconfigcard_{"cmdconfigcard"};
};

// The channel-pair, buffer and sound-settings controls of the card properties window
// `frmproprietaschedaaudio` (chkdevicemask 1..4 with their lbchkdevicemask labels, cbdevicebuffer,
// cmdapplicadevicemask with the card number in its Tag, cmdproprietawasapiasio with the device code
// in its Tag). The window's builder calls bind once; bind links each label to its box (the labels
// are plain labels, not linked by make_check_box). The operator's clicks on a box run
// chkdevicemask_Click; a value the builder sets is followed by the Tag "1" and a call of
// chkdevicemask_Click, which then only recolours the label.
class CardPropertiesControls {
public:
    CardPropertiesControls(DeviceCombos& combos, const LanguageTexts& texts, SoundSettingsProgram sound = {});
    ~CardPropertiesControls();
    CardPropertiesControls(const CardPropertiesControls&) = delete;
    CardPropertiesControls& operator=(const CardPropertiesControls&) = delete;
    void bind(QWidget* window);

    void lbchkdevicemask_Click(int pair);
    void chkdevicemask_Click(int pair);
    void cmdapplicadevicemask_Click();
    void cmdproprietawasapiasio_Click();

private:
    QCheckBox* box(int pair) const;

    DeviceCombos& combos_;
    const LanguageTexts& texts_;
    SoundSettingsProgram sound_;
    QPointer<QWidget> window_;
    std::vector<QMetaObject::Connection> connections_;
};

// riempicbcodec: appends the encoder presets to the combo (the list is not cleared first) and
// selects `selected`. The combo is given by its window handle; no control, nothing done.
void riempicbcodec(std::intptr_t combo_handle, std::span<const encoder_preset> table, int selected,
                   bool without_wav, bool stereo_only,
                   const std::function<std::string(int number)>& describe);
// riempicbposizionevideo: clears the combo, fills the video positions, selects `selected` and copies
// the shown text into the combo's tooltip.
void riempicbposizionevideo(std::intptr_t combo_handle, const LanguageTexts& texts, int selected,
                            bool with_none);

// ---- the configuration window ----------------------------------------------------------------------

// The dialogs the window opens; each member may be left empty for the Qt default.
struct ConfigurationChoosers {
    // The audio-editor program, non-blocking: answer later gets the file or nullopt when cancelled.
    std::function<void(QWidget* parent, const std::string& title, const std::string& filter,
                       const std::string& start_folder,
                       std::function<void(std::optional<std::string>)> answer)>
        open_file;
    // A folder, non-blocking: answer later gets the folder ending with "/" or nullopt.
    std::function<void(QWidget* parent, const std::string& title, const std::string& start_folder,
                       std::function<void(std::optional<std::string>)> answer)>
        choose_folder;
    // A font, non-blocking: answer later gets the chosen font or nullopt.
    std::function<void(QWidget* parent, const FontChoice& initial,
                       std::function<void(std::optional<FontChoice>)> answer)>
        choose_font;
    // A question with Yes, No and Cancel, non-blocking: answer later gets 6 Yes, 7 No, 2 Cancel.
    std::function<void(QWidget* parent, const std::string& title, const std::string& text,
                       std::function<void(int answer)> answer)>
        ask_yes_no_cancel;
};

// Fills the empty members with the Qt dialogs (window-modal, non-blocking).
void fill_default_choosers(ConfigurationChoosers& choosers);

// The program's data the window edits and the services it calls; all owned elsewhere.
struct ConfigurationContext {
    QWidget* main_window = nullptr;
    const LanguageTexts* texts = nullptr;
    std::string app_folder;  // <App>, ends with "/"
    settings_record* settings = nullptr;
    std::span<font_record> fonts;         // the font table, entries 0..20
    std::span<shortcut_entry> shortcuts;  // the shortcut table, entries 0..350
    FolderList* folders = nullptr;
    DeviceCombos* devices = nullptr;  // the combos, shared with the recorder window
    ListLook* list_look = nullptr;    // imposta_caratteri; may be null
    CommandBarCaption command_bar_caption;
    // save_settings of the settings files (VornaRemote.cfg, the folder list, the cards, the
    // shortcuts, VornaRemoteFonts.dat).
    std::function<void()> save_settings;
    // Whether VornaFonts.dat existed at start but could not be read (it is then never overwritten).
    std::function<bool()> fonts_file_unreadable;
    ConfigurationChoosers choosers;
};

class ConfigurationWindow {
public:
    // The font table must hold 21 entries and the shortcut table 351 (std::invalid_argument).
    explicit ConfigurationWindow(ConfigurationContext context);
    ~ConfigurationWindow();
    ConfigurationWindow(const ConfigurationWindow&) = delete;
    ConfigurationWindow& operator=(const ConfigurationWindow&) = delete;

    // Menu entry 101: builds the window on first use, refreshes the selected page and shows it.
    void build_config_window();
    bool built() const { return form_ != nullptr; }
    Form* form() const { return form_; }
    QTabWidget* cfgtab() const { return cfgtab_; }

    // The selected page, 1..4 (0 before the window is built), and choosing one (as a tab click).
    int selected_page() const;
    void select_page(int page);
    // The main window's key preview: a key other than Backspace is held back from the shortcuts
    // while page 2 is shown.
    bool holds_back_shortcut(int key) const;

    void cfgtab_Click();
    void configok_Click();
    void configurazione_Close(bool& cancel);

    // Page 1.
    void cmdaudioeditor_Click(int index);
    void audio_editor_chosen(const std::string& path);
    void chksoftwaredecoders_Click();
    void lbsoftwaredecoders_Click();

    // Page 2.
    void refresh_font_page();
    void cmdcambiacarattere_Click(int row);

    // Page 3.
    void listatastieraaggiorna();
    void listashortkey_ItemClick(int row);
    void listashortkey_ColumnClick(int column);
    void tbshortkey_KeyUp(int key, int shift);
    void cmdshortkey_Click();

    // Page 4.
    void refresh_folder_page();
    void cmdpercorsi_Click(int button);
    // The remove button's questions, one selected row after the other: (row, folder as shown).
    void ask_remove_folders(std::vector<std::pair<int, std::string>> rows, std::size_t next);

private:
    void build();
    QWidget* build_page_1(QWidget* parent);
    QWidget* build_page_2(QWidget* parent);
    QWidget* build_page_3(QWidget* parent);
    QWidget* build_page_4(QWidget* parent);
    void refresh_device_page();
    void apply_font_choice(int row, const FontChoice& choice);
    void write_fonts_file();
    const LanguageTexts& texts() const { return *c_.texts; }
    ShortcutTable shortcut_table() const { return ShortcutTable(c_.shortcuts.data(), kShortcutEntries); }
    std::span<font_record, kFontTableEntries> font_table() const {
        return std::span<font_record, kFontTableEntries>(c_.fonts.data(), kFontTableEntries);
    }

    ConfigurationContext c_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    QPointer<Form> form_;
    QTabWidget* cfgtab_ = nullptr;
    // Page 1.
    QLineEdit* tbconfigaudioeditor_ = nullptr;
    QCheckBox* chksoftwaredecoders_ = nullptr;
    Label* lbsoftwaredecoders_ = nullptr;
    // Page 2.
    ControlArray<QLabel> lbcarattere_{"lbcarattere"};
    ControlArray<QLabel> mostracarattere_{"mostracarattere"};
    ControlArray<QToolButton> cmdcambiacarattere_{"cmdcambiacarattere"};
    // Page 3.
    ListView* listashortkey_ = nullptr;
    ControlArray<QLabel> lbshortkey_{"lbshortkey"};
    QLineEdit* tbshortkey_ = nullptr;
    QComboBox* cbshortkey_ = nullptr;
    std::vector<ShortcutRow> shortcut_names_;  // by entry, of the rows the page shows
    // Page 4.
    QListWidget* percorsi_ = nullptr;
    ControlArray<QToolButton> cmdpercorsi_{"cmdpercorsi"};
};

// Menu entry 101 of the main window: makes the window object on first use (from the context),
// then opens it (build_config_window). The main window keeps `window` for the whole run.
ConfigurationWindow& show_configuration_window(std::unique_ptr<ConfigurationWindow>& window,
                                               const ConfigurationContext& context);

}  // namespace vorna
