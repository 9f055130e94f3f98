// The event dialog dimmievento and its window chooser frmsceltafinestra.
//
// The dialog lists the event kinds (scrivievento, editable: a typed name that matches no kind makes an
// event of its own, code 254), shows the extra field of the chosen kind (a break of the studio, an
// agenda entry, a text, a window's title, a picture, a duration or a time of day) and is prefilled
// from the work element when that is an event. Its command button 190 confirms: the command bars
// build the element from the dialog's controls and put it into the target list (insert_event_element).
// The chooser lists the desktop's top-level windows, never the program's own, and puts the chosen
// title into the dialog.
//
// Both windows are built on their first use and afterwards only shown and hidden; closing either by
// its frame hides it.
//
// Threading: user-interface thread only.
#pragma once

// The records first: the customer and break records have a member named like Qt's "slots" keyword.
#include "remote/playlists/event_element.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/desktop_windows.h"
#include "remote/playlists/window_chooser_window.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vorna {

class CommandButton;
class CommandButtonBars;
class ElementMedia;
class FolderDirectory;
class Form;
class ListView;
class ChooserRequests;
class OperatorMessages;
class StudioUploads;

// What the dialog works with: the audio engine's names of the event outputs, the file dialog of the
// picture button (the chosen file arrives as the button's tag and the button is clicked again), the
// folder list and the studio's upload list for the chosen picture, and the message window.
struct EventWindowPorts {
    ElementMedia& media;
    ChooserRequests& dialog;
    FolderDirectory& folders;
    StudioUploads& uploads;
    OperatorMessages& messages;
};

// The dialog's own call-backs to its owner.
struct EventWindowHooks {
    EventWindowHooks();  // defaults: nothing; the desktop's windows from desktop_windows()

    // The program's command bars take the window's command buttons (null: the buttons act only through
    // the window's owner).
    CommandButtonBars* bars = nullptr;
    std::function<std::vector<DesktopWindow>()> desktop_windows;
};

class EventWindow : public QObject {
public:
    EventWindow(PlaylistTables state, QWidget* main_window, EventWindowPorts ports,
                EventWindowHooks hooks = {});
    ~EventWindow() override;

    // build_event_window: builds the dialog on its first call, refills and prefills it, shows it.
    void build_event_window();
    // build_window_chooser: builds the chooser on its first call, fills and shows it; caller 11 is
    // the event dialog.
    void build_window_chooser(int caller);

    Form* dimmievento() const;
    Form* frmsceltafinestra() const;

    // The event procedures.
    void scrivievento_Click();
    void sceglisequenza_Click();
    void cmdeventoagenda_Click();
    void dimmievento_Close(bool& cancel);

private:
    struct Controls;
    void build();
    void set_list_text(const QString& text);
    void scrivievento_Edit(const QString& text);
    int chosen_code() const;

    PlaylistTables state_;
    QPointer<QWidget> main_;
    EventWindowPorts ports_;
    EventWindowHooks hooks_;
    std::unique_ptr<Controls> c_;
    std::unique_ptr<WindowChooser> chooser_;
};

}  // namespace vorna
