// Text variables: date and time shifts and patterns, weather values and jolly series numbers.
#include "remote/settings/text_variables.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <exception>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/date_value.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/shell_context.h"

namespace vorna {

namespace {

// Replaces the variables between percent signs in a text: date and hour shifts, date patterns,
// weather values and the running number of a jolly series. expand_placeholders cuts the text at
// its percent signs and handles the pieces from left to right, so a shift acts on the date
// variables behind it. Dates and weather go to expand_weather_placeholder, numbers to expand_jolly
// or to the caller's own numbering. The jolly number lives in a counter file from one call to the
// next, named after the template by jolly_counter_path.
constexpr char kCrLf[] = "\r\n";

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Replaces the first occurrence of find (nothing when it is not there).
void replace_first(std::string& text, std::string_view find, std::string_view replacement) {
    const std::size_t at = text.find(find);
    if (at != std::string::npos) text.replace(at, find.size(), replacement);
}

// Goes through QString so that accented letters are raised too, which a byte-wise conversion would
// miss.
std::string capitals(std::string_view text) { return from_qstring(to_qstring(text).toUpper()); }

// The weather words in the order they are tested; a name is taken by the first word it begins with.
enum class WeatherField {
    temperature_now,
    felt,
    min,
    min1,
    min2,
    max,
    max1,
    max2,
    humidity,
    wind,
    code,
    code1,
    code2,
    description,
    description1,
    description2,
    city
};
struct WeatherWord {
    std::string_view word;
    WeatherField field;
};
// The order matters where one word begins another: "weathercode" must stand before "weather", and
// likewise with the forecast prefixes, or a code variable would be taken as a description.
constexpr std::array<WeatherWord, 17> kWeatherWords{{
    {"tempnow", WeatherField::temperature_now},
    {"feelslike", WeatherField::felt},
    {"tempmin", WeatherField::min},
    {"forecast1tempmin", WeatherField::min1},
    {"forecast2tempmin", WeatherField::min2},
    {"tempmax", WeatherField::max},
    {"forecast1tempmax", WeatherField::max1},
    {"forecast2tempmax", WeatherField::max2},
    {"humi", WeatherField::humidity},
    {"wind", WeatherField::wind},
    {"weathercode", WeatherField::code},
    {"forecast1weathercode", WeatherField::code1},
    {"forecast2weathercode", WeatherField::code2},
    {"weather", WeatherField::description},
    {"forecast1weather", WeatherField::description1},
    {"forecast2weather", WeatherField::description2},
    {"city", WeatherField::city},
}};

// Numbers come out as bare digits without a unit; descriptions and the city name are read from
// their fixed fields.
std::string weather_value(const weather_entry& w, WeatherField field) {
    switch (field) {
        case WeatherField::temperature_now:
            return std::to_string(w.temperature_now);
        case WeatherField::felt:
            return std::to_string(w.felt_temperature);
        case WeatherField::min:
            return std::to_string(w.temperature_min);
        case WeatherField::min1:
            return std::to_string(w.forecast1_temperature_min);
        case WeatherField::min2:
            return std::to_string(w.forecast2_temperature_min);
        case WeatherField::max:
            return std::to_string(w.temperature_max);
        case WeatherField::max1:
            return std::to_string(w.forecast1_temperature_max);
        case WeatherField::max2:
            return std::to_string(w.forecast2_temperature_max);
        case WeatherField::humidity:
            return std::to_string(w.humidity);
        case WeatherField::wind:
            return std::to_string(w.wind);
        case WeatherField::code:
            return std::to_string(w.weather_code);
        case WeatherField::code1:
            return std::to_string(w.forecast1_weather_code);
        case WeatherField::code2:
            return std::to_string(w.forecast2_weather_code);
        case WeatherField::description:
            return read_field(w.weather_description);
        case WeatherField::description1:
            return read_field(w.forecast1_description);
        case WeatherField::description2:
            return read_field(w.forecast2_description);
        case WeatherField::city:
            return read_field(w.city_name);
    }
    return {};
}

// Checked before each formatting because day and hour shifts can push the date out of range. The
// refusal is logged and the variable then stays in the text.
bool formattable(double date, std::string_view variable) {
    if (is_valid_date_value(date)) return true;
    write_debug_log("Text variable %" + std::string(variable) + "%: the date lies outside the date range");
    return false;
}

// Whether a jolly name is there: minilists in the playlist folder, other media in their folder or, for
// a name without folder, in the folders of the folder list.
bool jolly_name_found(const std::string& name, const std::string& folder, bool template_has_folder,
                      const TextVariableContext& context) {
    // The caller's lookup, when there is one, replaces the check on the disk.
    const auto found = [&](const std::string& stored) {
        return context.media_found ? context.media_found(stored) : file_exists(local_path(stored));
    };
    // A minilist is looked up by its file name alone; any folder in the name is ignored.
    if (ansi_lower_case(path_extension(name)) == ".mpl")
        return file_exists(app_path("Download\\Playlist\\" + path_file_name(name)));
    if (template_has_folder) return found(name);
    if (!folder.empty()) return found(folder + name);
    // Blank entries are skipped. Folder and name are joined as they stand, so a stored folder has
    // to end with its separator.
    for (const std::string& f : context.folders) {
        const std::string base = cut_and_trim(f);
        if (!base.empty() && found(base + name)) return true;
    }
    return false;
}

}  // namespace

// Tries the short weekday, then the weather words, and takes whatever is left as a date pattern.
// On false, value is left untouched and the caller keeps the placeholder.
bool expand_weather_placeholder(std::string_view v, std::string& value, double date,
                                std::span<const weather_entry> weather) {
    if (v.empty() || v[0] < 'a' || v[0] > 'z') return false;

    if (v == "dn" || v == "dn!") {
        if (!formattable(date, v)) return false;
        const std::string day = vb_format_date(date, "ddd").substr(0, 2);
        value = v == "dn!" ? capitals(day) : day;
        return true;
    }

    for (const WeatherWord& w : kWeatherWords) {
        if (!starts_with(v, w.word)) continue;
        // At most two characters behind the word give the city: "humi3" reads city 3 and "humi12"
        // reads city 12.
        const double number = vb_val(v.substr(w.word.size(), 2));
        // A value that is not finite cannot be rounded to an integer meaningfully, so it becomes
        // -1 and fails the range test below.
        const long city = std::isfinite(number) ? std::lround(std::trunc(number)) : -1;
        if (city < 0 || static_cast<std::size_t>(city) >= weather.size()) {
            write_debug_log("Text variable %" + std::string(v) + "%: weather city " + std::to_string(city) +
                            " is not in the weather table");
            return false;
        }
        value = weather_value(weather[static_cast<std::size_t>(city)], w.field);
        return true;
    }

    std::string pattern(v);
    // "ddddi" asks for the full weekday with a plain i at its end: the Italian "lunedì" becomes
    // "lunedi". The extra i is taken out before formatting and the accent is replaced afterwards.
    const bool plain_weekday = pattern.find("ddddi") != std::string::npos;
    if (plain_weekday) replace_first(pattern, "ddddi", "dddd");
    // The mark may stand anywhere in the pattern and is removed so that it does not show up in the
    // result.
    const bool in_capitals = pattern.find('!') != std::string::npos;
    if (in_capitals) replace_first(pattern, "!", "");
    if (!formattable(date, v)) return false;
    std::string result = vb_format_date(date, pattern);
    if (plain_weekday) replace_first(result, utf8_to_ansi("\xC3\xAC"), "i");
    // Capitals come last: the accent replacement above looks for the small letter and would not
    // find a raised one.
    value = in_capitals ? capitals(result) : result;
    return true;
}

// The variable is cut out first, so "Promo%0%.mp3" and "Promo%0+1%.mp3" both become "Promo.mp3"
// and share one counter. That is how a look ahead can read the number which the plain form moves.
std::string jolly_counter_path(std::string_view template_text) {
    std::string without(template_text);
    const std::size_t start = without.find("%0");
    if (start != std::string::npos) {
        // The search starts behind "%0" so that it finds the closing sign and not the opening one.
        // Without a closing sign the rest of the text is dropped.
        const std::size_t close = without.find('%', start + 2);
        without.erase(start, close == std::string::npos ? std::string::npos : close - start + 1);
    }
    // The name comes from a text the operator typed: keep it a plain file name of the counter folder.
    std::string name = path_base_name(without);
    clean_file_name(name);
    // A template that consists of the variable alone leaves nothing, and the file still needs a
    // name.
    if (name.empty()) name = "-";
    return app_path("Temp\\Jolly0\\" + name);
}

// Reads the counter, moves it as the variable asks, looks for a name that exists and stores where
// it stopped. A result of 0 stands for the name without a number, and is also returned when the
// text has no complete variable.
std::int32_t expand_jolly(std::string_view template_text, std::int32_t jolly_mode,
                          const TextVariableContext& context) {
    const std::size_t start = template_text.find("%0");
    if (start == std::string_view::npos) return 0;
    const std::size_t close = template_text.find('%', start + 2);
    if (close == std::string_view::npos) return 0;
    const std::string prefix(template_text.substr(0, start));
    // For "A%0+2%.mp3" start is 1 and close is 5, which gives the prefix "A", the variable "0+2"
    // and the suffix ".mp3".
    const std::string variable(template_text.substr(start + 1, close - start - 1));
    const std::string suffix(template_text.substr(close + 1));

    const std::string counter_file = jolly_counter_path(template_text);
    const std::string template_folder = path_folder(prefix + suffix);
    std::string folder = template_folder;
    std::int32_t counter = 0;
    bool save = true;
    if (file_exists(counter_file)) {
        read_number_text_file(counter_file, counter, folder);
        if (counter < 0) {
            write_debug_log("Jolly counter " + std::to_string(counter) + " of " + counter_file +
                            " counts as 0");
            counter = 0;
        }
        // A folder written in the template wins over the one stored with the counter, which serves
        // only templates without a folder.
        if (!template_folder.empty()) folder = template_folder;
        folder = cut_and_trim(folder);
    }
    // Counts in 64 bits and keeps the result a counter a file can hold.
    const auto step = static_cast<std::int64_t>(std::clamp(vb_val(variable.substr(1)), -1e9, 1e9));
    std::int64_t moved = counter;
    if (starts_with(variable, "0+")) {
        moved += step;
        // The forms with a sign only look ahead or back, so the series itself must not move.
        save = false;
    } else if (starts_with(variable, "0-")) {
        // The step already carries its minus sign and is therefore added: from 5, "0-3" gives 2;
        // from 2 it would give -1 and is held at 0.
        moved = std::max<std::int64_t>(0, moved + step);
        save = false;
    } else if (variable == "0") {
        moved += 1;
    }
    counter = static_cast<std::int32_t>(std::clamp<std::int64_t>(moved, 0, INT32_MAX));

    // The counter stops at the last name tried, found or not.
    const int tries = counter == 0 ? 2 : 3;
    // From 5 the names tried carry 5, no number and then 1, so a series starts over after its last
    // file. From 1 they carry 1, 2 and no number; from 0, no number and then 1.
    for (int i = 0; i < tries; ++i) {
        const std::string name = prefix + (counter != 0 ? std::to_string(counter) : std::string()) + suffix;
        if (jolly_name_found(name, folder, !template_folder.empty(), context)) break;
        // No move after the last try, so the number returned and stored is one that was really
        // looked for.
        if (i + 1 < tries) counter = counter > 1 ? 0 : counter + 1;
    }

    // A negative mode gives the number without writing the file, so the next call starts from the
    // same counter.
    if (jolly_mode >= 0 && save) {
        const std::string counter_folder = path_folder(counter_file);
        if (!path_is_folder(counter_folder, 0)) SHCreateDirectoryEx(nullptr, counter_folder);
        write_number_text_file(counter_file, counter, folder);
    }
    return counter;
}

// Changes the caller's text in place and also returns a copy of it. The pieces are cut once from
// the original text, so text inserted by a replacement is not split again.
std::string expand_placeholders(std::string& text, std::int32_t jolly_mode, double reference,
                                const TextVariableContext& context) {
    if (!has_placeholder(text)) return text;
    std::vector<std::string> segments;
    // "a%dn%b" is cut into "a", "dn" and "b".
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find('%', from);
        segments.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }

    // Declared outside the try block so that the handler can name the piece that failed.
    std::string segment;
    try {
        double date = reference;
        for (const std::string& v : segments) {
            segment = v;
            const std::string token = "%" + v + "%";
            if (starts_with(v, "day")) {
                // Up to four characters are read, sign included: "day-1" goes back one day. The
                // shift adds up with earlier ones, and the variable itself leaves no text.
                date += vb_val(v.substr(3, 4));
                replace_first(text, token, "");
            } else if (starts_with(v, "hour")) {
                // Dates count in days, so "hour6" adds 6 / 24 = 0.25.
                date += vb_val(v.substr(4, 4)) / 24.0;
                replace_first(text, token, "");
            } else if (context.song_variables &&
                       (v == "ar" || v == "sa" || v == "sy" || v == "sd" || starts_with(v, "sg"))) {
                // Has to be tested before the last branch, which would take these lower-case names
                // for date patterns.
                replace_first(text, token, "");
            } else if (v == "0" || starts_with(v, "0-") || starts_with(v, "0+")) {
                // The text is passed as it stands now, so variables further left are already
                // expanded in the name that is searched and counted.
                const std::int32_t n = context.numbered_variant ? context.numbered_variant(text)
                                                                : expand_jolly(text, jolly_mode, context);
                replace_first(text, token, n > 0 ? std::to_string(n) : std::string());
            } else {
                std::string value;
                if (expand_weather_placeholder(v, value, date, context.weather))
                    replace_first(text, token, value);
            }
            // Ends early once no placeholder is left, which spares the remaining pieces needless
            // work and log entries.
            if (!has_placeholder(text)) break;
        }
    } catch (...) {
        // An error stops the expansion but not the caller: the replacements made so far stay in
        // the text, which is shown with the failing piece and is still returned.
        const LanguageTexts& texts = ui_texts();
        const std::string error = error_report_text(error_info_of(std::current_exception()));
        show_message(texts.text(912), texts.text(401) + kCrLf + segment + kCrLf + error + kCrLf + text, 0);
    }
    return text;
}

}  // namespace vorna
