// The spot program's open-file dialog.
#include "spot/main/spot_file_dialog_window.h"

#include <QFileDialog>

#include "platform/core/errors.h"
#include "platform/text/qt_text.h"

namespace vorna {

// Opens a Qt file dialog and returns at once, without waiting for the operator. The choice arrives
// later through filesSelected, is turned into std::string paths and goes to chosen inside guarded.
void choose_existing_files(QWidget* owner, const std::string& title, bool many, const char* procedure,
                           std::function<void(std::vector<std::string> files)> chosen) {
    auto* dialog = new QFileDialog(owner, to_qstring(title));
    // The dialog outlives this call, so it deletes itself on closing; otherwise closed dialogs
    // would pile up under the owner.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                     [procedure, chosen = std::move(chosen)](const QStringList& names) {
                         std::vector<std::string> files;
                         for (const QString& f : names) files.push_back(from_qstring(f));
                         guarded(procedure, [&] { chosen(std::move(files)); });
                     });
    dialog->open();
}

}  // namespace vorna
