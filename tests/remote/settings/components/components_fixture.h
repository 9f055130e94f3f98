// Shared set-up of the component tests: a fresh <App>, the English texts, a recording message
// receiver, the logs of the day, and the stub programs copied into an executable folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/hub/recording_sink.h"
#include "remote/settings/language.h"
#include "support/settings_support.h"
#include "support/test_support.h"

namespace vorna::test {

inline const LanguageTexts& english_texts() {
    static const LanguageTexts texts = [] {
        LanguageTexts t;
        load_english(t);
        return t;
    }();
    return texts;
}

class ComponentsTest : public AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        std::filesystem::create_directories(app() + "Temp");
        sink.install();
    }

    std::string download_log() const {
        return read_text(app_path("Debug/") + "Download_" + log_date_text(app_clock().now()) + ".txt");
    }
    std::string main_log() const { return read_text(debug_log_path()); }

    // The stub programs of stubs/ copied into a folder of the test with their execute bits; names
    // limits the copy to those programs.
    std::string stub_folder(const std::vector<std::string>& names) {
        namespace fs = std::filesystem;
        const std::string folder = app() + "stubs/";
        fs::create_directories(folder);
        for (const auto& n : names) {
            fs::copy_file(std::string(VORNA_SOURCE_DIR) + "/tests/remote/settings/components/stubs/" + n,
                          folder + n, fs::copy_options::overwrite_existing);
            fs::permissions(folder + n, fs::perms(0755));
        }
        return folder;
    }

    // The two texts of a recorded WM_APP+77/+78/+104.
    static std::pair<std::string, std::string> texts_of(const RecordedMessage& m) {
        return split_text_pair(m.text);
    }
    std::vector<RecordedMessage> messages_numbered(std::uint32_t n) const {
        std::vector<RecordedMessage> out;
        for (auto& m : sink.messages())
            if (m.number == WM_APP + n) out.push_back(m);
        return out;
    }

    RecordingSink sink;
    const LanguageTexts& texts = english_texts();
};

}  // namespace vorna::test
