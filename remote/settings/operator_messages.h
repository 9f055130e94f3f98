// Port: messages to the operator that need no answer (provided by the message window, ShownMessages
// in message_window.h).
//
// Threading contract: any thread; the message window's provider posts to the user-interface thread
// when called off it.
#pragma once

#include <string>

namespace vorna {

class OperatorMessages {
public:
    // Kind 0 an error, 2 information, any other value a confirmation.
    virtual void show_message(const std::string& title, const std::string& text, int kind) = 0;
    // The shared message for a data file whose version is not accepted.
    virtual void report_wrong_file_version(const std::string& path, float version) = 0;

protected:
    ~OperatorMessages() = default;
};

}  // namespace vorna
