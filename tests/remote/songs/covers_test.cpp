// Cover pictures: the order in which names and extensions are tried, when the studio is asked, and
// pictures taken from a media file's tags (real files written with TagLib).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/tags/media_files.h"
#include "platform/tags/media_tags.h"
#include "platform/text/fixed_field.h"
#include "remote/songs/covers.h"
#include "remote/songs/songs_test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// A JPEG's first bytes followed by filler, n bytes in all.
std::vector<std::uint8_t> jpeg_bytes(std::size_t n) {
    // Needs n of at least 4, because the four marker bytes are stored by index without a check on
    // the size.
    std::vector<std::uint8_t> d(n, 0x11);
    d[0] = 0xFF, d[1] = 0xD8, d[2] = 0xFF, d[3] = 0xE0;
    return d;
}

// Song 1 has brackets in both artist and title, so its full name and its shortened name differ and
// each can have a picture of its own.
class CoversTest : public test::SongsFixture {
protected:
    void SetUp() override {
        SongsFixture::SetUp();
        small_table(3);
        song_record& s = set_song(1, "Artist (Live)", "Title [Edit]", "a.mp3");
        write_field(s.album, "Album X");
        fs::create_directories(pictures());
        // The same folder as pictures(), written in the program's backslash form. Covers come back
        // in this form, while the checks on the disk use pictures().
        settings.cover_folder = "\\Download\\Pictures\\";
    }
    std::string pictures() const { return app() + "Download/Pictures/"; }
    void picture(const std::string& name) { test::write_bytes(pictures() + name, jpeg_bytes(2000)); }
    // A one-second MP3 with one cover picture of these bytes.
    std::string media_with_picture(const std::string& name, std::vector<std::uint8_t> data) {
        const std::string path = app() + name;
        // The tone has to exist before the tag is written, as the picture is added to a finished
        // file. A failed write is reported with EXPECT because ASSERT cannot be used in a function
        // that returns a value.
        test::make_tone(path, {});
        MediaTagUpdate update;
        update.pictures = std::vector<TagPicture>{{"image/jpeg", 3, u"", std::move(data)}};
        EXPECT_TRUE(write_media_tags(path, update));
        return path;
    }
    // All other fields stay zero, so a test sets just what its case depends on.
    playout_element song_element(std::int32_t index) const {
        playout_element e{};
        e.kind = element_kind::song;
        e.song_index = index;
        return e;
    }

    CoverSettings settings;
    int requests = 0;
    std::vector<std::string> fitted, uploads;
    // The picture tool and the studio link: what they were asked.
    struct Recorder final : CoverFitting, CoverStudio {
        // Refers back to the fixture, so what the code under test asks for ends up in requests,
        // fitted and uploads. The recorder is declared after those members and only stores the
        // reference while the fixture is being built.
        CoversTest& t;
        explicit Recorder(CoversTest& test) : t(test) {}
        void fit_to_cover_size(const std::string& local) override { t.fitted.push_back(local); }
        void request_cover(const playout_element&) override { ++t.requests; }
        void upload_list_add(const std::string& path, int kind) override {
            // Path and kind are joined so that one string comparison checks both, as in
            // "\Download\Pictures\A - B.jpg|19".
            t.uploads.push_back(path + "|" + std::to_string(kind));
        }
    } recorder{*this};
    // One recorder plays both roles. The pointers are good for as long as the fixture lives.
    CoverPorts ports() { return {&recorder, &recorder}; }
};

TEST_F(CoversTest, ASongsCoverIsFoundByItsNamesInTheirOrder) {
    // Each row lists the files in the folder and the one that must win. Row 1 shows that the name
    // counts before the extension: the full name as .png beats the shortened name as .jpg. Row 3
    // shows .jpg before .png for the same name. Rows 2 and 4 put the shortened artist and title
    // before the album, and the album before the artist alone.
    struct Case {
        std::vector<std::string> files;
        std::string found;
    } cases[] = {
        {{"Artist (Live) - Title [Edit].png", "Artist - Title.jpg"}, "Artist (Live) - Title [Edit].png"},
        {{"Artist - Title.jpg", "Album X.jpg"}, "Artist - Title.jpg"},
        {{"Artist - Title.png", "Artist - Title.jpg"}, "Artist - Title.jpg"},
        {{"Album X.jpeg", "Artist.jpg"}, "Album X.jpeg"},
        {{"Artist.png"}, "Artist.png"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // The folder is emptied for each row, otherwise a picture from an earlier row could win.
        fs::remove_all(pictures());
        fs::create_directories(pictures());
        for (const std::string& f : c.files) picture(f);
        playout_element e = song_element(1);
        // Set to 1 beforehand so that the 0 afterwards proves the call clears it, also in the last
        // row, where no cover is found.
        e.cover_flag = 1;
        EXPECT_EQ(dammi_copertina(e, true, &state.archive, settings, ports()),
                  c.found.empty() ? "" : "\\Download\\Pictures\\" + c.found);
        EXPECT_EQ(e.cover_flag, 0);
    }
    EXPECT_EQ(requests, 0) << "a local search never asks the studio";
    // With the folder gone even the search that may ask the studio returns nothing and sends no
    // request.
    fs::remove_all(pictures());
    playout_element e = song_element(1);
    EXPECT_EQ(dammi_copertina(e, false, &state.archive, settings, ports()), "") << "no cover folder";
    EXPECT_EQ(requests, 0);
}

TEST_F(CoversTest, MediaFilesAreLookedUpByNameOnlyWhenLongEnoughAndShowingTheirMetadata) {
    picture("jingle.jpg");
    playout_element e{};
    e.kind = element_kind::media_file;
    write_field(e.second_text, "C:\\Audio\\");
    write_field(e.file_name, "jingle.mp3");
    // At 3 seconds the local search ignores jingle.jpg although it exists. The same element finds
    // it once the second argument is false.
    e.duration = 3;
    EXPECT_EQ(dammi_copertina(e, true, &state.archive, settings, ports()), "") << "3 s, local only";
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(dammi_copertina(e, false, &state.archive, settings, ports()),
              "\\Download\\Pictures\\jingle.jpg");
    // Lengthened so that the duration no longer explains an empty result, which leaves the
    // metadata setting as the cause.
    e.duration = 10;
    settings.show_file_metadata = 0;  // the element shows no metadata of its file
    EXPECT_EQ(dammi_copertina(e, true, &state.archive, settings, ports()), "");
    // The label is still used while the file's own name is not. Its colon cannot stand in a file
    // name and is dropped, so "Voice: Ada" finds "Voice Ada.png".
    write_field(e.label, "Voice: Ada");
    picture("Voice Ada.png");
    EXPECT_EQ(dammi_copertina(e, true, &state.archive, settings, ports()),
              "\\Download\\Pictures\\Voice Ada.png")
        << "the label, cleaned for a file name";

    // Has a file name but no matching picture, so the search runs to its end and the studio is
    // asked. The element after it has no name at all and leaves the count at 1.
    playout_element nothing{};
    nothing.kind = element_kind::media_file;
    write_field(nothing.file_name, "none.mp3");
    EXPECT_EQ(dammi_copertina(nothing, false, &state.archive, settings, ports()), "");
    EXPECT_EQ(requests, 1) << "asked once when nothing is found";
    playout_element empty{};
    dammi_copertina(empty, false, &state.archive, settings, ports());
    EXPECT_EQ(requests, 1) << "an empty element never asks";
}

TEST_F(CoversTest, APictureTakenFromTheTagsIsKeptOnlyWhenItIsARealPictureOfMoreThan1024Bytes) {
    VORNA_REQUIRE_FFMPEG();
    const std::string target = "\\Download\\Pictures\\out.jpg";
    EXPECT_TRUE(estrai_copertina(media_with_picture("big.mp3", jpeg_bytes(2000)), target, &recorder));
    EXPECT_EQ(fs::file_size(pictures() + "out.jpg"), 2000u);
    ASSERT_EQ(fitted.size(), 1u);
    // The picture tool gets the path on the disk, not the backslash form that was passed as the
    // target.
    EXPECT_EQ(fitted[0], pictures() + "out.jpg");
    EXPECT_TRUE(test::log_mentions("New cover from tag=" + target));

    // Removed so that the next check on this path shows what happened to the small picture and not
    // a leftover of the big one.
    fs::remove(pictures() + "out.jpg");
    EXPECT_FALSE(estrai_copertina(media_with_picture("small.mp3", jpeg_bytes(900)), target, &recorder));
    EXPECT_FALSE(fs::exists(pictures() + "out.jpg")) << "a 900-byte picture is deleted";
    EXPECT_TRUE(test::log_mentions("CoverArt less than 1024 bytes - -1"));

    // 3000 bytes are well over the size limit, so the refusal must come from the content: the tag
    // says image/jpeg but the bytes are plain text.
    EXPECT_FALSE(estrai_copertina(media_with_picture("text.mp3", std::vector<std::uint8_t>(3000, 'x')),
                                  target, &recorder));
    EXPECT_FALSE(fs::exists(pictures() + "out.jpg")) << "a tag that is no picture writes nothing";
    EXPECT_TRUE(test::log_mentions("is not a picture"));

    EXPECT_FALSE(estrai_copertina(app() + "missing.mp3", target, &recorder));
    EXPECT_TRUE(test::log_mentions("CoverArt file not found  " + app() + "missing.mp3"));
    // Still the one call from the first picture, so none of the three failures reached the picture
    // tool.
    EXPECT_EQ(fitted.size(), 1u);
}

TEST_F(CoversTest, ASongsCoverFromItsTagGoesToTheStudioUnderArtistAndTitle) {
    VORNA_REQUIRE_FFMPEG();
    // Element records keep folders of at most 128 bytes: the song lies in a short folder.
    const std::string folder = test::make_short_folder();
    fs::copy_file(media_with_picture("song.mp3", jpeg_bytes(1500)), folder + "song.mp3");
    set_song(2, "A", "B", "song.mp3");
    playout_element e = song_element(2);
    write_field(e.second_text, folder);
    write_field(e.file_name, "song.mp3");
    EXPECT_EQ(dammi_copertinadatag(e, state.archive, settings, ports()), "\\Download\\Pictures\\A - B.jpg");
    EXPECT_EQ(uploads, (std::vector<std::string>{"\\Download\\Pictures\\A - B.jpg|19"}));

    // With artist and title both empty the name is just " - ", 3 characters, and is refused. The
    // element still points to the file whose picture was accepted above.
    set_song(3, "", "", "song.mp3");
    e.song_index = 3;
    EXPECT_EQ(dammi_copertinadatag(e, state.archive, settings, ports()), "") << "a name of 3 characters";
    // Back to the song that worked, so the kind is the only difference from the successful call.
    e.song_index = 2;
    e.kind = element_kind::media_file;
    EXPECT_EQ(dammi_copertinadatag(e, state.archive, settings, ports()), "") << "only song elements";
    EXPECT_EQ(uploads.size(), 1u);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vorna
