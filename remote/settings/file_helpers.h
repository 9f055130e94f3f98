// The file-system operations the programs share: deleting, renaming, copying and moving files with
// their error texts and log lines, clearing the read-only mark, emptying a folder, the newest or oldest
// file of a folder, folder trees, free disk space, file lists, whole text files, and value lines
// (comma-separated, texts quoted, CR LF) with their reader.
//
// Paths are local paths of this machine (stored studio paths go through local_path first); the
// helpers split them at "\" and "/" alike. Names are matched the way the studio's system matches them:
// "*" and "?" wildcards, letters in either case ("*.*" is every file).
//
// Threading contract: every function runs on the calling thread and keeps no state but the channel
// numbers in use (FileChannel, guarded by a mutex). Workers may call delete_file, copy_or_move_file,
// path_is_folder and SHCreateDirectoryEx; with show_errors set, the message is posted to the main
// window by show_message.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/errors.h"

namespace vorna {

// The numbered file channel of one open file, the number that "File closed" and the like show: the
// lowest free number from 1 up, given back when the object ends.
class FileChannel {
public:
    FileChannel();
    ~FileChannel();
    FileChannel(const FileChannel&) = delete;
    FileChannel& operator=(const FileChannel&) = delete;
    int number() const { return number_; }

private:
    int number_;
};

bool file_exists(const std::string& path);  // a file or folder is there

// Whether a name (no folder) matches a pattern of "*" and "?", letter case ignored; "*.*" matches
// every name, also one without a dot.
bool wildcard_match(std::string_view name, std::string_view pattern);

// Clears the read-only mark (no write permission for the owner) when the file exists and has it.
void toglisolalettura(const std::string& path);

// -1 when the file is gone (deleted, or there was none), 0 on failure (message titled UI text 188
// with show_errors, else a log line).
int delete_file(const std::string& path, bool show_errors);
// delete_file (without messages) of every file matching the pattern's name in its folder; the result
// of the last one, 0 when nothing matched.
int delete_files_matching(const std::string& pattern);

// What rename_file does with a file already at the new path: the main program replaces it, the spot
// program never does (the rename is then left undone, without an error).
enum class RenameRule { replace_existing, keep_existing };
// The error text, empty on success. Equal paths (letter case ignored) and a missing old file do
// nothing.
std::string rename_file(const std::string& old_path, const std::string& new_path,
                        RenameRule rule = RenameRule::replace_existing);
// The error text, empty on success. The target is replaced through a temporary file in its folder.
std::string copy_file(const std::string& source, const std::string& target);

// -1 done (or nothing to do), 0 not done. register_folder is called with the target folder when the
// register flag is set, whether or not the transfer succeeded (the folder list, aggiorna_percorsi).
int copy_or_move_file(const std::string& source, const std::string& target, bool move, bool show_errors,
                      bool register_folder_flag,
                      const std::function<void(const std::string& folder)>& register_folder = {});

// True when both folders name the same place: a probe file made in folder b is visible in folder a.
bool same_folder(const std::string& folder_a, const std::string& folder_b);

// The whole file as one text; a file starting with a UTF-8 byte-order mark is decoded from UTF-8
// without the mark, other files only when decode_utf8 is set (the studio's UTF-8 option). A missing
// file gives "", a read failure a message titled UI text 437 and "".
std::string read_text_file(const std::string& path, bool decode_utf8 = false);

// The first value of a counter file into number; when text (cut at its first zero, trimmed) is empty
// and the file holds more, the next value into text. Failures are logged.
void read_number_text_file(const std::string& path, std::int32_t& number, std::string& text);
// Writes one value line of the number and the text (cut and trimmed); failures are logged.
void write_number_text_file(const std::string& path, std::int32_t number, std::string_view text);

// A value of a value line: 32-bit integers in decimal, 32-bit floats as whole part "." hundredths
// (the spot program's writer: as their text in double quotes), everything else as a text in double
// quotes (no escaping).
using LineValue = std::variant<std::int32_t, float, std::string>;
enum class RealForm { hundredths, quoted_text };

// Appends the bytes of the text to an open channel (a buffer that is written to its file whole);
// never fails.
void write_text_to_channel(std::string& channel, std::string_view text);
// Appends one value line: the values separated by ",", then CR LF.
void write_values_to_channel(std::string& channel, std::initializer_list<LineValue> values,
                             RealForm reals = RealForm::hundredths);
std::string value_line(std::initializer_list<LineValue> values, RealForm reals = RealForm::hundredths);
// The text form of one value.
std::string value_text(const LineValue& value, RealForm reals = RealForm::hundredths);

// Reads the values of value lines one after the other, as the runtime's comma-separated input does:
// a field in double quotes is the text between them; another field runs to the next "," or line end
// and is trimmed; a line end ends a field too.
class ValueReader {
public:
    explicit ValueReader(std::string_view text) : text_(text) {}
    // The next value; false at the end of the text.
    bool next(std::string& value);
    bool at_end();
    bool at_line_start() const { return line_start_; }

private:
    void skip_blanks();
    std::string_view text_;
    std::size_t pos_ = 0;
    bool line_start_ = true;
};

// Deletes the entries of the folder that match the pattern ("*" when empty). Both flags delete every
// matching file; subfolders are left alone.
void svuotacartella(const std::string& folder, bool clear_all, std::string_view pattern);

// The name (without folder) of the newest (or, with oldest, the oldest) file matching the text: a
// pattern when it holds "*", else a folder ending in a separator (every file of it). On equal times
// the first file listed wins; "" when none.
std::string NewestFile(std::string_view text, bool oldest);

// Creates the folder with every missing parent. Returns 0 on success, else a system error code
// (183 already exists, 3 path not found, 5 access denied, 112 disk full, 206 name too long), which
// is logged "Error on SHCreateDirectoryEx <path> - <code>".
int SHCreateDirectoryEx(const void* owner, const std::string& path);

// The bytes this user may still write on the file system of the path (a path not made yet: of its
// nearest folder that is there), -1 on failure; free_disk_space_gb in whole gigabytes (1024^3 bytes)
// of a path that is there (-1 for one that is not).
std::int64_t free_disk_space_bytes(const std::string& path);
std::int64_t free_disk_space_gb(const std::string& path);

// True when the path is a folder; when not and bit 0 of create_flag is set, the folder is made (one
// level) and the result tells whether that worked.
bool path_is_folder(const std::string& path, std::int32_t create_flag);

// make_folders of a program: every folder of the tree (paths relative to app_folder, written with "\"
// as the program names them) that is missing is created with its missing parents, in the tree's order;
// a failure is logged by SHCreateDirectoryEx and the next folder follows. Returns the number of folders
// missing afterwards.
int make_folder_tree(const std::string& app_folder, std::span<const std::string_view> tree);

// Appends the names (without folder, sorted) of the files (not folders) matching the pattern.
void list_files_into_table(const std::string& pattern, std::vector<std::string>& table);

}  // namespace vorna
