// The break-duration controls: the update button stores the measured lengths of the listed minilists
// and audio files (a failure warns and leaves the item), other kinds are left alone, no flag is set;
// the slider sets the maximum duration and marks the breaks changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/text/fixed_field.h"
#include "spot/customers/break_durations.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_state.h"

namespace vorna {
namespace {

TEST(BreakDurations, TheUpdateButtonMeasuresMinilistsAndFiles) {
    auto state = std::make_unique<SpotState>();
    inizializza_globali(*state);
    state->breaks.sequence_table.resize(2);
    sequence_record& s = state->breaks.sequence_table[1];
    s.time_of_day = 3600;
    auto item = [&s](int k, std::uint8_t kind, const std::string& file) {
        s.slots[k].kind = kind;
        write_field(s.slots[k].file_name, file);
        s.slots[k].duration = 99;
    };
    item(1, element_kind::minilist, "%dn%empty.mpl");
    item(2, element_kind::minilist, "broken.mpl");
    item(3, element_kind::media_file, "spot.mp3");
    item(4, element_kind::event, "EVENT");
    BreakDurationServices services;
    services.expand_path = [](const std::string& p) {
        return p == "%dn%empty.mpl" ? std::string("Mo-empty.mpl") : p;
    };
    services.read_minilist = [](std::string& path) { return path == "Mo-empty.mpl" ? 0 : -1; };
    services.measure_media = [](playout_element& e) {
        e.duration = 12.5f;
        return true;
    };
    std::vector<std::string> warnings;
    services.warn = [&warnings](const std::string& t) { warnings.push_back(t); };
    const int updated = update_break_durations(state->breaks, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {7, 1}},
                                               state->config.texts, services);
    EXPECT_EQ(updated, 2);
    EXPECT_EQ(s.slots[1].duration, 0);
    EXPECT_EQ(s.slots[1].cue_points.end, 0);
    EXPECT_EQ(s.slots[1].cue_points.original_length, 0);
    EXPECT_EQ(s.slots[2].duration, 99);  // unreadable: left, and told
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("broken.mpl"), std::string::npos);
    EXPECT_EQ(s.slots[3].duration, 12.5f);
    EXPECT_EQ(s.slots[4].duration, 99);
    EXPECT_EQ(state->spot.sequences_modified, 0);
    EXPECT_EQ(update_break_durations(state->breaks, {}, state->config.texts, services), 0);

    EXPECT_TRUE(
        set_maximum_duration(state->breaks, state->spot, 1, 0, state->config.texts).ends_with("00:00:00"));
    EXPECT_EQ(state->spot.sequences_modified, kModified);  // also when nothing moved
    EXPECT_NE(set_maximum_duration(state->breaks, state->spot, 1, 3725, state->config.texts).find("01:02:05"),
              std::string::npos);
    EXPECT_EQ(s.maximum_duration, 3725.0f);
}

}  // namespace
}  // namespace vorna
