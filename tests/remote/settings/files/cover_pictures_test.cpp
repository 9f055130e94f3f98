// The picture buttons' file steps: a chosen picture becomes the cover folder's file of a base name,
// from another folder by a copy, from inside the cover folder by a rename that first clears the old
// files of that name; a removed cover takes its bitmaps in Temp with it.
#include <gtest/gtest.h>

#include <filesystem>

#include "remote/settings/cover_pictures.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

TEST(CoverPictures, AChosenPictureBecomesTheCoverOfItsName) {
    test::TempFolder root;
    const std::string covers = root.file("covers/"), outside = root.file("outside/"),
                      temp = root.file("temp/");
    for (const std::string& f : {covers, outside, temp}) fs::create_directories(f);
    test::write_text(outside + "photo.png", "outside picture");

    // From another folder: copied, the chosen file stays, an older cover of the name goes.
    test::write_text(covers + "morning.JPG", "older cover");
    test::write_text(covers + "Morning band.png", "another band");
    CoverChoice c = place_cover_picture(outside + "photo.png", covers, "Morning");
    EXPECT_EQ(c.target, covers + "Morning.png");
    EXPECT_TRUE(c.made);
    EXPECT_EQ(test::read_text(covers + "Morning.png"), "outside picture");
    EXPECT_TRUE(fs::exists(outside + "photo.png"));
    EXPECT_FALSE(fs::exists(covers + "morning.JPG"));
    EXPECT_TRUE(fs::exists(covers + "Morning band.png"));

    // From inside the cover folder under another name: the old files of the name go, it is renamed.
    test::write_text(covers + "Morning.jpg", "old cover");
    test::write_text(covers + "scan.png", "inside picture");
    c = place_cover_picture(covers + "scan.png", covers, "Morning");
    EXPECT_EQ(c.target, covers + "Morning.png");
    EXPECT_TRUE(c.made);
    EXPECT_FALSE(fs::exists(covers + "Morning.jpg"));
    EXPECT_FALSE(fs::exists(covers + "scan.png"));
    EXPECT_EQ(test::read_text(covers + "Morning.png"), "inside picture");

    // The cover itself: left as it is.
    c = place_cover_picture(covers + "morning.png", covers, "Morning");
    EXPECT_FALSE(c.made);
    EXPECT_EQ(c.target, covers + "Morning.png");

    // No cover folder, no name, a copy that fails: nothing placed.
    EXPECT_TRUE(place_cover_picture(outside + "photo.png", "", "Morning").target.empty());
    EXPECT_TRUE(place_cover_picture(outside + "photo.png", covers, "").target.empty());
    EXPECT_TRUE(place_cover_picture(outside + "missing.png", covers, "Evening").target.empty());
    EXPECT_FALSE(fs::exists(covers + "Evening.png"));

    // Removing: the cover and its bitmaps, nothing else.
    test::write_text(temp + "Morning320.bmp", "bitmap");
    test::write_text(temp + "Other320.bmp", "bitmap");
    remove_cover_picture(covers + "Morning.png", temp);
    EXPECT_FALSE(fs::exists(covers + "Morning.png"));
    EXPECT_FALSE(fs::exists(temp + "Morning320.bmp"));
    EXPECT_TRUE(fs::exists(temp + "Other320.bmp"));
}

}  // namespace
}  // namespace vorna
