/*
 * Takes the choices made in the element properties window into the object being edited and, on
 * request, into other selected rows or equal objects. propok_Click fills the working group, finds
 * the object from the current customer, break and slot, and then branches on the number of
 * selected rows, the slot and the apply option. Questions are answered through a callback, so the
 * work behind them can run after propok_Click has returned; it relies on choices_ and on the
 * current indices of the spot tables still standing. give writes group, colour and length into one
 * object, and finish refreshes the main window before the caller's own callback runs.
 */
#include "spot/customers/element_properties_apply.h"

#include <cstdlib>

#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// Text that doesn't start with a number gives 0, so an empty slot column means slot 0 and an empty
// tag means index 0, which several_rows refuses for customers.
int number_of(const std::string& text) { return std::atoi(std::string(trim_blanks(text)).c_str()); }

}  // namespace

ElementPropertiesApply::ElementPropertiesApply(SpotDataFiles& files, BreakTables& breaks,
                                               SpotDataTables& spot, settings_record& settings,
                                               const LanguageTexts& texts, CustomerPropertiesApplyServices services)
    : files_(files),
      breaks_(breaks),
      spot_(spot),
      settings_(settings),
      texts_(texts),
      s_(std::move(services)) {}

// Only a stop point of 1 to 4 is moved, and only when it isn't past the start point: start 3 with
// stop 2 becomes stop 4, start 4 with stop 4 becomes 5. A stop of 0 stays 0 whatever the start is.
void ElementPropertiesApply::collect(element_properties& p, const PropertiesChoices& c) {
    apply_properties_choices(p, c, 2);
    // The spot program has no overlay exception: the chosen points stand, the stop point after the
    // start point.
    p.start_mode = static_cast<std::uint8_t>(c.start_point);
    p.stop_mode = static_cast<std::uint8_t>(c.stop_point);
    if (p.stop_mode >= 1 && p.stop_mode <= 4 && p.stop_mode <= p.start_mode)
        p.stop_mode = static_cast<std::uint8_t>(p.start_mode + 1);
}

// The description is made from a copy, so whatever the call does to its argument, the table's own
// element stays as it is.
std::string ElementPropertiesApply::describe(const playout_element& e) const {
    playout_element copy = e;
    return files_.services().descrivioggetto(copy).line;
}

// Trimmed and lower-cased, so two descriptions that differ only in case or outer blanks count as
// equal.
std::string ElementPropertiesApply::key_of(const playout_element& e) const {
    return ansi_lower_case(trim_blanks(describe(e)));
}

// Ids decide alone when both objects have one: 12 and 15 are different objects even with the same
// file. If either id is 0, the customer and the description key must both match. The key is the
// target's, passed in so that it is worked out once per search.
bool ElementPropertiesApply::same_object(const playout_element& item, std::int32_t item_customer,
                                         const playout_element& target, std::int32_t target_customer,
                                         const std::string& key) const {
    if (item.kind == 0) return false;
    if (item.object_id > 0 && target.object_id > 0) return item.object_id == target.object_id;
    if (item_customer != target_customer) return false;
    return key_of(item) == key;
}

// Needs choices_ and the working group filled by propok_Click. The whole group is replaced, log
// title and comment included, so anything still needed from the old group must be read before
// this.
void ElementPropertiesApply::give(playout_element& e) {
    set_object_duration(e, choices_.hours, choices_.minutes, choices_.seconds, settings_);
    e.element_properties = spot_.working_properties;
    e.colour = spot_.element_template[3].colour;
}

// The current break selects the table: -2 the banners, indexed by the current customer; -1 the
// customers, whose indices start at 1; 0 and above the breaks. Null means that the indices name no
// object.
playout_element* ElementPropertiesApply::target_object() {
    const std::int32_t c = spot_.current_customer, b = spot_.current_break, k = spot_.current_slot;
    if (k < 0 || k > kLastSpotSlot) return nullptr;
    if (b == -2)
        return c >= 0 && c < static_cast<std::int32_t>(kBannerEntries) ? &spot_.banner_table[c] : nullptr;
    if (b == -1) {
        if (c < 1 || static_cast<std::size_t>(c) >= breaks_.customer_table.size()) return nullptr;
        return &breaks_.customer_table[static_cast<std::size_t>(c)].slots[k];
    }
    if (b < 0 || static_cast<std::size_t>(b) >= breaks_.sequence_table.size()) return nullptr;
    return &breaks_.sequence_table[static_cast<std::size_t>(b)].slots[k];
}

void ElementPropertiesApply::propok_Click(const SpotPropertiesChoices& controls,
                                          std::function<void()> applied) {
    // Kept in a member because give reads the choices again when a question has been answered, by
    // which time the controls passed here may be gone.
    choices_ = controls.choices;
    collect(spot_.working_properties, choices_);
    playout_element* target = target_object();
    if (!target) return;  // a customer's object without a customer: the window stays open
    const std::int32_t b = spot_.current_break;
    const Target kind = b == -2 ? Target::banner : b == -1 ? Target::customer : Target::sequence;
    (kind == Target::banner     ? spot_.banners_modified
     : kind == Target::customer ? spot_.customers_modified
                                : spot_.sequences_modified) = kModified;
    const int list = kind == Target::banner ? 4 : kind == Target::customer ? -1 : 1;
    const std::vector<PropertiesRow> rows =
        s_.selected_rows ? s_.selected_rows(list) : std::vector<PropertiesRow>{};
    // With two or more rows selected the apply-to-equal option isn't looked at. The callback holds
    // its own copies of the rows and of applied, since both locals end with this call.
    if (rows.size() > 1) {
        const std::string text =
            texts_.text(767) + std::to_string(rows.size()) + " " + texts_.text(598) + " ?";
        s_.ask_yes_no(texts_.text(44), text, [this, kind, rows, applied](bool yes) {
            if (yes) several_rows(kind, rows);
            apply_target(false);
            finish(applied);
        });
        return;
    }
    // A slot above 0 is a spot or a break item; a current customer of -1 marks a band. Only these
    // two can spread to equal objects.
    if (spot_.current_slot > 0 || spot_.current_customer == -1) {
        if (!controls.apply_to_equal) {
            apply_target(false);
            return finish(applied);
        }
        const std::string text = texts_.text(767) + " " + controls.apply_equal_caption + " ?";
        s_.ask_yes_no(texts_.text(44), text, [this, applied](bool yes) {
            if (!yes) return;  // nothing changes and the window stays open
            apply_target(true);
            finish(applied);
        });
        return;
    }
    if (kind == Target::sequence && spot_.current_slot == 0) {
        // The band title is read now because apply_target replaces the group that holds it. The
        // colour goes to the slot 0 of each break with exactly this title, while the rest of the
        // group goes to the edited break alone.
        const std::int32_t colour = spot_.element_template[3].colour;
        const std::string band = read_field(target->element_properties.log_title);
        if (controls.apply_to_equal) {
            for (sequence_record& s : breaks_.sequence_table)
                if (read_field(s.slots[0].element_properties.log_title) == band) s.slots[0].colour = colour;
        } else {
            target->colour = colour;
        }
        spot_.sequences_modified = kModified;
    }
    apply_target(false);
    finish(applied);
}

// Each row is resolved to an object again through its tag and slot; rows that are no object, are
// out of range or point at an empty slot are passed over.
void ElementPropertiesApply::several_rows(Target kind, const std::vector<PropertiesRow>& rows) {
    for (const PropertiesRow& row : rows) {
        if (row.icon >= 100) continue;
        const int idx = number_of(row.tag);
        const int slot = row.icon == 18 || kind == Target::banner ? 0 : number_of(row.column0);
        if (slot < 0 || slot > kLastSpotSlot) continue;
        playout_element* e = nullptr;
        if (kind == Target::banner && idx >= 0 && idx < static_cast<int>(kBannerEntries))
            e = &spot_.banner_table[idx];
        if (kind == Target::customer && idx >= 1 &&
            static_cast<std::size_t>(idx) < breaks_.customer_table.size())
            e = &breaks_.customer_table[static_cast<std::size_t>(idx)].slots[slot];
        if (kind == Target::sequence && idx >= 0 &&
            static_cast<std::size_t>(idx) < breaks_.sequence_table.size())
            e = &breaks_.sequence_table[static_cast<std::size_t>(idx)].slots[slot];
        if (!e || e->kind == 0) continue;
        give(*e);
        const std::string d = describe(*e);
        log("Set properties at " + std::to_string(slot) + " " + d);
        if (kind == Target::customer) {
            const std::string key = ansi_lower_case(trim_blanks(d));
            // A customer's object also lives as copies in the breaks. Each copy takes the same
            // properties, and its calendar is then set from the break it stands in.
            for (std::size_t b = 0; b < breaks_.sequence_table.size(); ++b) {
                sequence_record& s = breaks_.sequence_table[b];
                if (s.time_of_day == 0) continue;
                for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
                    playout_element& item = s.slots[k];
                    if (!same_object(item, item.customer_index, *e, idx, key)) continue;
                    give(item);
                    log(sectotime(static_cast<float>(s.time_of_day)) + " Set properties at " +
                        std::to_string(k) + " " + d + " - " +
                        files_.services().validity_rule_text(item.validity_rule));
                    if (s_.autoset_calendar) s_.autoset_calendar(item, static_cast<std::int32_t>(b));
                }
                spot_.sequences_modified = kModified;
            }
        }
        if (kind == Target::sequence && slot > 0 && s_.autoset_calendar) s_.autoset_calendar(*e, idx);
    }
}

void ElementPropertiesApply::apply_target(bool on) {
    // Looked up again instead of being kept from propok_Click: a table that grew while the
    // question was open could have moved its records and left an old pointer dangling.
    playout_element* target = target_object();
    if (!target) return;
    give(*target);
    log("Set properties at " + std::to_string(spot_.current_slot) + " " + describe(*target));
    if (on && (spot_.current_slot > 0 || spot_.current_customer == -1)) propagate(*target);
}

void ElementPropertiesApply::propagate(const playout_element& target_ref) {
    // Compared through a copy, because the band loop below also reaches the edited break and
    // writes into it.
    const playout_element target = target_ref;
    const std::string d = describe(target);
    const std::string key = ansi_lower_case(trim_blanks(d));
    const bool band = spot_.current_customer == -1;
    // A customer's object belongs to the customer being edited; a break item names its owner in
    // its own customer_index.
    const std::int32_t owner = spot_.current_break == -1 ? spot_.current_customer : target.customer_index;
    spot_.sequences_modified = kModified;
    for (sequence_record& s : breaks_.sequence_table) {
        if (s.time_of_day == 0) continue;
        const std::string time = sectotime(static_cast<float>(s.time_of_day));
        if (band) {
            if (key_of(s.slots[0]) != key) continue;
            give(s.slots[0]);
            log(time + " Set properties at 0 " + d);
            continue;
        }
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            playout_element& item = s.slots[k];
            if (&item == &target_ref || !same_object(item, item.customer_index, target, owner, key)) continue;
            give(item);
            log(time + " Set properties at " + std::to_string(k) + " " + d);
        }
    }
    // Going back to the customers is only for a break's item: a customer's object is itself the
    // source, and a band has no counterpart there.
    if (spot_.current_break < 0 || band) return;
    // A break's item: the customers' objects it copies.
    for (std::size_t c = 1; c < breaks_.customer_table.size(); ++c) {
        customer_record& rec = breaks_.customer_table[c];
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            playout_element& e = rec.slots[k];
            if (!same_object(e, static_cast<std::int32_t>(c), target, owner, key)) continue;
            give(e);
            spot_.customers_modified = kModified;
        }
    }
}

void ElementPropertiesApply::finish(const std::function<void()>& applied) {
    if (s_.refresh_main) s_.refresh_main();
    if (applied) applied();
}

}  // namespace vorna
