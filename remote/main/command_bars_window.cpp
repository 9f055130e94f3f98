// The event procedures of the command buttons: click, press effect, look, and the three inserts that
// read their windows' controls.
// The records come before the Qt headers: a record field is named like Qt's "slots" keyword macro.
#include "remote/main/command_bars.h"
#include "remote/main/remote_state.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <exception>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/control_array.h"
#include "platform/text/qt_text.h"

namespace vorna {

namespace {

// The shown text of whichever kind of control this is. qobject_cast gives null for a null pointer,
// so a control that was not found reads as an empty text, as does one of another kind.
QString text_of(const QObject* control) {
    if (auto* c = qobject_cast<const QComboBox*>(control)) return c->currentText();
    if (auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(control)) return t->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(control)) return t->toPlainText();
    if (auto* l = qobject_cast<const QLabel*>(control)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(control)) return b->text();
    return {};
}

std::string ansi_text_of(const QObject* control) { return from_qstring(text_of(control)); }

// The item data of the chosen entry of a combo; none when no entry is chosen.
std::optional<int> chosen_item_data(const QComboBox* combo) {
    // "None" covers a missing combo as well as one without a chosen entry, so callers need not
    // test the pointer first.
    if (!combo || combo->currentIndex() < 0) return std::nullopt;
    bool ok = false;
    const int v = combo->itemData(combo->currentIndex()).toInt(&ok);
    // A chosen entry whose data is no number counts as 0, not as none. For the event combo that
    // makes event 0 instead of the unknown event.
    return ok ? std::optional<int>(v) : std::optional<int>(0);
}

// Call this only inside a catch block; elsewhere std::current_exception holds nothing to report.
std::string error_text_now() { return error_report_text(error_info_of(std::current_exception())); }

}  // namespace

// Defined here so that the header can do without ControlArray.
struct CommandBars::Buttons {
    ControlArray<CommandButton> array{"command_button"};
};

// The handlers are bound to the array before a button exists, and each call brings the button's
// number as n. They capture this, so the object must stay at its address while buttons can send
// events.
CommandBars::CommandBars(RemoteState& state, CommandBarTargets& targets)
    : state_(state), targets_(targets), buttons_(std::make_unique<Buttons>()) {
    buttons_->array.bind(
        &CommandButton::mouse_down, "cmdmain_MouseDown",
        [this](int n, int button, int shift, int x, int y) { cmdmain_MouseDown(n, button, shift, x, y); });
    buttons_->array.bind(
        &CommandButton::mouse_up, "cmdmain_MouseUp",
        [this](int n, int button, int shift, int x, int y) { cmdmain_MouseUp(n, button, shift, x, y); });
}

// Must stand in this file, after Buttons is complete, because the unique_ptr in the class deletes
// it.
CommandBars::~CommandBars() = default;

void CommandBars::connect_inserts(ElementInsertPorts ports, RandomFileChooser* chooser) {
    // The ports hold references and cannot be assigned, so emplace builds them anew; a second call
    // replaces the first set. The parts referred to, and the chooser, are not owned and must
    // outlive their use here.
    inserts_.emplace(ports);
    chooser_ = chooser;
}

void CommandBars::add_button(CommandButton* b) {
    if (!b) return;
    // The button goes into the array first, since proprietapulsante looks it up there by its
    // number.
    buttons_->array.add(b->number(), b);
    proprietapulsante(b->number());
}

CommandButton* CommandBars::button(int n) const { return buttons_->array(n); }

// The command runs on the press, not on the release. The order is press effect, log line, command,
// then the toggle state, which the command may have changed. An exception ends in the log and does
// not reach Qt's event handling.
void CommandBars::cmdmain_MouseDown(int n, int button, int /*shift*/, int /*x*/, int /*y*/) {
    if (button != 1) return;
    try {
        // The command may destroy the window and this button with it. QPointer then turns null,
        // and the second test below stops any further use of it.
        QPointer<CommandButton> b = this->button(n);
        if (!b) return;
        effettoclick(true, window_handle(b->icon()));
        // Logged before the command runs, so a click is on record even when its command throws.
        write_debug_log(command_click_log_line(n, from_qstring(b->caption_text()), tag(b->caption())));
        dispatch(n, b);
        if (!b) return;
        // A window hidden by its command never sees the button come up again.
        if (!b->isVisible() && b->icon()) effettoclick(false, window_handle(b->icon()));
        attivacmdmain(n);
    } catch (...) {
        // The log text says cmdmain_Click, which is the name to search for when a command fails.
        write_debug_log("Error on cmdmain_Click " + std::to_string(n) + " - " + error_text_now());
    }
}

void CommandBars::cmdmain_MouseUp(int n, int button, int /*shift*/, int /*x*/, int /*y*/) {
    if (button != 1) return;
    // Only the effect is taken back here. The button may be gone by now if its command closed the
    // window.
    if (CommandButton* b = this->button(n); b && b->icon()) effettoclick(false, window_handle(b->icon()));
}

void CommandBars::proprietapulsante(int n) {
    try {
        // attivacmdmain catches its own errors, so what the catch below reports comes from the
        // styling.
        style_command_button(button(n));
        attivacmdmain(n);
    } catch (...) {
        write_debug_log("Error on proprietapulsante " + std::to_string(n) + " - " + error_text_now());
    }
}

void CommandBars::attivacmdmain(int n) {
    try {
        // Numbers without a toggle state are passed over, so callers may pass any button number.
        if (is_toggle_command(n)) show_toggle_state(button(n));
    } catch (...) {
        write_debug_log("Error on attivacmdmain " + std::to_string(n) + " - " + error_text_now());
    }
}

void CommandBars::place_command_button(int n, int left, int top, int width) {
    // The vorna:: is needed: inside the class the plain name finds this member, which takes a
    // number and not a button.
    vorna::place_command_button(button(n), left, top, width);
}

void CommandBars::enable_command_button(int n, int enabled) {
    vorna::enable_command_button(button(n), enabled);
}

void CommandBars::dispatch(int n, CommandButton* b) {
    // The windows come first and work even before connect_inserts. The inserts dereference
    // inserts_ without a test of their own and rely on this one.
    if (dispatch_to_window(n, targets_) || !inserts_) return;
    switch (command_owner(n)) {
        case CommandOwner::random_file_insert:
            insert_random_file();
            break;
        case CommandOwner::event_insert:
            insert_event(b);
            break;
        case CommandOwner::video_site_insert:
            insert_video_site(b);
            break;
        default:
            break;
    }
}

void CommandBars::insert_random_file() {
    if (!chooser_) return;
    // A working copy of the chooser's values: the insert may change it, and chooser_confirmed gets
    // it back together with the wish to hide the window.
    RandomFileChooserValues v = chooser_->chooser_values();
    const InsertOutcome out = insert_random_file_element(state_, v, *inserts_);
    chooser_->chooser_confirmed(v, out.hide_window);
}

// Reads the dialog's controls by name from the button's own window, runs the insert on the values,
// then shows on the controls what the insert changed. A control that is not found counts as empty
// or not chosen.
void CommandBars::insert_event(CommandButton* b) {
    QWidget* w = b->window();
    EventDialogValues v;
    auto* events = find_control<QComboBox>(w, "scrivievento");
    v.event_name = from_qstring(text_of(events).trimmed().toUpper());
    v.event_item = chosen_item_data(events);
    v.live_text = ansi_text_of(find_control_object(w, "tbeventovornalive"));
    v.break_item = chosen_item_data(find_control<QComboBox>(w, "sceglisequenza"));
    auto* agenda = find_control<QComboBox>(w, "cbeventoagenda");
    v.agenda_item = chosen_item_data(agenda);
    for (int i = 0; i < 3; ++i)
        v.duration_texts[static_cast<std::size_t>(i)] =
            ansi_text_of(find_control_object(w, "cbdurataevento", i));
    QWidget* frame = find_control<QWidget>(w, "frdimmieventodurata");
    // isHidden asks about the frame itself; isVisible would also be false when only a parent is
    // hidden. A missing frame counts as not visible, so the duration texts then give no length.
    v.duration_frame_visible = frame && !frame->isHidden();
    const bool frame_was_visible = v.duration_frame_visible;
    const InsertOutcome out = insert_event_element(state_, v, *inserts_);
    // Acts only if the insert turned the flag off. The frame cannot be null here, because the flag
    // was true before.
    if (frame_was_visible && !v.duration_frame_visible) frame->hide();
    // setEditText works on the combo's edit line, which only an editable combo has.
    if (agenda && !v.agenda_text.empty() && agenda->isEditable())
        agenda->setEditText(to_qstring(v.agenda_text));
    if (out.hide_window) w->hide();
}

void CommandBars::insert_video_site(CommandButton* b) {
    QWidget* w = b->window();
    VideoSiteImportValues v;
    v.address = ansi_text_of(find_control_object(w, "tbimportaplaylistyoutube"));
    auto* first = find_control<QCheckBox>(w, "chkimportaplaylistyoutube", 0);
    auto* second = find_control<QCheckBox>(w, "chkimportaplaylistyoutube", 1);
    // A check box that is not found counts as not checked.
    v.option_0 = first && first->isChecked();
    v.option_1 = second && second->isChecked();
    const InsertOutcome out = insert_video_site_element(state_, v, *inserts_);
    if (out.hide_window) w->hide();
}

}  // namespace vorna
