// The simulator's configuration package and downloads: a zip of a folder, files found by name.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vorna::studiosim {

// A zip archive (in memory) of every file under folder, names relative to it with "/" between
// folders, in sorted order. An empty or missing folder gives a valid empty archive.
// Files of extras (name inside the archive -> bytes) are added too, unless the folder has a file of
// that name.
std::string zip_folder(const std::string& folder, const std::map<std::string, std::string>& extras = {});

// The studio configuration file VornaStudiocfg.tmp as a studio of this version writes it: the 4-byte
// version 8.81 and a 50,076-byte block, zero but for the cover size "300".
std::string demo_studio_settings_file();

// The bytes of the file that a request names, looked up in folder by its file-name part only (the
// part after the last "\" or "/"), first at the top, then in the subfolders. Nothing for a name that
// is empty, "." or "..", or a file that is not there.
std::optional<std::string> find_fixture_file(const std::string& folder, std::string_view requested_name);
// The same lookup, giving the file's path.
std::optional<std::string> find_fixture_path(const std::string& folder, std::string_view requested_name);

}  // namespace vorna::studiosim
