// The spot program's main menu.
#include "spot/main/spot_menu.h"

#include <filesystem>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/menu_syntax.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_questions.h"

namespace vorna {

namespace {
// The answer number that lets command 102 go ahead; with a different answer the callback does
// nothing.
constexpr int kQuestionYes = 11;
}

// The index is an entry's place in the menu, not its command id: place 10 holds command 304. The
// heads at 0, 9, 12 and 20 carry no id, and an empty entry stands before each of them but the
// first, so a new command has to keep these gaps and the separators' places in step.
std::array<std::string, kSpotMenuEntries> build_spot_menu_table(const LanguageTexts& texts) {
    std::array<std::string, kSpotMenuEntries> t;
    auto command = [&](int id, int text) { return menu_command_entry(id, texts.text(text)); };
    t[0] = "&VornaSpot";
    t[1] = command(101, 19);
    t[3] = command(102, 1178);
    t[5] = command(103, 21);
    t[7] = command(104, 22);
    t[9] = "&" + texts.text(527);
    t[10] = command(304, 99);
    t[12] = "&" + texts.text(522);
    t[13] = command(214, 957);
    t[15] = command(215, 1232);
    // The two template captions keep their blanks.
    t[17] = "#216#&" + texts.text(1542);
    t[18] = "#217#&" + texts.text(1543);
    t[20] = texts.text(49);
    t[21] = command(802, 432);
    t[23] = command(806, 310);
    t[25] = menu_command_entry(807, texts.text(321) + " Vorna ZIZER");
    t[27] = menu_command_entry(808, texts.text(321) + " Orlenta");
    // A place missing both here and above stays an empty string, which is not the same as a
    // separator.
    for (std::size_t i : {2u, 4u, 6u, 14u, 16u, 22u, 24u, 26u}) t[i] = "-";
    return t;  // 8, 11, 19 and 28..32 stay empty
}

SpotMenu::SpotMenu(std::string app, const LanguageTexts& texts, ThreadTable& threads, MenuCommands& commands,
                   OperatorQuestions& questions, OperatorMessages& messages, std::function<bool()> connected)
    : app_(std::move(app)),
      texts_(texts),
      threads_(threads),
      commands_(commands),
      questions_(questions),
      messages_(messages),
      connected_(std::move(connected)) {}

// The path is joined as it stands, so app_ must end with a separator. An id other than 216 gets
// the LogItem path; the one caller passes only 216 or 217.
std::string SpotMenu::template_path(int id) const {
    return app_ + (id == 216 ? "Download/Sequences/PrintItem.rtf" : "Download/Sequences/LogItem.rtf");
}

std::string SpotMenu::template_caption(int id) const { return texts_.text(id == 216 ? 1542 : 1543); }

void SpotMenu::run(int id) {
    if (!commands_.handle(id)) write_debug_log("Win_1_MenuEvent " + std::to_string(id) + " has no handler");
}

void SpotMenu::Win_1_MenuEvent(int id) {
    guarded("Win_1_MenuEvent", [&] {
        // Without a connected_ function the program counts as not connected.
        const bool connected = connected_ && connected_();
        // The rule is tested again at the event itself, before a question, a file check or a
        // worker can start.
        if (!menu_command_acts(id, connected)) return;
        switch (id) {
            case 102:
                // Command 102 runs from the answer's callback, which holds this, so the menu must
                // still exist when the answer comes.
                questions_.ask_with_buttons(texts_.text(1178) + " ?",
                                            texts_.text(544) + "|" + texts_.text(547), [this](int answer) {
                                                if (answer == kQuestionYes) run(102);
                                            });
                break;
            case 216:
            case 217: {
                const std::string path = template_path(id);
                std::error_code ec;
                // With the error code the check does not throw: a path that cannot be examined
                // counts as absent, and the message shows the path tried.
                if (!std::filesystem::exists(path, ec)) {
                    messages_.show_message(template_caption(id), texts_.text(558) + "\r\n" + path,
                                           kMessageError);
                    return;
                }
                run(id);
                break;
            }
            case 807:
            case 808: {
                // These two ids never reach run(). The worker gets the id as its argument and
                // captures nothing of the menu, so 807 logs "Remote-support tool 807 does not
                // apply on this system".
                const int entry = threads_.take_thread_slot();
                threads_.store(entry, start_worker(
                                          "avviaassistenza",
                                          [](std::int32_t command) {
                                              pin_thread_to_processor();
                                              write_debug_log("Remote-support tool " +
                                                              std::to_string(command) +
                                                              " does not apply on this system");
                                          },
                                          id));
                break;
            }
            default:
                run(id);
                break;
        }
    });
}

}  // namespace vorna
