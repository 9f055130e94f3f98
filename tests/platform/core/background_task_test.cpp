// A piece of work on its own thread: its result, a second start, a thrown error, cancel and the
// cancel on destruction.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/core/background_task.h"

namespace vorna {
namespace {

struct Outcome {
    std::string text;
    bool cancelled = false;
};

enum class Mode { count, fail, wait_for_cancel };

// Counts to 100, throws, or reports 50 and waits until it is cancelled.
class TestTask : public BackgroundTask<Outcome> {
public:
    bool start(Mode mode, std::atomic<bool>* begun = nullptr) {
        return launch(
            [mode, begun](std::atomic<int>& percent, const std::atomic<bool>& cancel) {
                if (mode == Mode::fail) throw std::runtime_error("disk gone");
                Outcome o;
                if (mode == Mode::wait_for_cancel) {
                    percent.store(50);
                    begun->store(true);
                    while (!cancel.load()) std::this_thread::yield();
                    o.cancelled = true;
                    return o;
                }
                for (int p = 0; p <= 100; ++p) percent.store(p);
                o.text = "done";
                return o;
            },
            [](const std::exception& e) {
                return Outcome{std::string("failed: ") + e.what(), false};
            });
    }
};

TEST(BackgroundTask, GivesTheWorksResultOnceAndTurnsAThrownErrorIntoAResult) {
    TestTask ok;
    ASSERT_TRUE(ok.start(Mode::count));
    EXPECT_FALSE(ok.start(Mode::count)) << "a task runs once";
    EXPECT_EQ(ok.result().text, "done");
    EXPECT_TRUE(ok.finished());
    EXPECT_EQ(ok.percent_done(), 100);

    TestTask bad;
    ASSERT_TRUE(bad.start(Mode::fail));
    EXPECT_EQ(bad.result().text, "failed: disk gone");
    EXPECT_TRUE(bad.finished());
}

TEST(BackgroundTask, CancelStopsTheWorkAndDestroyingARunningTaskCancelsIt) {
    std::atomic<bool> begun{false};
    TestTask task;
    ASSERT_TRUE(task.start(Mode::wait_for_cancel, &begun));
    while (!begun.load()) std::this_thread::yield();
    EXPECT_EQ(task.percent_done(), 50);
    EXPECT_FALSE(task.finished());
    task.cancel();
    EXPECT_TRUE(task.result().cancelled);

    // Without cancel the work would never end: the destructor has to cancel before it waits.
    std::atomic<bool> second{false};
    {
        TestTask running;
        ASSERT_TRUE(running.start(Mode::wait_for_cancel, &second));
        while (!second.load()) std::this_thread::yield();
    }
}

}  // namespace
}  // namespace vorna
