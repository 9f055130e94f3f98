// The remote search and the remote folders: the operator looks into the studio computer without
// copying anything first. A search text goes to the studio as CMD_REMOTE_SEARCH (201) on slot 0 and
// the replies 201 (first part), 202 (more) and 203 (end) fill the result list (playlistview 6); ticked
// hits become elements of the edited playlist, of the live list or new random-file categories. A
// folder listing goes out as CMD_FOLDER_LIST (21) and the replies 21, 22 and 23 fill the folder list
// (playlistview 12); the chosen folder goes back to the window that asked for it.
//
// RemoteSearch is the part without widgets; RemoteSearchWindow (remote_search_window.cpp) and
// RemoteFoldersWindow (remote_folders_window.cpp) are the windows frmricercaremota and
// frmcartelleremote. The parts of the program a hit is put into are reached through
// RemoteSearchServices; an entry left empty logs "<name> is not available" and acts as "nothing".
//
// The dispatcher hands the replies over: codes 201, 202, 203 to remote_search_reply, 21, 22, 23 to
// folder_list_reply, and after a CMD_ELEMENT (237) has been copied into the shared element buffer,
// element_completed.
//
// Threading: user-interface thread only. The insert of ticked hits does not wait: a hit whose element
// the studio completes goes on when the answer comes (element_completed, from the dispatcher) or when
// 5 s have passed without one (a single-shot timer), and the hits after it follow then.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "remote/records/catalogue_records.h"
#include "remote/records/element_record.h"
#include "remote/studiolink/connection_slots.h"

class QWidget;

namespace vorna {

class CommandButton;
class Form;
class ListView;

// The rows of the result list or the folder list as the replies fill them. Column texts are ANSI.
class ResultRows {
public:
    virtual ~ResultRows() = default;
    virtual void clear() = 0;
    virtual void set_redraw(bool on) = 0;
    // Appends a row with picture icon and the texts by column; dark: the darkened row colour
    // RGB(48, 40, 48) instead of the list's.
    virtual void add_row(int icon, const std::vector<std::string>& texts, bool dark) = 0;
    virtual void sort() = 0;
    virtual int row_count() const = 0;
    virtual std::string text(int row, int column) const = 0;
    virtual bool ticked(int row) const = 0;
};

// Rows kept in memory (tests, and a list without its window).
class MemoryResultRows : public ResultRows {
public:
    struct Row {
        int icon = 0;
        std::vector<std::string> texts;
        bool dark = false;
        bool ticked = false;
    };
    void clear() override { rows.clear(); }
    void set_redraw(bool on) override { redraw = on; }
    void add_row(int icon, const std::vector<std::string>& texts, bool dark) override;
    void sort() override;
    int row_count() const override { return static_cast<int>(rows.size()); }
    std::string text(int row, int column) const override;
    bool ticked(int row) const override;

    std::vector<Row> rows;
    bool redraw = true;
};

inline constexpr int kHitIcon = 23;                    // the picture of every result and folder row
inline constexpr double kElementWaitSeconds = 5;       // the studio's element answer
inline constexpr std::uint8_t kElementCompleted = 17;  // byte 968 of an element the studio completed

enum class HitPlacement { placed, skipped, stop };

struct RemoteSearchServices {
    // UI texts and messages (default: the link host's).
    std::function<std::string(int n)> text;
    std::function<void(const std::string& title, const std::string& text, int kind)> show_message;
    // The element template the hits start from (default: a new element).
    std::function<playout_element()> element_template;
    // The song archive: fills the element from the song whose file it is (dammicanzonedaoggetto, 6).
    std::function<void(playout_element& element)> dammicanzonedaoggetto;
    // Opens the element's media locally (sound_header1 with flags 1): true when it opened.
    std::function<bool(playout_element& element)> open_local_media;
    // Sends an element to the studio (RemoteOggetto (element, code)).
    std::function<void(const playout_element& element, std::uint8_t code)> RemoteOggetto;
    // The progress window (title, text) while waiting for the studio, and hiding it.
    std::function<void(const std::string& title, const std::string& text)> show_progress;
    std::function<void()> hide_progress;
    // The page the main tab strip shows: 2 the playlist editor, 3 random files, 5 the live list.
    std::function<int()> main_tab;
    // oggetto_inserisci of list 1 or 2 at the current insert position.
    std::function<void(int list, const playout_element& element)> insert_element;
    // Random-file categories 0..5000; a new one is shown as a ticked row of list 22 (with its picture
    // number), sent to the studio (RemoteUpdate (index, 6)), and the list is refreshed.
    std::span<random_category_record> random_table;
    std::function<void(int index, int icon)> show_random_category;
    std::function<void(int index)> send_random_category;
    std::function<void()> casuali_display;
    // Runs then once ms have passed, without waiting (default: the link host's after()).
    std::function<void(int ms, std::function<void()> then)> after;
    // Hides the search window and gives the main window the focus.
    std::function<void()> hide_search_window;
    // The spot program's placement of a hit, in place of the page the main tab strip says: the element
    // goes into the current customer or break, and then tells how it went: placed or skipped (the
    // insert goes on with the next hit), or stop (the operator refused a placement: no further hits,
    // no insert_done, the window stays). It may ask questions first and answer later. With it, an
    // insert without chosen rows does nothing at all.
    std::function<void(playout_element& element, std::function<void(HitPlacement)> then)> place_hit;
    // After the last hit of an insert that was not stopped, before the window hides: how many hits were
    // placed.
    std::function<void(int placed)> insert_done;
    // The result list keeps the hits whose name ends in ".mpl" (the spot program inserts them as
    // minilists); the main program leaves them out.
    bool keep_minilists = false;
    // The remote folders window's accepted folder: tag 1 into tbcanzonedacartella, tag 2 into
    // tbcasualedacartella.
    std::function<void(int tag, const std::string& folder)> folder_chosen;
    // The folder window's two labels changed (base folder, chosen path).
    std::function<void()> folder_labels_changed;
};

class RemoteSearch {
public:
    RemoteSearch(ConnectionSlots& link, playout_element& shared_element, RemoteSearchServices services = {});

    RemoteSearchServices& services() { return services_; }
    ConnectionSlots& link() { return link_; }
    // The lists the replies fill (the windows give theirs when they are built).
    void set_result_rows(ResultRows* rows) { results_ = rows; }
    void set_folder_rows(ResultRows* rows) { folders_ = rows; }
    ResultRows* result_rows() const { return results_; }
    ResultRows* folder_rows() const { return folders_; }

    // ---- search ---------------------------------------------------------------------------------------
    // Button 371 with the text of tbricercaremota: more than 3 characters (trimmed, lower case) empty
    // the list and go to the studio while slot 0 is connected; 1 to 3 characters show UI text 667.
    void search(std::string_view typed);
    // Button 372 (the window empties its text box).
    void clear_results();
    // Button 370: every ticked row in order becomes an element where the main tab strip says. The
    // rows are taken as they are now; the insert ends later when a hit waits for the studio (a press
    // while it runs does nothing).
    void insert_ticked_hits(bool hide_afterwards);
    bool inserting() const { return inserting_; }
    // Codes 201, 202, 203 with the reply's items (split at 0xFB).
    void remote_search_reply(std::uint8_t code, const std::vector<std::string_view>& items);
    void remote_search_reply(const LinkCommand& command) {
        remote_search_reply(command.code, command.items());
    }
    // After the dispatcher has copied a CMD_ELEMENT into the shared element buffer.
    void element_completed();
    // Whether an element answer is awaited now (the insert loop's wait).
    bool waiting_for_element() const { return !awaited_file_.empty(); }

    // ---- folders --------------------------------------------------------------------------------------
    // Asks for the listing of a studio folder while slot 0 is connected; the base label shows it.
    void request_folder_listing(const std::string& path);
    // The listing the folder window opens on: folder (trimmed), else the folder last accepted for the
    // tag (1 song from a folder, 2 random file); nothing is asked when both are empty.
    void request_opening_listing(int tag, const std::string& folder);
    // Codes 21, 22, 23 with the reply's items.
    void folder_list_reply(std::uint8_t code, const std::vector<std::string_view>& items);
    void folder_list_reply(const LinkCommand& command) { folder_list_reply(command.code, command.items()); }
    // The drive buttons 0..6 ("C:".."I:"), the parent folder and accept (true: the window hides).
    void cmdcartellaremota_Click(int index);
    void cmdbasecartelleremote_Click();
    void cmdaccettacartellaremota_Click();
    // The labels lbbasecartelleremote and lbpathcartelleremote, and the window's tag (1 song from a
    // folder, 2 random file from a folder).
    const std::string& remote_folder_base() const { return base_folder_; }
    const std::string& remote_folder_path() const { return chosen_path_; }
    void set_remote_folder_path(const std::string& path);
    int folder_window_tag = 0;

private:
    struct Hit {
        std::string location;  // column 0: where the studio has the file
        std::string name;      // column 1: the file name
    };

    void fill(ResultRows* rows, std::uint8_t code, const std::vector<std::string_view>& items, bool search);
    void insert_step(const std::function<void()>& step);
    void next_hit();
    bool ask_studio(const playout_element& e, const Hit& hit);
    void element_wait_over(bool arrived);
    static void log_no_answer(const playout_element& e);
    // Puts the element where it goes; false when the placement answers later (it then goes on itself).
    bool place(const playout_element& e, const std::string& name);
    void finish_insert();
    void put(const playout_element& e, const std::string& name);
    void add_random_category(const playout_element& e, const std::string& name);

    ConnectionSlots& link_;
    playout_element& shared_;
    RemoteSearchServices services_;
    ResultRows* results_ = nullptr;
    ResultRows* folders_ = nullptr;
    std::string base_folder_;
    std::string chosen_path_;
    std::string awaited_file_;  // the file whose element answer the insert waits for
    // The insert of ticked hits: the hits still to come, the one awaiting the studio's element.
    std::deque<Hit> hits_;
    bool inserting_ = false;
    bool hide_afterwards_ = false;
    int placed_ = 0;
    unsigned run_ = 0;  // which insert a placement's answer belongs to
    playout_element awaited_{};
    Hit awaited_hit_;
    unsigned element_wait_ = 0;  // which wait a running timer belongs to
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

// ---- windows (window library) ----------------------------------------------------------------------

// The rows of a list view (the result list 6 and the folder list 12): the items' texts by column, the
// darkened row colour, ticks in the list's check boxes, sorted by the first column.
std::unique_ptr<ResultRows> make_list_result_rows(ListView* view);

// How the operator chooses the hits to insert: the main program ticks their rows; the spot program
// selects them, and a mouse-up over a row while rows are selected inserts them at once (the window
// stays open).
enum class HitChoice { ticked, selected };

// frmricercaremota: the result list, the command bar 370..373, the search text.
class RemoteSearchWindow {
public:
    // add_command_button: gives a button of the bar to the program's command bars (its look and its
    // dispatch of 370..373 to remote_search_action (n, true)); empty: the window styles and handles
    // its buttons itself.
    RemoteSearchWindow(RemoteSearch& search, QWidget* main_window,
                       std::function<void(CommandButton* button)> add_command_button = {},
                       HitChoice choice = HitChoice::ticked);
    ~RemoteSearchWindow();
    RemoteSearchWindow(const RemoteSearchWindow&) = delete;
    RemoteSearchWindow& operator=(const RemoteSearchWindow&) = delete;

    void build_remote_search_window();
    void show();  // builds when needed, then shows and raises the window

    // Buttons 370 insert, 371 search, 372 clear, 373 close.
    void remote_search_action(int button, bool hide_afterwards);
    void tbricercaremota_KeyPress(int key);
    void frmricercaremota_ReSize();
    void frmricercaremota_Close(bool& cancel);
    // playlistview_MouseUp of the result list (the selected choice only).
    void playlistview_MouseUp(int button, int x, int y);

    Form* frmricercaremota() const;
    ListView* list() const;  // playlistview 6

    struct Parts;

private:
    RemoteSearch& search_;
    std::unique_ptr<Parts> p_;
};

// frmcartelleremote: drive buttons, base folder, folder list, chosen path, accept.
class RemoteFoldersWindow {
public:
    // own_row_clicks: the window handles the list's row click and double click itself (leave it false
    // when the playlist views have adopted the list as playlistview 12).
    RemoteFoldersWindow(RemoteSearch& search, QWidget* main_window, bool own_row_clicks = true);
    ~RemoteFoldersWindow();
    RemoteFoldersWindow(const RemoteFoldersWindow&) = delete;
    RemoteFoldersWindow& operator=(const RemoteFoldersWindow&) = delete;

    void build_remote_folders_window();
    // Shows the window for the asking window (tag 1 song from a folder, 2 random file from a folder).
    void show(int tag);
    // The labels follow the model.
    void refresh_labels();

    void cmdaccettacartellaremota_Click();
    void frmcartelleremote_ReSize();
    void frmcartelleremote_Close(bool& cancel);

    Form* frmcartelleremote() const;
    ListView* list() const;  // playlistview 12

    struct Parts;

private:
    RemoteSearch& search_;
    bool own_row_clicks_;
    std::unique_ptr<Parts> p_;
};

}  // namespace vorna
