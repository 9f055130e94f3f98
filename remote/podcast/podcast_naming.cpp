// The podcast file's name from the playlist title and the name options.
#include "remote/podcast/podcast_naming.h"

#include "platform/records/time_helpers.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/encoder_presets.h"

namespace vorna {

namespace {
// Characters no file name may hold here or on the studio's computer.
constexpr std::string_view kReserved = "/\\:*?\"<>|";
}  // namespace

std::string podcast_safe_name(std::string_view title) {
    std::string name;
    for (const char c : title) {
        const auto u = static_cast<unsigned char>(c);
        const bool reserved = u < 0x20 || u == 0x7F || kReserved.find(c) != std::string_view::npos;
        name += reserved ? '_' : c;
    }
    // No hidden file, no "." or "..", nothing Windows would drop at the end.
    const auto first = name.find_first_not_of(". ");
    if (first == std::string::npos) return {};
    const auto last = name.find_last_not_of(". ");
    return name.substr(first, last - first + 1);
}

PodcastName podcast_file_name(std::string_view folder, std::string_view title, std::string_view fallback,
                              std::uint32_t options, int preset, std::span<const encoder_preset> presets,
                              double now) {
    std::string dir(folder);
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    std::string name = podcast_safe_name(cut_and_trim(title));
    if (name.empty()) name = podcast_safe_name(cut_and_trim(fallback));
    if (options & podcast_name_option::weekday) name += "_" + format_date(now, "dddd");
    if (options & podcast_name_option::date) name += "_" + format_date(now, "ddmmyy");
    if (options & podcast_name_option::quarter_hour) quarter_hour_suffix(name);
    if (options & podcast_name_option::number) name = unique_numbered_name(dir, name, preset, presets);
    return {dir + name, preset_file_extension(presets, preset)};
}

}  // namespace vorna
