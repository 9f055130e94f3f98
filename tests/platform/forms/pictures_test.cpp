// Named pictures and the image lists of the element lists.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <map>

#include "platform/core/log.h"
#include "platform/forms/image_list.h"
#include "platform/forms/pictures.h"
#include "support/test_support.h"

using namespace vorna;

// Checks that picture names and image lists lead to the right pixels, and that failures end up in
// the debug log. Pictures are rendered and compared as images, since two list entries may share a
// name and must then look the same. The log serves as the second witness: it has to be empty after
// every named picture was drawn, and has to hold a line after an unknown one was asked for. The
// last test follows a picture onto a window, where it appears with the first show.
class PicturesTest : public test::AppFolderFixture {};

TEST_F(PicturesTest, ElementPicturesAreDistinctExceptWhereTheListNamesOnePictureTwice) {
    const ImageList iml = make_iml();
    ASSERT_EQ(iml.count(), 56);
    std::map<std::string, QImage> by_name;
    std::vector<QImage> images;
    for (int n = 1; n <= 56; ++n) {
        const QImage img = iml.pixmap(n).toImage();
        ASSERT_EQ(img.size(), QSize(32, 32)) << n;
        // Picture numbers start at 1 and this vector at 0, hence the a + 1 and b + 1 below.
        images.push_back(img);
        by_name[iml.picture_name(n)] = img;
    }
    for (int a = 0; a < 56; ++a)
        for (int b = a + 1; b < 56; ++b) {
            const bool same_name = iml.picture_name(a + 1) == iml.picture_name(b + 1);
            // Works both ways: equal names must give equal images, and different names different
            // ones.
            EXPECT_EQ(images[a] == images[b], same_name) << a + 1 << " " << b + 1;
        }
    EXPECT_EQ(iml.picture_name(15), iml.picture_name(25));
    EXPECT_EQ(iml.picture_name(53), iml.picture_name(54));
    EXPECT_TRUE(iml.icon(57).isNull());  // one past the end: no picture
    EXPECT_TRUE(iml.icon(0).isNull());

    const ImageList iml48 = make_iml48();
    EXPECT_EQ(iml48.pixmap(1).size(), QSize(48, 48));
    EXPECT_EQ(iml48.picture_name(53), ":vornastudio");
    EXPECT_EQ(iml48.picture_name(54), ":microphone2");
    EXPECT_EQ(make_iml24().picture_name(7), ":video24");

    // A contact sheet of every named picture, for looking at.
    const auto names = picture_names();
    // Ten cells of 52 pixels a row, each a 48 pixel picture with a margin of 2. Adding 9 rounds
    // the rows up: 60 names need 6 rows, 61 need 7.
    QImage sheet(10 * 52, static_cast<int>((names.size() + 9) / 10) * 52, QImage::Format_RGB32);
    sheet.fill(QColor(60, 50, 60));
    QPainter p(&sheet);
    for (std::size_t i = 0; i < names.size(); ++i)
        p.drawPixmap(static_cast<int>(i % 10) * 52 + 2, static_cast<int>(i / 10) * 52 + 2,
                     picture(names[i], 48));
    // The painter has to let go of the image before it is saved.
    p.end();
    sheet.save(QString::fromStdString(test::output_dir() + "pictures.png"));
    EXPECT_EQ(test::read_text(debug_log_path()), "");  // every named picture rendered from its glyph
}

TEST_F(PicturesTest, AnUnknownPictureShowsAPlaceholderAndIsLogged) {
    const QPixmap pm = picture(":nonesuch32", 32);
    EXPECT_EQ(pm.size(), QSize(32, 32));
    EXPECT_FALSE(picture_exists(":nonesuch32"));
    EXPECT_NE(test::read_text(debug_log_path()).find("\tPicture not found: :nonesuch32\r\n"),
              std::string::npos);
    EXPECT_EQ(picture(":waveback", QSize(472, 230)).size(), QSize(472, 230));
}

TEST_F(PicturesTest, ABackgroundPictureIsOnTheWindowFromItsFirstShow) {
    QWidget window;
    window.resize(60, 90);
    set_background_picture(&window, ":background2", QSize(60, 90));
    EXPECT_FALSE(window.autoFillBackground()) << "a window not shown yet has no picture";
    window.show();
    const QImage shot = window.grab().toImage();
    const QImage expected = picture(":background2", QSize(60, 90)).toImage();
    for (const QPoint at : {QPoint(5, 2), QPoint(30, 45), QPoint(55, 87)})
        EXPECT_EQ(QColor(shot.pixel(at)), QColor(expected.pixel(at))) << at.x() << "," << at.y();
    // Guards the samples above: on a picture of one flat colour they would match even if it were
    // placed wrongly.
    EXPECT_NE(expected.pixel(5, 2), expected.pixel(5, 87)) << "the picture is a gradient";
    // Shown again later, the window keeps its background.
    window.hide();
    window.show();
    EXPECT_EQ(QColor(window.grab().toImage().pixel(30, 45)), QColor(expected.pixel(30, 45)));
}
