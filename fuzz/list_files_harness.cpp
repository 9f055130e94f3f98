// Fuzzing the list files: a playlist (".vornap"), minilist (".mpl"), m3u (".m3u", ".m3u8") or group
// (".grp") file, chosen by the first byte, read into an element list as the editor, the live list and
// the message hub read them; a minilist is also checked and expanded into the player list.
#include <memory>
#include <string>

#include "fuzz/harnesses.h"
#include "platform/core/clock.h"
#include "remote/main/remote_state.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/playlist_files.h"
#include "tests/support/playlist_models.h"

namespace vorna::fuzz {

void list_files(Input input) {
    if (input.empty()) return;
    clear_scratch();
    const std::uint8_t mode = input[0];
    const std::string_view bytes = text_of(input.subspan(1));
    RemoteState* state = &fresh_state();
    test::ListFileModels<RemoteState> models(*state);
    PlaylistFiles& files = models.files;

    const int list = mode % 3;
    static constexpr const char* kLists[] = {"fuzz.vornap", "fuzz.mpl", "fuzz.m3u", "fuzz.m3u8"};
    const unsigned kind = (mode >> 2) % 5;
    if (kind == 4) {
        put_file("Download/Grp/fuzz.grp", bytes);
        (void)files.load_live_group("fuzz");
        return;
    }
    put_file(std::string("Download/Playlist/") + kLists[kind], bytes);
    files.load_playlist_file(list, "", kLists[kind]);
    if (kind == 1) {
        (void)files.check_minilist("fuzz.mpl", 1, app_clock().now());
        (void)files.load_minilist("fuzz.mpl", 1);
    }
}

}  // namespace vorna::fuzz
