/*
 * Feeds three selected-row lists to the studio link, at most one file per tick. start stores the
 * direction and ticks at once; a tick switches its timer off, walk takes rows off the selection
 * until a file is handed over, a question opens or the rows run out, and rearm sets the timer
 * again or ends the run by enabling the list. The selection itself is the work queue, so a row is
 * deselected before it is judged. answer_ and asking_ are shared by the three timers, and an
 * answer resumes the work from its callback, not from a tick.
 */
#include "spot/settings/spot_upload_timers.h"

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_engine.h"
#include "remote/settings/file_helpers.h"

namespace vorna {

namespace {
const char* timer_name(SpotTransferTimer t) {
    switch (t) {
        case SpotTransferTimer::trasferisciplaylist:
            return "trasferisciplaylist_Timer";
        case SpotTransferTimer::trasferiscicliente:
            return "trasferiscicliente_Timer";
        default:
            return "trasferiscinotizie_Timer";
    }
}
std::string news_folder() { return app_path("Download\\News\\"); }
// sound_header1 (12) locates only, on a copy.
bool located(ElementMedia& media, const playout_element& element) {
    playout_element e = element;
    return media.sound_header1(e, media_flag::expand | media_flag::keep_name, false) != 0;
}
}  // namespace

SpotUploadTimers::SpotUploadTimers(SpotState& state, SpotUploadHooks& hooks, StudioFileRequests& requests,
                                   StudioFileOffers& offers, ElementMedia* media)
    : s_(state), hooks_(hooks), requests_(requests), offers_(offers), media_(media) {}

bool SpotUploadTimers::transfer_running(SpotTransferTimer timer) const {
    return hooks_.timer_running(timer);
}

void SpotUploadTimers::start(SpotTransferTimer timer, const std::string& tag) {
    tags_[static_cast<std::size_t>(timer)] = tag;
    // One field serves all three timers, so a yes to all from an earlier run would otherwise still
    // count here.
    answer_ = 0;
    hooks_.enable_list(timer, false);
    tick(timer);
}

// Gives null when the slot or the key is out of range. The key is tested for below zero before the
// cast, since -1 would turn into a huge index. The pointer goes into the live tables, so callers
// fetch it anew and do not keep it across a question.
const playout_element* SpotUploadTimers::element_of(SpotTransferTimer timer,
                                                    const SpotTransferRow& row) const {
    if (row.slot < kFirstSpotSlot || row.slot > kLastSpotSlot || row.key < 0) return nullptr;
    const auto index = static_cast<std::size_t>(row.key);
    if (timer == SpotTransferTimer::trasferisciplaylist) {
        if (index >= s_.breaks.sequence_table.size()) return nullptr;
        return &s_.breaks.sequence_table[index].slots[row.slot];
    }
    if (index >= s_.breaks.customer_table.size()) return nullptr;
    return &s_.breaks.customer_table[index].slots[row.slot];
}

void SpotUploadTimers::tick(SpotTransferTimer timer) {
    guarded(timer_name(timer), [&] {
        // Off first, so that the timer does not fire again while its own question is open.
        hooks_.set_timer(timer, false);
        if (asking_) {  // another timer's question is open: this one waits for a later tick
            rearm(timer);
            return;
        }
        // With no free connection nothing is deselected, so the same rows are tried again at the
        // next tick.
        if (hooks_.transfer_slot_free()) {
            if (walk(timer)) return;
        }
        rearm(timer);
    });
}

// Works on a copy of the row list, so deselecting does not disturb the loop. A row that does not
// qualify is dropped within the same call: with a break row followed by a media row, one call
// drops the first and transfers the second.
bool SpotUploadTimers::walk(SpotTransferTimer timer) {
    const bool fetch = fetching(timer);
    const bool news = timer == SpotTransferTimer::trasferiscinotizie;
    for (const SpotTransferRow& row : hooks_.selected_rows(timer)) {
        hooks_.deselect(timer, row.row);
        std::string shown;
        bool present = false;
        if (news) {
            if (row.news_name.empty()) continue;
            shown = row.news_name;
            present = fetch && file_exists(local_path(news_folder() + row.news_name));
        } else {
            if (row.break_row || row.icon >= 100) continue;
            const playout_element* e = element_of(timer, row);
            if (!e || e->kind != element_kind::media_file) continue;
            const std::string name = cut_and_trim(read_field(e->file_name));
            if (name.empty()) continue;
            shown = read_field(e->second_text) + name;
            if (fetch)
                present = media_ ? located(*media_, *e) : file_exists(local_path(shown));
        }
        if (fetch && present && answer_ != kAnswerFetchAll) {
            asking_ = true;
            const std::string text = s_.config.texts.text(290) + "\r\n" + shown;
            // The answer may come after this object is gone; the weak pointer shows that before a
            // member is touched.
            std::weak_ptr<char> alive = alive_;
            hooks_.ask_with_buttons(text, [this, alive, timer, row](int answer) {
                if (alive.expired()) return;
                asking_ = false;
                guarded(timer_name(timer), [&] {
                    answer_ = answer;
                    if (answer == kAnswerStop) {
                        stop_run(timer);
                        return;
                    }
                    if (answer == kAnswerFetch || answer == kAnswerFetchAll) {
                        transfer(timer, row, true);
                    } else if (walk(timer)) {
                        // The next question's own callback carries on, so rearming here would run
                        // the timer under an open question.
                        return;  // no: this file only is left out; the next row may ask again
                    }
                    rearm(timer);
                });
            });
            return true;
        }
        transfer(timer, row, fetch);
        return false;
    }
    return false;
}

// Looks the element up again, because the tables may have changed while a question was open; a row
// that no longer resolves is skipped.
void SpotUploadTimers::transfer(SpotTransferTimer timer, const SpotTransferRow& row, bool fetch) {
    if (timer == SpotTransferTimer::trasferiscinotizie) {
        if (fetch) {
            requests_.request_file(row.news_name, kNewsTransferKind);
        } else {
            // An offer needs the local folder, while the request above sends the bare name.
            offers_.offer_file(news_folder() + row.news_name, kNewsTransferKind);
        }
        return;
    }
    const playout_element* e = element_of(timer, row);
    if (!e) return;
    const std::string name = cut_and_trim(read_field(e->file_name));
    // The spot mark of a break's item (element +362) chooses the spot transfer; the card's elements are
    // all spots.
    const bool spot = timer == SpotTransferTimer::trasferiscicliente || e->element_properties.timer_mode == 1;
    const int kind = spot ? kSpotTransferKind : kAudioTransferKind;
    if (fetch) {
        requests_.request_file(name, kind);
    } else {
        offers_.offer_file(name, kind);
    }
}

void SpotUploadTimers::rearm(SpotTransferTimer timer) {
    if (!hooks_.selected_rows(timer).empty()) {
        hooks_.set_timer(timer, true);
    } else {
        hooks_.enable_list(timer, true);
    }
}

// The timer is not touched here: tick had already switched it off before the question opened.
void SpotUploadTimers::stop_run(SpotTransferTimer timer) {
    for (const SpotTransferRow& row : hooks_.selected_rows(timer)) hooks_.deselect(timer, row.row);
    hooks_.enable_list(timer, true);
}

}  // namespace vorna
