// Element-list rows kept in memory.
#include "remote/playlists/playlist_rows.h"

namespace vorna {

// Keeps the rows in a vector and the selection apart from them, as an ordered set of row indexes,
// so removing a row has to correct both. Setters here ignore a row number outside the list, while
// the readers answer it with empty text or 0.
const std::string& MemoryPlaylistRows::row_text(int r) const {
    static const std::string empty;
    return has(r) ? rows_[static_cast<std::size_t>(r)].text : empty;
}

std::string MemoryPlaylistRows::tag(int r) const {
    return has(r) ? rows_[static_cast<std::size_t>(r)].tag : "";
}

int MemoryPlaylistRows::icon(int r) const { return has(r) ? rows_[static_cast<std::size_t>(r)].icon : 0; }

void MemoryPlaylistRows::add_row(int icon) { rows_.push_back(Row{{}, {}, icon, {}}); }

void MemoryPlaylistRows::set_icon(int r, int icon) {
    if (has(r)) rows_[static_cast<std::size_t>(r)].icon = icon;
}

void MemoryPlaylistRows::set_tag(int r, std::string tag) {
    if (has(r)) rows_[static_cast<std::size_t>(r)].tag = std::move(tag);
}

void MemoryPlaylistRows::set_row(int r, const std::string& joined, std::span<const CellColour> cells) {
    if (!has(r)) return;
    Row& row = rows_[static_cast<std::size_t>(r)];
    row.text = joined;
    row.cells.assign(cells.begin(), cells.end());
    ++repaints_;
}

void MemoryPlaylistRows::remove_row(int r) {
    if (!has(r)) return;
    rows_.erase(rows_.begin() + r);
    // Selected indexes past the removed row slide down by one so that they still mean the same
    // rows. With 1, 3 and 4 selected, removing row 3 leaves 1 and 3: the old 3 is dropped and the
    // old 4 takes its number.
    std::set<int> moved;
    for (int s : selected_) {
        if (s < r) moved.insert(s);
        if (s > r) moved.insert(s - 1);
    }
    selected_ = std::move(moved);
}

std::vector<int> MemoryPlaylistRows::selected_rows() const { return {selected_.begin(), selected_.end()}; }

void MemoryPlaylistRows::set_selected(int r, bool on) {
    if (!has(r)) return;
    if (on) {
        selected_.insert(r);
    } else {
        selected_.erase(r);
    }
}

}  // namespace vorna
