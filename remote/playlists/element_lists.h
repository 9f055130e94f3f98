// The three element lists of the main program and everything that shows and changes them: the text
// form of an element (descrivioggetto), the list display (display_playlist), insert, remove and
// replace with their rules for gaps, the insert position, talk-over links, flags, streams and uploads,
// inserting an archive song, the full-list check, and the state the list views and the properties
// window share (the working properties).
//
// The lists themselves (player_list, edit_list, live_list, element_template, object_clipboard,
// current_list, insert_position, replace_mode, the changed flags, the cell colour tables) live in
// RemoteState; this object holds references and the few values the lists' operations own.
//
// Threading: user-interface thread only; worker threads never touch the lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "remote/playlists/element_cue_edits.h"
#include "remote/playlists/element_list_display.h"
#include "remote/playlists/element_list_songs.h"
#include "remote/playlists/playlist_rows.h"
#include "remote/playlists/playlist_services.h"
#include "remote/playlists/playlist_tables.h"
#include "remote/playlists/song_element_refresh.h"
#include "remote/records/element_record.h"

namespace vorna {

inline constexpr int kLastPlace = 512;         // places 1..512 hold elements
inline constexpr int kSparePlace = 513;        // receives the record an insert pushes out
inline constexpr int kElementListColumns = 9;  // texts of a row: time ... info, row index

// Colours of the descriptions and the list cells (Windows colour values, red in the low byte).
constexpr std::uint32_t element_rgb(int red, int green, int blue) {
    return static_cast<std::uint32_t>(red & 0xFF) | (static_cast<std::uint32_t>(green & 0xFF) << 8) |
           (static_cast<std::uint32_t>(blue & 0xFF) << 16);
}
inline constexpr std::uint32_t kDescriptionBack = element_rgb(60, 50, 60);
inline constexpr std::uint32_t kDescriptionText = element_rgb(255, 255, 255);
inline constexpr std::uint32_t kBreakBack = element_rgb(190, 90, 0);
inline constexpr std::uint32_t kTextGreen = element_rgb(0, 255, 0);
inline constexpr std::uint32_t kTextGrey = element_rgb(170, 170, 170);
inline constexpr std::uint32_t kTextBlueGrey = element_rgb(70, 150, 180);

// Text on a light background turns black (red x 299 + green x 587 + blue x 114 above 128000).
constexpr void contrast_text(std::uint32_t back, std::uint32_t& text) {
    const int r = static_cast<int>(back & 0xFF), g = static_cast<int>((back >> 8) & 0xFF),
              b = static_cast<int>((back >> 16) & 0xFF);
    if (r * 299 + g * 587 + b * 114 > 128000) text = 0;
}

// What descrivioggetto gives for one element.
struct ElementDescription {
    std::string line_text;
    std::string info_text;
    int icon = 0;  // picture number in the element image list, 1-based; 0 none (57 lies past its end)
    std::uint32_t back_colour = kDescriptionBack;
    std::uint32_t text_colour = kDescriptionText;
};

// A row's tag or a typed element number read as a whole decimal number; -1 when it is not one.
int row_number_of(std::string_view tag);

class Playlists final : public ElementListDisplay,
                        public ElementCueEdits,
                        public ElementListSongs,
                        public SongElementRefresh {
public:
    using ElementList = FixedTable<playout_element, kListSlots>;

    explicit Playlists(PlaylistTables state, PlaylistServices services = {});
    Playlists(const Playlists&) = delete;
    Playlists& operator=(const Playlists&) = delete;

    PlaylistTables& tables() { return state_; }
    const PlaylistTables& tables() const { return state_; }
    PlaylistServices& services() { return services_; }

    // Element list 0, 1 or 2; nullptr for any other number.
    ElementList* list(int n);
    // The view of list 0, 1 or 2 (nullptr: the list has no view, display_playlist only computes).
    void set_view(int list, PlaylistRows* rows);
    PlaylistRows* view(int list) const;

    // ---- element description -----------------------------------------------------------------------
    // The last description and the genre-request text, overwritten by every call.
    ElementDescription element_description;
    std::string genre_request_text;
    // Fills element_description from the element; may change the element (sub-type from the name,
    // play mode of songs and requests, break fields of a break placeholder, colour word, remote-audio
    // bitrate, song index), so callers that must keep an element pass a copy.
    void descrivioggetto(playout_element& element);
    // Refreshes the view of list 0, 1 or 2 from its elements.
    void display_playlist(int list) override;

    // ---- list operations ---------------------------------------------------------------------------
    // The properties flag word of the element the podcast renderer last started.
    std::int32_t saved_talkover_flags = 0;
    void oggetto_inserisci(int list, int position, const playout_element& element);
    void oggetto_cancella(int list, int position, int flag = 0);
    void oggetto_sostituisci(int list, int position, const playout_element& element);
    // ElementListSongs.
    void aggiungi_canzone(std::int32_t song_index) override;
    // SongElementRefresh.
    void refresh_song_objects(std::int32_t index) override;
    // ElementCueEdits.
    bool copy_cues_to_element(int list, int position, const std::string& file_name,
                              const cue_points& cues) override;
    // True after showing UI text 1150 when the current list is 1 or 2 and its place 512 is taken.
    bool list_is_full() override;

    // ---- shared state of the views and the properties window --------------------------------------
    element_properties working_properties{};  // the group the properties window edits
    bool properties_window_open = false;

    // The commercial break whose time of day equals the given seconds, -1 when none (find_sequence_at).
    int sequenza_trova_da_orario(int time_of_day) const;
    // The last index of the break table and of the customer table.
    int last_break() const;
    int last_customer() const;
    // The break at index, nullptr outside the table.
    const sequence_record* break_at(int index) const;

private:
    void describe(playout_element& e, ElementDescription& d, std::string& genre);
    void display(int list, int& mark, int& position);
    void queue_upload(const playout_element& e);
    // Moves records position..512 one place up (513 is lost) / down (513 gets fill).
    static void open_place(ElementList& l, int position);
    static void close_place(ElementList& l, int position, const playout_element& fill);

    PlaylistTables state_;
    PlaylistServices services_;
    std::array<PlaylistRows*, 3> views_{};
};

}  // namespace vorna
