// The random-file chooser's codes, count and preset.
#include "remote/rotation/random_file_choices.h"

#include <algorithm>

#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "remote/rotation/genre_description.h"
#include "remote/rotation/random_catalogue.h"
#include "remote/songs/song_rotation_tests.h"

namespace vorna {

// Turns the random table and a playlist element into what the chooser shows, and counts the table
// entries a request would match. Apart from preset_chooser, which changes the values passed to it,
// the functions only read their arguments and return a result. Text 128 serves throughout as the
// mark for "no category wanted".
std::vector<std::string> chooser_category_codes(const RandomTables& tables) {
    std::vector<std::string> codes;
    for (std::size_t i = 1; i <= kRandomCategories; ++i) {
        for (const auto& field : tables.random_table[i].category_codes) {
            std::string code = read_field(field);
            // "ROCK%" is offered as "ROCK". A field holding only "%" becomes empty here and is
            // dropped by the next test.
            if (!code.empty() && code.back() == '%') code.pop_back();
            if (!code.empty()) codes.push_back(std::move(code));
        }
    }
    // Comparing the bytes when the lower-case forms are equal puts identical codes side by side,
    // which std::unique needs. "Rock", "pop", "ROCK" become "pop", "ROCK", "Rock"; codes differing
    // only in case both stay.
    std::sort(codes.begin(), codes.end(), [](const std::string& a, const std::string& b) {
        const std::string la = ansi_lower_case(a), lb = ansi_lower_case(b);
        return la != lb ? la < lb : a < b;
    });
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

std::int32_t count_chooser_matches(const RandomTables& tables, const RandomFileChooserValues& v,
                                   const LanguageTexts& texts) {
    // Copies, so emptying the wanted codes for text 128 leaves the caller's values as they were.
    std::string wanted[3] = {v.request_text[2], v.request_text[3], v.request_text[4]};
    if (wanted[0] == texts.text(128)) wanted[0] = wanted[1] = wanted[2] = "";
    std::int32_t n = 0;
    for (std::size_t i = 1; i <= kRandomCategories; ++i) {
        const random_category_record& r = tables.random_table[i];
        if (r.entry_kind == 0) continue;
        // -1 is the result counted as a match. The last argument is true only for index 1 of combo
        // 16, so an index of 0 or -1 (nothing chosen) gives the other way of combining.
        if (controllageneri(wanted[0], wanted[1], wanted[2], v.request_text[5], v.request_text[6],
                            v.request_text[7], category_code_list(r), v.request_16_index == 1) == -1)
            ++n;
    }
    return n;
}

void preset_chooser(RandomFileChooserValues& v, const playout_element& e, const LanguageTexts& texts) {
    if (e.kind != element_kind::random_file) return;
    if (e.sub_type == random_sub_type::studio_category) {
        v.tab = 2;
        v.folder_text = read_field(e.second_text);
        // The mode doubles as the index into the list from chooser_pick_modes, which has seven
        // items; a stored 9 becomes 6.
        v.recent_index = std::clamp<int>(e.choice_mode, 0, 6);
        return;
    }
    v.tab = 1;
    const std::string first = read_field(e.code_a1);
    v.request_text[2] = first.empty() ? read_field(e.file_name) : first;
    if (v.request_text[2].empty()) v.request_text[2] = texts.text(128);
    v.request_text[3] = read_field(e.code_a2);
    v.request_text[4] = read_field(e.code_a3);
    v.request_text[5] = read_field(e.code_b1);
    v.request_text[6] = read_field(e.code_b2);
    v.request_text[7] = read_field(e.code_b3);
    v.request_16_index = e.codes_moved == 1 ? 1 : 0;
    v.recent_index = 0;
}

std::vector<std::string> chooser_pick_modes(const LanguageTexts& texts) {
    std::vector<std::string> modes{texts.text(885)};
    for (int m = 1; m <= 6; ++m) modes.push_back(random_mode_text(m, texts));
    return modes;
}

}  // namespace vorna
