// Loading, repairing, linking and saving the spot program's customers, breaks, banners and liners.
#include "spot/customers/spot_data_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/byte_io.h"
#include "platform/records/date_value.h"
#include "platform/records/record_file.h"
#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/playlists/real_lengths.h"
#include "remote/playlists/spot_data_file.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/placeholder_texts.h"
#include "remote/songs/validity_rules.h"
#include "spot/customers/spot_calendar.h"
#include "spot/customers/spot_data_events.h"
#include "spot/main/spot_files.h"
#include "remote/settings/settings_files.h"

namespace vorna {

namespace {

constexpr const char* kCrLf = "\r\n";
// This bit of item_flags is cleared in the break items before and after the repair of a load, so
// neither a mark read from the file nor one set during the repair outlives it.
constexpr std::uint32_t kProbeMark = 1u << 27;
// Both limits are in seconds: 24 hours for an item, one hour for a break. The checks against them
// are written as !(x >= 0 && x <= limit), so a NaN read from a damaged record fails them too and
// becomes 0.
constexpr float kLongestItem = 86'400.0f;
constexpr float kLongestBreak = 3'600.0f;
constexpr int kLastIdSlot = 39;  // ids are unique over slots 0..39

std::string dashes(std::size_t n) { return std::string(n, '-'); }

std::span<std::uint8_t> bytes_of(void* data, std::size_t size) {
    return {static_cast<std::uint8_t*>(data), size};
}

// The upper bound the spot program gives a table for its file: round(length / record + 20), the
// runtime's rounding (halves to even); the table has that many entries plus one.
std::size_t spot_table_entries(const SpotFileRead& f, std::size_t record_size) {
    // With a length of exactly 10 records this gives 30, so 31 entries, 0 to 30. A length of 10.5
    // records gives 30.5, which rounds to the even 30, while 11.5 gives 31.5 and rounds to 32. The
    // spare entries are what free_customer_slot and free_sequence_slot hand out before they have
    // to grow the table.
    const double bound =
        std::nearbyint(static_cast<double>(f.length) / static_cast<double>(record_size) + 20.0);
    return static_cast<std::size_t>(std::max(bound, 0.0)) + 1;
}

// The position rule of an item (element_properties +92): 1 first in the break, 2 last.
std::uint8_t position_rule(const playout_element& e) { return e.element_properties.live_mode; }

bool reads_minilist(const playout_element& e) { return e.kind == element_kind::minilist; }

// The customer's element or spot that a break item may copy, by the lower-cased line text.
struct ItemKey {
    // The kind is part of the key, so a media file and a minilist with the same text never link to
    // each other.
    std::uint8_t kind;
    std::string line;
    bool operator==(const ItemKey&) const = default;
};
struct ItemKeyHash {
    std::size_t operator()(const ItemKey& k) const { return std::hash<std::string>()(k.line) * 31 + k.kind; }
};
struct Place {
    std::size_t sequence;
    int slot;
};

}  // namespace

// How many customer elements (records 0..upper bound, slots 0..39) carry each object id.
class SpotDataFiles::IdIndex {
public:
    // Every slot counts, the empty ones and those of record 0 too, so the index sees the same
    // positions as id_oggetto_duplicato does. It is a snapshot: an id changed in the table must
    // also be passed to change.
    explicit IdIndex(const std::vector<customer_record>& customers) {
        positions_ = customers.size() * (kLastIdSlot + 1);
        counts_.reserve(positions_);
        for (const customer_record& c : customers)
            for (int k = 0; k <= kLastIdSlot; ++k) ++counts_[c.slots[k].object_id];
    }
    // An id that change has taken away stays in the map with a count of 0, so finding the entry
    // isn't enough to call the id used.
    bool used(std::int32_t id) const {
        auto it = counts_.find(id);
        return it != counts_.end() && it->second > 0;
    }
    // id_oggetto_duplicato for a position that holds id.
    bool duplicate(std::int32_t id) const {
        // 0 means no id yet and counts as a duplicate as soon as there is a second position,
        // whatever that one holds. This is how the repair gives an id to objects that came without
        // one.
        if (id == 0) return positions_ > 1;
        auto it = counts_.find(id);
        return it != counts_.end() && it->second > 1;
    }
    // Keeps the counts in step while duplicates are being renewed. If two objects hold 7 and the
    // first is moved to 12, the count of 7 falls from 2 to 1, so the second is no longer a
    // duplicate and keeps 7: the object reached last retains the old id.
    void change(std::int32_t from, std::int32_t to) {
        --counts_[from];
        ++counts_[to];
    }

private:
    std::size_t positions_ = 0;
    std::unordered_map<std::int32_t, std::int32_t> counts_;
};

SpotDataFiles::SpotDataFiles(SpotDataView tables, SpotDataPorts ports, ObjectIdSource new_ids)
    : t_(tables), ports_(ports), new_ids_(std::move(new_ids)), random_(std::random_device{}()) {
    // Without a source from the caller, ids are drawn evenly from 1 to kHighestObjectId. The
    // lambda holds this, so the object has to stay where it was built.
    if (!new_ids_) {
        new_ids_ = [this] { return std::uniform_int_distribution<std::int32_t>(1, kHighestObjectId)(random_); };
    }
}

// Without a placeholder service the path comes back as it is, placeholders included.
std::string SpotDataFiles::expand_path(const std::string& path) {
    return ports_.placeholders ? ports_.placeholders->expand_placeholders(path, app_clock().now()) : path;
}

std::int32_t SpotDataFiles::minilist_length(std::string& path) {
    return read_minilist_file(path, false, t_.texts, ports_.messages);
}

bool SpotDataFiles::measure_media(playout_element& item) { return measured(item, 13); }

// False stands both for a header that could not be read and for a missing media service; callers
// can't tell the two apart.
bool SpotDataFiles::measured(playout_element& e, std::uint32_t flags) {
    return ports_.media && ports_.media->sound_header1(e, flags, false) != 0;
}

std::string SpotDataFiles::item_line(const playout_element& item) { return describe(item).line; }

std::int32_t SpotDataFiles::check_calendario_spot(const validity_rule& rule, std::int32_t day) {
    // The calendar service decides when there is one. Without it only the two date limits count,
    // so 0 (excluded) can't come out. Both limits are inclusive, and one of 0 or less is open:
    // with days 100 to 200, day 99 gives 2, days 100 and 200 give 1, and day 201 gives 3. Expiry
    // is tested first, so a rule whose limits are reversed can report 3 before its first day.
    if (ports_.calendar) return ports_.calendar->check_calendario_spot(rule, day);
    if (day <= 0) day = today_day_number();
    if (rule.last_day > 0 && day > rule.last_day) return 3;
    if (rule.first_day > 0 && day < rule.first_day) return 2;
    return 1;
}

std::string SpotDataFiles::rule_text(const validity_rule& rule) const { return validity_rule_text(rule, t_.texts); }

void SpotDataFiles::show_progress(const std::string& title, const std::string& text) {
    if (ports_.progress) ports_.progress->show_progress(title, text, true);
}
void SpotDataFiles::progress_at(int value, int maximum) {
    if (ports_.progress) ports_.progress->set_progress_value(value, maximum);
}
void SpotDataFiles::progress_label(const std::string& text) {
    if (ports_.progress) ports_.progress->set_progress_label(text);
}
void SpotDataFiles::hide_progress() {
    if (ports_.progress) ports_.progress->hide_progress();
}

std::string SpotDataFiles::customers_file() { return app_path("Download\\Sequences\\Customers.dat"); }
std::string SpotDataFiles::sequences_file() { return app_path("Download\\Sequences\\Sequences.dat"); }
std::string SpotDataFiles::banners_file() { return app_path("Download\\Sequences\\Banners.dat"); }
std::string SpotDataFiles::liners_file() { return app_path("Download\\VornaLiners.cfg"); }

// The highest index and not a count: a table of 31 records gives 30, an empty one -1, so loops up
// to it simply don't run.
std::int32_t SpotDataFiles::last_customer() const {
    return static_cast<std::int32_t>(t_.breaks.customer_table.size()) - 1;
}
std::int32_t SpotDataFiles::last_sequence() const {
    return static_cast<std::int32_t>(t_.breaks.sequence_table.size()) - 1;
}

// The file name stands for the element, and the title only when there is no file name. Linking,
// measuring and the logs all rest on this line, so writing a new title into an element without a
// file name changes the key it is found under; check_customer_links has to allow for that. extra
// is not filled here.
ElementText SpotDataFiles::describe(const playout_element& e) const {
    ElementText t;
    t.line = read_field(e.file_name);
    if (t.line.empty()) t.line = read_field(e.title);
    return t;
}

void SpotDataFiles::report_read(const std::string& path, const SpotFileRead& r) {
    // Reports and returns: the callers go on to repair whatever the table holds after the read.
    // Bytes left over behind the last whole record are only logged, as the records before them
    // were read.
    if (r.status == SpotFileStatus::wrong_version) {
        ports_.messages.report_wrong_file_version(path, r.version);
    } else if (r.status != SpotFileStatus::read) {
        ports_.messages.show_message(t_.texts.text(18),
                               t_.texts.text(420) + kCrLf + path + kCrLf + error_report_text(r.error), 0);
    } else if (r.tail_bytes != 0) {
        write_debug_log(path + " ends inside a record: " + std::to_string(r.tail_bytes) + " bytes ignored");
    }
}

bool SpotDataFiles::expired(const playout_element& e, std::int32_t day) {
    // Only 3 counts as expired. An object that hasn't started yet or is excluded on the day keeps
    // its place rule in the break.
    return check_calendario_spot(e.validity_rule, day) == 3;
}

// ---- ids and free records --------------------------------------------------------------------------

std::int32_t SpotDataFiles::draw_id(const IdIndex& ids) {
    // Draws until an id is positive and free, so the source must sooner or later give such an id;
    // one that kept repeating a used id would keep this loop going.
    for (;;) {
        const std::int32_t id = new_ids_();
        if (id >= 1 && !ids.used(id)) return id;
    }
}

// Counts the whole customer table anew on each call, so an id stored after one call is seen by the
// next. Code that renews many ids should hold one IdIndex and update it, as repair_customers does.
std::int32_t SpotDataFiles::new_object_id() { return draw_id(IdIndex(t_.breaks.customer_table)); }

// Gives the same answer as IdIndex::duplicate but works straight on the table, for a single
// question. A position outside the table or past slot 39 is no duplicate; an id of 0 is one as
// soon as another position exists.
bool SpotDataFiles::id_oggetto_duplicato(std::int32_t customer, int slot) const {
    const auto& customers = t_.breaks.customer_table;
    if (customer < 0 || customer > last_customer() || slot < 0 || slot > kLastIdSlot) return false;
    const std::int32_t id = customers[static_cast<std::size_t>(customer)].slots[slot].object_id;
    for (std::size_t c = 0; c < customers.size(); ++c) {
        for (int k = 0; k <= kLastIdSlot; ++k) {
            if (c == static_cast<std::size_t>(customer) && k == slot) continue;
            if (id == 0 || customers[c].slots[k].object_id == id) return true;
        }
    }
    return false;
}

// A customer record is free when its name is blank. Record 0 is passed over, because customers
// count from 1 and the saved file keeps that record empty. With no free record the table grows by
// 21: of 31 records, index 31 is returned and the table then has 52. Growing can move the records,
// so references into the table must be taken after this call.
std::int32_t SpotDataFiles::free_customer_slot() {
    auto& customers = t_.breaks.customer_table;
    for (std::int32_t c = 1; c <= last_customer(); ++c)
        if (read_field(customers[static_cast<std::size_t>(c)].name).empty()) return c;
    const std::int32_t first_new = last_customer() + 1;
    customers.resize(customers.size() + 21);
    return first_new;
}

// Breaks count from 0, and one is free when its time of day is 0. The table grows by 21 in the
// same way as the customers, with the same effect on references held by the caller.
std::int32_t SpotDataFiles::free_sequence_slot() {
    auto& breaks = t_.breaks.sequence_table;
    for (std::int32_t j = 0; j <= last_sequence(); ++j)
        if (breaks[static_cast<std::size_t>(j)].time_of_day == 0) return j;
    const std::int32_t first_new = last_sequence() + 1;
    breaks.resize(breaks.size() + 21);
    return first_new;
}

// genre is both input and output: if no customer has this name, the caller's text stays and is
// returned. Case doesn't matter, and the lowest matching index wins.
std::string SpotDataFiles::customer_genre_by_name(std::string& genre, std::string_view name) const {
    const std::string wanted = ansi_lower_case(name);
    const auto& customers = t_.breaks.customer_table;
    for (std::size_t c = 1; c < customers.size(); ++c) {
        if (ansi_lower_case(read_field(customers[c].name)) != wanted) continue;
        genre = read_field(customers[c].genre);
        break;
    }
    return genre;
}

// ---- the link between customers and breaks ---------------------------------------------------------

void SpotDataFiles::customer_spot_duration(std::int32_t customer, std::int32_t day) {
    // Slot 0 gets the length of the customer's shortest spot that is valid on the day, which is
    // what an item standing for the whole customer then shows. Spots of 20 and 40 seconds that are
    // valid and one of 15 that has expired give 20. A customer without spots gets 30, and one
    // whose spots are all invalid on the day gets 0.
    if (customer < 1 || customer > last_customer()) return;
    customer_record& c = t_.breaks.customer_table[static_cast<std::size_t>(customer)];
    bool any = false;
    float shortest = -1.0f;
    for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
        const playout_element& e = c.slots[k];
        if (e.kind == element_kind::empty) continue;
        any = true;
        if (check_calendario_spot(e.validity_rule, day) != 1) continue;
        if (shortest < 0.0f || e.duration < shortest) shortest = e.duration;
    }
    c.slots[0].duration = !any ? 30.0f : std::max(shortest, 0.0f);
}

void SpotDataFiles::check_customer_links() {
    auto& customers = t_.breaks.customer_table;
    auto& breaks = t_.breaks.sequence_table;
    // This bit of customer_mask says that at least one break item is linked to the customer. It is
    // cleared for each named customer and set again on the first match, so it always reflects the
    // breaks as they are now.
    const std::int32_t bit = t_.spot.customer_mask_bit;
    const std::int32_t day = today_day_number();
    // The window of the load or save that links shows the linking.
    if (ports_.progress && ports_.progress->progress_shown())
        ports_.progress->show_progress(t_.texts.text(423), std::string(), true);
    progress_at(0, last_customer());

    // The break items by kind and lower-cased line text, described once.
    std::unordered_map<ItemKey, std::vector<Place>, ItemKeyHash> items;
    // Indexing the breaks first means each customer object needs one lookup instead of a walk
    // through all the breaks. Breaks without a time and empty slots stay out and can't be linked.
    for (std::size_t j = 0; j < breaks.size(); ++j) {
        if (breaks[j].time_of_day <= 0) continue;
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            const playout_element& e = breaks[j].slots[k];
            if (e.kind == element_kind::empty) continue;
            items[ItemKey{e.kind, ansi_lower_case(describe(e).line)}].push_back({j, k});
        }
    }

    std::vector<Place> linked;
    for (std::size_t c = 1; c < customers.size(); ++c) {
        customer_record& customer = customers[c];
        const std::string name = read_field(customer.name);
        if (name.empty()) continue;
        // Has to come before the slots are walked, because items that match slot 0 take the
        // duration worked out here.
        customer_spot_duration(static_cast<std::int32_t>(c), day);
        progress_at(static_cast<int>(c));
        progress_label(name);
        customer.customer_mask &= ~(1 << bit);
        const std::string genre = read_field(customer.genre);
        // Slot 0 is included: it is the customer's own element, and items matching it stand for
        // the customer as a whole, not for one spot.
        for (int k = 0; k <= kLastIdSlot; ++k) {
            playout_element& own = customer.slots[k];
            if (own.kind == element_kind::empty) continue;
            // Given before the matching items are visited, so that they copy a real id and not 0.
            if (own.object_id <= 0) own.object_id = new_object_id();
            const std::string d = ansi_lower_case(describe(own).line);
            if (d.empty()) continue;
            auto found = items.find(ItemKey{own.kind, d});
            if (found == items.end()) continue;
            linked.clear();
            // Title, label, id and customer index are overwritten on each match. If customers 3
            // and 8 both hold the same media file, an item with that file ends up with customer 8,
            // as the later record writes last.
            for (const Place& p : found->second) {
                playout_element& item = breaks[p.sequence].slots[p.slot];
                // Compared before the title is written, since afterwards the two would agree and
                // the change could no longer be seen.
                const bool retitled = read_field(item.title) != name;
                write_field(item.title, name);
                write_field(item.label, genre);
                item.object_id = own.object_id;
                item.customer_index = static_cast<std::int32_t>(c);
                // A media file takes the length measured on the customer's object. Other kinds
                // keep the length their break item already has.
                if (k > 0 && own.kind == element_kind::media_file) item.duration = own.duration;
                // An item standing for the whole customer has no file of its own to measure, so
                // its end point, original length and duration are all set to the customer's slot 0
                // length.
                if (k == 0) {
                    item.cue_points.end = customer.slots[0].duration;
                    item.cue_points.original_length = customer.slots[0].duration;
                    item.duration = customer.slots[0].duration;
                }
                customer.customer_mask |= 1 << bit;
                if (retitled) linked.push_back(p);
            }
            // An item whose line text the link changed is found under its new text from now on.
            for (const Place& p : linked) {
                // Done after the loop above because it erases from the very list that loop walks.
                // The line only changes for an item without a file name, whose text is its title;
                // an item with a file name stops at the comparison and remains where it was.
                const playout_element& item = breaks[p.sequence].slots[p.slot];
                ItemKey now{item.kind, ansi_lower_case(describe(item).line)};
                if (now.line == d) continue;
                auto& old_places = items[ItemKey{own.kind, d}];
                old_places.erase(std::remove_if(old_places.begin(), old_places.end(),
                                                [&](const Place& q) {
                                                    return q.sequence == p.sequence && q.slot == p.slot;
                                                }),
                                 old_places.end());
                items[now].push_back(p);
            }
        }
    }

    // Items whose customer now has another name are no longer its.
    std::vector<std::string> lower_names(customers.size());
    // Lower-cased once per customer, so that the walk over all the break items below doesn't
    // repeat it for each item.
    for (std::size_t c = 1; c < customers.size(); ++c)
        lower_names[c] = ansi_lower_case(read_field(customers[c].name));
    for (sequence_record& s : breaks) {
        if (s.time_of_day <= 0) continue;
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            playout_element& item = s.slots[k];
            if (item.kind == element_kind::empty) continue;
            // Catches items that kept an index from an earlier state without being matched above,
            // for instance after the customer was renamed. Indices outside the table and records
            // without a name are left alone.
            const std::int32_t c = item.customer_index;
            if (c < 1 || c > last_customer()) continue;
            const std::string& name = lower_names[static_cast<std::size_t>(c)];
            if (!name.empty() && name != ansi_lower_case(read_field(item.title))) item.customer_index = 0;
        }
    }
}

void SpotDataFiles::clear_probe_marks() {
    // Goes through unused breaks as well, as a record without a time may still carry marks from
    // the file.
    for (sequence_record& s : t_.breaks.sequence_table)
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) s.slots[k].item_flags &= ~kProbeMark;
}

// ---- loading ---------------------------------------------------------------------------------------

void SpotDataFiles::load_customers_file() {
    const std::string path = customers_file();
    // Recorded even when the file doesn't exist, so the path is known before the first save.
    t_.spot.customers_path = path;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        const double time = file_write_date(path);
        if (time == 0.0) write_debug_log("Unable to get FileDateTime from " + path);
        write_debug_log("load " + path + " - " + vb_format_date(time, "dd.mm.yy hh:nn"));
        show_progress(t_.texts.text(83), path);
        // The callback sets the table's size from the file's length, with the spare records on
        // top, before the records are read in.
        const SpotFileRead r = read_customers_file(path, t_.breaks.customer_table, [](const SpotFileRead& f) {
            return spot_table_entries(f, sizeof(customer_record));
        });
        report_read(path, r);
        progress_at(0, last_customer() + 1);
        // The file's date goes along because the repair measures again only the media changed
        // since then. It must be finished before customers_loaded, so that listeners see settled
        // ids, names and lengths.
        repair_customers(time);
        if (ports_.events) ports_.events->customers_loaded();
    }
    hide_progress();
    write_debug_log(dashes(50));
}

void SpotDataFiles::repair_customers(double file_time) {
    auto& customers = t_.breaks.customer_table;
    // Built once and kept up to date by renew. Asking id_oggetto_duplicato for each object instead
    // would go through the table once per object.
    IdIndex ids(customers);
    const auto renew = [&](playout_element& e) {
        const std::int32_t id = draw_id(ids);
        ids.change(e.object_id, id);
        e.object_id = id;
    };
    for (std::size_t c = 1; c < customers.size(); ++c) {
        progress_at(static_cast<int>(c));
        customer_record& customer = customers[c];
        const std::string name = read_field(customer.name);
        if (name.empty()) continue;
        if (ids.duplicate(customer.slots[0].object_id)) renew(customer.slots[0]);
        // Most of these characters can't appear in a Windows file name; the semicolon and the line
        // breaks go too. The record is written only if the name changed, and the log below shows
        // the filtered form.
        const std::string clean =
            filtrapunteggiatura(name, {":", "\\", "/", ";", "\"", "\n", "\r", "<", ">", "*", "|"});
        if (clean != name) write_field(customer.name, clean);
        // One entry per customer: its line, then one line per object.
        std::string entry =
            "Customer " + std::to_string(c) + " - " + clean + " - " + read_field(customer.genre);
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            playout_element& e = customer.slots[k];
            if (e.kind == element_kind::empty) continue;
            if (reads_minilist(e)) {
                std::string file = expand_path(read_field(e.file_name));
                // A negative result from the minilist reader becomes 0, so a list that can't be
                // read adds no time.
                e.duration = static_cast<float>(std::max(minilist_length(file), 0));
            } else if (e.kind == element_kind::media_file) {
                const std::string folder = read_field(e.second_text);
                if (!measured(e, 12)) {
                    // The file could not be read. If its folder is there, the folder entry is
                    // dropped and the customers count as modified; if the folder itself isn't
                    // found, the entry stays and only the log tells of it. An object without a
                    // folder entry passes without a word.
                    if (!folder.empty()) {
                        if (path_is_folder(existing_local_path(folder), 0)) {
                            write_field(e.second_text, "");
                            t_.spot.customers_modified = kModified;
                        } else {
                            write_debug_log("Customer " + std::to_string(c) + " object " + std::to_string(k) +
                                            ": " + folder + read_field(e.file_name) +
                                            " cannot be reached, its folder is kept");
                        }
                    }
                } else {
                    // Folder and file name are joined as they stand, so the folder field has to
                    // end with its separator.
                    const std::string media = read_field(e.second_text) + read_field(e.file_name);
                    const double media_time = file_write_date(existing_local_path(media));
                    if (media_time == 0.0) {
                        write_debug_log("Error on FileDateTime " + media);
                    } else if (std::floor(media_time) - std::floor(file_time) >= 0) {
                        measured(e, 13);
                        if (!(e.duration >= 0.0f && e.duration <= kLongestItem)) e.duration = 0.0f;
                    }
                }
            }
            if (ids.duplicate(e.object_id)) renew(e);
            // The index in the file may be stale, as a save writes the customers in name order and
            // so can renumber them.
            e.customer_index = static_cast<std::int32_t>(c);
            // An hour mask of 0 would leave no bit set at all; it is replaced by one with the
            // lowest 31 bits set.
            if (e.validity_rule.hour_mask == 0) e.validity_rule.hour_mask = 0x7FFFFFFF;
            const ElementText text = describe(e);
            entry += kCrLf + ("Object " + std::to_string(k) + " - " + text.line + " - " + text.extra + " - " +
                              rule_text(e.validity_rule));
        }
        write_debug_log(entry);
    }
}

void SpotDataFiles::load_sequences_file() {
    // The customers have to be loaded before this: the repair looks up their names, and the
    // linking compares their objects with the break items.
    write_debug_log(dashes(50));
    const std::string path = sequences_file();
    t_.spot.sequences_path = path;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        if (file_write_date(path) == 0.0) write_debug_log("Unable to get FileDateTime from " + path);
        write_debug_log("load " + path);
        show_progress(t_.texts.text(83), path);
        const SpotFileRead r = read_sequences_file(path, t_.breaks.sequence_table, [](const SpotFileRead& f) {
            return spot_table_entries(f, sizeof(sequence_record));
        });
        report_read(path, r);
        progress_at(0, last_sequence() + 1);
        clear_probe_marks();
        repair_sequences();
        clear_probe_marks();
    }
    // Liners, linking and the event follow even when there is no breaks file. The linking comes
    // after the repair, which may change kinds, file names and lengths, and before the event, so
    // listeners find the items already tied to their customers.
    aggiornavirgola(liners_file());
    check_customer_links();
    hide_progress();
    if (ports_.events) ports_.events->sequences_loaded();
}

void SpotDataFiles::repair_sequences() {
    auto& breaks = t_.breaks.sequence_table;
    auto& customers = t_.breaks.customer_table;
    const std::int32_t today = today_day_number();
    // The first item measured for each line text: later breaks' items of kinds 2, 4 and 6 with that
    // text take its length and cue points instead of being measured again.
    struct Measured {
        std::size_t sequence;
        float duration;
        cue_points cues;
    };
    // Keyed by the line text as it stands, with its case. try_emplace below never replaces an
    // entry, so the first item found with a text remains the source for the later ones.
    std::unordered_map<std::string, Measured> measured;
    // The first customer of each name (lower case): the customer an item of that title stands for.
    std::unordered_map<std::string, std::size_t> by_name;
    // Walks down from the last customer so that the lowest index is stored last and wins: if 3 and
    // 8 share a name, the map ends with 3. Customers without a name aren't entered, so an empty
    // title finds none.
    for (std::size_t c = customers.size(); c-- > 1;) {
        const std::string name = read_field(customers[c].name);
        if (!name.empty()) by_name[ansi_lower_case(name)] = c;
    }
    for (std::size_t j = 0; j < breaks.size(); ++j) {
        progress_at(static_cast<int>(j));
        sequence_record& s = breaks[j];
        if (s.time_of_day == 0) continue;
        const std::string time = sectotime(static_cast<float>(s.time_of_day));
        const std::string band = read_field(s.slots[0].element_properties.log_title);
        std::string log =
            time + " - " + band + " - " + read_field(s.slots[0].element_properties.log_comment) + kCrLf;
        progress_label(time + " --> " + band);
        if (!(s.maximum_duration >= 0.0f && s.maximum_duration <= kLongestBreak)) s.maximum_duration = 0.0f;
        // Slot 0 is the break's own row and not something that plays, so it brings no length of
        // its own.
        s.slots[0].duration = 0.0f;
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            playout_element& e = s.slots[k];
            if (e.kind == element_kind::empty) continue;
            const bool copies = e.kind == element_kind::minilist || e.kind == element_kind::media_file ||
                                e.kind == element_kind::random_file;
            if (copies) {
                auto first = measured.find(describe(e).line);
                // Only an item of an earlier break serves as a source; a text repeated inside the
                // same break is worked out again.
                if (first != measured.end() && first->second.sequence < j) {
                    e.duration = first->second.duration;
                    e.cue_points = first->second.cues;
                    continue;
                }
            }
            if (!element_keeps_second_text(e)) write_field(e.second_text, "");
            // A volume of exactly 0 is taken as not set and becomes full level, 1.0.
            if (e.element_properties.volume == 0.0f) e.element_properties.volume = 1.0f;
            // Taken before the switch because the random_file case may blank the file name, which
            // would change the line the result is stored under.
            const ElementText text = describe(e);
            const std::string desc = text.line;
            switch (e.kind) {
                case element_kind::minilist: {
                    std::string file = expand_path(read_field(e.file_name));
                    e.duration = static_cast<float>(std::max(minilist_length(file), 0));
                    break;
                }
                case element_kind::media_file:
                    measure_media(e);
                    break;
                case element_kind::event:
                    // Only the kind changes here: the switch was entered as an event, so the
                    // random_file steps below don't run for this item during this load.
                    if (e.sub_type == 13) e.kind = element_kind::random_file;
                    break;
                case element_kind::random_file: {
                    const std::string title = read_field(e.title);
                    const std::string file = read_field(e.file_name);
                    const std::string lower_title = ansi_lower_case(title);
                    // Equal title and file name mark an item that stands for a customer. Its
                    // length is that customer's shortest valid spot of today, or 0 if no customer
                    // has the name.
                    if (lower_title == ansi_lower_case(file)) {
                        e.duration = 0.0f;
                        if (auto found = by_name.find(lower_title); found != by_name.end()) {
                            const std::size_t c = found->second;
                            e.customer_index = static_cast<std::int32_t>(c);
                            customer_spot_duration(static_cast<std::int32_t>(c), today);
                            const float d = customers[c].slots[0].duration;
                            e.cue_points.end = d;
                            e.cue_points.original_length = d;
                            e.duration = d;
                        }
                    } else if (!file.empty() && e.sub_type != 13) {
                        // The category and the second category text: characters 1..10 and 11..20.
                        write_field(e.code_a1, cut_and_trim(file.substr(0, 10)));
                        write_field(e.code_a2,
                                    cut_and_trim(file.size() > 10 ? file.substr(10, 10) : std::string()));
                        e.codes_moved = 1;
                        // Blanking the file name also keeps the split from happening twice: on the
                        // next load the text is empty and this branch is skipped.
                        write_field(e.file_name, "");
                    }
                    break;
                }
                default:
                    break;
            }
            log += std::to_string(k) + " " + desc + " - " + rule_text(e.validity_rule) +
                   " - " + text.extra + kCrLf;
            measured.try_emplace(desc, Measured{j, e.duration, e.cue_points});
            if (!(e.duration >= 0.0f && e.duration <= kLongestItem)) e.duration = 0.0f;
        }
        write_debug_log(log + dashes(50) + kCrLf);
    }
}

void SpotDataFiles::load_banners_file() {
    const std::string path = banners_file();
    // As with the other two files, the path is recorded before the file is looked for.
    t_.spot.banners_path = path;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    const double time = file_write_date(path);
    if (time == 0.0) write_debug_log("Unable to get FileDateTime from " + path);
    write_debug_log("load " + path + " - " + vb_format_date(time, "dd.mm.yy hh:nn"));
    show_progress(t_.texts.text(83), path);
    // Checked: a refused file leaves the banners as they were, a shorter one empties the rest.
    const TableFileRead r =
        read_table_file(path, bytes_of(t_.spot.banner_table.data(), kBannerEntries * sizeof(playout_element)),
                        sizeof(playout_element));
    hide_progress();
    write_debug_log(dashes(50));
    // Listeners are only called after a successful read, since a refused file changed nothing they
    // would have to show.
    if (r.status == TableFileRead::Status::read && ports_.events) ports_.events->banners_loaded();
}

void SpotDataFiles::aggiornavirgola(const std::string& path) {
    // Caught here so that trouble with the liners only reaches the log: load_sequences_file still
    // has to link the customers and announce the breaks after this call.
    try {
        auto& sets = t_.breaks.liner_sets;
        const playout_element& blank = t_.spot.element_template[0];
        if (!read_liner_sets(path, t_.breaks, blank, t_.texts)) return;
        for (std::size_t i = 0; i < sets.size(); ++i) {
            write_debug_log("Liner " + std::to_string(i) + ": " + read_field(sets[i].name));
            for (int j = 1; j <= 3; ++j) {
                playout_element& e = sets[i].elements[j];
                // Kinds outside 1 to 12 are skipped before anything is described or measured,
                // which also leaves out the empty elements of a set.
                if (e.kind < 1 || e.kind > 12) continue;
                const ElementText text = describe(e);
                write_debug_log(t_.texts.text(130 + j) + ": " + text.line + " - " + text.extra);
                if (e.kind != element_kind::media_file) continue;
                // With the second text cleared, the file name alone has to lead to the media.
                write_field(e.second_text, "");
                const std::string file = read_field(e.file_name);
                // A name with a placeholder stands for no fixed file, so there is nothing to
                // measure yet.
                if (file.empty() || has_placeholder(file)) continue;
                if (measured(e, 3)) {
                    // The real length is worked out between two blank neighbours, as if the liner
                    // stood alone.
                    playout_element before = blank, after = blank;
                    if (ports_.lengths) ports_.lengths->dammiduratareale(e, before, after, false, false);
                }
            }
        }
    } catch (...) {
        write_debug_log("Error on aggiornavirgola " + error_info_of(std::current_exception()).description);
    }
}

// ---- saving ----------------------------------------------------------------------------------------

bool SpotDataFiles::save_customers_file() {
    const std::string path = customers_file();
    t_.spot.customers_path = path;
    write_debug_log(dashes(58) + "Salvataggio Clienti" + dashes(58));
    const auto& customers = t_.breaks.customer_table;
    // Pairs of lower-cased name and table index, so the file is in name order while the table in
    // memory stays as it is. Customer 7 may therefore be record 1 at the next load;
    // repair_customers and check_customer_links then set the indices anew. Records without a name
    // are left out, which closes the holes of deleted customers.
    std::vector<std::pair<std::string, std::size_t>> order;
    for (std::size_t c = 1; c < customers.size(); ++c) {
        std::string name = read_field(customers[c].name);
        if (!name.empty()) order.emplace_back(ansi_lower_case(name), c);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (order.empty()) write_debug_log("No customer: " + path + " holds none from now on");
    show_progress(t_.texts.text(643), t_.texts.text(85) + kCrLf + t_.texts.text(391));
    AtomicFile file(path);
    const auto version = version_bytes(kSpotDataVersion);
    // The version comes first, then the empty customer as record 0, so that the first real
    // customer is read back at index 1. Three customers make the version and four records.
    bool ok = file.open() && file.write(version) &&
              file.write(std::span(reinterpret_cast<const std::uint8_t*>(&*t_.spot.empty_customer),
                                   sizeof(customer_record)));
    for (std::size_t i = 0; ok && i < order.size(); ++i) {
        const std::size_t c = order[i].second;
        const customer_record& customer = customers[c];
        ok = file.write(std::span(reinterpret_cast<const std::uint8_t*>(&customer), sizeof customer));
        std::string entry = std::to_string(c) + " - " + read_field(customer.name) + " - " +
                            read_field(customer.genre) + kCrLf;
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            const playout_element& e = customer.slots[k];
            if (e.kind == element_kind::empty) continue;
            const ElementText text = describe(e);
            entry += std::to_string(k) + " - " + text.line + " - " + text.extra + " - " +
                     rule_text(e.validity_rule) + kCrLf;
        }
        write_debug_log(entry);
    }
    // The commit is reached only if each write succeeded; one failed write ends the loop and
    // leaves it out.
    ok = ok && file.commit();
    if (ok) {
        // The modified mark goes only after a commit, so after a failure the changes still count
        // as unsaved.
        t_.spot.customers_modified = 0;
    } else {
        ports_.messages.show_message(t_.texts.text(99), path + kCrLf + error_report_text(file.error()), 0);
    }
    hide_progress();
    return ok;
}

void SpotDataFiles::order_break_items(sequence_record& s, std::int32_t day) {
    constexpr std::uint32_t kClearedFlags =
        (1u << 0) | (1u << 4) | (1u << 11) | (1u << 12) | (1u << 15) | (1u << 28);
    for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
        playout_element& e = s.slots[k];
        if (e.kind == element_kind::empty) continue;
        e.element_properties.flags &= ~kClearedFlags;
        // An item ruled to be first changes places with slot 1, unless that one holds an unexpired
        // place rule itself. The item displaced goes to the slot left free: A, B, F becomes F, B,
        // A. Expired items don't claim a place and may be displaced.
        if (position_rule(e) == 1 && !expired(e, day)) {
            e.element_properties.flags &= ~(1u << 3);
            const playout_element& first = s.slots[1];
            if (k > 1 && (position_rule(first) == 0 || expired(first, day)))
                std::swap(s.slots[k], s.slots[1]);
        } else if (position_rule(e) == 2 && !expired(e, day)) {
            e.element_properties.flags &= ~(1u << 3);
            // Moves the last item by one slot only, but the loop meets it again in the next slot
            // and moves it on: L, A, B becomes A, L, B and then A, B, L. It stops at an unexpired
            // item with a place rule of its own, so two last items keep their order.
            if (k < kLastSpotSlot) {
                const playout_element& next = s.slots[k + 1];
                if (next.kind != element_kind::empty && (position_rule(next) == 0 || expired(next, day)))
                    std::swap(s.slots[k], s.slots[k + 1]);
            }
        }
    }
}

void SpotDataFiles::close_gaps(sequence_record& s) {
    const playout_element& blank = t_.spot.element_template[0];
    bool seen = false;
    // Walks from the end, so blanks behind the last item are left alone until an item has been
    // seen. After a shift, slot k holds an item already passed, so going on to k - 1 misses
    // nothing: A, blank, blank, B becomes A, blank, B and then A, B. The freed last slot is filled
    // from the blank template, as the shift would leave a second copy of the last item there.
    for (int k = kLastSpotSlot; k >= kFirstSpotSlot; --k) {
        if (s.slots[k].kind != element_kind::empty) {
            seen = true;
            continue;
        }
        if (!seen) continue;
        for (int j = k; j < kLastSpotSlot; ++j) s.slots[j] = s.slots[j + 1];
        s.slots[kLastSpotSlot] = blank;
    }
}

bool SpotDataFiles::save_sequences_file() {
    const std::string path = sequences_file();
    t_.spot.sequences_path = path;
    auto& breaks = t_.breaks.sequence_table;
    const std::int32_t day = today_day_number();
    std::vector<std::pair<std::string, std::size_t>> order;
    for (std::size_t j = 0; j < breaks.size(); ++j) {
        sequence_record& s = breaks[j];
        if (s.time_of_day <= 0) continue;
        // The time as text is both the sort key and the start of the log entry. Breaks without a
        // time are not written, and breaks at the same time keep their table order.
        order.emplace_back(sectotime(static_cast<float>(s.time_of_day)), j);
        order_break_items(s, day);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (order.empty()) write_debug_log("No break: " + path + " holds none from now on");
    show_progress(t_.texts.text(527), t_.texts.text(85) + kCrLf + t_.texts.text(391));
    write_debug_log(dashes(58) + "Salvataggio Palinsesto" + dashes(58));
    // Links before anything is written, so the file gets the current titles, genres, ids and
    // customer lengths.
    check_customer_links();
    AtomicFile file(path);
    // Unlike the customers file there is no empty leading record, because breaks count from 0.
    bool ok = file.open() && file.write(version_bytes(kSpotDataVersion));
    for (std::size_t i = 0; ok && i < order.size(); ++i) {
        sequence_record& s = breaks[order[i].second];
        // A break without a band title gets the standard text. This and the closing of gaps work
        // on the table itself, so memory and file agree after the save.
        if (read_field(s.slots[0].element_properties.log_title).empty())
            write_field(s.slots[0].element_properties.log_title, trim_blanks(t_.texts.text(109)));
        close_gaps(s);
        ok = file.write(std::span(reinterpret_cast<const std::uint8_t*>(&s), sizeof s));
        std::string entry = order[i].first + " - " + read_field(s.slots[0].element_properties.log_title) +
                            " - " + read_field(s.slots[0].element_properties.log_comment) + kCrLf;
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            const playout_element& e = s.slots[k];
            if (e.kind == element_kind::empty) continue;
            const ElementText text = describe(e);
            entry += std::to_string(k) + " --> " + text.line + " - " +
                     rule_text(e.validity_rule) + " - " + text.extra + " - " +
                     sectotime(e.duration) + kCrLf;
        }
        write_debug_log(entry + dashes(50) + kCrLf);
    }
    ok = ok && file.commit();
    if (ok) {
        // Cleared only when the file is in place; after a failure the breaks still count as
        // modified and the message names the path and the error.
        t_.spot.sequences_modified = 0;
    } else {
        ports_.messages.show_message(t_.texts.text(527),
                               t_.texts.text(629) + kCrLf + path + kCrLf + error_report_text(file.error()),
                               0);
    }
    hide_progress();
    return ok;
}

bool SpotDataFiles::save_banners_file() {
    const std::string path = banners_file();
    t_.spot.banners_path = path;
    write_debug_log(dashes(58) + "Salvataggio Banners" + dashes(58));
    const bool ok =
        write_array_file(path,
                         std::span<const std::uint8_t>(
                             bytes_of(t_.spot.banner_table.data(), kBannerEntries * sizeof(playout_element))),
                         {}, kSpotDataVersion);
    if (ok) t_.spot.banners_modified = 0;
    return ok;
}

}  // namespace vorna
