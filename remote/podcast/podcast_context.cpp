// The podcast renderer's access to the render list and the program's parts.
#include "remote/podcast/podcast_context.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_files.h"
#include "remote/records/element_ops.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/placeholder_texts.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

namespace {

// Joins the parts of the program the podcast renderer works with into small operations on element
// list 0. Places go through at(), which keeps an index inside the array, while insert, remove, the
// start times and the display are handed to the element lists with list number 0. Streams are
// opened and freed through the media part, and today's date comes from the clock given at
// construction. The free functions at the end and media_is_local need no context and judge a
// single element by its fields.
bool is_file(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

bool media_is_local(const playout_element& e) {
    const std::string name = read_field(e.file_name);
    if (e.kind == element_kind::minilist) {
        const std::string file = list_file_name_part(name);
        return !file.empty() && is_file(playlist_folder() + file);
    }
    // Folder and name are joined with no separator added here, so the stored folder has to end in
    // one. The name alone is tried second, which finds a name that already holds its whole path.
    return is_file(existing_local_path(read_field(e.second_text) + name)) ||
           is_file(existing_local_path(name));
}

// Clock and random source are kept by reference, as are the members of the tables and ports, so
// all of them must outlive the context.
PodcastContext::PodcastContext(PodcastTables tables, PodcastParts parts, PodcastPorts ports,
                               const Clock& clock, RandomSource& random)
    : tables_(tables), parts_(parts), clock_(clock), random_(random), ports_(ports) {}

// The fraction is the time of day: a now of 45000.75 gives 45000.
std::int32_t PodcastContext::today() const { return static_cast<std::int32_t>(std::floor(clock_.now())); }

std::string PodcastContext::text(int n) const { return cut_and_trim(tables_.config.texts.text(n)); }

playout_element& PodcastContext::at(int place) {
    // A place of -1 or 600 ends up in the last slot, so the reference is valid for any number, but
    // a write through it lands in the spare record and not in the list.
    if (place < 0 || place >= static_cast<int>(kListSlots)) place = static_cast<int>(kListSlots) - 1;
    return tables_.lists.player_list[static_cast<std::size_t>(place)];
}

int PodcastContext::end_place() {
    // Starts at 1 because slot 0 is the element on air. The first gap ends the search, even if
    // elements stand behind it.
    for (int p = 1; p <= kLastPlace; ++p)
        if (at(p).kind == element_kind::empty) return p;
    return kLastPlace + 1;
}

bool PodcastContext::insert(int place, const playout_element& element) {
    if (element.kind == element_kind::empty) return false;
    // Testing the last place is enough as long as the list has no gaps.
    if (at(kLastPlace).kind != element_kind::empty) {
        write_debug_log("Render list is full: " + describe(element).line_text + " not inserted at position " +
                        std::to_string(place));
        return false;
    }
    parts_.lists.oggetto_inserisci(0, place, element);
    return true;
}

void PodcastContext::remove(int place) { parts_.lists.oggetto_cancella(0, place); }

void PodcastContext::recompute_times() { parts_.lists.calcola_oraprevista(0); }

void PodcastContext::display() { parts_.lists.display_playlist(0); }

void PodcastContext::free_element(playout_element& element) {
    parts_.media.liberarisorseoggetto(element);
    // Cleared after the freeing, otherwise the element would keep the numbers of streams that no
    // longer exist.
    reset_object_handles(element);
}

void PodcastContext::free_own_stream(playout_element& element) {
    parts_.media.free_stream(element.stream);
    element.stream = 0;
}

bool PodcastContext::in_mixer(std::uint32_t handle) {
    return handle != 0 && parts_.media.channel_in_mixer(handle);
}

ElementDescription PodcastContext::describe(const playout_element& element) {
    // descrivioggetto works on the element it is given and leaves its result in a member shared by
    // all calls. The copy protects the caller's element, and returning by value keeps the result
    // from changing with the next description.
    playout_element copy = element;
    parts_.lists.descrivioggetto(copy);
    return parts_.lists.element_description;
}

bool PodcastContext::open_media(playout_element& element, std::uint32_t flags, bool no_search) {
    return parts_.media.sound_header1(element, flags, no_search) != 0;
}

bool PodcastContext::valid_today(const validity_rule& rule) const {
    return check_calendario(rule, today(), tables_.archive.holiday_table.all()) == 1;
}

std::string PodcastContext::expanded(std::string_view text, int place, double reference) const {
    return cut_and_trim(ports_.placeholders.expand_placeholders_at(text, place, reference));
}

void PodcastContext::message(const std::string& title, const std::string& text, int kind) {
    ports_.messages.show_message(title, text, kind);
}

void PodcastContext::log_once(const std::string& line) {
    // Whole lines are compared, so two that differ in one number are both written. Lines stay in
    // logged_ for the life of the context.
    if (std::find(logged_.begin(), logged_.end(), line) != logged_.end()) return;
    logged_.push_back(line);
    write_debug_log(line);
}

bool is_drawn_random_file(const playout_element& e, bool also_kept) {
    return e.kind == element_kind::media_file && (e.item_flags & item_flag::drawn) &&
           (also_kept || !(e.item_flags & item_flag::live_list_insert)) && e.table_index >= 1 &&
           e.table_index <= 5000;
}

std::int32_t event_code_of(const playout_element& e, const LanguageTexts& texts) {
    // The sub-type wins over the name; only an event without one depends on the language texts.
    if (e.sub_type != event_code::none) return e.sub_type;
    return event_code_of_name(read_field(e.file_name), texts);
}

}  // namespace vorna
