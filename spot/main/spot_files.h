// The spot program's drive check and its file and minilist services: on_unusable_drive, and
// read_minilist_file, which gives a minilist's length (and refuses one that stands for a
// commercial break). The other file services of the spot program are the shared ones with the spot
// program's rule: rename_file with RenameRule::keep_existing, is_vornas_object with
// VornasTest::anywhere, reset_object_handles with ElementHandles::spot, same_folder and font_installed
// as they are.
//
// Threading: user-interface thread (start-up and the loaders).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/text/language_texts.h"

namespace vorna {

class OperatorMessages;

// Whether the folder (or, when it does not exist yet, its nearest existing parent) lies on a network
// file system (NFS, SMB/CIFS, AFS, Coda, Ceph, 9P) or an optical disc (ISO 9660, UDF): the drives the
// program refuses to run from. False when the system cannot tell.
bool on_unusable_drive(const std::string& folder);

// The minilist's length, the second number of its header; -1 when the file is missing, of a version
// outside 8.35..8.81 (message), cannot be read (logged "Error opening minilist: "), or with check set
// holds a commercial break (an event of sub-type 9; message 638/639, an error of messages). A bare name
// is looked for in <App>/Download/Playlist/, and path then holds the full path.
std::int32_t read_minilist_file(std::string& path, bool check, const LanguageTexts& texts,
                                OperatorMessages& messages);

}  // namespace vorna
