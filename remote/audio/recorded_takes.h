// Port: where the manual recorder's takes go in the program around it (provided by the main
// program's audio part, onto the element lists, and by the spot program's recorder, onto the break
// and customer items).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

#include "remote/records/element_record.h"

namespace vorna {

class RecordedTakes {
public:
    // A finished take: its file (the folder as stored, the name) and its length.
    virtual void take_finished(const std::string& folder, const std::string& file_name, float seconds) = 0;
    // Command 156: the take's file element into the list and place the recorder was opened for.
    virtual void insert_take(int list, int position, const playout_element& element) = 0;
    // Command 155: the take's file in the outside audio editor.
    virtual void edit_take(const playout_element& element) = 0;

protected:
    ~RecordedTakes() = default;
};

}  // namespace vorna
