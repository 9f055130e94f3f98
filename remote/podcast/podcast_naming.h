// The name and path of a podcast file: the playlist title with the panel's name options (weekday,
// date, quarter hour, a free number) in the podcast folder, with the preset's extension.
//
// Threading contract: any thread; reads the file system (the free number) and the program's clock.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "remote/records/settings_records.h"

namespace vorna {

// The podcast name options (bits 0-3 of the setting).
namespace podcast_name_option {
inline constexpr std::uint32_t weekday = 0x1;
inline constexpr std::uint32_t date = 0x2;
inline constexpr std::uint32_t quarter_hour = 0x4;
inline constexpr std::uint32_t number = 0x8;
}  // namespace podcast_name_option

struct PodcastName {
    std::string base;       // folder + name, without extension
    std::string extension;  // ".mp3"
    std::string path() const { return base + extension; }
};

// A title made into a plain file name: every character that cannot stand in a file name (a folder
// separator, ":*?"<>|", a control character) becomes "_", and leading and trailing dots and blanks go,
// so that the name never leaves its folder nor hides itself. "" when nothing is left.
std::string podcast_safe_name(std::string_view title);

// The file name of a render: the trimmed title made safe (the fallback when nothing is left), then, in this
// order, "_" and the weekday ("dddd") of now, "_" and the date "ddmmyy", the quarter-hour suffix, the first
// free
// "_n". The folder is a local folder; a folder without its trailing separator gets one (the name is
// never glued onto the folder's own name). The title may come from the studio: the path always stays
// inside the folder.
PodcastName podcast_file_name(std::string_view folder, std::string_view title, std::string_view fallback,
                              std::uint32_t options, int preset, std::span<const encoder_preset> presets,
                              double now);

}  // namespace vorna
