// Picture helpers: bitmaps for picture controls, their caches, the video output's picture and the
// squared covers (with the system's ffmpeg).
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <thread>

#include "components_fixture.h"
#include "remote/settings/components.h"
#include "remote/settings/picture_helpers.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// A picture control that remembers what it was given.
class FakePicture final : public PictureTarget {
public:
    // The back colour is 0x00BBGGRR. The handle matters because it becomes part of the file name
    // of a picture made for the video output.
    FakePicture(int w, int h, std::uint32_t back = 0x000000, std::intptr_t handle = 4242)
        : w_(w), h_(h), back_(back), handle_(handle) {}
    std::string tag() const override { return tag_; }
    void set_tag(const std::string& text) override { tag_ = text; }
    int width() const override { return w_; }
    int client_width() const override { return w_; }
    int client_height() const override { return h_; }
    std::uint32_t back_colour() const override { return back_; }
    std::intptr_t window_handle() const override { return handle_; }
    void set_picture(const QImage& image) override {
        picture = image;
        // The counter tells a control that was not touched from one that was given an empty
        // picture; the image alone would be null in both cases.
        ++pictures_set;
    }
    QImage picture;
    int pictures_set = 0;

private:
    int w_, h_;
    std::uint32_t back_;
    std::intptr_t handle_;
    std::string tag_;
};

// A half-transparent PNG: the left half opaque red, the right half fully transparent.
std::string write_png(const std::string& path, int w = 40, int h = 20) {
    // The format needs an alpha channel, otherwise the right half could not be transparent. At 40
    // x 20 the columns 0 to 19 are red.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) image.setPixelColor(x, y, QColor(255, 0, 0));
    // Saving an image does not create folders, so the parent has to exist first.
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
}

class PictureHelpers : public test::ComponentsTest {};

TEST_F(PictureHelpers, PngIsFlattenedOnTheBackColourAndCached) {
    const std::string png = write_png(app() + "Download/Pictures/Cover Art.png");
    // Blue is the high byte here, while the file name below writes the colour as RRGGBB, hence
    // 0000FF.
    const std::uint32_t blue = 0xFF0000;  // 0x00BBGGRR
    const std::string bmp = convertipngtobmp(png, 300, blue, 0);
    // The cached name is the source name without its blank and dot, then the size and the colour:
    // "Cover Art.png" becomes CoverArtpng_300_0000FF.bmp.
    EXPECT_EQ(bmp, app() + "Temp/CoverArtpng_300_0000FF.bmp");
    const QImage made(QString::fromStdString(bmp));
    ASSERT_FALSE(made.isNull());
    // The size of 300 does not enlarge the picture; 40 x 20 stays as it is.
    EXPECT_EQ(made.size(), QSize(40, 20));
    EXPECT_EQ(made.pixelColor(5, 5), QColor(255, 0, 0));
    // Column 35 lies in the transparent half, so the back colour shows through there.
    EXPECT_EQ(made.pixelColor(35, 5), QColor(0, 0, 255));

    // A changed source is not converted again with option 0, and is with -1.
    write_png(png, 60, 30);
    EXPECT_EQ(QImage(QString::fromStdString(convertipngtobmp(png, 300, blue, 0))).size(), QSize(40, 20));
    EXPECT_EQ(QImage(QString::fromStdString(convertipngtobmp(png, 300, blue, -1))).size(), QSize(60, 30));
}

TEST_F(PictureHelpers, ControlShowsAFileOnceAndAMissingOneEmpty) {
    const std::string png = write_png(app() + "logo.png");
    FakePicture control(200, 100, 0x00FF00);
    std::string file = png;
    imposta_immagine(file, &control, 0);
    // The tag keeps the source path, while the string passed in is changed to the path of the
    // bitmap. The tag is what the next call compares.
    EXPECT_EQ(control.tag(), png);
    EXPECT_EQ(file, app() + "Temp/logopng_200_00FF00.bmp");
    EXPECT_EQ(control.pictures_set, 1);
    EXPECT_EQ(control.picture.pixelColor(35, 5), QColor(0, 255, 0));

    // A fresh copy is needed, since the first string now names the bitmap and would not match the
    // tag.
    std::string again = png;
    imposta_immagine(again, &control, 0);
    EXPECT_EQ(control.pictures_set, 1);  // the tag already names it

    std::string missing = app() + "nothing.jpg";
    imposta_immagine(missing, &control, 0);
    // A missing file still sets a picture, an empty one, so the old picture does not stay on the
    // control.
    EXPECT_EQ(control.pictures_set, 2);
    EXPECT_TRUE(control.picture.isNull());
    // A null control is accepted and nothing happens.
    imposta_immagine(missing, nullptr, 0);
}

TEST(TvPictureSize, LimitsKeepProportions) {
    struct Case {
        int w, h, ew, eh;
    };
    // The limits are 1920 x 1080 and nothing is enlarged. 1000 x 1200 is too high, so the width
    // becomes 1000 * 1080 / 1200 = 900. For 3840 x 4000 the height decides as well: 3840 * 1080 /
    // 4000 = 1036.8, rounded to 1037.
    for (const Case& c : {Case{2560, 1440, 1920, 1080}, Case{1000, 1200, 900, 1080}, Case{800, 600, 800, 600},
                          Case{3840, 4000, 1037, 1080}}) {
        int w = c.w, h = c.h;
        tv_picture_size(w, h);
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.ew, c.eh)) << c.w << "x" << c.h;
    }
}

TEST_F(PictureHelpers, VideoOutputPictureIsFittedAndPaddedPerControl) {
    const std::string png = write_png(app() + "still.png", 100, 100);
    FakePicture output(1000, 1200, 0, 77);
    imposta_immaginetv(png, &output);
    // The name holds the limited size, not the control's 1000 x 1200, and the window handle 77, so
    // each control has its own copy.
    const std::string target = app() + "Temp/stillpng_900x1080_77.bmp";
    ASSERT_TRUE(fs::exists(target));
    ASSERT_EQ(output.picture.size(), QSize(900, 1080));
    // 100 x 100 fitted into 898 x 1079 is 898 x 898, centred: black above and below.
    EXPECT_EQ(output.picture.pixelColor(450, 50), QColor(0, 0, 0));
    // Column 100 is about a tenth of the way across the fitted picture and so lies in the red left
    // half. The black bands are (1080 - 898) / 2 = 91 rows high.
    EXPECT_EQ(output.picture.pixelColor(100, 540), QColor(255, 0, 0));

    // The converted size is reused: a newer source does not change the cached picture.
    const auto before = fs::last_write_time(target);
    write_png(png, 50, 50);
    imposta_immaginetv(png, &output);
    EXPECT_EQ(fs::last_write_time(target), before);
}

TEST_F(PictureHelpers, ThePictureCopiesAreKnownByNameAndNoOtherFile) {
    const std::string png = write_png(app() + "Covers/Q.png", 40, 40);
    const std::string bitmap = convertipngtobmp(png, 64, 0x00FFFFFF, 0);
    // A negative handle puts a minus sign into the file name, and that name must be recognised
    // too.
    FakePicture output(300, 200, 0, -5);
    imposta_immaginetv(png, &output);
    std::vector<std::string> made;
    for (const auto& f : fs::directory_iterator(app() + "Temp/"))
        made.push_back(f.path().filename().string());
    ASSERT_EQ(made.size(), 2u);
    for (const std::string& name : made) EXPECT_TRUE(is_picture_conversion_of(name, png)) << name;
    // Only the last part of the source path counts, and a Windows path with backslashes is split
    // as well.
    EXPECT_TRUE(is_picture_conversion_of(fs::path(bitmap).filename().string(), "C:\\Covers\\Q.png"));

    // Near misses: a colour with five digits or small letters, an extra ending, a size that is no
    // number, a missing last part, another name or extension, and a doubled minus sign.
    for (const char* other :
         {"Qpng_64_FFFFF.bmp", "Qpng_64_ffffff.bmp", "Qpng_64_FFFFFF.bmp.tmp", "Qpng_x_1.bmp",
          "Qpng_64x_1.bmp", "Qpng_64x36_.bmp", "Qpng_notes.bmp", "RQpng_64_FFFFFF.bmp", "Qjpg_64_FFFFFF.bmp",
          "Queue.mp3", "Qpng_.bmp", "Qpng_64x36_--5.bmp"})
        EXPECT_FALSE(is_picture_conversion_of(other, png)) << other;

    // This file also begins with Q, so removal by the first letters alone would take it along.
    test::write_text(app() + "Temp/Queue.mp3", "kept");
    EXPECT_EQ(remove_picture_conversions(app() + "Temp/", png), 2);
    made.clear();
    for (const auto& f : fs::directory_iterator(app() + "Temp/"))
        made.push_back(f.path().filename().string());
    EXPECT_EQ(made, std::vector<std::string>{"Queue.mp3"});
}

TEST(CoverSize, FromTheStudioText) {
    struct Case {
        const char* text;
        int n;
    };
    // The leading number is the size, so 800:600 gives 800. Where it is missing, too small as in
    // 64:64 or too large as in 5000x5000, 320 is used instead of the nearest limit.
    for (const Case& c :
         {Case{"500x500", 500}, Case{"1000", 1000}, Case{"64:64", 320}, Case{"", 320}, Case{"800:600", 800},
          Case{"5000x5000", 320}, Case{"128x128", 128}, Case{"abc", 320}}) {
        EXPECT_EQ(cover_size_from_text(c.text), c.n) << c.text;
    }
}

TEST_F(PictureHelpers, CoverIsSquaredByFfmpegInPlace) {
    if (find_program("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string cover = app() + "Covers/artist - title.jpg";
    fs::create_directories(app() + "Covers");
    QImage wide(200, 100, QImage::Format_RGB888);
    wide.fill(QColor(250, 250, 250));
    ASSERT_TRUE(wide.save(QString::fromStdString(cover), "JPG"));

    // The explicit length of 10 keeps the three zero bytes behind the seven characters, and the
    // size must still be read as 500.
    ASSERT_TRUE(fit_picture_to_cover_size(cover, std::string("500x500\0\0\0", 10)));
    const QImage squared(QString::fromStdString(cover));
    ASSERT_EQ(squared.size(), QSize(500, 500));
    // 200 x 100 becomes 500 x 250, which leaves bands of 125 rows above and below. JPEG is lossy,
    // so the colours are compared with limits instead of exact values.
    EXPECT_LT(squared.pixelColor(250, 10).red(), 20);    // the near-black band above
    EXPECT_GT(squared.pixelColor(250, 250).red(), 200);  // the picture in the middle
    for (const auto& e : fs::directory_iterator(app() + "Temp"))
        EXPECT_EQ(e.path().filename().string().find("cover_fit_"), std::string::npos);

    // Without ffmpeg the cover stays as it was.
    const std::string before = test::read_text(cover);
    PictureTools none;
    // The search path names just one folder without ffmpeg, so an installed one is not found.
    none.program_search_path = {app() + "empty-folder/"};
    EXPECT_FALSE(fit_picture_to_cover_size(cover, "320", none));
    EXPECT_EQ(test::read_text(cover), before);
    EXPECT_NE(main_log().find("ffmpeg is not on the search path"), std::string::npos);

    // A file that is no picture: ffmpeg fails and the file is kept.
    test::write_text(app() + "Covers/broken.jpg", "not a picture");
    EXPECT_FALSE(fit_picture_to_cover_size(app() + "Covers/broken.jpg", "320"));
    EXPECT_EQ(test::read_text(app() + "Covers/broken.jpg"), "not a picture");
}

}  // namespace
}  // namespace vorna
