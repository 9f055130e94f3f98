// Fuzzing the text variables of file names and texts (%day+1%, %0%, %tempnow01%, date patterns): the
// text after the first nine bytes, expanded for the reference date those bytes give (bytes 1-8, any
// double), with a weather table and a jolly counter (looked at, or moved when byte 0 is odd).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/harnesses.h"
#include "remote/settings/text_variables.h"

namespace vorna::fuzz {

void text_variables(Input input) {
    if (input.size() < 9) return;
    clear_scratch();
    double reference = 0;
    std::memcpy(&reference, input.data() + 1, sizeof reference);
    std::string text(text_of(input.subspan(9)));
    std::vector<weather_entry> weather(kWeatherCities);
    std::memcpy(weather.data(), input.data(), std::min(input.size(), sizeof(weather_entry)));
    const std::string folders[] = {"C:\\News\\", scratch()};
    TextVariableContext context;
    context.weather = weather;
    context.folders = folders;
    context.media_found = [](const std::string& path) { return path.size() % 3 == 0; };
    expand_placeholders(text, (input[0] & 1) ? 0 : -1, reference, context);
}

}  // namespace vorna::fuzz
