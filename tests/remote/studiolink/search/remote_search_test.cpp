// The remote search and remote folders against the studio simulator: the search text on the wire, the
// 201/202/203 replies in the result list, ticked hits inserted through the archive, a local file or
// the studio's element answer (with a late answer that must not complete the next hit), new
// random-file categories, the folder listing with drives, parent and accept, and a screenshot.
#include "remote/studiolink/link_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <thread>

#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "remote/app/remote_search_places.h"
#include "remote/main/main_pages.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/records/command_codes.h"
#include "remote/records/element_ops.h"
#include "remote/rotation/random_catalogue.h"
#include "remote/rotation/random_files_selection.h"
#include "remote/settings/operator_progress.h"
#include "remote/studiolink/record_senders.h"
#include "remote/studiolink/remote_search.h"
#include "support/message_fakes.h"

using namespace vorna;
using namespace vorna::test;
using namespace std::chrono_literals;

namespace {

// The count-and-character constructor gives a one-character string, so the separator can be joined
// with other strings without being added to them as a number.
const std::string sep(1, list_separator);

// A record travels as its raw memory image. The size is passed along, so zero bytes inside the
// record do not cut the string short.
std::string record_bytes(const playout_element& e) {
    return std::string(reinterpret_cast<const char*>(&e), sizeof e);
}
playout_element record_of(std::string_view bytes) {
    // Zeroed first, so the fields that a short payload does not reach read as zero or empty text.
    playout_element e{};
    // The smaller of the two sizes bounds the copy: a short payload fills only the front of the
    // record, and a long one is cut at its end.
    std::memcpy(&e, bytes.data(), std::min(bytes.size(), sizeof e));
    return e;
}
// The studio's answer to CMD_ELEMENT: the element completed with its length.
std::string completed(const playout_element& asked, float end) {
    // The answer starts as a copy of the request, so the file name and folder come back unchanged.
    // The name matters: an answer that carries another name must not complete the hit being waited
    // for.
    playout_element e = asked;
    e.cue_points.intro = 1.5f;
    e.cue_points.end = end;
    e.duration = end;
    // The completed mark is kept in the first byte of a field whose name says unused.
    e.unused_968[0] = kElementCompleted;
    return record_bytes(e);
}

// Fixture that runs a real RemoteSearch over a real link to the simulator and puts recording fakes
// at its other ends: archive and local files, pages, element lists, progress, random-file rows and
// folder choice. A test puts rows into results, sets main_tab, starts an insertion and then reads
// inserted, calls or the random table. Tests that need the studio call connect() or start_sim()
// and log_in() first.
class Search : public LinkFixture {
protected:
    // The base fixture comes first because link, panel and host are used from here on. The objects
    // below are built in the order in which they take pointers to each other: tables, catalogue,
    // destination, search.
    void SetUp() override {
        LinkFixture::SetUp();
        // Each text is its own number with a T in front, so a check such as title T660 shows
        // exactly which text was looked up.
        for (int n : {5, 22, 134, 230, 320, 391, 517, 580, 640, 660, 667, 767, 1169, 1209})
            host.texts[n] = "T" + std::to_string(n);
        // The dispatcher's hand-over of the element, search and folder codes, as the link makes it.
        install_main_commands(*link, *panel, session, nullptr, [this] { search->element_completed(); });
        // The three folder codes share one handler, which gets the whole command and so can tell a
        // first part from a further part and from the end. The lambda looks search up when a
        // command arrives, so it may be registered before search exists, but no command may be
        // handled until then.
        for (const std::uint8_t code : {CMD_FOLDER_LIST, CMD_FOLDER_LIST_MORE, CMD_FOLDER_LIST_END})
            link->set_command(code, [this](const LinkCommand& c) { search->folder_list_reply(c); });
        for (const std::uint8_t code : {CMD_REMOTE_SEARCH, CMD_REMOTE_SEARCH_MORE, CMD_REMOTE_SEARCH_END})
            link->set_command(code, [this](const LinkCommand& c) { search->remote_search_reply(c); });
        random = std::make_unique<RandomTables>();
        // The catalogue reads its texts from this table and not from host.texts, so the two it
        // shows are set here as well.
        texts.set(5, "T5");
        texts.set(320, "T320");
        // Messages from the catalogue land in shown_messages, apart from those of the link, which
        // tests read through host.messages().
        messages.shown = [this](const std::string& title, const std::string& text, int kind) {
            shown_messages.push_back({title, text, kind});
        };
        catalogue = std::make_unique<RandomCatalogue>(
            *random, texts, app(), RandomCataloguePorts{&messages, &sender, nullptr, nullptr, &random_rows});
        // The destination gets a plain pointer to the catalogue, so the catalogue must be made
        // before it and must outlive its use.
        places = std::make_unique<PageHitDestination>(pages, &lists, insert_position, catalogue.get());
        search = std::make_unique<RemoteSearch>(*link, session.shared_element_buffer);
        search->set_progress(&progress);
        search->set_hit_ports(&sources, places.get());
        search->set_folder_choice(&folder_choice);
        search->set_result_rows(&results);
        search->set_folder_rows(&folders);
    }
    // Users go before what they use: the windows were built on search and given main as parent,
    // and search was built on the link, so it ends before the base fixture is torn down.
    void TearDown() override {
        folders_window.reset();
        search_window.reset();
        main.reset();
        search.reset();
        LinkFixture::TearDown();
    }

    // A connected, logged-in link whose simulator answers a search with `items` (and the end).
    int connect(const std::vector<std::string>& items = {}) {
        start_sim();
        // The handler is in place before the login, so no search can reach the simulator's own
        // answer. It holds a copy of items because it runs after connect() has returned, when the
        // caller's temporary list is gone.
        sim->set_handler(CMD_REMOTE_SEARCH,
                         [items](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
                             std::string joined;
                             // The separator goes in front of every item but the first, so two
                             // items give one separator and none trails. An empty list still sends
                             // an empty reply followed by the end.
                             for (std::size_t i = 0; i < items.size(); ++i)
                                 joined += (i ? sep : "") + items[i];
                             s.send_command(f.client, CMD_REMOTE_SEARCH, joined);
                             s.send_command(f.client, CMD_REMOTE_SEARCH_END, "");
                         });
        return log_in();
    }
    void tick(int row) { results.rows[static_cast<std::size_t>(row)].ticked = true; }
    // The new row is the last one, so row_count() - 1 is the row to tick. Hits are inserted in the
    // order of these calls.
    void hit(const std::string& location, const std::string& file) {
        results.add_row(kHitIcon, {location, file}, false);
        tick(results.row_count() - 1);
    }
    std::vector<studiosim::ReceivedFrame> frames_of(std::uint8_t code) {
        std::vector<studiosim::ReceivedFrame> out;
        // The code alone is not enough: a frame of another type with the same code number is not
        // counted.
        for (const auto& f : sim->frames())
            if (f.code == code && f.type == CMD_COMMAND) out.push_back(f);
        return out;
    }
    void press(QWidget* w) {
        // A failed ASSERT leaves only this helper, not the calling test, so a missing widget is
        // reported here and the test carries on.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // The archive knows song.mp3, local.mp3 is here.
    struct Sources final : HitSources {
        // Nothing is returned, so the change of kind is the only sign that the archive knew the
        // file.
        void fill_from_song(playout_element& e) override {
            if (read_field(e.file_name) == "song.mp3") e.kind = element_kind::song;
        }
        bool open_local_media(playout_element& e) override {
            // A function set by the test replaces the name check and may fill in the element, for
            // example its cue points. While it is empty, only local.mp3 counts as present.
            if (local) return local(e);
            return read_field(e.file_name) == "local.mp3";
        }
        std::function<bool(playout_element&)> local;
    };
    struct Pages final : MainPages {
        // Bound to the fixture's main_tab: a test picks the shown page by setting that variable,
        // with no call to show_page().
        explicit Pages(int& tab) : tab(tab) {}
        void show_page(int page) override { tab = page; }
        int shown_page() const override { return tab; }
        void maintab_Change() override {}
        int& tab;
    };
    struct Lists final : ElementListEdits {
        explicit Lists(std::vector<std::pair<int, playout_element>>& inserted) : inserted(inserted) {}
        // Keeps the list number and a copy of the element; the position is dropped, so these tests
        // do not check where in the list a hit goes.
        void oggetto_inserisci(int list, int, const playout_element& e) override { inserted.emplace_back(list, e); }
        void oggetto_sostituisci(int, int, const playout_element&) override {}
        void oggetto_cancella(int, int, int) override {}
        std::vector<std::pair<int, playout_element>>& inserted;
    };
    struct Progress final : OperatorProgress {
        explicit Progress(std::vector<std::string>& calls) : calls(calls) {}
        void show_progress(const std::string& title, const std::string& text, bool) override {
            calls.push_back("progress " + title + " " + text);
        }
        void set_progress_label(const std::string&) override {}
        void set_progress_value(int, int) override {}
        void hide_progress() override { calls.push_back("progress hidden"); }
        bool progress_shown() const override { return false; }
        // No stop is ever requested, so an insertion ends only by working through its hits.
        bool stop_requested() const override { return false; }
        void clear_stop_request() override {}
        std::vector<std::string>& calls;
    };
    struct RandomRows final : RandomFilesSelection {
        explicit RandomRows(std::vector<std::string>& calls) : calls(calls) {}
        std::vector<std::int32_t> selected_entries() const override { return {}; }
        std::string shown_name(std::int32_t) const override { return {}; }
        void select_all() override {}
        void clear_selection() override {}
        void add_selected_row(std::int32_t index, int icon) override {
            calls.push_back("category row " + std::to_string(index) + " icon " + std::to_string(icon));
        }
        void remove_row(std::int32_t) override {}
        void show_row(std::int32_t) override {}
        std::vector<std::string>& calls;
    };
    // The studio link's sending as the program's link does it.
    struct LinkSender final : StudioSender {
        // Refers to the owning pointer and not to the link itself. The member is built before
        // SetUp runs, and each send uses the link that the pointer holds at that moment.
        explicit LinkSender(std::unique_ptr<ConnectionSlots>& link) : link(link) {}
        void send_to_studio(std::string payload) override { send_composed(*link, payload); }
        std::unique_ptr<ConnectionSlots>& link;
    };
    struct FolderChoice final : RemoteFolderChoice {
        explicit FolderChoice(std::vector<std::string>& calls) : calls(calls) {}
        void remote_folder_chosen(int tag, const std::string& f) override {
            calls.push_back("folder " + std::to_string(tag) + " " + f);
        }
        std::vector<std::string>& calls;
    };

    // As the first member declared here it would be destroyed after the ports it points to; the
    // reset in TearDown ends it while they still exist.
    std::unique_ptr<RemoteSearch> search;
    MemoryResultRows results, folders;
    std::unique_ptr<RandomTables> random;
    LanguageTexts texts;
    FakeMessages messages;
    std::vector<FakeHost::Shown> shown_messages;
    LinkSender sender{link};
    std::unique_ptr<RandomCatalogue> catalogue;
    // In the tests below, page 2 leads to list 1, page 5 to list 2, and page 3 to new random-file
    // categories.
    int main_tab = 2;
    std::int32_t insert_position = 1;
    std::vector<std::pair<int, playout_element>> inserted;
    // Shared by the progress, category-row and folder-choice fakes, so one comparison checks their
    // order as well as their text.
    std::vector<std::string> calls;
    Sources sources;
    Pages pages{main_tab};
    Lists lists{inserted};
    Progress progress{calls};
    RandomRows random_rows{calls};
    FolderChoice folder_choice{calls};
    std::unique_ptr<PageHitDestination> places;
    std::unique_ptr<QWidget> main;
    std::unique_ptr<RemoteSearchWindow> search_window;
    std::unique_ptr<RemoteFoldersWindow> folders_window;
};

TEST_F(Search, ShortTextIsRefusedAndFourCharactersGoOutAndTheReplyFillsTheWindow) {
    // The items are out of order on purpose and one is a minilist. Two rows must remain, with
    // alpha.wav, sent last, on top.
    connect({"C:\\Music\\;zeta.mp3", "C:\\Lists\\;news.mpl", "C:\\Audio\\;alpha.wav"});
    main = std::make_unique<QWidget>();
    search_window = std::make_unique<RemoteSearchWindow>(*search, main.get());
    search_window->show();
    Form* f = search_window->frmricercaremota();
    auto* text = f->control<QLineEdit>("tbricercaremota");
    auto* find = f->control<CommandIcon>("cmdmain", 371);

    // Counted beforehand so that messages shown during the login do not matter.
    const std::size_t shown = host.messages().size();
    // Three characters are one too few: the user gets a message and no frame leaves.
    text->setText("abc");
    press(find);
    ASSERT_EQ(host.messages().size(), shown + 1);
    EXPECT_EQ(host.messages().back().title, "T660");
    EXPECT_EQ(host.messages().back().text, "T667");
    EXPECT_EQ(host.messages().back().kind, 0);
    EXPECT_TRUE(frames_of(CMD_REMOTE_SEARCH).empty());

    // The blanks do not count and the case is dropped: " ABCD " goes out as "abcd", exactly the
    // four characters needed.
    text->setText(" ABCD ");
    QTest::keyClick(text, Qt::Key_Return);  // Enter presses button 371
    QApplication::processEvents();
    const auto sent = sim->wait_for_code(CMD_REMOTE_SEARCH);
    ASSERT_TRUE(sent);
    // The text stands in a literal of its own because a, b, c and d are hexadecimal digits:
    // written straight after \xC9 they would be read as part of that escape.
    EXPECT_EQ(sent->frame, stored_password +
                               "||||\xF8\xC9"
                               "abcd");
    // Both rows are there before they are sorted, so the count alone would let the test go on too
    // early. The name in the first row shows that the end reply has been handled.
    ASSERT_TRUE(pump_until([&] {
        return search_window->list()->rows().row_count() == 2 &&
               search_window->list()->rows().text(0, 1) == "alpha.wav";
    }));
    ListModel& rows = search_window->list()->rows();
    EXPECT_EQ(rows.text(0, 0).toStdString(), "C:\\Audio\\");  // sorted at the end
    EXPECT_EQ(rows.text(1, 1).toStdString(), "zeta.mp3");
    EXPECT_EQ(rows.icon(0), kHitIcon);
    rows.set_checked(0, true);
    EXPECT_TRUE(grab_to_png(f, output_dir() + "frmricercaremota.png"));
}

// The simulator's own answers on the demo studio's files: "station" finds two jingles and a minilist,
// whose ".mpl" row is left out; a ticked jingle gets its length from the studio's element answer; the
// folders of drive C: come from the same files.
TEST_F(Search, TheStudioSimulatorsOwnAnswersFillTheListsAndCompleteAHit) {
    studiosim::SimOptions o;
    o.fixtures_folder = VORNA_STUDIOSIM_DEMO_DIR;
    start_sim(o);
    // No handler is set, so the simulator answers from the demo folder by itself.
    log_in();
    search->search("Station");
    const auto sent = sim->wait_for_code(CMD_REMOTE_SEARCH);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->parameters, "station");
    // redraw is off from the first reply until the end reply, so waiting for it as well as for the
    // count means the whole answer has been handled.
    ASSERT_TRUE(pump_until([&] { return results.redraw && results.row_count() == 2; }));
    EXPECT_EQ(results.rows[0].texts,
              (std::vector<std::string>{"C:\\VornaStudio\\Jingles\\", "Station id.mp3"}));
    EXPECT_EQ(results.rows[1].texts,
              (std::vector<std::string>{"C:\\VornaStudio\\Jingles\\", "Station sweeper.mp3"}));

    tick(0);
    main_tab = 2;
    search->insert_ticked_hits(false);
    // The length comes in a later answer, so the hit is inserted only while the link is being
    // pumped.
    ASSERT_TRUE(pump_until([&] { return !search->inserting(); }));
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].first, 1);
    EXPECT_EQ(inserted[0].second.kind, element_kind::media_file);
    EXPECT_EQ(inserted[0].second.duration, 6.0f);

    search->request_folder_listing("C:\\");
    ASSERT_TRUE(pump_until([&] { return folders.redraw && folders.row_count() == 1; }));
    EXPECT_EQ(folders.text(0, 0), "VornaStudio");
    search->request_folder_listing("C:\\VornaStudio\\");
    // redraw may still be on from the listing before; the change from one row to three is what
    // shows that the new listing is in.
    ASSERT_TRUE(pump_until([&] { return folders.redraw && folders.row_count() == 3; }));
    EXPECT_EQ(folders.text(2, 0), "Songs");
}

// Replies are handed straight to the search, without a connection, so the state between the parts
// can be checked.
TEST_F(Search, RepliesAppendAndItemsWithoutAFileNameAreLeftOut) {
    search->remote_search_reply(CMD_REMOTE_SEARCH, {"D:\\A\\;one.mp3"});
    EXPECT_FALSE(results.redraw);
    // Three of these four are dropped: one has no semicolon, one is empty and one has nothing
    // after the semicolon. The last is split at its first semicolon, so the file name keeps the
    // second. With one.mp3 that makes two rows.
    search->remote_search_reply(CMD_REMOTE_SEARCH_MORE,
                                {"no-separator", "", "D:\\B\\;", "D:\\C\\;two;three.mp3"});
    search->remote_search_reply(CMD_REMOTE_SEARCH_END, {});
    EXPECT_TRUE(results.redraw);
    ASSERT_EQ(results.row_count(), 2);
    EXPECT_EQ(results.text(1, 1), "two;three.mp3");
    // The shading alternates over the rows really added: the three dropped items between the two
    // do not shift it.
    EXPECT_TRUE(results.rows[0].dark);
    EXPECT_FALSE(results.rows[1].dark);
    EXPECT_NE(
        read_text(debug_log_path()).find("Remote search: item without a file name left out - no-separator"),
        std::string::npos);
    // A first-part code starts a new result: the two old rows go and one remains. Only the
    // further-part code appends.
    search->remote_search_reply(CMD_REMOTE_SEARCH, {"E:\\;new.mp3"});
    EXPECT_EQ(results.row_count(), 1);
}

// No connection is made here. The search must notice that before it clears the rows, or the user
// would lose a list that nothing replaces; the base folder stays empty for the same reason.
TEST_F(Search, WithoutTheStudioNothingIsSentAndTheListStays) {
    hit("C:\\", "kept.mp3");
    search->search("abcdef");
    search->request_folder_listing("C:\\");
    EXPECT_EQ(results.row_count(), 1);
    EXPECT_EQ(search->remote_folder_base(), "");
}

// The sources are tried from cheapest to dearest, and the studio is asked only about a hit that
// neither the archive nor the local files can supply.
TEST_F(Search, TickedHitsComeFromTheArchiveALocalFileOrTheStudiosElement) {
    connect();
    sim->set_handler(CMD_ELEMENT, [](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
        s.send_command(f.client, CMD_ELEMENT, completed(record_of(f.parameters), 181.5f));
    });
    hit("D:\\Songs\\", "song.mp3");
    hit("D:\\Local\\", "local.mp3");
    results.add_row(kHitIcon, {"D:\\Skip\\", "unticked.mp3"}, true);
    hit("D:\\Remote\\", "remote.mp3");
    main_tab = 5;
    search->insert_ticked_hits(true);
    // Checked before the link is pumped: these two are inserted inside the call itself, and only
    // remote.mp3 is left waiting.
    EXPECT_EQ(inserted.size(), 2u) << "the archive song and the local file go in at once";
    ASSERT_TRUE(pump_until([&] { return !search->inserting(); }));

    ASSERT_EQ(inserted.size(), 3u);
    EXPECT_EQ(inserted[0].first, 2);
    EXPECT_EQ(inserted[0].second.kind, element_kind::song);
    EXPECT_EQ(read_field(inserted[1].second.file_name), "local.mp3");
    // The program's download folder (the test's data folder is deep enough to fill the field).
    EXPECT_EQ(read_field(inserted[1].second.second_text),
              app_path("\\Download\\AudioFiles\\").substr(0, 128));
    const playout_element& remote = inserted[2].second;
    EXPECT_EQ(remote.kind, element_kind::media_file);
    EXPECT_EQ(remote.duration, 181.5f);
    EXPECT_EQ(remote.cue_points.intro, 1.5f);
    const auto asked = frames_of(CMD_ELEMENT);
    ASSERT_EQ(asked.size(), 1u);  // the archive song and the local file need no answer
    const playout_element request = record_of(asked[0].parameters);
    EXPECT_EQ(read_field(request.file_name), "remote.mp3");
    EXPECT_EQ(read_field(request.second_text), "D:\\Remote\\");
    // The progress is shown once, for the hit that needs the studio, and is hidden when the
    // insertion ends.
    EXPECT_EQ(calls, (std::vector<std::string>{"progress T1169 T391", "progress hidden"}));
}

TEST_F(Search, ALateAnswerDoesNotCompleteTheNextHit) {
    connect();
    int requests = 0;
    sim->set_handler(CMD_ELEMENT, [&requests](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
        ++requests;
        const playout_element asked = record_of(f.parameters);
        if (read_field(asked.file_name) == "late.mp3") return;  // answered only later
        // Sent while next.mp3 is waited for, but under the name late.mp3 and with a length of 999.
        // If the search took any element answer, next.mp3 would get that length in place of 60.
        playout_element stale = asked;
        write_field(stale.file_name, "late.mp3");
        s.send_command(f.client, CMD_ELEMENT, completed(stale, 999.0f));
        std::this_thread::sleep_for(150ms);  // read on its own before the right answer comes
        s.send_command(f.client, CMD_ELEMENT, completed(asked, 60.0f));
    });
    hit("D:\\", "late.mp3");
    hit("D:\\", "next.mp3");
    const std::int64_t start = clock.monotonic_ms();
    search->insert_ticked_hits(false);
    // This wait is in real time and does not use up the limit, which runs on the test clock. That
    // clock is then moved 4999 ms, when the hit must still wait, and 1 ms more, which makes 5000
    // and releases it.
    EXPECT_FALSE(pump_until([&] { return !inserted.empty(); }, 300ms)) << "the first hit waits";
    pass_ms(4999);
    EXPECT_TRUE(inserted.empty()) << "for 5 s";
    pass_ms(1);
    ASSERT_TRUE(pump_until([&] { return !search->inserting(); }));

    ASSERT_EQ(inserted.size(), 2u);
    // One request for each hit: the one that timed out is not asked for again.
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(inserted[0].second.duration, 0.0f);  // no answer in 5 s: inserted as it was
    EXPECT_GE(clock.monotonic_ms() - start, 5000);
    EXPECT_EQ(inserted[1].second.duration, 60.0f);
    EXPECT_EQ(inserted[1].second.cue_points.end, 60.0f);
}

// On this page a hit becomes an entry of the random table and not a list element. Entry 1 is in
// use and entry 2 is marked unusable, so the first new category must be entry 3.
TEST_F(Search, TheRandomFilesTabMakesNewCategoriesOnce) {
    connect();
    main_tab = 3;
    auto& random_table = random->random_table;
    random_table[1].entry_kind = 4;
    write_field(random_table[1].entry_name, "taken.mp3");
    random_table[2].entry_state = -1;  // unusable
    hit("D:\\", "local.mp3");
    hit("D:\\", "taken.mp3");
    // Both hits count as local, so no studio answer is needed. The cue points 2 and 92 give the
    // duration of 90 checked below.
    sources.local = [](playout_element& e) {
        e.cue_points.start = 2, e.cue_points.end = 92;
        return true;
    };
    search->insert_ticked_hits(false);

    const random_category_record& r = random_table[3];
    EXPECT_EQ(r.entry_kind, 4);
    EXPECT_EQ(read_field(r.entry_name), "local.mp3");
    EXPECT_EQ(r.entry_duration, 90.0f);
    EXPECT_EQ(r.entry_rule.hour_mask, 0x7FFFFFFF);
    EXPECT_EQ(r.entry_rule.first_day, today_day_number());
    EXPECT_EQ(r.entry_state, 0);
    EXPECT_EQ(r.new_entry_mark, -1);
    EXPECT_EQ(calls, std::vector<std::string>{"category row 3 icon 1"});
    // RemoteUpdate (3, 6): the new category goes to the studio.
    const auto sent = sim->wait_for_code(CMD_RANDOM_CATEGORY);
    ASSERT_TRUE(sent);
    random_category_record on_wire{};
    // The record on the wire is a memory image too; the smaller size bounds the copy, and what is
    // not sent stays zero.
    std::memcpy(&on_wire, sent->parameters.data(), std::min(sent->parameters.size(), sizeof on_wire));
    // The record carries its own index, so the receiver can tell which entry of the table it is.
    EXPECT_EQ(on_wire.own_index, 3);
    EXPECT_EQ(read_field(on_wire.entry_name), "local.mp3");
    ASSERT_EQ(shown_messages.size(), 1u);
    EXPECT_EQ(shown_messages.back().title, "T5");
    // Only the name that already exists is reported, followed by text 320.
    EXPECT_EQ(shown_messages.back().text, "taken.mp3\r\nT320");
    EXPECT_EQ(shown_messages.back().kind, 0);
    // The refused duplicate must not use up the next entry.
    EXPECT_EQ(random_table[4].entry_kind, 0);
}

TEST_F(Search, FoldersListDrivesGoUpAndHandTheChosenFolderBack) {
    connect();
    // Every request gets the same two folders, whatever path was asked for. They come unsorted, so
    // Jazz in the first row shows that the window sorts them.
    sim->set_handler(CMD_FOLDER_LIST, [](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
        s.send_command(f.client, CMD_FOLDER_LIST, "Rock" + sep + "Jazz");
        s.send_command(f.client, CMD_FOLDER_LIST_END, "");
    });
    main = std::make_unique<QWidget>();
    folders_window = std::make_unique<RemoteFoldersWindow>(*search, main.get());
    folders_window->show(2);
    Form* f = folders_window->frmcartelleremote();
    press(f->control<QPushButton>("cmdcartellaremota", 1));
    const auto first = sim->wait_for_code(CMD_FOLDER_LIST);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parameters, "D:\\");
    ASSERT_TRUE(pump_until([&] { return folders_window->list()->rows().row_count() == 2; }));
    EXPECT_EQ(f->control<QLabel>("lbbasecartelleremote")->text(), "D:\\");

    ListView* list = folders_window->list();
    const QRect cell = list->visualRect(list->rows().index(0, 0));
    // A single click only chooses: the path becomes the base plus the folder name and a closing
    // backslash. The double click below is what asks for the folder's contents.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(search->remote_folder_path(), "D:\\Jazz\\");  // sorted: Jazz, Rock
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    const auto second = sim->wait_for_code(CMD_FOLDER_LIST, 5s, first->sequence);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->parameters, "D:\\Jazz\\");

    std::uint64_t last = second->sequence;
    // Moves last forward with each frame found, so every call returns a request newer than the one
    // before.
    auto next_listing = [&](std::chrono::milliseconds timeout) {
        auto listing = sim->wait_for_code(CMD_FOLDER_LIST, timeout, last);
        if (listing) last = listing->sequence;
        return listing;
    };
    struct Up {
        std::string base, asked;
    };
    for (const Up& u :
         std::vector<Up>{{"D:\\Jazz\\Live\\", "D:\\Jazz\\"}, {"D:\\Jazz\\", "D:\\"}, {"D:\\", ""}}) {
        search->request_folder_listing(u.base);
        // The request for the base itself has to be taken first, or it would be mistaken for the
        // one the button sends.
        ASSERT_TRUE(next_listing(5s)) << u.base;
        press(f->control<QToolButton>("cmdbasecartelleremote"));
        // That nothing is sent can be shown only by waiting in vain, so the last case uses a short
        // limit to keep the test quick.
        const auto up = next_listing(u.asked.empty() ? 300ms : 5s);
        if (u.asked.empty()) {
            EXPECT_FALSE(up) << u.base;
        } else {
            ASSERT_TRUE(up) << u.base;
            EXPECT_EQ(up->parameters, u.asked) << u.base;
        }
    }

    // With no folder chosen, accepting just closes the window: the asking window is not called.
    search->set_remote_folder_path("");
    press(f->control<QPushButton>("cmdaccettacartellaremota"));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(f->isVisible());
    folders_window->show(2);
    search->set_remote_folder_path("D:\\Jazz\\");
    press(f->control<QPushButton>("cmdaccettacartellaremota"));
    EXPECT_EQ(calls, std::vector<std::string>{"folder 2 D:\\Jazz\\"});
    // The accepted folder is also stored, in the entry from which the next opening with tag 2
    // starts.
    EXPECT_EQ(read_field(settings->last_folder[39]), "D:\\Jazz\\");
    EXPECT_FALSE(f->isVisible());
}

// The folder window opens on the folder the asking window typed, else on the one last accepted for
// it; with neither, nothing is asked.
TEST_F(Search, TheFolderWindowOpensOnTheTypedFolderElseTheOneLastAccepted) {
    connect();
    write_field(settings->last_folder[42], "");
    // Blanks count as nothing typed, and the stored folder has just been emptied, so there is
    // nothing to ask for.
    search->request_opening_listing(1, "  ");
    write_field(settings->last_folder[39], "D:\\Jazz\\");
    search->request_opening_listing(2, "");
    // The first folder request to arrive is the one for tag 2, which shows that the call before it
    // sent none.
    const auto remembered = sim->wait_for_code(CMD_FOLDER_LIST);
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->parameters, "D:\\Jazz\\") << "the empty request of tag 1 asked nothing";
    // Typed text goes before the stored D:\Jazz\, and the blanks around it are removed before it
    // is sent and kept as the base.
    search->request_opening_listing(2, " E:\\News\\ ");
    const auto typed = sim->wait_for_code(CMD_FOLDER_LIST, 5s, remembered->sequence);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->parameters, "E:\\News\\");
    EXPECT_EQ(search->remote_folder_base(), "E:\\News\\");
}

}  // namespace
