// The list views of playlistview on screen (offscreen): drag and drop within and between the element
// lists, click and double-click zones, right clicks, sorting with its direction memory, the address
// book row, and a screenshot of an edit list read from a fixture.
#include "playlist_fixture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include "platform/forms/grab.h"
#include "platform/hub/recording_sink.h"
#include "platform/text/text_cipher.h"
#include "remote/playlists/playlistview_window.h"
#include "remote/playlists/studio_elements.h"

using namespace vorna;
using namespace vorna::test;

namespace {

// Shows lists 1 and 2 side by side in one window and turns each hook call into a line of text in
// calls. Tests compare that vector as a whole, so an extra, missing or reordered call fails them
// too; they clear it between steps.
class Views : public PlaylistFixture {
protected:
    void SetUp() override {
        PlaylistFixture::SetUp();
        PlaylistViewHooks h;
        h.playlistmenu = [this](int code) { calls.push_back("menu " + std::to_string(code)); };
        h.show_insert_popup = [this](int mode) { calls.push_back("popup " + std::to_string(mode)); };
        h.apri_preascolto = [this](const playout_element& e, int autoplay) {
            calls.push_back("prelisten " + read_field(e.file_name) + " " + std::to_string(autoplay));
        };
        h.command_click = [this](int b) { calls.push_back("command " + std::to_string(b)); };
        h.fill_connection_panel = [this](const std::string& n, const std::string& a, const std::string& p,
                                         const std::string& pw) {
            calls.push_back(n + "|" + a + "|" + p + "|" + pw);
        };
        message_window.shown = [this](const std::string& title, const std::string& text, int kind) {
            calls.push_back("message " + title + "|" + text + "|" + std::to_string(kind));
        };
        // The hooks are moved into the views here, so they have to be filled in before this line.
        // A test that needs another hook later sets it through views->hooks().
        views = std::make_unique<PlaylistViews>(*pl, media, message_window, placeholders, std::move(h));
        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        layout->addWidget(views->create_element_list(1, window.get()));
        layout->addWidget(views->create_element_list(2, window.get()));
        window->resize(1600, 600);
        window->show();
        // The layout gives the lists their geometry while events are processed. Cell positions
        // worked out before that would not match what is on screen.
        QApplication::processEvents();
    }
    void TearDown() override {
        // The window goes first: it is the Qt parent of the list widgets and deletes them, so they
        // are gone before the views object that made them.
        window.reset();
        views.reset();
        PlaylistFixture::TearDown();
    }

    ListView* list(int n) { return views->view(n); }
    // Row and column count from 0, and the point is in the coordinates of the list's viewport,
    // which is where the mouse events are sent.
    QPoint cell(int n, int row, int column) {
        return list(n)->visualRect(list(n)->rows().index(row, column)).center();
    }
    // For zones measured in pixels from the left edge: x is taken as given and only the height
    // comes from the row.
    QPoint at_x(int n, int row, int x) { return QPoint(x, cell(n, row, 2).y()); }

    // A drag with the left button from a row of one list to a point of another (or the same) list.
    void drag(int from, int row, int to, QPoint target) {
        // Press, moves and release all go to the source list's viewport, even when the target is
        // in another list, because Qt keeps sending mouse events to the widget where the button
        // went down. The target is therefore mapped through global coordinates into the source's
        // own, and may lie outside its area.
        QWidget* vp = list(from)->viewport();
        const QPoint start = cell(from, row, 2);
        QTest::mousePress(vp, Qt::LeftButton, {}, start);
        const QPoint global = list(to)->viewport()->mapToGlobal(target);
        // Two short moves, 8 and 30 pixels below the start, come before the jump to the target, so
        // the view sees a drag under way before the pointer reaches the drop point.
        for (QPoint p : {start + QPoint(0, 8), start + QPoint(0, 30), vp->mapFromGlobal(global)}) {
            // A move is caused by no button, so the first button argument is NoButton; the second
            // tells that the left one is held, without which this would be plain hovering.
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(vp->mapToGlobal(p)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &move);
        }
        QTest::mouseRelease(vp, Qt::LeftButton, {}, vp->mapFromGlobal(global));
        QApplication::processEvents();
    }

    void show_list(int n, int count) {
        fill(n, count);
        pl->display_playlist(n);
        QApplication::processEvents();
    }

    FakePlaceholders placeholders;
    std::unique_ptr<PlaylistViews> views;
    std::unique_ptr<QWidget> window;
    std::vector<std::string> calls;
};

}  // namespace

// The direction decides the side: a row dragged down lands below the target, one dragged up lands
// above it. Moving 2 onto 5 puts f2 after f5, while moving 5 onto 2 puts f5 before f2. With six
// elements row 7 is the end-of-list row, and a drop there makes f2 the last element.
TEST_F(Views, DraggingWithinAListPlacesTheRowBelowOrAboveTheTarget) {
    struct Case {
        int from_row, onto_row;  // 1-based, as the operator counts them
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {2, 5, {"f1.mp3", "f3.mp3", "f4.mp3", "f5.mp3", "f2.mp3", "f6.mp3"}},  // moved down: below row 5's
        {5, 2, {"f1.mp3", "f5.mp3", "f2.mp3", "f3.mp3", "f4.mp3", "f6.mp3"}},  // moved up: above row 2's
        {3, 3, {"f1.mp3", "f2.mp3", "f3.mp3", "f4.mp3", "f5.mp3", "f6.mp3"}},  // onto itself: stays
        {2, 7, {"f1.mp3", "f3.mp3", "f4.mp3", "f5.mp3", "f6.mp3", "f2.mp3"}},  // onto the end-of-list row
    };
    for (const Case& c : cases) {
        // Each case starts again from f1 to f6 with no row selected, so neither the order nor the
        // selection left by the case before can affect the checks.
        show_list(1, 6);
        list(1)->clear_selected();
        drag(1, c.from_row - 1, 1, cell(1, c.onto_row - 1, 2));
        EXPECT_EQ(names(1), c.order) << c.from_row << " onto " << c.onto_row;
        EXPECT_EQ(state->lists.current_list, 1);
        // A finished drag has to leave no trace: no source list and no drag pointer, even when the
        // row was dropped onto itself.
        EXPECT_EQ(views->view_state().drag_source_list, -1);
        EXPECT_FALSE(views->view_state().drag_pointer);
        // The selection ends on the row that was dropped onto, by its position on screen,
        // whichever element now stands there.
        EXPECT_TRUE(list(1)->is_selected(c.onto_row - 1)) << c.from_row;
    }
}

TEST_F(Views, DraggingBetweenListsCopiesAndADropBelowTheRowsFreesTheStream) {
    show_list(1, 3);
    fill(2, 2);
    // Place 2 is row index 1, the row dragged in both drags below, so 55 is the handle to look for
    // in freed_streams.
    state->lists.live_list[2].stream = 55;
    pl->display_playlist(2);
    QApplication::processEvents();
    // From the live list onto row 2 of the edit list: a copy lands there.
    drag(2, 1, 1, cell(1, 1, 2));
    EXPECT_EQ(names(1), (std::vector<std::string>{"f1.mp3", "f2.mp3", "f2.mp3", "f3.mp3"}));
    EXPECT_EQ(names(2), (std::vector<std::string>{"f1.mp3", "f2.mp3"}));
    EXPECT_TRUE(freed_streams.empty());
    // From the live list onto the empty area below its rows: the stream of the dragged row is freed.
    list(2)->select_only(1);
    // The list holds two elements and the end-of-list row, so a point 5 pixels above the bottom of
    // the viewport is well below the last row.
    drag(2, 1, 2, QPoint(40, list(2)->viewport()->height() - 5));
    EXPECT_EQ(freed_streams, std::vector<std::uint32_t>{55});
    // Only the stream is given up; the element keeps its place in the live list, and the edit list
    // keeps its four.
    EXPECT_EQ(names(2).size(), 2u);
    EXPECT_EQ(names(1).size(), 4u);
    EXPECT_FALSE(views->view_state().drag_pointer);
}

TEST_F(Views, ClickAndDoubleClickZones) {
    show_list(1, 3);
    // The middle of column 7, whose index is 6. It is worked out once, as the column widths stay
    // the same through this test.
    const int col7 = list(1)->column_left_px(6) + list(1)->column_width_px(6) / 2;
    // The picture area pre-listens through the playlist menu and makes the row the working copy.
    QTest::mouseClick(list(1)->viewport(), Qt::LeftButton, {}, at_x(1, 1, 20));
    EXPECT_EQ(calls, std::vector<std::string>{"menu 25"});
    // Slot 3 of element_template is the working copy. The insert position counts from 1, so the
    // click on row index 1 gives 2.
    EXPECT_EQ(read_field(state->lists.element_template[3].file_name), "f2.mp3");
    EXPECT_EQ(state->lists.current_list, 1);
    EXPECT_EQ(state->lists.insert_position, 2);
    // Column 7 removes on a click only with option bit 9 (set before the studio's block arrives).
    calls.clear();
    QTest::mouseClick(list(1)->viewport(), Qt::LeftButton, {}, at_x(1, 2, col7));
    EXPECT_EQ(calls, std::vector<std::string>{"menu 17"});
    // Only bit 9 is cleared and the other options stay, so the silence after the same click is due
    // to this bit alone.
    state->config.studio_settings->list_option_word &= ~(1u << 9);
    calls.clear();
    QTest::mouseClick(list(1)->viewport(), Qt::LeftButton, {}, at_x(1, 2, col7));
    EXPECT_TRUE(calls.empty());
    // Double clicks: column 7 removes regardless, column 3 opens the insert pop-up, column 8 the
    // properties.
    QTest::mouseDClick(list(1)->viewport(), Qt::LeftButton, {}, at_x(1, 2, col7));
    QTest::mouseDClick(list(1)->viewport(), Qt::LeftButton, {}, cell(1, 0, 2));
    // A value other than 0 is put in first, so that the 0 found afterwards shows that opening the
    // properties reset it.
    state->lists.replace_mode = 20;
    QTest::mouseDClick(list(1)->viewport(), Qt::LeftButton, {}, cell(1, 0, 7));
    EXPECT_EQ(calls, (std::vector<std::string>{"menu 17", "popup 0", "menu 24"}));
    EXPECT_EQ(state->lists.replace_mode, 0);

    // After a sort by the third column a double click only explains; a sort by the first column
    // makes it work again.
    const QHeaderView* h = list(1)->header();
    // Ten pixels into the section keeps the click off the resize handle at its edge, so the header
    // takes it as a request to sort.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionPosition(2) + 10, h->height() / 2));
    // The sort column is stored from 0, so the third column is 2.
    EXPECT_EQ(state->lists.list_sort_column[1], 2);
    calls.clear();
    QTest::mouseDClick(list(1)->viewport(), Qt::LeftButton, {}, cell(1, 0, 2));
    EXPECT_EQ(calls,
              std::vector<std::string>{"message Contents|Sort the list by position before moving items.|0"});
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionPosition(0) + 10, h->height() / 2));
    calls.clear();
    QTest::mouseDClick(list(1)->viewport(), Qt::LeftButton, {}, cell(1, 0, 2));
    EXPECT_EQ(calls, std::vector<std::string>{"popup 0"});
    // Nothing happens while the properties window is open.
    pl->properties_window_open = true;
    calls.clear();
    QTest::mouseDClick(list(1)->viewport(), Qt::LeftButton, {}, cell(1, 0, 2));
    QTest::mouseClick(list(1)->viewport(), Qt::LeftButton, {}, at_x(1, 1, 20));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Views, RightClicksPostListCommands) {
    RecordingSink sink;
    sink.install();
    auto* midstream = new ListView(window.get());
    midstream->set_columns({{"Time", 1440}, {"Text", 2880}});
    // The row's tag is 3 although it is the first row, so the message checked below shows whether
    // the tag or the position was sent.
    midstream->rows().add_row({{"00:01", "tag"}, 0, "3"});
    views->adopt(24, midstream);
    midstream->resize(300, 200);
    midstream->show();
    show_list(1, 2);
    QTest::mouseClick(list(1)->viewport(), Qt::RightButton, {}, cell(1, 0, 2));
    QTest::mouseClick(midstream->viewport(), Qt::RightButton, {}, QPoint(20, 150));  // no row selected
    QApplication::processEvents();
    auto got = sink.take();
    // Two clicks but one message: the second click, at height 150, fell below the single row of
    // the midstream list and posted nothing.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].number, WM_APP_LIST_COMMAND);
    EXPECT_EQ(got[0].wparam, 1);
    EXPECT_EQ(got[0].lparam, 0);
    QTest::mouseClick(midstream->viewport(), Qt::RightButton, {},
                      midstream->visualRect(midstream->rows().index(0, 1)).center());
    // The first take emptied the sink, so the count is again 1 and covers this click alone.
    got = sink.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].number, WM_APP_MIDSTREAM_CLICK);
    // The 3 comes from the row's tag, not from its position.
    EXPECT_EQ(got[0].wparam, 3);
    EXPECT_EQ(got[0].lparam, 2);
}

TEST_F(Views, RandomFileSortRemembersItsDirection) {
    auto* files = new ListView(window.get());
    std::vector<ListColumn> columns;
    for (int c = 0; c < 11; ++c) columns.push_back({QString("C%1").arg(c + 1), 900});
    files->set_columns(columns);
    // Text and tag are the same letter, so order() can read the sorted sequence from the tags.
    // Only the first two of the eleven columns have text.
    for (const char* t : {"b", "c", "a"}) files->rows().add_row({{t, t}, 0, t});
    views->adopt(22, files);
    files->resize(900, 200);
    files->show();
    QApplication::processEvents();
    auto order = [&] {
        std::string s;
        for (int r = 0; r < files->rows().row_count(); ++r) s += files->rows().tag(r);
        return s;
    };
    // Takes the column number from 1, as the operator counts, and clicks 5 pixels inside the
    // section, at half the header's height.
    auto click_header = [&](int c) {
        const QHeaderView* h = files->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionPosition(c - 1) + 5, h->height() / 2));
    };
    // Three clicks on the same column go up, down and up again: abc, cba, abc. The direction has
    // to be remembered from one click to the next.
    click_header(2);
    EXPECT_EQ(order(), "abc");
    click_header(2);
    EXPECT_EQ(order(), "cba");
    click_header(2);
    EXPECT_EQ(order(), "abc");
    click_header(1);
    // The second click is the one that counts: a column that switched direction would now give
    // cba.
    click_header(1);
    EXPECT_EQ(order(), "abc");  // the first column always sorts ascending
}

TEST_F(Views, AddressBookRowFillsTheConnectionPanel) {
    auto* book = new ListView(window.get());
    book->set_columns({{"Name", 1440}, {"Address", 1440}, {"Port", 900}, {"Password", 900}});
    // The row holds the password enciphered, as the book stores it. The panel has to receive it in
    // plain text, while the settings keep the enciphered form.
    const std::string stored = encipher_text("s3cret", kDefaultTextCipherKey);
    // Latin-1 turns each byte into one character, so enciphered bytes above 127 survive the trip
    // through QString; read as UTF-8 they could be altered.
    book->rows().add_row({{"Studio", "10.0.0.5", "8001", QString::fromLatin1(stored.c_str())}, 0, "1"});
    views->adopt(25, book);
    book->resize(500, 200);
    book->show();
    QApplication::processEvents();
    QTest::mouseClick(book->viewport(), Qt::LeftButton, {},
                      book->visualRect(book->rows().index(0, 1)).center());
    EXPECT_EQ(calls, std::vector<std::string>{"Studio|10.0.0.5|8001|s3cret"});
    EXPECT_EQ(read_field(state->config.settings->studio_name), "Studio");
    EXPECT_EQ(read_field(state->config.settings->studio_address), "10.0.0.5");
    EXPECT_EQ(state->config.settings->studio_port, 8001);
    EXPECT_EQ(read_field(state->config.settings->studio_password), stored);
    // The plain password passes through the click handling, so every line of the main log is
    // searched for it.
    for (const std::string& line : main_log_lines())
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(Views, ScreenshotOfAnEditListFromAFixture) {
    // The language number picks the entry of language_colours set below, which gives the song in
    // row 0 its blue (40, 60, 110).
    song(1, "Nina Vale", "Northern Lights").language = 2;
    song(2, "The Harbour", "Low Tide");
    state->config.studio_settings->language_colours[2] = static_cast<std::int32_t>(element_rgb(40, 60, 110));
    // The time is in seconds of the day: 8 * 3600 is 28800, shown as 08:00:00 in the break's row.
    // The songs, colours and break must be in place before the list is loaded, because loading
    // also displays it.
    set_break(*state, 1, 8 * 3600, "Morning ads", "Liner 1", element_rgb(150, 60, 20), 150);
    state->config.studio_settings->grid_colour = static_cast<std::int32_t>(element_rgb(90, 90, 90));
    const std::string edit = read_text(std::string(VORNA_FIXTURES_DIR) + "/playlists/edit_list.vornap");
    ASSERT_TRUE(load_list_contents(*pl, 1, edit, "edit_list.vornap"));
    // With the second list hidden the first takes the full width, and the height of 720 is there
    // so that the end-of-list row, index 15, is in the picture too.
    list(2)->hide();
    window->resize(1700, 720);
    list(1)->clear_selected();
    QApplication::processEvents();
    const std::string path = output_dir() + "edit_list_fixture.png";
    ASSERT_TRUE(grab_to_png(list(1), path));
    const QImage img = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(img.isNull());

    // A pixel near the right edge of a cell (clear of its text), in the list's own coordinates.
    auto colour = [&](int row, int column) {
        const QRect r = list(1)->visualRect(list(1)->rows().index(row, column));
        // visualRect is relative to the viewport, but the picture covers the whole list with its
        // header. Without mapTo the sample would be taken too high by the height of the header.
        const QPoint p = list(1)->viewport()->mapTo(list(1), QPoint(r.right() - 4, r.top() + 3));
        return img.pixelColor(p);
    };
    struct Case {
        const char* what;
        int row, column;  // from 0
        QColor want;
    };
    // Rows count from 0 here, so row 0 is the odd row 1 on screen and gets the grey remove cell,
    // and row 1 the black one. Index 15 as the end row means the fixture holds 15 elements.
    const Case cases[] = {
        {"song in its language colour", 0, 2, QColor(40, 60, 110)},
        {"song intro", 0, 3, QColor(201, 4, 27)},
        {"song outro", 0, 4, QColor(96, 136, 1)},
        {"file", 1, 2, QColor(60, 50, 60)},
        {"break in its band colour", 3, 2, QColor(150, 60, 20)},
        {"element colour", 8, 2, QColor(0, 90, 160)},
        {"timer mode 1", 9, 2, QColor(103, 60, 60)},
        {"linked song number", 12, 1, QColor(201, 4, 27)},
        {"remove column, odd row", 0, 6, QColor(37, 37, 37)},
        {"remove column, even row", 1, 6, QColor(0, 0, 0)},
        {"end of list", 15, 2, QColor(60, 50, 60)},
    };
    for (const Case& c : cases) EXPECT_EQ(colour(c.row, c.column), c.want) << c.what;
    EXPECT_EQ(list(1)->rows().text(3, 2), QStringLiteral("COMMERCIAL BREAK 08:00:00 Morning ads - Liner 1"));
    EXPECT_EQ(list(1)->rows().text(15, 2), QStringLiteral("End of list"));
    EXPECT_EQ(list(1)->rows().icon(3), 18);
}

TEST_F(Views, PictureAreaPreListensTheItemOfEachList) {
    std::vector<playout_element> heard;
    // Replaces the hook set in SetUp, because these checks need the whole element and not just its
    // file name.
    views->hooks().apri_preascolto = [&](const playout_element& e, int) { heard.push_back(e); };
    auto* songs = new ListView(window.get());
    songs->set_columns({{"Artist", 2000}, {"Title", 2000}});
    // The tag tells the item of a row: a number is a song's index in the archive, a path is a
    // file. So 7 becomes kind 3 with song_index 7, and the path is split into its folder in
    // second_text and its name in file_name.
    songs->rows().add_row({{"A", "Song"}, 28, "7"});
    songs->rows().add_row({{"", "x.mp3"}, 19, "C:\\Music\\x.mp3"});
    auto* files = new ListView(window.get());
    files->set_columns({{"Name", 2000}, {"Codes", 2000}});
    files->rows().add_row({{"Jingles", ""}, 4, "12"});
    // The files row carries the tag 12, so entry 12 of the random table has to describe the same
    // item; its number comes back as table_index.
    write_field(state->random.random_table[12].entry_name, "Jingles");
    state->random.random_table[12].entry_kind = 4;
    views->adopt(20, songs);
    views->adopt(22, files);
    for (ListView* v : {songs, files}) {
        v->resize(600, 200);
        v->show();
    }
    QApplication::processEvents();
    auto click = [&](ListView* v, int row, int x) {
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                          QPoint(x, v->visualRect(v->rows().index(row, 0)).center().y()));
    };
    click(songs, 0, 20);
    click(songs, 1, 20);
    click(files, 0, 47);
    click(files, 0, 52);  // past the 48 pixels of the picture area
    // Four clicks, three elements: 47 is still inside the picture area and 52 is not.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].kind, 3);
    EXPECT_EQ(heard[0].song_index, 7);
    EXPECT_EQ(heard[1].kind, 4);  // a file row of the song list is a plain file
    EXPECT_EQ(read_field(heard[1].second_text), "C:\\Music\\");
    EXPECT_EQ(read_field(heard[1].file_name), "x.mp3");
    EXPECT_EQ(heard[2].kind, 4);
    EXPECT_EQ(read_field(heard[2].file_name), "Jingles");
    EXPECT_EQ(heard[2].table_index, 12);
}

TEST_F(Views, EditRequestOpensThePopUpOnTheRowsElement) {
    fill(2, 2);
    write_field(state->lists.live_list[2].file_name, "C:\\News\\news_%dd%.mp3");
    // Stands in for the day mark, four characters replaced by 21. The text passed in must contain
    // the mark, as replace throws when find has no match.
    placeholders.expand = [](std::string_view t, double) {
        std::string s(t);
        s.replace(s.find("%dd%"), 4, "21");
        return s;
    };
    pl->display_playlist(2);
    QApplication::processEvents();
    views->playlista_Timer(2);  // no selected row: nothing
    EXPECT_TRUE(calls.empty());
    list(2)->select_only(1);
    views->playlista_Timer(2);
    EXPECT_EQ(calls, std::vector<std::string>{"popup 1"});
    EXPECT_EQ(state->lists.current_list, 2);
    EXPECT_EQ(state->lists.insert_position, 2);
    // The working copy gets the name with its folder split off and the mark already expanded, so
    // the pop-up opens on the real file name.
    EXPECT_EQ(read_field(state->lists.element_template[3].file_name), "news_21.mp3");
    EXPECT_EQ(state->lists.element_template[3].prelisten_source, 2);
}

namespace {

// Drags the handle at x of a list's header by dx pixels with the left button, as the operator does.
void drag_header(ListView* v, int x, int dx) {
    QWidget* vp = v->header()->viewport();
    const QPoint from(x, vp->height() / 2);
    // The pointer first moves over the handle with no button held, as a real one would before the
    // press.
    QMouseEvent hover(QEvent::MouseMove, QPointF(from), QPointF(vp->mapToGlobal(from)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &hover);
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        // Multiplying before dividing makes the last step exactly dx: 40 gives 10, 20, 30 and 40.
        const QPoint p = from + QPoint(dx * step / 4, 0);
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(vp->mapToGlobal(p)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(dx, 0));
    QApplication::processEvents();
}

// The widths of columns 1..7 in pixels (the last one takes what is left of the view).
std::vector<int> widths(ListView* v) {
    std::vector<int> w;
    for (int c = 0; c < 7; ++c) w.push_back(v->column_width_px(c));
    return w;
}

}  // namespace

// A linked column takes the new width of the dragged one, not the same number of added pixels.
// With all columns at 70 and a drag of 40, each column in grown ends at 110 and the others keep
// their width; an empty grown means the drag changes nothing.
TEST_F(Views, ResizedColumnsCarryTheirLinkedColumnsAndHiddenOrFixedOnesStayPut) {
    struct Case {
        const char* what;
        int list;
        // Bit n hides column n, counted from 1, so 1u << 5 hides the ending column.
        std::uint32_t hidden;    // the studio's column-hiding bits
        int column;              // 1-based, dragged by its right edge
        bool left_grip;          // dragged by the grip at the left edge of the next column instead
        std::vector<int> grown;  // the columns that take the dragged column's new width
    };
    const Case cases[] = {
        {"intro: ending and duration follow", 1, 0, 4, false, {4, 5, 6}},
        {"intro with the ending hidden: only the duration follows", 1, 1u << 5, 4, false, {4, 6}},
        {"ending: intro and duration follow", 2, 0, 5, false, {4, 5, 6}},
        {"duration: intro and ending follow unless hidden", 1, 1u << 4, 6, false, {5, 6}},
        {"play column and column 7 go together", 1, 0, 2, false, {2, 7}},
        {"column 7 leaves a hidden play column alone", 1, 1u << 2, 7, false, {7}},
        {"the description column is on its own", 0, 0, 3, false, {3}},
        {"the live list's first column is fixed", 2, 0, 1, false, {}},
        {"a hidden ending column cannot be dragged open", 1, 1u << 5, 5, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp makes only lists 1 and 2, so the case for list 0 creates its view here and adds it
        // to the window's layout.
        ListView* v = c.list == 0 ? views->create_element_list(0, window.get()) : list(c.list);
        if (c.list == 0) window->layout()->addWidget(v);
        window->show();
        QApplication::processEvents();
        state->config.studio_settings->list_option_word = c.hidden;
        // The columns as the list look leaves them: the same widths, the hidden ones at 0.
        set_tag(v, "1");
        // Each case sets the widths afresh, which undoes the drag of the case before. The tag is 1
        // only during this loop and is empty again when the drag starts.
        for (int col = 1; col <= 7; ++col) v->setColumnWidth(col - 1, (c.hidden & (1u << col)) ? 0 : 70);
        set_tag(v, "");
        // The widths are read back instead of assumed to be 70, so the comparison starts from what
        // the view really shows.
        const std::vector<int> before = widths(v);
        // Normally the last pixel of the column itself is gripped: for column 4 with 70-pixel
        // columns that is 210 + 70 - 1 = 279. A hidden column has no width to grip, so the pointer
        // goes one pixel into the next column, whose index equals c.column because indexes count
        // from 0.
        const int edge = c.left_grip ? v->header()->sectionViewportPosition(c.column) + 1
                                     : v->header()->sectionViewportPosition(c.column - 1) +
                                           v->column_width_px(c.column - 1) - 1;
        drag_header(v, edge, 40);
        std::vector<int> want = before;
        for (int col : c.grown)
            want[static_cast<std::size_t>(col - 1)] = before[static_cast<std::size_t>(c.column - 1)] + 40;
        EXPECT_EQ(widths(v), want);
    }
}
