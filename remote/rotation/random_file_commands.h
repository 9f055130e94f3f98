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
// Everything the commands need of the window and the rest of the program goes through
// RandomFileCommandServices; an entry left empty skips its step.
//
// Threading: user-interface thread. The delete questions do not wait: each answer runs the next step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/playlists/list_tables.h"
#include "remote/records/tag_trailer.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/settings_state.h"

namespace vorna {

// The last_folder entry of the random-file buttons' file chooser.
inline constexpr int kRandomFilesFolderEntry = 17;

struct RandomFileCommandServices {
    // List 22: the entries of the selected rows (in list order), selecting every row or none, a
    // selected row for a new entry (with its picture) brought into view, the row of an entry removed,
    // the list from the table again (casuali_display) and the search mark of button 86.
    std::function<std::vector<std::int32_t>()> selected_entries;
    std::function<std::string(std::int32_t index)> shown_name;  // the name the entry's row shows
    std::function<void()> select_all;
    std::function<void()> clear_selection;
    std::function<void(std::int32_t index, int icon)> add_selected_row;
    std::function<void(std::int32_t index)> remove_row;
    std::function<void(bool sort)> casuali_display;
    std::function<void(std::int32_t index)> show_row;
    std::function<bool()> search_marked;
    std::function<void(bool on)> mark_search;
    std::function<int()> filter;          // cbricercacasuali
    std::function<std::string()> search;  // tbricercacasuali
    std::function<void()> clear_search;   // filter 0 and an empty search text

    // The other windows: the category editor, the pre-listen window (element, autoplay, tab page),
    // the remote search, and the file transfers of the selected rows (menu 704 and 705).
    std::function<void(std::int32_t index)> edit_categories;
    std::function<void(const playout_element& element, int autoplay, int page)> prelisten;
    std::function<void()> remote_search;
    std::function<void(int menu_code)> transfer;

    // The studio: RemoteUpdate (index, 6), request_media_delete, the upload list, the login level.
    std::function<void(std::int32_t index)> send_category;
    std::function<void(const std::string& file_name, int kind, int flag)> request_media_delete;
    std::function<void(const std::string& stored_path, int kind)> upload_list_add;
    std::function<int()> login_level;

    // Files: the file chooser of the add buttons (the dialog's values; its answer comes back through
    // add_random_files), copying into the random-files folder (errors shown, folder registered;
    // false when not copied), a media file's header (the element gets its length, the trailer the
    // file's; false when it does not open) and a minilist's length (its name with its variables
    // expanded).
    std::function<void(int command, const CommonDialog& dialog)> choose_files;
    std::function<bool(const std::string& source, const std::string& target)> copy_file;
    std::function<bool(playout_element& element, tag_trailer& trailer)> open_media;
    std::function<float(const std::string& name)> minilist_length;
    std::function<void(tag_trailer& trailer)> empty_trailer;  // init_id3tag

    // Questions, messages and the progress window (shown with its bar's maximum; one step; hidden).
    std::function<void(const std::string& text, const std::string& buttons, std::function<void(int answer)>)>
        ask_with_buttons;
    std::function<void(const std::string& title, const std::string& text, int kind)> show_message;
    std::function<void(const std::string& title, const std::string& text, int maximum)> show_progress;
    std::function<void()> progress_step;
    std::function<void()> hide_progress;

    // The element lists (oggetto_inserisci, oggetto_sostituisci).
    std::function<void(int list, int position, const playout_element& element)> insert_element;
    std::function<void(int list, int position, const playout_element& element)> replace_element;
};

class RandomFileCommands {
public:
    // app_folder: <App> with its "/".
    RandomFileCommands(RandomTables& random, ElementListTables& lists, SettingsState& config,
                       std::string app_folder, RandomFileCommandServices services = {});
    ~RandomFileCommands();
    RandomFileCommands(const RandomFileCommands&) = delete;
    RandomFileCommands& operator=(const RandomFileCommands&) = delete;

    RandomFileCommandServices& services() { return services_; }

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
    std::int32_t entry_named(const std::string& name) const;
    std::vector<std::int32_t> selected_entries() const;

    RandomTables& random_;
    ElementListTables& lists_;
    SettingsState& config_;
    std::string app_folder_;
    RandomFileCommandServices services_;
    std::unique_ptr<Deletion> deletion_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vorna
