// The spot program's data files and the services around its customer and break records:
// Customers.dat, Sequences.dat and Banners.dat in <App>/Download/Sequences/ and the liner sets of
// <App>/Download/VornaLiners.cfg, loaded with their repairs and saved with their order, position rules
// and gap closing; the link check between customers and breaks, object ids, free records and the genre
// lookup.
//
// The customers and breaks files are read by the reader both programs share (spot_data_file.h): the
// table gets the file's whole records and 21 empty ones behind them. The loaders repair what they read:
// customer names lose the characters a file name cannot hold, duplicate or zero object ids are
// renewed, items get their customer index, an hour mask of 0 admits every hour; break items lose the
// folder of their media (except the kinds that keep a second text), a volume of 0 becomes 1, lengths
// are measured once per distinct item and outside 0..86,400 s become 0, old random-file items get their
// category fields. check_customer_links then ties every break item to the customer it copies.
//
// What differs from the studio's original program, for safety:
// - Saving a table without a named customer or a used break writes a file that holds none (the
//   customers file keeps its empty record 0), and clears the flag: the last removal is saved.
// - A customer's media file that is not found while its folder cannot be reached at all (a drive or
//   share that is not there) keeps its folder and sets no flag: the next save does not wipe the folders
//   of every spot because a drive was missing for a moment.
// - Every saver writes a temporary file, flushes it to the disk and renames it over the old one; a
//   failed save leaves the old file whole and the flag set.
// - The breaks saver closes the gaps of a break on the record itself: the selection state
//   (current_customer, current_break, current_slot) stays as it was.
// - Lookups that the original repeats over every customer and break (the duplicate-id test, the link
//   check, the measuring once per distinct item) go through indexes built once per load or save, so
//   that 5,000 customers and 5,000 breaks load and save in about the time their files take to read
//   and write.
//
// Threading contract: user-interface thread only (the tables belong to the program's state); nothing
// here lets other events run in the middle of a load or save.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "platform/text/language_texts.h"
#include "remote/playlists/break_tables.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/spot_data_file.h"
#include "spot/customers/break_item_lengths.h"
#include "spot/customers/customer_spot_durations.h"
#include "spot/customers/spot_item_rules.h"
#include "spot/customers/spot_data_tables.h"

namespace vorna {

inline constexpr float kSpotDataVersion = 8.81f;
inline constexpr std::int32_t kHighestObjectId = 0x7FFFFFFF;

class ElementMedia;
class OperatorMessages;
class OperatorProgress;
class PlaceholderTexts;
class RealLengths;
class SpotCalendar;
class SpotDataEvents;

// The ports the data files use. Those that may be null say what the files do without them.
struct SpotDataPorts {
    // The message window: read and write errors (kind 0), the shared wrong-version message.
    OperatorMessages& messages;
    // check_calendario_spot. May be null (the files alone): then a rule is 3 after its last day, 2
    // before its first, else 1.
    SpotCalendar* calendar = nullptr;
    // sound_header1 (flags 12, 13 and 3). May be null: then no media opens, none is measured.
    ElementMedia* media = nullptr;
    // dammiduratareale of a liner set's media. May be null: then the stored duration stays.
    RealLengths* lengths = nullptr;
    // The %tokens% of a minilist's name. May be null: then names are taken as they stand.
    PlaceholderTexts* placeholders = nullptr;
    // The progress window of the loads and saves. May be null: then nothing is shown.
    OperatorProgress* progress = nullptr;
    // What follows each load. May be null: then nothing follows.
    SpotDataEvents* events = nullptr;
};

// A number in 1..0x7FFFFFFF for a new object id.
using ObjectIdSource = std::function<std::int32_t()>;

// What the data files work on: the shared customers, breaks and liner sets, the spot program's own
// slice and the language texts.
struct SpotDataView {
    BreakTables& breaks;
    SpotDataTables& spot;
    const LanguageTexts& texts;

    template <class State>
    static SpotDataView of(State& state) {
        return {state.breaks, state.spot, state.config.texts};
    }
};

class SpotDataFiles final : public BreakItemLengths, public SpotItemRules, public CustomerSpotDurations {
public:
    // new_ids: the draws of new object ids (empty: a uniform random generator).
    SpotDataFiles(SpotDataView tables, SpotDataPorts ports, ObjectIdSource new_ids = {});
    SpotDataFiles(const SpotDataFiles&) = delete;
    SpotDataFiles& operator=(const SpotDataFiles&) = delete;

    // BreakItemLengths, through the element media and the minilist reader.
    std::string expand_path(const std::string& path) override;
    std::int32_t minilist_length(std::string& path) override;
    bool measure_media(playout_element& item) override;
    // SpotItemRules, through the description and the calendar.
    std::string item_line(const playout_element& item) override;
    std::int32_t check_calendario_spot(const validity_rule& rule, std::int32_t day) override;

    // descrivioggetto of the data files: the item's file name, else its title (described on a copy).
    ElementText describe(const playout_element& e) const;
    // The one-line text of a rule, in the language texts.
    std::string rule_text(const validity_rule& rule) const;

    // <App>/Download/Sequences/Customers.dat, Sequences.dat, Banners.dat; <App>/Download/VornaLiners.cfg.
    static std::string customers_file();
    static std::string sequences_file();
    static std::string banners_file();
    static std::string liners_file();

    // The loaders, in the order the configuration package calls them: customers, breaks, banners.
    void load_customers_file();
    // Also loads the liner sets and runs check_customer_links, also when the file is missing.
    void load_sequences_file();
    void load_banners_file();
    // The liner sets of the file; a missing or unreadable file leaves them as they are.
    void aggiornavirgola(const std::string& path);

    // The savers, in the order of save-and-send: customers, breaks, banners. true when written (the
    // flag is then clear).
    bool save_customers_file();
    bool save_sequences_file();
    bool save_banners_file();

    // Ties every break item that copies a customer's element to that customer (title, genre, object
    // id, customer index, durations), sets each customer's mask bit and spot duration, and unlinks
    // items whose customer now has another name. Sets no flag.
    void check_customer_links();
    // Clears bit 27 of the state word of slots 1..39 of every break.
    void clear_probe_marks();
    // Slot 0's duration: the shortest duration of the customer's spots valid on the day; 0 when none is
    // valid, 30 s when the customer has no spot.
    void customer_spot_duration(std::int32_t customer, std::int32_t day) override;

    // An object id in 1..0x7FFFFFFF that no customer element (any record, slots 0..39) carries.
    std::int32_t new_object_id();
    // Whether the element's id is 0 or another customer element (any record, slots 0..39) has it.
    bool id_oggetto_duplicato(std::int32_t customer, int slot) const;
    // The first record from 1 with an empty name, or a new one (the table grows by 21).
    std::int32_t free_customer_slot();
    // The first break from 0 with time 0, or a new one (the table grows by 21).
    std::int32_t free_sequence_slot();
    // The trimmed genre of the first customer whose trimmed name equals the name (letter case
    // ignored); the genre is left as it was when none does. Returns the genre.
    std::string customer_genre_by_name(std::string& genre, std::string_view name) const;

private:
    class IdIndex;

    std::int32_t draw_id(const IdIndex& ids);
    std::int32_t last_customer() const;
    std::int32_t last_sequence() const;
    void report_read(const std::string& path, const SpotFileRead& r);
    bool expired(const playout_element& e, std::int32_t day);
    bool measured(playout_element& e, std::uint32_t flags);
    void show_progress(const std::string& title, const std::string& text);
    void progress_at(int value, int maximum = 0);
    void progress_label(const std::string& text);
    void hide_progress();
    void repair_customers(double file_time);
    void repair_sequences();
    void order_break_items(sequence_record& s, std::int32_t day);
    void close_gaps(sequence_record& s);

    SpotDataView t_;
    SpotDataPorts ports_;
    ObjectIdSource new_ids_;
    std::mt19937 random_;
};

}  // namespace vorna
