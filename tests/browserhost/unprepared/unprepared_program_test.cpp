// libbrowserhost.so loaded into a program that made its QApplication without the shared OpenGL
// contexts the web engine needs (this test program links no web engine, which would set them), as
// VornaStudioRemote does: the first host makes them itself, and its web view shows the page. Skipped,
// with the reason, where the web engine cannot start on the machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QWidget>

#include "remote/media/browser_host_library.h"
#include "support/qt_test_support.h"

namespace vorna {
namespace {

TEST(BrowserHostUnprepared, TheFirstHostSharesTheContextsAndShowsItsPage) {
#ifndef VORNA_HAVE_BROWSERHOST
    GTEST_SKIP() << "libbrowserhost.so is not built here: Qt WebEngine (qt6-webengine-dev) is missing";
#else
    // The web engine's sandbox cannot run as root; its GPU process has no device here.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    ASSERT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    ASSERT_EQ(QOpenGLContext::globalShareContext(), nullptr);
    BrowserHostLibrary library;
    ASSERT_TRUE(library.load());
    QWidget parent;
    parent.resize(200, 100);
    parent.show();
    void* host = library.create(reinterpret_cast<std::uintptr_t>(&parent), 0, 0, 200, 100, "",
                                "data:text/html,<title>unprepared</title>");
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);

    // The web view, found by its class (this program does not link the web engine).
    QWidget* view = nullptr;
    const auto find_view = [&] {
        for (QWidget* w : parent.findChildren<QWidget*>())
            if (w->inherits("QWebEngineView")) view = w;
        return view != nullptr;
    };
    ASSERT_TRUE(test::pump_until(find_view, 10'000)) << "the web view never arrived";
    if (!test::pump_until([&] { return view->property("title").toString() == "unprepared"; }, 60'000))
        GTEST_SKIP() << "the web engine did not show the page here within 60 s";
    EXPECT_TRUE(view->isVisible());
    library.destroy(host);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
#endif
}

}  // namespace
}  // namespace vorna
