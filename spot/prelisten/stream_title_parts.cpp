// A stream title split for the pre-listen window's boxes.
#include "spot/prelisten/stream_title_parts.h"

#include <vector>

namespace vorna {

// Only a hyphen with a space on both sides separates: "A-B - Song" gives artist "A-B" and title
// "Song". Empty parts are kept, so " - Song" gives an empty artist and the title "Song", and an
// empty text is one empty part.
StreamTitleParts split_prelisten_stream_title(const std::string& text) {
    static constexpr std::string_view kJoint = " - ";
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(kJoint, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + kJoint.size();
    }
    const std::string joint(kJoint);
    StreamTitleParts out;
    // With one part, or five and more, the title stays nullopt, which differs from an empty title:
    // the box keeps its text.
    switch (parts.size()) {
        case 1:
            out.artist = parts[0];
            break;
        case 2:
            out.artist = parts[0];
            out.title = parts[1];
            break;
        case 3:
            out.artist = parts[0] + joint + parts[1];
            out.title = parts[2];
            break;
        case 4:
            out.artist = parts[0] + joint + parts[1];
            out.title = parts[2] + joint + parts[3];
            break;
        default:
            break;
    }
    return out;
}

}  // namespace vorna
