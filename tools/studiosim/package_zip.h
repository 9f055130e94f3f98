// The simulator's configuration package and downloads: a zip of a folder, files found by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorna::studiosim {

// A zip archive (in memory) of every file under folder, names relative to it with "/" between
// folders, in sorted order. An empty or missing folder gives a valid empty archive.
std::string zip_folder(const std::string& folder);

// The bytes of the file that a request names, looked up in folder by its file-name part only (the
// part after the last "\" or "/"), first at the top, then in the subfolders. Nothing for a name that
// is empty, "." or "..", or a file that is not there.
std::optional<std::string> find_fixture_file(const std::string& folder, std::string_view requested_name);

}  // namespace vorna::studiosim
