// The edits of the break contents.
#include "spot/schedule_ui/schedule_editor.h"

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/playlists/minilist_lengths.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_questions.h"
#include "remote/songs/validity_rules.h"
#include "remote/studiolink/studio_file_offers.h"

namespace vorna {

namespace {

// Carries out the user's edits of break and customer items: move, remove, copy, paste, insert and
// replace. The slot lists are opened and closed by the schedule's edit_current_object_list, which
// works on the current break, slot and customer in the shared spot tables, so these are set before
// each call; its answer -1 means the edit was made. Operations that may have to ask the user run
// as a Walk, whose counters and lists live in shared pointers because the method may return before
// the answer comes. Its steps hold a plain pointer to the editor, which must therefore outlive an
// open question. A new item is first confirmed, then gets its slot opened, is written there, and
// the finishing steps follow for the last one placed.
constexpr int kFirst = kFirstSpotSlot;
constexpr int kLast = kLastSpotSlot;
constexpr int kQuestionTitleText = 44;
constexpr int kRemoveQuestionText = 1094;
constexpr int kWrongKindText = 1483;
constexpr int kInsertTitleText = 580;
// Bits 0..30 are set, which covers hours 0..23 and stays positive when cast to the signed
// hour_mask.
constexpr std::uint32_t kAllHours = 0x7FFFFFFF;
constexpr std::uint32_t kCustomerTarget = 0x2000;
constexpr int kMessageError = 0;            // show_message kind: the error look
constexpr std::uint32_t kFindAndRead = 13;  // sound_header1: find the file, read its length and cues

bool used(const playout_element& e) { return e.kind != element_kind::empty; }

// A chain of asynchronous steps: each step calls next() when it is done; the chain ends after the
// last one. The state lives as long as a step holds it.
struct Walk : std::enable_shared_from_this<Walk> {
    // The step gets its Walk as an argument. Capturing the shared pointer in this stored function
    // would make the Walk own itself, and it would not be freed.
    std::function<void(std::shared_ptr<Walk>)> step;
    void next() { step(shared_from_this()); }
};

// Kind 18 for timer_mode 1 is the same kind insert_files passes for a customer's file, whose
// element also has timer_mode 1.
int upload_kind(const playout_element& e) {
    const int mode = e.element_properties.timer_mode;
    if (mode == 2 || mode == 3) return 23;
    if (mode == 1) return 18;
    return 4;
}

}  // namespace

ScheduleEditor::ScheduleEditor(BreakTables& breaks, SpotDataTables& spot, BreakSchedule& schedule,
                               const LanguageTexts& texts, ScheduleEditorParts parts, std::string app_folder,
                               std::function<void()> refresh)
    : breaks_(breaks),
      spot_(spot),
      schedule_(schedule),
      texts_(texts),
      parts_(parts),
      app_folder_(std::move(app_folder)),
      refresh_(std::move(refresh)) {}

// Takes the highest id in the customers' slots plus one: with 3 and 17 in use it gives 18, and
// with none above zero it gives 1. The new item must be stored in the customer table before the
// next call, or the same id comes back.
std::int32_t ScheduleEditor::new_object_id() const {
    std::int32_t top = 0;
    for (const customer_record& c : breaks_.customer_table)
        for (int k = 0; k <= kLast; ++k) top = std::max(top, c.slots[k].object_id);
    return top + 1;
}

void ScheduleEditor::upload(const std::string& folder, const std::string& file, int kind) {
    if (parts_.uploads) parts_.uploads->upload_list_add(folder + file, kind);
}

// A file given to a customer is copied into the spot folder, which its element then names.
std::string ScheduleEditor::copy_to_spot_folder(const std::string& folder, const std::string& file) const {
    const std::string target = app_folder_ + "Download/Spot/" + file;
    // A result of 0 means the copy failed; the empty string tells the caller to leave the
    // element's folder as it is.
    if (copy_or_move_file(local_path(folder) + file, target, false, true, false) == 0) return std::string();
    // The element stores this folder form, relative to the program, and not the app_folder_ path
    // the file was copied to.
    return std::string("\\Download\\Spot\\");
}

std::string ScheduleEditor::describe(const playout_element& item) const {
    return schedule_.describe(item, schedule_.today());
}

void ScheduleEditor::log_at(const sequence_record& s, int slot, std::string_view what,
                            const playout_element& item) {
    write_debug_log(sectotime(static_cast<float>(s.time_of_day)) + " " + std::string(what) + " " +
                    std::to_string(slot) + " " + describe(item) + " - " +
                    validity_rule_text(item.validity_rule, texts_) + " - ");
}

// Break -1 stands for the current customer, who must be numbered 1 or above; other negative breaks
// are refused. Slot 0, the header, is outside the item range.
bool ScheduleEditor::place_valid(SlotRef at) const {
    if (at.slot < kFirst || at.slot > kLast) return false;
    if (at.brk >= 0) return static_cast<std::size_t>(at.brk) < breaks_.sequence_table.size();
    return at.brk == -1 && spot_.current_customer > 0 &&
           static_cast<std::size_t>(spot_.current_customer) < breaks_.customer_table.size();
}

// Gives a pointer into the live table, or null for an invalid place. A place with break -1 is
// looked up through current_customer at the time of the call, so setting that to 0 makes the place
// invalid.
playout_element* ScheduleEditor::slot_at(SlotRef at) {
    if (!place_valid(at)) return nullptr;
    if (at.brk >= 0) return &breaks_.sequence_table[static_cast<std::size_t>(at.brk)].slots[at.slot];
    return &breaks_.customer_table[static_cast<std::size_t>(spot_.current_customer)].slots[at.slot];
}

void ScheduleEditor::store_in_clipboard(const playout_element& item) {
    auto& c = spot_.object_clipboard;
    // Shifts from the end, so that an entry is copied on before it is overwritten. The last entry
    // drops out and the newest item is at 0, which is why callers store a list from its end to
    // keep its order.
    for (std::size_t k = c.size() - 1; k > 0; --k) c[k] = c[k - 1];
    c[0] = item;
}

// Entries become copies of template 0, the same blank element that insert_files starts from.
void ScheduleEditor::clear_object_clipboard() {
    for (playout_element& e : spot_.object_clipboard.all()) e = spot_.element_template[0];
}

// Answers through then: false after a refusal or the first No, true when the questions have all
// been answered Yes. With no questions, then(true) runs before this method returns, so callers
// must have their state ready before the call.
void ScheduleEditor::confirm_placement(std::int32_t customer, std::int32_t brk, int slot,
                                       const playout_element& element, std::function<void(bool)> then) {
    BreakSchedule::PlacementCheck check = schedule_.confirm_object_placement(customer, brk, slot, element);
    if (check.refused) {
        parts_.messages.show_message(check.error_title, check.error_text, kMessageError);
        then(false);
        return;
    }
    // The questions are moved to shared storage because check ends with this call, while the
    // answers may come later.
    auto questions = std::make_shared<std::vector<std::string>>(std::move(check.questions));
    auto walk = std::make_shared<Walk>();
    auto at = std::make_shared<std::size_t>(0);
    const std::string title = texts_.text(kQuestionTitleText);
    walk->step = [this, questions, at, title, then](std::shared_ptr<Walk> w) {
        if (*at >= questions->size()) {
            then(true);
            return;
        }
        // The index moves on before the question is shown, so next() after a Yes reaches the
        // following question.
        parts_.questions.ask_yes_no((*questions)[(*at)++], title, [w, then](bool yes) {
            if (yes) {
                w->next();
            } else {
                then(false);
            }
        });
    };
    walk->next();
}

// Works in two phases: first the confirmations for the items coming from other breaks, then the
// moves in one go. No slot moves while questions are still being asked, so the source places stay
// valid for this operation. A refused item is left out and the others still move.
void ScheduleEditor::move_items(std::vector<SlotRef> sources, SlotRef target, std::function<void(int)> done) {
    if (!done) done = [](int) {};
    if (target.brk < 0 || static_cast<std::size_t>(target.brk) >= breaks_.sequence_table.size()) {
        done(0);
        return;
    }
    // A drop on the break's header row lands on its first item slot.
    if (target.slot < kFirst) target.slot = kFirst;
    // The add-here row of a full break carries slot 40: the insert there is refused with its message.
    target.slot = std::min(target.slot, kLast);
    // Drops the target place itself, customer places and empty slots, so that slot_at can be
    // dereferenced for the remaining sources below.
    std::vector<SlotRef> movable;
    for (const SlotRef& s : sources) {
        if (s.brk == target.brk && s.slot == target.slot) continue;
        const playout_element* e = s.brk >= 0 ? slot_at(s) : nullptr;
        if (e && used(*e)) movable.push_back(s);
    }
    auto accepted = std::make_shared<std::vector<SlotRef>>();
    auto pending = std::make_shared<std::vector<SlotRef>>(std::move(movable));
    auto at = std::make_shared<std::size_t>(0);
    auto walk = std::make_shared<Walk>();
    walk->step = [this, accepted, pending, at, target, done](std::shared_ptr<Walk> w) {
        if (*at < pending->size()) {
            const SlotRef s = (*pending)[(*at)++];
            // An item that stays in its break needs no new placement check.
            if (s.brk == target.brk) {
                accepted->push_back(s);
                w->next();
                return;
            }
            const playout_element item = *slot_at(s);
            spot_.current_customer = 0;
            confirm_placement(0, target.brk, 0, item, [w, accepted, s](bool go_on) {
                if (go_on) accepted->push_back(s);
                w->next();
            });
            return;
        }
        // The moves, in list order: each item goes in front of the target, then leaves its source.
        std::vector<SlotRef> left = *accepted;
        // p is the slot the next item goes into; it follows the target as slots open and close
        // around it.
        int p = target.slot;
        int moved = 0;
        // Corrects the places of the sources still to be moved after a slot was opened or closed:
        // those in the same break at or behind from shift by one. Without it the following moves
        // would take the wrong items.
        auto shift = [&left](std::int32_t brk, int from, int by, std::size_t after) {
            for (std::size_t j = after; j < left.size(); ++j)
                if (left[j].brk == brk && left[j].slot >= from) left[j].slot += by;
        };
        for (std::size_t i = 0; i < left.size(); ++i) {
            const SlotRef s = left[i];
            // The item is copied before the edits below, which change what its slot holds.
            const playout_element item = *slot_at(s);
            spot_.current_customer = 0;
            if (s.brk == target.brk) {
                // Within one break nothing is lost: take it out, then put it in front of the target.
                spot_.current_break = s.brk;
                spot_.current_slot = s.slot;
                schedule_.edit_current_object_list(1, 0);
                shift(s.brk, s.slot + 1, -1, i + 1);
                // Closing a slot in front of the target brings the target one forward. With source
                // 3 and target 8, p becomes 7, the item goes in at 7, and p ends at 8, again in
                // front of the original target item.
                if (s.slot < p) --p;
                spot_.current_break = target.brk;
                spot_.current_slot = p;
                if (schedule_.edit_current_object_list(0, 0) != -1) continue;  // cannot happen: one was freed
                // The opened slot is read back from the shared cursor and not assumed to be p, as
                // the item must go exactly there.
                p = spot_.current_slot;
                schedule_.put_break_item(target.brk, p, item);
                shift(target.brk, p, 1, i + 1);
            } else {
                // Between two breaks the target slot is opened before the source is closed, so an
                // item that finds no room is not lost.
                spot_.current_break = target.brk;
                spot_.current_slot = p;
                if (schedule_.edit_current_object_list(0, 0) != -1) continue;  // full: the source keeps it
                p = spot_.current_slot;
                schedule_.put_break_item(target.brk, p, item);
                shift(target.brk, p, 1, i + 1);
                spot_.current_break = s.brk;
                spot_.current_slot = s.slot;
                schedule_.edit_current_object_list(1, 0);
                shift(s.brk, s.slot + 1, -1, i + 1);
            }
            ++moved;
            // Following items go behind this one, which keeps the list order; the cap holds p
            // inside the item slots.
            p = std::min(p + 1, kLast);
        }
        // Puts the cursor back on the drop place, since the moves have set it to source and target
        // slots in turn.
        spot_.current_customer = 0;
        spot_.current_break = target.brk;
        spot_.current_slot = target.slot;
        if (moved > 0) schedule_.breaks_written(target.brk);
        done(moved);
    };
    walk->next();
}

// Walks the list from its end, so that closing a slot does not renumber the items still to come.
// This needs a break's items in rising slot order: with slots 2 and 5, 5 closes first and 2 still
// names its own item. The removed items go to the clipboard, which ends up in list order, so they
// can be pasted back.
void ScheduleEditor::remove_items(std::vector<SlotRef> items, bool ask,
                                  std::function<void(int, SlotRef)> done) {
    if (!done) done = [](int, SlotRef) {};
    clear_object_clipboard();
    auto list = std::make_shared<std::vector<SlotRef>>(std::move(items));
    auto at = std::make_shared<std::size_t>(list->size());
    // When no question is wanted, the walk starts as if the user had already agreed to the whole
    // list.
    auto all = std::make_shared<bool>(!ask);
    auto removed = std::make_shared<int>(0);
    auto last = std::make_shared<SlotRef>();
    auto walk = std::make_shared<Walk>();
    const std::string buttons =
        texts_.text(544) + "|" + texts_.text(545) + "|" + texts_.text(547) + "|" + texts_.text(64);
    walk->step = [this, list, at, all, removed, last, buttons, done](std::shared_ptr<Walk> w) {
        // Shared by the end of the list and an early stop: items removed before a stop stay
        // removed, so the schedule and the view must hear of them in both cases.
        auto finish = [this, removed, last, done] {
            if (*removed > 0) {
                schedule_.breaks_written(last->brk);
                if (refresh_) refresh_();
            }
            done(*removed, *last);
        };
        // The next item, from the last: the rows that are not items are passed over.
        while (*at > 0) {
            const SlotRef s = (*list)[*at - 1];
            if (s.brk >= 0 && slot_at(s) && used(*slot_at(s))) break;
            --*at;
        }
        if (*at == 0) {
            finish();
            return;
        }
        const SlotRef s = (*list)[--*at];
        auto remove = [this, s, removed, last] {
            sequence_record& r = breaks_.sequence_table[static_cast<std::size_t>(s.brk)];
            spot_.current_customer = 0;
            spot_.current_break = s.brk;
            spot_.current_slot = s.slot;
            // The clipboard and the log take the item before its slot is closed, as the slot holds
            // something else afterwards.
            store_in_clipboard(r.slots[s.slot]);
            log_at(r, s.slot, "Remove at", r.slots[s.slot]);
            if (schedule_.edit_current_object_list(1, 0) == -1) {
                ++*removed;
                *last = s;
            }
        };
        if (*all) {
            remove();
            w->next();
            return;
        }
        const std::string text = texts_.text(kRemoveQuestionText) + " " + describe(*slot_at(s)) + " ?";
        parts_.questions.ask_with_buttons(text, buttons, [w, all, remove, finish](int answer) mutable {
            // These answers end the run at once, and the item asked about stays.
            if (answer == 14 || answer <= 0 || answer == 2) {
                finish();
                return;
            }
            // Answer 12 removes this item and the remaining ones without asking again, and 11
            // removes just this one. Another answer that gets here leaves the item and goes on to
            // the next.
            if (answer == 12) *all = true;
            if (answer == 11 || answer == 12) remove();
            w->next();
        });
    };
    walk->next();
}

void ScheduleEditor::copy_items(const std::vector<SlotRef>& items) {
    clear_object_clipboard();
    // Copies from the end because store_in_clipboard puts the newest in front: the first item of
    // the list ends at entry 0. If there are more items than entries, those at the end of the list
    // drop out.
    for (std::size_t i = items.size(); i-- > 0;) {
        const SlotRef& s = items[i];
        if (s.brk < -1 || !place_valid(s)) continue;
        if (const playout_element* e = slot_at(s); e && used(*e)) store_in_clipboard(*e);
    }
}

// Pastes the clipboard from its last used entry to entry 0 without advancing the cursor. With A
// and B in the clipboard and the cursor staying at slot 4, B goes to 4, then A opens 4 and pushes
// B to 5, so the order is kept.
void ScheduleEditor::paste(SlotRef at, std::function<void(int)> done) {
    if (!done) done = [](int) {};
    if (!place_valid(at)) {
        done(0);
        return;
    }
    spot_.current_break = at.brk;
    if (at.brk >= 0) spot_.current_customer = 0;
    spot_.current_slot = at.slot;
    auto index = std::make_shared<int>(static_cast<int>(spot_.object_clipboard.size()));
    auto placed = std::make_shared<int>(0);
    auto last_ok = std::make_shared<bool>(false);
    auto walk = std::make_shared<Walk>();
    walk->step = [this, at, index, placed, last_ok, done](std::shared_ptr<Walk> w) {
        auto finish = [this, placed, last_ok, done] {
            // The finishing steps work on the slot under the cursor, so they run just when the
            // latest attempt placed an item there. The this-> is needed because the local lambda
            // has the method's name.
            if (*last_ok) this->finish({});
            done(*placed);
        };
        while (*index > 0 && !used(spot_.object_clipboard[static_cast<std::size_t>(*index - 1)])) --*index;
        if (*index == 0) {
            finish();
            return;
        }
        // The index is lowered before the confirmation, so the next step goes on with the entry in
        // front; the copy keeps the item as it is now while a question is open.
        const playout_element item = spot_.object_clipboard[static_cast<std::size_t>(--*index)];
        const std::int32_t customer = at.brk >= 0 ? 0 : spot_.current_customer;
        confirm_placement(
            customer, at.brk, 0, item, [this, w, at, item, placed, last_ok, finish](bool go_on) mutable {
                // A No or a refusal ends the whole paste. Items already placed stay and are
                // counted, but the finishing steps are not run.
                if (!go_on) {
                    *last_ok = false;
                    finish();
                    return;
                }
                *last_ok = schedule_.edit_current_object_list(0, 0) == -1;
                if (*last_ok) {
                    // The place is looked up again after the slot was opened, with the cursor as
                    // the call left it.
                    playout_element& slot = *slot_at({at.brk, spot_.current_slot});
                    slot = item;
                    ++*placed;
                    if (at.brk >= 0) {
                        const sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(at.brk)];
                        log_at(s, spot_.current_slot, "Paste at", slot);
                        // The pasted item brings the calendar of where it was copied from, so it
                        // is set again from the break it now stands in.
                        schedule_.autoset_calendar_from_sequence(slot, at.brk);
                    } else if (slot.kind == element_kind::media_file) {
                        customer_record& c =
                            breaks_.customer_table[static_cast<std::size_t>(spot_.current_customer)];
                        const std::string name = read_field(c.name);
                        write_field(slot.title, name);
                        // Break items are matched with the customer's spot by description in any
                        // letter case, and the matches get the customer's name as title. The key
                        // comes from the item as copied, before its title was changed above.
                        const std::string key = ansi_lower_case(describe(item));
                        for (sequence_record& s : breaks_.sequence_table)
                            for (int k = kFirst; k <= kLast; ++k)
                                if (used(s.slots[k]) && ansi_lower_case(describe(s.slots[k])) == key)
                                    write_field(s.slots[k].title, name);
                        write_debug_log("Paste at " + std::to_string(spot_.current_slot) + " " +
                                        describe(slot));
                    } else {
                        // Only media files go to a customer: the slot just opened closes again.
                        schedule_.edit_current_object_list(1, 0);
                        // Takes back the count made when the slot was opened, as the slot has been
                        // closed again.
                        --*placed;
                        *last_ok = false;
                        parts_.messages.show_message(texts_.text(kInsertTitleText),
                                                     texts_.text(kWrongKindText), kMessageError);
                    }
                }
                // Also reached when the list was full or the kind was wrong, so the remaining
                // clipboard entries are still tried.
                w->next();
            });
    };
    walk->next();
}

// Completes the item under the cursor after a paste or an insert, then marks the customers
// modified and reports the break. In replace mode the work is left to replace_object over the
// selected slots. Callers must set current_slot to the last item placed first.
void ScheduleEditor::finish(const std::vector<std::int32_t>& selected_slots) {
    // The place is noted before replace_object runs, so the report below names the break in which
    // the edit began.
    const SlotRef at{spot_.current_break, spot_.current_slot};
    if (spot_.replace_mode != 0) {
        schedule_.replace_object(selected_slots);
    } else if (playout_element* e = slot_at(at)) {
        if (at.brk == -1) {
            const customer_record& c =
                breaks_.customer_table[static_cast<std::size_t>(spot_.current_customer)];
            write_field(e->title, read_field(c.name));
            e->element_properties.timer_mode = 1;
            e->element_properties.flags = kCustomerTarget;
            write_field(e->label, read_field(c.genre));
        } else if (!schedule_.prendi_calendario_cliente(*e) &&
                   !schedule_.prendi_calendario_oggetto(*e, at.brk, at.slot)) {
            // Last choice of three: the customer's calendar is tried first, then the object's, and
            // the break's own is used when neither answers true.
            schedule_.autoset_calendar_from_sequence(*e, at.brk);
        }
    }
    // Both records are counted as changed; the written break (every break for a customer's spot,
    // which their rotation items may stand for) follows.
    spot_.customers_modified = kModified;
    schedule_.breaks_written(at.brk);
    if (refresh_) refresh_();
}

// Prepares a replacement and gives the insert command that fits the item's kind, or -1 for an
// empty slot or a kind without one. The old item goes to clipboard entry 0, where insert_files
// later picks up its properties and validity rule, so the clipboard must not be changed in
// between.
int ScheduleEditor::start_replace() {
    spot_.replace_mode = kEditReplace;
    playout_element* e = slot_at({spot_.current_break, spot_.current_slot});
    if (!e || !used(*e)) return -1;
    clear_object_clipboard();
    store_in_clipboard(*e);
    switch (e->kind) {
        case element_kind::genre_request:
            return 10;
        case element_kind::minilist:
            return kInsertMinilist;
        case element_kind::media_file:
            return kInsertMedia;
        case element_kind::event:
            return 14;
        case element_kind::random_file:
            return 5;
        case element_kind::stream:
            return 7;
        case element_kind::video_site:
            return 13;
        case element_kind::speech:
            return 8;
        default:
            return -1;
    }
}

// Builds one element per file name and places them one after another from the current slot on.
// Before the first file it refuses an invalid place, an unknown command and, for a customer, a
// kind other than media; done then gets 0. When files were placed, finish runs once, for the last
// of them.
void ScheduleEditor::insert_files(int command, const std::string& folder,
                                  const std::vector<std::string>& names, std::function<void(int)> done,
                                  std::vector<std::int32_t> selected_slots) {
    if (!done) done = [](int) {};
    const bool customer = spot_.current_break == -1;
    if (!place_valid({spot_.current_break, spot_.current_slot}) ||
        (!(command >= kInsertMedia && command <= kInsertMinilist) && command != kInsertAnyFile)) {
        done(0);
        return;
    }
    // Only audio or video files go to a customer: refused before any slot is opened.
    if (customer && command != kInsertMedia) {
        parts_.messages.show_message(texts_.text(kInsertTitleText), texts_.text(kWrongKindText),
                                     kMessageError);
        done(0);
        return;
    }
    auto list = std::make_shared<std::vector<std::string>>(names);
    auto at = std::make_shared<std::size_t>(0);
    auto placed = std::make_shared<int>(0);
    auto last_slot = std::make_shared<int>(0);
    auto walk = std::make_shared<Walk>();
    walk->step = [this, command, folder, list, at, placed, last_slot, customer, done,
                  selected_slots](std::shared_ptr<Walk> w) {
        if (*at >= list->size()) {
            if (*placed > 0) {
                // The finishing steps concern the last item placed.
                spot_.current_slot = *last_slot;
                finish(selected_slots);
            }
            done(*placed);
            return;
        }
        const std::string name = (*list)[(*at)++];
        // Starts afresh from the template for each name, so nothing carries over from the file
        // before.
        playout_element e = spot_.element_template[0];
        write_field(e.second_text, folder);
        write_field(e.file_name, name);
        if (command <= 3) {
            e.kind = element_kind::media_file;
            // The length is read before the confirmation, so the placement check gets the element
            // with what was found in the file.
            if (parts_.media) parts_.media->sound_header1(e, kFindAndRead, false);
        } else if (command == kInsertMinilist) {
            e.kind = element_kind::minilist;
            e.duration = parts_.minilists ? static_cast<float>(parts_.minilists->minilist_length(
                                                folder + name, schedule_.today()))
                                          : 0.0f;
        } else {
            e.kind = element_kind::any_file;
        }
        const std::int32_t c = customer ? spot_.current_customer : 0;
        confirm_placement(
            c, spot_.current_break, 0, e,
            [this, w, e, command, customer, placed, last_slot, done](bool go_on) mutable {
                if (!go_on) {
                    // A No ends the command: what was placed stays, the finishing steps do not run.
                    done(*placed);
                    return;
                }
                // When no slot can be opened, nothing is written or uploaded for this file, and
                // the next name is tried.
                if (schedule_.edit_current_object_list(0, spot_.replace_mode) != -1) {
                    w->next();
                    return;
                }
                const std::string file = read_field(e.file_name);
                // A file named exactly like a customer gets that customer's genre as its label;
                // with several such customers the last one decides.
                for (std::size_t k = 1; k < breaks_.customer_table.size(); ++k)
                    if (!file.empty() && read_field(breaks_.customer_table[k].name) == file)
                        write_field(e.label, read_field(breaks_.customer_table[k].genre));
                if (!customer) {
                    const sequence_record& s =
                        breaks_.sequence_table[static_cast<std::size_t>(spot_.current_break)];
                    // The break's header in slot 0 supplies the starting properties; its log texts
                    // belong to the header and are blanked in the item below.
                    e.element_properties = s.slots[0].element_properties;
                    write_field(e.element_properties.log_title, "");
                    write_field(e.element_properties.log_comment, "");
                    schedule_.autoset_calendar_from_sequence(e, spot_.current_break);
                }
                if (spot_.replace_mode != 0) {
                    // This comes after the break's defaults and overrides them: the new file takes
                    // over the properties and validity rule of the item it replaces, stored by
                    // start_replace.
                    e.element_properties = spot_.object_clipboard[0].element_properties;
                    e.validity_rule = spot_.object_clipboard[0].validity_rule;
                } else {
                    // Set after the break's calendar was applied, so a new item starts today and
                    // has all hours open at this point.
                    e.validity_rule.first_day = schedule_.today();
                    e.validity_rule.hour_mask = static_cast<std::int32_t>(kAllHours);
                    if (command >= 1 && command <= 3) {
                        // Commands 1, 2 and 3 give play modes 3, 4 and 5.
                        e.element_properties.play_mode = static_cast<std::uint8_t>(command + 2);
                        e.element_properties.volume = 1.0f;
                        // Commands 2 and 3 need some flag set; flags taken over from the break's
                        // header are kept, and 1 is used when there are none.
                        if (command >= 2 && e.element_properties.flags == 0) e.element_properties.flags = 1;
                    }
                    if (command == kInsertAnyFile) {
                        e.element_properties.repeat = 0;
                        e.element_properties.play_mode = 2;
                        e.element_properties.volume = 1.0f;
                    }
                }
                if (customer) {
                    customer_record& cr =
                        breaks_.customer_table[static_cast<std::size_t>(spot_.current_customer)];
                    e.element_properties.timer_mode = 1;
                    // A replaced spot keeps the flags and hours copied from the old item above.
                    if (spot_.replace_mode == 0) {
                        e.element_properties.flags = kCustomerTarget;
                        e.validity_rule.hour_mask = static_cast<std::int32_t>(kAllHours);
                    }
                    write_field(e.title, read_field(cr.name));
                    write_field(e.label, read_field(cr.genre));
                    // An id the element already has is kept. The item is stored below before the
                    // next file is handled, so the next file gets a higher id.
                    if (e.object_id == 0) e.object_id = new_object_id();
                    const std::string copied = copy_to_spot_folder(read_field(e.second_text), file);
                    // The element names the spot folder only once the copy is there. After a
                    // failed copy it keeps its original folder and is still stored, but no upload
                    // is queued.
                    if (!copied.empty()) {
                        write_field(e.second_text, copied);
                        upload(copied, file, 18);
                    } else {
                        write_debug_log("Error on cmdinserimento copy of " + file + " to the spot folder");
                    }
                    // The write comes last, when the element is complete, because
                    // put_customer_item stores it and tells the schedule's followers in one step.
                    schedule_.put_customer_item(spot_.current_customer, spot_.current_slot, e);
                } else {
                    schedule_.put_break_item(spot_.current_break, spot_.current_slot, e);
                    if (e.kind == element_kind::media_file)
                        upload(read_field(e.second_text), file, upload_kind(e));
                }
                ++*placed;
                *last_slot = spot_.current_slot;
                // Moves on so that the files stand in list order: with the cursor at 5, the first
                // goes to 5 and the second to 6. last_slot keeps the slot really used, as the
                // cursor is now past it or held at the last slot.
                spot_.current_slot = std::min(spot_.current_slot + 1, kLast);
                w->next();
            });
    };
    walk->next();
}

}  // namespace vorna
