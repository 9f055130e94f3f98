// Port: the folder list of media folders (provided by the configuration's folder list).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

#include "remote/settings/folder_search.h"

namespace vorna {

// find_in_folder_list is FolderSearch's.
class FolderDirectory : public FolderSearch {
public:
    virtual ~FolderDirectory() = default;
    virtual void percorsi_carica(const std::string& path) = 0;      // reads VornaRemoteFolders.dat
    virtual void aggiorna_percorsi(const std::string& folder) = 0;  // a folder joins the list
    virtual void percorsi_salva() = 0;
};

}  // namespace vorna
