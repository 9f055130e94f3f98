// Component downloads, package unpacking, version comparison and the update check against a loopback
// web service.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>

#include "components_fixture.h"
#include "platform/http/loopback_http_server.h"
#include "platform/zip/zip_archive.h"
#include "remote/settings/components.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Table-driven: the parts are compared as numbers and not as text, so "1.9" is older than "1.10"
// although the character 9 sorts after 1.
TEST(Controllaversioni, ComparesUpToFourNumericParts) {
    struct Case {
        const char *a, *b;
        int expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"1.2", "1.2.0.1", -1},
             {"1.10", "1.9", 0},
             {"1.9", "1.10", -1},
             {"2.0.0.0", "2", 0},
             {"14.50.35710", "14.50.35710.00", 0},
             {"14.44.35211.00", "14.50.35710.00", -1},
             {"1.x.3", "1.0.4", -1},         // a part that is not a number counts as 0
             {"1.2.3.4.9", "1.2.3.4.1", 0},  // a fifth part is ignored
             {"1.81.4.8", "1.81.4.8", 0},
             {"", "0.0.0.1", -1},
             {"99999999999999999999", "100000000000000000000", -1},  // too long for any integer
         }) {
        // All rows share one expectation, so the trace is what tells which pair failed.
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(controllaversioni(c.a, c.b), c.expected);
    }
}

TEST(ConnectFailText, KnownCodesAndOthers) {
    EXPECT_EQ(connect_fail_text(1), "empty hostname");
    EXPECT_EQ(connect_fail_text(7), "Connect Rejected (or failed for some other reason)");
    EXPECT_EQ(connect_fail_text(106),
              "Server certificate verify failed (the server certificate is expired or the cert's signature "
              "verification failed).");
    // A code without a text of its own falls back to "Error=" and its number.
    EXPECT_EQ(connect_fail_text(8), "Error=8");
}

// Adds a loopback web service to the component set-up, one for each test, so requests counted in
// one test do not include those of another.
class ComponentDownload : public test::ComponentsTest {
protected:
    // Builds a fresh context at each call, so a test can change its copy without touching the next
    // one. texts is borrowed from a function-local static and outlives the context.
    ComponentContext context() {
        ComponentContext c;
        c.texts = &texts;
        // Download addresses are built on this base: the ffmpeg one becomes the base followed by
        // /service/ffmpeg.zip.
        c.settings.service_base_address = server.url("");
        // This version shows up in the default User-Agent and is the one the update check compares
        // with the served version.
        c.settings.program_version = "1.81.4.8";
        // Short limits keep the failing cases quick.
        c.connect_timeout_ms = 2000;
        c.low_speed_timeout_s = 5;
        return c;
    }
    // Writes a zip file with libzip, reads it back as bytes for the server to hand out, and
    // removes it, so that what a test later finds in <App> comes from the download and not from
    // here. Entry names may climb out of the folder, because here they are only stored.
    std::string make_package(const std::vector<std::pair<std::string, std::string>>& entries) {
        int err = 0;
        const std::string path = app() + "package-src.zip";
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        for (const auto& [name, data] : entries) {
            // libzip reads the buffer when the archive is closed, so each entry needs memory that
            // lives until then. The extra byte keeps the allocation above zero for an empty entry.
            char* copy = static_cast<char*>(malloc(data.size() + 1));
            memcpy(copy, data.data(), data.size());
            // The last argument of zip_source_buffer, 1, hands the copy to libzip, which releases
            // it with free(); that is why it comes from malloc and is not freed here.
            zip_file_add(z, name.c_str(), zip_source_buffer(z, copy, data.size(), 1), ZIP_FL_ENC_RAW);
        }
        // The archive is written at this point, so the file must not be read earlier.
        zip_close(z);
        const std::string bytes = test::read_text(path);
        fs::remove(path);
        return bytes;
    }
    test::LoopbackHttpServer server;
};

TEST_F(ComponentDownload, DownloadShowsProgressAndLogsItsCompletion) {
    std::string body(300'000, 'f');
    // 300,000 bytes in pieces of 30,000 make ten pieces with a 5 ms pause, which leaves time for
    // progress messages between the first and the last.
    server.set("/service/ffmpeg.zip", {.body = body, .chunk = 30'000, .chunk_pause_ms = 5});
    const std::string target = app() + "Temp/ffmpeg.zip";

    // With false as the last argument the file is kept as it arrived; the body is no zip and could
    // not be unpacked.
    ASSERT_TRUE(scaricacomponente(context(), ffmpeg_download_url(context().settings), target, false));
    EXPECT_EQ(test::read_text(target), body);

    const auto all = sink.messages();
    // Guards front() and back() below and demands at least one message between the opening and the
    // closing one.
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all.front().number, WM_APP + 104);
    EXPECT_TRUE(all.front().sent);
    const auto [title, text] = texts_of(all.front());
    EXPECT_EQ(title, server.url("/service/ffmpeg.zip"));
    EXPECT_EQ(text, "Downloading ffmpeg\r\nPlease wait...");
    EXPECT_EQ(all.back().number, WM_APP + 105);
    // Leaves out the first and the last message. Every message in between has to be a 114 with 100
    // in lparam; anything else fails the test.
    for (size_t i = 1; i + 1 < all.size(); ++i) {
        EXPECT_EQ(all[i].number, WM_APP + 114);
        EXPECT_EQ(all[i].lparam, 100);
    }

    // The duration differs from run to run, so the text before it and the text after it are looked
    // for separately.
    const std::string log = download_log();
    EXPECT_NE(log.find("Downloading ffmpeg\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Downloading " + target + " completed in "), std::string::npos) << log;
    EXPECT_NE(log.find(" secs.\r\n"), std::string::npos) << log;
    EXPECT_NE(server.requests().at(0).find("User-Agent: VORNAREMOTE/1.81.4.8"), std::string::npos);
}

TEST_F(ComponentDownload, FailedDownloadIsReportedWithItsReason) {
    int closed_port;
    {
        // The port is noted while this server holds it. Once the block ends the server is gone, so
        // a connection to that port finds no listener.
        test::LoopbackHttpServer gone;
        closed_port = gone.port();
    }
    // Announces 9000 bytes, sends 1000 and closes, so the transfer ends 8000 bytes short.
    server.set("/short", {.body = std::string(1000, 'x'), .content_length = 9000, .close_early = true});
    struct Case {
        std::string name, address, reason;
    };
    // An empty reason is found in any text, so the "cut short" row checks the heading and the
    // address but leaves the wording of the reason open.
    const std::vector<Case> cases = {
        {"nothing answers", "http://127.0.0.1:" + std::to_string(closed_port) + "/service/7z.zip",
         "Connect Rejected (or failed for some other reason)"},
        {"not found", server.url("/service/nothing.zip"), "404 Not Found"},
        {"cut short", server.url("/short"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message counts below are meant per case, so the messages of the previous row have to
        // go.
        sink.clear();
        const std::string target = app() + "Temp/component.zip";
        EXPECT_FALSE(scaricacomponente(context(), c.address, target, true));
        // A failed transfer must not leave a partial file that could pass for a complete one.
        EXPECT_FALSE(fs::exists(target));
        const auto errors = messages_numbered(78);
        ASSERT_EQ(errors.size(), 1u);
        const auto [title, text] = texts_of(errors[0]);
        EXPECT_EQ(title, "Download");
        // rfind with position 0 can match only at the start, so this is a test for a prefix: the
        // heading, then the address.
        EXPECT_EQ(text.rfind("The file was not received:\r\n" + c.address + "\r\n", 0), 0u) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(messages_numbered(105).size(), 1u);  // the progress window is hidden again
    }
    EXPECT_NE(download_log().find("\t<"), std::string::npos);
}

TEST_F(ComponentDownload, PackageIsUnpackedOnlyWhenItsChecksumMatches) {
    const std::string package = make_package({{"tool/readme.txt", "hello"}});
    server.set("/service/7z.zip", {.body = package});
    const std::string target = app() + "Temp/7z.zip";

    // No checksum in the settings, then a wrong one: downloaded, refused, not kept, nothing unpacked.
    for (const std::string& named : {std::string(), std::string(64, 'a')}) {
        SCOPED_TRACE(named.empty() ? "no checksum" : "wrong checksum");
        sink.clear();
        ComponentContext c = context();
        // Checksums are looked up by the file name of the package. The empty row adds no entry, so
        // it stands for settings without a checksum.
        if (!named.empty()) c.settings.package_sha256["7z.zip"] = named;
        EXPECT_FALSE(scaricacomponente(c, server.url("/service/7z.zip"), target, true));
        EXPECT_FALSE(fs::exists(app() + "tool/readme.txt"));
        // A package that fails the check is deleted, whereas one that passes it and is refused for
        // its entries stays in Temp.
        EXPECT_FALSE(fs::exists(target));
        ASSERT_EQ(messages_numbered(78).size(), 1u);
        EXPECT_NE(texts_of(messages_numbered(78)[0]).second.find("SHA-256"), std::string::npos);
    }

    sink.clear();
    // The checksum is computed from the served bytes and not written down, because zip entries
    // carry a time and the bytes can differ between runs.
    test::write_text(app() + "expected.zip", package);
    ComponentContext c = context();
    c.settings.package_sha256["7z.zip"] = file_sha256(app() + "expected.zip");
    ASSERT_TRUE(scaricacomponente(c, server.url("/service/7z.zip"), target, true));
    EXPECT_EQ(test::read_text(app() + "tool/readme.txt"), "hello");
    EXPECT_TRUE(messages_numbered(78).empty());
    const auto progress = messages_numbered(104);
    // One 104 opens the download and a second one opens the unpacking, the latter with the path of
    // the package as its title.
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(texts_of(progress[1]), std::make_pair(target, std::string("Unpacking, please wait...")));
}

TEST_F(ComponentDownload, ADownloadedPackageWithATraversalEntryIsRefusedWholeEvenWithItsChecksum) {
    // <App> sits in a folder of its own, so an entry climbing out of it would land beside it.
    const fs::path outside = fs::path(app()).parent_path().parent_path();
    // These paths lie outside <App>, so a file left by an earlier run could otherwise make the
    // checks below fail.
    fs::remove(outside / "escaped.txt");
    fs::remove(outside / "deeper.txt");
    // The harmless entry comes first: an unpacker that checked names one by one while writing
    // would already have produced tool/ok.txt. "tool/../../deeper.txt" goes down one folder and up
    // two, so it ends one level above the target.
    const std::string package = make_package(
        {{"tool/ok.txt", "fine"}, {"../escaped.txt", "evil"}, {"tool/../../deeper.txt", "evil"}});
    server.set("/service/7z.zip", {.body = package});
    test::write_text(app() + "expected.zip", package);
    ComponentContext c = context();
    // With the right checksum in place the package gets past that check, so the refusal must come
    // from its entry names.
    c.settings.package_sha256["7z.zip"] = file_sha256(app() + "expected.zip");
    const std::string target = app() + "Temp/7z.zip";

    EXPECT_FALSE(scaricacomponente(c, server.url("/service/7z.zip"), target, true));
    EXPECT_EQ(test::read_text(target), package) << "downloaded whole and checked";
    EXPECT_FALSE(fs::exists(outside / "escaped.txt"));
    EXPECT_FALSE(fs::exists(outside / "deeper.txt"));
    EXPECT_FALSE(fs::exists(app() + "tool/ok.txt")) << "nothing of a refused package is unpacked";
    const auto errors = messages_numbered(78);
    ASSERT_EQ(errors.size(), 1u);
    // Errors of the unpacking step carry this title, those of the transfer carry "Download".
    EXPECT_EQ(texts_of(errors[0]).first, "ChilkatZip");
    EXPECT_EQ(texts_of(errors[0]).second.rfind(target + "\r\n", 0), 0u) << texts_of(errors[0]).second;
    EXPECT_EQ(sink.messages().back().number, WM_APP + 105) << "the progress window is hidden again";
}

TEST_F(ComponentDownload, DownloadedProgramsAreNeverStarted) {
    const std::string marker = app() + "ran.txt";
    // The served file is a script that creates the marker when run, so a missing marker shows that
    // it was not started.
    const std::string script = "#!/bin/sh\necho ran > " + marker + "\n";
    server.set("/vc14/vc_redist.x86.exe", {.body = script});
    server.set("/libs.7z", {.body = script});
    for (const char* name : {"vc_redist.x86.exe", "libs.7z"}) {
        SCOPED_TRACE(name);
        const std::string target = app() + "Temp/" + name;
        const bool ok = scaricacomponente(
            context(), server.url(std::string(name) == "libs.7z" ? "/libs.7z" : "/vc14/vc_redist.x86.exe"),
            target, true);
        // The two names end differently though their content is the same: libs.7z is a success,
        // while vc_redist.x86.exe returns false and leaves an error line in the log. Both files
        // are kept whole.
        EXPECT_EQ(ok, std::string(name) == "libs.7z");
        EXPECT_EQ(test::read_text(target), script);
        EXPECT_FALSE(fs::status(target).permissions() == fs::perms::none);
        // The saved file has no execute bit for its owner.
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::none);
    }
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_NE(download_log().find("Error on scaricacomponente " + app() + "Temp/vc_redist.x86.exe"),
              std::string::npos);
}

// Needs no web service: these tests call unzip_package directly on files in <App>.
class PackageUnpack : public test::ComponentsTest {};

TEST_F(PackageUnpack, RefusedOrBrokenPackagesPostOneErrorAndUnpackNothing) {
    // A package with an entry climbing out of the target.
    int err = 0;
    const std::string bad = app() + "Temp/bad.zip";
    zip_t* z = zip_open(bad.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // The last argument of zip_source_buffer is 0 because string literals live for the whole
    // program and must not be freed by libzip.
    zip_file_add(z, "ok.txt", zip_source_buffer(z, "ok", 2, 0), 0);
    // Unpacking goes to Download/, so this name would resolve to a file directly in <App>, which
    // is where the last check looks.
    zip_file_add(z, "../escaped.txt", zip_source_buffer(z, "evil", 4, 0), 0);
    zip_close(z);
    test::write_text(app() + "Temp/garbage.zip", "not a zip");

    for (const std::string& path : {bad, app() + "Temp/garbage.zip"}) {
        SCOPED_TRACE(path);
        sink.clear();
        EXPECT_FALSE(unzip_package(texts, path, app() + "Download/", "", false));
        const auto errors = messages_numbered(78);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(texts_of(errors[0]).first, "ChilkatZip");
        EXPECT_EQ(texts_of(errors[0]).second.rfind(path, 0), 0u);
    }
    EXPECT_FALSE(fs::exists(app() + "Download/ok.txt"));
    EXPECT_FALSE(fs::exists(app() + "escaped.txt"));
}

TEST_F(PackageUnpack, WrongPasswordIsReportedBeforeUnpacking) {
    // AES support depends on how libzip was built; without it the locked archive cannot be made,
    // so the test is skipped rather than failed.
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1)) GTEST_SKIP() << "libzip without AES";
    test::write_text(app() + "song.txt", "announcement");
    ASSERT_TRUE(create_zip(app() + "Temp/locked.zip", {{app() + "song.txt", "song.txt"}}, "secret").ok);

    EXPECT_FALSE(unzip_package(texts, app() + "Temp/locked.zip", app() + "Out/", "wrong", false));
    ASSERT_EQ(messages_numbered(78).size(), 1u);
    EXPECT_EQ(texts_of(messages_numbered(78)[0]).second,
              app() + "Temp/locked.zip\r\nThe password of this archive is wrong.");
    // The password is tested before writing starts, so not even an empty file may appear.
    EXPECT_FALSE(fs::exists(app() + "Out/song.txt"));
    // The log must not contain the password of an archive.
    EXPECT_EQ(main_log().find("secret"), std::string::npos);

    EXPECT_TRUE(unzip_package(texts, app() + "Temp/locked.zip", app() + "Out/", "secret", true));
    EXPECT_EQ(test::read_text(app() + "Out/song.txt"), "announcement");
    EXPECT_EQ(sink.messages().back().number, WM_APP + 105);
}

// Replaces the question to the user by a recorder, so a test can see what was asked and choose the
// reply. Of the two replies used here, 12 declines the download and 11 accepts it.
class UpdateCheck : public ComponentDownload {
protected:
    int ask_calls = 0;
    std::string asked_text, asked_buttons;
    int answer = 12;
    ComponentContext update_context() {
        ComponentContext c = context();
        // Captures the fixture and reads answer at the moment of the question, so a test may
        // change the reply between two checks. The context must not outlive the test.
        c.ask_with_buttons = [this](const std::string& text, const std::string& buttons) {
            ++ask_calls;
            asked_text = text;
            asked_buttons = buttons;
            return answer;
        };
        return c;
    }
};

TEST_F(UpdateCheck, NewerServedVersionIsOffered) {
    const std::string installer = "#!/bin/sh\necho installed > " + app() + "installed.txt\n";
    // The version file has two lines: the version, then the address of the installer.
    server.set("/service/VornaRemoteLast.txt",
               {.body = "1.81.5.0\r\n" + server.url("/setup/VornaRemoteSetup.exe") + "\r\n"});
    server.set("/setup/VornaRemoteSetup.exe", {.body = installer});

    checkupdates(update_context());
    EXPECT_EQ(ask_calls, 1);
    EXPECT_EQ(
        asked_text,
        "A new version is available:\r\n1.81.5.0\r\nDo you want to download it now?\r\n(the program restarts "
        "after the update)");
    EXPECT_EQ(asked_buttons, "Yes|No");
    EXPECT_NE(main_log().find("Current version is 1.81.4.8 - New version is 1.81.5.0"), std::string::npos);
    // The request for the version file is the single one after a refusal.
    EXPECT_EQ(server.requests().size(), 1u);  // "No": nothing downloaded

    answer = 11;
    checkupdates(update_context());
    // The installer is saved under a fixed name, which differs from the name in the served
    // address.
    const std::string target = app() + "Temp/VornaRemoteInstall.exe";
    EXPECT_EQ(test::read_text(target), installer);
    EXPECT_FALSE(fs::exists(app() + "installed.txt"));  // downloaded, never started
    const auto infos = messages_numbered(77);
    // The messages were not cleared in between, so the count of one also shows that the first,
    // declined check posted no 77.
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(texts_of(infos[0]).first, "Check for updates");
    EXPECT_NE(texts_of(infos[0]).second.find(target), std::string::npos);
}

TEST_F(UpdateCheck, NotifyOnlyTellsTheNewerVersionWithItsOwnUserAgent) {
    server.set("/service/VornaRemoteLast.txt",
               {.body = "1.81.10.0\r\n" + server.url("/setup/VornaRemoteSetup.exe") + "\r\n"});
    ComponentContext c = update_context();
    // Turns the offer into a plain message: the question is skipped even though answer below would
    // accept, and the address is shown in place of a download.
    c.download_update = false;
    // A User-Agent given in the settings replaces the one built from the program version.
    c.settings.user_agent = "VORNASPOTREMOTE/1.81.4.8";
    answer = 11;
    checkupdates(c);
    EXPECT_EQ(ask_calls, 0);
    const auto infos = messages_numbered(77);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(texts_of(infos[0]).second,
              "A new version is available:\r\n1.81.10.0\r\n" + server.url("/setup/VornaRemoteSetup.exe"));
    ASSERT_EQ(server.requests().size(), 1u);  // the version file only
    EXPECT_NE(server.requests()[0].find("User-Agent: VORNASPOTREMOTE/1.81.4.8"), std::string::npos);
    EXPECT_FALSE(fs::exists(app() + "Temp/VornaRemoteInstall.exe"));
}

TEST_F(UpdateCheck, SameVersionOneLineAndNoAnswer) {
    server.set("/service/VornaRemoteLast.txt", {.body = "1.81.4.8\r\nhttps://example.invalid/setup.exe\r\n"});
    checkupdates(update_context());
    EXPECT_EQ(ask_calls, 0);
    ASSERT_EQ(messages_numbered(77).size(), 1u);
    EXPECT_EQ(texts_of(messages_numbered(77)[0]).second, "You already have the newest version:\r\n1.81.4.8");

    sink.clear();
    server.set("/service/VornaRemoteLast.txt", {.body = "9.0.0.0\r\n"});
    checkupdates(update_context());
    EXPECT_EQ(ask_calls, 0);
    EXPECT_TRUE(sink.messages().empty());

    sink.clear();
    ComponentContext c = update_context();
    // Nothing is expected to listen on port 1, so the connection is refused. No HTTP answer
    // arrives, which is why the message starts with status 0.
    c.settings.service_base_address = "http://127.0.0.1:1";
    checkupdates(c);
    ASSERT_EQ(messages_numbered(78).size(), 1u);
    EXPECT_EQ(
        texts_of(messages_numbered(78)[0]),
        std::make_pair(
            std::string("Check for updates"),
            std::string("An error occurred:\r\n0 - Connect Rejected (or failed for some other reason)")));
}

TEST_F(ComponentDownload, StartupChecksLookOnlyOnThePath) {
    const std::string folder = stub_folder({"ffmpeg"});
    ComponentSettings s;
    // The search path holds just the stub folder, so programs installed on the machine cannot
    // change the result.
    s.program_search_path = {folder};
    const auto list = check_startup_components(s);
    // The entries are read by index below, so a different count has to stop the test here.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(list[0].present);
    EXPECT_EQ(list[0].debian_package, "p7zip-full");
    EXPECT_TRUE(list[1].present);
    EXPECT_EQ(list[1].path, folder + "ffmpeg");
    const std::string log = main_log();
    EXPECT_NE(log.find("Component 7z not found on the search path - install the Debian package p7zip-full"),
              std::string::npos);
    EXPECT_NE(log.find("Component ffmpeg: " + folder + "ffmpeg"), std::string::npos);
    // A missing component is logged with the package to install; no download is attempted.
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace vorna
