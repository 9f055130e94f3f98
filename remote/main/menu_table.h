// The main menu as the table of 48 texts the main window turns into its menu bar (the syntax and the
// rule of which commands act while the program is not connected: platform/text/menu_syntax.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "platform/text/menu_syntax.h"

namespace vorna {

inline constexpr std::size_t kMenuEntries = 48;

std::array<std::string, kMenuEntries> build_menu_table(const LanguageTexts& texts);

}  // namespace vorna
