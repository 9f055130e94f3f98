// Starting other programs: the shell's "open" of a file, folder or web address, ending processes the
// program started, the video download tool's command, and the support tool.
//
// Programs are always started with an argument list, never through a shell, so no text inside an
// argument (a video address with quotes, blanks or ";") can change what runs. Only programs found on
// the search path (the system's packages) are started, never a downloaded one. A process is ended
// only when this program started it, by its id (and its process group, which holds what it started),
// after checking that the id still names that same process.
//
// Threading contract: every function may be called on any thread. OutsidePrograms keeps the table of
// started processes under one mutex; run_and_wait blocks its caller until the program ends (the
// import workers call run_ytdlp this way), so it must not be called on the user-interface thread for
// programs that run long.
#pragma once

#include <QUrl>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/settings/desktop_open.h"

namespace vorna {

// Opens a URL with the desktop's program for it; the default is QDesktopServices::openUrl. Tests and
// headless runs install their own.
using ShellOpener = std::function<bool(const QUrl& url)>;

// The shell's "open" (show mode 1 normal, 5 shown; the desktop decides the window). Web, mail and ftp
// addresses open in their programs; a local file or folder (a stored path is mapped to the local one)
// opens with its associated program; an executable file is never opened. Logs "ShellExec=" + file +
// " | " + parameters; a failure is logged with the result code of the platform's shell call
// (2 not found, 5 refused, 31 no program for it).
void eseguiunoscritto(const std::string& file, const std::string& parameters, int show_mode,
                      const ShellOpener& opener = {});

// The shell's open as the DesktopOpen port (eseguiunoscritto with show mode 1); tests put a
// recorder in its place.
class ShellOpen final : public DesktopOpen {
public:
    void open_with_desktop(const std::string& target) override;
    void set_shell_opener(std::function<void(const std::string& target)> opener) { replacement_ = std::move(opener); }

private:
    std::function<void(const std::string& target)> replacement_;
};

// The command line as one text for the logs: each argument that holds a blank, a quote or nothing is
// put in double quotes with its quotes doubled (a text for people, never run).
std::string command_line_text(const std::string& program, const std::vector<std::string>& arguments);

// The user's two-letter language code, lower case ("it"), from LC_ALL, LC_MESSAGES, LANG or LANGUAGE;
// "en" when none is set.
std::string user_language_code();

// The arguments of the video download tool after the program itself. The address comes last, after
// "--", so that even an address beginning with "-" is taken as an address.
std::vector<std::string> ytdlp_arguments(const std::string& output_folder, const std::string& language_code,
                                         bool audio_only, bool plain, const std::string& ffmpeg_path,
                                         const std::string& address);

// One download of the video download tool.
struct YtdlpDownload {
    std::string output_folder;  // a local folder ending with "/"; the tool names the file
    std::string address;        // as the operator typed it (ANSI)
    bool audio_only = false;
    bool plain = false;         // without "--add-metadata --embed-thumbnail"
    std::string language_code;  // empty: user_language_code()
};

// Why an address may not go to the video download tool, "" when it may: only http and https
// addresses of at most 512 characters, without control characters (a line break among them).
std::string video_address_problem(std::string_view address);
// The error text of a missing download tool (title "Youtube"): language text 558, CR LF, the program
// and its Debian package.
std::string missing_video_tool_text(const LanguageTexts& texts, const std::string& program);

// The remote-support tools by menu id, settings of the deliverable: names of programs on the path.
struct SupportToolSettings {
    std::string tool_807 = "vornasupremo";
    std::string tool_808 = "orlenta";
};

class OutsidePrograms {
public:
    // search_path: the folders searched for programs; empty = $PATH.
    explicit OutsidePrograms(std::vector<std::string> search_path = {});
    ~OutsidePrograms() = default;
    OutsidePrograms(const OutsidePrograms&) = delete;
    OutsidePrograms& operator=(const OutsidePrograms&) = delete;

    const std::vector<std::string>& search_path() const { return search_path_; }
    // The full path of a program on the search path, "" when missing.
    std::string find(std::string_view name) const;

    // Runs program (a full path) with arguments in working_folder ("" = current) and waits until it
    // ends. Returns its exit code, or -1 when it could not start or was ended by a signal (error then
    // says why). The process is in the table while it runs.
    int run_and_wait(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& working_folder, std::string* error = nullptr);
    // The same; every line the program writes on its output or error channel (ended by a line feed
    // or, as progress lines are, by a carriage return; without its end) goes to on_line, on this
    // thread, while the program runs.
    int run_and_wait(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& working_folder, std::string* error,
                     const std::function<void(const std::string& line)>& on_line);
    // Starts program without waiting; the process stays in the table. Returns its id, or 0.
    std::int64_t start_detached(const std::string& program, const std::vector<std::string>& arguments,
                                const std::string& working_folder, std::string* error = nullptr);

    // Ends processes this program started: by name (program file name, letter case and a ".exe" ending
    // ignored) or, with an empty name, by id. Returns how many were ended. Others are left running and
    // a line says so.
    int System(std::string_view process_name, std::int64_t process_id);

    // The ids of the started processes that still run.
    std::vector<std::int64_t> running() const;

    // The download tool that is missing from the search path ("yt-dlp" or "ffmpeg"), "" when both
    // are there.
    std::string missing_video_tool() const;

    // The video download tool (yt-dlp, with ffmpeg, both from the search path) fetching a video or
    // its audio into the download's folder; waits until the tool ends, so it runs on worker threads.
    // The argument list (ytdlp_arguments) goes to the download log first; each line the tool writes
    // (its progress lines among them) goes to on_line. Returns the tool's exit code (0 = success); a
    // missing tool is shown as an error titled "Youtube" (missing_video_tool_text) and, like a
    // refused address (video_address_problem, logged) or a failure to start, answers -1.
    int run_ytdlp_download(const LanguageTexts& texts, const YtdlpDownload& download,
                           const std::function<void(const std::string& line)>& on_line = {});
    // run_ytdlp_download into <App>/Temp/YouTube/, emptied first.
    int run_ytdlp(const LanguageTexts& texts, const std::string& address, int show_mode, bool audio_only,
                  bool plain, const std::string& language_code = user_language_code(),
                  const std::function<void(const std::string& line)>& on_line = {});

    // The support-menu thread: ends a running copy of the tool that this program started, then starts
    // the tool of the menu id from the search path; a missing tool is shown as an error. Nothing is
    // downloaded. After 5 seconds hide_message_window runs (it must hand the hiding to the
    // user-interface thread). Runs on its own worker thread.
    void avviaassistenza(const LanguageTexts& texts, int menu_id, const SupportToolSettings& tools,
                         const std::function<void()>& hide_message_window = {}, int wait_ms = 5000);

private:
    struct Started {
        std::int64_t pid = 0;
        std::int64_t group = 0;        // process group to end with it, 0 = the process alone
        std::uint64_t start_time = 0;  // of /proc/<pid>/stat, to tell a reused id apart
        std::string name;              // program file name
    };
    void add(Started s);
    void remove(std::int64_t pid);
    bool end_process(const Started& s);

    std::vector<std::string> search_path_;
    mutable std::mutex mutex_;
    std::vector<Started> started_;
};

}  // namespace vorna
