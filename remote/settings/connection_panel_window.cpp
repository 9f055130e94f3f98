// The studio connection panel.
#include "remote/settings/connection_panel_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/text_fit.h"
#include "platform/text/qt_text.h"

namespace vorna {

namespace {

constexpr colorref kToolBand = rgb(100, 80, 100);
constexpr int kToolHeight = 26;

QLineEdit* panel_box(QWidget* parent, const char* name, int width) {
    auto* box = make_control<QLineEdit>(parent, name);
    box->setFixedSize(width, 20);
    set_colours(box, colour_black, colour_green);
    set_font_size(box, 11);
    return box;
}

// A label of the band: 50 pixels wide, or as wide as its caption needs.
QLabel* panel_label(QWidget* parent, const char* name, const std::string& caption) {
    auto* label = make_control<QLabel>(parent, name, to_qstring(caption));
    set_colours(label, kToolBand, colour_white);
    set_font_size(label, 8);
    label->setFixedSize(std::max(50, label->sizeHint().width()), 20);
    return label;
}

// A button of the tool band; it keeps its place in the row while hidden, so that the buttons beside it
// stay where they are when it appears or goes.
QPushButton* band_button(QWidget* parent, const char* name, const std::string& caption) {
    auto* button = make_control<QPushButton>(parent, name, to_qstring(caption));
    button->setFixedSize(100, 22);
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    return button;
}

}  // namespace

ConnectionPanelControls build_connection_panel(QWidget* parent, const LanguageTexts& texts) {
    ConnectionPanelControls p;
    p.maintool = make_control<QWidget>(parent, "maintool");
    set_back_colour(p.maintool, kToolBand);
    p.maintool->setFixedHeight(kToolHeight);

    // One row 2 pixels below the band's top: each label with its box 4 pixels after it, 10 pixels
    // between a box and what follows; the add and send buttons at the right end, 10 pixels apart and
    // 10 pixels from the edge.
    auto* row = new QHBoxLayout(p.maintool);
    row->setContentsMargins(0, 2, 10, 2);
    row->setSpacing(0);
    struct Field {
        const char* label;
        std::string caption;
        const char* box;
        int width;
        QLineEdit** member;
    };
    const Field fields[] = {
        {"lbvornastudionome", texts.text(116) + ":", "tbvornastudionome", 100, &p.tbvornastudionome},
        {"lbvornastudioip", texts.text(604) + ":", "tbvornastudioip", 150, &p.tbvornastudioip},
        {"lbvornastudioporta", texts.text(1116) + ":", "tbvornastudioporta", 50, &p.tbvornastudioporta},
        {"lbvornastudiopassword", "Password:", "tbvornastudiopassword", 100, &p.tbvornastudiopassword},
    };
    for (const Field& f : fields) {
        row->addWidget(panel_label(p.maintool, f.label, f.caption), 0, Qt::AlignTop);
        row->addSpacing(4);
        *f.member = panel_box(p.maintool, f.box, f.width);
        row->addWidget(*f.member, 0, Qt::AlignTop);
        row->addSpacing(10);
    }
    p.tbvornastudioporta->setMaxLength(5);
    // The port box shows any port whole; the studio's name, of any length, shows whole in its tooltip.
    p.tbvornastudioporta->setFixedWidth(
        std::max(p.tbvornastudioporta->width(), width_showing(p.tbvornastudioporta, QStringLiteral("65535"))));
    keep_size_elide_text(p.tbvornastudionome);
    p.tbvornastudiopassword->setMaxLength(16);
    p.tbvornastudiopassword->setEchoMode(QLineEdit::Password);

    p.cmdconnetto = band_button(p.maintool, "cmdconnetto", texts.text(559));
    row->addWidget(p.cmdconnetto, 0, Qt::AlignTop);
    row->addSpacing(10);

    p.lbnomeutente = make_control<QLabel>(p.maintool, "lbnomeutente");
    p.lbnomeutente->setFixedSize(150, 20);
    set_colours(p.lbnomeutente, kToolBand, colour_white);
    // The user and the studio's name, of any length.
    keep_size_elide_text(p.lbnomeutente);
    row->addWidget(p.lbnomeutente, 0, Qt::AlignTop);
    p.row = row;
    p.insert_at = row->count();
    row->addStretch(1);

    p.cmdaggiungi = band_button(p.maintool, "cmdaggiungi", texts.text(3));
    row->addWidget(p.cmdaggiungi, 0, Qt::AlignTop);
    row->addSpacing(10);
    p.cmdtermina = band_button(p.maintool, "cmdtermina", texts.text(144));
    row->addWidget(p.cmdtermina, 0, Qt::AlignTop);
    return p;
}

}  // namespace vorna
