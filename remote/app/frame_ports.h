// The frame's own windows and tables as the ports the parts take: the progress window, the questions,
// the main window's pages and the file-open dialog. The windows behind them are built by the start-up
// after the parts are made, so each adapter looks its window up when it is called and does nothing
// (or answers "none") before it exists.
//
// Threading contract: user-interface thread, like the windows behind them.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "remote/main/main_pages.h"
#include "remote/settings/open_file_dialog.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/operator_questions.h"

namespace vorna {

class RemoteProgram;

// The progress window progresso.
class FrameProgress final : public OperatorProgress {
public:
    explicit FrameProgress(RemoteProgram& program) : program_(program) {}
    void show_progress(const std::string& title, const std::string& text, bool with_bar) override;
    void set_progress_label(const std::string& text) override;
    void set_progress_value(int value, int maximum) override;
    void hide_progress() override;
    bool stop_requested() const override;
    void clear_stop_request() override;

private:
    RemoteProgram& program_;
};

// The Yes/No question of the program, the pop-up menu, and the question dialog, kept in front of its
// owner: a window of the part that asks once that window is there (set_owner), else the main window.
class FrameQuestions final : public OperatorQuestions {
public:
    explicit FrameQuestions(RemoteProgram& program) : program_(program) {}
    void set_owner(QWidget* owner) { owner_ = owner; }
    void ask_yes_no(const std::string& text, const std::string& title, std::function<void(bool yes)> then) override;
    void ask_with_buttons(const std::string& text, const std::string& buttons,
                          std::function<void(int answer)> then) override;
    bool question_open() const override;
    void popup_menu(const std::vector<std::string>& entries, std::function<void(int chosen)> then) override;

private:
    RemoteProgram& program_;
    QPointer<QWidget> owner_;
};

// The main window's tab strip.
class FramePages final : public MainPages {
public:
    explicit FramePages(RemoteProgram& program) : program_(program) {}
    void show_page(int page) override;
    int shown_page() const override;
    void maintab_Change() override;

private:
    RemoteProgram& program_;
};

// The file-open dialog of the program's choosers and their common-dialog object mycdlg.
class FrameOpenDialog final : public OpenFileDialog {
public:
    explicit FrameOpenDialog(RemoteProgram& program) : program_(program) {}
    int select_and_open_file(const CommonDialog& request, std::intptr_t parameter) override;
    std::string dialog_result() const override;

private:
    RemoteProgram& program_;
};

}  // namespace vorna
