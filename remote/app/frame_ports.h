// The frame's own windows and tables as the ports the parts take: the progress window, the questions,
// the main window's pages, the choosers and the list views. The windows behind the
// first four are built by the start-up after the parts are made, so each adapter looks its window up
// when it is called and does nothing (or answers "none") before it exists.
//
// Threading contract: user-interface thread, like the windows behind them.
#pragma once

#include <functional>
#include <string>

#include "remote/main/main_pages.h"
#include "remote/settings/chooser_requests.h"
#include "remote/settings/list_views.h"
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

// The Yes/No question of the program and the question dialog owned by the main window.
class FrameQuestions final : public OperatorQuestions {
public:
    explicit FrameQuestions(RemoteProgram& program) : program_(program) {}
    void ask_yes_no(const std::string& text, const std::string& title, std::function<void(bool yes)> then) override;
    void ask_with_buttons(const std::string& text, const std::string& buttons,
                          std::function<void(int answer)> then) override;

private:
    RemoteProgram& program_;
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

// The file and folder choosers with the common-dialog object mycdlg.
class FrameChoosers final : public ChooserRequests {
public:
    explicit FrameChoosers(RemoteProgram& program) : program_(program) {}
    void choose_folder(std::intptr_t control, const std::string& start, const std::string& title) override;
    void choose_files(std::intptr_t control, const std::string& filter, const std::string& start,
                      const std::string& title, std::uint32_t flags) override;

private:
    RemoteProgram& program_;
};

// The list-view array playlistview.
class FrameListViews final : public ListViews {
public:
    explicit FrameListViews(RemoteProgram& program) : program_(program) {}
    ListView* list_view(int list) override;

private:
    RemoteProgram& program_;
};


}  // namespace vorna
