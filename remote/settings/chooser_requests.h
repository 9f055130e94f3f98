// Port: the folder chooser and the file-open dialog, answered later by a click on the asking control
// (the choosers' protocol; provided by each program's file choosers).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

class ChooserRequests {
public:
    // The control's handle gets the chosen folder (or files) as its tag, then a click. The file-open
    // dialog shows the filter's pairs, starts in start with the proposed file_name ("" none) and takes
    // chooser_flag:: bits.
    virtual void choose_folder(std::intptr_t control, const std::string& start, const std::string& title) = 0;
    virtual void choose_files(std::intptr_t control, const std::string& filter, const std::string& start,
                              const std::string& file_name, const std::string& title, std::uint32_t flags) = 0;

protected:
    ~ChooserRequests() = default;
};

}  // namespace vorna
