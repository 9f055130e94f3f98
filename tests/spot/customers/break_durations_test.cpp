// The break-duration controls: the update button stores the measured lengths of the listed minilists
// and audio files (a failure warns and leaves the item), other kinds are left alone, no flag is set;
// the slider sets the maximum duration and marks the breaks changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/text/fixed_field.h"
#include "remote/settings/message_window.h"
#include "spot/customers/break_durations.h"
#include "spot/customers/break_item_lengths.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_state.h"
#include "spot/schedule/break_schedule.h"

namespace vorna {
namespace {

// The measuring of a data set: "%dn%empty.mpl" is the minilist Mo-empty.mpl of length 0, other
// minilists cannot be read, every audio file measures 12.5 s.
class Lengths final : public BreakItemLengths {
public:
    std::string expand_path(const std::string& p) override {
        return p == "%dn%empty.mpl" ? std::string("Mo-empty.mpl") : p;
    }
    std::int32_t minilist_length(std::string& path) override { return path == "Mo-empty.mpl" ? 0 : -1; }
    bool measure_media(playout_element& e) override {
        e.duration = 12.5f;
        return true;
    }
};

class Messages final : public OperatorMessages {
public:
    struct Shown {
        std::string title, text;
        int kind = 0;
    };
    void show_message(const std::string& title, const std::string& text, int kind) override {
        shown.push_back({title, text, kind});
    }
    void report_wrong_file_version(const std::string&, float) override {}
    std::vector<Shown> shown;
};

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
    Lengths lengths;
    Messages messages;
    const int updated = update_break_durations(state->breaks, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {7, 1}},
                                               state->config.texts, lengths, messages);
    EXPECT_EQ(updated, 2);
    EXPECT_EQ(s.slots[1].duration, 0);
    EXPECT_EQ(s.slots[1].cue_points.end, 0);
    EXPECT_EQ(s.slots[1].cue_points.original_length, 0);
    EXPECT_EQ(s.slots[2].duration, 99);  // unreadable: left, and told
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, state->config.texts.text(44));
    EXPECT_NE(messages.shown[0].text.find("broken.mpl"), std::string::npos);
    EXPECT_EQ(messages.shown[0].kind, kMessageInformation);
    EXPECT_EQ(s.slots[3].duration, 12.5f);
    EXPECT_EQ(s.slots[4].duration, 99);
    EXPECT_EQ(state->spot.sequences_modified, 0);
    EXPECT_EQ(update_break_durations(state->breaks, {}, state->config.texts, lengths, messages), 0);

    BreakSchedule schedule(ScheduleView::of(*state));
    EXPECT_TRUE(set_maximum_duration(state->breaks, schedule, 1, 0, state->config.texts).ends_with("00:00:00"));
    EXPECT_EQ(state->spot.sequences_modified, kModified);  // also when nothing moved
    EXPECT_NE(set_maximum_duration(state->breaks, schedule, 1, 3725, state->config.texts).find("01:02:05"),
              std::string::npos);
    EXPECT_EQ(s.maximum_duration, 3725.0f);
}

}  // namespace
}  // namespace vorna
