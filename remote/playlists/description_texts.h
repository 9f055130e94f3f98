// Port: what the element description reads of the other parts' tables: song languages, the cards'
// channel texts, agenda entries, URL entries, speech voices and the buffer of a studio stream
// (provided by the program's wiring from those tables).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

#include "remote/records/element_record.h"

namespace vorna {

class DescriptionTexts {
public:
    virtual ~DescriptionTexts() = default;
    // Name of song language 1..254.
    virtual std::string song_language_name(int language) = 0;
    // The channel text of the card of event output 1..4 (after its device name).
    virtual std::string card_channels_text(int card) = 0;
    // The display text of agenda entry n.
    virtual std::string agenda_entry_text(int entry) = 0;
    // The information text of URL entry 1..255.
    virtual std::string url_info_text(int entry) = 0;
    // Speech voice n (1..last_voice()).
    virtual std::string voice_name(int voice) = 0;
    virtual int last_voice() = 0;
    // The buffer percentage of the connection slot the studio's remote-audio stream reads from.
    virtual int stream_buffer_percent(const playout_element& element) = 0;
};

}  // namespace vorna
