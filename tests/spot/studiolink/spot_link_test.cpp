// The spot program's studio link against the studio simulator: the login with 236, the package 235
// unpacked and loaded, save-and-send reaching the studio as a dated zip, the changes kept when the
// connection drops, the disconnect questions, a package that would leave its folder, the transfers
// with the spot program's kinds, and the packing of the spot data.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/hub/recording_sink.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_cipher.h"
#include "platform/zip/zip_archive.h"
#include "remote/records/command_codes.h"
#include "remote/records/window_messages.h"
#include "remote/frame/program_profile.h"
#include "spot/main/spot_files.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_state.h"
#include "spot/studiolink/spot_studio_link.h"
#include "support/playlist_fakes.h"
#include "support/test_support.h"
#include "tools/studiosim/spot_package.h"
#include "tools/studiosim/studio_sim.h"

using namespace vorna;
using namespace vorna::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string kTyped = "Secret7";

struct FakeView final : SpotConnectionView {
    void show_connected_state() override { ++connected; }
    void show_disconnected_state() override { ++disconnected; }
    void set_login_label(const std::string& text) override { label = text; }
    void focus_control(const std::string& name) override { focused.push_back(name); }
    void fill_address_book(const std::vector<AddressBookRow>& rows) override { book = rows; }
    std::optional<AddressBookRow> selected_address_book_row() override { return selected; }
    void set_panel_texts(const AddressBookRow&) override {}
    void maintab_Change() override { ++pages_refreshed; }
    void clear_local_data(std::int32_t mode) override { cleanups.push_back(mode); }
    void click_cmdtermina() override { ++cmdtermina_clicks; }
    void ask_question(const std::string&, const std::string& text, int flags,
                      std::function<void(int)> then) override {
        ask(text, flags, std::move(then));
    }

    int connected = 0, disconnected = 0, pages_refreshed = 0, cmdtermina_clicks = 0;
    std::string label;
    std::vector<std::string> focused;
    std::vector<AddressBookRow> book;
    std::optional<AddressBookRow> selected;
    std::vector<std::int32_t> cleanups;
    std::function<void(const std::string& text, int flags, std::function<void(int)> then)> ask;
};

struct Shown {
    std::string title, text;
    int kind;
};

bool main_log_contains(const std::string& text) {
    for (const std::string& line : main_log_texts())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

int customers_in(const SpotState& s) {
    int n = 0;
    for (std::size_t i = 1; i < s.breaks.customer_table.size(); ++i)
        n += !read_field(s.breaks.customer_table[i].name).empty();
    return n;
}

int breaks_in(const SpotState& s) {
    int n = 0;
    for (const sequence_record& r : s.breaks.sequence_table) n += r.time_of_day > 0;
    return n;
}

// The genre of customer n as a Customers.dat holds it.
std::string genre_in_file(const std::string& bytes, int n) {
    const std::size_t at = 4 + static_cast<std::size_t>(n) * sizeof(customer_record) + 128;
    if (bytes.size() < at + 30) return {};
    return std::string(bytes.c_str() + at);
}

}  // namespace

// The fixture is the link's host (texts "T<n>", the messages shown, the later work it runs) and the
// main window of its pop-up menus.
class SpotLinkTest : public AppFolderFixture, public LinkHost, public ProgramWindow {
protected:
    void show_message(const std::string& t, const std::string& x, int k) override { shown.push_back({t, x, k}); }
    std::string text(int n) const override { return "T" + std::to_string(n); }
    void after(int ms, std::function<void()> then) override {
        later.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), std::move(then)});
    }
    QWidget* owner_window() override { return nullptr; }
    void popup_menu(const std::vector<std::string>& entries, std::function<void(int)> then) override {
        menus.push_back(entries);
        then(menu_choice);
    }

    void SetUp() override {
        AppFolderFixture::SetUp();
        sink.install();
        state = std::make_unique<SpotState>();
        inizializza_globali(*state);
        vorna::make_folders(app(), spot_remote_profile());
        for (const char* f :
             {"Download/Spot", "Download/Playlist", "Download/Sequences", "Download/AudioFiles", "Temp"})
            fs::create_directories(app() + f);
        data = std::make_unique<SpotDataFiles>(SpotDataView::of(*state), SpotDataPorts{.messages = data_messages});
        view.ask = [this](const std::string& text, int flags, std::function<void(int)> then) {
            asked.push_back(text + " / " + std::to_string(flags));
            const int answer = answers.empty() ? 7 : answers.front();
            if (!answers.empty()) answers.pop_front();
            then(answer);
        };
        state->config.folder_texts[0] = "\\Download\\Spot\\";
        state->config.folder_texts[1] = "\\Download\\AudioFiles\\";
        spot = std::make_unique<SpotStudioLink>(
            SpotLinkTables{state->link, state->config, state->breaks, state->spot,
                           state->program.holiday_table.all()},
            *data, *this, SpotLinkPorts{.view = &view, .window = this});
        spot->link().panel().free_disk_space = [](const std::string&) { return std::int64_t{100}; };
    }
    void TearDown() override {
        sim.reset();
        spot.reset();
        AppFolderFixture::TearDown();
    }

    studiosim::StudioSim& start_sim(
        std::map<std::string, std::string> package = studiosim::spot_package_files(3, 4)) {
        studiosim::SimOptions o;
        o.password = encipher_text(kTyped, kDefaultTextCipherKey);
        o.package_extras = std::move(package);
        sim = std::make_unique<studiosim::StudioSim>(o);
        EXPECT_TRUE(sim->start());
        return *sim;
    }

    // Serves the posted messages as the hub does, and the later work that is due.
    bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (const RecordedMessage& m : sink.take())
                spot->handle_message(m.number, m.wparam, m.lparam, m.text);
            for (std::size_t i = 0; i < later.size();) {
                if (later[i].first > std::chrono::steady_clock::now()) {
                    ++i;
                    continue;
                }
                auto then = std::move(later[i].second);
                later.erase(later.begin() + static_cast<std::ptrdiff_t>(i));
                then();
            }
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(2ms);
        }
    }

    // Serves the link until the simulator has a frame the predicate accepts.
    std::optional<studiosim::ReceivedFrame> pump_for(
        const std::function<bool(const studiosim::ReceivedFrame&)>& accept) {
        std::optional<studiosim::ReceivedFrame> got;
        pump_until([&] { return (got = sim->wait_for_frame(accept, 1ms)).has_value(); });
        return got;
    }
    std::optional<studiosim::ReceivedFrame> pump_for_code(std::uint8_t code) {
        return pump_for(
            [code](const studiosim::ReceivedFrame& f) { return f.type == CMD_COMMAND && f.code == code; });
    }

    // Connects, logs in and waits until the package's data are loaded.
    void log_in() {
        spot->tbvornastudionome_Change("Studio One");
        spot->tbvornastudioip_Change("127.0.0.1");
        spot->tbvornastudioporta_KeyUp(std::to_string(sim->port()));
        spot->tbvornastudiopassword_Change(kTyped);
        post_message(WM_APP_CONNECT_TOGGLE);
        ASSERT_TRUE(pump_until([&] { return customers_in(*state) > 0; }, 10s));
    }

    // The zip that the last offer of kind 16 sent, once the simulator has it whole.
    std::string sent_package(std::uint64_t after = 0) {
        std::optional<studiosim::ReceivedFrame> offer;
        pump_until([&] {
            offer = sim->wait_for_frame(
                [](const studiosim::ReceivedFrame& f) {
                    return f.code == CMD_FILE_OFFER && f.parameters.find(";16;") != std::string::npos;
                },
                1ms, after);
            return offer.has_value();
        });
        if (!offer) return {};
        const std::string name = offer->parameters.substr(0, offer->parameters.find(';'));
        std::optional<std::string> bytes;
        pump_until([&] { return (bytes = sim->upload(name)).has_value(); });
        last_offer = offer->parameters;
        return bytes.value_or("");
    }

    // The entries of a zip, and its unpacked files under out.
    std::vector<std::string> unpack(const std::string& zip_bytes, const std::string& out) {
        const std::string path = app() + "got.zip";
        write_text(path, zip_bytes);
        ZipReader r;
        EXPECT_TRUE(r.open(path));
        std::vector<std::string> names;
        for (const ZipEntry& e : r.entries()) names.push_back(e.name);
        EXPECT_TRUE(r.unpack(out).ok);
        return names;
    }

    RecordingSink sink;
    std::unique_ptr<SpotState> state;
    test::FakeMessages data_messages;  // the data files' message window
    std::unique_ptr<SpotDataFiles> data;
    std::unique_ptr<SpotStudioLink> spot;
    std::unique_ptr<studiosim::StudioSim> sim;
    FakeView view;
    std::vector<Shown> shown;
    std::vector<std::string> asked;
    std::deque<int> answers;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> later;
    std::string last_offer;
    std::vector<std::vector<std::string>> menus;
    int menu_choice = -1;
};

TEST_F(SpotLinkTest, LogsInWith236LoadsThePackageAndSavesAndSendsADatedZipOfTheTables) {
    start_sim();
    log_in();
    const auto login = sim->wait_for_code(CMD_LOGIN_SPOT);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->parameters, "VornaSpotRemote;1.0.0.0");
    EXPECT_EQ(login->client, 1);
    const auto package = sim->wait_for_code(CMD_CONFIG_PACKAGE_SPOT);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->client, 2);
    EXPECT_EQ(customers_in(*state), 3);
    EXPECT_EQ(breaks_in(*state), 4);
    EXPECT_TRUE(main_log_contains("Spot data loaded: 3 customers, 4 breaks"));
    EXPECT_EQ(view.cleanups, std::vector<std::int32_t>{0});
    EXPECT_EQ(view.pages_refreshed, 1);
    EXPECT_EQ(view.label, "T922: Studio One");
    EXPECT_EQ(state->program.holiday_table[1], 38346);
    // The reload order: the holidays, then the customers, the breaks and the banners.
    std::vector<std::size_t> at;
    const std::vector<std::string> lines = main_log_texts();
    for (const char* file : {"Download/Holidays.cfg", "Sequences/Customers.dat", "Sequences/Sequences.dat",
                             "Sequences/Banners.dat"}) {
        std::size_t i = 0;
        while (i < lines.size() && lines[i].find(file) == std::string::npos) ++i;
        at.push_back(i);
    }
    EXPECT_LT(at[3], lines.size());
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << testing::PrintToString(at);

    // An edit, then save-and-send (menu 304).
    write_field(state->breaks.customer_table[1].genre, "Edited");
    state->spot.customers_modified = kModified;
    ASSERT_TRUE(spot->save_zip_send());
    EXPECT_EQ(state->spot.customers_modified, 0);
    const std::string zip = sent_package();
    ASSERT_FALSE(zip.empty());
    // "ddmmyyhhnnss.zip;16;<length>;16;" with an empty fifth field.
    ASSERT_GE(last_offer.size(), 17u);
    EXPECT_EQ(last_offer.substr(12, 8), ".zip;16;");
    EXPECT_EQ(last_offer.find_first_not_of("0123456789"), 12u);
    EXPECT_EQ(last_offer.substr(last_offer.size() - 4), ";16;");
    const std::string out = app() + "Unpacked/";
    const auto names = unpack(zip, out);
    // The report templates of the package travel with the tables.
    EXPECT_EQ(names, (std::vector<std::string>{"Sequences/Sequences.dat", "Sequences/Customers.dat",
                                               "Sequences/Banners.dat", "Sequences/LogItem.rtf",
                                               "Sequences/PrintItem.rtf", "Holidays.cfg"}));
    for (const char* f : {"Sequences/Sequences.dat", "Sequences/Customers.dat", "Sequences/Banners.dat"})
        EXPECT_EQ(read_text(out + f), read_text(app_path(std::string("Download/") + f))) << f;
    const std::string customers = read_text(out + "Sequences/Customers.dat");
    EXPECT_EQ(customers.size(), 4 + 4 * sizeof(customer_record));
    EXPECT_EQ(genre_in_file(customers, 1), "Edited");
    EXPECT_EQ(read_text(out + "Holidays.cfg").size(), 68u);
    // The send thread's end: the confirmation.
    ASSERT_TRUE(pump_until([&] { return !shown.empty() && shown.back().title == "T99"; }));
    EXPECT_EQ(shown.back().kind, -1);
}

TEST_F(SpotLinkTest, ADroppedConnectionKeepsTheChangesAndOffersThemAfterTheNextLogin) {
    start_sim();
    log_in();
    write_field(state->breaks.customer_table[2].genre, "Kept");
    state->spot.customers_modified = kModified;
    sim->disconnect(1);
    ASSERT_TRUE(pump_until([&] { return !spot->connected(); }));
    // The closed connection empties the tables and clears the flags, as it always has ...
    EXPECT_EQ(customers_in(*state), 0);
    EXPECT_EQ(breaks_in(*state), 0);
    EXPECT_EQ(state->spot.customers_modified, 0);
    EXPECT_EQ(view.disconnected, 1);
    // ... but the changes wait in the recovery copy.
    ASSERT_TRUE(spot->recovery_waiting());
    EXPECT_EQ(genre_in_file(read_text(SpotStudioLink::recovery_folder() + "Customers.dat"), 2), "Kept");

    answers = {6};
    const auto before = sim->frames().back().sequence;
    log_in();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "T578\r\nT579 / 36");
    const std::string zip = sent_package(before);
    ASSERT_FALSE(zip.empty());
    unpack(zip, app() + "Unpacked/");
    EXPECT_EQ(genre_in_file(read_text(app() + "Unpacked/Sequences/Customers.dat"), 2), "Kept");
    EXPECT_EQ(read_field(state->breaks.customer_table[2].genre), "Kept");
    EXPECT_FALSE(spot->recovery_waiting());
}

// Save-and-send when no offer can start (every side connection busy): the operator is told, and the
// saved changes wait in the recovery copy, which the next login offers back.
TEST_F(SpotLinkTest, ASaveAndSendThatOffersNothingTellsTheOperatorAndKeepsTheChanges) {
    start_sim();
    log_in();
    write_field(state->breaks.customer_table[2].genre, "Waiting");
    state->spot.customers_modified = kModified;
    ConnectionSlots& link_slots = spot->connection_slots();
    for (int i = 1; i <= 30; ++i) link_slots.slot(i).socket = 100000 + i;
    EXPECT_FALSE(spot->save_zip_send());
    for (int i = 1; i <= 30; ++i) link_slots.slot(i).socket = -1;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().title, "T1168");
    EXPECT_EQ(shown.back().text, "T1339");
    EXPECT_EQ(shown.back().kind, 0);
    EXPECT_TRUE(main_log_contains("The spot data are not sent: no free connection"));
    ASSERT_TRUE(spot->recovery_waiting());
    EXPECT_EQ(genre_in_file(read_text(SpotStudioLink::recovery_folder() + "Customers.dat"), 2), "Waiting");

    // The operator logs out (nothing is flagged any more) ...
    post_message(WM_APP_CONNECT_TOGGLE);
    ASSERT_TRUE(pump_until([&] { return !spot->connected(); }));
    pump_until([] { return false; }, 100ms);  // the logout's own end
    EXPECT_TRUE(asked.empty());
    // ... and the next login brings the changes back and sends them.
    answers = {6};
    const auto before = sim->frames().back().sequence;
    log_in();
    ASSERT_EQ(asked.size(), 1u);
    const std::string zip = sent_package(before);
    ASSERT_FALSE(zip.empty());
    unpack(zip, app() + "Unpacked/");
    EXPECT_EQ(genre_in_file(read_text(app() + "Unpacked/Sequences/Customers.dat"), 2), "Waiting");
    // The copy goes once the send thread has confirmed the package.
    ASSERT_TRUE(pump_until([&] { return !spot->recovery_waiting(); }));
    EXPECT_EQ(shown.back().title, "T99");
}

// A package the studio does not take is not confirmed: the changes stay in the recovery copy until a
// later package is there.
TEST_F(SpotLinkTest, TheRecoveryCopyStaysUntilThePackageIsConfirmed) {
    start_sim();
    log_in();
    sim->set_offer_policy([](const std::string&, int kind, std::int64_t) { return kind != 16; });
    write_field(state->breaks.customer_table[1].genre, "Refused");
    state->spot.customers_modified = kModified;
    ASSERT_TRUE(spot->save_zip_send());
    EXPECT_EQ(state->spot.customers_modified, 0);
    ASSERT_TRUE(pump_for_code(CMD_FILE_OFFER));
    // The packages are named by the second: the next one gets a name of its own.
    pump_until([] { return false; }, 1100ms);
    EXPECT_TRUE(spot->recovery_waiting());
    EXPECT_EQ(genre_in_file(read_text(SpotStudioLink::recovery_folder() + "Customers.dat"), 1), "Refused");

    sim->set_offer_policy({});
    const auto before = sim->frames().back().sequence;
    ASSERT_TRUE(spot->save_zip_send());
    ASSERT_FALSE(sent_package(before).empty());
    ASSERT_TRUE(pump_until([&] { return !spot->recovery_waiting(); }));
}

TEST_F(SpotLinkTest, TheDisconnectQuestions) {
    start_sim();
    log_in();
    // A waiting upload list, answered yes: the uploads go first, the connection stays.
    write_text(spot->link().session().upload_list_path, "\\Download\\Spot\\a.mp3\r\n18\r\n");
    answers = {6};
    post_message(WM_APP_CONNECT_TOGGLE);
    pump_until([] { return false; }, 100ms);
    EXPECT_EQ(view.cmdtermina_clicks, 1);
    EXPECT_TRUE(spot->connected());

    // No, then cancel to the changed data: logged out, the changes let go (no recovery copy).
    state->spot.sequences_modified = kModified;
    answers = {7, 2};
    post_message(WM_APP_CONNECT_TOGGLE);
    ASSERT_TRUE(pump_for([](const studiosim::ReceivedFrame& f) { return f.type == CMD_LOGOUT; }));
    ASSERT_TRUE(pump_until([&] { return !spot->connected(); }));
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1], "T1177 / 36");
    EXPECT_EQ(asked[2], "T578\r\nT579 / 35");
    EXPECT_EQ(breaks_in(*state), 0);
    EXPECT_EQ(state->spot.sequences_modified, 0);
    EXPECT_FALSE(spot->recovery_waiting());
}

TEST_F(SpotLinkTest, APackageWhoseEntryWouldLeaveTheFolderIsRefusedWhole) {
    auto package = studiosim::spot_package_files(3, 4);
    package["../evil.txt"] = "x";
    start_sim(package);
    spot->tbvornastudionome_Change("Studio One");
    spot->tbvornastudioip_Change("127.0.0.1");
    spot->tbvornastudioporta_KeyUp(std::to_string(sim->port()));
    spot->tbvornastudiopassword_Change(kTyped);
    spot->connect_or_disconnect();
    ASSERT_TRUE(
        pump_until([&] { return main_log_contains("The configuration package was not unpacked"); }, 10s));
    EXPECT_FALSE(fs::exists(app() + "evil.txt"));
    EXPECT_FALSE(fs::exists(app() + "Download/Sequences/Customers.dat"));
    EXPECT_EQ(customers_in(*state), 0);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().title, "ChilkatZip");
    EXPECT_EQ(shown.back().kind, 0);
}

// The studio announces its package with a length that is no whole number above 0: nothing is asked
// for and nothing is stored; the operator is told.
TEST_F(SpotLinkTest, APackageAnnouncedWithoutAValidLengthIsRefused) {
    start_sim();
    sim->set_handler(CMD_CONFIG_PACKAGE_SPOT, [](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
        s.offer_stream(f.client, s.package_bytes());
        s.send_command(f.client, CMD_CONFIG_PACKAGE_SPOT, "C:\\Temp\\Package.zip;abc");
    });
    spot->tbvornastudionome_Change("Studio One");
    spot->tbvornastudioip_Change("127.0.0.1");
    spot->tbvornastudioporta_KeyUp(std::to_string(sim->port()));
    spot->tbvornastudiopassword_Change(kTyped);
    post_message(WM_APP_CONNECT_TOGGLE);
    for (const char* length : {"abc", "-5", "0"}) {
        SCOPED_TRACE(length);
        // The first comes as the answer to the login's request; the others on the control connection.
        if (length[0] != 'a')
            ASSERT_TRUE(sim->send_command(1, CMD_CONFIG_PACKAGE_SPOT, std::string("Package.zip;") + length));
        ASSERT_TRUE(pump_until([&] { return !shown.empty() && shown.back().title == "T1169"; }, 10s));
        EXPECT_NE(shown.back().text.find("T1900\r\n"), std::string::npos) << shown.back().text;
        shown.clear();
    }
    for (const auto& f : sim->frames()) EXPECT_NE(f.code, CMD_RECEIVE_FILE) << "nothing is asked for";
    for (const auto& e : fs::directory_iterator(app() + "Temp"))
        EXPECT_EQ(e.path().filename().string().find("Package.zip"), std::string::npos) << e.path();
    EXPECT_EQ(customers_in(*state), 0);
}

TEST_F(SpotLinkTest, TransfersWithTheSpotProgramsKindsAndFolders) {
    start_sim();
    log_in();
    // A customer's spot: the fifth field names the customer; the file arrives whole.
    write_text(app() + "Download/Spot/spot_1_1.mp3", "spot bytes");
    spot->offer_file("\\Download\\Spot\\spot_1_1.mp3", 18);
    const auto offer = pump_for_code(CMD_FILE_OFFER);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->parameters, "spot_1_1.mp3;18;10;16;Customer 01");
    std::optional<std::string> got;
    ASSERT_TRUE(pump_until([&] { return (got = sim->upload("spot_1_1.mp3")).has_value(); }));
    EXPECT_EQ(*got, "spot bytes");

    // Midstream tags: the base name + ".txt".
    spot->request_file("A.mp3", 17);
    const auto request = pump_for_code(CMD_FILE_REQUEST);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->parameters, "A.txt;17");

    // Delete orders: only a plain name in the kind's folders, and only the kinds the spot program
    // deletes (audio files, videos).
    write_text(app() + "evil", "outside");
    write_text(app() + "Download/Playlist/a.vornap", "list");
    write_text(app() + "Download/Spot/gone.mp3", "spot");
    sim->send_delete_order(1, "..\\..\\evil", 4);
    sim->send_delete_order(1, "a.vornap", 2);
    sim->send_delete_order(1, "gone.mp3", 4);
    ASSERT_TRUE(pump_until([&] { return !fs::exists(app() + "Download/Spot/gone.mp3"); }));
    EXPECT_TRUE(fs::exists(app() + "evil"));
    EXPECT_TRUE(fs::exists(app() + "Download/Playlist/a.vornap"));

    // A tail offer, kept by the studio under its name.
    write_text(app() + "Download/Spot/tail.mp3", "tail");
    spot->offer_tail_file("\\Download\\Spot\\tail.mp3", "Customer 01__tail.mp3", 1, 5);
    const auto tail = pump_for_code(CMD_TAIL_OFFER);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->parameters, ";Customer 01__tail.mp3;29;4;1;5;");
    ASSERT_TRUE(pump_until([&] { return sim->upload("Customer 01__tail.mp3").has_value(); }));
}

TEST_F(SpotLinkTest, ThePackageOfTheSpotData) {
    // None of the files: Holidays.cfg alone, written from the table (68 bytes).
    state->program.holiday_table[0] = 37987;
    const std::string only = spot->zip_data_files(CMD_CONFIG_PACKAGE_SPOT);
    ASSERT_FALSE(only.empty());
    EXPECT_EQ(fs::path(only).filename().string().size(), 16u);  // ddmmyyhhnnss.zip
    EXPECT_EQ(unpack(read_text(only), app() + "One/"), std::vector<std::string>{"Holidays.cfg"});
    const std::string holidays = read_text(app() + "One/Holidays.cfg");
    ASSERT_EQ(holidays.size(), 68u);
    EXPECT_EQ(holidays.substr(0, 4), std::string("\xC3\xF5\x0C\x41", 4));

    // All five: six entries in the table's order.
    for (const char* f : {"Sequences.dat", "Customers.dat", "Banners.dat", "LogItem.rtf", "PrintItem.rtf"})
        write_text(app() + "Download/Sequences/" + f, f);
    const std::string all = spot->zip_data_files(CMD_CONFIG_PACKAGE_SPOT);
    EXPECT_EQ(unpack(read_text(all), app() + "All/"),
              (std::vector<std::string>{"Sequences/Sequences.dat", "Sequences/Customers.dat",
                                        "Sequences/Banners.dat", "Sequences/LogItem.rtf",
                                        "Sequences/PrintItem.rtf", "Holidays.cfg"}));
    // Another kind writes nothing; without a connection save-and-send offers nothing and the flags stay.
    EXPECT_EQ(spot->zip_data_files(CMD_CONFIG_PACKAGE), "");
    state->spot.banners_modified = kModified;
    EXPECT_FALSE(spot->save_zip_send());
    EXPECT_EQ(state->spot.banners_modified, kModified);
}

TEST_F(SpotLinkTest, TheHubsFileSentAndTransferRows) {
    connection_slot& s = spot->connection_slots().slot(3);
    s.transfer_kind = 16;
    write_field(s.transfer_folder, "\\Temp\\");
    write_field(s.transfer_file_name, "p.zip");
    // A failed send is not confirmed.
    EXPECT_TRUE(spot->handle_message(WM_APP_FILE_SENT, 3, -1, {}));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(spot->handle_message(WM_APP_FILE_SENT, 3, 100, {}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "T99");
    // A received package of 0 bytes changes and shows nothing.
    EXPECT_TRUE(spot->handle_message(WM_APP_FILE_RECEIVED, 3, 0, {}));
    EXPECT_EQ(shown.size(), 1u);
    // Rows for slots 1..10 only.
    EXPECT_TRUE(spot->handle_message(WM_APP_TRANSFER_START, 5000, 3, {}));
    EXPECT_TRUE(spot->transfer_row(3).shown);
    EXPECT_EQ(spot->transfer_row(3).maximum, 5000);
    EXPECT_EQ(spot->transfer_row(3).label, "\\Temp\\p.zip");
    EXPECT_TRUE(spot->handle_message(WM_APP_TRANSFER_PROGRESS, 0, 11, {}));
    EXPECT_FALSE(spot->handle_message(WM_APP_QUIT_REQUEST, 0, 0, {})) << "the program's own";
}

// Nobody to answer the changed-data question (no question window): the logout goes on and the
// changes wait in the recovery copy.
TEST_F(SpotLinkTest, AnUnansweredDisconnectQuestionKeepsTheChanges) {
    start_sim();
    log_in();
    state->spot.banners_modified = kModified;
    answers = {0};
    post_message(WM_APP_CONNECT_TOGGLE);
    ASSERT_TRUE(pump_until([&] { return !spot->connected(); }));
    EXPECT_TRUE(spot->recovery_waiting());
    EXPECT_EQ(state->spot.banners_modified, 0);
}

// The address book's menu (list 25): its first entry removes the selected studio and refills the list.
TEST_F(SpotLinkTest, TheAddressBooksMenuRemovesAStudio) {
    start_sim();
    log_in();
    ASSERT_EQ(view.book.size(), 1u);
    menu_choice = 2;  // the menu's last entry (text 64) does nothing
    spot->handle_message(WM_APP_LIST_COMMAND, 25, 0, {});
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (std::vector<std::string>{"T524", "-", "T64"}));
    EXPECT_EQ(view.book.size(), 1u);
    view.selected = view.book[0];
    menu_choice = 0;
    spot->handle_message(WM_APP_LIST_COMMAND, 25, 0, {});
    EXPECT_TRUE(view.book.empty());
}
