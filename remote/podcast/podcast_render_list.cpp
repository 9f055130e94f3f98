// Building and keeping the podcast renderer's render list.
#include "remote/podcast/podcast_render_list.h"

#include <algorithm>
#include <cstring>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/hub/delayed_steps.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/stream_opening.h"
#include "remote/media/speech_generator.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/element_properties_ops.h"
#include "remote/playlists/playlist_files.h"
#include "remote/records/element_ops.h"
#include "remote/records/song_record.h"
#include "remote/rotation/random_draw.h"
#include "remote/rotation/song_rotation.h"
#include "remote/settings/download_progress.h"
#include "remote/songs/song_announcements.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/studiolink/studio_file_requests.h"
#include "remote/studiolink/studio_side_slots.h"

namespace vorna {

namespace {

// Works on the podcast renderer's list 0 in two stages. podcast_expand walks the list in repeated
// scans that turn minilists, breaks, genre requests and random-file requests into playable
// elements, and a last scan checks that songs and media files open, waiting for downloads where
// needed. preparaoggetto thins out neighbouring liners and readies the elements nearest the front,
// step by step. Answers that arrive later are matched by the Expansion object's lifetime or by the
// pending token, so one meant for an ended wait is dropped. Place 0 is on air, place 1 is next,
// and removing an element moves the later ones up.
constexpr int kPreparedPlaces = 6;
// preparaoggetto can re-enter itself through the break callback, a resolved refrain or
// rimozione_casuali; this bounds that recursion.
constexpr int kMaxPrepareDepth = 32;
constexpr int kStartsOnAir = 0;
// Transfer kinds of the studio's files.
constexpr int kMidstreamTags = 17;
constexpr int kSongAnnouncements = 20;
// Event codes the render list turns into something else.
constexpr std::int32_t kRemovedRandomFile = 19;

// Rests on std::current_exception, so it has to be called from inside a catch block.
std::string error_text() { return error_report_text(error_info_of(std::current_exception())); }

// Lower-casing makes two spellings of a minilist's name that differ only in case count as the same
// list.
std::string minilist_key(std::string_view name) { return ansi_lower_case(list_file_name_part(name)); }

// The minilists being expanded around a place of list 0: each with the last place of its elements,
// innermost last. A minilist found inside one of them is not expanded again.
class MinilistNesting {
public:
    // Needed at the start of a scan, because the recorded last places belong to the list as it
    // stood in the scan before.
    void clear() { open_.clear(); }
    // The minilists whose elements end before the place are left.
    void leave(int place) {
        while (!open_.empty() && open_.back().last < place) open_.pop_back();
    }
    // Compares by key against the lists still open around the current place, so the same minilist
    // may appear twice in a row but not within itself.
    bool contains(std::string_view name) const {
        const std::string key = minilist_key(name);
        return std::any_of(open_.begin(), open_.end(), [&](const Entry& e) { return e.key == key; });
    }
    // The element at the place became n elements.
    void replaced(int place, int n, std::string_view name) {
        // All open lists grow by n - 1, because one element went and n came; the caller has to
        // call leave for the place first, or lists already left would be stretched too. Example: a
        // minilist at place 5 with 3 elements, inside a list ending at 8, moves that end to 10,
        // and the new entry ends at 5 + 3 - 1 = 7. With n = 0 the outer end shrinks to 7 and
        // nothing is opened.
        for (Entry& e : open_) e.last += n - 1;
        if (n > 0) open_.push_back({minilist_key(name), place + n - 1});
    }

private:
    struct Entry {
        std::string key;
        int last = 0;
    };
    // Inner lists end no later than the ones around them, which is why leave need only look at the
    // back.
    std::vector<Entry> open_;
};

bool is_liner(const playout_element& e) { return (e.item_flags & item_flag::any_liner) != 0; }
bool is_opening(const playout_element& e) { return (e.item_flags & item_flag::opening_liner) != 0; }
bool is_between(const playout_element& e) { return (e.item_flags & item_flag::between_liner) != 0; }
bool is_closing(const playout_element& e) { return (e.item_flags & item_flag::closing_liner) != 0; }
bool from_minilist(const playout_element& e) { return (e.item_flags & item_flag::from_minilist) != 0; }
bool from_break(const playout_element& e) { return (e.item_flags & item_flag::from_break) != 0; }

}  // namespace

// ---- podcast_expand ------------------------------------------------------------------------------------

struct PodcastRenderList::Expansion {
    // State of one expansion, kept across waits. Scans 0 to 3 form a pass and are repeated while a
    // pass changed something, up to kMaxPasses; scan 4 then ends the run.
    ExpandDone done;
    int pass = 0;
    int scan = 0;  // 0 minilists, 1 breaks, 2 genre requests, 3 random-file requests, 4 the final pass
    int place = 1;
    bool started = false;  // the scan has shown the list and begun at place 1
    bool changed = false;  // something changed in this pass
    // Set while a draw or a download is outstanding. It stops the loop in run, and the answer has
    // to clear it before resume can go on.
    bool waiting = false;
    MinilistNesting nesting;
};

// Members are initialised in the order of their declaration, so context_ has to stay declared
// ahead of breaks_, which receives it. The callback lets the break code ask for preparation, which
// is one of the ways preparaoggetto is re-entered.
PodcastRenderList::PodcastRenderList(PodcastTables tables, PodcastParts parts, PodcastPorts ports,
                                     const Clock& clock, RandomSource& random)
    : context_(tables, parts, ports, clock, random), breaks_(context_, [this] { preparaoggetto(); }) {}

PodcastRenderList::~PodcastRenderList() = default;

// Runs as far as it can before returning, so done may already have been called when this returns:
// 0 for a complete list, -1 for a stop, an error or a file that could not be had. A call during a
// running expansion gets -1 at once and leaves the running one untouched.
void PodcastRenderList::podcast_expand(ExpandDone done) {
    if (run_) {
        write_debug_log("podcast_expand: the render list is being expanded already");
        if (done) done(-1);
        return;
    }
    run_ = std::make_shared<Expansion>();
    run_->done = std::move(done);
    pending_token_ = 0;  // what an earlier render waited for is not this render's
    run();
}

// Ends the run by dropping the Expansion. Draw and wait callbacks hold a weak pointer to it, find
// it expired and do nothing. The list keeps the changes made up to then.
void PodcastRenderList::cancel_expand() {
    if (!run_) return;
    write_debug_log("podcast_expand: stopped");
    finish(-1);
}

void PodcastRenderList::finish(std::int32_t result) {
    if (!run_) return;
    // The callback is moved out and run_ is reset before the call, so that done finds no expansion
    // running and may start a new one. References to the old Expansion are dead after this.
    ExpandDone done = std::move(run_->done);
    run_.reset();
    if (done) done(result);
}

void PodcastRenderList::resume() {
    // An answer can come while run is still on the stack, for instance when a draw calls back at
    // once. The loop there then goes on by itself because waiting has been cleared; otherwise the
    // loop has to be started again here.
    if (!in_run_) run();
}

// Drives the expansion as a state machine: each turn begins a scan, ends one, or handles the
// element at the current place. It returns when the run has finished or is waiting, and resume
// enters it again with the place and scan kept in the Expansion.
void PodcastRenderList::run() {
    in_run_ = true;
    try {
        // run_ is tested again on each turn because a step may have called finish.
        while (run_ && !run_->waiting) {
            Expansion& x = *run_;
            if (!x.started) {
                context_.display();
                x.place = 1;
                x.started = true;
                x.nesting.clear();
                // The genre scan has the rotation choose songs, so the rotation gets the current
                // play history first.
                if (x.scan == 2) share_history();
            }
            // The first empty place marks the end of the list, as does passing kLastPlace.
            if (x.place > kLastPlace || context_.at(x.place).kind == element_kind::empty) {
                if (x.scan == 4) {
                    finish(0);
                    break;
                }
                next_scan();
                continue;
            }
            switch (x.scan) {
                case 0:
                    scan_minilists(x);
                    break;
                case 1:
                    scan_breaks(x);
                    break;
                case 2:
                    scan_genres(x);
                    break;
                case 3:
                    scan_random_files(x);
                    break;
                default:
                    final_pass(x);
                    break;
            }
        }
    } catch (...) {
        write_debug_log("Error on podcast_expand " + error_text());
        // Cleared before finish, since the done callback may start a new expansion that has to see
        // no run on the stack.
        in_run_ = false;
        finish(-1);
        return;
    }
    in_run_ = false;
}

// Moves from one scan to the next. After scan 3 a pass is complete: if it changed something the
// four scans start over, because what was brought in may need expanding itself. A random-file
// request that drew a minilist, for example, is met by scan 0 only in the next pass. kMaxPasses
// ends the repetition for a list that keeps changing.
void PodcastRenderList::next_scan() {
    Expansion& x = *run_;
    x.started = false;
    if (x.scan < 3) {
        ++x.scan;
        return;
    }
    ++x.pass;
    if (x.changed && x.pass < kMaxPasses) {
        x.scan = 0;
        x.changed = false;
    } else {
        x.scan = 4;
    }
}

// Replaces a minilist by its elements. The place is not advanced then, so the first new element is
// looked at next and nested minilists are expanded within the same scan.
void PodcastRenderList::scan_minilists(Expansion& x) {
    const int p = x.place;
    x.nesting.leave(p);
    playout_element& e = context_.at(p);
    if (e.kind != element_kind::minilist) {
        ++x.place;
        return;
    }
    write_debug_log("Minilist at position " + std::to_string(p));
    // The name is expanded with the element's own date, and taken before the list is changed,
    // because e refers to a place in the list and not to a copy.
    const std::string name = context_.expanded(read_field(e.file_name), p, e.item_date);
    x.changed = true;
    if (x.nesting.contains(name)) {
        write_debug_log("Minilist " + name + " at position " + std::to_string(p) +
                        " is part of itself: not expanded again");
        context_.remove(p);
        x.nesting.replaced(p, 0, name);
    } else {
        // The elements are loaded while the minilist still stands at p and it is removed
        // afterwards, which leaves them at places p to p + n - 1, as the nesting counts them.
        const int n = context_.parts().files.load_minilist(name, p);
        context_.remove(p);
        x.nesting.replaced(p, n, name);
    }
    context_.recompute_times();
}

void PodcastRenderList::scan_breaks(Expansion& x) {
    const int p = x.place;
    const playout_element& e = context_.at(p);
    if (e.kind != element_kind::event ||
        event_code_of(e, context_.tables().config.texts) != event_code::commercial_break) {
        ++x.place;
        return;
    }
    write_debug_log("Event at position " + std::to_string(p) + " " + read_field(e.file_name));
    // A copy, because the removal puts another element where e refers to; the break is then built
    // at p from the copy.
    playout_element event = e;
    context_.remove(p);
    event.item_flags |= item_flag::menu_made;
    breaks_.elabora_evento_sequenza(event, p);
    context_.recompute_times();
    x.changed = true;
    ++x.place;
}

// Returns true when the place still holds the outcome of the request, false when the request went
// and the following element now stands there. Callers advance or stay accordingly.
bool PodcastRenderList::genre_to_song(int place) {
    SongRotation* rotation = context_.parts().rotation;
    if (!rotation) {
        context_.log_once("Podcast: without the song rotation a genre request is left out");
        context_.remove(place);
        return false;
    }
    const int end = context_.end_place();
    rotation->CanzoneTrasformaGenere(0, place, 0);
    // The rotation leaves a request out of list 0 when no song fits.
    return context_.end_place() == end;
}

void PodcastRenderList::scan_genres(Expansion& x) {
    const int p = x.place;
    if (context_.at(p).kind != element_kind::genre_request) {
        ++x.place;
        return;
    }
    write_debug_log("Genre at position " + std::to_string(p));
    // When the request was left out, the place is kept so that the element which moved up is not
    // skipped.
    if (genre_to_song(p)) ++x.place;
    context_.recompute_times();
    x.changed = true;
}

// Draws a file for a request. The draw answers through a callback, either at once or later, so the
// expansion is put into the waiting state until random_file_drawn has dealt with the result.
void PodcastRenderList::scan_random_files(Expansion& x) {
    const int p = x.place;
    const playout_element& e = context_.at(p);
    if (e.kind != element_kind::random_file) {
        ++x.place;
        return;
    }
    write_debug_log("Random File at position " + std::to_string(p) + " - " + read_field(e.second_text) +
                    " - " + read_field(e.file_name) + " - " + read_field(e.code_a1) + " - " +
                    read_field(e.code_a2) + " - " + read_field(e.code_a3));
    x.changed = true;
    RandomDraw* draw = context_.parts().draw;
    if (!draw) {
        context_.log_once("Podcast: without the random-file draw a random-file request is left out");
        context_.remove(p);
        return;
    }
    // The placeholders are expanded in a copy; the element in the list keeps its original texts
    // until a result replaces it.
    playout_element request = e;
    write_field(request.file_name, context_.expanded(read_field(e.file_name), p, e.item_date));
    write_field(request.code_a1, context_.expanded(read_field(e.code_a1), p, e.item_date));
    write_field(request.code_a2, context_.expanded(read_field(e.code_a2), p, e.item_date));
    write_field(request.code_a3, context_.expanded(read_field(e.code_a3), p, e.item_date));
    // Set before the draw is started, because the callback may run inside the call and clear it;
    // set afterwards, it would leave the run waiting for good.
    x.waiting = true;
    std::weak_ptr<Expansion> alive = run_;
    draw->draw_random_file(request, [this, alive](std::int32_t result, const playout_element& drawn) {
        // The expansion ended while the draw was under way, so there is no list position left to
        // fill.
        if (alive.expired()) return;
        guarded("podcast_expand", [&] { random_file_drawn(result, drawn); });
        resume();
    });
}

void PodcastRenderList::random_file_drawn(std::int32_t result, const playout_element& drawn) {
    Expansion& x = *run_;
    x.waiting = false;
    const int p = x.place;
    // -1 means that the drawn element can be used as it is. With any other result the element may
    // still name a file that is merely not here yet, which is handled below.
    if (result == -1) {
        context_.at(p) = drawn;
        context_.recompute_times();
        ++x.place;
        return;
    }
    const bool file = drawn.kind == element_kind::minilist || drawn.kind == element_kind::media_file;
    // A download can only help with a media file or minilist that is not local. Otherwise the
    // request is removed, and the place is kept because the next element has moved up to it.
    if (!file || media_is_local(drawn)) {
        context_.remove(p);
        context_.recompute_times();
        return;
    }
    const std::string name = read_field(drawn.file_name);
    x.waiting = true;
    // The same name is asked for under two transfer kinds, its tags and the file itself. The
    // request stays in the list during the wait and is replaced only when the file turns out to be
    // usable; a cancelled wait or an unusable file ends the whole expansion with -1.
    wait_for_downloads({{name, kMidstreamTags}, {name, drawn.kind}}, [this, drawn](bool cancelled) {
        Expansion& w = *run_;
        w.waiting = false;
        if (cancelled) {
            finish(-1);
            return;
        }
        playout_element copy = drawn;
        if (!available(copy)) {
            cannot_open(copy);
            finish(-1);
            return;
        }
        context_.at(w.place) = copy;
        context_.recompute_times();
        ++w.place;
    });
}

// Checks that the list can be rendered. Songs and media files have to open; one that does not is
// requested, waited for and tried once more. A second failure ends the expansion, in contrast to
// prepare_song, which just drops the song.
void PodcastRenderList::final_pass(Expansion& x) {
    const int p = x.place;
    playout_element& e = context_.at(p);
    write_debug_log(std::to_string(p) + " - " + context_.describe(e).line_text);
    if ((e.kind != element_kind::song && e.kind != element_kind::media_file) || context_.open_media(e, 0)) {
        ++x.place;
        return;
    }
    Downloads files;
    // A song taken from the archive also has its announcements requested, under its index as the
    // name.
    if (e.song_index > 0) files.emplace_back(std::to_string(e.song_index), kSongAnnouncements);
    const std::string name = read_field(e.file_name);
    files.emplace_back(name, kMidstreamTags);
    files.emplace_back(name, e.kind);
    x.waiting = true;
    wait_for_downloads(std::move(files), [this](bool cancelled) {
        Expansion& w = *run_;
        w.waiting = false;
        if (cancelled) {
            finish(-1);
            return;
        }
        // Looked up again, since the reference taken before the wait is not carried into the
        // callback.
        playout_element& again = context_.at(w.place);
        if (!context_.open_media(again, 0)) {
            cannot_open(again);
            finish(-1);
            return;
        }
        ++w.place;
    });
}

bool PodcastRenderList::available(playout_element& element) {
    // A minilist is a list and not audio, so being present locally is enough; other kinds have to
    // open.
    if (element.kind == element_kind::minilist) return media_is_local(element);
    return context_.open_media(element, 0);
}

void PodcastRenderList::cannot_open(const playout_element& element) {
    const std::string name = read_field(element.file_name);
    write_debug_log("Podcast: " + name + " cannot be opened");
    context_.message("Podcast", context_.tables().config.texts.text(420) + ":\r\n" + name);
}

// Requests the files and polls until the transfers are over. The callback may run before this
// returns, when no transfer is busy after the requests.
void PodcastRenderList::wait_for_downloads(Downloads files, std::function<void(bool cancelled)> then) {
    PodcastPorts& s = context_.ports();
    // Comes before the requests, so that the cancelling of an earlier wait is not taken for this
    // one's.
    s.downloads.reset_download_wait();
    for (const auto& [name, kind] : files) s.requests.request_file(name, kind);
    check_downloads(context_.monotonic_ms(), std::move(then));
}

// Looks once and, if the wait is not over, schedules itself again after wait_check_ms. The start
// time is handed on unchanged so that the waited time adds up over the checks. The callback learns
// only whether the operator cancelled; whether the files arrived is for the caller to test.
void PodcastRenderList::check_downloads(std::int64_t started, std::function<void(bool cancelled)> then) {
    PodcastPorts& s = context_.ports();
    const bool cancelled = s.downloads.download_cancelled();
    const std::int64_t waited = context_.monotonic_ms() - started;
    // The operator's closing of the download window ends the wait at once; so does a wait that has
    // lasted long enough while the window is not shown.
    if (cancelled || !s.transfers.transfers_busy() ||
        (waited > wait_without_window_ms && !s.downloads.download_window_shown())) {
        if (cancelled) write_debug_log("Podcast: download cancelled");
        then(cancelled);
        return;
    }
    std::weak_ptr<Expansion> alive = run_;
    s.steps.after(wait_check_ms, [this, alive, started, then = std::move(then)]() mutable {
        if (alive.expired()) return;
        guarded("podcast_expand wait", [&] {
            // The inner guard keeps an error in the check from skipping resume, which has to
            // follow so that a run no longer waiting goes on.
            guarded("podcast_expand", [&] { check_downloads(started, std::move(then)); });
            resume();
        });
    });
}

// ---- the play history --------------------------------------------------------------------------------

void PodcastRenderList::note_played(const playout_element& element) {
    // Shifts the entries back by one, which drops the oldest, and puts the newest at index 0. The
    // count grows until the array is full and then stays at its size.
    std::move_backward(history_.begin(), history_.end() - 1, history_.end());
    history_[0] = element;
    history_count_ = std::min(history_count_ + 1, history_.size());
    share_history();
}

void PodcastRenderList::clear_play_history() {
    // Only the count goes to zero and the old entries stay in the array; the rotation has to be
    // told, since it was handed the earlier history.
    history_count_ = 0;
    share_history();
}

void PodcastRenderList::share_history() {
    if (SongRotation* rotation = context_.parts().rotation) rotation->set_play_history(play_history());
}

// ---- preparaoggetto ----------------------------------------------------------------------------------

void PodcastRenderList::preparaoggetto() {
    if (prepare_depth_ >= kMaxPrepareDepth) {
        write_debug_log("Error on preparaoggetto - nested " + std::to_string(prepare_depth_) + " times");
        return;
    }
    ++prepare_depth_;
    int stage = 2;
    try {
        prepare_liners();
        stage = 3;
        if (!prepare_next()) {
            stage = 7;
            remove_next_to_breaks();
        }
    } catch (...) {
        write_debug_log("Error on preparaoggetto " + error_text() + " - lastsub:" + std::to_string(stage));
    }
    --prepare_depth_;
}

// Walks neighbouring pairs and resolves liners that clash because elements between them are gone
// or breaks have met. After a removal the place is kept, so the new pair is compared as well. The
// liner at place 0 is on air and is not removed, hence the p > 0 tests.
void PodcastRenderList::prepare_liners() {
    const std::vector<sequence_record>& table = context_.tables().breaks.sequence_table;
    // An empty table gives -1, and then no break index passes the range test in the loop.
    const auto last_break = static_cast<std::int32_t>(table.size()) - 1;
    const auto set_of = [&](const playout_element& e) {
        // Indexes the table unchecked: the pair test below checks both break indexes before it
        // calls this. A set number beyond the known sets counts as set 0.
        const std::uint8_t n = table[static_cast<std::size_t>(e.break_index)].liner_set;
        return n < kLinerSets ? n : std::uint8_t{0};
    };
    const auto set_name = [&](const playout_element& e) {
        return read_field(context_.tables().breaks.liner_sets[set_of(e)].name);
    };
    const auto log = [](const std::string& a, const std::string& n, const std::string& b) {
        write_debug_log(a + n + b);
    };
    for (int p = 0; p < kLastPlace;) {
        if (p > 0 && context_.at(p).kind == element_kind::empty) break;
        const playout_element& a = context_.at(p);
        const playout_element& b = context_.at(p + 1);
        // Only two liners of the same liner set can clash; other pairs are passed over.
        if (!is_liner(a) || !is_liner(b) || a.break_index < 0 || a.break_index > last_break ||
            b.break_index < 0 || b.break_index > last_break || set_of(a) != set_of(b)) {
            ++p;
            continue;
        }
        // The names are copied now because a and b refer to places whose contents change with the
        // removals.
        const std::string a_name = set_name(a), b_name = set_name(b);
        const auto remove_b = [&](const char* word, const char* reason) {
            log(std::string("Remove liner ") + word + " ", b_name, reason);
            context_.remove(p + 1);
        };
        const auto remove_a = [&](const char* word, const char* reason) {
            log(std::string("Remove liner ") + word + " ", a_name, reason);
            context_.remove(p);
        };
        // One block ends and another of the same set begins directly after it, so both liners give
        // way to a single between liner. Example: closing at 3 and opening at 4 are both removed
        // and a between liner is inserted at 3. At place 0 only the opening is removed.
        if (is_closing(a) && is_opening(b)) {
            const std::int32_t a_break = a.break_index;
            const std::uint32_t a_flags = a.item_flags;
            // The later place goes first, so that p still means the first liner of the pair.
            remove_b("before", " due to after+before");
            if (p > 0) {
                remove_a("after", " due to after+before");
                playout_element between = context_.tables().lists.element_template[0];
                // The new liner takes over the closing liner's flags except its liner kind and the
                // prepared mark, so that it is prepared in its own right.
                between.item_flags = a_flags & ~(item_flag::any_liner | item_flag::prepared);
                context_.parts().breaks.inserisci_virgola(a_break, 2, between);
                context_.insert(p, between);
            }
        } else if (is_closing(a) && is_between(b)) {
            remove_b("between", " due to after+between");
        } else if (is_closing(a) && is_closing(b) && !from_minilist(b)) {
            remove_b("after", " due to after+after");
        } else if (is_between(a) && is_between(b) && !from_minilist(b)) {
            remove_b("between", " due to between+between");
        } else if (is_between(a) && (is_opening(b) || is_closing(b)) && p > 0) {
            remove_a("between", " due to between+before or after");
        } else if (is_opening(a) && is_between(b)) {
            remove_b("between", " due to before+between");
        } else if (is_opening(a) && is_opening(b) && !from_minilist(b)) {
            remove_b("before", " due to before+before");
        } else if (is_opening(a) && !from_break(b) && p > 0) {
            log("Remove liner before non sequence ", a_name, "");
            context_.remove(p);
        } else if (is_between(a) && (b.kind == element_kind::event || !from_break(b)) && p > 0) {
            log("Remove liner between event or non sequence ", a_name, "");
            context_.remove(p);
        } else if (is_opening(a) && is_closing(b)) {
            // Opening and closing liner have met with nothing in between, so both go; at place 0
            // just the closing one does.
            remove_b("after", " due to before+after");
            if (p > 0) remove_a("before", " due to before+after");
        } else {
            ++p;
        }
    }
}

// Looks at places 1 to 6 up to the first empty one and stops at the first element it acts on or
// has to wait for. True means that more may be left to do; false means that nothing here needs
// work at present. A break inside the switch leaves the switch only, so the loop goes on with the
// next place.
bool PodcastRenderList::prepare_next() {
    bool announcement_pending = false;
    const SongTables& archive = context_.tables().archive;
    for (int p = 1; p <= kPreparedPlaces; ++p) {
        playout_element& e = context_.at(p);
        if (e.kind == element_kind::empty) break;
        check_object_song_index(e, archive.song_count);
        // Seen for an element at or ahead of the current place; prepare_event then leaves a
        // further song announcement for later.
        if (e.item_flags & item_flag::follows_song) announcement_pending = true;
        const bool prepared = (e.item_flags & item_flag::prepared) != 0;
        switch (e.kind) {
            case element_kind::song:
                if (prepared) break;
                prepare_song(p);
                return true;
            case element_kind::media_file: {
                // A name with a placeholder is normally resolved only when the file is next,
                // because it is expanded with the current time.
                const bool can_open = !has_placeholder(read_field(e.file_name)) || p == 1 ||
                                      e.element_properties.play_mode == play_mode::mode_2;
                if (!prepared && can_open) {
                    // Marked in the list before the attempt to open, so that a file which cannot
                    // be opened is not tried again on the next call. It then stays with its
                    // original name; the scratch copy, with expanded name and open handle,
                    // replaces it only on success.
                    e.item_flags |= item_flag::prepared;
                    write_debug_log("File at position " + std::to_string(p) + " - " +
                                    read_field(e.file_name));
                    playout_element scratch = e;
                    write_field(scratch.file_name,
                                context_.expanded(read_field(e.file_name), p, context_.now()));
                    if (context_.open_media(scratch, 19)) {
                        apply_default_overlay_volume(
                            scratch, context_.tables().config.studio_settings->default_volume);
                        if (scratch.element_properties.play_mode == play_mode::mode_6)
                            context_.free_own_stream(scratch);
                        context_.at(p) = scratch;
                    }
                    return true;
                }
                // Reached for a file at place 1 that is already prepared: a drawn random file
                // close by may now force it out.
                if (p == 1) rimozione_casuali(1);
                break;
            }
            case element_kind::event:
                if (prepared) break;
                if (prepare_event(p, announcement_pending)) return true;
                break;
            case element_kind::stream:
                // A live stream opens when it is next, so that what it sends is what goes on air.
                if (prepared || p != 1) break;
                // One answer is awaited at a time. While a token is pending nothing new is asked,
                // but true is still returned, so later places wait behind this one.
                if (!pending_token_) open_stream(p);
                return true;
            case element_kind::random_file:
                if (!pending_token_) draw_request(p);
                return true;
            case element_kind::speech: {
                // Text or file name with a placeholder has to wait until the element is next.
                const bool can_speak =
                    p == 1 || !has_placeholder(read_field(e.second_text) + read_field(e.file_name));
                if (prepared || !can_speak) break;
                write_debug_log("Speech at position " + std::to_string(p));
                if (context_.ports().speech.generate_speech(e, p, {})) {
                    context_.at(p).item_flags |= item_flag::prepared;
                } else {
                    context_.remove(p);
                }
                return true;
            }
            default:
                break;
        }
    }
    return false;
}

// Remembers an exact copy of the waiting element and gives the request a fresh token; a later
// token makes earlier ones void.
std::uint32_t PodcastRenderList::start_pending(const playout_element& element) {
    pending_ = element;
    pending_token_ = ++pending_tokens_;
    return pending_token_;
}

// Finds where the waiting element stands now, since places may have shifted meanwhile: asked for
// at place 3, it is found at 2 once an element ahead is removed. The comparison covers the whole
// element, so changing it during the wait makes the answer go unused. 0 means that nobody takes
// the answer. The token is used up either way, so a later call may ask anew.
int PodcastRenderList::pending_place(std::uint32_t token) {
    // The render that asked is gone (stopped, or a new one began): nobody takes the answer.
    if (token != pending_token_) return 0;
    pending_token_ = 0;
    for (int place = 1; place <= kPreparedPlaces; ++place)
        if (std::memcmp(&context_.at(place), &pending_, sizeof pending_) == 0) return place;
    return 0;  // the element left the list meanwhile
}

void PodcastRenderList::open_stream(int place) {
    const playout_element& e = context_.at(place);
    write_debug_log("Stream at position " + std::to_string(place) + " - " + read_field(e.file_name));
    const std::uint32_t token = start_pending(e);
    auto opened = [this, token, alive = std::weak_ptr<int>(alive_)](std::uint32_t stream) {
        // The weak pointer has expired once alive_ is released, so a late answer does not touch
        // members of a destroyed object.
        if (alive.expired()) return;
        guarded("podcast stream", [&] { stream_opened(token, stream); });
    };
    std::string address = cut_and_trim(read_field(e.file_name));
    // An address without a scheme is taken as http.
    if (address.find("://") == std::string::npos) address = "http://" + address;
    // The element's URL entry takes what the stream tells; the studio's live audio its password.
    const auto urls = context_.tables().media.url_table.all();
    // Entry 0 and indexes past the table do not count as listed; the stream is then opened with -1
    // and, for live audio, an empty password.
    const bool listed = e.table_index >= 1 && static_cast<std::size_t>(e.table_index) < urls.size();
    const std::int32_t index = listed ? e.table_index : -1;
    StreamOpening& streams = context_.ports().streams;
    if (address.rfind("vornas://", 0) == 0) {
        const std::string password =
            listed ? read_field(urls[static_cast<std::size_t>(e.table_index)].password) : std::string();
        streams.open_remote_audio(address, password, index, std::move(opened));
    } else {
        streams.open_url_stream(address, index, std::move(opened));
    }
}

// Takes the result of open_stream. A stream of 0 means failure: the operator gets a message and
// the element is left out, while the render goes on.
void PodcastRenderList::stream_opened(std::uint32_t token, std::uint32_t stream) {
    const int place = pending_place(token);
    if (place == 0) {
        // Nobody takes the stream any more, but it is open. It is put into a blank element so that
        // free_element can release it.
        playout_element scratch = context_.tables().lists.element_template[0];
        scratch.stream = stream;
        if (stream != 0) context_.free_element(scratch);
        return;
    }
    playout_element& e = context_.at(place);
    const std::string address = read_field(e.file_name);
    if (stream == 0) {
        write_debug_log("Podcast: the stream " + address + " could not be reached; left out");
        context_.message("Podcast", context_.tables().config.texts.text(420) + ":\r\n" + address);
        context_.remove(place);
        context_.recompute_times();
        return;
    }
    e.stream = stream;
    // A live stream has no length of its own: it plays for the time the list gives it.
    if (e.cue_points.end <= 0) e.cue_points.end = e.duration;
    if (e.cue_points.original_length <= 0) e.cue_points.original_length = e.cue_points.end;
    e.item_flags |= item_flag::prepared;
}

void PodcastRenderList::draw_request(int place) {
    const playout_element& e = context_.at(place);
    write_debug_log("Random File at position " + std::to_string(place) + " - " + read_field(e.second_text) +
                    " - " + read_field(e.file_name));
    RandomDraw* draw = context_.parts().draw;
    // Taken before the test for a missing draw, because request_drawn needs a valid token to find
    // the element in that case too.
    const std::uint32_t token = start_pending(e);
    if (!draw) {
        context_.log_once("Podcast: without the random-file draw a random-file request is left out");
        request_drawn(token, 0, e);
        return;
    }
    playout_element request = e;
    // The current time goes into the copy only. The element in the list has to stay as
    // start_pending saw it, or pending_place would not find it.
    request.item_date = context_.now();
    draw->draw_random_file(request, [this, token, alive = std::weak_ptr<int>(alive_)](
                                        std::int32_t result, const playout_element& drawn) {
        if (alive.expired()) return;
        guarded("podcast random file", [&] { request_drawn(token, result, drawn); });
    });
}

// A result of -1 puts the drawn element in the request's place, where a later preparation call
// treats it by its new kind. Other results remove the request.
void PodcastRenderList::request_drawn(std::uint32_t token, std::int32_t result,
                                      const playout_element& drawn) {
    const int place = pending_place(token);
    if (place == 0) return;
    if (result == -1) {
        context_.at(place) = drawn;
    } else {
        write_debug_log("Random File at position " + std::to_string(place) + " drew nothing: left out");
        context_.remove(place);
    }
    context_.recompute_times();
}

void PodcastRenderList::prepare_song(int p) {
    playout_element& e = context_.at(p);
    write_debug_log("Song at position " + std::to_string(p));
    // A song that does not open is dropped, so that the render goes on with the next element.
    if (!context_.open_media(e, 19)) {
        context_.remove(p);
        return;
    }
    if (const song_record* song = context_.tables().archive.song_at(e.song_index);
        song && song_is_hit(*song, context_.today()))
        e.song_flags |= song_flag::hit;
    apply_default_overlay_volume(e, context_.tables().config.studio_settings->default_volume);
    e.item_flags |= item_flag::prepared;
    if (e.element_properties.play_mode == play_mode::mode_6) context_.free_own_stream(e);
}

// Returns true when prepare_next should stop here, because the list changed or an announcement is
// awaited, and false when it may go on to the next place.
bool PodcastRenderList::prepare_event(int p, bool announcement_pending) {
    playout_element& e = context_.at(p);
    const LanguageTexts& texts = context_.tables().config.texts;
    // An event without a code gets it from its name, and the code is stored so that the lookup is
    // done once.
    if (e.sub_type == event_code::none)
        e.sub_type = static_cast<std::uint8_t>(event_code_of_name(read_field(e.file_name), texts));
    switch (e.sub_type) {
        case event_code::refrain: {
            // A refrain is resolved when it is next.
            if (p != 1) return false;
            write_debug_log("Event refrain at position " + std::to_string(p) + " " + read_field(e.file_name));
            e.item_flags |= item_flag::prepared;
            if (from_break(e)) return false;
            // On success the event at p has become the refrain of a later song, not yet prepared,
            // so preparation is run again at once. A refrain event directly behind it is linked,
            // so that several refrains play as a chain.
            if (refrain_from_next_song(p)) {
                const playout_element& next = context_.at(p + 1);
                if (next.kind == element_kind::event && event_code_of(next, texts) == event_code::refrain)
                    context_.at(p).element_properties.flags |= property_flag::linked_to_next;
                preparaoggetto();
            } else {
                write_debug_log("Refrain playlist failed at " + std::to_string(p));
                context_.remove(p);
            }
            return true;
        }
        case event_code::song_announcement: {
            // An earlier element is already an announcement tied to its song, so this one waits
            // its turn.
            if (announcement_pending) return false;
            const playout_element& next = context_.at(p + 1);
            // An announcement needs the song directly behind it. Further back in the list the song
            // may still turn up, for instance from a request; when the event is next it is too
            // late and the event is removed.
            if (next.kind != element_kind::song) {
                if (p != 1) return false;
                context_.remove(p);
                return true;
            }
            // The copy starts as the song so that the announcement can be picked for it, with the
            // template's properties in place of the song's own. Afterwards it takes play mode and
            // volume from the event, gives up the song index and is linked to the song it
            // announces.
            playout_element copy = next;
            copy.element_properties = context_.tables().lists.element_template[0].element_properties;
            if (context_.ports().announcements.pick_song_announcement(copy, false)) {
                write_debug_log("Event at position " + std::to_string(p) + " " + read_field(e.file_name));
                copy.element_properties.play_mode = e.element_properties.play_mode;
                copy.element_properties.volume = e.element_properties.volume;
                copy.song_index = 0;
                copy.item_flags |= item_flag::prepared | item_flag::follows_song;
                copy.element_properties.flags |= property_flag::linked_to_next;
                context_.at(p) = copy;
            } else if (!context_.ports().transfers.transfers_busy()) {
                context_.ports().requests.request_file(std::to_string(next.song_index), kSongAnnouncements);
            }
            return true;
        }
        default:
            e.item_flags |= item_flag::prepared;
            return false;
    }
}

void PodcastRenderList::remove_next_to_breaks() {
    // Runs from the back, so that a removal shifts only places already visited.
    for (int p = kLastPlace; p >= 1; --p) {
        const playout_element& e = context_.at(p);
        if (!(e.element_properties.flags & property_flag::remove_next_to_break)) continue;
        const playout_element& before = context_.at(p - 1);
        const playout_element* after = p < kLastPlace ? &context_.at(p + 1) : nullptr;
        // Only a neighbour from a different break counts; elements of the same break may stand
        // side by side. Place 0 is included as the neighbour of place 1.
        const bool beside = (from_break(before) && before.break_index != e.break_index) ||
                            (after && from_break(*after) && after->break_index != e.break_index);
        if (!beside) continue;
        write_debug_log(context_.describe(e).line_text + " - " + context_.text(504));
        context_.remove(p);
    }
}

// ---- rimozione_casuali ---------------------------------------------------------------------------------

void PodcastRenderList::rimozione_casuali(int a) {
    try {
        if (a < 0 || a > kLastPlace) return;
        playout_element& e = context_.at(a);
        if (e.kind == element_kind::empty || context_.in_mixer(e.stream) ||
            !(e.element_properties.flags & property_flag::remove_near_random_file) ||
            (e.item_flags & (item_flag::live_list_insert | item_flag::from_break)))
            return;
        int found = -1;
        for (int i = 0; i <= a + 1 && found < 0; ++i)
            if (i != a && is_drawn_random_file(context_.at(i), false)) found = i;
        if (found < 0) return;
        write_debug_log(context_.text(53) + " - Remove " + context_.describe(e).line_text + " from position " +
                        std::to_string(a) + " due to position " + std::to_string(found));
        // An element not yet on air is simply removed, and preparation is run again because the
        // later ones moved up.
        if (a > kStartsOnAir) {
            context_.remove(a);
            preparaoggetto();
            return;
        }
        // The element at place 0 cannot be taken out of the list, so it is emptied and turned into
        // an event in its place. If it was itself a drawn random file, its last-play date is put
        // back to the one it carried.
        if (is_drawn_random_file(e)) {
            write_debug_log("Reset LastPlay to " + format_date(e.last_date, "yyyy.mm.dd hh:nn:ss"));
            context_.tables().random.random_last_play[static_cast<std::size_t>(e.table_index)] = e.last_date;
        }
        context_.free_element(e);
        e.kind = element_kind::event;
        e.sub_type = kRemovedRandomFile;
        write_field(e.file_name, context_.text(53));
    } catch (...) {
        write_debug_log("Error on rimozione_casuali " + std::to_string(a) + " - " + error_text());
    }
}

// ---- refrain_from_next_song ----------------------------------------------------------------------------

bool PodcastRenderList::refrain_from_next_song(int p) {
    const LanguageTexts& texts = context_.tables().config.texts;
    playout_element& event = context_.at(p);
    if (event.sub_type == event_code::none)
        event.sub_type = static_cast<std::uint8_t>(event_code_of_name(read_field(event.file_name), texts));
    if (event.sub_type != event_code::refrain) return false;
    SongTables& archive = context_.tables().archive;
    const RotationTables rotation_tables = RotationTables::of(context_.tables());
    const bool any_song = context_.tables().config.studio_settings->refrain_cut != 0;  // +104
    MinilistNesting nesting;
    share_history();
    for (int q = p + 1; q <= kLastPlace;) {
        nesting.leave(q);
        playout_element& e = context_.at(q);
        switch (e.kind) {
            case element_kind::empty:
                return false;
            case element_kind::genre_request:
                // True with the place still a genre request means that nothing was resolved;
                // moving on then keeps the loop from meeting the same request forever. Otherwise
                // the place is looked at again, holding a song or the element that moved up.
                if (genre_to_song(q) && context_.at(q).kind == element_kind::genre_request) ++q;
                break;
            case element_kind::minilist: {
                const std::string name = context_.expanded(read_field(e.file_name), q, context_.now());
                if (nesting.contains(name)) {
                    write_debug_log("Minilist " + name + " at position " + std::to_string(q) +
                                    " is part of itself: not expanded again");
                    context_.remove(q);
                    nesting.replaced(q, 0, name);
                } else {
                    const int n = context_.parts().files.load_minilist(name, q);
                    context_.remove(q);
                    nesting.replaced(q, n, name);
                }
                break;
            }
            case element_kind::song: {
                // Songs that start later than the intro, and refrains made earlier, are no source
                // for a refrain.
                if (e.element_properties.start_mode > cue_point::intro ||
                    (e.song_flags & song_flag::refrain)) {
                    ++q;
                    break;
                }
                // Unless the setting admits any song, the first candidate without a refrain ends
                // the search; it is not passed over for a later one.
                if (!any_song && !song_has_refrain(rotation_tables, e.song_index)) return false;
                if (e.item_flags & item_flag::used_for_refrain) {
                    ++q;
                    break;
                }
                // The mark makes the next refrain event pass this song. With two refrain events
                // ahead of two suitable songs, the first takes the first song and the second takes
                // the other.
                e.item_flags |= item_flag::used_for_refrain;
                e.song_flags &= ~song_flag::option_8;
                // Copied because place p is overwritten with the refrain further down.
                const playout_element refrain_event = context_.at(p);
                playout_element refrain = e;
                refrain.break_index = refrain_event.break_index;
                refrain.element_properties = refrain_event.element_properties;
                // Without the prepared mark, which prepare_event has just set on the event, the
                // refrain is later opened like any other song.
                refrain.item_flags = refrain_event.item_flags & ~item_flag::prepared;
                refrain.element_properties.start_mode = cue_point::ref_in;
                refrain.element_properties.stop_mode = cue_point::ref_out;
                refrain.element_properties.volume = refrain_event.element_properties.volume;
                // The refrain is a copy of the song's element and must not share its open handles.
                reset_object_handles(refrain);
                refrain.song_flags = (refrain.song_flags & ~song_flag::option_8) | song_flag::refrain;
                std::string artist, title = read_field(e.title);
                if (const song_record* song = archive.song_at(e.song_index)) {
                    artist = read_field(song->artist);
                    title = read_field(song->title);
                }
                write_debug_log(context_.text(234) + " " + artist + " - " + title +
                                " - Position=" + std::to_string(q));
                context_.at(p) = refrain;
                return true;
            }
            case element_kind::event:
                if (event_code_of(e, texts) == event_code::commercial_break) {
                    const playout_element copy = e;
                    context_.remove(q);
                    // The place is kept, so the break's own elements are searched next.
                    breaks_.elabora_evento_sequenza(copy, q);
                } else {
                    ++q;
                }
                break;
            case element_kind::random_file: {
                // A studio folder's file is the studio's pick: it is drawn when it is prepared.
                if (e.sub_type == random_sub_type::studio_category) {
                    ++q;
                    break;
                }
                context_.recompute_times();
                RandomDraw* draw = context_.parts().draw;
                if (!draw) context_.log_once("Podcast: without the random-file draw a random-file request is left out");
                // This draw works on the element in place and gives its result at once, unlike
                // draw_random_file. After success the place is looked at again with what was
                // drawn; after 0 the request is removed.
                if (!draw || draw->genera_casuale(context_.at(q), 0) == 0) context_.remove(q);
                break;
            }
            default:
                ++q;
                break;
        }
    }
    return false;
}

// ---- insert_announcement_event -------------------------------------------------------------------------

void PodcastRenderList::insert_announcement_event(int a, bool automatic) {
    guarded("insert_announcement_event", [&] {
        playout_element e = context_.at(a);
        // The copy must not keep the handles that belong to the element it was made from.
        reset_object_handles(e);
        const std::string name = context_.text(automatic ? 808 : 412);
        e.kind = element_kind::event;
        write_field(e.second_text, "");
        e.element_properties.start_mode = cue_point::start;
        e.element_properties.stop_mode = cue_point::end;
        e.item_flags &= ~item_flag::prepared;
        e.sub_type = automatic ? event_code::announcement : event_code::song_announcement;
        write_field(e.file_name, name);
        e.element_properties.play_mode = automatic ? 3 : 5;
        e.element_properties.flags = automatic ? 0u : property_flag::linked_to_next;
        e.element_properties.volume = 1.0f;
        e.duration = 0.0f;
        e.cue_points = context_.tables().lists.element_template[0].cue_points;
        write_debug_log("Add " + name);
        context_.insert(a, e);
    });
}

// ---- createmultioutro ----------------------------------------------------------------------------------

void PodcastRenderList::createmultioutro(float maximum) {
    try {
        const playout_element& first = context_.at(1);
        const std::uint8_t mode = first.element_properties.play_mode;
        if (first.kind != element_kind::media_file || (mode != 3 && mode != 4 && mode != 8)) return;
        const auto length = [](const playout_element& e) { return e.cue_points.end - e.cue_points.start; };
        const auto same_run = [&](const playout_element& e) {
            return e.kind == first.kind && e.element_properties.play_mode == mode;
        };
        // In mode 4 lengths are not counted, so the total stays 0 and the maximum does not cut the
        // run short.
        float total = mode != 4 ? length(first) : 0.0f;
        if (total >= maximum) return;
        if (!voices_) {
            write_debug_log("createmultioutro: the multi-voice file cannot be made");
            return;
        }
        MultiVoiceFile& s = *voices_;
        for (int i = 2; i <= kLastPlace; ++i) {
            playout_element& e = context_.at(i);
            // At i = 2 this means that the run has one file only, so there is nothing to join.
            if (!same_run(e)) return;
            if (mode != 4) total += length(e);
            const bool ends = i == kLastPlace || !same_run(context_.at(i + 1)) || total > maximum;
            // The first file is added only once a second is known to follow.
            if (i == 2 && !s.multi_voice_file(context_.at(1), false)) {
                write_debug_log("createmultioutro: the multi-voice file cannot be made");
                return;
            }
            if (!ends) {
                if (!s.multi_voice_file(e, false)) {
                    write_debug_log("createmultioutro: the multi-voice file cannot be made");
                    return;
                }
                continue;
            }
            // The call with true closes the file on the run's last element, which is the one that
            // stays. Elements are removed only after this has succeeded, so a failure until then
            // leaves them all in the list.
            if (!s.multi_voice_file(e, true)) {
                write_debug_log("createmultioutro: the multi-voice file cannot be made");
                return;
            }
            int joined = i;
            // Goes backwards from the element ahead of the joined one. Each removal moves the
            // joined element up by one, which joined follows: for i = 3 it goes from 3 to 2 to 1,
            // ending as the next element. The properties have to be passed on before the removal.
            for (int j = i - 1; j >= 1; --j) {
                eredita_proprieta(context_.at(j).element_properties, context_.at(joined).element_properties);
                context_.remove(j);
                --joined;
            }
            return;
        }
    } catch (...) {
        write_debug_log("Error on createmultioutro " + error_text());
    }
}

}  // namespace vorna
