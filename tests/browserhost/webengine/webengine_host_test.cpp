// libbrowserhost.so loaded by name and run on the real web engine, offscreen: a local page shows in a
// child window of a widget, the program's hub gets WM_HOST_CREATED, resizing and destroying act on the
// window. Skipped, with the reason, where the web engine cannot start on the machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "platform/hub/recording_sink.h"
#include "remote/media/browser_host_library.h"
#include "support/test_support.h"

#ifdef VORNA_HAVE_BROWSERHOST
#include <QWebEngineView>
#endif

namespace vorna {
namespace {

#ifdef VORNA_HAVE_BROWSERHOST

// The web engine's sandbox cannot run as root; its GPU process has no device here.
void prepare_web_engine() {
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}

std::string write_page(const std::string& path, const std::string& title, const char* colour) {
    test::write_text(path, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                               "</title></head><body style=\"margin:0;background:" + colour +
                               ";color:white;font:32px sans-serif\">" + title + "</body></html>");
    return "file://" + path;
}

TEST(BrowserHostWebEngine, LoadsALocalPageInAChildWindowOffscreen) {
    prepare_web_engine();
    RecordingSink sink;
    sink.install();
    test::TempFolder dir;
    const std::string first = write_page(dir.file("first.html"), "First page", "#803020");
    const std::string second = write_page(dir.file("second.html"), "Vorna browser host", "#204080");

    BrowserHostLibrary library;
    ASSERT_TRUE(library.load()) << "libbrowserhost.so was built but does not load";

    QWidget parent;
    parent.resize(640, 480);
    parent.show();
    // The parent as its native window id; the page asked for right after the creation is the one
    // shown once the web view has arrived.
    void* host = library.create(static_cast<std::uintptr_t>(parent.winId()), 0, 0, 640, 480,
                                dir.file("profile"), first);
    ASSERT_NE(host, nullptr);
    library.navigate(host, second);
    const auto notice = sink.wait_for(0x8000 + 100, std::chrono::milliseconds(0));
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->wparam, reinterpret_cast<std::intptr_t>(host));
    EXPECT_EQ(notice->lparam, 0);

    QWidget* window = parent.findChild<QWidget*>(QStringLiteral("WebViewHost"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->findChild<QWebEngineView*>(), nullptr);  // not before the event loop has run
    QWebEngineView* view = nullptr;
    (void)QTest::qWaitFor([&] { return (view = window->findChild<QWebEngineView*>()) != nullptr; }, 10'000);
    ASSERT_NE(view, nullptr) << "the web view never arrived";
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    bool ended = false;
    QObject::connect(view->page(), &QWebEnginePage::renderProcessTerminated, [&] { ended = true; });
    (void)QTest::qWaitFor([&] { return !loaded.isEmpty() || ended; }, 60'000);
    if (loaded.isEmpty())
        GTEST_SKIP() << "the web engine did not start here ("
                     << (ended ? "its render process ended" : "no page within 60 s") << ")";
    EXPECT_TRUE(loaded.last().at(0).toBool());
    EXPECT_EQ(view->title().toStdString(), "Vorna browser host");
    EXPECT_EQ(view->geometry(), QRect(0, 0, 640, 480));
    EXPECT_TRUE(view->isVisible());
    parent.grab().save(QString::fromStdString(test::output_dir() + "browser_host.png"));

    library.resize(host, 20, 10, 300, 200);
    EXPECT_EQ(window->geometry(), QRect(20, 10, 300, 200));
    EXPECT_EQ(view->geometry(), QRect(0, 0, 300, 200));

    // A second host given by its QWidget* and destroyed before its web view arrived.
    void* other = library.create(reinterpret_cast<std::uintptr_t>(&parent), 0, 0, 50, 50, "", "");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, host);
    library.destroy(other);

    QPointer<QWidget> gone = window;
    library.destroy(host);
    library.destroy(host);  // a second time: nothing
    library.resize(host, 0, 0, 10, 10);
    (void)QTest::qWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return gone.isNull() && !parent.findChild<QWebEngineView*>();
        },
        5'000);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(parent.findChild<QWebEngineView*>(), nullptr);
    // Bad parents give no host.
    EXPECT_EQ(library.create(0, 0, 0, 10, 10, "", ""), nullptr);
    EXPECT_EQ(library.create(0x12345678, 0, 0, 10, 10, "", ""), nullptr);
}

#else

TEST(BrowserHostWebEngine, LoadsALocalPageInAChildWindowOffscreen) {
    GTEST_SKIP() << "libbrowserhost.so is not built here: Qt WebEngine (qt6-webengine-dev) is missing";
}

#endif

}  // namespace
}  // namespace vorna
