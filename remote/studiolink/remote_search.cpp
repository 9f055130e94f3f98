// The remote search and remote folders without their windows: requests, replies, inserting hits.
#include "remote/studiolink/remote_search.h"

#include <algorithm>
#include <cstring>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/link_host.h"

namespace vorna {

namespace {

void not_available(const char* what) {
    write_debug_log(std::string("Remote search: ") + what + " is not available");
}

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
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const std::string x = a.texts.empty() ? std::string() : ansi_lower_case(a.texts[0]);
        const std::string y = b.texts.empty() ? std::string() : ansi_lower_case(b.texts[0]);
        return x < y;
    });
}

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

RemoteSearch::RemoteSearch(ConnectionSlots& link, playout_element& shared_element,
                           RemoteSearchServices services)
    : link_(link), shared_(shared_element), services_(std::move(services)) {
    RemoteSearchServices& s = services_;
    if (!s.text) s.text = [this](int n) { return link_.host().text(n); };
    if (!s.show_message)
        s.show_message = [this](const std::string& title, const std::string& text, int kind) {
            link_.host().show_message(title, text, kind);
        };
    if (!s.element_template) s.element_template = [] { return new_element(); };
    if (!s.dammicanzonedaoggetto)
        s.dammicanzonedaoggetto = [](playout_element&) { not_available("the song archive"); };
    if (!s.open_local_media) s.open_local_media = [](playout_element&) { return false; };
    if (!s.RemoteOggetto)
        s.RemoteOggetto = [](const playout_element&, std::uint8_t) { not_available("RemoteOggetto"); };
    if (!s.show_progress) s.show_progress = [](const std::string&, const std::string&) {};
    if (!s.hide_progress) s.hide_progress = [] {};
    if (!s.main_tab) s.main_tab = [] { return 0; };
    if (!s.insert_element)
        s.insert_element = [](int, const playout_element&) { not_available("oggetto_inserisci"); };
    if (!s.show_random_category) s.show_random_category = [](int, int) {};
    if (!s.send_random_category) s.send_random_category = [](int) { not_available("RemoteUpdate"); };
    if (!s.casuali_display) s.casuali_display = [] {};
    if (!s.after)
        s.after = [this](int ms, std::function<void()> then) { link_.host().after(ms, std::move(then)); };
    if (!s.hide_search_window) s.hide_search_window = [] {};
    if (!s.folder_chosen)
        s.folder_chosen = [](int, const std::string&) { not_available("the folder text boxes"); };
    if (!s.folder_labels_changed) s.folder_labels_changed = [] {};
}

void RemoteSearch::search(std::string_view typed) {
    const std::string text = ansi_lower_case(cut_and_trim(typed));
    if (text.size() > 3) {
        if (!link_.connected(0)) return;
        if (results_) results_->clear();
        std::string payload;
        payload += static_cast<char>(CMD_COMMAND);
        payload += static_cast<char>(CMD_REMOTE_SEARCH);
        payload += text;
        link_.set_payload(0, payload);
        link_.tcp_client(0);
    } else if (!text.empty()) {
        services_.show_message(services_.text(660), services_.text(667), 0);
    }
}

void RemoteSearch::clear_results() {
    if (results_) results_->clear();
}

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
            if (semi == std::string::npos || cut_and_trim(item.substr(semi + 1)).empty()) {
                write_debug_log("Remote search: item without a file name left out - " + item);
                continue;
            }
            if (!services_.keep_minilists && lower_extension(item) == ".mpl") continue;
            texts = {item.substr(0, semi), item.substr(semi + 1)};
        } else {
            texts = {item};
        }
        rows->add_row(kHitIcon, texts, rows->row_count() % 2 == 0);
    }
    if (last) {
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
    if (shared_.unused_968[0] != kElementCompleted) return;
    if (awaited_file_.empty()) {
        // A late answer, after its wait gave up: it must not complete the next hit.
        write_debug_log("Remote search: element answer after its wait ignored - " +
                        cut_and_trim(read_field(shared_.file_name)));
        shared_.unused_968[0] = 0;
    } else if (!same_file_name(read_field(shared_.file_name), awaited_file_)) {
        write_debug_log("Remote search: element answer for another file ignored - " +
                        cut_and_trim(read_field(shared_.file_name)));
        shared_.unused_968[0] = 0;
    } else {
        insert_step([&] { element_wait_over(true); });
    }
}

// A step of the insert of ticked hits; one that fails ends the insert (the error is logged), so that
// the next press starts afresh.
void RemoteSearch::insert_step(const std::function<void()>& step) {
    if (guarded("remote_search_action 370", step)) return;
    hits_.clear();
    awaited_file_.clear();
    inserting_ = false;
}

void RemoteSearch::insert_ticked_hits(bool hide_afterwards) {
    insert_step([&] {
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
        if (hits_.empty() && services_.place_hit) return;
        hide_afterwards_ = hide_afterwards;
        inserting_ = true;
        placed_ = 0;
        ++run_;
        next_hit();
    });
}

// Inserts the hits in their order until one needs the studio's element; the insert goes on when its
// answer comes or its wait runs out.
void RemoteSearch::next_hit() {
    while (!hits_.empty()) {
        const Hit hit = hits_.front();
        hits_.pop_front();
        playout_element e = services_.element_template();
        e.kind = element_kind::media_file;
        write_field(e.file_name, hit.name);
        write_field(e.second_text, app_path("\\Download\\AudioFiles\\"));
        bool complete = false;
        if (lower_extension(hit.name) == ".mpl") {
            e.kind = element_kind::minilist;
        } else {
            services_.dammicanzonedaoggetto(e);
            complete = e.kind == element_kind::song || services_.open_local_media(e);
        }
        if (!complete && ask_studio(e, hit)) return;
        if (!place(e, hit.name)) return;
    }
    finish_insert();
}

void RemoteSearch::finish_insert() {
    inserting_ = false;
    if (services_.insert_done) services_.insert_done(placed_);
    if (hide_afterwards_) services_.hide_search_window();
}

bool RemoteSearch::place(const playout_element& e, const std::string& name) {
    if (!services_.place_hit) {
        put(e, name);
        ++placed_;
        return true;
    }
    // The placement may ask and answer later; an answer of an insert that has ended is dropped.
    auto element = std::make_shared<playout_element>(e);
    services_.place_hit(*element,
                        [this, element, run = run_, alive = std::weak_ptr<void>(alive_)](HitPlacement how) {
                            if (alive.expired() || run != run_ || !inserting_) return;
                            insert_step([&] {
                                if (how == HitPlacement::stop) {
                                    hits_.clear();
                                    inserting_ = false;
                                    return;
                                }
                                if (how == HitPlacement::placed) ++placed_;
                                next_hit();
                            });
                        });
    return false;
}

// Sends the element to the studio and starts the wait for its answer; false when there is nothing to
// wait for (the control connection is closed), and the element stays as it is.
bool RemoteSearch::ask_studio(const playout_element& e, const Hit& hit) {
    services_.show_progress(services_.text(1169), services_.text(391));
    shared_ = e;
    write_field(shared_.second_text, hit.location);
    shared_.unused_968[0] = 0;
    awaited_ = e;
    awaited_hit_ = hit;
    awaited_file_ = cut_and_trim(read_field(e.file_name));
    try {
        services_.RemoteOggetto(shared_, CMD_ELEMENT);
    } catch (...) {
        awaited_file_.clear();
        services_.hide_progress();
        throw;
    }
    if (!link_.connected(0)) {  // no answer can come
        awaited_file_.clear();
        log_no_answer(e);
        services_.hide_progress();
        return false;
    }
    const unsigned wait = ++element_wait_;
    services_.after(static_cast<int>(kElementWaitSeconds * 1000),
                    [this, wait, alive = std::weak_ptr<void>(alive_)] {
                        if (alive.expired() || wait != element_wait_ || awaited_file_.empty()) return;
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
    awaited_file_.clear();
    ++element_wait_;  // a timer still running finds its wait over
    playout_element e = awaited_;
    if (arrived) {
        e.cue_points = shared_.cue_points;
        e.duration = shared_.duration;
    } else {
        log_no_answer(e);
    }
    services_.hide_progress();
    if (place(e, awaited_hit_.name)) next_hit();
}

void RemoteSearch::put(const playout_element& e, const std::string& name) {
    switch (services_.main_tab()) {
        case 2:
            services_.insert_element(1, e);
            break;
        case 5:
            services_.insert_element(2, e);
            break;
        case 3:
            add_random_category(e, name);
            break;
        default:
            break;
    }
}

void RemoteSearch::add_random_category(const playout_element& e, const std::string& name) {
    std::span<random_category_record> table = services_.random_table;
    const std::size_t last = std::min<std::size_t>(table.size(), 5001);
    for (std::size_t i = 1; i < last; ++i) {
        const random_category_record& r = table[i];
        if (r.entry_kind != 0 && r.entry_state != -1 && cut_and_trim(read_field(r.entry_name)) == name) {
            services_.show_message(services_.text(5), name + "\r\n" + services_.text(320), 0);
            return;
        }
    }
    for (std::size_t i = 1; i < last; ++i) {
        random_category_record& r = table[i];
        if (r.entry_kind != 0 || r.entry_state == -1) continue;
        const bool minilist = lower_extension(name) == ".mpl";
        r.entry_kind = minilist ? 2 : 4;
        write_field(r.entry_name, name);
        r.entry_cue = e.cue_points;
        r.entry_duration = e.cue_points.end - e.cue_points.start;
        r.reserved_164 = 0;
        r.entry_rule.hour_mask = 0x7FFFFFFF;
        r.entry_rule.day_flags = 127;
        r.entry_rule.month_mask = 4095;
        r.entry_rule.first_day = today_day_number();
        r.entry_state = 0;
        r.new_entry_mark = -1;
        const int index = static_cast<int>(i);
        services_.show_random_category(index, minilist ? 10 : (media_kind(name) == 1 ? 50 : 1));
        services_.send_random_category(index);
        services_.casuali_display();
        return;
    }
    write_debug_log("Remote search: no free random-file category for " + name);
}

// ---- folders --------------------------------------------------------------------------------------------

void RemoteSearch::request_folder_listing(const std::string& path) {
    if (!link_.connected(0)) return;
    if (folders_) folders_->clear();
    base_folder_ = path;
    services_.folder_labels_changed();
    std::string payload;
    payload += static_cast<char>(CMD_COMMAND);
    payload += static_cast<char>(CMD_FOLDER_LIST);
    payload += path;
    link_.set_payload(0, payload);
    link_.tcp_client(0);
}

void RemoteSearch::request_opening_listing(int tag, const std::string& folder) {
    std::string path = cut_and_trim(folder);
    if (path.empty() && (tag == 1 || tag == 2))
        path = cut_and_trim(read_field(link_.settings().last_folder[tag == 1 ? 42 : 39]));
    if (!path.empty()) request_folder_listing(path);
}

void RemoteSearch::cmdcartellaremota_Click(int index) {
    if (index < 0 || index > 6) return;
    request_folder_listing(std::string(1, static_cast<char>('C' + index)) + ":\\");
}

void RemoteSearch::cmdbasecartelleremote_Click() {
    const std::string& t = base_folder_;
    if (t.size() < 2) return;
    const std::size_t back = t.rfind('\\', t.size() - 2);
    // Above a drive root ("C:\") there is nothing to go up to.
    if (back == std::string::npos || back + 1 <= 2) return;
    chosen_path_.clear();
    services_.folder_labels_changed();
    request_folder_listing(t.substr(0, back + 1));
}

void RemoteSearch::cmdaccettacartellaremota_Click() {
    if (chosen_path_.empty()) return;
    settings_record& s = link_.settings();
    if (folder_window_tag == 1) {
        services_.folder_chosen(1, chosen_path_);
        write_field(s.last_folder[42], chosen_path_);
    } else if (folder_window_tag == 2) {
        services_.folder_chosen(2, chosen_path_);
        write_field(s.last_folder[39], chosen_path_);
    }
}

void RemoteSearch::set_remote_folder_path(const std::string& path) {
    chosen_path_ = path;
    services_.folder_labels_changed();
}

}  // namespace vorna
