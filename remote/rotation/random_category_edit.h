// The category editor freditacasuale on values: the three category codes and the remove-duplicate
// option of the entries selected in the random-files list, checked first and then written into every
// entry, sent to the studio and, for a media file, into the tag trailer of its copy in
// <App>/Download/Random/ (genre codes and cue points), which goes to the studio as well.
//
// Nothing is saved half: the codes are checked before any entry changes (a code a file name could not
// hold, or the same code twice, changes no entry), and an entry is left alone, with a message, when the
// studio deleted or replaced it since its row was shown or when its name would lead the trailer outside
// the folder.
//
// Threading: user-interface thread (the rotation's slice).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/rotation/category_updates.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/operator_messages.h"
#include "remote/songs/tag_trailer_io.h"

namespace vorna {

inline constexpr std::size_t kCategoryCodeWidth = 10;

// The dialog's values.
struct CategoryEdit {
    std::array<std::string, 3> codes;  // cbgenerecasuale 0..2
    bool remove_duplicate = false;     // chkrimuovidoppio
};

// A selected row: its entry and the name it showed.
struct CategoryTarget {
    std::int32_t index = 0;
    std::string shown_name;
};

// Where the edit goes: each entry changed to the studio (RemoteUpdate (index, 6)), a media file's
// trailer into its file and to the studio (write_tag_trailer with these ports), what was refused or
// left alone to the operator.
struct CategoryEditPorts {
    CategoryUpdates& updates;
    TrailerPorts trailers;
    OperatorMessages& messages;
};

// The codes as the entries take them: trimmed and cut to 10 characters.
std::array<std::string, 3> category_codes_of(const CategoryEdit& edit);
// Why the codes cannot be saved (a character a file name cannot hold, a control character, the same
// code twice); nothing when they can.
std::optional<std::string> category_codes_problem(const CategoryEdit& edit);
// An entry name that is one plain file name (no folder, no "..").
bool plain_entry_name(std::string_view name);

struct CategoryEditResult {
    bool refused = false;                 // the codes were not saved at all
    std::vector<std::int32_t> applied;    // entries changed and sent
    std::vector<std::string> left_alone;  // names (or indices) of entries not changed, with the reason
};

// okeditagenerecasuale_Click on the rows selected now. random_folder: <App>/Download/Random/.
CategoryEditResult apply_category_edit(RandomTables& tables, const CategoryEdit& edit,
                                       std::span<const CategoryTarget> targets,
                                       const std::string& random_folder, const LanguageTexts& texts,
                                       const CategoryEditPorts& ports);

}  // namespace vorna
