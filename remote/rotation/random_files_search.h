// Port: the search of the random-files window (button 86, its filter cbricercacasuali and its text
// tbricercacasuali) as its commands use it (provided by the random-files window).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class RandomFilesSearch {
public:
    // The search button's mark: whether the list shows a search's result.
    virtual bool search_marked() const = 0;
    virtual void mark_search(bool on) = 0;
    virtual int filter() const = 0;
    virtual std::string search() const = 0;
    // Filter 0 and an empty search text.
    virtual void clear_search() = 0;

protected:
    ~RandomFilesSearch() = default;
};

}  // namespace vorna
