// Fakes of the schedule's ports for tests: the information messages it shows, and the lengths it asks
// for, as the test sets them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "spot/schedule/break_schedule.h"

namespace vorna::test {

// The texts of the messages shown.
class ShownTexts final : public OperatorMessages {
public:
    void show_message(const std::string&, const std::string& text, int) override { texts.push_back(text); }
    void report_wrong_file_version(const std::string&, float) override {}
    std::vector<std::string> texts;
};

class FakeRealDurations final : public ItemRealDurations {
public:
    void real_duration(playout_element& item, playout_element& before, const playout_element& after) override {
        if (lengths) lengths(item, before, after);
    }
    std::function<void(playout_element&, playout_element&, const playout_element&)> lengths;
};

class FakeCustomerSpotDurations final : public CustomerSpotDurations {
public:
    void customer_spot_duration(std::int32_t customer, std::int32_t day) override {
        if (durations) durations(customer, day);
    }
    std::function<void(std::int32_t customer, std::int32_t day)> durations;
};

}  // namespace vorna::test
