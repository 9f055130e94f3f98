// Drawing random files: the catalogue's entries by rest time, the length question, the customers'
// spots, and the studio's folders with waits that never mix up their answers.
#include "remote/rotation/random_file_draw.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/text/fixed_field.h"
#include "remote/records/command_codes.h"
#include "remote/rotation/random_catalogue.h"
#include "remote/rotation/rotation_fixture.h"

namespace vorna {
namespace {

// Runs RandomFileDraw against a fake studio, with no real files or timers. A file opens only if
// its name is in present, requests to the studio are noted with the slot they got, and delayed
// steps pile up in later until run_later lets them go. Tests fill the catalogue with entry, build
// a request and either call genera_casuale, which answers at once, or draw_random_file, which may
// wait and answers through a callback. A result of -1 means drawn, and 0 means nothing was found.
class RandomFileDrawTest : public test::RotationFixture {
protected:
    std::set<std::string> present;  // the files this computer has
    std::vector<std::pair<std::string, int>> requested;
    std::vector<std::string> payloads;
    std::vector<int> closed;
    std::map<int, bool> busy;
    std::vector<std::function<void()>> later;
    // The first side request gets slot 5, the next 6 and then 7; the folder test relies on these
    // numbers.
    int next_slot = 5;
    std::unique_ptr<RandomFileDraw> draw;

    void SetUp() override {
        RotationFixture::SetUp();
        make_draw(random);
    }
    // The minilists, the element lists' describer, the studio link and the event loop as the draw
    // reaches them.
    struct Program final : MinilistLengths,
                           ElementDescriber,
                           StudioSideSlots,
                           StudioConnection,
                           StudioFileRequests,
                           DelayedSteps {
        RandomFileDrawTest& t;
        explicit Program(RandomFileDrawTest& test) : t(test) {}
        // Differs from the durations given to entries, so a test can tell a length asked for here
        // from one taken out of the table.
        std::int32_t minilist_length(const std::string&, double) override { return 754; }
        ElementDescription descrivioggetto(playout_element& e) override {
            ElementDescription d;
            d.line_text = "Spot " + read_field(e.file_name);
            return d;
        }
        // Every request gets a slot of its own, marked busy until the test says otherwise. The
        // slot returned is the one before the increment.
        int send_side_request(const std::string&, std::int32_t, const std::string& p) override {
            t.payloads.push_back(p);
            t.busy[t.next_slot] = true;
            return t.next_slot++;
        }
        // A slot that was never used counts as free: the map adds it with false. This works in a
        // const method because the map belongs to the fixture, reached through a reference.
        bool side_slot_busy(int slot) const override { return t.busy[slot]; }
        SideSlotTransfer side_slot_transfer(int) const override { return {}; }
        bool transfers_busy() const override { return false; }
        bool connected() const override { return true; }
        void tcp_close(int slot) override { t.closed.push_back(slot); }
        std::optional<std::vector<std::string>> mirror_at_login() const override { return std::nullopt; }
        std::int32_t login_level() const override { return 0; }
        std::string login_name() const override { return {}; }
        void request_file(const std::string& name, int kind) override {
            t.requested.emplace_back(name, kind);
        }
        void request_announcement(int, const std::string&, const std::string&) override {}
        // The delay is ignored and the step only stored, so time passes in a test exactly when
        // run_later is called.
        void after(int, std::function<void()> step) override { t.later.push_back(std::move(step)); }
    } link{*this};

    // Builds a fresh draw on the given source of chance, dropping the old one with any waits it
    // had. The catalogue and the last plays live in state and carry over to the new draw.
    void make_draw(RandomSource& source) {
        messages_port.shown = [this](const std::string& title, const std::string& text) {
            messages.push_back({title, text});
        };
        media.opens = [this](playout_element& e, std::uint32_t, bool, tag_trailer*) {
            return present.count(read_field(e.file_name)) > 0;
        };
        RandomDrawPorts p;
        p.messages = &messages_port;
        p.media = &media;
        p.minilists = &link;
        p.describer = &link;
        p.side = &link;
        p.connection = &link;
        p.files = &link;
        p.later = &link;
        draw = std::make_unique<RandomFileDraw>(RandomDrawTables::of(state), clock, source, p);
    }
    // The steps are moved out before they run, because a step may schedule another. The new one
    // goes into the emptied list and waits for the next call, so one call is one round, and a draw
    // that keeps waiting cannot loop forever.
    void run_later() {
        auto steps = std::move(later);
        later.clear();
        for (auto& s : steps) s();
    }

    // Entry i of kind 4 (or 2) with the codes, valid every hour from 2020, played the hours before now
    // (negative: never).
    random_category_record& entry(std::size_t i, const std::string& name, std::vector<std::string> codes,
                                  double hours_before = -1, std::uint8_t kind = 4, float duration = 30) {
        random_category_record& r = state.random.random_table[i];
        // Clears the whole record first, so a reused place keeps nothing from an earlier entry.
        r = random_category_record{};
        r.entry_kind = kind;
        write_field(r.entry_name, name);
        for (std::size_t c = 0; c < codes.size(); ++c) write_field(r.category_codes[c], codes[c]);
        r.entry_rule = {0xFFFFFF, 127, 4095, ole_day_from_civil(2020, 1, 1), 0};
        r.entry_duration = duration;
        // Dates count in days, so hours are divided by 24: 6 hours before is now - 0.25. A last
        // play of 0 stands for never played.
        state.random.random_last_play[i] = hours_before < 0 ? 0 : now - hours_before / 24.0;
        // The file exists from the start; a test about a missing file has to erase it again.
        present.insert(name);
        return r;
    }
    playout_element request(const std::string& code) const {
        playout_element e{};
        e.kind = element_kind::random_file;
        e.item_date = now;
        write_field(e.code_a1, code);
        // An odd rule, unlike the one entries get, so a test can see whether the request's own
        // rule survived the draw.
        e.validity_rule = {0x123, 5, 7, 1, 2};
        return e;
    }
};

TEST_F(RandomFileDrawTest, TheChoiceFallsAmongTheTenthThatRestedLongest) {
    // Entry i was last played 100 - i hours ago: 99 hours for entry 1, down to 75 for entry 25. A
    // tenth of 25, rounded down, is 2.
    for (std::size_t i = 1; i <= 25; ++i)
        entry(i, "j" + std::to_string(i) + ".mp3", {"JIN"}, 100.0 - static_cast<double>(i));
    // 25 candidates: the 2 that rested longest (entries 1 and 2) are the only ones ever drawn.
    std::set<std::int32_t> drawn;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        // Each draw moves the last play of the entry it picks, so the rest times are set back
        // before every seed. Otherwise later seeds would choose among other entries.
        for (std::size_t i = 1; i <= 25; ++i)
            state.random.random_last_play[i] = now - (100.0 - static_cast<double>(i)) / 24.0;
        SeededRandom r(seed);
        make_draw(r);
        playout_element e = request("JIN");
        ASSERT_EQ(draw->genera_casuale(e, 0), -1.0f);
        drawn.insert(e.table_index);
    }
    // Equality asks for two things: no other entry was ever drawn, and over 40 seeds both of these
    // were, so the choice is not simply the oldest.
    EXPECT_EQ(drawn, (std::set<std::int32_t>{1, 2}));
    // The last draw was built on a seeded source that lived only inside the loop, so the test goes
    // back to the fixture's own.
    make_draw(random);

    // Never played comes first: with 25 candidates, 3 of them never played, the best 2 are never
    // played ones until only one is left.
    for (std::size_t i = 23; i <= 25; ++i) state.random.random_table[i].entry_kind = 0;
    for (std::size_t i = 30; i <= 32; ++i) entry(i, "n" + std::to_string(i) + ".mp3", {"JIN"});
    std::vector<std::int32_t> order;
    // The first draw leaves two never played entries, which fill the best two places again. A
    // third draw could fall on an entry that has played, so the test stops at two.
    for (int k = 0; k < 2; ++k) {
        playout_element e = request("JIN");
        e.item_date = now + k / 1440.0;
        draw->genera_casuale(e, 0);
        order.push_back(e.table_index);
    }
    EXPECT_GE(order[0], 30);
    EXPECT_GE(order[1], 30);
    EXPECT_NE(order[0], order[1]);
}

TEST_F(RandomFileDrawTest, ADrawnEntryFillsTheElementAndMovesItsLastPlay) {
    random_category_record& r = entry(7, "bed.mp3", {"BED", "NIGHT"}, 5);
    // The element is expected to carry the flag 0x1000 for an entry with this set.
    r.remove_duplicate = 1;
    const double before = state.random.random_last_play[7];
    playout_element e = request("BED");
    ASSERT_EQ(draw->genera_casuale(e, 0), -1.0f);
    EXPECT_EQ(e.kind, element_kind::media_file);
    EXPECT_EQ(read_field(e.file_name), "bed.mp3");
    EXPECT_EQ(e.table_index, 7);
    EXPECT_EQ(test::copy_of(e.last_date), before) << "the element keeps the entry's last play for a removal";
    EXPECT_EQ(state.random.random_last_play[7], now);
    EXPECT_TRUE(e.item_flags & item_flag::drawn);
    EXPECT_TRUE(e.element_properties.flags & 0x1000);
    EXPECT_EQ(read_field(e.code_a1), "BED");

    entry(8, "news.mpl", {"NEWS"}, 5, 2, 312.5f);
    playout_element m = request("NEWS");
    ASSERT_EQ(draw->genera_casuale(m, 0), -1.0f);
    EXPECT_EQ(m.kind, element_kind::minilist);
    // The length is the entry's own 312.5, not the 754 that minilist_length would give.
    EXPECT_EQ(test::copy_of(m.duration), 312.5f);
}

TEST_F(RandomFileDrawTest, EntriesTheRulesKeepOutAreNeverDrawn) {
    entry(1, "evening.mp3", {"ID"}).entry_rule.hour_mask = 0xFC0000;  // 18..23 only; now is 12:30
    entry(2, "withheld.mp3", {"ID"}).entry_state = -1;
    entry(3, "..\\..\\etc\\passwd", {"ID"});
    entry(4, "next year.mp3", {"ID"}).entry_rule.first_day = ole_day_from_civil(2031, 1, 1);
    entry(5, "rock id.mp3", {"ID", "ROCK"});
    // Played an hour ago, while the entries above have never played. Rest time alone would put
    // each of them first, so only the rules can make good.mp3 win, and it wins again and again
    // because it is the only candidate.
    entry(6, "good.mp3", {"ID"}, 1);
    for (int k = 0; k < 20; ++k) {
        playout_element e = request("ID");
        write_field(e.code_b1, "ROCK");
        e.item_date = now + k / 1440.0;
        ASSERT_EQ(draw->genera_casuale(e, 0), -1.0f);
        EXPECT_EQ(read_field(e.file_name), "good.mp3");
    }
    EXPECT_TRUE(logged("entries with a folder in their name were not drawn"));
    // "All" (text 128) as the first category asks for any; excluded categories still apply.
    playout_element any = request("All languages");
    // Without this exclusion rock id.mp3, which has never played, would come before good.mp3.
    write_field(any.code_b1, "ROCK");
    draw->genera_casuale(any, 0);
    EXPECT_EQ(read_field(any.file_name), "good.mp3");
    // An older element holds its two codes in the file text: both must be there.
    playout_element older = request("");
    // Each code takes ten characters: "ID" with eight spaces, then "ROCK" from the eleventh. Only
    // entry 5 has both codes, so it is drawn although the other entries have ID too.
    write_field(older.file_name, "ID        ROCK");
    draw->genera_casuale(older, 0);
    EXPECT_EQ(read_field(older.file_name), "rock id.mp3");
    EXPECT_EQ(older.codes_moved, 1);
}

// The lengths for JIN are 12.6, 0.3 and 9.5, which round to 13, 0 and 10. The 0 is passed over and
// the shortest left is 10; the 2.0 of d.mp3 belongs to another category.
TEST_F(RandomFileDrawTest, TheLengthQuestionGivesTheShortestAndChangesNothing) {
    entry(1, "a.mp3", {"JIN"}, 3, 4, 12.6f);
    entry(2, "b.mp3", {"JIN"}, 3, 4, 0.3f);  // rounds to 0: not a length
    entry(3, "c.mp3", {"JIN"}, 3, 4, 9.5f);  // rounds to 10 (halves to even)
    entry(4, "d.mp3", {"OTHER"}, 3, 4, 2.0f);
    const double before = state.random.random_last_play[1];
    playout_element e = request("JIN");
    const playout_element copy = e;
    EXPECT_EQ(draw->genera_casuale(e, 2), 10.0f);
    // Compares the raw bytes, so a change to any field of the element would show, not only to
    // those a test might think to check.
    EXPECT_EQ(std::memcmp(&e, &copy, sizeof e), 0);
    EXPECT_EQ(state.random.random_last_play[1], before);

    // A category with no files: the message, and 0.
    playout_element none = request("EMPTY");
    write_field(none.minilist_name, "Morning show");
    // Even a mere length question tells the operator when a category is empty, and the message
    // names the minilist the request belongs to.
    EXPECT_EQ(draw->genera_casuale(none, 2), 0.0f);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Random files");
    // rfind with position 0 can match only at the start, so the message must begin with this
    // sentence.
    EXPECT_EQ(messages[0].text.rfind("No file was found for this request.\r\n", 0), 0u);
    EXPECT_NE(messages[0].text.find("Morning show"), std::string::npos);
}

TEST_F(RandomFileDrawTest, AMissingFileIsAskedOfTheStudioAndTheDrawWaitsForIt) {
    entry(1, "far.mp3", {"JIN"}, 3);
    present.erase("far.mp3");
    playout_element e = request("JIN");
    EXPECT_EQ(draw->genera_casuale(e, 0), 0.0f) << "the plain call cannot wait";
    EXPECT_EQ(requested, (std::vector<std::pair<std::string, int>>{{"far.mp3", 6}}));

    requested.clear();
    // A draw reports -1 or 0 here, so a 1 that is still there means the callback has not been
    // called yet.
    int result = 1;
    playout_element drawn{};
    draw->draw_random_file(request("JIN"), [&](std::int32_t r, const playout_element& d) {
        result = r;
        drawn = d;
    });
    EXPECT_EQ(result, 1) << "waiting";
    EXPECT_EQ(requested.size(), 1u);
    draw->random_file_received("\\Download\\Random\\", "other.mp3");
    EXPECT_EQ(result, 1) << "another file is not the answer";
    // The file has to be there before its arrival is reported, because the draw then tries to open
    // it.
    present.insert("far.mp3");
    draw->random_file_received("\\Download\\Random\\", "far.mp3");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(read_field(drawn.file_name), "far.mp3");
    EXPECT_EQ(draw->waiting_draws(), 0u);

    // A file that never comes: the wait ends with 0.
    present.erase("far.mp3");
    // The result is still -1 from the draw before, so the 0 below can only come from this
    // callback.
    draw->draw_random_file(request("JIN"), [&](std::int32_t r, const playout_element&) { result = r; });
    run_later();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(draw->waiting_draws(), 0u);
}

TEST_F(RandomFileDrawTest, ACustomerDrawCopiesTheSpotAndChangesOnlyItsLastPlayInTheTable) {
    state.breaks.customer_table.resize(3);
    customer_record& c = state.breaks.customer_table[2];
    write_field(c.name, "Acme");
    for (int slot : {1, 2, 3}) {
        playout_element& spot = c.slots[static_cast<std::size_t>(slot)];
        spot.kind = element_kind::media_file;
        write_field(spot.file_name, "acme" + std::to_string(slot) + ".mp3");
        spot.validity_rule = {0xFFFFFF, 127, 4095, 1, 0};
        // Spot 1 played one day ago, spot 2 two days and spot 3 three. With spots 1 and 3 ruled
        // out below, only spot 2 is left.
        spot.last_date = now - slot;  // spot 3 rested longest
        present.insert(read_field(spot.file_name));
    }
    c.slots[3].validity_rule.hour_mask = 0x1;     // not at 12:30
    c.slots[1].kind = element_kind::random_file;  // not a spot that plays
    const customer_record before = c;

    playout_element e = request("");
    // The record says "Acme" while the request says "acme" and "ACME", so the customer is found
    // whatever the case of the letters.
    write_field(e.file_name, "acme");
    write_field(e.title, "ACME");
    write_field(e.second_text, "kept");
    e.break_index = 4;
    // The draw has to clear drawn and prepared but keep from_break, so all three are set
    // beforehand.
    e.item_flags = item_flag::drawn | item_flag::prepared | item_flag::from_break;
    ASSERT_EQ(draw->genera_casuale(e, 0), -1.0f);
    EXPECT_EQ(read_field(e.file_name), "acme2.mp3");
    EXPECT_EQ(e.customer_index, 2);
    EXPECT_EQ(e.spot_index, 2);
    // The element points to its source through the customer and spot indexes; a table index of 0
    // says that it is no catalogue entry.
    EXPECT_EQ(e.table_index, 0);
    EXPECT_EQ(read_field(e.second_text), "kept");
    EXPECT_EQ(e.break_index, 4);
    EXPECT_EQ(e.item_flags, item_flag::from_break) << "bits 1 and 14 cleared";
    EXPECT_EQ(test::copy_of(e.validity_rule.hour_mask), 0x123) << "the request's own rule stays";
    EXPECT_EQ(test::copy_of(e.last_date), now - 2) << "the spot's last play before the draw";
    EXPECT_EQ(test::copy_of(c.slots[2].last_date), now);
    // The copy taken before the draw gets the one change allowed, and the byte comparison then
    // rules out every other write to the customer.
    customer_record expected = before;
    expected.slots[2].last_date = now;
    EXPECT_EQ(std::memcmp(&expected, &c, sizeof c), 0) << "nothing else of the customer changed";

    playout_element nobody = request("");
    write_field(nobody.file_name, "Nobody");
    write_field(nobody.title, "Nobody");
    EXPECT_EQ(draw->genera_casuale(nobody, 0), 0.0f);
    EXPECT_EQ(draw->genera_casuale(nobody, 2), 0.0f);
}

TEST_F(RandomFileDrawTest, TheStudiosFolderIsAskedOnAConnectionOfItsOwnAndEachDrawGetsItsAnswer) {
    auto folder_request = [this](const std::string& folder, int mode) {
        playout_element e = request("");
        e.sub_type = random_sub_type::studio_category;
        write_field(e.second_text, folder);
        e.choice_mode = static_cast<std::uint8_t>(mode);
        return e;
    };
    // The plain call sends nothing.
    playout_element plain = folder_request("C:\\Jingles\\", 3);
    // The studio's answer can only come later, so a call that must answer at once gives 0 for the
    // draw and for the length alike.
    EXPECT_EQ(draw->genera_casuale(plain, 0), 0.0f);
    EXPECT_EQ(draw->genera_casuale(plain, 2), 0.0f);
    EXPECT_TRUE(payloads.empty());

    std::map<std::string, std::pair<int, playout_element>> done;
    // The callback outlives this lambda call, so it holds its own copy of the key and a reference
    // to done, which lives until the test ends.
    auto keep = [&done](const std::string& key) {
        return [&done, key](std::int32_t r, const playout_element& e) { done[key] = {r, e}; };
    };
    draw->draw_random_file(folder_request("C:\\Jingles\\", 3), keep("jingles"));
    draw->draw_random_file(folder_request("C:\\Beds\\", 0), keep("beds"));
    ASSERT_EQ(payloads.size(), 2u);
    // The command, the folder and the choice mode are joined with semicolons. The mode comes last,
    // here 3.
    EXPECT_EQ(payloads[0], std::string("\xF8\x20;C:\\Jingles\\;3"));
    EXPECT_EQ(draw->waiting_slots(), (std::vector<int>{5, 6}));

    // The answers come in the other order, each on its own connection.
    present.insert("bed.mp3");
    // Slot 6 belongs to the beds request, although jingles was sent first. The slot decides which
    // draw gets a file, so crossing answers cannot be mixed up.
    draw->studio_file_received(6, "\\Download\\Random\\", "bed.mp3");
    draw->studio_file_received(5, "\\Download\\Random\\", "show.mpl");
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done["beds"].first, -1);
    EXPECT_EQ(read_field(done["beds"].second.file_name), "bed.mp3");
    EXPECT_EQ(done["beds"].second.kind, element_kind::media_file);
    const playout_element& mpl = done["jingles"].second;
    // show.mpl was never put into present, yet its draw succeeds: a minilist does not depend on
    // the media opening it, and its length comes from minilist_length.
    EXPECT_EQ(done["jingles"].first, -1);
    EXPECT_EQ(mpl.kind, element_kind::minilist);
    EXPECT_EQ(test::copy_of(mpl.duration), 754.0f);
    EXPECT_EQ(test::copy_of(mpl.cue_points.end), 754.0f);
    // The folder that was asked for gives way to the one in which the file arrived.
    EXPECT_EQ(read_field(mpl.second_text), "\\Download\\Random\\");
    EXPECT_TRUE(mpl.item_flags & item_flag::drawn);
    // The name of the file that came last is kept, whichever request was sent first.
    EXPECT_EQ(state.random.last_studio_random_file, "show.mpl");

    // A studio that stays silent: while the connection is up the draw waits, then it ends with 0.
    draw->draw_random_file(folder_request("C:\\Quiet\\", 0), keep("quiet"));
    run_later();
    EXPECT_FALSE(done.count("quiet")) << "the connection is still up";
    // Slot 7 is the third request. Once it is no longer busy, the next round ends the wait,
    // reports 0 and closes that connection.
    busy[7] = false;
    run_later();
    ASSERT_TRUE(done.count("quiet"));
    EXPECT_EQ(done["quiet"].first, 0);
    EXPECT_EQ(closed, std::vector<int>{7});

    // A folder with ";" would break the command: refused without a word to the studio.
    draw->draw_random_file(folder_request("C:\\a;b\\", 0), keep("bad"));
    EXPECT_EQ(done["bad"].first, 0);
    // Still the three payloads of jingles, beds and quiet; the refused folder added none.
    EXPECT_EQ(payloads.size(), 3u);
}

}  // namespace
}  // namespace vorna
