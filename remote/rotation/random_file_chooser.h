// Port: the random-file chooser sceltacasuali as its confirm button (command-bar button 165) takes it
// (provided by the chooser window). The command bars build the kind-6 element from the values the
// chooser hands over and put it into the target list; the chooser then shows what the insert changed
// and hides when it is told to.
//
// Threading contract: user-interface thread.
#pragma once

#include <array>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/records/element_record.h"

namespace vorna {

// The chooser's controls as values.
struct RandomFileChooserValues {
    int tab = 1;              // tbsceltacasuali, tabs counted from 1; 2 = a random file from a folder
    std::string folder_text;  // tbcasualedacartella
    int recent_index = -1;    // cbfilerecente list index (-1 none)
    std::array<std::string, 8> request_text;  // cbrichiestacasuale (2)..(7) at [2]..[7]
    int request_16_index = -1;                // cbrichiestacasuale (16) list index
};

// The request fields of a random file by category (sub-type 0) from the chooser's values: the codes
// of cbrichiestacasuale (2)..(7), the choice of (16), no second text and no table entry. When the
// text of (2) is UI text 128 (any category; compared without blanks with trimmed set), the texts of
// (3) and (4) are emptied first, in the values too.
void write_random_request_fields(playout_element& e, RandomFileChooserValues& v, const LanguageTexts& texts,
                                 bool trimmed);

class RandomFileChooser {
public:
    virtual ~RandomFileChooser() = default;
    virtual RandomFileChooserValues chooser_values() const = 0;
    // After the insert: the values as the insert left them (it may empty request fields 3 and 4),
    // and whether the chooser is to be hidden.
    virtual void chooser_confirmed(const RandomFileChooserValues& values, bool hide) = 0;
};

}  // namespace vorna
