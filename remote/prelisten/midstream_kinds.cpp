// The kinds of midstream tags.
#include "remote/prelisten/midstream_kinds.h"

#include "platform/text/text_helpers.h"

namespace vorna {

// Turns the number of a midstream tag's kind into what the window shows for it: a caption made of
// language texts and the name of a marker picture. Both functions are plain lookups without state,
// used when the waveform's markers and their tool tips are drawn. The switch, the picture array
// and the range check all encode the same numbering, so a new kind has to be added to all three.
std::string midstream_kind_text(int kind, const LanguageTexts& texts) {
    auto t = [&texts](int n) { return cut_and_trim(texts.text(n)); };
    const std::string number = std::to_string(kind) + " - ";
    switch (kind) {
        case 1:
            return number + t(66) + " - " + t(67);
        case 2:
            return number + t(134);
        case 3:
            return number + t(5);
        case 4:
            return number + t(115);
        case 5:
            return number + t(58);
        case 6:
            return number + t(18);
        case 7:
            return number + t(1157);
        case 8:
            return number + t(1413);
        case 9:
            return number + t(169) + " " + t(1413);
        case 10:
            return number + t(989);
        case 11:
            return number + t(1207);
        case 12:
            return number + texts.text(257);  // kinds 12 and 13 keep their texts untrimmed
        case 13:
            return number + texts.text(258);
        default:
            return {};
    }
}

// The array's order is the numbering: the picture of kind k stands at k - 1, so kind 13 reads
// element 12. Inserting a picture in the middle would shift the pictures after it.
std::string_view midstream_kind_icon(int kind) {
    static constexpr std::string_view kIcons[] = {":music sheet information",
                                                  ":filestandard-icona",
                                                  ":filecasuale-icona",
                                                  ":annuncioorario-icona",
                                                  ":annunciodata-icona",
                                                  ":sequenze-icona",
                                                  ":tasto-icona",
                                                  ":visualizzatesto",
                                                  ":disattivatestovideo-icona",
                                                  ":video24",
                                                  ":midstream",
                                                  ":sottofondo32",
                                                  ":fermasottofondo32"};
    // The test comes before the array access because kind 0 would read element -1. The views
    // returned point at string literals, so they stay valid for the whole run.
    if (kind < 1 || kind > 13) return ":midstream";
    return kIcons[kind - 1];
}

}  // namespace vorna
