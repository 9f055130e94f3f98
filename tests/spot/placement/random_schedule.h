// A seeded schedule of many kinds of breaks for the placement's tests: free, disabled and full breaks,
// bands written in other letter cases and with blanks, copies of the customers' spots with blanks
// and other cases, items of the genre in other cases, items at the first and last position, expired
// and future items, random-file items and breaks with a maximum duration; customer 1 "Acme" (genre
// "cars") with three spots, customer 2 "Bolt" without a genre.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "platform/text/fixed_field.h"
#include "remote/playlists/break_tables.h"

#pragma push_macro("slots")
#undef slots

namespace vorna::test {

inline void fill_random_schedule(BreakTables& breaks, std::int32_t today, std::uint32_t seed, int count) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto element = [&](const std::string& title, float seconds, std::int32_t first, std::int32_t last) {
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.title, title);
        e.duration = seconds;
        e.validity_rule = {0xFFFFFF, 0x7F, 0xFFF, first, last};
        return e;
    };
    auto date = [&]() { return pick(4) == 0 ? 0 : today - 20 + pick(60); };

    breaks.customer_table.assign(3, customer_record{});
    write_field(breaks.customer_table[1].name, "Acme");
    write_field(breaks.customer_table[1].genre, "cars");
    const char* const spots[] = {"acme spot", "acme summer", "acme night"};
    for (int k = 1; k <= 3; ++k) {
        playout_element& spot = breaks.customer_table[1].slots[k];
        spot = element(spots[k - 1], static_cast<float>(10 + 10 * k), today - 5 + 5 * k, 0);
        spot.validity_rule.hour_mask = static_cast<std::int32_t>(0xFFFFFF & ~(1u << (5 + 3 * k)));
        write_field(spot.label, "cars");
    }
    write_field(breaks.customer_table[2].name, "Bolt");
    breaks.customer_table[2].slots[1] = element("bolt", 15, today, today + 40);

    const char* const bands[] = {"Day", " day ", "DAY", "Night", "Day"};
    const char* const titles[] = {"acme spot", "Acme Spot ", " ACME SUMMER", "acme night", "bolt",
                                  "jingle",    "news",       "weather",      "other",      "acme"};
    const char* const labels[] = {"", "", "cars", "Cars", " CARS", "food", "carsx"};
    breaks.sequence_table.assign(static_cast<std::size_t>(count), sequence_record{});
    for (int b = 0; b < count; ++b) {
        sequence_record& s = breaks.sequence_table[static_cast<std::size_t>(b)];
        // Sorted times with some shared ones and some free breaks.
        s.time_of_day = pick(25) == 0 ? 0 : 1 + (b * 86000) / count + (pick(6) == 0 ? 0 : pick(200));
        s.disabled = pick(15) == 0 ? 1 : 0;
        s.maximum_duration = pick(5) == 0 ? static_cast<float>(60 + pick(200)) : 0.0f;
        s.slots[0] = element("", 0, 0, 0);
        write_field(s.slots[0].element_properties.log_title, bands[pick(5)]);
        const int items = pick(12) == 0 ? 39 : pick(12);
        for (int k = 1; k <= items; ++k) {
            playout_element& e = s.slots[k];
            e = element(titles[pick(10)], static_cast<float>(5 + pick(40)), date(), date());
            if (e.validity_rule.last_day != 0 && e.validity_rule.last_day < e.validity_rule.first_day)
                std::swap(e.validity_rule.first_day, e.validity_rule.last_day);
            write_field(e.label, labels[pick(7)]);
            if (pick(8) == 0) e.element_properties.live_mode = static_cast<std::uint8_t>(1 + pick(2));
            if (pick(30) == 0) e.kind = element_kind::random_file;
            if (pick(20) == 0) write_field(e.title, "");
            if (pick(20) == 0) write_field(e.file_name, titles[pick(10)]);
        }
    }
}

}  // namespace vorna::test

#pragma pop_macro("slots")
