// The slices of a program's state that the element lists and their files, views and windows work on:
// their own lists and breaks, and what they read of the settings, the song archive, the random
// categories, the stream URLs, the cards, the connection slots and the pre-listen window.
//
// Threading contract: user-interface thread only, as every slice named here; the element lists'
// operations are the writers of `lists` and `breaks` (and of a card's default properties, which the
// properties window edits, and of a random category's last play date when an element takes it).
#pragma once

#include "remote/audio/audio_tables.h"
#include "remote/media/media_tables.h"
#include "remote/playlists/break_tables.h"
#include "remote/playlists/list_tables.h"
#include "remote/prelisten/prelisten_tables.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_tables.h"
#include "remote/studiolink/link_tables.h"

namespace vorna {

struct PlaylistTables {
    ElementListTables& lists;
    BreakTables& breaks;
    SettingsState& config;
    const SongTables& archive;
    RandomTables& random;
    const MediaTables& media;
    AudioTables& audio;
    const LinkTables& link;
    const PrelistenTables& prelisten;

    // The slices of a program's state (any aggregate with these members).
    template <class State>
    static PlaylistTables of(State& state) {
        return {state.lists, state.breaks, state.config, state.archive,  state.random,
                state.media, state.audio,  state.link,   state.prelisten};
    }
};

// What the commercial breaks' loaders work on.
struct BreakFileTables {
    BreakTables& breaks;
    const SettingsState& config;
    const ElementListTables& lists;
    const MediaTables& media;

    template <class State>
    static BreakFileTables of(State& state) {
        return {state.breaks, state.config, state.lists, state.media};
    }
};

}  // namespace vorna
