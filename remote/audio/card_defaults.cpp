// The card table's start values.
#include "remote/audio/card_defaults.h"

#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"

namespace vorna {

// Writes start values straight into the given card table: first the volume of every card, then
// single fields of a few fixed cards. Fields not named here keep what they held, so the function
// does not clear a table that was used before.
void default_card_table(std::span<card_record, card_index::count> cards, const LanguageTexts& texts) {
    for (card_record& card : cards) card.set_card_volume(1.0f);
    element_properties& c13 = cards[13].default_properties;
    // Added with OR, so flags already set on the card survive.
    c13.flags |= 0x2000;
    c13.metadata_display = 1;  // +874
    c13.transition_style = 1;  // +875
    for (int i : {17, 18, 32, 41})
        cards[static_cast<std::size_t>(i)].default_properties.title_overlay_position = 8;
    cards[19].default_properties.video_position = 3;
    card_record& c25 = cards[25];
    write_field(c25.default_properties.log_title, trim_blanks(texts.text(263)));  // card_label
    c25.default_properties.video_position = 1;
    c25.event_value_904 = 15.0f;
    element_properties& c34 = cards[34].default_properties;
    c34.video_position = 0;
    c34.video_x = 1;
    c34.video_y = 1;
    c34.video_shrink = 40;
    element_properties& c37 = cards[37].default_properties;
    c37.video_position = 0;
    c37.video_x = 16;
    c37.video_y = 78;
    c37.video_shrink = 33;
}

}  // namespace vorna
