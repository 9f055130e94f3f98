// The spot program's main window, as far as it is built.
#include "spot/main/spot_main_window.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/text/qt_text.h"

namespace vorna {

namespace {
constexpr int kStatusPanels = 4;
}

SpotMainWindow::SpotMainWindow(std::string caption, std::function<void(bool& cancel)> close,
                               std::function<void()> activity)
    : activity_(std::move(activity)) {
    form_ = new Form("Win_1");
    form_->setWindowTitle(to_qstring(caption));
    form_->setMouseTracking(true);
    form_->set_close_handler(std::move(close));
    auto* layout = new QVBoxLayout(form_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The five list pages come with the main window's own part; the page area is empty until then.
    auto* pages = new QTabWidget(form_);
    pages->setObjectName("maintab");
    pages->setMouseTracking(true);
    layout->addWidget(pages, 1);
    status_ = new QStatusBar(form_);
    status_->setObjectName("infondo");
    status_->setSizeGripEnabled(false);
    for (int panel = 1; panel <= kStatusPanels; ++panel) {
        auto* label = new QLabel(status_);
        label->setObjectName(QStringLiteral("infondo%1").arg(panel));
        status_->addWidget(label, panel == 1 || panel == 3 ? 1 : 0);
    }
    layout->addWidget(status_);
    for (QWidget* w : form_->findChildren<QWidget*>()) w->setMouseTracking(true);
    form_->resize(1260, 760);
    qApp->installEventFilter(this);
}

SpotMainWindow::~SpotMainWindow() {
    if (qApp) qApp->removeEventFilter(this);
    delete form_.data();
}

void SpotMainWindow::set_status_text(int panel, const std::string& text) {
    if (auto* label = status_->findChild<QLabel*>(QStringLiteral("infondo%1").arg(panel)))
        label->setText(to_qstring(text));
}

std::string SpotMainWindow::status_text(int panel) const {
    auto* label = status_->findChild<QLabel*>(QStringLiteral("infondo%1").arg(panel));
    return label ? from_qstring(label->text()) : std::string();
}

bool SpotMainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && form_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == form_.data() && activity_) {
        activity_();
    }
    return false;
}

}  // namespace vorna
