// The large command button of the program's command bars: one composite widget of four parts that
// share the button's number, a black shadow label lbsfondonero(n) (optional), the coloured face label
// lbcmdsotto(n), the 32 x 32 icon button cmdmain(n) centred on the face and the caption label
// lbcmdmain(n) under the face, laid out and enabled together.
//
// Each part is a named child (find_control(window, "cmdmain", n) finds the icon) and keeps its place
// in the parent window's coordinates (part_geometry); the composite widget itself always covers exactly
// its parts. The icon's tag holds its resting top, to which the press effect returns; the caption's
// tag holds the toggle state ("1" on, empty off).
//
// The button reacts on the mouse going down. From the keyboard the icon takes the focus (Tab) and
// Space, Enter or Return on it act as the left button going down and up; for screen readers and test
// tools the icon is a push button named by the caption whose press action does the same.
//
// A caption wider than its face widens its button as far as its row has room: the buttons of a row in
// one parent keep their order and gaps (fit_command_captions), so that no caption runs into its
// neighbour; a caption that still lacks room is elided, whole in its tooltip.
//
// User-interface thread only.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QToolButton>
#include <QWidget>

#include <cstdint>
#include <string_view>

#include "platform/forms/colours.h"
#include "platform/forms/controls.h"

namespace vorna {

// The icon part: a picture button that reports its mouse events with the forms runtime's codes, and
// Space, Enter, Return and the accessible press action as a left button down and up.
class CommandIcon : public QToolButton {
    Q_OBJECT
public:
    explicit CommandIcon(QWidget* parent = nullptr);

signals:
    void mouse_down(int button, int shift, int x, int y);
    void mouse_up(int button, int shift, int x, int y);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    bool in_mouse_release_ = false;
    bool key_down_ = false;
};

class CommandButton : public QWidget {
    Q_OBJECT
public:
    enum class Part { shadow, face, icon, caption };

    // Default sizes of a new button, in the window's units (pixels).
    static constexpr int kFaceWidth = 70;
    static constexpr int kFaceHeight = 42;
    static constexpr int kIconSize = 32;
    static constexpr int kCaptionHeight = 18;

    // Button number on parent, with or without its shadow, placed at left 2, top 2.
    CommandButton(int number, QWidget* parent, bool with_shadow = true);

    int number() const { return number_; }

    Label* shadow() const { return shadow_; }  // nullptr when the button has none
    Label* face() const { return face_; }
    CommandIcon* icon() const { return icon_; }
    Label* caption() const { return caption_; }

    // A part's rectangle in the parent window's coordinates (empty for a missing shadow).
    QRect part_geometry(Part part) const;

    // Moves and sizes one part, in the parent's coordinates; nothing is written when the rectangle is
    // already that one.
    void set_part_geometry(Part part, const QRect& rect);
    // Only the top of the icon (the press effect).
    void set_icon_top(int top);

    // The caption text and the toggle state kept in the caption's tag.
    void set_caption_text(const QString& text);
    QString caption_text() const;
    bool toggled() const { return tag(caption_) == "1"; }
    void set_toggled(bool on) { set_tag(caption_, on ? "1" : ""); }

    // Removes the shadow part (some windows draw their buttons without it).
    void remove_shadow();

    // The face width the caption needs: its text and 3 pixels on either side.
    int caption_width_needed() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Left, right or middle button pressed or released on the icon (code 1, 2, 4; shift 1, 2, 4).
    void mouse_down(int button, int shift, int x, int y);
    void mouse_up(int button, int shift, int x, int y);

private:
    QWidget* part_widget(Part part) const;
    void apply_geometry();
    // A caption wider than the face asks the parent to fit its buttons' captions, once the present
    // changes are done (from the event loop).
    void fit_caption_later();

    int number_;
    QPointer<Label> shadow_;
    QPointer<Label> face_;
    QPointer<CommandIcon> icon_;
    QPointer<Label> caption_;
    QRect rects_[4];
};

// The button with that number below root (a window), nullptr when none.
CommandButton* find_command_button(const QObject* root, int number);

// Enables or disables the button's parts together: the shadow when it exists, then face, icon and
// caption (nothing more when the face is gone). enabled: non-zero = enabled.
void enable_command_button(CommandButton* button, int enabled);
// Moves and sizes the button: a width above 0 sizes face and caption; a left above 0 moves the face
// and the caption there and centres the icon on the face; a top above 0 moves the face there, the
// icon 2 below it (its resting top, kept in its tag) and the caption under the face; a value of 0 or
// less leaves that coordinate. The shadow then frames the face: 2 to the left, 2 above, 4 wider.
// Only values that differ are written.
void place_command_button(CommandButton* button, int left, int top, int width);
// The same by number, for the button below root; false when there is no such button.
bool enable_command_button(const QObject* root, int number, int enabled);
bool place_command_button(const QObject* root, int number, int left, int top, int width);

// Gives every command button directly in parent whose caption is wider than its face the face width
// the caption needs; the buttons of each row (buttons whose faces share their top) keep their order,
// and each keeps at least the gap it had to the one before it. A row reaches at most to the first
// other control beside it; else, once the parent is shown, to its right edge, or where a layout places
// the parent, as far as the row needs (the parent widens). Where the room is short, the buttons share
// it by what they ask for.
void fit_command_captions(QWidget* parent);

// The press effect of a control: its resting top R is the number in its tag; pressing sets its top to
// R + 2 (R above 1) or moves it 2 down, releasing sets it back to R (R above 1) or moves it 2 up. The
// icon of a command button moves inside its button. Errors are logged "Error on effettoclick <flag>".
void effettoclick(bool pressed, std::intptr_t window_handle);

// The look of a command button: black shadow, face 60, 50, 60, icon on the face colour with its
// present top as its resting top, white centred caption on the face colour.
void style_command_button(CommandButton* button);
// Shows a toggle button's state: face, icon and caption red (255, 0, 0) while the caption tag is "1",
// else the face colour.
void show_toggle_state(CommandButton* button);

inline constexpr colorref command_face_colour = rgb(60, 50, 60);
inline constexpr colorref command_active_colour = rgb(255, 0, 0);

// Loads the named picture at size x size pixels into the control with that window handle (a button
// or a label). False, and the log line "Error at settapicture <name>", when there is no such control.
bool settapicture(std::string_view picture_name, int size, std::intptr_t window_handle);

}  // namespace vorna
