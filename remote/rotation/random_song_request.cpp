// The random-song window's rules on its values.
#include "remote/rotation/random_song_request.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/rotation/genre_description.h"

namespace vorna {

namespace {

// Moves the values of a song request between an element record and a form of combos, boxes and
// pages, and keeps the form's choices consistent. The lists must be filled first, by
// fill_random_song_lists and set_song_genres, because a position outside its list is turned into
// -1. Then preset_from_request can load a request, apply_genre_rules settles a genre choice, and
// build_random_song_request writes the element. A choice is a position in a list; the build reads
// genres and numbers through their captions, but languages and rotation modes through their item
// data.
constexpr int kRotationModes[] = {0, 1, 2, 3, 5};
// Indexed by check box number, so place 0 is a filler with no bit. The bits do not follow the box
// order: box 2 has 0x8 and box 3 has 0x4.
constexpr std::uint32_t kOptionBits[kSongRequestChecks] = {0, 0x1, 0x8, 0x4, 0x10, 0x20, 0x40, 0x80};
constexpr int kWanted[3] = {2, 3, 4};
constexpr int kExcluded[3] = {5, 6, 7};

std::string all_text(const LanguageTexts& t) { return t.text(128); }

// The captions of the BPM lists and the lookup in preset_from_request both come from here, so 90
// must be "090" in both to be found.
std::string bpm_text(int bpm) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%03d", bpm);
    return buffer;
}

// A combo's text read as a number: leading digits, anything else 0.
int number_of(std::string_view text) {
    text = trim_blanks(text);
    int v = 0;
    std::size_t i = 0;
    // The bound is tested before each digit, so the value ends at six digits and cannot overflow.
    // "120" gives 120 and "-" gives 0, as does a caption that starts with no digit.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 100000; ++i)
        v = v * 10 + (text[i] - '0');
    return i == 0 ? 0 : v;
}

std::string the_name_of_language(const LanguageList& languages, const LanguageTexts& t, int n) {
    const std::string& name = languages.name(n);
    // Language 0 without a name takes the caption for all languages. The list and the preset both
    // call this, so their captions match.
    return name.empty() && n == 0 ? all_text(t) : name;
}

std::string joined(const RandomSongForm& f, const int (&combos)[3]) {
    return f.text(combos[0]) + " " + f.text(combos[1]) + " " + f.text(combos[2]);
}

}  // namespace

std::string RandomSongForm::text(int combo) const {
    // A negative combo number becomes a huge unsigned one here, so the one size test catches it as
    // well.
    const auto c = static_cast<std::size_t>(combo);
    if (c >= lists.size() || chosen[c] < 0 || chosen[c] >= static_cast<int>(lists[c].size())) return {};
    return lists[c][static_cast<std::size_t>(chosen[c])].caption;
}

int RandomSongForm::item(int combo) const {
    const auto c = static_cast<std::size_t>(combo);
    if (c >= lists.size() || chosen[c] < 0 || chosen[c] >= static_cast<int>(lists[c].size())) return 0;
    return lists[c][static_cast<std::size_t>(chosen[c])].item;
}

void RandomSongForm::choose(int combo, int entry) {
    const auto c = static_cast<std::size_t>(combo);
    if (c >= lists.size()) return;
    chosen[c] = entry >= 0 && entry < static_cast<int>(lists[c].size()) ? entry : -1;
}

void RandomSongForm::choose_text(int combo, std::string_view caption) {
    const auto c = static_cast<std::size_t>(combo);
    if (c >= lists.size()) return;
    if (caption.empty()) {
        chosen[c] = -1;
        return;
    }
    std::vector<ComboEntry>& l = lists[c];
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (l[i].caption == caption) {
            chosen[c] = static_cast<int>(i);
            return;
        }
    }
    if (combo < song_combo::wanted_genre || combo > song_combo::excluded_genre + 2) {
        chosen[c] = -1;
        return;
    }
    // The added entry lasts until set_song_genres rebuilds the list, so that has to run before a
    // request is loaded.
    l.push_back({std::string(caption), 0});
    chosen[c] = static_cast<int>(l.size() - 1);
}

void fill_random_song_lists(RandomSongForm& f, const LanguageTexts& t, const LanguageList& languages,
                            int this_year) {
    using namespace song_combo;
    auto& l = f.lists;
    l[language].clear();
    l[excluded_language] = {{"", 0}};
    for (int n = 0; n < static_cast<int>(kLanguageNameCount); ++n) {
        const std::string name = the_name_of_language(languages, t, n);
        // Unnamed languages are left out, so position and number can differ: if only 3 has no
        // name, position 3 holds language 4. The number has to be read from the item data.
        if (name.empty()) continue;
        l[language].push_back({name, n});
        if (n >= 1 && n <= 254) l[excluded_language].push_back({name, n});
    }
    for (int c : {first_year, last_year}) {
        l[static_cast<std::size_t>(c)] = {{all_text(t), 0}};
        for (int y = this_year; y >= 1950; --y)
            l[static_cast<std::size_t>(c)].push_back({std::to_string(y), y});
    }
    for (int c : {low_rate, high_rate}) {
        l[static_cast<std::size_t>(c)] = {{"-", 0}};
        for (int r = 1; r <= 10; ++r) l[static_cast<std::size_t>(c)].push_back({std::to_string(r), r});
    }
    for (int c : {low_bpm, high_bpm}) {
        l[static_cast<std::size_t>(c)] = {{all_text(t), 0}};
        for (int b = 45; b <= 230; ++b) l[static_cast<std::size_t>(c)].push_back({bpm_text(b), b});
    }
    l[rotation_mode].clear();
    for (int m : kRotationModes) l[rotation_mode].push_back({rotation_mode_text(m, t), m});
    const std::string g = t.text(35), o = t.text(791);
    l[genre_combination] = {{g + "1 " + o + " " + g + "2 " + o + " " + g + "3", 0},
                            {g + "1 + " + g + "2 + " + g + "3", 1}};
    for (int c : {language, excluded_language, first_year, last_year, low_rate, high_rate, low_bpm, high_bpm,
                  rotation_mode, genre_combination})
        if (f.chosen[static_cast<std::size_t>(c)] < 0) f.choose(c, 0);
}

void set_song_genres(RandomSongForm& f, const std::vector<std::string>& genres, const LanguageTexts& t) {
    for (int c = song_combo::wanted_genre; c <= song_combo::excluded_genre + 2; ++c) {
        auto& l = f.lists[static_cast<std::size_t>(c)];
        const int kept = f.chosen[static_cast<std::size_t>(c)];
        l.clear();
        l.push_back({c == song_combo::wanted_genre ? all_text(t) : std::string(), 0});
        for (const std::string& g : genres)
            if (!g.empty()) l.push_back({g, 0});
        // Choosing again checks the old position against the new list: one past its end becomes
        // -1, which combo 2 then replaces by its first entry.
        f.choose(c, kept);
        if (c == song_combo::wanted_genre && f.chosen[static_cast<std::size_t>(c)] < 0) f.choose(c, 0);
    }
}

void preset_from_request(RandomSongForm& f, const playout_element& e, const LanguageTexts& t,
                         const LanguageList& languages) {
    using namespace song_combo;
    if (e.kind != element_kind::genre_request) return;
    f.choose(genre_combination, e.codes_moved > 1 ? 0 : e.codes_moved);
    f.choose_text(language, the_name_of_language(languages, t, e.sub_type));
    if (e.sub_type2 == 0) {
        f.choose(excluded_language, 0);
    } else {
        f.choose_text(excluded_language, languages.name(e.sub_type2));
    }
    const std::string first = read_field(e.code_a1);
    // An empty first code stands for all genres, the same form in which build_random_song_request
    // writes it.
    f.choose_text(wanted_genre, first.empty() ? all_text(t) : first);
    const char* fields[5] = {e.code_a2, e.code_a3, e.code_b1, e.code_b2, e.code_b3};
    for (int i = 0; i < 5; ++i) {
        // Through these pointers the array size of each field is lost, so the length is given by
        // hand. Their order is that of combos 3 to 7.
        const std::string code = read_field(fields[i], 10);
        if (code.empty()) {
            f.choose(3 + i, 0);
        } else {
            f.choose_text(3 + i, code);
        }
    }
    const std::vector<std::string> items = split_on_chars(read_field(e.conditions), ";");
    for (std::size_t i = 0; i < 3; ++i)
        f.boxes[i] = i < items.size() ? cut_and_trim(items[i]) : std::string();
    f.boxes[3] = read_field(e.custom_text);
    // A value the list does not offer falls back to the first entry, so a year of 1940 shows as
    // open. A BPM of 90 is found as "090" at position 46.
    auto number = [&f](int combo, int value, const std::string& caption) {
        if (value == 0) {
            f.choose(combo, 0);
            return;
        }
        const auto& l = f.lists[static_cast<std::size_t>(combo)];
        const auto it =
            std::find_if(l.begin(), l.end(), [&](const ComboEntry& c) { return c.caption == caption; });
        f.choose(combo, it == l.end() ? 0 : static_cast<int>(it - l.begin()));
    };
    number(first_year, e.year_from, std::to_string(e.year_from));
    number(last_year, e.year_to, std::to_string(e.year_to));
    number(low_rate, e.range_from, std::to_string(e.range_from));
    number(high_rate, e.range_to, std::to_string(e.range_to));
    number(low_bpm, e.bpm_from, bpm_text(e.bpm_from));
    number(high_bpm, e.bpm_to, bpm_text(e.bpm_to));
    if (e.day_part == 4) {
        f.page = 2;
        f.folder = read_field(e.second_text);
    } else {
        f.page = 1;
        const auto& l = f.lists[rotation_mode];
        // Searched by item data because position and mode differ: mode 5 stands at position 4.
        const auto it =
            std::find_if(l.begin(), l.end(), [&](const ComboEntry& c) { return c.item == e.day_part; });
        f.choose(rotation_mode, it == l.end() ? 0 : static_cast<int>(it - l.begin()));
    }
    for (int box = 1; box < kSongRequestChecks; ++box)
        f.checks[static_cast<std::size_t>(box)] = (e.song_flags & kOptionBits[box]) != 0;
    const int wanted = f.item(language);
    f.excluded_language_enabled = wanted == 0 || wanted == 255;
    f.pick_mode = std::clamp<int>(e.choice_mode, 0, 6);
}

void apply_genre_rules(RandomSongForm& f, int combo, const LanguageTexts& t) {
    using namespace song_combo;
    const std::string all = all_text(t);
    if (combo >= 2 && combo <= 4) {
        // While combo 2 shows all genres, 3 and 4 are emptied, even when the choice was just made
        // in one of them.
        if (f.shows(wanted_genre, all)) {
            f.choose(3, -1);
            f.choose(4, -1);
        } else {
            const std::string chosen = f.text(combo);
            for (int other : kWanted) {
                if (other == combo || chosen.empty() || f.text(other) != chosen) continue;
                // Combo 2 keeps its genre against a later duplicate: with "Rock" in 2, choosing
                // "Rock" in 3 empties 3. Between 3 and 4 the new choice stays and the older one is
                // emptied.
                if (other == 2) {
                    f.choose(combo, -1);
                    break;
                }
                f.choose(other, -1);
            }
        }
    } else if (combo >= 5 && combo <= 7) {
        const std::string chosen = f.text(combo);
        for (int other : kExcluded)
            if (other != combo && !chosen.empty() && f.text(other) == chosen) f.choose(other, -1);
    }
    if ((combo >= 2 && combo <= 7) || combo == genre_combination) {
        const std::string wanted = joined(f, kWanted);
        if (f.chosen[genre_combination] == 0) {
            for (int c : kExcluded) {
                const std::string excluded = f.text(c);
                if (!excluded.empty() && wanted.find(excluded) != std::string::npos) f.choose(c, -1);
            }
        } else if (f.chosen[genre_combination] == 1) {
            // When all wanted genres are required together, an excluded genre that equals just one
            // of several wanted ones stays. The excluded combos are emptied only when their three
            // texts equal the wanted ones in the same order, letter case aside.
            if (ansi_lower_case(joined(f, kExcluded)) == ansi_lower_case(wanted))
                for (int c : kExcluded) f.choose(c, -1);
        }
    }
}

void reset_random_song_form(RandomSongForm& f, int last_check) {
    // A combo with an empty list, as 14 is here, ends at -1. Page, folder and pick mode are not
    // touched.
    for (int c = 0; c < song_combo::count; ++c) f.choose(c, 0);
    for (int box = 1; box < kSongRequestChecks && box <= last_check; ++box)
        f.checks[static_cast<std::size_t>(box)] = false;
    for (std::string& b : f.boxes) b.clear();
}

playout_element build_random_song_request(RandomSongForm& f, const playout_element& base,
                                          const LanguageTexts& t, float default_duration,
                                          const RandomSongRules& rules) {
    using namespace song_combo;
    // Fields not written below keep the values of base; the folder text, for one, stays when page
    // 1 is shown.
    playout_element e = base;
    e.kind = element_kind::genre_request;
    e.channel_type = 0;
    // Cleared first, so an excluded language in base does not outlast the choice of a wanted one.
    e.sub_type2 = 0;
    e.codes_moved = static_cast<std::uint8_t>(std::max(0, f.chosen[genre_combination]));

    const int wanted = f.item(language);
    if (f.chosen[language] > 0 && wanted != 0) {
        e.sub_type = static_cast<std::uint8_t>(std::clamp(wanted, 0, 255));
        f.excluded_language_enabled = false;
    } else {
        f.excluded_language_enabled = true;
        e.sub_type = 0;
        if (!f.text(excluded_language).empty())
            e.sub_type2 = static_cast<std::uint8_t>(std::clamp(f.item(excluded_language), 0, 255));
    }

    if (f.shows(wanted_genre, all_text(t))) {
        write_field(e.code_a1, "");
        write_field(e.code_a2, "");
        write_field(e.code_a3, "");
    } else {
        write_field(e.code_a1, f.text(2));
        write_field(e.code_a2, f.text(3));
        write_field(e.code_a3, f.text(4));
    }
    write_field(e.code_b1, f.text(5));
    write_field(e.code_b2, f.text(6));
    write_field(e.code_b3, f.text(7));

    // Both separators are written even for empty boxes, so each part keeps its place for the
    // preset: "live" in the second box alone gives ";live;".
    std::string conditions =
        cut_and_trim(f.boxes[0]) + ";" + cut_and_trim(f.boxes[1]) + ";" + cut_and_trim(f.boxes[2]);
    write_field(e.conditions, conditions.substr(0, sizeof e.conditions));
    write_field(e.custom_text, cut_and_trim(f.boxes[3]));

    auto range = [&f, &rules](int low, int high, auto& lower, auto& upper) {
        int a = number_of(f.text(low));
        int b = number_of(f.text(high));
        // For 120 / 90 BPM the swap gives a request of 90 to 120; without it the upper combo
        // returns to its first entry and the request holds 120 to 0, with 0 as the open end.
        if (rules.swap_reversed_ranges) {
            if (a != 0 && b != 0 && b < a) {
                const int chosen_low = f.chosen[static_cast<std::size_t>(low)];
                // Exchanging positions works because both combos of a pair are filled with the
                // same entries.
                f.choose(low, f.chosen[static_cast<std::size_t>(high)]);
                f.choose(high, chosen_low);
                std::swap(a, b);
            }
        } else if (b < a) {
            f.choose(high, 0);
            b = number_of(f.text(high));
        }
        lower = static_cast<std::remove_reference_t<decltype(lower)>>(a);
        upper = static_cast<std::remove_reference_t<decltype(upper)>>(b);
    };
    range(first_year, last_year, e.year_from, e.year_to);
    range(low_rate, high_rate, e.range_from, e.range_to);
    range(low_bpm, high_bpm, e.bpm_from, e.bpm_to);

    if (f.page == 2) {
        // preset_from_request reads 4 as the folder page. kRotationModes has no 4, so the rotation
        // list filled above cannot produce it on page 1.
        e.day_part = 4;
        write_field(e.second_text, cut_and_trim(f.folder));
    } else {
        e.day_part = static_cast<std::uint8_t>(std::clamp(f.item(rotation_mode), 0, 255));
    }

    // Each bit is set or cleared on its own, so bits of song_flags outside kOptionBits come
    // through from base.
    for (int box = 1; box < kSongRequestChecks; ++box) {
        if (f.checks[static_cast<std::size_t>(box)]) {
            e.song_flags |= kOptionBits[box];
        } else {
            e.song_flags &= ~kOptionBits[box];
        }
    }
    e.duration = default_duration;
    e.cue_points.end = default_duration;
    e.choice_mode = static_cast<std::uint8_t>(std::clamp(f.pick_mode, 0, 6));
    return e;
}

}  // namespace vorna
