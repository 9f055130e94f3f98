// The folder list: loading, saving, adding, finding a file, removing and the clean-up at start.
#include "remote/settings/folder_list.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/date_value.h"
#include "platform/records/record_file.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/shell_context.h"

namespace vorna {

namespace {

// Keeps a table of media folders, each text paired by index with the day it was last used. Entry 0
// receives the folder of the last successful search; entries from 1 up are the stored list, where
// an empty text marks a free place. percorsi_carica fills and sorts the list, aggiorna_percorsi
// and find_in_folder_list renew the days, optimise drops entries that are gone or long unused, and
// percorsi_salva writes out what remains. A file that could not be read at loading blocks later
// saving.
constexpr const char* kFileName = "VornaRemoteFolders.dat";
constexpr const char* kOldFileName = "VornaRemoteFolders.cfg";

bool is_separator(char c) { return c == '/' || c == '\\'; }

// A day number as the file writes it; a text that is not a whole number is the runtime's type error.
std::int32_t parse_day(const std::string& text) {
    std::int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a minus but no plus, so a leading "+" is passed over by hand.
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The number must reach the end of the text, so "12a" is an error and not 12.
    if (text.empty() || ec != std::errc() || end != last) throw Error(13, "Type mismatch");
    return value;
}

// The local form of a folder text (an older installation's "C:\Music\" included).
std::string local_folder(const std::string& folder) { return existing_local_path(folder); }

}  // namespace

bool folder_text_before(const std::string& a, const std::string& b) {
    const std::string la = ansi_lower_case(a), lb = ansi_lower_case(b);
    if (la != lb) return la < lb;
    // The exact text settles ties, so folders that differ only in letter case still get a fixed
    // order: "Music" comes before "music", capitals being lower in byte order.
    return a < b;
}

FolderList::FolderList(FolderTable table, std::string app_folder_text, int full_list_text)
    : t_(table), app_(std::move(app_folder_text)), full_list_text_(full_list_text) {
    if (app_.empty()) app_ = app_folder();
    // The ending "/" is needed because file names and "Temp" are appended to app_ directly, and
    // because find_in_folder_list searches for it as a whole folder.
    if (!app_.empty() && app_.back() != '/') app_ += '/';
}

std::string FolderList::folder(int entry) const {
    // An entry outside the table reads as an empty one, so the -1 of a failed search can be passed
    // in.
    if (entry < 0 || entry >= static_cast<int>(kFolderEntries)) return {};
    return t_.texts[static_cast<std::size_t>(entry)];
}

std::int32_t FolderList::day(int entry) const {
    if (entry < 0 || entry >= static_cast<int>(kFolderEntries)) return 0;
    return t_.days[static_cast<std::size_t>(entry)];
}

void FolderList::clear_entry(int entry) {
    if (entry < 0 || entry >= static_cast<int>(kFolderEntries)) return;
    t_.texts[static_cast<std::size_t>(entry)].clear();
    t_.days[static_cast<std::size_t>(entry)] = 0;
}

void FolderList::remove_folder_entry(int entry) {
    if (entry == 0 && keep_entry_zero_) return;
    clear_entry(entry);
    // Entry 0 may still name the removed folder from an earlier search, so it is emptied too
    // unless keep_entry_zero_ protects it.
    if (!keep_entry_zero_) clear_entry(0);
}

void FolderList::percorsi_carica(const std::string& path) {
    if (!file_exists(path)) return;
    write_debug_log("Load " + path + " - " + vb_format_date(file_write_date(path), "General Date"));
    int last = 0;
    try {
        ErrorInfo e;
        const auto bytes = read_file_bytes(path, &e);
        if (!bytes) {
            // Makes percorsi_salva refuse to write; otherwise an empty list could replace a file
            // that merely could not be read this time.
            unreadable_ = true;
            throw Error(e);
        }
        const std::string text(bytes->begin(), bytes->end());
        ValueReader reader(text);
        std::string folder_text, day_text;
        while (last < kLastFolderEntry && reader.next(folder_text)) {
            const auto i = static_cast<std::size_t>(last + 1);
            t_.texts[i] = folder_text;
            t_.days[i] = 0;
            // Counted before the day is read, so a folder whose day is missing or malformed stays
            // in the list with day 0.
            last = last + 1;
            if (!reader.next(day_text)) throw Error(62, "Input past end of file");
            t_.days[i] = parse_day(day_text);
        }
    } catch (...) {
        // The error ends the reading, but the rows taken in so far are kept and sorted below.
        log_procedure_error("percorsi_carica");
    }
    if (last >= 2) {
        // Entries 1..last by folder text, each day moving with its text; entry 0 (the spot program's
        // own folder, empty in the main program) keeps its place.
        std::vector<FolderRow> rows;
        for (int i = 1; i <= last; ++i)
            rows.push_back({t_.texts[static_cast<std::size_t>(i)], t_.days[static_cast<std::size_t>(i)]});
        std::stable_sort(rows.begin(), rows.end(), [](const FolderRow& a, const FolderRow& b) {
            return folder_text_before(a.folder, b.folder);
        });
        for (int i = 1; i <= last; ++i) {
            t_.texts[static_cast<std::size_t>(i)] = rows[static_cast<std::size_t>(i - 1)].folder;
            t_.days[static_cast<std::size_t>(i)] = rows[static_cast<std::size_t>(i - 1)].day;
        }
    }
}

void FolderList::percorsi_salva() {
    const std::string path = app_ + kFileName;
    write_debug_log("Write " + path);
    if (unreadable_) {
        write_debug_log("Not saved: " + path + " could not be read at start");
        return;
    }
    try {
        std::string channel;
        // Starts at 1, so entry 0 never reaches the file. Free entries are skipped, which closes
        // gaps in the table at the next load.
        for (std::size_t i = 1; i < kFolderEntries; ++i) {
            const std::string folder_text = cut_and_trim(t_.texts[i]);
            if (folder_text.empty()) continue;
            write_values_to_channel(channel, {folder_text, t_.days[i]});
        }
        ErrorInfo e;
        if (!write_file_atomic(path,
                               std::span<const std::uint8_t>(
                                   reinterpret_cast<const std::uint8_t*>(channel.data()), channel.size()),
                               &e))
            throw Error(e);
    } catch (...) {
        log_procedure_error("percorsi_salva");
    }
    delete_file(app_ + kOldFileName, false);
}

std::string FolderList::aggiorna_percorsi(const std::string& folder_in, bool quiet) {
    std::string f = cut_and_trim(folder_in);
    try {
        if (f.empty()) return f;
        // Temporary files are never remembered.
        std::string temp = app_ + "Temp";
        // Of two ending separators one is dropped, so "Music//" is compared and stored as
        // "Music/".
        if (f.size() >= 2 && is_separator(f[f.size() - 1]) && is_separator(f[f.size() - 2])) f.pop_back();
        // The folder is tested both in its local form and as given, since either may contain the
        // Temp path; subfolders of Temp are caught as well.
        if (local_path(f).find(temp) != std::string::npos || f.find(temp) != std::string::npos) return f;
        const std::string lower = ansi_lower_case(f);
        for (int i = 1; i <= kLastFolderEntry; ++i) {
            // A known folder only gets today's day, which keeps optimise from counting it as
            // unused, and is not added again in other letter case.
            if (ansi_lower_case(t_.texts[static_cast<std::size_t>(i)]) != lower) continue;
            t_.days[static_cast<std::size_t>(i)] = today_day_number();
            return f;
        }
        // The first free place is taken, so the table may be out of order until refresh_order or
        // the next load sorts it.
        for (int i = 1; i <= kLastFolderEntry; ++i) {
            if (!t_.texts[static_cast<std::size_t>(i)].empty()) continue;
            t_.texts[static_cast<std::size_t>(i)] = f;
            t_.days[static_cast<std::size_t>(i)] = today_day_number();
            write_debug_log("Add folder " + std::to_string(i) + " " + f);
            return f;
        }
        // A full list never drops an old folder.
        if (!quiet) {
            const LanguageTexts& texts = ui_texts();
            show_message(texts.text(140), f + "\r\n" + texts.text(full_list_text_), kMessageError);
        }
    } catch (...) {
        write_debug_log("Error on aggiorna_percorsi: " + f + " - " +
                        error_report_text(error_info_of(std::current_exception())));
    }
    return f;
}

bool FolderList::holds_file(int entry, const std::string& file_name) const {
    const std::string& folder_text = t_.texts[static_cast<std::size_t>(entry)];
    std::string joined = folder_text;
    if (!joined.empty() && !is_separator(joined.back())) joined += '/';
    return file_exists(local_folder(joined + file_name));
}

int FolderList::find_in_folder_list(const std::string& file_name) {
    if (file_name.empty()) return -1;
    // The first pass looks only at folders inside the program's own folder, the second only at the
    // others. A file present in both is therefore found in the program's folder, even when that
    // entry comes later.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i <= kLastFolderEntry; ++i) {
            const std::string& folder_text = t_.texts[static_cast<std::size_t>(i)];
            if (cut_and_trim(folder_text).empty()) continue;
            // The second test adds a "/" so that the program's folder written without its ending
            // separator also counts as inside.
            const bool inside = local_path(folder_text).find(app_) != std::string::npos ||
                                local_path(folder_text + "/") == app_;
            if (inside != (pass == 0)) continue;
            if (!holds_file(i, file_name)) continue;
            const std::string found = folder_text;
            // Entry 0 hands the folder text to the caller, while the day is renewed on the entry
            // where the file was found.
            t_.texts[0] = found;
            t_.days[static_cast<std::size_t>(i)] = today_day_number();
            return i;
        }
    }
    return -1;
}

std::vector<std::string> FolderList::optimise(const std::function<void()>& refresh) {
    std::vector<std::string> removed;
    try {
        write_debug_log("Start folders optimisation");
        if (!keep_entry_zero_) clear_entry(0);
        const std::int32_t now = today_day_number();
        for (int i = 1; i <= kLastFolderEntry; ++i) {
            const std::string folder_text = t_.texts[static_cast<std::size_t>(i)];
            if (cut_and_trim(folder_text).empty()) continue;
            // A reference, so the corrections below remain in the table for entries that are kept.
            std::int32_t& d = t_.days[static_cast<std::size_t>(i)];
            // A day in the future, as a wrongly set clock may leave, would make the age negative
            // and keep the entry from counting as unused; it is pulled back to today.
            if (d > now) d = now;
            // With the day set to 0, the age tested next is the whole of today's day number.
            if (d < kFolderOldestDay) d = 0;
            // The folder's contents are not looked at: an entry goes when its folder is not there
            // or its age exceeds kFolderUnusedDays. An age equal to that limit stays.
            if (!path_is_folder(local_folder(folder_text), 0) || now - d > kFolderUnusedDays) {
                write_debug_log("Optimise remove " + folder_text + " no audio/video files!");
                removed.push_back(cut_and_trim(folder_text));
                remove_folder_entry(i);
            }
        }
        if (refresh) refresh();
        write_debug_log("Folders optimisation completed");
    } catch (...) {
        const LanguageTexts& texts = ui_texts();
        show_message(
            texts.text(140),
            "Folder optimisation: " + error_report_text(error_info_of(std::current_exception())) + " ",
            kMessageError);
    }
    return removed;
}

std::vector<FolderRow> FolderList::refresh_order() {
    std::vector<FolderRow> rows;
    for (int i = 1; i <= kLastFolderEntry; ++i) {
        std::string folder_text = cut_and_trim(t_.texts[static_cast<std::size_t>(i)]);
        if (folder_text.empty()) continue;
        rows.push_back({std::move(folder_text), t_.days[static_cast<std::size_t>(i)]});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const FolderRow& a, const FolderRow& b) {
        return folder_text_before(a.folder, b.folder);
    });
    if (!rows.empty()) {
        // All places are emptied before the sorted rows go back in from 1 up, so nothing stale
        // remains behind the last one. Row j of the returned list is then table entry j + 1.
        for (int i = 1; i <= kLastFolderEntry; ++i) clear_entry(i);
        for (std::size_t j = 0; j < rows.size(); ++j) {
            t_.texts[j + 1] = rows[j].folder;
            t_.days[j + 1] = rows[j].day;
        }
    }
    return rows;
}

std::string FolderListDirectory::find_in_folder_list(const std::string& file_name) {
    // The search has just copied the match into entry 0, so it is read from there whichever entry
    // held it.
    return list_.find_in_folder_list(file_name) < 0 ? std::string() : list_.folder(0);
}

}  // namespace vorna
