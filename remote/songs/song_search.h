// The search of the song archive window: the criteria read from the filter frame's controls, the
// search over the song table, and the text that describes a search in the log and the progress window.
//
// The texts of a search are compared as the archive window's search always has: the operator's text
// and the song's texts both pass through ascii_safe_name (letters, digits, "=" and "@"; at most 60
// characters), so regular-expression characters, quotes, blanks and characters the code page lacks
// never reach the comparison; letter case is ignored on both sides. The folded texts of each song are
// kept in a SongSearchIndex and looked at again only after the song table changed, so a keystroke's
// search over a large archive costs one pass of short substring tests over the index.
//
// Threading: user-interface thread (the index belongs to the window that searches).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/records/song_record.h"
#include "remote/songs/song_tables.h"

namespace vorna {

class LanguageTexts;
struct LanguageList;

// What the filter frame's controls hold when a search starts.
struct SongFilterValues {
    std::array<std::string, 3> texts;   // tbricercacanzone 0 artist, 1 title, 2 free text
    std::string language_text;          // cbricercalingua's text
    std::int32_t language_item = 0;     // the chosen entry's language number (item data)
    std::array<std::string, 3> genres;  // cbricercagenere 0..2
    std::array<std::string, 2> years;   // cbricercaanno 0, 1 ("---" or a year)
    std::array<std::string, 2> rates;   // cbricercagradimento 0, 1 ("---" or 1..10)
    int hour_band = 0;                  // cbricercafasce's list index (0 "---", 1..24 "+ h", 25..48 "- h")
    std::string hour_band_text;         // its text
    int weekday = 0;                    // cbricercasettimana's item data (0, 1..7 "+", 8..14 "-")
    std::string weekday_text;           // its text
    bool hit_only = false;              // solohitlist
    bool video_only = false;            // solovideo
    bool available_only = false;        // chkescludicanzonirecenti
};

struct SongSearchCriteria {
    // The folded texts (ascii_safe_name, lower case); empty: not set.
    std::string artist, title, free_text;
    std::int32_t language = 0;          // above 0: set
    std::array<std::string, 3> genres;  // lower case; empty: not set
    bool years_set = false;
    std::int32_t year_from = 0, year_to = 0;
    bool rates_set = false;
    std::int32_t rate_from = 0, rate_to = 0;
    int hour_band = 0;  // 1..24: the hour must be allowed; 25..48: it must not
    int weekday = 0;    // 1..7: the weekday (Sunday first) must be allowed; 8..14: it must not
    bool hit_only = false, video_only = false, available_only = false;

    bool any() const;
};

// The criteria of the controls: a text becomes ascii_safe_name of its trimmed text; the language
// counts when its text is not entry 0 of the language names; a genre when it is not UI text 128 (all
// genres); year and rate ranges from the numbers of their texts ("---" is 0), a "to" below the "from"
// swapped when it is not 0 and else made equal to it.
SongSearchCriteria song_search_criteria(const SongFilterValues& values, const std::string& all_genres_text,
                                        const std::string& all_languages_text);

// The text that describes a search: the genre request's description (describe_request, or a plain
// one when it is empty), " - " hour band and weekday, and on a second line the three texts.
std::string song_search_description(const SongFilterValues& values, const SongSearchCriteria& criteria,
                                    const LanguageTexts& texts, const LanguageList& languages,
                                    const std::function<std::string()>& describe_request = {});

// The folded comparison texts of every song, and which songs are search candidates. A text is made
// when a search first needs it and kept in one block per kind of text, so that a keystroke's pass
// reads the blocks and not the song table. refresh brings the index up to the table: nothing to do
// while the table's change count stands; after a change every made text is checked by a hash of its
// source bytes and made again when they changed, and the candidates are taken again.
class SongSearchIndex {
public:
    // The caller holds the table (its mutex, or the user-interface thread).
    void refresh(const SongTables& archive);
    // Whether song 1..N is a candidate (as of the last refresh).
    bool candidate(std::int32_t index) const { return candidates_[static_cast<std::size_t>(index)] != 0; }
    // The song's artist with its alias list, its title with its alias list, and the free-text fields,
    // folded; index 1..N as of the last refresh. The view holds until the next call.
    std::string_view artist_text(std::int32_t index, const song_record& s);
    std::string_view title_text(std::int32_t index, const song_record& s);
    std::string_view free_text(std::int32_t index, const song_record& s);
    void clear();

private:
    // One kind of text of every song: each made text at its place in `block`.
    struct Texts {
        std::string block;
        std::vector<std::uint32_t> start, length;  // per song; length kNotMade: not made
        std::vector<std::uint64_t> hash;           // of the source bytes the text was made from
        std::size_t unused = 0;                    // bytes of block no song uses any more
    };
    static constexpr std::uint32_t kNotMade = 0xFFFFFFFFu;
    // How one kind of text is made from a song, and the hash of the bytes it is made from.
    struct Source {
        std::uint64_t (*hash)(const song_record&);
        std::string (*make)(const song_record&);
    };
    static std::string_view text_of(Texts& t, std::size_t i, const song_record& s, Source source);
    static void resize(Texts& t, std::size_t n);
    static void compact(Texts& t);

    std::vector<std::uint8_t> candidates_;
    Texts artist_, title_, free_;
    bool made_ = false;
    std::uint64_t changes_ = 0;             // the table's change count at the last refresh
    std::int32_t song_count_ = 0;           // and its song count
    const song_record* records_ = nullptr;  // and its records
};

// Whether the song passes the criteria (the song must be a candidate: in use, not temporary, with an
// artist or a title). The tests run in the window's order and stop at the first that fails; the
// availability test, the only one that asks the rotation, runs last.
struct SongSearchContext {
    std::int32_t today = 0;
    std::function<bool(std::int32_t index)> available_now;  // song_available_now
    // Asked every 1024 songs: true stops the pass (the songs found so far are returned).
    std::function<bool()> cancelled;
};
bool song_is_search_candidate(const song_record& s);
// The tests after the candidate test, on a refreshed index.
bool song_matches(std::int32_t index, const song_record& s, const SongSearchCriteria& criteria,
                  SongSearchIndex& index_texts, const SongSearchContext& context);

// The indices 1..N of the songs that pass, in table order; the index is refreshed first.
std::vector<std::int32_t> search_song_table(const SongTables& archive, const SongSearchCriteria& criteria,
                                            SongSearchIndex& index_texts, const SongSearchContext& context);

// A hash of bytes, eight at a time, continued from seed: the index and the song lists see by it that
// a song changed.
std::uint64_t hash_bytes(const void* data, std::size_t size, std::uint64_t seed);

// The folded form of one text: ascii_safe_name (mode 0) in lower case.
std::string fold_search_text(std::string_view text);

}  // namespace vorna
