// podcast_expand: requests become songs and files, minilists their elements (a minilist inside itself
// once), files the studio has to send are waited for without blocking, and a cancelled download or a
// file that never opens stops the render with its message.
#include <string>
#include <vector>

#include "podcast_fixture.h"

namespace vorna::test {
namespace {

using Names = std::vector<std::string>;

class Expand : public PodcastFixture {
protected:
    playout_element genre(const std::string& name) { return make_element(element_kind::genre_request, name); }
    playout_element random_request(const std::string& name) {
        return make_element(element_kind::random_file, name);
    }
};

TEST_F(Expand, RequestsBecomeSongsAndDrawnFiles) {
    for (const bool later : {false, true}) {
        draw.later = later;
        draw.drawn.clear();
        rotation->places.clear();
        opened.clear();
        draw.files["Cat"] = "drawn.mp3";
        set_list({genre("Rock"), random_request("Cat"), random_request("Nothing"), media("m.mp3")});
        EXPECT_EQ(expand(), 0) << "later " << later;
        EXPECT_EQ(list_names(), (Names{"Rock song.mp3", "drawn.mp3", "m.mp3"})) << "later " << later;
        EXPECT_EQ(rotation->places, (std::vector<int>{1})) << "later " << later;
        EXPECT_EQ(draw.drawn, (Names{"Cat", "Nothing"})) << "later " << later;
        // The final pass opens every song and media file once.
        EXPECT_EQ(opened, (Names{"Rock song.mp3:0", "drawn.mp3:0", "m.mp3:0"})) << "later " << later;
    }
    EXPECT_TRUE(log_mentions("Genre at position 1"));
    EXPECT_TRUE(log_mentions("Random File at position 2 -  - Cat"));
}

TEST_F(Expand, ARequestTheRotationCannotFillIsLeftOut) {
    rotation->leave_out = true;
    set_list({genre("Rock"), genre("Jazz"), media("m.mp3")});
    EXPECT_EQ(expand(), 0);
    EXPECT_EQ(list_names(), (Names{"m.mp3"}));
    EXPECT_EQ(rotation->places, (std::vector<int>{1, 1}));
}

TEST_F(Expand, WithoutTheRotationRequestsAreLeftOutAndLoggedOnce) {
    FakeElementMedia nothing_opens;
    PodcastFakes bare_ports;
    PodcastRenderList bare(PodcastTables::of(*state),
                           PodcastParts{*pl, *breaks, *files, nothing_opens, nullptr, nullptr},
                           bare_ports.ports(), clock, random);
    set_list({genre("Rock"), genre("Jazz"), random_request("Cat"), media("m.mp3")});
    std::optional<std::int32_t> result;
    bare.podcast_expand([&](std::int32_t r) { result = r; });
    EXPECT_EQ(result, -1) << "the default media service opens nothing";
    EXPECT_EQ(list_names(), (Names{"m.mp3"}));
    int logged = 0;
    for (const std::string& line : main_log_texts())
        if (line == "Podcast: without the song rotation a genre request is left out") ++logged;
    EXPECT_EQ(logged, 1);
}

// A drawn file this computer does not have is asked of the studio (its midstream tags and the file)
// and waited for; closing the download window cancels the render.
TEST_F(Expand, ADrawnFileFromTheStudioIsWaitedForOrCancelled) {
    draw.fallback = "far.mp3";
    missing.insert("far.mp3");
    at_studio.insert("far.mp3");
    busy_checks = 3;
    set_list({random_request("Cat"), media("m.mp3")});
    EXPECT_EQ(expand(), 0);
    EXPECT_EQ(list_names(), (Names{"far.mp3", "m.mp3"}));
    EXPECT_EQ(requested, (Names{"far.mp3:17", "far.mp3:4"}));
    EXPECT_TRUE(shown.empty());

    missing.insert("far.mp3");
    busy_checks = 1000;
    download_cancelled = true;
    set_list({random_request("Cat"), media("m.mp3")});
    EXPECT_EQ(expand(), -1);
    EXPECT_TRUE(shown.empty());
}

// The wait ends after 10 s while the download window is not shown, even when transfers keep running;
// a file that still does not open then stops the render with the "Podcast" message.
TEST_F(Expand, AFileThatNeverOpensStopsTheRenderAfterAskingForIt) {
    playout_element song = make_element(element_kind::song, "gone.mp3");
    song.song_index = 5;
    missing.insert("gone.mp3");
    busy_checks = 1'000'000;
    set_list({media("a.mp3"), song, media("z.mp3")});
    const std::int64_t started = clock.monotonic_ms();
    EXPECT_EQ(expand(), -1);
    EXPECT_EQ(requested, (Names{"5:20", "gone.mp3:17", "gone.mp3:3"}));
    EXPECT_EQ(shown, (Names{"Podcast|Unable to load:\r\ngone.mp3"}));
    const std::int64_t waited = clock.monotonic_ms() - started;
    EXPECT_GT(waited, 10'000);
    EXPECT_LE(waited, 10'000 + render->wait_check_ms);
    EXPECT_FALSE(render->expanding());
}

TEST_F(Expand, AMinilistInsideItselfExpandsOnce) {
    write_minilist("A", {media("x.mp3"), minilist("A")});
    write_minilist("B", {media("y.mp3"), minilist("C")});
    write_minilist("C", {media("z.mp3"), minilist("B")});
    const std::vector<std::uint8_t> before_a = read_bytes(playlist_folder() + "A.mpl");
    const std::vector<std::uint8_t> before_b = read_bytes(playlist_folder() + "B.mpl");
    set_list({minilist("A"), minilist("B"), media("m.mp3")});
    EXPECT_EQ(expand(), 0);
    EXPECT_EQ(list_names(), (Names{"x.mp3", "y.mp3", "z.mp3", "m.mp3"}));
    EXPECT_TRUE(log_mentions("Minilist B.mpl at position 4 is part of itself: not expanded again"));
    EXPECT_EQ(read_bytes(playlist_folder() + "A.mpl"), before_a);
    EXPECT_EQ(read_bytes(playlist_folder() + "B.mpl"), before_b);
    for (int p = 1; p <= 3; ++p) EXPECT_TRUE(place(p).item_flags & item_flag::from_minilist) << "place " << p;
}

TEST_F(Expand, OneExpansionAtATime) {
    draw.later = true;
    set_list({random_request("Cat"), media("m.mp3")});
    std::optional<std::int32_t> first, second;
    render->podcast_expand([&](std::int32_t r) { first = r; });
    EXPECT_TRUE(render->expanding());
    render->podcast_expand([&](std::int32_t r) { second = r; });
    EXPECT_EQ(second, -1);
    EXPECT_FALSE(first);
    render->cancel_expand();
    EXPECT_EQ(first, -1);
    // The draw's late answer finds no expansion to continue.
    draw.pending.front()();
    EXPECT_EQ(list_names(), (Names{"Cat", "m.mp3"}));
}

}  // namespace
}  // namespace vorna::test
