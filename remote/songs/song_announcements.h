// Port and model of a song's announcement files: recorded announcements of a song, kept in the
// studio's announcement folder (the studio configuration's text at +120) and named after the song.
// With A the song's artist and T its title (trimmed, cleaned for file names) and W language text
// 415 (the first kind) or 827 (the second), the names follow four patterns, in this order:
//   1 A + " - " + T + "_" + W415 + "*.*"    2 A + "_" + W415 + "*.*"
//   3 A + " - " + T + "_" + W827 + "*.*"    4 A + "_" + W827 + "*.*"
// (letter case ignored).
//
// Threading contract: user-interface thread (the port and SongAnnouncementFiles); the pattern and
// listing functions may run on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"
#include "remote/songs/song_media.h"
#include "remote/songs/song_tables.h"

namespace vorna {

// What list_song_announcements found for a song: the names (no folder) pattern by pattern, and
// whether the song's announcement flag (+860) was changed to match them.
struct SongAnnouncementList {
    std::vector<std::string> names;
    bool flag_changed = false;
};

class SongAnnouncements {
public:
    virtual ~SongAnnouncements() = default;
    // pick_song_announcement: the element becomes a media file (kind 4) in the announcement folder
    // holding a file chosen at random among those of pattern 1 (or 3 with second_word), else 2 (or
    // 4), for the song of its song_index. True when such a file exists and its media opens; false
    // (the element untouched) when the folder setting is empty.
    virtual bool pick_song_announcement(playout_element& element, bool second_word) = 0;
    // list_song_announcements for the pre-listen window's list lvannunciocanzone: the names of the
    // song's files of patterns 1 to 4; the song's flag becomes -1 when there are some and it was 0,
    // and 0 when there are none and it was set.
    virtual SongAnnouncementList list_song_announcements(std::int32_t song) = 0;
    // delete_song_announcements: deletes every file of the four patterns; how many went.
    virtual int delete_song_announcements(std::int32_t song) = 0;
};

// The four patterns of the song (empty when the song has no artist).
std::vector<std::string> song_announcement_patterns(const song_record& song, const LanguageTexts& texts);
// The names in the local folder matching the patterns, pattern by pattern, each pattern's names
// sorted ignoring case; patterns from..to (1-based) only.
std::vector<std::string> song_announcement_names(const song_record& song, const std::string& local_folder,
                                                 const LanguageTexts& texts, int from = 1, int to = 4);

class SongAnnouncementFiles final : public SongAnnouncements {
public:
    // media: whether a picked file's media opens (sound_header1).
    SongAnnouncementFiles(SongTables& archive, const studio_settings_block& studio,
                          const LanguageTexts& texts, SongMedia& media);

    bool pick_song_announcement(playout_element& element, bool second_word) override;
    SongAnnouncementList list_song_announcements(std::int32_t song) override;
    int delete_song_announcements(std::int32_t song) override;

private:
    std::string stored_folder() const;  // the setting, cut and trimmed
    std::string local_folder() const;   // "" when it does not exist

    SongTables& archive_;
    const studio_settings_block& studio_;
    const LanguageTexts& texts_;
    SongMedia& media_;
};

}  // namespace vorna
