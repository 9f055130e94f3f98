// Fuzzing the settings files of <App>: the input is VornaRemote.cfg, VornaRemoteDevices.cfg (the
// cards), VornaRemoteKeyboard.cfg (the shortcuts), VornaFonts.dat or VornaTemp.dat, as the first byte
// chooses, read at start-up and saved back at the end of a run.
#include <memory>
#include <optional>
#include <string>

#include "fuzz/harnesses.h"
#include "remote/main/remote_state.h"
#include "remote/settings/settings_files.h"

namespace vorna::fuzz {

void settings(Input input) {
    if (input.empty()) return;
    clear_scratch();
    static constexpr const char* kFiles[] = {"VornaRemote.cfg", "VornaRemoteDevices.cfg",
                                             "VornaRemoteKeyboard.cfg", "VornaFonts.dat", "VornaTemp.dat"};
    put_file(kFiles[input[0] % 5], text_of(input.subspan(1)));
    RemoteState* state = &fresh_state();
    SettingsTables tables{&*state->config.settings,
                          &*state->config.studio_settings,
                          state->audio.vornacard.all(),
                          state->config.shortcut_table.all(),
                          state->config.font_table.all(),
                          state->config.list_column_widths.all(),
                          state->config.csv_column_choices.all()};
    // One device, and fonts whose name has an even length.
    class Devices final : public SoundDevices {
    public:
        std::optional<std::int32_t> default_output_device() override { return 0; }
        std::optional<std::string> device_name(int index) override {
            if (index == 1) return std::string("Speakers");
            return std::nullopt;
        }
    } devices;
    class Fonts final : public FontCheck {
    public:
        bool font_installed(const std::string& name) override { return name.size() % 2 == 0; }
        void report_missing_font(const std::string&, const std::string&) override {}
    } fonts;
    SettingsPorts ports;
    ports.devices = &devices;
    ports.fonts = &fonts;
    SettingsFiles files(scratch(), tables, ports, kDefaultTextCipherKey, "VornaStudioRemote 1.0");
    files.load_fonts();
    files.load_settings();
    files.load_session_state();
    files.save_settings();
    files.save_session_state();
}

}  // namespace vorna::fuzz
