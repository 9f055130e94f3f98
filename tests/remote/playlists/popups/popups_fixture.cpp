// The pop-up tests' starting state.
#include "popups_fixture.h"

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

void numbered_texts(LanguageTexts& texts) {
    std::vector<std::string> lines;
    for (int n = 0; n <= 2000; ++n) lines.push_back("T" + std::to_string(n));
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

std::vector<std::string> log_lines() {
    std::ifstream in(debug_log_path());
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

bool log_has(const std::string& part) {
    for (const std::string& l : log_lines())
        if (l.find(part) != std::string::npos) return true;
    return false;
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

void PopupsFixture::SetUp() {
    AppFolderFixture::SetUp();
    scoped_clock = std::make_unique<ScopedClock>(clock);
    state = std::make_unique<RemoteState>();
    load_english(state->texts);
    init_defaults(*state);
    PlaylistServices s;
    s.uploads = std::make_shared<RecordingUploads>(uploads);
    s.show_message = [this](std::string_view title, std::string_view text, int kind) {
        messages.push_back(std::string(title) + "|" + std::string(text) + "|" + std::to_string(kind));
    };
    s.sound_header1 = [this](playout_element& e, int flags, int) {
        opened.push_back(read_field(e.file_name) + " " + std::to_string(flags));
    };
    pl = std::make_unique<Playlists>(*state, std::move(s));
    pl->set_view(0, &rows0);
    pl->set_view(1, &rows1);
    pl->set_view(2, &rows2);
}

void PopupsFixture::TearDown() {
    pl.reset();
    state.reset();
    scoped_clock.reset();
    AppFolderFixture::TearDown();
}

void PopupsFixture::fill(int list, int n) {
    Playlists::ElementList& l = *pl->list(list);
    for (int i = 1; i <= n; ++i)
        l[static_cast<std::size_t>(i)] = make_element(4, "f" + std::to_string(i) + ".mp3");
    pl->display_playlist(list);
}

std::vector<std::string> PopupsFixture::names(int list) {
    std::vector<std::string> out;
    Playlists::ElementList& l = *pl->list(list);
    for (int i = 1; i <= kLastPlace && l[static_cast<std::size_t>(i)].kind != 0; ++i)
        out.push_back(read_field(l[static_cast<std::size_t>(i)].file_name));
    return out;
}

void PopupsFixture::select_places(int list, const std::vector<int>& places) {
    MemoryPlaylistRows& r = rows(list);
    for (int row = 0; row < r.row_count(); ++row) {
        const int n = row_number_of(r.tag(row));
        bool on = false;
        for (int p : places) on = on || p == n;
        r.set_selected(row, on);
    }
}

}  // namespace vorna::test
