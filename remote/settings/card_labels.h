// Port: the card labels of the configuration window's device page (provided by the configuration,
// while its window exists).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class CardLabels {
public:
    virtual ~CardLabels() = default;
    // lbconfigcard(card): the card's channel text after its channels were read again.
    virtual void set_card_label(int card, const std::string& caption) = 0;
};

}  // namespace vorna
