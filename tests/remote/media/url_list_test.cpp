// The URL list window and the URL dialog offscreen: the rows (search in any letter case, temporary
// entries never listed, icons, alternating colours, the selection kept), the commands (delete with
// rights and one question per row, the studio's delete order and the entry cleared, insert and append
// into the edited list, new), the dialog's saving ("http://" in front, duplicates, rights, the entry
// round-tripping through VornaCacheUrl.dat) and its stream test, whose writes are taken back when the
// dialog closes without OK. Screenshots of both windows are saved.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "remote/media/url_dialog_window.h"
#include "remote/media/url_list.h"
#include "remote/media/url_list_window.h"
#include "remote/media/url_table.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Writes just the name, address, kind, temporary mark and own index, so whatever else the entry
// held stays as it was. A mark of -1 makes the entry temporary. own_index repeats the slot number
// i, the number by which the tests recognise a record again once it has left the table.
void set_entry(MediaTables& t, int i, const char* name, const char* address, int kind = 0, int mark = 0) {
    url_entry& e = t.url_table[static_cast<std::size_t>(i)];
    write_field(e.name, name);
    write_field(e.address, address);
    e.kind = static_cast<std::uint8_t>(kind);
    e.temporary_mark = mark;
    e.own_index = i;
}

// Calls url_list_rows and url_list_caption directly on a table, without a window, so the filtering
// and formatting are checked apart from the list control.
TEST(UrlListRows, SearchIconsColoursAndTemporaryEntries) {
    MediaTables t;
    set_entry(t, 3, "Radio Uno", "http://one.example/live", 0);
    set_entry(t, 12, "Video TV", "http://tv.example/hls", 1);
    set_entry(t, 40, "News Feed", "http://feed.example/rss", 2);
    set_entry(t, 41, "Hidden", "http://hidden.example", 0, -1);
    set_entry(t, 200, "", "", 0);  // no address
    // Five entries are set and three come back: 41 drops out for its mark of -1, 200 for its empty
    // address. The rows follow the order of the entry numbers.
    const auto rows = url_list_rows(t.url_table.all(), "");
    ASSERT_EQ(rows.size(), 3u) << "a temporary entry and one without an address are not listed";
    // The number is padded on the left to three characters, so 3 becomes "  3" and 12 becomes "
    // 12".
    EXPECT_EQ(rows[0].texts[0], "  3");
    EXPECT_EQ(rows[1].texts[0], " 12");
    EXPECT_EQ(rows[2].texts[0], " 40");
    EXPECT_EQ(rows[1].texts[1], "Video TV");
    EXPECT_EQ(rows[1].texts[2], "http://tv.example/hls");
    EXPECT_EQ(rows[0].icon, kUrlIconAudio);
    EXPECT_EQ(rows[1].icon, kUrlIconVideo);
    EXPECT_EQ(rows[2].icon, kUrlIconPodcast);
    // The shade goes by the position in the list, not by the entry number: entry 3 stands at
    // position 0 and gets the darker colour, entry 12 at position 1 keeps kUrlRowBack.
    EXPECT_EQ(rows[0].back, rgb(48, 40, 48)) << "even positions get 80 %";
    EXPECT_EQ(rows[1].back, kUrlRowBack);

    struct Case {
        const char* search;
        std::vector<std::int32_t> found;
    };
    // "  tv.EXAMPLE " shows that outer spaces are dropped and letter case is ignored. "example"
    // also occurs in the address of entry 41, which still stays out, as it does when searched by
    // its own name. " 12" is found through the number column, since no name or address here
    // contains it.
    for (const Case& c : {Case{"RADIO", {3}}, Case{"  tv.EXAMPLE ", {12}}, Case{"example", {3, 12, 40}},
                          Case{"hidden", {}}, Case{" 12", {12}}}) {
        std::vector<std::int32_t> got;
        for (const UrlListRow& r : url_list_rows(t.url_table.all(), c.search)) got.push_back(r.index);
        EXPECT_EQ(got, c.found) << c.search;
    }
    LanguageTexts texts;
    texts.set(588, "Found: ");
    texts.set(363, "Stream URL");
    // The count stands directly after text 588, which brings its own trailing space here; the
    // space before text 363 is put in by the function.
    EXPECT_EQ(url_list_caption(3, texts), "Found: 3 Stream URL");
}

// Runs UrlListCommands without any window. The fixture owns the tables the commands change, and
// the calls of interest land in vectors that the tests compare. Questions are not answered by
// themselves: a test calls the stored function in pending, which lets it change the table between
// the question and the answer.
class UrlCommandsTest : public ::testing::Test {
protected:
    // The list window, the dialog, the table, the studio link, the message window, the questions
    // and the element lists as the commands reach them.
    struct Fakes final : UrlListControls,
                         UrlEntryDialog,
                         UrlSlots,
                         StudioConnection,
                         OperatorMessages,
                         OperatorQuestions,
                         StudioFileOffers,
                         ElementListEdits,
                         ElementListDisplay {
        explicit Fakes(UrlCommandsTest& t) : t(t) {}
        UrlCommandsTest& t;
        std::vector<std::int32_t> selected_entries() const override { return t.selected; }
        void remove_row(std::int32_t i) override { t.removed.push_back(i); }
        void display_url() override {}
        std::string search_text() const override { return {}; }
        void clear_search_text() override {}
        void mark_search(bool) override {}
        void click_search() override {}
        void singleurl_dialog(std::int32_t i) override { t.opened.push_back(i); }
        bool visible() const override { return false; }
        void oksingleurl_Click() override {}
        // A fixed number that belongs to no entry set here, so a 17 in opened proves that the new
        // command passed this result on to the dialog.
        std::int32_t find_url_slot() override { return 17; }
        bool connected() const override { return true; }
        void tcp_close(int) override {}
        std::optional<std::vector<std::string>> mirror_at_login() const override { return std::nullopt; }
        // Read from the fixture at each call, so a test can change the rights between two
        // commands.
        std::int32_t login_level() const override { return t.level; }
        std::string login_name() const override { return {}; }
        void show_message(const std::string& title, const std::string& text, int) override {
            t.messages.push_back(title + "|" + text);
        }
        void report_wrong_file_version(const std::string&, float) override {}
        // Keeps the callback instead of calling it, so the question counts as open until the test
        // answers it.
        void ask_yes_no(const std::string& text, const std::string& title,
                        std::function<void(bool)> then) override {
            t.questions.push_back(title + "|" + text);
            t.pending.push_back(std::move(then));
        }
        void ask_with_buttons(const std::string&, const std::string&, std::function<void(int)>) override {}
        // Says false even while a callback is waiting in pending. A second delete request that is
        // ignored is therefore held back by the commands' own state, not by this answer.
        bool question_open() const override { return false; }
        void upload_list_add(const std::string&, int) override {}
        void upload_list_remove(const std::string&) override {}
        void offer_file(const std::string&, int) override {}
        void request_media_delete(const std::string& a, int kind, int flag) override {
            t.deletes.push_back(a + "|" + std::to_string(kind) + "|" + std::to_string(flag));
        }
        // Inserting and replacing are recorded in the same vector, in call order; the replace flag
        // tells which of the two was called.
        void oggetto_inserisci(int list, int position, const playout_element& e) override {
            t.put.push_back({list, position, false, e});
        }
        void oggetto_sostituisci(int list, int position, const playout_element& e) override {
            t.put.push_back({list, position, true, e});
        }
        void oggetto_cancella(int, int, int) override {}
        void display_playlist(int list) override { t.shown_lists.push_back(list); }
    };

    void SetUp() override {
        // Each text is its own number, so an expected "T285|T1176" tells directly which texts were
        // used as title and body.
        for (int i = 0; i < 2000; ++i) texts.set(i, "T" + std::to_string(i));
        set_entry(media, 5, "Uno", "http://uno.example/live");
        // Values other than zero, so that the insert test can see them copied into the playout
        // element.
        media.url_table[5].channel_type = 0x10002;
        media.url_table[5].bitrate = 128;
        set_entry(media, 9, "Due", "http://due.example/live", 1);
        // The same object is passed nine times, once for each interface it implements, and all()
        // hands over the table's own entries, so deletions show up in media.
        commands = std::make_unique<UrlListCommands>(
            media.url_table.all(), lists, texts,
            UrlListPorts{fake, fake, fake, fake, fake, fake, fake, fake, fake});
    }
    // Holds the element by value, as it was at the moment of the call, so later changes to the
    // templates do not alter what was recorded.
    struct Put {
        int list, position;
        bool replace;
        playout_element e;
    };
    LanguageTexts texts;
    MediaTables media;
    ElementListTables lists;
    std::unique_ptr<UrlListCommands> commands;
    std::vector<std::int32_t> selected, removed, opened;
    std::vector<std::string> messages, questions, deletes;
    std::vector<std::function<void(bool)>> pending;
    std::vector<Put> put;
    std::vector<int> shown_lists;
    int level = 2;
    Fakes fake{*this};
};

// Follows one delete round over two rows: refusal without rights, then a question, the studio's
// request, the cleared entry and the removed row, and after that the question for the next row.
TEST_F(UrlCommandsTest, DeleteNeedsRightsAsksPerRowAndClearsTheEntry) {
    selected = {5, 9};
    // Deleting is refused at level 1 and goes through at level 2. The dialog's OK, tested further
    // down, already works at level 1.
    level = 1;
    // Two rows are selected, but the refusal comes once for the whole command and before any
    // question.
    commands->url_window_buttons(73);
    ASSERT_EQ(messages, std::vector<std::string>{"T285|T1176"});
    EXPECT_TRUE(questions.empty());

    level = 2;
    commands->url_window_buttons(1);  // the list's delete request
    ASSERT_EQ(questions, std::vector<std::string>{"T44|T103 Uno ?"}) << "one question at a time";
    commands->url_window_buttons(1);  // while asked: nothing more
    ASSERT_EQ(pending.size(), 1u);
    pending[0](true);
    // The request carries the entry's address, so that has to be taken before the entry is zeroed.
    EXPECT_EQ(deletes, std::vector<std::string>{"http://uno.example/live|9|0"});
    // The comparison covers the whole record, so text left behind a terminating zero, or a number
    // field that was forgotten, would show as well.
    const url_entry zero{};
    EXPECT_EQ(std::memcmp(&media.url_table[5], &zero, sizeof zero), 0) << "1620 zero bytes";
    EXPECT_EQ(removed, std::vector<std::int32_t>{5});
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1], "T44|T103 Due ?");
    // The studio replaces entry 9 before the operator answers: it stays.
    write_field(media.url_table[9].name, "Tre");
    // The operator says yes, but the entry is no longer the one the question named: no request
    // goes to the studio and the new name survives.
    pending[1](true);
    EXPECT_EQ(deletes.size(), 1u);
    EXPECT_EQ(read_field(media.url_table[9].name), "Tre");
    // The round has to end even when its last row was skipped rather than deleted.
    EXPECT_FALSE(commands->deleting());
}

// Goes through the commands on one entry: 78 appends, 77 inserts or replaces at the insert
// position, 72 opens the selected entry in the dialog and 71 opens a free one.
TEST_F(UrlCommandsTest, InsertAppendEditAndNew) {
    selected = {5};
    lists.current_list = 1;
    // Places 1 to 5 are taken, so the append has to land on 6.
    for (int p = 1; p <= 5; ++p) lists.edit_list[static_cast<std::size_t>(p)].kind = element_kind::media_file;
    // Settings left in template 0 from earlier work. They must not leak into the new element,
    // which is why repeat and timer_mode are expected as 0 below.
    lists.element_template[0].element_properties.repeat = 3;
    lists.element_template[0].element_properties.timer_mode = 1;
    commands->url_window_buttons(78);
    ASSERT_EQ(put.size(), 1u);
    EXPECT_EQ(put[0].position, 6) << "append: the first empty place";
    // Appending also moves the insert position to the place it used.
    EXPECT_EQ(lists.insert_position, 6);
    EXPECT_FALSE(put[0].replace);
    const playout_element& e = put[0].e;
    EXPECT_EQ(e.kind, element_kind::stream);
    // The element remembers the entry's number besides a copy of its address; a connection finds
    // the entry's other fields through this number.
    EXPECT_EQ(std::int32_t{e.table_index}, 5);
    EXPECT_NE(e.item_flags & item_flag::drawn, 0u);
    EXPECT_EQ(read_field(e.file_name), "http://uno.example/live");
    EXPECT_EQ(std::int32_t{e.channel_type}, 0x10002);
    EXPECT_EQ(std::int32_t{e.bitrate}, 128);
    // A newly added element starts with its own defaults: no repeat, volume 1, no timer and the
    // metadata display on.
    EXPECT_EQ(e.element_properties.repeat, 0);
    EXPECT_EQ(float{e.element_properties.volume}, 1.0f);
    EXPECT_EQ(e.element_properties.timer_mode, 0);
    EXPECT_EQ(e.element_properties.metadata_display, 1);
    EXPECT_EQ(shown_lists, std::vector<int>{1});

    // Replace mode: the working copy keeps its own properties.
    lists.replace_mode = 1;
    // In replace mode the place comes from insert_position, here 2, and not from the search for an
    // empty place. Volume and second text are read from template 3, so both are set to values that
    // differ from the defaults.
    lists.insert_position = 2;
    lists.element_template[3].element_properties.volume = 0.5f;
    write_field(lists.element_template[3].second_text, "kept");
    commands->url_window_buttons(77);
    ASSERT_EQ(put.size(), 2u);
    EXPECT_TRUE(put[1].replace);
    EXPECT_EQ(put[1].position, 2);
    EXPECT_EQ(float{put[1].e.element_properties.volume}, 0.5f);
    EXPECT_EQ(read_field(put[1].e.second_text), "kept");

    // A long address: its first 128 characters, closed by a zero byte.
    write_field(media.url_table[5].address, "http://" + std::string(300, 'a'));
    // The table's address field has room for all 307 characters, so the cut happens on the way
    // into the element: 127 characters remain, and the terminating zero takes the 128th byte.
    commands->url_window_buttons(77);
    EXPECT_EQ(read_field(put[2].e.file_name).size(), 127u);

    commands->url_window_buttons(72);
    commands->url_window_buttons(71);
    // 5 comes from the selection, 17 from find_url_slot of the fake.
    EXPECT_EQ(opened, (std::vector<std::int32_t>{5, 17}));
    // Without a selection both commands must do nothing, so neither opened nor put may grow.
    selected.clear();
    commands->url_window_buttons(0);
    commands->url_window_buttons(77);
    EXPECT_EQ(opened.size(), 2u) << "nothing selected: nothing edited";
    EXPECT_EQ(put.size(), 3u);
}

// Puts the real list window, the real dialog and the real UrlTable on one set of entries and
// replaces just what lies outside them: the studio link, the messages and the streams. The tests
// drive the controls and then look at the table, the recorded calls and the saved file.
class UrlWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of its own per test: ctest runs the tests of this binary side by side.
        dir = fs::path(VORNA_TEST_OUTPUT_DIR) /
              (std::string("url_windows_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::error_code ec;
        // Files of an earlier run must not be read by this one. The error_code form keeps a failed
        // removal from throwing.
        fs::remove_all(dir, ec);
        fs::create_directories(dir / "Download");
        for (int i = 0; i < 2000; ++i) texts.set(i, "T" + std::to_string(i));
        set_entry(media, 2, "Radio Uno", "http://one.example/live");
        set_entry(media, 7, "Radio Due", "http://two.example/live", 1);
        // Stays out of the list but keeps its address occupied, which the duplicate check has to
        // notice. With 2, 7 and 8 in use, entry 1 is the first free one.
        set_entry(media, 8, "Secret", "http://temp.example/x", 0, -1);
        urls = std::make_unique<UrlTable>(media, texts, dir.string() + "/");
        page.resize(900, 500);
        list = std::make_unique<UrlListWindow>(media.url_table.all(), texts, nullptr);
        // Has to come before the dialog is created, since the dialog is given list->editaurl().
        list->build_editaurl_window(&page);
        // The last argument lets the dialog refresh the list after a save, so the new row appears
        // without the test calling display_url.
        dialog = std::make_unique<UrlDialogWindow>(media.url_table.all(), texts, list->editaurl(),
                                                   UrlDialogPorts{fake, fake, fake, fake, &fake},
                                                   [this] { list->display_url(); });
    }

    // The studio link, the message window, the streams and the audio engine as the dialog reaches
    // them.
    struct Fakes final : StudioConnection, StudioSender, OperatorMessages, UrlStreams, ElementMedia {
        explicit Fakes(UrlWindowsTest& t) : t(t) {}
        UrlWindowsTest& t;
        bool connected() const override { return true; }
        void tcp_close(int) override {}
        std::optional<std::vector<std::string>> mirror_at_login() const override { return std::nullopt; }
        std::int32_t login_level() const override { return t.level; }
        std::string login_name() const override { return {}; }
        // The entry's own index, as the studio reads it from the record.
        void send_to_studio(std::string payload) override {
            // The record begins after the two leading bytes of the payload. It is copied into a
            // local entry before its index is read, because the bytes in the string need not be
            // aligned for the structure.
            url_entry e{};
            std::memcpy(&e, payload.data() + 2, std::min(sizeof e, payload.size() - 2));
            t.sent.push_back(e.own_index);
        }
        void show_message(const std::string& title, const std::string& text, int) override {
            t.messages.push_back(title + "|" + text);
        }
        void report_wrong_file_version(const std::string&, float) override {}
        // Copies the element and its table entry at the moment of the call, because the dialog
        // takes its writes back on closing and the entry could not be checked later. The result is
        // not reported here but through answer, when the test chooses. That function writes
        // through the reference e, so the element passed in has to outlive the dialog's closing.
        void connettiurl(playout_element& e, Done done) override {
            t.tested = e;
            t.tested_entry = t.media.url_table[static_cast<std::size_t>(e.table_index)];
            t.answer = [this, &e, done = std::move(done)](bool ok) {
                if (ok) {
                    // An invented handle; it comes back as the tag of the test button and in
                    // freed.
                    e.stream = 77;
                    // This changes the table entry itself, so the comparison after closing also
                    // covers what the connection wrote, not just the values typed into the dialog.
                    write_field(t.media.url_table[static_cast<std::size_t>(e.table_index)].info_texts[1],
                                "128 kbit/s");
                }
                done(ok);
            };
        }
        void aprifilevideo(playout_element&, int, Done) override {}
        void MPVComandoPlay(const playout_element&, bool) override {}
        std::optional<float> video_sync_offset(const playout_element&) override { return std::nullopt; }
        std::optional<float> reset_video_sync(const playout_element&) override { return std::nullopt; }
        bool apply_video_sync(const playout_element&, float) override { return false; }
        std::int32_t sound_header1(playout_element&, std::uint32_t, bool, tag_trailer*) override { return 0; }
        void liberarisorseoggetto(playout_element&) override {}
        std::string descrivistream(const playout_element&) override { return {}; }
        std::string stream_source_name(const playout_element&) override { return {}; }
        bool channel_live(std::uint32_t) override { return false; }
        bool channel_in_mixer(std::uint32_t) override { return false; }
        void free_stream(std::uint32_t s) override { t.freed.push_back(s); }
        std::optional<std::string> output_name(int) const override { return std::nullopt; }
    };

    fs::path dir;
    LanguageTexts texts;
    MediaTables media;
    std::unique_ptr<UrlTable> urls;
    QWidget page;
    std::unique_ptr<UrlListWindow> list;
    Fakes fake{*this};
    std::unique_ptr<UrlDialogWindow> dialog;
    std::vector<std::string> messages;
    std::vector<std::int32_t> sent;
    std::vector<std::uint32_t> freed;
    playout_element tested{};
    url_entry tested_entry{};
    std::function<void(bool)> answer;
    // Enough for saving in the dialog; the rights test lowers it to 0.
    int level = 1;
};

TEST_F(UrlWindowsTest, ListShowsRowsKeepsTheSelectionAndSearches) {
    page.show();
    ListView* view = list->list();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(control_index(view), 23);
    ASSERT_EQ(view->rows().row_count(), 2);
    EXPECT_EQ(view->rows().text(1, 1), "Radio Due");
    // The tag holds the entry's number and leads from a row back to its entry; row and entry
    // number differ here, 1 against 7.
    EXPECT_EQ(view->rows().tag(1), "7");
    // Made up of "T588", the count 2, a space and "T363".
    EXPECT_EQ(list->caption(), "T5882 T363");
    view->set_selected(1, true);
    // Entry 1 comes first in the list and pushes entry 7 from row 1 to row 2. A selection
    // remembered by row number would now stand on entry 2.
    set_entry(media, 1, "Alpha", "http://alpha.example");
    list->display_url();
    ASSERT_EQ(view->rows().row_count(), 3);
    EXPECT_EQ(list->selected_entries(), std::vector<std::int32_t>{7}) << "the selection follows its entry";
    list->tbricercaurl()->setText("DUE");
    // display_url reads the search box itself; the text alone does not filter anything until it
    // runs.
    list->display_url();
    ASSERT_EQ(view->rows().row_count(), 1);
    EXPECT_EQ(view->rows().tag(0), "7");
    for (int n : {71, 75, 76, 77, 78}) EXPECT_NE(list->button(n), nullptr) << n;
    // Emptied so that the screenshot shows the full list.
    list->tbricercaurl()->clear();
    list->display_url();
    EXPECT_TRUE(grab_to_png(&page, std::string(VORNA_TEST_OUTPUT_DIR) + "/editaurl.png"));
}

TEST_F(UrlWindowsTest, DialogSavesANewEntryThatRoundTripsThroughTheCacheFile) {
    const std::int32_t slot = urls->find_url_slot();
    ASSERT_EQ(slot, 1);
    dialog->singleurl_dialog(slot);
    ASSERT_TRUE(dialog->visible());
    // The label's colour mirrors the box: grey while it is off, green once it is ticked.
    EXPECT_EQ(text_colour(dialog->lbchkurldalvivo()), rgb(170, 170, 170));
    // No scheme: "http://" goes in front, and then it is entry 7's address in other letters.
    dialog->tbindirizzourl()->setText("TWO.example/live");
    dialog->oksingleurl_Click();
    ASSERT_EQ(messages.size(), 1u);
    // The message names the entry that already has the address, and the dialog stays open so that
    // the address can be corrected.
    EXPECT_EQ(messages[0], "T363|T320\r\nRadio Due");
    EXPECT_TRUE(dialog->visible());
    // A temporary entry's address blocks saving too.
    dialog->tbindirizzourl()->setText("http://temp.example/x");
    dialog->oksingleurl_Click();
    EXPECT_EQ(messages.back(), "T363|T320\r\nSecret");

    // Spaces around the address and the name must not reach the entry, the scheme is added, and
    // the timeout typed as text has to end up as the number 12.
    dialog->tbindirizzourl()->setText("  three.example:8000/stream ");
    dialog->tbnomeurl()->setText("  Radio Tre ");
    dialog->cbtipourl()->setCurrentIndex(2);
    dialog->tbutenteurl()->setText("user");
    dialog->tbpasswordurl()->setText("pass");
    dialog->tburlmetastarttimeout()->setText("12");
    dialog->tburlopzionimpv()->setText("cache=yes");
    QTest::mouseClick(dialog->lbchkurldalvivo(), Qt::LeftButton);
    EXPECT_TRUE(dialog->chkurldalvivo()->isChecked()) << "the label's click ticks the box";
    EXPECT_EQ(text_colour(dialog->lbchkurldalvivo()), rgb(0, 255, 0));
    dialog->singleurl()->show();
    EXPECT_TRUE(grab_to_png(dialog->singleurl(), std::string(VORNA_TEST_OUTPUT_DIR) + "/singleurl.png"));
    // Clicks the real button this time, so its connection to the handler is tested too; the
    // attempts above called the handler directly.
    QTest::mouseClick(dialog->oksingleurl(), Qt::LeftButton);
    EXPECT_FALSE(dialog->visible());
    // One record in all, that of entry 1: the two refused attempts sent nothing.
    EXPECT_EQ(sent, std::vector<std::int32_t>{1});
    EXPECT_EQ(list->list()->rows().row_count(), 3);

    const std::string path = (dir / "Download/VornaCacheUrl.dat").string();
    ASSERT_TRUE(urls->save_url_table(path));
    // Reading into separate tables makes sure that the values come from the file and not from
    // memory.
    MediaTables other;
    UrlTable reread(other, texts, dir.string() + "/");
    ASSERT_EQ(reread.load_url_table_from(path), UrlFileLoad::loaded);
    const url_entry& e = other.url_table[1];
    EXPECT_EQ(read_field(e.address), "http://three.example:8000/stream");
    EXPECT_EQ(read_field(e.name), "Radio Tre");
    EXPECT_EQ(e.kind, 2);
    EXPECT_EQ(read_field(e.user_name), "user");
    EXPECT_EQ(read_field(e.password), "pass");
    EXPECT_EQ(e.meta_start_timeout, 12);
    EXPECT_EQ(read_field(e.player_options), "cache=yes");
    EXPECT_EQ(e.live_flag, 1);
    EXPECT_EQ(e.own_index, 1);
    // Covers the fields not named above as well; the record must be the same byte for byte.
    EXPECT_EQ(std::memcmp(&e, &media.url_table[1], sizeof e), 0);
}

// The two refusals end differently: a missing address leaves the dialog open for correction,
// missing rights close it. In both cases neither the table nor the studio gets anything.
TEST_F(UrlWindowsTest, DialogNeedsAnAddressAndRights) {
    dialog->singleurl_dialog(2);
    dialog->tbindirizzourl()->setText("   ");
    dialog->oksingleurl_Click();
    EXPECT_EQ(messages, std::vector<std::string>{"T363|T604?"});
    EXPECT_TRUE(dialog->visible());
    dialog->tbindirizzourl()->setText("http://one.example/new");
    level = 0;
    dialog->oksingleurl_Click();
    EXPECT_EQ(messages.back(), "T285|T1176");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(read_field(media.url_table[2].address), "http://one.example/live") << "nothing stored";
    EXPECT_FALSE(dialog->visible());
}

TEST_F(UrlWindowsTest, TestingAStreamIsTakenBackWhenTheDialogClosesWithoutOk) {
    // A copy of the whole record, to compare byte for byte after the dialog has closed.
    const url_entry before = media.url_table[2];
    dialog->singleurl_dialog(2);
    dialog->tbindirizzourl()->setText("http://other.example/live");
    dialog->tbutenteurl()->setText("me");
    dialog->tbpasswordurl()->setText("secret");
    dialog->cbtipourl()->setCurrentIndex(1);
    QTest::mouseClick(dialog->cmdprovaurl(), Qt::LeftButton);
    // Empty until connettiurl has been called, so this proves that the click started a connection.
    ASSERT_TRUE(answer);
    EXPECT_EQ(tested.kind, element_kind::stream);
    EXPECT_EQ(tested.table_index, 2);
    // The connection finds the address and login through the table index, so the typed values have
    // to stand in the table entry itself during the test. That is why closing must put the old
    // entry back.
    EXPECT_EQ(read_field(tested_entry.address), "http://other.example/live");
    EXPECT_EQ(read_field(tested_entry.user_name), "me");
    EXPECT_EQ(tested_entry.kind, 1);
    answer(true);
    // The button keeps the stream's handle as its tag while the dialog is open.
    EXPECT_EQ(tag(dialog->cmdprovaurl()), "77");
    EXPECT_EQ(dialog->lburlinfo()->text(), "128 kbit/s");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "http://other.example/live|T328\r\nRadio Uno");

    // Closes the window itself, as the title bar would, with neither OK nor another button
    // involved.
    dialog->singleurl()->close();
    EXPECT_FALSE(dialog->visible());
    EXPECT_EQ(freed, std::vector<std::uint32_t>{77}) << "closing frees the test stream";
    EXPECT_EQ(std::memcmp(&media.url_table[2], &before, sizeof before), 0) << "the entry is as it was";
    EXPECT_TRUE(sent.empty());

    // The studio replaces the entry while the dialog is open: closing leaves the studio's record.
    dialog->singleurl_dialog(2);
    // Typed but not confirmed, so it must not reach the table. Nor may closing write back the
    // entry as it was when the dialog opened, since that would undo the studio's change.
    dialog->tbnomeurl()->setText("Typed");
    write_field(media.url_table[2].name, "From the studio");
    dialog->singleurl()->close();
    EXPECT_EQ(read_field(media.url_table[2].name), "From the studio");

    // A test whose answer comes after the dialog closed: its stream is freed at once.
    dialog->singleurl_dialog(7);
    dialog->cmdprovaurl()->click();
    // Between the click and the answer the test counts as running; the dialog is closed in just
    // this state.
    ASSERT_TRUE(dialog->testing());
    dialog->singleurl()->close();
    answer(true);
    // The first 77 is from the earlier close, the second from the late answer, which no open
    // dialog could free any more.
    EXPECT_EQ(freed, (std::vector<std::uint32_t>{77, 77}));
    EXPECT_EQ(read_field(media.url_table[7].address), "http://two.example/live");
}

}  // namespace
}  // namespace vorna
