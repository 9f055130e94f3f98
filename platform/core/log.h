// The program's plain-text logs under <App>/Debug/, one file per day and kind.
//
// Every writer opens, appends one whole line and closes on each call; nothing is buffered, so a line
// is on disk when the call returns. Lines from concurrent threads never interleave: each line is
// written with one write() on a file opened for appending, under one process-wide lock. A line that
// cannot be written (folder missing, disk full) is lost silently: the writers never fail.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vorna {

// Main log "<program>_<dd_MMMM_yyyy>.txt": errors, start and end of a run, file reads and writes.
void write_debug_log(std::string_view text);
// The same file; the video-player routines call this copy.
void write_debug_log2(std::string_view text);
// "Spotify_<date>.txt": music-catalogue lookups.
void write_spotify_log(std::string_view text);
// "Download_<date>.txt": imports, downloads, component downloads, the support tool.
void write_download_log(std::string_view text);
// "Socket_<date>.txt": the studio link. Slot 0..31 writes "<slot>\t<host>:<port> - <text>"; slot -1
// writes "-1\t<text>". The host and port come from the lookup that the studio link installs.
void write_socket_log(int slot, std::string_view text);

// How write_socket_log finds a slot's host (as stored, cut at its first zero and trimmed) and port.
using SocketPeerLookup = std::function<void(int slot, std::string& host, int& port)>;
void set_socket_peer_lookup(SocketPeerLookup lookup);

// The file name part "<dd_MMMM_yyyy>" for a date value, and the log line time "HH:MM:SS".
std::string log_date_text(double ole_date);
std::string log_time_text(double ole_date);

// Full path of the main log file for today (the diagnostics window reads it back).
std::string debug_log_path();

}  // namespace vorna
