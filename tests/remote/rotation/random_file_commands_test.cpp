// The random-files commands: adding media files (copied into Download/Random/, queued for the studio
// and sent) and minilists, the refusals (a name that is an entry already, a full table, a folder that
// cannot be read), deleting with the operator's rights and answers, and inserting or appending the
// selected entries into the current list.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "remote/rotation/random_file_commands.h"
#include "remote/rotation/random_files_rows.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/file_helpers.h"
#include "remote/songs/tag_trailer_io.h"
#include "rotation_fixture.h"
#include "support/playlist_fakes.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Drives RandomFileCommands with a single fake behind nearly all of its ports and reads back what
// the commands asked of it. A test writes entries straight into state.random.random_table, sets
// selected and level, then calls add_random_files or pulsanticasuali. Each fake call that matters
// is appended to a vector, so the tests can check order as well as content. These vectors keep
// growing within a test, so one that checks two steps must clear them in between.
class RandomFileCommandsTest : public test::RotationFixture {
protected:
    // The base SetUp must run first because the texts, the folders and the commands all build on
    // its state and app(). The commands are built last, once the texts and the ports are ready.
    void SetUp() override {
        RotationFixture::SetUp();
        LanguageTexts& t = state.config.texts;
        // The assertions look for these exact words, so a changed text here must be changed in the
        // tests too.
        t.set(320, "This file is already in the list");
        t.set(1151, "The list of random files is full");
        t.set(1176, "Your level does not allow this");
        t.set(468, "Choose a row first");
        t.set(103, "Delete?");
        source = app() + "source/";
        fs::create_directories(source);
        // Opening any media file succeeds and leaves three traces: a folder text that the add must
        // clear again, a duration of 42 and the genre FROMTAG. The tag is written only when the
        // caller passes a trailer, as the pointer may be null.
        media.opens = [this](playout_element& e, std::uint32_t, bool, tag_trailer* t) {
            state.config.folder_texts[0] = "/somewhere/";  // where the engine found it
            e.duration = 42;
            if (t) write_field(t->tag_genre1, "FROMTAG");
            return true;
        };
        RandomFileCommandPorts p;
        p.rows = &program;
        p.editor = &program;
        p.prelisten = &program;
        p.menu = &program;
        p.updates = &program;
        p.uploads = &program;
        p.connection = &program;
        p.media = &media;
        p.minilists = &program;
        p.questions = &program;
        p.messages = &program;
        p.edits = &program;
        commands = std::make_unique<RandomFileCommands>(state.random, state.lists, state.config, app(), p);
    }
    // The window's rows, the category editor, the pre-listen window, the main menu, the studio link,
    // the minilists, the questions, the messages and the element lists, each noting what it was asked.
    struct Program final : RandomFilesSelection,
                           RandomCategoryEditor,
                           test::QuietPrelistenWindow,
                           MainMenuEvents,
                           CategoryUpdates,
                           StudioUploads,
                           StudioConnection,
                           MinilistLengths,
                           OperatorQuestions,
                           OperatorMessages,
                           ElementListEdits {
        // Only the reference is bound while the fixture is being built. The vectors declared after
        // program do not exist yet at that point, so the constructor must not touch them.
        RandomFileCommandsTest& t;
        explicit Program(RandomFileCommandsTest& test) : t(test) {}
        // RandomFilesSelection.
        std::vector<std::int32_t> selected_entries() const override { return t.selected; }
        std::string shown_name(std::int32_t) const override { return {}; }
        void select_all() override {}
        void clear_selection() override { t.selected.clear(); }
        // A new row joins the selection as well as icons, so an add changes what later commands
        // find selected.
        void add_selected_row(std::int32_t i, int icon) override {
            t.selected.push_back(i);
            t.icons.push_back(icon);
        }
        void remove_row(std::int32_t i) override { t.removed_rows.push_back(i); }
        void show_row(std::int32_t) override {}
        // RandomCategoryEditor, CategoryUpdates.
        void edit_categories(std::int32_t i) override { t.edited.push_back(i); }
        void send_category(std::int32_t i) override { t.sent.push_back(i); }
        // PrelistenWindow: the element, its autoplay and the page shown.
        void apri_preascolto(const playout_element& e, int autoplay) override {
            t.heard.push_back(e);
            t.autoplays.push_back(autoplay);
        }
        void show_prelisten_page(int page) override { t.pages.push_back(page); }
        // MainMenuEvents: the file transfers.
        void Win_1_MenuEvent(int code) override { t.transfers.push_back(code); }
        // StudioUploads.
        void upload_list_add(const std::string& path, int kind) override {
            t.uploads.push_back(path + ";" + std::to_string(kind));
        }
        void request_media_delete(const std::string& name, int kind, int flag) override {
            t.deleted.push_back(name + ";" + std::to_string(kind) + ";" + std::to_string(flag));
        }
        void upload_list_remove(const std::string&) override {}
        void offer_file(const std::string&, int) override {}
        void request_file(const std::string&, int) override {}
        void request_announcement(int, const std::string&, const std::string&) override {}
        bool upload_list_exists() override { return false; }
        void start_random_file_transfer(int) override {}
        void start_playlist_transfer(int) override {}
        void stop_song_transfer() override {}
        void start_song_transfer(int) override {}
        // StudioConnection: the operator's level.
        bool connected() const override { return true; }
        void tcp_close(int) override {}
        std::optional<std::vector<std::string>> mirror_at_login() const override { return std::nullopt; }
        // Read from the fixture at each call, so a test can change the operator's level between
        // two button presses.
        std::int32_t login_level() const override { return t.level; }
        std::string login_name() const override { return {}; }
        // A fixed length for every minilist; the add test expects it as the entry's duration of
        // 600.
        std::int32_t minilist_length(const std::string&, double) override { return 600; }
        // OperatorQuestions: the question asked, its answer kept for the test.
        void ask_yes_no(const std::string&, const std::string&, std::function<void(bool)>) override {}
        // The answer is not given here: the callback is kept in pending, so the question stays
        // open until the test calls it. That lets a test change the table between question and
        // answer.
        void ask_with_buttons(const std::string& text, const std::string&,
                              std::function<void(int)> then) override {
            t.questions.push_back(text);
            t.pending = std::move(then);
        }
        bool question_open() const override { return false; }
        void show_message(const std::string&, const std::string& text, int) override {
            t.shown.push_back(text);
        }
        void report_wrong_file_version(const std::string&, float) override {}
        // ElementListEdits: the insert moves the place on, as the lists do.
        void oggetto_inserisci(int list, int position, const playout_element& e) override {
            t.inserted.push_back({list, position, e});
            ++t.state.lists.insert_position;
        }
        void oggetto_sostituisci(int, int, const playout_element&) override {}
        void oggetto_cancella(int, int, int) override {}
    } program{*this};
    void source_file(const std::string& name, const std::string& content = "media") {
        test::write_text(source + name, content);
    }
    // Sets only the kind and the name and leaves the other fields as they were. The index is used
    // unchecked, and the returned reference lets a test alter the record further, such as making
    // it a minilist with kind 2.
    random_category_record& entry(std::int32_t i, const std::string& name) {
        random_category_record& r = state.random.random_table[static_cast<std::size_t>(i)];
        r.entry_kind = 4;
        write_field(r.entry_name, name);
        return r;
    }
    // Finds the text anywhere inside a message, so it also matches when a file name or other words
    // surround it. It looks through everything shown since the last clear.
    bool shown_text(const std::string& text) const {
        for (const std::string& s : shown)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    std::string random_folder() const { return app() + "Download/Random/"; }

    struct Inserted {
        int list, position;
        playout_element element;
    };
    // Ends with a slash, so file names are appended directly and the remembered folder can be
    // compared with it as it stands.
    std::string source;
    // Declared after program, so it is destroyed first, while the ports it was given still exist.
    std::unique_ptr<RandomFileCommands> commands;
    std::vector<std::int32_t> selected, edited, sent, removed_rows;
    std::vector<int> icons;
    std::vector<std::string> deleted, uploads, shown, questions;
    std::vector<Inserted> inserted;
    std::function<void(int)> pending;
    // Level 2 is enough to delete; the deleting test lowers it to 1 to get the refusal.
    int level = 2;
    std::vector<playout_element> heard;
    std::vector<int> pages, autoplays, transfers;
};

// The table starts empty, so the two files take entries 1 and 2 in the order chosen, and the
// minilist that follows takes entry 3.
TEST_F(RandomFileCommandsTest, AddedMediaFilesAreCopiedQueuedAndSent) {
    source_file("a.mp3");
    source_file("clip.mp4");
    // Code 80 adds media files and 81 adds minilists; the return value is the number of entries
    // actually added.
    const int added =
        commands->add_random_files(80, open_dialog_result({source + "a.mp3", source + "clip.mp4"}));
    // A failure prints the first message shown, which normally names the reason for the refusal.
    // The check on empty keeps shown[0] from being read when there is none.
    ASSERT_EQ(added, 2) << (shown.empty() ? "" : shown[0]);
    EXPECT_EQ(test::read_text(random_folder() + "a.mp3"), "media");
    for (std::size_t i : {1u, 2u}) {
        const random_category_record& r = state.random.random_table[i];
        EXPECT_EQ(r.entry_kind, 4);
        EXPECT_EQ(read_field(r.category_codes[0]), "FROMTAG");
        EXPECT_FLOAT_EQ(r.entry_duration, 42.0f);
        EXPECT_EQ(r.new_entry_mark, -1);
    }
    EXPECT_EQ(read_field(state.random.random_table[2].entry_name), "clip.mp4");
    // The icon follows the file's type: a.mp3 gets the media icon and clip.mp4 the video icon,
    // though both entries have kind 4.
    EXPECT_EQ(icons, (std::vector<int>{kRandomIconMedia, kRandomIconVideo}));
    // What is queued is the copy in Download/Random/, not the source file, with its path in stored
    // form and kind 6.
    EXPECT_EQ(uploads, (std::vector<std::string>{stored_path(random_folder() + "a.mp3") + ";6",
                                                 stored_path(random_folder() + "clip.mp4") + ";6"}));
    EXPECT_EQ(sent, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(edited, std::vector<std::int32_t>{1}) << "the category editor opens for the first new entry";
    EXPECT_EQ(read_field(state.config.settings->last_folder[kRandomFilesFolderEntry]), source);
    // Opening each file set this text to "/somewhere/", so finding it empty shows that the add
    // clears it after the media has been opened.
    EXPECT_EQ(state.config.folder_texts[0], "") << "the first entry of the folder list is emptied";

    // A minilist: an entry with empty codes and its length, sent but not queued.
    source_file("block.mpl", "list");
    // The two media files are still noted here; without this the empty check below could not speak
    // for the minilist alone.
    uploads.clear();
    ASSERT_EQ(commands->add_random_files(81, open_dialog_result({source + "block.mpl"})), 1);
    const random_category_record& m = state.random.random_table[3];
    EXPECT_EQ(m.entry_kind, 2);
    EXPECT_EQ(read_field(m.category_codes[0]), "");
    EXPECT_FLOAT_EQ(m.entry_duration, 600.0f);
    EXPECT_TRUE(uploads.empty());
    EXPECT_FALSE(fs::exists(random_folder() + "block.mpl")) << "a minilist stays where it is";
}

// The two files share a name but differ in content, so the final read tells whether the entry's
// file was overwritten. The refusal has to come before the copy, because afterwards the entry's
// own file would be lost.
TEST_F(RandomFileCommandsTest, AFileThatIsAnEntryAlreadyIsRefusedBeforeItIsCopied) {
    entry(7, "a.mp3");
    fs::create_directories(random_folder());
    test::write_text(random_folder() + "a.mp3", "the entry's own file");
    source_file("a.mp3", "another file");
    EXPECT_EQ(commands->add_random_files(80, open_dialog_result({source + "a.mp3"})), 0);
    EXPECT_TRUE(shown_text("This file is already in the list\r\na.mp3"));
    EXPECT_EQ(test::read_text(random_folder() + "a.mp3"), "the entry's own file");
    EXPECT_TRUE(sent.empty());
}

TEST_F(RandomFileCommandsTest, AFullTableAndAnUnreadableFolderAddNothing) {
    // Fills places 1 to 5000, which is the whole usable table. None of the names is new.mp3, so
    // the refusal below can only come from the lack of room and not from a duplicate name.
    for (std::int32_t i = 1; i <= 5000; ++i) entry(i, "f" + std::to_string(i) + ".mp3");
    source_file("new.mp3");
    EXPECT_EQ(commands->add_random_files(80, open_dialog_result({source + "new.mp3"})), 0);
    EXPECT_TRUE(shown_text("The list of random files is full"));

    shown.clear();
    // The folder missing/ was never created. The table is still full at this point, yet the
    // operator is told about the folder.
    EXPECT_EQ(commands->add_random_files(80, open_dialog_result({app() + "missing/x.mp3"})), 0);
    EXPECT_TRUE(shown_text("cannot be read"));
}

TEST_F(RandomFileCommandsTest, DeletingNeedsTheRightsAndOneAnswerCanDeleteAll) {
    entry(1, "one.mp3");
    entry(2, "two.mp3");
    entry(3, "three.mp3");
    selected = {1, 2, 3};
    level = 1;
    // Button 4 deletes the selected entries. The level is checked before anything is asked, so an
    // operator with level 1 gets the notice and no question.
    commands->pulsanticasuali(4);
    EXPECT_TRUE(shown_text("Your level does not allow this"));
    EXPECT_TRUE(questions.empty());

    level = 2;
    commands->pulsanticasuali(4);
    // One question is open for three selected entries: they are asked about one at a time,
    // beginning with the first.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Delete?\r\none.mp3");
    ASSERT_TRUE(pending);
    pending(12);  // yes to all
    EXPECT_EQ(questions.size(), 1u);
    // The answer 12 covers the entries still to come, so all three are deleted in the order of the
    // selection without a second question. Each request carries the name, kind 6 and flag 0.
    EXPECT_EQ(deleted, (std::vector<std::string>{"one.mp3;6;0", "two.mp3;6;0", "three.mp3;6;0"}));
    EXPECT_EQ(removed_rows, (std::vector<std::int32_t>{1, 2, 3}));
    // Kind 0 marks a free place, so a deleted entry can be filled again.
    EXPECT_EQ(state.random.random_table[2].entry_kind, 0);
    EXPECT_FALSE(commands->deleting());

    // Answer 14 stops; an entry the studio replaced while the question was open stays.
    entry(4, "four.mp3");
    entry(5, "five.mp3");
    selected = {4, 5};
    deleted.clear();
    commands->pulsanticasuali(4);
    // Place 4 now holds another file than the one the question named. Deleting by index alone
    // would remove replaced.mp3, so the name must be compared again when the answer arrives.
    write_field(state.random.random_table[4].entry_name, "replaced.mp3");
    pending(11);
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(read_field(state.random.random_table[4].entry_name), "replaced.mp3");
    pending(14);
    EXPECT_TRUE(deleted.empty());
    // The stop leaves the entry not yet deleted, five.mp3, with its kind of 4.
    EXPECT_EQ(state.random.random_table[5].entry_kind, 4);
}

TEST_F(RandomFileCommandsTest, AppendingPutsTheSelectionFromTheFirstEmptyPlaceInOrder) {
    entry(9, "nine.mp3");
    entry(4, "four.mp3").entry_kind = 2;
    entry(6, "six.mp3");
    state.lists.current_list = 1;
    // Songs fill places 1 and 2, so the first empty place is 3 and the three entries go to 3, 4
    // and 5.
    for (int p = 1; p <= 2; ++p) state.lists.edit_list[static_cast<std::size_t>(p)].kind = element_kind::song;
    selected = {9, 4, 6};
    commands->pulsanticasuali(89);
    ASSERT_EQ(inserted.size(), 3u);
    // The order of the selection is kept, not the order of the table: entry 9 comes before 4 and
    // 6.
    const std::int32_t order[3] = {9, 4, 6};
    for (int i = 0; i < 3; ++i) {
        const Inserted& in = inserted[static_cast<std::size_t>(i)];
        EXPECT_EQ(in.list, 1);
        EXPECT_EQ(in.position, 3 + i);
        EXPECT_EQ(in.element.table_index, order[i]);
        // An appended entry carries the drawn flag, like one that was picked by a draw, and starts
        // at full volume of 1.0.
        EXPECT_TRUE(in.element.item_flags & item_flag::drawn);
        EXPECT_FLOAT_EQ(in.element.element_properties.volume, 1.0f);
    }
    // The element takes its kind from the entry, so entry 4, made a minilist above, arrives with
    // kind 2.
    EXPECT_EQ(inserted[1].element.kind, 2);
    EXPECT_EQ(read_field(inserted[2].element.file_name), "six.mp3");
}

TEST_F(RandomFileCommandsTest, PreListeningAndTheTransfersTakeTheSelectedEntry) {
    random_category_record& r = entry(12, "bed.mp3");
    write_field(r.category_codes[0], "BED");
    // The second code is left empty on purpose: the third must still land in code_a3, which shows
    // that codes keep their position and are not closed up.
    write_field(r.category_codes[2], "LONG");
    r.entry_rule = {0xFF, 3, 7, 0, 0};
    state.config.settings->prelisten_autoplay = 1;
    selected = {12};
    commands->pulsanticasuali(1);
    commands->pulsanticasuali(2);
    ASSERT_EQ(heard.size(), 2u);
    const playout_element& e = heard[0];
    EXPECT_EQ(e.kind, 4);
    EXPECT_EQ(read_field(e.file_name), "bed.mp3");
    EXPECT_EQ(read_field(e.code_a1), "BED");
    EXPECT_EQ(read_field(e.code_a3), "LONG");
    EXPECT_EQ(e.table_index, 12);
    EXPECT_EQ(test::copy_of(e.validity_rule.hour_mask), 0xFF);
    EXPECT_EQ(pages, (std::vector<int>{4, 9}));
    // With the autoplay setting at 1, button 1 passes it on, while button 2 opens page 9 with
    // autoplay 0 whatever the setting says.
    EXPECT_EQ(autoplays, (std::vector<int>{1, 0}));

    commands->pulsanticasuali(5);
    commands->pulsanticasuali(6);
    // Buttons 5 and 6 are handed to the main menu as its events 704 and 705, which start the
    // transfers.
    EXPECT_EQ(transfers, (std::vector<int>{704, 705}));

    // Without a selected row the editor is not opened: a notice says to choose one.
    selected.clear();
    commands->pulsanticasuali(0);
    EXPECT_TRUE(edited.empty());
    EXPECT_TRUE(shown_text("Choose a row first"));
}

}  // namespace
}  // namespace vorna
