// Fuzzing the customer report's template filling: the input, cut in two, is the RTF template and the
// report text, whose lines are also read as lines of the studio's aired-spot log; the first byte
// chooses the customer (an empty one, a named one whose fields hold RTF's own characters, or one
// outside the table).
#include <functional>
#include <memory>
#include <string>

#include "fuzz/harnesses.h"
#include "platform/text/fixed_field.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_state.h"
#include "remote/settings/operator_messages.h"
#include "spot/customers/spot_item_rules.h"
#include "spot/reports/aired_log_fetch.h"
#include "spot/reports/customer_reports.h"
#include "spot/reports/rtf_text.h"
#include "spot/schedule/break_schedule.h"

namespace vorna::fuzz {

void report_template(Input input) {
    if (input.empty()) return;
    static const std::unique_ptr<SpotState> state = [] {
        auto s = std::make_unique<SpotState>();
        inizializza_globali(*s);
        s->breaks.customer_table.assign(3, customer_record{});
        customer_record& c = s->breaks.customer_table[2];
        write_field(c.name, "Caf\xe9 {\\b} %log%");
        write_field(c.address, "\\par %name%");
        write_field(c.notes, "}}}{");
        return s;
    }();
    // The template filling reads the customer's record only: nothing here is asked.
    struct Unused final : SpotItemRules, AiredLogFetch, OperatorMessages {
        std::string item_line(const playout_element&) override { return {}; }
        std::int32_t check_calendario_spot(const validity_rule&, std::int32_t) override { return 1; }
        void fetch_day_file(const std::string&, std::function<void()> done) override { done(); }
        void show_message(const std::string&, const std::string&, int) override {}
        void report_wrong_file_version(const std::string&, float) override {}
    };
    static Unused unused;
    static const BreakSchedule schedule{ScheduleView::of(*state)};
    const CustomerReports reports(state->breaks, state->spot, state->config.texts,
                                  {unused, schedule, unused, unused, nullptr});
    const TwoParts parts = two_parts(input.subspan(1));
    const std::int32_t customer = static_cast<std::int32_t>(input[0] % 4);  // 3 lies outside
    (void)rtf_plain_text(reports.fill_template(std::string(parts.first), customer, parts.second));
    for (std::size_t start = 0; start <= parts.second.size();) {
        const std::size_t end = std::min(parts.second.find('\n', start), parts.second.size());
        (void)aired_log_line(parts.second.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace vorna::fuzz
