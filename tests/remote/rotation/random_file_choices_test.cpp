// The random-file chooser on values: the codes its combos offer, the entries its request matches and
// its values from the work element.
#include <gtest/gtest.h>

#include "platform/text/fixed_field.h"
#include "remote/rotation/random_file_choices.h"
#include "rotation_fixture.h"

namespace vorna {
namespace {

class RandomFileChoicesTest : public test::RotationFixture {
protected:
    random_category_record& entry(std::int32_t i, std::initializer_list<const char*> codes) {
        random_category_record& r = state.random.random_table[static_cast<std::size_t>(i)];
        r.entry_kind = 4;
        write_field(r.entry_name, "f" + std::to_string(i) + ".mp3");
        std::size_t c = 0;
        for (const char* code : codes) write_field(r.category_codes[c++], code);
        return r;
    }
    std::int32_t count(std::array<std::string, 8> texts, int combination = 0) {
        RandomFileChooserValues v;
        v.request_text = std::move(texts);
        v.request_16_index = combination;
        return count_chooser_matches(state.random, v, state.config.texts);
    }
};

TEST_F(RandomFileChoicesTest, TheCodesAreOfferedOnceWithoutTheirPercentMark) {
    entry(1, {"jin", "NEWS%"});
    entry(2, {"NEWS", "", "Ads"});
    entry(3, {"JIN"});
    EXPECT_EQ(chooser_category_codes(state.random), (std::vector<std::string>{"Ads", "JIN", "jin", "NEWS"}));
}

TEST_F(RandomFileChoicesTest, TheCountIgnoresValidityAndWithholding) {
    entry(1, {"JIN", "NEWS"});
    entry(2, {"JIN"}).entry_state = -1;
    entry(3, {"NEWS"}).entry_rule = validity_rule{0, 0, 0, 0, 0};  // never valid
    entry(4, {"ADS"});
    const std::string all = state.config.texts.text(128);
    EXPECT_EQ(count({"", "", "JIN", "", "", "", "", ""}), 2);
    EXPECT_EQ(count({"", "", "JIN", "NEWS", "", "", "", ""}), 3);     // any of them
    EXPECT_EQ(count({"", "", "JIN", "NEWS", "", "", "", ""}, 1), 1);  // all of them
    EXPECT_EQ(count({"", "", "JIN", "", "", "NEWS", "", ""}), 1);     // excluded
    // "All" in the first field: the second and third do not count either.
    EXPECT_EQ(count({"", "", all, "ADS", "", "", "", ""}), 4);
}

TEST_F(RandomFileChoicesTest, TheValuesComeFromTheWorkElement) {
    RandomFileChooserValues v;
    playout_element folder{};
    folder.kind = element_kind::random_file;
    folder.sub_type = random_sub_type::studio_category;
    write_field(folder.second_text, "C:\\Beds\\");
    folder.choice_mode = 4;
    preset_chooser(v, folder, state.config.texts);
    EXPECT_EQ(v.tab, 2);
    EXPECT_EQ(v.folder_text, "C:\\Beds\\");
    EXPECT_EQ(v.recent_index, 4);

    // An older list: the code in the file text.
    playout_element old{};
    old.kind = element_kind::random_file;
    write_field(old.file_name, "JIN");
    write_field(old.code_b1, "ADS");
    old.codes_moved = 1;
    preset_chooser(v, old, state.config.texts);
    EXPECT_EQ(v.tab, 1);
    EXPECT_EQ(v.request_text[2], "JIN");
    EXPECT_EQ(v.request_text[5], "ADS");
    EXPECT_EQ(v.request_16_index, 1);
    EXPECT_EQ(v.recent_index, 0);

    // Another element leaves the values.
    playout_element song{};
    song.kind = element_kind::song;
    preset_chooser(v, song, state.config.texts);
    EXPECT_EQ(v.request_text[2], "JIN");
}

}  // namespace
}  // namespace vorna
