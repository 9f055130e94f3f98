// Port: the lists the song import works on and shows its new songs in (provided by the song archive
// window).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <vector>

namespace vorna {

// The list the operator works in and the keys (song or category indices) of its selected rows.
struct ImportSelection {
    int list = 0;
    std::vector<std::int32_t> keys;
};

class SongImportLists {
public:
    // The list of the mode (21 when visible, else 20; for apply-properties the random-file list 22
    // on the random-file pages) with its selection.
    virtual ImportSelection import_selection(int mode) = 0;
    // A list view switched off while its selection is used, and on again.
    virtual void enable_list(int list, bool enabled) = 0;
    // The end of a run: list 21 emptied and every new song added to lists 20 and 21, selected.
    virtual void show_new_songs(const std::vector<std::int32_t>& songs) = 0;
    // The video-site mode before it imports: the filters reset and list 21 emptied.
    virtual void reset_search() = 0;

protected:
    ~SongImportLists() = default;
};

}  // namespace vorna
