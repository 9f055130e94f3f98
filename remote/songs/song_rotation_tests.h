// The tests the rotation makes of one candidate song at one place of a list (language, artist and title
// distance), the alias comparison shared with the statistics, the automatic artist alias, the genre
// test of genre requests, the archive window's "available now" test and its two counts.
//
// Lists: 0 the on-air list (also the podcast render list) and 1 the edited playlist, slots 0..513 of
// the element lists' slice; the podcast renderer's play history (entry 0 the newest) is passed in
// where it is read.
// Texts are compared ignoring letter case: the distance test folds artists, title stems and alias lists
// to lower case in the code page, as the statistics do.
//
// Threading: user-interface thread; they read the song table and the element lists and write only what
// is stated (the distance test sets unset dates of the candidate to 1990-01-01).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "remote/records/element_record.h"
#include "remote/records/song_record.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_tables.h"

namespace vorna {

// What the tests read: the song archive (the distance test writes the candidate's unset dates, the
// genre count the genre names), the element lists they look at and the studio's configuration block.
struct RotationTables {
    // The element lists the tests look at: lists 0 and 1, and the insert position.
    struct Lists {
        std::span<const playout_element, kListSlots> player_list;
        std::span<const playout_element, kListSlots> edit_list;
        std::int32_t insert_position = 0;
    };
    SongTables& archive;
    Lists lists;
    const SettingsState& config;

    // The slices of a program's state (any aggregate with these members).
    template <class State>
    static RotationTables of(State& state) {
        return {state.archive,
                {state.lists.player_list.all(), state.lists.edit_list.all(), state.lists.insert_position},
                state.config};
    }
};

// -1 pass / 0 fail: the nearest song before `place` in list 0 (then history entries 1, 2) or list 1
// must not have the given language; any other list passes.
std::int32_t check_lingua_canzone(const RotationTables& state, std::span<const playout_element> history,
                                  int list, std::int32_t language, std::int32_t place);

// The texts of the songs around a place of list 0 or 1 that the distance test compares with a
// candidate (folded to lower case): the songs of the list's places up to its first empty place, the
// place itself left out. A caller that tests many candidates at one place collects them once.
struct ListSongKeys {
    struct Entry {
        std::int32_t hours = 0;  // whole hours between the place's time and the song's
        std::string artist, stem, artist_aliases, title_aliases;
    };
    int list = -1;
    std::int32_t place = -1;
    double time = 0;  // the place's time the hours count from
    std::vector<Entry> entries;
    // The entries looked up as the distance test asks: the fewest hours of each artist, the title
    // stems, and the entries with an artist or a title alias list.
    std::unordered_map<std::string, std::int32_t> nearest_artist;
    std::unordered_set<std::string> stems;
    std::vector<std::uint32_t> with_artist_aliases, with_title_aliases;
};
void collect_list_song_keys(const RotationTables& state, int list, std::int32_t place, ListSongKeys& keys);

// The texts of a song the distance test compares, folded to lower case: the artist, the title stem
// and the two alias lists.
struct SongKeys {
    std::string artist, stem, artist_aliases, title_aliases;
};
SongKeys song_keys(const song_record& s);

// -1 pass / 0 fail: the artist and title distance rules for song s at place of list (0 or 1), at the
// relaxation level, with or without the refrain, and the default and hit-list distances in hours.
// keys, when given and collected for this list and place, stand for the list's songs; own_keys, when
// given, holds song_keys(s) or is made to hold them when they are needed.
std::int32_t check_distanza_canzone(const RotationTables& state, int list, song_record& s, std::int32_t place,
                                    std::int32_t relaxation, bool refrain,
                                    std::int32_t default_artist_distance, std::int32_t default_title_distance,
                                    std::int32_t hit_distance, const ListSongKeys* keys = nullptr,
                                    std::optional<SongKeys>* own_keys = nullptr);

// 0 when a matches b through an alias (a part of b's list equals a, a part of a's list equals b, or
// the two lists share a part; parts split at ";" and ",", trimmed), -1 otherwise. Exact comparison:
// callers fold the case.
std::int32_t checkalias(std::string_view a, std::string_view b, std::string_view aliases_of_b,
                        std::string_view aliases_of_a);

// Fills an empty artist alias list (+520) from the artist's and the title's featured names.
void canzonetrovaalias(song_record& s);

// -1 pass / 0 fail: wanted and unwanted genres against the candidate's list "|g1|g2|g3|".
std::int32_t controllageneri(std::string_view wanted1, std::string_view wanted2, std::string_view wanted3,
                             std::string_view unwanted1, std::string_view unwanted2,
                             std::string_view unwanted3, std::string_view candidate_list, bool all_wanted);
// The candidate list of a song: its three trimmed genres, each preceded by "|", and a final "|".
std::string song_genre_list(const song_record& s);

// Whole seconds of RefOut above whole seconds of RefIn (fractions cut off).
bool song_has_refrain(const RotationTables& state, std::int32_t index);

// -1 / 0: not suspended, valid today, passes the distance test at the edit list's insert position with
// the studio's distances, and allowed in `hour` (the hour the archive window's refresh last took).
std::int32_t song_available_now(const RotationTables& state, std::int32_t index, int hour);

// Distinct artists (trimmed, lower case) of the archive songs (list 20: songs 1..N of state 0) or of
// the songs behind the rows of another list (their song indices in `row_songs`).
std::int32_t CanzoneContaInterpreti(const RotationTables& state, int list,
                                    std::span<const std::int32_t> row_songs = {});

// Rebuilds the genre table (song_genre_names 0..512) from the archive's genres, sorted.
void CanzoneContaGeneri(SongTables& archive);

}  // namespace vorna
