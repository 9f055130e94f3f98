// The main program's studio link on its main window: the connection panel (the four boxes, the
// connect, add-files and send-now buttons, the login label, the send button's blinking, the tab strip
// and the window's caption), the address book's rows, the ticked rows the upload queue's list timers
// walk and the add-files chooser. The program's wiring gathers the main window's controls once the
// window exists and hands them over; the link's host calls in here.
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "remote/studiolink/connection_boxes_window.h"
#include "remote/studiolink/link_host.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace vorna {

class ListView;
class NamedTimer;
class UploadQueue;

// The main window's controls of the link.
struct LinkPanelControls {
    QWidget* form = nullptr;  // Win_1
    ConnectionBoxes boxes;
    QPushButton* cmdconnetto = nullptr;
    QPushButton* cmdaggiungi = nullptr;
    QPushButton* cmdtermina = nullptr;
    QLabel* lbnomeutente = nullptr;
    QTabWidget* maintab = nullptr;
    NamedTimer* lampeggiatermina = nullptr;  // made with the main window's timers: set_blink_timer
};

class LinkPanelWindow {
public:
    // The boxes store into the settings as they change (connect_connection_boxes); cmdaggiungi and
    // cmdtermina run the queue's cmdaggiungi_Click and cmdtermina_Click.
    LinkPanelWindow(const LinkPanelControls& controls, ConnectionPanel& panel, UploadQueue& queue);
    LinkPanelWindow(const LinkPanelWindow&) = delete;
    LinkPanelWindow& operator=(const LinkPanelWindow&) = delete;

    // Whether the main window has every box and both buttons the panel needs.
    static bool complete(const LinkPanelControls& controls);

    void set_blink_timer(NamedTimer* timer) { controls_.lampeggiatermina = timer; }
    // Logged in: cmdconnetto shows the disconnect caption, cmdaggiungi and the tab strip are shown and
    // the send button blinks.
    void show_connected_state(const std::string& disconnect_caption);
    // The control connection closed: the login label is cleared, the blinking stops, cmdconnetto shows
    // the connect caption, cmdaggiungi and cmdtermina and the tab strip are hidden and the window
    // shows the program's caption.
    void show_closed_state(const std::string& connect_caption, const std::string& window_caption);
    void set_login_label(const std::string& text);  // lbnomeutente
    // The box of that control name gets the focus (another name: nothing).
    void focus_control(const std::string& name);
    // An address-book row into the boxes, as the program's own values.
    void set_panel_texts(const AddressBookRow& row);
    // --demo-connect: the demo studio typed into the boxes (port 0: its usual port).
    void type_demo_connection(std::uint16_t port);

private:
    LinkPanelControls controls_;
};

// An address book's list view, the same in both programs: the rows with the program's picture (the
// last column keeps the stored password for a click on the row), and its selected row (none without
// a view or a selection).
void fill_address_book(ListView* view, const std::vector<AddressBookRow>& rows, int icon);
std::optional<AddressBookRow> selected_address_book_row(ListView* view);

// The keys (the rows' tags) of a list's ticked rows in order, its selected rows' when none is ticked;
// untick takes the tick and the selection off the rows with that key. Nothing without a view.
std::vector<std::int32_t> ticked_keys(ListView* view);
void untick(ListView* view, std::int32_t key);

// The add-files chooser (several existing files, audio and video, midstream tags, pictures), owned by
// owner and opened in the folder (local path), without waiting: chosen gets the local paths once the
// operator has chosen, not at all when cancelled. picture_word names the pictures' filter.
void choose_upload_files(QWidget* owner, const std::string& title, const std::string& picture_word,
                         const std::string& folder, std::function<void(std::vector<std::string> files)> chosen);

}  // namespace vorna
