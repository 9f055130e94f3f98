// Drawing random files: the catalogue, the customers' spots and the studio's folders.
#include "remote/rotation/random_file_draw.h"

#include <algorithm>
#include <cmath>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/date_value.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/command_codes.h"
#include "remote/records/element_ops.h"
#include "remote/rotation/genre_description.h"
#include "remote/rotation/random_catalogue.h"
#include "remote/rotation/random_files_rows.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/songs/validity_rules.h"
#include "remote/studiolink/link_files.h"

namespace vorna {

namespace {

// Stands in for the minutes of rest of something never played. It is about 4,000 years in minutes,
// so even after a random amount below today's day number is taken off, it stays far above any real
// rest. On day 45000 a never played entry scores about 2147438647 or more, while one that rested
// 60 days scores 86400.
constexpr std::int64_t kNeverScore = 2147483647;
constexpr std::uint32_t kRemoveDuplicate = 0x1000;  // property flag bit 12 of a drawn element
constexpr std::uint32_t kSpotFlagsCleared = item_flag::drawn | item_flag::prepared;  // bits 1 and 14
// Slot 0 is left out of the spot draw, so a spot_index of 0 can mean that the element is not a
// customer's spot.
constexpr int kFirstSpotSlot = 1, kLastSpotSlot = 39;

std::string dashes(char c) { return std::string(70, c); }

// The result is used as a shift into the 24-hour masks, so hour 24 becomes 0. A date that cannot
// be split also counts as hour 0.
int hour_of(double date) {
    const std::optional<CivilDateTime> c = split_date_value(date);
    const int h = c ? c->hour : 0;
    return h == 24 ? 0 : h;
}

std::string general_date(double d) { return format_date(d, "General Date"); }

// Whole minutes between two date-times, without sign.
std::int64_t minutes_between(double a, double b) { return std::llabs(date_diff_minutes(a, b)); }

bool same_ignoring_case(const std::string& a, const std::string& b) {
    return ansi_lower_case(a) == ansi_lower_case(b);
}

}  // namespace

// The clock, the random source and the tables are held by reference and the ports as plain
// pointers, so they must outlive this object.
RandomFileDraw::RandomFileDraw(RandomDrawTables tables, const Clock& clock, RandomSource& random,
                               RandomDrawPorts ports)
    : tables_(tables), clock_(clock), random_(random), ports_(ports) {}

bool RandomFileDraw::open_media(playout_element& e) {
    return ports_.media && ports_.media->sound_header1(e, 1, false) != 0;
}

void RandomFileDraw::message(const std::string& title, const std::string& text) {
    if (ports_.messages) {
        ports_.messages->show_message(title, text, 0);
    } else {
        write_debug_log(title + " - " + text);
    }
}

// The draw for callers that need their answer at once. A missing media file is still asked of the
// studio, but no wait is set up: the caller gets 0 although the element already names the chosen
// file. A studio folder cannot be served here and is only logged.
float RandomFileDraw::genera_casuale(playout_element& element, int mode) {
    Need need;
    const std::int32_t result = draw(element, mode, need);
    if (need.studio_pick) {
        write_debug_log("genera_casuale: the studio's folder " + read_field(element.second_text) +
                        " is drawn only by a draw that can wait for the studio");
    } else if (!need.missing_file.empty() && ports_.files) {
        ports_.files->request_file(need.missing_file, 6);
    }
    return static_cast<float>(result);
}

// Works on a copy, so the caller's element stays as it was and the outcome reaches it only through
// done. A draw that needs nothing from the studio calls done before this method returns; otherwise
// done comes later, from finish. Callers must cope with both.
void RandomFileDraw::draw_random_file(const playout_element& element, DrawDone done) {
    playout_element e = element;
    if (e.kind == element_kind::random_file && e.sub_type == random_sub_type::studio_category) {
        start_studio_pick(e, std::move(done));
        return;
    }
    Need need;
    const std::int32_t result = draw(e, 0, need);
    // An empty missing_file covers both a finished draw and one that found nothing; result tells
    // them apart. Without a files port nobody could deliver the file, so the draw ends here too.
    if (need.missing_file.empty() || !ports_.files) {
        if (done) done(result, e);
        return;
    }
    ports_.files->request_file(need.missing_file, 6);
    // The slot stays at -1, which marks this as a wait for a file name instead of a side
    // connection.
    Wait w;
    w.missing_file = need.missing_file;
    w.element = e;
    w.done = std::move(done);
    wait(std::move(w));
}

// Reads the request, then hands it to the customer or the catalogue draw. It answers -1 when
// something was drawn and 0 when not; in mode 2 it answers the shortest length in seconds. When it
// answers 0, need may say what the studio has to supply. Exceptions are logged and become 0, and
// the element may then be partly changed.
std::int32_t RandomFileDraw::draw(playout_element& e, int mode, Need& need) {
    int lastsub = 1;
    try {
        const LanguageTexts& texts = tables_.config.texts;
        const std::string file_text = read_field(e.file_name);
        std::string codes[6] = {read_field(e.code_a1), read_field(e.code_a2), read_field(e.code_a3),
                                read_field(e.code_b1), read_field(e.code_b2), read_field(e.code_b3)};
        const std::string title = read_field(e.title);
        write_debug_log(dashes('['));
        const int hour = hour_of(e.item_date);
        // The list is a member shared by successive draws, and both draw methods only append to
        // it. Without this a draw could pick an index left over from the one before.
        candidates_.clear();
        if (!file_text.empty() && !same_ignoring_case(file_text, title)) {
            // An element of the older list format: its two codes stand in the file text.
            const std::string raw(cut_at_zero(std::string_view(e.file_name, sizeof e.file_name)));
            // The codes sit in fixed columns of ten characters: "ROCK      POP" gives "ROCK" and
            // "POP". The size test on the second one is needed because substr throws when its
            // start lies beyond the end of the text.
            codes[0] = cut_and_trim(raw.substr(0, 10));
            codes[1] = raw.size() > 10 ? cut_and_trim(raw.substr(10, 10)) : std::string();
            e.codes_moved = 1;
        }
        // When the first code equals language text 128, the second and third are emptied with it.
        // The commas keep all three clears under the one condition.
        if (codes[0] == cut_and_trim(texts.text(128))) codes[0].clear(), codes[1].clear(), codes[2].clear();
        std::string place = read_field(e.minilist_name);
        // For an element out of a break, the break's time and log title replace the minilist name.
        // An index outside the table leaves the name as it is. The text is used only in the
        // message shown when nothing fits.
        if (e.item_flags & item_flag::from_break) {
            const std::vector<sequence_record>& breaks = tables_.breaks.sequence_table;
            if (e.break_index >= 0 && static_cast<std::size_t>(e.break_index) < breaks.size()) {
                const sequence_record& b = breaks[static_cast<std::size_t>(e.break_index)];
                place = sectotime(static_cast<float>(b.time_of_day)) + " " +
                        read_field(b.slots[0].element_properties.log_title);
            }
        }

        if (e.sub_type == random_sub_type::studio_category) {
            need.studio_pick = mode == 0;
            return 0;
        }
        const std::string description = descrivigenere(
            e, texts, [this](int language) { return tables_.config.language_list.name(language); });
        write_debug_log(cut_and_trim(texts.text(5)) + " - " + cut_and_trim(texts.text(123)) + "(" +
                        file_text + ") - " + description +
                        " - at: " + format_date(e.item_date, "dd.mm.yy - hh.nn.ss") +
                        " - Fascia:" + std::to_string(hour) + " - Cliente:" + title);
        lastsub = 2;
        // A file text equal to the title names a customer. Only mode 0 draws a spot; the other
        // modes answer 0 here, so the length question covers catalogue entries alone.
        if (!file_text.empty() && same_ignoring_case(file_text, title))
            return mode == 0 ? draw_customer(e, mode, file_text, hour) : 0;
        return draw_category(e, mode, codes, description + "\r\n\r\n" + place, hour, need);
    } catch (...) {
        write_debug_log("Error on genera_casuale: " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}) +
                        " - lastsub:" + std::to_string(lastsub));
        return 0;
    }
}

// Scores the customer's playable spots by their rest, picks one and turns the request into a copy
// of it. What belongs to the request's place in its list is kept, the rest comes from the spot.
// Nothing is changed when no spot fits.
std::int32_t RandomFileDraw::draw_customer(playout_element& e, int mode, const std::string& file_text,
                                           int hour) {
    (void)mode;
    const LanguageTexts& texts = tables_.config.texts;
    std::vector<customer_record>& customers = tables_.breaks.customer_table;
    const HolidayTable holidays(tables_.archive.holiday_table.data(), kHolidayEntries);
    // The search starts at 1, so 0 is free to mean that no customer has this name.
    std::size_t found = 0;
    for (std::size_t c = 1; c < customers.size(); ++c) {
        if (same_ignoring_case(read_field(customers[c].name), file_text)) {
            found = c;
            break;
        }
    }
    const std::int32_t today = static_cast<std::int32_t>(std::floor(clock_.now()));
    if (found) {
        for (int slot = kFirstSpotSlot; slot <= kLastSpotSlot; ++slot) {
            const playout_element& spot = customers[found].slots[static_cast<std::size_t>(slot)];
            // A random-file slot is itself a request and not something that can be played, so it
            // is passed over like an empty one.
            if (spot.kind == element_kind::empty || spot.kind == element_kind::random_file) continue;
            if (check_calendario(spot.validity_rule, 0, holidays) != 1) continue;
            // Bit h of the mask stands for hour h: a request for 14:30 tests bit 14, the value
            // 16384.
            if (!(spot.validity_rule.hour_mask & (1 << hour))) continue;
            const std::int64_t score = spot.last_date > 0 ? minutes_between(e.item_date, spot.last_date)
                                                          : kNeverScore - random_.below(today);
            candidates_.push_back({slot, score});
        }
    }
    // Reached both for an unknown customer and for one without a valid spot at this hour.
    if (candidates_.empty()) {
        write_debug_log(cut_and_trim(texts.text(24)) + " - " + cut_and_trim(texts.text(458)) + " " +
                        file_text);
        return 0;
    }
    // The answer is a position in candidates_, not a slot number, so it has to be translated
    // through the candidate's index.
    const std::size_t place = choose_among_best(
        candidates_, first_tenth(static_cast<std::int64_t>(candidates_.size())), true, random_);
    const int slot = candidates_[place].index;
    // The customer table keeps its spot: only the spot's last play changes there.
    playout_element& stored = customers[found].slots[static_cast<std::size_t>(slot)];
    playout_element spot = stored;
    const std::string described =
        ports_.describer ? ports_.describer->descrivioggetto(spot).line_text : read_field(spot.file_name);
    write_debug_log("Random Spot: " + described + " - Index: " + std::to_string(found) +
                    " - Lastplay:" + general_date(spot.last_date));
    const double previous = spot.last_date;
    stored.last_date = e.item_date;
    // The copy must not go on using handles or a stream that belong to the stored spot; open_media
    // opens its own further down.
    reset_object_handles(spot);
    spot.stream = 0;
    spot.item_date = e.item_date;
    std::memcpy(spot.second_text, e.second_text, sizeof spot.second_text);
    spot.element_properties = e.element_properties;
    spot.item_flags = e.item_flags;
    spot.break_index = e.break_index;
    spot.break_time = e.break_time;
    std::memcpy(spot.minilist_name, e.minilist_name, sizeof spot.minilist_name);
    // These three numbers tell where the drawn element's last play is stored. Table index 0 means
    // it is not a catalogue entry, and the customer and slot point to the spot. draw_category
    // fills them the other way round.
    spot.table_index = 0;
    spot.customer_index = static_cast<std::int32_t>(found);
    spot.spot_index = slot;
    spot.last_date = previous;
    // The assignment replaces the whole element, so the request's validity rule has to be saved
    // first and put back after it.
    const validity_rule own_rule = e.validity_rule;
    e = spot;
    e.validity_rule = own_rule;
    if (e.kind == element_kind::media_file) open_media(e);
    // The flags were copied from the request, so its drawn and prepared bits are taken off here.
    // The catalogue draw sets the drawn bit instead.
    e.item_flags &= ~kSpotFlagsCleared;
    write_debug_log(dashes(']'));
    return -1;
}

// Filters the catalogue by use, hour, calendar and categories, then either answers the shortest
// length (mode 2) or picks an entry and writes it into the element. The table's last play moves as
// soon as an entry is chosen, even if its media then does not open.
std::int32_t RandomFileDraw::draw_category(playout_element& e, int mode, std::string codes[6],
                                           const std::string& place, int hour, Need& need) {
    const LanguageTexts& texts = tables_.config.texts;
    RandomTables& t = tables_.random;
    const HolidayTable holidays(tables_.archive.holiday_table.data(), kHolidayEntries);
    const std::int32_t day = static_cast<std::int32_t>(std::floor(e.item_date));
    const std::int32_t today = static_cast<std::int32_t>(std::floor(clock_.now()));
    // True when the codes were taken from the file text of the older format; it is handed on to
    // the category test.
    const bool all = e.codes_moved == 1;
    std::int64_t shortest = 0;
    int refused_names = 0;
    // Entries count from 1, which keeps table index 0 free for elements that do not come from the
    // catalogue.
    for (std::size_t i = 1; i <= kRandomCategories; ++i) {
        const random_category_record& r = t.random_table[i];
        if (!random_entry_usable(r)) continue;
        if (!(r.entry_rule.hour_mask & (1 << hour))) continue;
        if (check_calendario(r.entry_rule, day, holidays) != 1) continue;
        if (controllageneri(codes[0], codes[1], codes[2], codes[3], codes[4], codes[5], category_code_list(r),
                            all) != -1)
            continue;
        if (!is_plain_file_name(read_field(r.entry_name))) {
            ++refused_names;  // a name with a folder part would reach outside the random files' folder
            continue;
        }
        // Here the candidates serve only to show that something fitted, so their score is 0.
        // Entries whose length rounds to 0 do not count: lengths of 0, 214.6 and 180.2 give 180.
        // If none has a length the answer is 0.
        if (mode == 2) {
            const std::int64_t seconds = static_cast<std::int64_t>(std::nearbyint(r.entry_duration));
            if (seconds > 0 && (shortest == 0 || seconds < shortest)) shortest = seconds;
            candidates_.push_back({static_cast<std::int32_t>(i), 0});
            continue;
        }
        const double last = t.random_last_play[i];
        const std::int64_t score =
            last > 0 ? minutes_between(e.item_date, last) : kNeverScore - random_.below(today);
        candidates_.push_back({static_cast<std::int32_t>(i), score});
    }
    // The loop only counts the refused names, so a draw writes one line about them however many
    // there are.
    if (refused_names > 0)
        write_debug_log("Random files: " + std::to_string(refused_names) +
                        " entries with a folder in their name were not drawn");
    if (candidates_.empty()) {
        message(cut_and_trim(texts.text(24)), cut_and_trim(texts.text(458)) + "\r\n" + place);
        return 0;
    }
    // Leaves before anything is chosen, so the length question moves no last play and does not
    // fill the element.
    if (mode == 2) return static_cast<std::int32_t>(shortest);

    const std::size_t chosen_place = choose_among_best(
        candidates_, first_tenth(static_cast<std::int64_t>(candidates_.size())), true, random_);
    const std::size_t i = static_cast<std::size_t>(candidates_[chosen_place].index);
    const random_category_record& r = t.random_table[i];
    const std::string name = read_field(r.entry_name);
    std::string line = "Random File: " + name;
    for (const auto& code : r.category_codes) line += " - " + read_field(code);
    write_debug_log(line + " - Lastplay:" + general_date(t.random_last_play[i]) +
                    " - LastScheduledplay:" + general_date(t.random_last_scheduled[i]));
    // The order matters: the element has to take the old date before the table is overwritten. An
    // entry last played at 10:00 and drawn for 15:00 leaves 10:00 in the element and 15:00 in the
    // table.
    e.last_date = t.random_last_play[i];
    t.random_last_play[i] = e.item_date;
    e.table_index = static_cast<std::int32_t>(i);
    // Writes back the codes the draw really used. For the older format this keeps them, because
    // the file text they came from is overwritten below.
    write_field(e.code_a1, codes[0]);
    write_field(e.code_a2, codes[1]);
    write_field(e.code_a3, codes[2]);
    e.customer_index = 0;
    e.spot_index = 0;
    e.item_flags |= item_flag::drawn;
    if (r.remove_duplicate) e.element_properties.flags |= kRemoveDuplicate;
    write_field(e.file_name, name);
    // A minilist has no media of its own to open, so it takes its length from the catalogue and
    // the draw is complete.
    if (r.entry_kind == element_kind::minilist) {
        e.kind = element_kind::minilist;
        e.duration = r.entry_duration;
        write_debug_log(cut_and_trim(texts.text(5)) + " - " + cut_and_trim(texts.text(124)) + name);
        write_debug_log(dashes(']'));
        return -1;
    }
    e.kind = element_kind::media_file;
    // The element is already filled in, so when the file arrives only the opening is tried again,
    // without a second draw.
    if (!open_media(e)) {
        need.missing_file = name;
        return 0;
    }
    write_debug_log(dashes(']'));
    return -1;
}

// ---- the studio's part ---------------------------------------------------------------------------

void RandomFileDraw::start_studio_pick(playout_element e, DrawDone done) {
    const std::string folder = read_field(e.second_text);
    int slot = -1;
    // A ";" would end the folder's field early and give the studio another request.
    if (folder.empty() || folder.find(';') != std::string::npos) {
        write_debug_log("Random file from the studio's folder refused: \"" + folder + "\"");
    } else if (ports_.side) {
        // Two command bytes are followed by the folder and the choice mode, each after a
        // semicolon: folder "Jingles" with mode 1 ends in ";Jingles;1".
        std::string payload;
        payload += static_cast<char>(CMD_COMMAND);
        payload += static_cast<char>(CMD_RANDOM_FILE);
        payload += ";" + folder + ";" + std::to_string(e.choice_mode);
        // Set before sending, so that a name left by an earlier pick is not taken for this answer.
        // studio_answer refuses a name of one character, so the mark itself can never pass as a
        // file.
        tables_.random.last_studio_random_file = "-";
        slot = ports_.side->send_side_request(kStudioPickFolder, kStudioPickKind, payload);
    }
    // A refused folder, a missing side port and a request that was not sent all end here, with
    // done called at once.
    if (slot < 0) {
        if (done) done(0, e);
        return;
    }
    Wait w;
    w.slot = slot;
    w.element = e;
    w.done = std::move(done);
    wait(std::move(w));
}

// The timer gets a token instead of an iterator, because the wait may have ended and been erased
// by the time the check runs. The token is copied out before the wait is moved into the list.
void RandomFileDraw::wait(Wait w) {
    w.token = next_token_++;
    const int token = w.token;
    waits_.push_back(std::move(w));
    check_later(token);
}

// The step captures this object, so the object must still exist when the step runs.
void RandomFileDraw::check_later(int token) {
    if (!ports_.later) return;
    ports_.later->after(wait_ms, [this, token] { guarded("genera_casuale wait", [&] { check_wait(token); }); });
}

// Ends a wait whose answer has not come, or checks again later while something is being
// transferred. Activity is looked at only at the moment of the check: a transfer running at 30 s
// moves the decision to 60 s. A token that is no longer found means the answer came first.
void RandomFileDraw::check_wait(int token) {
    auto it = std::find_if(waits_.begin(), waits_.end(), [token](const Wait& w) { return w.token == token; });
    if (it == waits_.end()) return;
    // A folder pick looks only at its own connection. A missing file has none, so any running
    // transfer keeps its wait alive.
    const bool busy = ports_.side &&
                      (it->slot >= 0 ? ports_.side->side_slot_busy(it->slot) : ports_.side->transfers_busy());
    if (busy) {
        check_later(token);
        return;
    }
    write_debug_log(it->slot >= 0 ? "Random file from the studio: no file came on connection " +
                                        std::to_string(it->slot)
                                  : "Random file " + it->missing_file + " did not come from the studio");
    if (it->slot >= 0 && ports_.connection) ports_.connection->tcp_close(it->slot);
    std::int32_t result = 0;
    // One last try, since the file may be there by now without its arrival having been matched to
    // this wait.
    if (it->slot < 0 && open_media(it->element)) result = -1;
    finish(it, result);
}

// Takes the wait out of the list before calling done, because done may start another draw that
// adds to the same list. The iterator is invalid afterwards; the local copy keeps the element
// alive during the call.
void RandomFileDraw::finish(std::list<Wait>::iterator it, std::int32_t result) {
    Wait w = std::move(*it);
    waits_.erase(it);
    // Closes the log block that draw opened and left open when the media was missing. A folder
    // pick never opened one.
    if (result == -1 && w.slot < 0) write_debug_log(dashes(']'));
    if (w.done) w.done(result, w.element);
}

std::vector<int> RandomFileDraw::waiting_slots() const {
    std::vector<int> slots;
    for (const Wait& w : waits_)
        if (w.slot >= 0) slots.push_back(w.slot);
    return slots;
}

// Matches the answer to its wait by connection. A slot nobody waits on, such as one whose wait has
// already ended, is ignored.
void RandomFileDraw::studio_file_received(int slot, const std::string& folder, const std::string& name) {
    auto it = std::find_if(waits_.begin(), waits_.end(), [slot](const Wait& w) { return w.slot == slot; });
    if (it == waits_.end()) return;
    tables_.random.last_studio_random_file = cut_and_trim(name);
    const std::int32_t result = studio_answer(it->element, folder, tables_.random.last_studio_random_file);
    finish(it, result);
}

// Matches by file name without regard to case. If several draws wait for the same name, one call
// ends only the one that has waited longest.
void RandomFileDraw::random_file_received(const std::string& /*folder*/, const std::string& name) {
    auto it = std::find_if(waits_.begin(), waits_.end(), [&name](const Wait& w) {
        return w.slot < 0 && same_ignoring_case(w.missing_file, name);
    });
    if (it == waits_.end()) return;
    const bool opened = open_media(it->element);
    finish(it, opened ? -1 : 0);
}

// Turns the request into the file the studio picked and answers -1, or 0 if the name is unusable
// or the media does not open. In the second case the element still carries the new name and kind.
std::int32_t RandomFileDraw::studio_answer(playout_element& e, const std::string& folder,
                                           const std::string& name) {
    // Refuses empty and one-character names and any name with a folder part before the element is
    // touched.
    if (name.size() <= 1 || !is_plain_file_name(name)) return 0;
    // The file is in the folder it was received into: the element names that folder.
    write_field(e.second_text, folder);
    write_field(e.file_name, name);
    std::int32_t result = -1;
    // The studio sends only a name, so the extension decides the kind. A minilist's length goes
    // into the cue points as well as the duration, so that the three agree.
    if (minilist_file(name)) {
        e.kind = element_kind::minilist;
        const float length = ports_.minilists
                                 ? static_cast<float>(ports_.minilists->minilist_length(name, clock_.now()))
                                 : 0.0f;
        e.cue_points.end = length;
        e.cue_points.original_length = length;
        e.duration = length;
    } else {
        e.kind = element_kind::media_file;
        if (!open_media(e)) result = 0;
    }
    // The file belongs to neither the catalogue nor a customer, so all three indices are 0 and
    // point to no stored last play.
    e.table_index = 0;
    write_field(e.code_a1, "");
    e.customer_index = 0;
    e.spot_index = 0;
    e.item_flags |= item_flag::drawn;
    return result;
}

}  // namespace vorna
