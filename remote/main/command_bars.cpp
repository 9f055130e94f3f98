// Command-bar numbering, dispatch to the owning windows and the three built-in inserts.
#include "remote/main/command_bars.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/main/remote_state.h"
#include "remote/playlists/break_lengths.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/playlists/property_inheritance.h"
#include "remote/records/element_ops.h"
#include "remote/rotation/random_draw.h"

namespace vorna {

namespace {

// A whole number of a combo's text: leading blanks skipped, digits up to the first other character.
std::int32_t whole_number(std::string_view text) {
    // Only blanks are skipped. A sign stops the scan at once, so "-5" gives 0, as do an empty text
    // and one that starts with a letter; "12 min" gives 12.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // The value is capped at 1,000,000,000 after each digit, so the next step reaches at most
    // 10,000,000,009. That fits 64 bits but not 32, and the capped result fits the 32-bit return
    // type.
    std::int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<std::int64_t>(v * 10 + (text[i] - '0'), 1'000'000'000);
    return static_cast<std::int32_t>(v);
}

// Hours, minutes and seconds as one number of seconds: "1", "02", "30" give 3600 + 120 + 30 =
// 3750. The parts have no upper range check, so "90" minutes simply count as 5400 seconds.
std::int32_t hms_seconds(const std::array<std::string, 3>& t) {
    // The sum is made in 64 bits because capped hours alone can reach 3,600,000,000,000; it is cut
    // to INT32_MAX only afterwards.
    const std::int64_t s =
        std::int64_t{whole_number(t[0])} * 3600 + std::int64_t{whole_number(t[1])} * 60 + whole_number(t[2]);
    return static_cast<std::int32_t>(std::min<std::int64_t>(s, INT32_MAX));
}

// A list index as the byte field holds it; "no entry chosen" (-1) is stored as 0.
std::uint8_t index_byte(int index) { return static_cast<std::uint8_t>(std::clamp(index, 0, 255)); }

// The work element: all zeros, or the working copy (template 3) in replace mode.
playout_element work_element(const RemoteState& s) {
    // Callers get a copy, so filling in the new element leaves the template in the state as it
    // was.
    playout_element e{};
    if (s.lists.replace_mode != 0) e = s.lists.element_template[3];
    return e;
}

// For the edit list the new element takes the expected start of the element at the insert position.
void copy_expected_start(RemoteState& s, playout_element& e) {
    // When entry finds no element at the position, e keeps the date it already has.
    if (s.lists.current_list != 1) return;
    if (const playout_element* at = s.lists.edit_list.entry(s.lists.insert_position, "edit_list"))
        e.item_date = at->item_date;
}

// The common last step of the three inserts. A position of 0 or less means that nothing is to be
// inserted. True says that the element was handed to the lists; their own result is not looked at.
bool put_into_list(RemoteState& s, const playout_element& e, const ElementInsertPorts& ports) {
    if (s.lists.insert_position <= 0) return false;
    if (s.lists.replace_mode != 0)
        ports.lists.oggetto_sostituisci(s.lists.current_list, s.lists.insert_position, e);
    else
        ports.lists.oggetto_inserisci(s.lists.current_list, s.lists.insert_position, e);
    return true;
}

// Merges the default properties of one card into the element's properties. The card number is used
// as an index without a range check; the event insert passes 1 to 4, 13, 17 and 18, so vornacard
// must reach index 18.
void merge_card_properties(RemoteState& s, int card, playout_element& e, const ElementInsertPorts& ports) {
    ports.properties.eredita_proprieta(s.audio.vornacard[static_cast<std::size_t>(card)].default_properties,
                                       e.element_properties);
}

}  // namespace

// The ranges do not overlap, so the order of the tests has no effect; a new range must keep it
// that way. Numbers in the gaps, such as 46, 79 or 162, fall through to none.
CommandOwner command_owner(int n) {
    if (n >= 42 && n <= 45) return CommandOwner::manual_playlists;
    if (n >= 50 && n <= 58) return CommandOwner::song_archive;
    if ((n >= 59 && n <= 70) || n == 140 || n == 141) return CommandOwner::playlist_editor;
    if (n >= 71 && n <= 78) return CommandOwner::url_list;
    if (n >= 80 && n <= 89) return CommandOwner::random_files;
    if (n >= 150 && n <= 157) return CommandOwner::recorder;
    if (n == 160 || n == 161) return CommandOwner::random_song;
    if (n == 165) return CommandOwner::random_file_insert;
    if (n >= 180 && n <= 182) return CommandOwner::speech;
    if (n == 190) return CommandOwner::event_insert;
    if (n == 290) return CommandOwner::video_site_insert;
    if (n >= 370 && n <= 379) return CommandOwner::remote_search;
    return CommandOwner::none;
}

// This does not follow the owner ranges: 157 belongs to the recorder like 150 to 156, but shows no
// toggle state.
bool is_toggle_command(int n) { return n == 50 || n == 75 || n == 86 || n == 140 || (n >= 150 && n <= 156); }

// Number 42 with caption "Play" and tag "1" gives "Click 42: Play - 1".
std::string command_click_log_line(int n, std::string_view caption, std::string_view caption_tag) {
    std::string line = "Click " + std::to_string(n) + ": ";
    line += caption;
    line += " - ";
    line += caption_tag;
    return line;
}

// The lookup uses find, so asking for an owner without a procedure adds no entry to the map. An
// entry that was set to an empty std::function would be found and throw when called, so set needs
// a callable procedure.
void CommandTargetTable::run(CommandOwner owner, int number, int item) const {
    if (auto it = procedures_.find(owner); it != procedures_.end()) it->second(number, item);
}

// These forwarders leave item at its default of -1; only the remote search passes one on.
void CommandTargetTable::group_command(int n) { run(CommandOwner::manual_playlists, n); }
void CommandTargetTable::pulsantiarchiviocanzoni(int n) { run(CommandOwner::song_archive, n); }
void CommandTargetTable::playlist_editor_command(int n) { run(CommandOwner::playlist_editor, n); }
void CommandTargetTable::url_window_buttons(int n) { run(CommandOwner::url_list, n); }
void CommandTargetTable::pulsanticasuali(int n) { run(CommandOwner::random_files, n); }
void CommandTargetTable::recorder_command(int n) { run(CommandOwner::recorder, n); }
void CommandTargetTable::random_song_buttons(int n) { run(CommandOwner::random_song, n); }
void CommandTargetTable::speech_window_buttons(int n) { run(CommandOwner::speech, n); }
void CommandTargetTable::remote_search_command(int n, int item) { run(CommandOwner::remote_search, n, item); }

// The number ranges are known to command_owner alone; this switch only maps owners to calls. True
// means that a window owns the number, even if the target then has no procedure to run.
bool dispatch_to_window(int n, CommandBarTargets& t) {
    switch (command_owner(n)) {
        case CommandOwner::manual_playlists:
            t.group_command(n);
            return true;
        case CommandOwner::song_archive:
            t.pulsantiarchiviocanzoni(n);
            return true;
        case CommandOwner::playlist_editor:
            t.playlist_editor_command(n);
            return true;
        case CommandOwner::url_list:
            t.url_window_buttons(n);
            return true;
        case CommandOwner::random_files:
            t.pulsanticasuali(n);
            return true;
        case CommandOwner::recorder:
            t.recorder_command(n);
            return true;
        case CommandOwner::random_song:
            t.random_song_buttons(n);
            return true;
        case CommandOwner::speech:
            t.speech_window_buttons(n);
            return true;
        case CommandOwner::remote_search:
            t.remote_search_command(n, -1);
            return true;
        // The insert owners end here too, and CommandBars::dispatch relies on the false to go on
        // with them. A new window owner without its own case would also land here and its buttons
        // would do nothing.
        default:
            return false;
    }
}

// Builds the element in one of two forms: tab 2 stores a folder, any other tab stores the request
// fields and estimates a length. In replace mode the fields not written here keep the values of
// the working copy.
InsertOutcome insert_random_file_element(RemoteState& s, RandomFileChooserValues& v,
                                         const ElementInsertPorts& ports) {
    playout_element e = work_element(s);
    e.item_flags |= item_flag::drawn;
    copy_expected_start(s, e);
    e.kind = element_kind::random_file;
    if (v.tab == 2) {
        e.sub_type = random_sub_type::studio_category;
        write_field(e.file_name, "");
        const std::string folder(trim_blanks(v.folder_text));
        write_field(e.second_text, folder);
        // With no recent entry chosen, -1 becomes 0; an index of 300 would be stored as 255.
        e.choice_mode = index_byte(v.recent_index);
        e.table_index = 0;
        // Without a folder the insert is called off: position 0 makes put_into_list return false.
        // The position lives in the shared state and stays 0 afterwards, and the window is hidden
        // all the same.
        if (folder.empty()) s.lists.insert_position = 0;
    } else {
        e.sub_type = random_sub_type::by_request_fields;
        write_field(e.file_name, "");
        // The request must be written into e before the draw below, which is given e to work from.
        write_random_request_fields(e, v, s.config.texts, false);
        // Without a draw the length already in e is used: 0 for a new element, the working copy's
        // for a replacement.
        const float seconds = ports.draw ? ports.draw->genera_casuale(e, 2) : e.duration;
        // Whole seconds only, so 187.6 becomes 187; an infinite or NaN result becomes 0.
        e.cue_points.end = std::isfinite(seconds) ? std::floor(seconds) : 0.0f;
        e.cue_points.original_length = e.cue_points.end;
        e.duration = e.cue_points.end;
    }
    // A new element starts as all zeros, volume included, so it needs these defaults. A
    // replacement keeps its own mode and volume.
    if (s.lists.replace_mode == 0) {
        e.element_properties.play_mode = s.config.settings->random_file_mode;
        e.element_properties.volume = 1.0f;
    }
    InsertOutcome out;
    out.inserted = put_into_list(s, e, ports);
    out.hide_window = true;
    return out;
}

// Fills the fields common to events first, then lets the event number decide the rest, and settles
// the length last. The values are also an output: the duration frame flag and the agenda text may
// change for the caller to show.
InsertOutcome insert_event_element(RemoteState& s, EventDialogValues& v, const ElementInsertPorts& ports) {
    // A new event starts as a new element (every hour, weekday and month valid from today, no break),
    // so that the validity test admits it; a replacement keeps the working copy's fields.
    playout_element e;
    if (s.lists.replace_mode != 0) {
        e = s.lists.element_template[3];
    } else {
        init_object(e);
    }
    const std::string name(trim_blanks(v.event_name));
    // This has to come before the break branch, which takes the day for the break's length from
    // item_date.
    copy_expected_start(s, e);
    e.kind = element_kind::event;
    // Clears the length a working copy brings along; only a found break or the visible duration
    // frame sets a new one below.
    e.cue_points.end = 0;
    e.sub_type =
        v.event_item ? static_cast<std::uint8_t>(std::clamp(*v.event_item, 0, 255)) : event_code::unknown;
    write_field(e.file_name, name);
    write_field(e.second_text, "");
    // Stays -1 unless a break from the table is chosen below, so a replaced break event does not
    // keep its old time.
    e.break_time = -1;
    if (s.lists.replace_mode == 0) e.element_properties.volume = 1.0f;

    const int sub = e.sub_type;
    // Events 1 to 4 use the card of the same number, so event 3 takes vornacard[3]. The next
    // branches map event 5 to card 17, 18 to 18 and the live stream to 13.
    if (sub >= 1 && sub <= 4) {
        merge_card_properties(s, sub, e, ports);
    } else if (sub == 5) {
        merge_card_properties(s, 17, e, ports);
    } else if (sub == 18) {
        merge_card_properties(s, 18, e, ports);
    } else if (sub == event_code::live_stream) {
        write_field(e.second_text, v.live_text);
        merge_card_properties(s, 13, e, ports);
    } else if (sub == event_code::commercial_break) {
        // A negative item is passed over silently, one beyond the table is logged. In both cases
        // the event is still inserted, with break time -1 and no length from a break.
        if (v.break_item && *v.break_item >= 0) {
            if (static_cast<std::size_t>(*v.break_item) < s.breaks.sequence_table.size()) {
                e.break_time = s.breaks.sequence_table[static_cast<std::size_t>(*v.break_item)].time_of_day;
                const std::int32_t found = ports.breaks.find_break(e.break_time);
                // If the break is not found, the event keeps the break time but its length stays
                // 0.
                if (found >= 0)
                    e.cue_points.end = ports.breaks.sequence_duration(
                        found, static_cast<std::int32_t>(std::floor(e.item_date)));
            } else {
                write_debug_log("Event dialog: break " + std::to_string(*v.break_item) +
                                " is not in the break table");
            }
        }
    } else if (sub == event_code::song_announcement) {
        if (s.lists.replace_mode == 0) {
            e.element_properties.play_mode = 5;
            e.element_properties.flags |= property_flag::linked_to_next;
        }
    } else if (sub == event_code::agenda_entry) {
        e.table_index = v.agenda_item.value_or(0);
        // Filled only for a chosen entry; the window leaves the combo's text alone when this is
        // empty.
        if (v.agenda_item) v.agenda_text = std::to_string(*v.agenda_item);
    } else if (sub == 19 || sub == 20 || (sub >= 23 && sub <= 27)) {
        write_field(e.second_text, v.live_text);
    } else if (sub == event_code::picture) {
        write_field(e.second_text, path_folder(v.live_text));
        // Replaces the event name written into file_name above.
        write_field(e.file_name, path_file_name(v.live_text));
    } else if (sub == event_code::wait_until_time) {
        // The time of day of a "wait until" event lives in the validity rule's last-day field.
        e.validity_rule.last_day = hms_seconds(v.duration_texts);
        // Keeps the length step below from reading the same texts as a duration: "14", "30", "0"
        // is the time 52200 in last_day, while the length stays 0. The caller also hides the frame
        // on seeing this change.
        v.duration_frame_visible = false;
    }

    if (s.lists.current_list == 0) e.item_flags |= item_flag::menu_made;
    // A visible frame has the last word: its texts replace even the length found for a commercial
    // break. "0", "1", "30" give 90 seconds.
    if (v.duration_frame_visible) e.cue_points.end = static_cast<float>(hms_seconds(v.duration_texts));
    e.cue_points.original_length = e.cue_points.end;
    e.duration = e.cue_points.end;

    InsertOutcome out;
    out.inserted = put_into_list(s, e, ports);
    out.hide_window = true;
    return out;
}

InsertOutcome insert_video_site_element(RemoteState& s, const VideoSiteImportValues& v,
                                        const ElementInsertPorts& ports) {
    const std::string address(trim_blanks(v.address));
    // Leaves before the state is touched. The default outcome has both flags false, and an address
    // of blanks alone counts as empty.
    if (address.empty()) return {};
    playout_element e = work_element(s);
    set_video_site_link(e, address, v.option_0, v.option_1);
    if (s.lists.replace_mode == 0) e.element_properties.volume = 1.0f;
    if (s.lists.current_list == 0) e.item_flags |= item_flag::menu_made;
    // A working copy may carry this flag from its former address, so it is cleared after the link
    // is set.
    e.item_flags &= ~item_flag::prepared;

    InsertOutcome out;
    out.inserted = put_into_list(s, e, ports);
    out.hide_window = true;
    return out;
}

}  // namespace vorna
