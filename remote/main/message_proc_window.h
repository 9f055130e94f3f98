// Win_1_MessageProc: the main window's handling of every WM_APP message of the program, delivered by
// the message hub on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

class RemoteProgram;

// number is WM_APP + n; text is the message's text ("" when it carries none). A failure inside a
// handler propagates to the hub, which logs "Error on  Win_1_MessageProc: ..." with the message.
void Win_1_MessageProc(RemoteProgram& program, std::uint32_t number, std::intptr_t wparam,
                       std::intptr_t lparam, const std::string& text);

// Whether the message WM_APP + n carries a text.
bool message_carries_text(int n);

}  // namespace vorna
