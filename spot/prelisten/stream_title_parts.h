// show_prelisten_stream_title's reading of a stream title ("Artist - Song") for the pre-listen window's
// artist and title boxes.
//
// Pure function; the pre-listen calls it on the user-interface thread.
#pragma once

#include <optional>
#include <string>

namespace vorna {

struct StreamTitleParts {
    std::string artist;                // the artist box (emptied first, in every case)
    std::optional<std::string> title;  // the title box; nullopt: left as it is
};

// The text split at " - ": one part is the artist; two are artist and title; three give the first two
// (joined by " - ") as artist and the third as title; four give the pairs, each joined by " - ". Five or
// more parts change nothing but the emptied artist box.
StreamTitleParts split_prelisten_stream_title(const std::string& text);

}  // namespace vorna
