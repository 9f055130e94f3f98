// Texts that fit their controls: where each text of a control is shown and how much room it has, the
// mark of a control whose size stays fixed whatever its text, and the look that never cuts a letter in
// half: a text wider than its place is drawn elided ("…") and its tooltip shows it whole.
//
// User-interface thread only.
#pragma once

#include <QRect>
#include <QString>

#include <vector>

class QComboBox;
class QLineEdit;
class QObject;
class QWidget;

namespace vorna {

// One text a control shows: the whole text, the rectangle it is shown in (in the control's
// coordinates, or its viewport's for a header) and the room it has there against the room it needs,
// in pixels of the control's font.
struct ShownText {
    QString text;
    QRect rect;
    int need_width = 0, room_width = 0;
    int need_height = 0, room_height = 0;
    bool fits() const { return need_width <= room_width && need_height <= room_height; }
};

// The texts of a label, button, check or option box, text box, combo box, group box, tab strip,
// column header or menu; nothing for other controls, hidden ones and empty texts.
std::vector<ShownText> shown_texts(const QWidget* control);

// A control that keeps its size whatever its text: a text wider than its place is shown elided and
// whole in its tooltip (tab strips and column headers elide at the right end).
void keep_size_elide_text(QWidget* control);
bool elides_text(const QWidget* control);

// The width a text box or combo box needs to show that text whole in its font.
int width_showing(const QLineEdit* box, const QString& text);
int width_showing(const QComboBox* combo, const QString& text);

// The text a tooltip shows at pos of the control (its coordinates) in place of one it shows elided;
// empty where the text there fits or the control has a tooltip of its own.
QString whole_text_at(const QWidget* control, const QPoint& pos);

// Installs once on the application the look that elides texts wider than their place and the
// tooltips that show them whole.
void install_text_fit();

}  // namespace vorna
