// The one-line text of a random-song request (descrivigenere) as the lists, the logs and the messages
// show it, and the small texts that go with it: the captions of the rotation modes, a song's hour mask
// and an optional number, and the captions of the ways of picking a file from a folder.
//
// Threading: plain functions of their arguments; the program calls them on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/records/element_record.h"

namespace vorna {

// The name of song language 1..255 (the settings' language list).
using LanguageName = std::function<std::string(int language)>;

// The request's wanted genres, options, languages, conditions, years, rates, BPM and (for a request
// of kind 1 that is not a folder request) its rotation mode, each part as " - <label>:<values>".
std::string descrivigenere(const playout_element& e, const LanguageTexts& texts,
                           const LanguageName& language_name);

// Caption of rotation mode 0, 1, 2, 3 or 5 (texts 445, 448, 449, 1556, 1557); "" for any other mode.
std::string rotation_mode_text(int mode, const LanguageTexts& texts);
// "(0h)dddddd-(6h)dddddd-(12h)dddddd-(18h)dddddd": bit h of the mask as "1" or "0", hours 0..23.
std::string hour_mask_text(std::int32_t hour_mask);
// The value in decimal, or text 128 for 0.
std::string number_or_none_text(std::int32_t value, const LanguageTexts& texts);
// Caption of a way of picking a folder file, 1..6 (text 1308 + " A-Z", 1308 + " Z-A", 1309..1312);
// "" for any other value (0, "at random", is the choosers' own first item).
std::string random_mode_text(int mode, const LanguageTexts& texts);

}  // namespace vorna
