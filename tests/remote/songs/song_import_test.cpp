// The song import's worker over real media (ffmpeg tones tagged with TagLib): a folder with its first
// level of subfolders, names and files the archive cannot take, a second run, a stop, a copy that
// fails, the video-site mode, the lists' files and the summary; and the announcement files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/tags/media_files.h"
#include "platform/tags/media_tags.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "remote/songs/file_tags.h"
#include "remote/songs/song_announcements.h"
#include "remote/songs/song_import.h"
#include "remote/songs/songs_test_support.h"
#include "remote/songs/tag_trailer_io.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// The import worker runs here without its window. Labels and offers that it hands over are
// collected in the fixture, real files lie below app(), and media.open is replaced by a check the
// tests control. A test lays out files, calls run() and then compares the archive, the folders and
// the saved lists.
class SongImportTest : public test::SongsFixture {
protected:
    std::string tone;  // a tagged one-second tone made once per test, copied where files are needed
    std::vector<std::pair<std::int32_t, std::string>> offers;
    std::vector<std::string> labels;

    void SetUp() override {
        SongsFixture::SetUp();
        // The tests compare whole messages, so the texts are fixed here by number. The paths of
        // the two list files are made from the same texts, which is why these must be set before a
        // list is saved or read.
        for (auto [n, t] :
             std::initializer_list<std::pair<int, const char*>>{{87, "Import from"},
                                                                {88, "Imported"},
                                                                {89, "songs"},
                                                                {90, "No new song"},
                                                                {462, "into"},
                                                                {463, "from the video site into"},
                                                                {1487, "files were there already"},
                                                                {1539, "Existing"},
                                                                {1540, "Rejected"},
                                                                {1541, "files were not imported"},
                                                                {1762, "the media does not open"},
                                                                {1763, "not a media file"},
                                                                {1764, "a song announcement"}})
            state.config.texts.set(n, t);
        fs::create_directories(app() + "Download/Songs");
        // Twenty empty records: song_count is 20 from the start, so a test has to look at file
        // names to tell which songs exist.
        small_table(20);
        // The media check: the tags as TagLib reads them, for files that hold more than a header.
        media.open = [](const std::string& folder, const std::string& file, std::uint32_t, tag_trailer& tag) {
            // On an error file_size returns the largest possible number, which passes the size
            // test; the check of ec is what refuses a file that cannot be measured. The limit of
            // 2000 bytes turns away the 16-byte noise.mp3.
            std::error_code ec;
            const std::string path = folder + file;
            if (fs::file_size(path, ec) < 2000 || ec) return false;
            // read_file_tags reports success with -1, so the result must not be used as a plain
            // truth value.
            return read_file_tags(path, tag) == -1;
        };
    }

    // The worker's side of the program: the labels and the offers recorded, the stop request and the
    // download as each test gives them.
    struct Handover final : SongImportHandover {
        SongImportTest& t;
        // Left empty by tests that do not stop the import. stop_requested() therefore looks
        // whether it is set first, since calling an empty std::function throws.
        std::function<bool()> stop;
        explicit Handover(SongImportTest& test) : t(test) {}
        void progress_text(const std::string&, const std::string&) override {}
        void progress_label(const std::string& text) override { t.labels.push_back(text); }
        void progress_value(int, int) override {}
        bool stop_requested() override { return stop && stop(); }
        void offer_new_song(std::int32_t song, const std::string& copy) override {
            t.offers.emplace_back(song, copy);
        }
        void reset_song_filters() override {}
    } handover{*this};
    struct Downloads final : VideoDownloads {
        // A test for the video site sets this before run(). While it is empty, run() hands the
        // worker a null pointer in place of the downloader.
        std::function<int(const std::string&, bool, bool, const std::string&,
                          const std::function<void(const std::string&)>&)>
            download;
        std::string missing_video_tool() const override { return {}; }
        void start_video_download(const YtdlpDownload&) override {}
        int download_into_temp(const std::string& address, bool audio_only, bool plain,
                               const std::string& language,
                               const std::function<void(const std::string&)>& on_line) override {
            return download(address, audio_only, plain, language, on_line);
        }
    } downloads;

    // The job is taken by value, so the caller's job is unchanged and can be run a second time.
    // The lists are saved after each run, even when nothing was rejected, so rejected_list() and
    // existing_list() tell of the latest run.
    SongImportResult run(SongImportJob job) {
        SongImportWorker worker(archive, state.config.texts, handover,
                                downloads.download ? &downloads : nullptr);
        SongImportResult r = worker.run(job);
        EXPECT_TRUE(save_import_lists(r, state.config.texts));
        return r;
    }

    // A tagged copy of the tone (artist and title), or an untagged one.
    void song_file(const std::string& path, const std::string& artist = {}, const std::string& title = {}) {
        // Making the tone needs ffmpeg, so it is done at the first use and not in SetUp; tests
        // without media files can then run without the tool.
        if (tone.empty()) {
            tone = app() + "tone.mp3";
            test::make_tone(tone);
        }
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(tone, path, fs::copy_options::overwrite_existing);
        if (!artist.empty()) {
            MediaTagUpdate update;
            // The text is widened byte by byte, which is right for ASCII only; keep artist and
            // title to that here.
            update.items = {{"ARTIST", std::u16string(artist.begin(), artist.end())},
                            {"TITLE", std::u16string(title.begin(), title.end())}};
            // A failed ASSERT leaves this helper but not the test that called it, which goes on
            // with an untagged file.
            ASSERT_TRUE(write_media_tags(path, update));
        }
    }
    // Returns the first song with this file name, or 0 when there is none. Record 0 is not
    // searched, so 0 cannot be mistaken for a hit.
    std::int32_t song_named(const std::string& file) const {
        for (std::int32_t i = 1; i <= state.archive.song_count; ++i)
            if (read_field(state.archive.songs[static_cast<std::size_t>(i)].file_name) == file) return i;
        return 0;
    }
    std::string rejected_list() const {
        return test::read_text(rejected_files_list_path(state.config.texts));
    }
    std::string existing_list() const {
        return test::read_text(existing_files_list_path(state.config.texts));
    }
};

TEST_F(SongImportTest, AFolderAndItsFirstSubfoldersAreImportedAndWhatIsNoSongIsListedWithItsReason) {
    VORNA_REQUIRE_FFMPEG();
    const std::string root = app() + "in/";
    song_file(root + "one.mp3", "Artist One", "First");
    song_file(root + "a/two.mp3", "Artist Two", "Second");
    // Two levels below the root: subfolders are included, but only the first level, so this file
    // is neither imported nor rejected.
    song_file(root + "a/b/three.mp3", "Artist Three", "Too deep");
    song_file(root + "bad;name.mp3", "X", "Y");
    song_file(root + "quo\"te.mp3", "X", "Y");
    song_file(root + "line\nbreak.mp3", "X", "Y");
    song_file(root + "\xE6\x97\xA5\xE6\x9C\xAC.mp3", "X", "Y");  // not in the archive's code page
    song_file(root + "Singer_Announcement1.mp3", "X", "Y");
    test::write_text(root + "notes.txt", "not a song");
    test::write_text(root + "noise.mp3", "not media either");
    // A link that points to itself cannot be resolved, so asking for its type gives an error,
    // which has to end up as a reason in the list and not stop the run.
    fs::create_symlink("loop.mp3", root + "loop.mp3");
    // Opening a pipe for reading waits until somebody writes to it. The type must be checked
    // before the file is opened, or the import would hang here.
    ASSERT_EQ(::mkfifo((root + "pipe.mp3").c_str(), 0600), 0);
    // A link back to the folder itself is walked once only.
    fs::create_directory_symlink(root, root + "again");
    song_file(app() + "Download/Songs/keep.mp3", "Kept", "Song");
    // A song that is in both the archive and the songs folder before the run; it must still be
    // number 20 afterwards.
    set_song(20, "Kept", "Song", "keep.mp3");

    SongImportJob job;
    job.mode = import_mode::folder;
    job.folder = root;
    job.include_subfolders = true;
    SongImportResult r = run(job);

    ASSERT_EQ(r.new_songs.size(), 2u);
    const std::int32_t one = song_named("one.mp3"), two = song_named("two.mp3");
    ASSERT_GT(one, 0);
    ASSERT_GT(two, 0);
    EXPECT_EQ(read_field(state.archive.songs[static_cast<std::size_t>(one)].artist), "Artist One");
    EXPECT_EQ(read_field(state.archive.songs[static_cast<std::size_t>(two)].title), "Second");
    EXPECT_EQ(song_named("three.mp3"), 0) << "deeper folders are not visited";
    EXPECT_EQ(song_named("keep.mp3"), 20);
    EXPECT_TRUE(fs::exists(app() + "Download/Songs/one.mp3"));
    EXPECT_TRUE(fs::exists(root + "one.mp3")) << "a folder import copies";
    // The stored file equals its source byte for byte, so the import has not rewritten its tags.
    EXPECT_EQ(test::read_bytes(app() + "Download/Songs/two.mp3"), test::read_bytes(root + "a/two.mp3"));
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0].first, one);
    // An offer carries the song's number and the path of the copy in the songs folder, not the
    // path of the source.
    EXPECT_EQ(offers[0].second, stored_path(app() + "Download/Songs/one.mp3"));

    const std::string rejected = rejected_list();
    const struct {
        const char* path;
        const char* reason;
    } expected[] = {{"bad;name.mp3", "the character ; in the name"},
                    {"quo\"te.mp3", "the character \" in the name"},
                    {"line\nbreak.mp3", "a control character or line break in the name"},
                    {"\xE6\x97\xA5\xE6\x9C\xAC.mp3", "code page cannot hold"},
                    {"Singer_Announcement1.mp3", "a song announcement"},
                    {"notes.txt", "not a media file"},
                    {"noise.mp3", "does not open"},
                    {"loop.mp3", "a loop of symbolic links"},
                    {"pipe.mp3", "not a regular file"}};
    for (const auto& e : expected) {
        // A line of the list is the path, a tab and the reason. With the tab included in the
        // search, a longer path that begins the same way does not match.
        const std::size_t at = rejected.find(root + e.path + "\t");
        ASSERT_NE(at, std::string::npos) << e.path << "\n" << rejected;
        // The line ends at the next CR LF. The name with a line break holds a bare LF, so it does
        // not end its line too soon.
        EXPECT_NE(rejected.substr(at, rejected.find("\r\n", at) - at).find(e.reason), std::string::npos)
            << e.path;
    }
    // The count is exact: the nine listed files and nothing else, which also rules out entries
    // reached through the link to the folder.
    EXPECT_EQ(r.rejected.size(), std::size(expected));
    EXPECT_EQ(rejected.find("three.mp3"), std::string::npos);
    EXPECT_EQ(rejected.back(), '\n');
    EXPECT_EQ(rejected[rejected.size() - 2], '\r');
    EXPECT_EQ(existing_list(), "");

    const ImportSummary summary = import_summary(r, state.config.texts);
    EXPECT_FALSE(summary.error);
    EXPECT_EQ(summary.title, "Songs");
    // The window names each reason once with its count, the first five of the nine.
    const std::string head = "Imported 2 songs\r\n\r\n9 files were not imported\r\n";
    EXPECT_EQ(summary.text.substr(0, head.size()), head) << summary.text;
    std::string reasons;
    // Each of the nine reasons occurs once here, hence the 1 in front. Five are written out and
    // the dots stand for the other four.
    for (std::size_t i = 0; i < 5; ++i) reasons += "1 - " + r.rejected[i].reason + "\r\n";
    EXPECT_EQ(summary.text.substr(head.size()), reasons + "...");
    EXPECT_TRUE(summary.open_rejected_list);

    // The second run finds every song there already.
    offers.clear();
    SongImportResult again = run(job);
    EXPECT_TRUE(again.new_songs.empty());
    EXPECT_TRUE(offers.empty());
    // The order is part of the check: the files of the folder itself come before those of its
    // subfolder.
    EXPECT_EQ(existing_list(), root + "one.mp3\r\n" + root + "a/two.mp3\r\n");
    const ImportSummary second = import_summary(again, state.config.texts);
    EXPECT_TRUE(second.error);
    // The reasons were checked after the first run, so the text is cut before the first of them. A
    // run without a new song counts as an error, even though the files it met are already in the
    // archive.
    EXPECT_EQ(second.text.substr(0, second.text.find("\r\n1 - ")),
              "No new song\r\n\r\n2 files were there already\r\n\r\n9 files were not imported");
}

TEST_F(SongImportTest, AStopEndsAfterTheCurrentFileAndLeavesAConsistentArchive) {
    VORNA_REQUIRE_FFMPEG();
    const std::string root = app() + "many/";
    for (int i = 1; i <= 6; ++i)
        song_file(root + "song" + std::to_string(i) + ".mp3", "Band", "Tune " + std::to_string(i));
    int asked = 0;
    // Answers no the first time and yes from the second time on. Two songs are expected, so the
    // worker has to ask once per file and finish the file in hand before it ends.
    handover.stop = [&asked] { return ++asked >= 2; };  // the operator closes the window during file 2
    SongImportJob job;
    job.mode = import_mode::folder;
    job.folder = root;
    SongImportResult r = run(job);

    EXPECT_TRUE(r.stopped);
    ASSERT_EQ(r.new_songs.size(), 2u);
    EXPECT_EQ(offers.size(), 2u) << "the songs imported before the stop are offered";
    int in_archive = 0;
    for (std::int32_t i = 1; i <= state.archive.song_count; ++i) {
        const std::string file = read_field(state.archive.songs[static_cast<std::size_t>(i)].file_name);
        // The table has 20 records and most of them are still empty; those have no file to look
        // for.
        if (file.empty()) continue;
        ++in_archive;
        // This is what consistent means here: for each song in the archive its file is in the
        // songs folder, with no record left over from an interrupted copy.
        EXPECT_TRUE(fs::exists(app() + "Download/Songs/" + file)) << file;
    }
    EXPECT_EQ(in_archive, 2);
    EXPECT_FALSE(fs::exists(app() + "Download/Songs/song3.mp3"));
    EXPECT_NE(test::read_text(debug_log_path()).find("Song import stopped after 2 files"), std::string::npos);
}

TEST_F(SongImportTest, ASongWhoseFileCannotBeStoredIsTakenBackOut) {
    VORNA_REQUIRE_FFMPEG();
    song_file(app() + "in/blocked.mp3", "Blocked", "Song");
    // A file copy cannot replace a folder, so the failure is certain and does not depend on access
    // rights, which would not hold back a test run as root.
    fs::create_directories(app() + "Download/Songs/blocked.mp3");  // a folder where the copy should go
    SongImportJob job;
    job.mode = import_mode::files;
    job.files = {app() + "in/blocked.mp3"};
    SongImportResult r = run(job);
    EXPECT_TRUE(r.new_songs.empty());
    // The song has a valid name and readable tags, so the copy alone fails. Its record must be
    // gone again, or the archive would list a song without a file.
    EXPECT_EQ(song_named("blocked.mp3"), 0);
    EXPECT_TRUE(offers.empty());
    ASSERT_EQ(r.rejected.size(), 1u);
    EXPECT_NE(r.rejected[0].reason.find("not copied into the songs folder"), std::string::npos);
}

TEST_F(SongImportTest, TheVideoSiteModeMovesTheFirstDownloadAndGivesTheSongItsAddress) {
    VORNA_REQUIRE_FFMPEG();
    const std::string address = "https://video.example/watch?v=abc";
    struct Asked {
        std::string address;
        bool audio_only, plain;
    } asked{};
    // The lambda below captures this by reference, so the same download can succeed in the first
    // run and fail in the second.
    int code = 0;
    downloads.download = [&](const std::string& a, bool audio_only, bool plain, const std::string&,
                             const std::function<void(const std::string&)>& on_line) {
        asked = {a, audio_only, plain};
        // One line of download output, passed on while the download runs; it has to reach the
        // window as a label, unchanged.
        on_line("[download]  50.0% of 1.00MiB");
        if (code == 0) {
            // Two files are left in the temporary folder and one address was asked for, so the
            // worker must choose: the name that sorts first wins. The tags name the uploader as
            // artist and carry both names in the title, so "Band" can only come from splitting
            // "Band - Tune".
            song_file(app() + "Temp/YouTube/Band_-_Tune.m4a.mp3", "Uploader", "Band - Tune");
            song_file(app() + "Temp/YouTube/zz_second.mp3", "Other", "File");
        }
        return code;
    };
    SongImportJob job;
    job.mode = import_mode::video_site;
    // The blanks round the address must be gone both in the call to the downloader and in the
    // song's record.
    job.address = "  " + address + " ";
    job.audio_only = true;
    job.tag_options = 1;
    SongImportResult r = run(job);

    EXPECT_EQ(asked.address, address);
    EXPECT_TRUE(asked.audio_only);
    EXPECT_TRUE(asked.plain);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "[download]  50.0% of 1.00MiB"), labels.end());
    ASSERT_EQ(r.new_songs.size(), 1u) << "only the first file is imported";
    // new_songs holds record numbers, so the entry is used directly as an index into the table.
    const song_record& song = state.archive.songs[static_cast<std::size_t>(r.new_songs[0])];
    EXPECT_EQ(read_field(song.file_name), "Band_-_Tune.m4a.mp3");
    EXPECT_EQ(read_field(song.video_site_address), address);
    EXPECT_EQ(read_field(song.artist), "Band") << "the title's artist part";
    EXPECT_EQ(read_field(song.title), "Tune");
    EXPECT_TRUE(fs::exists(app() + "Download/Songs/Band_-_Tune.m4a.mp3"));
    EXPECT_FALSE(fs::exists(app() + "Temp/YouTube/Band_-_Tune.m4a.mp3")) << "the download is moved";

    code = 2;
    SongImportResult failed = run(job);
    EXPECT_TRUE(failed.new_songs.empty());
    std::string download_log;
    // The log's full name is not known here, so all files in the folder that start with
    // "Download_" are read together and searched for the exit code.
    for (const auto& entry : fs::directory_iterator(app() + "Debug"))
        if (entry.path().filename().string().rfind("Download_", 0) == 0)
            download_log += test::read_text(entry.path());
    EXPECT_NE(download_log.find("Error on downloadvideo = 2"), std::string::npos) << download_log;
}

TEST(SongFileNameProblem, NamesTheStudioCannotHold) {
    // Besides the separators and control characters, the table covers Windows rules: a colon or
    // asterisk is not allowed, a blank or dot at the end is not kept, and CON or COM1 name devices
    // even with an extension. "console.mp3" merely begins like a device name and is accepted.
    const struct {
        const char* name;
        bool refused;
    } cases[] = {{"Song.mp3", false}, {"Rock & Roll (Live) [1977].mp3", false},
                 {"a;b.mp3", true},   {"a\"b.mp3", true},
                 {"a\rb.mp3", true},  {"a\tb.mp3", true},
                 {"a:b.mp3", true},   {"a*b.mp3", true},
                 {"song.mp3 ", true}, {"song.", true},
                 {"CON.mp3", true},   {"com1.mp3", true},
                 {"", true},          {"console.mp3", false}};
    for (const auto& c : cases) EXPECT_EQ(!song_file_name_problem(c.name).empty(), c.refused) << c.name;
    // The limit is 128 characters inclusive; 129 is the first length that is refused.
    EXPECT_TRUE(song_file_name_problem(std::string(128, 'a')).empty());
    EXPECT_FALSE(song_file_name_problem(std::string(129, 'a')).empty());
}

TEST_F(SongImportTest, AnnouncementFilesAreFoundByTheirPatternsAndSetTheSongsFlag) {
    const std::string folder = test::make_short_folder("van");  // the setting holds 128 bytes
    write_field(state.config.studio_settings->song_announcement_folder, folder);
    state.config.texts.set(827, "Intro");
    // The blanks round the artist are not in the file names, so the patterns have to be built from
    // the trimmed text.
    set_song(3, " The Band ", "Tune", "tune.mp3");
    // The first three names fit song 3: artist and title, the artist alone, and artist and title
    // with text 827 as the ending. The fourth has the right artist but another title, and the
    // fifth has neither.
    for (const char* name :
         {"The Band - Tune_Announcement1.mp3", "The Band_Announcement2.wav", "The Band - Tune_Intro.mp3",
          "The Band - Other_Announcement1.mp3", "Unrelated.mp3"})
        test::write_text(folder + name, "x");
    SongAnnouncementFiles files(state.archive, *state.config.studio_settings, state.config.texts, media);

    const SongAnnouncementList found = files.list_song_announcements(3);
    EXPECT_EQ(found.names,
              (std::vector<std::string>{"The Band - Tune_Announcement1.mp3", "The Band_Announcement2.wav",
                                        "The Band - Tune_Intro.mp3"}));
    EXPECT_TRUE(found.flag_changed);
    // Listing also corrects the flag from what is found: it goes from 0 to -1 here, which is why
    // flag_changed is true above.
    EXPECT_EQ(test::copy_of(state.archive.songs[3].announcement_flag), -1);

    // The return value is the number of deleted files. The announcement for the artist's other
    // title must survive, since it belongs to a different song.
    EXPECT_EQ(files.delete_song_announcements(3), 3);
    EXPECT_TRUE(fs::exists(folder + "The Band - Other_Announcement1.mp3"));
    const SongAnnouncementList none = files.list_song_announcements(3);
    EXPECT_TRUE(none.names.empty());
    // The flag still counts as changed, so it was this second listing, not the deletion, that put
    // it back to 0.
    EXPECT_TRUE(none.flag_changed);
    EXPECT_EQ(test::copy_of(state.archive.songs[3].announcement_flag), 0);
    // Checks in this test do not end it early, so the folder is removed even after a failed one.
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vorna
