// Break-duration estimate, placement rules and the item-slot working copy.
#include "spot/schedule/break_schedule.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/songs/song_rotation_tests.h"
#include "spot/schedule/spot_validity.h"

namespace vorna {

namespace {

// Items are in slots kFirst to kLast, both included. Slot 0 of a break is no item: it carries the
// break's own calendar, band name and timer mode. Slot 0 of a customer carries the spot length
// that estimate_random_file reads.
constexpr int kFirst = kFirstSpotSlot;
constexpr int kLast = kLastSpotSlot;
constexpr std::uint8_t kTimedEvent = 22;             // event sub-type: plays until a time of day
constexpr std::uint8_t kStudioDrawnCategories = 13;  // random-file sub-type whose length the studio keeps
// This and the constants below are keys into v_.texts. The text under this one, when found as the
// first wanted code, means that no wanted code applies.
constexpr int kNoFilterText = 128;
constexpr int kSlotsFullText = 626;
constexpr int kGoOnText = 201;
constexpr int kAlreadyInBreakText = 790;
constexpr int kOverMaximumText = 782;
constexpr int kSameCustomerText = 427;
constexpr int kOtherCustomerText = 1203;
constexpr int kRefusedTitleText = 134;

// The kind alone decides; the other fields of an empty slot are not looked at.
bool used(const playout_element& e) { return e.kind != element_kind::empty; }

// Sets the cue end, the original length and the duration together, so that an estimated item never
// carries three different lengths.
void set_length(playout_element& e, float seconds) {
    e.cue_points.end = seconds;
    e.cue_points.original_length = seconds;
    e.duration = seconds;
}

// Returns an empty string when the field is shorter than from, where substr would throw; a short
// tail is simply cut.
std::string field_part(std::string_view text, std::size_t from, std::size_t count) {
    if (from >= text.size()) return {};
    return std::string(trim_blanks(text.substr(from, count)));
}

}  // namespace

BreakSchedule::BreakSchedule(ScheduleView view, SchedulePorts ports) : v_(view), p_(ports) {}

std::int32_t BreakSchedule::today() const { return today_day_number(); }

// Slot 0 is accepted as well, so the break's own calendar can be written this way. On false
// nothing was changed; on true the table is marked as modified and the break's expected duration
// is worked out again.
bool BreakSchedule::put_break_item(std::int32_t b, int slot, const playout_element& item) {
    sequence_record* s = break_at(b);
    if (!s || slot < 0 || slot > kLast) return false;
    s->slots[slot] = item;
    breaks_written(b);
    return true;
}

// Customer 0 is refused, as customer_at starts at 1.
bool BreakSchedule::put_customer_item(std::int32_t c, int slot, const playout_element& item) {
    if (!customer_at(c) || slot < 0 || slot > kLast) return false;
    v_.breaks.customer_table[static_cast<std::size_t>(c)].slots[slot] = item;
    customers_written(c);
    return true;
}

void BreakSchedule::breaks_written(std::int32_t b) {
    v_.spot.sequences_modified = kModified;
    follow_write(b);
}

// The customer's number does not matter: a random-file item in any break may take its length from
// a customer's spots, so -1 has every break estimated again.
void BreakSchedule::customers_written(std::int32_t) {
    v_.spot.customers_modified = kModified;
    follow_write(-1);
}

// Runs after each write, with b the changed break or a negative number for all of them. The
// durations are renewed before the watcher is told, so it finds them up to date. An index past the
// table estimates nothing, yet the watcher still hears of it.
void BreakSchedule::follow_write(std::int32_t b) {
    breaks_changed(v_.breaks);
    if (b < 0) {
        refresh_expected_durations(today());
    } else if (sequence_record* s = break_at(b)) {
        s->expected_duration = estimate(today(), *s, 0.0f, -1, nullptr);
    }
    if (watch_) watch_->breaks_written();
}

// Without the descriptions port the title serves, and the file name when the title is empty. The
// searches in this class compare these descriptions, so the port also decides what counts as the
// same spot.
std::string BreakSchedule::describe(const playout_element& item, std::int32_t day) const {
    if (p_.descriptions) return p_.descriptions->item_description(item, day);
    const std::string_view t = field_text(item.title);
    return std::string(t.empty() ? field_text(item.file_name) : t);
}

// A day below 1 means today. The facts of the last day asked for are kept in facts_, so a run of
// questions about one day works them out once, while alternating between two days rebuilds them at
// each call.
std::int32_t BreakSchedule::validity(const validity_rule& rule, std::int32_t day) const {
    if (day < 1) day = today();
    if (facts_.day != day) facts_ = ValidityDay::of(day);
    return validity_state(rule, facts_, v_.holidays);
}

std::int32_t BreakSchedule::item_state(const playout_element& item, std::int32_t day) const {
    if (item.kind == element_kind::event && item.sub_type == kTimedEvent) {
        // The last day of a timed event holds the time of day it waits for: it has no last day.
        validity_rule rule = item.validity_rule;
        // Done on a copy: the item itself must keep last_day, since estimate reads the time of day
        // from it.
        rule.last_day = 0;
        return validity(rule, day);
    }
    return validity(item.validity_rule, day);
}

// Break 0 is a real break, unlike customer 0. The pointer leads into the table's vector and is
// void once that vector grows or shrinks.
sequence_record* BreakSchedule::break_at(std::int32_t b) {
    if (b < 0 || static_cast<std::size_t>(b) >= v_.breaks.sequence_table.size()) return nullptr;
    return &v_.breaks.sequence_table[static_cast<std::size_t>(b)];
}

const sequence_record* BreakSchedule::break_at(std::int32_t b) const {
    // The cast only reuses the bounds check; the result goes out as const again.
    return const_cast<BreakSchedule*>(this)->break_at(b);
}

const customer_record* BreakSchedule::customer_at(std::int32_t c) const {
    if (c < 1 || static_cast<std::size_t>(c) >= v_.breaks.customer_table.size()) return nullptr;
    return &v_.breaks.customer_table[static_cast<std::size_t>(c)];
}

std::string BreakSchedule::lower_description(const playout_element& item, std::int32_t day) const {
    return ansi_lower_case(describe(item, day));
}

// Collects the random categories that are valid on the day, with their hour masks, codes and
// lengths. The list holds for that day only, and so do the averages that estimate_random_file
// stores beside it.
BreakSchedule::Candidates BreakSchedule::candidates(std::int32_t day) const {
    Candidates out;
    for (std::size_t k = 1; k < v_.random_categories.size(); ++k) {
        const random_category_record& r = v_.random_categories[k];
        if (r.entry_kind == 0 || r.entry_state == -1) continue;
        if (validity(r.entry_rule, day) != validity::valid) continue;
        out.list.push_back({r.entry_rule.hour_mask,
                            "|" + read_field(r.category_codes[0]) + "|" + read_field(r.category_codes[1]) +
                                "|" + read_field(r.category_codes[2]) + "|",
                            r.entry_duration});
    }
    return out;
}

// Gives a random-file item the length to be expected, since its file is not chosen yet. An item
// whose file name equals its title takes a customer's spot length; others take the mean length of
// the categories that fit their codes and the break's hour.
void BreakSchedule::estimate_random_file(playout_element& item, std::int32_t break_time, std::int32_t day,
                                         Candidates& candidates) {
    const std::string file = read_field(item.file_name);
    const std::string title = ansi_lower_case(read_field(item.title));
    if (!file.empty() && ansi_lower_case(file) == title) {
        // The item stands for a customer's spots: the length of the customer's shortest valid spot.
        set_length(item, 0.0f);
        auto& customers = v_.breaks.customer_table;
        for (std::size_t c = 1; c < customers.size(); ++c) {
            if (ansi_lower_case(read_field(customers[c].name)) != title) continue;
            item.customer_index = static_cast<std::int32_t>(c);
            // Called before slot 0 is read, because the length comes from there and not from the
            // call's result. Without the port the length already in slot 0 is used.
            if (p_.customers) p_.customers->customer_spot_duration(static_cast<std::int32_t>(c), day);
            set_length(item, customers[c].slots[0].duration);
            break;
        }
        return;
    }
    // The item's present length stands.
    if (item.sub_type == kStudioDrawnCategories) return;

    std::string wanted1 = read_field(item.code_a1), wanted2 = read_field(item.code_a2);
    std::string wanted3 = read_field(item.code_a3);
    const std::string unwanted1 = read_field(item.code_b1), unwanted2 = read_field(item.code_b2);
    const std::string unwanted3 = read_field(item.code_b3);
    // A file name holds the first two wanted codes in fixed columns, characters 0 to 9 and 10 to
    // 19. codes_moved stays set on the item and makes all_wanted true below.
    if (!file.empty()) {
        wanted1 = field_part(file, 0, 10);
        wanted2 = field_part(file, 10, 10);
        item.codes_moved = 1;
    }
    // Only the wanted codes are dropped; the unwanted ones go on excluding categories.
    if (wanted1 == cut_and_trim(v_.texts.text(kNoFilterText)))
        wanted1.clear(), wanted2.clear(), wanted3.clear();
    // A time of 45000 s gives hour 12. The end of the day, 86400 s, would give 24 and is counted
    // as hour 0.
    int hour = break_time / 3600;
    if (hour == 24) hour = 0;

    const bool all_wanted = item.codes_moved != 0;
    // The key holds everything the mean depends on within one day: the six codes, the all-wanted
    // flag and the hour. A new input to the test below has to go in here too, or items would share
    // a wrong mean.
    std::string key;
    for (const std::string* t : std::initializer_list<const std::string*>{&wanted1, &wanted2, &wanted3,
                                                                          &unwanted1, &unwanted2, &unwanted3})
        key += *t + '|';
    key += (all_wanted ? "1|" : "0|") + std::to_string(hour);
    // The -1 entered at first remains when nothing fits, so a fruitless search is remembered as
    // well and not repeated.
    auto [it, fresh] = candidates.averages.try_emplace(std::move(key), -1.0f);
    if (fresh) {
        double sum = 0.0;
        int count = 0;
        for (const Candidate& c : candidates.list) {
            // Bit n of the mask stands for hour n. The range test comes first, as shifting by a
            // negative or too large count is undefined.
            if (hour < 0 || hour > 31 || ((c.hours >> hour) & 1u) == 0) continue;
            if (controllageneri(wanted1, wanted2, wanted3, unwanted1, unwanted2, unwanted3, c.codes,
                                all_wanted) == kRuleFree) {
                sum += c.duration;
                ++count;
            }
        }
        // Fitting categories of 20 s and 30 s give 25 s.
        if (count > 0) it->second = static_cast<float>(sum / count);
    }
    // When no category fits, the item keeps the length it had.
    if (it->second >= 0.0f) set_length(item, it->second);
}

// Returns extra alone when there is no such break. It is not a mere query: estimate writes new
// lengths into the break's items.
float BreakSchedule::sequence_duration(std::int32_t day, std::int32_t b, float extra, std::int32_t mode) {
    sequence_record* s = break_at(b);
    if (!s) return extra;
    return estimate(day, *s, extra, mode, nullptr);
}

void BreakSchedule::refresh_expected_durations(std::int32_t day) {
    refresh_expected_durations(day, 0, v_.breaks.sequence_table.size());
}

void BreakSchedule::refresh_expected_durations(std::int32_t day, std::size_t first, std::size_t count) {
    if (day <= 0) day = today();
    auto& table = v_.breaks.sequence_table;
    if (first >= table.size()) return;
    // Subtracting before adding keeps first + count from overflowing: with 10 breaks, first 8 and
    // count 5, min(5, 2) gives the end 10.
    const std::size_t end = first + std::min(count, table.size() - first);
    // One list for all the breaks, so the categories are tested once and equal items share their
    // averages.
    Candidates ready = candidates(day);
    for (std::size_t b = first; b < end; ++b)
        table[b].expected_duration = estimate(day, table[b], 0.0f, -1, &ready);
}

// Returns the break's length in seconds plus extra, and stores the item lengths on the way. Mode
// -1 counts only items valid on the day; another mode counts every state below expired. ready may
// be null: the candidates are then gathered for this break alone.
float BreakSchedule::estimate(std::int32_t day, sequence_record& s, float extra, std::int32_t mode,
                              Candidates* ready) {
    if (day <= 0) day = today();
    Candidates own;
    // Pass 1: the lengths, in slot order (a voice item may shorten the item before it).
    double running = 0.0;
    // Every used item gets a length here, valid or not, and running adds them all up. Slot order
    // matters, since a timed event's length depends on what plays before it.
    for (int k = kFirst; k <= kLast; ++k) {
        playout_element& item = s.slots[k];
        if (!used(item)) continue;
        if (item.kind == element_kind::random_file) {
            // Gathered at the first random-file item only; a break without one is spared the work.
            if (!ready) {
                own = candidates(day);
                ready = &own;
            }
            estimate_random_file(item, s.time_of_day, day, *ready);
        }
        if (item.kind == element_kind::event && item.sub_type == kTimedEvent) {
            // The moment the event starts, as day plus fraction, rounded to whole seconds: a break
            // at 43200 s with 90.4 s before the event gives 43290 / 86400. The event's length runs
            // from there to the time of day in last_day.
            const double at = day + std::nearbyint(s.time_of_day + running) / 86400.0;
            set_length(item, static_cast<float>(seconds_until_time(at, item.validity_rule.last_day)));
        }
        if (p_.real_durations) {
            // The last slot has no follower, so the empty template stands in for it.
            const playout_element& after = k == kLast ? v_.spot.element_template[0] : s.slots[k + 1];
            p_.real_durations->real_duration(item, s.slots[k - 1], after);
        }
        running += item.duration;
    }
    // Pass 2: the items that count on the day.
    double total = 0.0;
    // Added up afresh instead of reusing running, because pass 1 also counted items that are not
    // valid and may have changed a length after adding it.
    for (int k = kFirst; k <= kLast; ++k) {
        const playout_element& item = s.slots[k];
        if (!used(item)) continue;
        const std::int32_t state = item_state(item, day);
        if (mode == -1 ? state == validity::valid : state < validity::expired) total += item.duration;
    }
    return static_cast<float>(total + extra);
}

// Folds the search texts once, so that one key can be tried on many breaks. A customer number
// below 1 leaves the genre empty, and an empty part is not compared.
BreakSchedule::SpotKey BreakSchedule::spot_key(std::string_view description, std::int32_t c) const {
    SpotKey key;
    key.description = key.folding.lower(trim_blanks(description));
    if (const customer_record* customer = customer_at(c))
        key.genre = key.folding.lower(field_text(customer->genre));
    return key;
}

// A conflict is an item valid on the day that has either the key's genre or its description. An
// unknown break or an empty key counts as free.
std::int32_t BreakSchedule::spot_or_genre_in_sequence(std::int32_t b, const SpotKey& key,
                                                      std::int32_t day) const {
    const sequence_record* s = break_at(b);
    if (!s || (key.description.empty() && key.genre.empty())) return kRuleFree;
    // Validity is tested for the day asked about, while the descriptions are those of today.
    const std::int32_t today = BreakSchedule::today();
    for (int k = kFirst; k <= kLast; ++k) {
        const playout_element& item = s->slots[k];
        if (!used(item) || item_state(item, day) != validity::valid) continue;
        // The genre first: it is a field of the item, the description is worked out.
        if (!key.genre.empty() && key.folding.equals(field_text(item.label), key.genre)) return kRuleConflict;
        if (!key.description.empty() && key.folding.equals(describe(item, today), key.description))
            return kRuleConflict;
    }
    return kRuleFree;
}

std::int32_t BreakSchedule::object_in_sequence(std::int32_t b, std::string& description,
                                               std::int32_t day) const {
    SpotKey key = spot_key(description, 0);
    // The caller gets the description back trimmed and in lower case.
    description = key.description;
    return spot_or_genre_in_sequence(b, key, day);
}

// Compares descriptions exactly, case included. On a conflict text holds the description of the
// item found; otherwise it holds that of the last valid item, or is unchanged if there was none.
std::int32_t BreakSchedule::customer_in_sequence(std::int32_t b, std::int32_t c, std::int32_t day,
                                                 std::string& text) const {
    const sequence_record* s = break_at(b);
    const customer_record* customer = customer_at(c);
    if (!s || !customer) return kRuleFree;
    std::vector<std::string> spots;  // the customer's, described once at the first valid item
    bool described = false;
    for (int k = kFirst; k <= kLast; ++k) {
        const playout_element& item = s->slots[k];
        if (!used(item) || item_state(item, day) != validity::valid) continue;
        text = describe(item, day);
        // A flag of its own, because a customer without spots leaves the list empty and would
        // otherwise be gone through again for each item.
        if (!described) {
            described = true;
            for (int j = kFirst; j <= kLast; ++j)
                if (used(customer->slots[j])) spots.push_back(describe(customer->slots[j], day));
        }
        if (std::find(spots.begin(), spots.end(), text) != spots.end()) return kRuleConflict;
    }
    return kRuleFree;
}

std::int32_t BreakSchedule::genre_in_sequence(std::int32_t b, std::int32_t c, std::int32_t day) const {
    SpotKey key = spot_key({}, c);
    return spot_or_genre_in_sequence(b, key, day);
}

// Moves the contents of the breaks in a band one place on while each time of day stays put. Breaks
// A, B and C at 10:00, 11:00 and 12:00 become C, A and B. It changes the vector it is given, marks
// nothing as modified, and returns whether a band has rotated.
bool BreakSchedule::rotate_bands(std::vector<sequence_record>& breaks, std::int32_t day) const {
    // With two breaks or fewer nothing moves, and processed is not reset either.
    if (breaks.size() <= 2) return false;
    for (sequence_record& s : breaks) s.processed = 0;
    // A break takes part when it has not been moved yet, lies after midnight, is enabled, has
    // rotation on and has a calendar valid on the day. A break at time 0 therefore stays where it
    // is.
    auto member = [&](const sequence_record& s) {
        return s.processed == 0 && s.time_of_day > 0 && s.disabled == 0 && s.rotation != 0 &&
               validity(s.slots[0].validity_rule, day) == validity::valid;
    };
    auto band = [](const sequence_record& s) {
        return ansi_lower_case(read_field(s.slots[0].element_properties.log_title));
    };
    bool rotated = false;
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        if (!member(breaks[i])) continue;
        const std::string name = band(breaks[i]);
        write_debug_log("Rotazione fasce: " + name);
        std::vector<std::size_t> group{i};
        for (std::size_t j = i + 1; j < breaks.size(); ++j)
            if (member(breaks[j]) && band(breaks[j]) == name) group.push_back(j);
        // A break alone in its band has no one to change places with.
        if (group.size() < 2) continue;
        rotated = true;
        // The first break is added again at the end, which closes the ring: it is the source of
        // the first move and the target of the last.
        group.push_back(group.front());
        std::vector<std::unique_ptr<sequence_record>> copies;
        // All are copied before any is overwritten; otherwise the first content would spread
        // through the whole band.
        for (std::size_t g : group) {
            copies.push_back(std::make_unique<sequence_record>(breaks[g]));
            copies.back()->processed = 1;
        }
        for (std::size_t p = 1; p < group.size(); ++p) {
            sequence_record& target = breaks[group[p]];
            write_debug_log(sectotime(static_cast<float>(copies[p - 1]->time_of_day)) + " -> " +
                            sectotime(static_cast<float>(target.time_of_day)));
            // Saved first, as the assignment below replaces the whole record, the time included.
            const std::int32_t time = target.time_of_day;
            target = *copies[p - 1];
            target.time_of_day = time;
            // Keeps the outer loop from taking the break up again under the band it now belongs
            // to.
            target.processed = 1;
        }
    }
    return rotated;
}

// Mode 1 removes the current slot's item, mode 0 opens an empty slot there, in the current break
// or, when that is -1, in the current customer's list. Returns -1 when done or when there was
// nothing to do, 0 when refused.
std::int32_t BreakSchedule::edit_current_object_list(std::int32_t mode, std::int32_t replace_flag) {
    SpotDataTables& t = v_.spot;
    if (t.current_slot == 0 || replace_flag > 0) return -1;
    playout_element* slots = nullptr;
    if (t.current_break >= 0) {
        if (sequence_record* s = break_at(t.current_break)) slots = s->slots;
    } else if (t.current_break == -1 && t.current_customer > 0 &&
               static_cast<std::size_t>(t.current_customer) < v_.breaks.customer_table.size()) {
        slots = v_.breaks.customer_table[static_cast<std::size_t>(t.current_customer)].slots;
    }
    if (!slots || t.current_slot < kFirst || t.current_slot > kLast || (mode != 0 && mode != 1)) {
        write_debug_log("Error on edit_current_object_list no item slot " + std::to_string(t.current_slot) +
                        " of break " + std::to_string(t.current_break) + " customer " +
                        std::to_string(t.current_customer));
        return 0;
    }

    const playout_element& empty = t.element_template[0];
    std::int32_t slot = t.current_slot;
    // Removal pulls the later items up by one and empties the last slot, which would otherwise
    // stay there twice.
    if (mode == 1) {
        for (int k = slot; k < kLast; ++k) slots[k] = slots[k + 1];
        slots[kLast] = empty;
    } else {
        while (slot > kFirst && !used(slots[slot - 1])) --slot;
        // An insertion pushes the last item out, so it is refused while that slot is used. By now
        // slot has moved up over empty slots: with items in 1 to 3 and slot 7 current, the gap
        // opens at 4.
        if (used(slots[kLast])) {
            const std::string text = v_.texts.text(kSlotsFullText);
            if (p_.messages) {
                p_.messages->show_message("", text, kMessageInformation);
            } else {
                write_debug_log(text);
            }
            return 0;
        }
        // Runs downwards so that each item is copied before its slot is overwritten.
        for (int k = kLast; k > slot; --k) slots[k] = slots[k - 1];
        slots[slot] = empty;
        t.current_slot = slot;
    }
    if (t.current_break >= 0) {
        breaks_written(t.current_break);
    } else {
        customers_written(t.current_customer);
    }
    return -1;
}

// Checks an element against a break when c is below 1, otherwise against the customers' spots.
// Questions are for the operator to answer; refused means the placement must not go on. It places
// nothing itself.
BreakSchedule::PlacementCheck BreakSchedule::confirm_object_placement(std::int32_t c, std::int32_t b,
                                                                      std::int32_t slot,
                                                                      const playout_element& element) {
    PlacementCheck check;
    const std::int32_t today = BreakSchedule::today();
    const std::string key = lower_description(element, today);
    const std::string description = describe(element, today);
    const std::string title = ansi_lower_case(read_field(element.title));
    const std::string genre = ansi_lower_case(read_field(element.label));
    const std::string& go_on = v_.texts.text(kGoOnText);
    if (c < 1) {
        sequence_record* s = break_at(b);
        if (!s) return check;
        bool same = false, same_title = false;
        for (int k = kFirst; k <= kLast; ++k) {
            const playout_element& item = s->slots[k];
            // The element's own slot is left out, or an element already placed would be found as
            // its own double.
            if (!used(item) || k == slot) continue;
            if (!same && lower_description(item, today) == key) {
                same = true;
                check.questions.push_back(description + "\r\n" + v_.texts.text(kAlreadyInBreakText) + "\r\n" +
                                          go_on);
            }
            // Titles are compared when the element has one, genres otherwise, and only with items
            // valid today. The description test above takes items in any state. Each of the two
            // asks once at most.
            const std::string& wanted = title.empty() ? genre : title;
            if (same_title || wanted.empty() || item_state(item, today) != validity::valid) continue;
            const std::string have =
                ansi_lower_case(title.empty() ? read_field(item.label) : read_field(item.title));
            if (have == wanted) {
                same_title = true;
                check.questions.push_back(
                    (title.empty() ? read_field(element.label) : read_field(element.title)) + "\r\n" +
                    v_.texts.text(kAlreadyInBreakText) + "\r\n" + go_on);
            }
        }
        // A maximum of 0 means no limit. The break is measured as it stands, so the element counts
        // only if it is already in a slot.
        if (s->maximum_duration > 0 && sequence_duration(today, b, 0, -1) > s->maximum_duration)
            check.questions.push_back(v_.texts.text(kOverMaximumText) + " " + sectotime(s->maximum_duration) +
                                      "\r\n" + go_on);
        return check;
    }
    bool asked = false;
    auto& customers = v_.breaks.customer_table;
    for (std::size_t i = 1; i < customers.size(); ++i) {
        if (read_field(customers[i].name).empty()) continue;
        for (int k = kFirst; k <= kLast; ++k) {
            const playout_element& spot = customers[i].slots[k];
            // Only media files count as spots here, and the element's own place is passed over.
            if (spot.kind != element_kind::media_file || (static_cast<std::int32_t>(i) == c && k == slot))
                continue;
            if (lower_description(spot, today) != key) continue;
            // Another customer's spot refuses at once. After a match with the same customer the
            // search goes on, since a later customer may still have the spot.
            if (static_cast<std::int32_t>(i) != c) {
                check.refused = true;
                check.error_title = v_.texts.text(kRefusedTitleText);
                check.error_text = description + "\r\n" + v_.texts.text(kOtherCustomerText) + "\r\n" +
                                   read_field(customers[i].name);
                return check;
            }
            if (!asked) {
                asked = true;
                check.questions.push_back(description + "\r\n" + v_.texts.text(kSameCustomerText) + "\r\n" +
                                          go_on);
            }
        }
    }
    return check;
}

// Copies calendar and properties from the first customer spot with the same description, in table
// order. Returns false, with the element unchanged, when there is none.
bool BreakSchedule::prendi_calendario_cliente(playout_element& element) {
    const std::int32_t today = BreakSchedule::today();
    const std::string key = lower_description(element, today);
    auto& customers = v_.breaks.customer_table;
    for (std::size_t i = 1; i < customers.size(); ++i) {
        for (int k = kFirst; k <= kLast; ++k) {
            const playout_element& spot = customers[i].slots[k];
            if (!used(spot) || lower_description(spot, today) != key) continue;
            element.validity_rule = spot.validity_rule;
            element.element_properties = spot.element_properties;
            write_debug_log("Take calendar from customer " + describe(element, today) + " - " +
                            validity_rule_text(element.validity_rule, v_.texts));
            return true;
        }
    }
    return false;
}

// The same search over the breaks' items. Break b's slot is skipped, so that an element already
// placed there does not find itself.
bool BreakSchedule::prendi_calendario_oggetto(playout_element& element, std::int32_t b, std::int32_t slot) {
    const std::int32_t today = BreakSchedule::today();
    const std::string key = lower_description(element, today);
    auto& table = v_.breaks.sequence_table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (int k = kFirst; k <= kLast; ++k) {
            if (static_cast<std::int32_t>(i) == b && k == slot) continue;
            const playout_element& item = table[i].slots[k];
            if (!used(item) || lower_description(item, today) != key) continue;
            element.validity_rule = item.validity_rule;
            element.element_properties = item.element_properties;
            write_debug_log("Take calendar from object at " +
                            sectotime(static_cast<float>(table[i].time_of_day)) + " - index:" +
                            std::to_string(k) + " - " + validity_rule_text(element.validity_rule, v_.texts));
            return true;
        }
    }
    return false;
}

// Fits the element's calendar to that of the break's slot 0. Weekdays and months can only be
// narrowed, so applying it again after the break's calendar has widened does not bring days back.
void BreakSchedule::autoset_calendar_from_sequence(playout_element& element, std::int32_t b) {
    const sequence_record* s = break_at(b);
    if (!s) return;
    breaks_changed(v_.breaks);  // the element is often one of the breaks' items
    const validity_rule& band = s->slots[0].validity_rule;
    validity_rule& rule = element.validity_rule;
    constexpr std::uint16_t kWeekdays = 0x7F, kDayRules = 0xFF80, kMonths = 0xFFF;
    const auto flags = static_cast<std::uint16_t>(band.day_flags);
    const auto months = static_cast<std::uint16_t>(band.month_mask);
    // Decides only whether a log line is written; the calendar is worked out either way.
    const bool fitted =
        (flags & kWeekdays) != kWeekdays || (flags & kDayRules) != 0 || (months & kMonths) != kMonths;
    // Weekdays are intersected, the day rules above them united. An element with 0x7F in a break
    // with 0x9F keeps weekdays 0x1F and gains rule 0x80, which makes 0x9F.
    rule.day_flags = static_cast<std::int16_t>(
        (static_cast<std::uint16_t>(rule.day_flags) & (flags | kDayRules)) | (flags & kDayRules));
    // The bits above the twelve months pass through unchanged.
    rule.month_mask =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(rule.month_mask) & (months | ~kMonths));
    // A break without a timer mode leaves the element's own in place.
    if (s->slots[0].element_properties.timer_mode != 0)
        element.element_properties.timer_mode = s->slots[0].element_properties.timer_mode;
    if (fitted)
        write_debug_log("AutoSet calendar from sequence " + sectotime(static_cast<float>(s->time_of_day)) +
                        " - " + describe(element, today()) + " - " +
                        validity_rule_text(rule, v_.texts));
}

// Carries a replacement through. With a customer's spot current, the breaks' items that match the
// old spot in object_clipboard[0] become the new one; with a break current, its item is copied
// over the selected slots.
void BreakSchedule::replace_object(std::span<const std::int32_t> selected_slots) {
    SpotDataTables& t = v_.spot;
    breaks_changed(v_.breaks);
    const std::int32_t today = BreakSchedule::today();
    const std::int32_t slot = t.current_slot;
    auto log_replace = [&](const sequence_record& s, int k, const playout_element& old_item,
                           const playout_element& placed) {
        write_debug_log(sectotime(static_cast<float>(s.time_of_day)) + "(" + std::to_string(k) +
                        ") Replace: " + describe(old_item, today) + " - with - " +
                        describe(placed, today) + " - " +
                        validity_rule_text(placed.validity_rule, v_.texts));
    };
    if (t.current_break == -1 && t.current_customer > 0 && slot >= kFirst && slot <= kLast &&
        static_cast<std::size_t>(t.current_customer) < v_.breaks.customer_table.size()) {
        const customer_record& customer =
            v_.breaks.customer_table[static_cast<std::size_t>(t.current_customer)];
        const playout_element old_spot = t.object_clipboard[0];
        const playout_element spot = customer.slots[slot];
        const std::string key = lower_description(old_spot, today);
        if (!key.empty()) {
            // Stays 0 unless another slot of the customer has the old spot's description. Only
            // then is the description ambiguous, and items are told apart by object_id.
            std::int32_t old_id = 0;
            for (int k = kFirst; k <= kLast; ++k)
                if (k != slot && used(customer.slots[k]) &&
                    lower_description(customer.slots[k], today) == key)
                    old_id = old_spot.object_id;
            for (std::size_t b = 0; b < v_.breaks.sequence_table.size(); ++b) {
                sequence_record& s = v_.breaks.sequence_table[b];
                for (int k = kFirst; k <= kLast; ++k) {
                    playout_element& item = s.slots[k];
                    if (!used(item)) continue;
                    const playout_element before = item;
                    // Matched by description, an item takes the new spot but keeps its own
                    // calendar and properties. Matched by id, it must also be of the same kind,
                    // and it takes over the spot's calendar as well.
                    if (item.object_id == 0 || old_id == 0) {
                        if (lower_description(item, today) != key) continue;
                        item = spot;
                        item.validity_rule = before.validity_rule;
                        item.element_properties = before.element_properties;
                    } else {
                        if (item.object_id != old_id || item.kind != spot.kind) continue;
                        item = spot;
                    }
                    log_replace(s, k, before, item);
                    // Comes after the copy, since the spot's calendar knows nothing of this
                    // break's own limits.
                    autoset_calendar_from_sequence(item, static_cast<std::int32_t>(b));
                    breaks_written(static_cast<std::int32_t>(b));
                }
            }
        }
    } else if (sequence_record* s = break_at(t.current_break); s && slot >= kFirst && slot <= kLast) {
        // A copy, because each put_break_item estimates the break again and may change the lengths
        // in this very slot.
        const playout_element current = s->slots[slot];
        for (std::int32_t k : selected_slots) {
            if (k == slot || k < kFirst || k > kLast || !used(s->slots[k])) continue;
            log_replace(*s, k, s->slots[k], current);
            put_break_item(t.current_break, k, current);
        }
    }
    // Cleared on every path, also when nothing was replaced.
    t.replace_mode = 0;
}

// Returns the first slot whose item holds the position, or 0 for none. Day 0 means today, and only
// expired items give their position up, so one that is not valid yet still keeps it.
std::int32_t BreakSchedule::position_taken(std::int32_t b, std::int32_t position) const {
    const sequence_record* s = break_at(b);
    if (!s) return 0;
    for (int k = kFirst; k <= kLast; ++k) {
        const playout_element& item = s->slots[k];
        if (used(item) && item.element_properties.live_mode == position &&
            item_state(item, 0) != validity::expired)
            return k;
    }
    return 0;
}

}  // namespace vorna
