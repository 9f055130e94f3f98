// The start values of the card table that both programs give it before their devices file is read:
// every card at volume 1.0, the video and overlay cards at their places, card 25 labelled with UI
// text 263.
#pragma once

#include <span>

#include "platform/text/language_texts.h"
#include "remote/records/card_record.h"

namespace vorna {

void default_card_table(std::span<card_record, card_index::count> cards, const LanguageTexts& texts);

}  // namespace vorna
