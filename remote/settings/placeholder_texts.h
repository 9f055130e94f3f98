// Port: the %variables% of a text expanded for a reference date-time (provided by the settings'
// weather table and folder list: SettingsPlaceholders). The jolly counters are only looked at, never
// moved (text_variables.h, mode -1).
//
// Threading contract: user-interface thread, where the settings tables are written.
#pragma once

#include <string>
#include <string_view>

namespace vorna {

struct SettingsState;

class PlaceholderTexts {
public:
    virtual ~PlaceholderTexts() = default;
    virtual std::string expand_placeholders(std::string_view text, double reference) = 0;
    // The same for a text taken at a place of a list that plays it (the podcast's render list, a
    // speech job): place 0 or more moves and saves the jolly counters, -1 only looks. Default: only
    // looks.
    virtual std::string expand_placeholders_at(std::string_view text, int place, double reference) {
        (void)place;
        return expand_placeholders(text, reference);
    }
};

// The variables of the program's settings: the studio's weather table and the folder list, read at
// each call.
class SettingsPlaceholders final : public PlaceholderTexts {
public:
    explicit SettingsPlaceholders(const SettingsState& settings) : settings_(settings) {}
    std::string expand_placeholders(std::string_view text, double reference) override;
    std::string expand_placeholders_at(std::string_view text, int place, double reference) override;

private:
    const SettingsState& settings_;
};

}  // namespace vorna
