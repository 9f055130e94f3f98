// Port: the folder list of media folders (provided by the configuration's folder list).
//
// Threading contract: user-interface thread, except find_in_folder_list, which the song import also
// calls on its worker (the provider hands the search to the user-interface thread).
#pragma once

#include <string>

namespace vorna {

class FolderDirectory {
public:
    virtual ~FolderDirectory() = default;
    // The stored folder (ending with "\") that holds a file of that name, "" when none does.
    virtual std::string find_in_folder_list(const std::string& file_name) = 0;
    virtual void percorsi_carica(const std::string& path) = 0;      // reads VornaRemoteFolders.dat
    virtual void aggiorna_percorsi(const std::string& folder) = 0;  // a folder joins the list
    virtual void percorsi_salva() = 0;
};

}  // namespace vorna
