// studiosim: a loopback studio server for the demo; prints its port and serves until it is stopped.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/text/text_cipher.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/demo_studio.h"
#include "tools/studiosim/demo_package.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/studio_sim.h"

namespace {

// The demo studio's files (tools/studiosim/demo, written by make_demo_fixtures.py) and its media (made
// by the build from --demo-media-list).
constexpr const char* kDemoFixtures = VORNA_STUDIOSIM_DEMO_DIR;
// Set when the program is built; main uses it only without --media and only if the folder exists.
constexpr const char* kDemoMedia = VORNA_STUDIOSIM_DEMO_MEDIA_DIR;

// Writes to the error stream, so that the output of --demo-media-list stays free of it. It only
// prints: the callers end the program with code 2. The defaults in the text are written out by
// hand and must follow those set in main.
void usage() {
    std::cerr
        << "usage: studiosim --demo [--port N] [--password P] [--password-key HEX16] [--fixtures DIR]\n"
           "                 [--media DIR] [--level N] [--studio-name NAME] [--a3] [--spot]\n"
           "                 [--remote-audio FILE [--remote-audio-rate N]]\n"
           "       studiosim --demo-media-list [--fixtures DIR]\n"
           "  --port N         the port on 127.0.0.1 (default 47233, the program's --demo-connect;\n"
           "                   0 takes any free port, printed when listening)\n"
           "  --password P     the password as the operator types it (default \"demo\"); frames carry\n"
           "                   its stored form, enciphered with the password key\n"
           "  --password-key   the installation's 8-byte password key as 16 hexadecimal digits\n"
           "  --fixtures DIR   files of the configuration package and of downloads (default: the\n"
           "                   demo studio's song archive and playlists); the package always holds a\n"
           "                   VornaStudiocfg.tmp (a generated one when DIR has none); after the\n"
           "                   login the studio announces DIR's edit_list.vornap as a playlist; the\n"
           "                   remote search and the remote folders see DIR's songs and media\n"
           "                   under C:\\VornaStudio\\\n"
           "  --media DIR      the studio computer's media, served on request and seen by the search\n"
           "                   and the folders under C:\\VornaStudio\\ (default: the demo's media,\n"
           "                   which the build makes); never part of the package\n"
           "  --spot           the package also holds the spot program's data: 12 customers with 2\n"
           "                   spots each, 24 breaks from 06:00 in three bands, the report templates\n"
           "                   and the holidays\n"
           "  --demo-media-list\n"
           "                   prints the media the demo needs (path, seconds, hertz, sound; one a\n"
           "                   line) and ends; the build makes them from this list\n"
           "  --a3             end frames to new clients with four 0xA3 bytes instead of \"&&&&\"\n"
           "  --remote-audio FILE\n"
           "                   the studio's live audio: a remote-audio request (15) is answered with a\n"
           "                   port (16) on which FILE's bytes are sent plain, in real time at\n"
           "                   --remote-audio-rate bytes a second (default 16000, 0 = at once)\n";
}

// Printable form of frame bytes for the console: the password is never part of it.
std::string printable(std::string_view bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // unsigned char keeps bytes from 0x80 up positive, so that c >> 4 stays within the 16 digits.
    for (unsigned char c : bytes) {
        // The backslash is escaped as well, so a "\x" in the output is always an escape and never
        // text from the frame. Byte 0xA3 comes out as "\xA3", while "&" passes unchanged.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// 16 hexadecimal digits as an 8-byte key.
bool parse_key(std::string_view hex, vorna::CipherKey& key) {
    // With the length fixed at 16, the index 2 * i + j below runs from 0 to 15 and needs no check
    // of its own.
    if (hex.size() != 16) return false;
    for (std::size_t i = 0; i < 8; ++i) {
        unsigned value = 0;
        for (std::size_t j = 0; j < 2; ++j) {
            const char c = hex[2 * i + j];
            // The first digit moves up to the high half: "4F" gives 4, then 4 * 16 + 15 = 79.
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                // Bytes before the bad digit have already been stored, so the caller must not use
                // the key after a false return; main ends the program.
                return false;
            }
        }
        key[i] = static_cast<std::uint8_t>(value);
    }
    return true;
}

}  // namespace

// Reads the options, fills in the default folders, adds the demo data, then starts the simulator
// and sleeps until SIGINT or SIGTERM. Returns 2 for a wrong command line, 1 when the simulator
// does not start, and 0 after a normal stop or a printed media list.
int main(int argc, char** argv) {
    vorna::studiosim::SimOptions options;
    options.port = vorna::kDemoStudioPort;
    options.studio_name = std::string(vorna::kDemoStudioName);
    std::string password(vorna::kDemoStudioPassword);
    vorna::CipherKey key = vorna::kDefaultTextCipherKey;
    bool demo = false;
    bool media_list = false;
    bool fixtures_given = false;
    bool media_given = false;
    bool spot = false;
    int remote_audio_rate = 16000;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option. Call it once for an option; with no argument left it ends the
        // program.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--demo") {
            demo = true;
        } else if (arg == "--demo-media-list") {
            media_list = true;
        } else if (arg == "--media") {
            options.media_folder = value();
            media_given = true;
        } else if (arg == "--port") {
            const long port = std::strtol(value().c_str(), nullptr, 10);
            // Tested while still a long: cast to 16 bits first, 65536 would turn into 0 and pass
            // as "any free port".
            if (port < 0 || port > 65535) {
                usage();
                return 2;
            }
            options.port = static_cast<std::uint16_t>(port);
        } else if (arg == "--password") {
            password = value();
        } else if (arg == "--password-key") {
            if (!parse_key(value(), key)) {
                usage();
                return 2;
            }
        } else if (arg == "--fixtures") {
            options.fixtures_folder = value();
            // Kept apart from the folder's text, so that an empty name given on purpose still
            // counts and the default folder is not put in its place.
            fixtures_given = true;
        } else if (arg == "--level") {
            options.login_level = static_cast<std::int32_t>(std::strtol(value().c_str(), nullptr, 10));
        } else if (arg == "--studio-name") {
            options.studio_name = value();
        } else if (arg == "--remote-audio") {
            options.remote_audio.file = value();
        } else if (arg == "--remote-audio-rate") {
            remote_audio_rate = static_cast<int>(std::strtol(value().c_str(), nullptr, 10));
            if (remote_audio_rate < 0) {
                usage();
                return 2;
            }
        } else if (arg == "--spot") {
            spot = true;
        } else if (arg == "--a3") {
            options.terminator = vorna::FrameTerminator::a3;
        } else {
            usage();
            return 2;
        }
    }
    // Comes before the test for --demo and the look for the media folder, since the build asks for
    // this list in order to make that folder.
    if (media_list) {
        std::cout << vorna::studiosim::demo_media_list(fixtures_given ? options.fixtures_folder
                                                                      : kDemoFixtures);
        return 0;
    }
    if (!demo) {
        usage();
        return 2;
    }
    options.remote_audio.bytes_per_second = remote_audio_rate;
    std::error_code ec;
    if (!fixtures_given) {
        // With an error code passed in, a folder that is absent or cannot be read gives false
        // instead of an exception, and the studio still starts without it.
        if (std::filesystem::is_directory(kDemoFixtures, ec)) {
            options.fixtures_folder = kDemoFixtures;
        } else {
            std::cerr << "studiosim: no demo fixtures at " << kDemoFixtures << "; the package is empty\n";
        }
    }
    if (!media_given) {
        if (std::filesystem::is_directory(kDemoMedia, ec)) {
            options.media_folder = kDemoMedia;
        } else {
            std::cerr << "studiosim: no demo media at " << kDemoMedia
                      << " (the build makes them with ffmpeg); songs and other media are not found\n";
        }
    }
    // Must follow the choice of the fixtures folder, where it looks for the playlist to announce.
    vorna::studiosim::add_demo_studio(options, spot);
    // Enciphered only after all options are read, so --password and --password-key may come in
    // either order.
    options.password = vorna::encipher_text(password, key);

    // The serving threads inherit this mask; the main thread waits for the stop signal.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // Must come before start(): a thread takes over the mask of the one that creates it. With the
    // signals left unblocked, their default action would end the process before sigwait could
    // return and stop() run.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // A client that closes its connection early then makes a write fail with an error instead of
    // ending the whole process.
    signal(SIGPIPE, SIG_IGN);

    vorna::studiosim::StudioSim sim(options);
    // Set before start(), so that the first client's frames are logged too.
    sim.set_frame_observer([](vorna::studiosim::StudioSim&, const vorna::studiosim::ReceivedFrame& f) {
        std::cout << "client " << f.client << (f.password_ok ? " <- " : " <- (wrong password) ")
                  << printable(vorna::frame_log_text(f.frame, 80)) << std::endl;
    });
    if (!sim.start()) return 1;
    // The port is asked from the simulator after the start, because with --port 0 the number is
    // not known earlier. endl flushes, so a script reading through a pipe sees the line at once.
    std::cout << "studiosim listening on 127.0.0.1:" << sim.port() << std::endl;

    int signal_number = 0;
    // Takes either of the two blocked signals as an ordinary return, so the stop runs here in
    // normal code and not in a signal handler.
    sigwait(&stop_signals, &signal_number);
    sim.stop();
    std::cout << "studiosim stopped" << std::endl;
    return 0;
}
