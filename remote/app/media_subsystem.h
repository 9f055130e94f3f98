// The online lookups in the running program: the music-catalogue client on the installation's
// service addresses and credentials, and the cover, picture and composer lookups and the video-site
// import on workers of the thread table, bound to the song archive, the studio link's upload queue,
// the pre-listen player's element and the message window.
//
// Provides CatalogueLookup (the pre-listen window's lookups), BrowserHostLibrary (libbrowserhost.so,
// loaded by its first user with load()) and itself.
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract); the
// lookups' workers reach the program only through run_on_ui_thread and posted messages.
#pragma once

#include <memory>

#include "remote/main/subsystems.h"

namespace vorna {

class BrowserHostLibrary;
class CatalogueClient;
class OnlineLookups;

class ProgramMedia final : public Subsystem {
public:
    ProgramMedia();
    ~ProgramMedia() override;

    void attach(RemoteProgram& program) override;

    CatalogueClient& catalogue() { return *client_; }
    OnlineLookups& lookups() { return *lookups_; }

private:
    RemoteProgram* program_ = nullptr;
    std::unique_ptr<CatalogueClient> client_;
    std::unique_ptr<OnlineLookups> lookups_;
    std::unique_ptr<BrowserHostLibrary> browser_host_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorna
