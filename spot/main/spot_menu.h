// The spot program's main menu: its table of 33 texts in the forms runtime's menu syntax, and its
// command procedure Win_1_MenuEvent with the rule that commands 105 to 799 act only while the studio
// connection is up.
//
// A command reaches the part that owns it through the frame's menu-command table, in which each part
// registers its commands (101, 103 and 802 the shell, 214 the video-site windows, 215 the schedule,
// 216 and 217 the reports, 304 the studio link, 102, 104 and 806 the program). The menu asks the
// clean-up's question (102) and checks that a report template (216, 217) is there before its
// command runs; the remote-support commands (807, 808) are its own.
//
// Threading contract: user-interface thread only. The remote-support commands start a worker thread on
// the program's thread table; it only logs that the tool does not apply on this system.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/thread_table.h"
#include "platform/text/language_texts.h"
#include "remote/frame/program_frame.h"

namespace vorna {

class OperatorMessages;
class OperatorQuestions;

inline constexpr std::size_t kSpotMenuEntries = 33;

std::array<std::string, kSpotMenuEntries> build_spot_menu_table(const LanguageTexts& texts);

class SpotMenu {
public:
    // app: the data folder with its trailing "/"; commands: the frame's table the parts register in;
    // connected: whether slot 0 has a socket (the program's own state).
    SpotMenu(std::string app, const LanguageTexts& texts, ThreadTable& threads, MenuCommands& commands,
             OperatorQuestions& questions, OperatorMessages& messages, std::function<bool()> connected);

    // Runs one command (a menu choice, the idle rule's and the disconnect path's 304).
    void Win_1_MenuEvent(int id);

    // The report template of command 216 or 217 and its caption.
    std::string template_path(int id) const;
    std::string template_caption(int id) const;

private:
    // The part's handler of the command; a command no part registered is logged.
    void run(int id);

    std::string app_;
    const LanguageTexts& texts_;
    ThreadTable& threads_;
    MenuCommands& commands_;
    OperatorQuestions& questions_;
    OperatorMessages& messages_;
    std::function<bool()> connected_;
};

}  // namespace vorna
