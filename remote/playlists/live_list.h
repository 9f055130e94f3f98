// Port: the live list and its groups, as other parts ask of them (provided by the playlists).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class LiveList {
public:
    virtual ~LiveList() = default;
    virtual std::string live_list_title() = 0;  // tplaylististantaneatitolo
    virtual void clear_live_list_title() = 0;
    // Win_1_Close: whether the changed live list is to be saved (asked of the operator).
    virtual void ask_save_live_list(const std::string& title) = 0;
    virtual void aggiorna_elenco_gruppi() = 0;  // the group list is read again
    // WM_APP_LIVE_LIST_DELETED: the answer of the delete question for a group file (a local path); the
    // first button (11) deletes it, and when that group is shown the live list is emptied.
    virtual void group_deleted(const std::string& path, int answer) = 0;
};

}  // namespace vorna
