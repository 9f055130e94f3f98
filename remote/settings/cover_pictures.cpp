// The picture buttons' file steps.
#include "remote/settings/cover_pictures.h"

#include <filesystem>

#include "platform/text/code_page.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/file_helpers.h"

namespace vorna {

// The picture reaches its cover name in one of three ways, chosen by comparing folder and base
// name without letter case: copied, renamed, or left as it is. The result starts blank and target
// is filled only at the end, so an early return always reports nothing placed.
CoverChoice place_cover_picture(const std::string& chosen, const std::string& cover_folder,
                                const std::string& base_name) {
    CoverChoice c;
    if (cover_folder.empty() || base_name.empty() || chosen.empty()) return c;
    // The parts are joined as they stand, so cover_folder has to end with its separator.
    const std::string target = cover_folder + base_name + path_extension(chosen);
    if (ansi_lower_case(path_folder(chosen)) != ansi_lower_case(cover_folder)) {
        // Here -1 means success; after any other result error stays empty.
        if (copy_or_move_file(chosen, target, false, true, false) != -1) return c;
        c.made = true;
        // A cover of the name with another extension would be found before the new one.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(cover_folder, ec)) {
            const std::string path = entry.path().string();
            if (entry.is_regular_file(ec) && path != target &&
                ansi_lower_case(path_base_name(path_file_name(path))) == ansi_lower_case(base_name))
                delete_file(path, false);
        }
    } else if (ansi_lower_case(path_base_name(chosen)) != ansi_lower_case(base_name)) {
        // Clearing the base name first leaves the target name free for the rename.
        delete_files_matching(cover_folder + base_name + ".*");
        c.error = rename_file(chosen, target);
        if (!c.error.empty()) return c;
        c.made = true;
    }
    c.target = target;
    return c;
}

void remove_cover_picture(const std::string& path, const std::string& temp_folder) {
    delete_file(path, false);
    // An empty folder would turn the pattern into a relative one, so the step is skipped.
    if (!temp_folder.empty()) delete_files_matching(temp_folder + path_base_name(path) + "*.bmp");
}

}  // namespace vorna
