// The song import and the video-site windows of VornaStudioRemote connected to the studio simulator
// (offscreen, the real audio engine checking the media): a folder with subfolders imported through
// the import window and its folder chooser, its songs sent to the studio and queued for upload, a
// second run finding them all; the video-site import and the download window with a stand-in yt-dlp
// first on the search path; the playlist window's element. Screenshots of the three windows are saved.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

#include <cstring>
#include <filesystem>

#include "app_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/hub/message_hub.h"
#include "platform/records/byte_io.h"
#include "platform/records/record_file.h"
#include "platform/tags/media_files.h"
#include "platform/tags/media_tags.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_cipher.h"
#include "platform/zip/zip_archive.h"
#include "remote/app/remote_wiring.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/main/main_window.h"
#include "remote/prelisten/property_copies.h"
#include "remote/records/command_codes.h"
#include "remote/settings/allerta_window.h"
#include "remote/settings/outside_programs.h"
#include "remote/songs/song_import_window.h"
#include "remote/songs/song_importer.h"
#include "remote/songs/songlist_window.h"
#include "remote/songs/video_site_window.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

class SongImportProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("songimport");
        previous_app_ = app_folder();
        app_ = test::make_short_folder("vsi");  // the media opener's elements hold folders of 128 bytes
        media_ = app_ + "media/";
        stubs_ = app_ + "stubs/";
        fs::create_directories(stubs_);
        for (const char* n : {"yt-dlp", "ffmpeg"}) {
            fs::copy_file(std::string(VORNA_SOURCE_DIR) + "/tests/remote/settings/components/stubs/" + n,
                          stubs_ + n);
            fs::permissions(stubs_ + n, fs::perms(0755));
        }
        stub_out_ = app_ + "stub-args.bin";
        ::setenv("VORNA_STUB_OUT", stub_out_.c_str(), 1);

        const std::string studio = folder_->path() + "studio/";
        fs::create_directories(studio);
        // Two songs and free records for new ones.
        std::vector<std::uint8_t> archive = test::song_archive_file({{"Alpha", "One"}, {"Beta", "Two"}});
        // A zeroed record counts as free. The archive then has 22 records, with songs in 1 and 2,
        // and the first new song goes into 3.
        archive.resize(archive.size() + sizeof(song_record) * 20, 0);
        test::write_bytes(studio + "VornaSongs.dat", archive);
        studiosim::SimOptions so;
        // The simulator takes the password in its enciphered form; the form below gets the plain
        // one.
        so.password = encipher_text("demo", kDefaultTextCipherKey);
        so.fixtures_folder = studio;
        so.package_extras["VornaStudiocfg.tmp"] = studiosim::demo_studio_settings_file();
        sim = std::make_unique<studiosim::StudioSim>(so);
        ASSERT_TRUE(sim->start());

        ProgramOptions o = test::quiet_program_options(app_ + "app/");
        // The dialogs get a pointer to chosen_paths, so a test can fill it long after the program
        // was made, as long as it does so before the dialog opens.
        o.chooser_dialogs = [this](QWidget*) {
            return std::make_unique<test::AnsweringDialogs>(&chosen_paths);
        };
        // With this folder alone as the search path, a yt-dlp or ffmpeg installed on the machine
        // is not picked up.
        o.program_search_path = {stubs_};
        // The text is kept for the checks and the answer comes from answer_yes, which is no unless
        // a test changes it.
        o.ask_yes_no = [this](const std::string& text, const std::string&) {
            questions.push_back(text);
            return answer_yes;
        };
        apply_program_settings(o);
        Subsystems parts = wired_subsystems(o);
        // Comes after the program's own parts, because a port provided later replaces the earlier
        // one, and before the parts are moved into the program.
        add_parts(parts);
        program = std::make_unique<RemoteProgram>(std::move(o), std::move(parts));
        ASSERT_TRUE(program->start());
        win = program->main_window()->form();
        songs = program->part<ProgramSongArchive>();
        ASSERT_NE(songs, nullptr);
        // Imported songs are copied into this folder.
        fs::create_directories(app_ + "app/Download/Songs");

        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudionome"), "North");
        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudioip"), "127.0.0.1");
        // The simulator's port is known once it has started, so it cannot be a constant.
        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudioporta"), QString::number(sim->port()));
        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudiopassword"), "demo");
        find_control<QPushButton>(win, "cmdconnetto")->click();
        // The studio's archive has come with the configuration package.
        ASSERT_TRUE(test::pump_until([&] { return song_named("Beta - Two.mp3") > 0; }, 10000));
        // The archive's arrival is one condition and the connected state another; the tests need
        // both.
        ASSERT_TRUE(test::pump_until([&] { return program->connected(); }, 5000));
    }
    // Parts a test puts beside the program's own (their ports replace those of the same name).
    virtual void add_parts(Subsystems&) {}
    // The two variables belong to the whole process and would reach the tools started by the next
    // test. The program goes before the simulator, so its connection still has a partner while it
    // shuts down. app_ is not held by a TempFolder and has to be removed by hand.
    void TearDown() override {
        ::unsetenv("VORNA_STUB_OUT");
        ::unsetenv("VORNA_STUB_MEDIA");
        program.reset();
        sim.reset();
        set_app_folder(previous_app_);
        fs::remove_all(app_);
    }

    // Makes a short playable file with artist and title tags, creating the folders on its path.
    // The texts are widened byte by byte, so they have to be plain ASCII.
    void tagged_tone(const std::string& path, const std::string& artist, const std::string& title) {
        fs::create_directories(fs::path(path).parent_path());
        test::make_tone(path);
        MediaTagUpdate update;
        update.items = {{"ARTIST", std::u16string(artist.begin(), artist.end())},
                        {"TITLE", std::u16string(title.begin(), title.end())}};
        ASSERT_TRUE(write_media_tags(path, update));
    }
    // Gives the record number of a song by its file name, or 0 when there is none; records count
    // from 1, so 0 is free for that. Temporary songs, with state -1, are passed over.
    std::int32_t song_named(const std::string& file) const {
        const SongTables& a = program->state().archive;
        for (std::int32_t i = 1; i <= a.song_count; ++i)
            if (read_field(a.songs[static_cast<std::size_t>(i)].file_name) == file &&
                a.songs[static_cast<std::size_t>(i)].record_state != -1)
                return i;
        return 0;
    }
    // Runs the import window's start button and waits for the run's end.
    const SongImportResult& start_import() {
        // The importer is idle before the click as well as after the run, so running() alone
        // cannot tell the two apart. The wait therefore also asks for one more run in the log than
        // before. A timeout is an EXPECT, because ASSERT cannot be used in a function that returns
        // a value. The result belongs to the importer, so a test reads it before it starts another
        // run.
        SongImporter* importer = songs->importer();
        const std::size_t before = runs_logged();
        QTest::mouseClick(songs->import_window()->start_button(), Qt::LeftButton);
        EXPECT_TRUE(test::pump_until([&] { return runs_logged() > before && !importer->running(); }, 20000));
        return importer->last_result();
    }
    // Counts the runs in the log since the program started by searching on from one place after
    // each match.
    static std::size_t runs_logged() {
        const std::string log = test::read_text(debug_log_path());
        std::size_t n = 0;
        for (std::size_t at = log.find("Run thread songprocess"); at != std::string::npos;
             at = log.find("Run thread songprocess", at + 1))
            ++n;
        return n;
    }
    // Lists the song records the simulator received, in order of arrival, as "file name|video
    // address"; a song without an address ends in the bar.
    std::vector<std::string> song_records_sent() const {
        std::vector<std::string> out;
        // A frame shorter than a record is skipped, since the copy below reads a whole one.
        for (const studiosim::ReceivedFrame& f : sim->frames())
            if (f.code == CMD_SONG_RECORD && f.parameters.size() >= sizeof(song_record)) {
                // Copied instead of cast, because the frame's bytes need not be aligned for a
                // record.
                song_record s;
                std::memcpy(&s, f.parameters.data(), sizeof s);
                out.push_back(read_field(s.file_name) + "|" + read_field(s.video_site_address));
            }
        return out;
    }
    // Saves a picture of the window in the output folder and loads it again to make sure the file
    // is a readable image.
    void save_png(QWidget* w, const char* name) {
        const std::string png = std::string(VORNA_TEST_OUTPUT_DIR) + "/" + name;
        ASSERT_TRUE(grab_to_png(w, png));
        EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());
    }

    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_, app_, media_, stubs_, stub_out_;
    // Read by the chooser dialogs when they open.
    std::vector<std::string> chosen_paths;
    std::vector<std::string> questions;
    bool answer_yes = false;
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<RemoteProgram> program;
    QWidget* win = nullptr;
    ProgramSongArchive* songs = nullptr;
};

TEST_F(SongImportProgramTest, AFolderWithSubfoldersReachesTheArchiveAndTheStudioAndASecondRunFindsItAll) {
    VORNA_REQUIRE_FFMPEG();
    tagged_tone(media_ + "Sunrise.mp3", "Dawn Band", "Sunrise");
    tagged_tone(media_ + "evening/Dusk.mp3", "Night Trio", "Dusk");
    // Two folders down. The checks below expect no song from it, and it appears neither among the
    // rejected nor among the existing files: the import goes one level deep.
    tagged_tone(media_ + "evening/late/Deep.mp3", "Too", "Deep");
    test::write_text(media_ + "broken.mp3", std::string(5000, 'x'));  // no media the engine opens

    ASSERT_TRUE(program->menu_commands().handle(200));
    SongImportWindow* w = songs->import_window();
    ASSERT_NE(w->importacanzoni(), nullptr);
    ASSERT_TRUE(w->importacanzoni()->isVisible());
    QTest::mouseClick(w->source_option(0), Qt::LeftButton);
    // A click toggles the box, so it is pressed only when the saved setting has left it clear.
    if (!w->subfolders()->isChecked()) QTest::mouseClick(w->subfolders(), Qt::LeftButton);
    // The two tag options exclude each other; the values for the new songs show with the second.
    QTest::mouseClick(w->tag_option(1), Qt::LeftButton);
    EXPECT_TRUE(w->tag_combo(3)->isVisible());
    QTest::mouseClick(w->tag_option(0), Qt::LeftButton);
    EXPECT_FALSE(w->tag_option(1)->isChecked());
    EXPECT_FALSE(w->tag_combo(3)->isVisible());
    // The first tag option is saved as 1; clicking it again clears it and the saved value returns
    // to 0.
    EXPECT_EQ(program->state().config.settings->song_import_options, 1);
    QTest::mouseClick(w->tag_option(0), Qt::LeftButton);
    EXPECT_EQ(program->state().config.settings->song_import_options, 0);
    w->importacanzoni()->resize(520, w->importacanzoni()->sizeHint().height());
    save_png(w->importacanzoni(), "song_import_window.png");
    // The options count from 0 and the saved source from 1.
    EXPECT_EQ(program->state().config.settings->import_source, 1);

    // Has to be set before the run, which asks for the folder.
    chosen_paths = {media_};
    const SongImportResult& first = start_import();
    ASSERT_EQ(first.new_songs.size(), 2u) << test::read_text(debug_log_path());
    const std::int32_t sunrise = song_named("Sunrise.mp3"), dusk = song_named("Dusk.mp3");
    ASSERT_GT(sunrise, 0);
    ASSERT_GT(dusk, 0);
    EXPECT_EQ(song_named("Deep.mp3"), 0);
    EXPECT_EQ(read_field(program->state().archive.songs[static_cast<std::size_t>(sunrise)].artist),
              "Dawn Band");
    EXPECT_GT(program->state().archive.songs[static_cast<std::size_t>(dusk)].cue_points.end, 0.5f)
        << "the engine measured the media";
    // A file the engine cannot open is reported with its path and does not stop the others.
    ASSERT_EQ(first.rejected.size(), 1u);
    EXPECT_EQ(first.rejected[0].path, media_ + "broken.mp3");
    EXPECT_TRUE(fs::exists(app_ + "app/Download/Songs/Dusk.mp3"));

    // The lists show the new songs selected; the studio gets their records, the upload list their copies.
    SongListWindow* list = songs->window();
    // List 21 shows the songs of the import, while list 20 has the same two selected.
    EXPECT_GE(list->model(21)->row_of(sunrise), 0);
    EXPECT_EQ(list->list(20)->selected_rows().size(), 2u);
    ASSERT_TRUE(test::pump_until([&] { return song_records_sent().size() >= 2; }, 5000));
    // The order is that of the import: the files of the folder itself come before those of its
    // subfolder.
    EXPECT_EQ(song_records_sent(), (std::vector<std::string>{"Sunrise.mp3|", "Dusk.mp3|"}));
    const std::string uploads = test::read_text(app_ + "app/Upload_North.txt");
    // An entry of the upload list ends in the quoted path, a comma, the number 3 and a line end.
    // The path is written in its stored form, so the expected text goes through stored_path too.
    EXPECT_NE(uploads.find(stored_path(app_ + "app/Download/Songs/Sunrise.mp3") + "\",3\r\n"),
              std::string::npos)
        << uploads;
    EXPECT_NE(uploads.find("Dusk.mp3\",3\r\n"), std::string::npos) << uploads;

    // The second run: every file is there already, the list of them is written.
    w->build_song_import_window();
    const SongImportResult& second = start_import();
    EXPECT_TRUE(second.new_songs.empty());
    // The paths are those of the source folder, not of the copies. The broken file is not among
    // them, as it never got into the archive.
    EXPECT_EQ(second.existing_files,
              (std::vector<std::string>{media_ + "Sunrise.mp3", media_ + "evening/Dusk.mp3"}));
    // Still the two records of the first run: files that are there already send nothing.
    EXPECT_EQ(song_records_sent().size(), 2u);
}

TEST_F(SongImportProgramTest, AnArchiveWithoutEmptyRecordsTakesNewSongsAfterItsLastAndAFullOneSaysWhy) {
    VORNA_REQUIRE_FFMPEG();
    // An archive file with a record for each of its songs and none to spare, as the demo studio sends.
    SongArchive& archive = *songs->archive();
    const std::string local = app_ + "app/Download/VornaSongs.dat";
    // Replaces the archive received from the studio with one of exactly three records, so there is
    // no zeroed record to use.
    test::write_bytes(local,
                      test::song_archive_file({{"Alpha", "One"}, {"Beta", "Two"}, {"Gamma", "Three"}}));
    ASSERT_EQ(archive.load_song_archive(), SongArchiveLoad::loaded);
    ASSERT_EQ(program->state().archive.song_count, 3);
    tagged_tone(media_ + "Sunrise.mp3", "Dawn Band", "Sunrise");
    tagged_tone(media_ + "Dusk.mp3", "Night Trio", "Dusk");
    ASSERT_TRUE(program->menu_commands().handle(200));
    SongImportWindow* w = songs->import_window();
    QTest::mouseClick(w->source_option(0), Qt::LeftButton);
    chosen_paths = {media_};
    const SongImportResult& added = start_import();
    // With no free record inside, the archive grows by one for each song: 3 + 2 = 5.
    ASSERT_EQ(added.new_songs, (std::vector<std::int32_t>{4, 5})) << test::read_text(debug_log_path());
    EXPECT_EQ(program->state().archive.song_count, 5);
    EXPECT_EQ(song_named("Dusk.mp3"), 4) << "the folder's files in name order";
    EXPECT_EQ(song_named("Sunrise.mp3"), 5);
    ASSERT_TRUE(test::pump_until([&] { return song_records_sent().size() >= 2; }, 5000));
    EXPECT_EQ(song_records_sent(), (std::vector<std::string>{"Dusk.mp3|", "Sunrise.mp3|"}));
    // The same label is read again after the refused run, where it has the new text.
    QLabel* shown = program->message_window()->label();
    EXPECT_NE(shown->text().toStdString().find(program->texts().text(88) + " 2 " + program->texts().text(89)),
              std::string::npos)
        << shown->text().toStdString();

    // An archive whose every record holds a song: the file is refused, and the window says why.
    std::vector<std::pair<std::string, std::string>> full;
    // Fills the archive to 20,480 songs, the limit named in the message below, so it can neither
    // offer a free record nor grow.
    for (int i = 1; i <= 20480; ++i) full.emplace_back("Artist " + std::to_string(i), "Song");
    test::write_bytes(local, test::song_archive_file(full));
    ASSERT_EQ(archive.load_song_archive(), SongArchiveLoad::loaded);
    // The new archive does not know these two files, so they would count as new songs again. With
    // them gone, Noon.mp3 is the one file to be refused.
    fs::remove(media_ + "Sunrise.mp3");
    fs::remove(media_ + "Dusk.mp3");
    tagged_tone(media_ + "Noon.mp3", "Midday", "Noon");
    w->build_song_import_window();
    const SongImportResult& refused = start_import();
    EXPECT_TRUE(refused.new_songs.empty());
    const std::string why = shown->text().toStdString();
    EXPECT_NE(why.find(program->texts().text(90)), std::string::npos) << why;
    // The 1 stands for the one refused file, and the number in brackets is the archive's limit.
    EXPECT_NE(why.find("1 - " + program->texts().text(1152) + " (20480)"), std::string::npos) << why;
    EXPECT_EQ(program->message_window()->form()->windowTitle().toStdString(),
              program->texts().text(401) + " " + program->texts().text(400));
}

TEST_F(SongImportProgramTest, TheVideoSiteImportRunsTheStandInAndKeepsTheAddress) {
    VORNA_REQUIRE_FFMPEG();
    tagged_tone(app_ + "clip.mp3", "Uploader", "Clip Band - Clip Song");
    ::setenv("VORNA_STUB_MEDIA", (app_ + "clip.mp3").c_str(), 1);
    // The semicolon, quotes and dollar sign would mean something to a shell. The address has to
    // reach the tool as a single, unchanged argument.
    const std::string address = "https://video.example/watch?v=x1&t=3;echo \"hi\" $(id)";

    ASSERT_TRUE(program->menu_commands().handle(200));
    SongImportWindow* w = songs->import_window();
    QTest::mouseClick(w->source_option(2), Qt::LeftButton);
    ASSERT_TRUE(w->address_box()->isVisible());
    if (!w->audio_only()->isChecked()) QTest::mouseClick(w->audio_only(), Qt::LeftButton);
    if (!w->tag_option(0)->isChecked()) QTest::mouseClick(w->tag_option(0), Qt::LeftButton);
    w->address_box()->setText(QString::fromStdString(address));
    const SongImportResult& r = start_import();

    const std::vector<std::string> args = test::zero_separated(test::read_text(stub_out_));
    // Compared as a whole list, so an argument split, joined or out of order shows up.
    EXPECT_EQ(args, ytdlp_arguments(app_ + "app/Temp/YouTube/", user_language_code(), true, true,
                                    stubs_ + "ffmpeg", address));
    ASSERT_EQ(r.new_songs.size(), 1u) << test::read_text(debug_log_path());
    const song_record& s = program->state().archive.songs[static_cast<std::size_t>(r.new_songs[0])];
    EXPECT_EQ(read_field(s.file_name), "Clip.mp3");
    // The address is 52 characters long, so the cut to 72 leaves it whole here.
    EXPECT_EQ(read_field(s.video_site_address), address.substr(0, 72));
    EXPECT_TRUE(fs::exists(app_ + "app/Download/Songs/Clip.mp3"));
    // The download is moved out of the temporary folder, not copied.
    EXPECT_FALSE(fs::exists(app_ + "app/Temp/YouTube/Clip.mp3"));
    ASSERT_TRUE(test::pump_until([&] { return !song_records_sent().empty(); }, 5000));
    EXPECT_EQ(song_records_sent()[0], "Clip.mp3|" + address.substr(0, 72));
}

// The order of events is what matters here. The download is held by a gate file, so the import is
// surely running when the studio's package comes. The package's other files are loaded at once,
// its song archive after the import, and the import's song then has to find a new record. Without
// the gate the import could end before the package is there.
TEST_F(SongImportProgramTest, AConfigurationPackageDuringAnImportIsLoadedAtItsEndAndKeepsItsSongs) {
    VORNA_REQUIRE_FFMPEG();
    tagged_tone(app_ + "clip.mp3", "Uploader", "Clip Band - Clip Song");
    ::setenv("VORNA_STUB_MEDIA", (app_ + "clip.mp3").c_str(), 1);
    // The download waits for the test: it tells it has begun and goes on once the gate is there.
    const std::string waiting = app_ + "stub-waiting", gate = app_ + "stub-gate";
    fs::rename(stubs_ + "yt-dlp", stubs_ + "yt-dlp.real");
    test::write_text(stubs_ + "yt-dlp", "#!/bin/sh\n: > '" + waiting + "'\ni=0\nwhile [ ! -e '" + gate +
                                            "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\nexec '" +
                                            stubs_ + "yt-dlp.real' \"$@\"\n");
    fs::permissions(stubs_ + "yt-dlp", fs::perms(0755));
    const std::string address = "https://video.example/watch?v=k7";

    ASSERT_TRUE(program->menu_commands().handle(200));
    SongImportWindow* w = songs->import_window();
    QTest::mouseClick(w->source_option(2), Qt::LeftButton);
    w->address_box()->setText(QString::fromStdString(address));
    SongImporter* importer = songs->importer();
    // Clicked directly, since start_import would wait for an end that cannot come before the gate
    // is opened.
    QTest::mouseClick(w->start_button(), Qt::LeftButton);
    // The waiting file proves that the tool has started, which is later than the click.
    ASSERT_TRUE(test::pump_until([&] { return fs::exists(waiting); }, 10000))
        << test::read_text(debug_log_path());
    ASSERT_TRUE(importer->running());

    // The studio's package comes meanwhile: its archive has a song of its own in the import's record.
    const std::string work = folder_->path() + "package/";
    fs::create_directories(work);
    // Songs in records 1 to 3 and 20 free ones after them. The import works on the older archive,
    // where record 3 is still free.
    std::vector<std::uint8_t> archive =
        test::song_archive_file({{"Alpha", "One"}, {"Beta", "Two"}, {"Gamma", "Three"}});
    archive.resize(archive.size() + sizeof(song_record) * 20, 0);
    test::write_bytes(work + "VornaSongs.dat", archive);
    test::write_text(work + "VornaStudiocfg.tmp", studiosim::demo_studio_settings_file());
    // 4 version bytes and 16 numbers of 4 bytes, 68 bytes in all; the first number follows the
    // version.
    std::vector<std::uint8_t> holidays(4 + 16 * 4, 0);
    const auto v = version_bytes(1.81f);
    std::copy(v.begin(), v.end(), holidays.begin());
    encode_le<std::int32_t>(holidays.data() + 4, 46381);  // 25 December 2026
    test::write_bytes(work + "Holidays.cfg", holidays);
    const std::string zip = app_ + "app/Download/VornaConfig.zip";
    ASSERT_TRUE(create_zip(zip, {{work + "VornaSongs.dat", "VornaSongs.dat"},
                                 {work + "Holidays.cfg", "Holidays.cfg"},
                                 {work + "VornaStudiocfg.tmp", "VornaStudiocfg.tmp"}})
                    .ok);
    // The fields say which file arrived, where it lies and what kind it is. They are filled before
    // the message is posted, because the message carries just the slot number 5 and the file's
    // size.
    connection_slot& slot = program->state().link.connection_slots[5];
    write_field(slot.transfer_folder, "\\Download\\");
    write_field(slot.transfer_file_name, "VornaConfig.zip");
    slot.transfer_kind = 16;
    post_message(WM_APP + 55, 5, static_cast<std::intptr_t>(fs::file_size(zip)));
    // The rest of the package is loaded at once; the song archive waits for the import's end.
    ASSERT_TRUE(test::pump_until([&] { return program->state().archive.holiday_table[0] == 46381; }, 5000));
    // One more round of events, so an archive loaded too early would show in the next check.
    test::pump();
    EXPECT_EQ(song_named("Gamma - Three.mp3"), 0);
    EXPECT_TRUE(importer->running());

    // The import ends: the studio's archive is there, and so is the import's song, in a free record.
    test::write_text(gate, "");
    // Waits for both, as the archive is loaded at the end of the import.
    ASSERT_TRUE(
        test::pump_until([&] { return !importer->running() && song_named("Gamma - Three.mp3") > 0; }, 20000))
        << test::read_text(debug_log_path());
    EXPECT_EQ(song_named("Gamma - Three.mp3"), 3);
    const std::int32_t clip = song_named("Clip.mp3");
    // Record 3 now belongs to the studio's song, so the import's song takes the next free one.
    ASSERT_EQ(clip, 4) << "the import's song is kept";
    const song_record& s = program->state().archive.songs[static_cast<std::size_t>(clip)];
    EXPECT_EQ(read_field(s.video_site_address), address);
    // The record carries its own number, which has to follow when the song changes its place.
    EXPECT_EQ(s.own_index, clip);
    SongListWindow* list = songs->window();
    EXPECT_GE(list->model(20)->row_of(clip), 0);
    EXPECT_GE(list->model(21)->row_of(clip), 0) << "shown as the import's new song";
    // The studio gets its record again, now for the record it stands in.
    ASSERT_TRUE(test::pump_until([&] { return song_records_sent().size() >= 2; }, 5000));
    // The same song twice: once from the import and once after the archive was loaded. Both look
    // alike here, because the list leaves out the record number.
    EXPECT_EQ(song_records_sent(), (std::vector<std::string>{"Clip.mp3|" + address, "Clip.mp3|" + address}));
}

TEST_F(SongImportProgramTest, TheVideoSiteWindowsInsertAnElementAndDownloadIntoTheChosenFolder) {
    VORNA_REQUIRE_FFMPEG();
    // The playlist window, from the playlist menu's code 16: a kind 10 element with the address.
    RemoteState& state = program->state();
    // The new element goes to position 1 of list 1, where it is read back below.
    state.lists.current_list = 1;
    state.lists.insert_position = 1;
    VideoSiteWindows* v = songs->video_site_windows();
    // Called through the port, as another part of the program would do it.
    program->ports().find<VideoSiteImport>()->build_youtube_playlist_window();
    Form* playlist = v->importaplaylistyoutube();
    ASSERT_TRUE(playlist && playlist->isVisible());
    auto* address = playlist->control<QLineEdit>("tbimportaplaylistyoutube");
    // Blanks count as no address: the window stays open and nothing is inserted.
    address->setText("   ");
    auto* confirm = find_control<CommandIcon>(playlist, "cmdmain", 290);
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_TRUE(playlist->isVisible()) << "blanks do nothing";
    address->setText(" https://video.example/watch?v=pl ");
    QTest::mouseClick(v->playlist_option(0), Qt::LeftButton);
    save_png(playlist, "video_site_playlist_window.png");
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_FALSE(playlist->isVisible());
    const playout_element& e = state.lists.edit_list[1];
    EXPECT_EQ(e.kind, element_kind::video_site);
    // The blanks around the typed address are gone.
    EXPECT_EQ(read_field(e.file_name), "https://video.example/watch?v=pl");
    EXPECT_EQ(e.url_audio, 255);
    EXPECT_EQ(state.config.settings->video_site_playlist_import_options, 1);

    // The download window, from main menu 214: a missing folder is reported, a chosen one gets the file.
    test::write_text(app_ + "clip.m4a", "clip bytes");
    ::setenv("VORNA_STUB_MEDIA", (app_ + "clip.m4a").c_str(), 1);
    ASSERT_TRUE(program->menu_commands().handle(214));
    Form* download = v->importamenuyoutube();
    ASSERT_TRUE(download && download->isVisible());
    v->download_address()->setText("https://video.example/watch?v=dl");
    QTest::mouseClick(v->download_button(), Qt::LeftButton);
    EXPECT_TRUE(download->isVisible()) << "no folder chosen yet";
    // No arguments file, so the tool was not started without a folder.
    EXPECT_FALSE(fs::exists(stub_out_));

    // The blank in the folder's name checks that the path stays one argument.
    const std::string target = app_ + "Video downloads/";
    fs::create_directories(target);
    chosen_paths = {target};
    QTest::mouseClick(v->folder_button(), Qt::LeftButton);
    ASSERT_TRUE(test::pump_until(
        [&] { return v->download_folder()->text().endsWith(QStringLiteral("downloads/")); }));
    if (!v->download_audio_only()->isChecked()) QTest::mouseClick(v->download_audio_only(), Qt::LeftButton);
    save_png(download, "video_site_download_window.png");
    QTest::mouseClick(v->download_button(), Qt::LeftButton);
    EXPECT_FALSE(download->isVisible());
    // The window closes at the click while the download is still running, so the file is waited
    // for.
    ASSERT_TRUE(test::pump_until([&] { return fs::exists(target + "Clip.m4a"); }, 10000));
    EXPECT_EQ(test::read_text(target + "Clip.m4a"), "clip bytes");
    const std::vector<std::string> args = test::zero_separated(test::read_text(stub_out_));
    // The target is the chosen folder itself, and the fourth value is false where the import has
    // true.
    EXPECT_EQ(args, ytdlp_arguments(target, user_language_code(), true, false, stubs_ + "ffmpeg",
                                    "https://video.example/watch?v=dl"));
}

// The pre-listen window's property page as the apply-properties mode sees it.
class RecordingPropertyCopies final : public Subsystem, public PropertyCopies {
public:
    // Nothing is provided at this point: the part's own port would come later and replace it.
    void attach(RemoteProgram&) override {}
    // After the pre-listen part has provided its own (it does so when it is wired).
    void wire(RemoteProgram& program) override { program.ports().provide<PropertyCopies>(*this); }
    // These captions come back in the question the program asks.
    std::vector<std::string> chosen_property_captions() override { return {"Intro", "Fade out"}; }
    // Notes the song numbers in the order of the calls and changes no song.
    void copy_properties_to_song(std::int32_t song) override { songs.push_back(song); }
    void copy_properties_to_random_file(std::int32_t category) override { categories.push_back(category); }
    std::vector<std::int32_t> songs, categories;
};

// Adds the recorder to the program's parts. SetUp calls add_parts after the object is fully built,
// so the override is the one that runs.
class SongImportPropertiesTest : public SongImportProgramTest {
protected:
    void add_parts(Subsystems& parts) override {
        auto recorder = std::make_unique<RecordingPropertyCopies>();
        // Taken before the move. The program owns the recorder, and the pointer is good until
        // TearDown ends the program.
        recording = recorder.get();
        parts.add(std::move(recorder));
    }
    RecordingPropertyCopies* recording = nullptr;
};

TEST_F(SongImportPropertiesTest, ApplyingPropertiesAsksFirstThenCopiesThemToEachSelectedSong) {
    RecordingPropertyCopies& copies = *recording;
    // Without this the question is answered with no.
    answer_yes = true;
    program->main_window()->show_page(1);
    ListView* all = songs->window()->list(20);
    ASSERT_EQ(all->rows().row_count(), 2);
    all->set_selected(0, true);
    all->set_selected(1, true);
    // The song numbers in row order, which is the order the copies are expected in.
    const std::vector<std::int32_t> selected = {songs->window()->model(20)->song_of(0),
                                                songs->window()->model(20)->song_of(1)};
    // Code 600 is the mode that applies properties to the songs already in the list, so no folder
    // has to be chosen.
    songs->song_import(600);
    ASSERT_TRUE(test::pump_until([&] { return !songs->importer()->running(); }, 5000));
    // One question for the whole selection, not one per song.
    ASSERT_EQ(questions.size(), 1u);
    // The question begins with the number of selected songs, and each property caption stands on
    // its own line.
    EXPECT_EQ(questions[0].rfind("2 ", 0), 0u) << questions[0];
    EXPECT_NE(questions[0].find("Intro\r\nFade out\r\n"), std::string::npos) << questions[0];
    EXPECT_EQ(copies.songs, selected);
    // The list has to be usable again once the run is over.
    EXPECT_TRUE(all->isEnabled());
}

}  // namespace
}  // namespace vorna
