// playlistmenu: the one command procedure behind the insert and edit pop-ups, the list views' clicks
// and the insert pop-up's file dialogs. A code (0..32, the tile numbers of the pop-ups) names one
// action on the current element list at the insert position: insert the files chosen in the dialog,
// insert an announcement, cut, copy, paste, move to position 1, or open the window that makes an
// element or acts on the working element (element_template 3).
//
// The windows the codes open are reached through PlaylistMenuPorts: the playlists' own (the event and
// properties windows) and those other parts of the program own.
//
// Threading: user-interface thread only (the message hub runs the dialogs' replies there too).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "remote/records/element_record.h"

namespace vorna {

class AiRequests;
class AudioEditing;
class ElementMedia;
class FolderDirectory;
class MainPages;
class MinilistLengths;
class ChooserRequests;
class PlaceholderTexts;
class Playlists;
class PrelistenWindow;
class RandomWindows;
class RecorderWindows;
class SongListRefresh;
class SpeechWindows;
class StudioUploads;
class VideoSiteImport;

// The playlists' own windows the menu opens (implemented by the playlists' part, which builds them on
// their first use).
class PlaylistWindows {
public:
    virtual ~PlaylistWindows() = default;
    // 14: the event window dimmievento.
    virtual void dimmievento() = 0;
    // 24: the properties window for the working element (the window copies what it needs).
    virtual void open_properties_window(const std::string& title, const playout_element& element) = 0;
    // 30 and 31: the list's view takes no input until its transfer is done.
    virtual void disable_list_view(int list) = 0;
};

// What the codes use besides the lists, by code: the file dialog's result (0..4, 6), the folder list
// (0..3, 6), a minilist's length and its name's variables (4), the chosen files' media (0..4, 6 and
// 27), the rotation's windows (5, 10), the main window's pages (7, 9), speech (8), the song list's
// refresh (9), the playlists' windows (14, 24, 30, 31), the recorder (15, 27), the video-site import
// (16), the pre-listen window (25), the audio editor (26), the studio's list transfers (30, 31) and
// the AI window (32).
struct PlaylistMenuPorts {
    ChooserRequests& dialog;
    FolderDirectory& folders;
    MinilistLengths& minilists;
    PlaceholderTexts& placeholders;
    ElementMedia& media;
    RandomWindows& random;
    MainPages& pages;
    SpeechWindows& speech;
    SongListRefresh& song_list;
    PlaylistWindows& windows;
    RecorderWindows& recorder;
    VideoSiteImport& video_sites;
    PrelistenWindow& prelisten;
    AudioEditing& audio_editor;
    StudioUploads& uploads;
    AiRequests& ai;
};

// The menu's codes as the pop-ups' tiles run them (the menu itself).
class PlaylistMenuCodes {
public:
    virtual ~PlaylistMenuCodes() = default;
    virtual void playlistmenu(int code) = 0;
};

class PlaylistMenu final : public PlaylistMenuCodes {
public:
    PlaylistMenu(Playlists& playlists, PlaylistMenuPorts ports);

    // Runs one code on the current list; codes 18, 19, 20, 28, 29 and above 32 do nothing but the
    // redisplay. Failures are logged "Error on playlistmenu <code> - <error>".
    void playlistmenu(int code) override;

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
    PlaylistMenuPorts ports_;
};

// The selected rows of a list's view with the row number each shows (its tag), last row first; rows
// whose tag is not a number are left out.
struct SelectedRow {
    int row = 0;
    int number = 0;
};
std::vector<SelectedRow> selected_rows_last_first(const Playlists& playlists, int list);

}  // namespace vorna
