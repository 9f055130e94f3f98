// The element properties window proprieta: six pages that edit the working properties group of an
// element of the edit or live list (play, flags, signals, bits, colour, video position); OK writes the
// group into the element and, in the edit list, into every selected element.
//
// Built once on its first opening, only hidden afterwards; every opening loads all controls from the
// element. Check boxes set by the program do not run their click rules; the opening applies the rules
// of flag box 31 once, as the window always did.
//
// Threading: user-interface thread only.
#pragma once

// The records first: the customer and break records have a member named like Qt's "slots" keyword.
#include "remote/playlists/element_lists.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "remote/playlists/element_properties_ops.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace vorna {

class Form;

// The exclusive rules of the check boxes: the bits after box `bit` was set (checked) or cleared.
// Flags: 0, 1, 2 one group; pairs 5/6, 7/8, 9/10, 17/18, 19/20, 21/22, 23/24, 25/26, 30/31.
std::uint32_t flag_click_rule(std::uint32_t flags, int bit, bool checked);
// Start and end signals: 0 clears 1, 4; 1 clears 0, 4; 4 clears 0, 1; 2 and 3 each other; 5, 7, 9,
// 11, 13 the next bit and 12; 6, 8, 10, 14 the previous bit and 12; 12 clears 5..11.
std::uint16_t signal_click_rule(std::uint16_t bits, int bit, bool checked);
// Velleman bits: 0..4 clear 6; 6 clears 0..5; 5 clears nothing.
std::uint8_t velleman_click_rule(std::uint8_t bits, int bit, bool checked);
// The volume bar after choosing play mode m: a bar at 0, 100 or the studio's default element volume
// (x 100, truncated) moves to that default for mode 2 and to 100 otherwise; any other bar stays.
int proposed_volume_bar(int play_mode, int bar, float studio_default_volume);

// The region the preview draws for a position code on a W x H picture: the code's region (free
// placement: W x x / 100 from the left, H x y / 100 from the top, the full size); a shrink s above 0
// takes w x s / 100 and h x s / 100 off and then cuts what passes the right or bottom edge (code 14 and
// codes above it: the full picture, never shrunk). Products round to the nearest integer.
VideoRegion video_preview_region(int code, int width, int height, int video_x, int video_y, int video_shrink);

// What the window works on: the main program's element lists, or the spot program's items.
class PropertiesWindowHost {
public:
    virtual ~PropertiesWindowHost() = default;
    virtual const LanguageTexts& texts() const = 0;
    virtual const font_record& display_font() const = 0;  // of the colour page's sample
    virtual float default_volume() const = 0;             // the studio's element volume
    virtual element_properties& working_properties() = 0;
    // The element's description (its extra information goes above the pages).
    virtual ElementDescription describe(const playout_element& element) = 0;
    virtual bool live_mode_shown() const { return false; }
    virtual void video_position_changed(const element_properties&) {}
    virtual void set_window_open(bool) {}
    // The apply-to choice of the spot program (0 the same spots, 1 this item), -1: the window has none.
    virtual int apply_to_choice() const { return -1; }
    virtual void set_apply_to_choice(int) {}
    // OK after the controls were read: done(true) when the window hides, done(false) when it stays.
    virtual void confirm(const PropertiesChoices& choices, bool duration_shown,
                         std::function<void(bool)> done) = 0;
    // The colour buttons 7 (choose), 8 (the opening colour) and 9 (no colour) on the element being
    // edited and the colour sample lbmostracolori.
    virtual void cmdcambiacolore_Click(QAbstractButton* button, int b) = 0;
};

class PropertiesWindow {
public:
    PropertiesWindow(Playlists& playlists, QWidget* main_window);
    PropertiesWindow(PropertiesWindowHost& host, QWidget* main_window);
    ~PropertiesWindow();
    PropertiesWindow(const PropertiesWindow&) = delete;
    PropertiesWindow& operator=(const PropertiesWindow&) = delete;

    // Builds the window when needed, loads it from the element and shows it. The caller has copied
    // the element into the working element (element_template 3) and set the current list and the
    // insert position; the title is not shown by this program's window.
    void open_properties_window(const std::string& title, const playout_element& element);
    void build_properties_window();

    Form* proprieta() const;  // nullptr before the first opening
    QLabel* lbmostracolori() const;

    // The event procedures.
    void sclvolumeoggetto_Change();
    void cbmododiriproduzione_Click();
    void cbcrono_Click();
    void tbregistrooggetto_Change(int index);
    void tbinviacomando_Change(int index);
    void cbvisualizzatag_Click();
    void cboverlaytitolooggetto_Click();
    void cbposizionevideo_Click();
    void slposizionevideo_Change(int index);
    void slposizionevideo_Scroll(int index);
    void chkflag_Click(int index);
    void chkbitsingresso_Click(int index);
    void chkbitsinizio_Click(int index);
    void chkbitsfine_Click(int index);
    void chkvellemaninizio_Click(int index);
    void chkvellemanfine_Click(int index);
    void propok_Click();
    void proprieta_Close(bool& cancel);
    // The spot program's apply-to options (only when the host has the choice).
    void optapplicaproprieta_MouseUp(int index);
    void set_apply_to_caption(const std::string& text);
    QAbstractButton* optapplicaproprieta(int index) const;  // nullptr without the choice
    QAbstractButton* propok() const;

    // What OK reads from the controls. A choice list that shows no item (the group's value has none)
    // gives the group's own value, so that OK keeps it.
    PropertiesChoices choices() const;
    // Whether the duration frame is shown for the element now open.
    bool duration_frame_shown() const;

    struct Controls;  // the window's controls by name

private:
    // The parts of build_properties_window that use the host or this window's handlers.
    void build_colour_page(const LanguageTexts& t);
    void build_ok_button(QVBoxLayout& outer);
    void connect_events();
    void load(const playout_element& element);
    void signal_click(bool start, int index);
    void velleman_click(bool start, int index);

    class ListsHost;
    explicit PropertiesWindow(QWidget* main_window);

    PropertiesWindowHost* host_ = nullptr;
    std::unique_ptr<ListsHost> lists_host_;
    QPointer<QWidget> main_;
    std::unique_ptr<Controls> c_;
};

}  // namespace vorna
