// The spot program's loaders of the studio's data files: whole files taken, cut and over-long files
// and refused versions left out with a log line and the table untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/records/byte_io.h"
#include "platform/text/fixed_field.h"
#include "remote/settings/operator_messages.h"
#include "spot/schedule/studio_data_loaders.h"
#include "tests/support/test_support.h"

namespace vorna {
namespace {

// The loaders' messages are the test's own.
class StudioDataLoadersTest : public test::AppFolderFixture, public OperatorMessages {
protected:
    // The base fixture is set up first because the lines after it use app(). The tables, the genre
    // list and the Download folder must be there before a test loads anything, and the fixture
    // passes itself as the receiver of the messages.
    void SetUp() override {
        AppFolderFixture::SetUp();
        std::filesystem::create_directories(app() + "Download");
        random = std::make_unique<RandomTables>();
        media = std::make_unique<MediaTables>();
        // The old names make it visible whether a load replaced or emptied an entry. The loaders
        // get a span over these five strings, so the vector must not be resized afterwards.
        genres.assign(5, "old");
        loaders = std::make_unique<StudioDataLoaders>(*random, *media, std::span<std::string>(genres), texts,
                                                      app(), *this);
    }
    void show_message(const std::string&, const std::string& text, int) override { messages.push_back(text); }
    // Keeps only the latest version reported, which lets a test see which refusals came through
    // here.
    void report_wrong_file_version(const std::string&, float v) override { refused_version = v; }
    std::string file(const char* name) { return app() + "Download/" + name; }

    // Builds a file of zeroed records behind a version number. Other record counts than 1001 give
    // a file of the wrong size with a valid version.
    std::vector<std::uint8_t> agenda_file(float version, std::size_t records = 1001) {
        std::vector<std::uint8_t> body(records * sizeof(agenda_record));
        // The one byte that is not zero shows whether the records reached the table. The guard
        // keeps the write inside a body of seven records or fewer.
        if (records > 7) body[7 * sizeof(agenda_record) + 8] = 202;  // entry 7's kind
        return test::with_version(body, version);
    }

    LanguageTexts texts;
    std::unique_ptr<RandomTables> random;
    std::unique_ptr<MediaTables> media;
    std::vector<std::string> genres;
    // Declared after the tables and texts it was given, so it is destroyed before them.
    std::unique_ptr<StudioDataLoaders> loaders;
    std::vector<std::string> messages;
    float refused_version = 0;
};

TEST_F(StudioDataLoadersTest, AgendaVersionsAndSizes) {
    struct Case {
        float version;
        std::size_t records;
        std::size_t extra;
        StudioFileLoad expected;
    };
    const Case cases[] = {
        {8.81f, 1001, 0, StudioFileLoad::loaded},  {8.43f, 1001, 0, StudioFileLoad::loaded},
        {8.82f, 1001, 0, StudioFileLoad::refused}, {8.35f, 1001, 0, StudioFileLoad::refused},
        {8.81f, 1000, 0, StudioFileLoad::refused},  // cut
        {8.81f, 1001, 1, StudioFileLoad::refused},  // over-long
    };
    for (const Case& c : cases) {
        // Cleared for each case, since a 202 left by an earlier load would hide a refused file
        // that still changed the table.
        media->agenda_table[7].entry_kind = 0;
        auto bytes = agenda_file(c.version, c.records);
        bytes.resize(bytes.size() + c.extra);
        test::write_bytes(file("VornaAgenda.dat"), bytes);
        EXPECT_EQ(loaders->load_agenda_file(), c.expected) << c.version << " " << c.records << " " << c.extra;
        EXPECT_EQ(media->agenda_table[7].entry_kind, c.expected == StudioFileLoad::loaded ? 202 : 0);
    }
    // The cut and over-long files came after 8.35 and carried 8.81. The value is still 8.35, so a
    // wrong size is not reported as a wrong version.
    EXPECT_FLOAT_EQ(refused_version, 8.35f);
    // A record is 548 bytes and the version 4: 1000 * 548 + 4 = 548004 for the cut file, 1001 *
    // 548 + 4 = 548552 for a whole one.
    EXPECT_TRUE(test::log_mentions("VornaAgenda.dat - the file holds 548004 bytes, not 548552"));
    std::filesystem::remove(file("VornaAgenda.dat"));
    EXPECT_EQ(loaders->load_agenda_file(), StudioFileLoad::missing);
}

TEST_F(StudioDataLoadersTest, RandomCategoriesWithAnyVersion) {
    std::vector<std::uint8_t> body(5001 * sizeof(random_category_record));
    // The kind is the first byte of this record, so writing at the start of record 3 sets it.
    body[3 * sizeof(random_category_record)] = 4;
    test::write_bytes(file("VornaRandom.dat"), test::with_version(body, 1.0f));
    EXPECT_EQ(loaders->load_random_files(), StudioFileLoad::loaded);
    EXPECT_EQ(random->random_table[3].entry_kind, 4);

    random->random_table[3].entry_kind = 0;
    body.resize(body.size() - 100);  // cut inside the last category
    // Written with 8.81 so that only the missing 100 bytes can be the cause of the refusal.
    test::write_bytes(file("VornaRandom.dat"), test::with_version(body, 8.81f));
    EXPECT_EQ(loaders->load_random_files(), StudioFileLoad::refused);
    EXPECT_EQ(random->random_table[3].entry_kind, 0);
    // Counted over both loads: the whole file gave no message and the cut one gave exactly one.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(test::log_mentions("VornaRandom.dat - the file holds"));
}

TEST_F(StudioDataLoadersTest, UrlTableAndChooserRows) {
    std::vector<std::uint8_t> body(256 * sizeof(url_entry));
    // Gives a typed view into the raw bytes, so the fields are written straight into the file's
    // body. The pointers hold only while the body is not resized.
    auto entry = [&](int i) { return reinterpret_cast<url_entry*>(body.data() + i * sizeof(url_entry)); };
    write_field(entry(7)->name, "Radio Seven");
    write_field(entry(7)->address, "http://seven/");
    write_field(entry(8)->name, "No address");
    write_field(entry(120)->name, "Hundred twenty");
    write_field(entry(120)->address, "http://x/");
    write_field(entry(121)->name, "Free");
    write_field(entry(121)->address, "http://free/");
    // This entry has both a name and an address, so only the mark can keep it out of the rows.
    // Entry 8 is left out for its empty address.
    entry(121)->temporary_mark = -1;
    test::write_bytes(file("VornaCacheUrl.dat"), test::with_version(body, 8.81f));
    EXPECT_EQ(loaders->load_url_table(), StudioFileLoad::loaded);
    const auto rows = loaders->url_choices();
    ASSERT_EQ(rows.size(), 2u);
    // The number is padded to three places, which lines up 7 with 120, while the row's index keeps
    // the table position.
    EXPECT_EQ(rows[0].text, "  7 - Radio Seven");
    EXPECT_EQ(rows[0].index, 7);
    EXPECT_EQ(rows[1].text, "120 - Hundred twenty");

    // Over-long and cut files keep the table.
    auto longer = test::with_version(body, 8.81f);
    longer.push_back(0);
    test::write_bytes(file("VornaCacheUrl.dat"), longer);
    EXPECT_EQ(loaders->load_url_table(), StudioFileLoad::refused);
    // The file was one byte too long, so it now ends 1999 bytes short.
    longer.resize(longer.size() - 2000);
    // Entry 7 is blanked in the file, behind the 4 bytes of the version. A loader that copied
    // entries before checking the size would lose Radio Seven, and the last check would find one
    // row instead of two.
    std::memset(longer.data() + 4 + 7 * sizeof(url_entry), 0, sizeof(url_entry));
    test::write_bytes(file("VornaCacheUrl.dat"), longer);
    EXPECT_EQ(loaders->load_url_table(), StudioFileLoad::refused);
    EXPECT_EQ(loaders->url_choices().size(), 2u);
}

TEST_F(StudioDataLoadersTest, GenreNamesBoundedByTheList) {
    // Seven lines for a list of five. The empty third line keeps its place, so Jazz stays fourth,
    // and Soul and Funk are the two names logged as too many.
    test::write_text(file("VornaGenres.dat"), "Pop\r\nRock\r\n\r\nJazz\r\nBlues\r\nSoul\r\nFunk\r\n");
    EXPECT_EQ(loaders->CanzoneCaricaGeneri(), StudioFileLoad::loaded);
    EXPECT_EQ(genres, (std::vector<std::string>{"Pop", "Rock", "", "Jazz", "Blues"}));
    EXPECT_TRUE(test::log_mentions("holds 2 names more than the list's 5"));

    std::filesystem::remove(file("VornaGenres.dat"));
    EXPECT_EQ(loaders->CanzoneCaricaGeneri(), StudioFileLoad::missing);
    // A missing file empties the names but leaves the list at its five entries.
    EXPECT_EQ(genres, std::vector<std::string>(5));
    EXPECT_TRUE(test::log_mentions("Error on CanzoneCaricaGeneri"));
}

}  // namespace
}  // namespace vorna
