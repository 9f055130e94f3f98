// Port: a file taken from a folder of this computer for a random-file item (filecasualedacartella of
// the spot program), provided by the item pickers: the shared FolderFileChoice.
//
// Threading contract: user-interface thread only.
#pragma once

#include "remote/rotation/folder_file_choice.h"

namespace vorna {

using SpotFolderFiles = FolderFileChoice;

}  // namespace vorna
