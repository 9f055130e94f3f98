// The thirteen kinds of midstream tags: their captions (midstream_kind_text) and their markers'
// pictures (settamidstreamtagicona).
//
// Pure functions.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/language_texts.h"

namespace vorna {

// "<kind> - " and the kind's language text(s); "" for a kind outside 1..13.
std::string midstream_kind_text(int kind, const LanguageTexts& texts);
// The 24 x 24 picture of a kind's marker (":midstream" for a kind outside 1..13).
std::string_view midstream_kind_icon(int kind);

}  // namespace vorna
