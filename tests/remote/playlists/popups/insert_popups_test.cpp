// The insert and edit pop-ups on screen (offscreen): a file tile through the file chooser and the hub's
// WM_APP+99 into the edit list, pressing any part of a tile, the place at the pointer, the paste
// caption, replace by kind on the picked element, closing and showing again, and screenshots.
#include "popups_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <filesystem>

#include "platform/forms/command_button.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/hub/recording_sink.h"
#include "remote/playlists/insert_popups.h"
#include "remote/playlists/playlist_menu.h"
#include "remote/playlists/playlistview_window.h"
#include "remote/settings/file_choosers.h"

using namespace vorna;
using namespace vorna::test;

namespace {

// The menu's codes, recorded as "menu <code>" before the menu runs them.
struct RecordedCodes final : PlaylistMenuCodes {
    void playlistmenu(int code) override {
        // Recorded before the call, so the code is in the list even if the menu fails while
        // running it.
        calls->push_back("menu " + std::to_string(code));
        menu->playlistmenu(code);
    }
    std::vector<std::string>* calls = nullptr;
    PlaylistMenu* menu = nullptr;
};

// The remote search window, recorded as "remote search".
struct RecordedSearch final : RemoteSearchWindows {
    void show_remote_search_window() override { calls->push_back("remote search"); }
    void show_remote_folders_window(int, const std::string&) override {}
    std::vector<std::string>* calls = nullptr;
};

// Dialogs that keep the request and answer when the test says so.
class FakeDialogs : public ChooserDialogs {
public:
    // Returns without calling done, so a test can inspect the request while the dialog is still
    // unanswered.
    void open(const ChooserRequest& request, std::function<void(const ChooserAnswer&)> done) override {
        requests.push_back(request);
        pending = std::move(done);
    }
    // Needs an earlier open(), because calling an empty std::function throws. The callback is
    // moved out first, so one that opens another dialog can store its own pending callback without
    // replacing the one that is running.
    void answer(std::vector<std::string> paths) {
        auto done = std::move(pending);
        done(ChooserAnswer{true, std::move(paths), 0});
    }
    std::vector<ChooserRequest> requests;
    std::function<void(const ChooserAnswer&)> pending;
};

class Popups : public PopupsFixture {
protected:
    // The order follows the references: the fixture's state and playlist come first, then the
    // choosers, the menu that uses them, the recorder that forwards to the menu, the pop-ups that
    // call the recorder, and last the windows on the main widget.
    void SetUp() override {
        PopupsFixture::SetUp();
        sink.install();
        choosers = std::make_unique<FileChoosers>(dialogs);
        choosers->set_computer_name("studiohost");
        // One recorder fills most of the ports; only the choosers, placeholders, media, pages and
        // studio are objects of their own.
        menu = std::make_unique<PlaylistMenu>(
            *pl, PlaylistMenuPorts{*choosers, windows_of_others, windows_of_others, placeholders, media,
                                   windows_of_others, pages, windows_of_others, windows_of_others,
                                   windows_of_others, windows_of_others, windows_of_others, windows_of_others,
                                   windows_of_others, studio, windows_of_others});
        codes.calls = &calls;
        codes.menu = menu.get();
        remote_search.calls = &calls;
        windows_of_others.opened.clear();
        // The pop-ups get the recorder, not the menu itself, so each code they run shows up in
        // calls first.
        popups = std::make_unique<InsertPopups>(*pl, codes, *choosers, remote_search);
        // The hub's WM_APP+99: a 1963 parameter runs the playlist menu with the code.
        sink.set_responder([this](const RecordedMessage& m) {
            // The chosen files come from the choosers' mycdlg.file_name. The lambda calls the menu
            // directly, so a code run by this message does not appear in calls; only those from a
            // pop-up tile do.
            if (m.number == WM_APP_CONTROL_ACTION)
                apply_control_action(m.wparam, choosers->mycdlg.file_name,
                                     [this](int c) { menu->playlistmenu(c); });
        });
        main = std::make_unique<QWidget>();
        main->resize(800, 600);
        main->show();
        windows = std::make_unique<InsertPopupWindows>(*popups, main.get());
        state->lists.current_list = 1;
    }
    // The windows go before the widget they were created on, and both before the fixture state
    // they work with.
    void TearDown() override {
        windows.reset();
        main.reset();
        PopupsFixture::TearDown();
    }

    // Looks in the insert pop-up first and in the edit pop-up only when nothing was found there,
    // so a tile number present in both would give the insert pop-up's control. The result can be
    // null, which press() reports.
    template <class W = QWidget>
    W* part(const char* name, int tile) {
        Form* f = windows->frminserimento();
        W* w = f ? f->control<W>(name, tile) : nullptr;
        if (!w && windows->frmrimozione()) w = windows->frmrimozione()->control<W>(name, tile);
        return w;
    }
    // ASSERT_NE returns from this helper only: after a null widget the calling test is marked
    // failed but runs on. The second processEvents handles work that the first one may have
    // queued.
    void press(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, button, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // A tile of the edit pop-up on place 1 of the edit list, an element of that kind ("picked"; 0: the
    // end-of-list row), with "before" in the clipboard.
    void press_on_picked(int tile, std::uint8_t kind) {
        // Every place is blanked first, so with kind 0 place 1 stays a blank element and stands
        // for the end-of-list row. It also removes what an earlier table row left behind.
        state->lists.edit_list.fill(state->lists.element_template[0]);
        if (kind != 0) state->lists.edit_list[1] = make_element(kind, "picked");
        state->lists.object_clipboard[0] = make_element(4, "before");
        state->lists.current_list = 1;
        state->lists.insert_position = 1;
        calls.clear();
        windows->show_insert_popup_at(1, 200, 200, 1080);
        press(part("cmdinserimento", tile));
    }

    RecordingSink sink;
    FakeDialogs dialogs;
    std::unique_ptr<FileChoosers> choosers;
    MenuWindowsRecorder windows_of_others;
    FakePlaceholders placeholders;
    FakePages pages;
    RecordedCodes codes;
    RecordedSearch remote_search;
    std::unique_ptr<PlaylistMenu> menu;
    std::unique_ptr<InsertPopups> popups;
    std::unique_ptr<QWidget> main;
    std::unique_ptr<InsertPopupWindows> windows;
    std::vector<std::string> calls;
};

// Runs the whole chain: the tile press makes a chooser request, the answer leads to a hub message,
// the responder hands that to the menu, and the menu inserts the files.
TEST_F(Popups, ThreeFilesChosenWithTileZeroGoIntoTheEditListInTheDialogsOrder) {
    fill(1, 1);
    state->lists.insert_position = 1;
    std::filesystem::create_directories(app() + "Music");
    // Stored as the last folder of code 0, which the request must then offer as its start folder.
    write_field(state->config.settings->last_folder[0], app() + "Music");
    windows->show_insert_popup_at(0, 200, 200, 1080);
    press(part("cmdinserimento", 0));
    EXPECT_FALSE(windows->frminserimento()->isVisible());

    ASSERT_EQ(dialogs.requests.size(), 1u);
    const ChooserRequest& r = dialogs.requests[0];
    EXPECT_EQ(r.title, state->config.texts.text(134));
    // The menu code sits above the low 16 bits and 1963 in them; for code 0 the sum is plain 1963.
    EXPECT_EQ(r.parameter, 0 * 65536 + 1963);
    EXPECT_EQ(r.flags, 0x80204u);
    EXPECT_EQ(r.start_folder, app() + "Music");
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].first, "AUDIO/VIDEO");

    const std::string m = "/srv/Music/";
    // Deliberately not alphabetical, so a sort anywhere on the way would show. The three files
    // take places 1 to 3 and push f1.mp3 from 1 to 4.
    dialogs.answer({m + "c.mp3", m + "a.mp3", m + "b.wav"});
    EXPECT_EQ(names(1), (std::vector<std::string>{"c.mp3", "a.mp3", "b.wav", "f1.mp3"}));
    for (int place = 1; place <= 3; ++place)
        EXPECT_EQ(state->lists.edit_list[static_cast<std::size_t>(place)].kind, element_kind::media_file);
}

TEST_F(Popups, TheCaptionAndTheBackgroundOfATilePressItsButton) {
    for (const char* name : {"lbinserimento", "lbinserimentosotto", "cmdinserimento"}) {
        // Emptied in each round, since every press adds another "menu 9". The pop-up is shown
        // again as well, because the press before has hidden it.
        calls.clear();
        windows->show_insert_popup_at(0, 200, 200, 1080);
        press(part(name, 9));
        EXPECT_EQ(calls, std::vector<std::string>{"menu 9"}) << name;
        EXPECT_FALSE(windows->frminserimento()->isVisible()) << name;
    }
    windows->show_insert_popup_at(0, 200, 200, 1080);
    calls.clear();
    // A right click runs no code and leaves the pop-up open, which is why tile 29 can be pressed
    // below without showing it again.
    press(part("lbinserimento", 9), Qt::RightButton);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(windows->frminserimento()->isVisible());
    // Tile 29 opens the remote search window directly; no menu code is recorded for it.
    press(part("cmdinserimento", 29));
    EXPECT_EQ(calls, std::vector<std::string>{"remote search"});
}

TEST_F(Popups, APopUpNearTheBottomMovesUpButNotAtTheRightEdge) {
    // The place is the pointer moved 2 right and 40 up: 100, 200 gives 102, 160.
    EXPECT_EQ(popup_place(100, 200, 470, 1080), (PopupPlace{102, 160}));
    // Here 1000 - 40 + 470 = 1430 would pass the screen's 1080, so the top becomes 1080 - 470 =
    // 610.
    EXPECT_EQ(popup_place(100, 1000, 470, 1080), (PopupPlace{102, 610}));
    // Only the height is limited: 1910 simply becomes 1912, however wide the pop-up is.
    EXPECT_EQ(popup_place(1910, 200, 470, 1080), (PopupPlace{1912, 160}));
    windows->show_insert_popup_at(1, 300, 1000, 1080);
    // Its bottom at the screen's bottom (the pop-up is at least as high as its tiles need).
    EXPECT_GE(windows->frmrimozione()->height(), kEditPopupHeight);
    // Computed from the form's real height, which may exceed kEditPopupHeight; x is 300 + 2.
    EXPECT_EQ(windows->frmrimozione()->pos(), QPoint(302, 1080 - windows->frmrimozione()->height()));
    EXPECT_TRUE(windows->frmrimozione()->isVisible());
    EXPECT_FALSE(windows->frminserimento()->isVisible());
}

TEST_F(Popups, TheEditPopUpShowsTheClipboardInThePasteTileAndClearsTheReplaceMode) {
    state->lists.object_clipboard[0] = make_element(4, "jingle.mp3");
    // Set beforehand so that the reset is visible: opening the edit pop-up must drop a replace
    // that was started and never finished.
    state->lists.replace_mode = 20;
    windows->show_insert_popup_at(1, 200, 200, 1080);
    // A copy is described, so the call cannot alter the clipboard. The description is left in
    // pl->element_description, from which the expected caption is built after the window has made
    // its own.
    playout_element copy = state->lists.object_clipboard[0];
    pl->descrivioggetto(copy);
    EXPECT_EQ(part<QLabel>("lbinserimento", 23)->text().toStdString(),
              state->config.texts.text(129) + " " + pl->element_description.line_text);
    EXPECT_EQ(state->lists.replace_mode, 0);
}

// Tile 20 runs the insert code that fits the picked kind. For kind 3 that is code 9, with
// replace_mode set to 20 so that the insert replaces the element. Kind 7 runs code 20 itself and
// leaves the mode at 0, and the end-of-list row does nothing at all.
TEST_F(Popups, ReplaceActsOnThePickedElementByItsKind) {
    struct Row {
        std::uint8_t kind;
        std::vector<std::string> calls;
        int replace_mode;
        bool copied;
    };
    for (const Row& r : std::vector<Row>{{3, {"menu 9"}, 20, true},
                                         {9, {"menu 7"}, 20, true},
                                         {7, {"menu 20"}, 0, true},
                                         {0, {}, 0, false}}) {
        press_on_picked(20, r.kind);
        EXPECT_EQ(calls, r.calls) << int(r.kind);
        EXPECT_EQ(state->lists.replace_mode, r.replace_mode) << int(r.kind);
        EXPECT_EQ(read_field(state->lists.object_clipboard[0].file_name), r.copied ? "picked" : "before")
            << int(r.kind);
        // The picked element goes into slot 0 and the old content moves down to slot 1 instead of
        // being lost.
        if (r.copied) {
            EXPECT_EQ(read_field(state->lists.object_clipboard[1].file_name), "before");
        }
    }
    // Checks the mapping directly, without a window. Kinds 7, 8 and 12 have no insert tile of
    // their own here and give 20, the replace tile itself.
    const std::vector<std::pair<int, int>> table = {{1, 10}, {2, 4},  {3, 9}, {4, 0},   {5, 14}, {6, 5},
                                                    {7, 20}, {8, 20}, {9, 7}, {10, 16}, {11, 8}, {12, 20}};
    for (auto [kind, tile] : table) EXPECT_EQ(replace_tile_for_kind(kind), tile) << kind;
}

// The recorder tile: on a file element it records that file again (code 27, replacing it); on the
// end-of-list row it makes a new recording for the row (the insert pop-up's code 15).
TEST_F(Popups, TheRecorderTileRecordsThePickedFileOrANewTakeOnTheEndOfListRow) {
    struct Row {
        std::uint8_t kind;
        std::vector<std::string> calls;
        int replace_mode;
        bool copied;
    };
    for (const Row& r : std::vector<Row>{{4, {"menu 27"}, 27, true}, {0, {"menu 15"}, 0, false}}) {
        press_on_picked(27, r.kind);
        EXPECT_EQ(calls, r.calls) << int(r.kind);
        EXPECT_EQ(state->lists.replace_mode, r.replace_mode) << int(r.kind);
        EXPECT_EQ(read_field(state->lists.object_clipboard[0].file_name), r.copied ? "picked" : "before")
            << int(r.kind);
        // The working element takes the kind of the picked row: 4 for the file, 0 for the
        // end-of-list row, so a new take does not start from an older element.
        EXPECT_EQ(state->lists.element_template[3].kind, r.kind) << "the recorder's work element";
    }
}

TEST_F(Popups, NewElementTilesStartFromTheBlankElement) {
    // A leftover from earlier work; unless the tile blanks it, the new element would inherit its
    // kind.
    state->lists.element_template[3] = make_element(4, "old");
    windows->show_insert_popup_at(0, 200, 200, 1080);
    press(part("cmdinserimento", 10));
    EXPECT_EQ(state->lists.element_template[3].kind, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"menu 10"});
}

TEST_F(Popups, ClosingHidesAndTheNextShowUsesTheSameForms) {
    windows->show_insert_popup_at(0, 200, 200, 1080);
    Form* insert = windows->frminserimento();
    Form* edit = windows->frmrimozione();
    insert->close();
    QApplication::processEvents();
    EXPECT_FALSE(insert->isVisible());
    windows->show_insert_popup_at(0, 250, 250, 1080);
    EXPECT_EQ(windows->frminserimento(), insert);
    // The edit form already exists although only the insert pop-up was shown, and it too must
    // survive the second show.
    EXPECT_EQ(windows->frmrimozione(), edit);
    EXPECT_TRUE(insert->isVisible());
}

TEST_F(Popups, ARightClickOnTheEditListOpensTheEditPopUpThroughTheListViews) {
    PlaylistViewHooks hooks;
    // The hooks are connected before the views are built with them.
    attach_to_list_views(hooks, *menu, *windows);
    PlaylistViews views(*pl, media, message_window, placeholders, hooks);
    ListView* list = views.create_element_list(1, main.get());
    list->resize(700, 400);
    fill(1, 3);
    list->select_only(1);
    // Called directly in place of the hub's message.
    views.playlista_Timer(1);  // the hub's WM_APP+97 (1, 0)
    ASSERT_NE(windows->frmrimozione(), nullptr);
    EXPECT_TRUE(windows->frmrimozione()->isVisible());
    // List rows count from 0 and places from 1, so selected row 1 is place 2, which holds f2.mp3.
    EXPECT_EQ(state->lists.insert_position, 2);
    press(part("cmdinserimento", 22));  // copy the selected row
    EXPECT_EQ(read_field(state->lists.object_clipboard[0].file_name), "f2.mp3");
}

TEST_F(Popups, Screenshots) {
    // Gives the paste tile of the edit pop-up a caption to show in its picture.
    state->lists.object_clipboard[0] = make_element(4, "jingle.mp3");
    windows->show_insert_popup_at(0, 200, 200, 1080);
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(grab_to_png(windows->frminserimento(), output_dir() + "frminserimento.png"));
    windows->show_insert_popup_at(1, 200, 200, 1080);
    QApplication::processEvents();
    EXPECT_TRUE(grab_to_png(windows->frmrimozione(), output_dir() + "frmrimozione.png"));
}

}  // namespace
