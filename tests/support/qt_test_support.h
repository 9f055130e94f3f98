// Helpers for tests that run a Qt event loop: process events until a condition holds, or a few rounds.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace vorna::test {

// Processes events until pred() holds or ms milliseconds pass; the last answer of pred().
template <class P>
bool pump_until(P pred, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}

// Five rounds of the events that are waiting.
inline void pump() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace vorna::test
