// The element-list tests' starting state.
#include "playlist_fixture.h"

#include <fstream>

#include "platform/core/log.h"
#include "platform/text/code_page.h"
#include "platform/text/text_helpers.h"
#include "remote/records/element_ops.h"

namespace vorna::test {

void load_english(LanguageTexts& texts) {
    std::ifstream in(std::string(VORNA_SOURCE_DIR) + "/resources/Languages/English.lng", std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(cut_and_trim(utf8_to_ansi(line)));
    }
    ASSERT_GT(lines.size(), 1500u);
    texts.assign(std::move(lines));
}

playout_element make_element(std::uint8_t kind, const std::string& path, const std::string& second) {
    playout_element e;
    init_object(e);
    e.kind = kind;
    write_field(e.file_name, path);
    write_field(e.second_text, second);
    return e;
}

void set_break(RemoteState& state, int index, int time_of_day, const std::string& band,
               const std::string& liner, std::uint32_t colour, float duration) {
    state.sequence_table.assign(static_cast<std::size_t>(index) + 1, sequence_record{});
    sequence_record& b = state.sequence_table[static_cast<std::size_t>(index)];
    b.time_of_day = time_of_day;
    b.expected_duration = duration;
    write_field(b.slots[0].element_properties.log_title, band);
    write_field(b.slots[0].element_properties.log_comment, liner);
    b.slots[0].colour = static_cast<std::int32_t>(colour);
}

std::vector<std::string> log_lines() {
    std::ifstream in(debug_log_path());
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

namespace {

class RecordingUploads : public UploadQueue {
public:
    explicit RecordingUploads(std::vector<std::string>& out) : out_(out) {}
    void upload_list_add(const std::string& path, int kind) override {
        out_.push_back(path + "," + std::to_string(kind));
    }

private:
    std::vector<std::string>& out_;
};

}  // namespace

void PlaylistFixture::SetUp() {
    AppFolderFixture::SetUp();
    scoped_clock = std::make_unique<ScopedClock>(clock);
    state = std::make_unique<RemoteState>();
    load_english(state->texts);
    init_defaults(*state);
    PlaylistServices s;
    s.uploads = std::make_shared<RecordingUploads>(uploads);
    s.free_stream = [this](std::uint32_t h) { freed_streams.push_back(h); };
    s.show_message = [this](std::string_view title, std::string_view text, int kind) {
        messages.push_back(std::string(title) + "|" + std::string(text) + "|" + std::to_string(kind));
    };
    pl = std::make_unique<Playlists>(*state, std::move(s));
    pl->set_view(0, &rows0);
    pl->set_view(1, &rows1);
    pl->set_view(2, &rows2);
}

void PlaylistFixture::TearDown() {
    pl.reset();
    state.reset();
    scoped_clock.reset();
    AppFolderFixture::TearDown();
}

void PlaylistFixture::fill(int list, int n) {
    Playlists::ElementList& l = *pl->list(list);
    for (int i = 1; i <= n; ++i)
        l[static_cast<std::size_t>(i)] = make_element(4, "f" + std::to_string(i) + ".mp3");
}

std::vector<std::string> PlaylistFixture::names(int list) {
    std::vector<std::string> out;
    Playlists::ElementList& l = *pl->list(list);
    for (int i = 1; i <= kLastPlace && l[static_cast<std::size_t>(i)].kind != 0; ++i)
        out.push_back(read_field(l[static_cast<std::size_t>(i)].file_name));
    return out;
}

song_record& PlaylistFixture::song(int n, const std::string& artist, const std::string& title) {
    song_record& s = state->songs[static_cast<std::size_t>(n)];
    write_field(s.artist, artist);
    write_field(s.title, title);
    write_field(s.file_name, "song" + std::to_string(n) + ".mp3");
    return s;
}

}  // namespace vorna::test
