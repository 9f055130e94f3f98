// The spot program's event kinds and the controls each shows.
#include "spot/pickers/spot_event_kinds.h"

#include "platform/text/code_page.h"

namespace vorna {

// Two pure functions of the language texts: one lists the event codes with their captions in
// display order, the other says which controls a code needs and what they are captioned. The event
// window stores the code as the data of each row and looks rows up by it, so the order here
// decides only what the operator sees; 26 stands before 25, for instance.
std::vector<SpotEventKind> spot_event_kinds(const LanguageTexts& texts) {
    auto t = [&](int n) { return texts.text(n); };
    auto uc = [&](int n) { return ansi_upper_case(texts.text(n)); };
    const std::string l602 = uc(602);
    return {
        {1, "EXT1"},
        {2, "EXT2"},
        {3, "EXT3"},
        {4, "EXT4"},
        {6, uc(234)},
        {7, "RELOAD " + uc(234)},
        {8, "DELAY"},
        {10, uc(808)},
        {11, uc(412)},
        {16, uc(115)},
        {17, uc(58)},
        {12, "Vorna LIVE Stream"},
        {14, ansi_upper_case(t(169) + " " + t(1423))},
        {15, uc(480)},
        {19, uc(193)},
        {20, ansi_upper_case(t(602) + " - " + t(1198))},
        {21, ansi_upper_case(t(602) + " - " + t(989))},
        {22, uc(1382)},
        {23, uc(1424)},
        {24, ansi_upper_case(t(602) + " - " + t(864))},
        {26, ansi_upper_case(t(602) + " - " + t(867))},
        {25, ansi_upper_case(t(602) + " - " + t(870))},
        {27, l602 + " - DESKTOP TICKER"},
    };
}

SpotEventLayout spot_event_layout(int code, const LanguageTexts& texts) {
    SpotEventLayout l;
    l.frame_caption = texts.text(343);
    auto label = [&](int n) {
        l.label = true;
        l.label_text = texts.text(n) + ":";
    };
    // The unknown code shows the duration alone, like 1 to 8. Codes 10, 11, 14, 16 and 17 match no
    // branch, so every control stays hidden for them.
    if ((code >= 1 && code <= 8) || code == kSpotUnknownEvent) {
        l.duration = true;
    } else if (code == 12) {
        label(67);
        l.text = l.duration = true;
    } else if (code == 19) {
        label(193);
        l.text = true;
    } else if (code >= 24 && code <= 27) {
        l.text = true;
    } else if (code == 15) {
        label(680);
        l.agenda = true;
    } else if (code == 20) {
        label(1198);
        l.duration = l.text = l.button = true;
        l.button_text = texts.text(1246);
    } else if (code == 21) {
        label(989);
        l.text = l.button = true;
        l.button_text = texts.text(134);
    } else if (code == 22) {
        // The label names the duration here, so the frame loses the default caption set above.
        label(1381);
        l.duration = true;
        l.frame_caption.clear();
    } else if (code == 23) {
        l.label = l.text = true;
        l.label_text = "Dtmf:";
    }
    return l;
}

}  // namespace vorna
