// The rotation in the running program: the random-file catalogue (VornaRandom.dat, the studio's code
// 230 and the list refresh timer aggiornalistacasuali), the folder picker with its markers under
// <App>/Temp/Random/, the song rotation engine and the random-file draw, bound to the element lists,
// the song archive, the audio engine's media, the studio link and the progress and message windows.
//
// Provides RandomFiles (the catalogue), RandomDraw (the draw), SongRotation (the engine) and itself;
// registers CMD_RANDOM_CATEGORY with the link and the received files of kinds 30 (the studio's pick
// of one of its folders) and 6 (a random file asked of the studio; passed on to the handler of other
// kinds afterwards); gives the element lists their genre-request and pick-mode texts.
//
// The random-files window and the random-song window are not built yet: the catalogue's list
// refreshes and the window's requests log that they are not built; the playlist editor's minilist tab
// does not exist yet, so songs' validity rules are always asked in count mode.
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract).
#pragma once

#include <memory>

#include "platform/core/random_source.h"
#include "platform/forms/named_timer.h"
#include "remote/main/subsystems.h"

namespace vorna {

class RandomCatalogue;
class RandomFileDraw;
class RandomFolderPicker;
class RotationEngine;

class ProgramRotation final : public Subsystem {
public:
    ProgramRotation();
    ~ProgramRotation() override;

    void attach(RemoteProgram& program) override;
    void wire(RemoteProgram& program) override;
    void startup(StartupStep step) override;

    RandomCatalogue& catalogue() { return *catalogue_; }
    RandomFileDraw& draw() { return *draw_; }
    RotationEngine& engine() { return *engine_; }
    RandomFolderPicker& folders() { return *folders_; }
    NamedTimer* aggiornalistacasuali() const { return aggiornalistacasuali_.get(); }

private:
    void make_catalogue();
    void make_engine();
    void make_draw();
    // A received file of kind 30: the draw whose connection received it takes it.
    void studio_random_file(const std::string& folder, const std::string& name);

    RemoteProgram* program_ = nullptr;
    SeededRandom random_;
    std::unique_ptr<RandomCatalogue> catalogue_;
    std::unique_ptr<RandomFolderPicker> folders_;
    std::unique_ptr<RotationEngine> engine_;
    std::unique_ptr<RandomFileDraw> draw_;
    std::unique_ptr<NamedTimer> aggiornalistacasuali_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorna
