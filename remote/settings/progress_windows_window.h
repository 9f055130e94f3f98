// The progress window `progresso` (title, text, optional bar) and the download progress window
// `progressodownload` (one line per transfer on connection slots 1..10).
//
// User-interface thread only; workers reach them through the message hub (WM_APP+104, +105, +113,
// +114, +131, +132). Both are built once at start-up and only hidden afterwards. Both programs use
// them, each through a ProgressHost of its own.
#pragma once

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/settings/download_progress.h"
#include "remote/settings/operator_progress.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace vorna {

class Form;

// What the progress windows take from their program.
class ProgressHost {
public:
    virtual ~ProgressHost() = default;
    virtual QWidget* main_form() const = 0;  // the owner and the monitor reference
    virtual std::string program_title() const = 0;
    virtual const LanguageTexts& texts() const = 0;
    // Connection slot 1..30: a socket is open; it carries a file transfer and nothing else (0x80).
    virtual bool slot_open(int slot) const = 0;
    virtual bool slot_in_transfer(int slot) const = 0;
    // ask_with_buttons owned by the window; then gets 11, 12, ... or 0.
    virtual void ask_with_buttons(const std::string& text, const std::string& buttons, QWidget* owner,
                                  std::function<void(int answer)> then) = 0;
    // The operator stopped the transfers: close slots 30 down to 1 and free what waited for them.
    virtual void stop_transfers() = 0;
    // The windows the transfers had locked are usable again.
    virtual void tab_strips_usable() {}
};

// The height of the download window that shows lines 1..slot.
constexpr int download_window_height(int slot) { return 60 * slot + 26; }

// The progress window is also the OperatorProgress port of the program that shows it, the download
// window its DownloadProgress port.
class ProgressWindows final : public OperatorProgress, public DownloadProgress {
public:
    explicit ProgressWindows(ProgressHost& host);
    ~ProgressWindows();
    ProgressWindows(const ProgressWindows&) = delete;
    ProgressWindows& operator=(const ProgressWindows&) = delete;

    void build_progress_window();
    void build_download_progress_window();

    // mostra_progresso: caption = title, label = text, the bar shown only with_bar.
    void mostra_progresso(const std::string& title, const std::string& text, bool with_bar);
    void hide_progress() override;
    void set_progress_label(const std::string& text) override;  // WM_APP+113
    void set_progress_value(int value, int maximum) override;   // WM_APP+114 (only while visible)
    // OperatorProgress: mostra_progresso, and the stop request progress_cancelled.
    void show_progress(const std::string& title, const std::string& text, bool with_bar) override {
        mostra_progresso(title, text, with_bar);
    }
    bool progress_shown() const override;
    bool stop_requested() const override { return progress_cancelled != 0; }
    void clear_stop_request() override { progress_cancelled = 0; }

    // DownloadProgress: the window's tag holds the operator's closing (progressodownload_Close).
    void reset_download_wait() override;
    bool download_window_shown() const override;
    bool download_cancelled() const override;

    // WM_APP+132 and +131 for slot 1..10 (others do nothing).
    void transfer_start(int slot, int length, const std::string& label);
    void transfer_progress(int slot, const std::string& label, int bytes);
    void hide_transfer_bar(int slot);
    // place_download_progress_window: the height shows the highest busy line, or the window hides.
    void place_download_progress_window() override;

    void progresso_Close(bool& cancel);
    // Closing the download window asks first while a slot is open (the answer comes later, the
    // window's owner holds the question) and stops every transfer on the first button.
    void progressodownload_Close(bool& cancel);

    Form* progresso() const { return progresso_; }
    Form* progressodownload() const { return download_; }
    QProgressBar* bar() const { return bar_; }
    QLabel* label() const { return label_; }
    QLabel* transfer_label(int slot) const;
    QProgressBar* transfer_bar(int slot) const;

    std::int32_t progress_cancelled = 0;

private:
    void enable_tab_strips();
    void stop_transfers();
    ProgressHost& host_;
    QPointer<Form> progresso_;
    QPointer<Form> download_;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    std::array<QWidget*, 11> download_lines_{};  // the lines of slots 1..10
};

// The progress messages of the window-message hub (WM_APP+104 title and text, +105 end, +113 label,
// +114 value and maximum) on the windows; false for any other message.
bool progress_message(ProgressWindows& windows, std::uint32_t number, std::intptr_t wparam,
                      std::intptr_t lparam, const std::string& text);

}  // namespace vorna
