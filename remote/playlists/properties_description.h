// The properties group of an element in words: the line the element lists show in their information
// column (descrivi_proprieta) and the captions of the properties window's play modes and check boxes.
//
// Captions are language texts by number, each trimmed before use; numbers are written as plain
// decimal text.
//
// Threading: user-interface thread only; every function only reads its inputs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/audio/properties_text.h"
#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"

namespace vorna {

class ElementMedia;
struct SettingsState;

// Play modes 0..8: UI texts 255, 256, 257, 861, 259, 260, 261, 1218, 1217; other modes "".
std::string play_mode_caption(const LanguageTexts& texts, int mode);
// Bits 0..31 of the flag word (bits 4 and 16 have none); other bits "".
std::string flag_caption(const LanguageTexts& texts, int bit);
// Inputs: bits 0..4 UI text 377 + 1..5, bits 5..9 UI text 378 + 1..5; other bits "".
std::string input_bit_caption(const LanguageTexts& texts, int bit);
// Start and end signals, bits 0..14; other bits "".
std::string signal_bit_caption(const LanguageTexts& texts, int bit);
// Velleman board bits 0..6; other bits "".
std::string velleman_output_caption(const LanguageTexts& texts, int bit);

// How the two programs word the group: the main program leaves out what equals the studio's defaults
// and lists the flags and signals here; the spot program always shows the transition, the fade-out
// and the tag display, puts a separator before some parts whatever came before, and tells a
// customer's spot's customer and its place in the break.
struct PropertiesTextRules {
    bool skip_studio_defaults = true;  // a transition or fade-out equal to the studio's is not shown
    bool flags_and_signals = true;     // the flag, input and signal texts follow the properties
    bool spot_form = false;            // the spot program's separators, customer and place marks
};
inline constexpr PropertiesTextRules kSpotPropertiesText{false, false, true};
inline constexpr PropertiesTextRules kSpotPropertiesWithSignals{false, true, true};

// What the description reads besides the element.
struct PropertiesDescriptionContext {
    const LanguageTexts& texts;
    const studio_settings_block& studio;  // default transition, fade-out, title-and-cover option
    // Whether the stream handle is plugged into a mixer (the flag listing stops at bit 17 then);
    // empty: never.
    std::function<bool(std::uint32_t stream)> channel_in_mixer;
    // The fade-out text of the pre-listen window; empty: the built-in form (UI texts 550 and 383).
    std::function<std::string(float seconds)> fade_out_text;
    PropertiesTextRules rules{};
};

// The description of an element's group: its set properties joined by " - " (the stop point joined
// by a blank), or "" for an element of a kind outside 1..11 or a group that holds only defaults. A
// failure gives "" and the debug-log line "Error on descrivi_proprieta <error> <file path>".
std::string descrivi_proprieta(const playout_element& element, const PropertiesDescriptionContext& context);

// The built-in fade-out text: x10 rounded -101 UI text 550, -100..-2 the value's first 4 characters +
// " sec.", 2..100 "+" and its first 3 characters + " sec.", anything else UI text 383.
std::string properties_fade_out_text(const LanguageTexts& texts, float seconds);

// The element lists' descrivi_proprieta: the program's texts and studio block (read at each call) and
// the audio engine's channel_in_mixer.
class ListPropertiesText final : public PropertiesText {
public:
    ListPropertiesText(const SettingsState& config, ElementMedia& media) : config_(config), media_(media) {}
    std::string descrivi_proprieta(const playout_element& element) override;

private:
    const SettingsState& config_;
    ElementMedia& media_;
};

}  // namespace vorna
