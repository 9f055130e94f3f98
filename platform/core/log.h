// The program's plain-text logs under <App>/Debug/, one file per day and kind.
//
// Each kind of log keeps its file open for appending and writes every line whole with one write()
// under one process-wide lock: nothing is buffered in the program, so a line is in the file when the
// call returns (a crash loses none) and lines from concurrent threads never interleave. The Socket
// log is the exception: its lines, one or more for every frame of the studio link, go through a
// queue to a writer thread of their own, which writes them in order within 20 ms (flush_log_files
// when the file must hold them now). Only a thread
// that opened a LogBatch holds its lines, until the batch ends (see there). A kind's file
// is closed and the next one opened when its name changes (a new day, another data folder) or when the
// open file was removed; close_log_files closes them all at the end of a run (a later line opens its
// file again). A line that cannot be written (folder missing, disk full) is lost silently: the writers
// never fail.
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

// The lines this thread writes while a batch lives are held and written when the thread's outermost
// batch ends, one write per file: a burst of lines (the frames of one read from the studio, a line
// each) costs one write instead of one per line. The lines stay whole and in their order; lines of
// other threads are not held and may come before them. A batch lasts one piece of work (an event's
// handling, never a wait), so its lines reach the file within it; one holding 256 KB writes them then.
class LogBatch {
public:
    LogBatch();
    ~LogBatch();
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;
};

// Returns when every Socket-log line written before the call is in its file; any thread.
void flush_log_files();

// Writes the waiting Socket-log lines and closes the open log files (the end of a run); any thread.
void close_log_files();

// Full path of the main log file for today (the diagnostics window reads it back).
std::string debug_log_path();

}  // namespace vorna
