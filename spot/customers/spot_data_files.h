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

// The services of the element description, the media and the windows that the data files use. Each
// member has a default that works without its part.
struct SpotDataServices {
    SpotDataServices();

    // sound_header1: opens the element's media with the given options, measures it and fills its
    // duration and cue points; true when the media opened. Default: nothing opened (false).
    std::function<bool(playout_element& element, int options)> sound_header1;
    // descrivioggetto: the element's display line and extra text. Default: its file name or title.
    std::function<ElementText(playout_element& element)> descrivioggetto;
    // dammiduratareale: the element's real play length from its neighbours, into its duration.
    // Default: the stored duration stays.
    std::function<void(playout_element& element, playout_element& previous, playout_element& next)>
        dammiduratareale;
    // validity_rule_text: the one-line text of a rule. Default: empty.
    std::function<std::string(const validity_rule& rule)> validity_rule_text;
    // expand_placeholders: the text with its %tokens% expanded for the reference date-time.
    // Default: unchanged.
    std::function<std::string(std::string_view text, double reference)> expand_placeholders;
    // The message window (kind 0 an error). Default: the debug log.
    std::function<void(std::string_view title, std::string_view text, int kind)> show_message;
    // The shared wrong-version message of a data file. Default: the debug log.
    std::function<void(std::string_view path, float version)> report_wrong_file_version;
    // The progress window (mostra_progresso, its label, bar and stop request). Defaults: nothing
    // shown, never cancelled.
    std::function<void(std::string_view title, std::string_view text)> show_progress;
    std::function<void(std::string_view text)> progress_label;
    std::function<void(int maximum)> progress_maximum;
    std::function<void(int value)> progress_value;
    std::function<void()> hide_progress;

    // check_calendario_spot: 1 valid on the day, 0 excluded, 2 not started yet, 3 expired. Default: 3
    // after the last day, 2 before the first, else 1.
    std::function<std::int32_t(const validity_rule& rule, std::int32_t day)> check_calendario_spot;
    // read_minilist_file: the total length in the minilist's header, -1 when it cannot be read. The
    // path may be completed in place. Default: -1.
    std::function<std::int32_t(std::string& path, bool check)> read_minilist_file;
    // The last-write time of a local file (OLE date; 0 when it cannot be read).
    std::function<double(const std::string& local_path)> file_time;
    // Whether the folder of a stored path is there (its drive or share can be reached).
    std::function<bool(std::string_view stored_folder)> folder_reachable;
    // The customers were loaded (ClienteContaGeneri counts them by genre). Default: nothing.
    std::function<void()> customers_loaded;
    // Banners.dat was read into the banner table. Default: nothing.
    std::function<void()> banners_loaded;
    // The breaks and what follows them were loaded: the band and break-time filters, the genre names,
    // the URL and agenda tables, the caption, the status bar (panel 2 text 670 and the mask bit, panel
    // 3 the path, panel 4 text 237) and page 1 of the tab strip. Default: nothing.
    std::function<void()> sequences_loaded;
    // Status-bar panel 3 after a save of the breaks. Default: nothing.
    std::function<void(std::string_view path)> show_data_path;
    // The progress window's caption. Default: nothing.
    std::function<void(std::string_view caption)> progress_caption;
    // A number in 1..0x7FFFFFFF for a new object id. Default: a uniform random generator.
    std::function<std::int32_t()> random_id;
};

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
    explicit SpotDataFiles(SpotDataView tables, SpotDataServices services = {});
    SpotDataFiles(const SpotDataFiles&) = delete;
    SpotDataFiles& operator=(const SpotDataFiles&) = delete;

    SpotDataServices& services() { return services_; }

    // BreakItemLengths, through the element media and minilist reader of the services.
    std::string expand_path(const std::string& path) override;
    std::int32_t minilist_length(std::string& path) override;
    bool measure_media(playout_element& item) override;
    // SpotItemRules, through the description and calendar of the services.
    std::string item_line(const playout_element& item) override;
    std::int32_t check_calendario_spot(const validity_rule& rule, std::int32_t day) override;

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
    ElementText describe(const playout_element& e);
    void report_read(const std::string& path, const SpotFileRead& r);
    bool expired(const playout_element& e, std::int32_t day) const;
    void repair_customers(double file_time);
    void repair_sequences();
    void order_break_items(sequence_record& s, std::int32_t day);
    void close_gaps(sequence_record& s);

    SpotDataView t_;
    SpotDataServices services_;
    std::mt19937 random_;
};

}  // namespace vorna
