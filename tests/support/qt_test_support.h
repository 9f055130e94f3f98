// Helpers for tests that run a Qt event loop: process events until a condition holds, or a few rounds.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace vorna::test {

// Processes events until pred() holds or ms milliseconds pass; the last answer of pred(). Between
// looks it sleeps until an event comes (at most a millisecond), so that a waiting test leaves the
// processor to the threads it waits for. The bound only ends a wait that fails: tests run side by side,
// and a busy machine may take seconds where an idle one takes milliseconds.
template <class P>
bool pump_until(P pred, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    QTimer wake;
    wake.start(1);
    while (!pred() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return pred();
}

// Five rounds of the events that are waiting.
inline void pump() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace vorna::test
