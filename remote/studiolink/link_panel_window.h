// The main program's studio link on its main window: the connection panel (the four boxes, the
// connect, add-files and send-now buttons, the login label, the send button's blinking, the tab strip
// and the window's caption), the address book's rows, and for the upload queue the ticked rows its
// list timers walk (UploadRows) and the add-files chooser (UploadFileChooser). The program's wiring gathers
// the main window's controls once the window exists and hands them over; the link's host calls in here.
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
#include "remote/studiolink/upload_file_chooser.h"
#include "remote/studiolink/upload_rows.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace vorna {

class ListView;
class ListViews;
class NamedTimer;
class ProgramWindow;
class UploadQueue;
struct SettingsState;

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

// The ticked rows of the program's list views as the upload queue's list timers walk them: the keys
// are the rows' tags; a list without a view has none.
class ListViewUploadRows final : public UploadRows {
public:
    explicit ListViewUploadRows(ListViews& views) : views_(views) {}
    std::vector<std::int32_t> ticked_keys(int list) override;
    // The tick and the selection come off the rows with that key.
    void untick(int list, std::int32_t key) override;
    bool song_search_list_visible() override;

private:
    ListViews& views_;
};

// The add-files chooser (several existing files: audio and video, midstream tags, pictures), owned by
// the main window and opened in the settings' first remembered folder.
class UploadFilesDialog final : public UploadFileChooser {
public:
    UploadFilesDialog(ProgramWindow& window, const LinkHost& host, const SettingsState& config)
        : window_(window), host_(host), config_(config) {}
    void choose_upload_files(std::function<void(std::vector<std::string> files)> chosen) override;

private:
    ProgramWindow& window_;
    const LinkHost& host_;
    const SettingsState& config_;
};

}  // namespace vorna
