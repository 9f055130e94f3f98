// The spot program's remote search: the placement of the chosen hits.
#include "spot/settings/spot_remote_search.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/element_media.h"
#include "remote/studiolink/link_host.h"

namespace vorna {

namespace {
constexpr int kQuestionTitle = 44;
constexpr std::uint32_t kAllHours = 0x7FFFFFFF;
constexpr std::uint32_t kSpotFlagWord = 0x2000;  // a new spot of the customer, chosen by insert mode 0
}  // namespace

SpotRemoteSearch::SpotRemoteSearch(RemoteSearch& search, BreakSchedule& schedule, SpotDataFiles& data,
                                   SpotDataTables& spot, BreakTables& breaks, const LanguageTexts& texts,
                                   HitPlacementWindows* windows, ElementMedia* media)
    : search_(search),
      schedule_(schedule),
      data_(data),
      spot_(spot),
      breaks_(breaks),
      texts_(texts),
      windows_(windows),
      media_(media) {
    // The search keeps pointers to this object and to the first element template, so it must
    // outlive this object, and the template must stay at its address while the ports are set.
    search_.set_hit_ports(this, this,
                          HitRules{.element_template = &spot_.element_template[0],
                                   .keep_minilists = true,
                                   .needs_chosen_rows = true});
}

// Detaches both ports, so the search does not call into a destroyed object.
SpotRemoteSearch::~SpotRemoteSearch() { search_.set_hit_ports(nullptr, nullptr); }

// Opens the media only to learn whether it can be used and releases it at once; the result is
// taken before the release. Without a media engine the answer is false.
bool SpotRemoteSearch::open_local_media(playout_element& e) {
    if (!media_) return false;
    const bool here = media_->sound_header1(e, media_flag::open, false) != 0;
    media_->liberarisorseoggetto(e);
    return here;
}

// A break index of -1 means the customer is the target, and customer 0 is not accepted, whereas
// break 0 is. The bounds tests here are what make the unchecked table indexing in the two fill
// functions valid.
SpotRemoteSearch::Target SpotRemoteSearch::target() const {
    const std::int32_t c = spot_.current_customer, b = spot_.current_break;
    if (b == -1 && c > 0 && static_cast<std::size_t>(c) < breaks_.customer_table.size())
        return Target::customer;
    if (b >= 0 && static_cast<std::size_t>(b) < breaks_.sequence_table.size()) return Target::sequence;
    return Target::none;
}

void SpotRemoteSearch::place_hit(const playout_element& element, const std::string&,
                                 std::function<void(HitPlacement)> then) {
    // The element is copied to shared storage because the questions may be answered after this
    // call has returned, when the caller's reference may no longer be valid.
    auto e = std::make_shared<playout_element>(element);
    const BreakSchedule::PlacementCheck check = schedule_.confirm_object_placement(
        spot_.current_customer, spot_.current_break, spot_.current_slot, *e);
    // A refusal shows its message and stops the whole insert, unlike the skipped result of store,
    // which gives up only this hit.
    if (check.refused) {
        search_.link().host().show_message(check.error_title, check.error_text, 0);
        then(HitPlacement::stop);
        return;
    }
    ask_questions(std::move(e), check.questions, 0, std::move(then));
}

// The placement's questions in turn; a No (or nobody to ask) stops the insert.
void SpotRemoteSearch::ask_questions(std::shared_ptr<playout_element> e, std::vector<std::string> questions,
                                     std::size_t next, std::function<void(HitPlacement)> then) {
    // Reached at once when there are no questions. With two, next runs 0, 1, 2, and the element is
    // stored at 2.
    if (next >= questions.size()) {
        then(store(*e));
        return;
    }
    if (!windows_) {
        write_debug_log("Remote search: no question window, the placement stops");
        then(HitPlacement::stop);
        return;
    }
    const std::string text = questions[next];
    windows_->ask_placement_question(texts_.text(kQuestionTitle), text,
                         [this, e, questions = std::move(questions), next, then = std::move(then),
                          alive = std::weak_ptr<void>(alive_)](bool yes) mutable {
                             // The answer came after this object was destroyed: no member may be
                             // touched, and the continuation is not called.
                             if (alive.expired()) return;
                             if (!yes) {
                                 then(HitPlacement::stop);
                                 return;
                             }
                             ask_questions(std::move(e), std::move(questions), next + 1, std::move(then));
                         });
}

HitPlacement SpotRemoteSearch::store(playout_element& e) {
    // The target is worked out again here because the selection may have changed while the
    // questions were open.
    const Target t = target();
    if (t == Target::none) return HitPlacement::skipped;
    if (schedule_.edit_current_object_list(0, 0) == 0) return HitPlacement::skipped;
    // The slot is read after the edit call, so a change made there is respected, and checked
    // before it is used for storing.
    const std::int32_t slot = spot_.current_slot;
    if (slot < kFirstSpotSlot || slot > kLastSpotSlot) return HitPlacement::skipped;
    // The genre of the customer whose name the file carries.
    std::string genre = read_field(e.label);
    // The label's current text is the starting value of the lookup. The result matters for a
    // break, where fill_for_break leaves the label alone; for a customer, fill_for_customer
    // replaces it with that customer's own genre.
    data_.customer_genre_by_name(genre, cut_and_trim(read_field(e.file_name)));
    write_field(e.label, genre);
    if (t == Target::customer) {
        fill_for_customer(e, spot_.current_customer);
        schedule_.put_customer_item(spot_.current_customer, slot, e);
    } else {
        fill_for_break(e, spot_.current_break);
        schedule_.put_break_item(spot_.current_break, slot, e);
    }
    // Records whether this store moved the slot on. From slot 38 it moves to 39 and stepped_ is
    // true; a store in 39 stays there with stepped_ false, so a further hit goes to 39 again. A
    // skipped hit returns earlier and leaves stepped_ describing the last real store.
    stepped_ = spot_.current_slot < kLastSpotSlot;
    if (stepped_) ++spot_.current_slot;
    return HitPlacement::placed;
}

void SpotRemoteSearch::fill_for_customer(playout_element& e, std::int32_t c) const {
    const customer_record& customer = breaks_.customer_table[static_cast<std::size_t>(c)];
    e.validity_rule.hour_mask = kAllHours;
    e.validity_rule.first_day = today_day_number();
    e.element_properties.volume = 1.0f;
    write_field(e.title, read_field(customer.name));
    write_field(e.label, cut_and_trim(read_field(customer.genre)));
    e.element_properties.timer_mode = 1;  // the spot mark
    // The whole flag word is replaced, so flags brought along from the hit are lost in this mode;
    // in other modes they stay.
    if (spot_.insert_mode == 0) e.element_properties.flags = kSpotFlagWord;
    // An id the element already carries is kept; a new one is drawn only for 0.
    if (e.object_id == 0) e.object_id = data_.new_object_id();
}

void SpotRemoteSearch::fill_for_break(playout_element& e, std::int32_t b) {
    const sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(b)];
    // The properties of the break's slot 0 replace the element's as a whole, so this copy must
    // come before the log texts are cleared and the volume is set, or it would undo both.
    e.element_properties = s.slots[0].element_properties;
    write_field(e.element_properties.log_title, "");
    write_field(e.element_properties.log_comment, "");
    // The calendar is taken from the break first; the hour mask and first day written next
    // override whatever it put in those two fields.
    schedule_.autoset_calendar_from_sequence(e, b);
    e.validity_rule.hour_mask = kAllHours;
    e.validity_rule.first_day = today_day_number();
    e.element_properties.volume = 1.0f;
}

void SpotRemoteSearch::insert_done(int placed) {
    // current_slot points at the last new element: one back when the last store moved it on (an
    // element stored into slot 39 leaves it there).
    if (placed > 0 && stepped_) --spot_.current_slot;
    // Cleared so that a later run does not step back on account of this one.
    stepped_ = false;
    const bool customer = target() == Target::customer;
    if (!windows_) return;
    if (customer) {
        windows_->refresh_customer_card();
    } else {
        windows_->refresh_sequence_contents();
    }
    // The focus moves only when a break is selected; with no target at all the contents are still
    // refreshed, but the focus stays.
    if (!customer && spot_.current_break >= 0) windows_->focus_main_window();
}

}  // namespace vorna
