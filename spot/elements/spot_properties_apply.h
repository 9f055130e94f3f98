// The confirmation of the spot program's element properties window (propok_Click) without its
// window: which items the working properties reach (the current item, the selected rows, the same
// spot in every break and customer), the questions asked first and the log lines. Every break and
// customer record it changes is written through the schedule's BreakWrites (marked, the breaks' stored
// durations worked out again, the schedule tab told); a banner is not a break item: the banners are
// marked modified here.
//
// Items count as the same spot when their description texts for today, in lower case, are equal.
//
// What differs from the studio's original program, for safety:
// - Two items whose object ids are both set are the same spot only when the ids are equal, and an
//   item without an id is another customer's spot when both owners are known and differ: an item of
//   another customer with the same description is left alone (the original changed it).
// - Answering No to the several-rows question changes the current item only (the original went on to
//   change every item that is the same spot, without the question it would otherwise ask).
// - Only the records that changed are marked, after the questions (the original marked the context's
//   records before asking, also when the answer changed nothing), and every break reached is worked out
//   again, not only the current one (a changed duration left the others' stored durations stale).
//
// Threading contract: user-interface thread; the questions answer through their call-backs.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/playlists/break_tables.h"
#include "remote/playlists/element_properties_ops.h"
#include "spot/customers/spot_data_tables.h"
#include "spot/elements/element_windows.h"
#include "spot/elements/spot_element_description.h"
#include "spot/schedule/break_schedule.h"

namespace vorna {

class OperatorQuestions;

// The apply-to choice (saved with the settings): 0 every item that is the same spot, 1 this item only.
inline constexpr int kApplyToSameSpots = 0;
inline constexpr int kApplyToCurrentOnly = 1;

struct PropertiesEdit {
    element_properties properties{};  // the working properties, complete
    std::int32_t colour = 0;          // the working colour
    int apply_to = kApplyToSameSpots;
    std::string title;  // the item's title, in the question of the apply-to choice
    // The window's set_object_duration (its hours, minutes and seconds) onto each item reached.
    // Empty: the durations stay.
    std::function<void(playout_element& element)> set_duration;
};

class SpotPropertiesApply {
public:
    // questions: the yes/no questions before a change (title language text 44).
    SpotPropertiesApply(BreakTables& breaks, SpotDataTables& spot, BreakSchedule& schedule,
                        const SpotElementDescriber& describer, const LanguageTexts& texts,
                        OperatorQuestions& questions);

    // propok_Click from step 2 on. done(true) when the window may hide (the edit was applied),
    // done(false) when it stays open with nothing changed.
    void confirm(const PropertiesEdit& edit, std::span<const SelectedItemRow> rows,
                 std::function<void(bool)> done);

    // The item current_break, current_customer and current_slot name; nullptr when there is none.
    playout_element* current_target();

    // propok_Click's step 1: the window's choices written into the working properties. The spot
    // program has no overlay exception: the chosen start and stop points stand, a stop point 1..4 not
    // after the start point becoming the start point + 1; the position in the break is kept.
    static void collect(element_properties& properties, const PropertiesChoices& choices);

private:
    // The records one confirmation changed.
    struct Written {
        std::set<std::int32_t> breaks;
        bool customers = false, banners = false;
    };
    playout_element* row_element(const SelectedItemRow& row);
    // The record of the context (a break, a customer, the banners) that row record r names, changed.
    void written_in_context(Written& w, std::int32_t r) const;
    // The changed records through the schedule's writes; the banners marked.
    void write(const Written& w);
    void apply(playout_element& e, const PropertiesEdit& edit);
    std::string line(const playout_element& e) const;
    std::string lower_line(const playout_element& e) const;
    void apply_rows(const PropertiesEdit& edit, const std::vector<SelectedItemRow>& rows, Written& w);
    void apply_current(const PropertiesEdit& edit, Written& w);
    void same_spot_copies(const PropertiesEdit& edit, Written& w);
    void band_colours(const PropertiesEdit& edit, bool every_band, Written& w);
    void ask(const std::string& text, std::function<void(bool)> then);
    // Whether item (owned by item_owner) is the same spot as target (owned by target_owner), whose
    // lower-case line text is `wanted`; an owner of 0 or less is not known.
    bool same_spot(const playout_element& item, std::int32_t item_owner, const playout_element& target,
                   std::int32_t target_owner, const std::string& wanted) const;

    BreakTables& breaks_;
    SpotDataTables& spot_;
    BreakSchedule& schedule_;
    const SpotElementDescriber& describer_;
    const LanguageTexts& texts_;
    OperatorQuestions& questions_;
};

}  // namespace vorna
