// The editor's file lists: the day test of a playlist's name with its colours, the columns of a row,
// the name and day filters, the titles of the view choice, expired rows and the CSV file of a list.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor_fixture.h"
#include "platform/core/ole_date.h"
#include "remote/playlists/playlist_catalogue.h"

namespace vorna {
namespace {

using test::EditorFixture;

class CatalogueTest : public EditorFixture {
protected:
    PlaylistDayContext context() { return editing->day_context(); }
    std::int32_t today = 46377;  // Monday 21 December 2026
};

TEST_F(CatalogueTest, VerificaplaylistTellsTheDaysAPlaylistAppliesOnAndColoursItsRange) {
    struct Case {
        const char* name;
        std::int32_t day;
        int result;
        std::uint32_t text, back;  // the colours after the test (the page's before it: 1 on 2)
    };
    const std::int32_t dec3 = ole_day_from_civil(2026, 12, 3), dec4 = dec3 + 1;
    const Case cases[] = {
        // A range that starts tomorrow, one that ended yesterday, a ticked weekday inside the range.
        {"0812-SuMoTuWeThFrSa------_News__221226__311226.vornap", today, 0, kFutureText, kFileRowBack},
        {"0812-SuMoTuWeThFrSa------_News__011226__201226.vornap", today, 0, 0, kExpiredBack},
        {"0812---Mo----------------_News__011226__311226.vornap", today, -1, 1, 2},
        // A weekday that is not ticked; the playlist of one date.
        {"0812-----Tu--------------_News.vornap", today, 0, 1, 2},
        {"0812-21122026------------_News.vornap", today, -1, 1, 2},
        // The odd-days code: not on the 3rd of the month, on the 4th; the holidays-only code.
        {"0812-SuMoTuWeThFrSaOD----_News.vornap", dec3, 0, 1, 2},
        {"0812-SuMoTuWeThFrSaOD----_News.vornap", dec4, -1, 1, 2},
        {"0812-SuMoTuWeThFrSa----++_News.vornap", today, 0, 1, 2},
        // m3u lists apply while the studio names no text for them.
        {"anything.m3u", today, -1, 1, 2},
    };
    for (const Case& c : cases) {
        FileRowColours colours{1, 2};
        EXPECT_EQ(verificaplaylist(c.name, c.day, colours, context()), c.result) << c.name << " " << c.day;
        EXPECT_EQ(colours.text, c.text) << c.name;
        EXPECT_EQ(colours.back, c.back) << c.name;
    }
    write_field(state->config.studio_settings->playlist_check_folder, "Studio_%yyyy%");
    PlaylistDayContext checked = context();
    checked.expand_placeholders = [](std::string_view text, std::int32_t) {
        return std::string(text.substr(0, 7)) + "2026";
    };
    FileRowColours colours;
    EXPECT_EQ(verificaplaylist("Studio_2026_news.m3u", today, colours, checked), -1);
    EXPECT_EQ(verificaplaylist("Studio_2025_news.m3u", today, colours, checked), 0);
}

TEST_F(CatalogueTest, ARowShowsHoursTitleDaysAndRangeAndSortsItsDatesByYear) {
    using Columns = std::array<std::string, kFileListColumns>;
    EXPECT_EQ(playlist_file_columns(1, "0812---Mo------Fr--------_Morning__140526__180526.vornap"),
              (Columns{"0812", "Morning", "------", "140526", "180526", "260514", "260518"}));
    // An older name with a date in front of the title; a name of another form; a minilist.
    EXPECT_EQ(playlist_file_columns(3, "0812-211226_Evening.vornap")[2], "21.12.26");
    EXPECT_EQ(playlist_file_columns(1, "edit_list.vornap"),
              (Columns{"edit_list", "edit_list", "", "", "", "", ""}));
    EXPECT_EQ(playlist_file_columns(4, "radio.m3u")[0], "radi");
    EXPECT_EQ(playlist_file_columns(2, "0812-block.mpl")[0], "0812-block");
    EXPECT_EQ(dammitioloplaylist("0812---Mo------Fr--------_Morning__140526__180526.vornap"), "Morning");
    EXPECT_EQ(dammitioloplaylist("edit_list.vornap"), "list");
    EXPECT_EQ(dammitioloplaylist("plain.vornap"), "plain");
}

TEST_F(CatalogueTest, TheFileListsKeepWhatTheirPatternAndDayFilterAsk) {
    const std::string folder = playlist_folder();
    const char* names[] = {"1012-SuMoTuWeThFrSa------_Morning.vornap",                // every day
                           "0812-----Tu--------------_Morning.vornap",                // Tuesdays
                           "2023-SuMoTuWeThFrSa------_Night__281226__311226.vornap",  // from next week
                           "0608-SuMoTuWeThFrSa------_Early__011226__101226.vornap",  // ended
                           "radio.m3u",
                           "block.mpl"};
    for (const char* n : names) write_playlist(folder, n, "T", 1);
    auto listed = [&](int page, const std::string& pattern, int filter) {
        std::vector<std::string> out;
        for (const PlaylistFileRow& r : list_playlist_files(page, pattern, filter, today, context()))
            out.push_back(r.file_name);
        return out;
    };
    using Names = std::vector<std::string>;
    // Sorted by the hours column; the m3u lists after the playlists' names in that order.
    EXPECT_EQ(listed(1, "*", day_filter::all), (Names{names[3], names[1], names[0], names[2], "radio.m3u"}));
    EXPECT_EQ(listed(1, "*", day_filter::applies), (Names{names[0], "radio.m3u"}));
    EXPECT_EQ(listed(1, "*", day_filter::does_not_apply), (Names{names[3], names[1], names[2]}));
    EXPECT_EQ(listed(1, "*", day_filter::still_to_come), (Names{names[2]}));
    EXPECT_EQ(listed(1, "*", day_filter::first_weekday + 2), (Names{names[1], names[0], "radio.m3u"}))
        << "Tuesday";
    EXPECT_EQ(listed(1, "*_morning", day_filter::all), (Names{names[1], names[0]}));
    EXPECT_EQ(listed(1, "*NIGHT", day_filter::all), (Names{names[2]}));
    EXPECT_EQ(listed(2, "*", day_filter::all), (Names{"block.mpl"}));
    const auto rows = list_playlist_files(1, "*", day_filter::all, today, context());
    EXPECT_EQ(rows[0].colours.back, kExpiredBack);
    EXPECT_EQ(rows[1].colours.text, editor_page_text_colour(1)) << "not applying today, but without a range";
    EXPECT_EQ(rows[3].colours.text, kFutureText);

    EXPECT_EQ(playlist_titles(1), (Names{"Early", "Morning", "Night", "radio"}));
    EXPECT_EQ(playlist_name_pattern(1, "  morn ", ""), "*morn");
    EXPECT_EQ(playlist_name_pattern(1, "morn", "Night"), "*_Night");
    EXPECT_EQ(playlist_name_pattern(2, "morn", "Night"), "*morn");
}

TEST_F(CatalogueTest, OnlyRowsWhoseTwoDatesHavePassedAreExpired) {
    struct Case {
        const char* from;
        const char* to;
        bool expired;
    };
    for (const Case& c :
         {Case{"201226", "201226", true}, Case{"011226", "", false}, Case{"", "201226", false},
          Case{"011226", "211226", false}, Case{"", "", false}, Case{"xx", "201226", false}})
        EXPECT_EQ(file_row_expired(c.from, c.to, today), c.expired) << c.from << "-" << c.to;
    const std::vector<std::int32_t> days = generator_days(today);
    ASSERT_EQ(days.size(), 14u);
    EXPECT_EQ(days.front(), today + 1);
    EXPECT_EQ(days.back(), today + 14);
}

TEST_F(CatalogueTest, AFileListsCsvHasTheCaptionedColumnsQuotedWhereNeeded) {
    const std::string path = file_list_csv_path("Playlist", 46377.5);
    EXPECT_EQ(path, app() + "CSV/Playlist_21122026.csv");
    ASSERT_TRUE(write_file_list_csv(path, {"Time", "Title"}, {{"0812", "Rock; Pop"}, {"1012", " \"Best\""}}));
    EXPECT_EQ(test::read_text(path),
              "\xEF\xBB\xBFTime;Title\r\n0812;\"Rock; Pop\"\r\n1012;\"\"\"Best\"\"\"\r\n");
    // A folder that cannot hold the file: nothing is written, the error comes back.
    test::write_text(app() + "CSV/blocked", "a file");
    ErrorInfo error;
    EXPECT_FALSE(write_file_list_csv(app() + "CSV/blocked/x.csv", {"Time"}, {}, &error));
}

}  // namespace
}  // namespace vorna
