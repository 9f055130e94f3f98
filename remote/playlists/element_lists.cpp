// The element lists' operations: insert, remove, replace, insert a song, the full-list check, and the
// break and customer look-ups they share with the description.
#include "remote/playlists/element_lists.h"

#include <algorithm>
#include <exception>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/audio/properties_text.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/expected_times.h"
#include "remote/playlists/real_lengths.h"
#include "remote/records/element_ops.h"
#include "remote/records/list_numbers.h"
#include "remote/settings/operator_messages.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

namespace {

// A row tag or typed number: the whole text read as a decimal number, or -1.
int number_of(std::string_view text) {
    // Nine digits at most keep the sum inside an int, as 999999999 is below its limit of
    // 2147483647. A sign, a letter or an empty text gives -1, so "12a" is refused as a whole and
    // not read as 12.
    const std::string t = cut_and_trim(text);
    if (t.empty() || t.size() > 9) return -1;
    int n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string last_play_text(double date) { return vb_format_date(date, "yyyy.mm.dd hh:nn:ss"); }

}  // namespace

int row_number_of(std::string_view tag) { return number_of(tag); }

Playlists::Playlists(PlaylistTables state, ElementListPorts ports) : state_(state), ports_(ports) {}

// The result goes into the shared element_description, replacing the previous one, so read it
// before the next call. The element itself may be changed; oggetto_cancella passes a copy for that
// reason.
void Playlists::descrivioggetto(playout_element& element) {
    element_description = ports_.describer.descrivioggetto(element);
}

void Playlists::calcola_oraprevista(int list) { ports_.times.calcola_oraprevista(list); }

void Playlists::dammiduratareale(playout_element& element, playout_element& previous, const playout_element& next,
                                 bool song_limit, bool shift) {
    ports_.lengths.dammiduratareale(element, previous, next, song_limit, shift);
}

// Gives the list itself, not a copy, so writes go straight to the program's tables. Any other
// number gives null, on which the insert, remove and replace operations return without doing
// anything.
Playlists::ElementList* Playlists::list(int n) {
    switch (n) {
        case 0:
            return &state_.lists.player_list;
        case 1:
            return &state_.lists.edit_list;
        case 2:
            return &state_.lists.live_list;
        default:
            return nullptr;
    }
}

// Keeps just the pointer, so the view must outlive its registration here, or be replaced by null
// first. With null, oggetto_sostituisci finds no selected rows and replaces nothing.
void Playlists::set_view(int list, PlaylistRows* rows) {
    if (list >= 0 && list <= 2) views_[static_cast<std::size_t>(list)] = rows;
}

PlaylistRows* Playlists::view(int list) const {
    return list >= 0 && list <= 2 ? views_[static_cast<std::size_t>(list)] : nullptr;
}

int Playlists::sequenza_trova_da_orario(int time_of_day) const {
    return find_sequence_at(state_.breaks.sequence_table, time_of_day);
}

// An empty table gives -1, which makes break_at refuse every index and, through last_customer,
// makes the customer test in oggetto_cancella fail.
int Playlists::last_break() const { return static_cast<int>(state_.breaks.sequence_table.size()) - 1; }
int Playlists::last_customer() const { return static_cast<int>(state_.breaks.customer_table.size()) - 1; }

const sequence_record* Playlists::break_at(int index) const {
    if (index < 0 || index > last_break()) return nullptr;
    return &state_.breaks.sequence_table[static_cast<std::size_t>(index)];
}

// Copies from the top down so that each element is read before it is overwritten. What stood in
// place 512 ends up in the spare record and the old spare is lost. The opened place still holds
// its former element until the caller writes the new one.
void Playlists::open_place(ElementList& l, int position) {
    for (int i = kSparePlace; i > position; --i)
        l[static_cast<std::size_t>(i)] = l[static_cast<std::size_t>(i - 1)];
}

// The reverse of open_place: it copies upwards, brings the spare record back into place 512 and
// puts the fill in the spare. The element at the position is simply overwritten, so its media has
// to be freed beforehand. The fill must not be an element of the same list, as the loop would
// shift it while it is still needed.
void Playlists::close_place(ElementList& l, int position, const playout_element& fill) {
    for (int i = position; i < kSparePlace; ++i)
        l[static_cast<std::size_t>(i)] = l[static_cast<std::size_t>(i + 1)];
    l[kSparePlace] = fill;
}

// The queued name is the second text followed by the file name, each trimmed and joined with
// nothing in between.
void Playlists::queue_upload(const playout_element& e) {
    ports_.uploads.upload_list_add(cut_and_trim(read_field(e.second_text)) + cut_and_trim(read_field(e.file_name)),
                                   element_kind::media_file);
}

// Settles the position first, then takes one of two paths. List 0 releases the media of the
// element being pushed down and returns early, with no redraw, changed mark or upload. Lists 1 and
// 2 are marked as changed, redrawn, and have a new media file queued for the studio.
void Playlists::oggetto_inserisci(int list_number, int position, const playout_element& element) {
    try {
        ElementList* found = list(list_number);
        if (!found) return;
        ElementList& l = *found;
        // Place 0 is not a target for inserting: a position of 0 or less becomes 1.
        position = std::clamp(position, 1, kLastPlace);
        if (element.kind == element_kind::empty) return;
        // Moves back over empty places so that no gap arises: with places 1 to 4 filled, position
        // 10 becomes 5. refresh_song_objects and list_is_full rely on lists without gaps.
        while (position > 1 && l[static_cast<std::size_t>(position - 1)].kind == element_kind::empty)
            --position;

        // Lists 1 and 2 refuse a new element while place 512 is taken: the element there would be
        // pushed out of the list.
        if (list_number != 0 && l[kLastPlace].kind != element_kind::empty) {
            write_debug_log("Element list " + std::to_string(list_number) +
                            " is full: element not inserted - " + read_field(element.file_name));
            ports_.messages.show_message("", state_.config.texts.text(1150), 0);
            return;
        }

        // The copy takes the flags set below, so the caller's element stays as it is. It also
        // matters when the argument refers to a place in this same list, since open_place would
        // shift that element away.
        playout_element e = element;
        // Both references name places, not elements: once open_place has run, they no longer have
        // to hold the same elements. They are therefore used before the shift. For position 1 the
        // place before is place 0.
        playout_element& before = l[static_cast<std::size_t>(position - 1)];
        playout_element& at = l[static_cast<std::size_t>(position)];
        if (list_number == 0) {
            // An announcement placed right after a song links that song to it. The flag goes on
            // the song already in the list, not on the new element.
            if (e.kind == element_kind::event && e.sub_type == event_code::announcement &&
                before.kind == element_kind::song)
                before.element_properties.flags |= property_flag::linked_to_next;
            if (at.item_flags & item_flag::plus_mark) e.item_flags |= item_flag::plus_mark;
            // Releases the element about to be pushed down: stream freed, handles reset, prepared
            // mark cleared. It has to happen before open_place, while this place still holds that
            // element, or the stale handles would be copied along.
            if (ports_.media.channel_live(at.mixer_channel)) {
                ports_.media.free_stream(at.stream);
                reset_object_handles(at);
                at.item_flags &= ~item_flag::prepared;
            }
            if (l[kLastPlace].kind != element_kind::empty)
                write_debug_log("Element list 0 is full: place 512 goes to the spare record - " +
                                read_field(l[kLastPlace].file_name));
            open_place(l, position);
            l[static_cast<std::size_t>(position)] = e;
            // Moves the insert position past the new element so that a following insert lands
            // behind it: 5 becomes 6. The bound of 511 keeps it from going beyond 512.
            if (state_.lists.current_list == 0 && state_.lists.insert_position >= 1 &&
                state_.lists.insert_position <= 511)
                ++state_.lists.insert_position;
            return;
        }

        // Text 808 names the event that links the song before it. The test for an empty text comes
        // first, or an event without a name would match it.
        const std::string& automatic = state_.config.texts.text(808);
        if (e.kind == element_kind::event && !cut_and_trim(automatic).empty() &&
            cut_and_trim(read_field(e.file_name)) == cut_and_trim(automatic) &&
            before.kind == element_kind::song)
            before.element_properties.flags |= property_flag::linked_to_next;
        if (list_number == 2 && e.kind != element_kind::event) e.item_flags |= item_flag::live_list_insert;
        open_place(l, position);
        l[static_cast<std::size_t>(position)] = e;
        if (state_.lists.current_list == list_number && state_.lists.insert_position >= 1 &&
            state_.lists.insert_position <= 511)
            ++state_.lists.insert_position;
        if (list_number == 1) {
            // The value -1 is this program's mark for a changed list.
            state_.lists.edit_list_changed = -1;
        } else {
            state_.lists.live_list_changed = -1;
        }
        display_playlist(list_number);
        if (e.kind == element_kind::media_file) queue_upload(e);
    } catch (...) {
        log_procedure_error("oggetto_inserisci:");
    }
}

void Playlists::oggetto_cancella(int list_number, int position, int /*flag*/) {
    try {
        ElementList* found = list(list_number);
        if (!found) return;
        ElementList& l = *found;
        // Unlike inserting, removing accepts place 0. For list 0 that skips the logging, date and
        // freeing block and just moves each element down one, so place 1 becomes place 0.
        position = std::clamp(position, 0, kLastPlace);
        const playout_element& blank = state_.lists.element_template[0];

        if (list_number == 0) {
            if (l[static_cast<std::size_t>(position)].kind != element_kind::empty && position > 0) {
                // Describing can change an element, so the log text is made from a copy. The break
                // index is then read from that copy, where a break placeholder has just had it
                // looked up anew.
                playout_element copy = l[static_cast<std::size_t>(position)];
                descrivioggetto(copy);
                std::string line = "Cancella oggetto " + std::to_string(position) + " " +
                                   element_description.line_text + " - " + ports_.properties.descrivi_proprieta(copy);
                if (const sequence_record* b = break_at(copy.break_index)) {
                    line += " - " + sectotime(static_cast<float>(b->time_of_day)) + " - " +
                            read_field(b->slots[0].element_properties.log_title) + " - " +
                            read_field(b->slots[0].element_properties.log_comment);
                }
                write_debug_log(line);

                // A song removed together with the element before it that belongs to it.
                if (l[static_cast<std::size_t>(position)].kind == element_kind::song &&
                    (l[static_cast<std::size_t>(position - 1)].item_flags & item_flag::follows_song)) {
                    // Closing the place before the song moves the song down by one, so the
                    // position has to follow it: with the song at 6 and its companion at 5, the
                    // song is now at 5. Without the step back, the element after the song would be
                    // removed instead.
                    ports_.media.liberarisorseoggetto(l[static_cast<std::size_t>(position - 1)]);
                    close_place(l, position - 1, blank);
                    --position;
                }
                // Bound only now because the companion's removal may have moved the element to a
                // lower place.
                playout_element& e = l[static_cast<std::size_t>(position)];
                if (e.kind == element_kind::event && position == 1 &&
                    e.sub_type == event_code::announcement && l[0].kind == element_kind::song)
                    l[0].element_properties.flags = static_cast<std::uint32_t>(saved_talkover_flags);
                // A drawn file writes the last-play date it carries back into the random table,
                // replacing what is there. The index must lie in 1 to 5000 before it is used.
                if (e.kind == element_kind::media_file && (e.item_flags & item_flag::drawn) &&
                    e.table_index >= 1 && e.table_index <= 5000) {
                    const std::size_t n = static_cast<std::size_t>(e.table_index);
                    write_debug_log("Reset LastPlay to random file " +
                                    read_field(state_.random.random_table[n].entry_name) + " - " +
                                    last_play_text(e.last_date));
                    state_.random.random_last_play[n] = e.last_date;
                }
                if (e.kind == element_kind::media_file && (e.item_flags & item_flag::from_break)) {
                    // The break is looked up by index and then confirmed by its time. If the break
                    // table has changed and the index now leads to another break, the times differ
                    // and no spot is given a date meant for another.
                    const sequence_record* b = break_at(e.break_index);
                    // The slot must lie inside the customer's 40 spot slots (0..39).
                    if (b && e.break_time == b->time_of_day && e.customer_index >= 1 &&
                        e.customer_index <= last_customer() && e.spot_index >= 0 && e.spot_index <= 39) {
                        playout_element& slot =
                            state_.breaks.customer_table[static_cast<std::size_t>(e.customer_index)]
                                .slots[static_cast<std::size_t>(e.spot_index)];
                        write_debug_log("Reset LastPlay to customer " + read_field(slot.file_name) + " - " +
                                        last_play_text(e.last_date));
                        slot.last_date = e.last_date;
                    }
                }
                // Comes after the last use of the element's data and before close_place overwrites
                // it; after that its media handles could no longer be reached.
                ports_.media.liberarisorseoggetto(e);
            }
            close_place(l, position, blank);
            return;
        }

        ports_.media.liberarisorseoggetto(l[static_cast<std::size_t>(position)]);
        close_place(l, position, blank);
        if (list_number == 2) init_object(l[kSparePlace]);
        if (list_number == 1 || state_.lists.current_list == 2) {
            // Keeps the insert position on the same element: with position 7, removing place 3
            // gives 6, while removing place 7 or a later one leaves it at 7. It does not drop
            // below 1.
            if (position < state_.lists.insert_position) --state_.lists.insert_position;
            if (state_.lists.insert_position <= 0) state_.lists.insert_position = 1;
        }
        if (list_number == 1) {
            state_.lists.edit_list_changed = -1;
        } else {
            state_.lists.live_list_changed = -1;
        }
        display_playlist(list_number);
    } catch (...) {
        log_procedure_error("oggetto_cancella");
    }
}

// List 0 uses the given position, place 0 included, and frees the old element's media before
// overwriting it. Lists 1 and 2 ignore the position: every selected row with a valid place number
// takes the element. The replace mode is cleared first, so it ends even when the list number is
// unknown.
void Playlists::oggetto_sostituisci(int list_number, int position, const playout_element& element) {
    try {
        state_.lists.replace_mode = 0;
        ElementList* found = list(list_number);
        if (!found) return;
        ElementList& l = *found;
        if (list_number == 0) {
            if (position < 0 || position > kLastPlace) {
                write_debug_log("oggetto_sostituisci: place " + std::to_string(position) + " outside list 0");
                return;
            }
            ports_.media.liberarisorseoggetto(l[static_cast<std::size_t>(position)]);
            l[static_cast<std::size_t>(position)] = element;
            return;
        }
        bool replaced = false;
        if (PlaylistRows* v = view(list_number)) {
            for (int row : v->selected_rows()) {
                // The place comes from the row's tag, not from its row number, because a sorted
                // view can show places in another order. A tag that is not a number gives -1 and
                // fails the range test.
                const int p = number_of(v->tag(row));
                if (p >= 1 && p <= kLastPlace) {
                    l[static_cast<std::size_t>(p)] = element;
                    replaced = true;
                }
            }
        }
        state_.lists.list_sort_column[static_cast<std::size_t>(list_number)] = 0;
        if (list_number == 2) state_.lists.live_list_changed = -1;
        if (list_number == 1 && replaced) state_.lists.edit_list_changed = -1;
        display_playlist(list_number);
        if (element.kind == element_kind::media_file) queue_upload(element);
    } catch (...) {
        log_procedure_error("oggetto_sostituisci");
    }
}

// Elements keep their own copy of a song's file name, so after a change in the archive it is
// written again into the edited list's elements with that song index. The walk stops at the first
// empty place.
void Playlists::refresh_song_objects(std::int32_t index) {
    const song_record* s = state_.archive.song_at(index);
    if (!s) return;
    const std::string name = read_field(s->file_name);
    for (std::size_t place = 1; place <= kLastPlace; ++place) {
        playout_element& e = state_.lists.edit_list[place];
        if (e.kind == element_kind::empty) break;
        if (e.kind == element_kind::song && e.song_index == index) write_field(e.file_name, name);
    }
}

bool Playlists::copy_cues_to_element(int list, int position, const std::string& file_name,
                                     const cue_points& cues) {
    // The list and position are checked before the look-up, so its result can be dereferenced. The
    // parameter hides the method of the same name, hence the explicit this.
    if ((list != list_number::edit && list != list_number::live) || position < 1 || position > kLastPlace)
        return false;
    playout_element& e = (*this->list(list))[static_cast<std::size_t>(position)];
    // The list may have moved since the window was opened, so the place must still hold the same
    // file. On a mismatch the element is left untouched. Neither the changed mark nor the view is
    // updated here.
    if (cut_and_trim(read_field(e.file_name)) != cut_and_trim(file_name)) return false;
    e.cue_points = cues;
    return true;
}

// Builds the element locally and passes it to the replace or insert operation, at the current
// list's insert position. In replace mode it starts from template 3 instead of a blank element.
void Playlists::aggiungi_canzone(std::int32_t song_index) {
    try {
        playout_element w{};
        if (state_.lists.replace_mode != 0) w = state_.lists.element_template[3];
        element_from_song(song_index, w, state_.lists.current_list,
                          SongTableView{state_.archive.songs, state_.archive.song_count});
        // A kind other than song after the fill means the index led to no song. Returning here
        // leaves the list, the insert position and the replace mode as they were.
        if (w.kind != element_kind::song) {
            write_debug_log("aggiungi_canzone: no song " + std::to_string(song_index));
            return;
        }
        // Has to run before the element is handed over, since the list stores a copy and would
        // miss anything changed afterwards.
        ports_.media.sound_header1(w, 128, false);
        if (state_.lists.replace_mode != 0) {
            oggetto_sostituisci(state_.lists.current_list, state_.lists.insert_position, w);
        } else {
            oggetto_inserisci(state_.lists.current_list, state_.lists.insert_position, w);
        }
        // Takes back the step oggetto_inserisci made after a normal insert into the current list:
        // 5 went to 6 and returns to 5.
        --state_.lists.insert_position;
    } catch (...) {
        log_procedure_error("aggiungi_canzone");
    }
}

// Testing place 512 alone is enough because the lists are filled without gaps. List 0 does not
// count as full: inserting there pushes its last element into the spare record. The message is
// shown here, so the caller needs none of its own.
bool Playlists::list_is_full() {
    const int n = state_.lists.current_list;
    if (n != 1 && n != 2) return false;
    if ((*list(n))[kLastPlace].kind == element_kind::empty) return false;
    ports_.messages.show_message("", state_.config.texts.text(1150), 0);
    return true;
}

}  // namespace vorna
