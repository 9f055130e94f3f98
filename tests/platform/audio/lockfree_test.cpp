// The kit's fixed tables cost memory as they are used: a queue or a table of records sized for the
// worst case is zero pages until values pass through it, and it hands out and passes values in the
// same order as a table written whole at the start would.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/audio/lockfree.h"
#include "support/resident_pages.h"

namespace vorna::audio::lockfree {
namespace {

using test::resident_pages;

// Finds the "VmRSS:" line in the process status and reads the number after the six-character
// label, which Linux gives in kB. If the file can't be opened the loop is skipped and the result
// is 0.
long resident_kb() {
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = 0;
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
    if (status) std::fclose(status);
    return kb;
}

// A record takes 4 + 4 + 120 = 128 bytes. The serial starts at 1, so a record that was really
// constructed can be told from bytes that are merely zero.
struct Record {
    std::uint32_t serial = 1;
    std::uint32_t index = 0;
    char text[120] = {};
};

TEST(ZeroPageTables, AQueuePassesValuesInOrderRoundAfterRoundAndFailsWhenFullOrEmpty) {
    MpmcQueue<std::uint32_t> queue(8);
    std::uint32_t v = 0;
    EXPECT_FALSE(queue.try_pop(v)) << "a new queue is empty";
    std::uint32_t next_in = 0, next_out = 0;
    // Each round pushes eight and pops eight, so 40 values go through 8 cells and next_in and
    // next_out meet again at the round's end.
    for (int round = 0; round < 5; ++round) {  // past the end of the cells several times
        for (int i = 0; i < 8; ++i) ASSERT_TRUE(queue.try_push(next_in++));
        EXPECT_FALSE(queue.try_push(99)) << "full after 8";
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(queue.try_pop(v));
            EXPECT_EQ(v, next_out++);
        }
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(queue.try_pop(v));
            EXPECT_EQ(v, next_out++);
        }
        EXPECT_FALSE(queue.try_pop(v)) << "empty again in round " << round;
    }
}

TEST(ZeroPageTables, ManyProducersAndConsumersPassEveryValueOnce) {
    MpmcQueue<std::uint32_t> queue(1 << 10);
    constexpr std::uint32_t kPerProducer = 20000;
    std::vector<std::atomic<int>> seen(4 * kPerProducer);
    std::atomic<std::uint32_t> taken{0};
    std::vector<std::thread> threads;
    for (std::uint32_t p = 0; p < 4; ++p)
        threads.emplace_back([&, p] {
            // Every value is its own index into seen: producer 2 sends 40000 to 59999. With room
            // for 1024 values a push can find the queue full, so the producer yields and tries
            // again.
            for (std::uint32_t i = 0; i < kPerProducer; ++i)
                while (!queue.try_push(p * kPerProducer + i)) std::this_thread::yield();
        });
    for (int c = 0; c < 3; ++c)
        threads.emplace_back([&] {
            std::uint32_t v = 0;
            // An empty queue does not mean the producers are done, so consumers stop on the shared
            // count of 80000. A lost value would show as a test that never ends.
            while (taken.load() < 4 * kPerProducer)
                if (queue.try_pop(v)) {
                    seen[v].fetch_add(1);
                    taken.fetch_add(1);
                }
        });
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 1) << i;
}

TEST(ZeroPageTables, BigTablesCostThePagesTheirUseWrote) {
    FreshArray<Record> records(65535);  // 8 MB of records
    std::uint32_t i = 0;
    ASSERT_TRUE(records.claim(i));
    ASSERT_TRUE(records.claim(i));
    EXPECT_LE(resident_pages(&records[0], 65535 * sizeof(Record)), 1u) << "two records made, one page";

    // Taken before the queue exists, so the cost of its constructor counts as well.
    const long before = resident_kb();
    {
        MpmcQueue<std::uint32_t> queue(1 << 18);  // 4 MB of cells
        for (std::uint32_t n = 0; n < 1000; ++n) ASSERT_TRUE(queue.try_push(n));
        std::uint32_t v = 0;
        for (std::uint32_t n = 0; n < 1000; ++n) ASSERT_TRUE(queue.try_pop(v));
        // Must run while the queue is still in scope. A cell is 4 MB / 2^18 = 16 bytes, so 1000
        // values touch about 16 KB, while a table written whole would add 4096 KB and break the
        // limit.
        EXPECT_LT(resident_kb() - before, 512) << "a thousand values pass through 16 KB of cells";
    }
}

TEST(ZeroPageTables, FreshRecordsAreMadeInIndexOrderUntilAllAreUsed) {
    FreshArray<Record> records(3);
    EXPECT_EQ(records.made(), 0u);
    // Starts at a value that is no valid index, so the first claim must really write 0.
    std::uint32_t i = 9;
    for (std::uint32_t want = 0; want < 3; ++want) {
        ASSERT_TRUE(records.claim(i));
        EXPECT_EQ(i, want);
        EXPECT_EQ(records[i].serial, 1u) << "made as a new record";
        EXPECT_EQ(records.made(), want + 1);
    }
    EXPECT_FALSE(records.claim(i)) << "all three used";
    EXPECT_EQ(records.made(), 3u);
}

}  // namespace
}  // namespace vorna::audio::lockfree
