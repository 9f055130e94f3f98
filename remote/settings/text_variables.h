// Text variables between percent signs in file names and texts (%dddd%, %day+1%, %tempnow01%,
// %0%): expanded for a reference date and time, from the studio's weather table and from numbered
// "jolly" files that rotate through a series (news1.mp3, news2.mp3, ...).
//
// Texts are ANSI bytes. A variable that is not known stays in the text as it is ("50% off" and
// "%Tempnow01%" are kept). Day and hour shifts act on the variables after them in the same text.
//
// Threading: the functions keep no state; they read the weather table and the folder list handed in
// and the jolly counter files under <App>\Temp\Jolly0\. The playlist views, the recorder, the speech
// requests and the playlist readers call them on the user-interface thread; a worker may call them
// with tables it owns (a failure message is then posted to the main window by show_message).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "remote/records/catalogue_records.h"

namespace vorna {

inline constexpr std::size_t kWeatherCities = 21;  // cities 0..20 of VornaStudioWeather.cfg

// What the variables read of the program.
struct TextVariableContext {
    // The studio's weather table, cities 0..20 (an empty span: no weather data).
    std::span<const weather_entry> weather;
    // The folder list: folders (stored form, ending in "\") searched for a jolly file named without
    // a folder.
    std::span<const std::string> folders;
    // Whether the media at a stored path is there and opens (the audio engine's sound_header1 once it
    // is built). Default (empty): the file exists at its local path.
    std::function<bool(const std::string& stored_path)> media_found;
    // The spot program's rules: it knows no song variables (ar, sa, ... are then offered to the
    // weather and date variables like any other name), and its numbered variable gives the number of
    // the first variant present (numbered_variant of the whole text) instead of the jolly series.
    bool song_variables = true;
    std::function<std::int32_t(const std::string& text)> numbered_variant;
};

// Replaces the variables of text for the reference date-time (OLE days) and returns the result, which
// is also written back into text. Variables, in the order they stand:
//   day<n>, hour<n>      shift the reference by n days or hours (n: up to 4 characters, "+1", "-7")
//   ar sa sy sd sg...    song variables: removed (they have no value here)
//   0, 0+<n>, 0-<n>      the jolly series number of the text (expand_jolly), nothing when 0
//   anything else        expand_weather_placeholder, or kept when that gives nothing
// jolly_mode 0 or more saves a jolly counter that moved; negative only looks. A failure shows an error
// message titled UI text 912 and returns the text as far as it was expanded.
std::string expand_placeholders(std::string& text, std::int32_t jolly_mode, double reference,
                                const TextVariableContext& context);

// The series number of the first jolly variable (%0%, %0+n%, %0-n%) of a template such as
// "C:\News\news%0%.mp3" (0 when it holds none): the counter of its counter file moved as the variable
// says, then the first of at most three names (prefix, number, suffix) that is found; %0% saves the
// counter where it stopped (jolly_mode 0 or more).
std::int32_t expand_jolly(std::string_view template_text, std::int32_t jolly_mode,
                          const TextVariableContext& context);

// The counter file of a jolly template: <App>/Temp/Jolly0/<base name of the template without its
// variable>, "-" for an empty name.
std::string jolly_counter_path(std::string_view template_text);

// One variable name v (without the percent signs): "dn" and "dn!" (two letters of the weekday, "!"
// in capitals), a weather word with its two-digit city (tempnow01), or a date pattern of the
// runtime's date formatting ("dddd", "yyyy", "dd/mm"; "ddddi" without the accented last letter, "!"
// in capitals). Only names beginning with a lower-case letter a..z are handled. True when a value
// was produced; a city outside the table or a date outside the date range gives false and a log line.
bool expand_weather_placeholder(std::string_view variable, std::string& value, double date,
                                std::span<const weather_entry> weather);

}  // namespace vorna
