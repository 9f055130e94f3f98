// Test helpers over the settings library: the program's English texts, a message window that records
// what it was given, and the program's settings tables. For test programs that link vorna_settings.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "remote/settings/language.h"
#include "remote/settings/message_window.h"
#include "remote/settings/settings_files.h"
#include "support/settings_fakes.h"

namespace vorna::test {

// The program's English texts (resources/Languages/English.lng), read as the program reads them.
inline void load_english(LanguageTexts& texts) {
    const LanguageFileReport report =
        read_language_file(std::string(VORNA_SOURCE_DIR) + "/resources/Languages/English.lng", texts);
    ASSERT_EQ(report.status, LanguageFileStatus::read);
    ASSERT_GT(texts.size(), 1500u);
}

// The message window of a test: keeps every message it is given.
class RecordingPresenter final : public MessagePresenter {
public:
    void present(const ShownMessage& m) override { shown.push_back(m); }
    std::vector<ShownMessage> shown;
};

// The program's settings tables, as its state object holds them, and the view the settings files use.
struct SettingsTableSet {
    settings_record settings{};
    studio_settings_block studio{};
    std::array<card_record, kCardCount> cards{};
    std::array<shortcut_entry, kShortcutCount> shortcuts{};
    std::array<font_record, kFontCount> fonts{};
    std::array<std::int32_t, kColumnWidthCount> widths{};
    std::array<std::uint8_t, kCsvChoiceCount> choices{};

    SettingsTables view() {
        return SettingsTables{&settings, &studio, cards, shortcuts, fonts, widths, choices};
    }
};

}  // namespace vorna::test
