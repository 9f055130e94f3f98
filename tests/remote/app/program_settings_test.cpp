// The installation settings file: what it sets, what it refuses, and that the running program takes
// its code page, password key and update service from it.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <filesystem>

#include "app_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/text/code_page.h"
#include "remote/app/components_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/process/program_settings.h"
#include "support/test_support.h"

namespace vorna {
namespace {

// Small ini files are written to a temporary folder and read back, and each value is checked
// either in the resulting settings or in the notes that collect what was refused. The first two
// tests call read_program_settings directly. The third puts the file in an app folder, builds the
// whole program on it and follows the values into its options, its components, the code page and
// the debug log. That last test changes the app folder and the code page of the whole process, so
// it puts both back at its end.
TEST(ProgramSettingsTest, ValuesAreTakenAndBadOnesLeaveANoteWithoutTheKey) {
    test::TempFolder folder("settings");
    // none.ini is never written: a missing file counts as no settings at all, not as a fault worth
    // a note.
    EXPECT_TRUE(read_program_settings(folder.file("none.ini")).notes.empty());

    // A SHA-256 sum is 64 hex digits, and "a" is one of them, so this has a valid form.
    const std::string sum(64, 'a');
    test::write_text(folder.file("good.ini"),
                     "; the installation's own values\n"
                     "[Text]\nCodePage=WINDOWS-1250\n"
                     "[StudioLink]\nPasswordKey=0102030405060708\n"
                     "[Media]\nContainerKey=a0b0c0d0e0f00010\n"
                     "[Components]\nServiceAddress=https://updates.example.org/\n"
                     "[PackageChecksums]\nFFmpeg.zip=" +
                         sum + "\n");
    ProgramSettings good = read_program_settings(folder.file("good.ini"));
    EXPECT_TRUE(good.notes.empty());
    EXPECT_EQ(good.code_page, "WINDOWS-1250");
    EXPECT_EQ(good.password_key, (CipherKey{1, 2, 3, 4, 5, 6, 7, 8}));
    // Each pair of digits gives one byte in file order: a0 becomes 0xA0, and the 00 in seventh
    // place stays a byte like the others.
    EXPECT_EQ(good.container_constant, (CipherKey{0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0x00, 0x10}));
    // The slash that ends the address in the file is dropped.
    EXPECT_EQ(good.service_base_address, "https://updates.example.org");
    // The file says FFmpeg.zip, yet the entry is found in lower case, so lookups must use the
    // lower-case name.
    EXPECT_EQ(good.package_sha256.at("ffmpeg.zip"), sum);

    // Each value breaks one rule: 14 digits where a key has 16, zz which is not hex, a file:
    // address, and 4 digits where a checksum has 64.
    test::write_text(folder.file("bad.ini"),
                     "[StudioLink]\nPasswordKey=01020304050607\n"
                     "[Media]\nContainerKey=zz02030405060708\n"
                     "[Components]\nServiceAddress=file:///etc/passwd\n"
                     "[PackageChecksums]\nffmpeg.zip=1234\n");
    ProgramSettings bad = read_program_settings(folder.file("bad.ini"));
    EXPECT_FALSE(bad.password_key);
    EXPECT_FALSE(bad.container_constant);
    EXPECT_FALSE(bad.service_base_address);
    EXPECT_TRUE(bad.package_sha256.empty());
    ASSERT_EQ(bad.notes.size(), 4u);
    // Notes can end up in the debug log, as the last test shows, so a refused key must not be
    // quoted in one.
    for (const std::string& note : bad.notes)
        EXPECT_EQ(note.find("01020304050607"), std::string::npos) << note;
}

TEST(ProgramSettingsTest, OnlineServicesDefaultToTheRealOnesAndTakeOnlyUsableValues) {
    test::TempFolder folder("settings-online");
    // Taken by value, because the settings it is read from are a temporary that ends with this
    // statement.
    const OnlineServiceSettings defaults = read_program_settings(folder.file("none.ini")).online_services;
    EXPECT_EQ(defaults.catalogue_accounts_address, "https://accounts.spotify.com");
    EXPECT_EQ(defaults.catalogue_api_address, "https://api.spotify.com");
    EXPECT_EQ(defaults.repertoire_address, "https://repertoire.bmi.com");
    EXPECT_TRUE(defaults.catalogue_client_id.empty());
    EXPECT_TRUE(defaults.repertoire_cookie.empty());
    EXPECT_EQ(defaults.speech_elevenlabs_address, "https://api.elevenlabs.io");
    EXPECT_EQ(defaults.speech_google_cloud_address, "https://texttospeech.googleapis.com");
    EXPECT_EQ(defaults.ai_openai_address, "https://api.openai.com");
    EXPECT_TRUE(defaults.ai_wait_page.empty()) << "the program's own service gives the waiting page";

    const std::string id = "0123456789abcdef0123456789abcdef";
    const std::string secret = "fedcba9876543210fedcba9876543210";
    test::write_text(
        folder.file("good.ini"),
        "[Catalogue]\nAccountsAddress=http://127.0.0.1:5000/\nApiAddress=http://127.0.0.1:5001\n"
        "ClientId=" +
            id + "\nClientSecret=" + secret +
            "\n[Repertoire]\nAddress=http://127.0.0.1:5002\nCookie=\"a=1; b=2\"\n"
            "[Speech]\nGeminiAddress=http://127.0.0.1:5003/\nOpenAIAddress=javascript:x\n"
            "[AI]\nClaudeAddress=http://127.0.0.1:5004/\nWaitPage=http://127.0.0.1:5004/wait.html\n");
    const ProgramSettings good = read_program_settings(folder.file("good.ini"));
    // One refused value does not hold back its neighbours: the others in this file are taken.
    EXPECT_EQ(good.notes.size(), 1u) << "the unusable speech address";
    EXPECT_EQ(good.online_services.catalogue_accounts_address, "http://127.0.0.1:5000");
    EXPECT_EQ(good.online_services.catalogue_api_address, "http://127.0.0.1:5001");
    EXPECT_EQ(good.online_services.catalogue_client_id, id);
    EXPECT_EQ(good.online_services.catalogue_client_secret, secret);
    EXPECT_EQ(good.online_services.repertoire_address, "http://127.0.0.1:5002");
    // The quotes around the value are gone, while the semicolon inside it is kept.
    EXPECT_EQ(good.online_services.repertoire_cookie, "a=1; b=2");
    EXPECT_EQ(good.online_services.speech_gemini_address, "http://127.0.0.1:5003");
    // A refused address leaves the default in place, unlike service_base_address above, which
    // stays unset.
    EXPECT_EQ(good.online_services.speech_openai_address, "https://api.openai.com");
    EXPECT_EQ(good.online_services.ai_claude_address, "http://127.0.0.1:5004");
    EXPECT_EQ(good.online_services.ai_wait_page, "http://127.0.0.1:5004/wait.html");
    EXPECT_EQ(good.online_services.ai_openai_address, "https://api.openai.com");

    // The length is right at 32 characters; only the final X is not a hex digit.
    const std::string bad_secret = "FEDCBA9876543210FEDCBA987654321X";
    test::write_text(folder.file("bad.ini"),
                     "[Catalogue]\nApiAddress=ftp://x\nClientSecret=" + bad_secret + "\n");
    const ProgramSettings bad = read_program_settings(folder.file("bad.ini"));
    EXPECT_EQ(bad.online_services.catalogue_api_address, "https://api.spotify.com");
    EXPECT_TRUE(bad.online_services.catalogue_client_secret.empty());
    ASSERT_EQ(bad.notes.size(), 2u);
    for (const std::string& note : bad.notes) EXPECT_EQ(note.find(bad_secret), std::string::npos) << note;
}

TEST(ProgramSettingsTest, TheProgramRunsOnTheInstallationsValues) {
    // Keeps Qt's standard paths away from the user's real folders, so it comes before the program
    // is made.
    QStandardPaths::setTestModeEnabled(true);
    test::TempFolder folder("settings-program");
    const std::string previous_app = app_folder();
    const std::string app = folder.path() + "app/";
    std::filesystem::create_directories(app);
    test::write_text(app + "VornaStudioRemote.ini",
                     "[Text]\nCodePage=WINDOWS-1250\n"
                     "[StudioLink]\nPasswordKey=0102030405060708\n"
                     "[Components]\nServiceAddress=http://127.0.0.1:9/\nPasswordKey=x\n"
                     "[PackageChecksums]\nffmpeg.zip=nothex\n");
    ProgramOptions o = test::quiet_program_options(app);
    auto program = make_remote_program(std::move(o));
    // Already true before start(), so the file has to be in place when the program is made.
    EXPECT_EQ(program->options().password_key, (CipherKey{1, 2, 3, 4, 5, 6, 7, 8}));
    auto& components = *program->part<ProgramComponents>();
    EXPECT_EQ(components.settings().service_base_address, "http://127.0.0.1:9");
    ASSERT_TRUE(program->start());
    EXPECT_EQ(ansi_code_page(), "WINDOWS-1250");
    const std::string log = test::read_text(debug_log_path());
    // A checksum is no secret, so this note may quote the refused value along with its section and
    // name.
    EXPECT_NE(log.find("PackageChecksums/ffmpeg.zip \"nothex\" cannot be used"), std::string::npos) << log;
    // The program ends first, while its folder still exists and before the process-wide values
    // change under it.
    program.reset();
    set_ansi_code_page(kDefaultAnsiCodePage);
    set_app_folder(previous_app);
}

}  // namespace
}  // namespace vorna
