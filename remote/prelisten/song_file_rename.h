// Renaming and replacing the media file of the pre-listened song, and the addresses of the video-site
// controls: the new names, the file operations (which never overwrite another file) and the command
// that tells the studio.
//
// Plain functions on local paths; the pre-listen window calls them on the user-interface thread.
#pragma once

#include <string>

#include "remote/records/song_record.h"

namespace vorna {

// cambianome 1: the song's artist and title in 7-bit ASCII joined by " - ", cleaned for file names,
// with the old file's extension; "" when that is 3 characters or less or its base name is the old one.
std::string artist_title_file_name(const song_record& song, const std::string& old_file_name);

// What a file operation came to: ok, or the reason it was refused or failed.
struct FileStep {
    bool ok = false;
    std::string error;
};

// Renames folder + old name to folder + new name. Refused when the new name is not a plain file name,
// or when another file already has it (a name differing only in letter case renames in place).
FileStep rename_song_file(const std::string& local_folder, const std::string& old_name,
                          const std::string& new_name);
// The second click of cambianome 2: a replacement chosen outside the songs folder is copied in under
// its own name (through a temporary name, so a failed copy leaves nothing); one there is taken as it
// is. Refused when the songs folder already holds another file of that name.
FileStep place_replacement(const std::string& chosen_local_path, const std::string& songs_folder);

// CMD_MEDIA_REPLACED: 0xF8, 0xE5, the old name, ";", the new name, ";", the transfer kind (3 a song;
// the terminating zero is the link's). ";" inside a name would split the command: it is taken out.
std::string media_replaced_payload(const std::string& old_name, const std::string& new_name, int kind = 3);

// cmdricercasuyoutube: the site's search page + "results?search_query=", the artist and the title with
// blanks as "+" and URL-encoded, joined by "+", then "+official+original".
std::string video_search_address(const std::string& site, const std::string& artist,
                                 const std::string& title);
// cmdimmagine 2: the picture search page + "search?q=" + artist + "+" + title + the picture options.
std::string picture_search_address(const std::string& site, const std::string& artist,
                                   const std::string& title);

}  // namespace vorna
