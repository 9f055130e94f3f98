// The remote search and remote folders without their windows: requests, replies, inserting hits.
#include "remote/studiolink/remote_search.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/command_codes.h"
#include "remote/settings/operator_progress.h"
#include "remote/studiolink/link_host.h"
#include "remote/studiolink/record_senders.h"

namespace vorna {

namespace {

// The new element of a hit: as init_object makes it.
playout_element new_element() {
    playout_element e{};
    e.element_properties.volume = 1.0f;
    e.element_properties.stop_mode = cue_point::end;
    e.validity_rule.hour_mask = 0x7FFFFFFF;
    e.validity_rule.day_flags = 127;
    e.validity_rule.month_mask = 4095;
    e.validity_rule.first_day = today_day_number();
    e.item_date = today();
    e.break_index = -1;
    return e;
}

// Case and surrounding blanks do not count: "Song.MP3 " and "song.mp3" are the same file.
bool same_file_name(std::string_view a, std::string_view b) {
    return ansi_lower_case(cut_and_trim(a)) == ansi_lower_case(cut_and_trim(b));
}

std::string lower_extension(std::string_view name) {
    return ansi_lower_case(cut_and_trim(path_extension(name)));
}

}  // namespace

// ---- memory rows ----------------------------------------------------------------------------------------

void MemoryResultRows::add_row(int icon, const std::vector<std::string>& texts, bool dark) {
    rows.push_back({icon, texts, dark, false});
}

void MemoryResultRows::sort() {
    // Only the first text is compared, ignoring case. The stable sort leaves rows with equal first
    // texts, such as search hits from one location, in the order they arrived.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const std::string x = a.texts.empty() ? std::string() : ansi_lower_case(a.texts[0]);
        const std::string y = b.texts.empty() ? std::string() : ansi_lower_case(b.texts[0]);
        return x < y;
    });
}

// A row or column outside the table gives an empty text, not an error.
std::string MemoryResultRows::text(int row, int column) const {
    if (row < 0 || row >= row_count() || column < 0) return {};
    const Row& r = rows[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < r.texts.size() ? r.texts[static_cast<std::size_t>(column)]
                                                             : std::string();
}

bool MemoryResultRows::ticked(int row) const {
    return row >= 0 && row < row_count() && rows[static_cast<std::size_t>(row)].ticked;
}

// ---- RemoteSearch ---------------------------------------------------------------------------------------

RemoteSearch::RemoteSearch(ConnectionSlots& link, playout_element& shared_element)
    : link_(link), shared_(shared_element) {}

// The pointers are kept, not owned. Without sources a hit goes straight to the studio; without a
// destination hits are logged and dropped.
void RemoteSearch::set_hit_ports(HitSources* sources, HitDestination* destination, HitRules rules) {
    sources_ = sources;
    destination_ = destination;
    rules_ = rules;
}

void RemoteSearch::search(std::string_view typed) {
    const std::string text = ansi_lower_case(cut_and_trim(typed));
    // The length counts after trimming: "abba" is sent, " abc " has three characters and brings
    // the message, and blanks alone do nothing.
    if (text.size() > 3) {
        // Tested before the clear, so a search without a connection leaves the old results on
        // show.
        if (!link_.connected(0)) return;
        if (results_) results_->clear();
        std::string payload;
        payload += static_cast<char>(CMD_COMMAND);
        payload += static_cast<char>(CMD_REMOTE_SEARCH);
        payload += text;
        link_.set_payload(0, payload);
        // This goes out at once and does not wait in the link's paced sends.
        link_.tcp_client(0);
    } else if (!text.empty()) {
        LinkHost& host = link_.host();
        host.show_message(host.text(660), host.text(667), 0);
    }
}

void RemoteSearch::clear_results() {
    if (results_) results_->clear();
}

// Both lists are filled here. A reply comes in parts: the first code clears the rows and stops
// redrawing, the last one sorts and starts it again, and items are added for whichever code
// carries them.
void RemoteSearch::fill(ResultRows* rows, std::uint8_t code, const std::vector<std::string_view>& items,
                        bool search) {
    const bool first = code == CMD_REMOTE_SEARCH || code == CMD_FOLDER_LIST;
    const bool last = code == CMD_REMOTE_SEARCH_END || code == CMD_FOLDER_LIST_END;
    const char* what = search ? "Remote search" : "Remote folders";
    if (!rows) {
        write_debug_log(std::string(what) + ": reply " + std::to_string(code) + " without its window");
        return;
    }
    if (first) {
        rows->clear();
        rows->set_redraw(false);
    }
    for (std::string_view raw : items) {
        const std::string item = cut_and_trim(raw);
        if (item.empty()) continue;
        std::vector<std::string> texts;
        if (search) {
            // location;file - a file name may hold ";" itself, so everything after the first ";" is
            // the name. An item without a file name cannot be inserted and is left out.
            const std::size_t semi = item.find(';');
            // "Studio;a;b.mp3" becomes location "Studio" and name "a;b.mp3".
            if (semi == std::string::npos || cut_and_trim(item.substr(semi + 1)).empty()) {
                write_debug_log("Remote search: item without a file name left out - " + item);
                continue;
            }
            if (!rules_.keep_minilists && lower_extension(item) == ".mpl") continue;
            texts = {item.substr(0, semi), item.substr(semi + 1)};
        } else {
            texts = {item};
        }
        // The count is taken before the row is added, so the first row is dark, the second is not,
        // and so on.
        rows->add_row(kHitIcon, texts, rows->row_count() % 2 == 0);
    }
    if (last) {
        // Sorting comes before redrawing, so the rows are shown in their final order.
        rows->sort();
        rows->set_redraw(true);
    }
}

void RemoteSearch::remote_search_reply(std::uint8_t code, const std::vector<std::string_view>& items) {
    guarded("remote_search_reply", [&] { fill(results_, code, items, true); });
}

void RemoteSearch::folder_list_reply(std::uint8_t code, const std::vector<std::string_view>& items) {
    guarded("folder_list_reply", [&] { fill(folders_, code, items, false); });
}

void RemoteSearch::element_completed() {
    // Any other value in this byte means the shared element does not hold a finished answer yet.
    if (shared_.unused_968[0] != kElementCompleted) return;
    if (awaited_file_.empty()) {
        // A late answer, after its wait gave up: it must not complete the next hit.
        write_debug_log("Remote search: element answer after its wait ignored - " +
                        cut_and_trim(read_field(shared_.file_name)));
        shared_.unused_968[0] = 0;
    } else if (!same_file_name(read_field(shared_.file_name), awaited_file_)) {
        write_debug_log("Remote search: element answer for another file ignored - " +
                        cut_and_trim(read_field(shared_.file_name)));
        // The mark is removed so that this answer is not considered again, and the wait for the
        // right file goes on.
        shared_.unused_968[0] = 0;
    } else {
        // The mark can stay here, because ask_studio clears it before the next request.
        insert_step([&] { element_wait_over(true); });
    }
}

// A step of the insert of ticked hits; one that fails ends the insert (the error is logged), so that
// the next press starts afresh.
void RemoteSearch::insert_step(const std::function<void()>& step) {
    // Calls that resume an insert from a timer or a late answer come through here too, so a
    // failure there also releases inserting_; otherwise further presses would be refused.
    if (guarded("remote_search_action 370", step)) return;
    hits_.clear();
    awaited_file_.clear();
    inserting_ = false;
}

void RemoteSearch::insert_ticked_hits(bool hide_afterwards) {
    insert_step([&] {
        // The flag stays set while an element or a placement answer is awaited, long after this
        // method has returned.
        if (inserting_) {
            write_debug_log("Remote search: the ticked hits are still being inserted");
            return;
        }
        // The ticked rows as they are now: the list may change while an element is awaited.
        hits_.clear();
        if (results_) {
            for (int row = 0; row < results_->row_count(); ++row) {
                if (!results_->ticked(row)) continue;
                const std::string name = cut_and_trim(cut_at_zero(results_->text(row, 1)));
                if (!name.empty()) hits_.push_back({cut_and_trim(cut_at_zero(results_->text(row, 0))), name});
            }
        }
        // Without that rule an empty selection goes on: next_hit finds nothing and finish_insert
        // reports 0 placed.
        if (hits_.empty() && rules_.needs_chosen_rows) return;
        hide_afterwards_ = hide_afterwards;
        inserting_ = true;
        placed_ = 0;
        // Placement answers carry the number of their run, so one from an earlier insert is
        // recognised and dropped.
        ++run_;
        next_hit();
    });
}

// Inserts the hits in their order until one needs the studio's element; the insert goes on when its
// answer comes or its wait runs out.
void RemoteSearch::next_hit() {
    while (!hits_.empty()) {
        const Hit hit = hits_.front();
        // The hit leaves the queue before it is handled, so a later call of next_hit continues
        // with the one after it.
        hits_.pop_front();
        playout_element e = rules_.element_template ? *rules_.element_template : new_element();
        e.kind = element_kind::media_file;
        write_field(e.file_name, hit.name);
        // The element to be placed names the local download folder; only the copy sent to the
        // studio carries the hit's own location.
        write_field(e.second_text, app_path("\\Download\\AudioFiles\\"));
        bool complete = false;
        if (lower_extension(hit.name) == ".mpl") {
            // complete stays false for a minilist, so local sources are not tried and the studio
            // is asked.
            e.kind = element_kind::minilist;
        } else {
            if (sources_) {
                sources_->fill_from_song(e);
                // Local media is opened only when the first source did not turn the element into a
                // song.
                complete = e.kind == element_kind::song || sources_->open_local_media(e);
            }
        }
        // True means a wait has begun, and element_wait_over resumes the loop. False lets the
        // element be placed without the studio's data.
        if (!complete && ask_studio(e, hit)) return;
        // False means that the insert was stopped, or that the placement will answer later and
        // call next_hit itself.
        if (!place(e, hit.name)) return;
    }
    finish_insert();
}

void RemoteSearch::finish_insert() {
    // Released before the callbacks, so that an insert started from one of them is not refused.
    inserting_ = false;
    if (destination_) destination_->insert_done(placed_);
    if (hide_afterwards_ && view_) view_->hide_search_window();
}

// Returns whether the caller may go on with the next hit now.
bool RemoteSearch::place(const playout_element& e, const std::string& name) {
    if (!destination_) {
        write_debug_log("Remote search: the hits have no place to go - " + name);
        // The loop goes on, so each remaining hit is logged too, and none is counted as placed.
        return true;
    }
    // The placement may ask and answer later; an answer of an insert that has ended is dropped. An
    // answer given at once lets this loop go on.
    struct Call {
        bool returned = false;
        std::optional<HitPlacement> at_once;
    };
    auto call = std::make_shared<Call>();
    destination_->place_hit(
        e, name, [this, call, run = run_, alive = std::weak_ptr<void>(alive_)](HitPlacement how) {
            // The weak pointer is tested first, since the other conditions read members of an
            // object that may be gone.
            if (alive.expired() || run != run_ || !inserting_) return;
            // An immediate answer is only noted. Calling next_hit from here would nest one loop
            // inside another for each hit; 500 hits would go 500 levels deep.
            if (!call->returned) {
                call->at_once = how;
                return;
            }
            insert_step([&] {
                // The loop has returned by now, so a late answer has to start it again.
                if (placed(how)) next_hit();
            });
        });
    call->returned = true;
    // No answer yet gives false, which makes the loop leave and wait for the callback.
    return call->at_once && placed(*call->at_once);
}

bool RemoteSearch::placed(HitPlacement how) {
    // Stopping drops the remaining hits and bypasses finish_insert: insert_done is not called and
    // the search window stays open.
    if (how == HitPlacement::stop) {
        hits_.clear();
        inserting_ = false;
        return false;
    }
    // An outcome that is neither stop nor placed goes on with the next hit without being counted.
    if (how == HitPlacement::placed) ++placed_;
    return true;
}

// Sends the element to the studio and starts the wait for its answer; false when there is nothing to
// wait for (the control connection is closed), and the element stays as it is.
bool RemoteSearch::ask_studio(const playout_element& e, const Hit& hit) {
    LinkHost& host = link_.host();
    if (progress_) progress_->show_progress(host.text(1169), host.text(391), true);
    // The shared buffer is what the studio's answer arrives in, so the element to be placed is
    // kept apart in awaited_.
    shared_ = e;
    write_field(shared_.second_text, hit.location);
    shared_.unused_968[0] = 0;
    awaited_ = e;
    awaited_hit_ = hit;
    // Answers are matched by this name, and an empty one means that no wait runs, so it is set
    // before the request leaves.
    awaited_file_ = cut_and_trim(read_field(e.file_name));
    RemoteOggetto(link_, shared_, CMD_ELEMENT);
    // Tested after the send, so a connection lost during it is noticed as well.
    if (!link_.connected(0)) {  // no answer can come
        awaited_file_.clear();
        log_no_answer(e);
        if (progress_) progress_->hide_progress();
        return false;
    }
    // Each wait has its own number. If wait 1 is answered the counter moves to 2 and the next
    // request takes 3, so the timer of wait 1 finds another number and does nothing.
    const unsigned wait = ++element_wait_;
    host.after_while(static_cast<int>(kElementWaitSeconds * 1000), alive_, [this, wait] {
        if (wait != element_wait_ || awaited_file_.empty()) return;
        insert_step([&] { element_wait_over(false); });
    });
    return true;
}

void RemoteSearch::log_no_answer(const playout_element& e) {
    write_debug_log("Remote search: no element answer from the studio - " +
                    cut_and_trim(read_field(e.file_name)));
}

void RemoteSearch::element_wait_over(bool arrived) {
    if (awaited_file_.empty()) return;
    // Clearing the name ends the wait: an answer that comes after this is logged and ignored.
    awaited_file_.clear();
    ++element_wait_;  // a timer still running finds its wait over
    playout_element e = awaited_;
    if (arrived) {
        // Only cue points and duration come from the studio; the other fields stay as prepared
        // locally. After a timeout the element is placed without them.
        e.cue_points = shared_.cue_points;
        e.duration = shared_.duration;
    } else {
        log_no_answer(e);
    }
    if (progress_) progress_->hide_progress();
    // This takes up the loop that ask_studio interrupted, unless the placement stopped it or
    // answers later.
    if (place(e, awaited_hit_.name)) next_hit();
}

// ---- folders --------------------------------------------------------------------------------------------

void RemoteSearch::request_folder_listing(const std::string& path) {
    if (!link_.connected(0)) return;
    if (folders_) folders_->clear();
    // The reply's rows are bare names, and this path is put in front of them, so it should end in
    // a backslash.
    base_folder_ = path;
    if (folder_labels_) folder_labels_->folder_labels_changed();
    std::string payload;
    payload += static_cast<char>(CMD_COMMAND);
    payload += static_cast<char>(CMD_FOLDER_LIST);
    payload += path;
    link_.set_payload(0, payload);
    link_.tcp_client(0);
}

void RemoteSearch::request_opening_listing(int tag, const std::string& folder) {
    std::string path = cut_and_trim(folder);
    // An explicit folder wins; otherwise tag 1 takes the remembered entry 42 and tag 2 entry 39,
    // the same two that accepting a folder writes.
    if (path.empty() && (tag == 1 || tag == 2))
        path = cut_and_trim(read_field(link_.settings().last_folder[tag == 1 ? 42 : 39]));
    if (!path.empty()) request_folder_listing(path);
}

void RemoteSearch::cmdcartellaremota_Click(int index) {
    if (index < 0 || index > 6) return;
    // Index 2 gives "E:\".
    request_folder_listing(std::string(1, static_cast<char>('C' + index)) + ":\\");
}

void RemoteSearch::cmdbasecartelleremote_Click() {
    const std::string& t = base_folder_;
    if (t.size() < 2) return;
    // The search starts before the closing backslash: "C:\Music\Rock\" finds the one at position 8
    // and gives "C:\Music\", while "C:\" finds none.
    const std::size_t back = t.rfind('\\', t.size() - 2);
    // Above a drive root ("C:\") there is nothing to go up to.
    if (back == std::string::npos || back + 1 <= 2) return;
    // The chosen path lay in the folder being left; once it is cleared, accepting does nothing
    // until another path is set.
    chosen_path_.clear();
    if (folder_labels_) folder_labels_->folder_labels_changed();
    request_folder_listing(t.substr(0, back + 1));
}

void RemoteSearch::cmdaccettacartellaremota_Click() {
    if (chosen_path_.empty()) return;
    if (folder_window_tag != 1 && folder_window_tag != 2) return;
    if (folder_choice_) {
        folder_choice_->remote_folder_chosen(folder_window_tag, chosen_path_);
    } else {
        write_debug_log("Remote folders: no window asked for " + chosen_path_);
    }
    // The folder is remembered even when no receiver was there to take the choice.
    write_field(link_.settings().last_folder[folder_window_tag == 1 ? 42 : 39], chosen_path_);
}

void RemoteSearch::set_remote_folder_path(const std::string& path) {
    chosen_path_ = path;
    if (folder_labels_) folder_labels_->folder_labels_changed();
}

}  // namespace vorna
