// The spot program's main menu: its table of 33 texts in the forms runtime's menu syntax, and its
// command procedure Win_1_MenuEvent with the rule that commands 105 to 799 act only while the studio
// connection is up.
//
// The commands reach their windows and the studio link through SpotMenuServices; an entry left empty
// logs "<name> is not built yet" once when its command is chosen.
//
// Threading contract: user-interface thread only. The remote-support commands start a worker thread on
// the program's thread table; it reports only through show_message (which posts from a worker).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/not_built.h"
#include "platform/core/thread_table.h"
#include "platform/text/language_texts.h"

namespace vorna {

inline constexpr std::size_t kSpotMenuEntries = 33;

std::array<std::string, kSpotMenuEntries> build_spot_menu_table(const LanguageTexts& texts);

struct SpotMenuServices {
    std::function<bool()> connected;  // slot 0 has a socket
    // The question with buttons (answers 11, 12, ...; 2 cancelled), over the main window.
    std::function<void(const std::string& question, const std::string& buttons,
                       std::function<void(int)> then)>
        ask_with_buttons;
    std::function<void(std::string_view title, std::string_view text, int kind)> show_message;
    std::function<void()> open_configuration;             // 101
    std::function<void()> clear_local_data;               // 102 once confirmed (mode -1)
    std::function<void()> build_about_window;             // 103
    std::function<void()> close_main_window;              // 104 Win_1_Close
    std::function<void()> build_youtube_download_window;  // 214
    std::function<void()> purge_expired_spots;            // 215
    std::function<void(const std::string& path, const std::string& caption)> open_template;  // 216, 217
    std::function<bool()> save_zip_send;                                                     // 304
    std::function<void()> checkupdates;                                                      // 802
    std::function<void()> send_logs;                                                         // 806
    // 807, 808: the remote-support worker's body (avviaassistenza), on the worker thread.
    std::function<void(std::int32_t command)> avviaassistenza;
};

class SpotMenu {
public:
    // app: the data folder with its trailing "/".
    SpotMenu(std::string app, const LanguageTexts& texts, ThreadTable& threads, SpotMenuServices services);

    SpotMenuServices& services() { return services_; }

    // Runs one command (a menu choice, the idle rule's and the disconnect path's 304).
    void Win_1_MenuEvent(int id);

    // The report template of command 216 or 217 and its caption.
    std::string template_path(int id) const;

private:
    void open_template(int id);

    std::string app_;
    const LanguageTexts& texts_;
    ThreadTable& threads_;
    SpotMenuServices services_;
    NotBuiltLog not_built_;
};

}  // namespace vorna
