// The spot program's remote search: the main program's search of the studio's files
// (remote/studiolink/remote_search.h) with the spot program's placement. The chosen hits become audio
// elements (minilists for ".mpl" names) of the customer or commercial break being edited, from
// current_slot on: each is first confirmed (confirm_object_placement; a refusal or a No stops the
// whole insert), then given room (edit_current_object_list; a full record skips the hit), then filled
// in for its target and stored. A hit whose file is not here asks the studio for its cue points and
// length; the answer is matched to the hit by file name, so that a late answer for an earlier hit is
// never taken for this one.
//
// Targets: the customer current_customer when current_break is -1 and current_customer is above 0,
// else the break current_break when that is 0 or more; with neither the hits are processed but
// nothing is stored.
//
// Threading contract: user-interface thread only (the tables belong to the program's state).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "remote/playlists/break_tables.h"
#include "remote/studiolink/remote_search.h"
#include "spot/customers/spot_data_files.h"
#include "spot/customers/spot_data_tables.h"
#include "spot/schedule/break_schedule.h"

namespace vorna {

struct SpotSearchServices {
    // A Yes/No question with its title that does not wait; then(true) for Yes.
    std::function<void(const std::string& title, const std::string& text, std::function<void(bool yes)> then)>
        ask_yes_no;
    std::function<void(std::string_view title, std::string_view text, int kind)> show_message;
    // sound_header1 (element, 1): true when the file is here (its length and cue points are filled in).
    std::function<bool(playout_element& element)> open_local_media;
    // After an insert: the customer card's lists (tabcartellacliente_Change, when the card exists) or
    // the break-contents list (refresh_sequence_content_list); the focus back to the main window.
    std::function<void()> refresh_customer_card;
    std::function<void()> refresh_sequence_contents;
    std::function<void()> focus_main_window;
    // The progress window while the studio is asked (mostra_progresso) and its hiding.
    std::function<void(const std::string& title, const std::string& text)> show_progress;
    std::function<void()> hide_progress;
    // The day number of today.
    std::function<std::int32_t()> today;
};

class SpotRemoteSearch {
public:
    // Takes over the search's placement (its services are set here).
    SpotRemoteSearch(RemoteSearch& search, BreakSchedule& schedule, SpotDataFiles& data, SpotDataTables& spot,
                     BreakTables& breaks, const LanguageTexts& texts, SpotSearchServices services = {});

    RemoteSearch& search() { return search_; }
    SpotSearchServices& services() { return services_; }

    // The element of a hit stored into the customer c's slot (customer-only fields) or break b's.
    void fill_for_customer(playout_element& e, std::int32_t c) const;
    void fill_for_break(playout_element& e, std::int32_t b);

private:
    enum class Target { customer, sequence, none };
    Target target() const;
    void place_hit(playout_element& e, std::function<void(HitPlacement)> then);
    void ask_questions(std::shared_ptr<playout_element> e, std::vector<std::string> questions,
                       std::size_t next, std::function<void(HitPlacement)> then);
    HitPlacement store(playout_element& e);
    void insert_done(int placed);

    RemoteSearch& search_;
    BreakSchedule& schedule_;
    SpotDataFiles& data_;
    SpotDataTables& spot_;
    BreakTables& breaks_;
    const LanguageTexts& texts_;
    SpotSearchServices services_;
    bool stepped_ = false;  // the last store moved current_slot on
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vorna
