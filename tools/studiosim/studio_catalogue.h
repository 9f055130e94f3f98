// What the simulated studio computer holds, as its remote search and remote folder listing see it:
// media files at studio-side paths ("C:\VornaStudio\Songs\..."), with the length and cue points the
// studio knows for them.
//
// From a fixtures folder the catalogue takes the songs of VornaSongs.dat (in the studio's song
// folder), the media files the playlists and minilists there name (in the folders their elements
// give), and the media and minilist files of the folder itself (under the studio folder, with the
// same sub-folders), and the files of the media folder (under the studio folder as well).
//
// Threading: a catalogue is a value; the simulator builds a fresh one for every request.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/records/element_record.h"

namespace vorna::studiosim {

struct StudioFile {
    std::string folder;  // studio-side, ends with "\"
    std::string name;
    bool measured = false;  // duration and cue points are known
    float duration = 0;
    cue_points cues{};
    std::string local;  // the file on this computer, "" for one only known from the lists
};

class StudioCatalogue {
public:
    // studio_folder: where the studio keeps its files ("C:\VornaStudio\"); extra_paths: more studio
    // paths (folder and file name) to hold.
    static StudioCatalogue from_fixtures(const std::string& fixtures_folder, const std::string& studio_folder,
                                         const std::vector<std::string>& extra_paths = {},
                                         const std::string& media_folder = {});

    // Adds a file; one that is there already (same path, any case) only gains what was not known
    // (its length and cues, its local file).
    void add(StudioFile file);
    const std::vector<StudioFile>& files() const { return files_; }

    // Files whose name holds the text (compared in lower case), in the catalogue's order.
    std::vector<const StudioFile*> search(std::string_view text) const;
    // The names of the folders directly inside a folder ("C:\" or "C:\VornaStudio", with or without
    // the final "\", any case), sorted; none for a folder the studio does not have.
    std::vector<std::string> folders_in(std::string_view folder) const;
    // The file at that folder with that name (any case); when no file is in that folder, the first of
    // that name anywhere.
    const StudioFile* find(std::string_view folder, std::string_view name) const;
    // The files directly in a folder (any case) that are on this computer, sorted by name.
    std::vector<const StudioFile*> local_files_in(std::string_view folder) const;

private:
    std::vector<StudioFile> files_;
};

// The studio's answer to a CMD_ELEMENT from the remote search: the element with the length and cue
// points of its file and byte 968 set to 17; nothing when the studio does not have the file.
std::optional<playout_element> complete_element(const StudioCatalogue& catalogue, std::string_view record);

}  // namespace vorna::studiosim
