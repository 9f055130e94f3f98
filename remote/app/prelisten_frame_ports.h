// The program's frame as the ports the pre-listen window takes: the main window (owner, pages and
// pop-up menus), its questions, its file chooser and its progress window, the list views' array, the
// desktop's "open" and the date picker. Each is an adapter over the frame (RemoteProgram) or a plain
// function; the frame's windows are made during the start-up, so each finds them when it is called and
// does nothing before they exist.
//
// Threading contract: user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "remote/playlists/list_view_adoption.h"
#include "remote/settings/desktop_open.h"
#include "remote/settings/file_choice.h"
#include "remote/settings/program_window.h"
#include "remote/settings/progress_display.h"
#include "remote/settings/questions.h"
#include "remote/songs/date_picking.h"

namespace vorna {

class DatePicker;
class RemoteProgram;

// The main window, its questions, the choosers and the progress window of the frame.
class ProgramFrameWindows final : public ProgramWindow, public Questions, public FileChoice, public ProgressDisplay {
public:
    explicit ProgramFrameWindows(RemoteProgram& program) : program_(program) {}

    // ProgramWindow.
    QWidget* owner_window() override;
    int shown_page() override;
    void show_page(int page) override;
    void popup_menu(const std::vector<std::string>& entries, std::function<void(int chosen)> then) override;
    // Questions.
    void ask_yes_no(const std::string& text, const std::string& title, std::function<void(bool yes)> then) override;
    void ask_with_buttons(const std::string& text, const std::string& buttons,
                          std::function<void(int answer)> then) override;
    // FileChoice: SelectAndOpenFile on the frame's common-dialog object.
    void choose_file(const CommonDialog& dialog, QWidget* control) override;
    // ProgressDisplay.
    void mostra_progresso(const std::string& title, const std::string& text, bool with_bar) override;
    void hide_progress() override;

private:
    RemoteProgram& program_;
};

// The frame's list views' array: a view joins it and the playlists' list views (adopt_list_view). It is
// handed to the windows directly; the registry's ListViewAdoption is the playlists' own.
class FrameListViews final : public ListViewAdoption {
public:
    explicit FrameListViews(RemoteProgram& program) : program_(program) {}
    void adopt_list_view(int list, ListView* view) override;

private:
    RemoteProgram& program_;
};

// eseguiunoscritto (target, "", 1).
class DesktopOpener final : public DesktopOpen {
public:
    void open_with_desktop(const std::string& target) override;
};

// The date picker salvadata, built over the main window on its first opening.
class ProgramDatePicker final : public DatePicking {
public:
    explicit ProgramDatePicker(RemoteProgram& program);
    ~ProgramDatePicker() override;
    void build_salvadata_window(int label, std::int32_t day, Confirmed ok) override;

private:
    RemoteProgram& program_;
    std::unique_ptr<DatePicker> picker_;
};

}  // namespace vorna
