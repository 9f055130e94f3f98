// The manual playlists window: the live list, the groups list, the group buttons and the name box.
#include "remote/playlists/live_list_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/core/errors.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/list_view.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/command_button_bars.h"

namespace vorna {

namespace {

// Builds the page with the live list on the left and the groups, four command buttons and the name
// box on the right, and serves as the view through which LiveGroups reads and changes these
// controls. The commands themselves are not run here: a double click on a group is turned into a
// posted click on the load button. The build runs once, and before it the view methods report
// empty texts and do nothing. An event filter on the live list refits its last column on a resize.
constexpr int kRightColumnWidth = 304;
constexpr int kLastColumnTwips = 6330;

}  // namespace

// The build calls this function without testing it, so the default returns no view rather than
// leaving it empty; the window then comes up without the live list.
LiveListWindowHooks::LiveListWindowHooks() {
    create_element_list = [](int, QWidget*) -> ListView* { return nullptr; };
}

// The texts are held by reference and must outlive the window, while the page is watched by a
// QPointer and may go first.
LiveListWindow::LiveListWindow(const LanguageTexts& texts, QWidget* page, LiveListWindowHooks hooks)
    : texts_(texts), page_(page), hooks_(std::move(hooks)) {}

// Destroying the page also destroys the form and sets the pointer to null, so the form is deleted
// here only while it still exists.
LiveListWindow::~LiveListWindow() {
    if (form_) delete form_.data();
}

void LiveListWindow::build_manual_playlists_window() {
    if (form_ || !page_) return;
    auto* form = make_control<QWidget>(page_, "frplaylistmanuali");
    form_ = form;
    set_tag(form, cut_and_trim(texts_.text(17)));
    fill_page(page_, form);

    auto* h = new QHBoxLayout(form);
    h->setContentsMargins(4, 4, 4, 4);
    h->setSpacing(4);
    live_view_ = hooks_.create_element_list(2, form);
    if (live_view_) {
        h->addWidget(live_view_, 1);
        // Resize events of the view arrive in eventFilter, which needs live_view_ to be set
        // already.
        live_view_->installEventFilter(this);
    }

    auto* right = new QWidget(form);
    right->setFixedWidth(kRightColumnWidth);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    auto* frame = make_control<QWidget>(right, "frelencogruppi");
    auto* frame_layout = new QVBoxLayout(frame);
    frame_layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = make_control<QLabel>(frame, "lbfrelencogruppi");
    caption->setText(to_qstring(cut_and_trim(texts_.text(17))));
    set_text_colour(caption, colour_white);
    frame_layout->addWidget(caption);
    groups_ = make_control<QListWidget>(frame, "elencogruppi");
    frame_layout->addWidget(groups_, 1);
    column->addWidget(frame, 1);

    auto* buttons = new QWidget(right);
    buttons->setFixedSize(kRightColumnWidth, 68);
    struct CommandLook {
        int number;
        const char* picture;
        int caption;
    };
    // The buttons start at 4, 78, 152 and 226; four steps of 74 end at 300, within the column
    // width of 304.
    int left = 4;
    for (const CommandLook& s :
         {CommandLook{42, ":caricaplaylist32grigio1", 98}, CommandLook{43, ":azzeraplaylist32", 230},
          CommandLook{44, ":elimina-icona", 417}, CommandLook{45, ":salva32grigio1", 99}}) {
        auto* b = new CommandButton(s.number, buttons);
        set_picture(b->icon(), s.picture, 32);
        b->set_caption_text(to_qstring(cut_and_trim(texts_.text(s.caption))));
        // The bars are told of the button so that a click on it can reach the program's command
        // handling; without bars the window's owner has to provide for that.
        if (hooks_.bars) hooks_.bars->add_command_button(b);
        place_command_button(b, left, 4, 0);
        // Kept by number so that click_command can find the button again.
        buttons_[s.number] = b;
        left += 74;
    }
    column->addWidget(buttons);
    auto* name_label = make_control<QLabel>(right, "lplaylististantaneatitolo");
    name_label->setText(to_qstring(cut_and_trim(texts_.text(67)) + ":"));
    set_text_colour(name_label, colour_white);
    column->addWidget(name_label);
    name_box_ = make_control<QLineEdit>(right, "tplaylististantaneatitolo");
    column->addWidget(name_box_);
    h->addWidget(right);

    // elencogruppi_DblClick: load the group.
    connect(groups_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { click_command(42); });
    // Comes last because it fills groups_, which has to exist by then.
    aggiorna_elenco_gruppi();
}

void LiveListWindow::aggiorna_elenco_gruppi() {
    if (!groups_) return;
    try {
        // The selection is remembered as text, since clear() deletes the items and a pointer to
        // one would be left dangling. If the group is gone after the refill, nothing is selected.
        const QString selected = groups_->currentItem() ? groups_->currentItem()->text() : QString();
        groups_->clear();
        for (const std::string& name : LiveGroups::group_names()) groups_->addItem(to_qstring(name));
        if (!selected.isEmpty()) {
            const auto found = groups_->findItems(selected, Qt::MatchExactly);
            if (!found.isEmpty()) groups_->setCurrentItem(found.front());
        }
    } catch (...) {
        log_procedure_error("aggiorna_elenco_gruppi:");
    }
}

// The text is returned as typed; trimming is left to the caller.
std::string LiveListWindow::group_name() const {
    return name_box_ ? from_qstring(name_box_->text()) : std::string();
}

void LiveListWindow::set_group_name(const std::string& name) {
    if (name_box_) name_box_->setText(to_qstring(name));
}

// Qt can keep a current item that is no longer selected, so both are checked. Otherwise load or
// delete could act on a group that is not highlighted.
std::string LiveListWindow::selected_group() const {
    if (!groups_ || !groups_->currentItem() || !groups_->currentItem()->isSelected()) return {};
    return from_qstring(groups_->currentItem()->text());
}

void LiveListWindow::focus_group_name() {
    if (name_box_) name_box_->setFocus();
}

// The click is posted, so the command runs later from the event loop and not inside this call. A
// number without a button, or one whose button has been destroyed, does nothing.
void LiveListWindow::click_command(int number) {
    auto it = buttons_.find(number);
    if (it != buttons_.end() && it->second) post_click(it->second->face());
}

bool LiveListWindow::eventFilter(QObject* watched, QEvent* event) {
    // frplaylistmanuali_ReSize: the live list's last column fills the view.
    if (event->type() == QEvent::Resize && watched == live_view_)
        guarded("frplaylistmanuali_ReSize", [&] { live_view_->fill_last_column(kLastColumnTwips); });
    // The base class returns false, so the view still handles its own resize after the column has
    // been fitted.
    return QObject::eventFilter(watched, event);
}

}  // namespace vorna
