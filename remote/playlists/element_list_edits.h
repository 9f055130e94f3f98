// Port: inserting, replacing and removing elements of the element lists (provided by the element
// lists).
//
// Lists: 0 the player and podcast list, 1 the list edited for the studio, 2 the live list; places
// 1..512.
//
// Threading contract: user-interface thread.
#pragma once

#include "remote/records/element_record.h"

namespace vorna {

class ElementListEdits {
public:
    virtual ~ElementListEdits() = default;
    // oggetto_inserisci: a copy of the element at the place (never past the list's end; lists 1 and 2
    // refuse it while their last place is taken), shown, and a new media file queued for the studio.
    virtual void oggetto_inserisci(int list, int position, const playout_element& element) = 0;
    // oggetto_sostituisci: list 0's place, or the selected rows of list 1 or 2, take the element.
    virtual void oggetto_sostituisci(int list, int position, const playout_element& element) = 0;
    // oggetto_cancella: the place leaves the list, its media freed.
    virtual void oggetto_cancella(int list, int position, int flag = 0) = 0;
};

}  // namespace vorna
