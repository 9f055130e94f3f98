// A file dialog that does not wait.
#include "remote/settings/file_dialog_window.h"

#include <QFileDialog>
#include <QStringList>

#include "platform/text/qt_text.h"

namespace vorna {

// Builds a heap-allocated file dialog, wires its accept and reject signals to the answer call-back
// and returns at once, so the caller goes on before the user has chosen.
void open_file_dialog(QWidget* parent, const std::string& title, const std::string& filter,
                      const std::string& start_folder, bool save,
                      std::function<void(std::optional<std::string>)> answer) {
    // "Name|pattern" pairs become Qt's "Name (pattern)" lines.
    QStringList parts = to_qstring(filter).split('|');
    QStringList filters;
    // Parts are taken two at a time, so "Audio|*.mp3" becomes "Audio (*.mp3)"; a last name without
    // a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i] + " (" + parts[i + 1] + ")";
    auto* dialog = new QFileDialog(parent, to_qstring(title), to_qstring(start_folder), filters.join(";;"));
    dialog->setObjectName(save ? "save_file_dialog" : "open_file_dialog");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    // The lambda holds its own copy of the call-back, because this function has returned by the
    // time the user chooses.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& file) {
        if (file.isEmpty()) {
            answer(std::nullopt);
        } else {
            answer(from_qstring(file));
        }
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [answer] { answer(std::nullopt); });
    dialog->open();
}

}  // namespace vorna
