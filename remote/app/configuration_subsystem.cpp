// The configuration bound to the running program.
#include "remote/app/configuration_subsystem.h"

#include <QLabel>
#include "platform/forms/command_button.h"
#include "platform/text/qt_text.h"

#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/settings/file_choosers.h"
#include "remote/songs/song_list_columns.h"
#include "remote/studiolink/studio_settings_loader.h"

namespace vorna {

// Binds the folder list, the list look, the device combos and the configuration window to the
// program's tables. attach builds the folder list and the look and offers the ports; the combos
// wait until wire or a later first use, because they need the engine ports that other parts
// provide. The window is opened from the menu with a context gathered afresh each time. Loading
// the studio settings restyles the song lists and leaves a flag, so that the later list-look step
// applies the style again.
ProgramConfiguration::ProgramConfiguration() = default;

ProgramConfiguration::~ProgramConfiguration() {
    // The window and the combos call into the folder list, the look and the engine.
    window_.reset();
    // The port is withdrawn while the combos still exist, so the registry never keeps a reference
    // to a destroyed object. Both checks are needed: attach may not have run, or the combos may
    // never have been made.
    if (program_ && combos_) program_->ports().withdraw<DeviceCombos>(*combos_);
    combos_.reset();
}

void ProgramConfiguration::attach(RemoteProgram& program) {
    program_ = &program;
    RemoteState& state = program.state();
    folders_ = std::make_unique<FolderList>(
        FolderTable{state.config.folder_texts.all(), state.config.folder_last_use.all()},
        program.app_folder());
    // Wraps the list made just above, so the two must be created in this order.
    folder_directory_ = std::make_unique<FolderListDirectory>(*folders_);

    ListLookContext look;
    look.playlistview = &program.playlistview();
    look.iml = &program.iml();
    look.iml48 = &program.iml48();
    look.fonts = state.config.font_table.all();
    look.studio = &*state.config.studio_settings;
    look.column_widths = state.config.list_column_widths.all();
    look_ = std::make_unique<ListLook>(std::move(look));

    PortRegistry& ports = program.ports();
    ports.provide<FolderDirectory>(*folder_directory_);
    ports.provide<StudioSettingsFile>(*this);
    ports.provide<ShortcutFilter>(*this);
    ports.provide<DeviceLog>(*this);
    ports.provide<CardLabels>(*this);
    ports.provide<StyledControls>(*look_);
    program.menu_commands().on(101, [this] { build_config_window(); });
}

// The combos take the engine's devices and cards once every part is attached (wire order does not
// matter: they are made on their first use, at the latest in the start-up's list-look step).
void ProgramConfiguration::make_device_combos() {
    // wire, context() and both device logs call this without knowing who comes first. The early
    // return keeps one set of combos and registers their port only once.
    if (combos_) return;
    RemoteState& state = program_->state();
    const CardTable cards = state.audio.vornacard.all();
    DeviceListProvider* devices = program_->ports().find<DeviceListProvider>();
    CardEngine* engine = program_->ports().find<CardEngine>();
    // Both ports are required. A program that has a device list but no card engine still takes the
    // branch below and shows no devices.
    if (devices && engine) {
        combos_ = std::make_unique<DeviceCombos>(cards, *state.config.settings, state.config.texts, *devices,
                                                 *engine);
    } else {
        deviceless_engine_ = std::make_unique<DevicelessCardEngine>(cards, no_devices_);
        combos_ = std::make_unique<DeviceCombos>(cards, *state.config.settings, state.config.texts,
                                                 no_devices_, *deviceless_engine_);
    }
    program_->ports().provide<DeviceCombos>(*combos_);
}

void ProgramConfiguration::wire(RemoteProgram& program) {
    song_columns_ = program.ports().find<SongListColumns>();
    make_device_combos();
}

void ProgramConfiguration::require(PortNeeds& needs) const { needs.need<SongListColumns>("Configuration"); }

void ProgramConfiguration::startup(StartupStep step) {
    switch (step) {
        case StartupStep::list_look:
            apply_list_look();
            break;
        case StartupStep::shown:
            cmdpercorsi_Click(1);
            break;
        default:
            break;
    }
}

void ProgramConfiguration::set_card_label(int card, const std::string& caption) {
    // Does nothing while the combos are not made yet, or when the card has no label.
    if (combos_)
        if (QLabel* label = combos_->lbconfigcard()(card)) label->setText(to_qstring(caption));
}

ConfigurationContext ProgramConfiguration::context() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    ConfigurationContext c;
    c.main_window = program.main_window() ? program.main_window()->form() : nullptr;
    c.texts = &state.config.texts;
    c.app_folder = program.app_folder();
    c.settings = &*state.config.settings;
    c.fonts = state.config.font_table.all();
    c.shortcuts = state.config.shortcut_table.all();
    c.folders = folders_.get();
    // Makes sure the combos exist before their address is taken on the next line, whatever was
    // called earlier.
    make_device_combos();
    c.devices = combos_.get();
    c.list_look = look_.get();
    c.command_bar_caption = [&program](int index) -> std::optional<std::string> {
        CommandButton* b = program.command_bars().button(index);
        // A missing button gives nullopt, which the caller can tell apart from a button whose
        // caption is empty.
        if (!b) return std::nullopt;
        return from_qstring(b->caption_text());
    };
    c.save_settings = [&program] {
        if (SettingsFiles* files = program.settings_files()) files->save_settings();
    };
    c.fonts_file_unreadable = [&program] {
        SettingsFiles* files = program.settings_files();
        // Without settings files the answer is false, so the fonts file does not count as
        // unreadable.
        return files && files->unreadable("VornaFonts.dat");
    };
    return c;
}

void ProgramConfiguration::build_config_window() {
    if (!program_ || !program_->main_window()) return;
    // The owning pointer itself is passed, so a window made there stays in window_ and is found
    // again at the next call.
    show_configuration_window(window_, context());
}

bool ProgramConfiguration::holds_back_shortcut(QWidget* form, int key) {
    // Only the configuration window's own form can hold back a key. A key pressed in another form,
    // a null form or a window not yet opened gives false, and the shortcut goes on.
    return window_ && form && window_->form() == form && window_->holds_back_shortcut(key);
}

void ProgramConfiguration::load_studio_settings() {
    if (!program_) return;
    RemoteProgram& program = *program_;
    StudioSettingsHooks hooks;
    hooks.text = [&program](int n) { return program.texts().text(n); };
    // A block of another version ends the program: the box waits for the operator, like the one for
    // a missing language file.
    hooks.message_box = [&program](const std::string& title, const std::string& text) {
        program.options().fatal_message(title, text);
    };
    hooks.end_program = [&program](const std::string& code) { program.set_close_request(code); };
    hooks.apply_list_looks = [this] {
        // The flag outlasts this call: apply_list_look reads it and styles the song list again,
        // which also covers a list built after the studio block was loaded.
        song_list_styled_ = true;
        look_->apply_song_list_style();
        // Used without a check, which rests on the need declared in require and on wire having run
        // before the settings are loaded.
        song_columns_->impostacolonnecanzoni();
        look_->imposta_listview(-1);
    };
    vorna::load_studio_settings(*program.state().config.studio_settings, hooks);
}

void ProgramConfiguration::apply_list_look() {
    // Skipped until a studio block has asked for the style; the general look and the two font
    // calls below run either way.
    if (song_list_styled_) look_->apply_song_list_style();
    look_->imposta_listview(-1);
    look_->imposta_caratteri(1);
    look_->imposta_caratteri(2);
}

void ProgramConfiguration::log_output_devices() {
    // The report may be the first use of the combos, so they are made here if needed.
    make_device_combos();
    combos_->riempicbaudioout(kDeviceLogMode, false);
}

void ProgramConfiguration::log_input_devices() {
    make_device_combos();
    combos_->riempicbaudioin(kDeviceLogMode, false, false);
}

void ProgramConfiguration::cmdpercorsi_Click(int index) {
    // An open window handles every index itself. Without one only index 1 has an effect: the
    // start-up's call with 1 goes to the folder list directly, while a call with 2 would do
    // nothing.
    if (window_) {
        window_->cmdpercorsi_Click(index);
    } else if (index == 1) {
        folders_->optimise();
    }
}

}  // namespace vorna
