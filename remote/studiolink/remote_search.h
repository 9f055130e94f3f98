// The remote search and the remote folders: the operator looks into the studio computer without
// copying anything first. A search text goes to the studio as CMD_REMOTE_SEARCH (201) on slot 0 and
// the replies 201 (first part), 202 (more) and 203 (end) fill the result list (playlistview 6); ticked
// hits become elements of the edited playlist, of the live list or new random-file categories. A
// folder listing goes out as CMD_FOLDER_LIST (21) and the replies 21, 22 and 23 fill the folder list
// (playlistview 12); the chosen folder goes back to the window that asked for it.
//
// RemoteSearch is the part without widgets; RemoteSearchWindow (remote_search_window.cpp) and
// RemoteFoldersWindow (remote_folders_window.cpp) are the windows frmricercaremota and
// frmcartelleremote. What a hit's file is comes from the program's HitSources, where it goes from its
// HitDestination; the accepted folder goes to the RemoteFolderChoice of the window that asked.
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
#include <string>
#include <string_view>
#include <vector>

#include "remote/records/catalogue_records.h"
#include "remote/records/element_record.h"
#include "remote/studiolink/connection_slots.h"
#include "remote/studiolink/remote_folder_labels.h"
#include "remote/studiolink/remote_search_destination.h"
#include "remote/studiolink/remote_search_sources.h"
#include "remote/studiolink/remote_search_view.h"
#include "remote/studiolink/remote_search_windows.h"

class QWidget;

namespace vorna {

class CommandButton;
class Form;
class ListView;
class OperatorProgress;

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

// How a program takes the hits (plain values).
struct HitRules {
    // The element the hits start from; null: a new element as init_object makes it.
    const playout_element* element_template = nullptr;
    // The result list keeps the hits whose name ends in ".mpl" (the spot program inserts them as
    // minilists); the main program leaves them out.
    bool keep_minilists = false;
    // An insert without chosen rows does nothing at all (the spot program); else it ends at once and
    // the window hides as after any insert.
    bool needs_chosen_rows = false;
};

class RemoteSearch {
public:
    // The texts, messages and later work are the link host's; the element requests (RemoteOggetto)
    // go out on the link's control connection.
    RemoteSearch(ConnectionSlots& link, playout_element& shared_element);

    ConnectionSlots& link() { return link_; }
    // The parts of the program the search reaches, given once they are made (the program's wiring;
    // the spot program's placement when its search window is first shown). Each may be null:
    // progress: no progress window while the studio is asked; sources: no song archive and no local
    // media (every hit asks the studio); destination: the hits go nowhere (logged); folder_choice:
    // an accepted folder is only logged.
    void set_progress(OperatorProgress* progress) { progress_ = progress; }
    void set_hit_ports(HitSources* sources, HitDestination* destination, HitRules rules = {});
    void set_folder_choice(RemoteFolderChoice* choice) { folder_choice_ = choice; }
    // The windows give themselves when they are built (nullptr when they go).
    void set_search_view(RemoteSearchView* view) { view_ = view; }
    void set_folder_labels(RemoteFolderLabels* labels) { folder_labels_ = labels; }
    RemoteSearchView* search_view() const { return view_; }
    RemoteFolderLabels* folder_labels() const { return folder_labels_; }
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
    // Button 370: every ticked row in order becomes an element where the destination puts it. The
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
    // Puts the element where it goes; false when the insert does not go on now (the placement answers
    // later and then goes on itself, or it stopped the insert).
    bool place(const playout_element& e, const std::string& name);
    // The placement's answer: true when the insert goes on with the next hit.
    bool placed(HitPlacement how);
    void finish_insert();

    ConnectionSlots& link_;
    playout_element& shared_;
    OperatorProgress* progress_ = nullptr;
    HitSources* sources_ = nullptr;
    HitDestination* destination_ = nullptr;
    HitRules rules_;
    RemoteFolderChoice* folder_choice_ = nullptr;
    RemoteSearchView* view_ = nullptr;
    RemoteFolderLabels* folder_labels_ = nullptr;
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
class RemoteSearchWindow final : public RemoteSearchView {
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
    // RemoteSearchView.
    void hide_search_window() override;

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
class RemoteFoldersWindow final : public RemoteFolderLabels {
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
    // RemoteFolderLabels.
    void folder_labels_changed() override;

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
