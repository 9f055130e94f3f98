// What the spot program's event window dimmievento offers, without the window: its event kinds in
// their order with their event codes, and the controls each kind shows.
//
// Threading contract: none (pure functions of the language texts).
#pragma once

#include <string>
#include <vector>

#include "platform/text/language_texts.h"

namespace vorna {

inline constexpr int kSpotUnknownEvent = 254;  // the sub-type of an event with no kind chosen
inline constexpr int kSpotHourlyAnnouncement = 16;
inline constexpr int kSpotDateAnnouncement = 17;

struct SpotEventKind {
    int code = 0;
    std::string caption;
};
// The entries of scrivievento, in the window's order.
std::vector<SpotEventKind> spot_event_kinds(const LanguageTexts& texts);

// The controls that an event code shows; the rest stay hidden.
struct SpotEventLayout {
    bool label = false;     // labelsceglicartella
    bool text = false;      // tbeventovornalive
    bool agenda = false;    // cbeventoagenda
    bool button = false;    // cmdeventoagenda
    bool duration = false;  // frdimmieventodurata
    std::string label_text;
    std::string button_text;
    std::string frame_caption;
};
SpotEventLayout spot_event_layout(int code, const LanguageTexts& texts);

}  // namespace vorna
