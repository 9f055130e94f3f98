// The spot program's text variables: the shared expander with the spot program's rules. The
// reference is always the current date and time, there are no song variables, and %0% (or %0+n%,
// %0-n%) stands for the first numbered variant of the file that is present: 0 for the name without a
// number, 1 for the name with "1", 2 when neither is there. No counter file is kept.
//
// Threading: no state of its own; user-interface thread, as the callers (element insertion, the
// loaders, the recorder, the stream connection, the speech requests).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "remote/settings/placeholder_texts.h"
#include "remote/settings/text_variables.h"

namespace vorna {

// Whether the media at a stored path is there (the audio engine's sound_header1 once it serves the
// spot program). Empty: the file exists at its local path.
using MediaFound = std::function<bool(const std::string& stored_path)>;

// The number for the first "%0...%" of text (0 when the text holds none). A ".mpl" candidate is looked
// for in <App>\Download\Playlist\, any other in the folder of the text.
std::int32_t numbered_file_variant(const std::string& text, const MediaFound& media_found = {});

// expand_placeholders with the spot program's rules; the caller's text is replaced by the result.
// context gives the weather table; its media_found serves the numbered variants.
std::string spot_expand_placeholders(std::string& text, TextVariableContext context = {});

// The spot program's PlaceholderTexts (the stream connection's addresses): spot_expand_placeholders
// with the settings' weather table, read at each call; the reference is always now, as above.
class SpotPlaceholderTexts final : public PlaceholderTexts {
public:
    explicit SpotPlaceholderTexts(const SettingsState& settings) : settings_(settings) {}
    std::string expand_placeholders(std::string_view text, double reference) override;

private:
    const SettingsState& settings_;
};

}  // namespace vorna
