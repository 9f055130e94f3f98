// The choosers' Qt dialogs, opened without waiting over the asking window, and the main window's
// handling of a chooser's call-back (WM_APP+99).
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QStringList>

#include <memory>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/text/qt_text.h"
#include "remote/settings/file_choosers.h"

namespace vorna {

namespace {

QString name_filter(const std::string& name, const std::string& patterns) {
    QString p = to_qstring(patterns);
    p.replace(';', ' ');
    return to_qstring(name) + " (" + p + ")";
}

class QtChooserDialogs final : public ChooserDialogs {
public:
    explicit QtChooserDialogs(QWidget* main_window) : main_(main_window) {}

    void open(const ChooserRequest& r, std::function<void(const ChooserAnswer&)> done) override {
        auto* d = new QFileDialog(owner_for(r.parameter));
        d->setObjectName("mycdlg");
        d->setAttribute(Qt::WA_DeleteOnClose);
        // Qt's own dialog: the same look and behaviour on every desktop, and never a second event loop.
        d->setOption(QFileDialog::DontUseNativeDialog, true);
        d->setWindowTitle(to_qstring(r.title));
        switch (r.kind) {
            case ChooserKind::open_file:
                d->setAcceptMode(QFileDialog::AcceptOpen);
                d->setFileMode((r.flags & chooser_flag::allow_multi_select) ? QFileDialog::ExistingFiles
                                                                            : QFileDialog::ExistingFile);
                break;
            case ChooserKind::save_file:
                d->setAcceptMode(QFileDialog::AcceptSave);
                d->setFileMode(QFileDialog::AnyFile);
                d->setOption(QFileDialog::DontConfirmOverwrite,
                             (r.flags & chooser_flag::overwrite_prompt) == 0);
                break;
            case ChooserKind::folder:
                d->setAcceptMode(QFileDialog::AcceptOpen);
                d->setFileMode(QFileDialog::Directory);
                d->setOption(QFileDialog::ShowDirsOnly, true);
                break;
        }
        QStringList filters;
        for (const auto& [name, patterns] : r.filters) filters << name_filter(name, patterns);
        if (!filters.isEmpty()) d->setNameFilters(filters);
        // The start folder is selected when the dialog opens (an empty one: the system's default).
        if (!r.start_folder.empty()) d->setDirectory(to_qstring(r.start_folder));
        if (!r.file_name.empty() && r.kind != ChooserKind::folder) d->selectFile(to_qstring(r.file_name));

        auto answered = std::make_shared<bool>(false);
        auto shared_done = std::make_shared<std::function<void(const ChooserAnswer&)>>(std::move(done));
        QObject::connect(d, &QFileDialog::finished, d, [d, shared_done, answered](int result) {
            if (*answered) return;
            *answered = true;
            ChooserAnswer a;
            if (result == QDialog::Accepted) {
                for (const QString& f : d->selectedFiles()) a.paths.push_back(from_qstring(f));
                a.chosen = !a.paths.empty();
            }
            guarded("chooser dialog", [&] { (*shared_done)(a); });
        });
        // A dialog that goes away unanswered (its window closed) counts as cancelled.
        QObject::connect(d, &QObject::destroyed, [shared_done, answered] {
            if (*answered) return;
            *answered = true;
            guarded("chooser dialog", [&] { (*shared_done)(ChooserAnswer{}); });
        });
        d->open();
    }

private:
    // The window over which the dialog stands: the asking control's window, the insert window for the
    // insert pop-up's choosers, else the main window.
    QWidget* owner_for(std::intptr_t parameter) const {
        if (parameter != 0 && is_playlist_menu_parameter(parameter)) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "frminserimento" && w->isVisible()) return w;
        } else if (QWidget* control = widget_from_handle(parameter)) {
            return control->window();
        }
        return main_;
    }

    QPointer<QWidget> main_;
};

}  // namespace

std::unique_ptr<ChooserDialogs> make_qt_chooser_dialogs(QWidget* main_window) {
    return std::make_unique<QtChooserDialogs>(main_window);
}

bool apply_control_action(std::intptr_t value, const std::string& result,
                          const std::function<void(int code)>& playlistmenu) {
    if (is_playlist_menu_parameter(value)) {
        if (playlistmenu) playlistmenu(playlist_menu_code(value));
        return true;
    }
    QWidget* control = widget_from_handle(value);
    if (!control) return false;
    set_tag(control, result);
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->setEnabled(true);
    } else if (qobject_cast<CommandIcon*>(control) || qobject_cast<QLabel*>(control)) {
        // Command-bar icons and labels act on the mouse, as after a real click.
        post_click(control);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setFocus();
        button->click();
    }
    return true;
}

}  // namespace vorna
