// The spot program's item pickers as windows: the event window dimmievento (confirm 190), the
// stream-URL chooser sceltaurl (191) and the random-file chooser sceltacasuali (165). Each is built on
// its first use and afterwards only refilled, shown and hidden; closing by its frame hides it. Their
// confirm buttons join the main window's command buttons, so a click reaches the command-bar
// dispatcher, which reads the controls (spot_pickers_window.h) and places the element.
//
// Insert pop-up buttons 11 and 12 open the event window on the hourly or date announcement and
// confirm it at once. Button 10 opens the main program's random-song window frmcanzonecasuale on the
// break target (its 160 and 161 reach insert_random_song_request); the event window's button opens the
// shared window chooser or a picture dialog that does not wait.
//
// Threading contract: user-interface thread only. The main window outlives the pickers.
#pragma once

// The records first: a record field is named like Qt's "slots" keyword macro.
#include "remote/media/media_tables.h"
#include "remote/playlists/break_tables.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/settings_state.h"
#include "remote/studiolink/remote_search_windows.h"
#include "spot/customers/spot_data_tables.h"
#include "spot/pickers/spot_item_pickers.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QWidget;

namespace vorna {

class Form;
class FolderList;
class RandomSongWindow;
class SpotPickers;
class StudioPickerLists;
class VideoSiteImport;
class WindowChooser;
class SpotMainWindow;

// What the pickers work with besides the tables: the studio's lists (the stream URLs read again
// before the URL chooser opens, the song genres of the random-song window), the program's placement
// of a picked element (the random-song request of 161, insert_random_song_request), the folder list
// that records a chosen picture's folder (aggiorna_percorsi, quietly), the video-site link window of
// button 13, and the file dialogs of the event window's picture (nullptr: Qt's own).
struct SpotPickerPorts {
    StudioPickerLists& lists;
    SpotPickers& placing;
    FolderList& folders;
    VideoSiteImport& video_site;
    ChooserDialogs* dialogs = nullptr;
};

class SpotPickerWindows final : public QObject, public SpotItemPickers, public RemoteFolderChoice {
public:
    SpotPickerWindows(SpotMainWindow& main, SpotDataTables& spot, BreakTables& breaks, MediaTables& media,
                      SettingsState& config, SpotPickerPorts ports);
    ~SpotPickerWindows() override;

    // cmdcanzonedacartella: the studio-folders window of the random-song window's folder button (the
    // shell's, given once it is there; until then the button opens nothing).
    void set_studio_folders(RemoteSearchWindows& folders) { studio_folders_ = &folders; }

    // SpotItemPickers.
    bool open_picker(int button) override;
    // RemoteFolderChoice: the studio folder accepted for the random-song window (tag 1).
    void remote_folder_chosen(int tag, const std::string& folder) override;

    // build_event_window: builds (the first time), prefills a replaced event and shows the window.
    void build_event_window();
    // scrivievento_Click: the controls of the chosen kind; the row is remembered.
    void scrivievento_Click();
    // cmdeventoagenda_Click: kind 20 the window chooser, kind 21 the picture or video file dialog
    // (the last folder used); the choice goes into the text box. Other kinds do nothing.
    void cmdeventoagenda_Click();
    WindowChooser* window_chooser() const { return chooser_.get(); }
    // build_url_chooser_window: the stream URLs 1..255 with an address; a replaced stream chosen.
    void build_url_chooser_window();
    // build_sceltacasuali_window: the random-file chooser.
    void build_sceltacasuali_window();
    // The random-song window frmcanzonecasuale (the main program's, on the spot program's break
    // target): opened by button 10; insert_random_song_request is its command bar's 160 (reset) and
    // 161 (the request built, placed, the window hidden).
    void build_frmcanzonecasuale_window();
    void insert_random_song_request(int button);
    RandomSongWindow* random_song_window() const { return song_.get(); }

    Form* dimmievento() const;
    Form* sceltaurl() const;
    Form* sceltacasuali() const;

private:
    struct Controls;
    void build_event();
    void build_url();
    void build_random();
    // The announcement 16 or 17 placed without a further choice.
    void place_announcement(int code);
    const playout_element* replaced() const;
    // The event code of the kind combo's row (kSpotUnknownEvent when none is chosen).
    int chosen_kind() const;

    SpotMainWindow& main_;
    SpotDataTables& spot_;
    BreakTables& breaks_;
    MediaTables& media_;
    SettingsState& config_;
    const LanguageTexts& texts_;
    SpotPickerPorts ports_;
    RemoteSearchWindows* studio_folders_ = nullptr;
    std::unique_ptr<Controls> c_;
    std::unique_ptr<RandomSongWindow> song_;
    std::unique_ptr<WindowChooser> chooser_;
    std::unique_ptr<ChooserDialogs> own_dialogs_;  // when the hooks give none
    std::string picture_folder_;                   // the picture dialog's last folder
    int remembered_row_ = 0;
};

}  // namespace vorna
