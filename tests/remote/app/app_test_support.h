// What the tests of the running program share: choosers that answer at once, and the studio's song
// archive file as a package brings it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/records/byte_io.h"
#include "remote/main/remote_program_window.h"
#include "remote/settings/file_choosers.h"

namespace vorna::test {

// The choosers' dialogs answer at once with the paths a test sets.
class AnsweringDialogs final : public ChooserDialogs {
public:
    explicit AnsweringDialogs(std::vector<std::string>* paths) : paths_(paths) {}
    void open(const ChooserRequest&, std::function<void(const ChooserAnswer&)> done) override {
        done(ChooserAnswer{true, *paths_, 0});
    }

private:
    std::vector<std::string>* paths_;
};

// The options of a program started inside the test process on the data folder app: no settling wait, no
// message boxes (the errors of a missing language file or font are dropped), every question answered
// No. Tests set their own hooks over these.
inline ProgramOptions quiet_program_options(const std::string& app) {
    ProgramOptions o;
    o.app_folder = app;
    o.font_message = [](const std::string&, const std::string&) {};
    o.fatal_message = [](const std::string&, const std::string&) {};
    o.ask_yes_no = [](const std::string&, const std::string&) { return false; };
    return o;
}

// VornaSongs.dat: the version, the rest of the 472-byte header, record 0 and the songs (artist,
// title; the file "<artist> - <title>.mp3"), each with its index at +704.
inline std::vector<std::uint8_t> song_archive_file(
    const std::vector<std::pair<std::string, std::string>>& songs) {
    std::vector<std::uint8_t> bytes(472 + 1036 * (songs.size() + 1), 0);
    const auto v = version_bytes(8.81f);
    std::copy(v.begin(), v.end(), bytes.begin());
    for (std::size_t i = 0; i < songs.size(); ++i) {
        std::uint8_t* r = bytes.data() + 472 + 1036 * (i + 1);
        const auto& [artist, title] = songs[i];
        std::copy(artist.begin(), artist.end(), r);
        std::copy(title.begin(), title.end(), r + 60);
        const std::string file = artist + " - " + title + ".mp3";
        std::copy(file.begin(), file.end(), r + 120);
        encode_le<std::int32_t>(r + 704, static_cast<std::int32_t>(i + 1));
    }
    return bytes;
}

}  // namespace vorna::test
