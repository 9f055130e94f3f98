// The spot program's tag trailer: written where the three marks say, read back by the main program's
// reader field for field, short files refused, and a trailer that could not be written never sent.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/text/fixed_field.h"
#include "remote/songs/tag_trailer_io.h"
#include "tests/support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

class SpotTrailer : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        folder = app() + "Spots/";
        fs::create_directories(folder);
        write_field(song.file_name, "spot.mp3");
        write_field(song.artist, "Acme Cars");
        write_field(song.title, "Summer sale");
        write_field(song.album, "Spring campaign");
        write_field(song.comment, "Thirty seconds");
        write_field(song.genre1, "Cars");
        write_field(song.isrc, "IT1234567890");
        write_field(song.composers, "Studio Two");
        song.year = 2026;
        song.cue_points = {0.5f, 2.0f, 0, 0, 27.0f, 29.5f, -1.0f, 30.0f};
        song.validity_rule = {0xFFFFFF, 0x7F, 0xFFF, 46000, 80000};
        song.opener = 1;
        song.bpm = 120;
    }
    std::string path() const { return folder + "spot.mp3"; }
    void make_file(std::size_t audio_bytes, const char* tail = nullptr, std::size_t tail_size = 0) {
        std::string bytes(audio_bytes, 'a');
        if (tail) bytes.append(tail, tail_size);
        std::ofstream(path(), std::ios::binary) << bytes;
    }
    std::uintmax_t size() const { return fs::file_size(path()); }
    bool write() {
        return write_song_trailer(song, folder, texts, {&link, &link, nullptr}, nullptr, kSpotSongTrailer);
    }

    std::string folder;
    song_record song{};
    LanguageTexts texts;
    std::vector<std::string> sent;
    std::string shown;
    // The message window and the studio link: the last text shown and what was sent.
    struct Link final : OperatorMessages, StudioSender {
        SpotTrailer& t;
        explicit Link(SpotTrailer& test) : t(test) {}
        void show_message(const std::string&, const std::string& text, int) override { t.shown = text; }
        void report_wrong_file_version(const std::string&, float) override {}
        void send_to_studio(std::string payload) override { t.sent.push_back(std::move(payload)); }
    } link{*this};
};

TEST_F(SpotTrailer, WrittenTrailerReadsBackFieldForField) {
    make_file(4000);
    ASSERT_TRUE(write());
    EXPECT_EQ(size(), 4000u + kTagTrailerSize);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::int32_t{song.validity_rule.last_day}, 73050);  // clamped in the record too

    tag_trailer t{};
    ASSERT_EQ(read_tag_trailer(path(), t), -1);
    EXPECT_EQ(read_field(t.tag_artist), "Acme Cars");
    EXPECT_EQ(read_field(t.tag_title), "Summer sale");
    EXPECT_EQ(read_field(t.tag_album), "Spring campaign");
    EXPECT_EQ(read_field(t.tag_comment), "Thirty seconds");
    EXPECT_EQ(read_field(t.tag_genre1), "Cars");
    EXPECT_EQ(read_field(t.tag_isrc), "IT1234567890");
    EXPECT_EQ(read_field(t.tag_composer), "Studio Two");
    EXPECT_EQ(read_field(t.id3_year, 4), "2026");
    EXPECT_EQ(read_field(t.id3_title), "Summer sale");
    EXPECT_EQ(t.tag_opener, 1);
    EXPECT_EQ(t.tag_bpm, 120);
    EXPECT_EQ(std::memcmp(&t.cue_points, &song.cue_points, sizeof t.cue_points), 0);
    EXPECT_EQ(std::int32_t{t.validity_rule.first_day}, 46000);
    EXPECT_EQ(std::int32_t{t.validity_rule.last_day}, 73050);
    // The studio gets the same 879 bytes.
    EXPECT_EQ(sent[0].substr(sent[0].size() - kTagTrailerSize),
              std::string(reinterpret_cast<const char*>(&t), kTagTrailerSize));

    // Written again: over the trailer, the file keeps its length.
    ASSERT_TRUE(write());
    EXPECT_EQ(size(), 4000u + kTagTrailerSize);
}

TEST_F(SpotTrailer, TheThreeMarksDecideWhereItGoes) {
    // A bare ID3v1 tag is replaced: the file grows by 751 bytes.
    std::string id3(128, '\0');
    std::memcpy(id3.data(), "TAG", 3);
    make_file(4000, id3.data(), id3.size());
    ASSERT_TRUE(write());
    EXPECT_EQ(size(), 4000u + 128 + kTagTrailerExtendedSize);

    // Audio that reads "TAG" 879 bytes before the end and at the ID3v1 place, but lacks the middle
    // mark, is not taken for a trailer: only its last 128 bytes are replaced.
    std::string fake(kTagTrailerSize, 'x');
    std::memcpy(fake.data(), "TAG", 3);
    std::memcpy(fake.data() + kTagTrailerExtendedSize, "TAG", 3);
    make_file(4000, fake.data(), fake.size());
    ASSERT_TRUE(write());
    EXPECT_EQ(size(), 4000u + kTagTrailerSize + kTagTrailerExtendedSize);
    std::ifstream in(path(), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all.substr(4000, 10), std::string("TAG") + std::string(7, 'x'));  // the audio's bytes stay
}

TEST_F(SpotTrailer, ShortFilesAndFailedWritesAreNotSent) {
    make_file(500);
    EXPECT_FALSE(write());
    EXPECT_EQ(size(), 500u);
    EXPECT_TRUE(sent.empty());

    // A write that fails (the file may not grow) leaves the file as it was and tells the studio
    // nothing.
    make_file(4000);
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    limit.rlim_cur = 4000;
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool written = write();
    setrlimit(RLIMIT_FSIZE, &previous);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_FALSE(written);
    EXPECT_EQ(size(), 4000u);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(shown.empty());
}

}  // namespace
}  // namespace vorna
