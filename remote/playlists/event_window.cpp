// The event dialog and the window chooser.
#include "remote/playlists/event_window.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/text_upper.h"
#include "remote/settings/chooser_requests.h"
#include "remote/settings/command_button_bars.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/operator_messages.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

namespace {

// Lets the operator describe an event for a playlist and pick the title of a desktop window for
// it. The dialog is built once, refilled by build_event_window and then handed to
// scrivievento_Click, which shows the fields of the chosen kind; picking or typing another kind
// leads there too. The current index of the events box decides the kind, whatever text stands in
// it. Tags on the agenda box and the picture button carry values from one call to the next. The
// event element itself is not made here: the controls hold the operator's choices.
constexpr int kEventDialogCaller = 11;
constexpr int kPictureFolderEntry = 63;  // last_folder entry (settings +18596) of the picture chooser

QString text_of(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

}  // namespace

EventWindowHooks::EventWindowHooks() {
    // The member hides the free function of the same name, so the call has to be qualified with
    // vorna::.
    desktop_windows = [] { return vorna::desktop_windows(); };
}

// The raw pointers belong to the form's widget tree and are valid only while form is not null.
// Code that may run without the dialog has to test form before it touches them.
struct EventWindow::Controls {
    QPointer<Form> form;
    QComboBox* events = nullptr;  // scrivievento
    QLabel* label = nullptr;      // labelsceglicartella
    QComboBox* sequences = nullptr;
    QLineEdit* text = nullptr;  // tbeventovornalive
    QComboBox* agenda = nullptr;
    QPushButton* button = nullptr;  // cmdeventoagenda
    QFrame* duration = nullptr;     // frdimmieventodurata
    QLabel* duration_caption = nullptr;
    std::array<QComboBox*, 3> durations{};
    // While this is set, scrivievento_Edit returns at once, so text written by the program is not
    // taken for typing.
    bool setting_text = false;
};

EventWindow::EventWindow(PlaylistTables state, QWidget* main_window, EventWindowPorts ports,
                         EventWindowHooks hooks)
    : state_(state),
      main_(main_window),
      ports_(ports),
      hooks_(std::move(hooks)),
      c_(std::make_unique<Controls>()) {}

EventWindow::~EventWindow() {
    // The chooser goes first because its call-back captures this and writes into the dialog's text
    // box. The form may have been destroyed before this object; its QPointer is null then and
    // nothing is deleted twice.
    chooser_.reset();
    if (c_->form) delete c_->form.data();
}

// Null until build() has run, and null again if the form is destroyed elsewhere; the next
// build_event_window then builds a new one.
Form* EventWindow::dimmievento() const { return c_->form.data(); }
Form* EventWindow::frmsceltafinestra() const { return chooser_ ? chooser_->frmsceltafinestra() : nullptr; }

void EventWindow::build() {
    const LanguageTexts& t = state_.config.texts;
    auto* form = new Form("dimmievento", main_);
    c_->form = form;
    form->setWindowTitle(text_of(t, 93));
    form->set_close_handler([this](bool& cancel) { dimmievento_Close(cancel); });
    auto* layout = new QVBoxLayout(form);
    c_->events = make_control<QComboBox>(form, "scrivievento");
    c_->events->setEditable(true);
    // Without NoInsert, pressing Enter on a typed name would add it to the list as an item that
    // has no event code.
    c_->events->setInsertPolicy(QComboBox::NoInsert);
    c_->events->setMinimumWidth(320);
    layout->addWidget(c_->events);

    auto* row = new QHBoxLayout;
    c_->label = make_control<QLabel>(form, "labelsceglicartella");
    row->addWidget(c_->label);
    c_->sequences = make_control<QComboBox>(form, "sceglisequenza");
    row->addWidget(c_->sequences, 1);
    c_->text = make_control<QLineEdit>(form, "tbeventovornalive");
    // Qt applies the limit to setText as well, so prefilled texts, window titles and picture paths
    // are also cut at 128 characters.
    c_->text->setMaxLength(128);
    row->addWidget(c_->text, 1);
    c_->agenda = make_control<QComboBox>(form, "cbeventoagenda");
    row->addWidget(c_->agenda, 1);
    c_->button = make_control<QPushButton>(form, "cmdeventoagenda");
    row->addWidget(c_->button);
    layout->addLayout(row);

    c_->duration = make_control<QFrame>(form, "frdimmieventodurata");
    auto* grid = new QGridLayout(c_->duration);
    c_->duration_caption = make_control<QLabel>(c_->duration, "lbfrdimmieventodurata");
    grid->addWidget(c_->duration_caption, 0, 0, 1, 3);
    const int captions[3] = {54, 55, 712};
    for (int i = 0; i < 3; ++i) {
        auto* l = make_control_at<QLabel>(c_->duration, "lbdurataevento", i);
        l->setText(text_of(t, captions[i]));
        grid->addWidget(l, 1, i);
        auto* combo = make_control_at<QComboBox>(c_->duration, "cbdurataevento", i);
        // Each item's index equals its value, which lets other methods pass hours, minutes or
        // seconds straight to setCurrentIndex. Hours run from 0 to 23 without padding; minutes and
        // seconds run from 00 to 59, so 7 shows as "07".
        for (int n = 0; n < (i == 0 ? 24 : 60); ++n)
            combo->addItem(i == 0 ? QString::number(n)
                                  : QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
        c_->durations[static_cast<std::size_t>(i)] = combo;
        grid->addWidget(combo, 2, i);
    }
    layout->addWidget(c_->duration);

    auto* bar = new QWidget(form);
    bar->setFixedHeight(68);
    auto* confirm = new CommandButton(190, bar);
    set_picture(confirm->icon(), ":check2", 32);
    confirm->set_caption_text(text_of(t, 767));
    if (hooks_.bars) hooks_.bars->add_command_button(confirm);
    place_command_button(confirm, 4, 4, 0);
    layout->addWidget(bar);

    // activated and textEdited fire for the operator's actions only. Filling the boxes from code
    // therefore does not run these handlers, and build_event_window has to call scrivievento_Click
    // itself.
    connect(c_->events, &QComboBox::activated, this,
            [this](int) { guarded("scrivievento_Click", [&] { scrivievento_Click(); }); });
    connect(c_->events->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { scrivievento_Edit(text); });
    connect(c_->sequences, &QComboBox::activated, this, [this](int) { sceglisequenza_Click(); });
    // The chosen entry's code is kept as the box's tag because scrivievento_Click empties the box
    // and needs the code to select the entry again.
    connect(c_->agenda, &QComboBox::activated, this,
            [this](int index) { set_tag(c_->agenda, std::to_string(c_->agenda->itemData(index).toInt())); });
    connect(c_->button, &QPushButton::clicked, this,
            [this] { guarded("cmdeventoagenda_Click", [&] { cmdeventoagenda_Click(); }); });
}

void EventWindow::build_event_window() {
    guarded("build_event_window", [&] {
        if (!c_->form) build();
        const LanguageTexts& t = state_.config.texts;
        c_->setting_text = true;
        c_->events->clear();
        // The kinds are listed afresh on each call and not in build(), so the names of the outputs
        // are looked up again whenever the dialog opens.
        for (const ChoiceItem& item :
             event_kind_items(t, [this](int output) { return event_output_name(ports_.media, output); }))
            c_->events->addItem(to_qstring(item.caption), item.code);
        const int remembered = state_.config.settings->scrivievento_state;
        // The remembered index may lie beyond a list that has become shorter; the first kind is
        // taken then.
        c_->events->setCurrentIndex(remembered < c_->events->count() ? remembered : 0);
        // Clears the agenda choice of the previous use. This must come before the prefill, which
        // may set the tag again.
        set_tag(c_->agenda, "");
        const playout_element& work = state_.lists.element_template[3];
        if (work.kind == element_kind::event) {
            EventPrefill p;
            prefill_event_values(work, p);
            if (!p.name.empty()) c_->events->setEditText(to_qstring(p.name));
            if (!p.text.empty()) c_->text->setText(to_qstring(p.text));
            // The agenda box is not filled yet, so the entry waits in the tag until
            // scrivievento_Click selects it. A negative number means no entry.
            if (p.agenda_entry >= 0) set_tag(c_->agenda, std::to_string(p.agenda_entry));
            c_->durations[0]->setCurrentIndex(p.hours);
            c_->durations[1]->setCurrentIndex(p.minutes);
            c_->durations[2]->setCurrentIndex(p.seconds);
            const int item = c_->events->findData(p.code);
            if (item >= 0) c_->events->setCurrentIndex(item);
        }
        c_->setting_text = false;
        // Has to follow the prefill, since it reads the chosen kind and the agenda tag, and
        // precede adjustSize, since it decides which fields take up room.
        scrivievento_Click();
        Form* form = c_->form;
        form->adjustSize();
        if (main_) {
            const QRect m = main_->frameGeometry();
            // Centres the dialog over the main window sideways only and keeps its height on the
            // screen. With the window's centre at x 699 and a form 400 wide, the left edge lands
            // at 499.
            form->move(m.center().x() - form->width() / 2, form->y());
        }
        form->show();
        form->raise();
    });
}

// Index -1 means that the typed name belongs to no listed kind. The dialog must have been built
// before this is called.
int EventWindow::chosen_code() const {
    const int index = c_->events->currentIndex();
    return index >= 0 ? c_->events->itemData(index).toInt() : event_code::unknown;
}

void EventWindow::scrivievento_Edit(const QString& text) {
    if (c_->setting_text) return;
    // A typed name selects the kind of that caption; a name no kind has is an event of its own.
    const int match = c_->events->findText(text.trimmed(), Qt::MatchFixedString);
    // Further typing that leaves the kind as it was, such as more letters in a name no kind has
    // (-1 both times), needs no new field layout.
    if (match == c_->events->currentIndex()) return;
    QLineEdit* edit = c_->events->lineEdit();
    const int cursor = edit->cursorPosition();
    c_->setting_text = true;
    {
        QSignalBlocker block(c_->events);
        // Changing the index overwrites the edit text with the item's caption, or empties it for
        // -1. The typed text is therefore put back, blanks and letter case included, and the
        // cursor returns to its place instead of jumping to the end.
        c_->events->setCurrentIndex(match);
        c_->events->setEditText(text);
    }
    edit->setCursorPosition(cursor);
    c_->setting_text = false;
    scrivievento_Click();
}

// Changes the visible text only. The current index stays, so chosen_code still gives the kind
// chosen before.
void EventWindow::set_list_text(const QString& text) {
    c_->setting_text = true;
    c_->events->setEditText(text);
    c_->setting_text = false;
}

void EventWindow::scrivievento_Click() {
    const LanguageTexts& t = state_.config.texts;
    const int code = chosen_code();
    // All optional fields are hidden first, so the code below only has to show what the new kind
    // uses and nothing of the former kind stays visible.
    for (QWidget* w : std::initializer_list<QWidget*>{c_->label, c_->sequences, c_->text, c_->button,
                                                      c_->agenda, c_->duration})
        w->hide();
    const EventFieldLayout l = event_field_layout(code, t);
    c_->duration_caption->setText(to_qstring(l.frame_caption));
    c_->label->setText(to_qstring(l.label_text));
    c_->label->setVisible(l.label);
    c_->text->setVisible(l.text);
    c_->duration->setVisible(l.duration);
    if (l.button) {
        c_->button->setText(to_qstring(l.button_text));
        c_->button->show();
    }
    if (l.sequence) {
        c_->sequences->clear();
        for (const ChoiceItem& item : sequence_items(state_.breaks.sequence_table, t))
            c_->sequences->addItem(to_qstring(item.caption), item.code);
        // Selecting from code does not fire activated, so the name and the duration stay untouched
        // until the operator picks a break.
        c_->sequences->setCurrentIndex(0);
        c_->sequences->show();
    }
    if (l.agenda) {
        c_->agenda->clear();
        // clear() removes the items but not the tag, so the earlier or prefilled choice can still
        // be read here.
        const std::string wanted = tag(c_->agenda);
        for (const ChoiceItem& item : agenda_items(state_.media.agenda_table.all(), t)) {
            c_->agenda->addItem(to_qstring(item.caption), item.code);
            if (std::to_string(item.code) == wanted) c_->agenda->setCurrentIndex(c_->agenda->count() - 1);
        }
        // Qt makes the first item added to an empty box current, so without this line an entry
        // nobody chose would appear selected. The empty test comes first because std::stoi throws
        // on an empty string.
        if (wanted.empty() || c_->agenda->findData(std::stoi(wanted)) < 0) c_->agenda->setCurrentIndex(-1);
        c_->agenda->show();
    }
    // A name of the operator's own has index -1 and leaves the remembered kind alone. The limit
    // comes before the cast because an index of 300 would otherwise wrap to 44 in the 8-bit field.
    if (c_->events->currentIndex() >= 0)
        state_.config.settings->scrivievento_state =
            static_cast<std::uint8_t>(std::min(c_->events->currentIndex(), 255));
}

void EventWindow::sceglisequenza_Click() {
    try {
        const LanguageTexts& t = state_.config.texts;
        const std::string name = ansi_upper_case(cut_and_trim(t.text(155)));
        set_list_text(to_qstring(name));
        const int index = c_->sequences->currentData().toInt();
        EventPrefill duration;
        const auto& table = state_.breaks.sequence_table;
        // Item codes are places in the sequence table. For a code outside it, the bare upper-case
        // name and the values of a fresh EventPrefill remain.
        if (c_->sequences->currentIndex() >= 0 && index >= 0 &&
            static_cast<std::size_t>(index) < table.size()) {
            const sequence_record& s = table[static_cast<std::size_t>(index)];
            set_list_text(to_qstring(name + " " + sectotime(static_cast<float>(s.time_of_day))));
            // Negative lengths count as 0 and fractions are dropped, so 125.9 becomes 125 seconds.
            split_seconds(static_cast<std::int32_t>(std::max(0.0f, s.expected_duration)), duration);
        }
        c_->durations[0]->setCurrentIndex(duration.hours);
        c_->durations[1]->setCurrentIndex(duration.minutes);
        c_->durations[2]->setCurrentIndex(duration.seconds);
    } catch (...) {
        log_procedure_error("sceglisequenza_Click");
    }
}

void EventWindow::cmdeventoagenda_Click() {
    const int code = chosen_code();
    if (code == 20) {
        // The caller number makes the chooser's call-back write the picked title into this dialog.
        build_window_chooser(kEventDialogCaller);
        return;
    }
    if (code != event_code::picture) return;
    const LanguageTexts& t = state_.config.texts;
    auto& folder = state_.config.settings->last_folder[kPictureFolderEntry];
    const std::string chosen(cut_at_zero(tag(c_->button)));
    // An empty tag means that the operator clicked: the dialog is requested for this button and
    // the method ends. The click that follows the reply finds the path in the tag and goes on
    // below.
    if (tag(c_->button).empty()) {
        CommonDialog d;
        d.filter = cut_and_trim(t.text(732)) + "|*.jp*;*.jpeg;*.bmp;*.png;*.mp4;*.gif;*.avi;*.m4v;*.mov";
        d.init_dir = read_field(folder);
        d.dialog_title = cut_and_trim(t.text(989));
        d.flags = chooser_flag::explorer | chooser_flag::file_must_exist | chooser_flag::hide_read_only;
        ports_.dialog.select_and_open_file(d, window_handle(c_->button));
        return;
    }
    // The tag is used up before the test for an empty path, so the next click opens the file
    // dialog again even when this reply brought no file.
    set_tag(c_->button, "");
    if (chosen.empty()) return;
    const std::string stored = stored_path(chosen);
    c_->text->setText(to_qstring(stored));
    const std::string chosen_folder = path_folder(chosen);
    // folder refers to the settings entry itself, so this changes where the next picture dialog
    // starts. The folder comes from the path as chosen, while the text box and the upload list get
    // the stored form.
    write_field(folder, chosen_folder);
    ports_.folders.aggiorna_percorsi(chosen_folder);
    ports_.uploads.upload_list_add(stored, 4);
}

void EventWindow::dimmievento_Close(bool& cancel) {
    // Cancelling the close keeps the form and its controls alive for the next build_event_window;
    // the dialog is only hidden.
    cancel = true;
    set_list_text(QString());
    if (c_->form) c_->form->hide();
}

// ---- the window chooser --------------------------------------------------------------------------------

void EventWindow::build_window_chooser(int caller) {
    if (!chooser_) {
        WindowChooserHooks h;
        h.desktop_windows = hooks_.desktop_windows;
        h.show_message = [this](std::string_view title, std::string_view text, int kind) {
            ports_.messages.show_message(std::string(title), std::string(text), kind);
        };
        chooser_ = std::make_unique<WindowChooser>(state_.config.texts, main_, std::move(h));
    }
    chooser_->build_window_chooser([this, caller](const QString& title) {
        // The title is dropped for other callers, or when the dialog no longer exists and its text
        // box pointer is invalid.
        if (caller == kEventDialogCaller && c_->form) c_->text->setText(title);
    });
}

}  // namespace vorna
