/*
 * Finds which numbered variant of a media or playlist file is present and plugs that answer into
 * the shared text expander. spot_expand_placeholders switches the song variables off, installs
 * numbered_file_variant as the callback for numbered marks and passes the current time.
 * SpotPlaceholderTexts reaches the same path through the common interface, adding the weather
 * table from the settings.
 */
#include "spot/settings/spot_placeholders.h"

#include <cctype>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/settings_state.h"

namespace vorna {

namespace {
// The length test comes first because size() - 4 would wrap around on a shorter name. Case is
// ignored, so "A.MPL" counts.
bool is_playlist_file(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".mpl";
}
}  // namespace

// For "Spot%0+3%.wav" the candidates are "Spot.wav" and "Spot1.wav"; whatever stands between "%0"
// and the closing "%" is dropped. An unclosed mark gives 0.
std::int32_t numbered_file_variant(const std::string& text, const MediaFound& media_found) {
    const std::size_t start = text.find("%0");
    if (start == std::string::npos) return 0;
    const std::size_t close = text.find('%', start + 2);
    if (close == std::string::npos) return 0;
    const std::string folder = path_folder(text);
    const std::string before = text.substr(0, start);
    const std::string after = text.substr(close + 1);
    const std::string candidates[2] = {before + after, before + "1" + after};
    for (std::int32_t n = 0; n < 2; ++n) {
        const std::string name = path_file_name(candidates[n]);
        // A text that is only the mark leaves an empty first name, which would otherwise test the
        // folder itself.
        if (name.empty()) continue;
        bool present = false;
        if (is_playlist_file(name)) {
            present = file_exists(local_path(app_path("Download\\Playlist\\" + name)));
        } else if (media_found) {
            present = media_found(folder + name);
        } else {
            present = file_exists(local_path(folder + name));
        }
        if (present) return n;
    }
    return 2;
}

std::string spot_expand_placeholders(std::string& text, TextVariableContext context) {
    context.song_variables = false;
    MediaFound found = context.media_found;
    context.numbered_variant = [found](const std::string& t) { return numbered_file_variant(t, found); };
    return expand_placeholders(text, -1, app_clock().now(), context);
}

// The reference argument is ignored. The expander rewrites its text in place, so it works on a
// local copy.
std::string SpotPlaceholderTexts::expand_placeholders(std::string_view text, double) {
    std::string t(text);
    TextVariableContext context;
    context.weather = settings_.weather_table.all();
    return spot_expand_placeholders(t, std::move(context));
}

}  // namespace vorna
