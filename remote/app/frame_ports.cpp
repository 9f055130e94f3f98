// The frame's windows behind the parts' ports.
#include "remote/app/frame_ports.h"

#include "platform/forms/form.h"
#include "remote/main/main_window.h"
#include "remote/main/question_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/progress_windows_window.h"

namespace vorna {

// The progress window is made during the start-up, after the parts hold this port: until then
// nothing is shown and nothing is asked to stop.
void FrameProgress::show_progress(const std::string& title, const std::string& text, bool with_bar) {
    // The pointer is asked for at each call and not kept, so calls start to work as soon as the
    // window exists. A title or text given before that is dropped and not shown later.
    if (OperatorProgress* p = program_.progress()) p->show_progress(title, text, with_bar);
}

void FrameProgress::set_progress_label(const std::string& text) {
    if (OperatorProgress* p = program_.progress()) p->set_progress_label(text);
}

void FrameProgress::set_progress_value(int value, int maximum) {
    if (OperatorProgress* p = program_.progress()) p->set_progress_value(value, maximum);
}

void FrameProgress::hide_progress() {
    if (OperatorProgress* p = program_.progress()) p->hide_progress();
}

bool FrameProgress::progress_shown() const {
    const OperatorProgress* p = program_.progress();
    // No window counts as not shown, so callers need no check of their own.
    return p && p->progress_shown();
}

bool FrameProgress::stop_requested() const {
    const OperatorProgress* p = program_.progress();
    // Before the window exists this is false, so work that polls for a stop request simply carries
    // on.
    return p && p->stop_requested();
}

void FrameProgress::clear_stop_request() {
    if (OperatorProgress* p = program_.progress()) p->clear_stop_request();
}

void FrameProgress::reset_download_wait() {
    // The download calls take the pointer as ProgressWindows, while the methods above take it as
    // the narrower OperatorProgress.
    if (ProgressWindows* p = program_.progress()) p->reset_download_wait();
}

bool FrameProgress::download_window_shown() const {
    const ProgressWindows* p = program_.progress();
    return p && p->download_window_shown();
}

bool FrameProgress::download_cancelled() const {
    const ProgressWindows* p = program_.progress();
    // False without a window, so a download is not taken for cancelled merely because nothing can
    // be shown yet.
    return p && p->download_cancelled();
}

void FrameProgress::place_download_progress_window() {
    if (ProgressWindows* p = program_.progress()) p->place_download_progress_window();
}

void FrameQuestions::ask_yes_no(const std::string& text, const std::string& title,
                                std::function<void(bool yes)> then) {
    // The answer arrives through the callback, not as a return value. The callback is moved on and
    // must not be used here afterwards.
    program_.ask_yes_no(text, title, std::move(then));
}

void FrameQuestions::ask_with_buttons(const std::string& text, const std::string& buttons,
                                      std::function<void(int answer)> then) {
    // An owner set for this port comes first, then the main window's form, then none. The choice
    // is made at each question, so a dialog asked before the main window exists has no parent
    // unless owner_ is set.
    QWidget* owner = owner_ ? owner_.data() : program_.main_window() ? program_.main_window()->form() : nullptr;
    // The prefix selects the free function, which takes the program and the owner as well; the
    // plain name would find this member.
    vorna::ask_with_buttons(program_, text, buttons, owner, std::move(then));
}

bool FrameQuestions::question_open() const { return program_.question_dialog_open != 0; }

void FramePages::show_page(int page) {
    if (MainWindow* main = program_.main_window()) main->show_page(page);
}

int FramePages::shown_page() const {
    const MainWindow* main = program_.main_window();
    // Page 0 stands for a main window that does not exist yet, so a caller cannot tell that case
    // from a real page 0.
    return main ? main->shown_page() : 0;
}

void FramePages::maintab_Change() {
    if (MainWindow* main = program_.main_window()) main->maintab_Change();
}

QWidget* ProgramFrameWindows::owner_window() {
    MainWindow* main = program_.main_window();
    // Callers must accept a null parent until the main window has been made.
    return main ? main->form() : nullptr;
}

void ProgramFrameWindows::popup_menu(const std::vector<std::string>& entries,
                                     std::function<void(int chosen)> then) {
    program_.popup_menu(entries, std::move(then));
}

void FrameChoosers::choose_folder(std::intptr_t control, const std::string& start, const std::string& title) {
    // Without the choosers the request is dropped: no dialog opens and the control is told
    // nothing.
    if (FileChoosers* c = program_.choosers()) c->choose_folder(control, start, title);
}

void FrameChoosers::choose_files(std::intptr_t control, const std::string& filter, const std::string& start,
                                 const std::string& file_name, const std::string& title, std::uint32_t flags) {
    // Before the main window exists nothing is chosen.
    if (FileChoosers* c = program_.choosers()) c->choose_files(control, filter, start, file_name, title, flags);
}

int FrameChoosers::select_and_open_file(const CommonDialog& request, std::intptr_t parameter) {
    FileChoosers* choosers = program_.choosers();
    // Returns 0 when there are no choosers, the same type of answer as from a dialog, so the
    // caller needs no separate case.
    return choosers ? choosers->select_and_open_file(request, parameter) : 0;
}

std::string FrameChoosers::dialog_result() const {
    const FileChoosers* choosers = program_.choosers();
    // The text is returned by value, and it is empty while the choosers do not exist.
    return choosers ? choosers->dialog_result() : std::string();
}

// The number goes straight into the program's own table of list views, so callers here and the
// program itself use the same numbering.
ListView* FrameListViews::list_view(int list) { return program_.playlistview()(list); }

void FrameListViews::adopt_list_view(int list, ListView* view) { program_.adopt_list_view(list, view); }

}  // namespace vorna
