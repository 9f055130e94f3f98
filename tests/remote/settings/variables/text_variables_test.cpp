// Text variables: date shifts and patterns, weather values, song variables and jolly series files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "remote/settings/message_window.h"
#include "remote/settings/shell_context.h"
#include "remote/settings/text_variables.h"
#include "support/settings_support.h"
#include "support/test_support.h"

using namespace vorna;

namespace {

// Gives each test the same surroundings: a fixed reference time, a small weather table and a
// presenter that records messages. The tests vary context_ or reference_ and go through expand().
class TextVariables : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        texts_.set(401, "Error");
        texts_.set(912, "Text variables");
        set_ui_texts(&texts_);
        set_message_presenter(&presenter_);
        weather_.resize(kWeatherCities);
        std::memset(weather_.data(), 0, weather_.size() * sizeof(weather_entry));
        // The row index is the number written in the variable, so this row answers to %city01% and
        // %tempnow01%.
        weather_entry& rome = weather_[1];
        // Padded on purpose: the expected text is plain "Rome", so the blanks must be trimmed.
        write_field(rome.city_name, "  Rome ");
        rome.temperature_now = 21;
        rome.felt_temperature = 23;
        rome.temperature_min = 14;
        rome.forecast1_temperature_min = 15;
        rome.forecast2_temperature_max = 27;
        rome.humidity = 64;
        rome.wind = 12;
        rome.weather_code = 800;
        rome.forecast1_weather_code = 801;
        write_field(rome.weather_description, "clear sky");
        write_field(rome.forecast2_description, "rain");
        // Reached as %humi7%, which shows that a single digit also works.
        weather_[7].humidity = 88;
        // Row 20 is the highest that can be used, and its value checks that a minus sign survives.
        weather_[20].temperature_now = -4;
        context_.weather = weather_;
    }
    void TearDown() override {
        remove_message_presenter(&presenter_);
        set_ui_texts(nullptr);
        AppFolderFixture::TearDown();
    }

    // Takes the text by value because expand_placeholders writes its result into the string it is
    // given; this way literals can be passed and the caller's text stays as it was.
    std::string expand(std::string text, int mode = 0) {
        return expand_placeholders(text, mode, reference_, context_);
    }
    std::string log() { return test::read_text(debug_log_path()); }

    // Thursday 14 May 2026, 10:30:15.
    double reference_ = ole_from_civil(2026, 5, 14, 10, 30, 15);
    LanguageTexts texts_;
    test::RecordingPresenter presenter_;
    std::vector<weather_entry> weather_;
    TextVariableContext context_;
};

}  // namespace

TEST_F(TextVariables, DatesShiftsWeatherAndSongVariables) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each case starts again from Thursday 14 May, 10:30, so a shift does not leak into the next
    // one. Hour shifts carry into the date: 10:30 plus 14 hours is 00:30 on Friday, hence "Friday
    // 00". Day shifts count whole days: 14 minus 7 gives "07.05".
    for (const Case& c : {
             // Shifts act on the variables after them.
             Case{"%day+1%%dddd%", "Friday"},
             Case{"%dddd%%day+1%", "Thursday"},
             Case{"%day-7%%dd%.%mm%", "07.05"},
             Case{"%hour-2%%hh%", "08"},
             Case{"%hour+14%%dddd% %hh%", "Friday 00"},
             Case{"News %yyyy%-%dd/mm%.mp3", "News 2026-14/05.mp3"},
             Case{"%dddd!%", "THURSDAY"},
             Case{"%ddddi%", "Thursday"},
             Case{"%dn%/%dn!%", "Th/TH"},
             Case{"%day+4%%dn!%", "MO"},
             // Texts that are no variables stay as they are.
             Case{"50% off", "50% off"},
             Case{"50% off, 20% on", "50% off, 20% on"},
             Case{"%Tempnow01%", "%Tempnow01%"},
             Case{"open %dddd", "open %dddd"},
             Case{"%%", "%%"},
             // Song variables have no value here.
             Case{"%ar% - %sa%", " - "},
             Case{"%sy%%sd%%sg12%x", "x"},
             // The weather of a city by its two-digit number.
             Case{"%city01%: %tempnow01% (%feelslike01%)", "Rome: 21 (23)"},
             Case{"%tempmin01%/%forecast1tempmin01%/%forecast2tempmax01%", "14/15/27"},
             Case{"%humi1% %humi7% %wind01%", "64 88 12"},
             Case{"%weathercode01% %forecast1weathercode01%", "800 801"},
             Case{"%weather01%, then %forecast2weather01%", "clear sky, then rain"},
             Case{"%tempnow20%", "-4"},
             Case{"%tempnow%", "0"},
         }) {
        EXPECT_EQ(expand(c.text), c.expected) << c.text;
    }
}

TEST_F(TextVariables, TheTextIsAlsoWrittenBack) {
    std::string text = "%dddd%";
    // The result arrives twice, as the return value and in the argument, so a caller that still
    // needs the template has to keep a copy.
    EXPECT_EQ(expand_placeholders(text, 0, reference_, context_), "Thursday");
    EXPECT_EQ(text, "Thursday");
}

TEST_F(TextVariables, CitiesOutsideTheTableAndDatesOutsideTheRangeStayWithALogLine) {
    // One past the last row: 20 still has a value in the test above.
    EXPECT_EQ(expand("%tempnow21%"), "%tempnow21%");
    EXPECT_EQ(expand("%humi-1% ok"), "%humi-1% ok");
    EXPECT_NE(log().find("weather city 21 is not in the weather table"), std::string::npos);
    // With an empty table even city 0 is out of range, so the variable stays as written.
    context_.weather = {};
    EXPECT_EQ(expand("%city00%"), "%city00%");

    // OLE dates count days from 30 December 1899, and the lowest valid one is -657434, the first
    // day of the year 100.
    reference_ = -700000;  // before the year 100
    EXPECT_EQ(expand("%dddd% %dn%"), "%dddd% %dn%");
    EXPECT_NE(log().find("%dddd%: the date lies outside the date range"), std::string::npos);
    // Values out of range are only logged; the user sees no message for them.
    EXPECT_TRUE(presenter_.shown.empty());
}

// ---- jolly series ---------------------------------------------------------------------------------------

class JollyFiles : public TextVariables {
protected:
    void SetUp() override {
        TextVariables::SetUp();
        folder_ = app() + "News/";
        std::filesystem::create_directories(folder_);
        // Notes each path before it answers, so the tests can check the order of the search as
        // well as what it found.
        context_.media_found = [this](const std::string& path) {
            tried_.push_back(path);
            return std::filesystem::exists(path);
        };
    }
    void make(const std::string& path) { test::write_text(path, "x"); }
    // The counter file is named after the text in front of the variable, without folder or
    // extension.
    std::string counter_file(const std::string& name) { return app() + "Temp/Jolly0/" + name; }

    std::string folder_;
    std::vector<std::string> tried_;
};

TEST_F(JollyFiles, TriesTheNextNumberThenTheBareNameThenOneAndSavesWhereItStopped) {
    std::filesystem::create_directories(app() + "Temp/Jolly0");
    // A counter file holds the last number, a comma, the folder in quotes and a line end.
    test::write_text(counter_file("news"), "2,\"\"\r\n");
    make(folder_ + "news1.mp3");
    const std::string tmpl = folder_ + "news%0%.mp3";
    // From counter 2 the search tries news3, then news without a number, then news1, which is the
    // only file there.
    EXPECT_EQ(expand(tmpl), folder_ + "news1.mp3");
    EXPECT_EQ(tried_,
              (std::vector<std::string>{folder_ + "news3.mp3", folder_ + "news.mp3", folder_ + "news1.mp3"}));
    // The number that was found is saved, not the one first tried, and the folder is filled in.
    EXPECT_EQ(test::read_text(counter_file("news")), "1,\"" + folder_ + "\"\r\n");

    // Next time: 2 is there.
    make(folder_ + "news2.mp3");
    // The saved 1 makes 2 the first number tried, and this time the file exists.
    EXPECT_EQ(expand(tmpl), folder_ + "news2.mp3");
    EXPECT_EQ(test::read_text(counter_file("news")), "2,\"" + folder_ + "\"\r\n");
}

TEST_F(JollyFiles, CounterFilesMissingGarbageOrNegativeStartAtZero) {
    const std::string tmpl = folder_ + "spot%0%.mp3";
    make(folder_ + "spot1.mp3");
    // No counter file yet: 0 + 1.
    EXPECT_EQ(expand(tmpl), folder_ + "spot1.mp3");
    EXPECT_EQ(test::read_text(counter_file("spot")), "1,\"" + folder_ + "\"\r\n");

    for (const char* content : {"garbage", "", "-5,\"x\""}) {
        // Overwrites the 1 that the pass before has saved, so that each content is judged on its
        // own.
        test::write_text(counter_file("spot"), content);
        tried_.clear();
        EXPECT_EQ(expand(tmpl), folder_ + "spot1.mp3") << content;
        // The result alone would not prove a start at 0: from counter 1 the search would try spot2
        // and spot, then reach spot1 as well. Only the first path tried tells the two apart.
        EXPECT_EQ(tried_.front(), folder_ + "spot1.mp3") << content;
    }
    EXPECT_NE(log().find("Jolly counter -5 of " + counter_file("spot") + " counts as 0"), std::string::npos);
}

TEST_F(JollyFiles, NothingFoundGivesNoNumberAndOffsetsOnlyLook) {
    const std::string tmpl = folder_ + "id%0%.wav";
    // Only two names when the counter is 0 after moving; it stops at the last one tried.
    EXPECT_EQ(expand_jolly(folder_ + "id%0-3%.wav", 0, context_), 1);
    EXPECT_EQ(tried_, (std::vector<std::string>{folder_ + "id.wav", folder_ + "id1.wav"}));
    EXPECT_FALSE(std::filesystem::exists(counter_file("id")));  // an offset never saves

    // Made by hand, because the call above saved nothing that would have needed the folder.
    std::filesystem::create_directories(app() + "Temp/Jolly0");
    test::write_text(counter_file("id"), "4,\"\"\r\n");
    make(folder_ + "id6.wav");
    // The offset replaces the usual step of one: 4 + 2 gives 6, not 7.
    EXPECT_EQ(expand(folder_ + "id%0+2%.wav"), folder_ + "id6.wav");
    EXPECT_EQ(test::read_text(counter_file("id")), "4,\"\"\r\n");

    // A negative mode only looks.
    make(folder_ + "id5.wav");
    // Looks at 4 + 1 = 5 like a normal expansion, but the counter file keeps its 4.
    EXPECT_EQ(expand(tmpl, -1), folder_ + "id5.wav");
    EXPECT_EQ(test::read_text(counter_file("id")), "4,\"\"\r\n");

    // Nothing at all: the variable disappears.
    tried_.clear();
    // The result is not a promise that the file exists: none.wav is returned although no such file
    // was made.
    EXPECT_EQ(expand(folder_ + "none%0%.wav"), folder_ + "none.wav");
}

TEST_F(JollyFiles, ANameWithoutFolderIsLookedForInTheCounterFolderOrTheFolderList) {
    // The empty entry is skipped, as the two paths in tried_ show; the others are searched in list
    // order.
    const std::vector<std::string> folders{"", app() + "Other/", folder_};
    context_.folders = folders;
    make(folder_ + "jingle1.mp3");
    // The folder where the file was found is not added: a name given without a folder comes back
    // without one.
    EXPECT_EQ(expand("jingle%0%.mp3"), "jingle1.mp3");
    EXPECT_EQ(tried_, (std::vector<std::string>{app() + "Other/jingle1.mp3", folder_ + "jingle1.mp3"}));

    // A counter file that names a folder sends the search there.
    test::write_text(counter_file("jingle"), "1,\"" + folder_ + "\"\r\n");
    make(folder_ + "jingle2.mp3");
    tried_.clear();
    EXPECT_EQ(expand("jingle%0%.mp3"), "jingle2.mp3");
    // Only the folder from the counter file is searched; Other, which stands earlier in the list,
    // is not tried.
    EXPECT_EQ(tried_, (std::vector<std::string>{folder_ + "jingle2.mp3"}));

    // Minilists are looked for in the playlist folder.
    std::filesystem::create_directories(app() + "Download/Playlist");
    make(app() + "Download/Playlist/Show1.mpl");
    EXPECT_EQ(expand("Show%0%.mpl"), "Show1.mpl");
}

TEST_F(JollyFiles, CounterFileNamesStayInsideTheCounterFolder) {
    // Drops the folder, also one with backslashes, and everything from the variable on.
    EXPECT_EQ(jolly_counter_path("C:\\News\\news%0%.mp3"), app() + "Temp/Jolly0/news");
    EXPECT_EQ(jolly_counter_path("%0%.mp3"), app() + "Temp/Jolly0/-");
    // Dots alone would lead out of the counter folder, so they are replaced by "-", just like an
    // empty name.
    EXPECT_EQ(jolly_counter_path("..%0%"), app() + "Temp/Jolly0/-");
    // Characters that are not allowed in Windows file names are left out, which turns "a:b*?" into
    // "ab".
    EXPECT_EQ(jolly_counter_path("a:b*?%0%.mp3"), app() + "Temp/Jolly0/ab");
}

TEST_F(TextVariables, AFailureShowsTheMessageAndKeepsWhatWasExpanded) {
    // The name in the template has no folder, so it takes a folder list for the search to reach
    // media_found at all.
    const std::vector<std::string> folders{"/srv/jingles/"};
    context_.folders = folders;
    context_.media_found = [](const std::string&) -> bool { throw std::runtime_error("engine gone"); };
    // The date was expanded before the exception and is kept, while the variable that failed stays
    // as written. The exception does not reach the caller.
    EXPECT_EQ(expand("%dddd% %0%.mp3"), "Thursday %0%.mp3");
    ASSERT_EQ(presenter_.shown.size(), 1u);
    EXPECT_NE(presenter_.shown[0].caption.find("Text variables"), std::string::npos);
    const std::string& label = presenter_.shown[0].label;
    EXPECT_NE(label.find("Error\r\n0\r\n"), std::string::npos) << label;
    EXPECT_NE(label.find("engine gone"), std::string::npos);
    // The message ends with the text as far as it was expanded, which shows the user where it
    // stopped.
    EXPECT_NE(label.find("\r\nThursday %0%.mp3"), std::string::npos);
}
