// The CSV writer: fields quoted only when they must be, rows ended by CR LF, the byte-order mark, and
// a file that is replaced whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/records/csv_writer.h"
#include "support/test_support.h"

namespace vorna {
namespace {

TEST(CsvWriterTest, QuotesOnlyWhatMustBeQuoted) {
    struct Case {
        const char* text;
        const char* field;
    };
    for (const Case& c : {Case{"plain", "plain"}, Case{"", ""}, Case{"a;b", "\"a;b\""},
                          Case{"say \"hi\"", "\"say \"\"hi\"\"\""}, Case{"two\r\nlines", "\"two\r\nlines\""},
                          Case{" padded", "\" padded\""}, Case{"a,b", "a,b"}, Case{"Zoë", "Zoë"}})
        EXPECT_EQ(csv_field(c.text), c.field) << c.text;
    EXPECT_EQ(csv_field("a,b", ','), "\"a,b\"");
}

TEST(CsvWriterTest, WritesRowsWithTheMarkAndKeepsTheOldFileOnFailure) {
    test::TempFolder folder("csv");
    CsvWriter csv;
    csv.add_row({"Artist", "Title"});
    csv.add_row({"Alpha", "One; Two"});
    const std::string path = folder.path() + "songs.csv";
    ASSERT_TRUE(csv.save(path));
    EXPECT_EQ(test::read_text(path),
              "\xEF\xBB\xBF"
              "Artist;Title\r\nAlpha;\"One; Two\"\r\n");

    CsvWriter plain({',', false});
    plain.add_row({"x"});
    EXPECT_EQ(plain.text(), "x\r\n");
    ErrorInfo error;
    EXPECT_FALSE(plain.save(folder.path() + "missing/dir/x.csv", &error));
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "missing"));
}

}  // namespace
}  // namespace vorna
