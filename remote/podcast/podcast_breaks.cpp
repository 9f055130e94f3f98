// Expanding a commercial break into the render list.
#include "remote/podcast/podcast_breaks.h"

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_files.h"
#include "remote/podcast/podcast_tails.h"
#include "remote/rotation/random_draw.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

namespace {

// Turns a stored commercial break into elements of the podcast's render list. For an event,
// elabora_evento_sequenza finds the break by its time, has analisi_sequenza resolve and measure a
// private copy, and lets insert_sequence_items put items and liners in the list. The last two
// share analysed_ and analysed_index_: insertion uses the analysed copy while its index matches
// and the stored record otherwise, and a full insertion then drops the match. Analysis therefore
// has to come before the insertion it is meant for. All three catch exceptions and log them.
constexpr int kFirstItem = 1;
constexpr int kLastItem = 39;
constexpr int kLastLinerSet = 20;

// Slot 0 carries the break's own texts and not an item, which is why items start at kFirstItem.
std::string band_name(const sequence_record& s) {
    return read_field(s.slots[0].element_properties.log_title);
}
std::string band_liner_name(const sequence_record& s) {
    return read_field(s.slots[0].element_properties.log_comment);
}

// Call it only from a catch block: elsewhere std::current_exception() is null.
std::string error_text() { return error_report_text(error_info_of(std::current_exception())); }

// The element's media file is now the tail file of that stored path.
void take_tail(playout_element& e, const std::string& tail) {
    write_field(e.second_text, path_folder(tail));
    write_field(e.file_name, path_file_name(tail));
}

}  // namespace

PodcastBreaks::PodcastBreaks(PodcastContext& context, std::function<void()> preparaoggetto)
    : c_(context), prepare_(std::move(preparaoggetto)) {}

PodcastBreaks::~PodcastBreaks() = default;

// Gives dammicodino the clock, the random source, text expansion and logging by way of the
// context. Callers take an empty result to mean that there is no tail file for this marker.
std::string PodcastBreaks::tail_file(const playout_element& element, std::string_view marker) {
    const TailContext t{
        c_.now(), c_.random(),
        [this](std::string_view text) { return c_.expanded(text, -1, static_cast<double>(c_.today())); },
        [this](const std::string& line) { c_.log_once(line); }};
    return dammicodino(element, marker, t);
}

// Liner 1 opens the break, 2 goes between items and 3 closes it. The range check comes first
// because set indexes the table; set 0 stands for a break without liners.
bool PodcastBreaks::liner_exists(int set, int liner) const {
    if (set < 1 || set > kLastLinerSet) return false;
    return c_.tables().breaks.liner_sets[static_cast<std::size_t>(set)].elements[liner].kind !=
           element_kind::empty;
}

// A place of 0 lets insert_sequence_items search for one. A negative time, or a time without a
// usable break, ends the call before anything is marked as used.
void PodcastBreaks::elabora_evento_sequenza(const playout_element& event, int place) {
    try {
        const std::uint32_t flags = event.element_properties.flags;
        if (event.break_time < 0) return;
        write_debug_log("Evento Sequenza: " + sectotime(static_cast<float>(event.break_time)));
        CommercialBreaks& breaks = c_.parts().breaks;
        const std::int32_t s = breaks.SequenzaTrovaDaOrario(event.break_time, true);
        if (s < 0 || !breaks.sequence_at(s) || !breaks.sequence_has_valid_object(s)) return;
        // Mode 1 has the items resolved and measured whatever the break's integrity setting, and
        // leaves the copy that the insertion then uses.
        if (analisi_sequenza(s, 1) != 0) {
            const int start = insert_sequence_items(s, place, true, event.item_flags);
            // start is the place of the break's first element, which takes over the event's own
            // flags; 0 means that the insertion did not go through.
            if (start > 0) c_.at(start).element_properties.flags |= flags;
        } else {
            write_debug_log("Sequenza vuota!");
        }
        const sequence_record& b = c_.tables().breaks.sequence_table[static_cast<std::size_t>(s)];
        // Also reached when the analysis returned 0, so such a break is marked as used although
        // insert_sequence_items, which does its own marking, never ran.
        if (std::int32_t* used = c_.tables().breaks.sequence_working.entry(s, "sequence-used table"))
            *used = b.time_of_day;
        post_message(kWmAppSequenceUsed, 0, 0);
    } catch (...) {
        write_debug_log("Error on elabora_evento_sequenza " + error_text());
    }
}

// Returns -1 when at least one item is valid today, and 0 when none is, when an item fails in a
// break with integrity set, or on an exception. Expanded names, tails and drawn files go into the
// copy; of the stored record only expected_duration is updated, and only when mode is not 0.
std::int32_t PodcastBreaks::analisi_sequenza(std::int32_t index, int mode) {
    try {
        CommercialBreaks& breaks = c_.parts().breaks;
        if (!breaks.sequence_has_valid_object(index)) return 0;
        sequence_record& stored = c_.tables().breaks.sequence_table[static_cast<std::size_t>(index)];
        if (!analysed_) analysed_ = std::make_unique<sequence_record>();
        *analysed_ = stored;
        analysed_index_ = index;
        sequence_record& s = *analysed_;

        write_debug_log(std::string(70, '/'));
        write_debug_log(c_.text(87) + " " + sectotime(static_cast<float>(s.time_of_day)) + " - " +
                        band_name(s) + " - " + band_liner_name(s) + " -" + c_.text(279) + ": " +
                        sectotime(s.expected_duration) + " - " + breaks.sequence_summary_text(index));

        // A set above kLastLinerSet becomes 0. The reference taken to set 0 below is then never
        // read for a liner, because liner_exists rejects it.
        const int set = s.liner_set <= kLastLinerSet ? s.liner_set : 0;
        const bool checked = s.integrity != 0 || mode != 0;
        const liner_set& liners = c_.tables().breaks.liner_sets[static_cast<std::size_t>(set)];
        const playout_element& empty = c_.tables().lists.element_template[0];
        // Liners and following tails are added in the first loop, item durations in the second. An
        // opening liner of 5 s, items of 30 and 20 s, a between liner of 3 s and a closing one of
        // 4 s take it through 5, 8 and 12 to 62.
        float total = 0.0f;
        std::int32_t result = 0;
        for (int i = kFirstItem; i <= kLastItem; ++i) {
            playout_element& e = s.slots[i];
            if (e.kind == element_kind::empty || !c_.valid_today(e.validity_rule)) continue;
            const ElementDescription t = c_.describe(e);
            write_debug_log(std::to_string(i) + " - " + t.line_text + " - " + read_field(e.label) + " - " +
                            sectotime(e.duration) + " - " + t.info_text + " - " +
                            validity_rule_text(e.validity_rule, c_.tables().config.texts));
            if (checked) {
                // The liner in front of the item: the opening liner before the first one, a between
                // liner before the others.
                const int liner = result == 0 ? 1 : 2;
                if (liner_exists(set, liner)) total += liners.elements[liner].duration;
                bool failed = false;
                switch (e.kind) {
                    case element_kind::minilist: {
                        const std::string name = c_.expanded(read_field(e.file_name), -1, c_.now());
                        // Written to the copy so that the inserted element carries the same name
                        // that is checked here.
                        write_field(e.file_name, name);
                        const auto end =
                            static_cast<float>(c_.parts().files.check_minilist(name, mode, c_.now()));
                        if (end > 0.0f) {
                            e.cue_points.end = end;
                            e.cue_points.original_length = end;
                            e.duration = end;
                        } else {
                            failed = true;
                        }
                        break;
                    }
                    case element_kind::media_file: {
                        if (!c_.open_media(e, 13, false)) {
                            failed = true;
                            break;
                        }
                        if (!has_tail_files(e)) break;
                        // A replacing tail takes precedence and changes the item itself. A
                        // following tail is only measured here, through a copy, because
                        // insert_tail_of later adds it as an element of its own.
                        if (const std::string tail = tail_file(e, kReplacingTail); !tail.empty()) {
                            take_tail(e, tail);
                            c_.open_media(e, 1, false);
                        } else if (const std::string after = tail_file(e, kFollowingTail); !after.empty()) {
                            playout_element copy = e;
                            take_tail(copy, after);
                            if (c_.open_media(copy, 1, false))
                                total += copy.cue_points.end - copy.cue_points.start;
                        }
                        break;
                    }
                    case element_kind::random_file:
                        // Day number plus the fraction of the day: a break at 64800 s (18:00)
                        // gives today + 0.75.
                        e.item_date = static_cast<double>(c_.today()) + s.time_of_day / 86'400.0;
                        e.break_index = index;
                        // A random file of a studio folder is the studio's pick, which takes a round
                        // trip: it stays a request here and is drawn when the render prepares it.
                        if (e.sub_type == random_sub_type::studio_category) break;
                        if (!c_.parts().draw) {
                            c_.log_once("Podcast: without the random-file draw a random-file request is left out");
                            failed = true;
                        } else if (c_.parts().draw->genera_casuale(e, 0) == 0) {
                            failed = true;
                        }
                        break;
                    default:
                        break;
                }
                // A failed item rejects the whole break only when integrity is set; otherwise it
                // stays in the copy. Resetting the index keeps break_items from handing out a
                // half-worked copy.
                if (failed && s.integrity != 0) {
                    write_debug_log(c_.text(799) + " " +
                                    (e.kind == element_kind::random_file ? c_.describe(e).line_text
                                                                         : read_field(e.file_name)));
                    analysed_index_ = -1;
                    return 0;
                }
                // The last item has no following slot to pass on, so a scratch copy of the empty
                // template serves as its neighbour.
                playout_element after_last = empty;
                playout_element& next = i < kLastItem ? s.slots[i + 1] : after_last;
                c_.parts().lists.dammiduratareale(e, s.slots[i - 1], next, false, false);
            }
            // Set only after the liner choice above, which recognises the first valid item by a
            // result that is still 0.
            result = -1;
        }
        // The closing liner after the last item.
        if (checked && result != 0 && liner_exists(set, 3)) total += liners.elements[3].duration;
        // A separate pass, because the first one may have changed the durations it adds up.
        if (mode != 0) {
            for (int i = kFirstItem; i <= kLastItem; ++i) {
                const playout_element& e = s.slots[i];
                if (e.kind != element_kind::empty && c_.valid_today(e.validity_rule)) total += e.duration;
            }
            stored.expected_duration = total;
            s.expected_duration = total;
            write_debug_log("Durata sequenza: " + sectotime(total));
        }
        write_debug_log(std::string(70, '\\'));
        return result;
    } catch (...) {
        write_debug_log("Error on analisi_sequenza " + error_text());
        analysed_index_ = -1;
        return 0;
    }
}

// The pointer leads into the copy or the table, so use it before the next analysis overwrites the
// copy. It can be null.
const sequence_record* PodcastBreaks::break_items(std::int32_t index) const {
    if (analysed_ && analysed_index_ == index) return analysed_.get();
    return c_.parts().breaks.sequence_at(index);
}

// Returns the first place where the break may start, or 0 when there is none below kLastPlace.
// Elements of breaks at the same time or earlier are passed over. A forced break takes the first
// other place; an ordinary one must not separate linked elements or fall in a stretch with hourly
// breaks off.
int PodcastBreaks::find_place(const sequence_record& s) {
    const bool forced = (s.forcing_bits & 0x1) != 0;
    bool hold = false;
    int p = 0;
    for (;;) {
        ++p;
        if (p >= kLastPlace) {
            write_debug_log("No items available");
            return 0;
        }
        const playout_element& e = c_.at(p);
        bool taken = !((e.item_flags & item_flag::from_break) && e.break_time <= s.time_of_day);
        if (!forced) {
            if (c_.at(p - 1).element_properties.flags & property_flag::linked_to_next) taken = false;
            // Tested before it is updated, so hold acts from the next element on. If place 3 is
            // passed over and turns breaks off, and place 6 turns them on, places 4 to 6 are
            // refused and 7 is the next candidate. The last element of the list lifts the hold
            // too.
            if (hold) taken = false;
            if (e.element_properties.flags & property_flag::hourly_breaks_off) hold = true;
            if ((e.element_properties.flags & property_flag::hourly_breaks_on) ||
                c_.at(p + 1).kind == element_kind::empty)
                hold = false;
        }
        if (taken) break;
    }
    if (forced) return p;
    // After the last element of an earlier break.
    for (int q = kLastPlace; q >= p; --q) {
        const playout_element& e = c_.at(q);
        if ((e.item_flags & item_flag::from_break) && e.break_time < s.time_of_day) return q + 1;
    }
    return p;
}

// Works on a copy of the element until a tail is found. A replacing tail then rewrites the element
// at place; a following one goes in at place + 1, ahead of the later items already inserted there.
void PodcastBreaks::insert_tail_of(int place, const playout_element& element) {
    playout_element probe = element;
    if (!has_tail_files(probe) || !c_.open_media(probe, 0, false)) return;
    if (const std::string tail = tail_file(probe, kReplacingTail); !tail.empty()) {
        playout_element& e = c_.at(place);
        take_tail(e, tail);
        c_.open_media(e, 1, false);
        return;
    }
    if (const std::string after = tail_file(probe, kFollowingTail); !after.empty()) {
        take_tail(probe, after);
        if (c_.open_media(probe, 1, true)) {
            probe.item_flags |= item_flag::tail_file;
            c_.insert(place + 1, probe);
        }
    }
}

// All pieces go in at the same place d, last one first, so each pushes the earlier ones down.
// Plain items A, B and C in slots 1 to 3 of a break with liners come out as opening, A, between,
// B, between, C, closing. Returns d, or 0 when there is no break or no place.
int PodcastBreaks::insert_sequence_items(std::int32_t index, int place, bool expand,
                                         std::uint32_t item_flags) {
    try {
        CommercialBreaks& breaks = c_.parts().breaks;
        if (!breaks.sequence_has_valid_object(index)) return 0;
        const sequence_record* found = break_items(index);
        if (!found) return 0;
        const sequence_record& s = *found;
        const bool forced = (s.forcing_bits & 0x1) != 0;
        int d = place;
        if (d == 0) {
            d = find_place(s);
            if (d == 0) return 0;
        }
        write_debug_log(c_.text(580) + " " + c_.text(155) + " - " +
                        sectotime(static_cast<float>(s.time_of_day)) + " - " + band_name(s) + " - " +
                        breaks.sequence_summary_text(index) + " - Position:" + std::to_string(d) +
                        " - Flag2:" + std::to_string(item_flags));

        // At places 1 to 3 the break is always expanded. From place 4 on, unless it is forced or
        // expansion is asked for, a single event stands for it; this path neither marks the break
        // as used nor calls prepare_.
        if (!(expand || forced || d < 4)) {
            playout_element event = c_.tables().lists.element_template[0];
            breaks.make_sequence_object(event, index);
            c_.insert(d, event);
            return d;
        }

        const int set = s.liner_set <= kLastLinerSet ? s.liner_set : 0;
        const auto insert_liner = [&](int liner) {
            playout_element work = c_.tables().lists.element_template[0];
            work.item_flags = item_flags;
            breaks.inserisci_virgola(index, liner, work);
            c_.insert(d, work);
        };
        if (set >= 1) insert_liner(3);
        for (int i = kLastItem; i >= kFirstItem; --i) {
            const playout_element& slot = s.slots[i];
            if (slot.kind == element_kind::empty || !c_.valid_today(slot.validity_rule)) continue;
            playout_element copy = slot;
            copy.item_flags |= item_flags;
            // Both texts are filled together and depend on the title alone, so a comment on an
            // untitled item is overwritten.
            if (read_field(copy.element_properties.log_title).empty()) {
                write_field(copy.element_properties.log_title, band_name(s));
                write_field(copy.element_properties.log_comment, band_liner_name(s));
            }
            copy.item_flags |= item_flag::from_break;
            if (forced) copy.item_flags |= item_flag::forced_break;
            copy.item_flags &= ~item_flag::prepared;
            copy.break_index = index;
            // find_place compares this time, on elements flagged from_break, to put other breaks
            // before or after this one.
            copy.break_time = s.time_of_day;
            // If the insertion is refused, place d still holds another element, which the steps
            // below must not touch.
            if (!c_.insert(d, copy)) continue;

            playout_element& e = c_.at(d);
            const std::string name = read_field(e.file_name);
            // A random file whose name and title differ, ignoring case, is left as it is. A
            // matching one is drawn now, and removed again when the draw gives 0 or there is no
            // draw.
            if (e.kind == element_kind::random_file && !name.empty() &&
                ansi_lower_case(name) == ansi_lower_case(read_field(e.title))) {
                write_debug_log("Random File at position " + std::to_string(d) + " " + name);
                c_.recompute_times();
                std::int32_t drawn = 0;
                if (c_.parts().draw) {
                    drawn = static_cast<std::int32_t>(c_.parts().draw->genera_casuale(c_.at(d), 0));
                } else {
                    c_.log_once("Podcast: without the random-file draw a random-file request is left out");
                }
                if (drawn == 0) c_.remove(d);
            } else if (e.kind == element_kind::media_file) {
                insert_tail_of(d, e);
            }
            if (set < 1) continue;
            if (i == kFirstItem) {
                // An event that opens the break is not followed by a between liner.
                if (c_.at(d).kind == element_kind::event &&
                    (c_.at(d + 1).item_flags & item_flag::between_liner))
                    c_.remove(d + 1);
            } else {
                // Looked up afresh because a random file may just have been removed. Place d can
                // then hold the between liner of the later item, and the flag test avoids a second
                // one in a row.
                const playout_element& at_d = c_.at(d);
                if (!(at_d.item_flags & item_flag::between_liner) && at_d.kind != element_kind::event &&
                    s.slots[i - 1].element_properties.play_mode != play_mode::mode_2)
                    insert_liner(2);
            }
        }
        if (set >= 1) insert_liner(1);
        if (std::int32_t* used = c_.tables().breaks.sequence_working.entry(index, "sequence-used table"))
            *used = s.time_of_day;
        post_message(kWmAppSequenceUsed, 0, 0);
        // The analysed copy serves one insertion; the next starts from the stored record unless
        // the break is analysed again.
        analysed_index_ = -1;
        // Called last, when the whole break is in the list.
        if (prepare_) prepare_();
        return d;
    } catch (...) {
        write_debug_log("Error on insert_sequence_items " + error_text());
        return 0;
    }
}

}  // namespace vorna
