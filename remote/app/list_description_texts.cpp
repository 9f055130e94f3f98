// The element description's texts of the program's tables.
#include "remote/app/list_description_texts.h"

#include "remote/main/remote_state.h"
#include "remote/playlists/event_element.h"
#include "remote/settings/device_choices.h"

namespace vorna {

std::string ListDescriptionTexts::song_language_name(int language) {
    return state_.config.language_list.name(language);
}

// Card numbers run from 0 to size - 1. With 4 cards, 3 reads the last one, while -1 and 4 give an
// empty text instead of reading outside the table.
std::string ListDescriptionTexts::card_channels_text(int card) {
    if (card < 0 || card >= static_cast<int>(state_.audio.vornacard.size())) return {};
    return vorna::card_channels_text(state_.audio.vornacard[static_cast<std::size_t>(card)]);
}

// The vorna:: prefix picks the free function; the bare name would find this method.
std::string ListDescriptionTexts::agenda_entry_text(int entry) {
    return vorna::agenda_entry_text(state_.media.agenda_table.all(), entry, state_.config.texts);
}

}  // namespace vorna
