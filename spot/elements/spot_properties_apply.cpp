// propok_Click of the spot program, on the records.
#include "spot/elements/spot_properties_apply.h"

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/operator_questions.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

namespace {

// Carries a confirmed properties edit onto the playout records it reaches. collect first writes
// the window's choices into the working properties; confirm then picks one of three paths, several
// rows, one item or a break's band, and asks where more than one item may change. The helpers on
// each path change records in place and note them in a Written, which write reports once at the
// end. The current break, customer and slot are read again when an answer arrives, so they have to
// stay put while a question is open.
constexpr int kConfirmText = 767, kDaysText = 598, kApplyToText = 666, kQuestionTitleText = 44;
// A selected row with this icon number or a higher one is skipped by apply_rows.
constexpr int kFooterIcon = 100;

bool used(const playout_element& e) { return e.kind != element_kind::empty; }

std::string time_text(std::int32_t seconds) { return sectotime(static_cast<float>(seconds)); }

}  // namespace

SpotPropertiesApply::SpotPropertiesApply(BreakTables& breaks, SpotDataTables& spot, BreakSchedule& schedule,
                                         const SpotElementDescriber& describer, const LanguageTexts& texts,
                                         OperatorQuestions& questions)
    : breaks_(breaks),
      spot_(spot),
      schedule_(schedule),
      describer_(describer),
      texts_(texts),
      questions_(questions) {}

void SpotPropertiesApply::collect(element_properties& p, const PropertiesChoices& c) {
    apply_properties_choices(p, c, 2);
    // Set after the shared helper, so the window's start and stop points stand whatever it put
    // there.
    p.start_mode = static_cast<std::uint8_t>(c.start_point);
    p.stop_mode = static_cast<std::uint8_t>(c.stop_point);
    // Start 3 with stop 2 gives stop 4, and start 4 with stop 4 gives 5. A stop of 0 or above 4 is
    // kept whatever the start is.
    if (p.stop_mode >= 1 && p.stop_mode <= 4 && p.stop_mode <= p.start_mode)
        p.stop_mode = static_cast<std::uint8_t>(p.start_mode + 1);
}

bool SpotPropertiesApply::same_spot(const playout_element& item, std::int32_t item_owner,
                                    const playout_element& target, std::int32_t target_owner,
                                    const std::string& wanted) const {
    // The text has to match in every case; ids and owners only narrow the match further. Empty
    // slots drop out before a description is built.
    if (!used(item) || lower_line(item) != wanted) return false;
    // Two known ids settle the matter, and the owners are then not compared.
    if (item.object_id > 0 && target.object_id > 0) return item.object_id == target.object_id;
    // Owners 3 and 5 are different spots; owners 0 and 5 still match, because 0 is unknown.
    return item_owner <= 0 || target_owner <= 0 || item_owner == target_owner;
}

std::string SpotPropertiesApply::line(const playout_element& e) const {
    return describer_.describe(e, 0).line_text;
}

std::string SpotPropertiesApply::lower_line(const playout_element& e) const {
    return ansi_lower_case(line(e));
}

void SpotPropertiesApply::ask(const std::string& text, std::function<void(bool)> then) {
    // The answer may come after confirm has returned, so the continuation is moved into the
    // call-back, and this object must live until the question is answered.
    questions_.ask_yes_no(text, texts_.text(kQuestionTitleText), [then = std::move(then)](bool yes) {
        guarded("propok_Click", [&] { then(yes); });
    });
}

// current_break selects the table: -2 the banners, -1 the customer cards, 0 and up a break. The
// result points into the table itself, so writing through it changes the record. The slot must be
// in range for a banner too, although it does not choose the banner.
playout_element* SpotPropertiesApply::current_target() {
    const std::int32_t b = spot_.current_break, c = spot_.current_customer, k = spot_.current_slot;
    if (k < 0 || k > kLastSpotSlot) return nullptr;
    if (b == -2)
        return c >= 0 && static_cast<std::size_t>(c) < kBannerEntries ? &spot_.banner_table[c] : nullptr;
    if (b == -1) {
        // Customer numbers start at 1; entry 0 of the table is not accepted as a card.
        if (c < 1 || static_cast<std::size_t>(c) >= breaks_.customer_table.size()) return nullptr;
        return &breaks_.customer_table[static_cast<std::size_t>(c)].slots[k];
    }
    if (b < 0 || static_cast<std::size_t>(b) >= breaks_.sequence_table.size()) return nullptr;
    return &breaks_.sequence_table[static_cast<std::size_t>(b)].slots[k];
}

// Follows the same contexts as current_target, but takes record and slot from the row. A banner
// has no slots, so its row's slot is replaced by 0 before the range check.
playout_element* SpotPropertiesApply::row_element(const SelectedItemRow& row) {
    const std::int32_t r = row.record, k = spot_.current_break == -2 ? 0 : row.slot;
    if (k < 0 || k > kLastSpotSlot) return nullptr;
    if (spot_.current_break == -2)
        return r >= 0 && static_cast<std::size_t>(r) < kBannerEntries ? &spot_.banner_table[r] : nullptr;
    if (spot_.current_break == -1) {
        if (r < 1 || static_cast<std::size_t>(r) >= breaks_.customer_table.size()) return nullptr;
        return &breaks_.customer_table[static_cast<std::size_t>(r)].slots[k];
    }
    if (r < 0 || static_cast<std::size_t>(r) >= breaks_.sequence_table.size()) return nullptr;
    return &breaks_.sequence_table[static_cast<std::size_t>(r)].slots[k];
}

// r counts only in a break context; banners and customers are noted by a single flag.
void SpotPropertiesApply::written_in_context(Written& w, std::int32_t r) const {
    if (spot_.current_break == -2) {
        w.banners = true;
    } else if (spot_.current_break == -1) {
        w.customers = true;
    } else {
        w.breaks.insert(r);
    }
}

void SpotPropertiesApply::write(const Written& w) {
    if (w.banners) spot_.banners_modified = kModified;
    // The set holds each break once, so a break with several changed items is reported a single
    // time.
    for (std::int32_t b : w.breaks) schedule_.breaks_written(b);
    // From a break's contents several customer cards may have changed, so no single customer is
    // named and -1 is passed.
    if (w.customers) schedule_.customers_written(spot_.current_break == -1 ? spot_.current_customer : -1);
}

void SpotPropertiesApply::apply(playout_element& e, const PropertiesEdit& edit) {
    // An empty std::function throws when called, so it is tested first. The properties come after
    // it and replace the item's whole set, not just the fields the operator touched.
    if (edit.set_duration) edit.set_duration(e);
    e.element_properties = edit.properties;
    e.colour = edit.colour;
}

// done is called once on each path, at once or after the answer. It gets true only after write has
// reported the changes.
void SpotPropertiesApply::confirm(const PropertiesEdit& edit, std::span<const SelectedItemRow> rows,
                                  std::function<void(bool)> done) {
    if (!current_target()) {
        done(false);  // a customer card without a current customer, or no such item
        return;
    }
    // A single selected row is not enough for this path; the edit then goes by the current item.
    if (rows.size() > 1) {
        const std::string text = cut_and_trim(texts_.text(kConfirmText)) + " " + std::to_string(rows.size()) +
                                 " " + cut_and_trim(texts_.text(kDaysText)) + " ?";
        // The span only views the caller's rows, which may be gone when the answer arrives.
        std::vector<SelectedItemRow> copy(rows.begin(), rows.end());
        ask(text, [this, edit, copy = std::move(copy), done = std::move(done)](bool yes) {
            Written w;
            if (yes) apply_rows(edit, copy, w);
            apply_current(edit, w);  // a No changes the current item alone
            write(w);
            // True after a No as well, because the current item has been changed by then.
            done(true);
        });
        return;
    }
    // Slot 0 is the band. It counts as an item only with customer -1, where same_spot_copies
    // compares bands by their text; any other slot 0 goes on to the colour path below.
    const bool item = spot_.current_slot > 0 || spot_.current_customer == -1;
    if (item) {
        if (edit.apply_to == kApplyToSameSpots) {
            const std::string text = cut_and_trim(texts_.text(kConfirmText)) + " " +
                                     cut_and_trim(texts_.text(kApplyToText)) + " " + edit.title + " ?";
            ask(text, [this, edit, done = std::move(done)](bool yes) {
                if (!yes) {
                    done(false);
                    return;
                }
                Written w;
                apply_current(edit, w);
                same_spot_copies(edit, w);
                write(w);
                done(true);
            });
            return;
        }
        Written w;
        apply_current(edit, w);
        write(w);
        done(true);
        return;
    }
    // The band of a break.
    Written w;
    // Must run before apply_current: it finds the other bands by the current band's title, which
    // apply_current overwrites. With a band retitled from A to B, the reverse order would look for
    // B and miss the bands still called A.
    band_colours(edit, edit.apply_to == kApplyToSameSpots, w);
    apply_current(edit, w);
    write(w);
    done(true);
}

void SpotPropertiesApply::apply_rows(const PropertiesEdit& edit, const std::vector<SelectedItemRow>& rows,
                                     Written& w) {
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const SelectedItemRow& row = *it;
        if (row.icon >= kFooterIcon) continue;
        playout_element* e = row_element(row);
        // A row that names no record is left out, and the remaining rows are still applied.
        if (!e) continue;
        const std::int32_t slot = spot_.current_break == -2 ? 0 : row.slot;
        if (edit.set_duration) edit.set_duration(*e);
        const std::string described = line(*e);
        write_debug_log("Set properties at " + std::to_string(slot) + " " + described);
        e->element_properties = edit.properties;
        e->colour = edit.colour;
        written_in_context(w, row.record);
        if (spot_.current_break == -1) {
            // The customer's spot in every break.
            const std::string wanted = ansi_lower_case(described);
            for (sequence_record& s : breaks_.sequence_table) {
                // A record with time of day 0 is passed over in each walk through the sequence, so
                // it is neither changed nor marked.
                if (s.time_of_day == 0) continue;
                for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
                    playout_element& item = s.slots[k];
                    // In the customer context the row's record is the customer number, so it
                    // serves as the owner of the card's spot.
                    if (!same_spot(item, item.customer_index, *e, row.record, wanted)) continue;
                    apply(item, edit);
                    write_debug_log(time_text(s.time_of_day) + " Set properties at " + std::to_string(k) +
                                    " " + line(item) + " - " +
                                    validity_rule_text(item.validity_rule, texts_));
                    // The break number comes from the record's place in the table, so s must stay
                    // a reference; a copy would have an unrelated address. The third record gives
                    // 2.
                    const auto b = static_cast<std::int32_t>(&s - breaks_.sequence_table.data());
                    schedule_.autoset_calendar_from_sequence(item, b);
                    w.breaks.insert(b);
                }
            }
        } else if (spot_.current_break >= 0 && slot > 0) {
            schedule_.autoset_calendar_from_sequence(*e, row.record);
        }
    }
}

void SpotPropertiesApply::apply_current(const PropertiesEdit& edit, Written& w) {
    // Looked up again here, since a question may have been open since confirm made its check;
    // without a target nothing is noted as written.
    playout_element* e = current_target();
    if (!e) return;
    apply(*e, edit);
    written_in_context(w, spot_.current_break);
    write_debug_log("Set properties at " + std::to_string(spot_.current_slot) + " " + line(*e));
}

void SpotPropertiesApply::same_spot_copies(const PropertiesEdit& edit, Written& w) {
    playout_element* target = current_target();
    if (!target) return;
    const std::string wanted = lower_line(*target);
    // A customer card's owner is the card's number; elsewhere the item's own customer_index tells
    // it.
    const std::int32_t owner = spot_.current_break == -1 ? spot_.current_customer : target->customer_index;
    for (sequence_record& s : breaks_.sequence_table) {
        if (s.time_of_day == 0) continue;
        if (spot_.current_customer == -1) {
            playout_element& band = s.slots[0];
            // Compared by address, because the target has been edited already and its text equals
            // itself. Bands are matched on text alone, without ids or owners.
            if (&band == target || lower_line(band) != wanted) continue;
            apply(band, edit);
            w.breaks.insert(static_cast<std::int32_t>(&s - breaks_.sequence_table.data()));
            write_debug_log(time_text(s.time_of_day) + " Set properties at 0 " + line(band));
            continue;
        }
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            playout_element& item = s.slots[k];
            if (&item == target || !same_spot(item, item.customer_index, *target, owner, wanted)) continue;
            apply(item, edit);
            w.breaks.insert(static_cast<std::int32_t>(&s - breaks_.sequence_table.data()));
            write_debug_log(time_text(s.time_of_day) + " Set properties at " + std::to_string(k) + " " +
                            line(item));
        }
    }
    // Started from a customer card or a banner, the edit leaves the customer cards alone; only a
    // break context goes on to them.
    if (spot_.current_break < 0) return;
    // From the break contents: the customers' spots that are the same spot.
    for (std::size_t c = 1; c < breaks_.customer_table.size(); ++c) {
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            playout_element& spot = breaks_.customer_table[c].slots[k];
            // The card number stands for the owner, not the slot's customer_index.
            if (!same_spot(spot, static_cast<std::int32_t>(c), *target, owner, wanted)) continue;
            apply(spot, edit);
            w.customers = true;
        }
    }
}

// Other bands receive the colour alone; the current band gets the rest of the edit from
// apply_current afterwards.
void SpotPropertiesApply::band_colours(const PropertiesEdit& edit, bool every_band, Written& w) {
    playout_element* band = current_target();
    if (!band) return;
    const std::string name = read_field(band->element_properties.log_title);
    if (every_band) {
        for (sequence_record& s : breaks_.sequence_table) {
            // Titles must be equal to the letter here, unlike the lower-case comparison used for
            // spots.
            if (s.time_of_day == 0 || read_field(s.slots[0].element_properties.log_title) != name) continue;
            s.slots[0].colour = edit.colour;
            w.breaks.insert(static_cast<std::int32_t>(&s - breaks_.sequence_table.data()));
        }
    } else {
        band->colour = edit.colour;
        written_in_context(w, spot_.current_break);
    }
}

}  // namespace vorna
