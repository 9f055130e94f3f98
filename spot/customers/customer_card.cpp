/*
 * Fills the pages of a customer's card and carries out its changes on the customer and break
 * tables. A customer's objects sit in the slots of its record and their airings are separate
 * elements in the slots of the breaks, so a rename, a genre change or the removal of an object
 * goes through both tables. is_airing_of links an airing to its object for the counting, the
 * listing and the removal. The editing commands work in memory and raise the customers or
 * sequences flag of the shared spot tables. object_rows also writes into the record that it lists.
 */
#include "spot/customers/customer_card.h"

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/command_codes.h"
#include "remote/songs/validity_rules.h"
#include "remote/studiolink/studio_frame.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/customers/customer_list.h"

namespace vorna {

namespace {

constexpr const char* kCrLf = "\r\n";

// Two digits with a leading zero shown blank ("05" -> " 5").
std::string blank_two_digits(int n) {
    std::string t = n < 10 ? "0" + std::to_string(n) : std::to_string(n);
    return nascondizeri(t, false);
}

// A day of 0 or below means no date and gives an empty text.
std::string general_date(std::int32_t day) { return day > 0 ? format_date_serial(day, "General Date") : ""; }

}  // namespace

CustomerCard::CustomerCard(SpotDataFiles& files, BreakTables& breaks, SpotDataTables& spot,
                           const LanguageTexts& texts, StudioSender& studio, HourMaskText hour_mask_text)
    : files_(files),
      breaks_(breaks),
      spot_(spot),
      texts_(texts),
      studio_(studio),
      hour_mask_text_(hour_mask_text) {}

std::int32_t CustomerCard::today() const { return today_day_number(); }

// Index 0 is refused, so customers start at 1. The pointer leads into the table itself: writes
// through it take effect at once, and it must not be kept across a change of the table's size.
customer_record* CustomerCard::customer(std::int32_t c) {
    if (c < 1 || static_cast<std::size_t>(c) >= breaks_.customer_table.size()) return nullptr;
    return &breaks_.customer_table[static_cast<std::size_t>(c)];
}

// Unlike customers, breaks are counted from 0, so index 0 is accepted here.
sequence_record* CustomerCard::sequence(std::int32_t b) {
    if (b < 0 || static_cast<std::size_t>(b) >= breaks_.sequence_table.size()) return nullptr;
    return &breaks_.sequence_table[static_cast<std::size_t>(b)];
}

ElementText CustomerCard::describe(const playout_element& e) const {
    return files_.describe(e);
}

// The comparison key is the description line, trimmed and in lower case. It serves for elements
// that cannot be matched by object id, and it changes whenever the described text does.
std::string CustomerCard::key_of(const playout_element& e) const {
    return ansi_lower_case(trim_blanks(describe(e).line));
}

// Decides in three steps: the kinds must agree, an item that names another customer is refused,
// then the ids or the texts settle it. object_key must be key_of(object), worked out once by the
// caller so that the object is not described again for each item.
bool CustomerCard::is_airing_of(const playout_element& item, std::int32_t c, const playout_element& object,
                                const std::string& object_key) const {
    if (item.kind == 0 || item.kind != object.kind) return false;
    if (c > 0 && item.customer_index > 0 && item.customer_index != c) return false;
    // When both sides carry an id, it alone decides, even if the descriptions differ: ids 7 and 7
    // match, 7 and 8 do not. If either id is missing, the item must name exactly this customer and
    // have the same key.
    if (object.object_id != 0 && item.object_id > 0) return item.object_id == object.object_id;
    return item.customer_index == c && key_of(item) == object_key;
}

// ---- page 1 ------------------------------------------------------------------------------------

std::vector<std::string> CustomerCard::customer_genres() const {
    std::vector<std::string> found;
    for (std::size_t c = 1; c < breaks_.customer_table.size(); ++c) {
        std::string g = read_field(breaks_.customer_table[c].genre);
        if (!g.empty()) found.push_back(std::move(g));
    }
    // The stable sort ignores letter case and keeps table order among equal genres, so the
    // spelling of the customer that comes first in the table is the one that survives below:
    // "Rock" before "rock" leaves "Rock".
    std::stable_sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return ansi_lower_case(a) < ansi_lower_case(b);
    });
    std::vector<std::string> out;
    for (std::string& g : found) {
        // Equal genres are neighbours after the sort, so a comparison with the last one kept is
        // enough.
        if (!out.empty() && ansi_lower_case(out.back()) == ansi_lower_case(g)) continue;
        if (out.size() >= 512) break;
        out.push_back(std::move(g));
    }
    return out;
}

// Checks the typed name, tells the studio, then changes the record, the customer's own objects and
// the matching break items. An empty or unchanged name, or one that another customer has in any
// letter case, returns before anything is sent or written.
RenameResult CustomerCard::rename(std::int32_t c, std::string_view typed) {
    customer_record* rec = customer(c);
    if (!rec) return RenameResult::unchanged;
    const std::string old_name = read_field(rec->name);
    const std::string new_name = clean_customer_name(typed);
    if (new_name.empty() || new_name == old_name) return RenameResult::unchanged;
    const std::string wanted = ansi_lower_case(new_name);
    for (std::size_t k = 1; k < breaks_.customer_table.size(); ++k) {
        if (static_cast<std::int32_t>(k) == c) continue;  // a change of letter case only is allowed
        if (ansi_lower_case(read_field(breaks_.customer_table[k].name)) == wanted)
            return RenameResult::in_use;
    }
    studio_.send_to_studio(customer_name_payload(old_name, new_name));
    // The copy keeps the old name: the break items below are looked up with the record as it was
    // before the rename, since they still carry the old texts.
    const customer_record before = *rec;
    write_field(rec->name, new_name);
    spot_.customers_modified = kModified;
    // With no old name the work ends here, and neither the objects nor the break items get a new
    // title.
    if (old_name.empty()) return RenameResult::renamed;
    auto rename_element = [&new_name](playout_element& e) {
        write_field(e.title, new_name);
        // For this kind the file name field holds the customer's name too, so both fields must
        // change together.
        if (e.kind == element_kind::random_file) write_field(e.file_name, new_name);
    };
    for (playout_element& e : rec->slots)
        if (e.kind != 0) rename_element(e);
    for (sequence_record& s : breaks_.sequence_table) {
        // A time of 0 marks a free entry of the break table, whose slots are not to be touched.
        if (s.time_of_day == 0) continue;
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            if (!item_of_customer(s.slots[k], c, before)) continue;
            rename_element(s.slots[k]);
            spot_.sequences_modified = kModified;
        }
    }
    return RenameResult::renamed;
}

void CustomerCard::set_field(std::int32_t c, int index, std::string_view text) {
    customer_record* rec = customer(c);
    if (!rec) return;
    const std::string_view t = trim_blanks(text);
    switch (index) {
        case 0:
            write_field(rec->address, t);
            break;
        case 1:
            write_field(rec->fiscal_data, t);
            break;
        case 2:
            write_field(rec->email, t);
            break;
        case 3:
            write_field(rec->notes, t);
            break;
        case 4:
            // The mask is built anew from the digits typed, one bit per digit, and other
            // characters are skipped. "1, 3" gives 2 + 8 = 10; a repeated digit changes nothing
            // and an empty text clears the mask.
            rec->customer_mask = 0;
            for (char ch : t)
                if (ch >= '0' && ch <= '9') rec->customer_mask |= 1 << (ch - '0');
            break;
        default:
            // An unknown index leaves before the flag is raised, so nothing is marked as modified.
            return;
    }
    spot_.customers_modified = kModified;
}

void CustomerCard::set_genre(std::int32_t c, std::string_view genre) {
    customer_record* rec = customer(c);
    if (!rec) return;
    const std::string old_genre = read_field(rec->genre);
    const std::string new_genre(trim_blanks(genre));
    if (new_genre == old_genre) return;
    write_field(rec->genre, new_genre);
    // Free slots get the label as well, since there is no test of the kind here.
    for (playout_element& e : rec->slots) write_field(e.label, new_genre);
    for (sequence_record& s : breaks_.sequence_table) {
        if (s.time_of_day == 0) continue;
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            playout_element& item = s.slots[k];
            // An item is relabelled only while its label still equals the old genre; one that was
            // given a different label keeps it. This is why old_genre is read before the record is
            // overwritten.
            if (!item_of_customer(item, c, *rec) || read_field(item.label) != old_genre) continue;
            write_field(item.label, new_genre);
            spot_.sequences_modified = kModified;
        }
    }
    spot_.customers_modified = kModified;
}

// ---- page 2 ------------------------------------------------------------------------------------

void CustomerCard::count_airings(std::int32_t c, playout_element& object, const std::string& key,
                                 std::int32_t day, std::int32_t& first, std::int32_t& last, int& count) {
    // Adds to first, last and count without resetting them, so one pair of dates can gather the
    // period of several objects. It also widens the object's own validity to cover the airings
    // found. Free and disabled breaks do not count.
    for (const sequence_record& s : breaks_.sequence_table) {
        if (s.time_of_day <= 0 || s.disabled != 0) continue;
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            const playout_element& item = s.slots[k];
            if (!is_airing_of(item, c, object, key)) continue;
            std::int32_t from = item.validity_rule.first_day, to = item.validity_rule.last_day;
            // A period without a first day, or one that ends before it begins, is treated as open:
            // both ends become 0 and the object's validity is left alone.
            if (from <= 0 || from > to) from = to = 0;
            if (from > 0) {
                if (object.validity_rule.first_day <= 0 || from < object.validity_rule.first_day)
                    object.validity_rule.first_day = from;
                if (to > object.validity_rule.last_day) object.validity_rule.last_day = to;
            }
            // An open item starts today, but its end stays 0 until last has been updated, so it
            // cannot push the last day forward. After that the end becomes today too, and the loop
            // below tests a single day.
            if (from == 0) from = day;
            first = std::min(first, from);
            last = std::max(last, to);
            if (to == 0) to = day;
            for (std::int32_t d = from; d <= to; ++d) {
                // A day counts when the break's own rule, held in slot 0, and the item's rule both
                // allow it. An item valid from day 98 to 102 is tested on five days and adds at
                // most 5.
                if (files_.check_calendario_spot(s.slots[0].validity_rule, d) == 1 &&
                    files_.check_calendario_spot(item.validity_rule, d) == 1) ++count;
            }
        }
    }
}

std::vector<CardObjectRow> CustomerCard::object_rows(std::int32_t c) {
    std::vector<CardObjectRow> rows;
    customer_record* rec = customer(c);
    if (!rec) return rows;
    const std::int32_t day = today();
    const std::string name = read_field(rec->name);
    const std::string genre = read_field(rec->genre);
    // first starts at the open day as a mark for "none found yet", so that any real date is
    // smaller.
    std::int32_t first = kOpenDay, last = 0;
    float longest = 0;
    for (int s = 0; s <= kLastSpotSlot; ++s) {
        playout_element& e = rec->slots[s];
        if (e.kind == 0) continue;
        // Name and genre are written into the object before it is described, so that the row's
        // text and the key made from it rest on the record's present values.
        write_field(e.title, name);
        write_field(e.label, genre.substr(0, 30));
        const ElementText d = describe(e);
        CardObjectRow row;
        row.slot = s;
        row.icon = s == 0 ? 42 : 1;
        row.number = blank_two_digits(s);
        row.description = d.line;
        longest = std::max(longest, e.duration);
        int count = 0;
        count_airings(c, e, ansi_lower_case(trim_blanks(d.line)), day, first, last, count);
        // Slot 0 stands for the customer as a whole; its dates are filled in after the loop, when
        // the period of all the objects is known.
        if (s > 0) {
            std::int32_t from = e.validity_rule.first_day, to = e.validity_rule.last_day;
            // from and to are copies, so the conversion to this year affects the row and the
            // totals but not the rule stored in the object.
            yearless_range_to_this_year(from, to);
            // A first day of 0 means none and is left out, because it would otherwise win every
            // minimum.
            if (from > 0) first = std::min(first, from);
            last = std::max(last, to);
            row.first_day = general_date(from);
            row.last_day = general_date(to);
        }
        row.airings = count == 0 ? "" : std::to_string(count);
        rows.push_back(std::move(row));
    }
    // Offers one free place at most. The search stops at the first free slot, and its row goes to
    // the end of the list even when used slots follow it; a free slot 0 gives no row.
    for (int s = 0; s <= kLastSpotSlot; ++s) {
        if (rec->slots[s].kind != 0) continue;
        if (s >= 1) {
            CardObjectRow row;
            row.slot = s;
            row.free_slot = true;
            row.number = blank_two_digits(s);
            row.description = texts_.text(184);
            rows.push_back(std::move(row));
        }
        break;
    }
    if (!rows.empty()) {
        // The mark for "none found" becomes 0 here, so that it reaches neither the list nor the
        // record. Objects valid 98..102 and 100..110 give 98..110.
        const std::int32_t shown_first = first == kOpenDay ? 0 : first;
        rows[0].first_day = format_date(shown_first, "General Date");
        rows[0].last_day = format_date(last, "General Date");
        rec->slots[0].duration = longest;
        rec->slots[0].validity_rule.first_day = shown_first;
        rec->slots[0].validity_rule.last_day = last;
    }
    return rows;
}

std::string CustomerCard::object_information(std::int32_t c, int slot) {
    customer_record* rec = customer(c);
    if (!rec || slot < 0 || slot > kLastSpotSlot || rec->slots[slot].kind == 0) return {};
    const playout_element& e = rec->slots[slot];
    const ElementText d = describe(e);
    // The hour text function may be unset; the hours line then stays in the text with nothing
    // after its label.
    const std::string hours =
        hour_mask_text_ ? hour_mask_text_(static_cast<std::uint32_t>(e.validity_rule.hour_mask)) : "";
    return d.line + kCrLf + texts_.text(279) + ":  " + nascondizeri(sectotime(e.duration), true) + kCrLf +
           texts_.text(241) + ": " + weekday_mask_text(e.validity_rule.day_flags, texts_) + kCrLf +
           texts_.text(833) + ": " + month_mask_text(e.validity_rule.month_mask) + kCrLf + texts_.text(150) +
           ": " + hours + kCrLf + d.extra;
}

// ---- page 3 ------------------------------------------------------------------------------------

std::vector<CardAiringRow> CustomerCard::airing_rows(std::int32_t c, int slot) {
    std::vector<CardAiringRow> rows;
    customer_record* rec = customer(c);
    if (!rec) return rows;
    // A used slot limits the list to the airings of that object. Any other value, a free slot
    // included, lists all the customer's items.
    const bool one_object = slot >= 0 && slot <= kLastSpotSlot && rec->slots[slot].kind != 0;
    std::string key;
    if (one_object) {
        key = key_of(rec->slots[slot]);
    } else {
        files_.customer_spot_duration(c, today());
    }
    std::vector<std::pair<std::int32_t, CardAiringRow>> found;
    for (std::size_t b = 0; b < breaks_.sequence_table.size(); ++b) {
        const sequence_record& s = breaks_.sequence_table[b];
        if (s.time_of_day <= 0) continue;
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            const playout_element& item = s.slots[k];
            if (item.kind == 0) continue;
            const bool match =
                one_object ? is_airing_of(item, c, rec->slots[slot], key) : item_of_customer(item, c, *rec);
            if (!match) continue;
            CardAiringRow row;
            // Break index and slot together identify the item and are the pair that remove_airings
            // expects.
            row.brk = static_cast<std::int32_t>(b);
            row.slot = k;
            row.time = sectotime(static_cast<float>(s.time_of_day));
            row.weekdays = weekday_mask_text(item.validity_rule.day_flags, texts_);
            row.first_day = general_date(item.validity_rule.first_day);
            row.last_day = general_date(item.validity_rule.last_day);
            row.position = blank_two_digits(k);
            // The marks are added behind the slot number: slot 5 with live mode 2 and flag 0x08
            // shows " 5 !! r".
            if (item.element_properties.live_mode == 1) row.position += " !";
            if (item.element_properties.live_mode == 2) row.position += " !!";
            if (item.element_properties.flags & 0x08) row.position += " r";
            // Disabled breaks are listed in grey here, whereas count_airings leaves them out, so
            // the rows and the airings number of an object can differ.
            if (s.disabled != 0) row.text = kCardGrey;
            found.emplace_back(s.time_of_day, std::move(row));
        }
    }
    for (std::size_t i = 0; i < found.size(); ++i)
        found[i].second.number = blank_two_digits(static_cast<int>(i + 1));
    // The sort compares the time as text. It is stable, so the items of one break stay in slot
    // order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.second.time < b.second.time; });
    for (auto& f : found) rows.push_back(std::move(f.second));
    return rows;
}

std::vector<std::string> CustomerCard::band_names() const {
    std::vector<std::string> names;
    for (const sequence_record& s : breaks_.sequence_table) {
        std::string band = read_field(s.slots[0].element_properties.log_title);
        if (!band.empty()) names.push_back(std::move(band));
    }
    std::sort(names.begin(), names.end());
    // unique drops neighbours only and therefore needs the sort before it. Both compare letter
    // case, so two spellings of a band stay two names.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::pair<std::string, std::int32_t>> CustomerCard::band_times(std::string_view band) const {
    std::vector<std::pair<std::string, std::int32_t>> times;
    const std::string wanted(trim_blanks(band));
    for (std::size_t b = 0; b < breaks_.sequence_table.size(); ++b) {
        const sequence_record& s = breaks_.sequence_table[b];
        // The band's name is held in slot 0 of the break. The index returned beside the time tells
        // apart breaks that show the same time.
        if (s.time_of_day > 0 && read_field(s.slots[0].element_properties.log_title) == wanted)
            times.emplace_back(sectotime(static_cast<float>(s.time_of_day)), static_cast<std::int32_t>(b));
    }
    return times;
}

// ---- commands ----------------------------------------------------------------------------------

int CustomerCard::first_free_slot(std::int32_t c) const {
    // 0 means that the customer is unknown or that its slots are full. It cannot be mistaken for a
    // place, since the search begins at the first spot slot.
    if (c < 1 || static_cast<std::size_t>(c) >= breaks_.customer_table.size()) return 0;
    const customer_record& rec = breaks_.customer_table[static_cast<std::size_t>(c)];
    for (int s = kFirstSpotSlot; s <= kLastSpotSlot; ++s)
        if (rec.slots[s].kind == 0) return s;
    return 0;
}

void CustomerCard::remove_break_slot(sequence_record& s, int slot) {
    remove_item_slot(s.slots, slot, spot_.empty_sequence->slots[kFirstSpotSlot]);
}

// Removes the object's airings from the breaks first and the object itself last, logging what
// goes. The removed object is left in the clipboard entry 0; the airings are not put there.
bool CustomerCard::remove_object(std::int32_t c, int slot) {
    customer_record* rec = customer(c);
    if (!rec || slot < kFirstSpotSlot || slot > kLastSpotSlot || rec->slots[slot].kind == 0) return false;
    const playout_element object = rec->slots[slot];
    const ElementText d = describe(object);
    const std::string key = ansi_lower_case(trim_blanks(d.line));
    spot_.object_clipboard[0] = object;
    write_debug_log(read_field(rec->name) + " Remove at" + std::to_string(c) + " " + d.line + " - " +
                    files_.rule_text(object.validity_rule) + " - " + d.extra);
    for (sequence_record& s : breaks_.sequence_table) {
        if (s.time_of_day == 0) continue;
        // k does not advance after a removal, because another item may now stand in the same slot
        // and has to be tested too. The loop still ends, as each pass either moves on or takes one
        // airing away.
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot;) {
            const playout_element& item = s.slots[k];
            if (!is_airing_of(item, c, object, key)) {
                ++k;
                continue;
            }
            const ElementText id = describe(item);
            write_debug_log(sectotime(static_cast<float>(s.time_of_day)) + " Remove at" + std::to_string(k) +
                            " " + id.line + " - " + files_.rule_text(item.validity_rule) + " - " + id.extra);
            remove_break_slot(s, k);
            spot_.sequences_modified = kModified;
        }
    }
    // A slot of the customer's record is filled from the element template, not from the empty
    // break that remove_break_slot uses.
    remove_item_slot(rec->slots, slot, spot_.element_template[0]);
    spot_.customers_modified = kModified;
    return true;
}

int CustomerCard::remove_airings(std::vector<std::pair<std::int32_t, int>> airings) {
    // Within a break the highest slot goes first, so that a removal cannot shift an item still to
    // be removed. With slots 3 and 5 chosen, 5 goes and then 3; the other way round, the item of
    // slot 5 could have moved before its turn.
    std::sort(airings.begin(), airings.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    // A pair given twice must go, or the second removal would take whatever item then stands in
    // that slot.
    airings.erase(std::unique(airings.begin(), airings.end()), airings.end());
    int removed = 0;
    for (const auto& [b, k] : airings) {
        if (b < 0 || static_cast<std::size_t>(b) >= breaks_.sequence_table.size()) continue;
        if (k < kFirstSpotSlot || k > kLastSpotSlot) continue;
        sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(b)];
        if (s.slots[k].kind == 0) continue;
        // Each removal overwrites the clipboard, so the last item removed is the one that remains
        // there.
        spot_.object_clipboard[0] = s.slots[k];
        const ElementText d = describe(s.slots[k]);
        write_debug_log(sectotime(static_cast<float>(s.time_of_day)) + " Remove at" + std::to_string(k) +
                        " " + d.line + " - " + files_.rule_text(s.slots[k].validity_rule) + " - " + d.extra);
        remove_break_slot(s, k);
        spot_.sequences_modified = kModified;
        ++removed;
    }
    return removed;
}

std::optional<CustomerCard::Period> CustomerCard::proposed_period(int code, std::int32_t c, int slot) const {
    if (c < 1 || static_cast<std::size_t>(c) >= breaks_.customer_table.size()) return std::nullopt;
    if (slot < 0 || slot > kLastSpotSlot) return std::nullopt;
    const playout_element& e = breaks_.customer_table[static_cast<std::size_t>(c)].slots[slot];
    if (e.kind == 0) return std::nullopt;
    const std::int32_t t = today();
    // Starts from the object's own validity. With today 100 and an object valid 90..95, code 46
    // moves the start to 100 and the end follows to 100. Code 47 turns 100..120 into 98..120, and
    // printed_period is what cuts the end.
    Period p{e.validity_rule.first_day, e.validity_rule.last_day};
    if (code == 46 && p.from < t) p.from = t;
    if (code == 47 && p.from >= t) p.from = t - 2;
    if (p.to < p.from) p.to = p.from;
    return p;
}

CustomerCard::Period CustomerCard::printed_period(int code, Period p) const {
    const std::int32_t t = today();
    // Code 46 keeps both ends at today or later; any other code keeps them at yesterday or
    // earlier. With today 100, 98..120 becomes 98..99. Both ends are limited in the same way, so a
    // period in the right order stays so.
    if (code == 46) {
        p.from = std::max(p.from, t);
        p.to = std::max(p.to, t);
    } else {
        if (p.from >= t) p.from = t - 1;
        if (p.to >= t) p.to = t - 1;
    }
    return p;
}

std::string CustomerCard::tail_list_payload(std::int32_t c, int slot) {
    // The argument begins with a separator: customer 12 and slot 3 give ";12;3".
    return command_payload(CMD_TAIL_LIST, ";" + std::to_string(c) + ";" + std::to_string(slot));
}

std::int32_t CustomerCard::new_break_like(std::int32_t like) {
    spot_.sequences_modified = kModified;
    if (like < 0 || static_cast<std::size_t>(like) >= breaks_.sequence_table.size()) return -1;
    const std::int32_t n = files_.free_sequence_slot();
    if (n < 0) return -1;
    // The model is copied by value, so the writes to the new entry cannot alter it.
    const sequence_record model = breaks_.sequence_table[static_cast<std::size_t>(like)];
    // The new entry itself is left out of the test, since whatever time it still holds is about to
    // be replaced.
    auto used = [this, n](std::int32_t t) {
        for (std::size_t b = 0; b < breaks_.sequence_table.size(); ++b)
            if (static_cast<std::int32_t>(b) != n && breaks_.sequence_table[b].time_of_day == t) return true;
        return false;
    };
    std::int32_t t = model.time_of_day;
    for (int tries = 0; tries < kSecondsPerDay; ++tries) {
        // Tries the seconds after the model's time until one is unused, so that the copy does not
        // share its time with another break. 36000 leads to 36001, and 86399 wraps to 1.
        t = t % (kSecondsPerDay - 1) + 1;  // 1..86399, never the free mark
        if (!used(t)) break;
    }
    sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(n)];
    s = model;
    s.time_of_day = t;
    // The copy keeps the model's slot 0 with its rule and band, while the spot slots are emptied,
    // so the new break starts without items.
    for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) s.slots[k] = spot_.empty_sequence->slots[k];
    return n;
}

}  // namespace vorna
