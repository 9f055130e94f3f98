// The progress windows.
#include "remote/main/progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>

#include "platform/core/errors.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/pictures.h"
#include "platform/text/qt_text.h"
#include "remote/main/main_window.h"
#include "remote/main/placement_window.h"
#include "remote/main/question_window.h"
#include "remote/main/remote_program_window.h"

namespace vorna {

namespace {

// Drives two windows: progresso_, with one text and bar for a running task, and download_, with a
// row for each of the transfer slots 1 to 10. Each build method must have run before its window
// can appear; until then the update methods do nothing. Closing a window only hides it and sets
// its tag to "1"; the next mostra_progresso or transfer_start clears the tag again. The download
// window takes its height from the highest slot in transfer and hides when none is left.
void background(Form* form) {
    form->setAutoFillBackground(true);
    QPalette p = form->palette();
    p.setBrush(QPalette::Window, QBrush(picture(":background2", QSize(620, 700))));
    form->setPalette(p);
    form->setWindowIcon(picture_icon(":progresso", 32));
}

// With no_index the label is a single control; otherwise it belongs to a numbered row.
QLabel* picture_label(QWidget* parent, const char* name, int index, int x, int y) {
    auto* img =
        index == no_index ? make_control<QLabel>(parent, name) : make_control_at<QLabel>(parent, name, index);
    img->setGeometry(x, y, 48, 48);
    set_picture(img, ":progresso", 48);
    return img;
}

QProgressBar* thin_bar(QWidget* parent, const char* name, int index) {
    auto* bar = index == no_index ? make_control<QProgressBar>(parent, name)
                                  : make_control_at<QProgressBar>(parent, name, index);
    bar->setTextVisible(false);
    // Only a starting range: transfer_start and set_progress_value replace the maximum with the
    // real one.
    bar->setRange(0, 100);
    return bar;
}

// The main tab strip and the pre-listen window's tab strips become usable again.
void enable_tab_widget(QWidget* root, const char* name) {
    if (!root) return;
    if (auto* w = find_control<QWidget>(root, name)) w->setEnabled(true);
}

}  // namespace

ProgressWindows::ProgressWindows(RemoteProgram& program) : program_(program) {}

ProgressWindows::~ProgressWindows() {
    // Deleting a null pointer does nothing, so a window that was never built needs no check.
    delete progresso_.data();
    delete download_.data();
}

void ProgressWindows::build_progress_window() {
    // A second call keeps the window that exists, along with its controls.
    if (progresso_) return;
    QWidget* owner = program_.main_window() ? program_.main_window()->form() : nullptr;
    progresso_ = new Form("progresso", owner);
    progresso_->setFixedSize(620, 96);
    progresso_->setWindowTitle(to_qstring(program_.identity().title));
    background(progresso_);
    // The handler captures this, so the window must not outlive the object; the destructor deletes
    // it.
    progresso_->set_close_handler([this](bool& cancel) { progresso_Close(cancel); });
    picture_label(progresso_, "imgprogresso", no_index, 4, 4);
    label_ = make_control<QLabel>(progresso_, "labelprogresso");
    label_->setGeometry(56, 4, 544, 36);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    set_text_colour(label_, colour_white);
    bar_ = thin_bar(progresso_, "barprogresso", no_index);
    bar_->setGeometry(56, 40, 544, 12);
    bar_->hide();
}

void ProgressWindows::build_download_progress_window() {
    if (download_) return;
    QWidget* owner = program_.main_window() ? program_.main_window()->form() : nullptr;
    download_ = new Form("progressodownload", owner);
    download_->setFixedWidth(620);
    download_->setFixedHeight(96);
    download_->setWindowTitle(to_qstring(program_.texts().text(1170)));
    background(download_);
    download_->set_close_handler([this](bool& cancel) { progressodownload_Close(cancel); });
    for (int i = 1; i <= 10; ++i) {
        // Rows are 58 pixels apart: row 1 starts at 4, row 2 at 62, row 10 at 526. All ten are
        // built at once, and the fixed height decides how many can be seen.
        const int y = 4 + 58 * (i - 1);
        picture_label(download_, "imgprogressodownload", i, 4, y);
        auto* label = make_control_at<QLabel>(download_, "labelprogressodownload", i);
        label->setGeometry(56, y, 544, 20);
        set_text_colour(label, colour_white);
        QProgressBar* bar = thin_bar(download_, "barprogressodownload", i);
        bar->setGeometry(56, y + 20, 544, 12);
        // Stays hidden until transfer_start shows the bar of its slot.
        bar->hide();
    }
}

QLabel* ProgressWindows::transfer_label(int slot) const {
    // The row is found by name and slot number, the same pair it was created with. Without a
    // window the result is null, so callers that use it directly check download_ first.
    return download_ ? find_control<QLabel>(download_, "labelprogressodownload", slot) : nullptr;
}

QProgressBar* ProgressWindows::transfer_bar(int slot) const {
    return download_ ? find_control<QProgressBar>(download_, "barprogressodownload", slot) : nullptr;
}

// Starts a new task display: title, text and bar are reset, and so are the traces of an earlier
// cancel. An exception is logged here and does not reach the caller.
void ProgressWindows::mostra_progresso(const std::string& title, const std::string& text, bool with_bar) {
    try {
        if (!progresso_) return;
        MainWindow* main = program_.main_window();
        QWidget* main_form = main ? main->form() : nullptr;
        if (main_form && main_form->isVisible()) {
            // The window goes to the monitor of the active window, or to that of the main form
            // when none of the program's windows is active.
            QWidget* reference = QApplication::activeWindow() ? QApplication::activeWindow() : main_form;
            move_to_owner_monitor(progresso_, reference);
        }
        progresso_->setWindowTitle(to_qstring(title));
        set_tag(progresso_, "");
        // progresso_Close sets this to -1. Without the reset a new task would look cancelled from
        // the start.
        progress_cancelled = 0;
        bar_->setRange(0, 100);
        bar_->setValue(0);
        bar_->setVisible(with_bar);
        label_->setText(to_qstring(text));
        progresso_->repaint();
        // With the main form minimised the window stays hidden, and set_progress_value then
        // ignores its calls.
        if (!(main_form && main_form->isMinimized())) progresso_->show();
    } catch (...) {
        log_procedure_error("mostra_progresso");
    }
}

void ProgressWindows::hide_progress() {
    if (progresso_) progresso_->hide();
}

void ProgressWindows::set_progress_label(const std::string& text) {
    if (label_) label_->setText(to_qstring(text));
}

void ProgressWindows::set_progress_value(int value, int maximum) {
    if (!progresso_ || !progresso_->isVisible()) return;
    // A maximum of 0 or less keeps the present one. For value 30 and maximum 40 on a bar at 80 of
    // 100, the bar goes to 0, its maximum becomes 40, and the line below sets 30.
    if (maximum > 0 && maximum != bar_->maximum()) {
        bar_->setValue(0);
        bar_->setMaximum(maximum);
    }
    if (value != bar_->value()) bar_->setValue(value);
}

void ProgressWindows::transfer_start(int slot, int length, const std::string& text) {
    if (slot < 1 || slot > 10 || !download_) return;
    QProgressBar* bar = transfer_bar(slot);
    // A negative length becomes 0. With a range of 0 to 0, Qt draws a busy indicator instead of a
    // percentage.
    bar->setMaximum(std::max(length, 0));
    bar->setValue(0);
    bar->show();
    transfer_label(slot)->setText(to_qstring(text));
    // A new transfer brings the window back even after the operator closed it: the tag is cleared,
    // so transfer_progress works again.
    if (download_->isHidden()) {
        set_tag(download_, "");
        download_->show();
        // Sets the height and may hide the window again, so the slot must by now have its socket
        // and its in_transfer flag.
        place_download_progress_window();
    }
}

void ProgressWindows::transfer_progress(int slot, const std::string& text, int bytes) {
    if (slot < 1 || slot > 10 || !download_) return;
    if (!tag(download_).empty()) return;  // the operator closed the window
    transfer_label(slot)->setText(to_qstring(text));
    QProgressBar* bar = transfer_bar(slot);
    // Kept within the bar's range: with a maximum of 1000, a count of 1200 is shown as 1000.
    bar->setValue(std::clamp(bytes, bar->minimum(), bar->maximum()));
    if (download_->isHidden()) {
        download_->show();
        place_download_progress_window();
    }
}

void ProgressWindows::hide_transfer_bar(int slot) {
    // Only the bar goes; the label of the row keeps its text.
    if (QProgressBar* bar = transfer_bar(slot)) bar->hide();
}

void ProgressWindows::enable_tab_strips() {
    if (MainWindow* main = program_.main_window(); main && main->maintab()) main->maintab()->setEnabled(true);
    QWidget* prelisten = program_.subsystems().prelisten->window();
    enable_tab_widget(prelisten, "pretab0");
    enable_tab_widget(prelisten, "pretab1");
}

void ProgressWindows::place_download_progress_window() {
    if (!download_) return;
    const RemoteState& state = program_.state();
    // Searched from the top, so the first hit is the highest slot in transfer and all rows below
    // it fit. With slots 2 and 5 active, the height is that for 5, and row 2 stays in view.
    for (int slot = 10; slot >= 1; --slot) {
        const connection_slot& s = state.connection_slots[static_cast<std::size_t>(slot)];
        if (s.socket != -1 && (s.state_flags & slot_flag::in_transfer) == slot_flag::in_transfer) {
            const int height = download_window_height(slot);
            if (download_->height() != height) download_->setFixedHeight(height);
            return;
        }
    }
    // Reached only when none of the ten slots is in transfer.
    download_->hide();
    enable_tab_strips();
}

void ProgressWindows::progresso_Close(bool& cancel) {
    set_tag(progresso_, "1");
    // The running task is not stopped here; it has to look at this flag itself.
    progress_cancelled = -1;
    progresso_->hide();
    // Tells the form not to go on with the close, so the window can be shown again later.
    cancel = true;
}

void ProgressWindows::progressodownload_Close(bool& cancel) {
    cancel = true;
    const LanguageTexts& texts = program_.texts();
    RemoteState& state = program_.state();
    // Looks at all 30 slots, not just the ten with a row. The first open one is enough to ask the
    // question once; with none open, the transfers are stopped without asking.
    for (int slot = 1; slot <= 30; ++slot) {
        if (state.connection_slots[static_cast<std::size_t>(slot)].socket == -1) continue;
        ask_with_buttons(program_, texts.text(1172), texts.text(544) + "|" + texts.text(547), download_,
                         [this](int answer) {
                             // Only answer 11 stops the transfers. After any other answer the
                             // window and the connections stay as they are.
                             if (answer == 11) stop_transfers();
                         });
        return;
    }
    stop_transfers();
}

void ProgressWindows::stop_transfers() {
    download_->hide();
    enable_tab_strips();
    // Set before the connections are closed, so a progress message that still comes in does not
    // show the window again.
    set_tag(download_, "1");
    for (int slot = 30; slot >= 1; --slot) program_.subsystems().link->tcp_close(slot);
    for (int list : {1, 22, 21, 20})
        if (ListView* v = program_.playlistview()(list)) v->setEnabled(true);
    if (NamedTimer* t = program_.timer("trasferiscicanzoni")) t->set_enabled(false);
}

}  // namespace vorna
