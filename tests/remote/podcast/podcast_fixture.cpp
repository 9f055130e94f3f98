// The podcast renderer tests' shared state.
#include "podcast_fixture.h"

#include <filesystem>

#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/songs/validity_rules.h"

namespace vorna::test {

// Records the place before anything else, so a request that gets left out is counted too. Deleting
// it moves the following elements up one, which is why two requests in a row that cannot be filled
// are both asked for at place 1. The result is 0 either way; a caller sees the difference only in
// the list.
std::int32_t FakeRotation::CanzoneTrasformaGenere(int list, int position, int) {
    places.push_back(position);
    if (leave_out) {
        lists_.oggetto_cancella(list, position);
        return 0;
    }
    playout_element& e = (*lists_.list(list))[static_cast<std::size_t>(position)];
    e.kind = element_kind::song;
    write_field(e.file_name, read_field(e.file_name) + " song.mp3");
    return 0;
}

float FakeDraw::genera_casuale(playout_element& e, int) {
    // As the program's draw: a studio folder's file needs the studio's answer, which only the
    // asynchronous draw can wait for.
    if (e.sub_type == random_sub_type::studio_category) return 0;
    return draw_now(e);
}

// Files are looked up before minilists, and the name is recorded first, so drawn also holds
// requests that match nothing. The result is -1 when a key matched and 0 otherwise.
float FakeDraw::draw_now(playout_element& e) {
    // A request by name, one of a midstream tag by its category, a studio folder's by the folder.
    const std::string name = e.sub_type == random_sub_type::studio_category ? read_field(e.second_text)
                             : read_field(e.file_name).empty()              ? read_field(e.code_a1)
                                                                            : read_field(e.file_name);
    drawn.push_back(name);
    if (const auto f = files.find(name); f != files.end()) {
        e.kind = element_kind::media_file;
        // A value without a folder, such as "drawn.mp3", leaves the element's folder text as it
        // was.
        if (!path_folder(f->second).empty()) write_field(e.second_text, path_folder(f->second));
        write_field(e.file_name, path_file_name(f->second));
        e.item_flags |= item_flag::drawn;
        e.table_index = 1;
        return -1;
    }
    if (const auto m = minilists.find(name); m != minilists.end()) {
        e.kind = element_kind::minilist;
        write_field(e.file_name, m->second);
        return -1;
    }
    // The element becomes a media file but the result stays 0, so a caller can notice the fallback
    // only by looking at the element.
    if (!fallback.empty()) {
        e.kind = element_kind::media_file;
        write_field(e.file_name, fallback);
    }
    return 0;
}

// Draws on a copy, since the request is const, and hands that copy to done. With later set the
// draw itself still happens at once and only the answer is queued; the queued function holds its
// own copies, so it can run after this call has returned.
void FakeDraw::draw_random_file(const playout_element& element, DrawDone done) {
    playout_element e = element;
    const auto result = static_cast<std::int32_t>(draw_now(e));
    if (later) {
        pending.push_back([done, result, e] { done(result, e); });
    } else {
        done(result, e);
    }
}

// The order matters: files is built on breaks, and render on both of them and on rotation.
void PodcastFixture::SetUp() {
    PlaylistsFixture::SetUp();
    calendar.check = [this](const validity_rule& rule, std::int32_t day) {
        return check_calendario(rule, day, state->archive.holiday_table.all());
    };
    // These are the media of the breaks and list files, which open everything and leave no entry
    // in opened. The base class has to be named because this class's media() function hides the
    // member.
    PlaylistsFixture::media.open = [](playout_element&, std::uint32_t, bool) { return std::int32_t{-1}; };
    breaks = std::make_unique<CommercialBreaks>(
        BreakFileTables::of(*state),
        ListFilePorts{PlaylistsFixture::media, break_describer, lengths, calendar, placeholders, break_messages, progress});
    PlaylistFileParts parts{file_draw, statistics, studio};
    parts.edits = pl.get();
    parts.display = pl.get();
    files = std::make_unique<PlaylistFiles>(
        PlaylistTables::of(*state), *breaks,
        ListFilePorts{PlaylistsFixture::media, *describer, lengths, calendar, placeholders, message_window, progress}, parts);
    rotation = std::make_unique<FakeRotation>(*pl);

    // An attempt is recorded even when it fails. The result is 0 for a name in missing and -1 for
    // a file that opened, whose duration is then recalculated from its cue points.
    podcast_media.open = [this](playout_element& e, std::uint32_t flags, bool) {
        const std::string name = read_field(e.file_name);
        opened.push_back(name + ":" + std::to_string(flags));
        if (missing.count(name)) return std::int32_t{0};
        e.duration = e.cue_points.end - e.cue_points.start;
        return std::int32_t{-1};
    };
    // The first request for a name in at_studio, whatever its kind, makes the file openable from
    // then on. A test that needs it missing again has to insert it again.
    podcast.requests.requested = [this](const std::string& name, int kind) {
        requested.push_back(name + ":" + std::to_string(kind));
        if (at_studio.count(name)) missing.erase(name);
    };
    // Each check uses up one busy answer: busy_checks = 3 gives true three times, then false.
    podcast.transfers.busy = [this] {
        if (busy_checks <= 0) return false;
        --busy_checks;
        return true;
    };
    podcast.messages.shown = [this](const std::string& title, const std::string& text, int) {
        shown.push_back(title + "|" + text);
    };
    podcast.announcements.pick = [this](playout_element& e) {
        if (!announcement_ok) return false;
        e.kind = element_kind::media_file;
        write_field(e.file_name, "announce " + read_field(e.file_name));
        return true;
    };
    // The part's name is noted before the last part is renamed to the finished file.
    voices.add = [this](playout_element& e, bool last) {
        voice_parts.push_back(read_field(e.file_name) + (last ? ":last" : ":part"));
        if (last) write_field(e.file_name, "multivoice.wav");
        return true;
    };
    render = std::make_unique<PodcastRenderList>(
        PodcastTables::of(*state), PodcastParts{*pl, *breaks, *files, podcast_media, rotation.get(), &draw},
        podcast.ports(), clock, random);
    render->set_multi_voice_file(&voices);
}

int PodcastFixture::sequence_used() const { return posted.count(kWmAppSequenceUsed); }

// Takes things down in reverse dependency order: render goes before the objects it was given,
// files before breaks, and the base class last because rotation still refers to its playlists.
void PodcastFixture::TearDown() {
    render.reset();
    files.reset();
    breaks.reset();
    rotation.reset();
    PlaylistsFixture::TearDown();
}

// Clears every slot first so that nothing from a longer earlier list remains behind the new one.
// Slot 0 is the element on air, so places may hold at most kListSlots - 1 elements.
void PodcastFixture::set_list(const std::vector<playout_element>& places, const playout_element* on_air) {
    for (std::size_t i = 0; i < kListSlots; ++i) state->lists.player_list[i] = playout_element{};
    if (on_air) place(0) = *on_air;
    for (std::size_t i = 0; i < places.size(); ++i) place(static_cast<int>(i) + 1) = places[i];
}

// A liner shows its number and break instead of its file name: the opening liner of break 2 is
// "L1/2". If several liner flags are set, the lowest number wins.
std::string PodcastFixture::name_of(const playout_element& e) {
    for (int n = 1; n <= 3; ++n)
        if (e.item_flags & item_flag::liner(n))
            return "L" + std::to_string(n) + "/" + std::to_string(e.break_index);
    return read_field(e.file_name);
}

std::vector<std::string> PodcastFixture::list_names() {
    std::vector<std::string> out;
    for (int p = 1; p <= kLastPlace && place(p).kind != element_kind::empty; ++p)
        out.push_back(name_of(place(p)));
    return out;
}

// Cue end and duration agree at 10 seconds. To give a file another length, change the cue points,
// since opening it overwrites the duration.
playout_element PodcastFixture::media(const std::string& name, const std::string& folder) {
    playout_element e = make_element(element_kind::media_file, name, folder);
    e.cue_points.end = 10.0f;
    e.duration = 10.0f;
    return e;
}

// Elements 1, 2 and 3 are the opening, between and closing liner. Without a between liner only the
// kind of element 2 is emptied; its file name stays.
void PodcastFixture::add_liner_set(int set, const std::string& name, bool without_between) {
    liner_set& l = state->breaks.liner_sets[static_cast<std::size_t>(set)];
    write_field(l.name, name);
    for (int n = 1; n <= 3; ++n) l.elements[n] = media(name + std::to_string(n) + ".mp3");
    if (without_between) l.elements[2].kind = element_kind::empty;
}

// Breaks are appended, not sorted, so their index follows the order of the calls. Use the returned
// reference before adding another break, as the table may move when it grows.
sequence_record& PodcastFixture::add_break(std::int32_t time_of_day, std::uint8_t liner_set,
                                           const std::vector<std::pair<int, playout_element>>& items) {
    state->breaks.sequence_table.emplace_back();
    sequence_record& s = state->breaks.sequence_table.back();
    s.time_of_day = time_of_day;
    s.liner_set = liner_set;
    for (playout_element& slot : s.slots) slot = state->lists.element_template[0];
    write_field(s.slots[0].element_properties.log_title, "Band " + std::to_string(time_of_day));
    write_field(s.slots[0].element_properties.log_comment, "Liner " + std::to_string(time_of_day));
    // Items come last, so one given for slot 0 replaces the title and comment just written there.
    for (const auto& [slot, e] : items) s.slots[slot] = e;
    return s;
}

std::int32_t PodcastFixture::break_index_at(std::int32_t time_of_day) const {
    return find_sequence_at(state->breaks.sequence_table, time_of_day);
}

// The name is written after the break's data so that the test's own text is what remains.
playout_element PodcastFixture::break_event(std::int32_t time_of_day) {
    playout_element e = state->lists.element_template[0];
    breaks->make_sequence_object(e, break_index_at(time_of_day));
    write_field(e.file_name, "Commercial break " + std::to_string(time_of_day));
    return e;
}

// Elements refer to other minilists by file name only, so a list can contain itself or one that is
// written later.
void PodcastFixture::write_minilist(const std::string& name, const std::vector<playout_element>& elements) {
    std::filesystem::create_directories(playlist_folder());
    const std::vector<std::uint8_t> bytes = playlist_file_bytes(name, "", 0, 0, elements);
    write_bytes(playlist_folder() + name + ".mpl", bytes);
}

playout_element PodcastFixture::minilist(const std::string& name) {
    return make_element(element_kind::minilist, name + ".mpl");
}

// Drives the expansion without real waiting. Queued draws go before timer steps, so the clock
// stands still while a draw is unanswered. The loop ends with the result, when nothing is queued,
// or after 100,000 turns, which stops a wait that would never finish.
std::optional<std::int32_t> PodcastFixture::expand() {
    std::optional<std::int32_t> result;
    render->podcast_expand([&result](std::int32_t r) { result = r; });
    for (int turn = 0; !result && turn < 100'000; ++turn) {
        if (!draw.pending.empty()) {
            // Taken off the queue before it runs, because running it may queue further work.
            std::function<void()> f = std::move(draw.pending.front());
            draw.pending.pop_front();
            f();
        } else if (!timers.empty()) {
            QueuedSteps::Step t = std::move(timers.front());
            timers.pop_front();
            // The clock moves first so that the step sees its waiting time as passed.
            clock.advance_ms(t.ms);
            t.step();
        } else {
            break;
        }
    }
    return result;
}

}  // namespace vorna::test
