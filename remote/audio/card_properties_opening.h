// Port: the card properties window of one card, opened and hidden for the engine (provided by the
// owner of that window: the studio program's audio part, the spot program's shell while it exists).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class CardPropertiesOpening {
public:
    // cmdconfigcard_Click(card): the window opened for a card.
    virtual void open_card_properties(int card) = 0;
    // The window hidden (init_card, the configuration window's device changes).
    virtual void hide_card_properties_window() = 0;

protected:
    ~CardPropertiesOpening() = default;
};

}  // namespace vorna
