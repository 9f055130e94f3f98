// The frame's own windows and tables as the ports the parts take: the progress window, the questions,
// the main window (owner and pop-up menus) and its pages, the choosers and the list views. The windows behind
// the first four are built by the start-up after the parts are made, so each adapter looks its window up when
// it is called and does nothing (or answers "none") before it exists.
//
// Threading contract: user-interface thread, like the windows behind them.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "remote/main/main_pages.h"
#include "remote/playlists/list_view_adoption.h"
#include "remote/settings/chooser_requests.h"
#include "remote/settings/download_progress.h"
#include "remote/settings/list_views.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/operator_questions.h"
#include "remote/settings/outside_programs.h"
#include "remote/settings/program_window.h"

namespace vorna {

class RemoteProgram;

// The progress window progresso and the download window progressodownload.
class FrameProgress final : public OperatorProgress, public DownloadProgress {
public:
    explicit FrameProgress(RemoteProgram& program) : program_(program) {}
    void show_progress(const std::string& title, const std::string& text, bool with_bar) override;
    void set_progress_label(const std::string& text) override;
    void set_progress_value(int value, int maximum) override;
    void hide_progress() override;
    bool progress_shown() const override;
    bool stop_requested() const override;
    void clear_stop_request() override;
    void reset_download_wait() override;
    bool download_window_shown() const override;
    bool download_cancelled() const override;
    void place_download_progress_window() override;

private:
    RemoteProgram& program_;
};

// The Yes/No question of the program and the question dialog, kept in front of its
// owner: a window of the part that asks once that window is there (set_owner), else the main window.
class FrameQuestions final : public OperatorQuestions {
public:
    explicit FrameQuestions(RemoteProgram& program) : program_(program) {}
    void set_owner(QWidget* owner) { owner_ = owner; }
    void ask_yes_no(const std::string& text, const std::string& title, std::function<void(bool yes)> then) override;
    void ask_with_buttons(const std::string& text, const std::string& buttons,
                          std::function<void(int answer)> then) override;
    bool question_open() const override;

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

// The main window: the owner of the other windows and the pop-up menus.
class ProgramFrameWindows final : public ProgramWindow {
public:
    explicit ProgramFrameWindows(RemoteProgram& program) : program_(program) {}
    QWidget* owner_window() override;
    void popup_menu(const std::vector<std::string>& entries, std::function<void(int chosen)> then) override;

private:
    RemoteProgram& program_;
};

// The file and folder choosers with the common-dialog object mycdlg.
class FrameChoosers final : public ChooserRequests {
public:
    explicit FrameChoosers(RemoteProgram& program) : program_(program) {}
    void choose_folder(std::intptr_t control, const std::string& start, const std::string& title) override;
    void choose_files(std::intptr_t control, const std::string& filter, const std::string& start,
                      const std::string& file_name, const std::string& title, std::uint32_t flags) override;
    int select_and_open_file(const CommonDialog& request, std::intptr_t parameter) override;
    std::string dialog_result() const override;

private:
    RemoteProgram& program_;
};

// The list-view array playlistview: its views by number, and a view joining it and the playlists'
// list views (adopt_list_view). It is handed to the windows directly; the registry's ListViewAdoption
// is the playlists' own.
class FrameListViews final : public ListViews, public ListViewAdoption {
public:
    explicit FrameListViews(RemoteProgram& program) : program_(program) {}
    ListView* list_view(int list) override;
    void adopt_list_view(int list, ListView* view) override;

private:
    RemoteProgram& program_;
};

// The adapters above and the shell's open together, as a part that hands them out keeps them.
struct FramePorts {
    explicit FramePorts(RemoteProgram& program)
        : window(program),
          pages(program),
          questions(program),
          progress(program),
          choosers(program),
          list_views(program) {}
    ProgramFrameWindows window;
    FramePages pages;
    FrameQuestions questions;
    FrameProgress progress;
    FrameChoosers choosers;
    FrameListViews list_views;
    ShellOpen desktop;
};

}  // namespace vorna
