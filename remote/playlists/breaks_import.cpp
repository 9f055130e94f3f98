// Loading and looking up the studio's customers, commercial breaks and liner sets.
#include "remote/playlists/breaks_import.h"

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/core/ole_date.h"
#include "platform/records/byte_io.h"
#include "platform/records/date_value.h"
#include "platform/records/record_file.h"
#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/playlists/element_describer.h"
#include "remote/playlists/playlist_tables.h"
#include "remote/playlists/real_lengths.h"
#include "remote/playlists/spot_data_file.h"
#include "remote/records/element_ops.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/placeholder_texts.h"
#include "remote/songs/validity_calendar.h"

namespace vorna {

namespace {

// The band's type byte (record +466) and slot 1's byte at +1362.
static_assert(offsetof(sequence_record, slots) + offsetof(playout_element, element_properties) +
                  offsetof(element_properties, metadata_display) ==
              466);
// The break's own validity rule is the one in slot 0, and its first day must lie 476 bytes into
// the record. A change to a member before it stops the build here.
static_assert(offsetof(sequence_record, slots) + offsetof(playout_element, validity_rule) +
                  offsetof(validity_rule, first_day) ==
              476);

// Slot 0 describes the break itself (names, colour, validity rule); its items are in slots 1 to
// 39. Loops that look at the slot before an item rely on this, since slot 0 always exists.
constexpr int kFirstItemSlot = 1;
constexpr int kLastItemSlot = 39;

// The band's first and second log texts: the break's name and its liner name.
std::string band_name(const sequence_record& s) {
    return read_field(s.slots[0].element_properties.log_title);
}
std::string band_liner_name(const sequence_record& s) {
    return read_field(s.slots[0].element_properties.log_comment);
}

// A length outside 0..limit (or not a number) becomes 0.
void limit_seconds(float& value, float limit) {
    // Written as a negated range because not-a-number fails every comparison: a test for "below 0
    // or above the limit" would let it through. A value too large is dropped to 0, not cut to the
    // limit.
    if (!(value >= 0.0f && value <= limit)) value = 0.0f;
}

std::string crlf_to_blank(std::string text) {
    return filtraqualcosa(std::move(text), "\r\n", " ", kReplaceAll);
}

// The runtime's rounding of a record count: to the nearest whole number, halves to even.
std::int64_t rounded_count(std::uintmax_t file_length, std::size_t record_size) {
    // The 4 bytes taken off are the version in front of the records. A file with 10 records and a
    // half gives 10.5 and so 10, while 11.5 gives 12; the count can thus be one more than the
    // whole records.
    const double n = (static_cast<double>(file_length) - 4.0) / static_cast<double>(record_size);
    return static_cast<std::int64_t>(std::nearbyint(n));
}

}  // namespace

// sanitise_sequences clears the second text of every item for which this is false. A day_part of 4
// keeps the text whatever the kind.
bool element_keeps_second_text(const playout_element& e) {
    return e.kind == element_kind::event || e.kind == element_kind::random_file ||
           e.kind == element_kind::any_file || e.kind == element_kind::speech || e.day_part == 4;
}

std::string general_date_text(double value) { return vb_format_date(value, "General Date"); }

CommercialBreaks::CommercialBreaks(BreakFileTables state, ListFilePorts ports) : state_(state), ports_(ports) {}

bool CommercialBreaks::open_media(playout_element& element, int options) {
    return ports_.media.sound_header1(element, static_cast<std::uint32_t>(options), false) != 0;
}

// Null for an index outside the table, which callers must check. The pointer goes into a vector
// that load_sequences may resize, so it must not be kept across a load.
sequence_record* CommercialBreaks::sequence_at(std::int32_t index) {
    return table_entry(std::span<sequence_record>(state_.breaks.sequence_table), index, "sequence table");
}

const sequence_record* CommercialBreaks::sequence_at(std::int32_t index) const {
    return table_entry(std::span<const sequence_record>(state_.breaks.sequence_table), index,
                       "sequence table");
}

const liner_set& CommercialBreaks::liner_set_of(const sequence_record& s) const {
    // A set number above the table counts as 0.
    return state_.breaks.liner_sets[s.liner_set < kLinerSets ? s.liner_set : 0];
}

// The file named after today, as day, month and four-digit year, wins over Sequences.dat. An empty
// result means that neither exists.
std::string CommercialBreaks::sequences_file_path() const {
    const std::string folder = app_path("Download\\Sequences\\");
    const CivilDateTime d = civil_from_ole(today());
    char dated[16];
    std::snprintf(dated, sizeof dated, "%02d%02d%04d.dat", d.day, d.month, d.year);
    std::error_code ec;
    if (std::filesystem::is_regular_file(folder + dated, ec)) return folder + dated;
    if (std::filesystem::is_regular_file(folder + "Sequences.dat", ec)) return folder + "Sequences.dat";
    return {};
}

// Without a studio data folder the result is empty, and the loader then treats the customers as
// absent.
std::string CommercialBreaks::customers_file_path() const {
    const std::string folder = read_field(state_.config.studio_settings->studio_data_folder);
    if (folder.empty()) return {};
    return existing_local_path(folder + "Sequences\\Customers.dat");
}

// The breaks' file is looked for first: when it is missing, nothing is loaded and both tables stay
// as they were. Otherwise customers, breaks, correction and log follow in that order. step only
// records how far the import came, for the log line of the outer catch.
void CommercialBreaks::load_customers_and_sequences() {
    const LanguageTexts& texts = state_.config.texts;
    const std::string customers_path = customers_file_path();
    const std::string sequences_path = sequences_file_path();
    if (sequences_path.empty()) {
        // Built by hand, so that the missing file is logged in the same form as a real read error.
        ErrorInfo missing;
        missing.number = 53;
        missing.description = "File not found";
        write_debug_log(texts.text(420) + ": " + app_path("Download\\Sequences\\Sequences.dat") + " - " +
                        error_report_text(missing));
        ports_.progress.hide_progress();
        return;
    }

    int step = 4;
    try {
        const double sequences_time = file_write_date(sequences_path);
        // A time of 0 is only logged; the import goes on, since the time serves the log and
        // decides nothing.
        if (sequences_time == 0.0) {
            write_debug_log("Error on FileDateTime " + sequences_path + " - unreadable last-write time");
        }
        write_debug_log(sequences_path + " - " + general_date_text(sequences_time));

        step = 5;
        std::error_code ec;
        if (!customers_path.empty() && std::filesystem::is_regular_file(customers_path, ec)) {
            // The result is ignored on purpose of the flow: refused customers do not keep the
            // breaks from loading.
            load_customers(customers_path);
        } else {
            // No customers in the package: the table holds only the empty record.
            try {
                state_.breaks.customer_table.assign(1, customer_record{});
            } catch (...) {
                log_procedure_error("UBound cliente / fascia");
            }
        }

        step = 6;
        // load_sequences has already hidden the progress display on the paths that return false.
        if (!load_sequences(sequences_path, step)) return;
        step = 7;
        // Must come before log_schedule, which prints times and lengths and walks the slots as
        // they are after the correction.
        sanitise_sequences();
        step = 8;
        log_schedule();
        ports_.progress.hide_progress();
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on Importa Sequenze " + error_report_text(info) + " -" + std::to_string(step));
        ports_.progress.hide_progress();
    }
}

// False when the file is refused or cannot be read; the operator has been told by then. The
// progress display is left on, for load_customers_and_sequences to hide.
bool CommercialBreaks::load_customers(const std::string& path) {
    const LanguageTexts& texts = state_.config.texts;
    write_debug_log("Importa Clienti " + path + " - " + general_date_text(file_write_date(path)));
    ports_.progress.show_progress(texts.text(83) + " " + path, "", true);
    constexpr int file_number = 1;
    // The callback gets the file's length and its whole records and answers how many entries the
    // table is to hold.
    const SpotFileRead r =
        read_customers_file(path, state_.breaks.customer_table, [&](const SpotFileRead& f) {
            std::int64_t n = rounded_count(f.length, sizeof(customer_record));
            // The table ends at entry 5000: the customers behind it are left out, the others kept.
            if (n > kMaxImportRecords) n = kMaxImportRecords;
            // A file shorter than its version can give a count below 0, which would turn into a
            // huge size in the cast below.
            if (n < 0) n = 0;
            write_debug_log("Allocate array maxcliente: " + std::to_string(n));
            // The entries are 0..n, one more than the count. For 6000 records n is cut to 5000, so
            // 5001 are kept and 999 are reported as left out.
            const std::size_t kept = static_cast<std::size_t>(n) + 1;
            if (f.whole_records > kept)
                write_debug_log("Customers file " + path + " holds " + std::to_string(f.whole_records) +
                                " records: only the first " + std::to_string(kept) + " are read, " +
                                std::to_string(f.whole_records - kept) + " left out");
            return kept;
        });
    if (r.status == SpotFileStatus::wrong_version) {
        ports_.messages.report_wrong_file_version(path, r.version);
        write_debug_log("File closed" + std::to_string(file_number));
        return false;
    }
    if (r.status != SpotFileStatus::read) {
        ports_.messages.show_message(texts.text(18),
                               texts.text(420) + "\r\n" + path + "\r\n" + error_report_text(r.error), 0);
        write_debug_log("File closed" + std::to_string(file_number));
        return false;
    }
    // A partial record at the end is no reason to refuse the file; its bytes are only counted in
    // the log.
    if (r.tail_bytes != 0) {
        write_debug_log("Customers file " + path + " ends inside a record: " + std::to_string(r.tail_bytes) +
                        " bytes ignored");
    }
    write_debug_log("File closed" + std::to_string(file_number));
    return true;
}

// Returns false with the progress display hidden, because the caller then leaves at once. On
// success the display stays on for the steps that follow.
bool CommercialBreaks::load_sequences(const std::string& path, int& step) {
    const LanguageTexts& texts = state_.config.texts;
    step = 6;
    write_debug_log("Importa Sequenze " + path);
    ports_.progress.show_progress(texts.text(83) + " " + path, "", true);
    constexpr int file_number = 1;
    // The table only grows: at least entries 0..n+1, all zero before the file's records go in.
    const std::size_t old_size = state_.breaks.sequence_table.size();
    const SpotFileRead r =
        read_sequences_file(path, state_.breaks.sequence_table, [&](const SpotFileRead& f) {
            std::int64_t n = rounded_count(f.length, sizeof(sequence_record));
            write_debug_log("Allocate array maxfascia: " + std::to_string(n));
            // The limit applies to n, and two entries are added below, so the log names
            // kMaxImportRecords + 2 as the number read.
            if (n > kMaxImportRecords) {
                write_debug_log("Sequences file " + path + " holds " + std::to_string(n) + " records: only " +
                                std::to_string(kMaxImportRecords + 2) + " are read");
                n = kMaxImportRecords;
            }
            if (n < 0) n = 0;
            // With n at 10 the table gets at least 12 entries; if it already had 40 it keeps 40.
            // Because it does not shrink, a break index held from an earlier load still lies
            // inside it.
            return std::max(old_size, static_cast<std::size_t>(n) + 2);
        });
    if (r.status == SpotFileStatus::wrong_version) {
        ports_.messages.report_wrong_file_version(path, r.version);
        ports_.progress.hide_progress();
        return false;
    }
    if (r.status != SpotFileStatus::read) {
        ports_.messages.show_message(texts.text(18),
                               texts.text(420) + "\r\n" + path + "\r\n" + error_report_text(r.error), 0);
        write_debug_log("File closed" + std::to_string(file_number));
        ports_.progress.hide_progress();
        return false;
    }
    if (r.tail_bytes != 0) {
        write_debug_log("Sequences file " + path + " ends inside a record: " + std::to_string(r.tail_bytes) +
                        " bytes ignored");
    }
    // whole_records counts what the file holds and records_read what found room, so the difference
    // is what was cut off.
    if (r.whole_records > r.records_read) {
        write_debug_log("Sequences file " + path + ": " + std::to_string(r.whole_records - r.records_read) +
                        " records beyond the table are not read");
    }
    // This and the working table refer to breaks by index, and the file just read may hold other
    // breaks at the same indexes. They are cleared only after a successful read.
    last_expanded_sequence = -1;
    state_.breaks.sequence_working.fill(0);
    write_debug_log("File closed" + std::to_string(file_number));
    return true;
}

// Brings the loaded values into the ranges the rest of the class counts on. It works on the whole
// table, entries without a break included, and changes the records in place.
void CommercialBreaks::sanitise_sequences() {
    const playout_element& empty = state_.lists.element_template[0];
    for (std::size_t i = 0; i < state_.breaks.sequence_table.size(); ++i) {
        sequence_record& s = state_.breaks.sequence_table[i];
        // A time past midnight wraps: 90000 becomes 3600. Exactly one day becomes 0, and
        // sequence_is_active does not accept a break at 0.
        if (s.time_of_day >= kSecondsPerDay) s.time_of_day %= kSecondsPerDay;
        // A break may last one hour at most: a maximum of 4000 becomes 0, not 3600.
        limit_seconds(s.maximum_duration, 3600.0f);
        limit_seconds(s.expected_duration, static_cast<float>(kSecondsPerDay));
        for (int k = kFirstItemSlot; k <= kLastItemSlot; ++k) {
            playout_element& e = s.slots[k];
            limit_seconds(e.cue_points.start, static_cast<float>(kSecondsPerDay));
            limit_seconds(e.cue_points.end, static_cast<float>(kSecondsPerDay));
            limit_seconds(e.duration, static_cast<float>(kSecondsPerDay));
            if (!element_keeps_second_text(e)) write_field(e.second_text, "");
            // A volume of 0 is taken as not set and becomes 1, the value make_sequence_object
            // gives a break as well.
            if (e.element_properties.volume == 0.0f) e.element_properties.volume = 1.0f;
        }
        // An agenda event whose agenda entry voids it leaves the break: the items behind it move up so
        // that the break keeps its items in slots 1..n without a gap.
        for (int k = kLastItemSlot; k >= kFirstItemSlot; --k) {
            // The slots are walked from the last to the first, so a removal moves only items that
            // were already looked at. With slots 3 and 4 both voided, 4 goes first and then 3;
            // walking forward would skip the one that moved into slot 3.
            const playout_element& e = s.slots[k];
            if (e.kind != element_kind::event || e.sub_type != event_code::agenda_entry) continue;
            // The index comes from the file, so it is checked before it is used on the agenda
            // table. An item pointing outside 1..1000 stays in the break.
            if (e.table_index < 1 || e.table_index > 1000) continue;
            const std::uint8_t agenda_kind =
                state_.media.agenda_table[static_cast<std::size_t>(e.table_index)].entry_kind;
            if (agenda_kind != 13 && agenda_kind != 14) continue;
            write_debug_log("Break " + sectotime(static_cast<float>(s.time_of_day)) + " slot " +
                            std::to_string(k) + ": agenda entry " + std::to_string(e.table_index) +
                            " removed");
            for (int j = k; j < kLastItemSlot; ++j) s.slots[j] = s.slots[j + 1];
            // After the move the last slot would still hold a second copy of its item, so it takes
            // the blank element.
            s.slots[kLastItemSlot] = empty;
        }
    }
}

// Writes one log block for each break that is active today and has an item valid today: a heading
// with the break's data, then a line for each such item. Other breaks are passed over.
void CommercialBreaks::log_schedule() {
    const std::int32_t today_day = today_day_number();
    ports_.progress.set_progress_value(0, static_cast<int>(state_.breaks.sequence_table.size()));
    for (std::size_t i = 0; i < state_.breaks.sequence_table.size(); ++i) {
        ports_.progress.set_progress_value(static_cast<int>(i), 0);
        const auto index = static_cast<std::int32_t>(i);
        if (!sequence_has_valid_object(index)) continue;
        sequence_record& s = state_.breaks.sequence_table[i];
        std::string block = sectotime(static_cast<float>(s.time_of_day)) + " - " + band_name(s) + " - " +
                            band_liner_name(s) + " - Liner=" + read_field(liner_set_of(s).name) + " - " +
                            sequence_summary_text(index) + " - " +
                            ports_.calendar.validity_rule_text(s.slots[0].validity_rule);
        bool any_item = false;
        for (int k = kFirstItemSlot; k <= kLastItemSlot; ++k) {
            playout_element& e = s.slots[k];
            if (e.kind == element_kind::empty ||
                ports_.calendar.check_calendario(e.validity_rule, today_day) != 1) {
                continue;
            }
            // The describer takes a changeable element, so it gets a copy and the table stays as
            // loaded.
            playout_element copy = e;
            const ElementDescription t = ports_.describer.descrivioggetto(copy);
            // Line breaks in the information text become blanks, so that each item stays on one
            // log line; the 22 blanks set the items in under the heading.
            block += "\r\n" + std::string(22, ' ') + std::to_string(k) + " " + t.line_text + " - " +
                     read_field(e.label) + " - " + crlf_to_blank(t.info_text) + " - " +
                     ports_.calendar.validity_rule_text(e.validity_rule) + " - " + sectotime(e.duration);
            any_item = true;
        }
        if (any_item) write_debug_log(block + "\r\n");
    }
}

// Four things are needed: a valid index, no disabled mark, a rule in slot 0 that admits today, and
// a time above 0. A break at exactly midnight, stored as 0, is therefore not active.
bool CommercialBreaks::sequence_is_active(std::int32_t index) const {
    const sequence_record* s = sequence_at(index);
    if (!s) return false;
    return s->disabled == 0 &&
           ports_.calendar.check_calendario(s->slots[0].validity_rule, today_day_number()) == 1 &&
           s->time_of_day > 0;
}

// The break must be active itself and also hold at least one item that is not empty and whose own
// rule admits today.
bool CommercialBreaks::sequence_has_valid_object(std::int32_t index) const {
    if (!sequence_is_active(index)) return false;
    // Indexing directly is allowed here because sequence_is_active has already rejected an index
    // outside the table.
    const sequence_record& s = state_.breaks.sequence_table[static_cast<std::size_t>(index)];
    const std::int32_t day = today_day_number();
    for (int k = kFirstItemSlot; k <= kLastItemSlot; ++k) {
        const playout_element& e = s.slots[k];
        if (e.kind != element_kind::empty && ports_.calendar.check_calendario(e.validity_rule, day) == 1)
            return true;
    }
    return false;
}

// Joins the texts of the options that are set, each followed by " - ", so the result ends with
// that separator. A break without options, or an index outside the table, gives an empty text.
std::string CommercialBreaks::sequence_summary_text(std::int32_t index) const {
    const sequence_record* s = sequence_at(index);
    if (!s) return {};
    const LanguageTexts& texts = state_.config.texts;
    std::string out;
    if (s->forcing_bits & 0x1) out += texts.text(622) + " - ";
    if (s->forcing_bits & 0x2) out += texts.text(1145) + " - ";
    if (s->second_time > 0) {
        const std::string t = sectotime(static_cast<float>(s->second_time));
        // Only the last five characters are shown: a text such as 01:02:30 would appear as 02:30.
        // A text of five or fewer is taken whole, since the subtraction would otherwise wrap.
        out += texts.text(292) + ":" + (t.size() > 5 ? t.substr(t.size() - 5) : t) + " - ";
    }
    if (s->integrity) out += texts.text(799) + " - ";
    if (s->slots[0].element_properties.metadata_display == 2) out += texts.text(1369) + " - ";
    return out;
}

// The lowest index wins when two breaks share a time. Times of 0 and below are refused first,
// because unused all-zero entries would otherwise match. The validity of the break is not
// considered.
std::int32_t find_sequence_at(std::span<const sequence_record> breaks, std::int32_t time_of_day) {
    if (time_of_day <= 0) return -1;
    for (std::size_t i = 0; i < breaks.size(); ++i)
        if (breaks[i].time_of_day == time_of_day) return static_cast<std::int32_t>(i);
    return -1;
}

// The message appears only when the search ran and found nothing; a search that failed returns -1
// without it.
std::int32_t CommercialBreaks::SequenzaTrovaDaOrario(std::int32_t time_of_day, bool show_message) const {
    std::int32_t found = -1;
    const bool ok = guarded("SequenzaTrovaDaOrario",
                            [&] { found = find_sequence_at(state_.breaks.sequence_table, time_of_day); });
    if (!ok) return -1;
    if (found < 0 && show_message) {
        ports_.messages.show_message(
            state_.config.texts.text(155),
            state_.config.texts.text(826) + " " + sectotime(static_cast<float>(time_of_day)), 0);
    }
    return found;
}

// Adds up the items in slot order, as each wait depends on the length of those before it. The
// lengths worked out are written into the break's own slots, so the call changes the table. An
// index outside the table gives 0.
float CommercialBreaks::sequence_duration(std::int32_t index, std::int32_t day) {
    sequence_record* s = sequence_at(index);
    if (!s) return 0.0f;
    const std::int32_t today_day = today_day_number();
    // A day in the past is moved to today.
    if (day < today_day) day = today_day;
    float total = 0.0f;
    // A blank element to stand in as the neighbour behind slot 39, which has none.
    playout_element after_last = state_.lists.element_template[0];
    for (int k = kFirstItemSlot; k <= kLastItemSlot; ++k) {
        playout_element& e = s->slots[k];
        if (e.kind == element_kind::empty || ports_.calendar.check_calendario(e.validity_rule, day) != 1) continue;
        if (e.kind == element_kind::event && e.sub_type == event_code::wait_until_time) {
            // The moment the wait begins, as a day number with the time as its fraction. For a
            // break at 36000 with 90 seconds of items before the wait, that is 36090 seconds into
            // the day.
            const double from =
                static_cast<double>(day) +
                (static_cast<double>(s->time_of_day) + static_cast<double>(total)) / kSecondsPerDay;
            // For a waiting event, last_day of the validity rule is what gives the time to wait
            // for.
            const auto wait = static_cast<float>(seconds_until_time(from, e.validity_rule.last_day));
            // All three lengths are set alike before dammiduratareale sees the element, so none
            // keeps the value of an earlier calculation.
            e.cue_points.end = wait;
            e.cue_points.original_length = wait;
            e.duration = wait;
        }
        playout_element& next = k < kLastItemSlot ? s->slots[k + 1] : after_last;
        ports_.lengths.dammiduratareale(e, s->slots[k - 1], next, false, false);
        // Added only after dammiduratareale has worked on the element, because it takes the
        // duration as it stands then.
        total += e.duration;
    }
    return total;
}

// Turns the element into the event that stands for a whole break. Only the fields assigned here
// change, so the caller should pass a prepared element. With an index outside the table the
// element is left as it is and no break is marked as used.
void CommercialBreaks::make_sequence_object(playout_element& element, std::int32_t index) {
    const sequence_record* s = sequence_at(index);
    if (!s) return;
    element.kind = element_kind::event;
    element.sub_type = event_code::commercial_break;
    element.element_properties.volume = 1.0f;
    element.break_time = s->time_of_day;
    element.break_index = index;
    element.cue_points.end = s->expected_duration;
    element.cue_points.original_length = s->expected_duration;
    // The break counts with its expected duration from the record, not with the sum that
    // sequence_duration works out.
    element.duration = s->expected_duration;
    element.colour = s->slots[0].colour;
    element.item_flags |= item_flag::from_break;

    // The mark is the break's time, which is above 0 for an active break, so 0 means not used.
    // load_sequences sets all marks back to 0.
    if (std::int32_t* used = state_.breaks.sequence_working.entry(index, "sequence-used table"))
        *used = s->time_of_day;
    post_message(kWmAppSequenceUsed, 0, 0);

    const std::uint8_t set = s->liner_set < kLinerSets ? s->liner_set : 0;
    const std::uint16_t liner_bits = state_.breaks.liner_sets[set].elements[1].element_properties.input_bits;
    // The first liner of the break's set decides, if the set is not 0 and that liner has input
    // bits; in every other case the first item's bits are used.
    element.element_properties.input_bits =
        set >= 1 && liner_bits != 0 ? liner_bits : s->slots[1].element_properties.input_bits;
}

// Replaces the element by liner 1, 2 or 3 of the break's set and ties it to the break. An unknown
// break or liner number leaves the element alone; errors end in the log and do not reach the
// caller.
void CommercialBreaks::inserisci_virgola(std::int32_t sequence, int liner, playout_element& element) {
    try {
        const sequence_record* s = sequence_at(sequence);
        if (!s) return;
        if (liner < 1 || liner > 3) {
            write_debug_log("Error on inserisci_virgola: " + std::to_string(sequence) + " - " +
                            std::to_string(liner) + " - no such liner");
            return;
        }
        // The assignment below overwrites the whole element, so the caller's flags are saved first
        // and put back. This happens before the test for an empty liner, which means that an empty
        // result also keeps them.
        const std::uint32_t flags = element.item_flags;
        element = liner_set_of(*s).elements[liner];
        element.item_flags = flags;
        if (element.kind == element_kind::empty) return;

        if (has_placeholder(read_field(element.file_name))) {
            // The placeholders are filled with the current time at each insertion; the liner set
            // keeps the name with its placeholders for the next one.
            write_field(element.file_name,
                        ports_.placeholders.expand_placeholders(read_field(element.file_name), app_clock().now()));
            // The name now points to a particular file, so a media file is opened again under it.
            if (element.kind == element_kind::media_file) open_media(element, 0);
        }
        // Added to the restored flags, not put in their place. The second flag tells which of the
        // three liners this is.
        element.item_flags |= item_flag::from_break | item_flag::liner(liner);
        if (s->forcing_bits & 0x1) element.item_flags |= item_flag::forced_break;
        // The title alone is tested, but both texts are written together, so a comment without a
        // title is replaced by the break's liner name.
        if (read_field(element.element_properties.log_title).empty()) {
            write_field(element.element_properties.log_title, band_name(*s));
            write_field(element.element_properties.log_comment, band_liner_name(*s));
        }
        element.break_index = sequence;
        // The liner takes over only the first day of the break's rule; the rest of the rule stays
        // the liner's own.
        element.validity_rule.first_day = s->slots[0].validity_rule.first_day;
        element.break_time = s->time_of_day;
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on inserisci_virgola: " + std::to_string(sequence) + " - " +
                        std::to_string(liner) + " - " + error_report_text(info));
    }
}

void CommercialBreaks::aggiornavirgola(const std::string& path) {
    try {
        std::error_code ec;
        // Without the file the sets stay as they are, and nothing is logged.
        if (!std::filesystem::is_regular_file(path, ec)) return;
        const std::string time = general_date_text(file_write_date(path));
        write_debug_log(path + " - " + time);
        // A failed or refused read leaves the sets as they were; a shorter file fills the first sets.
        if (!read_liner_sets(path, state_.breaks, state_.lists.element_template[0], state_.config.texts))
            return;
        write_debug_log("File closed1");
        // Runs over all sets, those with start values included. Elements 1 to 3 are the ones
        // inserisci_virgola can hand out; the others keep their flags and texts.
        for (std::size_t i = 0; i < state_.breaks.liner_sets.size(); ++i) {
            for (int j = 1; j <= 3; ++j) {
                playout_element& e = state_.breaks.liner_sets[i].elements[j];
                e.item_flags &= ~item_flag::prepared;
                write_field(e.second_text, "");
            }
        }
    } catch (...) {
        log_procedure_error("aggiornavirgola");
    }
}

}  // namespace vorna
