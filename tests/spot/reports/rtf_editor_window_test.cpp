// The template editor through its controls: the toolbar's formats and sizes, the alignment group, the
// save guard of the templates, a filled report saved elsewhere, printing to a PDF that pdftoppm renders
// with text on it, pictures, and the rich-edit find.
#include <gtest/gtest.h>

#include <QAction>
#include <QFontComboBox>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/forms/grab.h"
#include "platform/text/fixed_field.h"
#include "platform/text/language_texts.h"
#include "remote/records/settings_records.h"
#include "remote/settings/file_choosers.h"
#include "spot/reports/rtf_editor_window.h"
#include "spot/reports/rtf_text.h"
#include "tests/support/message_fakes.h"
#include "tests/support/test_support.h"

namespace vorna {
namespace {

struct Shown {
    std::string title, text;
    int kind;
};

class RtfEditorTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        test::AppFolderFixture::SetUp();
        texts.set(99, "Save");
        texts.set(196, "Saved");
        texts.set(1542, "Schedule template");
        texts.set(1543, "Log template");
        texts.set(1544, "The template needs its placeholder");
        texts.set(289, "Print");
        texts.set(1545, "Printed");
        texts.set(881, "Font");
        texts.set(268, "Printer");
        texts.set(979, "Left");
        texts.set(561, "Centre");
        texts.set(980, "Right");
        messages.shown = [this](const std::string& t, const std::string& x, int k) {
            shown.push_back({t, x, k});
        };
        editor = std::make_unique<RtfEditorWindow>(texts, RtfEditorPorts{writes, messages, dialogs, settings},
                                                   nullptr);
        editor->build_rtf_editor_window();
        template_path = app() + "Download/Sequences/PrintItem.rtf";
        test::write_text(template_path, test::read_text(std::string(VORNA_SOURCE_DIR) +
                                                        "/tests/spot/reports/data/PrintItem.rtf"));
        ASSERT_TRUE(editor->load_file(template_path));
        editor->set_file_name(template_path);
    }

    void select(int from, int to) {
        QTextCursor c(editor->rtfeditor()->document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor->rtfeditor()->setTextCursor(c);
    }
    double size_at(int position) {
        QTextCursor c(editor->rtfeditor()->document());
        c.setPosition(position);
        return c.charFormat().fontPointSize();
    }
    int position_of(const char* text) { return editor->rtfeditor()->document()->find(text).selectionStart(); }

    // The save dialog records the proposed file and answers with save_answer, the picture dialog its
    // start folder and picture_answer ("" cancelled).
    struct AnsweringDialogs final : ChooserDialogs {
        explicit AnsweringDialogs(RtfEditorTest& t) : test(t) {}
        void open(const ChooserRequest& r, std::function<void(const ChooserAnswer&)> done) override {
            const bool save = r.kind == ChooserKind::save_file;
            (save ? test.proposals : test.picture_starts).push_back(save ? r.file_name : r.start_folder);
            const std::string& answer = save ? test.save_answer : test.picture_answer;
            done(ChooserAnswer{!answer.empty(), {answer}, 0});
        }
        RtfEditorTest& test;
    } dialogs{*this};
    test::FakeMessages messages;
    settings_record settings{};
    LanguageTexts texts;
    std::unique_ptr<RtfEditorWindow> editor;
    std::vector<Shown> shown;
    std::vector<std::string> proposals, picture_starts;
    std::string save_answer, picture_answer;
    std::string template_path;
    // The breaks' writes the saved templates count as (the number of them).
    struct CountedWrites final : BreakWrites {
        bool put_break_item(std::int32_t, int, const playout_element&) override { return false; }
        bool put_customer_item(std::int32_t, int, const playout_element&) override { return false; }
        void breaks_written(std::int32_t) override { ++count; }
        void customers_written(std::int32_t) override {}
        int count = 0;
    } writes;
    const int& modified = writes.count;
};

TEST_F(RtfEditorTest, ToolbarFormatsSizesAndAlignment) {
    // "Date: " is 10 points: "-" gives 9, and again 9.
    const int date = position_of("Date");
    select(date, date + 4);
    editor->button(4)->trigger();
    EXPECT_DOUBLE_EQ(size_at(date + 2), 9.0);
    editor->button(4)->trigger();
    EXPECT_DOUBLE_EQ(size_at(date + 2), 9.0);
    // A selection of mixed sizes (the 16-point heading and the 9-point text): "+" gives 12 throughout.
    select(2, date + 3);
    editor->button(5)->trigger();
    EXPECT_DOUBLE_EQ(size_at(3), 12.0);
    EXPECT_DOUBLE_EQ(size_at(date + 2), 12.0);
    editor->button(5)->trigger();
    EXPECT_DOUBLE_EQ(size_at(3), 13.0);

    // The selection's state shows on the buttons: the bold name, the centred heading.
    const int name = position_of("%NAME%");
    select(name + 1, name + 3);
    EXPECT_TRUE(editor->button(1)->isChecked());
    EXPECT_TRUE(editor->button(7)->isChecked());
    select(1, 1);
    EXPECT_TRUE(editor->button(8)->isChecked());
    EXPECT_FALSE(editor->button(7)->isChecked());
    // Italic on, then right alignment of the selected paragraph; the group releases the others.
    select(name, name + 6);
    editor->button(2)->setChecked(true);
    editor->button(2)->trigger();  // a check button's click toggles it: off again
    EXPECT_FALSE(editor->rtfeditor()->textCursor().charFormat().fontItalic());
    editor->button(2)->trigger();
    EXPECT_TRUE(editor->rtfeditor()->textCursor().charFormat().fontItalic());
    editor->button(9)->trigger();
    EXPECT_EQ(
        editor->rtfeditor()->document()->findBlock(name).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
        Qt::AlignRight);
    EXPECT_FALSE(editor->button(7)->isChecked());
    EXPECT_FALSE(editor->button(8)->isChecked());

    // The font combo sets the selection's font.
    editor->cbeditrtf()->setEditText("DejaVu Serif");
    editor->cbeditrtf_Click();
    EXPECT_EQ(editor->rtfeditor()->textCursor().charFormat().fontFamilies().toStringList().value(0),
              "DejaVu Serif");

    editor->formrtf()->resize(600, 600);
    EXPECT_GE(editor->formrtf()->width(), 730);
    EXPECT_GE(editor->formrtf()->height(), 730);
    editor->formrtf()->resize(900, 800);
    editor->formrtf_ReSize();
    EXPECT_NEAR(editor->rtfeditor()->height() / double(editor->rtfeditor()->width()), 1.414, 0.01);
    EXPECT_TRUE(grab_to_png(editor->formrtf(), test::output_dir() + "formrtf.png"));
}

TEST_F(RtfEditorTest, TemplatesSaveOnlyWithTheirPlaceholderAndStayByteStable) {
    editor->button(13)->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, 1);
    EXPECT_EQ(shown[0].text, "Saved\r\n" + template_path);
    EXPECT_EQ(modified, 1);
    const std::string saved = test::read_text(template_path);
    // Reloading and saving again writes the same bytes.
    ASSERT_TRUE(editor->load_file(template_path));
    editor->button(13)->trigger();
    EXPECT_EQ(test::read_text(template_path), saved);
    EXPECT_TRUE(rtf_contains(saved, "%schedule%"));

    // Without its placeholder the template is refused and the file keeps its last good state.
    const int at = position_of("%schedule%");
    select(at, at + 10);
    editor->rtfeditor()->textCursor().removeSelectedText();
    shown.clear();
    editor->button(13)->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, 0);
    EXPECT_EQ(shown[0].title, "Schedule template");
    EXPECT_EQ(shown[0].text, "The template needs its placeholder\r\n%schedule%");
    EXPECT_EQ(test::read_text(template_path), saved);
    EXPECT_EQ(modified, 2);

    // A filled report is saved under a chosen name; the next save proposes the report's name again.
    editor->set_file_name(app() + "Temp/Acme Foods.rtf");
    save_answer = app() + "report.rtf";
    editor->button(13)->trigger();
    editor->button(13)->trigger();
    EXPECT_EQ(proposals,
              (std::vector<std::string>{app() + "Temp/Acme Foods.rtf", app() + "Temp/Acme Foods.rtf"}));
    EXPECT_EQ(test::read_text(save_answer), editor->document_rtf());
    EXPECT_EQ(editor->file_name(), app() + "Temp/Acme Foods.rtf");
    EXPECT_EQ(modified, 2);
}

TEST_F(RtfEditorTest, PrintsToAPdfWithTextOnItsFirstPage) {
    const std::string pdf = test::output_dir() + "report.pdf";
    std::remove(pdf.c_str());
    editor->set_pdf_output(pdf);
    ASSERT_TRUE(editor->print_rtf());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Printed");
    const std::string head = test::read_text(pdf).substr(0, 5);
    EXPECT_EQ(head, "%PDF-");
    const std::string png = test::output_dir() + "report_page";
    const std::string command = "pdftoppm -f 1 -l 1 -r 40 -png -singlefile '" + pdf + "' '" + png + "'";
    if (std::system("command -v pdftoppm > /dev/null") != 0) GTEST_SKIP() << "pdftoppm is not installed";
    ASSERT_EQ(std::system(command.c_str()), 0);
    QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50);  // the text of the template stands on the page
}

TEST_F(RtfEditorTest, PicturesGoInAtTheCaret) {
    const std::string path = app() + "logo.png";
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
    select(0, 0);
    ASSERT_TRUE(editor->insert_picture(path));
    const std::string rtf = editor->document_rtf();
    EXPECT_NE(rtf.find("\\pngblip\\picw8\\pich6"), std::string::npos);
    EXPECT_NE(rtf.find(QByteArray(test::read_text(path).data(), 16).toHex().toStdString()),
              std::string::npos);
    // The picture button: the dialog starts in the settings' picture folder, which takes the chosen
    // picture's folder; the picture goes in at the caret.
    write_field(settings.last_folder[6], "/media/pictures/");
    picture_answer = path;
    editor->button(11)->trigger();
    EXPECT_EQ(picture_starts, std::vector<std::string>{"/media/pictures/"});
    EXPECT_EQ(read_field(settings.last_folder[6]), app());
    const std::string twice = editor->document_rtf();
    const std::size_t first = twice.find("\\pngblip\\picw8\\pich6");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(twice.find("\\pngblip\\picw8\\pich6", first + 1), std::string::npos) << "a second picture";
    EXPECT_FALSE(editor->insert_picture(app() + "missing.png"));
    EXPECT_EQ(shown.back().text, app() + "missing.png not found.");
    test::write_text(app() + "not_a_picture.png", "text");
    EXPECT_FALSE(editor->insert_picture(app() + "not_a_picture.png"));
    EXPECT_EQ(shown.back().kind, 0);
    EXPECT_NE(shown.back().text.find("\r\n" + app() + "not_a_picture.png"), std::string::npos);
}

TEST_F(RtfEditorTest, FindFollowsTheRichEditOptions) {
    const int at = position_of("%NAME%");
    select(0, 0);
    EXPECT_EQ(editor->find("%name%", 0, -1, 0), at);  // forward, letter case ignored, selected
    EXPECT_EQ(editor->rtfeditor()->textCursor().selectionStart(), at);
    EXPECT_EQ(editor->rtfeditor()->textCursor().selectedText(), "%NAME%");
    select(0, 0);
    EXPECT_EQ(editor->find("%email%", 0, -1, 8), position_of("%email%"));  // reported, not selected
    EXPECT_EQ(editor->rtfeditor()->textCursor().selectionStart(), 0);
    EXPECT_EQ(editor->find("%nothing%", 0, -1, 0), -1);
    EXPECT_EQ(editor->find("%name%", 0, -1, 4), position_of("Again") + 7);  // match case
    EXPECT_EQ(editor->find("%NAME%", at + 1, -1, 4), -1);
    EXPECT_EQ(editor->find("%name%", at + 1), position_of("Again") + 7);  // from start to the end
}

}  // namespace
}  // namespace vorna
