// A message sink that hands each posted message to a handler on the Qt event loop, as the program's
// hub delivers its window messages on the user-interface thread (any thread may post).
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <functional>
#include <utility>

#include "platform/core/messages.h"

namespace vorna::test {

class QueuedSink final : public MessageSink {
public:
    explicit QueuedSink(std::function<void(const AppMessage&)> handler) : handler_(std::move(handler)) {}
    void post(AppMessage message) override {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this, m = std::move(message)] { handler_(m); }, Qt::QueuedConnection);
    }

private:
    std::function<void(const AppMessage&)> handler_;
};

}  // namespace vorna::test
