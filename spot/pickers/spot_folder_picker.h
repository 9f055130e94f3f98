// filecasualedacartella of the spot program: the main program's folder picker with the spot
// program's rules. A source without "*" offers only the files whose extension begins with "m" (the
// media files), at most 20,480 names are listed, the text variables are the spot program's (no song
// variables), and the markers of the files already given out (under "<App>/Temp/Random/", written
// by the main program) are honoured but never written or removed: once every file is marked, "Reset
// temp folder" is logged and every file is a candidate again, the markers left in place.
//
// Threading contract: user-interface thread only (the draws come from the given RandomSource, which
// belongs to that thread).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/clock.h"
#include "platform/core/random_source.h"
#include "remote/rotation/random_folder.h"
#include "spot/pickers/spot_folder_files.h"

namespace vorna {

inline constexpr std::size_t kSpotFolderNames = 20480;

class SpotFolderPicker final : public SpotFolderFiles {
public:
    // app_folder: <App>, ending with "/". expand: the spot program's text variables of a text
    // (spot_expand_placeholders); empty: the pattern is used as it stands.
    SpotFolderPicker(const std::string& app_folder, const Clock& clock, RandomSource& random,
                     std::function<std::string(std::string_view text)> expand = {});

    std::string& filecasualedacartella(std::string& result, std::string& pattern, int mode) override;

private:
    // The spot program's text variables as the picker expands them (no song variables).
    class Texts final : public PlaceholderTexts {
    public:
        explicit Texts(std::function<std::string(std::string_view text)> expand)
            : expand_(std::move(expand)) {}
        std::string expand_placeholders(std::string_view text, double) override { return expand_(text); }
        bool given() const { return static_cast<bool>(expand_); }

    private:
        std::function<std::string(std::string_view text)> expand_;
    };
    Texts texts_;
    RandomFolderPicker picker_;
};

}  // namespace vorna
