// Cover pictures of songs, media files and speech items: finding an element's cover file in the cover
// folder by the fixed order of names and extensions, taking a cover out of a media file's tags, and
// the song cover taken from the tag that goes to the studio.
//
// Paths are in their stored form ("\Download\Pictures\Artist - Title.jpg", "C:\Music\a.mp3"), the cover
// folder ending with "\"; files are looked at through their local paths. A picture taken from a tag
// of 1024 bytes or less counts as no cover.
//
// Threading: user-interface thread (the services are the program's); the functions keep no state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"
#include "remote/records/song_record.h"
#include "remote/settings/picture_helpers.h"
#include "remote/songs/song_tables.h"

namespace vorna {

inline constexpr std::uintmax_t kSmallestCoverBytes = 1025;  // 1024 bytes or less: no picture

struct CoverServices {
    std::string cover_folder;       // C: the studio settings' cover folder, stored form, ending "\"
    bool covers_from_tags = false;  // a missing cover may be taken from the file's tag
    // Squares an extracted picture (a local path) to the cover size; empty: left as extracted.
    std::function<void(const std::string& local_picture)> fit_to_cover_size;
    // Whether a media-file element shows its file's own metadata (object_shows_file_metadata).
    std::function<bool(const playout_element& e)> shows_file_metadata;
    // RemoteOggetto (e, 20): asks the studio for the element's cover.
    std::function<void(const playout_element& e)> request_cover;
    // upload_list_add (stored path, kind) of the studio link.
    std::function<void(const std::string& stored_path, int kind)> upload_list_add;
};

// The services as the studio's settings block gives them: its cover folder ("\Download\Pictures\"
// when it names none), covers from tags, the cover size extracted pictures are squared to (with the
// tools' ffmpeg) and the elements that show their file's own metadata. The studio's cover request and
// the upload list are the caller's to add.
CoverServices studio_cover_services(const studio_settings_block& studio, PictureTools tools);

// The first cover of the song among the four name bases (artist - title; the same without bracket
// groups; album; artist; each base but the first without bracket groups, all cleaned for file names)
// with ".jpg", ".png", ".jpeg"; "" when none.
std::string song_cover_in_folder(const song_record& song, const std::string& cover_folder);

// dammi_copertina: the element's cover file, "" when none. local_only: only the cover folder (and the
// file's tag); otherwise short media files count too and, when nothing is found, the studio is asked
// once (not for an empty element). `songs` is the song archive (nullptr: a program without one, which
// skips the song names). Sets the element's cover flag to 0.
std::string dammi_copertina(playout_element& e, bool local_only, const SongTables* songs,
                            const CoverServices& services);

// estrai_copertina: picture 0 of the media file's tags into the picture path; true when a picture of
// more than 1024 bytes was written (and squared). A picture that is not an image, or that claims more
// bytes than the media file holds, is refused with a log line and nothing is written.
bool estrai_copertina(const std::string& media_path, const std::string& picture_path,
                      const CoverServices& services);

// dammi_copertinadatag: for a song element, the cover taken from the song file's tag as
// "<C><artist> - <title>.jpg", queued for the studio (kind 19); "" when there is none.
std::string dammi_copertinadatag(const playout_element& e, const SongTables& songs,
                                 const CoverServices& services);

}  // namespace vorna
