// The properties window on screen (offscreen): loading an element, the exclusive rules of the check
// boxes after clicks, the play-mode volume proposal, the video position sliders and preview, the card
// copy, OK on one and on several elements, values the lists do not offer, and the six pages as PNG.
#include "popups_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "remote/playlists/properties_window.h"

using namespace vorna;
using namespace vorna::test;

namespace {

// Drives a real PropertiesWindow offscreen on top of the pop-ups fixture, with four elements in
// list 1 and two in list 2. open() sets the list, the place and the element copy handed to the
// window; tests then act through named controls, and edits collect in pl->working_properties.
// Clicking propok writes them into the list's elements, while closing the window drops them. An
// edited card differs: its video position reaches the card record at once, without OK. The region
// calculation is also tested on its own, without a window.
class Properties : public PopupsFixture {
protected:
    void SetUp() override {
        PopupsFixture::SetUp();
        // Differs from full volume, so the play-mode test can tell the proposed 70 from an
        // untouched bar at 100.
        state->config.studio_settings->default_volume = 0.7f;
        main = std::make_unique<QWidget>();
        main->setGeometry(100, 100, 1000, 700);
        main->show();
        window = std::make_unique<PropertiesWindow>(*pl, main.get());
        fill(1, 4);
        fill(2, 2);
    }
    void TearDown() override {
        // The window was built on main.get(), so it goes first, and both go before the fixture
        // that holds pl is taken down.
        window.reset();
        main.reset();
        PopupsFixture::TearDown();
    }

    // The element at a place of a list opened as the playlist menu opens it.
    void open(int list, int place) {
        state->lists.current_list = list;
        state->lists.insert_position = place;
        // The window is handed this copy, so a test changes the list's element before calling
        // open(). Places count from 1 and serve directly as the index.
        state->lists.element_template[3] = (*pl->list(list))[static_cast<std::size_t>(place)];
        window->open_properties_window("", state->lists.element_template[3]);
        QApplication::processEvents();
    }
    playout_element& element(int list, int place) {
        return (*pl->list(list))[static_cast<std::size_t>(place)];
    }

    template <class W>
    W* control(const char* name, int index = no_index) {
        return window->proprieta()->control<W>(name, index);
    }
    QCheckBox* box(const char* name, int i) { return control<QCheckBox>(name, i); }
    void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        // A control on a page that is not current is hidden, so the page holding it is brought to
        // the front before the click.
        if (auto* t = window->proprieta()->control<QTabWidget>("tabproprieta")) {
            for (int p = 0; p < t->count(); ++p)
                if (t->widget(p)->isAncestorOf(w)) t->setCurrentIndex(p);
        }
        QApplication::processEvents();
        // Aims near the left edge, where a check box draws its mark; the centre of a wide box can
        // lie outside the area that reacts.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(4, w->height() / 2));
        QApplication::processEvents();
    }
    void choose(const char* name, int index) {
        auto* c = control<QComboBox>(name);
        c->setCurrentIndex(index);
        // Qt emits activated for a user's choice but not for setCurrentIndex, so it is sent by
        // hand to reach handlers connected to it.
        emit c->activated(index);
    }
    std::vector<bool> checked(const char* name, std::initializer_list<int> boxes) {
        std::vector<bool> out;
        for (int i : boxes) out.push_back(box(name, i)->isChecked());
        return out;
    }

    std::unique_ptr<QWidget> main;
    std::unique_ptr<PropertiesWindow> window;
};

TEST_F(Properties, OpeningLoadsTheElementsGroupIntoTheControls) {
    element_properties& p = element(1, 2).element_properties;
    p.play_mode = 1;
    p.repeat = 1;
    // The nearest float to 0.57 lies just below it, so a percentage cut off in double precision
    // would show 56; the bar has to show 57.
    p.volume = 0.57f;
    p.start_mode = 3;
    p.stop_mode = 4;
    p.timer_mode = 2;
    write_field(p.log_title, "Morning news");
    p.flags = (1u << 7) | (1u << 29);
    p.title_overlay_position = 11;
    p.start_signal_bits = 1u << 2;
    p.start_index = 40;
    p.velleman_end_bits = 1u << 5;
    open(1, 2);

    EXPECT_TRUE(pl->properties_window_open);
    EXPECT_TRUE(window->proprieta()->isVisible());
    EXPECT_EQ(control<QComboBox>("cbmododiriproduzione")->currentIndex(), 1);
    EXPECT_TRUE(control<QCheckBox>("propripetizione")->isChecked());
    EXPECT_EQ(text_colour(control<QLabel>("lbpropripetizione")), colour_green);
    EXPECT_EQ(control<QScrollBar>("sclvolumeoggetto")->value(), 57);
    EXPECT_EQ(control<QLabel>("lbproprietadaa", 3)->text().toStdString(),
              state->config.texts.text(267) + " 57");
    EXPECT_EQ(control<QComboBox>("cbproprietadaa", 0)->currentData().toInt(), 3);
    EXPECT_EQ(control<QComboBox>("cbproprietadaa", 1)->currentData().toInt(), 4);
    EXPECT_EQ(control<QComboBox>("cbcrono")->currentIndex(), 2);
    EXPECT_EQ(control<QLineEdit>("tbregistrooggetto", 0)->text(), "Morning news");
    EXPECT_EQ(checked("chkflag", {6, 7, 29}), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(text_colour(control<QLabel>("lbchkflag", 7)), colour_green);
    EXPECT_EQ(text_colour(control<QLabel>("lbchkflag", 6)), colour_grey_caption);
    EXPECT_EQ(control<QComboBox>("cboverlaytitolooggetto")->currentData().toInt(), 11);
    EXPECT_TRUE(box("chkbitsinizio", 2)->isChecked());
    EXPECT_EQ(control<QComboBox>("cbindiceinizio")->currentText(), "40");
    EXPECT_TRUE(box("chkvellemanfine", 5)->isChecked());
    // The numbering has gaps: box 3 does not exist, while box 16 exists but is hidden.
    EXPECT_EQ(box("chkflag", 3), nullptr);
    EXPECT_TRUE(box("chkflag", 16)->isHidden());
    EXPECT_TRUE(control<QFrame>("frproprietadurata")->isHidden());
    EXPECT_TRUE(control<QFrame>("framemododalvivo")->isHidden());
    // Centred on the main window.
    const QRect m = main->frameGeometry(), w = window->proprieta()->frameGeometry();
    EXPECT_EQ(w.left(), m.left() + m.width() / 2 - w.width() / 2);

    open(2, 1);
    EXPECT_FALSE(control<QFrame>("framemododalvivo")->isHidden());
}

TEST_F(Properties, DurationFrameForEventsStreamsAndStudioRandomFilesLoadedFromEnd) {
    struct Row {
        std::uint8_t kind, sub_type;
        bool shown;
    };
    for (const Row& r :
         std::vector<Row>{{5, 0, true}, {9, 0, true}, {6, 13, true}, {6, 0, false}, {3, 0, false}}) {
        element(1, 1) = make_element(r.kind, "x");
        element(1, 1).sub_type = r.sub_type;
        // 3725 s is 1 h, 2 min and 5 s; minutes and seconds are shown with two digits, the hour
        // without padding.
        element(1, 1).cue_points.end = 3725;
        open(1, 1);
        EXPECT_EQ(!control<QFrame>("frproprietadurata")->isHidden(), r.shown) << int(r.kind);
        if (r.shown) {
            EXPECT_EQ(control<QComboBox>("cbdurataoggetto", 0)->currentText(), "1");
            EXPECT_EQ(control<QComboBox>("cbdurataoggetto", 1)->currentText(), "02");
            EXPECT_EQ(control<QComboBox>("cbdurataoggetto", 2)->currentText(), "05");
        }
    }
}

TEST_F(Properties, AStreamWithoutAnEndShowsTheLengthOfTheListAndOkKeepsIt) {
    element(1, 1) = make_element(9, "http://stream.example.org/news");
    element(1, 1).duration = 300;  // as the studio sends it: End 0
    // With End at 0 the boxes take their value from duration: 300 s shows as 0, 05 and 00, and OK
    // then stores 300 as End too.
    open(1, 1);
    ASSERT_FALSE(control<QFrame>("frproprietadurata")->isHidden());
    EXPECT_EQ(control<QComboBox>("cbdurataoggetto", 0)->currentText(), "0");
    EXPECT_EQ(control<QComboBox>("cbdurataoggetto", 1)->currentText(), "05");
    EXPECT_EQ(control<QComboBox>("cbdurataoggetto", 2)->currentText(), "00");
    click(control<QPushButton>("propok"));
    EXPECT_EQ(element(1, 1).cue_points.end, 300.0f);
    EXPECT_EQ(element(1, 1).duration, 300.0f);
}

TEST_F(Properties, PlayModeTwoProposesTheStudiosVolumeAndAnOperatorsVolumeStays) {
    open(1, 1);
    auto* bar = control<QScrollBar>("sclvolumeoggetto");
    ASSERT_EQ(bar->value(), 100);
    // Mode 2 replaces 100 with the studio's 0.7, shown as 70, and sets flag bit 0. Going back to
    // mode 0 restores 100 but leaves the flag set.
    choose("cbmododiriproduzione", 2);
    EXPECT_EQ(bar->value(), 70);
    EXPECT_TRUE(pl->working_properties.flags & 1u);
    choose("cbmododiriproduzione", 0);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(control<QLabel>("lbproprietadaa", 3)->text().toStdString(),
              state->config.texts.text(267) + " " + state->config.texts.text(500));
    EXPECT_TRUE(pl->working_properties.flags & 1u);
    // A volume set by hand is not overwritten: 57 survives the same choice that turned 100 into
    // 70.
    bar->setValue(57);
    choose("cbmododiriproduzione", 2);
    EXPECT_EQ(bar->value(), 57);
}

TEST_F(Properties, FlagBoxesOfOneGroupClearEachOther) {
    open(1, 1);
    // Box 1 clears box 0, and 18 clears 17, but the two groups do not touch each other, so bits 1
    // and 18 end up set together.
    click(box("chkflag", 0));
    click(box("chkflag", 1));
    EXPECT_EQ(checked("chkflag", {0, 1, 2}), (std::vector<bool>{false, true, false}));
    click(box("chkflag", 17));
    click(control<QLabel>("lbchkflag", 18));  // the caption clicks its box
    EXPECT_EQ(checked("chkflag", {17, 18}), (std::vector<bool>{false, true}));
    EXPECT_EQ(pl->working_properties.flags, (1u << 1) | (1u << 18));
    click(box("chkflag", 18));
    EXPECT_EQ(pl->working_properties.flags, 1u << 1);
    EXPECT_EQ(text_colour(control<QLabel>("lbchkflag", 18)), colour_grey_caption);
}

TEST_F(Properties, SignalAndBoardBitsFollowTheirExclusiveRules) {
    open(1, 1);
    click(box("chkbitsinizio", 6));
    click(box("chkbitsinizio", 13));
    // The rule depends on the order of clicks: checking 12 leaves 13 standing, while checking 13
    // clears 12. That is why 13 is clicked off and on again below.
    click(box("chkbitsinizio", 12));
    EXPECT_EQ(checked("chkbitsinizio", {6, 12, 13}), (std::vector<bool>{false, true, true}));
    click(box("chkbitsinizio", 13));  // unchecks 13
    click(box("chkbitsinizio", 13));  // and sets it again: 12 and 14 go
    EXPECT_EQ(pl->working_properties.start_signal_bits, 1u << 13);
    click(box("chkbitsfine", 0));
    click(box("chkbitsfine", 4));
    EXPECT_EQ(pl->working_properties.end_signal_bits, 1u << 4);

    // Bits 0, 2 and 5 may stand together and add up to 0x25 (1 + 4 + 32). Bit 6 and the others
    // exclude each other: checking 6 leaves 0x40, and checking 3 afterwards leaves 0x08.
    for (int i : {0, 2, 5}) click(box("chkvellemaninizio", i));
    EXPECT_EQ(pl->working_properties.velleman_start_bits, 0x25);
    click(box("chkvellemaninizio", 6));
    EXPECT_EQ(pl->working_properties.velleman_start_bits, 0x40);
    EXPECT_EQ(checked("chkvellemaninizio", {0, 2, 5, 6}), (std::vector<bool>{false, false, false, true}));
    click(box("chkvellemaninizio", 3));
    EXPECT_EQ(pl->working_properties.velleman_start_bits, 0x08);
}

TEST_F(Properties, VideoPositionShowsItsSlidersAndThePreviewRegion) {
    open(1, 1);
    auto* position = control<QComboBox>("cbposizionevideo");
    auto shown = [&] {
        std::vector<bool> out;
        for (int i = 1; i <= 3; ++i) out.push_back(!control<QSlider>("slposizionevideo", i)->isHidden());
        return out;
    };
    // Positions are chosen by the code stored as item data, not by their index in the box. Code 14
    // shows no slider, 5 only the third, and 0 all three.
    choose("cbposizionevideo", position->findData(14));
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    choose("cbposizionevideo", position->findData(5));
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    choose("cbposizionevideo", position->findData(0));
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));

    control<QSlider>("slposizionevideo", 1)->setValue(50);
    // The slider runs negative for a reduction, yet the field holds the amount as a positive
    // number: -60 is stored as 60.
    control<QSlider>("slposizionevideo", 3)->setValue(-60);
    EXPECT_EQ(control<QLabel>("lbposizionevideo", 3)->text().toStdString(),
              state->config.texts.text(1160) + " -60%");
    const QRect r = control<QLabel>("lbtestposizionevideo")->geometry();
    // On the 320 x 180 preview: left 320 / 100 x 50, width 320 - 320 / 100 x 60.
    EXPECT_EQ(r.left(), 160);
    EXPECT_EQ(r.width(), 128);
    EXPECT_EQ(pl->working_properties.video_x, 50);
    EXPECT_EQ(pl->working_properties.video_shrink, 60);
}

TEST(VideoPreview, RegionsOfFreePlacementAndShrinking) {
    struct Case {
        int code, x, y, shrink;
        VideoRegion want;
    };
    // Offsets and shrink are percentages of the frame: 50 of 640 puts the left edge at 320, and a
    // shrink of 60 leaves 256 x 144. With x at 90 and a shrink of 10, the width of 576 is cut to
    // the 64 left of the frame. Code 14 ignores its shrink of 90, and code 20 gives the whole
    // frame.
    const Case cases[] = {
        {0, 50, 0, 60, {320, 0, 256, 144}},  // 640 - 384
        {0, 90, 0, 10, {576, 0, 64, 324}},   // 576 wide, cut at the right edge
        {0, 90, 0, 0, {576, 0, 640, 360}},   // no shrink, no cut
        {5, 0, 0, 50, {160, 90, 160, 90}},  {14, 0, 0, 90, {0, 0, 640, 360}}, {20, 0, 0, 0, {0, 0, 640, 360}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(video_preview_region(c.code, 640, 360, c.x, c.y, c.shrink), c.want) << c.code << " " << c.x;
}

TEST_F(Properties, ThePlacementGoesIntoTheCardRecordWhileACardIsEdited) {
    // List 5 with place 3 makes vornacard[3] the record that is written. open() does not fit here,
    // as it would fetch the element from a list instead of taking card_element.
    state->lists.current_list = 5;
    state->lists.insert_position = 3;
    playout_element card_element = make_element(4, "card");
    card_element.element_properties.video_position = 7;
    window->open_properties_window("", card_element);
    EXPECT_EQ(state->audio.vornacard[3].default_properties.video_position, 7);
    choose("cbposizionevideo", control<QComboBox>("cbposizionevideo")->findData(12));
    EXPECT_EQ(state->audio.vornacard[3].default_properties.video_position, 12);
}

TEST_F(Properties, OkWritesTheGroupIntoEverySelectedElementOfTheEditList) {
    // Place 2 is left out of the selection but is the one opened, so OK has to write to the opened
    // element as well as the selected ones.
    select_places(1, {1, 3, 4});
    open(1, 2);
    click(box("chkflag", 9));
    control<QLineEdit>("tbregistrooggetto", 1)->setText("Sponsor line too long for the field");
    control<QComboBox>("cbproprietadaa", 0)->setCurrentIndex(4);  // Outro
    control<QComboBox>("cbproprietadaa", 1)->setCurrentIndex(3);  // Outro: stop goes to End
    // The index wraps at 256, so 300 is stored as 300 - 256 = 44.
    control<QComboBox>("cbindiceinizio")->setCurrentText("300");
    click(control<QPushButton>("propok"));

    EXPECT_FALSE(window->proprieta()->isVisible());
    EXPECT_FALSE(pl->properties_window_open);
    for (int place : {1, 2, 3, 4}) {
        const element_properties& p = element(1, place).element_properties;
        EXPECT_EQ(p.flags, 1u << 9) << place;
        EXPECT_EQ(read_field(p.log_comment), "Sponsor line too long") << place;
        EXPECT_EQ(p.start_mode, 4) << place;
        EXPECT_EQ(p.stop_mode, 5) << place;
        EXPECT_EQ(p.start_index, 44) << place;
    }
    EXPECT_EQ(element(2, 1).element_properties.flags, 0u);
}

TEST_F(Properties, ValuesTheListsDoNotOfferStayAsTheyWere) {
    element_properties& p = element(1, 1).element_properties;
    p.play_mode = 9;
    p.video_position = 20;
    p.timer_mode = 7;
    p.stop_mode = 3;
    open(1, 2);  // a first element leaves its selections behind
    open(1, 1);
    EXPECT_EQ(control<QComboBox>("cbmododiriproduzione")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>("cbposizionevideo")->currentIndex(), -1);
    // A box at index -1 has no value to give, so OK has to leave the stored one alone instead of
    // writing something derived from -1.
    click(control<QPushButton>("propok"));
    EXPECT_EQ(p.play_mode, 9);
    EXPECT_EQ(p.video_position, 20);
    EXPECT_EQ(p.timer_mode, 7);
    EXPECT_EQ(p.stop_mode, 3);
}

TEST_F(Properties, AnElementWithoutTheDurationFrameKeepsItsOwnLength) {
    element(1, 1) = make_element(5, "event");
    element(1, 1).cue_points.end = 3600;
    element(1, 2) = make_element(11, "speech");
    element(1, 2).duration = 42.5f;
    element(1, 2).cue_points.end = 42.5f;
    open(1, 1);
    click(control<QPushButton>("propok"));
    EXPECT_EQ(element(1, 1).duration, 3600.0f);
    // The event opened before had a length of one hour, which must not carry over to this element;
    // its 42.5 s also has a fraction that boxes of whole seconds would lose.
    open(1, 2);
    click(control<QPushButton>("propok"));
    EXPECT_EQ(element(1, 2).duration, 42.5f);
    EXPECT_EQ(element(1, 2).cue_points.end, 42.5f);
}

TEST_F(Properties, ClosingHidesTheWindowAndEndsTheEdit) {
    open(1, 1);
    // The click changes only the working copy, so closing without OK leaves the element's flags at
    // 0.
    click(box("chkflag", 5));
    window->proprieta()->close();
    QApplication::processEvents();
    EXPECT_FALSE(window->proprieta()->isVisible());
    EXPECT_FALSE(pl->properties_window_open);
    EXPECT_EQ(element(1, 1).element_properties.flags, 0u);
}

TEST_F(Properties, ScreenshotsOfTheSixPages) {
    element_properties& p = element(1, 2).element_properties;
    p.play_mode = 3;
    p.flags = (1u << 0) | (1u << 11) | (1u << 23);
    p.start_signal_bits = 0x5;
    p.input_bits = 0x21;
    p.velleman_start_bits = 0x3;
    p.video_position = 0;
    p.video_x = 20;
    p.video_y = 30;
    p.video_shrink = 40;
    element(1, 2).colour = static_cast<std::int32_t>(rgb(200, 120, 40));
    open(1, 2);
    auto* tabs = control<QTabWidget>("tabproprieta");
    ASSERT_EQ(tabs->count(), 6);
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        // Lets Qt handle the page change before the window is grabbed. The files count from 1, so
        // page 0 becomes proprieta_page1.png.
        QApplication::processEvents();
        EXPECT_TRUE(grab_to_png(window->proprieta(),
                                output_dir() + "proprieta_page" + std::to_string(page + 1) + ".png"));
    }
}

}  // namespace
