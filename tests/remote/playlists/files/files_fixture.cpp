// The shared state of the list-file and break-import tests.
#include "files_fixture.h"

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "remote/records/element_ops.h"
#include "support/playlists_fixture.h"

namespace vorna::test {

// The order matters: the program folder and the fixed clock come first, then the state, then
// breaks and files, which are built over the tables of that state. files also takes *breaks, so
// breaks must exist before it.
void FilesFixture::SetUp() {
    AppFolderFixture::SetUp();
    scoped_clock = std::make_unique<ScopedClock>(clock);
    state = std::make_unique<RemoteState>();
    LanguageTexts& t = state->config.texts;
    t.set(17, "Live list");
    t.set(18, "Import");
    t.set(19, "Read error");
    t.set(25, "Load playlist");
    t.set(58, "date announcement");
    t.set(83, "Import");
    t.set(84, "Cannot read the group");
    t.set(115, "hour announcement");
    t.set(127, "Save playlist");
    t.set(155, "Commercial break");
    t.set(236, "Cannot save the playlist");
    t.set(292, "Second time");
    t.set(411, "Give the group a name");
    t.set(420, "Cannot import the commercials");
    t.set(508, "Od");
    t.set(509, "Ev");
    t.set(511, "Ow");
    t.set(558, "File not found");
    t.set(622, "Forced");
    t.set(629, "Cannot write the group");
    t.set(687, "Ewk");  // three letters: the name keeps two
    t.set(826, "No break at");
    init_defaults(*state);
    // Eleven records for ten songs: song n sits at index n, and index 0 stands for no song.
    state->archive.songs.assign(11, song_record{});
    state->archive.song_count = 10;

    message_window.shown = [this](const std::string& title, const std::string& text, int) {
        messages.push_back(title + "|" + text);
    };
    message_window.wrong_version = [this](const std::string& path, float) { wrong_versions.push_back(path); };
    // Records the name and the options of each request, then answers -1 for opened or 0 for
    // failed, as media_opens says at that moment. A test can therefore switch it between two
    // calls.
    media.open = [this](playout_element& e, std::uint32_t options, bool) {
        opened.push_back(read_field(e.file_name) + ":" + std::to_string(options));
        return media_opens ? std::int32_t{-1} : std::int32_t{0};
    };
    breaks = std::make_unique<CommercialBreaks>(BreakFileTables::of(*state), file_ports());

    // A fixed length, so a random-file request reads back with a duration of 42 in each run.
    draw.draw = [](playout_element&, int) { return 42.0f; };
    studio.offered = [this](const std::string& file_name, int kind) {
        offers.push_back(file_name + ":" + std::to_string(kind));
    };
    files = std::make_unique<PlaylistFiles>(PlaylistTables::of(*state), *breaks, file_ports(),
                                            PlaylistFileParts{draw, statistics, studio});
}

// Takes things down in the reverse order of SetUp: files uses breaks, and both work on the state,
// so the state may go only after them.
void FilesFixture::TearDown() {
    files.reset();
    breaks.reset();
    state.reset();
    scoped_clock.reset();
    AppFolderFixture::TearDown();
}

playout_element FilesFixture::element(std::uint8_t kind, const std::string& file_name,
                                      const std::string& second) {
    return make_element(kind, file_name, second);
}

// Overwrites record n in place; n must lie within the eleven records made by SetUp. An end of 200
// also gives a cue at 190.
song_record& FilesFixture::song(int n, const std::string& file_name, float end) {
    song_record& s = state->archive.songs[static_cast<std::size_t>(n)];
    write_field(s.file_name, file_name);
    s.cue_points = cue_points{0.0f, 4.0f, 30.0f, 60.0f, end - 10.0f, end, -2.0f, end};
    // Tells the archive that a name changed. Without it a later search by name could still use the
    // old lookup.
    state->archive.names_changed();
    return s;
}

// Appends the record at the back of the table. In a fresh state the first one lands at index 1,
// the break_index the tests expect.
sequence_record& FilesFixture::add_break(std::int32_t time_of_day, const std::string& band,
                                         const std::string& liner, std::initializer_list<float> durations) {
    state->breaks.sequence_table.emplace_back();
    sequence_record& s = state->breaks.sequence_table.back();
    s.time_of_day = time_of_day;
    // Slot 0 holds no item. It carries the band and liner names, which a loaded break shows as
    // "band - liner".
    s.slots[0] = element(element_kind::empty);
    write_field(s.slots[0].element_properties.log_title, band);
    write_field(s.slots[0].element_properties.log_comment, liner);
    // Items start at slot 1: durations 300 and 30 give spot1.mp3 and spot2.mp3, and the break then
    // lasts 330.
    int k = 1;
    for (float d : durations) {
        s.slots[k] = element(element_kind::media_file, "spot" + std::to_string(k) + ".mp3");
        s.slots[k].duration = d;
        ++k;
    }
    return s;
}

// Reads the whole file at each call, so a search also finds lines written earlier in the same
// test.
std::string FilesFixture::log() const { return read_text(debug_log_path()); }

}  // namespace vorna::test
