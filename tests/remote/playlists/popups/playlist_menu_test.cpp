// The playlist menu's codes on the element lists: file inserts from the dialog's result (order,
// replace mode, kinds and their properties, minilists), announcements, cut, copy and paste, moving to
// position 1, pre-listen and properties of the working element, full lists and failures.
#include "popups_fixture.h"

#include <stdexcept>

#include "remote/playlists/playlist_menu.h"
#include "remote/records/element_ops.h"

using namespace vorna;
using namespace vorna::test;

namespace {

// A dialog result: each part followed by one zero byte.
std::string chosen(std::initializer_list<std::string> parts) {
    std::string out;
    // Appends the character '\0' because the literal "\0" would count as an empty string and add
    // nothing. {"/m", "x.mp3"} becomes 9 bytes: 2 + 1 + 5 + 1.
    for (const std::string& p : parts) out += p + '\0';
    return out;
}

class Menu : public PopupsFixture {
protected:
    void SetUp() override {
        PopupsFixture::SetUp();
        menu = std::make_unique<PlaylistMenu>(
            *pl, PlaylistMenuPorts{windows, windows, windows, placeholders, media, windows, pages, windows, windows,
                                   windows, windows, windows, windows, windows, studio, windows});
        // The "x" in front tells an expanded name from the raw one wherever a test sees it.
        placeholders.expand = [](std::string_view t, double) { return "x" + std::string(t); };
        state->lists.current_list = 1;
        state->lists.insert_position = 1;
    }

    // Places count from 1, as in the menu. The result refers to the list itself, so after another
    // menu call it shows whatever then stands at that place.
    const playout_element& at(int list, int place) {
        return (*pl->list(list))[static_cast<std::size_t>(place)];
    }

    // The windows and parts the menu opens: the dialog's result, and in calls what the folder list, the
    // minilists, the properties window, the pre-listen window and the recorder were asked.
    struct Windows final : MenuWindowsRecorder {
        // Holds references to the fixture's strings, so a test can set dialog just before it runs
        // a code, and calls fills up where the test reads it.
        Windows(std::string& dialog, std::vector<std::string>& calls) : dialog_(dialog), calls_(calls) {}
        std::string dialog_result() const override { return dialog_; }
        void aggiorna_percorsi(const std::string& f) override { calls_.push_back("folder " + f); }
        // A fixed length, whatever the name, that a test can recognise in the element's fields.
        std::int32_t minilist_length(const std::string& name, double) override {
            calls_.push_back("minilist " + name);
            return 754;
        }
        void open_properties_window(const std::string& title, const playout_element& e) override {
            calls_.push_back("properties " + title + " " + read_field(e.file_name));
        }
        // Writes down name, origin list, origin place and autoplay, in that order.
        void apri_preascolto(const playout_element& e, int autoplay) override {
            calls_.push_back("prelisten " + read_field(e.file_name) + " " + std::to_string(e.origin_list) + " " +
                             std::to_string(e.origin_place) + " " + std::to_string(autoplay));
        }
        void crea_form_registratoremanuale(playout_element& e) override {
            calls_.push_back("recorder " + read_field(e.file_name));
        }
        // Throws only when a test asks for it, which is how a failure in the middle of a code is
        // produced.
        void dimmievento() override {
            if (event_window_gone) throw std::runtime_error("window gone");
        }
        bool event_window_gone = false;
        std::string& dialog_;
        std::vector<std::string>& calls_;
    };
    std::string dialog;
    std::vector<std::string> calls;
    // Declared after dialog and calls, which it refers to.
    Windows windows{dialog, calls};
    FakePlaceholders placeholders;
    FakePages pages;
    std::unique_ptr<PlaylistMenu> menu;
};

TEST_F(Menu, ThreeChosenFilesGoInInTheDialogsOrderAtTheInsertPosition) {
    fill(1, 2);
    // The files go in before place 2: f1.mp3 stays, f2.mp3 moves to 5, and the insert position
    // ends behind the new ones at 2 + 3 = 5.
    state->lists.insert_position = 2;
    const std::string folder = "/srv/Music";
    // With several files the first part is the folder and the others are bare names.
    dialog = chosen({folder, "c.mp3", "a.mp3", "b.flac"});
    menu->playlistmenu(0);

    EXPECT_EQ(names(1), (std::vector<std::string>{"f1.mp3", "c.mp3", "a.mp3", "b.flac", "f2.mp3"}));
    EXPECT_EQ(state->lists.insert_position, 5);
    for (int place : {2, 3, 4}) {
        const playout_element& e = at(1, place);
        EXPECT_EQ(e.kind, element_kind::media_file);
        EXPECT_EQ(read_field(e.second_text), folder + "/");
        // Only these two flags are compared: menu_made must be set, and drawn must be clear on a
        // freshly inserted element.
        EXPECT_EQ(e.item_flags & (item_flag::drawn | item_flag::menu_made), item_flag::menu_made);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"c.mp3 15", "a.mp3 15", "b.flac 15"}));
    EXPECT_EQ(read_field(state->config.settings->last_folder[0]), folder + "/");
    EXPECT_EQ(calls, std::vector<std::string>{"folder " + folder + "/"});
    EXPECT_EQ(uploads.size(), 3u);
    EXPECT_EQ(rows1.tag(2), "3");
}

// All three files go to the same place, so y.mp3 replaces x.mp3 and z.mp3 replaces y.mp3; the last
// one stays and the list keeps its three elements.
TEST_F(Menu, ReplaceModeMakesEveryChosenFileReplaceThePickedElement) {
    fill(1, 3);
    select_places(1, {2});
    state->lists.insert_position = 2;
    // Replacing works from the working element, so it has to hold the picked one. Its changed play
    // mode must then turn up in the list.
    state->lists.element_template[3] = at(1, 2);
    state->lists.element_template[3].element_properties.play_mode =
        4;  // the picked element's properties stay
    state->lists.replace_mode = 20;
    dialog = chosen({"/m", "x.mp3", "y.mp3", "z.mp3"});
    menu->playlistmenu(0);

    EXPECT_EQ(names(1), (std::vector<std::string>{"f1.mp3", "z.mp3", "f3.mp3"}));
    EXPECT_EQ(at(1, 2).element_properties.play_mode, 4);
    // The mode ends with the command; left on, the next insert would replace an element instead of
    // adding one.
    EXPECT_EQ(state->lists.replace_mode, 0);
}

TEST_F(Menu, EachFileStartsFromTheWorkingElementNotFromTheFileBefore) {
    media.open = [](playout_element& e, std::uint32_t, bool) {
        if (read_field(e.file_name) != "a.mp3") return std::int32_t{0};  // b.mp3 cannot be opened
        e.duration = 200;
        return std::int32_t{-1};
    };
    dialog = chosen({"/m", "a.mp3", "b.mp3"});
    menu->playlistmenu(0);
    EXPECT_EQ(at(1, 1).duration, 200.0f);
    EXPECT_EQ(at(1, 2).duration, 0.0f);
}

TEST_F(Menu, AFileWhosePathDoesNotFitTheElementIsLeftOutAndLogged) {
    // The folder alone has 135 characters, 5 for "/srv/" and 130 for the name.
    dialog = chosen({"/srv/" + std::string(130, 'd'), "long.mp3"});
    menu->playlistmenu(0);
    // A path that does not fit is not cut short: the place stays blank and the log names the path.
    EXPECT_EQ(at(1, 1).kind, 0);
    EXPECT_TRUE(log_mentions("playlistmenu 0: path too long for an element - /srv/ddd"));
}

TEST_F(Menu, ASingleFileGivesFolderAndNameFromItsPath) {
    // With a single file the one part is the full path, which is split after its last slash.
    dialog = chosen({"/music/rock/song.ogg"});
    menu->playlistmenu(0);
    EXPECT_EQ(read_field(at(1, 1).second_text), "/music/rock/");
    EXPECT_EQ(read_field(at(1, 1).file_name), "song.ogg");
}

TEST_F(Menu, FileCodesGiveTheirKindsAndPlayProperties) {
    struct Row {
        int code;
        std::uint8_t kind, play_mode;
        std::uint32_t flags;
        std::string opened;
    };
    for (const Row& r : std::vector<Row>{{0, 4, 0, 0x80, "a.wav 15"},
                                         {1, 4, 3, 0x80, "a.wav 15"},
                                         {2, 4, 4, 1, "a.wav 15"},
                                         {3, 4, 5, 1, "a.wav 15"},
                                         {6, 8, 2, 0, "a.wav 0"}}) {
        // List, position and working element are reset for each code; otherwise the insert at
        // place 1 would push the earlier results down and the next code would start from used
        // properties.
        state->lists.edit_list.fill(state->lists.element_template[0]);
        state->lists.insert_position = 1;
        opened.clear();
        state->lists.element_template[3] = state->lists.element_template[0];
        state->lists.element_template[3].element_properties.flags = 0x80;  // replaced by the code's flags
        dialog = chosen({"/d/a.wav"});
        menu->playlistmenu(r.code);
        const playout_element& e = at(1, 1);
        EXPECT_EQ(e.kind, r.kind) << r.code;
        EXPECT_EQ(e.element_properties.play_mode, r.play_mode) << r.code;
        // Codes 2 and 3 give 1, not 0x81, and code 6 gives 0: the code's flags are assigned, not
        // added to the 0x80 set above.
        EXPECT_EQ(e.element_properties.flags, r.flags) << r.code;
        EXPECT_EQ(e.element_properties.volume, 1.0f) << r.code;
        EXPECT_EQ(opened, std::vector<std::string>{r.opened}) << r.code;
    }
}

TEST_F(Menu, AMinilistTakesItsLengthFromTheExpandedNameAndKeepsTheFolders) {
    dialog = chosen({"/p/news %dd%.mpl"});
    menu->playlistmenu(4);
    const playout_element& e = at(1, 1);
    EXPECT_EQ(e.kind, element_kind::minilist);
    // The element keeps the name with its placeholder, while the length is asked for with the
    // expanded name, seen as the leading "x" in calls.
    EXPECT_EQ(read_field(e.file_name), "news %dd%.mpl");
    EXPECT_EQ(e.duration, 754.0f);
    EXPECT_EQ(e.cue_points.end, 754.0f);
    EXPECT_EQ(e.cue_points.original_length, 754.0f);
    EXPECT_EQ(calls, std::vector<std::string>{"minilist xnews %dd%.mpl"});
    // Inserting a minilist leaves the last folder as it was, and calls holds no "folder" entry
    // either.
    EXPECT_EQ(read_field(state->config.settings->last_folder[4]), "");
}

TEST_F(Menu, AFullListTakesNoFileAndSaysSo) {
    // Fills places 1 to 512, so one more insert would push the last element into the spare place.
    fill(1, kLastPlace);
    dialog = chosen({"/d/a.wav"});
    menu->playlistmenu(0);
    EXPECT_EQ(read_field(at(1, kLastPlace).file_name), "f512.mp3");
    // The spare place must stay blank; the user gets a message instead of a shifted list.
    EXPECT_EQ(at(1, kSparePlace).kind, 0);
    EXPECT_EQ(messages, std::vector<std::string>{"|" + state->config.texts.text(1150) + "|0"});
}

TEST_F(Menu, AnnouncementsAreEventsOfTheirSubType) {
    struct Row {
        int code;
        int text;
        std::uint8_t sub_type;
        std::uint32_t item_flag;
        std::uint8_t play_mode;
    };
    for (const Row& r : std::vector<Row>{{11, 115, 16, item_flag::hour_announcement, 0},
                                         {12, 58, 17, item_flag::date_announcement, 0},
                                         {13, 412, 11, 0, 5}}) {
        // Each code starts on a blank list and a blank working element, so flags and play mode
        // come from that code alone.
        state->lists.edit_list.fill(state->lists.element_template[0]);
        state->lists.insert_position = 1;
        state->lists.element_template[3] = state->lists.element_template[0];
        menu->playlistmenu(r.code);
        const playout_element& e = at(1, 1);
        EXPECT_EQ(e.kind, element_kind::event) << r.code;
        // For an announcement the name field holds its caption in the user's language, not a file
        // name.
        EXPECT_EQ(read_field(e.file_name), state->config.texts.text(r.text)) << r.code;
        EXPECT_EQ(e.sub_type, r.sub_type) << r.code;
        // Compares the whole field, so no other flag may be set; code 13 has menu_made alone.
        EXPECT_EQ(e.item_flags, item_flag::menu_made | r.item_flag) << r.code;
        EXPECT_EQ(e.element_properties.play_mode, r.play_mode) << r.code;
        EXPECT_EQ(e.duration, 2.0f) << r.code;
    }
}

TEST_F(Menu, CopyOfRowsTwoAndFiveThenPasteAtOneGivesThemAtOneAndTwo) {
    fill(1, 6);
    select_places(1, {2, 5});
    menu->playlistmenu(22);
    // Copying moves the insert position to the first selected row and clears the selection.
    EXPECT_EQ(state->lists.insert_position, 2);
    EXPECT_TRUE(rows1.selected_rows().empty());
    EXPECT_EQ(read_field(state->lists.object_clipboard[0].file_name), "f2.mp3");
    EXPECT_EQ(read_field(state->lists.object_clipboard[1].file_name), "f5.mp3");
    // A blank slot follows the last copied element, so nothing from a longer, earlier copy can be
    // pasted along.
    EXPECT_EQ(state->lists.object_clipboard[2].kind, 0);

    // Emptied so that the check after the paste sees uploads from the paste only.
    uploads.clear();
    state->lists.insert_position = 1;
    menu->playlistmenu(23);
    EXPECT_EQ(names(1), (std::vector<std::string>{"f2.mp3", "f5.mp3", "f1.mp3", "f2.mp3", "f3.mp3", "f4.mp3",
                                                  "f5.mp3", "f6.mp3"}));
    EXPECT_TRUE(uploads.empty());  // plain copies: nothing is queued again
    // Eight elements and the end-of-list row.
    EXPECT_EQ(rows1.row_count(), 9);
}

TEST_F(Menu, PastePastTheEndLandsRightAfterTheLastElement) {
    fill(2, 3);
    state->lists.current_list = 2;
    state->lists.object_clipboard[0] = make_element(4, "p.mp3");
    // Far behind the three elements; the paste pulls it back to place 4 so that the list gets no
    // gap.
    state->lists.insert_position = 400;
    menu->playlistmenu(23);
    EXPECT_EQ(names(2), (std::vector<std::string>{"f1.mp3", "f2.mp3", "f3.mp3", "p.mp3"}));
    // A change to list 2 is marked in live_list_changed, with -1 as the set value.
    EXPECT_EQ(state->lists.live_list_changed, -1);
}

TEST_F(Menu, PasteIntoAFullListStopsWithoutPushingAnElementOut) {
    // Leaves exactly one free place for two clipboard elements.
    fill(1, kLastPlace - 1);
    state->lists.object_clipboard[0] = make_element(4, "p1.mp3");
    state->lists.object_clipboard[1] = make_element(4, "p2.mp3");
    state->lists.insert_position = 1;
    menu->playlistmenu(23);
    // Slots are pasted from last to first at the same place, which keeps their order in the list.
    // Here p2.mp3 moves f511.mp3 to place 512, and p1.mp3 no longer fits and gives the one
    // message.
    EXPECT_EQ(read_field(at(1, 1).file_name),
              "p2.mp3");  // the last slot goes in first, then the list is full
    EXPECT_EQ(read_field(at(1, kLastPlace).file_name), "f511.mp3");
    EXPECT_EQ(at(1, kSparePlace).kind, 0);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(Menu, CutTakesTheSelectionOutInListOrderAndWithoutSelectionOnlyEmptiesTheClipboard) {
    fill(1, 5);
    state->lists.object_clipboard[0] = make_element(4, "old.mp3");
    // No row is selected: the old clipboard content goes, but the list keeps its five elements.
    menu->playlistmenu(17);
    EXPECT_EQ(state->lists.object_clipboard[0].kind, 0);
    EXPECT_EQ(names(1).size(), 5u);

    select_places(1, {1, 4});
    menu->playlistmenu(17);
    // Places 1 and 4 are taken out together, and the clipboard keeps their list order.
    EXPECT_EQ(names(1), (std::vector<std::string>{"f2.mp3", "f3.mp3", "f5.mp3"}));
    EXPECT_EQ(read_field(state->lists.object_clipboard[0].file_name), "f1.mp3");
    EXPECT_EQ(read_field(state->lists.object_clipboard[1].file_name), "f4.mp3");
}

TEST_F(Menu, MoveToPositionOne) {
    fill(1, 4);
    state->lists.insert_position = 3;
    menu->playlistmenu(21);
    EXPECT_EQ(names(1), (std::vector<std::string>{"f3.mp3", "f1.mp3", "f2.mp3", "f4.mp3"}));
    // Already at the first place, so the second call must change nothing.
    state->lists.insert_position = 1;
    menu->playlistmenu(21);
    EXPECT_EQ(names(1), (std::vector<std::string>{"f3.mp3", "f1.mp3", "f2.mp3", "f4.mp3"}));
}

TEST_F(Menu, PrelistenOnlyForTheKindsThatPlay) {
    state->config.settings->prelisten_autoplay = 1;
    state->lists.insert_position = 7;
    // A reference to the working element: the assignments below change what the menu reads,
    // without a list or a selection.
    playout_element& w = state->lists.element_template[3];
    w = make_element(5, "event");
    // An event of this sub-type is not opened for listening, while the picture event below is.
    w.sub_type = 3;
    menu->playlistmenu(25);
    EXPECT_TRUE(calls.empty());
    w.sub_type = event_code::picture;
    menu->playlistmenu(25);
    w = make_element(4, "a.mp3");
    w.mixer_channel = 9;
    menu->playlistmenu(25);
    // The numbers are the current list 1, the insert position 7 and the autoplay setting 1.
    EXPECT_EQ(calls, (std::vector<std::string>{"prelisten event 1 7 1", "prelisten a.mp3 1 7 1"}));
    // Pre-listen clears the channel in the working element itself, not only in what it passes on.
    EXPECT_EQ(w.mixer_channel, 0u);
}

TEST_F(Menu, PropertiesOpenWithTheSelectedRowsTitleForElementKinds) {
    fill(1, 2);
    select_places(1, {2});
    state->lists.element_template[3] = at(1, 2);
    menu->playlistmenu(24);
    ASSERT_EQ(calls.size(), 1u);
    // rfind from position 0 tests for a prefix; the title starts with the selected place.
    EXPECT_EQ(calls[0].rfind("properties 2 - ", 0), 0u) << calls[0];
    // Kind 12 opens no window, so the count stays at 1.
    state->lists.element_template[3].kind = 12;
    menu->playlistmenu(24);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Menu, RecorderOnAnElementThatIsNoFileLeavesNoReplaceModeBehind) {
    state->lists.element_template[3] = make_element(3, "song.mp3");
    // Set as the edit pop-up's recorder tile leaves it; with an element that is no file it must be
    // cleared, or a later insert would replace something.
    state->lists.replace_mode = 27;
    menu->playlistmenu(27);
    EXPECT_EQ(state->lists.replace_mode, 0);
    EXPECT_TRUE(calls.empty());
    state->lists.element_template[3] = make_element(4, "take.wav");
    state->lists.replace_mode = 27;
    menu->playlistmenu(27);
    EXPECT_EQ(calls, std::vector<std::string>{"recorder take.wav"});
    EXPECT_EQ(opened, std::vector<std::string>{"take.wav 7"});
    // For a media file the mode stays on after the recorder opens, so the take can still replace
    // the picked element.
    EXPECT_EQ(state->lists.replace_mode, 27);
}

TEST_F(Menu, AFailureIsLoggedWithTheCodeAndTheListIsNotShownAgain) {
    windows.event_window_gone = true;
    // Counted before the call, since only the difference matters.
    const int repaints = rows1.repaints();
    // Returns normally although the event window throws: the menu catches the exception and logs
    // it with the code.
    menu->playlistmenu(14);
    EXPECT_TRUE(log_mentions("Error on playlistmenu 14 - ")) << main_log_lines().size();
    EXPECT_TRUE(log_mentions("window gone"));
    EXPECT_EQ(rows1.repaints(), repaints);
    // The list is marked as changed even though the code failed and was not followed by a repaint.
    EXPECT_EQ(state->lists.edit_list_changed, -1);
}

}  // namespace
