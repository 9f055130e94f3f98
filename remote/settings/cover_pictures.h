// The file steps of the picture buttons that give a song, a band or a customer its picture in the
// studio's cover folder (cmdimmagine): a chosen picture becomes the cover folder's file of a base name,
// and a removed picture goes with the bitmaps made from it. The windows ask their questions, show the
// picture and tell the studio (upload kind 19, or the delete request).
//
// Threading contract: user-interface thread (the copy shows its own errors); nothing is kept.
#pragma once

#include <string>

namespace vorna {

// Where a chosen picture went.
struct CoverChoice {
    std::string target;  // the cover file the picture now is; "" when nothing was placed
    std::string error;   // a failed rename's text, for the caller to show ("" otherwise)
    bool made = false;   // the target was copied or renamed here: the caller fits it to the cover size
};

// The chosen picture (a local path) as cover_folder + base_name + its extension: copied there from
// another folder (a failed copy shows its error and places nothing; after a copy the covers of the
// name with other extensions go, since they would be found first); inside the cover folder under
// another name (letter case ignored), the files of the base name are removed first and the picture
// is renamed. The picture that already has the name is left as it is. Nothing happens without a
// cover folder or a base name.
CoverChoice place_cover_picture(const std::string& chosen, const std::string& cover_folder,
                                const std::string& base_name);

// Deletes a cover file (without messages) and the bitmaps made from it in temp_folder (its base name
// followed by "*.bmp").
void remove_cover_picture(const std::string& path, const std::string& temp_folder);

}  // namespace vorna
