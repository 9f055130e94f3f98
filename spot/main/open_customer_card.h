// Port: the customer card window as the other parts of the spot program reach it: its lists again
// after a customer's items changed, its picture again once a cover arrived, and its element list for
// the customer transfer timer (provided by the spot program's customers part; before its card window
// is built each member does nothing or answers none).
//
// Threading contract: user-interface thread only.
#pragma once

namespace vorna {

class ListView;

class OpenCustomerCard {
public:
    // tabcartellacliente_Change: the card's lists on the tab it shows.
    virtual void refresh_customer_card() = 0;
    // show_customer_picture, while the card is on show.
    virtual void refresh_customer_picture() = 0;
    // The card's element list listaoggetticliente; nullptr while there is no card.
    virtual ListView* customer_card_list() = 0;

protected:
    ~OpenCustomerCard() = default;
};

}  // namespace vorna
