// The playlists' models of a program state on fakes of the other parts' ports, for the benchmarks
// and harnesses that run the lists' own work: the describer, the commercial breaks, the expected
// times and real lengths (the program's own rules, or none), the element lists and the list files
// reading into them. Nothing is opened, shown or sent.
#pragma once

// The records first: the customer and break records have a member named like Qt's "slots" keyword.
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/element_description.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_files.h"
#include "remote/playlists/start_times.h"
#include "playlist_fakes.h"

namespace vorna::test {

// What the lists compute of times and lengths: the program's rules, or nothing (the stored values
// stay).
enum class ListRules { program, none };

template <class State>
struct PlaylistModels {
    explicit PlaylistModels(State& state, ListRules rules = ListRules::program)
        : studio_lengths(state.config),
          describer(PlaylistTables::of(state), media, requests, texts, properties),
          breaks(BreakFileTables::of(state),
                 ListFilePorts{media, names, no_lengths, calendar, placeholders, messages, progress}),
          start_times(PlaylistTables::of(state), breaks),
          lists(PlaylistTables::of(state),
                ElementListPorts{describer, times_for(rules), lengths_for(rules), properties, media, studio, messages}),
          files(PlaylistTables::of(state), breaks,
                ListFilePorts{media, describer, lengths_for(rules), calendar, placeholders, messages, progress},
                PlaylistFileParts{draw, statistics, studio, &lists, &lists, nullptr}) {}

    ExpectedTimes& times_for(ListRules rules) {
        return rules == ListRules::program ? static_cast<ExpectedTimes&>(start_times) : no_times;
    }
    RealLengths& lengths_for(ListRules rules) {
        return rules == ListRules::program ? static_cast<RealLengths&>(studio_lengths) : no_lengths;
    }

    FakeElementMedia media;
    FakeUploads studio;
    FakeMessages messages;
    FakeRequestTexts requests;
    FakeDescriptionTexts texts;
    FakePropertiesText properties;
    FakeCalendar calendar;
    FakePlaceholders placeholders;
    FakeProgress progress;
    StoredLengthDraw draw;
    FakeStatistics statistics;
    NameDescriber names;
    FakeRealLengths no_lengths;
    FakeExpectedTimes no_times;
    StudioLengths studio_lengths;
    ListElementDescriber describer;
    CommercialBreaks breaks;
    ListStartTimes start_times;
    Playlists lists;
    PlaylistFiles files;
};

// The commercial breaks and list files alone: no element lists (a list read from a file goes straight
// into its places), elements described by their names, no lengths computed, every rule valid.
template <class State>
struct ListFileModels {
    explicit ListFileModels(State& state)
        : breaks(BreakFileTables::of(state), ports()),
          files(PlaylistTables::of(state), breaks, ports(), PlaylistFileParts{draw, statistics, studio}) {}

    ListFilePorts ports() { return {media, names, lengths, calendar, placeholders, messages, progress}; }

    FakeElementMedia media;
    NameDescriber names;
    FakeRealLengths lengths;
    FakeCalendar calendar;
    FakePlaceholders placeholders;
    FakeMessages messages;
    FakeProgress progress;
    StoredLengthDraw draw;
    FakeStatistics statistics;
    FakeUploads studio;
    CommercialBreaks breaks;
    PlaylistFiles files;
};

}  // namespace vorna::test
