// The pop-up tests' starting state.
#include "popups_fixture.h"

namespace vorna::test {

// Builds the state the pop-up tests share: texts that read as their own number, a media hook that
// logs each opened file with its flags, lists displayed once filled, and rows selected by place.
void numbered_texts(LanguageTexts& texts) {
    std::vector<std::string> lines;
    for (int n = 0; n <= 2000; ++n) lines.push_back("T" + std::to_string(n));
    texts.assign(std::move(lines));
}

void PopupsFixture::SetUp() {
    PlaylistsFixture::SetUp();
    media.open = [this](playout_element& e, std::uint32_t flags, bool) {
        opened.push_back(read_field(e.file_name) + " " + std::to_string(flags));
        return std::int32_t{0};
    };
}

void PopupsFixture::fill(int list, int n) {
    PlaylistsFixture::fill(list, n);
    pl->display_playlist(list);
}

void PopupsFixture::select_places(int list, const std::vector<int>& places) {
    MemoryPlaylistRows& r = rows(list);
    // Goes over all rows, so a row whose place is not in places loses an earlier selection.
    for (int row = 0; row < r.row_count(); ++row) {
        const int n = row_number_of(r.tag(row));
        bool on = false;
        for (int p : places) on = on || p == n;
        r.set_selected(row, on);
    }
}

}  // namespace vorna::test
