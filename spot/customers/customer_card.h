// The customer card's model: what its three pages show of one customer (its data, its objects with
// their airings in the breaks, the airings of one object or of all), and what its edits write into the
// customer and the breaks: the rename, the data fields and the digit mask, the genre, the removal of
// objects and of airings, the periods of the two reports, a new break like another one, and the
// choices of the placement combos that the placement windows read.
//
// An item of a break is one of the customer's objects (airing counts, airing lists, removals) when it
// carries the object's id, or, when one of the two has no id, when it belongs to the customer (its
// customer index) and has the object's description. Another customer's item with the same description
// is never counted, listed, removed or renamed.
//
// What differs from the studio's original program, for safety:
// - Removing an object removes the breaks' items of this object only (matched as above), not every
//   item of any customer with the same description.
// - A genre is applied when the operator commits it (a choice in the list, Enter, leaving the box),
//   not at every key; and it changes only this customer's items, not every item with the old genre.
// - A rename that changes only the letter case of the customer's own name is allowed: the customer
//   itself is no other customer that has the name.
// - The two days of a report's period are passed as two numbers, never packed into one integer.
// - A new break made like another gets a time of day of its own (the free mark 0 would make it a free
//   record: it would not be saved and the next new break would take the same record).
// - Removing several airings of one break removes the later slots first, so the slots of the others
//   do not move before their turn.
//
// Threading contract: user-interface thread only (the tables belong to the program's state).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/playlists/break_tables.h"
#include "spot/customers/spot_data_files.h"
#include "spot/customers/spot_data_tables.h"
#include "spot/schedule/break_writes.h"

namespace vorna {

class StudioSender;

inline constexpr std::int32_t kOpenDay = 0x7FFFFFFF;
inline constexpr std::uint32_t kCardBlack = 0x000000;
inline constexpr std::uint32_t kCardWhite = 0xFFFFFF;
inline constexpr std::uint32_t kCardGrey = 0xAAAAAA;

// The choices of the placement combos (kept for the whole run, restored whenever the card refills its
// combos); the placement windows read them.
struct PlacementChoices {
    int position = 0;         // cblistaposizione
    int quantity = 0;         // cblistaquantita
    int band[2] = {0, 0};     // cblistasequenze (0) and (1)
    int time[3] = {0, 0, 0};  // cblistaorario (1) and (2)
    int position2 = 0;        // cblistaposizione2
};

// One row of the objects page (listaoggetticliente).
struct CardObjectRow {
    int slot = 0;
    bool free_slot = false;  // the row that offers the first free slot (language text 184)
    int icon = 0;
    std::string number;       // column 0: the slot, a leading zero blank
    std::string description;  // column 1
    std::string first_day;    // columns 2 and 3
    std::string last_day;
    std::string airings;  // column 4: blank for none
    std::uint32_t back = kCardBlack;
    std::uint32_t text = kCardWhite;
};

// One row of the airing list (listaoraricliente).
struct CardAiringRow {
    std::int32_t brk = 0;  // the row's tag
    int slot = 0;          // column 0 (hidden)
    std::string number;    // column 1
    std::string time;      // column 2, hh:mm:ss
    std::string weekdays;  // column 3
    std::string first_day;
    std::string last_day;
    std::string position;  // column 6: the slot with its marks
    std::uint32_t back = kCardBlack;
    std::uint32_t text = kCardWhite;
};

// The hours of a rule as the break schedule writes them.
using HourMaskText = std::string (*)(std::uint32_t hour_mask);

// The result of a rename.
enum class RenameResult { unchanged, in_use, renamed };

class CustomerCard {
public:
    // A rename goes to the studio (CMD_CUSTOMER_NAME); hour_mask_text may be null: then the hours
    // are left out of an object's information. "Today" is the program clock's. Every change of a
    // customer or break record goes through writes (the schedule's).
    CustomerCard(SpotDataFiles& files, BreakTables& breaks, SpotDataTables& spot, const LanguageTexts& texts,
                 StudioSender& studio, BreakWrites& writes, HourMaskText hour_mask_text);

    PlacementChoices& choices() { return choices_; }

    customer_record* customer(std::int32_t c);
    sequence_record* sequence(std::int32_t b);
    // The item's description for today (descrivioggetto on a copy), and its text lower-cased.
    ElementText describe(const playout_element& e) const;
    std::string key_of(const playout_element& e) const;
    // Whether break item `item` is customer c's object `object` (see the header's rule).
    bool is_airing_of(const playout_element& item, std::int32_t c, const playout_element& object,
                      const std::string& object_key) const;

    // ---- page 1 --------------------------------------------------------------------------------
    // ClienteContaGeneri: the distinct genres of the customers, ascending, letter case ignored for
    // the duplicates, at most 512.
    std::vector<std::string> customer_genres() const;
    // cmdnomecliente_Click after the input box: typed is the new name as typed.
    RenameResult rename(std::int32_t c, std::string_view typed);
    // tbinfocliente (index 0 address, 1 fiscal data, 2 e-mail, 3 notes, 4 the mask's digits).
    void set_field(std::int32_t c, int index, std::string_view text);
    // The genre committed in cbinfocliente: the customer, its elements and its items in the breaks.
    void set_genre(std::int32_t c, std::string_view genre);

    // ---- page 2 --------------------------------------------------------------------------------
    // The object rows; also writes the customer's name and genre into its elements, widens their
    // days over their airings and gives element 0 the longest duration and the whole period.
    std::vector<CardObjectRow> object_rows(std::int32_t c);
    // The information label of an object row (empty for a free slot).
    std::string object_information(std::int32_t c, int slot);

    // ---- page 3 --------------------------------------------------------------------------------
    // The airings of object slot (below 0: every item of the customer), sorted by time.
    std::vector<CardAiringRow> airing_rows(std::int32_t c, int slot);
    // The band names of the breaks, ascending and each once.
    std::vector<std::string> band_names() const;
    // The times of the used breaks of a band: (hh:mm:ss, break index), in table order.
    std::vector<std::pair<std::string, std::int32_t>> band_times(std::string_view band) const;

    // ---- commands ------------------------------------------------------------------------------
    // The first free slot 1..39 of the customer, 0 when they are all in use.
    int first_free_slot(std::int32_t c) const;
    // Removes object slot of customer c (into clipboard record 0) and its airings from the breaks;
    // false when the slot holds nothing.
    bool remove_object(std::int32_t c, int slot);
    // Removes the airings (break, slot): the later slots of a break first.
    int remove_airings(std::vector<std::pair<std::int32_t, int>> airings);
    // The period the report proposes (46 the coming airings, 47 the aired log) for object slot.
    struct Period {
        std::int32_t from = 0;
        std::int32_t to = 0;
    };
    std::optional<Period> proposed_period(int code, std::int32_t c, int slot) const;
    // The period the report prints after the period window gave from and to.
    Period printed_period(int code, Period chosen) const;
    // CMD_TAIL_LIST: 0xF8 0x18 ";" customer ";" slot (the frame adds the zero byte).
    static std::string tail_list_payload(std::int32_t c, int slot);
    // Command 56: a new break like break `like` with a time of day of its own and no items; its index,
    // -1 when there is no free record.
    std::int32_t new_break_like(std::int32_t like);

private:
    void count_airings(std::int32_t c, playout_element& object, const std::string& key, std::int32_t today,
                       std::int32_t& first, std::int32_t& last, int& count);
    void remove_break_slot(sequence_record& s, int slot);
    std::int32_t today() const;
    // Customer c written, and the breaks too when breaks_changed.
    void written(std::int32_t c, bool breaks_changed);

    SpotDataFiles& files_;
    BreakTables& breaks_;
    SpotDataTables& spot_;
    const LanguageTexts& texts_;
    StudioSender& studio_;
    BreakWrites& writes_;
    HourMaskText hour_mask_text_;
    PlacementChoices choices_;
};

}  // namespace vorna
