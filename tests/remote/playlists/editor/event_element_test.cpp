// The event dialog's kinds and extra fields, the agenda's and the breaks' entries, and what an event
// element puts into the dialog.
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "platform/text/fixed_field.h"
#include "remote/playlists/event_element.h"

namespace vorna {
namespace {

// Checks the functions behind the event dialog by calling them directly with hand-made records,
// without opening a dialog. Expected captions are mostly built from the same language table the
// functions receive, so those checks do not depend on the wording of the texts. The first two
// tests cover what the dialog offers for choice, the last one how an existing element fills its
// fields.
class EventElementTest : public test::EditorFixture {
protected:
    const LanguageTexts& t() { return state->config.texts; }
};

TEST_F(EventElementTest, TheKindsComeInTheirOrderWithTheirCodesAndFields) {
    // The callback supplies the captions of the numbered outputs, so the test fixes their names
    // itself.
    const auto items = event_kind_items(t(), [](int n) { return "EXT" + std::to_string(n) + " / Desk"; });
    std::vector<int> codes;
    for (const ChoiceItem& i : items) codes.push_back(i.code);
    // The order is not numeric: 12 follows 17 and 26 comes before 25, while 5, 13 and 18 are
    // absent. A position is therefore not a code; items[16] below is code 20.
    EXPECT_EQ(codes, (std::vector<int>{1,  2,  3,  4,  6,  7,  8,  9,  10, 11, 16, 17,
                                       12, 14, 15, 19, 20, 21, 22, 23, 24, 26, 25, 27}));
    EXPECT_EQ(items[0].caption, "EXT1 / Desk");
    EXPECT_EQ(items[5].caption, "RELOAD REFRAIN");
    EXPECT_EQ(items[12].caption, "Vorna LIVE Stream");
    EXPECT_EQ(items[16].caption, "VIDEO - WINDOW");
    EXPECT_EQ(items[23].caption, "VIDEO - DESKTOP TICKER");

    struct Case {
        int code;
        bool sequence, text, agenda, button, duration;
        std::string label;
    };
    // Code 254 has a layout although the list above does not offer it, and code 10 shows no extra
    // field at all.
    for (const Case& c :
         {Case{1, false, false, false, false, true, ""},
          Case{9, true, false, false, false, false, "Commercial break:"},
          Case{12, false, true, false, false, true, "Title:"},
          Case{15, false, false, true, false, false, "Number:"},
          Case{20, false, true, false, true, false, "Window:"},
          Case{21, false, true, false, true, false, "Overlay file:"},
          Case{22, false, false, false, false, true, "Time:"},
          Case{23, false, true, false, false, false, "Dtmf:"}, Case{27, false, true, false, false, false, ""},
          Case{254, false, false, false, false, true, ""}, Case{10, false, false, false, false, false, ""}}) {
        const EventFieldLayout l = event_field_layout(c.code, t());
        EXPECT_EQ(l.sequence, c.sequence) << c.code;
        EXPECT_EQ(l.text, c.text) << c.code;
        EXPECT_EQ(l.agenda, c.agenda) << c.code;
        EXPECT_EQ(l.button, c.button) << c.code;
        EXPECT_EQ(l.duration, c.duration) << c.code;
        EXPECT_EQ(l.label_text, c.label) << c.code;
    }
    // Code 22 shows the duration fields under its own "Time:" label and leaves the frame without a
    // caption; code 1 has no label and a captioned frame.
    EXPECT_TRUE(event_field_layout(22, t()).frame_caption.empty());
    EXPECT_EQ(event_field_layout(1, t()).frame_caption, "Duration");
}

TEST_F(EventElementTest, AgendaEntriesAreLabelledByTheirKindAndOnlyUsedOnesAreListed) {
    // Valid entry numbers end at 1000, so the request for 1001 below tests the first one past the
    // end, which gives an empty text.
    std::vector<agenda_record> agenda(1001);
    auto set = [&](int n, std::uint8_t kind, const char* first, const char* second, std::int16_t command) {
        agenda[static_cast<std::size_t>(n)].entry_kind = kind;
        write_field(agenda[static_cast<std::size_t>(n)].first_text, first);
        write_field(agenda[static_cast<std::size_t>(n)].second_text, second);
        agenda[static_cast<std::size_t>(n)].command_kind = command;
    };
    set(3, 1, " News ", " at noon ", 0);
    set(7, 202, "", "break", 0);
    set(9, 205, "ticker", "text", 2);
    // Both texts lose their outer spaces before they are joined with a semicolon.
    EXPECT_EQ(agenda_entry_text(agenda, 3, t()), "News;at noon");
    // The space before the semicolon stays even though the first text is empty.
    EXPECT_EQ(agenda_entry_text(agenda, 7, t()), t().text(95) + " ;break");
    EXPECT_EQ(agenda_entry_text(agenda, 9, t()), t().text(867) + " (ticker);text");
    EXPECT_EQ(agenda_entry_text(agenda, 1001, t()), "");
    EXPECT_EQ(command_kind_text(0, t()), t().text(169) + " " + t().text(611));
    EXPECT_EQ(command_kind_text(4, t()), "");
    const auto items = agenda_items(agenda, t());
    ASSERT_EQ(items.size(), 3u);
    // The code is the entry's number in the table, not its position in the list, so a choice leads
    // back to its record.
    EXPECT_EQ(items[0].code, 3);
    EXPECT_EQ(items[0].caption, "3- News;at noon");
    EXPECT_TRUE(agenda_items(std::vector<agenda_record>(1001), t()).empty());

    // Only record 1 is filled; the blank record 2 must not appear in the list.
    std::vector<sequence_record> breaks(3);
    breaks[1].time_of_day = 7200;
    write_field(breaks[1].slots[0].element_properties.log_title, "Morning break");
    const auto sequences = sequence_items(breaks, t());
    ASSERT_EQ(sequences.size(), 2u);
    // The list opens with an entry of code -1 that stands for no record, so the first real break
    // is at position 1.
    EXPECT_EQ(sequences[0].code, -1);
    EXPECT_EQ(sequences[0].caption, t().text(1263));
    EXPECT_EQ(sequences[1].code, 1);
    // 7200 seconds after midnight become 02:00:00, and the title comes from the break's first
    // slot.
    EXPECT_EQ(sequences[1].caption, "02:00:00 - Morning break");
}

TEST_F(EventElementTest, AnEventElementPrefillsItsNameTextAgendaEntryAndDuration) {
    playout_element e = test::make_element(element_kind::event, "PICTURE.PNG", "C:\\Pictures\\");
    e.sub_type = 21;
    e.duration = 3725;
    EventPrefill p;
    prefill_event_values(e, p);
    EXPECT_EQ(p.code, 21);
    EXPECT_EQ(p.name, "PICTURE.PNG");
    EXPECT_EQ(p.text, "C:\\Pictures\\PICTURE.PNG");
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds; only the sum of the three fields is
    // checked.
    EXPECT_EQ(p.hours * 3600 + p.minutes * 60 + p.seconds, 3725);

    e.sub_type = 22;
    // For code 22 the time comes from this field instead of the duration: 23400 seconds give 6:30,
    // while the duration still set above would give 1:02.
    e.validity_rule.last_day = 6 * 3600 + 30 * 60;
    // A fresh prefill for each case keeps values of an earlier call from satisfying the checks.
    EventPrefill wait;
    prefill_event_values(e, wait);
    EXPECT_EQ(wait.hours, 6);
    EXPECT_EQ(wait.minutes, 30);

    e.sub_type = 15;
    // For code 15 the table index is the agenda entry's number.
    e.table_index = 44;
    e.duration = 200000;  // more than a day shows as the last second of a day
    EventPrefill agenda;
    prefill_event_values(e, agenda);
    EXPECT_EQ(agenda.agenda_entry, 44);
    EXPECT_EQ(agenda.hours, 23);
    EXPECT_EQ(agenda.seconds, 59);

    EventPrefill none;
    prefill_event_values(test::make_element(element_kind::song, "a.mp3"), none);
    // An element that is not an event leaves the code at -1, which is no event kind.
    EXPECT_EQ(none.code, -1);
}

}  // namespace
}  // namespace vorna
