// The playlist editor editascaletta on page 2 of the main tab strip: the edit list (playlistview 1)
// with its search frame on the left, and on the right the file lists by page (pltab: playlists,
// minilists, archive, generator, podcast), the playlist's parameters (plparametritab: options,
// calendar, picture, filter) and its title, type and the load and save buttons.
//
// The commands are PlaylistEditing's; this window shows its values, hands it what the operator
// changes, fills the file lists (pltab_Click), shows the controls that suit the page (pltab_Change),
// exports a file list as CSV and selects its expired entries. The layout is Qt's: the edit list takes
// the room the 388-pixel column on the right leaves, and its last column never gets narrower than
// 6330 twips.
//
// Threading: user-interface thread only.
#pragma once

// The records first: the customer and break records have a member named like Qt's "slots" keyword.
#include "remote/playlists/edit_list_filter.h"
#include "remote/playlists/playlist_editing.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace vorna {

class CommandButton;
class CommandButtonBars;
class Label;
class ListView;

struct PlaylistEditorWindowHooks {
    PlaylistEditorWindowHooks();  // defaults: logged

    // The program's command bars take the editor's command buttons (59-65, 140, 141); null: the buttons
    // act only through the editor's owner.
    CommandButtonBars* bars = nullptr;
    // The element list view 0 or 1 made in a parent (the playlist views make and handle them).
    std::function<ListView*(int list, QWidget* parent)> create_element_list;
    // The date picker for date label n with the label's day; then gets the chosen day.
    std::function<void(int label, std::int32_t day, std::function<void(int label, std::int32_t day)> then)>
        open_date_picker;
    // Opens a file with the program the desktop associates with it (eseguiunoscritto).
    std::function<void(const std::string& path)> open_file;
    // The right button on file list n: posted to the main window (WM_APP_PLAYLIST_FILES_MENU).
    std::function<void(int list)> post_files_menu;
    // The picture chooser (jpg, jpeg, png) for the control with that window handle: the chosen file
    // arrives as the control's tag, and the control is clicked again.
    std::function<void(std::intptr_t handle)> open_picture_chooser;
};

class PlaylistEditorWindow : public QObject, public PlaylistEditorView, public EditListFilter {
public:
    PlaylistEditorWindow(PlaylistEditing& editing, Playlists& lists, QWidget* page,
                         PlaylistEditorWindowHooks hooks = {});
    ~PlaylistEditorWindow() override;

    // build_playlist_editor_window: every control, once.
    void build_playlist_editor_window();

    QWidget* editascaletta() const { return form_; }
    ListView* elencoplaylist(int n) const;  // the file lists 0..3
    ListView* edit_list_view() const { return edit_view_; }
    QTabWidget* pltab() const { return pltab_; }
    QTabWidget* plparametritab() const { return plparametritab_; }
    QLineEdit* filter_box() const { return filter_box_; }

    // The event procedures of this window.
    void pltab_Click() override;
    void pltab_Change();
    void editascaletta_ReSize();
    void cmdannullaricercaplaylist_Click();
    void cmdesportacsvricercaplaylist_Click();
    void cmdeliminaplaylistscadute_Click();
    void cmdgeneratoreplaylist_Click();
    void elencoplaylist_tastodestro(int list);
    void elencoplaylist_ColumnClick(int list, int column);
    // The list-1 filter's buttons: 140 switches it on when the box holds text and off when it is
    // empty, 141 empties the box and switches it off.
    void filter_command(int command);
    // EditListFilter: the box's text while button 140 is on; nothing while it is off.
    std::optional<std::string> playlist_filter() const override;

    // PlaylistEditorView: the values of PlaylistEditing into the controls, the focus, a command
    // button clicked (posted, as the operator's click; the generator's button for
    // kGeneratorCommand), the file lists again and the picture chooser.
    void show_values() override;
    void show_total(const std::string& caption) override;
    void focus_title() override;
    void click_command(int command) override;
    // The studio's connection closed: the file lists 0..2 are emptied.
    void clear_file_lists();
    // The selected row of the page's file list becomes the file the editor's Load reads.
    void take_selection();
    // The file names of the page's list that the right-click menu acts on (the selected rows).
    std::vector<std::string> selected_files(int list) const;
    // cmdimmagine(5): opens the picture chooser; then gets the chosen file when the button is clicked
    // again with it.
    void choose_picture(std::function<void(const std::string& path)> then) override;
    // The CSV file the last export wrote (empty when none).
    const std::string& last_csv_file() const { return last_csv_; }

protected:
    // Resizing the window or the edit list runs editascaletta_ReSize.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Controls;
    void build_top_row(QWidget* row);
    void build_file_pages();
    void build_parameter_pages();
    void build_title_frame(QWidget* frame);
    CommandButton* add_command_button(int number, QWidget* parent, const char* picture,
                                      const std::string& caption, int left, int top, bool shadow = true);
    void refresh_file_list(int list, const std::string& pattern, int filter);
    void refresh_titles(int list);
    void refresh_generator_days();
    void show_picture();
    void date_button(int label);
    int page() const;

    PlaylistEditing& editing_;
    Playlists& lists_;
    QPointer<QWidget> page_;
    PlaylistEditorWindowHooks hooks_;
    QPointer<QWidget> form_;
    ListView* edit_view_ = nullptr;
    QTabWidget* pltab_ = nullptr;
    QTabWidget* plparametritab_ = nullptr;
    QLineEdit* filter_box_ = nullptr;
    std::unique_ptr<Controls> c_;
    bool showing_ = false;  // show_values is setting the controls
    std::string last_csv_;
    std::function<void(const std::string& path)> picture_chosen_;
};

}  // namespace vorna
