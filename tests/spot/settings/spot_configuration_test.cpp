// The spot program's configuration: the holiday editor, the purge period, the folder clean-up (which
// keeps entry 0 and repairs only the customers' media-file items of the dropped folders) and the
// sub-folder walk of the add button.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/clock.h"
#include "platform/text/fixed_field.h"
#include "spot/schedule/break_schedule.h"
#include "spot/settings/spot_configuration.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
constexpr std::int32_t kToday = 46377;  // 21 December 2026
// Days are counted one by one, so kChristmas2026 is kToday + 4. The two Christmas values lie 8035
// days apart, 22 years with five leap days, and share only their day and month.
constexpr std::int32_t kChristmas2004 = 38346;
constexpr std::int32_t kChristmas2026 = 46381;

// A test gets a fresh state with the folder list, the schedule and the configuration built on it,
// and sets up its case by writing the tables in state directly. The watch counts how often the
// schedule reports written breaks, which is how a test sees that a change made through the
// configuration reached the schedule's listeners.
class SpotConfigurationTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        state = std::make_unique<SpotState>();
        state->config.texts.set(1231, "Purge after");
        state->config.texts.set(833, "months");
        // Both tables handed over belong to state, and config takes the folder list and the
        // schedule by reference, so the objects have to be made in this order.
        folders = std::make_unique<FolderList>(
            FolderTable{state->config.folder_texts.all(), state->config.folder_last_use.all()}, app(), 384);
        schedule = std::make_unique<BreakSchedule>(ScheduleView::of(*state));
        schedule->watch(&watch);
        config = std::make_unique<SpotConfiguration>(*state, *folders, *schedule);
    }
    void TearDown() override {
        std::error_code ec;
        // With an error code remove_all reports a failure instead of throwing, so a folder that
        // cannot be deleted does not keep the base TearDown from running.
        fs::remove_all(short_, ec);
        AppFolderFixture::TearDown();
    }
    // Under a short folder: an element keeps a folder of at most 128 bytes.
    std::string make_folder(const std::string& relative) {
        fs::create_directories(short_ + relative);
        return short_ + relative;
    }
    playout_element& item(std::size_t customer, int slot, std::uint8_t kind, const std::string& second) {
        // Growing the table can move its records and leave a reference from an earlier call
        // dangling. A test that keeps several of them sizes the table first.
        if (state->breaks.customer_table.size() <= customer)
            state->breaks.customer_table.resize(customer + 1);
        playout_element& e = state->breaks.customer_table[customer].slots[slot];
        e.kind = kind;
        write_field(e.second_text, second);
        return e;
    }

    std::string short_ = test::make_short_folder("vsc");
    ManualClock clock{46377.5};
    ScopedClock clock_scope{clock};
    std::unique_ptr<SpotState> state;
    std::unique_ptr<FolderList> folders;
    std::unique_ptr<BreakSchedule> schedule;
    struct Watch final : BreakWatch {
        int told = 0;
        void breaks_written() override { ++told; }
    } watch;
    std::unique_ptr<SpotConfiguration> config;
};

TEST_F(SpotConfigurationTest, HolidaysMatchByDayAndMonthAndFillFreedEntries) {
    auto& table = state->program.holiday_table;
    table[3] = kChristmas2004;
    table[5] = -7;  // never shown, never reused
    // 25 December 2004 in entry 3 already covers 25 December 2026, so nothing is stored. The same
    // -1 answers a full table further down.
    EXPECT_EQ(config->add_holiday(kChristmas2026), -1);
    const auto rows = config->holiday_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "12/25  -  25 December");
    EXPECT_EQ(rows[0].entry, 3);

    config->remove_holiday(3);
    EXPECT_EQ(config->add_holiday(kChristmas2026), 0);  // the first free entry
    EXPECT_EQ(table[0], kChristmas2026);

    // 46023 is 1 January 2026, so the loop writes consecutive January days and overwrites the -7
    // as well. None of them is 25 December, so the -1 below comes from the full table and not from
    // a match.
    for (std::size_t i = 0; i < kSpotHolidays; ++i) table[i] = 46023 + static_cast<std::int32_t>(i);
    EXPECT_EQ(config->add_holiday(kChristmas2026), -1);  // the seventeenth does nothing
    EXPECT_EQ(config->holiday_rows().size(), kSpotHolidays);
}

TEST_F(SpotConfigurationTest, PurgePeriodRunsOneToTwelve) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 1}, {1, 1}, {7, 7}, {12, 12}, {13, 12}};
    for (const auto& [given, kept] : cases) {
        config->set_purge_months(given);
        EXPECT_EQ(state->config.settings->spot_purge_months, kept) << given;
    }
    // The last case, 13, was held at 12, and that value stands between the two texts set in SetUp.
    EXPECT_EQ(config->purge_text(), "Purge after 12 months");
}

TEST_F(SpotConfigurationTest, OptimiseKeepsEntryZeroAndRepairsOnlyMediaItemsOfDroppedFolders) {
    auto& texts = state->config.folder_texts;
    auto& days = state->config.folder_last_use;
    const std::string download = make_folder("Download/Spot/");
    const std::string fresh = make_folder("fresh/");
    const std::string old = make_folder("old/");
    const std::string gone = short_ + "gone/";
    texts[0] = download;
    // The limit of 90 days is inclusive: last use on day 46287 keeps a folder, day 46286 drops it.
    // The entry used today is dropped all the same, because its folder was never made on disk.
    texts[1] = fresh, days[1] = kToday - 90;
    texts[2] = old, days[2] = kToday - 91;
    texts[3] = gone, days[3] = kToday;

    // The full size is set before the references are taken, since item() would otherwise resize
    // between them.
    state->breaks.customer_table.resize(3);
    playout_element& of_old = item(1, 1, element_kind::media_file, old);
    playout_element& of_gone = item(2, 39, element_kind::media_file, gone);
    playout_element& of_fresh = item(2, 2, element_kind::media_file, fresh);
    playout_element& event = item(2, 3, element_kind::event, old);  // a second text, not a folder
    // Slot 0 has the same kind and folder text as the repaired item in slot 1, yet it must keep
    // its text: the repair leaves slot 0 out.
    playout_element& band = item(1, 0, element_kind::media_file, old);

    const auto removed = config->optimise_folders();
    EXPECT_EQ(removed, (std::vector<std::string>{old, gone}));
    EXPECT_EQ(texts[0], download);
    EXPECT_EQ(texts[1], fresh);
    EXPECT_TRUE(texts[2].empty());
    EXPECT_TRUE(texts[3].empty());
    EXPECT_EQ(read_field(of_old.second_text), "");
    EXPECT_EQ(read_field(of_gone.second_text), "");
    EXPECT_EQ(read_field(of_fresh.second_text), fresh);
    EXPECT_EQ(read_field(event.second_text), old);
    EXPECT_EQ(read_field(band.second_text), old);
    EXPECT_EQ(state->spot.customers_modified, kModified);
    // Two items were repaired, but the watch is told once for the whole run.
    EXPECT_EQ(watch.told, 1);  // the schedule tab makes its rows again

    // Nothing dropped: nothing repaired, the flag left alone.
    state->spot.customers_modified = 0;
    // The 90-day folder is still within the limit, so a second run finds nothing to drop. The flag
    // was cleared first to show that such a run does not set it.
    EXPECT_TRUE(config->optimise_folders().empty());
    EXPECT_EQ(state->spot.customers_modified, 0);
    EXPECT_EQ(watch.told, 1);
    EXPECT_EQ(texts[0], download);
}

TEST_F(SpotConfigurationTest, SubFolderWalkOffersOnlyFoldersNotInTheList) {
    const std::string top = make_folder("top/");
    make_folder("top/b/");
    make_folder("top/a/");
    make_folder("top/c/");
    test::write_text(top + "file.mp3", "x");
    // With c/ in the list only a/ and b/ are new. They come back in name order although b/ was
    // made first, and file.mp3 is passed over because it is no folder.
    folders->aggiorna_percorsi(top + "c/", true);
    EXPECT_EQ(config->new_subfolders(top), (std::vector<std::string>{top + "a/", top + "b/"}));
    EXPECT_TRUE(config->new_subfolders(short_ + "none/").empty());
}

TEST(SameFolderText, IgnoresCaseSeparatorsAndTheTrailingSeparator) {
    EXPECT_TRUE(same_folder_text("C:\\Music\\Spots\\", "c:/music/spots"));
    EXPECT_FALSE(same_folder_text("/music/spots/", "/music/spot/"));
    // Two empty texts count as different, so a blank entry does not match another blank one.
    EXPECT_FALSE(same_folder_text("", ""));
}

}  // namespace
}  // namespace vorna
