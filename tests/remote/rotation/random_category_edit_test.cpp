// The category editor's writing of the selected entries: every selected entry gets the codes and the
// option and is sent, a media file's trailer gets the codes and the entry's cue points, a minilist is
// not touched, and codes that cannot be saved, an entry the studio changed meanwhile or a name that
// leads outside the folder change nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/fixed_field.h"
#include "remote/rotation/random_category_edit.h"
#include "remote/songs/tag_trailer_io.h"
#include "remote/studiolink/studio_sender.h"
#include "rotation_fixture.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

class RandomCategoryEditTest : public test::RotationFixture {
protected:
    void SetUp() override {
        RotationFixture::SetUp();
        folder = app() + "Download/Random/";
        fs::create_directories(folder);
    }
    random_category_record& entry(std::int32_t i, const std::string& name, std::uint8_t kind = 4) {
        random_category_record& r = state.random.random_table[static_cast<std::size_t>(i)];
        r = random_category_record{};
        r.entry_kind = kind;
        write_field(r.entry_name, name);
        write_field(r.category_codes[0], "OLD");
        r.entry_cue.intro = 1.5f;
        r.entry_cue.end = 30.0f;
        return r;
    }
    CategoryEditResult apply(const CategoryEdit& edit, const std::vector<CategoryTarget>& targets) {
        return apply_category_edit(state.random, edit, targets, folder, state.config.texts,
                                   {program, {nullptr, &link, nullptr}, program});
    }

    std::string folder;
    std::vector<std::string> studio, shown;
    // The catalogue's RemoteUpdate and the message window.
    struct Program final : CategoryUpdates, OperatorMessages {
        RandomCategoryEditTest& t;
        explicit Program(RandomCategoryEditTest& test) : t(test) {}
        void send_category(std::int32_t i) override { t.sent.push_back(i); }
        void show_message(const std::string&, const std::string& text, int) override {
            t.shown.push_back(text);
        }
        void report_wrong_file_version(const std::string&, float) override {}
    } program{*this};
    // The studio link: what it was given to send.
    struct Link final : StudioSender {
        std::vector<std::string>& sent;
        explicit Link(std::vector<std::string>& to) : sent(to) {}
        void send_to_studio(std::string payload) override { sent.push_back(std::move(payload)); }
    } link{studio};
    std::vector<std::int32_t> sent;
};

TEST_F(RandomCategoryEditTest, EverySelectedEntryTakesTheCodesAndAMediaFileItsTrailer) {
    entry(1, "a.mp3");
    entry(2, "block.mpl", 2);
    test::write_bytes(folder + "a.mp3", std::vector<std::uint8_t>(2000, 0x11));
    test::write_bytes(folder + "block.mpl", {'x', 'y'});
    CategoryEdit edit{{" NEWS ", "LONGERTHANTENCHARS", ""}, true};
    const CategoryEditResult r = apply(edit, {{1, "a.mp3"}, {2, "block.mpl"}});

    EXPECT_FALSE(r.refused);
    EXPECT_EQ(r.applied, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(sent, (std::vector<std::int32_t>{1, 2}));
    for (std::size_t i : {1u, 2u}) {
        const random_category_record& e = state.random.random_table[i];
        EXPECT_EQ(read_field(e.category_codes[0]), "NEWS");
        EXPECT_EQ(read_field(e.category_codes[1]), "LONGERTHAN");
        EXPECT_EQ(read_field(e.category_codes[2]), "");
        EXPECT_EQ(e.remove_duplicate, 1);
    }
    // The media file got a trailer with the codes and the cues; the minilist is as it was.
    tag_trailer t{};
    ASSERT_EQ(read_tag_trailer(folder + "a.mp3", t), -1);
    EXPECT_EQ(read_field(t.tag_genre1), "NEWS");
    EXPECT_EQ(read_field(t.tag_genre2), "LONGERTHAN");
    EXPECT_FLOAT_EQ(t.cue_points.intro, 1.5f);
    EXPECT_FLOAT_EQ(t.cue_points.end, 30.0f);
    EXPECT_EQ(fs::file_size(folder + "a.mp3"), 2000u + kTagTrailerSize);
    EXPECT_EQ(test::read_bytes(folder + "block.mpl"), (std::vector<std::uint8_t>{'x', 'y'}));
    ASSERT_EQ(studio.size(), 1u) << "the trailer went to the studio";
    EXPECT_NE(studio[0].find("a.mp3;"), std::string::npos);
}

TEST_F(RandomCategoryEditTest, CodesThatCannotBeSavedChangeNoEntry) {
    entry(1, "a.mp3");
    for (const CategoryEdit& edit :
         {CategoryEdit{{"NEWS", "A/B", ""}, false}, CategoryEdit{{"X:Y", "", ""}, false},
          CategoryEdit{{"NEWS", "", "NEWS"}, false}, CategoryEdit{{"TA\tB", "", ""}, false}}) {
        SCOPED_TRACE(edit.codes[0] + "|" + edit.codes[1] + "|" + edit.codes[2]);
        shown.clear();
        const CategoryEditResult r = apply(edit, {{1, "a.mp3"}});
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(read_field(state.random.random_table[1].category_codes[0]), "OLD");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("Nothing was saved"), std::string::npos);
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(RandomCategoryEditTest, AnEntryTheStudioChangedOrAnUnsafeNameIsLeftAlone) {
    entry(1, "a.mp3");
    entry(2, "b.mp3");
    entry(3, "..\\..\\outside.mp3");
    // The studio deleted entry 2 and put another file into entry 1 while the rows were shown.
    state.random.random_table[2].entry_kind = 0;
    write_field(state.random.random_table[1].entry_name, "other.mp3");
    entry(4, "fine.mp3");
    const CategoryEditResult r = apply(
        {{"NEWS", "", ""}, false}, {{1, "a.mp3"}, {2, "b.mp3"}, {3, "..\\..\\outside.mp3"}, {4, "fine.mp3"}});
    EXPECT_EQ(r.applied, std::vector<std::int32_t>{4});
    EXPECT_EQ(r.left_alone.size(), 3u);
    EXPECT_EQ(read_field(state.random.random_table[1].category_codes[0]), "OLD");
    EXPECT_EQ(read_field(state.random.random_table[3].category_codes[0]), "OLD");
    EXPECT_FALSE(fs::exists(app() + "outside.mp3"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("a.mp3: the studio deleted or replaced this entry meanwhile"), std::string::npos);
}

}  // namespace
}  // namespace vorna
