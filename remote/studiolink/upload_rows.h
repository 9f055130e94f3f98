// Port: the ticked rows of the program's lists that the upload queue's list timers walk (provided by
// the main program's list views; the spot program has none: its queue runs the upload list only).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <vector>

namespace vorna {

class UploadRows {
public:
    virtual ~UploadRows() = default;
    // The keys of a list's ticked rows in order (20 or 21 songs, 22 random files, 1 the edited
    // playlist), its selected rows' when none is ticked; untick takes the tick off the row with that
    // key.
    virtual std::vector<std::int32_t> ticked_keys(int list) = 0;
    virtual void untick(int list, std::int32_t key) = 0;
    // List 21 (the song search) is shown instead of list 20.
    virtual bool song_search_list_visible() = 0;
};

}  // namespace vorna
