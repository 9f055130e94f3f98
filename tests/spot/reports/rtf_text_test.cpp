// The RTF subset: tokens that join back byte for byte, the visible text, placeholder replacement that
// keeps the formatting, and the document reader and writer (stable through a save and a load).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <random>
#include <string>

#include "spot/reports/rtf_document.h"
#include "spot/reports/rtf_text.h"
#include "tests/support/test_support.h"

namespace vorna {
namespace {

// The path is rooted at VORNA_SOURCE_DIR, a string set by the build, so the data is found whatever
// directory the test runs from.
std::string fixture(const std::string& name) {
    return test::read_text(std::string(VORNA_SOURCE_DIR) + "/tests/spot/reports/data/" + name);
}

TEST(RtfText, TokensJoinBackAndTheVisibleText) {
    const std::string rtf = fixture("PrintItem.rtf");
    EXPECT_EQ(rtf_join(rtf_tokens(rtf)), rtf);
    const std::string odd = "{\\rtf1 a\\'e9b\\u8364?c\\~\\{x\\}{\\*\\gen skip}\\tab d\\par\r\n\\b0 e\\";
    EXPECT_EQ(rtf_join(rtf_tokens(odd)), odd);
    EXPECT_EQ(rtf_plain_text(odd),
              "a\xe9"
              "b\x80"
              "c {x}\td\r\ne");  // the euro sign in the code page
    // 24 characters are the heading's 15, the two of the line break and the 7 of "Date: %".
    EXPECT_EQ(rtf_plain_text(rtf).substr(0, 24), "Schedule report\r\nDate: %");

    // Any bytes at all: the tokens join back, the readers and the replacement never fail.
    std::mt19937 random(42);
    // The alphabet leans on backslashes, braces, quotes and digits so that broken escapes and
    // unbalanced groups turn up often; the fixed seed repeats the same 500 texts on each run.
    const std::string alphabet = "\\{}'abu0123456789- \r\n%*\x80\xe9";
    for (int n = 0; n < 500; ++n) {
        std::string text = "{\\rtf1 ";
        for (int k = 0, length = static_cast<int>(random() % 60); k < length; ++k)
            text += alphabet[random() % alphabet.size()];
        ASSERT_EQ(rtf_join(rtf_tokens(text)), text);
        rtf_plain_text(text);
        // The replacement edits its argument in place, so it works on a copy and the reader below
        // still gets the untouched text.
        std::string copy = text;
        rtf_replace_first(copy, "%a%", "x{y}");
        QTextDocument doc;
        EXPECT_TRUE(read_rtf(text, doc));
    }
}

TEST(RtfText, ReplacingThePlaceholderKeepsItsFormat) {
    struct Case {
        const char* rtf;
        const char* placeholder;
        const char* value;
        const char* result;  // nullptr: not found
    };
    // Matching ignores letter case and stops at the first hit. A placeholder split by formatting
    // puts the whole value where its first character stood and leaves the group behind: "%na{\i
    // me}%" becomes the value followed by "{\i }". The value is escaped on the way in: braces and
    // backslashes get a backslash, a line break becomes \par, byte E9 becomes \'e9. A raw line
    // break inside the placeholder is no obstacle, but a hex character is, and names in the font
    // table are not text.
    const Case cases[] = {
        {"{\\rtf1 {\\b %name%} and %name%}", "%NAME%", "Acme", "{\\rtf1 {\\b Acme} and %name%}"},
        {"{\\rtf1 %na{\\i me}%!}", "%name%", "A{b}\\", "{\\rtf1 A\\{b\\}\\\\{\\i }!}"},
        {"{\\rtf1 %na\r\nme%}", "%name%", "x", "{\\rtf1 x\r\n}"},
        {"{\\rtf1 two\r\nlines %log%}", "%log%", "a\r\nb\xe9", "{\\rtf1 two\r\nlines a\\par b\\'e9}"},
        {"{\\rtf1 {\\fonttbl{\\f0 %name%;}}%name%}", "%name%", "A", "{\\rtf1 {\\fonttbl{\\f0 %name%;}}A}"},
        {"{\\rtf1 %na\\'e9me%}", "%name%", "x", nullptr},
        {"{\\rtf1 %name}", "%name%", "x", nullptr},
    };
    for (const Case& c : cases) {
        std::string rtf = c.rtf;
        EXPECT_EQ(rtf_replace_first(rtf, c.placeholder, c.value), c.result != nullptr) << c.rtf;
        // A failed search must leave the text exactly as it was, so the expected result falls back
        // to the input.
        EXPECT_EQ(rtf, c.result ? c.result : c.rtf);
        EXPECT_EQ(rtf_contains(c.rtf, c.placeholder), c.result != nullptr) << c.rtf;
    }
}

TEST(RtfDocument, ReadsTheTemplatesFormats) {
    QTextDocument doc;
    ASSERT_TRUE(read_rtf(fixture("PrintItem.rtf"), doc));
    const QTextBlock heading = doc.begin();
    EXPECT_EQ(heading.text(), "Schedule report");
    EXPECT_EQ(heading.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat h = heading.begin().fragment().charFormat();
    EXPECT_EQ(h.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(h.fontPointSize(), 16.0);
    EXPECT_EQ(h.fontFamilies().toStringList().value(0), "Times New Roman");

    // The date line stands between the heading and the customer line, hence two steps.
    QTextBlock customer = heading.next().next();
    EXPECT_EQ(customer.text(), "Customer: %NAME%");
    EXPECT_EQ(customer.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QTextCursor c(customer);
    // "Customer: " takes 10 characters, so position 12 lies two characters inside %NAME%. A cursor
    // reports the format of the character before it, which here is the N.
    c.setPosition(customer.position() + 12);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0), "Arial");
    EXPECT_DOUBLE_EQ(c.charFormat().fontPointSize(), 10.0);
    EXPECT_FALSE(read_rtf("plain text", doc));
    // Malformed input reads as far as it makes sense, never throws.
    ASSERT_TRUE(read_rtf("{\\rtf1 a\\'zzb\\'4\\u\\fs-4 c{{{\\b d}", doc));
    EXPECT_EQ(doc.toPlainText(), "a?zzb?cd");
    EXPECT_EQ(rtf_plain_text("{\\rtf1 a\\'zzb\\'4\\u\\fs-4 c{{{\\b d}"), "a?zzb?cd");
}

TEST(RtfDocument, SaveAndLoadAreByteStableWithAPicture) {
    QTextDocument doc;
    ASSERT_TRUE(read_rtf(fixture("PrintItem.rtf"), doc));
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    // The picture is registered under a name, and the image format inserted below refers to it by
    // that same name; without the resource there would be no pixels to write.
    doc.addResource(QTextDocument::ImageResource, QUrl("picture"), image);
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString::fromUtf8("Caf\u00e9 \u20ac\ttab {x}"));
    QTextImageFormat f;
    f.setName("picture");
    f.setWidth(40);
    f.setHeight(30);
    cursor.insertImage(f);

    const std::string first = write_rtf(doc);
    QTextDocument again;
    ASSERT_TRUE(read_rtf(first, again));
    const std::string second = write_rtf(again);
    EXPECT_EQ(second, first);
    QTextDocument third;
    ASSERT_TRUE(read_rtf(second, third));
    // The third round shows that the output has settled, not that two outputs happened to agree.
    EXPECT_EQ(write_rtf(third), first);
    EXPECT_EQ(again.toPlainText(), doc.toPlainText());
    // picw and pich are the image's own 4 by 3 pixels, while the goals are the shown size at 15
    // twips a pixel: 40 gives 600 and 30 gives 450.
    EXPECT_NE(first.find("\\pict\\pngblip\\picw4\\pich3\\picwgoal600\\pichgoal450"), std::string::npos);
    EXPECT_NE(first.find("Caf\\u233?"), std::string::npos);
    EXPECT_NE(rtf_plain_text(first).find("%schedule%"), std::string::npos);
}

TEST(RtfDocument, WhatItWroteOnceItWritesAgainByteForByte) {
    // Templates as an outside editor or a damaged file leaves them: the first save may tidy them, every
    // save after that gives the same bytes.
    const std::string cases[] = {
        "{\\rtf1",
        "{\\rtf1\x01",
        "{\\rtf1 a\x01 b}",
        "{\\rtf1{\\f0\\fs24 }}",
        "{\\rtf1\\par\\par}",
        "{\\rtf1 x\\par}",
        "{\\rtf1 {\\b a}{\\b }b\\tab}",
        "{\\rtf1\\fs0 a\\fs1 b}",
        "{\\rtf1 \\'01\\'00z}",
    };
    // The first output is not compared with the input, since tidying is allowed there. Comparing
    // the text as well as the bytes matters: a writer that lost characters on its first pass could
    // still repeat itself perfectly.
    for (const std::string& rtf : cases) {
        SCOPED_TRACE(rtf);
        QTextDocument first;
        ASSERT_TRUE(read_rtf(rtf, first));
        const std::string once = write_rtf(first);
        QTextDocument second;
        ASSERT_TRUE(read_rtf(once, second));
        const std::string twice = write_rtf(second);
        EXPECT_EQ(twice, once);
        EXPECT_EQ(second.toPlainText(), first.toPlainText());
    }
}

}  // namespace
}  // namespace vorna
