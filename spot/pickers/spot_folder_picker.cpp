// The spot program's folder picker.
#include "spot/pickers/spot_folder_picker.h"

namespace vorna {

namespace {

FolderPickRules spot_rules() {
    FolderPickRules r;
    r.default_pattern = "*.m*";
    r.max_names = kSpotFolderNames;
    r.song_variables = false;
    r.reset_logged_always = true;
    r.dated_choice_log = false;
    return r;
}

FolderPickServices spot_services(std::function<std::string(std::string_view)> expand) {
    FolderPickServices s;
    if (expand)
        s.expand_placeholders = [expand = std::move(expand)](std::string_view text, int, double) {
            return expand(text);
        };
    return s;
}

}  // namespace

SpotFolderPicker::SpotFolderPicker(const std::string& app_folder, const Clock& clock, RandomSource& random,
                                   std::function<std::string(std::string_view text)> expand)
    : picker_(app_folder + "Temp/Random/", clock, random, spot_services(std::move(expand)), spot_rules()) {}

std::string& SpotFolderPicker::filecasualedacartella(std::string& result, std::string& pattern, int mode) {
    return picker_.filecasualedacartella(result, pattern, mode, false);
}

}  // namespace vorna
