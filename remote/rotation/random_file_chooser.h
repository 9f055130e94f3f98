// Port: the random-file chooser sceltacasuali as its confirm button (command-bar button 165) takes it
// (provided by the chooser window). The command bars build the kind-6 element from the values the
// chooser hands over and put it into the target list; the chooser then shows what the insert changed
// and hides when it is told to.
//
// Threading contract: user-interface thread.
#pragma once

#include <array>
#include <string>

namespace vorna {

// The chooser's controls as values.
struct RandomFileChooserValues {
    int tab = 1;              // tbsceltacasuali, tabs counted from 1; 2 = a random file from a folder
    std::string folder_text;  // tbcasualedacartella
    int recent_index = -1;    // cbfilerecente list index (-1 none)
    std::array<std::string, 8> request_text;  // cbrichiestacasuale (2)..(7) at [2]..[7]
    int request_16_index = -1;                // cbrichiestacasuale (16) list index
};

class RandomFileChooser {
public:
    virtual ~RandomFileChooser() = default;
    virtual RandomFileChooserValues chooser_values() const = 0;
    // After the insert: the values as the insert left them (it may empty request fields 3 and 4),
    // and whether the chooser is to be hidden.
    virtual void chooser_confirmed(const RandomFileChooserValues& values, bool hide) = 0;
};

}  // namespace vorna
