// Port: the speech window's two file choosers, the text file to speak and the mp3 to save, each
// starting in the folder the operator took last (provided by each program's file choosers).
//
// Threading contract: user-interface thread; the answer comes later, on the same thread.
#pragma once

#include <functional>
#include <string>

namespace vorna {

class SpeechFileChoice {
public:
    // A file chooser of the filter ("Speech Text|*.txt" opens a file, "Audio|*.mp3" saves one),
    // starting in folder; then gets the chosen path ("" when cancelled).
    virtual void choose_file(const std::string& filter, const std::string& folder,
                             std::function<void(const std::string& path)> then) = 0;
    // The folder last taken for the text file (output false) or the speech file (output true).
    virtual std::string last_folder(bool output) const = 0;
    virtual void set_last_folder(bool output, const std::string& folder) = 0;

protected:
    ~SpeechFileChoice() = default;
};

}  // namespace vorna
