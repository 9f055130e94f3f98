// The archive window's search: criteria, the folded texts of the songs, and the pass over the table.
#include "remote/songs/song_search.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/language_texts.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/language.h"
#include "remote/songs/song_archive.h"

namespace vorna {

// Turns filter values into folded criteria and finds the songs that meet them, by index. A pass
// first refreshes the index, which drops texts whose source fields now hash differently, and then
// tests each candidate record. The index keeps the artist, title and free texts in three blocks,
// with a start, a length and a hash per song, and makes a text only when a criterion first asks
// for it. Refresh has to come before the text calls because it sizes those arrays. The hash here
// only detects changed fields.
std::uint64_t hash_bytes(const void* data, std::size_t size, std::uint64_t seed) {
    // Four independent lanes of eight bytes each, so the multiplications do not wait on each other.
    const auto* p = static_cast<const unsigned char*>(data);
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    // Size and seed enter the start values, so inputs that differ only in length, or fields hashed
    // under different seeds, start from different lanes.
    std::uint64_t lane[4] = {seed ^ size, seed + kMultiplier, ~seed, seed * 31 + 7};
    while (size >= 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * kMultiplier;
            lane[k] ^= lane[k] >> 29;
        }
        p += 32;
        size -= 32;
    }
    // The last 0 to 31 bytes are padded with zeros to a full block, which is mixed in even when
    // nothing is left. For 90 bytes the loop takes 64 and the tail holds 26.
    unsigned char tail[32] = {};
    std::memcpy(tail, p, size);
    for (int k = 0; k < 4; ++k) {
        std::uint64_t w;
        std::memcpy(&w, tail + 8 * k, 8);
        // The tail length goes into the top byte, so a short tail and the same tail with real zero
        // bytes behind it hash differently.
        lane[k] = (lane[k] ^ w ^ (static_cast<std::uint64_t>(size) << 56)) * kMultiplier;
    }
    // Each lane is rotated by a different amount before the XOR; without that, equal lanes would
    // cancel each other out and swapped lanes would give the same hash.
    std::uint64_t h = lane[0] ^ (lane[1] << 1 | lane[1] >> 63) ^ (lane[2] << 2 | lane[2] >> 62) ^
                      (lane[3] << 3 | lane[3] >> 61);
    h *= kMultiplier;
    return h ^ (h >> 31);
}

namespace {

// Changes only A to Z and never the length; bytes outside that range stay as they are, whatever
// the locale.
void lower_ascii(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

std::string safe(const char* field, std::size_t width) {
    return ascii_safe_name(read_field(field, width), 0);
}
template <std::size_t N>
std::string safe(const char (&field)[N]) {
    return safe(field, N);
}
template <std::size_t N>
std::string trimmed(const char (&field)[N]) {
    return read_field(field, N);
}

// A number out of a Long's range sets no bound.
std::int32_t number_of(const std::string& text) {
    const std::optional<std::int32_t> n = vb_val_long(text);
    if (!n) write_debug_log("Search: " + text + " is out of range and sets no bound");
    return n.value_or(0);
}

// A range from two combo texts: "---" reads 0; a "to" below the "from" is swapped, or made equal
// when it is 0.
void read_range(const std::array<std::string, 2>& texts, bool& set, std::int32_t& from, std::int32_t& to) {
    from = number_of(texts[0]);
    to = number_of(texts[1]);
    // "2005" and "1998" become 1998 to 2005, while "2005" and "---" become 2005 to 2005. "---" and
    // "2005" stay 0 to 2005, which is an upper bound alone.
    if (to < from) {
        if (to != 0)
            std::swap(from, to);
        else
            to = from;
    }
    set = from > 0 || to > 0;
}

// Whether a trimmed genre field equals the wanted genre (lower case) ignoring letter case.
bool genre_is(const char* field, std::size_t width, const std::string& wanted_lower) {
    const std::string g = read_field(field, width);
    return !g.empty() && ansi_lower_case(g) == wanted_lower;
}

}  // namespace

// Lists every criterion song_matches tests; a new one has to be added in both places, or a search
// by it alone would count as no search.
bool SongSearchCriteria::any() const {
    return !artist.empty() || !title.empty() || !free_text.empty() || language > 0 || !genres[0].empty() ||
           !genres[1].empty() || !genres[2].empty() || years_set || rates_set || hour_band > 0 ||
           weekday > 0 || hit_only || video_only || available_only;
}

// The artist and title texts of the index go through the same ascii_safe_name and lower_ascii
// steps, so a plain substring find is enough to ignore case there.
std::string fold_search_text(std::string_view text) {
    std::string folded = ascii_safe_name(cut_and_trim(text), 0);
    lower_ascii(folded);
    return folded;
}

SongSearchCriteria song_search_criteria(const SongFilterValues& v, const std::string& all_genres_text,
                                        const std::string& all_languages_text) {
    SongSearchCriteria c;
    c.artist = fold_search_text(v.texts[0]);
    c.title = fold_search_text(v.texts[1]);
    c.free_text = fold_search_text(v.texts[2]);
    c.language = v.language_text == all_languages_text ? 0 : v.language_item;
    for (std::size_t g = 0; g < 3; ++g) {
        const std::string text = cut_and_trim(v.genres[g]);
        // Genres are folded with ansi_lower_case and not with fold_search_text, because genre_is
        // folds the song's field that way and compares whole names.
        if (!text.empty() && v.genres[g] != all_genres_text) c.genres[g] = ansi_lower_case(text);
    }
    read_range(v.years, c.years_set, c.year_from, c.year_to);
    read_range(v.rates, c.rates_set, c.rate_from, c.rate_to);
    // 1 to 24 ask for songs allowed in an hour, 25 to 48 for songs not allowed in it; anything
    // else becomes 0, no filter. The limit also keeps the bit shifts in song_matches within 0 to
    // 23.
    c.hour_band = v.hour_band >= 1 && v.hour_band <= 48 ? v.hour_band : 0;
    // The same scheme for days: 1 to 7 allowed, 8 to 14 not allowed.
    c.weekday = v.weekday >= 1 && v.weekday <= 14 ? v.weekday : 0;
    c.hit_only = v.hit_only;
    c.video_only = v.video_only;
    c.available_only = v.available_only;
    return c;
}

std::string song_search_description(const SongFilterValues& v, const SongSearchCriteria& c,
                                    const LanguageTexts& texts, const LanguageList& languages,
                                    const std::function<std::string()>& describe_request) {
    std::string d;
    if (describe_request) {
        // The request's own description replaces the list of parts below; the hour, weekday and
        // text lines are still added after it.
        d = describe_request();
    } else {
        std::vector<std::string> parts;
        if (c.hit_only) parts.emplace_back("HitList");
        if (c.video_only) parts.emplace_back("Video");
        if (c.language > 0) parts.push_back(texts.text(166) + ": " + languages.name(c.language));
        std::string genres;
        for (std::size_t g = 0; g < 3; ++g) {
            if (c.genres[g].empty()) continue;
            if (!genres.empty()) genres += " ";
            // Taken from the filter values because the criteria hold the genre in lower case only.
            genres += "+" + cut_and_trim(v.genres[g]);
        }
        if (!genres.empty()) parts.push_back(genres);
        if (c.years_set)
            parts.push_back(texts.text(37) + ": " + std::to_string(c.year_from) + "-" +
                            std::to_string(c.year_to));
        if (c.rates_set)
            parts.push_back(texts.text(211) + ": " + std::to_string(c.rate_from) + "-" +
                            std::to_string(c.rate_to));
        for (const std::string& p : parts) d += (d.empty() ? "" : " - ") + p;
    }
    if (c.hour_band > 0) d += " - " + texts.text(150) + ":" + v.hour_band_text;
    if (c.weekday > 0) d += " - " + texts.text(241) + ":" + v.weekday_text;
    if (!c.artist.empty() || !c.title.empty() || !c.free_text.empty())
        d += "\r\n" + fold_search_text(v.texts[0]) + " " + fold_search_text(v.texts[1]) + " " +
             fold_search_text(v.texts[2]);
    return d;
}

// ---- the folded texts -------------------------------------------------------------------------------

namespace {

// The source bytes of each kind of text, by their hashes, and the texts made of them.
std::uint64_t artist_hash(const song_record& s) {
    // The artist's hash is the seed for the alias, so text moved from one field to the other
    // changes the result. Whole fields are hashed, so a change behind the visible text merely
    // causes the text to be made again.
    return hash_bytes(s.artist_alias, sizeof s.artist_alias, hash_bytes(s.artist, sizeof s.artist, 1));
}
std::uint64_t title_hash(const song_record& s) {
    return hash_bytes(s.title_alias, sizeof s.title_alias, hash_bytes(s.title, sizeof s.title, 2));
}
std::uint64_t free_hash(const song_record& s) {
    // The file name, comment, album, label, catalogue text and composers lie together (+120..+519),
    // the custom texts after the genres (+610..+699).
    const auto* bytes = reinterpret_cast<const unsigned char*>(&s);
    // The lengths 90 and 400 follow the record layout. Each field free_source reads must lie in
    // one of the two ranges, otherwise an edit to it would leave the old text in the index.
    return hash_bytes(bytes + offsetof(song_record, custom_text1), 90,
                      hash_bytes(bytes + offsetof(song_record, file_name), 400, 3));
}
// The space between the fields stops a match from running across them: "abc" and "def" give "abc
// def ", in which "cd" is not found.
std::string artist_source(const song_record& s) { return safe(s.artist) + " " + safe(s.artist_alias) + " "; }
std::string title_source(const song_record& s) { return safe(s.title) + " " + safe(s.title_alias) + " "; }
std::string free_source(const song_record& s) {
    return safe(s.comment) + " " + safe(s.album) + " " + safe(s.file_name) + " " + trimmed(s.label) + " " +
           safe(s.composers) + " " + trimmed(s.catalogue_text) + " " + trimmed(s.custom_text1) + " " +
           trimmed(s.custom_text2) + " " + trimmed(s.custom_text3);
}

}  // namespace

void SongSearchIndex::clear() {
    // With the lengths gone and made_ false, the next refresh cannot return early and starts with
    // no texts made.
    candidates_.clear();
    artist_ = title_ = free_ = Texts{};
    made_ = false;
}

void SongSearchIndex::resize(Texts& t, std::size_t n) {
    // When the table shrinks, the dropped songs' texts stay in the block and are only counted as
    // unused. When it grows, this loop does nothing and the new songs start as not made.
    for (std::size_t i = n; i < t.length.size(); ++i)
        if (t.length[i] != kNotMade) t.unused += t.length[i];
    t.start.resize(n, 0);
    t.length.resize(n, kNotMade);
    t.hash.resize(n, 0);
}

// The block again with only the texts in use, in song order.
void SongSearchIndex::compact(Texts& t) {
    std::string block;
    // Relies on unused being exact: every place that gives up a made text has to add its length,
    // or this difference is wrong.
    block.reserve(t.block.size() - t.unused);
    for (std::size_t i = 0; i < t.length.size(); ++i) {
        if (t.length[i] == kNotMade) continue;
        const std::size_t at = block.size();
        block.append(t.block, t.start[i], t.length[i]);
        // Set only after the append has read the old start. Views handed out before a compaction
        // no longer point to valid text.
        t.start[i] = static_cast<std::uint32_t>(at);
    }
    t.block.swap(block);
    t.unused = 0;
}

void SongSearchIndex::refresh(const SongTables& archive) {
    // Read before the records, so if the count moves during the pass, the stored value is already
    // out of date and the next refresh looks again.
    const std::uint64_t changes = archive.mutex.changes();
    // Slot 0 holds no searched song, so the last usable index is the table size less one; an empty
    // table would give -1 and is raised to 0.
    const std::int32_t n =
        std::max(0, std::min<std::int32_t>(archive.song_count, static_cast<std::int32_t>(archive.songs.size()) - 1));
    const song_record* records = archive.songs.data();
    // The record pointer is compared too, so a table that moved in memory is looked at again even
    // with the same count.
    if (made_ && changes == changes_ && n == song_count_ && records == records_) return;
    const auto size = static_cast<std::size_t>(n) + 1;
    candidates_.assign(size, 0);
    for (Texts* t : {&artist_, &title_, &free_}) resize(*t, size);
    for (std::size_t i = 1; i < size; ++i) {
        const song_record& s = records[i];
        candidates_[i] = song_is_search_candidate(s) ? 1 : 0;
        const std::pair<Texts*, std::uint64_t (*)(const song_record&)> kinds[] = {
            {&artist_, artist_hash}, {&title_, title_hash}, {&free_, free_hash}};
        for (const auto& [t, hash] : kinds) {
            // Texts not yet made are skipped without hashing, so a refresh costs little for kinds
            // nobody has searched.
            if (t->length[i] == kNotMade || t->hash[i] == hash(s)) continue;
            // The length must be counted before it is overwritten with kNotMade on the next line.
            // The old bytes stay in the block until it is compacted.
            t->unused += t->length[i];
            t->length[i] = kNotMade;
        }
    }
    // Waiting until more than half is unused keeps the copying rare: a block of 1000 bytes is
    // rebuilt at 501 unused bytes, not at 500.
    for (Texts* t : {&artist_, &title_, &free_})
        if (t->unused > t->block.size() / 2) compact(*t);
    made_ = true;
    changes_ = changes;
    song_count_ = n;
    records_ = records;
}

// The text of song i, made when it is not.
std::string_view SongSearchIndex::text_of(Texts& t, std::size_t i, const song_record& s, Source source) {
    if (t.length[i] == kNotMade) {
        std::string text = source.make(s);
        lower_ascii(text);
        // The start is the block's size before the text is appended at the end.
        t.start[i] = static_cast<std::uint32_t>(t.block.size());
        t.length[i] = static_cast<std::uint32_t>(text.size());
        t.hash[i] = source.hash(s);
        t.block += text;
    }
    return std::string_view(t.block).substr(t.start[i], t.length[i]);
}

std::string_view SongSearchIndex::artist_text(std::int32_t index, const song_record& s) {
    return text_of(artist_, static_cast<std::size_t>(index), s, {artist_hash, artist_source});
}
std::string_view SongSearchIndex::title_text(std::int32_t index, const song_record& s) {
    return text_of(title_, static_cast<std::size_t>(index), s, {title_hash, title_source});
}
std::string_view SongSearchIndex::free_text(std::int32_t index, const song_record& s) {
    return text_of(free_, static_cast<std::size_t>(index), s, {free_hash, free_source});
}

// ---- the pass -----------------------------------------------------------------------------------------

bool song_is_search_candidate(const song_record& s) {
    // A title or an artist alone is enough, but the file name is required; state -1 excludes a
    // record even if its fields still hold text.
    return s.record_state != -1 && field_has_text(s.file_name, sizeof s.file_name) &&
           (field_has_text(s.artist, sizeof s.artist) || field_has_text(s.title, sizeof s.title));
}

// The criteria are joined by "and", and the first that fails ends the test. The caller's
// availability test stands last, so it runs only for songs that passed all the others.
bool song_matches(std::int32_t index, const song_record& s, const SongSearchCriteria& c,
                  SongSearchIndex& texts, const SongSearchContext& context) {
    if (!c.artist.empty() && texts.artist_text(index, s).find(c.artist) == std::string::npos) return false;
    if (!c.title.empty() && texts.title_text(index, s).find(c.title) == std::string::npos) return false;
    if (!c.free_text.empty() && texts.free_text(index, s).find(c.free_text) == std::string::npos)
        return false;
    if (c.language > 0 && s.language != c.language) return false;
    // Each wanted genre must be found, in whichever of the song's three fields: wanted "rock" and
    // "pop" match a song with "Pop" first and "Rock" third.
    for (const std::string& g : c.genres) {
        if (g.empty()) continue;
        if (!genre_is(s.genre1, sizeof s.genre1, g) && !genre_is(s.genre2, sizeof s.genre2, g) &&
            !genre_is(s.genre3, sizeof s.genre3, g))
            return false;
    }
    // Both ends are included. A song with year 0 fails 1998 to 2005 but passes 0 to 2005.
    if (c.years_set && (s.year < c.year_from || s.year > c.year_to)) return false;
    if (c.rates_set && (s.rate < c.rate_from || s.rate > c.rate_to)) return false;
    // Band k tests bit k - 1, so band 6 needs bit 5 set; in the next test band 30 needs the same
    // bit 5 clear.
    if (c.hour_band >= 1 && c.hour_band <= 24 && !(s.validity_rule.hour_mask & (1 << (c.hour_band - 1))))
        return false;
    if (c.hour_band >= 25 && (s.validity_rule.hour_mask & (1 << (c.hour_band - 25)))) return false;
    // Weekday 3 needs bit 2 set; weekday 10 below needs bit 2 clear.
    if (c.weekday >= 1 && c.weekday <= 7 && !(s.validity_rule.day_flags & (1 << (c.weekday - 1))))
        return false;
    if (c.weekday >= 8 && (s.validity_rule.day_flags & (1 << (c.weekday - 8)))) return false;
    if (c.hit_only && !song_is_hit(s, context.today)) return false;
    if (c.video_only && !(s.flag_bits & 0x02)) return false;
    // Without an availability callback no song passes this filter.
    if (c.available_only && !(context.available_now && context.available_now(index))) return false;
    return true;
}

std::vector<std::int32_t> search_song_table(const SongTables& archive, const SongSearchCriteria& criteria,
                                            SongSearchIndex& texts, const SongSearchContext& context) {
    // Must come first: candidate and the text calls below use arrays sized here for the same range
    // of songs.
    texts.refresh(archive);
    std::vector<std::int32_t> found;
    const std::int32_t n =
        std::min<std::int32_t>(archive.song_count, static_cast<std::int32_t>(archive.songs.size()) - 1);
    // The texts and the candidates come from the index; a song's record is read only when the texts
    // passed (or to make a text the index does not have yet).
    for (std::int32_t i = 1; i <= n; ++i) {
        // Asked only at every 1024th index, to keep the loop cheap. A cancelled search returns the
        // songs found so far, and the result does not show that it was cut short.
        if ((i & 1023) == 0 && context.cancelled && context.cancelled()) break;
        if (!texts.candidate(i)) continue;
        if (song_matches(i, archive.songs[static_cast<std::size_t>(i)], criteria, texts, context))
            found.push_back(i);
    }
    return found;
}

}  // namespace vorna
