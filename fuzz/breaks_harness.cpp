// Fuzzing the import of customers and sequences: Customers.dat and Sequences.dat of the studio's data
// folder, the input cut in two between them (an empty part: no such file).
#include <memory>

#include "fuzz/harnesses.h"
#include "platform/text/fixed_field.h"
#include "remote/main/remote_state.h"
#include "remote/playlists/breaks_import.h"
#include "tests/support/playlist_models.h"

namespace vorna::fuzz {

void breaks(Input input) {
    clear_scratch();
    const TwoParts parts = two_parts(input);
    if (!parts.first.empty()) put_file("Studio/Sequences/Customers.dat", parts.first);
    if (!parts.second.empty()) put_file("Download/Sequences/Sequences.dat", parts.second);
    RemoteState* state = &fresh_state();
    write_field(state->config.studio_settings->studio_data_folder, "\\Studio\\");
    test::ListFileModels<RemoteState> models(*state);
    models.breaks.load_customers_and_sequences();
}

}  // namespace vorna::fuzz
