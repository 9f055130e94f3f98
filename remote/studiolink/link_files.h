// The few file-system steps of the studio link: local folders of stored paths, deleting files by a
// name test (free disk space: free_disk_space_gb, remote/settings/file_helpers.h; file ages: file_write_date,
// platform/records/date_value.h).
//
// Threading contract: plain functions; any thread (the transfer threads use them for their own files).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/record_file.h"

namespace vorna {

// The local folder of a stored folder ("\Download\Songs\" or "C:\Music\"), ending with "/".
std::string local_folder(std::string_view stored_folder);

// True when the file is gone afterwards (deleted, or there was none). Never throws.
bool delete_file_quietly(const std::string& path);

// Deletes the plain files directly in folder (not in its subfolders) whose name the test accepts;
// the count deleted. A missing folder deletes nothing.
int delete_files_where(const std::string& folder, const std::function<bool(const std::string& name)>& test);

// Whether a name ends with the extension (".txt"), letter case ignored.
bool has_extension(std::string_view name, std::string_view extension);

// The fields of one value line (no line end): a field in double quotes is the text between them (a
// comma inside is kept); another runs to the next comma and is trimmed.
std::vector<std::string> value_line_fields(std::string_view line);
// The lines of a text file (CR LF, LF or CR ended), blank lines left out; a missing file has none.
std::vector<std::string> text_file_lines(const std::string& path);
// Replaces the file with the text through a temporary file; false on failure.
bool replace_file_text(const std::string& path, std::string_view text, FileAccess access = FileAccess::usual);

// Whether a name taken from a peer is a plain file name that stays in the folder it is joined to:
// not empty, not "." or "..", no "/", "\" or zero byte, no drive prefix ("C:").
bool is_plain_file_name(std::string_view name);

// A text usable as part of one file name: "\ / : * ? " < > |" become "_" (names that Windows would
// not take anyway), so the name can never reach another folder.
std::string file_name_part(std::string_view text);

}  // namespace vorna
