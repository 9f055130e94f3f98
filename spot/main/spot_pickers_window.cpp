// The picker windows' confirmations.
// The records come before the Qt headers: a record field is named like Qt's "slots" keyword macro.
#include "spot/main/spot_pickers_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

#include "platform/forms/controls.h"
#include "platform/text/qt_text.h"

namespace vorna {

namespace {

// Tries the control as a combo box first, then as a line edit, so one reader serves both kinds; an
// editable combo gives the text typed into it. A missing control, or one of another kind, gives an
// empty string, which the caller can't tell from a blank field.
std::string text_of(const QWidget* window, std::string_view name, int index = no_index) {
    QObject* o = find_control_object(window, name, index);
    if (auto* c = qobject_cast<QComboBox*>(o)) return from_qstring(c->currentText());
    if (auto* e = qobject_cast<QLineEdit*>(o)) return from_qstring(e->text());
    return {};
}

// Gives -1 both for a missing combo box and for one with no row chosen.
int list_index(const QWidget* window, std::string_view name, int index = no_index) {
    auto* c = find_control<QComboBox>(window, name, index);
    return c ? c->currentIndex() : -1;
}

// Reads the number stored with the chosen row, not the row's position. No combo box or no chosen
// row gives nullopt; a chosen row whose data is not a number gives 0, so 0 does not prove that the
// row carried one.
std::optional<int> chosen_item(const QWidget* window, std::string_view name) {
    auto* c = find_control<QComboBox>(window, name);
    if (!c || c->currentIndex() < 0) return std::nullopt;
    bool ok = false;
    const int v = c->itemData(c->currentIndex()).toInt(&ok);
    return ok ? v : 0;
}

bool checked(const QWidget* window, std::string_view name, int index) {
    auto* b = find_control<QCheckBox>(window, name, index);
    return b && b->isChecked();
}

}  // namespace

RandomFileChooserValues read_random_file_picker(const QWidget* w, std::uint8_t& random_mode) {
    RandomFileChooserValues v;
    // Qt counts tabs from 0 and the record from 1: the first tab gives 1. If neither kind of
    // control is found, the record keeps its default.
    if (auto* tabs = find_control<QTabWidget>(w, "tbsceltacasuali")) {
        v.tab = tabs->currentIndex() + 1;
    } else if (auto* bar = find_control<QTabBar>(w, "tbsceltacasuali")) {
        v.tab = bar->currentIndex() + 1;
    }
    v.folder_text = text_of(w, "tbcasualedacartella");
    v.recent_index = list_index(w, "cbfilerecente");
    // The control's index is also its place in request_text, so places 0 and 1 are left at their
    // defaults.
    for (int i = 2; i <= 7; ++i)
        v.request_text[static_cast<std::size_t>(i)] = text_of(w, "cbrichiestacasuale", i);
    v.request_16_index = list_index(w, "cbrichiestacasuale", 16);
    // The list gives -1 when nothing is chosen; raised to 0 before the cast, as -1 would become
    // 255 in the unsigned byte.
    random_mode = static_cast<std::uint8_t>(std::max(0, list_index(w, "cbmodocasuale")));
    return v;
}

SpotEventValues read_event_picker(const QWidget* w) {
    SpotEventValues v;
    auto* events = find_control<QComboBox>(w, "scrivievento");
    v.event_name = events ? from_qstring(events->currentText().trimmed().toUpper()) : std::string();
    v.event_item = chosen_item(w, "scrivievento");
    v.live_text = text_of(w, "tbeventovornalive");
    v.agenda_item = chosen_item(w, "cbeventoagenda");
    for (int i = 0; i < 3; ++i)
        v.duration_texts[static_cast<std::size_t>(i)] = text_of(w, "cbdurataevento", i);
    QWidget* frame = find_control<QWidget>(w, "frdimmieventodurata");
    // isHidden asks about the frame's own state; isVisible would also be false while the window
    // around it is not shown.
    v.duration_frame_visible = frame && !frame->isHidden();
    return v;
}

SpotUrlValues read_url_picker(const QWidget* w) { return SpotUrlValues{chosen_item(w, "cbnomeurl")}; }

SpotVideoSiteValues read_video_site_picker(const QWidget* w) {
    SpotVideoSiteValues v;
    v.link = text_of(w, "tbimportaplaylistyoutube");
    v.option_0 = checked(w, "chkimportaplaylistyoutube", 0);
    v.option_1 = checked(w, "chkimportaplaylistyoutube", 1);
    return v;
}

void confirm_picker(SpotPickers& pickers, int index, QWidget* picker, QWidget* main_window) {
    if (!picker) return;
    switch (index) {
        case 165: {
            std::uint8_t mode = 0;
            RandomFileChooserValues v = read_random_file_picker(picker, mode);
            pickers.confirm_random_file(v, mode);
            break;
        }
        case 190: {
            SpotEventValues v = read_event_picker(picker);
            // Kept from before the call, because confirm_event can change the flag in v. The frame
            // is hidden just when the flag goes from on to off.
            const bool frame_was_on = v.duration_frame_visible;
            pickers.confirm_event(v);
            if (frame_was_on && !v.duration_frame_visible)
                if (QWidget* frame = find_control<QWidget>(picker, "frdimmieventodurata")) frame->hide();
            break;
        }
        case 191:
            pickers.confirm_url(read_url_picker(picker));
            break;
        case 290:
            pickers.confirm_video_site(read_video_site_picker(picker));
            break;
        default:
            // An index without a picker here returns before the hiding below, so its window stays
            // open and the focus stays where it is.
            return;
    }
    picker->hide();
    if (main_window && main_window != picker) {
        main_window->raise();
        main_window->activateWindow();
    }
}

}  // namespace vorna
