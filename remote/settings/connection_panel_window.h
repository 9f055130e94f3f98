// The studio connection panel of both programs' tool band maintool: name, address, port and password
// boxes with their labels (each label 4 pixels before its box, 10 pixels between pairs), the connect
// button, the login label, and the add and send buttons at the band's right end.
//
// User-interface thread only. The caller connects the controls' events.
#pragma once

#include <string>

#include "platform/text/language_texts.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vorna {

struct ConnectionPanelControls {
    QWidget* maintool = nullptr;
    QLineEdit* tbvornastudionome = nullptr;
    QLineEdit* tbvornastudioip = nullptr;
    QLineEdit* tbvornastudioporta = nullptr;     // at most 5 characters
    QLineEdit* tbvornastudiopassword = nullptr;  // masked, at most 16 characters
    QPushButton* cmdconnetto = nullptr;
    QLabel* lbnomeutente = nullptr;
    QPushButton* cmdaggiungi = nullptr;
    QPushButton* cmdtermina = nullptr;
    QHBoxLayout* row = nullptr;
    int insert_at = 0;  // the row's place after the login label (controls other parts add to the band)
};

// The band (26 pixels high) as a child of parent, with every control of the panel.
ConnectionPanelControls build_connection_panel(QWidget* parent, const LanguageTexts& texts);

}  // namespace vorna
