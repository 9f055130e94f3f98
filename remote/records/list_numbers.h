// The numbers of the programs' list views: the index of a view in the control array playlistview,
// the list number of WM_APP_LIST_COMMAND and of the sort memories.
#pragma once

namespace vorna::list_number {

inline constexpr int player = 0;
inline constexpr int edit = 1;
inline constexpr int live = 2;
inline constexpr int remote_search = 6;
inline constexpr int remote_folders = 12;
inline constexpr int songs = 20;
inline constexpr int song_search = 21;
inline constexpr int random_files = 22;
inline constexpr int urls = 23;
inline constexpr int midstream = 24;
inline constexpr int address_book = 25;
inline constexpr int lookup = 26;

}  // namespace vorna::list_number
