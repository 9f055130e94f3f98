// The insert and edit pop-ups without their windows: tile tables, replace by kind, place, tile actions.
#include "remote/playlists/insert_popups.h"

#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_menu.h"
#include "remote/records/element_ops.h"
#include "remote/settings/chooser_requests.h"
#include "remote/studiolink/remote_search_windows.h"

namespace vorna {

namespace {

// Holds what the insert and edit pop-ups show and what a pressed tile does, without any widgets.
// tile_pressed first prepares the shared list tables: the working element element_template[3],
// replace_mode and, for a picked element, the clipboard. It then opens a file dialog or the remote
// search window, or runs the menu code of the tile. That preparation has to come first, because
// the code that inserts the element later finds its input in those tables.
constexpr const char* kMediaFilter =
    "AUDIO/"
    "VIDEO|*.mp*;*.m4*;*.wav;*.wma;*.o*;*.vornas;*.aac;*.flac;*.aif;*.wmv;*.avi;*.mkv;*.mov;*.web*;*.jpg;*."
    "png";

}  // namespace

// The first value is the tile's number, which tile_pressed acts on; it is not the place in the
// array. Tile 14, for example, is the twelfth entry, in row 4, column 3. Tiles without a named
// picture give an IML picture number instead.
const std::array<TileSpec, 18>& insert_popup_tiles() {
    static const std::array<TileSpec, 18> tiles{{
        {9, 1, 1, ":aggiungicanzone32", 0, 106, nullptr},
        {10, 1, 2, ":aggiungicanzonecasuale32", 0, 877, nullptr},
        {0, 1, 3, ":filestandard-icona", 0, 134, nullptr},
        {1, 2, 1, nullptr, 43, 861, nullptr},
        {2, 2, 2, nullptr, 20, 259, nullptr},
        {3, 2, 3, nullptr, 21, 260, nullptr},
        {4, 3, 1, ":aggiungiminilist32", 0, 0, "Minilist"},
        {5, 3, 2, ":aggiungifilecasuale32", 0, 5, nullptr},
        {6, 3, 3, nullptr, 7, 283, nullptr},
        {7, 4, 1, ":url-icona", 0, 363, nullptr},
        {8, 4, 2, ":vocesintetica-icona", 0, 437, nullptr},
        {14, 4, 3, ":evento-icona", 0, 93, nullptr},
        {11, 5, 1, ":aggiungiannuncioorario32", 0, 115, nullptr},
        {12, 5, 2, ":aggiungiannunciodata32", 0, 58, nullptr},
        {13, 5, 3, ":aggiungiannunciocanzone32", 0, 412, nullptr},
        {15, 6, 1, ":registratore32grigio1", 0, 513, nullptr},
        {16, 6, 2, ":youtube32", 0, 0, "YouTube"},
        {29, 6, 3, ":cerca-icona", 0, 1209, nullptr},
    }};
    return tiles;
}

// Tiles 17, 18 and 19 share caption text 287 and are told apart by the literal that tile_caption
// appends.
const std::array<TileSpec, 15>& edit_popup_tiles() {
    static const std::array<TileSpec, 15> tiles{{
        {17, 1, 1, ":rimuovioggetto32", 0, 287, nullptr},
        {18, 1, 2, ":rimuovisequenza32", 0, 287, " @155"},
        {19, 1, 3, ":aggiungiminilist32", 0, 287, " MiniList"},
        {20, 2, 1, ":sostituisci32grigio1", 0, 461, nullptr},
        {21, 2, 2, ":invialn1verdeicona", 0, 96, nullptr},
        {27, 2, 3, ":registratore32grigio1", 0, 513, nullptr},
        {22, 3, 1, ":copia32grigio1", 0, 269, nullptr},
        {24, 3, 2, ":proprieta-icona", 0, 136, nullptr},
        {26, 3, 3, ":audioeditor32grigio1", 0, 761, nullptr},
        {23, 4, 1, ":incolla32grigio1", 0, 129, nullptr},
        {25, 4, 2, ":preascolto32grigio1", 0, 101, nullptr},
        {30, 4, 3, ":progresso", 0, 1169, nullptr},
        {31, 5, 1, ":upload", 0, 1168, nullptr},
        {32, 5, 2, ":brain", 0, 759, nullptr},
        {28, 5, 3, ":exit32grigio1", 0, 22, nullptr},
    }};
    return tiles;
}

std::string tile_caption(const TileSpec& tile, const LanguageTexts& texts) {
    if (tile.text == 0) return tile.literal ? tile.literal : "";
    std::string caption = texts.text(tile.text);
    if (tile.literal) {
        const std::string more = tile.literal;
        // " @N": a blank and UI text N.
        if (more.rfind(" @", 0) == 0) {
            // For " @155", substr(2) leaves "155" and text 155 is appended after a blank. The rest
            // must start with a number, or std::stoi throws.
            caption += " " + texts.text(std::stoi(more.substr(2)));
        } else {
            caption += more;
        }
    }
    return caption;
}

int replace_tile_for_kind(int kind) {
    switch (kind) {
        case 1:
            return 10;
        case 2:
            return 4;
        case 3:
            return 9;
        case 4:
            return 0;
        case 5:
            return 14;
        case 6:
            return 5;
        case 9:
            return 7;
        case 10:
            return 16;
        case 11:
            return 8;
        default:
            // 20 is the replace tile's own number, which tile_pressed recognises as "no tile can
            // replace this kind".
            return 20;
    }
}

PopupPlace popup_place(int pointer_x, int pointer_y, int popup_height, int screen_height) {
    PopupPlace p{pointer_x + 2, pointer_y - 40};
    // On a screen 1000 high, a pointer at y 700 gives top 660. A pop-up 396 high would end at
    // 1056, so top becomes 604.
    if (p.top + popup_height > screen_height) p.top = screen_height - popup_height;
    return p;
}

InsertPopups::InsertPopups(Playlists& playlists, PlaylistMenuCodes& menu, ChooserRequests& dialog,
                           RemoteSearchWindows& search)
    : pl_(playlists), menu_(menu), dialog_(dialog), search_(search) {}

std::string InsertPopups::paste_caption() {
    PlaylistTables& s = pl_.tables();
    // A copy is described, so the clipboard entry stays as it is. The result arrives in the shared
    // element_description and is read before another call can overwrite it.
    playout_element first = s.lists.object_clipboard[0];
    pl_.descrivioggetto(first);
    return s.config.texts.text(129) + " " + pl_.element_description.line_text;
}

// A mode left over from an earlier replace would otherwise turn the next insert into an overwrite.
void InsertPopups::popup_shown() { pl_.tables().lists.replace_mode = 0; }

CommonDialog InsertPopups::file_dialog_for(int tile) const {
    const PlaylistTables& s = pl_.tables();
    CommonDialog d;
    switch (tile) {
        case 0:
        case 1:
        case 2:
        case 3:
            d.filter = kMediaFilter;
            d.dialog_title = s.config.texts.text(134);
            // The tile number is also the index into last_folder, so each of these tiles starts in
            // a folder of its own.
            d.init_dir = cut_and_trim(read_field(s.config.settings->last_folder[tile]));
            break;
        case 6:
            d.filter = "All files|*.*";
            d.dialog_title = s.config.texts.text(283);
            d.init_dir = cut_and_trim(read_field(s.config.settings->last_folder[tile]));
            break;
        case 4:
            d.filter = "Minilist|*.mpl";
            d.dialog_title = "Minilist";
            d.init_dir = app_path("Download\\Playlist\\");
            break;
        default:
            // Returns before the flags are set, so a tile without a file dialog gets an untouched
            // request.
            return d;
    }
    d.flags = kTileDialogFlags;
    return d;
}

void InsertPopups::tile_pressed(int tile) {
    PlaylistTables& s = pl_.tables();
    int t = tile;
    if (t == 20 || t == 27) {
        // Keeps the pressed number, 20 or 27, while t may change below. With a picked element of
        // kind 6, the mode stays 20 and t becomes 5.
        s.lists.replace_mode = t;
        const int list = s.lists.current_list;
        if ((list == 1 || list == 2) && s.lists.insert_position >= 0 &&
            s.lists.insert_position <= kSparePlace)
            s.lists.element_template[3] =
                (*pl_.list(list))[static_cast<std::size_t>(s.lists.insert_position)];
        // This is a reference: when the blank template is copied into place 3 further down, picked
        // changes with it.
        playout_element& picked = s.lists.element_template[3];
        if (picked.kind == element_kind::empty) {
            // Nothing is picked: no later insert may take the mode and replace the selection.
            s.lists.replace_mode = 0;
            if (t != 27) return;
            // The end-of-list row is where new elements go: the recorder makes a new recording for
            // it, as the insert pop-up's recorder does.
            t = 15;
            s.lists.element_template[3] = s.lists.element_template[0];
        } else if (t == 20) {
            t = replace_tile_for_kind(picked.kind);
        }
        // t is 15 here only for the end-of-list row, where no element was picked and nothing
        // belongs on the clipboard.
        if (t != 15 && (list == 1 || list == 2)) {
            auto& clipboard = s.lists.object_clipboard;
            // Runs from the last place down, so each entry is moved before it is overwritten. The
            // oldest one drops out and place 0 becomes free.
            for (int i = kLastPlace; i > 0; --i)
                clipboard[static_cast<std::size_t>(i)] = clipboard[static_cast<std::size_t>(i - 1)];
            clipboard[0] = picked;
            // Only the clipboard copy is reset; the picked element in the working place keeps its
            // handles.
            reset_object_handles(clipboard[0]);
        }
        // A kind nothing can replace: the mode would make the next insert overwrite the selection.
        if (t == 20) s.lists.replace_mode = 0;
    } else if (t >= 0 && t <= 15) {
        // New elements start from the blank template. A replace that was turned into one of these
        // numbers does not pass here, so its picked element stays in place.
        s.lists.element_template[3] = s.lists.element_template[0];
    }

    switch (t) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
            // Only the request is made here; the menu code runs when the reply comes. The working
            // element and replace_mode must stay unchanged until then.
            dialog_.select_and_open_file(file_dialog_for(t), playlist_menu_parameter(t));
            break;
        case 29:
            search_.show_remote_search_window();
            break;
        default:
            menu_.playlistmenu(t);
            break;
    }
}

}  // namespace vorna
