// A fake of the message window's port: each call goes to the member of the same name (by default the
// debug log), for the tests that make models without the program.
#pragma once

#include <functional>
#include <string>

#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "remote/settings/operator_messages.h"

namespace vorna::test {

class FakeMessages final : public OperatorMessages {
public:
    std::function<void(const std::string& title, const std::string& text, int kind)> shown =
        [](const std::string& title, const std::string& text, int kind) {
            write_debug_log("Message (" + std::to_string(kind) + ") " + title + " - " + text);
        };
    std::function<void(const std::string& path, float version)> wrong_version = [](const std::string& path,
                                                                                   float version) {
        write_debug_log("Wrong file version " + vb_cstr_single(version) + " - " + path);
    };
    void show_message(const std::string& title, const std::string& text, int kind) override {
        shown(title, text, kind);
    }
    void report_wrong_file_version(const std::string& path, float version) override {
        wrong_version(path, version);
    }
};

}  // namespace vorna::test
