// Cover pictures of songs, media files and speech items: finding an element's cover file in the cover
// folder by the fixed order of names and extensions, taking a cover out of a media file's tags, and
// the song cover taken from the tag that goes to the studio.
//
// Paths are in their stored form ("\Download\Pictures\Artist - Title.jpg", "C:\Music\a.mp3"), the cover
// folder ending with "\"; files are looked at through their local paths. A picture taken from a tag
// of 1024 bytes or less counts as no cover.
//
// Threading: user-interface thread; the functions keep no state.
#pragma once

#include <cstdint>
#include <string>

#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"
#include "remote/records/song_record.h"
#include "remote/settings/picture_helpers.h"
#include "remote/songs/cover_fitting.h"
#include "remote/songs/cover_studio.h"
#include "remote/songs/song_covers.h"
#include "remote/songs/song_tables.h"

namespace vorna {

inline constexpr std::uintmax_t kSmallestCoverBytes = 1025;  // 1024 bytes or less: no picture

// The studio's cover settings as the functions below take them.
struct CoverSettings {
    std::string cover_folder;       // C: the studio settings' cover folder, stored form, ending "\"
    bool covers_from_tags = false;  // a missing cover may be taken from the file's tag
    // The studio's show-metadata setting: whether a media-file element shows its file's own metadata
    // (object_shows_file_metadata).
    std::uint8_t show_file_metadata = 1;
};

// What the functions ask of the program. Each may be null: a picture taken from a tag is then left as
// extracted; the studio is never asked and nothing is queued for it.
struct CoverPorts {
    CoverFitting* fitting = nullptr;
    CoverStudio* studio = nullptr;
};

// The settings as the studio's settings block gives them: its cover folder ("\Download\Pictures\"
// when it names none), covers from tags and the show-metadata setting.
CoverSettings studio_cover_settings(const studio_settings_block& studio);

// The first cover of the song among the four name bases (artist - title; the same without bracket
// groups; album; artist; each base but the first without bracket groups, all cleaned for file names)
// with ".jpg", ".png", ".jpeg"; "" when none.
std::string song_cover_in_folder(const song_record& song, const std::string& cover_folder);

// dammi_copertina: the element's cover file, "" when none. local_only: only the cover folder (and the
// file's tag); otherwise short media files count too and, when nothing is found, the studio is asked
// once (not for an empty element). `songs` is the song archive (nullptr: a program without one, which
// skips the song names). Sets the element's cover flag to 0.
std::string dammi_copertina(playout_element& e, bool local_only, const SongTables* songs,
                            const CoverSettings& settings, CoverPorts ports);

// estrai_copertina: picture 0 of the media file's tags into the picture path; true when a picture of
// more than 1024 bytes was written (and squared). A picture that is not an image, or that claims more
// bytes than the media file holds, is refused with a log line and nothing is written.
bool estrai_copertina(const std::string& media_path, const std::string& picture_path, CoverFitting* fitting);

// dammi_copertinadatag: for a song element, the cover taken from the song file's tag as
// "<C><artist> - <title>.jpg", queued for the studio (kind 19); "" when there is none.
std::string dammi_copertinadatag(const playout_element& e, const SongTables& songs,
                                 const CoverSettings& settings, CoverPorts ports);

// Squares pictures to the studio's cover size (its setting read at each call) with the picture tools.
class CoverSizeFitter final : public CoverFitting {
public:
    CoverSizeFitter(const studio_settings_block& studio, PictureTools tools)
        : studio_(studio), tools_(std::move(tools)) {}
    void fit_to_cover_size(const std::string& local_picture) override;

private:
    const studio_settings_block& studio_;
    PictureTools tools_;
};

// The cover pictures of a program on the studio's settings block, read at each call (a configuration
// package replaces it): the song archive (nullptr: a program without one, whose songs have no names
// to look under and no tag cover to send) and the studio link (nullptr: never asked).
class CoverPictures final : public SongCovers {
public:
    CoverPictures(const studio_settings_block& studio, PictureTools tools, const SongTables* songs,
                  CoverStudio* link)
        : studio_(studio), fitter_(studio, std::move(tools)), songs_(songs), link_(link) {}

    std::string dammi_copertina(playout_element& element, bool local_only) override;
    std::string dammi_copertinadatag(const playout_element& element) override;
    bool estrai_copertina(const std::string& media_path, const std::string& picture_path) override;

private:
    const studio_settings_block& studio_;
    CoverSizeFitter fitter_;
    const SongTables* songs_;
    CoverStudio* link_;
};

}  // namespace vorna
