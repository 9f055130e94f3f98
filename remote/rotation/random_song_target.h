// Port: where the random-song window's request comes from and goes (provided by the program's element
// editor: the playlist editor's working element and insert place in the main program, the break
// target of the spot program).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>

#include "remote/records/element_record.h"

namespace vorna {

class RandomSongTarget {
public:
    // The element a request is built on: the one it replaces, else the editor's empty element.
    virtual playout_element request_base() const = 0;
    // The working element whose random-song request the window opens on (nullptr: none).
    virtual const playout_element* working_element() const = 0;
    // Every request built from the controls.
    virtual void request_built(const playout_element& request) = 0;
    // Button 161: the request goes where the insert was asked for.
    virtual void place_request(const playout_element& request) = 0;

protected:
    ~RandomSongTarget() = default;
};

// Port: the songs a random-song request matches, which the window shows (provided by the rotation of a
// program with a song archive; a program without one counts nothing).
class RandomSongCount {
public:
    // Before the first count: the rows of the song archive's list.
    virtual std::int32_t listed_songs() = 0;
    // The songs of the archive the request matches at the place it goes to.
    virtual std::int32_t count_request(const playout_element& request) = 0;

protected:
    ~RandomSongCount() = default;
};

}  // namespace vorna
