// The tails list from the studio's replies and the tail commands with their checked names.
#include <gtest/gtest.h>

#include "remote/records/command_codes.h"
#include "spot/elements/spot_tails.h"

namespace vorna {
namespace {

TEST(SpotTails, RepliesFillAndSortTheList) {
    SpotTails t;
    t.on_reply(CMD_TAIL_LIST, std::string_view("C:\\S\\a__b.mp3\xFB"
                                               "C:\\T\\plain.mp3\xFB\xFB",
                                               28));
    ASSERT_EQ(t.rows().size(), 1u);
    EXPECT_EQ(t.folder(), "C:\\T\\");  // a path without "__" adds no row but gives the folder
    t.on_reply(CMD_TAIL_LIST_MORE, "C:\\S\\a__A tail__x.wav");
    t.on_reply(CMD_TAIL_LIST_MORE, "C:\\S\\a__bad;name.mp3");  // refused: it would shift fields
    t.on_reply(CMD_TAIL_LIST_END, "");
    ASSERT_EQ(t.rows().size(), 2u);
    EXPECT_EQ(t.rows()[0].name, "A tail__x");
    EXPECT_EQ(t.rows()[1].name, "b");
    t.on_reply(CMD_TAIL_LIST, "");
    EXPECT_TRUE(t.rows().empty());
}

TEST(SpotTails, CommandsCarryOnlyCheckedNames) {
    const auto rename = SpotTails::rename_payload("C:\\S\\a__b__c.mp3", " new ", 3, 7);
    ASSERT_TRUE(rename);
    EXPECT_EQ(*rename, std::string("\xF8\x1B;C:\\S\\a__b__c.mp3;C:\\S\\a__b__new.mp3;3;7;"));
    for (const char* bad : {"a;b", "a&b", "..", "x/y", "x\\y", "", "   ", "a\xFB"})
        EXPECT_FALSE(SpotTails::rename_payload("C:\\S\\a__b.mp3", bad, 3, 7)) << bad;
    EXPECT_FALSE(SpotTails::rename_payload("C:\\S\\plain.mp3", "new", 3, 7));
    EXPECT_EQ(*SpotTails::delete_payload("C:\\S\\a__b.mp3", 3, 7),
              std::string("\xF8\x1C;C:\\S\\a__b.mp3;3;7;"));
    EXPECT_EQ(SpotTails::list_payload(3, 7), std::string("\xF8\x18;3;7"));
    EXPECT_EQ(SpotTails::new_tail_name("acme.mp3", "New tail", ".wav"), "acme__New tail.wav");
}

}  // namespace
}  // namespace vorna
