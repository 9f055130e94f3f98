// Placing a customer's spot into the breaks.
#include "spot/placement/spot_placement.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/songs/validity_rules.h"
#include "spot/placement/calendar_rows.h"

namespace vorna {

namespace {

// Decides which breaks can take a customer's spot and writes copies of it into their item slots.
// spot_of() resolves a request to the spot in the customer table. CandidateTest then filters the
// breaks: the plan draws from those that pass, the chooser lists them, and the grid judges its
// rows again for each day. apply() and apply_calendar_choice() both write new items through
// write_placed(), the first with the template's validity rule, the second with a rule for the
// chosen day. Changed breaks are reported through writes_, which is the schedule unless the
// constructor is given another receiver.
constexpr int kFirst = kFirstSpotSlot;
constexpr int kLast = kLastSpotSlot;
// Must equal the number of item slots from kFirst to kLast. count_active_items() returns it for a
// full break, and grid() compares against it.
constexpr std::int32_t kFullBreak = 39;
// How many breaks ahead of the one tested its parts are asked for, and of how many slots.
constexpr std::int32_t kFetchAhead = 4;
constexpr int kFetchedSlots = 12;
// Draws per wanted airing before a plan that stays short stops.
constexpr std::int32_t kDrawsPerAiring = 1000;

// A range that starts in 2000 is yearly; no other range changes with the year.
constexpr std::int32_t kYear2000 = 36526;  // 2000-01-01
constexpr std::int32_t kYear2001 = 36892;  // 2001-01-01

// Slots are not kept packed: a free one is recognised by its kind alone, so the loops here look at
// every slot instead of stopping at the first gap.
bool used(const playout_element& e) { return e.kind != element_kind::empty; }

}  // namespace

RandomSource seeded_random_source(std::uint32_t seed) {
    // std::function needs a copyable callable, so the engine is shared. Copies of the source
    // continue one sequence rather than each repeating it from the seed.
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine](std::int32_t n) -> std::int32_t {
        // A distribution whose upper bound lies below its lower one is undefined, so n of 1 or
        // less gives 0 without using up a draw.
        if (n <= 1) return 0;
        return std::uniform_int_distribution<std::int32_t>(0, n - 1)(*engine);
    };
}

// Counts the rows whose cell on that day already holds the spot itself. Cells of the customer's
// other spots are not included.
std::int32_t PlacementGrid::total(int day) const {
    std::int32_t n = 0;
    for (std::size_t row = 0; row < breaks.size(); ++row)
        if (at(row, day).kind == GridCell::Kind::own) ++n;
    return n;
}

SpotPlacement::SpotPlacement(BreakSchedule& schedule, BreakTables& breaks, SpotDataTables& spot,
                             const LanguageTexts& texts, CustomerSpotDurations& durations, BreakWrites* writes)
    : schedule_(schedule),
      durations_(durations),
      writes_(writes ? *writes : schedule),
      breaks_(breaks),
      spot_(spot),
      texts_(texts) {}

// Slot 0, the band, is allowed here as well as the item slots. The pointer leads into the break
// table and is valid only until that table is resized.
playout_element* SpotPlacement::break_item(std::int32_t b, std::int32_t slot) {
    if (b < 0 || static_cast<std::size_t>(b) >= breaks_.sequence_table.size() || slot < 0 || slot > kLast)
        return nullptr;
    return &breaks_.sequence_table[static_cast<std::size_t>(b)].slots[slot];
}

std::int32_t SpotPlacement::band_colour(std::int32_t b) const {
    if (b < 0 || static_cast<std::size_t>(b) >= breaks_.sequence_table.size()) return 0;
    const std::int32_t c = breaks_.sequence_table[static_cast<std::size_t>(b)].slots[0].colour;
    // A field filled with 0x20 bytes is treated like a missing colour, so callers need to test
    // only for a value above 0.
    return c == 0x20202020 ? 0 : c;
}

std::int32_t SpotPlacement::today() const { return schedule_.today(); }

// Mode 0 counts the items whose date range covers the day, any other mode counts the used slots.
// An invalid break reports as full, so no caller picks it for a new item.
std::int32_t SpotPlacement::count_active_items(std::int32_t b, std::int32_t mode, std::int32_t day) const {
    if (b < 0 || static_cast<std::size_t>(b) >= breaks_.sequence_table.size()) return kFullBreak;
    const sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(b)];
    std::int32_t used_slots = 0;
    std::int32_t active = 0;
    for (int k = kFirst; k <= kLast; ++k) {
        const playout_element& item = s.slots[k];
        if (!used(item)) continue;
        ++used_slots;
        if (mode != 0) continue;
        // Copies, because the yearly adjustment below rewrites both ends and must not reach the
        // stored rule.
        std::int32_t first = item.validity_rule.first_day;
        std::int32_t last = item.validity_rule.last_day;
        if (first >= kYear2000 && first < kYear2001) yearless_range_for_day(first, last, day);
        // A last day of 0 means no end: with first day 45000 and last day 0, day 45100 counts.
        // Only dates are compared here, not hours or weekdays.
        if (first <= day && (last == 0 || day <= last)) ++active;
    }
    // A break without a free slot returns 39 in mode 0 too, even if just 3 items are active. That
    // makes it the least attractive choice when loads are compared.
    if (used_slots == kFullBreak) return kFullBreak;
    return mode == 0 ? active : used_slots;
}

std::int32_t SpotPlacement::time_distance_free(const std::vector<std::int32_t>& planned, std::int32_t time,
                                               std::int32_t distance) const {
    for (std::int32_t b : planned) {
        const std::int32_t u = breaks_.sequence_table[static_cast<std::size_t>(b)].time_of_day;
        // Equal times conflict even with distance 0, so two breaks at the same second never share
        // a plan. A gap exactly as long as the distance is free: with 1800, planned 36000 blocks
        // 37799 but not 37800.
        if (u == time) return kRuleConflict;
        if (distance > 0 && std::abs(time - u) < distance) return kRuleConflict;
    }
    return kRuleFree;
}

std::int32_t SpotPlacement::position_free_in_sequence(std::int32_t b, std::int32_t position,
                                                      std::int32_t day) const {
    // Only positions 1 and 2 can be held by one item at a time. Any other value is free
    // everywhere, and so is an invalid break.
    if (position != 1 && position != 2) return kRuleFree;
    if (b < 0 || static_cast<std::size_t>(b) >= breaks_.sequence_table.size()) return kRuleFree;
    const sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(b)];
    for (int k = kFirst; k <= kLast; ++k) {
        const playout_element& item = s.slots[k];
        // An item that holds the position but is not valid on the day does not block it.
        if (used(item) && item.element_properties.live_mode == position &&
            schedule_.item_state(item, day) == validity::valid)
            return kRuleConflict;
    }
    return kRuleFree;
}

// Null means the request names no usable spot: customer below 1 or past the table, blank name,
// slot out of range, or an empty slot. Slot 0 is accepted without the empty check.
const playout_element* SpotPlacement::spot_of(const PlacementRequest& r) const {
    if (r.customer < 1 || static_cast<std::size_t>(r.customer) >= breaks_.customer_table.size())
        return nullptr;
    if (r.slot < 0 || r.slot > kLast) return nullptr;
    const customer_record& customer = breaks_.customer_table[static_cast<std::size_t>(r.customer)];
    if (read_field(customer.name).empty()) return nullptr;
    const playout_element& spot = customer.slots[r.slot];
    if (r.slot > 0 && !used(spot)) return nullptr;
    return &spot;
}

std::string SpotPlacement::spot_description(const PlacementRequest& r) const {
    const playout_element* spot = spot_of(r);
    return spot ? schedule_.describe(*spot, today()) : std::string();
}

std::int32_t SpotPlacement::placement_day(const PlacementRequest& r) const {
    const playout_element* spot = spot_of(r);
    const std::int32_t t = today();
    if (!spot) return t;
    // A spot that starts later is tested on its first day, one already running on today. With
    // today 45000, a first day of 45010 gives 45010 and one of 44000 gives 45000.
    return std::max(spot->validity_rule.first_day, t);
}

class SpotPlacement::CandidateTest {
public:
    // The request is kept by reference and the spot by pointer, so both must outlive the test. The
    // keys are computed once here because passes() runs for each break of the table.
    CandidateTest(SpotPlacement& placement, const PlacementRequest& r, std::int32_t day)
        : p_(placement), r_(r), day_(day), spot_(placement.spot_of(r)) {
        if (!spot_) return;
        band_ = key_.folding.lower(trim_blanks(r.band));
        if (!r.override_rules)
            key_ = p_.schedule_.spot_key(p_.schedule_.describe(*spot_, p_.today()), r.customer);
    }

    // The break's own tests: used, enabled, the spot's hour, the band.
    bool row(std::int32_t b) const {
        if (!spot_ || b < 0 || static_cast<std::size_t>(b) >= p_.breaks_.sequence_table.size()) return false;
        const sequence_record& s = p_.breaks_.sequence_table[static_cast<std::size_t>(b)];
        // A time of 0 or less marks a table entry that is not in use.
        if (s.time_of_day <= 0 || s.disabled != 0) return false;
        const std::int32_t hour = s.time_of_day / 3600;
        // Bit h of the mask allows hour h: a break at 52200 seconds is in hour 14 and needs bit
        // 14. The check against 23 comes first, since a shift beyond the width of the integer
        // would be undefined.
        if (hour > 23 || (static_cast<std::uint32_t>(spot_->validity_rule.hour_mask) & (1u << hour)) == 0)
            return false;
        return key_.folding.equals(field_text(s.slots[0].element_properties.log_title), band_);
    }

    // Every test, cheap ones first: the break's own, a free slot, the same spot and genre, the
    // maximum duration (which also brings the break's estimated lengths up to date), the position.
    bool passes(std::int32_t b) {
        if (!row(b)) return false;
        if (p_.all_slots_used(b)) return false;
        // The override lifts the same-spot, genre and position tests. A full break and the maximum
        // duration still exclude it.
        if (!r_.override_rules && p_.schedule_.spot_or_genre_in_sequence(b, key_, day_) != kRuleFree)
            return false;
        const sequence_record& s = p_.breaks_.sequence_table[static_cast<std::size_t>(b)];
        // The spot's own duration is added to the break's, and a total equal to the maximum still
        // fits. A maximum of 0 means no limit.
        if (s.maximum_duration > 0 &&
            p_.schedule_.sequence_duration(day_, b, spot_->duration, 0) > s.maximum_duration)
            return false;
        if (!r_.override_rules && (r_.position == 1 || r_.position == 2) &&
            p_.schedule_.position_taken(b, r_.position) != 0)
            return false;
        return true;
    }

    // Asks the processor for the parts of break b that passes() reads first, while the breaks before
    // it are tested: a break is a large record, and each first read of one of its parts would wait
    // for memory. The header, the band and the first slots (most breaks hold fewer items). Only a
    // hint: nothing is read. Kept out of the compiler's analysis across functions, which would find
    // that it changes nothing and leave its calls out.
    [[gnu::noipa]] void fetch_ahead(std::int32_t b) const {
        // Near the end of the table the look-ahead index runs past it, so it is checked before an
        // address is formed.
        if (b < 0 || static_cast<std::size_t>(b) >= p_.breaks_.sequence_table.size()) return;
        const sequence_record& s = p_.breaks_.sequence_table[static_cast<std::size_t>(b)];
        __builtin_prefetch(&s.time_of_day);
        __builtin_prefetch(s.slots[0].element_properties.log_title);
        for (int k = kFirst; k <= kFetchedSlots; ++k) {
            const playout_element& e = s.slots[k];
            __builtin_prefetch(&e.kind);
            __builtin_prefetch(&e.validity_rule);
            __builtin_prefetch(e.title);
            __builtin_prefetch(e.label);
        }
    }

private:
    SpotPlacement& p_;
    const PlacementRequest& r_;
    std::int32_t day_;
    const playout_element* spot_;
    BreakSchedule::SpotKey key_;  // empty texts with the override: no same-spot or genre test
    std::string band_;
};

bool SpotPlacement::all_slots_used(std::int32_t b) const {
    // The index is not checked: passes() calls this only after row() has accepted the break.
    const sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(b)];
    for (int k = kFirst; k <= kLast; ++k)
        if (!used(s.slots[k])) return false;
    return true;
}

bool SpotPlacement::eligible(const PlacementRequest& r, std::int32_t b, std::int32_t day) {
    return CandidateTest(*this, r, day).passes(b);
}

PlacementPlan SpotPlacement::generate_plan(const PlacementRequest& r, const RandomSource& random) {
    PlacementPlan plan;
    auto refuse = [&](int title, int text) {
        plan.error_title = texts_.text(title);
        plan.error_text = texts_.text(text);
        return plan;
    };
    const playout_element* spot = spot_of(r);
    if (!spot) return refuse(777, 888);
    if (trim_blanks(r.band).empty()) return refuse(777, 512);
    const auto n_breaks = static_cast<std::int32_t>(breaks_.sequence_table.size());
    if (r.first_break < 0 || r.first_break >= n_breaks || r.last_break < 0 || r.last_break >= n_breaks)
        return refuse(664, 512);
    // The two breaks only supply the ends of a time range. Candidates are then chosen by time of
    // day, ends included, whatever their order in the table.
    const std::int32_t from = breaks_.sequence_table[static_cast<std::size_t>(r.first_break)].time_of_day;
    const std::int32_t to = breaks_.sequence_table[static_cast<std::size_t>(r.last_break)].time_of_day;
    if (from >= to) return refuse(664, 512);
    if (r.quantity < 1) {
        write_debug_log("cmdgeneraorari refused: the quantity " + std::to_string(r.quantity) + " is below 1");
        return plan;
    }
    const std::int32_t n = r.quantity;
    // Whole seconds: 08:00 to 20:00 with 6 airings gives 43200 / 6 = 7200. If the range has fewer
    // seconds than airings it becomes 0, and the distance rule is then switched off below.
    plan.spacing = (to - from) / n;
    const std::int32_t d = placement_day(r);
    const std::string description = spot_description(r);
    if (r.slot == 0) durations_.customer_spot_duration(r.customer, today());

    std::vector<std::int32_t> list;
    std::vector<std::int32_t> times;  // of the candidates, read once
    CandidateTest test(*this, r, d);
    for (std::int32_t b = 0; b < n_breaks; ++b) {
        test.fetch_ahead(b + kFetchAhead);
        const std::int32_t t = breaks_.sequence_table[static_cast<std::size_t>(b)].time_of_day;
        if (t < from || t > to) continue;
        if (test.passes(b)) {
            list.push_back(b);
            times.push_back(t);
        }
    }
    const auto k_count = static_cast<std::int32_t>(list.size());
    plan.candidates = k_count;
    const customer_record& customer = breaks_.customer_table[static_cast<std::size_t>(r.customer)];
    write_debug_log(
        "cmdgeneraorari " + description + " - (" + std::string(trim_blanks(read_field(customer.name))) +
        ") - (" + std::string(trim_blanks(read_field(customer.genre))) + ") - " + std::to_string(n) + " - " +
        std::to_string(r.position) + " - " + r.band + " " + sectotime(static_cast<float>(from)) + " " +
        sectotime(static_cast<float>(to)) + " - (" + std::to_string(k_count) + ") - " + r.override_caption +
        "=" + (r.override_rules ? "1" : "0"));
    // Nothing is drawn when there are fewer candidates than airings, so the whole quantity counts
    // as unplaced.
    if (k_count < n) {
        plan.outcome = PlacementPlan::Outcome::too_few_candidates;
        plan.error_title = texts_.text(664);
        plan.error_text = std::to_string(k_count) + " " + texts_.text(1346) + "\r\n" + texts_.text(1347);
        plan.unplaced = n;
        return plan;
    }
    write_debug_log(texts_.text(781) + ": " + sectotime(static_cast<float>(plan.spacing)));

    auto time_of = [&](std::int32_t b) {
        return breaks_.sequence_table[static_cast<std::size_t>(b)].time_of_day;
    };
    // A candidate stays in the draw while it can still pass: its time is not planned and its
    // position is free.
    std::vector<char> alive(static_cast<std::size_t>(k_count), 1);
    std::int32_t alive_count = k_count;
    auto drop = [&](std::size_t i) {
        // The same candidate can be dropped more than once, so the counter goes down only the
        // first time. The main loop relies on it to see that nothing is left.
        if (alive[i]) {
            alive[i] = 0;
            --alive_count;
        }
    };
    // This runs with the override too, unlike the position test in passes(), so a taken position 1
    // or 2 keeps a break out of the plan in either case.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (position_free_in_sequence(list[i], r.position, d) == kRuleConflict) drop(i);
    // n cannot exceed the number of candidates at this point, which keeps the product small. Five
    // airings allow 5000 draws.
    const std::int32_t limit = kDrawsPerAiring * n;
    const std::int32_t s = plan.spacing;
    while (static_cast<std::int32_t>(plan.breaks.size()) < n) {
        if (alive_count == 0) {
            plan.reason = "every remaining break holds a planned time or its position is taken";
            break;
        }
        if (plan.draws >= limit) {
            plan.reason = "no remaining break lies far enough from the planned ones";
            break;
        }
        ++plan.draws;
        // Draws cover the whole list, so one that hits a dropped candidate is spent without
        // result. The size check also catches a negative value from the source, which the cast
        // turns into a huge index.
        auto k = static_cast<std::size_t>(random(k_count));
        if (k >= list.size() || !alive[k]) continue;
        std::int32_t b = list[k];
        std::int32_t distance = 0;
        if (s >= 1) {
            const std::int32_t r1 = random(s);
            const std::int32_t r2 = random(s);
            // Both random parts lie in 0 to s - 1, so the distance ranges from 1 to 2s - 1 and
            // centres on s. With s = 7200, draws of 1000 and 3000 ask for 5200 seconds.
            distance = s + r1 - r2;
        }
        if (time_distance_free(plan.breaks, time_of(b), distance) == kRuleConflict) continue;
        std::size_t chosen = k;
        if (s >= 1) {
            // Looks at up to two candidates on either side, cut off at the ends of the list, and
            // moves to the one with the fewest active items. Counts of 5, 4, 6, 4, 3 around a
            // drawn 6 lead to the 3.
            const std::size_t lo = k >= 2 ? k - 2 : 0;
            const std::size_t hi = std::min(k + 2, list.size() - 1);
            std::int32_t best = count_active_items(b, 0, d);
            for (std::size_t j = lo; j <= hi; ++j) {
                const std::int32_t c = count_active_items(list[j], 0, d);
                // A neighbour must only have an unplanned time; the random distance is not asked
                // of it again. The strict comparison keeps the earlier choice on a tie.
                if (c < best && time_distance_free(plan.breaks, time_of(list[j]), 0) == kRuleFree) {
                    chosen = j;
                    best = c;
                }
            }
            b = list[chosen];
        }
        // The neighbour search does not look at the position, so it can land on a dropped
        // candidate. That draw is then given up.
        if (!alive[chosen]) continue;
        plan.breaks.push_back(b);
        const std::int32_t t = time_of(b);
        // Removes the chosen break together with all others at the same second, since
        // time_distance_free() would reject them on every later draw.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (times[i] == t) drop(i);
    }
    plan.unplaced = n - static_cast<std::int32_t>(plan.breaks.size());
    plan.outcome = plan.unplaced == 0 ? PlacementPlan::Outcome::planned : PlacementPlan::Outcome::stopped;
    write_debug_log(texts_.text(779) + ": " + std::to_string(plan.breaks.size()));
    if (plan.unplaced > 0)
        write_debug_log("cmdgeneraorari " + std::to_string(plan.unplaced) +
                        " spots could not be planned: " + plan.reason);
    return plan;
}

// The caller must pass a valid break and a free slot, because the item is overwritten whole.
// Everything that differs from the customer's spot is set after the copy, and the break is
// reported only once the item is complete.
void SpotPlacement::write_placed(playout_element& item, const playout_element& spot,
                                 const validity_rule& rule, std::int32_t b, int k, std::int32_t position,
                                 const std::string& description) {
    item = spot;
    item.validity_rule = rule;
    const sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(b)];
    write_debug_log("Added " + description + " at " + sectotime(static_cast<float>(s.time_of_day)) + " - " +
                    std::to_string(k) + " - " + description + " - " +
                    validity_rule_text(item.validity_rule, texts_));
    schedule_.autoset_calendar_from_sequence(item, b);
    // The copy brings along the spot's own position value, so it is cleared before the requested
    // one is set. The mark is added to the flags without touching the others.
    item.element_properties.live_mode = 0;
    if (position == 1 || position == 2) {
        item.element_properties.live_mode = static_cast<std::uint8_t>(position);
    } else if (position == kPositionMark) {
        item.element_properties.flags |= kPositionMarkFlag;
    }
    writes_.breaks_written(b);
}

// Fills the first free slot of each break without repeating the placement tests. A break listed
// twice gets two items, an invalid index is skipped, and a full break is recorded while the rest
// go on.
PlacementApply SpotPlacement::apply(const PlacementRequest& r, const std::vector<std::int32_t>& breaks,
                                    std::int32_t position) {
    PlacementApply result;
    const playout_element* found = spot_of(r);
    if (!found || breaks.empty()) return result;
    const playout_element spot = *found;
    const std::string description = spot_description(r);
    // The dates and hours come from the template, not from the spot, so what the operator edits in
    // the template's calendar reaches the new items.
    const validity_rule rule = placement_template().validity_rule;
    for (std::int32_t b : breaks) {
        if (b < 0 || static_cast<std::size_t>(b) >= breaks_.sequence_table.size()) continue;
        sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(b)];
        int k = kFirst;
        while (k <= kLast && used(s.slots[k])) ++k;
        if (k > kLast) {
            result.full_breaks.push_back(b);
            write_debug_log("Not added " + description + " at " +
                            sectotime(static_cast<float>(s.time_of_day)) + ": the break is full");
            continue;
        }
        write_placed(s.slots[k], spot, rule, b, k, position, description);
        ++result.placed;
    }
    return result;
}

std::vector<std::int32_t> SpotPlacement::chooser_breaks(const PlacementRequest& r) {
    std::vector<std::int32_t> rows;
    const playout_element* spot = spot_of(r);
    if (!spot) return rows;
    // Each refill of the chooser resets the template to the spot, so edits to its calendar have to
    // follow the refill to take effect.
    placement_template() = *spot;
    CandidateTest test(*this, r, placement_day(r));
    const auto n_breaks = static_cast<std::int32_t>(breaks_.sequence_table.size());
    for (std::int32_t b = 0; b < n_breaks; ++b) {
        test.fetch_ahead(b + kFetchAhead);
        if (test.passes(b)) rows.push_back(b);
    }
    return rows;
}

// Splits the combined key of CandidateTest in two, because the grid shows the same spot and a
// genre conflict as different cells. The spot is dereferenced unchecked, so the request must be
// valid.
SpotPlacement::CellKeys SpotPlacement::cell_keys(const PlacementRequest& r) const {
    return {schedule_.spot_key(schedule_.describe(*spot_of(r), today()), 0),
            schedule_.spot_key({}, r.customer)};
}

GridCell SpotPlacement::grid_cell(const PlacementRequest& r, std::int32_t b, std::int32_t day,
                                  const std::string& tag, bool show_whole_customer) {
    return grid_cell(r, b, day, tag, show_whole_customer, cell_keys(r));
}

GridCell SpotPlacement::grid_cell(const PlacementRequest& r, std::int32_t b, std::int32_t day,
                                  const std::string& tag, bool show_whole_customer, const CellKeys& keys) {
    GridCell cell;
    const playout_element& spot = *spot_of(r);
    // The order of the tests decides what a cell shows: the spot itself wins over the customer's
    // other spots, and both win over a blocked cell. Only a cell that passes all of them gets a
    // count.
    if (schedule_.spot_or_genre_in_sequence(b, keys.spot, day) == kRuleConflict) {
        cell.kind = GridCell::Kind::own;
        cell.text = tag;
        return cell;
    }
    std::string found;
    if (show_whole_customer && schedule_.customer_in_sequence(b, r.customer, day, found) == kRuleConflict) {
        cell.kind = GridCell::Kind::customer;
        cell.text = found;
        return cell;
    }
    const sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(b)];
    // Here the override lifts the genre test alone. Duration and position can still block the
    // cell.
    if ((!r.override_rules && schedule_.spot_or_genre_in_sequence(b, keys.genre, day) == kRuleConflict) ||
        (s.maximum_duration > 0 &&
         schedule_.sequence_duration(day, b, spot.duration, 0) > s.maximum_duration) ||
        ((r.position == 1 || r.position == 2) && schedule_.position_taken(b, r.position) != 0)) {
        cell.kind = GridCell::Kind::blocked;
        return cell;
    }
    cell.count = count_active_items(b, 0, day);
    return cell;
}

PlacementGrid SpotPlacement::grid(const PlacementRequest& r, bool show_whole_customer) {
    PlacementGrid g;
    const std::int32_t t = today();
    g.first_day = t + 1;
    const playout_element* spot = spot_of(r);
    if (!spot) return g;
    placement_template() = *spot;
    const std::int32_t d = placement_day(r);
    g.tag = r.slot == 0 ? std::string(trim_blanks(
                              read_field(breaks_.customer_table[static_cast<std::size_t>(r.customer)].name)))
                        : spot_description(r);
    const auto n_breaks = static_cast<std::int32_t>(breaks_.sequence_table.size());
    const CandidateTest test(*this, r, d);
    // Rows use only the break's own tests and a free slot. Genre, duration and position depend on
    // the day and are left to the cells, so a break blocked on one day still gets a row.
    for (std::int32_t b = 0; b < n_breaks; ++b)
        if (test.row(b) && count_active_items(b, -1, d) < kFullBreak) g.breaks.push_back(b);
    g.cells.resize(g.breaks.size() * PlacementGrid::kDays);
    // Computed once for the whole grid, as describing the spot again for each cell would repeat
    // the same work 60 times per row.
    const CellKeys keys = cell_keys(r);
    for (std::size_t row = 0; row < g.breaks.size(); ++row)
        for (int x = 0; x < PlacementGrid::kDays; ++x)
            g.at(row, x) = grid_cell(r, g.breaks[row], g.first_day + x, g.tag, show_whole_customer, keys);
    return g;
}

SpotPlacement::CalendarApply SpotPlacement::apply_calendar_choice(const PlacementRequest& r,
                                                                  const std::vector<ChosenCell>& cells,
                                                                  std::int32_t position) {
    CalendarApply result;
    const playout_element* found = spot_of(r);
    if (!found || cells.empty()) return result;
    const playout_element spot = *found;
    const std::string description = spot_description(r);
    const std::int32_t t = today();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto [x, b] = cells[i];
        if (b < 0 || static_cast<std::size_t>(b) >= breaks_.sequence_table.size()) continue;
        sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(b)];
        // Placed items are copies with no link to the customer's spot, so they are recognised by
        // their description as of today.
        auto same = [&](const playout_element& item) {
            return used(item) && schedule_.describe(item, t) == description;
        };
        bool done = false;
        for (int k = kFirst; k <= kLast && !done; ++k)
            done = same(s.slots[k]) && schedule_.item_state(s.slots[k], x) == validity::valid;
        if (done) {
            ++result.satisfied;
            continue;
        }
        for (int k = kFirst; k <= kLast && !done; ++k) {
            validity_rule& rule = s.slots[k].validity_rule;
            if (!same(s.slots[k])) continue;
            // An item that starts the day after or ends the day before is extended instead of
            // using another slot. For day 45013, an item running 45010 to 45012 then ends on
            // 45013. Cells are handled in order, so items written for earlier ones can be extended
            // too.
            if (rule.first_day == x + 1) {
                rule.first_day = x;
                done = true;
            } else if (rule.last_day == x - 1) {
                rule.last_day = x;
                done = true;
            }
        }
        if (done) {
            writes_.breaks_written(b);
            ++result.stretched;
            continue;
        }
        int k = kFirst;
        while (k <= kLast && used(s.slots[k])) ++k;
        if (k > kLast) {
            // Unlike apply(), a full break ends the whole run. Cells handled before it stay
            // applied, and the index tells the caller where it stopped.
            result.stopped_at = static_cast<std::int32_t>(i);
            break;
        }
        // The new item runs on the chosen day alone, as both its first and last day are x.
        write_placed(s.slots[k], spot, validity_rule{0x7FFFFFFF, 0x7F, 0x0FFF, x, x}, b, k, position,
                     description);
        ++result.placed;
    }
    return result;
}

std::int32_t SpotPlacement::spread_calendar(std::int32_t b, std::int32_t slot, const validity_rule& rule) {
    if (b < 0 || static_cast<std::size_t>(b) >= breaks_.sequence_table.size() || slot < 0 || slot > kLast)
        return 0;
    const playout_element& target = breaks_.sequence_table[static_cast<std::size_t>(b)].slots[slot];
    // Items and bands spread differently: an item's rule goes to matching items through the shared
    // helper, a band's only to the bands of other breaks.
    if (slot != 0)
        return give_calendar_to_break_items(schedule_, breaks_, writes_, texts_, target, rule, true, &target);
    const std::int32_t t = today();
    const std::string shown = schedule_.describe(target, t);
    const std::string description = calendar_match_key(shown);
    // Without this check, a band with no description would match every other band that has none.
    if (description.empty()) return 0;
    std::int32_t changed = 0;
    for (std::size_t i = 0; i < breaks_.sequence_table.size(); ++i) {
        sequence_record& s = breaks_.sequence_table[i];
        // The break it started from is left out, so neither the write nor the returned count
        // includes it. Bands are compared by lower-case description.
        if (s.time_of_day <= 0 || static_cast<std::int32_t>(i) == b ||
            ansi_lower_case(schedule_.describe(s.slots[0], t)) != description)
            continue;
        s.slots[0].validity_rule = rule;
        write_debug_log("Set calendar at all " + sectotime(static_cast<float>(s.time_of_day)) + " - 0 - " +
                        shown + " - " + validity_rule_text(rule, texts_));
        ++changed;
        writes_.breaks_written(static_cast<std::int32_t>(i));
    }
    return changed;
}

}  // namespace vorna
