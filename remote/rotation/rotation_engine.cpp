// The song rotation: requests into songs, counts, folder songs, reverting and filling.
#include "remote/rotation/rotation_engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <shared_mutex>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/records/date_value.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/element_ops.h"
#include "remote/rotation/genre_description.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

namespace {

// The top score for "longest not played" choices. A real score is minutes times a weight of at
// most 10: 30 years come to about 15.8 million minutes, or 158 million with the full weight, still
// far below this value.
constexpr std::int64_t kNeverScore = 2147483647;
constexpr double kFirstDate = 32874.0;  // 1990-01-01: the distance test's "never"
// Set in the element's item_flags from the second empty pass on. It is stored with the chosen
// song, and revert_rotation_song clears it along with the other flags.
constexpr std::uint32_t kRelaxedMark = 1u << 22;
constexpr std::int32_t kPlaylistOptionNoDayParts = 1 << 7;
constexpr std::int32_t kPlaylistOptionLooseDistances = 1 << 8;
// Places run from 1 to 512. Place 0 exists in the tables too, but run() accepts it for counts
// only.
constexpr int kLastPlace = 512;

std::string dashes(char c) { return std::string(70, c); }

// Gives 0..23, so the result can be used directly as a bit number in an hour mask. A date that
// cannot be split counts as hour 0, and an hour of 24 becomes 0.
int hour_of(double date) {
    const std::optional<CivilDateTime> c = split_date_value(date);
    const int h = c ? c->hour : 0;
    return h == 24 ? 0 : h;
}

// Whole units elapsed from a to b (negative when b is earlier), the values taken to the second.
std::optional<std::int64_t> elapsed_seconds(double a, double b) {
    const auto sa = date_value_seconds(a), sb = date_value_seconds(b);
    if (!sa || !sb) return std::nullopt;
    return *sb - *sa;
}
// Rounds down for negative values too, where plain division would round towards zero: -1 second
// over 3600 gives -((1 + 3599) / 3600) = -1, not 0. A time one second ahead is therefore told
// apart from one in the hour just past.
std::int64_t floor_div(std::int64_t x, std::int64_t d) { return x >= 0 ? x / d : -((-x + d - 1) / d); }

// Whole months elapsed from a to b: calendar months, less one when b's day and time of the month lie
// before a's.
std::optional<std::int64_t> elapsed_months(double a, double b) {
    const auto ca = split_date_value(a), cb = split_date_value(b);
    if (!ca || !cb) return std::nullopt;
    std::int64_t m = (cb->year - ca->year) * 12LL + (cb->month - ca->month);
    auto rest = [](const CivilDateTime& c) {
        return ((c.day * 24LL + c.hour) * 60 + c.minute) * 60 + c.second;
    };
    // From 31 January to 1 March the months differ by 2, but day 1 lies before day 31, so 1 is
    // returned. Negative spans are shortened towards zero in the same way. A difference of 0 is
    // left alone, so two dates of one calendar month give 0 in either order.
    if (m > 0 && rest(*cb) < rest(*ca)) --m;
    if (m < 0 && rest(*cb) > rest(*ca)) ++m;
    return m;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A weight of 0 counts as 1, so that a song without a weight does not have its score multiplied
// down to 0. Negative values also become 1, and anything above 10 becomes 10.
std::int64_t weight_of(std::int64_t w) { return std::clamp<std::int64_t>(w == 0 ? 1 : w, 1, 10); }

}  // namespace

// The values of one run, taken from the request and the list.
struct RotationEngine::Request {
    int list = 0, position = 0;
    bool count_mode = false;
    // A copy of the request that later becomes the chosen song. The list is not touched until
    // store() writes the copy back, so a run that finds nothing leaves no half-changed element
    // behind.
    playout_element work{};
    double air_time = 0;
    int hour = 0;
    std::int32_t artist_distance = 0, title_distance = 0, hit_distance = 0;
    // daypart asks for the daypart rotation test; forced_level gives the distance test level 6
    // from the first pass on instead of the number of the pass.
    bool daypart = true, forced_level = false, minilist = false;
    std::string origin;
    std::int32_t year_low = 0, year_high = 0, rate_low = 0, rate_high = 255, bpm_low = 0, bpm_high = 230;
    std::array<std::string, 3> wanted, excluded;
    bool any_genre = false;
    std::vector<std::string> comment_words;
    std::string artist_filter;
    bool artist_exact = false;
    std::string title_filter;
    bool custom_split = false;
    std::array<std::string, 3> custom_items;
    std::string custom_whole;
    // 0 asks for no language, 1..254 for exactly that one. 255 hands the question to
    // check_lingua_canzone, in a choice's first two passes only.
    int wanted_language = 0, excluded_language = 0;
    bool refrain = false;
    int mode = 0;
    bool all_genres = false;
    bool hit = false;
    std::uint32_t options = 0;
    // The number of empty passes before the present one, 0..4. After the loop it tells which rules
    // the chosen song was found under.
    int attempt = 0;
    // The language test's answer per language, for this place (0 unknown, 1 pass, 2 fail).
    std::array<std::uint8_t, 256> language_answer{};
};

RotationEngine::RotationEngine(RotationEngineTables tables, const Clock& clock, RandomSource& random,
                               RandomFolderPicker& folders, RotationPorts ports)
    : tables_(tables), clock_(clock), random_(random), folders_(folders), ports_(ports) {}

// Falls back to the log when no message port is connected, so the text is not lost.
void RotationEngine::message(const std::string& title, const std::string& text) {
    if (ports_.messages) {
        ports_.messages->show_message(title, text, 0);
    } else {
        write_debug_log(title + " - " + text);
    }
}

std::string RotationEngine::descrivigenere(const playout_element& element) const {
    const LanguageList& languages = tables_.config.language_list;
    // The vorna:: is needed: without it the name would be looked up in the class first and find
    // this member, not the free function.
    return vorna::descrivigenere(element, tables_.config.texts,
                                 [&languages](int language) { return languages.name(language); });
}

std::string RotationEngine::random_mode_text(int mode) const {
    return vorna::random_mode_text(mode, tables_.config.texts);
}

// Returns a pointer into the list itself, so writing through it changes the list. Null stands for
// an unknown list or a place outside 0..512. Place 0 is let through, and callers that need a real
// place must test for it themselves.
playout_element* RotationEngine::list_element(int list, int position) {
    if (position < 0 || position > kLastPlace) return nullptr;
    ElementListTables& l = tables_.lists;
    FixedTable<playout_element, kListSlots>* t = list == 0   ? &l.player_list
                                                 : list == 1 ? &l.edit_list
                                                 : list == 2 ? &l.live_list
                                                             : nullptr;
    return t ? &(*t)[static_cast<std::size_t>(position)] : nullptr;
}

// Songs are numbered from 1, so record 0 is not looked at and 0 means that no record is in use.
// The count is held to the size of the vector, which also keeps each index up to the result inside
// facts_. The callers hold the archive's mutex while they use the result.
std::int32_t RotationEngine::last_used_song() const {
    const SongTables& a = tables_.archive;
    const std::int32_t n =
        std::min<std::int32_t>(a.song_count, static_cast<std::int32_t>(a.songs.size()) - 1);
    for (std::int32_t i = n; i >= 1; --i)
        if (song_in_use(a.songs[static_cast<std::size_t>(i)])) return i;
    return 0;
}

// With count_flag set, the request comes from element_template[2] and the place only supplies the
// air time. Without it, the element at the place is itself the request and is replaced by the song
// found.
std::int32_t RotationEngine::CanzoneTrasformaGenere(int list, int position, int count_flag) {
    const playout_element* request = nullptr;
    if (count_flag != 0) request = &tables_.lists.element_template[2];
    return run(list, position, request);
}

// Counts for a request the caller passes in, which need not be in any list. The list and the place
// still matter, because the hour tested is that of the place.
std::int32_t RotationEngine::count_matching_songs(int list, int position, const playout_element& request) {
    return run(list, position, &request);
}

// Runs one request: prepare() reads it into r, then it goes to the folder, the count or the
// choice. A count returns the number of songs, a choice 0, and a folder choice -1 when an element
// was stored. Since 0 is also returned on a bad place or an exception, a caller learns whether a
// song was chosen from the element's kind, as fill_step does.
std::int32_t RotationEngine::run(int list, int position, const playout_element* count_request) {
    // A step marker, renewed as the run goes on. It has no effect on the choice: the log line of
    // an exception prints it to show how far the run came.
    lastsub_ = 0;
    try {
        // A count may be asked for place 0 (the window's list has no insert position yet); a choice
        // needs a place 1..512.
        if (!list_element(list, position) || (position == 0 && !count_request)) {
            write_debug_log("CanzoneTrasformaGenere: no place " + std::to_string(position) + " in list " +
                            std::to_string(list));
            return 0;
        }
        Request r;
        prepare(r, list, position, count_request);
        if (r.mode == 4 && !r.count_mode) return from_folder(r);
        return r.count_mode ? count(r) : choose(r);
    } catch (...) {
        write_debug_log("Error on CanzoneTrasformaGenere: " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}) +
                        " - lastsub:" + std::to_string(lastsub_));
        return 0;
    }
}

// Turns the element's raw fields into ranges, words and switches that the filters can use without
// further checks. The steps overwrite one another on purpose: list options replace the studio's
// distances, an artist filter replaces those, and a hit request has the last word.
void RotationEngine::prepare(Request& r, int list, int position, const playout_element* count_request) {
    const studio_settings_block& studio = *tables_.config.studio_settings;
    r.list = list;
    r.position = position;
    r.count_mode = count_request != nullptr;
    init_object(r.work);
    // Called before the element is copied, because the air time is read from the copy: times
    // worked out afterwards would not reach this run.
    if (ports_.times) ports_.times->calcola_oraprevista(list);
    r.work = *list_element(list, position);

    r.artist_distance = studio.default_artist_distance;
    r.title_distance = studio.default_title_distance;
    r.hit_distance = studio.hit_list_distance;
    if (list == 0 || list == 1) {
        const std::int32_t options =
            tables_.lists.playlist_headers[static_cast<std::size_t>(list)].playlist_options;
        if (options & kPlaylistOptionNoDayParts) r.daypart = false;
        // Loose distances switch off the daypart test as well and fix the distance test's level at
        // 6, so such a list starts with relaxed rules instead of reaching them through empty
        // passes.
        if (options & kPlaylistOptionLooseDistances) {
            r.artist_distance = 1;
            r.title_distance = 0;
            r.hit_distance = 1;
            r.daypart = false;
            r.forced_level = true;
        }
    }
    // Taken from the list's element, before a count request replaces r.work below. The hour must
    // be that of the place, not one that came with the count request.
    r.air_time = r.work.item_date;
    r.hour = hour_of(r.air_time);
    tables_.random.rotation_hour = r.hour;

    r.origin = read_field(r.work.minilist_name);
    if (r.work.item_flags & item_flag::from_break) {
        const std::vector<sequence_record>& breaks = tables_.breaks.sequence_table;
        // The index comes from the element and may point past the present table. The origin then
        // stays the minilist name read above.
        if (r.work.break_index >= 0 && static_cast<std::size_t>(r.work.break_index) < breaks.size()) {
            const sequence_record& b = breaks[static_cast<std::size_t>(r.work.break_index)];
            r.origin = sectotime(static_cast<float>(b.time_of_day)) + " " +
                       read_field(b.slots[0].element_properties.log_title);
        }
    }
    // From here on the year, genre, text, language and rate values are those of the count request.
    // The distances, the hour and the origin stay those of the place.
    if (count_request) r.work = *count_request;

    const std::optional<CivilDateTime> now = split_date_value(clock_.now());
    const std::int32_t this_year = now ? now->year : 2000;
    std::int32_t first = r.work.year_from, last = r.work.year_to;
    // Years that are negative or in the future count as not set. 1995 to 0 becomes 1995 to this
    // year, 0 to 0 becomes 0 to this year, and 2005 to 1999 is turned into 1999 to 2005. A song
    // with year 0 passes only when the lower limit is 0.
    if (last < 0 || last > this_year) last = 0;
    if (first < 0 || first > this_year) first = 0;
    if (last == 0) last = this_year;
    if (last < first) std::swap(first, last);
    r.year_low = first;
    r.year_high = last;

    const char* wanted[3] = {r.work.code_a1, r.work.code_a2, r.work.code_a3};
    // The widths are kept beside the pointers because a char array loses its size when it becomes
    // a pointer, and a field filled to its end may have no closing zero.
    const std::size_t wanted_width[3] = {sizeof r.work.code_a1, sizeof r.work.code_a2, sizeof r.work.code_a3};
    const char* excluded[3] = {r.work.code_b1, r.work.code_b2, r.work.code_b3};
    for (int i = 0; i < 3; ++i) {
        r.wanted[static_cast<std::size_t>(i)] = read_field(wanted[i], wanted_width[i]);
        r.excluded[static_cast<std::size_t>(i)] = read_field(excluded[i], 10);
        // Stays false when all six codes are empty. The genre test is then skipped, and
        // genre_answers_ is neither filled nor read.
        r.any_genre = r.any_genre || !r.wanted[static_cast<std::size_t>(i)].empty() ||
                      !r.excluded[static_cast<std::size_t>(i)].empty();
    }
    // The conditions hold up to three parts divided by semicolons: comment words joined by "&",
    // the artist, and the title. "slow&piano;!!the band;night" asks for a comment with both "slow"
    // and "piano", the artist "the band" as the whole name, and a title containing "night".
    // Missing parts leave their filters empty, which means no test.
    const std::vector<std::string> items = split_on_chars(read_field(r.work.conditions), ";");
    if (!items.empty()) {
        for (const std::string& w : split_on_chars(cut_and_trim(items[0]), "&")) {
            std::string word = cut_and_trim(w);
            if (!word.empty()) r.comment_words.push_back(std::move(word));
        }
    }
    if (items.size() > 1) {
        std::string a = ansi_lower_case(cut_and_trim(items[1]));
        // "!!" may stand anywhere in the artist part. It is removed after being noted, since it
        // would otherwise be compared as part of the name.
        if (contains(a, "!!")) {
            r.artist_exact = true;
            a = filtraqualcosa(std::move(a), "!!", "", kReplaceAll);
        }
        r.artist_filter = std::move(a);
    }
    if (items.size() > 2) r.title_filter = cut_and_trim(items[2]);
    // The candidates of such a request share the artist, so an artist distance could rule all of
    // them out together because of one recent song.
    if (!r.artist_filter.empty() || r.artist_exact) {
        r.artist_distance = 0;
        r.daypart = false;
    }
    const std::string custom = read_field(r.work.custom_text);
    // With a semicolon, each item is looked for in the custom text of the same number. Without
    // one, the whole text is looked for in the three texts joined together.
    if (contains(custom, ";")) {
        r.custom_split = true;
        const std::vector<std::string> parts = split_on_chars(custom, ";");
        for (std::size_t i = 0; i < parts.size() && i < 3; ++i) r.custom_items[i] = parts[i];
    } else {
        r.custom_whole = custom;
    }

    r.wanted_language = r.work.sub_type;
    // An excluded language counts only when none is wanted. With a wanted language, sub_type2 is
    // ignored.
    r.excluded_language = r.wanted_language == 0 ? r.work.sub_type2 : 0;
    r.refrain = r.work.element_properties.start_mode == cue_point::ref_in &&
                r.work.element_properties.stop_mode == cue_point::ref_out;

    std::int32_t low = r.work.range_from, high = r.work.range_to;
    // A lower rate above 10 counts as not set, and so does an upper rate of 0: 3 to 0 becomes 3 to
    // 255. Reversed limits such as 8 to 5 are exchanged, so that the filter can rely on low <=
    // high.
    if (low > 10) low = 0;
    if (high == 0) high = 255;
    if (high < low) std::swap(low, high);
    r.rate_low = low;
    r.rate_high = high;
    low = r.work.bpm_from;
    high = r.work.bpm_to;
    // Tempos below 45 count as not set: 100 to 0 becomes 100 to 230, and 30 to 120 becomes 0 to
    // 120. A song with bpm 0 passes only when the lower limit has become 0.
    if (low < 45) low = 0;
    if (high < 45) high = 0;
    if (high == 0) high = 230;
    if (high < low) std::swap(low, high);
    r.bpm_low = low;
    r.bpm_high = high;

    r.mode = r.work.day_part;
    // Mode 5 draws one of the modes 0 to 3, once per run, so that all passes score the songs
    // alike. Unknown modes above 5 fall back to 0.
    if (r.mode == 5) r.mode = static_cast<int>(random_.below(4));
    if (r.mode > 5) r.mode = 0;
    // A folder request needs only the fields already copied into r.work, so the description, the
    // song flags and the hit rules are left out.
    if (r.mode == 4) return;

    r.all_genres = r.work.codes_moved == 1;
    // Described from a copy carrying the mode in force, so that after mode 5 the log names the way
    // actually drawn, while r.work keeps the request's own value.
    playout_element described = r.work;
    described.day_part = static_cast<std::uint8_t>(r.mode);
    description_ = descrivigenere(described);
    lastsub_ = 1;
    r.options = r.work.song_flags;
    r.hit = (r.options & song_flag::hit) != 0;
    lastsub_ = 2;
    if (r.hit) {
        // Replaces whatever was set above, including the 0 of an artist filter: for hits, the
        // artist and the title both keep the hit list's distance.
        r.artist_distance = r.title_distance = r.hit_distance;
        r.daypart = false;
    }
}

namespace {

// The marks of a song's facts.
constexpr std::uint8_t kFactCandidate = 1 << 0;      // not temporary; file name, artist and title
constexpr std::uint8_t kFactAnnouncements = 1 << 1;  // announcement_flag -1
constexpr std::uint8_t kFactSuspended = 1 << 2;
constexpr std::uint8_t kFactOpener = 1 << 3;
constexpr std::uint8_t kFactCloser = 1 << 4;
constexpr std::uint8_t kFactVideo = 1 << 5;
constexpr std::uint8_t kFactHitValue = 1 << 6;
// This takes the last bit of the byte the marks are stored in, so a ninth mark needs a wider type
// there and in the cast in refresh_facts.
constexpr std::uint8_t kFactDaypartFlag = 1 << 7;  // daypart_flag not 0

// Whether an hour mask has hours in more than one of the four dayparts of six hours.
bool spans_dayparts(std::int32_t mask) {
    // Each daypart owns six bits: 0x3F for hours 0 to 5, 0xFC0 for 6 to 11, and so on. Hours 5 and
    // 6 alone give two parts, all of 0 to 5 give one, and an empty mask gives none.
    int parts = 0;
    for (int p = 0; p < 4; ++p)
        if (mask & (0x3F << (6 * p))) ++parts;
    return parts > 1;
}

}  // namespace

// The end day itself still counts. A song past it, or with an end day outside the accepted range,
// is treated as an ordinary song even though its hit value is still set.
bool RotationEngine::SongFacts::is_hit(std::int32_t today) const {
    // song_is_hit of the record.
    return (marks & kFactHitValue) && hit_end_day >= 32875 && hit_end_day <= 73049 && hit_end_day >= today;
}

// A song limited to one daypart is left out, because it has no other daypart to move to.
bool RotationEngine::SongFacts::daypart_rotation() const {
    return (marks & kFactDaypartFlag) && spans_dayparts(rule.hour_mask);
}

// The conditions that no pass relaxes: a suspended or incomplete song stays out even in the last
// one.
bool RotationEngine::SongFacts::eligible(std::uint32_t options) const {
    if (!(marks & kFactCandidate)) return false;
    if ((options & song_flag::option_80) && !(marks & kFactAnnouncements)) return false;
    return !(marks & kFactSuspended);
}

// Keeps a small copy of the fields tested most, so that a pass over the archive need not touch the
// large records. It must be called with the archive's mutex held, and the lock must stay held
// while facts_ is used; otherwise the facts and the records could drift apart.
void RotationEngine::refresh_facts() {
    const SongTables& a = tables_.archive;
    const std::uint64_t changes = a.mutex.changes();
    const std::int32_t n =
        std::max(0, std::min<std::int32_t>(a.song_count, static_cast<std::int32_t>(a.songs.size()) - 1));
    // The facts are kept only if the change count, the number of songs and the address of the
    // records are all as before. The address matters because a vector that grows may move its
    // records.
    if (facts_made_ && changes == facts_changes_ && n == facts_count_ && a.songs.data() == facts_records_)
        return;
    // One entry more than there are songs, so that a song's number is its index; entry 0 stays
    // empty. keys_ starts again as well, since its entries belong to the same records.
    facts_.assign(static_cast<std::size_t>(n) + 1, SongFacts{});
    keys_.assign(static_cast<std::size_t>(n) + 1, std::nullopt);
    // Both must be cleared together, because the numbers in the map are places in genre_lists_.
    genre_lists_.clear();
    genre_list_numbers_.clear();
    std::string list;
    for (std::int32_t i = 1; i <= n; ++i) {
        const song_record& s = a.songs[static_cast<std::size_t>(i)];
        SongFacts& f = facts_[static_cast<std::size_t>(i)];
        f.rule = s.validity_rule;
        f.hit_end_day = s.hit_end_day;
        f.year = s.year;
        f.language = s.language;
        f.rate = s.rate;
        f.bpm = s.bpm;
        // A record without a file name, an artist or a title does not become a candidate, whatever
        // the request asks for.
        const bool texts = field_has_text(s.file_name, sizeof s.file_name) &&
                           field_has_text(s.artist, sizeof s.artist) && field_has_text(s.title, sizeof s.title);
        f.marks = static_cast<std::uint8_t>(
            (s.record_state != -1 && texts ? kFactCandidate : 0) | (s.announcement_flag == -1 ? kFactAnnouncements : 0) |
            (s.suspended == 1 ? kFactSuspended : 0) | (s.opener == 1 ? kFactOpener : 0) |
            (s.closer == 1 ? kFactCloser : 0) | (s.flag_bits & 0x2 ? kFactVideo : 0) |
            (s.hit_value != 0 ? kFactHitValue : 0) | (s.daypart_flag != 0 ? kFactDaypartFlag : 0));
        // The song's "|g1|g2|g3|", by number: the genre test's answer is the same for every song
        // with the same list.
        list.assign(1, '|');
        for (const char* g : {s.genre1, s.genre2, s.genre3}) {
            // The blanks and whatever follows the first zero are cut off, so that two songs with
            // the same genres get the same list whatever their fields hold after the text. One
            // genre "POP" gives "|POP|||".
            list += trim_blanks(cut_at_zero(std::string_view(g, sizeof s.genre1)));
            list += '|';
        }
        // The number offered is the size before the list is appended, which is the place push_back
        // then gives it. For a list already known, emplace changes nothing and returns the earlier
        // number.
        const auto [at, added] =
            genre_list_numbers_.emplace(list, static_cast<std::uint32_t>(genre_lists_.size()));
        if (added) genre_lists_.push_back(list);
        f.genre_list = at->second;
    }
    // Written last, so that a rebuild cut short by an exception is not taken for finished.
    facts_made_ = true;
    facts_changes_ = changes;
    facts_count_ = n;
    facts_records_ = a.songs.data();
}

// Steps 1 and 4 to 12 of the filter, the same in both modes but for the artist alias (choose mode
// only) and the language rules (each mode's own, tested by the caller). Every test is a pure one, so
// the facts' part comes first.
bool RotationEngine::passes_facts(const Request& r, const SongFacts& f) {
    if (r.any_genre) {
        // One answer per genre list, not per song: 0 not asked yet, 1 pass, 2 fail. The caller
        // must have sized genre_answers_ after refresh_facts and reset it for this request, as the
        // answers depend on the wanted and excluded codes.
        std::uint8_t& answer = genre_answers_[f.genre_list];
        if (answer == 0)
            answer = controllageneri(r.wanted[0], r.wanted[1], r.wanted[2], r.excluded[0], r.excluded[1],
                                     r.excluded[2], genre_lists_[f.genre_list], r.all_genres) == -1
                         ? 1
                         : 2;
        if (answer == 2) return false;
    }
    if ((r.options & song_flag::video_only) && !(f.marks & kFactVideo)) return false;
    if ((r.options & song_flag::openers_only) && !(f.marks & kFactOpener)) return false;
    if ((r.options & song_flag::closers_only) && !(f.marks & kFactCloser)) return false;
    // Both limits of the year, rate and bpm ranges are included. prepare() has put them in order,
    // so none of the ranges is empty.
    if (f.year < r.year_low || f.year > r.year_high) return false;
    if (f.rate < r.rate_low || f.rate > r.rate_high) return false;
    if (f.bpm < r.bpm_low || f.bpm > r.bpm_high) return false;
    return true;
}

// The tests that read text from the record. They cost more than those on the facts, so the callers
// run them late, on the songs that are left.
bool RotationEngine::passes_texts(const Request& r, const song_record& s, bool count_mode) const {
    if (!r.comment_words.empty()) {
        const std::string comment = read_field(s.comment);
        for (const std::string& w : r.comment_words)
            if (!contains(comment, w)) return false;
    }
    if (r.custom_split) {
        const std::string texts[3] = {read_field(s.custom_text1), read_field(s.custom_text2),
                                      read_field(s.custom_text3)};
        for (int i = 0; i < 3; ++i)
            if (!r.custom_items[static_cast<std::size_t>(i)].empty() &&
                !contains(texts[i], r.custom_items[static_cast<std::size_t>(i)]))
                return false;
    } else if (!r.custom_whole.empty()) {
        // The texts are joined without a separator, so a match may begin in one and end in the
        // next.
        const std::string joined =
            read_field(s.custom_text1) + read_field(s.custom_text2) + read_field(s.custom_text3);
        if (!contains(joined, r.custom_whole)) return false;
    }
    if (r.artist_exact) {
        // The whole name must be equal, apart from upper and lower case. The alias is not
        // consulted here, in either mode.
        if (ansi_lower_case(read_field(s.artist)) != r.artist_filter) return false;
    } else if (!r.artist_filter.empty()) {
        if (!contains(read_field(s.artist), r.artist_filter) &&
            (count_mode || !contains(read_field(s.artist_alias), r.artist_filter)))
            return false;
    }
    if (!r.title_filter.empty() && !contains(read_field(s.title), r.title_filter)) return false;
    return true;
}

// Hands the song tests the player and edit lists. The live list is not part of it.
RotationTables RotationEngine::rotation_tables() const {
    const ElementListTables& l = tables_.lists;
    return RotationTables{
        tables_.archive, {l.player_list.all(), l.edit_list.all(), l.insert_position}, tables_.config};
}

// Uses the filters of choose() that depend on the song, but not the distances, the daypart
// rotation or the language test of 255. A choice for the same request can therefore find fewer
// songs than are counted here.
std::int32_t RotationEngine::count(const Request& r) {
    const RotationTables rt = rotation_tables();
    const HolidayTable holidays(tables_.archive.holiday_table.data(), kHolidayEntries);
    const std::int32_t today = static_cast<std::int32_t>(std::floor(clock_.now()));
    const ValidityDay day = calendar_day(0);
    const std::int32_t hour_bit = 1 << r.hour;
    std::int32_t n = 0;
    std::shared_lock lock(tables_.archive.mutex);  // read only
    refresh_facts();
    // Must follow refresh_facts, which may have renumbered the genre lists.
    if (r.any_genre) genre_answers_.assign(genre_lists_.size(), 0);
    const std::int32_t last = last_used_song();
    for (std::int32_t i = 1; i <= last; ++i) {
        const SongFacts& f = facts_[static_cast<std::size_t>(i)];
        // Works both ways: a hit request takes hits only, and any other request takes none.
        if (f.is_hit(today) != r.hit) continue;
        if (r.wanted_language >= 1 && r.wanted_language <= 254 && f.language != r.wanted_language) continue;
        if (r.wanted_language == 0 && r.excluded_language != 0 && f.language == r.excluded_language) continue;
        if (!r.minilist && !(f.rule.hour_mask & hour_bit)) continue;
        if (!f.eligible(r.options)) continue;
        if (!passes_facts(r, f)) continue;
        if (!r.minilist && validity_state(f.rule, day, holidays) != validity::valid) continue;
        if (!passes_texts(r, tables_.archive.songs[static_cast<std::size_t>(i)], true)) continue;
        if (r.refrain && !song_has_refrain(rt, i)) continue;
        ++n;
    }
    return n;
}

// Passes over the archive until one yields candidates, five at most. The second drops the need for
// hit counts left, the third the hit statistics and the 255 language test, the fourth cuts the
// distances to 1 and drops the daypart test, the fifth ignores distances and hit status. Hour,
// validity, genre, ranges and texts hold in all of them. Then a song is drawn and its element
// stored.
std::int32_t RotationEngine::choose(Request& r) {
    const LanguageTexts& texts = tables_.config.texts;
    const studio_settings_block& studio = *tables_.config.studio_settings;
    const std::string T123 = cut_and_trim(texts.text(123)), T124 = cut_and_trim(texts.text(124));
    const bool show_progress =
        (r.list == 1 || r.list == 2) && ports_.progress && ports_.progress->progress_shown();
    write_debug_log(dashes('?'));
    write_debug_log(T123 + description_ + " - at: " + format_date(r.air_time, "dd.mm.yy - hh.nn.ss") +
                    " - Fascia:" + std::to_string(r.hour) +
                    " - Distanza:" + std::to_string(r.artist_distance) + " -" +
                    std::to_string(r.title_distance) + " -" + std::to_string(r.hit_distance) + " -" +
                    (r.daypart ? "-1" : "0") + " - Origin:" + r.origin);
    if (show_progress) ports_.progress->set_progress_label(T123 + description_);

    run_ = RotationRun{};
    const RotationTables rt = rotation_tables();
    const HolidayTable holidays(tables_.archive.holiday_table.data(), kHolidayEntries);
    const std::int32_t today = static_cast<std::int32_t>(std::floor(clock_.now()));
    const std::int32_t air_day = static_cast<std::int32_t>(std::floor(r.air_time));
    const ValidityDay air = calendar_day(air_day);
    const std::int32_t hour_bit = 1 << r.hour;
    const bool refrain_from_any = studio.refrain_cut != 0;  // +104: a refrain request takes any song
    // The player list goes by what was played, the other lists by what was scheduled. This decides
    // which dates, counts and remaining hit numbers the scores below use.
    const bool schedule_side = r.list != 0;
    // The songs around the place, folded once for all the candidates of the run.
    collect_list_song_keys(rt, r.list, r.position, list_keys_);
    int timeouts = 0;
    for (int attempt = 0;; attempt = timeouts) {
        r.attempt = attempt;
        lastsub_ = 3;
        candidates_.clear();
        // The fifth pass no longer looks at hit status: a hit request may then get an ordinary
        // song, and an ordinary request a hit.
        const bool hit_rules = attempt <= 3;
        const bool hit_request = r.hit && hit_rules;
        const std::int32_t level =
            (!r.artist_filter.empty() || r.artist_exact || r.forced_level) ? 6 : attempt;
        {
            // Exclusive, unlike in count(), because the distance test may write to the records.
            std::unique_lock lock(tables_.archive.mutex);
            refresh_facts();
            if (r.any_genre) genre_answers_.assign(genre_lists_.size(), 0);
            const std::int32_t last = last_used_song();
            for (std::int32_t i = 1; i <= last; ++i) {
                const SongFacts& f = facts_[static_cast<std::size_t>(i)];
                // The tests of the facts come before those of the record; all must pass, and none
                // but the distance test (which runs after all the others) changes anything, so the
                // order does not change the choice.
                lastsub_ = 4;
                if (hit_rules && f.is_hit(today) != r.hit) continue;
                if (!(f.rule.hour_mask & hour_bit)) continue;
                lastsub_ = 7;
                if (r.wanted_language >= 1 && r.wanted_language <= 254) {
                    if (f.language != r.wanted_language) continue;
                } else if (r.wanted_language == 0 && r.excluded_language != 0 &&
                           f.language == r.excluded_language) {
                    continue;
                }
                if (!f.eligible(r.options)) continue;
                lastsub_ = 8;
                if (!passes_facts(r, f)) continue;  // the genres first: they pass the fewest
                lastsub_ = 7;
                if (validity_state(f.rule, air, holidays) != validity::valid) continue;
                if (r.wanted_language == 255 && attempt <= 1 && f.language != 0) {
                    // Asked once per language. The question depends on the list and the place but
                    // not on the song, so the answers also stay good for the second pass.
                    std::uint8_t& answer = r.language_answer[f.language];
                    if (answer == 0)
                        answer =
                            check_lingua_canzone(rt, history_, r.list, f.language, r.position) != 0 ? 1 : 2;
                    if (answer == 2) continue;
                }
                lastsub_ = 8;
                song_record& s = tables_.archive.songs[static_cast<std::size_t>(i)];
                if (!passes_texts(r, s, false)) continue;
                std::int64_t hit_counter = 0;
                if (hit_rules && r.hit) hit_counter = schedule_side ? s.hit_schedules_left : s.plays_left;
                lastsub_ = 16;
                if (r.refrain && !refrain_from_any && !song_has_refrain(rt, i)) continue;
                lastsub_ = 17;
                // A hit with none of its plays or schedules left is passed over in the first pass
                // only. Later it may be taken, with the lowest weight.
                if (hit_request && !r.refrain && attempt == 0 && hit_counter == 0) continue;
                lastsub_ = 19;
                if (!r.refrain) {
                    if (hit_request && attempt <= 1) {
                        if (check_hitliststessaora(i, r.air_time) == 0) continue;
                    } else if (r.daypart && f.daypart_rotation() && !daypart_rotation_ok(r.list, r.air_time, i)) {
                        continue;
                    }
                }
                lastsub_ = 23;
                if (check_distanza_canzone(rt, r.list, s, r.position, level, r.refrain, r.artist_distance,
                                           r.title_distance, r.hit_distance, &list_keys_,
                                           &keys_[static_cast<std::size_t>(i)]) == 0)
                    continue;
                lastsub_ = 24;
                std::int64_t score = 0;
                switch (r.mode) {
                    case 0: {
                        const double last_time = schedule_side ? s.scheduled_time : s.last_play;
                        // Songs without a real last date go ahead of all others. The random
                        // amount, smaller than today's day number, mixes them; otherwise they
                        // would tie and the lowest song numbers would win.
                        if (last_time <= kFirstDate) {
                            score = kNeverScore - random_.below(today);
                        } else {
                            const std::int64_t w = weight_of(hit_request ? hit_counter : s.weight);
                            lastsub_ = 25;
                            // The longer the pause the higher the score, multiplied by the weight:
                            // 600 minutes at weight 2 give 1200 and beat 1000 minutes at weight 1.
                            score = date_diff_minutes(last_time, r.air_time) * w;
                        }
                        break;
                    }
                    case 1: {
                        const std::int64_t plays = schedule_side ? s.schedule_count : s.play_count;
                        // Here the lowest score wins. Songs never played get 0 or a random
                        // negative value, so they come before a song with one play and are mixed
                        // among themselves.
                        score = plays <= 0 ? -random_.below(today) : plays;
                        break;
                    }
                    case 2:
                        score = s.validity_rule.first_day;  // the day the song came into the archive
                        break;
                    // Mode 3 leaves the score at 0, because its song is drawn from all candidates
                    // without ordering them.
                    default:
                        break;
                }
                candidates_.push_back({i, score});
            }
            // The pass wrote play dates only (the distance test's), which the facts do not hold: when
            // the release of this lock is the one change counted since they were made, they stay.
            const std::uint64_t before = tables_.archive.mutex.changes();
            const bool untouched = before == facts_changes_;
            lock.unlock();
            // If anyone else changed the archive before the lock was released or just after, the
            // count differs, facts_changes_ keeps its old value and the next refresh_facts builds
            // the facts again.
            if (untouched && tables_.archive.mutex.changes() == before + 1) facts_changes_ = before + 1;
        }
        if (!candidates_.empty()) break;

        ++timeouts;
        run_.timeouts = timeouts;
        write_debug_log("Timeout genre" + std::to_string(timeouts) + " - " + description_ +
                        " lastsub =" + std::to_string(lastsub_) + " origin=" + r.origin);
        // The first empty pass is only logged; the user is told from the second on.
        if (timeouts >= 2)
            message(cut_and_trim(texts.text(877)),
                    "...TIMEOUT " + std::to_string(timeouts) + " " + description_ + "\r\n\r\n" + r.origin);
        switch (timeouts) {
            case 2:
                r.work.item_flags |= kRelaxedMark;
                break;
            case 3:
                // Distances are only lowered: one that is already 0 stays 0.
                for (std::int32_t* d : {&r.artist_distance, &r.title_distance, &r.hit_distance})
                    if (*d > 1) *d = 1;
                r.daypart = false;
                break;
            case 4:
                // With no distance left and mode 3, the last pass draws evenly from whatever still
                // passes the filter.
                r.artist_distance = r.title_distance = r.hit_distance = 0;
                r.mode = 3;
                break;
            case 5:
                // Only the player list has the request removed. In the other lists it stays as it
                // was, because nothing has been stored yet.
                if (r.list == 0 && ports_.edits) ports_.edits->oggetto_cancella(0, r.position);
                return 0;
            default:
                break;
        }
    }

    run_.candidates = static_cast<std::int32_t>(candidates_.size());
    run_.attempt = r.attempt;
    write_debug_log("Choosing from" + std::to_string(candidates_.size()) + " songs");
    std::size_t place = 0;
    if (r.refrain || r.mode == 3) {
        place = static_cast<std::size_t>(random_.below(static_cast<std::int64_t>(candidates_.size())));
    } else {
        // With 25 candidates the tenth is 2.5, rounded to 2, so one of the best two is drawn; with
        // 14 the best is taken. Mode 1 puts the lowest score first. The call reorders candidates_,
        // so the place returned is valid only for the order it leaves behind.
        place = choose_among_best(candidates_, first_tenth(static_cast<std::int64_t>(candidates_.size())),
                                  r.mode != 1, random_);
    }
    const std::int32_t chosen = candidates_[place].index;
    run_.chosen_song = chosen;
    lastsub_ = 26;
    const song_record& s = tables_.archive.songs[static_cast<std::size_t>(chosen)];

    // Made before the element is turned into a song below, while it still holds the request as it
    // was asked.
    const std::string own_description = descrivigenere(r.work);
    const std::string artist = read_field(s.artist), title = read_field(s.title);
    write_debug_log(T124 + artist + " - " + title + " - " + own_description);
    if (show_progress) ports_.progress->set_progress_label(T124 + artist + " - " + title);
    auto date = [](double d) { return format_date(d, "General Date"); };
    std::string stats =
        "Lastplay:" + date(s.last_play) + " - Daypart:" + (s.daypart_flag ? "Yes" : "No") +
        " - LastplayArtist:" + date(s.artist_last_play) + " - LastplayTitle:" + date(s.title_last_play) +
        " - Schedule:" + date(s.scheduled_time) +
        " - LastscheduleInterprete:" + date(s.artist_scheduled_time) +
        " - ScheduleTitle:" + date(s.title_scheduled_time) +
        " - Distanceartist:" + std::to_string(s.artist_distance) +
        " - DistanceTitle:" + std::to_string(s.title_distance) + " - Rate:" + std::to_string(s.rate) +
        " - Weight:" + std::to_string(s.weight) + " - Fasce: " + hour_mask_text(s.validity_rule.hour_mask) +
        " - Alias:" + read_field(s.artist_alias) + " - AliasTitle:" + read_field(s.title_alias);
    if (r.refrain)
        stats += " - LastplayArtistRefrain:" + date(s.artist_last_refrain) +
                 " - LastplayTitleRefrain:" + date(s.title_last_refrain);
    write_debug_log(stats);

    // Only the song's own fields are overwritten. The genre, year and text conditions stay in the
    // element, which is what lets revert_rotation_song turn it back into a request.
    playout_element& e = r.work;
    e.kind = element_kind::song;
    write_field(e.file_name, read_field(s.file_name, sizeof e.file_name));
    e.song_index = chosen;
    e.cue_points = s.cue_points;
    // A song from the fifth pass was taken without regard to hit status, so the element must not
    // claim to be a hit.
    e.song_flags = r.attempt >= 4 ? (r.options & ~song_flag::hit) : r.options;
    // Called once the file name and the cue points are set and before store(), so that whatever it
    // changes in the element reaches the list.
    if (ports_.media) ports_.media->sound_header1(e, 129, false);
    store(r);
    write_debug_log(dashes('!'));
    return 0;
}

// Replaces the whole element at the place. For list 2 nothing is written, so the live list keeps
// its request.
void RotationEngine::store(const Request& r) {
    if (r.list != 0 && r.list != 1) return;
    if (playout_element* e = list_element(r.list, r.position)) *e = r.work;
}

// Takes a file from the folder and makes it a song if it can: a record with the same file name is
// used first, otherwise a temporary record is made. If neither works, the element stays a plain
// media file. Returns -1 once stored, or 0 when the folder gave no file.
std::int32_t RotationEngine::from_folder(Request& r) {
    std::string folder = read_field(r.work.second_text);
    std::string file;
    folders_.filecasualedacartella(file, folder, r.work.choice_mode, true);
    if (file.empty()) {
        if (r.list == 0 && ports_.edits) ports_.edits->oggetto_cancella(0, r.position);
        return 0;
    }
    playout_element& e = r.work;
    const std::string name = path_file_name(file);
    e.kind = element_kind::media_file;
    write_field(e.file_name, name);
    // Compared by bare file name in lower case; the folder plays no part. The loop below runs to
    // its end, so of several records with that name the last one wins.
    const std::string wanted = ansi_lower_case(name);
    {
        std::shared_lock lock(tables_.archive.mutex);  // read only
        const std::int32_t last = last_used_song();
        for (std::int32_t i = 1; i <= last; ++i) {
            if (ansi_lower_case(read_field(tables_.archive.songs[static_cast<std::size_t>(i)].file_name)) !=
                wanted)
                continue;
            e.kind = element_kind::song;
            e.song_index = i;
        }
    }
    if (e.kind == element_kind::media_file) {
        std::int32_t index = ports_.song_index ? ports_.song_index->free_song_index() : 0;
        // A temporary record that an element of a list still names is not given to another file.
        if (index > 0 && tables_.archive.songs[static_cast<std::size_t>(index)].record_state == -1 &&
            song_referenced(index))
            index = unreferenced_temporary_song(index);
        tag_trailer tag{};
        // The file is read without the archive's mutex held, so a slow disk does not block others.
        // A result of 0 leaves the element a media file.
        if (index > 0 && ports_.media && ports_.media->sound_header1(e, 257, true, &tag) != 0) {
            tags_from_file_name_plain(tag, name);
            // Filled in a local copy first, so that the lock below is held only for the
            // assignment. State -1 marks the record as temporary, which keeps it out of the
            // rotation's candidates.
            song_record s = tables_.archive.song_work[0];
            write_field(s.file_name, name);
            s.record_state = -1;
            s.validity_rule.first_day = static_cast<std::int32_t>(std::floor(clock_.now()));
            trailer_to_song_plain(tag, s);
            bool taken = false;
            {
                std::lock_guard lock(tables_.archive.mutex);
                // May give no record. In that case nothing is sent and the element keeps its kind
                // of media file.
                if (song_record* record = tables_.archive.take_record(index)) {
                    *record = s;
                    tables_.archive.names_changed();
                    taken = true;
                }
            }
            if (taken) {
                // Sent after the lock has been released, so the port is not called with the mutex
                // held.
                if (ports_.song_edits) ports_.song_edits->send_song_record(index);
                e.kind = element_kind::song;
                e.song_index = index;
            }
        }
    }
    store(r);
    return -1;
}

bool RotationEngine::song_referenced(std::int32_t index) const {
    const ElementListTables& l = tables_.lists;
    for (const auto* list : {&l.player_list, &l.edit_list, &l.live_list})
        for (const playout_element& e : list->all())
            if (e.kind == element_kind::song && e.song_index == index) return true;
    return false;
}

std::int32_t RotationEngine::unreferenced_temporary_song(std::int32_t after) const {
    const SongTables& a = tables_.archive;
    const std::int32_t n =
        std::min<std::int32_t>(a.song_count, static_cast<std::int32_t>(a.songs.size()) - 1);
    // Searches only above the given index and does not start again from 1. The 0 returned when
    // none is free makes from_folder keep the file as a media file.
    for (std::int32_t i = after + 1; i <= n; ++i)
        if (a.songs[static_cast<std::size_t>(i)].record_state == -1 && !song_referenced(i)) return i;
    write_debug_log("No song record is free for a file of a folder: every temporary record is in a list");
    return 0;
}

std::int32_t RotationEngine::check_hitliststessaora(std::int32_t song, double air_time) const {
    try {
        const std::int32_t air_seconds = omstosecint(air_time);
        for (const song_statistics_entry& h : tables_.archive.song_statistics.all()) {
            if (h.song_index != song) continue;
            const std::optional<std::int64_t> d = elapsed_seconds(h.date, air_time);
            if (!d) continue;
            // The window covers hours 0 to 48, where 48 still includes 48:59:59. Entries later
            // than the air time give -1 or less and are skipped.
            const std::int64_t hours = floor_div(*d, 3600);
            if (hours < 0 || hours > 48) continue;
            if (std::abs(omstosecint(h.date) - air_seconds) <= 3600) return 2147483647;
        }
    } catch (...) {
        write_debug_log("Error on check_hitliststessaora " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}));
    }
    return 0;
}

bool RotationEngine::song_spans_dayparts(std::int32_t song) const {
    return spans_dayparts(tables_.archive.songs[static_cast<std::size_t>(song)].validity_rule.hour_mask);
}

// Asks a song to change daypart each time. The hour to compare with is that of the last play, if
// at most six whole months back; in list 1 a scheduled time at least a minute after the air time
// replaces it. With neither, the song passes. Last played at 8, it is refused at 10 and accepted
// at 14.
bool RotationEngine::daypart_rotation_ok(int list, double air_time, std::int32_t song) const {
    const song_record& s = tables_.archive.songs[static_cast<std::size_t>(song)];
    if (!song_spans_dayparts(song)) return true;
    if (s.daypart_flag == 0) return true;
    std::optional<int> reference;
    if (const auto months = elapsed_months(s.last_play, air_time); months && *months >= 0 && *months <= 6)
        reference = hour_of(s.last_play);
    if (list == 1) {
        if (const auto minutes = elapsed_seconds(air_time, s.scheduled_time); minutes && *minutes >= 60)
            reference = hour_of(s.scheduled_time);
    }
    if (!reference) return true;
    return daypart_of_hour(*reference) != daypart_of_hour(hour_of(air_time));
}

void RotationEngine::revert_rotation_song(playout_element& e) {
    // Only songs the rotation itself put in are turned back; those placed by hand lack the flag
    // and stay.
    if (e.kind != element_kind::song || !(e.item_flags & item_flag::rotation_song)) return;
    const float length = static_cast<float>(tables_.config.studio_settings->default_item_duration);
    // Clears all flags, the rotation mark included, so a second call leaves the element alone. The
    // length returns to the default because the song's own length no longer applies.
    e.item_flags = 0;
    e.kind = element_kind::genre_request;
    e.duration = length;
    e.cue_points.end = length;
}

void RotationEngine::revert_rotation(int list) {
    for (int p = 1; p <= kLastPlace; ++p)
        if (playout_element* e = list_element(list, p)) revert_rotation_song(*e);
    // After all places have changed, since their lengths have changed too; the display follows so
    // that it shows the new times.
    if (ports_.times) ports_.times->calcola_oraprevista(list);
    if (ports_.display) ports_.display->display_playlist(list);
}

// Turns the songs of an earlier filling back into requests, then chooses for every request anew.
// done gets the number of songs placed. It is called before this function returns if the list is
// unknown or the work fits into one turn, otherwise from a later turn.
void RotationEngine::fill_rotation(int list, std::function<void(int chosen)> done) {
    if (!list_element(list, 1)) {
        if (done) done(0);
        return;
    }
    revert_rotation(list);
    if (ports_.progress) {
        // Cleared first, because a stop left over from an earlier run would end this one before
        // its first request.
        ports_.progress->clear_stop_request();
        ports_.progress->show_progress(tables_.config.texts.text(877), "", false);
    }
    fill_step(list, 1, 0, std::move(done));
}

void RotationEngine::fill_step(int list, int position, int chosen, std::function<void(int)> done) {
    // The requests of one turn, for kFillTurnMs at most (all of them without a post); the places
    // without a request are passed over.
    const std::int64_t turn_ends = clock_.monotonic_ms() + kFillTurnMs;
    for (;;) {
        const bool cancelled = ports_.progress && ports_.progress->stop_requested();
        // The place is tested before the element is read: list_element gives null past the last
        // place. Inside the range it cannot be null, as fill_rotation has checked the list.
        while (!cancelled && position <= kLastPlace &&
               list_element(list, position)->kind != element_kind::genre_request)
            ++position;
        if (cancelled || position > kLastPlace) {
            if (ports_.progress) ports_.progress->hide_progress();
            if (ports_.display) ports_.display->display_playlist(list);
            if (done) done(chosen);
            return;
        }
        CanzoneTrasformaGenere(list, position, 0);
        playout_element* e = list_element(list, position);
        // The element's kind is the sign of success, since the return value does not tell. Files
        // that stayed media files are neither counted nor marked, so a later revert leaves them as
        // they are.
        if (e->kind == element_kind::song) {
            e->item_flags |= item_flag::rotation_song;
            ++chosen;
        }
        ++position;
        // Tested after a request has been handled, so each turn makes progress however short the
        // time. The place has already been moved on, and the next turn does not repeat it. Without
        // a later port the loop does not stop here, so the port is present below.
        if (ports_.later && clock_.monotonic_ms() >= turn_ends) break;
    }
    if (ports_.display) ports_.display->display_playlist(list);
    // The engine must outlive the posted call, which keeps only a plain pointer to it. The lambda
    // is mutable so that done can be moved on to the next turn.
    ports_.later->after(0, [this, list, position, chosen, done = std::move(done)]() mutable {
        guarded("fill_rotation", [&] { fill_step(list, position, chosen, std::move(done)); });
    });
}

void RotationEngine::count_songs() {
    if (ports_.hit_list) ports_.hit_list->count_songs();
}

}  // namespace vorna
