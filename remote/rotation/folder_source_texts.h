// Port: the %variables% of a folder source as the folder picker expands them (provided in each
// program by its text variables; the main program's also finds the list element a source with song
// variables belongs to).
//
// Threading contract: the picker's thread (the user-interface thread in the programs).
#pragma once

#include <string>
#include <string_view>

namespace vorna {

class FolderSourceTexts {
public:
    // The source's %variables% for a list position (-1 none) and the date-time.
    virtual std::string expand_placeholders(std::string_view text, int position, double when) = 0;
    // The position 0..512 in list 0 of the first random-file element whose second text equals the
    // source (a source with song variables takes them from that element); -1 when none does.
    virtual int song_placeholder_position(std::string_view source) = 0;

protected:
    ~FolderSourceTexts() = default;
};

}  // namespace vorna
