// Fuzzing the folder list VornaRemoteFolders.dat: read, cleaned up as at every start, and saved.
#include <memory>

#include "fuzz/harnesses.h"
#include "remote/main/remote_state.h"
#include "remote/settings/folder_list.h"

namespace vorna::fuzz {

void folder_list(Input input) {
    clear_scratch();
    put_file("VornaRemoteFolders.dat", text_of(input));
    RemoteState* state = &fresh_state();
    FolderList folders(FolderTable{state->config.folder_texts.all(), state->config.folder_last_use.all()},
                       scratch());
    folders.percorsi_carica(scratch() + "VornaRemoteFolders.dat");
    folders.optimise();
    (void)folders.refresh_order();
    (void)folders.find_in_folder_list("fuzz.mp3");
    folders.percorsi_salva();
}

}  // namespace vorna::fuzz
