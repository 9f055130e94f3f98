// The progress windows.
#include "remote/settings/progress_windows_window.h"

#include <cstdlib>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/core/errors.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/pictures.h"
#include "platform/forms/text_fit.h"
#include "platform/hub/message_hub.h"
#include "platform/text/qt_text.h"
#include "remote/records/window_messages.h"
#include "remote/settings/placement_window.h"

namespace vorna {

namespace {

// Builds two fixed-size windows and updates them from calls and hub messages, one for a single
// task and one with a line for each of ten transfer slots. Closing either one only hides it and
// records a stop request: progress_cancelled for the first, the form's tag for the second. Running
// work has to query that state, and a new start clears it. The build methods must run first; until
// then the calls that show progress do nothing. ProgressHost supplies the slot states from which
// the download window's height follows.
void background(Form* form) {
    set_background_picture(form, ":background2", QSize(620, 700));
    form->setWindowIcon(picture_icon(":progresso", 32));
}

template <class W>
W* named(QWidget* parent, const char* name, int index) {
    return index == no_index ? make_control<W>(parent, name) : make_control_at<W>(parent, name, index);
}

// One line of a progress window: the 48 x 48 picture, 4 pixels right of it the label (544 wide) and
// directly below the label the thin bar as wide as it, hidden until a value is shown.
struct ProgressLine {
    QLabel* label;
    QProgressBar* bar;
};
// Across, the line needs 4 + 48 + 4 + 544 = 600 of the window's 620 pixels. The label and bar
// together are no taller than the picture in both uses (36 + 12 = 48 and 20 + 12 = 32), so showing
// the bar does not move the lines below.
ProgressLine progress_line(QWidget* parent, QBoxLayout* into, const char* picture_name,
                           const char* label_name, const char* bar_name, int index, int label_height) {
    auto* picture = named<QLabel>(parent, picture_name, index);
    picture->setFixedSize(48, 48);
    set_picture(picture, ":progresso", 48);
    auto* label = named<QLabel>(parent, label_name, index);
    label->setFixedSize(544, label_height);
    // A long file name shows whole in the tooltip.
    keep_size_elide_text(label);
    set_text_colour(label, colour_white);
    auto* bar = named<QProgressBar>(parent, bar_name, index);
    bar->setFixedSize(544, 12);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->hide();

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(picture, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(label);
    column->addWidget(bar);
    column->addStretch(1);
    row->addLayout(column);
    row->addStretch(1);
    into->addLayout(row);
    return {label, bar};
}

// The window's lines start 4 pixels from its top left corner.
QVBoxLayout* lines_layout(QWidget* parent, int spacing) {
    auto* lines = new QVBoxLayout(parent);
    lines->setContentsMargins(4, 4, 0, 0);
    lines->setSpacing(spacing);
    return lines;
}

}  // namespace

ProgressWindows::ProgressWindows(ProgressHost& host) : host_(host) {}

ProgressWindows::~ProgressWindows() {
    // QPointer turns null when the form has already been destroyed, for instance along with its
    // parent, and deleting null does nothing.
    delete progresso_.data();
    delete download_.data();
}

bool ProgressWindows::progress_shown() const { return progresso_ && progresso_->isVisible(); }

void ProgressWindows::build_progress_window() {
    if (progresso_) return;
    progresso_ = new Form("progresso", host_.main_form());
    progresso_->setFixedSize(620, 96);
    progresso_->setWindowTitle(to_qstring(host_.program_title()));
    background(progresso_);
    progresso_->set_close_handler([this](bool& cancel) { progresso_Close(cancel); });
    QVBoxLayout* lines = lines_layout(progresso_, 0);
    const ProgressLine line =
        progress_line(progresso_, lines, "imgprogresso", "labelprogresso", "barprogresso", no_index, 36);
    lines->addStretch(1);
    label_ = line.label;
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    bar_ = line.bar;
}

void ProgressWindows::build_download_progress_window() {
    if (download_) return;
    download_ = new Form("progressodownload", host_.main_form());
    download_->setFixedWidth(620);
    download_->setFixedHeight(96);
    download_->setWindowTitle(to_qstring(host_.texts().text(1170)));
    background(download_);
    download_->set_close_handler([this](bool& cancel) { progressodownload_Close(cancel); });
    // Line i stands 58 pixels below line i - 1. Each line is a row of its own, shown only while the
    // window is tall enough for it (place_download_progress_window).
    QVBoxLayout* lines = lines_layout(download_, 10);
    // Slots count from 1, and the same number serves as control index and array index, so element
    // 0 of download_lines_ stays null.
    for (int i = 1; i <= 10; ++i) {
        auto* line = new QWidget(download_);
        auto* holder = new QVBoxLayout(line);
        holder->setContentsMargins(0, 0, 0, 0);
        progress_line(line, holder, "imgprogressodownload", "labelprogressodownload", "barprogressodownload",
                      i, 20);
        line->hide();
        lines->addWidget(line);
        download_lines_[static_cast<std::size_t>(i)] = line;
    }
    lines->addStretch(1);
}

QLabel* ProgressWindows::transfer_label(int slot) const {
    return download_ ? find_control<QLabel>(download_, "labelprogressodownload", slot) : nullptr;
}

QProgressBar* ProgressWindows::transfer_bar(int slot) const {
    return download_ ? find_control<QProgressBar>(download_, "barprogressodownload", slot) : nullptr;
}

void ProgressWindows::mostra_progresso(const std::string& title, const std::string& text, bool with_bar) {
    try {
        if (!progresso_) return;
        QWidget* main_form = host_.main_form();
        // The window follows the active window's monitor, or the main form's when no window of the
        // program is active. While the main form is hidden or absent it stays where it is.
        if (main_form && main_form->isVisible()) {
            QWidget* reference = QApplication::activeWindow() ? QApplication::activeWindow() : main_form;
            move_to_owner_monitor(progresso_, reference);
        }
        progresso_->setWindowTitle(to_qstring(title));
        set_tag(progresso_, "");
        // A stop request left from an earlier task would otherwise end the new one at once.
        progress_cancelled = 0;
        // set_progress_value may have left another maximum behind.
        bar_->setRange(0, 100);
        bar_->setValue(0);
        bar_->setVisible(with_bar);
        label_->setText(to_qstring(text));
        // A window that is already visible is redrawn at once, even if the caller keeps the thread
        // busy and does not return to the event loop.
        progresso_->repaint();
        if (!(main_form && main_form->isMinimized())) progresso_->show();
    } catch (...) {
        log_procedure_error("mostra_progresso");
    }
}

void ProgressWindows::hide_progress() {
    // The stop request survives hiding, so stop_requested() still answers true until
    // clear_stop_request() or the next mostra_progresso.
    if (progresso_) progresso_->hide();
}

void ProgressWindows::set_progress_label(const std::string& text) {
    if (label_) label_->setText(to_qstring(text));
}

void ProgressWindows::set_progress_value(int value, int maximum) {
    if (!progresso_ || !progresso_->isVisible()) return;
    // A maximum of 0 or less keeps the current one. On a change the value goes to 0 first: a bar
    // at 80 of 100 that gets maximum 50 would otherwise hold a value outside its range.
    if (maximum > 0 && maximum != bar_->maximum()) {
        bar_->setValue(0);
        bar_->setMaximum(maximum);
    }
    // QProgressBar ignores a value outside its range, so 120 with maximum 100 leaves the bar where
    // it was.
    if (value != bar_->value()) bar_->setValue(value);
}

void ProgressWindows::transfer_start(int slot, int length, const std::string& text) {
    if (slot < 1 || slot > 10 || !download_) return;
    QProgressBar* bar = transfer_bar(slot);
    // A negative length becomes 0, and a bar whose minimum and maximum are both 0 shows Qt's busy
    // animation instead of a share.
    bar->setMaximum(std::max(length, 0));
    bar->setValue(0);
    bar->show();
    transfer_label(slot)->setText(to_qstring(text));
    // Starting a transfer while the window is hidden also forgets an earlier closing by the
    // operator, which lets transfer_progress update the lines again. The window is shown before it
    // is placed, because placing may hide it again when the host reports no slot in transfer.
    if (download_->isHidden()) {
        set_tag(download_, "");
        download_->show();
        place_download_progress_window();
    }
}

void ProgressWindows::transfer_progress(int slot, const std::string& text, int bytes) {
    if (slot < 1 || slot > 10 || !download_) return;
    if (!tag(download_).empty()) return;  // the operator closed the window
    transfer_label(slot)->setText(to_qstring(text));
    QProgressBar* bar = transfer_bar(slot);
    // Clamping lets a count beyond the announced length fill the bar: 1200 bytes with maximum 1000
    // give 1000, while setValue(1200) would be ignored.
    bar->setValue(std::clamp(bytes, bar->minimum(), bar->maximum()));
    if (download_->isHidden()) {
        download_->show();
        place_download_progress_window();
    }
}

void ProgressWindows::hide_transfer_bar(int slot) {
    if (QProgressBar* bar = transfer_bar(slot)) bar->hide();
}

void ProgressWindows::enable_tab_strips() { host_.tab_strips_usable(); }

void ProgressWindows::reset_download_wait() {
    if (download_) set_tag(download_, "");
}

bool ProgressWindows::download_window_shown() const { return download_ && download_->isVisible(); }

bool ProgressWindows::download_cancelled() const {
    // An empty tag reads as 0, so only the "1" set by stop_transfers counts as cancelled.
    return download_ && std::atoi(tag(download_).c_str()) != 0;
}

void ProgressWindows::place_download_progress_window() {
    if (!download_) return;
    for (int slot = 10; slot >= 1; --slot) {
        if (host_.slot_open(slot) && host_.slot_in_transfer(slot)) {
            const int height = download_window_height(slot);
            if (download_->height() != height) download_->setFixedHeight(height);
            for (int line = 1; line <= 10; ++line)
                download_lines_[static_cast<std::size_t>(line)]->setVisible(line <= slot);
            return;
        }
    }
    // No slot from 1 to 10 is busy any more, so the windows locked by the transfers are released
    // too.
    download_->hide();
    enable_tab_strips();
}

void ProgressWindows::progresso_Close(bool& cancel) {
    set_tag(progresso_, "1");
    progress_cancelled = -1;
    progresso_->hide();
    // The form must outlive its closing, since it is built once and shown again for the next task.
    cancel = true;
}

void ProgressWindows::progressodownload_Close(bool& cancel) {
    cancel = true;
    const LanguageTexts& texts = host_.texts();
    // All 30 slots count here, not just the ten with a line, because the host's stop_transfers
    // closes all of them. The first open slot is enough to ask, and the return keeps it to one
    // question.
    for (int slot = 1; slot <= 30; ++slot) {
        if (!host_.slot_open(slot)) continue;
        host_.ask_with_buttons(texts.text(1172), texts.text(544) + "|" + texts.text(547), download_,
                               [this](int answer) {
                                   // 11 is the first button. After another answer the transfers go
                                   // on and the window stays, as the close was already cancelled.
                                   if (answer == 11) stop_transfers();
                               });
        return;
    }
    stop_transfers();
}

void ProgressWindows::stop_transfers() {
    download_->hide();
    enable_tab_strips();
    // The tag is set before the host closes the slots, so download_cancelled() already answers
    // true during that work and late transfer_progress calls cannot reopen the window.
    set_tag(download_, "1");
    host_.stop_transfers();
}

bool progress_message(ProgressWindows& windows, std::uint32_t number, std::intptr_t wparam,
                      std::intptr_t lparam, const std::string& text) {
    switch (number) {
        case WM_APP_PROGRESS_TEXT: {
            const auto [title, message] = split_text_pair(text);
            windows.mostra_progresso(title, message, true);
            return true;
        }
        case WM_APP_PROGRESS_END:
            windows.hide_progress();
            return true;
        case WM_APP_PROGRESS_LABEL:
            windows.set_progress_label(text);
            return true;
        case WM_APP_PROGRESS_VALUE:
            // wparam carries the value and lparam the maximum.
            windows.set_progress_value(static_cast<int>(wparam), static_cast<int>(lparam));
            return true;
        default:
            return false;
    }
}

}  // namespace vorna
