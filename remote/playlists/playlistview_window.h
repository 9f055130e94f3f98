// The control array playlistview: every list view of the main program by its list number, with one
// set of event procedures for all of them (cell colours of the element lists, drag and drop within
// and between lists 0-2, click and double-click zones, right clicks, column sorting, keys).
//
// The element lists 0-2 are made here (create_element_list); the other subsystems' list views (6, 12,
// 20-26) join the array with adopt(). What a click hands on to other windows (playlist menu, insert
// pop-ups, pre-listen, random files, remote folders, the connection panel) goes through
// PlaylistViewHooks, whose defaults log that the window is not there.
//
// Threading: user-interface thread only.
#pragma once

// The records first: the customer and break records have a member named like Qt's "slots" keyword.
#include "remote/playlists/element_lists.h"
#include "remote/playlists/list_row_steps.h"
#include "remote/playlists/list_view_adoption.h"
#include "remote/playlists/playlist_view.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/forms/control_array.h"
#include "platform/forms/image_list.h"
#include "platform/forms/list_view.h"
#include "platform/text/text_cipher.h"

namespace vorna {

class ElementMedia;
class OperatorMessages;
class PlaceholderTexts;

struct PlaylistViewHooks {
    PlaylistViewHooks();  // every entry gets a default that logs "<name> is not available"

    std::function<void(int code)> playlistmenu;       // the playlist menu's commands
    std::function<void(int mode)> show_insert_popup;  // 0 insert pop-up, 1 edit pop-up
    std::function<void(const playout_element& element, int autoplay)> apri_preascolto;
    std::function<void(int code)> pulsanticasuali;  // the random-files window's buttons
    std::function<void(const std::string& path)> request_folder_listing;
    // A click on element `button` of the command-bar label array lbcmdsotto (posted).
    std::function<void(int button)> command_click;
    // The connection panel's four boxes (the password in plain text) and its connect button.
    std::function<void(const std::string& name, const std::string& address, const std::string& port,
                       const std::string& password)>
        fill_connection_panel;
    std::function<void()> click_connect;
    // The pre-listen window: its player's position, its midstream-tag editor and key handling.
    std::function<void(float seconds)> seek_prelisten;
    std::function<void(int entry)> show_midstream_entry;
    std::function<void(int entry, int key)> imgmidstream_KeyPress;
    // The remote folders window's path label and base label captions.
    std::function<std::string()> remote_folder_base;
    std::function<std::string()> remote_folder_path;
    std::function<void(const std::string& path)> set_remote_folder_path;
    // The song list's one-shot refresh timer aggiornalistacanzoni.
    std::function<void()> stop_song_list_timer;
    std::function<void()> restart_song_list_timer;

    CipherKey cipher_key = kDefaultTextCipherKey;  // of the address book's stored passwords
};

class PlaylistViews : public QObject, public ListViewAdoption, public ListRowSteps {
public:
    // media: the streams of dragged live-list rows; placeholders: the live list's work buffer.
    PlaylistViews(Playlists& playlists, ElementMedia& media, OperatorMessages& messages,
                  PlaceholderTexts& placeholders, PlaylistViewHooks hooks = {}, QObject* parent = nullptr);
    ~PlaylistViews() override;

    ControlArray<ListView>& playlistview() { return views_; }
    ListView* view(int list) const { return views_(list); }
    PlaylistViewState& view_state() { return state_; }
    PlaylistViewHooks& hooks() { return hooks_; }
    const ImageList& image_list() const { return iml_; }

    // Creates element list view 0, 1 or 2 in parent: the columns of the playlist editor, the
    // element pictures, several rows selectable, grid lines in the studio's grid colour; the view
    // becomes the list's view for display_playlist.
    ListView* create_element_list(int list, QWidget* parent);
    // Makes an existing list view element `list` of the array, so its events reach the handlers.
    void adopt(int list, ListView* view);
    // ListViewAdoption: adopt, unless the view is that list's already.
    void adopt_list_view(int list, ListView* view) override {
        if (view && this->view(list) != view) adopt(list, view);
    }
    // ListRowSteps.
    bool step_list_row(int list, bool up) override;

    // The event procedures (the array's handlers call them; the message hub calls playlista_Timer).
    void playlistview_MouseDown(int list, int button, int shift, int x, int y);
    void playlistview_MouseMove(int list, int button, int shift, int x, int y);
    void playlistview_MouseUp(int list, int button, int shift, int x, int y);
    void playlistview_Click(int list);
    void playlistview_DblClick(int list);
    void playlistview_ItemClick(int list, int row);
    void playlistview_ColumnClick(int list, int column);
    void playlistview_KeyDown(int list, int key, int shift);
    void playlistview_KeyPress(int list, int key);
    void playlistview_KeyUp(int list, int key, int shift);
    void playlista_Timer(int list);
    void playlistview_BeginDrag(int list);

    // What the custom drawing of lists 0-2 paints in a cell (row and column from 0).
    CellColour playlist_redraw(int list, int row, int column) const;

    // The column rules of lists 0-2 (ListViewProc): a column the rules lock cannot be resized with the
    // mouse (its handle is fixed from the moment the pointer reaches the header, with the studio's
    // option word as it is then); a column resized while the list's tag is empty gives its linked
    // columns its width (sistemacolonne, with the tag "1" while it works).
    void sistemacolonne(int list, int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Rows;

    void connect_view(int list, ListView* view);
    void drag_end();
    void drop(int list, int x, int y);
    void set_drag_pointer(bool on);
    int selected_number(int list) const;  // row number of the selected row, -1 without one
    int list_of_viewport(const QObject* viewport) const;
    int list_of_header(const QObject* viewport) const;  // lists 0-2 only
    void apply_column_locks(int list);
    std::uint32_t column_hiding_bits() const;
    int list_under(const QPoint& global, QPoint& local) const;

    Playlists& pl_;
    ElementMedia& media_;
    OperatorMessages& messages_;
    PlaceholderTexts& placeholders_;
    PlaylistViewHooks hooks_;
    PlaylistViewState state_;
    ControlArray<ListView> views_{"playlistview"};
    ImageList iml_;
    std::array<std::unique_ptr<Rows>, 3> rows_;
    int drag_press_list_ = -1;       // the list whose press started the drag in progress
    bool swallow_release_ = false;   // the press performed a drop: its release does nothing
    bool release_was_drop_ = false;  // the release ended a drag: its click and mouse-up do nothing
};

}  // namespace vorna
