// The random-song window frmcanzonecasuale as values: the entries and choices of its combos, its check
// boxes, text boxes and pages, and what the window does with them: the entries it offers, the controls
// set from a request being replaced, the rules between the genre combos, the reset and the request
// built from the controls (element template 2, which the rotation counts and the OK inserts).
//
// The window (random_song_window.cpp) reads its controls into a RandomSongForm, runs these and shows
// the form again; every rule can so be tested without a widget.
//
// Threading: plain functions of their arguments; the program calls them on the user-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/records/element_record.h"
#include "remote/settings/language.h"

namespace vorna {

// One entry of a combo: its caption and its item data.
struct ComboEntry {
    std::string caption;
    int item = 0;
    bool operator==(const ComboEntry&) const = default;
};

// Combos cbrichiestagenere 0..16 (14 is not used), check boxes chkrichiestagenere 1..7, text boxes
// tbrichiestagenere 20..23.
namespace song_combo {
inline constexpr int language = 0;           // wanted language
inline constexpr int excluded_language = 1;  // only while no language is wanted
inline constexpr int wanted_genre = 2;       // 2, 3, 4
inline constexpr int excluded_genre = 5;     // 5, 6, 7
inline constexpr int first_year = 8, last_year = 9;
inline constexpr int low_rate = 10, high_rate = 11;
inline constexpr int low_bpm = 12, high_bpm = 13;
inline constexpr int rotation_mode = 15;
inline constexpr int genre_combination = 16;  // 0 any of the wanted genres, 1 all of them
inline constexpr int count = 17;
}  // namespace song_combo
inline constexpr int kSongRequestChecks = 8;  // 1..7
inline constexpr int kFirstSongRequestBox = 20, kSongRequestBoxes = 4;

struct RandomSongForm {
    std::array<std::vector<ComboEntry>, song_combo::count> lists;
    std::array<int, song_combo::count> chosen;  // the entry each combo shows, -1 none
    bool excluded_language_enabled = true;      // combo 1
    std::array<bool, kSongRequestChecks> checks{};
    std::array<std::string, kSongRequestBoxes> boxes;  // 20..23 at 0..3
    int page = 1;                                      // 1 the request, 2 a song from a folder
    std::string folder;                                // tbcanzonedacartella
    int pick_mode = 0;                                 // cbcanzonerecente

    RandomSongForm() { chosen.fill(-1); }

    // The caption the combo shows ("" when none) and the item data of its entry (0 when none).
    std::string text(int combo) const;
    int item(int combo) const;
    void choose(int combo, int entry);  // -1 shows nothing
    // The first entry with that caption. A genre combo (2..7) that does not offer the text gets it as
    // an entry of its own (so a request's genre the archive no longer has is kept); the other combos
    // then show nothing, as they do for an empty text.
    void choose_text(int combo, std::string_view caption);
    bool shows(int combo, std::string_view caption) const { return text(combo) == caption; }
};

// The entries of the combos that do not depend on the archive (0, 1, 8..13, 15, 16); the genre combos
// 2..7 are filled by set_song_genres (the pick modes of cbcanzonerecente are the random-file
// chooser's, chooser_pick_modes). this_year: the clock's.
void fill_random_song_lists(RandomSongForm& form, const LanguageTexts& texts, const LanguageList& languages,
                            int this_year);
// The song genres again (opening the window): combo 2 with text 128 first, 3..7 with an empty entry
// first; each combo keeps its chosen position (combo 2 without one shows text 128).
void set_song_genres(RandomSongForm& form, const std::vector<std::string>& genres,
                     const LanguageTexts& texts);

// Opening the window on a random-song request (kind 1) of the insert menu's working element: the
// controls from the request. Other elements leave the form as it was.
void preset_from_request(RandomSongForm& form, const playout_element& request, const LanguageTexts& texts,
                         const LanguageList& languages);

// cbrichiestagenere_Click's rules for the combo the operator chose in.
void apply_genre_rules(RandomSongForm& form, int combo, const LanguageTexts& texts);
// Check box 3 may be ticked only while box 2 is.
inline bool song_check_enabled(const RandomSongForm& form, int box) { return box != 3 || form.checks[2]; }

// How a program's window treats its request: what a reversed range (years, rates, BPM) becomes, which
// option boxes the reset clears (1..last_reset_check), and which folder the studio-folders window lists.
struct RandomSongRules {
    // false: the upper combo goes back to its first entry; true: the two combos swap their choices,
    // so 2020 / 1990 becomes 1990 / 2020. A side left at its first entry ("all", "-") is an open end
    // and never counts as reversed.
    bool swap_reversed_ranges = false;
    int last_reset_check = kSongRequestChecks - 1;
    // true: the folder typed in the folder box; false: the one last accepted for the window.
    bool list_typed_folder = false;
};

// Button 160: no language, all genres, every other combo of the request page at its first entry, no
// option (boxes 1..last_check), the text boxes empty.
void reset_random_song_form(RandomSongForm& form, int last_check = kSongRequestChecks - 1);

// build_random_song_request: the request from the controls, starting from base (the working element
// when the insert replaces one, else the empty element). A range whose upper value is below its lower
// one is mended as rules says; combo 1 is enabled exactly when no language is wanted.
// default_duration: the studio's length of a random song.
playout_element build_random_song_request(RandomSongForm& form, const playout_element& base,
                                          const LanguageTexts& texts, float default_duration,
                                          const RandomSongRules& rules = {});

}  // namespace vorna
