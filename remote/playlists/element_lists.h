// The three element lists of the main program and everything that shows and changes them: the text
// form of an element (descrivioggetto, by the describer), the list display (display_playlist), insert,
// remove and replace with their rules for gaps, the insert position, talk-over links, flags, streams
// and uploads, inserting an archive song, the full-list check, and the state the list views and the
// properties window share (the working properties).
//
// The lists themselves (player_list, edit_list, live_list, element_template, object_clipboard,
// current_list, insert_position, replace_mode, the changed flags, the cell colour tables) live in
// RemoteState; this object holds references and the few values the lists' operations own.
//
// Threading: user-interface thread only; worker threads never touch the lists.
#pragma once

#include <functional>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "remote/playlists/element_cue_edits.h"
#include "remote/playlists/element_describer.h"
#include "remote/playlists/element_list_display.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/playlists/element_list_songs.h"
#include "remote/playlists/playlist_rows.h"
#include "remote/playlists/playlist_tables.h"
#include "remote/playlists/song_element_refresh.h"
#include "remote/records/element_record.h"

namespace vorna {

class EditListFilter;
class ElementMedia;
class ExpectedTimes;
class OperatorMessages;
class PropertiesText;
class RealLengths;
class StudioUploads;

inline constexpr int kLastPlace = 512;         // places 1..512 hold elements
inline constexpr int kSparePlace = 513;        // receives the record an insert pushes out
inline constexpr int kElementListColumns = 9;  // texts of a row: time ... info, row index

// A row's tag or a typed element number read as a whole decimal number; -1 when it is not one.
int row_number_of(std::string_view tag);

// What the element lists work with: the describer of their rows, their expected times and real
// lengths, the properties text of the removal log, the audio engine's media and streams of their
// elements, the studio's upload list for new media files, and the message window.
struct ElementListPorts {
    ElementDescriber& describer;
    ExpectedTimes& times;
    RealLengths& lengths;
    PropertiesText& properties;
    ElementMedia& media;
    StudioUploads& uploads;
    OperatorMessages& messages;
};

class Playlists final : public ElementListDisplay,
                        public ElementListEdits,
                        public ElementCueEdits,
                        public ElementListSongs,
                        public SongElementRefresh {
public:
    using ElementList = FixedTable<playout_element, kListSlots>;

    Playlists(PlaylistTables state, ElementListPorts ports);
    Playlists(const Playlists&) = delete;
    Playlists& operator=(const Playlists&) = delete;

    PlaylistTables& tables() { return state_; }
    const PlaylistTables& tables() const { return state_; }

    // Element list 0, 1 or 2; nullptr for any other number.
    ElementList* list(int n);
    // The view of list 0, 1 or 2 (nullptr: the list has no view, display_playlist only computes).
    void set_view(int list, PlaylistRows* rows);
    PlaylistRows* view(int list) const;
    // Called when list 1 or 2 is displayed while it has no view: its window may be built when first
    // needed (set_view then gives the view before the display goes on).
    void set_view_needed(std::function<void(int list)> needed) { view_needed_ = std::move(needed); }
    // The playlist editor's filter of list 1 (nullptr: no filter), once the editor window exists.
    void set_filter(const EditListFilter* filter) { filter_ = filter; }

    // ---- element description -----------------------------------------------------------------------
    // The last description, overwritten by every call.
    ElementDescription element_description;
    // Fills element_description from the element (ElementDescriber::descrivioggetto: it may change
    // the element, so callers that must keep an element pass a copy).
    void descrivioggetto(playout_element& element);
    // Refreshes the view of list 0, 1 or 2 from its elements.
    void display_playlist(int list) override;
    // The expected times of lists 0 and 1 and an element's real length (the lists' ExpectedTimes and
    // RealLengths).
    void calcola_oraprevista(int list);
    void dammiduratareale(playout_element& element, playout_element& previous, const playout_element& next,
                          bool song_limit, bool shift);

    // ---- list operations ---------------------------------------------------------------------------
    // The properties flag word of the element the podcast renderer last started.
    std::int32_t saved_talkover_flags = 0;
    // ElementListEdits.
    void oggetto_inserisci(int list, int position, const playout_element& element) override;
    void oggetto_cancella(int list, int position, int flag = 0) override;
    void oggetto_sostituisci(int list, int position, const playout_element& element) override;
    // ElementListSongs.
    void aggiungi_canzone(std::int32_t song_index) override;
    // SongElementRefresh: after song index's file changed its name, the song elements of the edited
    // playlist that hold the song take the archive's file name (up to the first empty place).
    void refresh_song_objects(std::int32_t index) override;
    // ElementCueEdits.
    bool copy_cues_to_element(int list, int position, const std::string& file_name,
                              const cue_points& cues) override;
    // ElementListSongs: true after showing UI text 1150 when the current list is 1 or 2 and its place
    // 512 is taken.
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
    void display(int list, int& mark, int& position);
    void queue_upload(const playout_element& e);
    // Moves records position..512 one place up (513 is lost) / down (513 gets fill).
    static void open_place(ElementList& l, int position);
    static void close_place(ElementList& l, int position, const playout_element& fill);

    PlaylistTables state_;
    ElementListPorts ports_;
    const EditListFilter* filter_ = nullptr;
    std::array<PlaylistRows*, 3> views_{};
    std::function<void(int list)> view_needed_;
};

}  // namespace vorna
