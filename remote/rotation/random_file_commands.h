// The random-files commands pulsanticasuali: the command bar's buttons 80..89 of the random-files
// window, the right-click commands 0..6 of list 22 and the main menu's 700 and 702, on the entries of
// random_table: adding media files (copied into <App>/Download/Random/ and queued for the studio) or
// minilists as new entries, editing their categories, deleting them at the studio and here,
// pre-listening them, their files to or from the studio, the search, and inserting or appending them
// into the current playlist. add_random_entry makes one entry of a file.
//
// Where this differs from the original design: a file whose name is an entry already is refused
// before it is copied (the entry's own file and its trailer are not overwritten); a source folder that
// cannot be read, or a random-files folder that cannot be made, is reported and adds nothing; the
// delete question that is answered after the studio deleted or replaced the entry leaves it alone.
//
// Everything the commands need of the window and the rest of the program goes through the ports of
// RandomFileCommandPorts.
//
// Threading: user-interface thread. The delete questions do not wait: each answer runs the next step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/audio/element_media.h"
#include "remote/main/main_menu_events.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/playlists/list_tables.h"
#include "remote/playlists/minilist_lengths.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/tag_trailer.h"
#include "remote/rotation/category_updates.h"
#include "remote/rotation/random_category_editor.h"
#include "remote/rotation/random_files_dialog.h"
#include "remote/rotation/random_files_list.h"
#include "remote/rotation/random_files_search.h"
#include "remote/rotation/random_files_selection.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/operator_questions.h"
#include "remote/settings/settings_state.h"
#include "remote/studiolink/remote_search_windows.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

// The last_folder entry of the random-file buttons' file chooser.
inline constexpr int kRandomFilesFolderEntry = 17;

// What the commands ask of the window and the rest of the program. Each may be null (tests that leave
// one out): its step is then skipped.
struct RandomFileCommandPorts {
    // List 22: its rows, its search, the list from the table again (casuali_display) and the add
    // buttons' file chooser (its answer comes back through add_random_files).
    RandomFilesSelection* rows = nullptr;
    RandomFilesSearch* search = nullptr;
    RandomFilesList* list = nullptr;
    RandomFilesDialog* dialog = nullptr;
    // The other windows: the category editor, the pre-listen window, the remote search, and the main
    // menu's file transfers of the selected rows (704 and 705).
    RandomCategoryEditor* editor = nullptr;
    PrelistenWindow* prelisten = nullptr;
    RemoteSearchWindows* remote_search = nullptr;
    MainMenuEvents* menu = nullptr;
    // The studio: RemoteUpdate (index, 6), request_media_delete and the upload list, the login level.
    CategoryUpdates* updates = nullptr;
    StudioUploads* uploads = nullptr;
    StudioConnection* connection = nullptr;  // null: level 0
    // Files: the folder list a copy's target folder joins, a media file's header (the element gets
    // its length, the trailer the file's; null: it does not open), a minilist's length (null: 0).
    FolderDirectory* folders = nullptr;
    ElementMedia* media = nullptr;
    MinilistLengths* minilists = nullptr;
    // Questions (null: none is asked, a delete stops), messages and the progress window.
    OperatorQuestions* questions = nullptr;
    OperatorMessages* messages = nullptr;
    OperatorProgress* progress = nullptr;
    // The element lists (oggetto_inserisci, oggetto_sostituisci).
    ElementListEdits* edits = nullptr;
};

class RandomFileCommands {
public:
    // app_folder: <App> with its "/".
    RandomFileCommands(RandomTables& random, ElementListTables& lists, SettingsState& config,
                       std::string app_folder, RandomFileCommandPorts ports = {});
    ~RandomFileCommands();
    RandomFileCommands(const RandomFileCommands&) = delete;
    RandomFileCommands& operator=(const RandomFileCommands&) = delete;

    // pulsanticasuali: failures are logged "Error on pulsanticasuali <command> - <error>". Commands
    // 80 and 81 open the file chooser; its answer comes back through add_random_files.
    void pulsanticasuali(int command);
    // The second pass of 80 (media files) and 81 (minilists): the chooser's result text (one path, or
    // the folder and the names, each ended by a zero byte). Returns the number of entries added.
    int add_random_files(int command, const std::string& chosen);
    // add_random_entry: a new entry of folder + name (local); its index, or 0.
    std::int32_t add_random_entry(const std::string& folder, const std::string& name);

    // The <App>/Download/Random/ folder.
    std::string random_folder() const { return app_folder_ + "Download/Random/"; }
    // Whether a delete is waiting for the operator's answer.
    bool deleting() const { return deletion_ != nullptr; }

private:
    struct Deletion;
    void edit_categories();
    void prelisten(int command);
    void start_deletion();
    void next_deletion();
    void delete_entry(std::int32_t index, const std::string& name);
    void open_chooser(int command);
    void search();
    void cancel_search();
    void insert(int command);
    void message(int title, const std::string& text, int kind);
    // Copies into the random-files folder (errors shown, the target folder joins the folder list);
    // false when not copied.
    bool copy_into_folder(const std::string& source, const std::string& target);
    std::int32_t entry_named(const std::string& name) const;
    std::vector<std::int32_t> selected_entries() const;

    RandomTables& random_;
    ElementListTables& lists_;
    SettingsState& config_;
    std::string app_folder_;
    RandomFileCommandPorts ports_;
    int progress_step_ = 0, progress_steps_ = 0;  // the progress bar of an add
    std::unique_ptr<Deletion> deletion_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vorna
