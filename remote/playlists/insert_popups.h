// The insert pop-up frminserimento (new elements of every kind) and the edit pop-up frmrimozione
// (remove, replace, move, copy, paste, properties, pre-listen, editor, recorder, transfer, AI): two
// grids of picture tiles opened at the mouse pointer by the playlist views. A tile runs the playlist
// menu code with its number; file tiles first open the file dialog, whose reply (WM_APP+99 with
// (tile << 16) + 1963) makes the message hub run the code.
//
// InsertPopups is the part without widgets: the tile tables, the replace-by-kind table, the pop-up's
// place and what a pressed tile does. InsertPopupWindows (insert_popups_window.cpp, window library)
// builds the two forms once and hands pressed tiles to it.
//
// Threading: user-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "remote/settings/file_choosers.h"

class QWidget;

namespace vorna {

class Form;
class LanguageTexts;
class ChooserRequests;
class PlaylistMenu;
class PlaylistMenuCodes;
class Playlists;
class RemoteSearchWindows;
struct PlaylistViewHooks;

// One tile: its number, place (row and column from 1), picture and caption.
struct TileSpec {
    int tile = 0;
    int row = 1, column = 1;
    const char* picture = nullptr;  // a named picture, or nullptr for picture iml_picture of IML
    int iml_picture = 0;
    int text = 0;                   // UI text of the caption (0: the literal)
    const char* literal = nullptr;  // caption when text is 0, or what follows the text
};
const std::array<TileSpec, 18>& insert_popup_tiles();  // frminserimento
const std::array<TileSpec, 15>& edit_popup_tiles();    // frmrimozione

// The caption a tile shows (the paste tile without the clipboard text).
std::string tile_caption(const TileSpec& tile, const LanguageTexts& texts);

// The insert tile whose element replaces a picked element of that kind: 1 -> 10, 2 -> 4, 3 -> 9,
// 4 -> 0, 5 -> 14, 6 -> 5, 9 -> 7, 10 -> 16, 11 -> 8; any other kind 20 (nothing to replace with).
int replace_tile_for_kind(int kind);

// The pop-up's top-left for the pointer: 2 right of it and 40 above; moved up so that its bottom is
// the screen's bottom when it would reach below it; never moved at the right edge.
struct PopupPlace {
    int left = 0, top = 0;
    bool operator==(const PopupPlace&) const = default;
};
PopupPlace popup_place(int pointer_x, int pointer_y, int popup_height, int screen_height);

// Sizes of the forms and of one tile.
inline constexpr int kPopupWidth = 294;
inline constexpr int kInsertPopupHeight = 470;
inline constexpr int kEditPopupHeight = 396;
inline constexpr int kTileWidth = 92, kTileHeight = 40, kTileCaptionHeight = 30, kTileButton = 32;
inline constexpr std::uint32_t kTileColour = 0x3C323C;  // background, button and caption back

// The file dialog's flags of the file tiles: explorer, several files, no read-only box.
inline constexpr std::uint32_t kTileDialogFlags =
    chooser_flag::explorer | chooser_flag::allow_multi_select | chooser_flag::hide_read_only;

class InsertPopups {
public:
    // A tile runs the menu's code, a file tile opens the file dialog (whose reply runs the code), tile
    // 29 the remote search window.
    InsertPopups(Playlists& playlists, PlaylistMenuCodes& menu, ChooserRequests& dialog,
                 RemoteSearchWindows& search);

    Playlists& playlists() { return pl_; }

    // Caption of the paste tile 23 in the edit pop-up: UI text 129, a blank and the line text of the
    // first clipboard element.
    std::string paste_caption();
    // What showing a pop-up resets: replace_mode = 0.
    void popup_shown();

    // The file dialog of tile 0-4 or 6 (other tiles: an empty request).
    CommonDialog file_dialog_for(int tile) const;

    // cmdinserimento_MouseDown after the pop-ups are hidden: replace or recorder on the picked element
    // (tiles 20, 27), the blank working element for new elements (0-15), then the tile's action.
    void tile_pressed(int tile);

private:
    Playlists& pl_;
    PlaylistMenuCodes& menu_;
    ChooserRequests& dialog_;
    RemoteSearchWindows& search_;
};

// Points the list views' playlistmenu and show_insert_popup hooks at the menu and the pop-ups
// (window library).
void attach_to_list_views(PlaylistViewHooks& hooks, PlaylistMenu& menu, class InsertPopupWindows& popups);

// The two forms (window library). Built on first use, only hidden afterwards.
class InsertPopupWindows {
public:
    InsertPopupWindows(InsertPopups& popups, QWidget* main_window);
    ~InsertPopupWindows();
    InsertPopupWindows(const InsertPopupWindows&) = delete;
    InsertPopupWindows& operator=(const InsertPopupWindows&) = delete;

    // show_insert_popup: mode 0 the insert pop-up, mode 1 the edit pop-up, at the mouse pointer.
    void show_insert_popup(int mode);
    // The same with the pointer at a given screen point and a given screen height (tests).
    void show_insert_popup_at(int mode, int pointer_x, int pointer_y, int screen_height);

    // The tile action; only the left button (1) acts.
    void cmdinserimento_MouseDown(int tile, int button, int shift, int x, int y);
    void frminserimento_Close(bool& cancel);
    void frmrimozione_Close(bool& cancel);
    // The tile look.
    void style_insert_button(int tile);

    Form* frminserimento() const;  // nullptr before the first use
    Form* frmrimozione() const;

    struct Impl;  // the forms and their control arrays

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorna
