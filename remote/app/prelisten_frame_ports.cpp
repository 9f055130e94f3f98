// The program's frame as the pre-listen window's ports.
#include "remote/app/prelisten_frame_ports.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "remote/main/main_window.h"
#include "remote/main/question_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/outside_programs.h"
#include "remote/settings/progress_windows_window.h"
#include "remote/songs/date_picker_window.h"

namespace vorna {

QWidget* ProgramFrameWindows::owner_window() {
    MainWindow* main = program_.main_window();
    return main ? main->form() : nullptr;
}

int ProgramFrameWindows::shown_page() {
    MainWindow* main = program_.main_window();
    return main ? main->shown_page() : 0;
}

void ProgramFrameWindows::show_page(int page) {
    if (MainWindow* main = program_.main_window()) {
        main->show_page(page);
        main->form()->activateWindow();
    }
}

void ProgramFrameWindows::popup_menu(const std::vector<std::string>& entries,
                                     std::function<void(int chosen)> then) {
    program_.popup_menu(entries, std::move(then));
}

void ProgramFrameWindows::ask_yes_no(const std::string& text, const std::string& title,
                                     std::function<void(bool yes)> then) {
    program_.ask_yes_no(text, title, std::move(then));
}

void ProgramFrameWindows::ask_with_buttons(const std::string& text, const std::string& buttons,
                                           std::function<void(int answer)> then) {
    vorna::ask_with_buttons(program_, text, buttons, owner_window(), std::move(then));
}

void ProgramFrameWindows::choose_file(const CommonDialog& dialog, QWidget* control) {
    FileChoosers* choosers = program_.choosers();
    if (!choosers) return;  // before the main window exists nothing is chosen
    choosers->mycdlg = dialog;
    choosers->SelectAndOpenFile(window_handle(control));
}

void ProgramFrameWindows::mostra_progresso(const std::string& title, const std::string& text, bool with_bar) {
    if (ProgressWindows* p = program_.progress()) p->mostra_progresso(title, text, with_bar);
}

void ProgramFrameWindows::hide_progress() {
    if (ProgressWindows* p = program_.progress()) p->hide_progress();
}

void FrameListViews::adopt_list_view(int list, ListView* view) { program_.adopt_list_view(list, view); }

void DesktopOpener::open_with_desktop(const std::string& target) { eseguiunoscritto(target, "", 1); }

ProgramDatePicker::ProgramDatePicker(RemoteProgram& program) : program_(program) {}

ProgramDatePicker::~ProgramDatePicker() = default;

void ProgramDatePicker::build_salvadata_window(int label, std::int32_t day, Confirmed ok) {
    if (!picker_) {
        MainWindow* main = program_.main_window();
        picker_ = std::make_unique<DatePicker>(main ? main->form() : nullptr, program_.texts());
    }
    picker_->build_salvadata_window(label, day, std::move(ok));
}

}  // namespace vorna
