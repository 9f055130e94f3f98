// Port: the random-file categories loaded again after a configuration package, and the edits the
// pre-listen window saves into one (provided by the rotation's catalogue).
//
// Threading contract: user-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "remote/records/element_record.h"

namespace vorna {

// What the pre-listen window saves into a random-file entry: its cue points (the save always gives
// them, the copy list never), its validity rule and its three category codes, each when given.
struct RandomEntryEdits {
    std::optional<cue_points> cues;  // none: the entry keeps its cue points
    std::optional<validity_rule> rule;
    std::optional<std::array<std::string, 3>> codes;
};

class RandomFiles {
public:
    virtual ~RandomFiles() = default;
    // Download/VornaRandom.dat into the categories and their dates; the random-files list is refilled.
    virtual void load_random_files() = 0;
    // The edits of entry index (1..5000) go into it; the entry is sent to the studio (RemoteUpdate
    // type 6) and its row of the random-files list is refreshed. False (nothing done) for another index.
    virtual bool save_entry_edits(std::int32_t index, const RandomEntryEdits& edits) = 0;
};

}  // namespace vorna
