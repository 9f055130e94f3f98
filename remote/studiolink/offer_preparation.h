// Port: a file about to be offered to the studio is made ready first (provided by the main program's
// pre-listen window, which saves the tag edits it holds for that file).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class OfferPreparation {
public:
    virtual ~OfferPreparation() = default;
    // The file (a local path) is about to be offered: unsaved changes to it are saved.
    virtual void before_offer(const std::string& local_path) = 0;
};

}  // namespace vorna
