// The about window `vornasoft`: program name and version, the maker's links, the audio library's
// credit and the system report for support staff.
//
// User-interface thread only. Built on first use, then only hidden and shown again.
#pragma once

#include <QPointer>

#include <functional>
#include <string>

#include "platform/forms/form.h"
#include "platform/text/language_texts.h"
#include "remote/settings/outside_programs.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace vorna {

// The addresses the labels show and open: settings of the deliverable.
struct AboutSettings {
    std::string program_version;
    std::string maker_web_address = "https://www.vornaradio.com";
    std::string maker_email = "info@vornaradio.com";
    std::string audio_library_credit = "Audio engine on FFmpeg - ffmpeg.org";
    std::string audio_library_site = "https://ffmpeg.org";
};

class AboutWindow {
public:
    // report gives the system report (Diagnostics::diagnostic_report_text); opener opens the links
    // (the default is the desktop's).
    AboutWindow(QWidget* main_window, const LanguageTexts& texts, AboutSettings settings,
                std::function<std::string()> report, ShellOpener opener = {});
    ~AboutWindow();
    AboutWindow(const AboutWindow&) = delete;
    AboutWindow& operator=(const AboutWindow&) = delete;

    // Builds the window on first use; centres it horizontally on the main window, fills the report
    // and shows it.
    void build_about_window();
    void lbabout_Click(int index);
    void okabout_Click();

    Form* form() const { return form_; }

private:
    void build();

    QWidget* main_window_;
    const LanguageTexts& texts_;
    AboutSettings settings_;
    std::function<std::string()> report_;
    ShellOpener opener_;
    QPointer<Form> form_;
    QPlainTextEdit* tbsoftwareinfo_ = nullptr;
};

}  // namespace vorna
