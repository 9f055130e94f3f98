// A random file from a local folder or a file pattern (filecasualedacartella), by one of the seven ways
// of picking (random_choice_mode), remembering the files already given out so that repeated calls for
// a folder walk through all of its files before any comes again.
//
// The source is a folder ending in a separator or a folder with a pattern of "*" ("C:\Jingles\",
// "C:\Video\intro.*"), in the stored form the elements hold; it is mapped to this machine's path only
// where the folder is listed. The result is the source's folder part (as given) and the chosen name.
//
// Given-out files are marked by empty files under "<App>/Temp/Random/": one folder per listed
// folder (named by a 64-bit hash of the folder's text) holding one marker per given-out file (the
// hash of its name, "_", and the name made usable as a file name, cut short). A marker name
// therefore never mixes up two paths that differ only in their separators, and never grows past
// what the file system allows, whatever the length of the path. Once every listed file of a folder is
// marked, the next call that remembers deletes those markers and starts a new round. A call that does
// not remember avoids marked files but creates and deletes none. The program's own playlists
// (".vornap") are never given out, in any mode.
//
// Threading contract: runs on the calling thread (the user-interface thread in the program); the only
// state between calls is the marker files, which other calls and programs on the same folder share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/clock.h"
#include "platform/core/random_source.h"
#include "remote/rotation/random_file_elements.h"
#include "remote/settings/placeholder_texts.h"

namespace vorna {

// The ways of picking a file of a folder (also sent to the studio for its own folders).
namespace random_choice_mode {
inline constexpr int at_random = 0;      // among the files not given out yet
inline constexpr int name_a_z = 1;       // the first not given out, names ascending (case ignored)
inline constexpr int name_z_a = 2;       // the same, descending
inline constexpr int newest_unused = 3;  // the latest write time among those not given out
inline constexpr int oldest_unused = 4;  // the earliest
inline constexpr int newest = 5;         // the newest file of the folder, given out or not
inline constexpr int oldest = 6;         // the oldest
}  // namespace random_choice_mode

// How a program lists a folder and tells of its pick. The defaults are the main program's.
struct FolderPickRules {
    std::string default_pattern = "*.*";  // what a source without "*" lists of its folder
    std::size_t max_names = 0;            // the most names listed; 0 no limit
    // true: a source with song variables takes them from the list element that names it; false: its
    // variables are expanded like any other text.
    bool song_variables = true;
    // "Reset temp folder" also when a call that does not remember finds every file marked.
    bool reset_logged_always = false;
    // "Choosed <path> - <write date>"; false: "Choosed <path>".
    bool dated_choice_log = true;
};

class RandomFolderPicker {
public:
    // marker_root: "<App>/Temp/Random/" (made when needed). texts: the %variables% of a source, for
    // the date-time of the pick; null: a source is used as it stands. elements: where a source with
    // song variables finds its list element (with song variables in the rules); null: such a source is
    // used as it stands.
    RandomFolderPicker(std::string marker_root, const Clock& clock, RandomSource& random,
                       PlaceholderTexts* texts = nullptr, RandomFileElements* elements = nullptr,
                       FolderPickRules rules = {});

    // filecasualedacartella: result receives the path of the chosen file and is left as the caller
    // passed it when nothing is chosen; the source gets its variables expanded in place. Returns the
    // result.
    std::string& filecasualedacartella(std::string& result, std::string& source, int mode, bool remember);

    // The marker folder of a folder text, and the marker file of a given-out path (folder + name).
    std::string marker_folder(std::string_view folder) const;
    std::string marker_path(std::string_view folder, std::string_view name) const;

private:
    std::string marker_root_;
    const Clock& clock_;
    RandomSource& random_;
    PlaceholderTexts* texts_;
    RandomFileElements* elements_;
    FolderPickRules rules_;
};

// Creates the file, or cuts it to no bytes, and closes it; false (and "Error on creafilevuoto <path>
// - <error>") when that fails.
bool creafilevuoto(const std::string& path);

}  // namespace vorna
