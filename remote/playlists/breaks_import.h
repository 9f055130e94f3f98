// The studio's commercials schedule as the main program keeps it: Customers.dat, Sequences.dat (a copy
// named after today's date first) and the liner sets of VornaLiners.cfg, loaded and sanitised after
// each configuration package, the day's schedule written to the log, and the lookups on commercial
// breaks the playlists and the podcast renderer use: the break at a time of day, its duration on a day,
// its event element and its liner elements.
//
// The tables live in RemoteState (customer_table, sequence_table, sequence_working as the table of
// placed breaks, liner_sets); CommercialBreaks holds a reference to them, the ports it calls, and the
// index of the break the podcast renderer expanded last.
//
// Threading: user-interface thread only (the reload sequence of the message hub, the playlist readers,
// the event dialog, the podcast renderer); nothing here is called from a worker, so no lock is taken.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "remote/playlists/break_files.h"
#include "remote/playlists/break_lengths.h"
#include "remote/playlists/playlist_tables.h"
#include "remote/records/element_record.h"
#include "remote/records/spot_records.h"

namespace vorna {

class ElementDescriber;
class ElementMedia;
class OperatorMessages;
class OperatorProgress;
class PlaceholderTexts;
class RealLengths;
class ValidityCalendar;

// The two texts the element description gives: the display line and the extra text (may hold CR LF).
struct ElementText {
    std::string line;
    std::string extra;
};

// What the list-file readers and the break import work with: the audio engine's media of the elements
// they read, the description of their log lines, real lengths, the validity rules, the text
// variables, the message window and the progress window.
struct ListFilePorts {
    ElementMedia& media;
    ElementDescriber& describer;
    RealLengths& lengths;
    ValidityCalendar& calendar;
    PlaceholderTexts& placeholders;
    OperatorMessages& messages;
    OperatorProgress& progress;
};

inline constexpr std::int32_t kSecondsPerDay = 86'400;
inline constexpr std::int32_t kMaxImportRecords = 5000;  // customers and breaks read from a file
inline constexpr int kLinerSets = 21;                    // sets 0..20
// WM_APP+81: a commercial break has been placed as an event element (posted (0, 0)).
inline constexpr std::uint32_t kWmAppSequenceUsed = 0x8000 + 81;

class CommercialBreaks final : public BreakFiles, public BreakLengths {
public:
    CommercialBreaks(BreakFileTables state, ListFilePorts ports);
    CommercialBreaks(const CommercialBreaks&) = delete;
    CommercialBreaks& operator=(const CommercialBreaks&) = delete;

    BreakFileTables state() { return state_; }

    // Index of the break the podcast renderer expanded last; -1 after each load.
    std::int32_t last_expanded_sequence = -1;

    // Loads Customers.dat from the studio's data folder and the breaks file of sequences_file_path,
    // sanitises the breaks and logs today's schedule. A file is checked (version, whole records) before
    // it replaces its table; a refused or unreadable file leaves its table as it was.
    void load_customers_and_sequences() override;
    // <App>/Download/Sequences/<ddMMyyyy>.dat for today when it exists, else
    // <App>/Download/Sequences/Sequences.dat when it exists, else empty.
    std::string sequences_file_path() const;
    // The studio's data folder (studio block +642) + "Sequences\Customers.dat", as a local path.
    std::string customers_file_path() const;

    // Not disabled, its band's rule admits today, and a time of day above 0.
    bool sequence_is_active(std::int32_t index) const;
    // Active, and at least one item of slots 1..39 whose rule admits today.
    bool sequence_has_valid_object(std::int32_t index) const;
    // The break's options as text, each part ending with " - ".
    std::string sequence_summary_text(std::int32_t index) const;

    // The first break (from index 0) whose time of day equals the given seconds; -1 when none. A time of
    // 0 or less names no break (0 marks a free record). With show_message a miss is shown.
    std::int32_t SequenzaTrovaDaOrario(std::int32_t time_of_day, bool show_message) const;
    // BreakLengths: SequenzaTrovaDaOrario without a message, and the total seconds of the break's items
    // valid on the day (a day before today counts as today); the computed lengths stay in the break's
    // items. 0 for an index outside the table.
    std::int32_t find_break(std::int32_t time_of_day) const override { return SequenzaTrovaDaOrario(time_of_day, false); }
    float sequence_duration(std::int32_t index, std::int32_t day) override;
    // Makes the element the event of break `index` (kind 5, event 9) and marks the break as placed.
    void make_sequence_object(playout_element& element, std::int32_t index);
    // Fills the element with liner 1..3 of the break's liner set, keeping the element's item flags.
    void inserisci_virgola(std::int32_t sequence, int liner, playout_element& element);
    // Reloads the 21 liner sets from the liners file (a local path).
    void aggiornavirgola(const std::string& path) override;

    // The break at index, nullptr (and a log line) outside the table.
    sequence_record* sequence_at(std::int32_t index);
    const sequence_record* sequence_at(std::int32_t index) const;

private:
    bool load_customers(const std::string& path);
    bool load_sequences(const std::string& path, int& step);
    void sanitise_sequences();
    void log_schedule();
    const liner_set& liner_set_of(const sequence_record& s) const;

    bool open_media(playout_element& element, int options);

    BreakFileTables state_;
    ListFilePorts ports_;
};

// The first break of the table (from index 0) whose time of day equals the given seconds; -1 when none
// and for a time of 0 or less (0 marks a free record). The one search behind every break lookup.
std::int32_t find_sequence_at(std::span<const sequence_record> breaks, std::int32_t time_of_day);

// Whether reading the element from a file keeps its second text: events, random-file requests, media
// files of play mode 2, speech, and any element whose day part is 4. Other elements find their folder
// again when their media is opened.
bool element_keeps_second_text(const playout_element& element);

// The date value as "General Date" text.
std::string general_date_text(double value);

}  // namespace vorna
