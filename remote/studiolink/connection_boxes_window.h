// The connection panel's four text boxes (studio name, address, port, password) on the studio link's
// ConnectionPanel, the same in both programs: what the operator types goes into the settings as it
// changes; what the program puts into them (the settings at start-up, an address-book row, the demo
// studio) is shown as the program's own and not stored again.
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "remote/studiolink/connection_panel.h"

class QLineEdit;

namespace vorna {

struct ConnectionBoxes {
    QLineEdit* name = nullptr;      // tbvornastudionome
    QLineEdit* address = nullptr;   // tbvornastudioip
    QLineEdit* port = nullptr;      // tbvornastudioporta
    QLineEdit* password = nullptr;  // tbvornastudiopassword
};

// The box of a control name (tbvornastudionome, tbvornastudioip, tbvornastudioporta,
// tbvornastudiopassword), the one the panel's checks give the focus; nullptr for another name.
QLineEdit* connection_box(const ConnectionBoxes& boxes, std::string_view name);

// Each box's change runs its handler of the panel (tbvornastudionome_Change, tbvornastudioip_Change,
// tbvornastudioporta_KeyUp, tbvornastudiopassword_Change), except a value the program put in
// (set_by_program): so the port box, which shows at most 5 characters, never cuts the stored port.
void connect_connection_boxes(const ConnectionBoxes& boxes, ConnectionPanel& panel);

// The boxes show the values as the program's own; a null password leaves its box as it is.
void show_connection_values(const ConnectionBoxes& boxes, const std::string& name, const std::string& address,
                            const std::string& port, const std::string* password = nullptr);

// --demo-connect: the demo studio's values (port 0: its usual port) typed into the boxes as the operator
// types them, so that their handlers store them; the caller then connects.
void type_demo_connection(const ConnectionBoxes& boxes, std::uint16_t port);

}  // namespace vorna
