// The spot program's folder picker.
#include "spot/pickers/spot_folder_picker.h"

namespace vorna {

namespace {

// Sets up the shared random folder picker with the spot program's rules and forwards each pick to
// it. A null pointer replaces the text expansion when no function was given; texts_ is declared
// before picker_, so it already exists when picker_ is constructed with its address.
FolderPickRules spot_rules() {
    FolderPickRules r;
    r.default_pattern = "*.m*";
    r.max_names = kSpotFolderNames;
    r.song_variables = false;
    r.reset_logged_always = true;
    r.dated_choice_log = false;
    return r;
}

}  // namespace

SpotFolderPicker::SpotFolderPicker(const std::string& app_folder, const Clock& clock, RandomSource& random,
                                   std::function<std::string(std::string_view text)> expand)
    : texts_(std::move(expand)),
      picker_(app_folder + "Temp/Random/", clock, random, texts_.given() ? &texts_ : nullptr, nullptr,
              spot_rules()) {}

std::string& SpotFolderPicker::filecasualedacartella(std::string& result, std::string& pattern, int mode) {
    return picker_.filecasualedacartella(result, pattern, mode, false);
}

}  // namespace vorna
