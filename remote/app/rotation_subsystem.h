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
// The windows: the random-files window editacasuali on the main window's third page (list 22, the
// command-bar buttons 80-89, the right-click commands of list 22 and the menu entries 700 and 702 run
// pulsanticasuali), its category editor freditacasuale, the random-file chooser sceltacasuali (the
// playlist menu's code 5; its confirm button 165 belongs to the command bars) and the random-song
// window frmcanzonecasuale (code 10; buttons 160 and 161). Provides RandomFilesList (the random-files
// window), RandomFileChooser (the chooser) and RemoteFolderChoice (the studio folder accepted for the
// song-from-folder box, tag 1, or the chooser's folder box, tag 2).
//
// The playlist editor's minilist tab does not exist yet, so songs' validity rules are always asked in
// count mode.
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/core/random_source.h"
#include "platform/forms/named_timer.h"
#include "remote/main/subsystems.h"
#include "remote/rotation/random_windows.h"
#include "remote/studiolink/remote_search_windows.h"

namespace vorna {

class RandomCatalogue;
class RandomCategoryWindow;
class RandomFileChooserWindow;
class RandomFileCommands;
class RandomFileDraw;
class RandomFilesWindow;
class RandomSongWindow;
class RandomFolderPicker;
class RotationEngine;

class ProgramRotation final : public Subsystem, public RemoteFolderChoice, public RandomWindows {
public:
    ProgramRotation();
    ~ProgramRotation() override;

    void attach(RemoteProgram& program) override;
    void wire(RemoteProgram& program) override;
    void startup(StartupStep step) override;

    // RandomWindows.
    void build_sceltacasuali_window() override;
    void build_frmcanzonecasuale_window() override;

    RandomCatalogue& catalogue() { return *catalogue_; }
    RandomFileDraw& draw() { return *draw_; }
    RotationEngine& engine() { return *engine_; }
    RandomFolderPicker& folders() { return *folders_; }
    NamedTimer* aggiornalistacasuali() const { return aggiornalistacasuali_.get(); }
    RandomFilesWindow& files_window() { return *files_window_; }
    RandomFileCommands& commands() { return *commands_; }
    RandomCategoryWindow& category_window() { return *category_window_; }
    RandomFileChooserWindow& chooser() { return *chooser_; }
    RandomSongWindow& song_window() { return *song_window_; }

    // RemoteFolderChoice.
    void remote_folder_chosen(int tag, const std::string& folder) override;
    // The command-bar buttons 80-89: the add buttons' second pass takes the chooser's answer from the
    // button's tag.
    void random_files_button(int number);

private:
    void make_catalogue();
    void make_engine();
    void make_draw();
    void make_windows();
    struct RandomFileCommandServices command_services();
    // A received file of kind 30: the draw whose connection received it takes it.
    void studio_random_file(const std::string& folder, const std::string& name);

    RemoteProgram* program_ = nullptr;
    SeededRandom random_;
    std::unique_ptr<RandomCatalogue> catalogue_;
    std::unique_ptr<RandomFolderPicker> folders_;
    std::unique_ptr<RotationEngine> engine_;
    std::unique_ptr<RandomFileDraw> draw_;
    std::unique_ptr<NamedTimer> aggiornalistacasuali_;
    std::unique_ptr<RandomFilesWindow> files_window_;
    std::unique_ptr<RandomFileCommands> commands_;
    std::unique_ptr<RandomCategoryWindow> category_window_;
    std::unique_ptr<RandomFileChooserWindow> chooser_;
    std::unique_ptr<RandomSongWindow> song_window_;
    // The names the rows selected showed when the category editor opened, by entry.
    std::map<std::int32_t, std::string> editor_names_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorna
