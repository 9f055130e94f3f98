// The element description's texts of the other parts' tables (DescriptionTexts): song languages from
// the settings' language list, the cards' channel texts, the agenda's entry texts. The program keeps
// no table of URL information texts, speech voices or studio-stream buffers for the lists: those
// stay empty (no voice is named, the buffer shows 0 %).
//
// Threading contract: user-interface thread, where those tables are written.
#pragma once

#include "remote/playlists/description_texts.h"

namespace vorna {

struct RemoteState;

class ListDescriptionTexts final : public DescriptionTexts {
public:
    explicit ListDescriptionTexts(RemoteState& state) : state_(state) {}
    std::string song_language_name(int language) override;
    std::string card_channels_text(int card) override;
    std::string agenda_entry_text(int entry) override;
    std::string url_info_text(int) override { return {}; }
    std::string voice_name(int) override { return {}; }
    int last_voice() override { return 0; }
    int stream_buffer_percent(const playout_element&) override { return 0; }

private:
    RemoteState& state_;
};

}  // namespace vorna
