// The customers page's model: the row record and its period, the filter and the search over the
// records, the cleaned name, the rename frame, and the removal that takes only the customer's own
// items out of the breaks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "spot/customers/customer_list.h"

namespace vorna {
namespace {

playout_element spot(std::int32_t first, std::int32_t last, std::int32_t id, std::string_view title) {
    playout_element e{};
    e.kind = 6;
    e.validity_rule.first_day = first;
    e.validity_rule.last_day = last;
    e.object_id = id;
    write_field(e.title, title);
    return e;
}

class CustomerListTest : public ::testing::Test {
protected:
    void SetUp() override {
        breaks.customer_table.resize(4);
        breaks.sequence_table.resize(3);
        name(1, "Bakery");
        write_field(breaks.customer_table[1].genre, "Food");
        write_field(breaks.customer_table[1].notes, "pays late");
        breaks.customer_table[1].customer_mask = 0b101;
        breaks.customer_table[1].slots[1] = spot(46000, 46100, 11, "Bread");
        breaks.customer_table[1].slots[2] = spot(45900, 0, 12, "Cake");
        name(2, "Garage");
        breaks.customer_table[2].slots[1] = spot(46000, 46010, 21, "Bread");  // same title, other customer
        breaks.sequence_table[1].time_of_day = 3600;
    }
    void name(int c, std::string_view n) { write_field(breaks.customer_table[c].name, n); }
    void place(int brk, int slot, int customer, int from_slot) {
        playout_element e = breaks.customer_table[customer].slots[from_slot];
        e.customer_index = customer;
        breaks.sequence_table[brk].slots[slot] = e;
    }
    BreakTables breaks;
    SpotCalendarCheck check = [](const validity_rule& r, std::int32_t day) {
        return r.last_day > 0 && day > r.last_day ? 3 : 1;
    };
};

TEST_F(CustomerListTest, RowRecordHoldsThePeriodKeysMaskAndNotes) {
    const CustomerPeriod p = customer_period(breaks.customer_table[1]);
    EXPECT_EQ(p.first_day, 45900);
    EXPECT_EQ(p.last_day, kOpenLastDay);
    EXPECT_EQ(mask_digits_text(0b101), "0-2---");
    const std::string r = customer_row_record(breaks.customer_table[1]);
    EXPECT_EQ(r, "Bakery;Food;" + vb_format_date(45900, "General Date") + ";" +
                     vb_format_date(45900, "yyyy.mm.dd") + ";;2099.12.31;0-2---;pays late;");
    // A customer without spots: both days empty, the keys from the floor and the ceiling.
    EXPECT_EQ(customer_row_record(breaks.customer_table[3]), ";;;1990.01.01;;2099.12.31;------;;");
}

TEST_F(CustomerListTest, FilterAndSearchChooseTheRows) {
    place(1, 1, 2, 1);  // the garage's spot ends on day 46010
    struct Case {
        std::string search;
        CustomerFilter filter;
        std::int32_t day;
        std::vector<std::int32_t> shown;
    };
    const std::vector<Case> cases = {
        {"", CustomerFilter::all, 46005, {1, 2}},
        {"", CustomerFilter::on_air, 46005, {2}},
        {"", CustomerFilter::on_air, 46020, {}},  // its only item has expired
        {"", CustomerFilter::off_air, 46020, {1, 2}},
        {"BAK", CustomerFilter::all, 46005, {1}},        // a part of the name, any case
        {"food", CustomerFilter::all, 46005, {1}},       // the genre
        {"1990.01.01", CustomerFilter::all, 46005, {}},  // both have spots with a first day
        {"0-2", CustomerFilter::all, 46005, {1}},        // the mask digits
        {"late", CustomerFilter::all, 46005, {1}},       // the notes
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> got;
        for (const CustomerRow& row : customer_list_rows(breaks, c.search, c.filter, c.day, check))
            got.push_back(row.customer);
        EXPECT_EQ(got, c.shown) << c.search << " filter " << static_cast<int>(c.filter) << " day " << c.day;
    }
    // An item without a customer index belongs to the customer whose spot's id it carries; the states
    // of all customers at once agree with each customer's own.
    breaks.sequence_table[2].slots[1] = breaks.customer_table[1].slots[1];
    const std::vector<int> states = customer_states(breaks, 46005, check);
    for (std::int32_t c = 1; c <= 3; ++c)
        EXPECT_EQ(states[static_cast<std::size_t>(c)], customer_state(breaks, c, 46005, check)) << c;
    EXPECT_EQ(states[1], 1);
}

TEST_F(CustomerListTest, NamesAreCleanedFoundAndSent) {
    EXPECT_EQ(clean_customer_name(std::string_view("  A/B<*>\0junk", 13)), "AB");
    EXPECT_EQ(clean_customer_name(" :;| "), "");
    EXPECT_EQ(find_customer_by_name(breaks, "bAKERY "), 1);
    EXPECT_EQ(find_customer_by_name(breaks, "Butcher"), 0);
    EXPECT_EQ(customer_name_payload("Old", "New"),
              std::string("\xF8\xFFOld;New"));  // the frame adds the zero byte
}

TEST_F(CustomerListTest, NewCustomerGetsItsOwnElement) {
    customer_record& c = breaks.customer_table[3];
    write_field(c.address, "Main Street");
    playout_element tpl{};
    tpl.element_properties.volume = 1.0f;
    fill_new_customer(c, tpl, "Dairy", 46001.5, 46001, 4, 77);
    EXPECT_EQ(read_field(c.name), "Dairy");
    EXPECT_EQ(read_field(c.address), "Main Street");
    EXPECT_EQ(c.customer_mask, 1 << 4);
    EXPECT_DOUBLE_EQ(c.creation_date, 46001.5);
    const playout_element& e = c.slots[0];
    EXPECT_EQ(e.kind, 6);
    EXPECT_EQ(e.validity_rule.first_day, 46001);
    EXPECT_EQ(e.validity_rule.hour_mask, 0x7FFFFFFF);
    EXPECT_EQ(read_field(e.file_name), "Dairy");
    EXPECT_EQ(read_field(e.title), "Dairy");
    EXPECT_EQ(e.element_properties.flags, 0x2000u);
    EXPECT_EQ(e.element_properties.timer_mode, 1);
    EXPECT_FLOAT_EQ(e.element_properties.volume, 1.0f);
    EXPECT_EQ(e.object_id, 77);
    EXPECT_EQ(find_customer_by_name(breaks, "dairy"), 3);
}

TEST_F(CustomerListTest, RemovalTakesOnlyTheCustomersItemsAndMovesTheRestUp) {
    place(1, 1, 1, 1);
    place(1, 2, 2, 1);  // the garage's "Bread": same title, must stay
    place(1, 3, 1, 2);
    breaks.sequence_table[1].slots[3].customer_index = 0;  // not linked, known by its object id
    place(1, 4, 2, 1);
    place(2, 1, 1, 1);  // break 2 is free (time 0): not looked at
    playout_element empty{};
    write_field(empty.title, "empty");
    std::vector<int> removed_slots;
    const int n =
        remove_customer_items(breaks, empty, 1, [&](std::int32_t brk, int slot, const playout_element&) {
            EXPECT_EQ(brk, 1);
            removed_slots.push_back(slot);
        });
    EXPECT_EQ(n, 2);
    EXPECT_EQ(removed_slots, (std::vector<int>{1, 2}));  // the second was at 3 and moved up to 2
    const sequence_record& s = breaks.sequence_table[1];
    EXPECT_EQ(s.slots[1].customer_index, 2);
    EXPECT_EQ(s.slots[2].customer_index, 2);
    EXPECT_EQ(s.slots[3].kind, 0);
    EXPECT_EQ(read_field(s.slots[kLastSpotSlot].title), "empty");
    EXPECT_EQ(breaks.sequence_table[2].slots[1].customer_index, 1);
}

}  // namespace
}  // namespace vorna
