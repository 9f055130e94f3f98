// Screenshots to PNG.
#include "platform/forms/grab.h"

#include <QPixmap>
#include <QSaveFile>
#include <QWidget>

#include "platform/core/log.h"

namespace vorna {

// Renders a widget into a pixmap and saves it as PNG, logging each failure.
bool grab_to_png(QWidget* widget, const std::string& path) {
    if (!widget) {
        write_debug_log("Error on grab_to_png " + path + " - no window");
        return false;
    }
    widget->ensurePolished();
    const QPixmap pm = widget->grab();
    QSaveFile file(QString::fromStdString(path));
    // The steps run in order and stop at the first failure; the target file is replaced only by
    // commit(), so an earlier failure leaves an existing file as it was.
    if (pm.isNull() || !file.open(QIODevice::WriteOnly) || !pm.save(&file, "PNG") || !file.commit()) {
        write_debug_log("Error on grab_to_png " + path + " - " + file.errorString().toStdString());
        return false;
    }
    return true;
}

}  // namespace vorna
