/*
 * Builds file names for song announcements and works out how an announcement is timed against its
 * song. The free-name search asks the name builder for one candidate after another and tests each
 * against the local folder. The timing is plain arithmetic on cue points in seconds.
 */
#include "remote/prelisten/song_announcements.h"

#include <filesystem>
#include <system_error>

#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"

namespace vorna {

std::string song_announcement_name(const song_record& song, bool artist_only, const std::string& kind_word,
                                   int number, const std::string& extension) {
    std::string artist = read_field(song.artist);
    std::string title = read_field(song.title);
    clean_file_name(artist);
    clean_file_name(title);
    // Tested after the cleaning, so a text that cleaning leaves empty counts as missing.
    if (artist.empty() || (!artist_only && title.empty())) return {};
    std::string word = cut_and_trim(kind_word);
    clean_file_name(word);
    std::string name = artist_only ? artist : artist + " - " + title;
    name += "_" + word;
    if (number > 0) name += std::to_string(number);
    return name + extension;
}

std::string free_song_announcement_name(const song_record& song, bool artist_only,
                                        const std::string& kind_word, const std::string& extension,
                                        const std::string& local_folder) {
    // Number 0 gives the name without a number, so the last candidate ends in 999.
    for (int n = 0; n < 1000; ++n) {
        const std::string name = song_announcement_name(song, artist_only, kind_word, n, extension);
        if (name.empty()) return {};
        // A failed check sets ec and doesn't count as free.
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::path(local_folder) / name, ec) && !ec) return name;
    }
    return {};
}

AnnouncementPlan announcement_plan(bool fade_kind, float song_intro, float start, float end) {
    AnnouncementPlan p;
    p.fade_kind = fade_kind;
    if (fade_kind) return p;
    const double length = static_cast<double>(end) - static_cast<double>(start);
    // The announcement should end where the song's intro ends. Intro 12, Start 1, End 6: length 5,
    // lead 7, so the song starts at 7 s. With Intro 3 the lead is -2, and the song restarts from 0
    // when the announcement reaches 6 - 3 = 3 s.
    const double lead = static_cast<double>(song_intro) - length;
    if (lead >= 0) {
        p.song_moves = true;
        p.song_start = lead;
    } else {
        p.song_waits = true;
        p.restart_at = static_cast<double>(end) - static_cast<double>(song_intro);
    }
    return p;
}

}  // namespace vorna
