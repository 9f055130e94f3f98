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
#include <vector>

#include "remote/playlists/break_tables.h"
#include "remote/studiolink/remote_search.h"
#include "spot/customers/spot_data_files.h"
#include "spot/customers/spot_data_tables.h"
#include "spot/schedule/break_schedule.h"
#include "spot/settings/hit_placement_windows.h"

namespace vorna {

class ElementMedia;

class SpotRemoteSearch final : public HitSources, public HitDestination {
public:
    // Takes over the search's hits while it lives. windows may be null (no question window: a
    // question stops the insert; nothing is refreshed); media may be null (no audio engine: every hit
    // asks the studio). The refusal of a placement is shown by the link host.
    SpotRemoteSearch(RemoteSearch& search, BreakSchedule& schedule, SpotDataFiles& data, SpotDataTables& spot,
                     BreakTables& breaks, const LanguageTexts& texts, HitPlacementWindows* windows,
                     ElementMedia* media);
    ~SpotRemoteSearch();
    SpotRemoteSearch(const SpotRemoteSearch&) = delete;
    SpotRemoteSearch& operator=(const SpotRemoteSearch&) = delete;

    RemoteSearch& search() { return search_; }

    // HitSources: the spot program keeps no song archive; a file here is opened for its length and
    // cue points, and its stream freed again (the stored element keeps none).
    void fill_from_song(playout_element&) override {}
    bool open_local_media(playout_element& element) override;
    // HitDestination: the placement into the current customer or break.
    void place_hit(const playout_element& element, const std::string& name,
                   std::function<void(HitPlacement)> then) override;
    void insert_done(int placed) override;

    // The element of a hit stored into the customer c's slot (customer-only fields) or break b's.
    void fill_for_customer(playout_element& e, std::int32_t c) const;
    void fill_for_break(playout_element& e, std::int32_t b);

private:
    enum class Target { customer, sequence, none };
    Target target() const;
    void ask_questions(std::shared_ptr<playout_element> e, std::vector<std::string> questions,
                       std::size_t next, std::function<void(HitPlacement)> then);
    HitPlacement store(playout_element& e);

    RemoteSearch& search_;
    BreakSchedule& schedule_;
    SpotDataFiles& data_;
    SpotDataTables& spot_;
    BreakTables& breaks_;
    const LanguageTexts& texts_;
    HitPlacementWindows* windows_;
    ElementMedia* media_;
    bool stepped_ = false;  // the last store moved current_slot on
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vorna
