// Fonts, colours and list look: the font page with its dialog, reset and the fonts file, fonts that
// are not installed, the element lists' options and saved widths, restored widths, the song lists'
// style, the meters and the element colour buttons.
#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "config_fixture.h"
#include "platform/forms/image_list.h"
#include "platform/forms/list_view.h"
#include "platform/forms/units.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/settings/list_look_window.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Drives the font page and the list styling end to end, then checks the table in memory, the fonts
// file byte for byte, the widgets and the log. ListLook works on the fixture's own fonts, studio
// options and widths, so a test changes those and then calls it or clicks a button. In the
// fixture's context a click on a font button does not open a real dialog: it leaves a callback in
// font_answer, and the test plays the user by calling it with a choice or with nullopt. The
// element colour buttons are tested apart from the window, with an element and a preview label of
// their own.
std::vector<std::uint8_t> bytes_of(const std::array<font_record, kFontCount>& table) {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(table.data());
    return {raw, raw + sizeof(table)};
}

// rfind with position 0 can match at the very beginning alone, so this is a prefix test, and each
// hit adds 1. It returns a count so that a test can demand exactly one log line, not just some.
int count_lines_starting(const std::string& start) {
    int n = 0;
    for (const std::string& l : test::main_log_texts()) n += l.rfind(start, 0) == 0;
    return n;
}

// Builds the lists, label and meters that ListLook styles, without the main window. SetUp must
// fill the view array before a test uses look, and look reads fonts and widths at the time of a
// call, so a test may change them after SetUp.
class FontPageTest : public test::ConfigFixture {
protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        iml = make_iml();
        iml48 = make_iml48();
        // Each list gets eight columns of 1000 twips. The width tests recognise a column that was
        // left alone by this 1000. Numbers outside this set, such as 29, stand for lists that do
        // not exist.
        for (int list : {1, 2, 20, 21, 22, 23}) {
            ListView* v = views.create(list, &lists);
            v->set_columns({{"A", 1000},
                            {"B", 1000},
                            {"C", 1000},
                            {"D", 1000},
                            {"E", 1000},
                            {"F", 1000},
                            {"G", 1000},
                            {"H", 1000}});
        }
        // The context carries addresses of fixture members, so those must outlive look.
        ListLookContext c;
        c.playlistview = &views;
        c.iml = &iml;
        c.iml48 = &iml48;
        c.fonts = fonts;
        c.studio = &studio;
        c.column_widths = widths;
        look = std::make_unique<ListLook>(std::move(c));
        look->add_styled_control(StyledControl::podcast_label, &podcast_label);
        for (int i = 0; i < 8; ++i)
            look->add_styled_control(StyledControl::meter, &meters[static_cast<std::size_t>(i)], i);
    }
    void TearDown() override {
        // The window was given a raw pointer to look, and the members of this class are destroyed
        // before those of the base fixture that holds the window. So the window has to go here,
        // while look still exists.
        window.reset();
        ConfigFixture::TearDown();
    }
    // Adds look to the fixture's context before the window is built, then turns to page 2, which
    // holds the font buttons. The events are processed so that the page is shown and laid out
    // before a test clicks on it.
    ConfigurationWindow& open_fonts() {
        auto c = context();
        c.list_look = look.get();
        show_configuration_window(window, c);
        window->select_page(2);
        QApplication::processEvents();
        return *window;
    }
    // Row 0 is the reset button; the other rows carry the number of the font entry they change.
    QToolButton* font_button(int row) {
        return window->form()->control<QToolButton>("cmdcambiacarattere", row);
    }
    // The widths lie column after column with 31 slots for each, and columns count from 1. List
    // 23, column 2 is at 23 + 31 * 2 = 85 and belongs to the view's column index 1.
    void set_width(int list, int column, std::int32_t w) {
        widths[static_cast<std::size_t>(list) + 31 * static_cast<std::size_t>(column)] = w;
    }

    QWidget lists;
    ControlArray<ListView> views{"playlistview"};
    ImageList iml, iml48;
    QLabel podcast_label;
    std::array<QProgressBar, 8> meters;
    // Declared last and therefore destroyed first, before the views, image lists and meters it
    // points to.
    std::unique_ptr<ListLook> look;
};

// The file and the table differ on purpose: if cancelling wrote the table out, the file's bytes
// would change, and if the dialog opened on the file's name, the check of font_initial would fail.
// A cancel is still logged once, as error 32755.
TEST_F(FontPageTest, CancelledFontDialogLeavesTableAndFileUntouched) {
    std::array<font_record, kFontCount> before = fonts;
    write_field(before[1].name, "Machine BT");  // a file of an earlier run, different from the table
    test::write_bytes(app() + "VornaFonts.dat", bytes_of(before));
    const auto table_before = bytes_of(fonts);
    open_fonts();
    QTest::mouseClick(font_button(1), Qt::LeftButton);
    ASSERT_TRUE(font_answer);
    EXPECT_EQ(font_initial.name, read_field(fonts[1].name));
    font_answer(std::nullopt);
    EXPECT_EQ(bytes_of(fonts), table_before);
    EXPECT_EQ(test::read_bytes(app() + "VornaFonts.dat"), bytes_of(before));
    EXPECT_EQ(count_lines_starting(
                  "Error on cmdcambiacarattere_Click  - Err.Number = 32755 - Cancel was selected."),
              1);
}

// Follows one choice through everything it must reach: the table entry, the lists and label that
// use entry 1, the sample with its caption, and the file.
TEST_F(FontPageTest, ChosenFontIsStoredAppliedShownAndWritten) {
    ConfigurationWindow& w = open_fonts();
    QTest::mouseClick(font_button(1), Qt::LeftButton);
    FontChoice choice{"DejaVu Serif", "Bold", true, false, 0, 14.5f, 0x0000FFFF};
    font_answer(choice);
    EXPECT_EQ(read_field(fonts[1].name), "DejaVu Serif");
    EXPECT_EQ(read_field(fonts[1].style), "Bold");
    EXPECT_NE(fonts[1].bold, 0);
    EXPECT_EQ(fonts[1].size, 14.5f);
    // The colour has red in its low byte, then green, then blue, so this value is yellow.
    EXPECT_EQ(fonts[1].colour, 0x0000FFFF);
    EXPECT_EQ(views(1)->font().family(), "DejaVu Serif");
    EXPECT_EQ(views(2)->font().pointSizeF(), 14.5);
    EXPECT_EQ(podcast_label.font().family(), "DejaVu Serif");
    // List 20 takes its font from entry 4, so a change of entry 1 must not reach it.
    EXPECT_NE(views(20)->font().family(), "DejaVu Serif");
    // The label names the font the system gave the sample, and the size chosen (not the size the
    // system rounds to whole pixels).
    const QFontInfo given(w.form()->control<QLabel>("mostracarattere", 1)->font());
    EXPECT_EQ(from_qstring(given.family()), "DejaVu Serif");
    EXPECT_EQ(from_qstring(w.form()->control<QLabel>("lbcarattere", 1)->text()),
              texts.text(127) + " - DejaVu Serif - 14.5");
    EXPECT_EQ(text_colour(w.form()->control<QLabel>("mostracarattere", 1)), 0x00FFFFu);
    // The fonts file is the bare table, with no header before the first record.
    EXPECT_EQ(test::read_bytes(app() + "VornaFonts.dat"), bytes_of(fonts));
    screenshot(w.form(), "configuration_page2_fonts");
    // 14 points read 14, though the system gives the sample 14.25 (19 pixels at 96 dots an inch).
    QTest::mouseClick(font_button(1), Qt::LeftButton);
    // At 96 dots an inch 14 points are 18.67 pixels, rounded to 19, and 19 * 72 / 96 gives back
    // 14.25. The caption must therefore come from the table's size and not from the sample's font.
    font_answer(FontChoice{"DejaVu Sans", "", false, false, 0, 14.0f, 0x00FFFFFF});
    EXPECT_EQ(from_qstring(w.form()->control<QLabel>("lbcarattere", 1)->text()),
              texts.text(127) + " - DejaVu Sans - 14");
}

TEST_F(FontPageTest, QtFontAndColourDialogsOpenWithoutWaiting) {
    auto c = context();
    c.list_look = look.get();
    c.choosers.choose_font = nullptr;  // Qt's own dialog
    show_configuration_window(window, c);
    window->select_page(2);
    // Finds the first visible top-level dialog, so one dialog has to be closed before the next is
    // looked for. A closed one that still exists is passed over because it is hidden.
    auto open_dialog = []() -> QDialog* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    };
    QTest::mouseClick(font_button(4), Qt::LeftButton);  // returns while the dialog is open
    auto* dialog = qobject_cast<QFontDialog*>(open_dialog());
    ASSERT_NE(dialog, nullptr);
    // Rejecting Qt's dialog must end like a nullopt answer: one logged cancel and no fonts file.
    dialog->reject();
    EXPECT_EQ(count_lines_starting("Error on cmdcambiacarattere_Click  - Err.Number = 32755"), 1);
    EXPECT_FALSE(fs::exists(app() + "VornaFonts.dat"));
    // The dialog opens on the entry's font: a Windows name of the table on the family shown for it.
    write_field(fonts[4].name, "Tahoma");
    // The entry is changed while the page is open, so the next click has to read the table afresh
    // to open on these values.
    fonts[4].size = 14;
    fonts[4].bold = 0;
    QTest::mouseClick(font_button(4), Qt::LeftButton);
    dialog = qobject_cast<QFontDialog*>(open_dialog());
    ASSERT_NE(dialog, nullptr);
    // QFontInfo gives the family the system really uses for Tahoma, so the comparison holds
    // whether or not that font is installed.
    const QFontInfo shown{QFont("Tahoma")};
    EXPECT_EQ(dialog->currentFont().family(), shown.family());
    EXPECT_EQ(dialog->currentFont().pointSizeF(), 14.0);
    EXPECT_EQ(QFontInfo(dialog->currentFont()).styleName(), shown.styleName());
    EXPECT_FALSE(QFontInfo(dialog->currentFont()).italic());
    EXPECT_FALSE(QFontInfo(dialog->currentFont()).bold());
    dialog->setCurrentFont(QFont("DejaVu Sans Mono", 11));
    dialog->accept();
    EXPECT_EQ(read_field(fonts[4].name), "DejaVu Sans Mono");
    EXPECT_EQ(fonts[4].size, 11.0f);
    EXPECT_EQ(views(22)->font().family(), "DejaVu Sans Mono");
    EXPECT_EQ(test::read_bytes(app() + "VornaFonts.dat"), bytes_of(fonts));
    QApplication::processEvents();

    playout_element element{};
    QLabel preview;
    QToolButton choose;
    // No choose_colour is set here, so button 7 falls back to Qt's own colour dialog.
    ElementColourContext cc;
    cc.element = &element;
    cc.preview = &preview;
    ElementColourButtons buttons(std::move(cc));
    buttons.cmdcambiacolore_Click(&choose, 7);
    auto* colours = qobject_cast<QColorDialog*>(open_dialog());
    ASSERT_NE(colours, nullptr);
    colours->setCurrentColor(QColor(0x11, 0x22, 0x33));
    colours->accept();
    // Red 0x11 goes to the low byte, green 0x22 to the middle and blue 0x33 to the high one, which
    // gives 0x332211.
    EXPECT_EQ(element.colour, 0x332211);
}

TEST_F(FontPageTest, ResetRestoresEveryEntryAndWritesAll21) {
    write_field(fonts[3].name, "Custom Three");
    write_field(fonts[9].name, "Custom Nine");
    fonts[17].bold = 1;
    fonts[17].colour = 0x123456;
    // The expectation starts from the altered table and not from an empty one, so anything
    // default_fonts leaves alone in a record is expected to survive the reset too.
    std::array<font_record, kFontCount> expected = fonts;
    default_fonts(expected);
    open_fonts();
    QTest::mouseClick(font_button(0), Qt::LeftButton);
    EXPECT_EQ(bytes_of(fonts), bytes_of(expected));
    const auto written = test::read_bytes(app() + "VornaFonts.dat");
    // 21 records of 276 bytes make 5796. A change to the layout of font_record shows up here,
    // since the file is its memory image.
    EXPECT_EQ(written.size(), 21u * 276u);
    EXPECT_EQ(written, bytes_of(expected));
    EXPECT_EQ(views(20)->font().family(), font_of_entry(fonts[4]).family());
}

TEST_F(FontPageTest, FontThatIsNotInstalledIsLoggedAndTheSampleKeepsItsFont) {
    ConfigurationWindow& w = open_fonts();
    auto* sample = w.form()->control<QLabel>("mostracarattere", 2);
    const QString before = sample->font().family();
    const QString shown = QFontInfo(sample->font()).family();
    write_field(fonts[2].name, "No Such Font 123");
    // Calling the tab handler makes the page read the table again and try to set the missing font
    // on the sample.
    w.cfgtab_Click();
    EXPECT_TRUE(test::log_mentions("Error setting Font No Such Font 123 - Err.Number = 380"));
    EXPECT_EQ(sample->font().family(), before);
    // The caption names the family the sample still shows, not the one in the table. Comparing
    // find with 0 checks the beginning of the text; the size after it is left open.
    EXPECT_EQ(from_qstring(w.form()->control<QLabel>("lbcarattere", 2)->text())
                  .find(texts.text(1015) + " - " + from_qstring(shown) + " - "),
              0u);
}

TEST_F(FontPageTest, FontsFileThatCouldNotBeReadIsNotOverwritten) {
    // A directory under the file's name makes the read fail on any system. The load has to come
    // next, because that failure is what later stops the reset button from saving.
    fs::create_directories(app() + "VornaFonts.dat");
    settings_files().load_fonts();
    open_fonts();
    QTest::mouseClick(font_button(0), Qt::LeftButton);
    EXPECT_TRUE(fs::is_directory(app() + "VornaFonts.dat"));
    EXPECT_TRUE(test::logged("Not saved: " + app() + "VornaFonts.dat could not be read at start"));
}

TEST_F(FontPageTest, ElementListsTakeTheStudioOptionsAndTheAcceptedSavedWidths) {
    studio.list_colour_scheme = 1;                    // 48-pixel pictures
    // Bit n hides column n counted from 1, so bits 2 and 7 give a width of 0 at the view's indexes
    // 1 and 6.
    studio.list_option_word = (1u << 2) | (1u << 7);  // columns 2 and 7 hidden
    studio.grid_colour = 0x00336699;
    set_width(1, 1, 3000);
    set_width(1, 3, 20);  // too small: unchanged
    set_width(1, 4, 21);
    set_width(1, 5, 19999);
    set_width(1, 6, 20000);      // too large: unchanged
    set_width(2, 1, 4000);       // column 1 of list 2 keeps its picture width
    views(1)->resize(300, 200);  // narrow: column 8 still 6330 twips
    views(2)->resize(3000, 200);

    // -1 styles both element lists, while the call with 2 further down leaves list 1 as it was.
    // Saved widths are taken from 21 to 19999 twips.
    look->imposta_listview(-1);

    ListView* l1 = views(1);
    ListView* l2 = views(2);
    auto px = [](int twips) { return twips_to_pixels(twips); };
    EXPECT_EQ(l1->column_width_px(0), px(3000));
    EXPECT_EQ(l1->column_width_px(1), 0);
    EXPECT_EQ(l1->column_width_px(2), px(1000));
    EXPECT_EQ(l1->column_width_px(3), px(21));
    EXPECT_EQ(l1->column_width_px(4), px(19999));
    EXPECT_EQ(l1->column_width_px(5), px(1000));
    EXPECT_EQ(l1->column_width_px(6), 0);
    EXPECT_EQ(l1->column_width_px(7), px(6330));
    // The picture column is the picture plus 2 pixels, 48 + 2 here and 32 + 2 below, and the saved
    // 4000 is ignored.
    EXPECT_EQ(l2->column_width_px(0), 50);
    EXPECT_GT(l2->column_width_twips(7), 6330);  // a wide list: column 8 takes the rest
    EXPECT_EQ(l1->iconSize().width(), 48);
    EXPECT_EQ(tag(l1), "");

    studio.list_colour_scheme = 0;
    look->imposta_listview(2);
    EXPECT_EQ(l2->column_width_px(0), 34);
    EXPECT_EQ(l2->iconSize().width(), 32);
    EXPECT_EQ(l1->iconSize().width(), 48);  // list 1 was not asked for
}

TEST_F(FontPageTest, RestoredWidthsAcceptOnly33To9999) {
    const std::pair<std::int32_t, bool> cases[] = {
        {32, false}, {33, true}, {9999, true}, {10000, false}, {-5, false}};
    int column = 1;
    // The cases go into columns 1 to 5 of list 23 and are read back from view indexes 0 to 4. A
    // refused width leaves the 1000 from SetUp. The limits are tighter than those imposta_listview
    // uses.
    for (const auto& [w, taken] : cases) set_width(23, column++, w);
    look->playlist_ripristinacolonne(23);
    column = 0;
    for (const auto& [w, taken] : cases) {
        EXPECT_EQ(views(23)->column_width_px(column), twips_to_pixels(taken ? w : 1000)) << w;
        ++column;
    }
    look->playlist_ripristinacolonne(29);  // a list that does not exist: nothing
}

TEST_F(FontPageTest, SongListsFontsAndMeters) {
    studio.song_list_colour_scheme = 1;
    studio.song_list_grid_lines = 1;
    write_field(fonts[4].name, "DejaVu Sans Mono");
    // Styles lists 20 and 21 with entry 4 and leaves list 22 alone; imposta_caratteri(4) is the
    // call that reaches list 23 as well.
    look->apply_song_list_style();
    EXPECT_EQ(views(20)->iconSize().width(), 48);
    EXPECT_EQ(views(21)->font().family(), "DejaVu Sans Mono");
    EXPECT_NE(views(22)->font().family(), "DejaVu Sans Mono");
    look->imposta_caratteri(4);
    EXPECT_EQ(views(23)->font().family(), "DejaVu Sans Mono");
    write_field(fonts[1].name, "DejaVu Serif");
    look->imposta_caratteri(2);  // kind 2 changes nothing
    EXPECT_NE(views(1)->font().family(), "DejaVu Serif");
    look->set_meter_colours();
    for (const QProgressBar& m : meters) {
        EXPECT_EQ(back_colour(&m), colour_black);
        EXPECT_NE(m.styleSheet().indexOf("#00ff00"), -1);
    }
}

// Button 9 clears the colour to 0, button 7 asks the chooser and button 8 puts back the opening
// colour. A colour of 0 means that the element has none of its own, so the preview shows what
// describe returns for it.
TEST_F(FontPageTest, ColourButtonsChooseRestoreAndClearTheElementColour) {
    playout_element element{};
    element.colour = 0x112233;
    QWidget props;
    auto* preview = new QLabel(&props);
    // The buttons live on the stack and are declared after props, so they are destroyed first and
    // leave their parent before it deletes its children. The preview is on the heap and is deleted
    // by props.
    QToolButton b7(&props), b8(&props), b9(&props);
    std::function<void(std::optional<colorref>)> colour_answer;
    // Starts at a value no step expects, so a chooser that was never called is noticed.
    colorref asked_with = 1;
    ElementColourContext c;
    c.element = &element;
    c.preview = preview;
    c.opening_colour = 0x112233;
    c.describe = [](const playout_element& e) {
        return std::pair<colorref, colorref>(e.colour ? static_cast<colorref>(e.colour) : 0x3C323C, 0xFFFFFF);
    };
    c.choose_colour = [&](QWidget*, colorref initial, std::function<void(std::optional<colorref>)> answer) {
        asked_with = initial;
        colour_answer = std::move(answer);
    };
    ElementColourButtons buttons(std::move(c));
    buttons.refresh_preview();

    buttons.cmdcambiacolore_Click(&b9, 9);
    EXPECT_EQ(element.colour, 0);
    EXPECT_EQ(back_colour(preview), 0x3C323Cu);

    buttons.cmdcambiacolore_Click(&b7, 7);
    // The chooser opens on the colour the preview shows, 0x3C323C, and not on the stored 0.
    EXPECT_EQ(asked_with, 0x3C323Cu);
    colour_answer(std::nullopt);  // cancelled: nothing
    EXPECT_EQ(element.colour, 0);
    EXPECT_TRUE(test::log_mentions("Error on SelectColor  - Err.Number = 32755"));
    buttons.cmdcambiacolore_Click(&b7, 7);
    colour_answer(0x00AA00);
    EXPECT_EQ(element.colour, 0x00AA00);
    EXPECT_EQ(back_colour(preview), 0x00AA00u);
    EXPECT_EQ(tag(&b7), "");

    buttons.cmdcambiacolore_Click(&b8, 8);
    // The opening colour comes back from the context, although the element was cleared and
    // recoloured in between.
    EXPECT_EQ(element.colour, 0x112233);
}

}  // namespace
}  // namespace vorna
