// The element-list and pop-up tests' starting state.
#include "support/playlists_fixture.h"

#include "remote/records/element_ops.h"

namespace vorna::test {

playout_element make_element(std::uint8_t kind, const std::string& path, const std::string& second) {
    playout_element e;
    // Must come before the writes below, which would otherwise be at the mercy of the start values
    // it sets.
    init_object(e);
    e.kind = kind;
    write_field(e.file_name, path);
    write_field(e.second_text, second);
    return e;
}

void PlaylistsFixture::SetUp() {
    AppFolderFixture::SetUp();
    // The fixed clock is in place before the state and the lists are made, so anything they read
    // from it is repeatable.
    scoped_clock = std::make_unique<ScopedClock>(clock);
    state = std::make_unique<RemoteState>();
    load_english(state->config.texts);
    init_defaults(*state);
    studio.added = [this](const std::string& path, int kind) { uploads.push_back(path + "," + std::to_string(kind)); };
    message_window.shown = [this](const std::string& title, const std::string& text, int kind) {
        messages.push_back(title + "|" + text + "|" + std::to_string(kind));
    };
    texts.agenda = [this](int n) {
        const auto& agenda = state->media.agenda_table;
        // Place 0 is refused as well: with five entries, 1 to 4 give a text and the rest an empty
        // one.
        if (n < 1 || static_cast<std::size_t>(n) >= agenda.size()) return std::string();
        return read_field(agenda[static_cast<std::size_t>(n)].first_text);
    };
    describer = std::make_unique<ListElementDescriber>(PlaylistTables::of(*state), media, requests, texts, properties);
    // Made after the describer, which it receives by dereferencing the pointer.
    pl = std::make_unique<Playlists>(PlaylistTables::of(*state), ElementListPorts{*describer, times, lengths, properties,
                                                                                  media, studio, message_window});
    pl->set_view(0, &rows0);
    pl->set_view(1, &rows1);
    pl->set_view(2, &rows2);
}

void PlaylistsFixture::TearDown() {
    // Taken down in the reverse order of SetUp, so the lists go before the describer and state
    // they work on.
    pl.reset();
    describer.reset();
    state.reset();
    scoped_clock.reset();
    AppFolderFixture::TearDown();
}

// Leaves places above n alone: fill(0, 3) after fill(0, 5) still leaves five names.
void PlaylistsFixture::fill(int list, int n) {
    Playlists::ElementList& l = *pl->list(list);
    for (int i = 1; i <= n; ++i)
        l[static_cast<std::size_t>(i)] = make_element(4, "f" + std::to_string(i) + ".mp3");
}

std::vector<std::string> PlaylistsFixture::names(int list) {
    std::vector<std::string> out;
    Playlists::ElementList& l = *pl->list(list);
    // The place is checked before the element is read, so a full list ends at kLastPlace.
    for (int i = 1; i <= kLastPlace && l[static_cast<std::size_t>(i)].kind != 0; ++i)
        out.push_back(read_field(l[static_cast<std::size_t>(i)].file_name));
    return out;
}

}  // namespace vorna::test
