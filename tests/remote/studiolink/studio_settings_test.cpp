// The studio configuration block from VornaStudiocfg.tmp: the accepted version, short blocks, the
// folder fields replaced by this installation's folders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/core/app_folder.h"
#include "platform/text/fixed_field.h"
#include "remote/studiolink/studio_settings_loader.h"
#include "support/test_support.h"

using namespace vorna;

namespace {

// Gives the four raw bytes of the float as they lie in memory, which is how the file starts. The
// configuration block follows directly behind them.
std::string version_bytes(float v) {
    std::string b(4, '\0');
    std::memcpy(b.data(), &v, 4);
    return b;
}

class StudioSettingsTest : public test::AppFolderFixture {
protected:
    // The hooks note what the loader asks for instead of doing it, so a test can go on after "end
    // the program". They capture this, so they must not be used after the fixture is gone.
    StudioSettingsHooks hooks() {
        StudioSettingsHooks h;
        // Turns a text number into a readable mark, 786 into "T786", so the expected strings show
        // which texts were used without any language file.
        h.text = [](int n) { return "T" + std::to_string(n); };
        h.message_box = [this](const std::string& title, const std::string& text) {
            boxes.push_back(title + "|" + text);
        };
        h.end_program = [this](const std::string& code) { end_code = code; };
        h.apply_list_looks = [this] { ++looks; };
        return h;
    }
    std::string file() { return app() + "Download/VornaStudiocfg.tmp"; }
    std::unique_ptr<studio_settings_block> block = std::make_unique<studio_settings_block>();
    std::vector<std::string> boxes;
    std::string end_code;
    int looks = 0;
};

// Runs once with a file of version 8.80 and once without a file. Both must refuse, show one box,
// ask for the end with code "1" and leave a zeroed block.
TEST_F(StudioSettingsTest, AnotherVersionOrNoFileEndsTheProgramWithTheBlockZero) {
    for (const bool present : {true, false}) {
        boxes.clear();
        end_code.clear();
        // The block's bytes are 0x11, not zero, so a loader that copied them in spite of the
        // version would be noticed.
        if (present) test::write_text(file(), version_bytes(8.80f) + std::string(50076, '\x11'));
        // A value left from before, so the later check for 0 proves that the block is cleared and
        // not merely left alone.
        block->default_artist_distance = 9;
        EXPECT_FALSE(load_studio_settings(*block, hooks()));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], present ? "T786|T1228 8.81\r\nT1555 1.80" : "T786|T1228 8.81\r\nT1555 1.00");
        EXPECT_EQ(end_code, "1");
        EXPECT_EQ(block->default_artist_distance, 0);
        EXPECT_EQ(read_field(block->cover_folder), "");
        // Takes the file away before the round that needs it absent.
        std::remove(file().c_str());
    }
}

TEST_F(StudioSettingsTest, AShortBlockLoadsWhatItHoldsAndTheFoldersAreLocal) {
    std::string block_bytes(100, '\0');
    // The offsets 96 and 99 are where the two fields checked below lie. The 8 at 97 shows that the
    // first field is one byte wide: read as two bytes, 07 08 would give 2055 and not 7.
    block_bytes[96] = 7;
    block_bytes[97] = 8;
    block_bytes[99] = 9;
    std::string file_bytes = version_bytes(8.81f) + block_bytes;
    test::write_text(file(), file_bytes);
    // Fills the block with 0x55 first. Only then does a zero at byte 100, the first one the file
    // no longer holds, show that the loader cleared the rest.
    std::memset(block.get(), 0x55, sizeof *block);
    EXPECT_TRUE(load_studio_settings(*block, hooks()));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(end_code, "");
    EXPECT_EQ(block->default_artist_distance, 7);
    EXPECT_EQ(block->hit_list_distance, 9);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(block.get())[100], 0);  // the rest is zero
    // The file ends long before the folder fields, so these values can't come from it: the loader
    // writes them itself, in the stored form with backslashes that starts at the program's folder.
    EXPECT_EQ(read_field(block->static_video_folder), "\\Download\\VideoStatic\\");
    EXPECT_EQ(read_field(block->cover_folder), "\\Download\\Pictures\\");
    EXPECT_EQ(read_field(block->song_announcement_folder), "\\Download\\Songs\\SongAnnouncement\\");
    EXPECT_EQ(looks, 1);
}

TEST_F(StudioSettingsTest, StudioFoldersInTheBlockAreReplaced) {
    std::string block_bytes(50076, '\0');
    const std::string studio_folder = "D:\\Studio\\Pictures\\";
    // Puts a studio path where cover_folder lies in the block. The two lengths are equal, so the
    // bytes behind it do not move.
    block_bytes.replace(3816, studio_folder.size(), studio_folder);
    block_bytes[916] = 5;  // used as it is: only the start-up value is range-tested
    test::write_text(file(), version_bytes(8.81f) + block_bytes);
    EXPECT_TRUE(load_studio_settings(*block, hooks()));
    EXPECT_EQ(read_field(block->cover_folder), "\\Download\\Pictures\\");
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(block.get())[916], 5);
}

}  // namespace
