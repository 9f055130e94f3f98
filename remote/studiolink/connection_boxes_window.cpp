// The connection panel's text boxes on the studio link.
#include "remote/studiolink/connection_boxes_window.h"

#include <QLineEdit>

#include "platform/core/errors.h"
#include "platform/forms/controls.h"
#include "platform/text/qt_text.h"
#include "remote/studiolink/demo_studio.h"

namespace vorna {

namespace {

using BoxHandler = void (ConnectionPanel::*)(std::string_view);

// Ties four text boxes to the connection panel in both directions. Text the operator changes
// travels through textChanged to a panel handler, while text shown by the program is set inside
// set_by_program, which the slot recognises and ignores. The demo connection deliberately skips
// that marking so its values are stored like typed ones. A box may be null, and is then passed
// over.
void connect_box(QLineEdit* box, ConnectionPanel& panel, BoxHandler handler, const char* name) {
    if (!box) return;
    // The box is the context object, so the connection ends with it. The panel is held by
    // reference and must live as long as the box can change.
    QObject::connect(box, &QLineEdit::textChanged, box, [box, &panel, handler, name](const QString& t) {
        if (changed_by_program(box)) return;
        guarded(name, [&] { (panel.*handler)(from_qstring(t)); });
    });
}

void show_value(QLineEdit* box, const std::string& value) {
    if (box) set_by_program(box, [&] { box->setText(to_qstring(value)); });
}

}  // namespace

// The names are compared exactly; a known name can still give nullptr when its box was not
// supplied.
QLineEdit* connection_box(const ConnectionBoxes& boxes, std::string_view name) {
    return name == "tbvornastudionome"       ? boxes.name
           : name == "tbvornastudioip"       ? boxes.address
           : name == "tbvornastudioporta"    ? boxes.port
           : name == "tbvornastudiopassword" ? boxes.password
                                             : nullptr;
}

void connect_connection_boxes(const ConnectionBoxes& boxes, ConnectionPanel& panel) {
    connect_box(boxes.name, panel, &ConnectionPanel::tbvornastudionome_Change, "tbvornastudionome_Change");
    connect_box(boxes.address, panel, &ConnectionPanel::tbvornastudioip_Change, "tbvornastudioip_Change");
    // The port handler is named after a key event but runs on textChanged like the others, so
    // pasted text reaches it too.
    connect_box(boxes.port, panel, &ConnectionPanel::tbvornastudioporta_KeyUp, "tbvornastudioporta_KeyUp");
    connect_box(boxes.password, panel, &ConnectionPanel::tbvornastudiopassword_Change,
                "tbvornastudiopassword_Change");
}

void show_connection_values(const ConnectionBoxes& boxes, const std::string& name, const std::string& address,
                            const std::string& port, const std::string* password) {
    show_value(boxes.name, name);
    show_value(boxes.address, address);
    show_value(boxes.port, port);
    // Null means the password is not to be touched, whereas an empty string clears the box.
    if (password) show_value(boxes.password, *password);
}

void type_demo_connection(const ConnectionBoxes& boxes, std::uint16_t port) {
    const std::pair<QLineEdit*, std::string> typed[] = {
        {boxes.name, std::string(kDemoStudioName)},
        {boxes.address, std::string(kDemoStudioAddress)},
        {boxes.port, std::to_string(port != 0 ? port : kDemoStudioPort)},
        {boxes.password, std::string(kDemoStudioPassword)}};
    for (const auto& [box, text] : typed)
        if (box) box->setText(to_qstring(text));
}

}  // namespace vorna
