// Qt WebEngine behind the host registry.
#include "browserhost/library/qt_web_view_backend.h"

#include <dlfcn.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>
#include <string>

#include "browserhost/browserhost.h"

// QtGui's setter of the context QOpenGLContext::globalShareContext() gives (exported, in no public
// header): QGuiApplication sets it at its start when Qt::AA_ShareOpenGLContexts is on.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace vorna::browserhost {

namespace {

// Runs f on the next turn of the user-interface thread's event loop.
void later(std::function<void()> f) { QTimer::singleShot(0, QCoreApplication::instance(), std::move(f)); }

QString qt_text(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

class QtController final : public BrowserController {
public:
    explicit QtController(QWebEngineView* view) : view_(view) {}
    void set_bounds(const Bounds& b) override {
        if (view_) view_->setGeometry(b.left, b.top, b.width(), b.height());
    }
    void set_visible(bool visible) override {
        if (view_) view_->setVisible(visible);
    }
    void navigate(const std::u16string& url) override {
        if (!view_) return;
        const QUrl u(qt_text(url));
        if (u.isValid()) view_->setUrl(u);
    }
    void close() override {
        if (!view_) return;
        view_->hide();
        view_->deleteLater();
        view_.clear();
    }

private:
    QPointer<QWebEngineView> view_;
};

class QtEnvironment final : public BrowserEnvironment {
public:
    QtEnvironment(QtWebViewBackend& backend, QWebEngineProfile* profile)
        : backend_(backend), profile_(profile) {}
    void create_controller(std::uintptr_t host_window, ControllerDone done) override {
        QPointer<QWebEngineProfile> profile = profile_;
        QtWebViewBackend* backend = &backend_;
        later([backend, profile, host_window, done = std::move(done)] {
            QWidget* host = backend->host_widget(host_window);
            if (!host || !profile) return done(false, nullptr);
            auto* view = new QWebEngineView(host);
            view->setPage(new QWebEnginePage(profile, view));
            view->hide();
            done(true, std::make_unique<QtController>(view));
        });
    }

private:
    QtWebViewBackend& backend_;
    QPointer<QWebEngineProfile> profile_;
};

}  // namespace

QWidget* widget_of_parent(std::uintptr_t parent) {
    if (parent == 0 || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (reinterpret_cast<std::uintptr_t>(w) == parent) return w;
    return QWidget::find(static_cast<WId>(parent));
}

QtWebViewBackend::QtWebViewBackend() = default;
QtWebViewBackend::~QtWebViewBackend() = default;  // at unloading: the widgets are left to their parents

std::uintptr_t QtWebViewBackend::create_host_window(std::uintptr_t parent, const Bounds& bounds) {
    QWidget* owner = widget_of_parent(parent);
    if (!owner) return 0;
    auto* host = new QWidget(owner);
    host->setObjectName(QStringLiteral("WebViewHost"));
    host->setGeometry(bounds.left, bounds.top, bounds.width(), bounds.height());
    host->show();
    last_window_ += 1;
    windows_[last_window_] = host;
    return last_window_;
}

QWidget* QtWebViewBackend::host_widget(std::uintptr_t host_window) const {
    auto it = windows_.find(host_window);
    return it == windows_.end() ? nullptr : it->second.data();
}

void QtWebViewBackend::move_host_window(std::uintptr_t host_window, const Bounds& bounds) {
    if (QWidget* w = host_widget(host_window))
        w->setGeometry(bounds.left, bounds.top, bounds.width(), bounds.height());
}

bool QtWebViewBackend::host_window_exists(std::uintptr_t host_window) {
    return host_widget(host_window) != nullptr;
}

void QtWebViewBackend::destroy_host_window(std::uintptr_t host_window) {
    auto it = windows_.find(host_window);
    if (it == windows_.end()) return;
    if (QWidget* w = it->second.data()) {
        w->hide();
        w->deleteLater();
    }
    windows_.erase(it);
}

QWebEngineProfile* QtWebViewBackend::profile_for(const std::u16string& user_data_folder) {
    if (user_data_folder.empty()) return QWebEngineProfile::defaultProfile();
    QPointer<QWebEngineProfile>& p = profiles_[user_data_folder];
    if (p) return p;
    const QString folder = qt_text(user_data_folder);
    if (!QDir().mkpath(folder)) return nullptr;
    // A persistent profile keeps its storage in the folder; the name only tells profiles apart.
    const QString name = QString::fromLatin1(
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    p = new QWebEngineProfile(name, QCoreApplication::instance());
    p->setPersistentStoragePath(folder);
    p->setCachePath(QDir(folder).filePath(QStringLiteral("Cache")));
    return p;
}

bool QtWebViewBackend::create_environment(const std::u16string& user_data_folder, EnvironmentDone done) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    share_opengl_contexts();
    QWebEngineProfile* profile = profile_for(user_data_folder);
    if (!profile) return false;
    auto environment = std::make_shared<QtEnvironment>(*this, profile);
    later([environment, done = std::move(done)] { done(true, environment); });
    return true;
}

void QtWebViewBackend::share_opengl_contexts() {
    // The web engine draws with OpenGL contexts shared with the program's windows; without them its
    // first page brings the process down. A program that sets Qt::AA_ShareOpenGLContexts before its
    // QApplication has the shared context from its start; one that does not (a web view is seldom
    // shown, and the context costs a start-up much time and memory on a software renderer) gets it
    // here, before the web engine starts: made as QGuiApplication makes it for the attribute, with
    // the default format, and kept whether or not the platform could create it.
    if (QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) return;
    if (!QOpenGLContext::globalShareContext()) {
        auto* context = new QOpenGLContext(QCoreApplication::instance());
        context->setFormat(QSurfaceFormat::defaultFormat());
        if (!context->create()) debug_output("[WebView2] No shared OpenGL context on this platform\n");
        qt_gl_set_global_share_context(context);
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void QtWebViewBackend::post_host_created(std::uintptr_t host) {
    using PostFn = void (*)(std::uint32_t, std::intptr_t, std::intptr_t);
    auto post = reinterpret_cast<PostFn>(::dlsym(RTLD_DEFAULT, kPostMessageExport));
    if (!post) {
        debug_output("[WebView2] The program has no message hub: WM_HOST_CREATED not posted\n");
        return;
    }
    post(WM_HOST_CREATED, static_cast<std::intptr_t>(host), 0);
}

void QtWebViewBackend::debug_output(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace vorna::browserhost
