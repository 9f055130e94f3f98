// The temporary files that the program's own writers make beside their targets, and their removal
// when a run begins: a save, an unpack or a download cut off by a kill or a power loss leaves its
// temporary file behind, which nothing else would ever remove.
//
// The names (each writer takes its mark from here):
//   ".<name>.tmp-<pid>-<n>"   an atomic write (platform/records/record_file.h)
//   ".<name>.unzip-XXXXXX"    an entry being unpacked (platform/zip/zip_archive.h)
//   ".<name>.tmp-XXXXXX"      a zip package being made (platform/zip/zip_archive.h)
//   ".<name>.part-XXXXXX"     a download (platform/http/http_client.h)
//   ".package-XXXXXX"         a folder: a configuration package being unpacked and checked
// where XXXXXX is what mkstemp/mkdtemp put in. All of them begin with a dot, so that no file of the
// operator's own ("notes.tmp-backup") is ever taken for one.
//
// Threading contract: plain functions; remove_leftovers must run while no writer of this program
// works in the folder (at start-up, once the single-instance guard is held).
#pragma once

#include <string>
#include <string_view>

namespace vorna {

inline constexpr std::string_view kAtomicWriteMark = ".tmp-";
inline constexpr std::string_view kUnzipMark = ".unzip-";
inline constexpr std::string_view kPartMark = ".part-";
inline constexpr std::string_view kPackageFolderPrefix = ".package-";

// Whether a file or folder name is one of those above.
bool is_leftover_name(std::string_view name);

// The temporary name beside path for a writer with that mark: "<folder>/.<name><mark>XXXXXX", ready
// for mkstemp.
std::string temporary_name_beside(const std::string& path, std::string_view mark);

// Removes every leftover in the folder and its subfolders (symbolic links are not followed); each
// removal is logged. A staging folder whose replacement was committed is finished first
// (platform/core/file_set_commit.h). Returns how many were removed.
int remove_leftovers(const std::string& folder);

}  // namespace vorna
