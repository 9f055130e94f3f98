// The text variables of the program's settings.
#include "remote/settings/placeholder_texts.h"

#include "remote/settings/settings_state.h"
#include "remote/settings/text_variables.h"

namespace vorna {

// Place -1 is the mode that only looks at the jolly counters.
std::string SettingsPlaceholders::expand_placeholders(std::string_view text, double reference) {
    return expand_placeholders_at(text, -1, reference);
}

std::string SettingsPlaceholders::expand_placeholders_at(std::string_view text, int place, double reference) {
    std::string t(text);
    const TextVariableContext context{settings_.weather_table.all(), settings_.folder_texts.all(), {}};
    // The vorna:: prefix is needed: inside the class, the member of the same name hides the free
    // function that does the work.
    return vorna::expand_placeholders(t, place, reference, context);
}

}  // namespace vorna
