// Port: descrivioggetto, the text form of an element: its line and information texts, picture and
// colours (provided by the element lists' describer, ListElementDescriber).
//
// Threading contract: user-interface thread, where the lists and the tables the texts come from are
// written.
#pragma once

#include <cstdint>
#include <string>

#include "remote/records/element_record.h"

namespace vorna {

// Colours of the descriptions and the list cells (Windows colour values, red in the low byte).
constexpr std::uint32_t element_rgb(int red, int green, int blue) {
    return static_cast<std::uint32_t>(red & 0xFF) | (static_cast<std::uint32_t>(green & 0xFF) << 8) |
           (static_cast<std::uint32_t>(blue & 0xFF) << 16);
}
inline constexpr std::uint32_t kDescriptionBack = element_rgb(60, 50, 60);
inline constexpr std::uint32_t kDescriptionText = element_rgb(255, 255, 255);
inline constexpr std::uint32_t kBreakBack = element_rgb(190, 90, 0);
inline constexpr std::uint32_t kTextGreen = element_rgb(0, 255, 0);
inline constexpr std::uint32_t kTextGrey = element_rgb(170, 170, 170);
inline constexpr std::uint32_t kTextBlueGrey = element_rgb(70, 150, 180);

// Text on a light background turns black (red x 299 + green x 587 + blue x 114 above 128000).
constexpr void contrast_text(std::uint32_t back, std::uint32_t& text) {
    const int r = static_cast<int>(back & 0xFF), g = static_cast<int>((back >> 8) & 0xFF),
              b = static_cast<int>((back >> 16) & 0xFF);
    if (r * 299 + g * 587 + b * 114 > 128000) text = 0;
}

// What descrivioggetto gives for one element.
struct ElementDescription {
    std::string line_text;
    std::string info_text;
    int icon = 0;  // picture number in the element image list, 1-based; 0 none (57 lies past its end)
    std::uint32_t back_colour = kDescriptionBack;
    std::uint32_t text_colour = kDescriptionText;
};

class ElementDescriber {
public:
    virtual ~ElementDescriber() = default;
    // The description of the element. It may change the element (sub-type from the name, play mode
    // of songs and requests, break fields of a break placeholder, colour word, remote-audio bitrate,
    // song index), so callers that must keep an element pass a copy. A failure logs "Error on
    // descrivioggetto <error>" and gives what was built when it happened.
    virtual ElementDescription descrivioggetto(playout_element& element) = 0;
};

}  // namespace vorna
