// The rotation in the running program (offscreen) against the studio simulator on loopback: the
// studio's catalogue arrives with the package and then record by record (code 230) into one refresh
// of the random-files list, a changed category goes back on the wire, a random file of one of the
// studio's folders comes on a connection of its own, and the element lists show requests in words.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <cstring>
#include <filesystem>

#include "app_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/named_timer.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_cipher.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/app/rotation_subsystem.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/main/main_window.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_editing.h"
#include "remote/records/command_codes.h"
#include "remote/rotation/random_catalogue.h"
#include "remote/rotation/random_draw.h"
#include "remote/rotation/random_files_list.h"
#include "remote/rotation/song_rotation.h"
#include "remote/songs/csv_export_window.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

const std::string kStoredPassword = encipher_text("demo", kDefaultTextCipherKey);

// The random-files window as the catalogue sees it: what it was told.
struct RecordingList final : RandomFilesList {
    int displays = 0;
    std::vector<std::vector<std::int32_t>> refreshes;
    void casuali_display(bool) override { ++displays; }
    void refresh_categories(std::span<const std::int32_t> rows) override {
        refreshes.emplace_back(rows.begin(), rows.end());
    }
};

std::string category(std::int32_t index, const std::string& name, const std::string& code) {
    random_category_record r{};
    r.entry_kind = 4;
    write_field(r.entry_name, name);
    write_field(r.category_codes[0], code);
    r.entry_rule = {0xFFFFFF, 127, 4095, 1, 0};
    r.entry_duration = 12;
    r.own_index = index;
    r.reserved_232[500] = 0x5C;
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

class RotationWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("rotwiring");
        previous_app_ = app_folder();
        app_ = folder_->path() + "app/";
        const std::string studio = folder_->path() + "studio/";
        fs::create_directories(studio);
        test::write_bytes(studio + "VornaSongs.dat",
                          test::song_archive_file({{"Alpha", "One"}, {"Beta", "Two"}}));
        // The studio's catalogue: entry 3 is a jingle.
        std::vector<std::uint8_t> dat(kRandomFileSize, 0);
        const std::string jingle = category(3, "jingle.mp3", "JIN");
        std::memcpy(dat.data() + 4 + 3 * kRandomRecordBytes, jingle.data(), jingle.size());
        test::write_bytes(studio + "VornaRandom.dat", dat);
        studiosim::SimOptions so;
        so.password = kStoredPassword;
        so.fixtures_folder = studio;
        so.package_extras["VornaStudiocfg.tmp"] = studiosim::demo_studio_settings_file();
        sim = std::make_unique<studiosim::StudioSim>(so);
        ASSERT_TRUE(sim->start());
        ProgramOptions options = test::quiet_program_options(app_);
        options.ask_yes_no = [this](const std::string&, const std::string&) { return answer_yes; };
        program = make_remote_program(std::move(options));
        program->ports().provide<RandomFilesList>(list);
        ASSERT_TRUE(program->start());
        rotation = program->part<ProgramRotation>();
        ASSERT_NE(rotation, nullptr);
    }
    void TearDown() override {
        program.reset();
        sim.reset();
        set_app_folder(previous_app_);
    }
    std::string log() const { return test::read_text(debug_log_path()); }
    void connect_and_load() {
        test::connect_to_local_studio(*program, sim->port());
        ASSERT_TRUE(test::pump_until([&] { return program->state().archive.song_count == 2; }, 10000))
            << log();
        ASSERT_TRUE(test::pump_until([&] { return list.displays > 0; }, 10000)) << log();
    }

    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_;
    std::string app_;
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<RemoteProgram> program;
    ProgramRotation* rotation = nullptr;
    RecordingList list;
    bool answer_yes = false;  // the program's questions
};

TEST_F(RotationWiringTest, TheCatalogueComesWithThePackageAndThenRecordByRecord) {
    connect_and_load();
    RemoteState& state = program->state();
    EXPECT_EQ(read_field(state.random.random_table[3].entry_name), "jingle.mp3");

    // A burst of records from the studio: the table takes them as they come, the list once.
    std::vector<std::string> burst;
    for (std::int32_t i = 1; i <= 300; ++i)
        burst.push_back(std::string("\xF8\xE6", 2) + category(i, "f" + std::to_string(i) + ".mp3", "ID"));
    burst.push_back(std::string("\xF8\xE6", 2) + category(5001, "outside.mp3", "ID"));
    ASSERT_TRUE(sim->send_burst(1, burst));
    // The list is refreshed 250 ms after the first record of a run: a burst that takes longer to
    // arrive (a busy machine) is refreshed in a few parts, each row once, never record by record.
    auto refreshed = [&] {
        std::size_t rows = 0;
        for (const auto& r : list.refreshes) rows += r.size();
        return rows;
    };
    ASSERT_TRUE(test::pump_until([&] { return refreshed() >= 300; }, 10000)) << log();
    EXPECT_EQ(read_field(state.random.random_table[300].entry_name), "f300.mp3");
    EXPECT_EQ(refreshed(), 300u);
    EXPECT_LT(list.refreshes.size(), 10u);
    EXPECT_TRUE(log().find("CMD_RANDOM_CATEGORY for entry 5001 outside 1..5000, ignored") !=
                std::string::npos);
    EXPECT_FALSE(rotation->aggiornalistacasuali()->enabled()) << "one shot";

    // A changed category goes back as it came, with its index.
    const std::uint64_t after = sim->frames().empty() ? 0 : sim->frames().back().sequence;
    rotation->catalogue().send_category(300);
    const auto sent = sim->wait_for_code(CMD_RANDOM_CATEGORY, std::chrono::seconds(5), after);
    ASSERT_TRUE(sent) << log();
    EXPECT_EQ(sent->parameters, category(300, "f300.mp3", "ID"));
}

TEST_F(RotationWiringTest, ARandomFileOfAStudioFolderArrivesOnAConnectionOfItsOwn) {
    connect_and_load();
    // The studio picks pick.mpl of its folder and sends it on the asking connection.
    sim->set_handler(CMD_RANDOM_FILE, [](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
        s.offer_stream(f.client, "minilist");
        s.send_command(f.client, CMD_FILE_REQUEST, "pick.mpl;8");
    });
    playout_element e{};
    e.kind = element_kind::random_file;
    e.sub_type = random_sub_type::studio_category;
    write_field(e.second_text, "C:\\Jingles\\");
    e.choice_mode = 3;
    std::optional<std::int32_t> result;
    playout_element drawn{};
    program->ports().find<RandomDraw>()->draw_random_file(e, [&](std::int32_t r, const playout_element& d) {
        result = r;
        drawn = d;
    });
    ASSERT_TRUE(test::pump_until([&] { return result.has_value(); }, 10000)) << log();
    const auto asked = sim->wait_for_code(CMD_RANDOM_FILE);
    ASSERT_TRUE(asked);
    EXPECT_NE(asked->client, 1) << "not on the control connection";
    EXPECT_EQ(asked->frame, kStoredPassword + "||||\xF8\x20;C:\\Jingles\\;3");
    EXPECT_EQ(*result, -1) << log();
    EXPECT_EQ(drawn.kind, element_kind::minilist);
    EXPECT_EQ(read_field(drawn.file_name), "pick.mpl");
    EXPECT_EQ(program->state().random.last_studio_random_file, "pick.mpl");
    EXPECT_TRUE(fs::exists(app_ + "Download/Random/pick.mpl"));
}

TEST_F(RotationWiringTest, TheElementListsDescribeRequestsAndTheRotationFillsTheEditList) {
    RemoteState& state = program->state();
    Playlists& lists = *program->part<ProgramPlaylists>()->element_lists();
    playout_element request{};
    request.kind = element_kind::genre_request;
    write_field(request.code_a1, "rock");
    request.day_part = 1;
    lists.descrivioggetto(request);
    EXPECT_NE(lists.element_description.line_text.find(" - Genre:rock - " + program->texts().text(448)),
              std::string::npos)
        << lists.element_description.line_text;
    playout_element folder{};
    folder.kind = element_kind::random_file;
    folder.sub_type = random_sub_type::studio_category;
    write_field(folder.second_text, "C:\\Jingles\\");
    folder.choice_mode = 1;
    lists.descrivioggetto(folder);
    EXPECT_NE(lists.element_description.line_text.find("(" + program->texts().text(1308) + " A-Z)"),
              std::string::npos)
        << lists.element_description.line_text;

    // Two songs, a request at place 1 of the edit list: the fill makes it a song on a later turn.
    test::put_two_rock_songs(state.archive, ".mp3");
    request.item_date = 0;
    state.lists.edit_list[1] = request;
    std::optional<int> chosen;
    program->ports().find<SongRotation>()->fill_rotation(1, [&](int n) { chosen = n; });
    ASSERT_TRUE(test::pump_until([&] { return chosen.has_value(); }));
    EXPECT_EQ(*chosen, 1);
    EXPECT_EQ(state.lists.edit_list[1].kind, element_kind::song);
    EXPECT_TRUE(state.lists.edit_list[1].item_flags & item_flag::rotation_song);
}

TEST_F(RotationWiringTest, TheEditorsSongCommandTurnsRequestsIntoSongsAndItsCsvCommandOpensTheChooser) {
    RemoteState& state = program->state();
    test::put_two_rock_songs(state.archive, ".mp3");
    playout_element request{};
    request.kind = element_kind::genre_request;
    write_field(request.code_a1, "rock");
    request.day_part = 1;
    request.item_date = app_clock().now() + 2;  // a playlist for a day to come: one question only
    state.lists.edit_list[1] = request;
    state.lists.edit_list_changed = 0;
    PlaylistEditing& editing = *program->part<ProgramPlaylists>()->editing();
    answer_yes = true;
    editing.command(60);
    EXPECT_EQ(state.lists.edit_list[1].kind, element_kind::song);
    EXPECT_TRUE(state.lists.edit_list[1].item_flags & item_flag::rotation_song);
    EXPECT_FALSE(test::log_mentions("Rotation: CanzoneTrasformaGenere is not built yet"));

    // The CSV command of a named playlist opens the column chooser of the edited list.
    write_field(state.lists.playlist_headers[1].playlist_name, "morning.vornap");
    editing.command(62);
    CsvExportWindow* csv = program->part<ProgramSongArchive>()->csv_export_window();
    ASSERT_NE(csv, nullptr);
    ASSERT_NE(csv->focsvcolonne(), nullptr);
    EXPECT_TRUE(csv->focsvcolonne()->isVisible());
    EXPECT_EQ(csv->list(), 1);
}

}  // namespace
}  // namespace vorna
