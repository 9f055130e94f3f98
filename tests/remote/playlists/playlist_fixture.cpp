// The element-list tests' starting state.
#include "playlist_fixture.h"

#include "platform/core/log.h"
#include "remote/playlists/studio_elements.h"

namespace vorna::test {

void set_break(RemoteState& state, int index, int time_of_day, const std::string& band,
               const std::string& liner, std::uint32_t colour, float duration) {
    // The assignment replaces the whole table, so a second call wipes the break an earlier one
    // made. Index 1 leaves two records, a blank one at 0 and the break at 1.
    state.breaks.sequence_table.assign(static_cast<std::size_t>(index) + 1, sequence_record{});
    sequence_record& b = state.breaks.sequence_table[static_cast<std::size_t>(index)];
    b.time_of_day = time_of_day;
    b.expected_duration = duration;
    write_field(b.slots[0].element_properties.log_title, band);
    write_field(b.slots[0].element_properties.log_comment, liner);
    b.slots[0].colour = static_cast<std::int32_t>(colour);
}

bool load_list_contents(Playlists& playlists, int list_number, std::string_view bytes,
                        std::string_view what) {
    Playlists::ElementList* l = playlists.list(list_number);
    if (!l) {
        write_debug_log("Error on load_list_contents " + std::string(what) + ": list " +
                        std::to_string(list_number) + " is not an element list");
        return false;
    }
    // The bytes are parsed in full before the list is touched, which is what keeps a refused file
    // from leaving it half filled.
    const ListContents c = parse_list_contents(bytes);
    if (!c.ok) {
        write_debug_log("Error on load_list_contents " + std::string(what) + ": " + c.error);
        return false;
    }
    const playout_element blank =
        list_number == 1 ? playlists.tables().lists.element_template[0] : playout_element{};
    // Place 0 is skipped because elements count from 1, so place i takes elements[i - 1]. With two
    // elements, place 3 and those after it become blank; elements beyond the list's last place are
    // dropped.
    for (std::size_t i = 1; i < l->size(); ++i) (*l)[i] = i <= c.elements.size() ? c.elements[i - 1] : blank;
    playlists.display_playlist(list_number);
    return true;
}

void PlaylistFixture::SetUp() {
    PlaylistsFixture::SetUp();
    // The handles are noted in the order they are freed, so tests can compare the vector exactly.
    media.free = [this](std::uint32_t h) { freed_streams.push_back(h); };
}

song_record& PlaylistFixture::song(int n, const std::string& artist, const std::string& title) {
    // The record itself is returned, so a test can set further fields on it, such as the language.
    song_record& s = state->archive.songs[static_cast<std::size_t>(n)];
    write_field(s.artist, artist);
    write_field(s.title, title);
    write_field(s.file_name, "song" + std::to_string(n) + ".mp3");
    return s;
}

}  // namespace vorna::test
