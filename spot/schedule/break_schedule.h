// The model under the spot program's schedule: a break's expected duration, the placement rules that
// say whether a spot may still go into a break, and the working copy through which every insert into
// or removal from the 39 item slots of the current customer or break goes.
//
// Every date is given by the caller (a whole day number; 0 is today by the program's clock), so the
// lists, the placement windows and the tests decide which day is meant.
//
// What differs from the studio's original program, for safety:
// - A break or customer index outside its table is refused (the rules answer "free", the estimate
//   answers the extra seconds, the working copy answers 0) instead of reading past the table.
// - A refused insert changes nothing: the record, the flags and the current slot stay as they were
//   (the original stepped the current slot back before refusing).
// - A timed event (sub-type 22) keeps the time of day it waits for in its rule's last day: its state
//   is taken without a last day, so the estimate counts its length instead of taking it for expired.
//
// Threading contract: user-interface thread only (the tables belong to the program's state).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>  // IWYU pragma: keep
#include <vector>

#include "remote/playlists/break_tables.h"
#include "remote/records/catalogue_records.h"
#include "remote/settings/operator_messages.h"
#include "remote/songs/validity_rules.h"
#include "spot/customers/customer_spot_durations.h"
#include "spot/customers/spot_data_tables.h"
#include "spot/schedule/break_writes.h"
#include "spot/schedule/folded_text.h"
#include "spot/schedule/item_descriptions.h"
#include "spot/schedule/real_durations.h"

namespace vorna {

// The rules' answers: the programs' true and false.
inline constexpr std::int32_t kRuleFree = -1;
inline constexpr std::int32_t kRuleConflict = 0;

// The parts the schedule reaches. Each may be null (a window or a test of the schedule alone): then
// the default said for it.
struct SchedulePorts {
    // The item descriptions the rules compare and the logs show. Null: the trimmed title, else the
    // trimmed file text.
    const ItemDescriptions* descriptions = nullptr;
    // The real play lengths of the estimate. Null: an item's duration stays.
    ItemRealDurations* real_durations = nullptr;
    // Slot 0's duration of a customer whose spots an item stands for. Null: it stays.
    CustomerSpotDurations* customers = nullptr;
    // The information message of full item slots (language text 626). Null: a log line.
    OperatorMessages* messages = nullptr;
};

// The slices the schedule works on.
struct ScheduleView {
    BreakTables& breaks;
    SpotDataTables& spot;
    std::span<const random_category_record> random_categories;  // 0..last; 0 is never drawn
    HolidayTable holidays;
    const LanguageTexts& texts;

    // The spot program's slices: its breaks, customers and commercials, the studio's categories, its
    // holidays and its language.
    template <class State>
    static ScheduleView of(State& state) {
        return {state.breaks, state.spot,
                std::span<const random_category_record>(state.random.random_table.data(),
                                                        state.random.random_table.size()),
                HolidayTable(state.program.holiday_table.data(), kHolidayEntries), state.config.texts};
    }
};

class BreakSchedule final : public BreakWrites {
public:
    explicit BreakSchedule(ScheduleView view, SchedulePorts ports = {});

    // BreakWrites. A written break's expected duration is worked out for today; a customer's change
    // works out every break's again (their rotation items stand for the customers' spots).
    bool put_break_item(std::int32_t b, int slot, const playout_element& item) override;
    bool put_customer_item(std::int32_t c, int slot, const playout_element& item) override;
    void breaks_written(std::int32_t b) override;
    void customers_written(std::int32_t c) override;
    // The one told after every write (null: nobody); the schedule tab while it exists.
    void watch(BreakWatch* watch) { watch_ = watch; }

    // The day number of today (the program's clock): date 0 of the validity check.
    std::int32_t today() const;
    // The item's description text on the day (descrivioggetto's line).
    std::string describe(const playout_element& item, std::int32_t day) const;

    // The state (validity::) of the rule on the day; day 0 is today.
    std::int32_t validity(const validity_rule& rule, std::int32_t day) const;
    // The state of a break or customer item on the day.
    std::int32_t item_state(const playout_element& item, std::int32_t day) const;

    // The expected length of break b on the day, plus extra: mode -1 counts the items valid on the
    // day, mode 0 every item that has not expired. Updates the lengths of the break's random-file and
    // timed-event items and every item's real play length. An unknown break gives extra.
    float sequence_duration(std::int32_t day, std::int32_t b, float extra, std::int32_t mode);
    // The break list's refresh: sequence_duration (mode -1, no extra) of every break into its expected
    // duration, the random-file categories valid on the day gathered once for all breaks. Every
    // break is read again: many windows write break items, so nothing read earlier is trusted. The
    // schedule tab estimates the rows it shows and the rest in slices on later turns of the loop.
    void refresh_expected_durations(std::int32_t day);
    // The same for the breaks first..first + count - 1 of the table (the part that lies in it).
    void refresh_expected_durations(std::int32_t day, std::size_t first, std::size_t count);

    // What the same-spot and same-genre rules look for in a break, worked out once for a run of tests
    // (a plan, a chooser, a grid): the spot's description trimmed and lower-cased and its customer's
    // genre lower-cased; an empty text leaves its rule out.
    struct SpotKey {
        CaseFolding folding;
        std::string description;
        std::string genre;
    };
    // The key of a description (as given) and of customer c's genre (none for an unknown customer).
    SpotKey spot_key(std::string_view description, std::int32_t c) const;
    // kRuleFree when no item of break b valid on the day has the key's description (its own on
    // today's date, in any letter case) or the key's genre (any letter case); also for an unknown
    // break. object_in_sequence and genre_in_sequence are this rule with one of the texts.
    std::int32_t spot_or_genre_in_sequence(std::int32_t b, const SpotKey& key, std::int32_t day) const;

    // kRuleFree when no item of break b valid on the day has the description (trimmed and lower-cased
    // in place); also for an empty description or an unknown break.
    std::int32_t object_in_sequence(std::int32_t b, std::string& description, std::int32_t day) const;
    // kRuleFree when no item of break b valid on the day has the description of one of customer c's
    // spots (letter case counts); text receives the last item description looked at.
    std::int32_t customer_in_sequence(std::int32_t b, std::int32_t c, std::int32_t day,
                                      std::string& text) const;
    // kRuleFree when no item of break b valid on the day carries customer c's genre (case ignored);
    // also when the genre is empty.
    std::int32_t genre_in_sequence(std::int32_t b, std::int32_t c, std::int32_t day) const;

    // rotate_bands, on the customer report's own copy of the breaks: the used, enabled breaks with
    // rotation whose band is valid on the day and that share a band name pass their contents one on
    // (the first receives the last's); every time of day stays. true when a group was rotated.
    bool rotate_bands(std::vector<sequence_record>& breaks, std::int32_t day) const;

    // The working copy of the current customer's or break's slots 0..39: mode 0 opens an empty slot at
    // the current slot (stepped back to keep the slots packed), mode 1 removes the current slot's item
    // and moves the others up. -1 done (also at once for slot 0 or a replacement), 0 refused: the
    // slots are full, or there is no current record; a refusal changes nothing.
    std::int32_t edit_current_object_list(std::int32_t mode, std::int32_t replace_flag);

    // What placing an element asks first: a refusal (an error message), or the Yes/No questions to ask
    // in turn (title language text 44), where a No stops the placement.
    struct PlacementCheck {
        bool refused = false;
        std::string error_title;
        std::string error_text;
        std::vector<std::string> questions;
    };
    // confirm_object_placement: customer c above 0 checks the customers' spots (another customer's
    // use of the same item is refused); else break b's items and its maximum duration. The position
    // (customer or break, slot) itself is passed over.
    PlacementCheck confirm_object_placement(std::int32_t c, std::int32_t b, std::int32_t slot,
                                            const playout_element& element);

    // prendi_calendario_cliente: the rule and properties of the first customer spot with the same
    // description. true when one was found.
    bool prendi_calendario_cliente(playout_element& element);
    // prendi_calendario_oggetto: the same from the first break item with the same description, the
    // element's own break and slot passed over.
    bool prendi_calendario_oggetto(playout_element& element, std::int32_t b, std::int32_t slot);
    // autoset_calendar_from_sequence: fits the element's weekdays, day rules, months and chrono mode
    // to break b's band.
    void autoset_calendar_from_sequence(playout_element& element, std::int32_t b);

    // replace_object: spreads the item just written at the current slot. Customer context: the break
    // items copying the replaced spot (clipboard slot 0) become the new spot. Break context: the other
    // selected slots of the current break (selected_slots) become copies of the current item.
    // replace_mode is cleared.
    void replace_object(std::span<const std::int32_t> selected_slots = {});

    // The slot 1..39 of the first item of break b at the position (1 first, 2 last) that has not
    // expired today; 0 when none.
    std::int32_t position_taken(std::int32_t b, std::int32_t position) const;

private:
    // A random-file category valid on the day: its hours, its code list "|c1|c2|c3|" and its length.
    struct Candidate {
        std::uint32_t hours;
        std::string codes;
        float duration;
    };
    // The gathered categories of a day and the averages worked out from them, by the item's filter
    // texts and break hour (the categories do not change while one refresh runs).
    struct Candidates {
        std::vector<Candidate> list;
        std::unordered_map<std::string, float> averages;  // -1: no category passed
    };
    Candidates candidates(std::int32_t day) const;
    float estimate(std::int32_t day, sequence_record& s, float extra, std::int32_t mode, Candidates* ready);
    sequence_record* break_at(std::int32_t b);
    const sequence_record* break_at(std::int32_t b) const;
    const customer_record* customer_at(std::int32_t c) const;
    void estimate_random_file(playout_element& item, std::int32_t break_time, std::int32_t day,
                              Candidates& candidates);
    std::string lower_description(const playout_element& item, std::int32_t day) const;

    ScheduleView v_;
    // What follows a write of break b (-1 every break).
    void follow_write(std::int32_t b);

    SchedulePorts p_;
    BreakWatch* watch_ = nullptr;
    mutable ValidityDay facts_{};  // of the day last tested
};

}  // namespace vorna
