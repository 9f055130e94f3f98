// libbrowserhost.so loaded into a program that made its QApplication without the shared OpenGL
// contexts the web engine needs (this test program links no web engine, which would set them): no
// host is made, and the program goes on instead of coming down with the first page.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include "remote/media/browser_host_library.h"

namespace vorna {
namespace {

TEST(BrowserHostUnprepared, RefusesTheHostInsteadOfFailingLater) {
#ifndef VORNA_HAVE_BROWSERHOST
    GTEST_SKIP() << "libbrowserhost.so is not built here: Qt WebEngine (qt6-webengine-dev) is missing";
#else
    ASSERT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    BrowserHostLibrary library;
    ASSERT_TRUE(library.load());
    QWidget parent;
    parent.resize(200, 100);
    EXPECT_EQ(library.create(reinterpret_cast<std::uintptr_t>(&parent), 0, 0, 200, 100, "",
                             "data:text/html,<title>x</title>"),
              nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());  // no host window left behind
#endif
}

}  // namespace
}  // namespace vorna
