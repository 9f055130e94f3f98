// Tiny media files made by the ffmpeg program for the tag tests, and a runner for outside programs
// (argument lists, no shell).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vorna::test {

// Runs the program with the arguments; its output (stdout and stderr) goes to *output. Returns the
// exit status, -1 when it could not be started.
inline int run_program(const std::vector<std::string>& args, std::string* output = nullptr) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::dup2(pipe_fds[1], 1);
        ::dup2(pipe_fds[1], 2);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool have_ffmpeg() {
    static const bool present = run_program({"ffmpeg", "-hide_banner", "-version"}) == 0;
    return present;
}

// A one-second 440 Hz tone encoded as the extension of `path` says, with extra output options
// (codec, -metadata ...) before the file name. Fails the test when ffmpeg fails.
inline void make_tone(const std::string& path, const std::vector<std::string>& options = {},
                      double seconds = 1.0) {
    std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel",
        "error",  "-y",           "-f",
        "lavfi",  "-i",           "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds)};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path);
    std::string out;
    ASSERT_EQ(run_program(args, &out), 0) << out;
}

// Whether ffmpeg decodes the whole file without an error; *decoded_seconds gets the decoded length.
inline bool ffmpeg_decodes(const std::string& path, double* decoded_seconds = nullptr,
                           std::string* log = nullptr) {
    std::string out;
    const int rc = run_program({"ffmpeg", "-hide_banner", "-nostats", "-v", "error", "-i", path, "-f",
                                "s16le", "-ac", "1", "-ar", "8000", "-y", "/dev/null"},
                               &out);
    if (log) *log = out;
    if (decoded_seconds) {
        std::string info;
        run_program({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path},
                    &info);
        *decoded_seconds = std::atof(info.c_str());
    }
    return rc == 0;
}

#define VORNA_REQUIRE_FFMPEG() \
    if (!::vorna::test::have_ffmpeg()) GTEST_SKIP() << "the ffmpeg program is missing"

}  // namespace vorna::test
