// The random-file catalogue: its file, the studio's single records, the list refresh and the codes.
#include "remote/rotation/random_catalogue.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/records/byte_io.h"
#include "platform/records/record_file.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/command_codes.h"
#include "remote/rotation/random_files_rows.h"

namespace vorna {

namespace {

// Keeps the random-file tables in step with the data file, the studio's records and the changes
// made here. A loaded file replaces the tables whole and has the list refilled, while a received
// record or an edit goes through mark_changed, which queues its index until
// aggiornalistacasuali_Timer hands the rows to the list. Entries edited or added here also pass
// through send_category on their way to the studio. changed_ and changed_mark_ describe the same
// set of indexes and have to be changed together.
constexpr std::size_t kTableBytes = 5001 * kRandomRecordBytes;
constexpr std::size_t kDatesBytes = 5001 * sizeof(double);

// The span only looks at the table's own memory, so it must not outlive the table; writing it out
// gives the elements exactly as they lie there.
template <class T, std::size_t N>
std::span<std::uint8_t> bytes_of(FixedTable<T, N>& table) {
    return {reinterpret_cast<std::uint8_t*>(table.data()), sizeof(T) * N};
}
template <class T, std::size_t N>
std::span<const std::uint8_t> bytes_of(const FixedTable<T, N>& table) {
    return {reinterpret_cast<const std::uint8_t*>(table.data()), sizeof(T) * N};
}

}  // namespace

// The outer bars let a search for "|POP|" find a whole code and not a part of "POPROCK". An empty
// code keeps its place: POP, empty and ROCK give "|POP||ROCK|".
std::string category_code_list(const random_category_record& r) {
    return "|" + read_field(r.category_codes[0]) + "|" + read_field(r.category_codes[1]) + "|" +
           read_field(r.category_codes[2]) + "|";
}

bool random_entry_usable(const random_category_record& r) { return r.entry_kind != 0 && r.entry_state != -1; }

RandomCatalogue::RandomCatalogue(RandomTables& tables, const LanguageTexts& texts, std::string app_folder,
                                 RandomCataloguePorts ports)
    : tables_(tables), texts_(texts), app_folder_(std::move(app_folder)), ports_(ports) {}

void RandomCatalogue::message(int title_text, const std::string& text) {
    if (ports_.messages) {
        ports_.messages->show_message(texts_.text(title_text), text, 0);
    } else {
        write_debug_log(texts_.text(title_text) + " - " + text);
    }
}

void RandomCatalogue::load_random_files() {
    guarded("load_random_files", [&] { load_random_files_from(app_folder_ + "Download/VornaRandom.dat"); });
}

RandomFileLoad RandomCatalogue::load_random_files_from(const std::string& path) {
    ErrorInfo error;
    std::optional<std::vector<std::uint8_t>> bytes = read_file_bytes(path, &error);
    if (!bytes) {
        // A file that is not there leaves everything as it is, without a word.
        if (error.number == 53 || error.number == 76) return RandomFileLoad::missing;
        write_debug_log("Random files not loaded: " + path + " - " + error.description);
        message(24, path + "\r\n" + error.description);
        return RandomFileLoad::refused;
    }
    if (bytes->size() != kRandomFileSize) {
        const std::string reason = "the file holds " + std::to_string(bytes->size()) + " bytes, not " +
                                   std::to_string(kRandomFileSize) +
                                   "; the random files are kept as they were";
        write_debug_log("Random files not loaded: " + path + " - " + reason);
        message(24, path + "\r\n" + reason);
        return RandomFileLoad::refused;
    }
    // The exact size was checked above, so the copies need no bounds of their own: 4 + 6,041,208 +
    // 40,008 + 40,008 bytes end at 6,121,228.
    const std::uint8_t* p = bytes->data();
    version_ = decode_le<float>(p);
    p += 4;
    std::memcpy(tables_.random_table.data(), p, kTableBytes);
    p += kTableBytes;
    std::memcpy(tables_.random_last_play.data(), p, kDatesBytes);
    p += kDatesBytes;
    std::memcpy(tables_.random_last_scheduled.data(), p, kDatesBytes);
    // The list is refilled whole: what waited for the refresh is part of it.
    changed_.clear();
    // The marks go together with the queue: one left true would keep mark_changed from ever
    // queueing that index again.
    std::fill(changed_mark_.begin(), changed_mark_.end(), false);
    if (ports_.list) ports_.list->casuali_display(true);
    return RandomFileLoad::loaded;
}

// The parts stand in the order in which load_random_files_from reads them. Until a file has been
// loaded the version written is 0.
bool RandomCatalogue::save_random_files(const std::string& path, ErrorInfo* error) const {
    const auto version = version_bytes(version_);
    const std::span<const std::uint8_t> parts[4] = {
        std::span<const std::uint8_t>(version.data(), version.size()), bytes_of(tables_.random_table),
        bytes_of(tables_.random_last_play), bytes_of(tables_.random_last_scheduled)};
    return write_file_atomic(path, std::span<const std::span<const std::uint8_t>>(parts), error);
}

void RandomCatalogue::handle_random_category(std::string_view parameters) {
    if (parameters.empty()) return;
    if (parameters.size() < kRandomRecordBytes) {
        write_debug_log("Short record CMD_RANDOM_CATEGORY: " + std::to_string(parameters.size()) + " of " +
                        std::to_string(kRandomRecordBytes) + " bytes, ignored");
        return;
    }
    // The record is copied to a scratch slot first, so its index can be checked before the table
    // is touched. The copy also avoids reading a record straight from text that may not be aligned
    // for it.
    random_category_record& buffer = tables_.random_scratch[2];
    std::memcpy(&buffer, parameters.data(), kRandomRecordBytes);
    const std::int32_t index = buffer.own_index;
    // Slot 0 exists in the table but is no category, so index 0 is dropped like 5001.
    if (index < 1 || index > static_cast<std::int32_t>(kRandomCategories)) {
        write_debug_log("CMD_RANDOM_CATEGORY for entry " + std::to_string(index) +
                        " outside 1..5000, ignored");
        return;
    }
    tables_.random_table[static_cast<std::size_t>(index)] = buffer;
    mark_changed(index);
}

void RandomCatalogue::mark_changed(std::int32_t index) {
    // Three records for entry 17 between two refreshes queue it once, and the list then finds the
    // last of them in the table. The index must already be within 1..5000, as it is not checked
    // here.
    if (!changed_mark_[static_cast<std::size_t>(index)]) {
        changed_mark_[static_cast<std::size_t>(index)] = true;
        changed_.push_back(index);
    }
    if (ports_.timer && !ports_.timer->refresh_running()) ports_.timer->start_refresh();
}

std::vector<std::int32_t> RandomCatalogue::pending_rows() const {
    // Sorts a copy, so asking for the pending rows leaves the queue as it was.
    std::vector<std::int32_t> rows = changed_;
    std::sort(rows.begin(), rows.end());
    return rows;
}

void RandomCatalogue::aggiornalistacasuali_Timer() {
    guarded("aggiornalistacasuali_Timer", [&] {
        std::vector<std::int32_t> rows;
        // Queue and marks are emptied before the list is called, so an entry that changes during
        // the refresh is queued anew for the next one.
        rows.swap(changed_);
        for (std::int32_t i : rows) changed_mark_[static_cast<std::size_t>(i)] = false;
        if (rows.empty()) return;
        std::sort(rows.begin(), rows.end());
        if (ports_.list) ports_.list->refresh_categories(rows);
    });
}

// Only the parts present in edits are written and the others keep their values. The entry is sent
// and queued for the list even when no part is present.
bool RandomCatalogue::save_entry_edits(std::int32_t index, const RandomEntryEdits& edits) {
    if (index < 1 || index > static_cast<std::int32_t>(kRandomCategories)) return false;
    random_category_record& r = tables_.random_table[static_cast<std::size_t>(index)];
    if (edits.rule) r.entry_rule = *edits.rule;
    if (edits.codes)
        for (std::size_t c = 0; c < 3; ++c) write_field(r.category_codes[c], (*edits.codes)[c].substr(0, 10));
    if (edits.cues) r.entry_cue = *edits.cues;
    send_category(index);
    mark_changed(index);
    return true;
}

void RandomCatalogue::send_category(std::int32_t index) {
    guarded("RemoteUpdate", [&] {
        if (index < 1 || index > static_cast<std::int32_t>(kRandomCategories)) return;
        random_category_record& r = tables_.random_table[static_cast<std::size_t>(index)];
        // The receiver finds the entry by the index inside the record, as handle_random_category
        // does, so it is set before the bytes are copied. It is set in the table too, even without
        // a studio port.
        r.own_index = index;
        if (!ports_.studio) return;
        std::string payload;
        payload.reserve(2 + kRandomRecordBytes);
        payload += static_cast<char>(CMD_COMMAND);
        payload += static_cast<char>(CMD_RANDOM_CATEGORY);
        payload.append(reinterpret_cast<const char*>(&r), kRandomRecordBytes);
        ports_.studio->send_to_studio(std::move(payload));
    });
}

void RandomCatalogue::add_random_category(const playout_element& e, const std::string& name) {
    // The whole table is searched for the name before a slot is taken; otherwise a free slot 3
    // would be filled although entry 40 already has the name.
    for (std::size_t i = 1; i <= kRandomCategories; ++i) {
        const random_category_record& r = tables_.random_table[i];
        if (r.entry_kind != 0 && r.entry_state != -1 && cut_and_trim(read_field(r.entry_name)) == name) {
            message(5, name + "\r\n" + texts_.text(320));
            return;
        }
    }
    for (std::size_t i = 1; i <= kRandomCategories; ++i) {
        random_category_record& r = tables_.random_table[i];
        // A slot is free only with kind 0 and a state other than -1; a withheld slot is passed
        // over even when its kind is 0.
        if (r.entry_kind != 0 || r.entry_state == -1) continue;
        const bool minilist = minilist_file(name);
        r.entry_kind = minilist ? 2 : 4;
        write_field(r.entry_name, name);
        r.entry_cue = e.cue_points;
        // Cue points from 1.5 to 181.5 give a length of 180.
        r.entry_duration = e.cue_points.end - e.cue_points.start;
        r.reserved_164 = 0;
        // These masks have every bit in use set: bits 0 to 30 cover hours 0 to 23, 127 is seven
        // bits for the days and 4095 twelve for the months.
        r.entry_rule.hour_mask = 0x7FFFFFFF;
        r.entry_rule.day_flags = 127;
        r.entry_rule.month_mask = 4095;
        r.entry_rule.first_day = today_day_number();
        r.entry_state = 0;
        r.new_entry_mark = -1;
        const auto index = static_cast<std::int32_t>(i);
        if (ports_.rows) ports_.rows->add_selected_row(index, random_entry_icon(minilist, name));
        send_category(index);
        if (ports_.list) ports_.list->casuali_display(false);
        return;
    }
    // Reached only when the second search found no free slot; no entry has been changed.
    write_debug_log("No free random-file category for " + name);
    message(5, texts_.text(1151));
}

// A set drops repeated codes while the table is filled in entry order, and only the filled part is
// sorted. After an error the return value is the number of codes stored so far, which may not be
// sorted yet.
std::int32_t RandomCatalogue::CasualeContaGeneri() {
    std::size_t indexg = 0;
    int lastsub = 0;
    try {
        lastsub = 1;
        FixedTable<std::string, 513>& codes = tables_.random_category_codes;
        for (std::size_t i = 0; i < codes.size(); ++i) codes[i].clear();
        std::unordered_set<std::string> seen;
        for (std::size_t i = 1; i <= kRandomCategories && indexg < 512; ++i) {
            const random_category_record& r = tables_.random_table[i];
            // The test here is state 0 and a name, not random_entry_usable, so an entry in any
            // other state adds no codes.
            if (r.entry_state != 0 || read_field(r.entry_name).empty()) continue;
            for (const auto& field : r.category_codes) {
                std::string code = read_field(field);
                if (code.empty() || !seen.insert(code).second) continue;
                codes[indexg++] = std::move(code);
                // This leaves only the loop over the three codes; the outer condition then ends
                // the search. The table has 513 slots, so the last one stays empty.
                if (indexg == 512) break;
            }
        }
        if (indexg > 1) {
            // lastsub tells the error log which step failed: 1 for collecting, 3 for sorting.
            lastsub = 3;
            std::sort(codes.data(), codes.data() + indexg);
        }
    } catch (...) {
        write_debug_log("Error on CasualeContaGeneri " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}) +
                        " - indexg=" + std::to_string(indexg) + " - lastsub=" + std::to_string(lastsub));
    }
    return static_cast<std::int32_t>(indexg);
}

}  // namespace vorna
