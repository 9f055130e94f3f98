// The program's plain-text logs.
#include "platform/core/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/fd_io.h"
#include "platform/core/ole_date.h"

namespace vorna {

namespace {
std::mutex& log_mutex() {
    static std::mutex m;
    return m;
}
std::mutex& lookup_mutex() {
    static std::mutex m;
    return m;
}
SocketPeerLookup& peer_lookup() {
    static SocketPeerLookup lookup;
    return lookup;
}

std::string file_for(std::string_view prefix, double now) {
    std::string path = app_path("Debug/");
    path += prefix;
    path += log_date_text(now);
    path += ".txt";
    return path;
}

// A text holding line breaks is written as it stands: only its first line carries the time.
void append_line(const std::string& path, const std::string& line) {
    std::lock_guard lock(log_mutex());
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    write_all(fd, line.data(), line.size());  // a log line that cannot be written is dropped
    ::close(fd);
}

void write_plain(std::string_view prefix, std::string_view text) {
    try {
        const double now = app_clock().now();
        std::string line = log_time_text(now);
        line += '\t';
        line += text;
        line += "\r\n";
        append_line(file_for(prefix, now), line);
    } catch (...) {
        // The writers never fail.
    }
}

std::string main_prefix() { return program_name() + "_"; }
}  // namespace

std::string log_date_text(double ole_date) {
    const CivilDateTime c = civil_from_ole(ole_date);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d_%s_%04d", c.day, month_name(c.month), c.year);
    return buf;
}

std::string log_time_text(double ole_date) {
    const CivilDateTime c = civil_from_ole(ole_date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", c.hour, c.minute, c.second);
    return buf;
}

std::string debug_log_path() { return file_for(main_prefix(), app_clock().now()); }

void write_debug_log(std::string_view text) { write_plain(main_prefix(), text); }
void write_debug_log2(std::string_view text) { write_plain(main_prefix(), text); }
void write_spotify_log(std::string_view text) { write_plain("Spotify_", text); }
void write_download_log(std::string_view text) { write_plain("Download_", text); }

void set_socket_peer_lookup(SocketPeerLookup lookup) {
    std::lock_guard lock(lookup_mutex());
    peer_lookup() = std::move(lookup);
}

void write_socket_log(int slot, std::string_view text) {
    try {
        const double now = app_clock().now();
        std::string line = log_time_text(now);
        line += '\t';
        line += std::to_string(slot);
        line += '\t';
        if (slot >= 0) {
            std::string host;
            int port = 0;
            {
                std::lock_guard lock(lookup_mutex());
                if (peer_lookup()) peer_lookup()(slot, host, port);
            }
            line += host;
            line += ':';
            line += std::to_string(port);
            line += " - ";
        }
        line += text;
        line += "\r\n";
        append_line(file_for("Socket_", now), line);
    } catch (...) {
    }
}

}  // namespace vorna
