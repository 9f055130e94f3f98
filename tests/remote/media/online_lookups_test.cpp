// The online lookups on a loopback catalogue and repertoire search, with stand-ins for sacad and the
// video download tool: what they ask, which files land where, what the song and the main window get.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/app_folder.h"
#include "platform/core/messages.h"
#include "platform/http/loopback_http_server.h"
#include "platform/hub/message_hub.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "remote/media/background_work.h"
#include "remote/media/online_lookups.h"
#include "remote/records/window_messages.h"
#include "remote/settings/operator_messages.h"
#include "remote/songs/song_record_edits.h"
#include "remote/studiolink/studio_file_offers.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Each test fills the settings, a song and the loopback answers, starts one lookup with a start_
// call, then calls settle(). That joins the worker threads first and then runs the tasks they
// queued for the user-interface thread, so the checks see a finished lookup. Results come back
// through the message sink, the song table, the upload and error lists and the files on disk.
// Shell scripts in the bin folder take the place of the outside programs, and some of them log
// their arguments.
std::string fixture(const std::string& name) {
    return test::read_text(std::string(VORNA_FIXTURES_DIR) + "/catalogue/" + name);
}

// Each call writes the same picture.png and reads it back, so the bytes are a complete encoded
// PNG. Different sizes give different contents, but the file left on disk belongs to the last
// call.
std::string png_bytes(int w, int h) {
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const std::string path = test::output_dir() + "picture.png";
    picture.save(QString::fromStdString(path));
    return test::read_text(path);
}

// Workers may post while the test thread reads, so the list has its own mutex.
struct RecordingSink : MessageSink {
    std::mutex mutex;
    std::vector<AppMessage> messages;
    void post(AppMessage m) override {
        std::lock_guard lock(mutex);
        messages.push_back(std::move(m));
    }
    std::vector<std::uint32_t> numbers() {
        std::lock_guard lock(mutex);
        std::vector<std::uint32_t> out;
        for (const AppMessage& m : messages) out.push_back(m.number);
        return out;
    }
    // Gives the first message with the number, or null. The lock ends with the call and the
    // pointer leads into the vector, so it is good only until the next post or clear; the tests
    // ask after settle().
    const AppMessage* find(std::uint32_t number) {
        std::lock_guard lock(mutex);
        for (const AppMessage& m : messages)
            if (m.number == number) return &m;
        return nullptr;
    }
};

// The first line names the shell and the owner gets execute permission; without both the file
// could not be started as a program. A second call with the same path replaces the tool's
// behaviour for the next lookup.
void write_script(const std::string& path, const std::string& body) {
    test::write_text(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
}

class OnlineLookupsTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        // Messages posted by the lookups now reach the recording sink, until TearDown takes it out
        // again.
        set_message_sink(&sink);
        fs::create_directories(app() + "Temp/YouTube");
        bin = app() + "bin/";
        fs::create_directories(bin);
        // The path goes into a fixed-length settings field on the next line, so a short folder is
        // used that is not cut there.
        covers = test::make_short_folder("covers");
        write_field(settings.studio_settings->cover_folder, stored_path(covers));
        write_field(settings.studio_settings->cover_size, "600x600");
        // Each text names its own number, so a check such as "text1201|text1275" shows exactly
        // which texts were used.
        for (int n : {177, 324, 325, 475, 689, 1056, 1201, 1275, 1411})
            settings.texts.set(n, "text" + std::to_string(n));
        songs.create();
        song_record& s = songs.songs[1];
        write_field(s.artist, "Artist");
        // The bracketed part matters: searches are expected to ask for "Title", while the cover's
        // file name keeps "Title (Live)".
        write_field(s.title, "Title (Live)");
        write_field(s.album, "Album");
        // Sign-in and search share one loopback server and are told apart by path: /api/token
        // here, /v1/search in the tests.
        catalogue.accounts_address = server.url("");
        catalogue.api_address = server.url("");
        catalogue.client_id = "0123456789abcdef0123456789abcdef";
        catalogue.client_secret = "fedcba9876543210fedcba9876543210";
        catalogue.total_timeout_ms = 3000;
        test::HttpAnswer token;
        token.body = R"({"access_token":"tok12345"})";
        // The token answer is set for all tests, so those with a catalogue search need to set only
        // the search itself.
        server.set("/api/token", token);
        repertoire.address = server.url("");
        repertoire.cookie = "session=abc; other=1";
    }
    void TearDown() override {
        // The sink is a member of this fixture, so it is unregistered before the fixture goes.
        set_message_sink(nullptr);
        fs::remove_all(covers);
        AppFolderFixture::TearDown();
    }

    // The lookups with workers that the test joins and a queue for the user-interface thread.
    OnlineLookups& lookups() {
        // The client and the program list are built first because the lookups are constructed from
        // them. A test calls this once; later rounds go through object and so run on the same
        // lookups.
        client = std::make_unique<CatalogueClient>(catalogue, settings.texts);
        // The script folder stands before the system folders, so that a script called sacad or
        // yt-dlp is found ahead of an installed program.
        programs = std::make_unique<OutsidePrograms>(std::vector<std::string>{bin, "/usr/bin", "/bin"});
        object = std::make_unique<OnlineLookups>(songs, settings, *client, catalogue, repertoire, *programs,
                                                 LookupPorts{work, song_edits, offers, shown},
                                                 LookupElements{prelisten, own_player});
        return *object;
    }
    // Ends the workers and runs what they handed to the user-interface thread.
    void settle() {
        // Joining comes first: once the workers have ended, their tasks are all in the queue. It
        // also has to happen before the fixture is destroyed, since destroying a joinable
        // std::thread ends the process.
        for (std::thread& t : workers) t.join();
        workers.clear();
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard lock(ui_mutex);
            // The queue is emptied under the lock but run outside it, because a task may queue
            // another one and would otherwise wait for a mutex its own thread holds. Such a later
            // task stays for the next settle().
            tasks.swap(ui_tasks);
        }
        for (auto& t : tasks) t();
    }
    // An element of song 1. The stream number identifies it in messages and in the comparison with
    // the pre-listen window; the length in seconds is what catalogue results are measured against.
    playout_element element(std::int64_t stream, float length) {
        playout_element e{};
        e.song_index = 1;
        e.stream = static_cast<std::uint32_t>(stream);
        e.cue_points.original_length = length;
        return e;
    }

    RecordingSink sink;
    test::LoopbackHttpServer server;
    SettingsState settings;
    SongTables songs;
    CatalogueSettings catalogue;
    RepertoireSettings repertoire;
    std::string bin, covers;
    std::unique_ptr<CatalogueClient> client;
    std::unique_ptr<OutsidePrograms> programs;
    std::unique_ptr<OnlineLookups> object;
    std::vector<std::thread> workers;
    // Guards ui_tasks alone: workers add to it while the test thread may be elsewhere.
    std::mutex ui_mutex;
    std::vector<std::function<void()>> ui_tasks;
    // These have no lock of their own; the tests read them after settle(), when the workers have
    // been joined.
    std::vector<std::string> uploads, errors;
    // The workers the test joins, and a queue for the user-interface thread.
    class JoinedWork final : public BackgroundWork {
    public:
        explicit JoinedWork(OnlineLookupsTest& t) : t_(t) {}
        // Starts a real thread, so the lookup runs beside the test until settle(). The start is
        // reported as successful without exception, which is why a start_ call giving false would
        // come from the lookup itself.
        bool start_worker(const std::string&, std::function<void()> work) override {
            t_.workers.emplace_back(std::move(work));
            return true;
        }
        void on_ui_thread(std::function<void()> task) override {
            std::lock_guard lock(t_.ui_mutex);
            t_.ui_tasks.push_back(std::move(task));
        }

    private:
        OnlineLookupsTest& t_;
    } work{*this};
    // The song archive's change of a song, under its lock.
    class TableEdits final : public SongRecordEdits {
    public:
        explicit TableEdits(SongTables& songs) : songs_(songs) {}
        bool forget_song(const std::string&) override { return false; }
        bool forget_song_at(std::int32_t) override { return false; }
        void clear_song_video_mark(const std::string&) override {}
        bool set_song_video_mark(std::int32_t, bool) override { return false; }
        void mark_announcement_requested(std::int32_t) override {}
        // The one edit that really changes something here; the others are inert. The change runs
        // while the table's mutex is held, so it sees and leaves a whole record.
        bool edit_song(std::int32_t index, const std::function<void(song_record&)>& change) override {
            std::lock_guard lock(songs_.mutex);
            change(songs_.songs[static_cast<std::size_t>(index)]);
            return true;
        }
        bool song_saved(std::int32_t) override { return false; }
        void send_song_record(std::int32_t) override {}

    private:
        SongTables& songs_;
    } song_edits{songs};
    // The studio's upload list: "<path>|<kind>".
    class UploadList final : public StudioFileOffers {
    public:
        explicit UploadList(std::vector<std::string>& list) : list_(list) {}
        void upload_list_add(const std::string& path, int kind) override {
            list_.push_back(path + "|" + std::to_string(kind));
        }
        void upload_list_remove(const std::string&) override {}
        void offer_file(const std::string&, int) override {}
        void request_media_delete(const std::string&, int, int) override {}

    private:
        std::vector<std::string>& list_;
    } offers{uploads};
    // The operator's messages: "<title>|<text>".
    class ErrorList final : public OperatorMessages {
    public:
        explicit ErrorList(std::vector<std::string>& list) : list_(list) {}
        void show_message(const std::string& title, const std::string& text, int) override {
            list_.push_back(title + "|" + text);
        }
        void report_wrong_file_version(const std::string&, float) override {}

    private:
        std::vector<std::string>& list_;
    } shown{errors};
    // The pre-listen window shows the element of stream 7; the own player plays none.
    playout_element prelisten = [] {
        playout_element e{};
        e.stream = 7;
        return e;
    }();
    playout_element own_player{};
};

// The length asked for is 186 s. Record 1 is 1 s off and record 0 is 14 s off, but 2005 is later
// than 1999, so record 0 stays the choice.
TEST(BestCatalogueResult, TheCloserLengthMustAlsoBeTheEarlierYear) {
    std::vector<catalogue_result> r(3, catalogue_result{});
    r[0].duration_seconds = 200;
    write_field(r[0].year, "1999");
    r[1].duration_seconds = 185;
    write_field(r[1].year, "2005");
    EXPECT_EQ(best_catalogue_result(r, 2, 186), 0);
    r[2].duration_seconds = 186;  // closer and earlier (no year counts as 0)
    EXPECT_EQ(best_catalogue_result(r, 3, 186), 2);
    // The count limits the search, not the vector's size: three filled records with a count of 0
    // still give -1.
    EXPECT_EQ(best_catalogue_result(r, 0, 186), -1);
}

TEST(RepertoireAnswer, ComposersAreTheFirstLinesBetweenTheIpiBlockAndThePerformers) {
    const std::string text = html_to_text(fixture("repertoire_two.html"));
    EXPECT_EQ(text.find("var x"), std::string::npos);  // scripts are dropped
    EXPECT_NE(text.find("Songwriter & Publisher Search"), std::string::npos);
    const RepertoireComposers two = composers_from_repertoire_text(text);
    // The names are joined with a comma and no blank. The digits after the second name are part of
    // its line in the page and stay in the text.
    EXPECT_EQ(two.count, 2);
    EXPECT_EQ(two.composers, "SMITH JOHN,DOE JANE 00087654321");
    const RepertoireComposers none =
        composers_from_repertoire_text(html_to_text(fixture("repertoire_none.html")));
    // A page that was understood but lists nobody gives 0 and "-", whereas a text without the
    // expected blocks gives -1. Callers can so tell "no composers" from "no usable answer".
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.composers, "-");
    EXPECT_EQ(composers_from_repertoire_text("nothing here").count, -1);
}

TEST_F(OnlineLookupsTest, ComposersAreAskedWithTheSongAndStoredInIt) {
    test::HttpAnswer page;
    page.body = fixture("repertoire_two.html");
    server.set("/Search/Search", page);
    ASSERT_TRUE(lookups().start_composer_lookup(1));
    settle();
    // Exactly one request: the repertoire search needs no catalogue token.
    ASSERT_EQ(server.request_count(), 1u);
    const std::string request = server.requests()[0];
    // "Title (Live)" is asked as "Title". The blank at the end of the expected text pins the end
    // of the address, so an extra parameter would fail the check.
    EXPECT_NE(
        request.find("GET /Search/Search?Main_Search_Text=Artist&Sub_Search_Text=Title&Main_Search=Performer"
                     "&Sub_Search=Title&Search_Type=all&View_Count=0&Page_Number=0 "),
        std::string::npos)
        << request;
    EXPECT_NE(request.find("Cookie: session=abc; other=1"), std::string::npos);
    EXPECT_EQ(read_field(songs.songs[1].composers), "SMITH JOHN,DOE JANE 00087654321");
    const AppMessage* done = sink.find(WM_APP_COMPOSERS_DONE);
    ASSERT_NE(done, nullptr);
    // The report carries the song index in wparam and the number of composers in lparam, here song
    // 1 with two names.
    EXPECT_EQ(done->wparam, 1);
    EXPECT_EQ(done->lparam, 2);

    // A failed request changes nothing and still reports, so that the button comes back.
    sink.messages.clear();
    test::HttpAnswer refused;
    refused.status = 503;
    refused.reason = "Unavailable";
    server.set("/Search/Search", refused);
    ASSERT_TRUE(object->start_composer_lookup(1));
    settle();
    EXPECT_EQ(read_field(songs.songs[1].composers), "SMITH JOHN,DOE JANE 00087654321");
    done = sink.find(WM_APP_COMPOSERS_DONE);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->lparam, -1);
}

TEST_F(OnlineLookupsTest, TheCoverOfTheBestResultLandsInTheCoverFolderAndGoesToTheStudio) {
    // The fixture's picture addresses start with @BASE@, because the loopback server's address is
    // known only at run time. The loop ends once the last marker has been replaced.
    std::string answer = fixture("search_cover_choice.json");
    for (std::size_t at; (at = answer.find("@BASE@")) != std::string::npos;)
        answer.replace(at, 6, server.url(""));
    test::HttpAnswer search;
    search.body = answer;
    server.set("/v1/search", search);
    test::HttpAnswer first, second;
    // Both candidates have a valid picture, so the choice of the result, and not a failed
    // download, decides which one is fetched.
    first.body = png_bytes(50, 40);
    second.body = png_bytes(10, 10);
    server.set("/first.png", first);
    server.set("/second.png", second);

    // The video output's copy of the old cover, as imposta_immaginetv names it.
    test::write_text(app() + "Temp/ArtistTitleLivejpg_320x320_77.bmp", "old conversion");
    test::write_text(app() + "Temp/speech.mp3", "another file");
    // Stream 7 returns in the cover message, and 186 s is the length used to choose between the
    // two results.
    ASSERT_TRUE(lookups().start_cover_lookup(element(7, 186)));
    settle();
    EXPECT_FALSE(fs::exists(app() + "Temp/ArtistTitleLivejpg_320x320_77.bmp"));  // the old cover's copies go
    EXPECT_TRUE(fs::exists(app() + "Temp/speech.mp3"));
    const std::string target = covers + "Artist - Title (Live).jpg";
    ASSERT_TRUE(fs::exists(target));
    EXPECT_TRUE(file_is_picture(target));
    bool asked_first = false, asked_second = false;
    // The flags gather over the whole request list, since the token and search requests are in it
    // too.
    for (const std::string& r : server.requests()) {
        asked_first |= r.find("GET /first.png") != std::string::npos;
        asked_second |= r.find("GET /second.png") != std::string::npos;
    }
    EXPECT_TRUE(asked_first);
    EXPECT_FALSE(asked_second);
    // The same file in the form kept in records and messages; target above is the local form used
    // to look on disk.
    const std::string stored = stored_path(covers) + "Artist - Title (Live).jpg";
    EXPECT_EQ(uploads, std::vector<std::string>{stored + "|19"});
    // The whole sequence is compared, so the order counts: progress text, cover ready, end of
    // progress, and the done message last.
    EXPECT_EQ(sink.numbers(), (std::vector<std::uint32_t>{WM_APP_PROGRESS_TEXT, WM_APP_COVER_READY,
                                                          WM_APP_PROGRESS_END, WM_APP_LOOKUP_DONE}));
    EXPECT_EQ(sink.find(WM_APP_COVER_READY)->wparam, 7);
    EXPECT_EQ(sink.find(WM_APP_COVER_READY)->text, stored);
    // A cover lookup ends with 3 here; a picture lookup by address ends with 2 in its own test.
    EXPECT_EQ(sink.find(WM_APP_LOOKUP_DONE)->wparam, 3);
    EXPECT_EQ(split_text_pair(sink.find(WM_APP_PROGRESS_TEXT)->text).second, "text324 Artist - Title");
}

TEST_F(OnlineLookupsTest, WithoutACatalogueResultSacadTriesTitleThenAlbumThenAlbumAlone) {
    test::HttpAnswer none;
    // A valid answer without tracks is no error; it sends the lookup on to sacad.
    none.body = R"({"tracks":{"items":[]}})";
    server.set("/v1/search", none);
    const std::string calls = app() + "sacad_calls.txt";
    const std::string source = test::output_dir() + "sacad_source.png";
    test::write_text(source, png_bytes(30, 30));
    // Finds a picture only when asked without an artist.
    write_script(bin + "sacad", "printf '%s|%s|%s|%s %s\\n' \"$1\" \"$2\" \"$3\" \"$5\" \"$6\" >> '" + calls +
                                    "'\n[ -z \"$1\" ] && cp '" + source + "' \"$4\"\nexit 0\n");
    ASSERT_TRUE(lookups().start_cover_lookup(element(7, 186)));
    settle();
    // The script logs artist, title or album, size and the two option words. "600x600" becomes
    // 600, and artist and title go in lower case while the album keeps its capital. The first two
    // calls exit with 0 but write nothing, so the lookup goes by the file and not by the exit
    // code.
    EXPECT_EQ(test::read_text(calls),
              "artist|title|600|-t 100\nartist|Album|600|-t 100\n|Album|600|-t 100\n");
    EXPECT_TRUE(file_is_picture(covers + "Artist - Title (Live).jpg"));
    EXPECT_EQ(read_field(songs.songs[1].isrc), "-");  // unknown to the catalogue
    // Two tries without a picture are not reported as long as a later one finds it.
    EXPECT_TRUE(errors.empty());

    // No picture at all: the operator is told, nothing is written.
    fs::remove(covers + "Artist - Title (Live).jpg");
    // Success without a file on all tries: this is the case the operator hears about.
    write_script(bin + "sacad", "exit 0\n");
    ASSERT_TRUE(object->start_cover_lookup(element(7, 186)));
    settle();
    EXPECT_EQ(errors, std::vector<std::string>{"text1201|text1275"});
    // The distance between the begin and end iterators is the number of entries, so 0 means that
    // no partial file is left either.
    EXPECT_EQ(std::distance(fs::directory_iterator(covers), fs::directory_iterator()), 0);
}

TEST_F(OnlineLookupsTest, APictureAddressOfThePageThatIsNoPictureWritesNothing) {
    test::HttpAnswer page;
    // The address ends in .jpg, but the content is a page. The lookup must judge the bytes and not
    // the name.
    page.body = "<html>moved</html>";
    server.set("/photo.jpg", page);
    test::HttpAnswer good;
    good.body = png_bytes(20, 20);
    server.set("/good.png", good);
    ASSERT_TRUE(lookups().start_picture_lookup(element(7, 186), server.url("/photo.jpg")));
    settle();
    EXPECT_EQ(std::distance(fs::directory_iterator(covers), fs::directory_iterator()), 0);
    // The refused address is shown on the second line of the message.
    EXPECT_EQ(errors, std::vector<std::string>{"text475|text325\r\n" + server.url("/photo.jpg")});
    // The done message comes after a failure too, while no cover message is posted.
    EXPECT_EQ(sink.find(WM_APP_LOOKUP_DONE)->wparam, 2);
    EXPECT_EQ(sink.find(WM_APP_COVER_READY), nullptr);

    ASSERT_TRUE(object->start_picture_lookup(element(7, 186), server.url("/good.png")));
    settle();
    EXPECT_TRUE(file_is_picture(covers + "Artist - Title (Live).jpg"));
    ASSERT_NE(sink.find(WM_APP_COVER_READY), nullptr);

    // A name without one letter or digit: no other file of the folder goes with its conversions.
    test::write_text(app() + "Temp/speech.mp3", "another file");
    // Cached conversions are found by the letters and digits of the cover's name. With "!!!" and
    // "###" none remain from artist and title, and a loose match could take in unrelated files
    // such as speech.mp3.
    write_field(songs.songs[1].artist, "!!!");
    write_field(songs.songs[1].title, "###");
    ASSERT_TRUE(object->start_picture_lookup(element(7, 186), server.url("/good.png")));
    settle();
    EXPECT_TRUE(file_is_picture(covers + "!!! - ###.jpg"));
    EXPECT_TRUE(fs::exists(app() + "Temp/speech.mp3"));

    // A one-letter name: only the cached conversions of the cover go, not every file holding the letter.
    const std::vector<std::string> conversions = {"Qjpg_300_FFFFFF.bmp", "Qjpg_64x36_-5.bmp"};
    // "Q - ###.jpg" reduces to "Qjpg", and the names here each miss the pattern in one way: only
    // the letter in common, no size after the prefix, something after .bmp, or a letter before the
    // prefix.
    const std::vector<std::string> others = {
        "Queue.mp3", "SQ.bmp", "Qjpg_notes.bmp", "Qjpg_300_FFFFFF.bmp.part", "RQjpg_300_FFFFFF.bmp",
        "Temp.txt"};
    for (const auto& name : conversions) test::write_text(app() + "Temp/" + name, "cached");
    for (const auto& name : others) test::write_text(app() + "Temp/" + name, "kept");
    write_field(songs.songs[1].artist, "Q");
    ASSERT_TRUE(object->start_picture_lookup(element(7, 186), server.url("/good.png")));
    settle();
    EXPECT_TRUE(file_is_picture(covers + "Q - ###.jpg"));
    for (const auto& name : conversions) EXPECT_FALSE(fs::exists(app() + "Temp/" + name)) << name;
    for (const auto& name : others) EXPECT_TRUE(fs::exists(app() + "Temp/" + name)) << name;
    EXPECT_TRUE(fs::exists(app() + "Temp/speech.mp3"));
}

TEST_F(OnlineLookupsTest, TheVideoImportHandsBackTheDownloadedFileOnlyToTheSameElement) {
    const std::string calls = app() + "ytdlp_calls.txt";
    // Writes clip.m4a where -o says; an address with "fail" in it fails.
    write_script(bin + "yt-dlp",
                 "out=''; prev=''; for a in \"$@\"; do [ \"$prev\" = '-o' ] && out=\"$a\"; prev=\"$a\"; "
                 "last=\"$a\"; done\n"
                 "echo \"$last\" >> '" +
                     calls +
                     "'\n"
                     "case \"$last\" in *fail*) exit 1;; esac\n"
                     "touch \"$(dirname \"$out\")/clip.m4a\"\nexit 0\n");
    // Does nothing and succeeds, so the import finds the program without a real conversion taking
    // place.
    write_script(bin + "ffmpeg", "exit 0\n");
    std::vector<std::pair<VideoImportEnd, std::string>> ends;
    auto done = [&](VideoImportEnd end, const std::string& path) { ends.emplace_back(end, path); };
    OnlineLookups& l = lookups();

    // Blanks around the address are trimmed, as the script's log shows at the end. Stream 7 is the
    // element the pre-listen window shows.
    ASSERT_TRUE(l.start_video_import(" https://video.example/watch?v=1 ", 7, done));
    settle();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first, VideoImportEnd::downloaded);
    // The script keeps only the folder of the -o argument and picks its own file name, so the
    // import has to find the file that was really written.
    EXPECT_EQ(ends[0].second, app_path("Temp/YouTube/") + "clip.m4a");

    ASSERT_TRUE(
        l.start_video_import("https://video.example/watch?v=2", 8, done));  // another element is shown now
    settle();
    // Stream 8 matches neither player, so the file is not handed over although the download ran:
    // its address is in the log.
    EXPECT_EQ(ends[1].first, VideoImportEnd::element_moved);

    ASSERT_TRUE(l.start_video_import("https://video.example/fail", 7, done));
    settle();
    EXPECT_EQ(ends[2].first, VideoImportEnd::failed);

    // Quotes or blanks in the address: refused before anything runs.
    for (const char* bad :
         {"https://video.example/a b", "https://video.example/\"x\"", "file:///etc/passwd"}) {
        // The start still succeeds; the refusal arrives through the callback like other endings.
        ASSERT_TRUE(l.start_video_import(bad, 7, done));
        settle();
        EXPECT_EQ(ends.back().first, VideoImportEnd::failed) << bad;
    }
    // Four imports have failed by now, but only three messages were shown; the count is compared
    // exactly so that an extra or lost message is noticed.
    EXPECT_EQ(errors.size(), 3u);
    // Three addresses in the log for six imports: the last three never reached the download tool.
    EXPECT_EQ(
        test::read_text(calls),
        "https://video.example/watch?v=1\nhttps://video.example/watch?v=2\nhttps://video.example/fail\n");
}

}  // namespace
}  // namespace vorna
