// The four-part command button, its placement, enabling, press effect, look and pictures.
#include "platform/forms/command_button.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/text_fit.h"

namespace vorna {

namespace {

constexpr char kShadowName[] = "lbsfondonero";
constexpr char kFaceName[] = "lbcmdsotto";
constexpr char kIconName[] = "cmdmain";
constexpr char kCaptionName[] = "lbcmdmain";
// All command buttons share this name and are told apart by their number, which is what
// find_command_button() searches by.
constexpr char kButtonName[] = "command_button";
// A parent whose buttons' captions are to be fitted from the event loop.
constexpr char kFitPending[] = "vorna_fit_captions";

int part_index(CommandButton::Part p) { return static_cast<int>(p); }

// The resting top kept in a control's tag ("" reads 0).
int resting_top(const QWidget* w) { return static_cast<int>(std::strtol(tag(w).c_str(), nullptr, 10)); }

}  // namespace

// Mouse, keyboard and programmed clicks all come out as the same mouse_down and mouse_up pair, so
// whoever listens needs to handle only those two signals.
CommandIcon::CommandIcon(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(false);
    // Tab reaches the button; a click leaves the focus where it was (in the box a command reads).
    setFocusPolicy(Qt::TabFocus);
    // A click from code or the accessible press action: the button goes down and up.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // QToolButton also emits clicked at the end of a real mouse click, whose down and up have
        // been sent already. Without this test each mouse click would act twice.
        if (in_mouse_release_) return;
        const QPoint middle(width() / 2, height() / 2);
        emit mouse_down(1, 0, middle.x(), middle.y());
        emit mouse_up(1, 0, middle.x(), middle.y());
    });
}

void CommandIcon::mousePressEvent(QMouseEvent* e) {
    emit mouse_down(mouse_button_code(e->button()), shift_code(e->modifiers()), qRound(e->position().x()),
                    qRound(e->position().y()));
    QToolButton::mousePressEvent(e);
}

void CommandIcon::mouseReleaseEvent(QMouseEvent* e) {
    // A handler of mouse_up may delete this icon, for example by closing its window. The guard is
    // checked after each step that runs foreign code, before any member is touched again.
    QPointer<CommandIcon> alive(this);
    emit mouse_up(mouse_button_code(e->button()), shift_code(e->modifiers()), qRound(e->position().x()),
                  qRound(e->position().y()));
    if (!alive) return;
    // The mouse acted on its way down already: the click the release makes is not another one.
    in_mouse_release_ = true;
    QToolButton::mouseReleaseEvent(e);
    if (alive) in_mouse_release_ = false;
}

namespace {
bool is_activation_key(const QKeyEvent* e) {
    return e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}
}  // namespace

// Space, Return and Enter act as the left button pressed in the middle of the icon. They are kept
// from QToolButton, whose own handling of Space would end in clicked and so in a second down and
// up.
void CommandIcon::keyPressEvent(QKeyEvent* e) {
    if (!is_activation_key(e)) {
        QToolButton::keyPressEvent(e);
        return;
    }
    e->accept();
    // A held key repeats, but gives one mouse_down. The three keys share key_down_: a second one
    // pressed meanwhile is ignored, and the first release of either ends the press.
    if (e->isAutoRepeat() || key_down_) return;
    key_down_ = true;
    emit mouse_down(1, shift_code(e->modifiers()), width() / 2, height() / 2);
}

void CommandIcon::keyReleaseEvent(QKeyEvent* e) {
    if (!is_activation_key(e)) {
        QToolButton::keyReleaseEvent(e);
        return;
    }
    e->accept();
    // A release without its press, as when the key went down in another control, gives no
    // mouse_up.
    if (e->isAutoRepeat() || !key_down_) return;
    key_down_ = false;
    emit mouse_up(1, shift_code(e->modifiers()), width() / 2, height() / 2);
}

// Creates the parts, passes their mouse signals on, and sets the starting rectangles before
// apply_geometry() places everything. The shadow is optional, so code that uses it has to test for
// null.
CommandButton::CommandButton(int number, QWidget* parent, bool with_shadow)
    : QWidget(parent), number_(number) {
    name_control(this, kButtonName, number);
    // Created in this order so that the face lies over the shadow and the icon over the face.
    if (with_shadow) shadow_ = make_control_at<Label>(this, kShadowName, number);
    face_ = make_control_at<Label>(this, kFaceName, number);
    icon_ = make_control_at<CommandIcon>(this, kIconName, number);
    caption_ = make_control_at<Label>(this, kCaptionName, number);
    caption_->setAlignment(Qt::AlignCenter);
    icon_->setIconSize(QSize(kIconSize, kIconSize));

    // A left button on the face or the caption acts as a left button on the icon.
    for (Label* part : {face_.data(), caption_.data()}) {
        connect(part, &Label::mouse_down, this, [this](int button, int, int, int) {
            if (button == 1 && icon_) post_mouse_down(icon_);
        });
        connect(part, &Label::mouse_up, this, [this](int button, int, int, int) {
            if (button == 1 && icon_) post_mouse_up(icon_);
        });
    }
    // The icon's signals become the button's own. Presses on the face or caption arrive by the
    // same way, since they are posted to the icon first.
    connect(icon_, &CommandIcon::mouse_down, this, &CommandButton::mouse_down);
    connect(icon_, &CommandIcon::mouse_up, this, &CommandButton::mouse_up);
    // The two event filters serve eventFilter(): the caption's reports a changed font, the
    // parent's a changed size.
    caption_->installEventFilter(this);
    // A caption that still lacks room after fitting is elided, whole in its tooltip.
    keep_size_elide_text(caption_);
    if (parent) parent->installEventFilter(this);

    // The rectangles in rects_ are in the parent's coordinates, not the button's. Starting at 2, 2
    // leaves room for the shadow, which begins 2 further left and up, at 0, 0.
    const int left = 2, top = 2;
    rects_[part_index(Part::face)] = QRect(left, top, kFaceWidth, kFaceHeight);
    rects_[part_index(Part::icon)] =
        QRect(left + (kFaceWidth - kIconSize) / 2, top + 2, kIconSize, kIconSize);
    rects_[part_index(Part::caption)] = QRect(left, top + kFaceHeight, kFaceWidth, kCaptionHeight);
    if (shadow_)
        rects_[part_index(Part::shadow)] =
            QRect(left - 2, top - 2, kFaceWidth + 4, kFaceHeight + kCaptionHeight + 4);
    // The tag holds the icon's resting top, here 4, the same as in its rectangle. effettoclick()
    // returns the icon to it after a press.
    set_tag(icon_, std::to_string(top + 2));
    apply_geometry();
}

// Null for a part that does not exist, such as the shadow of a button made without one. The
// geometry methods use this to leave such parts out.
QWidget* CommandButton::part_widget(Part part) const {
    switch (part) {
        case Part::shadow:
            return shadow_;
        case Part::face:
            return face_;
        case Part::icon:
            return icon_;
        case Part::caption:
            return caption_;
    }
    return nullptr;
}

QRect CommandButton::part_geometry(Part part) const {
    return part_widget(part) ? rects_[part_index(part)] : QRect();
}

// The way to move a part: a direct setGeometry() on the child would be undone by the next
// apply_geometry(), which places the parts from rects_.
void CommandButton::set_part_geometry(Part part, const QRect& rect) {
    if (!part_widget(part) || rects_[part_index(part)] == rect) return;
    rects_[part_index(part)] = rect;
    apply_geometry();
}

void CommandButton::set_icon_top(int top) {
    QRect r = rects_[part_index(Part::icon)];
    r.moveTop(top);
    set_part_geometry(Part::icon, r);
}

// The button takes the smallest rectangle around its parts, and each part is then shifted into the
// button's own coordinates. Without a shadow the button sits at 2, 2 and the face at 0, 0 inside
// it; with one the button begins at 0, 0 and the face lies at 2, 2. Parts that are already in
// place are not touched.
void CommandButton::apply_geometry() {
    QRect all;
    for (Part p : {Part::shadow, Part::face, Part::icon, Part::caption})
        if (part_widget(p)) all = all.united(rects_[part_index(p)]);
    if (geometry() != all) setGeometry(all);
    for (Part p : {Part::shadow, Part::face, Part::icon, Part::caption}) {
        QWidget* w = part_widget(p);
        if (!w) continue;
        const QRect inside = rects_[part_index(p)].translated(-all.topLeft());
        if (w->geometry() != inside) w->setGeometry(inside);
    }
    fit_caption_later();
}

void CommandButton::set_caption_text(const QString& text) {
    if (!caption_) return;
    caption_->setText(text);
    // The icon is the part that takes the keyboard focus and shows no caption itself, so assistive
    // programs get the text from here.
    if (icon_) icon_->setAccessibleName(text);
    fit_caption_later();
}

// The text's width plus 6 pixels of margin: a text of 60 asks for 66. An empty caption asks for
// nothing.
int CommandButton::caption_width_needed() const {
    if (!caption_ || caption_->text().isEmpty()) return 0;
    return caption_->fontMetrics().horizontalAdvance(caption_->text()) + 6;
}

// Both events can change whether the caption fits: a new font alters the width needed, a resized
// parent the room for it. The event itself goes on as usual.
bool CommandButton::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == caption_ && event->type() == QEvent::FontChange) ||
        (watched == parentWidget() && event->type() == QEvent::Resize))
        fit_caption_later();
    return QWidget::eventFilter(watched, event);
}

// Many buttons may ask during one pass of the event loop, while a form is built for instance. The
// property on the parent lets the first request queue a fitting for all its buttons, and the
// others return.
void CommandButton::fit_caption_later() {
    QWidget* parent = parentWidget();
    if (!parent || !face_ || caption_width_needed() <= part_geometry(Part::face).width()) return;
    if (parent->property(kFitPending).toBool()) return;
    parent->setProperty(kFitPending, true);
    QMetaObject::invokeMethod(
        parent,
        [parent] {
            // Cleared before the fitting, so that a change made during it can queue another one.
            // The parent is also the context of the call, which Qt drops if the parent is
            // destroyed first.
            parent->setProperty(kFitPending, false);
            fit_command_captions(parent);
        },
        Qt::QueuedConnection);
}

QString CommandButton::caption_text() const { return caption_ ? caption_->text() : QString(); }

void CommandButton::remove_shadow() {
    if (!shadow_) return;
    // Deleting the label clears the guarded pointer, so part_widget() then returns null and
    // apply_geometry() shrinks the button to the remaining parts.
    delete shadow_.data();
    rects_[part_index(Part::shadow)] = QRect();
    apply_geometry();
}

CommandButton* find_command_button(const QObject* root, int number) {
    return find_control<CommandButton>(root, kButtonName, number);
}

// 0 disables and any other value enables. Without a face only the shadow is changed.
void enable_command_button(CommandButton* b, int enabled) {
    if (!b) return;
    const bool on = enabled != 0;
    if (b->shadow()) b->shadow()->setEnabled(on);
    if (!b->face()) return;
    b->face()->setEnabled(on);
    if (b->icon()) b->icon()->setEnabled(on);
    if (b->caption()) b->caption()->setEnabled(on);
}

// A left, top or width of 0 or less means "keep it". The new positions are worked out on copies
// first and then set part by part, with the shadow following the face.
void place_command_button(CommandButton* b, int left, int top, int width) {
    if (!b || !b->face()) return;
    using Part = CommandButton::Part;
    QRect face = b->part_geometry(Part::face);
    QRect icon = b->part_geometry(Part::icon);
    QRect caption = b->part_geometry(Part::caption);
    // The width comes before the left, because the icon is centred on the new face width. A width
    // given without a left does not move the icon.
    if (width > 0) {
        caption.setWidth(width);
        face.setWidth(width);
    }
    if (left > 0) {
        face.moveLeft(left);
        // With left 100, a face of 80 and an icon of 32 the icon goes to 100 + 24 = 124. Halves
        // round to the even number in the default rounding mode.
        icon.moveLeft(left + static_cast<int>(std::nearbyint((face.width() - icon.width()) / 2.0)));
        caption.moveLeft(left);
    }
    if (top > 0) {
        face.moveTop(top);
        icon.moveTop(top + 2);
        const std::string rest = std::to_string(top + 2);
        // The resting top has to move with the button, or the next effettoclick() would put the
        // icon back at its old height.
        if (tag(b->icon()) != rest) set_tag(b->icon(), rest);
        caption.moveTop(top + face.height());
    }
    b->set_part_geometry(Part::face, face);
    b->set_part_geometry(Part::icon, icon);
    b->set_part_geometry(Part::caption, caption);
    if (b->shadow()) {
        QRect shadow = b->part_geometry(Part::shadow);
        shadow.moveTopLeft(QPoint(face.left() - 2, face.top() - 2));
        shadow.setWidth(face.width() + 4);
        b->set_part_geometry(Part::shadow, shadow);
    }
}

bool enable_command_button(const QObject* root, int number, int enabled) {
    CommandButton* b = find_command_button(root, number);
    enable_command_button(b, enabled);
    // Tells whether the button was found, not whether its state changed.
    return b != nullptr;
}

bool place_command_button(const QObject* root, int number, int left, int top, int width) {
    CommandButton* b = find_command_button(root, number);
    place_command_button(b, left, top, width);
    return b != nullptr;
}

namespace {

// Whether a layout places the widget: it may then widen, and the layout gives it the room it has.
bool laid_out(const QWidget* w) {
    const QWidget* owner = w->parentWidget();
    return owner && owner->layout() && owner->layout()->indexOf(const_cast<QWidget*>(w)) >= 0;
}

// The right edge a row of buttons may reach: the left of the first other control beside the row (less
// the gap of 4); else, once the parent is shown, its right edge less 2, or any edge where a layout
// places the parent (it widens); else the row's own right edge.
int row_limit(const QWidget* parent, const std::vector<CommandButton*>& row, int row_right) {
    using Part = CommandButton::Part;
    const QRect first = row.front()->part_geometry(Part::face);
    int top = first.top(), bottom = first.bottom();
    // The row reaches from the top of the first face to the bottom of the lowest caption; a
    // control counts as beside it when it overlaps this band.
    for (CommandButton* b : row) bottom = std::max(bottom, b->part_geometry(Part::caption).bottom());
    int beside = std::numeric_limits<int>::max();
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Command buttons are skipped, as those of the row are moved along by the fitting.
        // isVisibleTo() also works before the parent is shown, when isVisible() would be false for
        // all its children.
        if (!w || w->isWindow() || !w->isVisibleTo(parent) || qobject_cast<CommandButton*>(w)) continue;
        const QRect g = w->geometry();
        if (g.bottom() < top || g.top() > bottom || g.left() < first.left()) continue;
        beside = std::min(beside, g.left() - 4);
    }
    // The limit is not less than the row's present right edge, so the room the caller works out
    // from it does not become negative.
    if (beside != std::numeric_limits<int>::max()) return std::max(row_right, beside);
    if (!parent->isVisible()) return row_right;
    // Half the largest int stands for "no limit" and leaves space for sums without overflow.
    if (laid_out(parent)) return std::numeric_limits<int>::max() / 2;
    return std::max(row_right, parent->width() - 2);
}

}  // namespace

// Widens the buttons of each row to suit their captions and pushes those to the right along. It
// does not narrow a button whose caption has become shorter.
void fit_command_captions(QWidget* parent) {
    if (!parent) return;
    using Part = CommandButton::Part;
    // The rows: buttons whose faces share their top, each from left to right.
    std::map<int, std::vector<CommandButton*>> rows;
    for (CommandButton* b : parent->findChildren<CommandButton*>(Qt::FindDirectChildrenOnly))
        if (b->face() && b->isVisibleTo(parent)) rows[b->part_geometry(Part::face).top()].push_back(b);
    for (auto& [top, row] : rows) {
        std::sort(row.begin(), row.end(), [](CommandButton* a, CommandButton* b) {
            return a->part_geometry(Part::face).left() < b->part_geometry(Part::face).left();
        });
        const QRect last = row.back()->part_geometry(Part::face);
        int room = row_limit(parent, row, last.left() + last.width());
        // What each button asks for beyond its face, and the gaps that stay.
        int extra = 0;
        for (CommandButton* b : row) extra += std::max(0, b->caption_width_needed() - b->part_geometry(Part::face).width());
        // From here room is the free space to the right of the last face, no longer a position.
        room -= last.left() + last.width();
        if (extra == 0) continue;
        // Where the room is short, each button gets its share of it (the rest of its caption is elided).
        int given = 0, asked = 0;
        int old_right = 0, new_right = 0;
        bool first = true;
        for (CommandButton* b : row) {
            const QRect face = b->part_geometry(Part::face);
            const int want = std::max(0, b->caption_width_needed() - face.width());
            asked += want;
            // The shares are running totals, so the rounding evens out and the row gains exactly
            // the room there is. With faces of 60 at 2 and 66, captions needing 80 and 60 and a
            // room of 10, the first asks for 20 and gets 10, becoming 70 wide; the second gets 10
            // - 10 = 0 and stays 60.
            const int share = extra <= room ? asked : static_cast<int>(static_cast<long long>(room) * asked / extra);
            const int width = face.width() + share - given;
            given = share;
            int left = face.left();
            // Keeps the old gap to the previous button, but at least 2. In the example above the
            // first button now ends at 72 and the gap was 4, so the second moves from 66 to 76.
            if (!first) left = std::max(left, new_right + std::max(2, face.left() - old_right));
            first = false;
            old_right = face.left() + face.width();
            new_right = left + width;
            // The top of 0 keeps the height. The left is at least 1 because place_command_button()
            // takes 0 as "keep" and would then not centre the icon on the new width.
            if (left != face.left() || width != face.width()) place_command_button(b, std::max(1, left), 0, width);
        }
        // A parent that a layout places widens for its row.
        if (new_right + 2 > parent->width() && laid_out(parent)) {
            if (parent->maximumWidth() < new_right + 2) parent->setMaximumWidth(new_right + 2);
            parent->setMinimumWidth(new_right + 2);
        }
    }
}

// Moves a control 2 pixels down when pressed and back up when released. A tag above 1 gives a
// fixed resting top, so repeated presses do not add up: with tag 4 the top is 6 when pressed and 4
// when released. Otherwise the move is relative to the present top, and each press needs its
// release.
void effettoclick(bool pressed, std::intptr_t window_handle) {
    try {
        QWidget* w = widget_from_handle(window_handle);
        if (!w) return;
        const int rest = resting_top(w);
        auto* button = qobject_cast<CommandButton*>(w->parentWidget());
        // The icon's tag is in the coordinates of rects_, while w->y() counts from the button's
        // own top. The icon is therefore read and moved through the button, which also keeps
        // rects_ up to date.
        const bool is_icon = button && button->icon() == w;
        const int current = is_icon ? button->part_geometry(CommandButton::Part::icon).top() : w->y();
        const int top = rest > 1 ? (pressed ? rest + 2 : rest) : current + (pressed ? 2 : -2);
        if (is_icon)
            button->set_icon_top(top);
        else if (w->y() != top)
            w->move(w->x(), top);
    } catch (...) {
        log_procedure_error(pressed ? "effettoclick True" : "effettoclick False");
    }
}

// Call it while the icon is at rest: its present top is stored as the resting top, and a pressed
// icon would afterwards stay 2 pixels too low.
void style_command_button(CommandButton* b) {
    if (!b) return;
    if (b->shadow()) set_back_colour(b->shadow(), colour_black);
    if (b->face()) set_back_colour(b->face(), command_face_colour);
    if (b->icon()) {
        set_back_colour(b->icon(), command_face_colour);
        set_tag(b->icon(), std::to_string(b->part_geometry(CommandButton::Part::icon).top()));
    }
    if (b->caption()) {
        set_colours(b->caption(), command_face_colour, colour_white);
        b->caption()->setAlignment(Qt::AlignCenter);
    }
}

// Colours the face, icon and caption by the toggled state and leaves the shadow as it is. Parts
// that already have the colour are skipped, which saves setting it again.
void show_toggle_state(CommandButton* b) {
    if (!b) return;
    const colorref c = b->toggled() ? command_active_colour : command_face_colour;
    for (QWidget* w : {static_cast<QWidget*>(b->face()), static_cast<QWidget*>(b->icon()),
                       static_cast<QWidget*>(b->caption())})
        if (w && back_colour(w) != c) set_back_colour(w, c);
}

// True means that the control can show a picture and was given the name, not that the picture was
// found. A handle without a widget fails both casts and ends in the log entry, like a control of
// another kind.
bool settapicture(std::string_view picture_name, int size, std::intptr_t window_handle) {
    QWidget* w = widget_from_handle(window_handle);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        set_picture(button, picture_name, size);
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        set_picture(label, picture_name, size);
        return true;
    }
    write_debug_log("Error at settapicture " + std::string(picture_name));
    return false;
}

}  // namespace vorna
