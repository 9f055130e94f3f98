// Port: the hits of the spot program's remote search window as the schedule takes them: their list
// (its drags drop onto the break contents) and the insert of the selected hits at the current place
// (provided by the spot program's shell, which builds the window).
//
// Threading contract: user-interface thread only.
#pragma once

namespace vorna {

class ListView;

class RemoteSearchHits {
public:
    virtual ~RemoteSearchHits() = default;
    // The window's hit list; nullptr before the window was first shown.
    virtual ListView* remote_search_hit_list() const = 0;
    // remote_search (370, 0): the selected hits inserted at the current customer or break slot.
    virtual void insert_remote_search_hits() = 0;
};

}  // namespace vorna
