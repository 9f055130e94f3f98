// Language, distance, alias and genre tests of the rotation; the archive window's counts.
#include "remote/songs/song_rotation_tests.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <unordered_set>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

namespace {

// Decides whether a song may stand at a place in the player or edit list, judging language,
// distance in time, shared names and genres. The tests answer -1 when the song passes and 0 when
// it is refused, while checkalias answers 0 for a match, which the distance test turns into a
// refusal. collect_list_song_keys prepares the lower-case keys of a list once, so that
// check_distanza_canzone can compare many songs with them. song_available_now chains suspension,
// validity, distance and hour for one song. The last two functions count artists and gather genre
// names from the same archive.
constexpr double kFirstDate = 32874.0;

// Songs are numbered from 1. The index is held against both the song count and the size of the
// table, so a count larger than the table cannot lead past its end.
const song_record* song_at(const RotationTables& state, std::int64_t index) {
    if (index < 1 || index > state.archive.song_count ||
        static_cast<std::size_t>(index) >= state.archive.songs.size())
        return nullptr;
    return &state.archive.songs[static_cast<std::size_t>(index)];
}

// Null for a list number other than 0 or 1; the language and distance tests then let the song
// pass.
const std::span<const playout_element, kListSlots>* list_of(const RotationTables& state, int list) {
    if (list == 0) return &state.lists.player_list;
    if (list == 1) return &state.lists.edit_list;
    return nullptr;
}

std::string lower(std::string_view text) { return ansi_lower_case(text); }

std::string error_text() {
    return error_report_text(error_info_of(std::current_exception()), std::string_view{});
}

// Stands for a time that does not exist: it is greater than any 32-bit distance, so the comparison
// below never refuses because of it.
constexpr std::int64_t kUnlimited = INT64_MAX;

bool later_than_now(double value, double now) { return date_diff_minutes(now, value) > 0; }

// The time the distances count from: the place's expected time, or now when it has none or lies
// before now.
double place_time(const std::span<const playout_element, kListSlots>& table, std::int32_t place, double now) {
    // The negated comparison also catches a date that is not a number. With now at 10:30, a place
    // expected at 10:00 counts from 10:30 and one expected at 11:00 from 11:00.
    const double t = table[static_cast<std::size_t>(place)].item_date;
    return !(t >= kFirstDate) || date_diff_minutes(now, t) < 0 ? now : t;
}

// Both ";" and "," divide, so "alfa;beta,gamma" gives three names.
std::vector<std::string> alias_parts(std::string_view list) {
    std::vector<std::string> parts = split_on_chars(list, ";,");
    for (std::string& p : parts) p = cut_and_trim(p);
    return parts;
}

// Appends the parts of a featured-names split to the alias, from part `first` on.
void append_alias_parts(std::string& alias, const std::string& text, const std::regex& separators,
                        std::size_t first) {
    // The -1 asks for the text between the separators. A text without a separator comes back as a
    // single part and adds nothing.
    std::vector<std::string> parts(std::sregex_token_iterator(text.begin(), text.end(), separators, -1),
                                   std::sregex_token_iterator());
    if (parts.size() < 2) return;
    for (std::size_t i = first; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        // Parts under three characters are dropped, counted before trimming.
        if (part.size() < 3) continue;
        // Keeps the alias within 60 characters with its ";" included: 50 characters take a part of
        // 9, but a part of 10 ends the loop, and shorter names after it are not tried either.
        if (alias.size() + part.size() >= 60) break;
        if (!alias.empty()) alias += ';';
        alias += cut_and_trim(part);
    }
}

// Replaces with spaces instead of deleting, because the separators need a space in front: "alfa
// (feat. beta)" becomes "alfa  feat  beta ", where " feat " is found.
std::string without_brackets_and_dots(std::string text) {
    for (char& c : text)
        if (c == '(' || c == ')' || c == '[' || c == ']' || c == '.') c = ' ';
    return text;
}

// Whether "|" genre "|" occurs in the list (no text is built: the rotation asks this of every song).
bool genre_in(std::string_view genre, std::string_view list) {
    // A hit inside a longer name is passed over and the search goes on. In "|hard rock|rock|" the
    // first "rock" has a space before it and fails, the second stands between bars and counts.
    // Upper and lower case differ, and callers leave out empty genres.
    for (std::size_t at = list.find(genre); at != std::string_view::npos; at = list.find(genre, at + 1)) {
        if (at > 0 && list[at - 1] == '|' && at + genre.size() < list.size() &&
            list[at + genre.size()] == '|')
            return true;
    }
    return false;
}

}  // namespace

// Everything is lower-cased here, so later comparisons can be plain equality. The title is reduced
// to its stem; the alias lists stay unsplit.
SongKeys song_keys(const song_record& s) {
    return {lower(song_text(s.artist)), lower(title_stem(song_text(s.title))),
            lower(song_text(s.artist_alias)), lower(song_text(s.title_alias))};
}

// Answers 0 when the nearest song before the place has the given language and -1 otherwise, also
// when there is no such song or an error occurs.
std::int32_t check_lingua_canzone(const RotationTables& state, std::span<const playout_element> history,
                                  int list, std::int32_t language, std::int32_t place) {
    try {
        const auto* table = list_of(state, list);
        if (!table) return -1;
        // A song that is not in the archive counts as language 0, so it matches a wanted language
        // of 0.
        auto language_of = [&](const playout_element& e) {
            const song_record* s = song_at(state, e.song_index);
            return s ? static_cast<std::int32_t>(s->language) : 0;
        };
        // A place past the end starts at the last slot; place 0 gives -1 and the loop does not
        // run.
        const std::int32_t from =
            std::min<std::int32_t>(place - 1, static_cast<std::int32_t>(kListSlots) - 1);
        for (std::int32_t i = from; i >= 0; --i) {
            const playout_element& e = (*table)[static_cast<std::size_t>(i)];
            // Only the nearest song decides. For place 5 with another kind of element in slot 4
            // and a song in slot 3, slot 3 gives the answer and slot 2 is never read.
            if (e.kind == element_kind::song) return language_of(e) == language ? 0 : -1;
        }
        // Only the player list goes on into what came before it. Entries 1 and 2 of the history
        // are looked at, in that order, and entry 0 is not.
        if (list == 0) {
            for (std::size_t h = 1; h <= 2 && h < history.size(); ++h) {
                if (history[h].kind == element_kind::song)
                    return language_of(history[h]) == language ? 0 : -1;
            }
        }
        return -1;
    } catch (...) {
        write_debug_log("Error in check_lingua_canzone: " + error_text() + " - List:" + std::to_string(list));
        return -1;
    }
}

// Builds what check_distanza_canzone needs to know of the other songs in a list, for one place.
// The list, place and time are stored along with it, and the test uses the keys only when all
// three agree with its own.
void collect_list_song_keys(const RotationTables& state, int list, std::int32_t place, ListSongKeys& keys) {
    keys.list = list;
    // The distance test turns 0 into 1 in the same way; otherwise keys made for place 0 would
    // never match.
    keys.place = place == 0 ? 1 : place;
    keys.entries.clear();
    keys.nearest_artist.clear();
    keys.stems.clear();
    keys.with_artist_aliases.clear();
    keys.with_title_aliases.clear();
    // Stores positions in entries, which stay valid if the vector or the whole key set is copied.
    const auto index = [&keys] {
        for (std::uint32_t n = 0; n < keys.entries.size(); ++n) {
            const ListSongKeys::Entry& k = keys.entries[n];
            if (!k.artist.empty()) {
                // The smallest distance per artist is enough, as the test only asks whether one
                // lies below the limit: the same artist at 5 and 2 hours keeps 2.
                const auto [at, added] = keys.nearest_artist.emplace(k.artist, k.hours);
                if (!added) at->second = std::min(at->second, k.hours);
            }
            if (!k.stem.empty()) keys.stems.insert(k.stem);
            if (!k.artist_aliases.empty()) keys.with_artist_aliases.push_back(n);
            if (!k.title_aliases.empty()) keys.with_title_aliases.push_back(n);
        }
    };
    const auto* table = list_of(state, list);
    // Leaves with all the containers empty, so nothing from an earlier list remains.
    if (!table || keys.place < 0 || keys.place > 512) return;
    keys.time = place_time(*table, keys.place, app_clock().now());
    for (std::int32_t i = 0; i <= 512; ++i) {
        // The place itself is left out, or a song already standing there would be refused because
        // of itself.
        if (i == keys.place) continue;
        const playout_element& e = (*table)[static_cast<std::size_t>(i)];
        // The first empty slot ends the list, except slot 0, which may be empty while songs follow
        // it.
        if (e.kind == element_kind::empty) {
            if (i == 0) continue;
            break;
        }
        if (e.kind != element_kind::song) continue;
        const song_record* other = song_at(state, e.song_index);
        if (!other) continue;
        SongKeys k = song_keys(*other);
        keys.entries.push_back({DateDiff(keys.time, e.item_date), std::move(k.artist), std::move(k.stem),
                                std::move(k.artist_aliases), std::move(k.title_aliases)});
    }
    index();
}

// Answers 0 when the song, its title or its artist comes too close to the place, and -1 when it
// may stand there. The dates stored in the song are tested first, then the other songs of the
// list. The record is not const because its early dates are raised on the way.
std::int32_t check_distanza_canzone(const RotationTables& state, int list, song_record& s, std::int32_t place,
                                    std::int32_t relaxation, bool refrain,
                                    std::int32_t default_artist_distance, std::int32_t default_title_distance,
                                    std::int32_t hit_distance, const ListSongKeys* keys,
                                    std::optional<SongKeys>* own_keys) {
    try {
        if (place == 0) place = 1;
        if (place > 512) return -1;
        const auto* table = list_of(state, list);
        if (!table || place < 0) return -1;

        const double now = app_clock().now();
        const double t = place_time(*table, place, now);

        std::int32_t a, d;
        // A hit uses one distance for both tests; its own distances, the defaults and the
        // relaxation play no part.
        if (song_is_hit(s, today_day_number())) {
            a = d = hit_distance;
        } else {
            d = s.title_distance;
            a = s.artist_distance;
            // From relaxation 2 on the song's own distances give way to the defaults. With 48 in
            // the song and a default of 24, relaxation 1 still asks for 48 hours and relaxation 2
            // for 24. Where the result is not above 0, the test of the stored dates is skipped.
            if (relaxation >= 2) a = d = 0;
            if (d == 0) d = default_title_distance;
            if (a == 0) a = default_artist_distance;
        }

        // (The record is packed: its dates are set by member, never through a pointer.)
        auto at_least_1990 = [](double v) { return v >= kFirstDate ? v : kFirstDate; };
        // A missing or very early date becomes the first date, which puts that play far in the
        // past. The change stays in the caller's record.
        s.last_play = at_least_1990(s.last_play);
        s.artist_last_play = at_least_1990(s.artist_last_play);
        s.title_last_play = at_least_1990(s.title_last_play);
        s.artist_last_refrain = at_least_1990(s.artist_last_refrain);
        s.title_last_refrain = at_least_1990(s.title_last_refrain);
        s.scheduled_time = at_least_1990(s.scheduled_time);
        s.artist_scheduled_time = at_least_1990(s.artist_scheduled_time);
        s.title_scheduled_time = at_least_1990(s.title_scheduled_time);

        auto hours = [](double x, double y) { return static_cast<std::int64_t>(DateDiff(x, y)); };
        // With a distance of 24, a last play 20 hours before the place refuses the song and one 24
        // hours before does not. A scheduled time counts only while it is still to come.
        if (d > 0) {
            std::int64_t ahead =
                later_than_now(s.scheduled_time, now) ? hours(t, s.scheduled_time) : kUnlimited;
            std::int64_t behind = hours(s.last_play, t);
            if (behind < d || ahead < d) return 0;
            // A refrain is held against the title's last refrain instead of its last play, and
            // only in the player list. The song's own last play and scheduling above count for
            // refrains too.
            if (refrain) {
                behind = list == 0 ? hours(s.title_last_refrain, t) : kUnlimited;
                if (behind < d) return 0;
            } else {
                ahead = later_than_now(s.title_scheduled_time, now) ? hours(t, s.title_scheduled_time)
                                                                    : kUnlimited;
                behind = hours(s.title_last_play, t);
                if (behind < d || ahead < d) return 0;
            }
        }
        // The same pattern for the artist, except that a refrain ignores the artist's scheduled
        // time.
        if (a > 0) {
            std::int64_t ahead, behind;
            if (refrain) {
                behind = list == 0 ? hours(s.artist_last_refrain, t) : kUnlimited;
                ahead = kUnlimited;
            } else {
                ahead = later_than_now(s.artist_scheduled_time, now) ? hours(t, s.artist_scheduled_time)
                                                                     : kUnlimited;
                behind = hours(s.artist_last_play, t);
            }
            if (behind < a || ahead < a) return 0;
        }

        ListSongKeys collected;
        // Keys made for another list, place or time would give wrong hours, so they are set aside
        // and collected again for this call.
        if (!keys || keys->list != list || keys->place != place || keys->time != t) {
            collect_list_song_keys(state, list, place, collected);
            keys = &collected;
        }
        // A list's song within the artist distance with the same artist, or anywhere in the list with
        // the same title stem, or either through an alias. (Without an alias list on either side
        // checkalias finds nothing: it is not asked.)
        if (keys->entries.empty()) return -1;
        // A caller that tests the same song several times can pass own_keys, and the lower-casing
        // is done once. The optional must belong to this song: a filled one is used unchecked.
        std::optional<SongKeys> made;
        if (!own_keys) own_keys = &made;
        if (!*own_keys) *own_keys = song_keys(s);
        const SongKeys& own = **own_keys;
        // Every entry when the song has an alias list, else those with one.
        const auto any_entry = [&keys](bool own_aliases, const std::vector<std::uint32_t>& with_aliases,
                                       const auto& test) {
            // An alias match needs a list on at least one side. If the song has none, only the
            // entries that do are visited.
            if (own_aliases)
                return std::any_of(keys->entries.begin(), keys->entries.end(), test);
            return std::any_of(with_aliases.begin(), with_aliases.end(),
                               [&](std::uint32_t n) { return test(keys->entries[n]); });
        };
        // The exact name is looked up first, which is quick; the alias comparison runs only when
        // that finds nothing near enough.
        if (a > 0) {
            if (const auto at = keys->nearest_artist.find(own.artist);
                at != keys->nearest_artist.end() && at->second < a)
                return 0;
            if (any_entry(!own.artist_aliases.empty(), keys->with_artist_aliases,
                          [&](const ListSongKeys::Entry& k) {
                              return !k.artist.empty() && k.hours < a &&
                                     checkalias(own.artist, k.artist, k.artist_aliases, own.artist_aliases) == 0;
                          }))
                return 0;
        }
        // Does not depend on the title distance: the same stem in the list refuses the song even
        // when that distance is 0.
        if (!own.stem.empty() && keys->stems.count(own.stem)) return 0;
        if (any_entry(!own.title_aliases.empty(), keys->with_title_aliases, [&](const ListSongKeys::Entry& k) {
                return !k.stem.empty() && checkalias(own.stem, k.stem, k.title_aliases, own.title_aliases) == 0;
            }))
            return 0;
        return -1;
    } catch (...) {
        write_debug_log("Error in check_distanza_canzone: " + error_text() +
                        " - List:" + std::to_string(list));
        return -1;
    }
}

// Answers 0 when one name is in the other's alias list or both lists share a name, and -1
// otherwise. The aliases of b come before those of a. The names a and b are not compared with each
// other, and case matters, so callers pass lower-case text.
std::int32_t checkalias(std::string_view a, std::string_view b, std::string_view aliases_of_b,
                        std::string_view aliases_of_a) {
    try {
        const std::string list_b = cut_and_trim(aliases_of_b);
        const std::string list_a = cut_and_trim(aliases_of_a);
        const std::string ta = cut_and_trim(a);
        const std::string tb = cut_and_trim(b);
        std::vector<std::string> parts_b;
        if (!list_b.empty()) {
            parts_b = alias_parts(list_b);
            for (const std::string& p : parts_b)
                if (p == ta) return 0;
        }
        if (!list_a.empty()) {
            for (const std::string& p : alias_parts(list_a)) {
                if (p == tb) return 0;
                // With "gamma" listed for a and "gamma;delta" for b, the shared "gamma" makes the
                // match.
                if (!list_b.empty())
                    for (const std::string& q : parts_b)
                        if (p == q) return 0;
            }
        }
        return -1;
    } catch (...) {
        write_debug_log("Error on checkalias: " + std::string(a) + " - " + std::string(b) + " - " +
                        std::string(aliases_of_b) + " - " + std::string(aliases_of_a) + " " + error_text());
        return -1;
    }
}

// Fills an empty artist alias from the names joined in the artist and those featured in the title.
// An alias that is already there is never replaced.
void canzonetrovaalias(song_record& s) {
    try {
        const std::string artist_raw = lower(song_text(s.artist));
        if (artist_raw.empty() || !song_text(s.artist_alias).empty()) return;
        // Static, so the expressions are built once and not for each song. A dot matches any
        // character here, which is why " w. " still splits after its dot has been turned into a
        // space.
        static const std::regex artist_separators(
            "( feat )|( feat.)|( ft )|( ft.)|( vs.)|( vs )|( w. )|( x )|( & )|(,)");
        // "&", "x" and commas do not divide a title, as they are often part of it.
        static const std::regex title_separators("( feat )|( feat.)|( ft )|( ft.)|( vs.)|( vs )");
        const std::string artist = without_brackets_and_dots(artist_raw);
        std::string alias;
        // The artist gives all its names from part 0. The title starts at part 1, because part 0
        // is the title itself: "alfa feat beta" as a title adds only "beta".
        append_alias_parts(alias, artist, artist_separators, 0);
        const std::string title_raw = lower(song_text(s.title));
        const std::string title = title_raw.empty() ? std::string() : without_brackets_and_dots(title_raw);
        if (!title.empty()) append_alias_parts(alias, title, title_separators, 1);
        if (alias.empty()) return;
        write_field(s.artist_alias, alias);
        write_debug_log("Auto alias - " + artist + " - " + title + " = " + alias);
    } catch (...) {
        log_procedure_error("canzonetrovaalias");
    }
}

// Holds a song's genre list against up to three wanted (w) and three unwanted (u) genres. Answers
// -1 when the song passes and 0 when it is refused; empty genres are ignored.
std::int32_t controllageneri(std::string_view w1, std::string_view w2, std::string_view w3,
                             std::string_view u1, std::string_view u2, std::string_view u3,
                             std::string_view list, bool all_wanted) {
    std::int32_t result = -1;
    try {
        const bool any_wanted = !w1.empty() || !w2.empty() || !w3.empty();
        if (any_wanted) {
            // For wanted "rock" and "pop" and the list "|rock|jazz||", all_wanted refuses the song
            // because "pop" is missing; without it "rock" alone is enough.
            if (all_wanted) {
                for (std::string_view w : {w1, w2, w3})
                    if (!w.empty() && !genre_in(w, list)) result = 0;
            } else {
                bool any = false;
                for (std::string_view w : {w1, w2, w3})
                    if (!w.empty() && genre_in(w, list)) any = true;
                if (!any) result = 0;
            }
        }
        if (!u1.empty() || !u2.empty() || !u3.empty()) {
            // A genre that is both wanted and unwanted does not refuse a song. The wanted ones are
            // put between bars so that genre_in can search them like a song's list.
            const std::string wanted_set =
                any_wanted ? "|" + std::string(w1) + "|" + std::string(w2) + "|" + std::string(w3) + "|"
                           : std::string();
            int n = 0;
            for (std::string_view u : {u1, u2, u3}) {
                if (n++ > 0 && result == 0) break;
                if (!u.empty() && !genre_in(u, wanted_set) && genre_in(u, list)) result = 0;
            }
        }
    } catch (...) {
        write_debug_log("Error on controllageneri " + error_text());
    }
    return result;
}

// The outer bars enclose the first and last genre too, as genre_in requires. A song with only
// "rock" gives "|rock|||".
std::string song_genre_list(const song_record& s) {
    return "|" + song_text(s.genre1) + "|" + song_text(s.genre2) + "|" + song_text(s.genre3) + "|";
}

bool song_has_refrain(const RotationTables& state, std::int32_t index) {
    const song_record* s = song_at(state, index);
    if (!s) return false;
    // Fractions are cut off first: 12.2 to 12.9 is no refrain, 12.9 to 13.0 is one.
    return std::trunc(s->cue_points.ref_out) > std::trunc(s->cue_points.ref_in);
}

// Answers -1 when the song could go into the edit list at the insert position now, and 0 at the
// first test that fails. An index outside the archive gives 0.
std::int32_t song_available_now(const RotationTables& state, std::int32_t index, int hour) {
    // check_distanza_canzone raises early dates in the record, so this question may write into the
    // archive although the state is passed as const.
    song_record* s = const_cast<song_record*>(song_at(state, index));
    if (!s || s->suspended == 1) return 0;
    const HolidayTable holidays(state.archive.holiday_table.data(), kHolidayEntries);
    if (check_calendario(s->validity_rule, today_day_number(), holidays) != 1) return 0;
    const studio_settings_block& studio = *state.config.studio_settings;
    if (check_distanza_canzone(state, 1, *s, state.lists.insert_position, 0, false,
                               studio.default_artist_distance, studio.default_title_distance,
                               studio.hit_list_distance) == 0)
        return 0;
    // Checked before the shift below, which is undefined for a negative count. Hour 14 tests bit
    // 14 of the mask.
    if (hour < 0 || hour > 23) return 0;
    return (s->validity_rule.hour_mask & (1 << hour)) ? -1 : 0;
}

// Counts the different artists of the whole archive or of the given rows, ignoring case. Songs
// whose record_state is not 0 or whose artist is empty are left out.
std::int32_t CanzoneContaInterpreti(const RotationTables& state, int list,
                                    std::span<const std::int32_t> row_songs) {
    std::size_t indexi = 0, indexp = 0;
    int lastsub = 0;
    try {
        std::vector<std::string> artists;
        auto take = [&](const song_record& s) {
            if (s.record_state != 0) return;
            std::string a = lower(song_text(s.artist));
            if (!a.empty()) artists.push_back(std::move(a));
        };
        lastsub = 1;
        if (list == kSongListAll) {
            // Slot 0 holds no song, so the last usable index is the size less one. An empty table
            // gives -1 and the loop does not run.
            const std::int32_t n = std::min<std::int32_t>(
                state.archive.song_count, static_cast<std::int32_t>(state.archive.songs.size()) - 1);
            artists.reserve(static_cast<std::size_t>(std::max(n, 0)));
            for (std::int32_t i = 1; i <= n; ++i, ++indexi)
                take(state.archive.songs[static_cast<std::size_t>(i)]);
        } else {
            for (std::int32_t i : row_songs) {
                ++indexi;
                if (const song_record* s = song_at(state, i)) take(*s);
            }
        }
        lastsub = 2;
        // None or one needs no sorting; the number of names is already the answer.
        if (artists.size() < 2) return static_cast<std::int32_t>(artists.size());
        std::sort(artists.begin(), artists.end());
        lastsub = 3;
        // Sorting has put equal names side by side, so each change is a new artist: "alfa",
        // "alfa", "beta" gives 2.
        std::int32_t distinct = 1;
        for (indexp = 1; indexp < artists.size(); ++indexp)
            if (artists[indexp] != artists[indexp - 1]) ++distinct;
        return distinct;
    } catch (...) {
        write_debug_log("Error on CanzoneContaInterpreti " + error_text() +
                        " - indexi=" + std::to_string(indexi) + " - indexp=" + std::to_string(indexp) +
                        " - lastsub=" + std::to_string(lastsub));
        return 0;
    }
}

// Refills song_genre_names with the different genres of the songs in use, in alphabetical order.
void CanzoneContaGeneri(SongTables& archive) {
    std::size_t indexg = 0;
    int lastsub = 0;
    try {
        // Emptied first, so that the slots after the last genre found do not keep names from an
        // earlier fill.
        for (std::size_t i = 0; i < archive.song_genre_names.size(); ++i) archive.song_genre_names[i].clear();
        lastsub = 1;
        std::unordered_set<std::string> seen;
        const std::int32_t n =
            std::min<std::int32_t>(archive.song_count, static_cast<std::int32_t>(archive.songs.size()) - 1);
        for (std::int32_t i = 1; i <= n && indexg < 512; ++i) {
            const song_record& s = archive.songs[static_cast<std::size_t>(i)];
            if (s.record_state != 0 || song_text(s.artist).empty() || song_text(s.title).empty()) continue;
            for (const std::string& g : {song_text(s.genre1), song_text(s.genre2), song_text(s.genre3)}) {
                // The limit is tested before the insert, so no name is marked as seen without
                // being stored. Spelling counts as written: "Rock" and "rock" are two entries.
                if (g.empty() || indexg >= 512 || !seen.insert(g).second) continue;
                archive.song_genre_names[indexg++] = g;
            }
        }
        lastsub = 2;
        // Sorted by the lower-case form but stored as written, so "pop" and "Jazz" come out as
        // "Jazz", "pop". Only the filled slots are sorted; the empty ones would otherwise move to
        // the front.
        if (indexg > 1) {
            std::vector<std::pair<std::string, std::string>> keyed;
            keyed.reserve(indexg);
            for (std::size_t i = 0; i < indexg; ++i)
                keyed.emplace_back(lower(archive.song_genre_names[i]), archive.song_genre_names[i]);
            std::sort(keyed.begin(), keyed.end());
            for (std::size_t i = 0; i < indexg; ++i) archive.song_genre_names[i] = std::move(keyed[i].second);
        }
    } catch (...) {
        write_debug_log("Error on CanzoneContaGeneri " + error_text() +
                        " - indexg=" + std::to_string(indexg) + " - lastsub=" + std::to_string(lastsub));
    }
}

}  // namespace vorna
