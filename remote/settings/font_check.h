// Port: whether a font of the font table can be shown, and the message for one that cannot (provided
// by InstalledFontCheck in both programs).
//
// Threading contract: user-interface thread only.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "remote/records/settings_records.h"

namespace vorna {

class FontCheck {
public:
    virtual bool font_installed(const std::string& name) = 0;
    // The system-modal message for a missing font (caption, text).
    virtual void report_missing_font(const std::string& caption, const std::string& text) = 0;

protected:
    ~FontCheck() = default;
};

// The fonts of the machine (display_fonts.h's font_installed). defaults_table: the main program's
// font table, which takes the defaults when no application runs (none for the spot program);
// message: the program's missing-font box.
class InstalledFontCheck final : public FontCheck {
public:
    using Message = std::function<void(const std::string& caption, const std::string& text)>;
    InstalledFontCheck(std::span<font_record> defaults_table, Message message)
        : table_(defaults_table), message_(std::move(message)) {}

    bool font_installed(const std::string& name) override;
    void report_missing_font(const std::string& caption, const std::string& text) override;

private:
    std::span<font_record> table_;
    Message message_;
};

}  // namespace vorna
