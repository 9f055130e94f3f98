// Fuzzing the studio's configuration block VornaStudiocfg.tmp of the configuration package.
#include <memory>

#include "fuzz/harnesses.h"
#include "remote/records/settings_records.h"
#include "remote/studiolink/studio_settings_loader.h"

namespace vorna::fuzz {

// Passes the whole input to the loader as a file on disk, with no selector byte. Scratch is
// cleared first and the block made anew, so each input starts alone.
void studio_settings(Input input) {
    clear_scratch();
    put_file("Download/VornaStudiocfg.tmp", text_of(input));
    auto block = std::make_unique<studio_settings_block>();
    StudioSettingsHooks hooks;
    hooks.text = [](int n) { return "text " + std::to_string(n); };
    hooks.message_box = [](const std::string&, const std::string&) {};
    // Returns rather than ending the process, so the loader carries on after calling it.
    hooks.end_program = [](const std::string&) {};
    hooks.apply_list_looks = [] {};
    load_studio_settings(*block, hooks);
}

}  // namespace vorna::fuzz
