// The worker thread table: reaping, reuse, a full table and the wait at program end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/thread_table.h"
#include "support/test_support.h"

using namespace vorna;

namespace {

// A gate that held threads wait on until the test opens it.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<int> waiting{0};
    void wait() {
        ++waiting;
        while (!open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

void wait_until(const std::function<bool()>& condition) {
    for (int i = 0; i < 5000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(condition());
}

class ThreadTableTest : public test::AppFolderFixture {
protected:
    std::string log() { return test::read_text(debug_log_path()); }
    void TearDown() override {
        gate_.open = true;
        table_.wait_for_all(nullptr);
        test::AppFolderFixture::TearDown();
    }
    Gate gate_;
    ThreadTable table_;
};

}  // namespace

TEST_F(ThreadTableTest, AFullTableLogsAndHandsOutEntryZeroWithoutLosingTheOldThread) {
    std::atomic<int> ended{0};
    for (int i = 0; i < ThreadTable::kEntries; ++i) {
        const int slot = table_.take_thread_slot();
        ASSERT_EQ(slot, i);
        table_.store(slot, start_worker(
                               "held",
                               [&](std::int32_t) {
                                   gate_.wait();
                                   ++ended;
                               },
                               slot));
    }
    EXPECT_EQ(log().find("No free thread!"), std::string::npos);
    const int slot = table_.take_thread_slot();
    EXPECT_EQ(slot, 0);
    EXPECT_NE(log().find("No free thread!"), std::string::npos);
    table_.store(slot, start_worker(
                           "extra",
                           [&](std::int32_t) {
                               gate_.wait();
                               ++ended;
                           },
                           99));
    EXPECT_TRUE(thread_is_running(table_.entry(0)));

    gate_.open = true;
    table_.wait_for_all(nullptr);
    EXPECT_EQ(ended.load(), ThreadTable::kEntries + 1);  // the displaced thread of entry 0 was waited for too
    for (int i = 0; i < ThreadTable::kEntries; ++i) EXPECT_FALSE(table_.entry(i)) << i;
}

TEST_F(ThreadTableTest, AFinishedEntryIsReusedAndClosedOnce) {
    for (int i = 0; i < 3; ++i)
        table_.store(table_.take_thread_slot(), start_worker(
                                                    "held", [&](std::int32_t) { gate_.wait(); }, i));
    // Entry 3 runs a thread that ends when its own gate opens; entry 4 stays held.
    Gate quick;
    table_.store(table_.take_thread_slot(), start_worker(
                                                "quick", [&](std::int32_t) { quick.wait(); }, 3));
    table_.store(table_.take_thread_slot(), start_worker(
                                                "held", [&](std::int32_t) { gate_.wait(); }, 4));
    quick.open = true;
    wait_until([&] { return table_.entry(3).finished(); });

    EXPECT_EQ(table_.take_thread_slot(), 3);  // reaped: its handle closed and cleared
    EXPECT_FALSE(table_.entry(3));
    EXPECT_EQ(table_.take_thread_slot(), 3);  // reaping again finds nothing more to close
    EXPECT_FALSE(thread_is_running(table_.entry(3)));
    EXPECT_TRUE(thread_is_running(table_.entry(4)));
}

TEST_F(ThreadTableTest, AThreadThatThrowsIsLoggedAndCountsAsEnded) {
    ThreadHandle h = start_worker(
        "songprocess", [](std::int32_t) { throw std::runtime_error("disk gone"); }, 0);
    wait_until([&] { return h.finished(); });
    EXPECT_FALSE(thread_is_running(h));
    EXPECT_FALSE(h);
    EXPECT_NE(log().find("Error on songprocess "), std::string::npos);
    EXPECT_NE(log().find("disk gone"), std::string::npos);
}

TEST_F(ThreadTableTest, TheEndWaitsAtMostTenSecondsPerThread) {
    ManualClock clock;
    ScopedClock use(clock);
    ThreadHandle h = start_worker(
        "stuck", [&](std::int32_t) { gate_.wait(); }, 0);
    wait_until([&] { return gate_.waiting.load() == 1 && h.thread_id() != 0; });
    int turns = 0;
    wait_thread_end(h, [&] {
        ++turns;
        clock.advance_ms(1000);  // one second of the monotonic clock per turn
    });
    EXPECT_EQ(turns, 10);
    EXPECT_NE(log().find("Timeout Thread " + std::to_string(h.thread_id())), std::string::npos);
    EXPECT_TRUE(h);  // left running, still tracked

    gate_.open = true;
    wait_thread_end(h, nullptr);  // ends normally now
    EXPECT_FALSE(h);
}

TEST_F(ThreadTableTest, AThreadStartedWhileTheEndWaitsIsWaitedForToo) {
    // Entry 1 is held; the first events the end processes while it waits start a thread in entry 0,
    // which the wait has passed, and let entry 1 end. The late thread ends only once entry 1 is closed.
    table_.store(1, start_worker(
                        "held", [&](std::int32_t) { gate_.wait(); }, 1));
    Gate late;
    std::atomic<bool> late_ended{false};
    bool started = false;
    table_.wait_for_all([&] {
        if (!started) {
            started = true;
            const int slot = table_.take_thread_slot();
            EXPECT_EQ(slot, 0);
            table_.store(slot, start_worker(
                                   "late",
                                   [&](std::int32_t) {
                                       late.wait();
                                       late_ended = true;
                                   },
                                   0));
            gate_.open = true;
        } else if (!table_.entry(1)) {
            late.open = true;
        }
    });
    EXPECT_TRUE(started);
    EXPECT_TRUE(late_ended.load());
    EXPECT_FALSE(table_.entry(0));
    // A thread the wait missed still ends before its gate goes.
    late.open = true;
    wait_until([&] { return late_ended.load(); });
}
