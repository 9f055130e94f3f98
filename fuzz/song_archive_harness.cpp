// Fuzzing the song archive file: VornaSongs.dat and the hit history VornaTemp6.dat as a configuration
// package brings them, loaded over an archive of five songs; and the check a package passes first.
#include <memory>

#include "fuzz/harnesses.h"
#include "remote/main/remote_state.h"
#include "remote/songs/song_archive.h"

namespace vorna::fuzz {

void song_archive(Input input) {
    clear_scratch();
    const TwoParts parts = two_parts(input);
    put_file("Download/VornaSongs.dat", parts.first);
    if (!parts.second.empty()) put_file("Download/VornaTemp6.dat", parts.second);
    RemoteState* state = &fresh_state();
    SongArchive archive(state->archive, state->config);
    (void)archive.song_archive_problem(scratch() + "Download/VornaSongs.dat");
    archive.load_song_archive();
}

}  // namespace vorna::fuzz
