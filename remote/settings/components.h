// Component checks, downloads and updates: the download routine with its progress window, the
// unpacking of zip packages, version comparison, the update check and the texts of connection failures.
//
// On this system the outside programs (7z, ffmpeg, yt-dlp, deno) come from the system's packages: a
// program found on the search path counts as present, a missing one is reported with the Debian
// package that provides it, and nothing is fetched for it. A downloaded package is unpacked only when
// its SHA-256 matches the one the settings name for it, and a downloaded program is never started.
//
// Threading contract: scaricacomponente, checkupdates and the asynchronous unzip_package wait for
// their downloads, unpacking and questions, so the program runs them on a worker thread, never on the
// user-interface thread; they reach the progress and message windows only through the hub
// (send_message for progress, post_message for messages). The synchronous unzip_package runs on any
// thread. The pure helpers (controllaversioni, connect_fail_text, the addresses) run on any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/language_texts.h"

namespace vorna {

// The maker's web service, a setting; this is only its default value.
inline constexpr std::string_view kDefaultServiceBaseAddress = "https://www.vornaradio.com";

// The settings these routines read.
struct ComponentSettings {
    std::string service_base_address{kDefaultServiceBaseAddress};
    std::string program_version;  // "1.81.4.8"
    // SHA-256 (hexadecimal, either case) of each package that may be unpacked, by the package's file
    // name in lower case ("ffmpeg.zip"). A package without an entry is not unpacked.
    std::map<std::string, std::string> package_sha256;
    // Folders searched for outside programs; empty = the folders of $PATH.
    std::vector<std::string> program_search_path;
    // The user agent of the web requests; empty = user_agent_text(program_version).
    std::string user_agent;
};

// "VORNAREMOTE/" + version: the user agent of every web request of the program.
std::string user_agent_text(std::string_view program_version);

std::string ffmpeg_download_url(const ComponentSettings& settings);  // base + "/service/ffmpeg.zip"
std::string deno_download_url(const ComponentSettings& settings);    // base + "/service/deno.zip"
std::string update_info_url(const ComponentSettings& settings);      // base + "/service/VornaRemoteLast.txt"

// -1 when dotted version a is older than b, else 0 (up to four numeric parts, missing parts 0).
std::int32_t controllaversioni(std::string_view a, std::string_view b);

// The text of a connection failure code of the HTTP client (HttpResult::connect_fail_reason).
std::string connect_fail_text(int code);

// The compiler runtime of the other platform has no counterpart here: logs one line, true.
bool VC_Init();

// The full path of an executable program named name (a bare name) in the search path; "" when none.
std::string find_program(std::string_view name, const std::vector<std::string>& search_path = {});

// One outside program the start-up looks for.
struct ComponentStatus {
    std::string name;            // "ffmpeg"
    std::string debian_package;  // "ffmpeg"; empty when Debian does not package it
    std::string path;            // where it was found, "" when missing
    bool present = false;
};

// The start-up's component checks (runtime, 7z, ffmpeg, deno), one log line each; no download.
std::vector<ComponentStatus> check_startup_components(const ComponentSettings& settings);

// The video download tool is updated with the system's packages: logs one line, starts nothing.
void update_ytdlp(const ComponentSettings& settings);

// SHA-256 of a file as lower-case hexadecimal; "" when it cannot be read.
std::string file_sha256(const std::string& path);

// What the waiting routines use besides the settings.
struct ComponentContext {
    const LanguageTexts* texts = nullptr;
    ComponentSettings settings;
    // The question dialog (text, buttons separated by "|") answering 11 for the first button, 12 for
    // the second, 2 when cancelled; the calling (worker) thread waits for the answer. Without one the
    // question counts as not answered (2).
    std::function<int(const std::string& text, const std::string& buttons)> ask_with_buttons;
    // Whether the update check offers to download a newer version (the spot program only tells the
    // operator which version is newer and where it is).
    bool download_update = true;
    long connect_timeout_ms = 15000;
    long low_speed_timeout_s = 30;
};

// Downloads address to target (a local path) with the progress window; with install, a ".zip" whose
// checksum matches the settings is unpacked into the program folder. True when the download
// succeeded (and, with install, the package was unpacked).
bool scaricacomponente(const ComponentContext& context, const std::string& address, const std::string& target,
                       bool install);

// Unpacks the zip into folder (see platform/zip for what is refused). With a password it is checked
// first. Asynchronous: the unpacking runs on a thread of its own while this one sends the progress
// value every 55 ms, then sends WM_APP_PROGRESS_END. True when unpacked.
bool unzip_package(const LanguageTexts& texts, const std::string& zip_path, const std::string& folder,
                   const std::string& password, bool asynchronous);

// The update command of the main menu.
void checkupdates(const ComponentContext& context);

}  // namespace vorna
