// Helpers the benchmark programs share: an outside program run quietly, a loopback listener, a program
// folder for the run.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/app_folder.h"

extern char** environ;

namespace vorna::bench {

// A program folder (<App>) for the whole run, with its Debug folder, removed at the end. pattern is a
// mkdtemp pattern ("/tmp/vorna-x-bench-XXXXXX").
struct BenchFolder {
    explicit BenchFolder(std::string pattern) {
        path = std::string(::mkdtemp(pattern.data())) + "/";
        std::filesystem::create_directories(path + "Debug");
        set_app_folder(path);
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::string path;
};

// Starts the program at its full path with the arguments (args[0] is its name) and the environment
// (this process's when null), its output thrown away; its process id, or 0 when it did not start.
inline pid_t spawn_quietly(const char* program, std::vector<std::string> args, char* const* env = nullptr) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program, &quiet, nullptr, argv.data(), env ? env : environ);
    posix_spawn_file_actions_destroy(&quiet);
    return rc == 0 ? pid : 0;
}

// Runs the program as spawn_quietly starts it; true when it ran and exited with 0.
inline bool run_quietly(const char* program, std::vector<std::string> args) {
    const pid_t pid = spawn_quietly(program, std::move(args));
    if (pid == 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The ffmpeg program with the arguments (args[0] "ffmpeg"), quietly.
inline bool run_ffmpeg(std::vector<std::string> args) {
    return run_quietly("/usr/bin/ffmpeg", std::move(args));
}

// A 16-bit PCM WAV file of interleaved samples.
inline void write_wav16(const std::string& path, const std::vector<std::int16_t>& pcm, int rate,
                        int channels) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    const auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
    const auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    std::fwrite(pcm.data(), 2, pcm.size(), f);
    std::fclose(f);
}

// A socket listening on 127.0.0.1 at a port the system chooses (one connection waiting); the
// address to connect to in `address`.
inline int loopback_listener(sockaddr_in& address) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    socklen_t len = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len);
    return listener;
}

}  // namespace vorna::bench
