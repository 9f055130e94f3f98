// The program's tables in zeroed memory: a table made or cleared zero costs no memory until written,
// entries keep their addresses when a fixed table is cleared, and a record table resizes as a vector.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "remote/records/fixed_table.h"
#include "remote/records/record_table.h"
#include "support/resident_pages.h"

namespace vorna {
namespace {

struct Record {
    char text[1000];
    std::int32_t number;
};

using test::resident_pages;

bool all_zero(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i)
        if (p[i] != 0) return false;
    return true;
}

TEST(ZeroedTables, AFixedTableIsZeroWithoutMemoryAndClearsInPlace) {
    FixedTable<Record, 20000> table;  // about 20 MB
    const std::size_t bytes = sizeof(Record) * table.size();
    EXPECT_LE(resident_pages(table.data(), bytes), 2u) << "a zero table is not written";
    EXPECT_TRUE(all_zero(table.data(), bytes));

    Record* first = &table[0];
    std::strcpy(table[7].text, "seven");
    table[19999].number = 5;
    table.clear();
    EXPECT_EQ(&table[0], first) << "entries keep their addresses";
    EXPECT_LE(resident_pages(table.data(), bytes), 2u) << "written pages went back";
    EXPECT_TRUE(all_zero(table.data(), bytes));

    // Filled with zero records, the table stays on untouched pages; with another record, every entry
    // is a copy of it.
    table[300].number = 300;
    table.fill({});
    EXPECT_LE(resident_pages(table.data(), bytes), 2u) << "a zero fill writes no page";
    EXPECT_TRUE(all_zero(table.data(), bytes));
    Record one{};
    one.number = 1;
    table.fill(one);
    EXPECT_EQ(table[0].number, 1);
    EXPECT_EQ(table[19999].number, 1);

    FixedTable<std::string, 3> texts;  // not plain records: cleared by value
    texts[1] = "one";
    texts.clear();
    EXPECT_EQ(texts[1], "");
}

TEST(ZeroedTables, ARecordTableResizesAndAssignsAsAVectorWould) {
    RecordTable<Record> table(20481);
    EXPECT_EQ(table.size(), 20481u);
    EXPECT_LE(resident_pages(table.data(), sizeof(Record) * table.size()), 2u);
    table[3].number = 3;
    table[20480].number = 20480;

    RecordTable<Record> copy = table;
    EXPECT_TRUE(copy == table);
    table.resize(5);
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[3].number, 3);
    table.resize(10);
    EXPECT_EQ(table[3].number, 3);
    EXPECT_TRUE(all_zero(&table[5], sizeof(Record) * 5)) << "records added by a resize are zero";
    EXPECT_FALSE(copy == table);

    Record* block = copy.data();
    copy.assign_zero(copy.size());
    EXPECT_EQ(copy.data(), block) << "the same size keeps the block";
    EXPECT_TRUE(all_zero(copy.data(), sizeof(Record) * copy.size()));

    Record filled{};
    filled.number = 9;
    copy.assign(3, filled);
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy[2].number, 9);

    table.swap(copy);
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(copy.size(), 10u);
    RecordTable<Record> moved = std::move(copy);
    EXPECT_EQ(moved.size(), 10u);
    EXPECT_TRUE(copy.empty());

    // A table a file is read into takes its pages at once, zero.
    RecordTable<Record> read_into = RecordTable<Record>::for_overwrite(5000);
    ASSERT_EQ(read_into.size(), 5000u);
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    EXPECT_GE(resident_pages(read_into.data(), sizeof(Record) * 5000), sizeof(Record) * 5000 / page);
    EXPECT_TRUE(all_zero(read_into.data(), sizeof(Record) * 5000));
}

}  // namespace
}  // namespace vorna
