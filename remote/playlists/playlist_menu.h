// playlistmenu: the one command procedure behind the insert and edit pop-ups, the list views' clicks
// and the insert pop-up's file dialogs. A code (0..32, the tile numbers of the pop-ups) names one
// action on the current element list at the insert position: insert the files chosen in the dialog,
// insert an announcement, cut, copy, paste, move to position 1, or open the window that makes an
// element or acts on the working element (element_template 3).
//
// The windows other parts of the program own are reached through PlaylistMenuServices; each entry
// left empty logs "<name> is not available" when its code runs.
//
// Threading: user-interface thread only (the message hub runs the dialogs' replies there too).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "remote/records/element_record.h"

namespace vorna {

class Playlists;

struct PlaylistMenuServices {
    // The last file dialog's result as the common dialog holds it: "path" + zero byte, or the folder,
    // then the names, each followed by one zero byte (empty: nothing was chosen).
    std::function<std::string()> dialog_result;
    // Adds a folder to the folder list (aggiorna_percorsi (folder, 0)).
    std::function<void(const std::string& folder)> aggiorna_percorsi;
    // The length in seconds of a minilist (check_minilist (name, 0, now)); the name has its %variables%
    // expanded already.
    std::function<std::int32_t(const std::string& name)> check_minilist;

    std::function<void()> build_sceltacasuali_window;      // 5 the random-file chooser
    std::function<void(int page)> show_main_tab;           // 7 page 4 (URLs), 9 page 1 (songs)
    std::function<void()> build_formspeech_window;         // 8
    std::function<void()> aggiornalistacanzoni_Timer;      // 9 the song list's refresh
    std::function<void()> build_frmcanzonecasuale_window;  // 10 the random-song window
    std::function<void()> dimmievento;                     // 14 the event window
    // 15 and 27: the manual recorder window for the working element.
    std::function<void(playout_element& element)> crea_form_registratoremanuale;
    std::function<void()> build_youtube_playlist_window;  // 16
    // 24: the properties window for the working element (the window copies what it needs).
    std::function<void(const std::string& title, const playout_element& element)> open_properties_window;
    // 25: the pre-listen window for a copy of the element, with the autoplay option.
    std::function<void(const playout_element& element, int autoplay)> apri_preascolto;
    // 26: the configured audio editor for the element's file.
    std::function<void(const playout_element& element)> edit_in_audio_editor;
    // 30 and 31: the transfer timer trasferisciplaylist with the code as its tag for the list's
    // audio files (the timer disables the list view and enables it again when it is done).
    std::function<void(int code, int list)> start_playlist_transfer;
    // 32: the AI window with a question about the element.
    std::function<void(const playout_element& element)> AI_Richiesta;
};

class PlaylistMenu {
public:
    explicit PlaylistMenu(Playlists& playlists, PlaylistMenuServices services = {});

    PlaylistMenuServices& services() { return services_; }

    // Runs one code on the current list; codes 18, 19, 20, 28, 29 and above 32 do nothing but the
    // redisplay. Failures are logged "Error on playlistmenu <code> - <error>".
    void playlistmenu(int code);

private:
    bool run(int code);  // false: the command ended at once (no redisplay)
    bool insert_files(int code);
    void insert_announcement(int code);
    void cut_or_copy(int code);
    bool paste();
    void move_to_first();
    void properties();
    void prelisten();
    void put(int code, const playout_element& element, int replace_mode);

    Playlists& pl_;
    PlaylistMenuServices services_;
};

// The selected rows of a list's view with the row number each shows (its tag), last row first; rows
// whose tag is not a number are left out.
struct SelectedRow {
    int row = 0;
    int number = 0;
};
std::vector<SelectedRow> selected_rows_last_first(const Playlists& playlists, int list);

}  // namespace vorna
