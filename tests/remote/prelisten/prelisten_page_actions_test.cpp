// The pre-listen window's outward pages in VornaStudioRemote on its wired subsystems (offscreen, the
// audio engine on the null device, logged in to the studio simulator, the music catalogue a local HTTP
// server): renaming and replacing the song file with the archive, the file and the studio in step,
// copying chosen properties to other songs byte by byte, the catalogue lookup filling the tag page,
// the tag boxes, the copy list, song announcements, the static video and the artist distance.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/http/loopback_http_server.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_cipher.h"
#include "platform/text/text_helpers.h"
#include "prelisten_program_fixture.h"
#include "remote/app/app_test_support.h"
#include "remote/app/audio_subsystem.h"
#include "remote/app/prelisten_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/main/main_window.h"
#include "remote/main/question_window.h"
#include "remote/media/catalogue_lookup.h"
#include "remote/prelisten/preascolto_window.h"
#include "remote/prelisten/prelisten_page_actions_window.h"
#include "remote/prelisten/prelisten_tabs_window.h"
#include "remote/prelisten/property_copies.h"
#include "remote/records/command_codes.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/desktop_open.h"
#include "remote/settings/file_choosers.h"
#include "remote/songs/date_picking.h"
#include "remote/songs/song_list_actions.h"
#include "remote/songs/songlist_window.h"
#include "remote/songs/tag_trailer_io.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

void write_script(const std::string& path, const std::string& body) {
    // The first line names the interpreter, and the execute permission set afterwards lets the
    // program start the script like any installed tool.
    test::write_text(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
}

// Ports of the program the tests watch or answer in place of the operator. Attached after the
// program's parts, it takes their place and passes on to them: the date picker answers with
// picked_day once a test sets it, the genre filters' refreshes are counted, the catalogue's answered
// searches are counted, and the desktop's targets are kept (a test machine opens none).
class WatchedPorts final : public Subsystem,
                           public DatePicking,
                           public SongListActions,
                           public DesktopOpen,
                           public CatalogueLookup {
public:
    // The program's own ports are looked up before this object is registered. The other way round,
    // the lookups would find this object and each forwarded call would call itself. The desktop
    // port is not looked up, because its calls end here.
    void attach(RemoteProgram& program) override {
        PortRegistry& ports = program.ports();
        dates_ = ports.find<DatePicking>();
        lists_ = ports.find<SongListActions>();
        catalogue_ = ports.find<CatalogueLookup>();
        ports.provide<DatePicking>(*this);
        ports.provide<SongListActions>(*this);
        ports.provide<DesktopOpen>(*this);
        ports.provide<CatalogueLookup>(*this);
    }

    // While this is empty the real date picker opens; once it is set, every request is answered
    // with that day at once.
    std::optional<std::int32_t> picked_day;
    std::vector<int> asked_labels;
    int genre_refreshes = 0;
    std::vector<std::string> opened;
    int answered = 0;
    // Starts at -2 because -1 is already the count of a failed lookup, so a test can tell no
    // answer from a bad one.
    int last_count = -2;

    void build_salvadata_window(int label, std::int32_t day, Confirmed ok) override {
        if (!picked_day) {
            dates_->build_salvadata_window(label, day, std::move(ok));
            return;
        }
        asked_labels.push_back(label);
        // The confirmation runs before this call returns, so a test can check the new date
        // directly after the click without waiting.
        ok(label, *picked_day);
    }
    void aggiorna_cbgenere() override {
        ++genre_refreshes;
        lists_->aggiorna_cbgenere();
    }
    void apply_copy_list() override { lists_->apply_copy_list(); }
    void open_with_desktop(const std::string& target) override { opened.push_back(target); }
    bool search_song(std::int32_t song, int wanted, bool interactive, SearchDone done) override {
        // The caller's handler is wrapped so that the answer is counted first and then handed on
        // unchanged. The wrapper keeps a pointer to this object, which must therefore live until
        // the lookup has answered.
        return catalogue_->search_song(song, wanted, interactive,
                                       [this, done](int count, const std::vector<catalogue_result>& results) {
                                           ++answered;
                                           last_count = count;
                                           done(count, results);
                                       });
    }
    bool apply_label_and_cover(const catalogue_result& c, std::int32_t song, std::int64_t stream, bool label,
                               bool cover) override {
        return catalogue_->apply_label_and_cover(c, song, stream, label, cover);
    }
    bool start_cover_lookup(const playout_element& e) override { return catalogue_->start_cover_lookup(e); }
    bool start_picture_lookup(const playout_element& e, const std::string& a) override {
        return catalogue_->start_picture_lookup(e, a);
    }
    bool start_composer_lookup(std::int32_t song) override { return catalogue_->start_composer_lookup(song); }
    bool start_video_import(const std::string& a, std::int64_t stream, ImportDone done) override {
        return catalogue_->start_video_import(a, stream, std::move(done));
    }

private:
    DatePicking* dates_ = nullptr;
    SongListActions* lists_ = nullptr;
    CatalogueLookup* catalogue_ = nullptr;
};

class PrelistenPagesTest : public test::PrelistenProgramFixture {
protected:
    void SetUp() override {
        // Both catalogue addresses point to the local server, whose port is known only at run
        // time. The settings must therefore be composed before the program starts.
        const std::string ini = "[Catalogue]\nAccountsAddress=" + http.url("") +
                                "\nApiAddress=" + http.url("") +
                                "\nClientId=0123456789abcdef0123456789abcdef\n"
                                "ClientSecret=fedcba9876543210fedcba9876543210\n";
        auto watched = std::make_unique<WatchedPorts>();
        // The program takes ownership of the part, so a plain pointer is kept for the tests. It is
        // valid only while the program keeps its parts.
        watched_ = watched.get();
        extra_parts_.push_back(std::move(watched));
        start_program(
            "prelisten-pages", "vpp",
            {{"Alpha", "One"}, {"Beta", "Two"}, {"Gamma", "Three"}, {"Delta", "Four"}},
            [this](ProgramOptions& o) {
                // The video download tool: writes clip.m4a where -o says.
                const std::string bin = folder_->path() + "bin/";
                fs::create_directories(bin);
                write_script(bin + "yt-dlp",
                             "out=''; prev=''; for a in \"$@\"; do [ \"$prev\" = '-o' ] && out=\"$a\"; "
                             "prev=\"$a\"; done\n"
                             "printf 'audio' > \"$(dirname \"$out\")/clip.m4a\"\nexit 0\n");
                // This tool fails on every call, so the download is tested without any conversion.
                write_script(bin + "ffmpeg", "exit 1\n");
                // Only this folder is searched, so tools installed on the machine are not picked
                // up.
                o.program_search_path = {bin};
                o.chooser_dialogs = [this](QWidget*) {
                    // The dialogs get the address of chosen, not a copy, so a test sets the files
                    // just before it clicks.
                    return std::make_unique<test::AnsweringDialogs>(&chosen);
                };
                o.ask_yes_no = [this](const std::string& text, const std::string&) {
                    questions.push_back(text);
                    return answer_yes;
                };
            },
            ini);
        // A failed ASSERT inside start_program leaves only that function. Without this check the
        // lines below would use a program that may not have started.
        if (HasFatalFailure()) return;
        set_question_answerer([this](const QuestionRequest& q) {
            questions.push_back(q.text);
            return button_answer;
        });
        test::log_in_through_main_window(program->main_window()->form(), sim->port());
        // The tests index songs 1 to 4 directly, so setup ends only when the whole archive has
        // arrived from the simulator.
        ASSERT_TRUE(test::pump_until([&] { return program->state().archive.song_count == 4; }, 10000));
    }
    void TearDown() override {
        // The answerer holds a pointer to this fixture, so it is removed before the program and
        // the fixture go.
        set_question_answerer(nullptr);
        stop_program();
    }

    PreascoltoWindow& window() { return *part_->window(); }
    PrelistenPageActions& actions() { return *part_->page_actions(); }
    template <class W = QWidget>
    W* control(const char* name, int index = no_index) {
        // The search starts at the pre-listen window. Controls of the lookup dialog are therefore
        // looked up by the tests from that dialog instead.
        return find_control<W>(window().window(), name, index);
    }
    // Songs count from 1 in the order given to start_program: song(1) is Alpha and song(4) is
    // Delta.
    song_record& song(int n) { return program->state().archive.songs[static_cast<std::size_t>(n)]; }
    // Song n's file in the media folder: a 10 s WAV named name, its record pointing to it.
    playout_element song_file(int n, const std::string& name) {
        // The 10 seconds matter to the lookup test, which compares them with the lengths the
        // catalogue gives. The name goes into the archive record, while the returned element
        // carries the song number and the folder.
        audio::test::write_wav(media_ + name, audio::test::sine(440.0, 10.0, 44100, 2, 0.5f));
        write_field(song(n).file_name, name);
        playout_element e{};
        e.kind = element_kind::song;
        e.song_index = n;
        write_field(e.second_text, media_);
        return e;
    }
    void open(int n, const std::string& name) { window().apri_preascolto(song_file(n, name), 0); }
    std::vector<std::string> received(std::uint8_t code) {
        // Collects the parameters of every matching command since the simulator's log began,
        // oldest first. front() is the first one sent and back() the latest, so tests that want
        // only new ones compare counts.
        std::vector<std::string> seen;
        for (const studiosim::ReceivedFrame& f : sim->frames())
            if (f.type == CMD_COMMAND && f.code == code) seen.push_back(f.parameters);
        return seen;
    }
    // The upload lists of the program folder (Upload_<studio>.txt), one text.
    std::string uploads() {
        // The order in which a folder is listed is not fixed, so the joined text is good for
        // searching only, not for comparing as a whole.
        std::string all;
        for (const auto& entry : fs::directory_iterator(app_folder()))
            if (entry.path().filename().string().rfind("Upload_", 0) == 0)
                all += test::read_text(entry.path().string());
        return all;
    }
    static bool starts(const std::string& text, const std::string& prefix) {
        // Searching backwards from position 0 can match only at the very start.
        return text.rfind(prefix, 0) == 0;
    }
    std::string log() const { return test::read_text(debug_log_path()); }
    // The text question on show over the pre-listen window, nullptr when there is none.
    QInputDialog* text_question() {
        // Only a visible question counts, since an answered one may remain a child of the window
        // for a while.
        for (QInputDialog* d : window().window()->findChildren<QInputDialog*>())
            if (d->isVisible()) return d;
        return nullptr;
    }

    std::vector<std::string> chosen;
    std::vector<std::string> questions;
    bool answer_yes = true;
    // 11 stands for the first button of a question and 12 for the second.
    int button_answer = 11;
    test::LoopbackHttpServer http;
    WatchedPorts* watched_ = nullptr;
};

TEST_F(PrelistenPagesTest, RenamingTheSongFileKeepsTheArchiveTheFileAndTheStudioInStep) {
    open(1, "old.wav");
    // The whole file is read before the rename, so the comparison further down covers the end of
    // the file as well as the audio.
    const std::string before = test::read_text(media_ + "old.wav");
    control<QPushButton>("cambianome", 1)->click();
    const std::string renamed = "Alpha - One.wav";
    ASSERT_TRUE(fs::exists(media_ + renamed)) << log();
    EXPECT_FALSE(fs::exists(media_ + "old.wav"));
    EXPECT_EQ(test::read_text(media_ + renamed), before) << "the file and its trailer moved whole";
    EXPECT_EQ(read_field(song(1).file_name), renamed);
    // The open window keeps its own copy of the name. If it stayed behind, the save on closing
    // would look for a file that has gone.
    EXPECT_EQ(read_field(window().object().object().file_name), renamed);
    EXPECT_EQ(from_qstring(control<Label>("nuovonome")->text()), renamed);
    EXPECT_NE(uploads().find(renamed + "\",3\r\n"), std::string::npos)
        << "the new file is queued for the studio";
    // The command travels over the connection to the simulator, so the test has to keep the event
    // loop running until it arrives.
    ASSERT_TRUE(test::pump_until([&] { return !received(CMD_MEDIA_REPLACED).empty(); }, 10000));
    EXPECT_TRUE(starts(received(CMD_MEDIA_REPLACED).front(), "old.wav;Alpha - One.wav;3"));
    // The close saves the song: the record and the trailer of the new name go to the studio.
    window().preascoltochiudi_Click();
    tag_trailer t{};
    // -1 is the value for a trailer that was found and read.
    EXPECT_EQ(read_tag_trailer(media_ + renamed, t), -1) << "the trailer is in the renamed file";
    ASSERT_TRUE(test::pump_until([&] { return !received(CMD_TAG).empty(); }, 10000));
    EXPECT_TRUE(starts(received(CMD_TAG).back(), renamed + ";"));

    // Renaming onto the name of another file is refused and changes nothing.
    open(2, "b.wav");
    // The name that song 2 would get is taken by a file with other contents, so the rename must
    // stop before anything has moved.
    test::write_text(media_ + "Beta - Two.wav", "another song");
    control<QPushButton>("cambianome", 1)->click();
    EXPECT_EQ(test::read_text(media_ + "Beta - Two.wav"), "another song");
    EXPECT_TRUE(fs::exists(media_ + "b.wav"));
    EXPECT_EQ(read_field(song(2).file_name), "b.wav");
    EXPECT_NE(log().find("already exists"), std::string::npos);
    // Still the one command of the first rename: a refused rename is not reported to the studio.
    EXPECT_EQ(received(CMD_MEDIA_REPLACED).size(), 1u);
}

TEST_F(PrelistenPagesTest, AReplacementFileIsCopiedIntoTheSongsFolderAndTheStudioTold) {
    open(3, "c.wav");
    const std::string outside = folder_->path() + "outside/";
    fs::create_directories(outside);
    audio::test::write_wav(outside + "better.wav", audio::test::sine(220.0, 5.0, 44100, 2, 0.5f));
    chosen = {outside + "better.wav"};
    control<QPushButton>("cambianome", 2)->click();
    const std::string songs = local_path(app_path("Download\\Songs\\"));
    ASSERT_TRUE(test::pump_until([&] { return fs::exists(songs + "better.wav"); }, 5000)) << log();
    EXPECT_EQ(read_field(song(3).file_name), "better.wav");
    // The new file lies in another folder than the old one, so the object's folder must change
    // together with the name.
    EXPECT_EQ(local_path(read_field(window().object().object().second_text)), songs);
    ASSERT_TRUE(test::pump_until([&] { return !received(CMD_MEDIA_REPLACED).empty(); }, 10000));
    EXPECT_TRUE(starts(received(CMD_MEDIA_REPLACED).front(), "c.wav;better.wav;3"));
    EXPECT_TRUE(fs::exists(media_ + "c.wav")) << "the old file is left where it was";
    // The song's trailer goes into the new file when the edits are saved.
    song(3).cue_points.intro = 1.5f;
    window().preascoltochiudi_Click();
    tag_trailer t{};
    // The trailer is looked for in the replacement file, which was written without one. Finding
    // Gamma there shows that the save on closing went to the new path.
    ASSERT_EQ(read_tag_trailer(songs + "better.wav", t), -1);
    EXPECT_EQ(read_field(t.tag_artist), "Gamma");
    EXPECT_NE(uploads().find("better.wav\",3\r\n"), std::string::npos) << uploads();

    // Another file of that name in the songs folder is never overwritten.
    open(4, "d.wav");
    // Same file name, other contents. The copy already in the songs folder belongs to song 3, so
    // song 4 must keep its old file.
    test::write_text(outside + "other/better.wav", "not this one");
    chosen = {outside + "other/better.wav"};
    control<QPushButton>("cambianome", 2)->click();
    QCoreApplication::processEvents();
    EXPECT_NE(test::read_text(songs + "better.wav"), "not this one");
    EXPECT_EQ(read_field(song(4).file_name), "d.wav");
}

TEST_F(PrelistenPagesTest, CopyingChosenPropertiesChangesExactlyThoseFieldsOfThreeSongs) {
    for (int n = 2; n <= 4; ++n) {
        // Each target needs a real file, because copying also rewrites the trailer inside it.
        song_file(n, "s" + std::to_string(n) + ".wav");
        write_field(song(n).artist_alias, "alias");  // the save fills an empty alias
    }
    open(1, "s1.wav");
    write_field(song(1).genre1, "Jazz");
    song(1).validity_rule.hour_mask = 0x00FF00;
    song(1).validity_rule.month_mask = 0x0F0;
    // Set on the object in the window and not on song 1's record. Row 23 must take this value, so
    // the two sources can be told apart.
    window().object().object().cue_points.fade_out = -3.0f;
    window().show_prelisten_page(9);
    auto* apply = control<QPushButton>("cmdapplicasostituzioni");
    EXPECT_FALSE(apply->isEnabled()) << "nothing ticked";
    for (int row : {3, 16, 23}) control<QCheckBox>("chksostituzioni", row)->click();
    EXPECT_TRUE(apply->isEnabled());
    // Only the start of the caption is compared; the text goes on after it.
    EXPECT_EQ(from_qstring(control<Label>("lbchksostituzioni", 23)->text()).substr(0, 9), "Fade out ");
    grab_to_png(window().window(), test::output_dir() + "prelisten_copy_list.png");
    PropertyCopies* copies = program->ports().find<PropertyCopies>();
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(copies->chosen_property_captions().size(), 3u);

    // Taken after the aliases are filled and just before copying, so that differences come from
    // the copy alone.
    std::vector<song_record> before;
    for (int n = 2; n <= 4; ++n) before.push_back(song(n));
    const std::size_t records_before = received(CMD_SONG_RECORD).size();
    for (int n = 2; n <= 4; ++n) copies->copy_properties_to_song(n);
    std::set<std::size_t> allowed;
    // The bytes the three ticked rows may touch: 580 to 589 for row 3, 880 to 883 for row 16 and
    // 936 to 939 for row 23.
    for (std::size_t i = 0; i < 10; ++i) allowed.insert(580 + i);
    for (std::size_t i = 0; i < 4; ++i) allowed.insert(880 + i), allowed.insert(936 + i);
    for (int n = 2; n <= 4; ++n) {
        const auto* a = reinterpret_cast<const std::uint8_t*>(&before[static_cast<std::size_t>(n - 2)]);
        const auto* b = reinterpret_cast<const std::uint8_t*>(&song(n));
        for (std::size_t i = 0; i < sizeof(song_record); ++i)
            if (a[i] != b[i]) {
                // Only bytes outside these ranges are faults here. A byte inside may happen to be
                // equal before and after, so the values themselves are checked below.
                EXPECT_TRUE(allowed.count(i)) << "song " << n << " byte " << i;
            }
        EXPECT_EQ(read_field(song(n).genre1), "Jazz");
        EXPECT_EQ(song(n).validity_rule.hour_mask, 0x00FF00);
        EXPECT_EQ(song(n).cue_points.fade_out, -3.0f);
        EXPECT_NE(song(n).validity_rule.month_mask, 0x0F0) << "row 18 was not ticked";
        tag_trailer t{};
        ASSERT_EQ(read_tag_trailer(media_ + "s" + std::to_string(n) + ".wav", t), -1) << n;
        EXPECT_EQ(read_field(t.tag_genre1), "Jazz") << "the trailer is rewritten";
    }
    // Song records may have been sent before, so the test waits for three more than the count
    // taken earlier, one for each target.
    ASSERT_TRUE(
        test::pump_until([&] { return received(CMD_SONG_RECORD).size() >= records_before + 3; }, 10000));

    // The clear button unticks every row.
    control<QCheckBox>("chksostituzioni", 30)->click();
    control<QPushButton>("cmdazzerasostituzioni")->click();
    for (int row = 1; row <= 30; ++row) EXPECT_FALSE(control<QCheckBox>("chksostituzioni", row)->isChecked());
    EXPECT_FALSE(apply->isEnabled());
}

TEST_F(PrelistenPagesTest, ALookupAgainstTheCatalogueFillsTheTagPage) {
    // Two tracks are served. The first is complete; the second has no ISRC and only one artist,
    // and must still give a row of its own.
    test::HttpAnswer token, search;
    token.body = R"({"access_token":"tok-abcdef"})";
    search.body = R"json({"tracks":{"items":[
        {"name":"One (Remastered)","duration_ms":12000,"external_ids":{"isrc":"GBAAA0000001"},
         "album":{"id":"al1","name":"First Album","release_date":"1999-05-01","images":[]},
         "artists":[{"name":"Alpha Band"},{"name":"Guest"}]},
        {"name":"One Live","duration_ms":20000,"album":{"id":"al2","name":"Live","release_date":"2005"},
         "artists":[{"name":"Alpha"}]}]}})json";
    http.set("/api/token", token);
    http.set("/v1/search", search);
    open(1, "one.wav");
    window().show_prelisten_page(1);
    control<QPushButton>("cmdleggitagspotify")->click();
    ASSERT_TRUE(test::pump_until(
        [&] { return actions().frmspotify() && actions().frmspotify()->isVisible(); }, 10000))
        << log();
    ListView* list = actions().lookup_result_list();
    ASSERT_EQ(list->rows().row_count(), 2);
    EXPECT_EQ(from_qstring(list->rows().text(0, 0)), "Alpha Band");
    EXPECT_EQ(from_qstring(list->rows().text(0, 1)), "Guest");
    // 12000 ms against the 10 s file is 2 s off and within the 3 s tolerance, so the row is green.
    // The second track with its 20 s is 10 s off.
    EXPECT_EQ(list->rows().row(0).text, colour_green) << "12 s against a 10 s file";
    EXPECT_NE(list->rows().row(1).text, colour_green);
    // These eight columns are ticked without any action of the user.
    for (int n : {1, 2, 3, 4, 5, 7, 9, 10})
        EXPECT_TRUE(find_control<QCheckBox>(actions().frmspotify(), "chkspotifyopzioni", n)->isChecked())
            << n;
    grab_to_png(actions().frmspotify(), test::output_dir() + "prelisten_lookup_dialog.png");

    list->select_only(0);
    find_control<QPushButton>(actions().frmspotify(), "cmdfrspotifyopzioni")->click();
    EXPECT_EQ(read_field(song(1).artist), "Alpha Band");
    EXPECT_EQ(read_field(song(1).title), "One (Remastered)");
    EXPECT_EQ(read_field(song(1).album), "First Album");
    // The first artist goes into the artist field and the remaining one into the alias. The year
    // is the start of "1999-05-01".
    EXPECT_EQ(read_field(song(1).artist_alias), "Guest");
    EXPECT_EQ(song(1).year, 1999);
    EXPECT_EQ(from_qstring(control<QLineEdit>("tbpretag", 0)->text()), "Alpha Band");
    EXPECT_EQ(window().object().tables().song_changed, kMarkSet);

    // With every column unticked the apply button copies nothing.
    for (int n : {1, 2, 3, 4, 5, 7, 9, 10})
        find_control<QCheckBox>(actions().frmspotify(), "chkspotifyopzioni", n)->click();
    // Each click on a box is stored in the settings straight away, and with all eight unticked the
    // mask is 0. The artist is then changed by hand, so that any copying would show.
    EXPECT_EQ(program->state().config.settings->lookup_field_mask, 0);
    write_field(song(1).artist, "Kept");
    find_control<QPushButton>(actions().frmspotify(), "cmdfrspotifyopzioni")->click();
    EXPECT_EQ(read_field(song(1).artist), "Kept");
}

TEST_F(PrelistenPagesTest, TagBoxesAndCombosStoreTheirValues) {
    open(1, "tags.wav");
    window().show_prelisten_page(1);
    auto* title = control<QLineEdit>("tbpretag", 1);
    title->setFocus();
    // Selecting everything makes the typed text replace the old title instead of adding to it.
    title->selectAll();
    QTest::keyClicks(title, "New; \"Title\"");
    // The semicolon and the quotes are filtered out while typing, so the record holds the cleaned
    // text without a separate confirmation.
    EXPECT_EQ(read_field(song(1).title), "New Title");
    auto* genre1 = control<QComboBox>("cbpretag", 2);
    auto* genre2 = control<QComboBox>("cbpretag", 3);
    genre1->setEditText("Pop");
    // Setting the text from code does not send the combo's activated signal, so the handler is
    // called directly here and below.
    actions().cbpretag_Click(2);
    genre2->setEditText("Pop");
    actions().cbpretag_Click(3);
    EXPECT_EQ(read_field(song(1).genre1), "Pop");
    EXPECT_EQ(read_field(song(1).genre2), "") << "the same genre twice is refused";
    EXPECT_EQ(genre2->currentText(), QString());
    auto* rate = control<QComboBox>("cbpretag", 5);
    rate->setEditText("11");
    actions().cbpretag_Click(5);
    // 11 is above the highest rating of 10 and is stored as 0, while 7 below is stored as it is.
    EXPECT_EQ(song(1).rate, 0);
    rate->setEditText("7");
    actions().cbpretag_Click(5);
    EXPECT_EQ(song(1).rate, 7);

    // The song information boxes: no semicolon in the album, none taken from the alias.
    window().show_prelisten_page(6);
    auto* album = control<QLineEdit>("tbsonginfo", 0);
    album->setFocus();
    album->selectAll();
    QTest::keyClicks(album, "Best; Of");
    EXPECT_EQ(read_field(song(1).album), "Best Of");
    EXPECT_EQ(album->text(), QStringLiteral("Best Of"));
    auto* alias = control<QLineEdit>("tbsonginfo", 4);
    alias->setFocus();
    QTest::keyClicks(alias, "A;B");
    // Unlike the title and the album, the alias keeps its semicolon.
    EXPECT_EQ(read_field(song(1).artist_alias), "A;B");
    alias->selectAll();
    QTest::keyClick(alias, Qt::Key_Delete);
    EXPECT_EQ(read_field(song(1).artist_alias), "") << "emptied on key release";

    // Read tags: the file has neither the program's trailer nor standard tags.
    control<QPushButton>("cmdleggitag")->click();
    // When the file yields no tags, reading must leave the record as it is instead of emptying it.
    EXPECT_EQ(read_field(song(1).title), "New Title");
    EXPECT_NE(log().find(media_ + "tags.wav"), std::string::npos) << "the message names the file";
    // With the program's trailer the song and the object's cue points take it.
    tag_trailer t{};
    init_id3tag(t);
    write_field(t.tag_artist, "Trailer Artist");
    write_field(t.tag_title, "Trailer Title");
    t.cue_points.intro = 3.25f;
    // These cue points differ from what the window holds, so the check below can tell that they
    // came from the trailer.
    t.cue_points.end = 9.5f;
    ASSERT_TRUE(write_tag_trailer(media_ + "tags.wav", t, program->texts(), TrailerPorts{}));
    control<QPushButton>("cmdleggitag")->click();
    EXPECT_EQ(read_field(song(1).title), "Trailer Title");
    EXPECT_EQ(from_qstring(control<QLineEdit>("tbpretag", 0)->text()), "Trailer Artist");
    // The texts of the trailer go to the song's record, while the cue points must also reach the
    // object that is open in the window.
    EXPECT_FLOAT_EQ(window().object().object().cue_points.intro, 3.25f);
    window().show_prelisten_page(1);
    grab_to_png(window().window(), test::output_dir() + "prelisten_tag_page_read.png");
}

TEST_F(PrelistenPagesTest, AnnouncementsAreAddedNumberedListedAndDeleted) {
    const std::string folder =
        local_path(read_field(program->state().config.studio_settings->song_announcement_folder));
    if (folder.empty()) GTEST_SKIP() << "the studio configuration names no announcement folder";
    fs::create_directories(folder);
    open(1, "ann.wav");
    window().show_prelisten_page(7);
    const std::string source = folder_->path() + "spoken.mp3";
    test::write_text(source, "voice");
    // The same source is added twice. The second copy must get the number 1 and not replace the
    // first.
    for (int i = 0; i < 2; ++i) {
        chosen = {source};
        control<QPushButton>("cmdannunciocanzone", 1)->click();
        QCoreApplication::processEvents();
    }
    // The word in the file name comes from the program's texts, so the test builds it the same way
    // and does not depend on the language.
    const std::string word = cut_and_trim(program->texts().text(415));
    EXPECT_TRUE(fs::exists(folder_with_separator(folder) + "Alpha - One_" + word + ".mp3")) << log();
    EXPECT_TRUE(fs::exists(folder_with_separator(folder) + "Alpha - One_" + word + "1.mp3"));
    ListView* list = control<ListView>("lvannunciocanzone");
    ASSERT_EQ(list->rows().row_count(), 2);
    grab_to_png(window().window(), test::output_dir() + "prelisten_announcements.png");
    list->select_only(0);
    control<QPushButton>("cmdannunciocanzone", 4)->click();
    // The list is waited for instead of read at once, since the row need not be gone when the
    // click returns.
    ASSERT_TRUE(test::pump_until([&] { return list->rows().row_count() == 1; }, 5000));
    ASSERT_TRUE(test::pump_until([&] { return !received(CMD_MEDIA_DELETE).empty(); }, 10000));
}

TEST_F(PrelistenPagesTest, TheStaticVideoIsDeletedOnlyWithTheFirstButton) {
    open(1, "vid.wav");
    // Bit value 2 marks a song that has a static video. It must be cleared together with the file,
    // and only then.
    song(1).flag_bits = 2;
    const std::string statics = local_path(app_path("Download\\VideoStatic\\"));
    fs::create_directories(statics);
    // A static video is found by the song file's name without its extension: vid.wav goes with
    // vid.mp4.
    test::write_text(statics + "vid.mp4", "video");
    button_answer = 12;
    control<QPushButton>("cmdeliminavideostatico")->click();
    EXPECT_TRUE(fs::exists(statics + "vid.mp4")) << "the second button changes nothing";
    EXPECT_EQ(song(1).flag_bits, 2);
    button_answer = 11;
    control<QPushButton>("cmdeliminavideostatico")->click();
    EXPECT_FALSE(fs::exists(statics + "vid.mp4"));
    EXPECT_EQ(song(1).flag_bits, 0);
    ASSERT_TRUE(test::pump_until([&] { return !received(CMD_MEDIA_DELETE).empty(); }, 10000));
}

TEST_F(PrelistenPagesTest, TheArtistDistanceGoesToTheStudioOnRelease) {
    open(1, "dist.wav");
    song(1).block_other_songs = 1;
    // The mark is reset before the page is shown. Filling the page sets its check box, and that
    // must not look like an edit by the user.
    window().object().tables().song_changed = 0;
    window().show_prelisten_page(3);
    EXPECT_TRUE(control<QCheckBox>("chkbloccaaltrecanzoni")->isChecked());
    EXPECT_EQ(window().object().tables().song_changed, 0) << "showing the rotation page is no edit";
    auto* slider = control<QSlider>("sldistanza", 0);
    slider->setValue(48);
    // Setting the value from code does not release the handle. The distance is sent on release, so
    // the signal is emitted by hand.
    emit slider->sliderReleased();
    ASSERT_TRUE(test::pump_until([&] { return !received(CMD_ARTIST_DISTANCE).empty(); }, 10000));
    // The artist goes out in lower case, followed by the slider's value.
    EXPECT_TRUE(starts(received(CMD_ARTIST_DISTANCE).front(), ";alpha;48"));
    emit control<QSlider>("sldistanza", 1)->sliderReleased();
    QCoreApplication::processEvents();
    EXPECT_EQ(received(CMD_ARTIST_DISTANCE).size(), 1u) << "the title distance is not sent";
    EXPECT_FALSE(from_qstring(control<Label>("lbhitlistcounter2")->text()).empty());
}

TEST_F(PrelistenPagesTest, AnAnnouncementEndsWhereTheSongsIntroEnds) {
    const std::string folder = folder_with_separator(
        local_path(read_field(program->state().config.studio_settings->song_announcement_folder)));
    // An empty folder name becomes "/" once the separator is added, so this is the test for a
    // folder that is not configured.
    if (folder == "/") GTEST_SKIP() << "the studio configuration names no announcement folder";
    fs::create_directories(folder);
    playout_element e = song_file(1, "long.wav");
    // Replaces the 10 s file made by song_file with one of 30 s, so that the song is longer than
    // the 12 s intro and both announcements. This must happen before the window opens the file.
    audio::test::write_wav(media_ + "long.wav", audio::test::sine(440.0, 30.0, 44100, 2, 0.5f));
    song(1).cue_points.intro = 12.0f;
    window().apri_preascolto(e, 1);
    audio::AudioKit& kit = part_->object()->player()->kit();
    const audio::Handle song_stream = window().object().object().stream;
    ASSERT_NE(song_stream, 0u);
    auto seconds = [&] {
        // The position of the song's own stream, converted from bytes to seconds.
        return kit.channel_bytes_to_seconds(song_stream, kit.channel_get_position(song_stream));
    };
    const std::string word = cut_and_trim(program->texts().text(415));
    audio::test::write_wav(folder + "Alpha - One_" + word + ".wav",
                           audio::test::sine(660.0, 8.0, 44100, 2, 0.5f));
    audio::test::write_wav(folder + "Alpha - One_" + word + "1.wav",
                           audio::test::sine(660.0, 15.0, 44100, 2, 0.5f));

    ASSERT_TRUE(actions().prelisten_song_announcement("Alpha - One_" + word + ".wav")) << log();
    EXPECT_NEAR(seconds(), 4.0, 0.05) << "an 8 s announcement over a 12 s intro starts the song at 4 s";

    ASSERT_TRUE(actions().prelisten_song_announcement("Alpha - One_" + word + "1.wav"));
    // The 15 s announcement is 3 s longer than the intro, so the song is paused in the mixer until
    // those 3 s have played.
    EXPECT_NE(kit.mixer_channel_flags(song_stream, 0, 0) & audio::mixchan_paused, 0u) << "the song waits";
    // 441 stereo frames are 10 ms at 44100 Hz, the same step as the advance of the clock in the
    // loop.
    std::vector<float> block(441 * 2);
    // At most 320 steps of 10 ms, which is 3.2 s: enough for the 3 s wait and a small margin. If
    // the song never starts, the loop still ends and the check after it fails.
    for (int i = 0; i < 320 && (kit.mixer_channel_flags(song_stream, 0, 0) & audio::mixchan_paused); ++i) {
        // The order matters. The clock moves on, the output takes the matching audio, pending
        // syncs are completed, and only then does the event loop handle what they posted.
        kit.advance(0.01);
        backend_.pull("out:Speakers", block.data(), 441);
        kit.flush_syncs();  // the announcement's end sync has run on the relay thread
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(kit.mixer_channel_flags(song_stream, 0, 0) & audio::mixchan_paused, 0u)
        << "after 3 s of the announcement the song starts";
    EXPECT_LT(seconds(), 0.2) << "from its beginning";
}

TEST_F(PrelistenPagesTest, ACoverIsChosenShownOfferedAndDeleted) {
    const std::string covers =
        folder_with_separator(local_path(read_field(program->state().config.studio_settings->cover_folder)));
    if (covers == "/") GTEST_SKIP() << "the studio configuration names no cover folder";
    fs::create_directories(covers);
    open(1, "cover.wav");
    window().show_prelisten_page(8);
    const std::string picture = folder_->path() + "pics/front.jpg";
    fs::create_directories(folder_->path() + "pics");
    // A real picture is created, as opposed to the plain text that stands for files elsewhere in
    // these tests.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(picture)));
    chosen = {picture};
    control<QPushButton>("cmdimmagine", 1)->click();
    ASSERT_TRUE(test::pump_until([&] { return fs::exists(covers + "Alpha - One.jpg"); }, 5000)) << log();
    // The picture control carries the path of the cover on show. The file chosen was front.jpg;
    // its copy is named after artist and title.
    EXPECT_EQ(tag(control<QLabel>("immaginecanzone")), covers + "Alpha - One.jpg");
    EXPECT_NE(uploads().find("Alpha - One.jpg\",19\r\n"), std::string::npos) << uploads();
    grab_to_png(window().window(), test::output_dir() + "prelisten_cover_page.png");

    // The first click is answered with No and must leave the file alone. The same button is then
    // pressed again with Yes.
    answer_yes = false;
    control<QPushButton>("cmdimmagine", 4)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fs::exists(covers + "Alpha - One.jpg")) << "No keeps the cover";
    ASSERT_FALSE(questions.empty());
    answer_yes = true;
    control<QPushButton>("cmdimmagine", 4)->click();
    ASSERT_TRUE(test::pump_until([&] { return !fs::exists(covers + "Alpha - One.jpg"); }, 5000));
    ASSERT_TRUE(test::pump_until([&] { return !received(CMD_MEDIA_DELETE).empty(); }, 10000));

    // The cover lookup runs on a worker; its button comes back when the lookup has ended (here without
    // a cover: the catalogue knows no token).
    auto* lookup = control<QPushButton>("cmdimmagine", 3);
    lookup->click();
    // The button is locked as soon as it is clicked, so a second lookup cannot start while the
    // first is running.
    EXPECT_FALSE(lookup->isEnabled());
    ASSERT_TRUE(test::pump_until([&] { return lookup->isEnabled(); }, 20000)) << log();
}

TEST_F(PrelistenPagesTest, TheMidstreamChooserTakesTheFileNameAndOffersTheFile) {
    open(1, "mid.wav");
    window().show_prelisten_page(10);
    auto* kinds = control<QComboBox>("cbpremetadata");
    // The list counts from 0 and the kinds from 1, so index 9 is kind 10.
    kinds->setCurrentIndex(9);  // kind 10, a video or picture
    // Called directly so that the page follows the new kind before the button is pressed; the
    // button then asks for a file that suits it.
    window().premetadata_allinea();
    const std::string picture = folder_->path() + "overlay.png";
    test::write_text(picture, "png");
    chosen = {picture};
    control<QPushButton>("cmdpremetadata")->click();
    // The mark on the midstream tags is the sign that the chosen file has been taken in, so the
    // checks after it wait for it.
    ASSERT_TRUE(
        test::pump_until([&] { return window().object().tables().midstream_changed == kMarkSet; }, 5000));
    EXPECT_NE(read_field(program->state().config.settings->last_folder[37]), "")
        << "the picture folder is remembered";
    EXPECT_NE(uploads().find("overlay.png\",4\r\n"), std::string::npos) << uploads();
    EXPECT_EQ(control<QPlainTextEdit>("tbpremetadata")->toPlainText(), QStringLiteral("overlay.png"))
        << "the tag's text is the file's name without its folder";
}

TEST_F(PrelistenPagesTest, TheStaticVideoOpensInTheWindowAndAnAnnouncementRequestGoesOnce) {
    open(1, "sv.wav");
    window().show_prelisten_page(7);
    // Shown twice on purpose: the flag in the song's record must stop the second showing from
    // asking again.
    window().show_prelisten_page(7);
    EXPECT_EQ(song(1).announcement_requested, 1) << "asked of the studio once";

    const std::string statics = local_path(app_path("Download\\VideoStatic\\"));
    fs::create_directories(statics);
    control<QPushButton>("cmdaprivideostatico")->click();
    // The window still holds song 1, so a missing video does not disturb what is open.
    EXPECT_EQ(window().object().object().song_index, 1) << "no static video: only a message";
    audio::test::write_wav(statics + "sv.mp4", audio::test::sine(440.0, 3.0, 44100, 2, 0.5f));
    control<QPushButton>("cmdaprivideostatico")->click();
    // The video is opened as a plain media file with no song number, although it belongs to song
    // 1.
    EXPECT_EQ(window().object().object().song_index, 0);
    EXPECT_EQ(window().object().object().kind, element_kind::media_file);
    EXPECT_EQ(read_field(window().object().object().file_name), "sv.mp4");
    control<QPushButton>("cmdaprivideostatico")->click();
    EXPECT_EQ(read_field(window().object().object().file_name), "sv.mp4") << "it plays already";
}

TEST_F(PrelistenPagesTest, TheAnnouncementsTheStudioSendsForPageSevenAreListed) {
    const std::string word = cut_and_trim(program->texts().text(415));
    fs::create_directories(studio_ + "SongAnnouncement");
    // The file is placed in the simulator's folder only. It can reach the list solely by being
    // asked for and transferred.
    audio::test::write_wav(studio_ + "SongAnnouncement/Alpha - One_" + word + ".wav",
                           audio::test::sine(440.0, 1.0, 44100, 2, 0.5f));
    open(1, "an.wav");
    window().show_prelisten_page(7);
    ListView* list = control<ListView>("lvannunciocanzone");
    ASSERT_TRUE(test::pump_until([&] { return list->rows().row_count() == 1; }, 10000)) << log();
    EXPECT_EQ(list->rows().row(0).texts.at(0), QString::fromStdString("Alpha - One_" + word + ".wav"));
    // The transferred file is kept in the program's own announcement folder, under the name it has
    // at the studio.
    EXPECT_TRUE(fs::exists(local_path(app_path("Download\\Songs\\SongAnnouncement\\")) + "Alpha - One_" + word +
                           ".wav"));
    // New announcements of the song at the studio: page 7 asks again the next time.
    ASSERT_EQ(song(1).announcement_requested, 1);
    ASSERT_FALSE(sim->clients().empty());
    sim->send_command(sim->clients().front(), CMD_FILE_AVAILABLE, "1;20");
    EXPECT_TRUE(test::pump_until([&] { return song(1).announcement_requested == 0; }, 5000));
}

TEST_F(PrelistenPagesTest, AVideoImportedAsStaticVideoReplacesOlderOnesAndKeepsTheIntro) {
    const std::string statics = local_path(app_path("Download\\VideoStatic\\"));
    fs::create_directories(statics);
    // Same base name with another extension. It would not be overwritten by imp.mp4, so the import
    // has to delete it explicitly.
    test::write_text(statics + "imp.mkv", "an older static video");
    // Set before the window opens, because the imported video is a new object without a song
    // number and must take over this value.
    song(1).cue_points.intro = 2.5f;
    open(1, "imp.wav");
    auto* mode = control<QComboBox>("cbimportapreascoltoyoutube");
    mode->setCurrentIndex(1);
    // Changing the index from code does not count as a choice by the user, so the handler that
    // stores the mode is called here.
    actions().cbimportapreascoltoyoutube_Click();
    EXPECT_EQ(program->state().config.settings->prelisten_video_import_mode, 1);
    const std::string clip = folder_->path() + "clips/clip.mp4";
    fs::create_directories(folder_->path() + "clips");
    audio::test::write_wav(clip, audio::test::sine(330.0, 4.0, 44100, 2, 0.5f));
    chosen = {clip};
    control<QPushButton>("cmdimportaunvideo", 1)->click();
    ASSERT_TRUE(test::pump_until([&] { return fs::exists(statics + "imp.mp4"); }, 5000)) << log();
    // clip.mp4 was stored under the base name of the song's file, and the older video with that
    // base name has gone.
    EXPECT_FALSE(fs::exists(statics + "imp.mkv")) << "older static videos of the song go first";
    const playout_element& o = window().object().object();
    EXPECT_EQ(o.kind, element_kind::media_file);
    EXPECT_EQ(o.song_index, 0);
    EXPECT_EQ(read_field(o.file_name), "imp.mp4");
    EXPECT_FLOAT_EQ(o.cue_points.intro, 2.5f) << "the song's intro is kept";
    EXPECT_NE(song(1).flag_bits & 2, 0) << "the song is marked as a video";
    EXPECT_NE(uploads().find("imp.mp4\",14\r\n"), std::string::npos) << uploads();
    EXPECT_EQ(window().pretab1()->current(), 2);
}

TEST_F(PrelistenPagesTest, RandomFileEntriesTakeOnlyTheirRowsOfTheCopyList) {
    RandomTables& random = program->state().random;
    for (int n = 1; n <= 2; ++n) {
        // Entry 1 is opened as the source and entry 2 is the target. Both start with the same
        // values, all 24 hours and all seven weekdays, so any change to entry 2 stands out.
        random_category_record& r = random.random_table[static_cast<std::size_t>(n)];
        r = random_category_record{};
        r.entry_kind = 4;
        write_field(r.entry_name, "r" + std::to_string(n) + ".wav");
        write_field(r.category_codes[0], "OLD");
        r.entry_rule.hour_mask = 0xFFFFFF;
        r.entry_rule.day_flags = 0x7F;
    }
    audio::test::write_wav(media_ + "r1.wav", audio::test::sine(440.0, 3.0, 44100, 2, 0.5f));
    playout_element e{};
    e.kind = element_kind::media_file;
    // The table index is what ties this media file to random-file entry 1; no song number is set.
    e.table_index = 1;
    write_field(e.second_text, media_);
    write_field(e.file_name, "r1.wav");
    window().apri_preascolto(e, 0);
    // For such an entry the window works on a song record of its own, so the values to be copied
    // are set there and not in the random table.
    song_record& edit = window().object().edit_song();
    edit.validity_rule.hour_mask = 0x0000FF;
    write_field(edit.genre1, "NEW");
    window().show_prelisten_page(9);
    // Row 1 has no counterpart in a random-file entry and row 16 is the hour mask, so only the
    // mask may change, whatever else is ticked.
    for (int row : {1, 16}) control<QCheckBox>("chksostituzioni", row)->click();
    const random_category_record before = random.random_table[2];
    const std::size_t sent = received(CMD_RANDOM_CATEGORY).size();
    program->ports().find<PropertyCopies>()->copy_properties_to_random_file(2);
    const random_category_record& after = random.random_table[2];
    EXPECT_EQ(after.entry_rule.hour_mask, 0x0000FF);
    EXPECT_EQ(read_field(after.category_codes[0]), "OLD") << "row 3 was not ticked";
    EXPECT_EQ(after.entry_rule.day_flags, before.entry_rule.day_flags);
    // The cue points and the reserved bytes are compared raw, so a copy that runs past its field
    // would be noticed.
    EXPECT_EQ(std::memcmp(&after.entry_cue, &before.entry_cue, sizeof after.entry_cue), 0)
        << "cues untouched";
    EXPECT_EQ(std::memcmp(after.reserved_232, before.reserved_232, sizeof after.reserved_232), 0);
    ASSERT_TRUE(test::pump_until([&] { return received(CMD_RANDOM_CATEGORY).size() > sent; }, 10000));
}

TEST_F(PrelistenPagesTest, TheDatePickerSetsTheDaysAndClosingRefreshesTheArchiveItCameFrom) {
    watched_->picked_day = 45000;
    // A reference to the counter and not a copy, so that the later checks see its current value.
    const int& refreshed = watched_->genre_refreshes;
    playout_element e = song_file(1, "days.wav");
    // 20 is the number of the song list. Closing the window refreshes the genre filters only for
    // an element that came from there.
    e.origin_list = 20;
    window().apri_preascolto(e, 0);
    window().show_prelisten_page(3);
    song(1).hit_end_day = 0;
    auto* hits = control<QComboBox>("cbhitlist");
    hits->setCurrentIndex(2);
    // Choosing from code does not send the signal a user's choice sends, so it is emitted by hand.
    emit hits->activated(2);
    EXPECT_EQ(song(1).hit_value, 2);
    EXPECT_GT(song(1).hit_end_day, today_day_number()) << "a first hit-list value gets an end day";
    const std::int32_t end = song(1).hit_end_day;
    // The same value is chosen a second time. An end day is filled in only where there was none,
    // so one already set is not moved.
    emit hits->activated(2);
    EXPECT_EQ(song(1).hit_end_day, end) << "an end day stays";
    control<QPushButton>("hitcmdscadenza")->click();
    // The picker answered within the click, so the new day can be read at once. The label keeps
    // the number itself in its tag.
    EXPECT_EQ(song(1).hit_end_day, 45000);
    EXPECT_EQ(tag(control<Label>("lbmostradata", 9)), "45000");
    window().show_prelisten_page(4);
    control<QPushButton>("cmdmostradata", 7)->click();
    EXPECT_EQ(song(1).validity_rule.first_day, 45000);
    EXPECT_EQ(window().object().tables().validity_changed, kMarkSet);
    // This button clears the last day without asking for a date, which is why only the labels 9
    // and 7 appear in the list of requests below.
    control<QPushButton>("cmdmostradata", 11)->click();
    EXPECT_EQ(song(1).validity_rule.last_day, 0) << "the last day cleared";
    EXPECT_EQ(watched_->asked_labels, (std::vector<int>{9, 7}));

    window().preascoltochiudi_Click();
    EXPECT_EQ(refreshed, 1) << "opened from the song list";
    playout_element from_playlist = song_file(2, "other.wav");
    // List 1 is a playlist, so this second close must leave the counter at 1.
    from_playlist.origin_list = 1;
    window().apri_preascolto(from_playlist, 0);
    window().preascoltochiudi_Click();
    EXPECT_EQ(refreshed, 1) << "not for a playlist's song";
}

TEST_F(PrelistenPagesTest, AVideoFromTheVideoSiteBecomesTheSongsStaticVideo) {
    const std::string statics = local_path(app_path("Download\\VideoStatic\\"));
    open(1, "site.wav");
    control<QComboBox>("cbimportapreascoltoyoutube")->setCurrentIndex(1);
    actions().cbimportapreascoltoyoutube_Click();
    auto* address = control<QLineEdit>("tbimportapreascoltoyoutube");
    address->setText("short");
    auto* download = control<QPushButton>("cmdimportaunvideo", 0);
    download->click();
    QCoreApplication::processEvents();
    // "short" has five characters. The address is rejected on its length alone, before the
    // download tool is started.
    EXPECT_FALSE(fs::exists(statics + "site.m4a")) << "an address of 7 characters or fewer does nothing";
    address->setText("https://video.example/watch?v=1");
    download->click();
    // The download tool writes clip.m4a. The program keeps the extension and gives the file the
    // base name of the song's file.
    ASSERT_TRUE(test::pump_until([&] { return fs::exists(statics + "site.m4a"); }, 20000)) << log();
    EXPECT_EQ(read_field(window().object().object().file_name), "site.m4a");
    EXPECT_NE(uploads().find("site.m4a\",14\r\n"), std::string::npos) << uploads();
    // The frame must be usable again after the download, or no second import would be possible.
    EXPECT_TRUE(control<QWidget>("frameimportapreascoltoyoutube")->isEnabled());
}

TEST_F(PrelistenPagesTest, TheApplyButtonCopiesOntoTheSongsSelectedInTheArchive) {
    ProgramSongArchive* songs = program->part<ProgramSongArchive>();
    ASSERT_NE(songs, nullptr);
    ASSERT_NE(songs->window(), nullptr);
    program->main_window()->show_page(1);
    ListView* list = songs->window()->list(20);
    ASSERT_NE(list, nullptr);
    // The list has to hold its rows before they can be selected, because a song is looked up there
    // by its row.
    ASSERT_TRUE(test::pump_until([&] { return list->rows().row_count() == 4; }, 5000));
    open(1, "apply.wav");
    write_field(song(1).comment, "copied comment");
    window().show_prelisten_page(9);
    control<QCheckBox>("chksostituzioni", 9)->click();
    list->clear_selected();
    // The rows are found through the model, since the position in a sorted list need not be the
    // song's number.
    for (int n = 2; n <= 4; ++n) list->set_selected(songs->window()->model(20)->row_of(n), true);
    // Questions asked earlier, during setup for example, are dropped so that the front one is that
    // of the apply button.
    questions.clear();
    control<QPushButton>("cmdapplicasostituzioni")->click();
    EXPECT_FALSE(window().window()->isVisible()) << "the window gives way to the archive";
    // One song per turn of the event loop, in the list's order.
    auto copied = [&](int n) { return read_field(song(n).comment) == "copied comment"; };
    // The copies need several turns of the event loop, so the test waits for all three instead of
    // checking after the click.
    ASSERT_TRUE(test::pump_until([&] { return copied(2) && copied(3) && copied(4); }, 10000)) << log();
    ASSERT_FALSE(questions.empty());
    EXPECT_NE(questions.front().find("3 "), std::string::npos) << "the question counts the songs";
}

TEST_F(PrelistenPagesTest, APictureChosenInTheBrowserBecomesTheCover) {
    const std::string covers =
        folder_with_separator(local_path(read_field(program->state().config.studio_settings->cover_folder)));
    if (covers == "/") GTEST_SKIP() << "the studio configuration names no cover folder";
    fs::create_directories(covers);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    test::HttpAnswer picture;
    // The picture is served as PNG bytes from memory by the local server, so nothing is fetched
    // from outside.
    picture.body = png.toStdString();
    http.set("/front.png", picture);
    const std::vector<std::string>& opened = watched_->opened;
    open(1, "pic.wav");
    window().show_prelisten_page(8);
    auto* button = control<QPushButton>("cmdimmagine", 2);
    button->click();
    ASSERT_EQ(opened.size(), 1u);
    // The address is only recorded by the watched port. It holds artist and title joined by plus
    // signs, and its start is compared because more parameters follow.
    EXPECT_TRUE(starts(opened[0], "https://www.google.com/search?q=Alpha+One+cover&")) << opened[0];
    QInputDialog* question = text_question();
    ASSERT_NE(question, nullptr) << "the address of the picture is asked for";
    // Answers the question in place of the operator, with the address of the picture on the local
    // server.
    question->setTextValue(QString::fromStdString(http.url("/front.png")));
    question->accept();
    ASSERT_TRUE(test::pump_until(
        [&] { return fs::exists(covers + "Alpha - One.jpg") && button->isEnabled(); }, 20000))
        << log();

    // A cancelled question starts nothing and gives the button back.
    fs::remove(covers + "Alpha - One.jpg");
    button->click();
    question = text_question();
    ASSERT_NE(question, nullptr);
    question->reject();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(fs::exists(covers + "Alpha - One.jpg"));
}

TEST_F(PrelistenPagesTest, ALookupAnsweredWithGarbageShowsNoDialog) {
    test::HttpAnswer token, search;
    token.body = R"({"access_token":"tok-abcdef"})";
    // The token request succeeds and only the search answer is unreadable, so the failure arises
    // while that answer is being read.
    search.body = "<html>not the catalogue</html>";
    http.set("/api/token", token);
    http.set("/v1/search", search);
    const WatchedPorts& searches = *watched_;
    open(1, "garbage.wav");
    control<QPushButton>("cmdleggitagspotify")->click();
    // No dialog appears that could be waited for, so the wait is on the count of answered
    // searches.
    ASSERT_TRUE(test::pump_until([&] { return searches.answered == 1; }, 10000));
    EXPECT_EQ(searches.last_count, -1) << "a failed lookup";
    EXPECT_FALSE(actions().frmspotify()->isVisible());
    // The failed answer must leave the result list empty as well, so there is no row left to
    // apply.
    EXPECT_EQ(actions().lookup_result_list()->rows().row_count(), 0);
    EXPECT_EQ(read_field(song(1).artist), "Alpha") << "nothing copied";
}

}  // namespace
}  // namespace vorna
