// The message hub: order across threads, texts, sent messages, dropped messages and failing handlers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/hub/message_hub.h"
#include "platform/hub/recording_sink.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

using namespace vorna;

namespace {

// One delivered message as the handler saw it. The thread check is made inside the handler,
// because afterwards nothing tells which thread ran it.
struct Got {
    std::uint32_t number;
    std::intptr_t wparam, lparam;
    std::string text;
    bool on_ui_thread;
};

using test::pump_until;
constexpr int kPumpMs = 10000;  // events are processed until the predicate holds or 10 s pass

// A text that holds every byte value, zero bytes and code-page bytes included.
std::string payload(int thread, int seq) {
    std::string s = "t" + std::to_string(thread) + ":" + std::to_string(seq) + ":";
    // Steps of 17 end exactly on 255 (15 × 17), so both the lowest and the highest byte are among
    // those added. The zero byte comes first, so a text cut at a C string's end would lose all the
    // others and compare unequal.
    for (int b = 0; b < 256; b += 17) s.push_back(static_cast<char>(b));
    return s;
}

class HubTest : public test::AppFolderFixture {
protected:
    std::string log() const { return test::read_text(debug_log_path()); }
};

}  // namespace

TEST_F(HubTest, PostsFromManyThreadsArriveInOrderWithTextsIntactOnTheUiThread) {
    MessageHub hub;
    hub.install();
    std::vector<Got> got;
    const QThread* ui = QThread::currentThread();
    hub.set_handler([&](std::uint32_t n, std::intptr_t w, std::intptr_t l, const std::string& text) {
        // No lock guards the vector: the workers only post, and deliveries are expected on the
        // thread that pumps events, which the last field records.
        got.push_back({n, w, l, text, QThread::currentThread() == ui});
    });

    constexpr int threads = 4, per_thread = 3000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            // The wparam carries the sender and the lparam its sequence number, from which the
            // checks below rebuild the expected text. Numbers 0, 3, 6 and so on go without a text,
            // so both kinds of message alternate within each sender's sequence.
            for (int i = 0; i < per_thread; ++i) {
                if (i % 3 == 0)
                    post_message(WM_APP + 119, t, i);
                else
                    post_message(WM_APP + 104, t, i, payload(t, i));
            }
        });
    // Joining before any event is processed works only because a post does not wait for its
    // handler: the thread that delivers is the one blocked here. All 12000 messages may be queued
    // by then.
    for (auto& w : workers) w.join();
    ASSERT_TRUE(pump_until([&] { return got.size() == threads * per_thread; }, kPumpMs));

    // next[t] is the sequence number expected from sender t. Senders may interleave freely, but if
    // message 1 of a sender came before its message 0, the lparam 1 would meet an expected 0 and
    // fail.
    std::vector<int> next(threads, 0);
    for (const Got& g : got) {
        ASSERT_TRUE(g.on_ui_thread);
        const int t = static_cast<int>(g.wparam);
        ASSERT_EQ(g.lparam, next[t]) << "thread " << t;  // each sender's messages keep their order
        if (next[t] % 3 == 0) {
            EXPECT_EQ(g.number, WM_APP + 119);
            EXPECT_TRUE(g.text.empty());
        } else {
            EXPECT_EQ(g.number, WM_APP + 104);
            EXPECT_EQ(g.text, payload(t, next[t]));
        }
        ++next[t];
    }
    EXPECT_EQ(hub.pending(), 0u);
}

TEST_F(HubTest, NestedWaitKeepsDeliveringInOrderAndSendOnTheUiThreadRunsAtOnce) {
    MessageHub hub;
    hub.install();
    std::vector<std::intptr_t> started;
    hub.set_handler([&](std::uint32_t n, std::intptr_t w, std::intptr_t, const std::string&) {
        if (n != WM_APP + 1) return;
        // Recorded before the wait below, so that messages delivered from the nested loop stand
        // after 0 in the list.
        started.push_back(w);
        if (w == 0) {  // a handler that waits while the window keeps answering
            QEventLoop loop;
            // Without this timer exec() would not return, and the handler of message 0 would never
            // finish.
            QTimer::singleShot(30, &loop, &QEventLoop::quit);
            loop.exec();
        }
    });
    for (int i = 0; i < 4; ++i) post_message(WM_APP + 1, i);
    // The sender is the user-interface thread: immediate delivery, ahead of the queue, no deadlock.
    EXPECT_TRUE(send_message(WM_APP + 1, 99));
    // Checked before any event is processed: 99 stands alone although four posts were made ahead
    // of it.
    EXPECT_EQ(started, (std::vector<std::intptr_t>{99}));
    ASSERT_TRUE(pump_until([&] { return started.size() == 5; }, kPumpMs));
    EXPECT_EQ(started, (std::vector<std::intptr_t>{99, 0, 1, 2, 3}));
}

TEST_F(HubTest, SendFromAWorkerWaitsForTheHandlerAndKeepsOrderWithItsPosts) {
    MessageHub hub;
    hub.install();
    std::vector<std::intptr_t> seen;
    std::string answer;  // what the handler leaves for the sender, as the choosers' common dialog does
    hub.set_handler([&](std::uint32_t n, std::intptr_t w, std::intptr_t, const std::string& text) {
        seen.push_back(w);
        if (n == WM_APP + 99) answer = "handled " + text;
    });
    // Set last in the worker, after the two plain variables below are written. Those are read only
    // after the join.
    std::atomic<bool> returned{false};
    bool result = false;
    std::string answer_seen_by_sender;
    std::thread worker([&] {
        post_message(WM_APP + 114, 1);
        result = send_message(WM_APP + 99, 2, 0, "C:\\Music\\a.mp3");
        answer_seen_by_sender = answer;  // the handler has returned: safe to read
        returned = true;
    });
    // Events have to be processed before the join: the worker sits in send_message() until its
    // handler has run on this thread, so joining first would block both.
    ASSERT_TRUE(pump_until([&] { return returned.load(); }, kPumpMs));
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(answer_seen_by_sender, "handled C:\\Music\\a.mp3");
    EXPECT_EQ(seen, (std::vector<std::intptr_t>{1, 2}));
}

TEST_F(HubTest, MessagesWithoutAReceiverAreLoggedAndDropped) {
    // Held by pointer, so that the test can destroy the hub halfway through, while a sender is
    // waiting on it.
    auto hub = std::make_unique<MessageHub>();
    hub->install();
    int handled = 0;

    post_message(WM_APP + 47);  // no handler yet: dropped when its turn comes
    ASSERT_TRUE(pump_until([&] { return hub->pending() == 0; }, kPumpMs));

    // A plain QObject stands in for the receiver. The handler is tied to its lifetime, so
    // destroying it takes the handler out of use without a call to clear_handler().
    auto window = std::make_unique<QObject>();
    hub->set_handler(window.get(),
                     [&](std::uint32_t, std::intptr_t, std::intptr_t, const std::string&) { ++handled; });
    post_message(WM_APP + 55, 3, 10);
    ASSERT_TRUE(pump_until([&] { return handled == 1; }, kPumpMs));
    window.reset();  // the main window is gone
    post_message(WM_APP + 56, 3, 10, "text");
    ASSERT_TRUE(pump_until([&] { return hub->pending() == 0; }, kPumpMs));

    // A worker that sends while the hub goes away is released, not left waiting.
    hub->clear_handler();
    // Starts at -1, so a send that stored no result cannot pass for the 0 expected below.
    std::atomic<int> send_result{-1};
    std::thread sender([&] { send_message(WM_APP + 99, 1) ? send_result = 1 : send_result = 0; });
    // Waits up to about 2 s with plain sleeps. Pumping events here would drop the message and
    // release the sender before the hub is destroyed.
    for (int i = 0; i < 2000 && hub->pending() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(hub->pending(), 1u);  // queued, not delivered: no events were processed meanwhile
    hub.reset();
    sender.join();
    EXPECT_EQ(send_result.load(), 0);

    post_message(WM_APP + 90);  // after the hub: nobody installed
    EXPECT_EQ(handled, 1);
    const std::string text = log();
    // Each number stands for another way to lack a receiver: no handler set yet (47), the
    // handler's object destroyed (56), the hub destroyed with the message still queued (99), no
    // hub installed (90). The line end in the search keeps 47 from matching a longer number.
    for (const char* n : {"47", "56", "99", "90"})
        EXPECT_NE(text.find(std::string("\tMessage dropped, no receiver: WM_APP+") + n + "\r\n"),
                  std::string::npos)
            << n << "\n"
            << text;
    EXPECT_EQ(text.find("WM_APP+55"), std::string::npos);
}

TEST_F(HubTest, AFailingHandlerIsLoggedAndDeliveryGoesOn) {
    MessageHub hub;
    hub.install();
    std::vector<std::uint32_t> seen;
    hub.set_handler([&](std::uint32_t n, std::intptr_t, std::intptr_t, const std::string&) {
        // Recorded before the throw, so the failing message counts towards the two the test waits
        // for.
        seen.push_back(n);
        if (n == WM_APP + 13) throw std::runtime_error("cover file missing");
    });
    post_message(WM_APP + 13, 7, -3, "C:\\covers\\x.jpg");
    post_message(WM_APP + 105);
    ASSERT_TRUE(pump_until([&] { return seen.size() == 2; }, kPumpMs));
    EXPECT_EQ(seen[1], WM_APP + 105);
    // The line ends with the message number, wparam and lparam: WM_APP is 32768, so WM_APP + 13 is
    // logged as 32781, followed by 7 and -3.
    EXPECT_NE(
        log().find(
            "\tError on  Win_1_MessageProc:  - Err.Number = 5 - cover file missing -  - 32781 - 7 - -3\r\n"),
        std::string::npos)
        << log();
}

TEST(TextPair, TwoTextsTravelInOne) {
    // The second text has a line break of its own, which must not be taken for the border between
    // the two.
    const std::string both = text_pair("Title", "Line 1\r\nLine 2");
    EXPECT_EQ(split_text_pair(both), (std::pair<std::string, std::string>{"Title", "Line 1\r\nLine 2"}));
    EXPECT_EQ(split_text_pair(text_pair("", "")), (std::pair<std::string, std::string>{"", ""}));
    EXPECT_EQ(split_text_pair("only"), (std::pair<std::string, std::string>{"only", ""}));
}

TEST(RecordingSinkTest, RecordsPostsAndSendsAndWaitsForANumber) {
    RecordingSink sink;
    sink.install();
    // Fails the test if the responder is called for a post.
    sink.set_responder([](const RecordedMessage& m) { EXPECT_TRUE(m.sent); });
    std::thread worker([] {
        post_message(WM_APP + 131, 0, 4);
        send_message(WM_APP + 114, 50, 100);
        post_message(WM_APP + 131, 0, 5, "x");
    });
    // Each wait hands out the next match not yet returned, passing over the other number in
    // between: first lparam 4, then 5, then nothing.
    const auto first = sink.wait_for(WM_APP + 131);
    const auto second = sink.wait_for(WM_APP + 131);
    worker.join();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->lparam, 4);
    EXPECT_EQ(second->lparam, 5);
    EXPECT_EQ(second->text, "x");
    EXPECT_FALSE(sink.wait_for(WM_APP + 131, std::chrono::milliseconds(20)));
    // take() still returns the messages that the waits have already handed out. The order is post,
    // send, post, so index 1 is the sent one.
    const auto all = sink.take();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[1].sent);
    EXPECT_FALSE(all[0].sent);
}
