// The random-files commands.
#include "remote/rotation/random_file_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/rotation/random_catalogue.h"
#include "remote/rotation/random_files_rows.h"
#include "remote/settings/file_helpers.h"
#include "remote/songs/tag_trailer_io.h"

namespace vorna {

namespace {
// sound_header1's flag that opens the media.
constexpr std::uint32_t kOpenMedia = 0x1;
}  // namespace

namespace fs = std::filesystem;

namespace {

// Both values travel to show_message as the kind of a message: kNotice for a command given without
// a selection, kError for a refusal or a failure.
constexpr int kNotice = -1, kError = 0;
// The same kind goes with the delete request in delete_entry and the upload entry in
// add_random_files, so both must keep using this one constant.
constexpr int kRandomFileKind = 6;
constexpr std::uint32_t kAddDialogFlags = 0x81204;  // explorer, several files, files must exist, no read-only

// stat follows symbolic links, so a link to an ordinary file counts as one. A path that cannot be
// examined gives false, just as a folder does.
bool regular_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Why a folder's files cannot be read ("" when they can).
std::string unreadable_folder(const std::string& folder) {
    std::error_code ec;
    // The error_code overload reports a failed lookup without throwing. An existing path that is
    // no folder leaves the code clear, which is why that case needs a text of its own.
    if (!fs::is_directory(folder, ec)) return ec ? ec.message() : "it is not a folder";
    // Read permission is needed to list the folder and search permission to reach the files in it.
    // errno must be read before any other call can change it.
    if (::access(folder.c_str(), R_OK | X_OK) != 0)
        return std::error_code(errno, std::generic_category()).message();
    return {};
}

}  // namespace

// The state of one delete command while its questions are open. A non-null deletion_ means a
// delete is running, so each way of ending it has to reset the pointer.
struct RandomFileCommands::Deletion {
    struct Target {
        // The index finds the entry again once the answer comes. The name kept with it lets
        // delete_entry notice that the slot holds something else by then.
        std::int32_t index = 0;
        std::string name;
    };
    std::vector<Target> targets;
    std::size_t next = 0;
    bool delete_all = false;  // answer 12: the following rows without asking
};

// The tables and the settings are held by reference and must outlive this object. The ports are
// copied, so a later change to the caller's struct has no effect here.
RandomFileCommands::RandomFileCommands(RandomTables& random, ElementListTables& lists, SettingsState& config,
                                       std::string app_folder, RandomFileCommandPorts ports)
    : random_(random), lists_(lists), config_(config), app_folder_(std::move(app_folder)), ports_(ports) {}

// Defined here because Deletion is complete only in this file, and the unique_ptr to it needs the
// complete type to destroy it.
RandomFileCommands::~RandomFileCommands() = default;

// The title is a text number, while the text is passed ready to show. The log line is written even
// when there is no messages port.
void RandomFileCommands::message(int title, const std::string& text, int kind) {
    write_debug_log(config_.texts.text(title) + ": " + text);
    if (ports_.messages) ports_.messages->show_message(config_.texts.text(title), text, kind);
}

std::vector<std::int32_t> RandomFileCommands::selected_entries() const {
    return ports_.rows ? ports_.rows->selected_entries() : std::vector<std::int32_t>{};
}

// Slots are searched from 1, which leaves 0 free to mean that no entry has the name. The first
// usable entry whose name is exactly equal wins.
std::int32_t RandomFileCommands::entry_named(const std::string& name) const {
    for (std::size_t i = 1; i <= kRandomCategories; ++i) {
        const random_category_record& r = random_.random_table[i];
        if (random_entry_usable(r) && read_field(r.entry_name) == name) return static_cast<std::int32_t>(i);
    }
    return 0;
}

// The catch covers only what runs before a command returns. The answers to delete questions arrive
// later, so their callback in next_deletion has its own.
void RandomFileCommands::pulsanticasuali(int command) {
    try {
        switch (command) {
            case 0:
                edit_categories();
                break;
            case 1:
            case 2:
                prelisten(command);
                break;
            case 3:
                if (ports_.rows) ports_.rows->select_all();
                break;
            case 4:
                start_deletion();
                break;
            case 5:
            case 6:
                if (ports_.menu) ports_.menu->Win_1_MenuEvent(command == 5 ? 704 : 705);
                break;
            case 80:
            case 81:
                open_chooser(command);
                break;
            case 82:
                if (ports_.remote_search) ports_.remote_search->show_remote_search_window();
                break;
            case 86:
                search();
                break;
            case 87:
                cancel_search();
                break;
            case 88:
            case 89:
                insert(command);
                break;
            default:
                break;
        }
    } catch (...) {
        write_debug_log("Error on pulsanticasuali " + std::to_string(command) + " - " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}));
    }
}

void RandomFileCommands::edit_categories() {
    const std::vector<std::int32_t> selected = selected_entries();
    if (selected.empty()) {
        message(5, config_.texts.text(468), kNotice);
        return;
    }
    // However many rows are selected, only the first is brought into view and handed to the
    // editor.
    if (ports_.rows) ports_.rows->show_row(selected.front());
    if (ports_.editor) ports_.editor->edit_categories(selected.front());
}

void RandomFileCommands::prelisten(int command) {
    const std::vector<std::int32_t> selected = selected_entries();
    // The range is checked before the index touches random_table; with several rows selected only
    // the first is played.
    if (selected.empty() || selected.front() < 1 ||
        selected.front() > static_cast<std::int32_t>(kRandomCategories))
        return;
    const std::int32_t index = selected.front();
    const random_category_record& r = random_.random_table[static_cast<std::size_t>(index)];
    playout_element e{};
    e.kind = r.entry_kind;
    write_field(e.code_a1, read_field(r.category_codes[0]));
    write_field(e.code_a2, read_field(r.category_codes[1]));
    write_field(e.code_a3, read_field(r.category_codes[2]));
    e.validity_rule = r.entry_rule;
    // The name is copied as raw bytes with the size of the destination, so entry_name must be at
    // least as long as file_name.
    std::memcpy(e.file_name, r.entry_name, sizeof e.file_name);
    e.table_index = index;
    // The autoplay setting counts for command 1 alone, which also opens page 4. Command 2 passes 0
    // and opens page 9.
    const int autoplay = command == 1 ? config_.settings->prelisten_autoplay : 0;
    if (ports_.prelisten) {
        ports_.prelisten->apri_preascolto(e, autoplay);
        ports_.prelisten->show_prelisten_page(command == 1 ? 4 : 9);
    }
}

// ---- delete ---------------------------------------------------------------------------------------------

void RandomFileCommands::start_deletion() {
    if (deletion_) return;  // the questions of the last delete are still open
    const int level = ports_.connection ? static_cast<int>(ports_.connection->login_level()) : 0;
    // Levels 0 and 1 are refused. A missing connection counts as level 0, so nothing can be
    // deleted without one.
    if (level <= 1) {
        message(417, config_.texts.text(1176), kError);
        return;
    }
    const std::vector<std::int32_t> selected = selected_entries();
    if (selected.empty()) {
        message(5, config_.texts.text(468), kNotice);
        return;
    }
    // All targets are taken down before the first question, because the selection may change while
    // the questions are open.
    deletion_ = std::make_unique<Deletion>();
    for (const std::int32_t i : selected) {
        if (i < 1 || i > static_cast<std::int32_t>(kRandomCategories)) continue;
        deletion_->targets.push_back(
            {i, read_field(random_.random_table[static_cast<std::size_t>(i)].entry_name)});
    }
    next_deletion();
}

// Works through the targets until one needs a question, then leaves; the answer's callback calls
// it again. With targets A, B and C, answer 11 on A deletes A and asks about B; answer 12 on B
// deletes B and sets delete_all, so the loop then deletes C without asking.
void RandomFileCommands::next_deletion() {
    while (deletion_ && deletion_->next < deletion_->targets.size()) {
        // The target is copied because the callback needs it after this call has ended. Moving
        // next on before asking makes the following call continue with the target after this one.
        const Deletion::Target target = deletion_->targets[deletion_->next++];
        if (deletion_->delete_all) {
            delete_entry(target.index, target.name);
            continue;
        }
        // With nobody to ask, the loop is left and the reset below drops the remaining targets.
        if (!ports_.questions) break;
        const LanguageTexts& t = config_.texts;
        const std::string buttons = t.text(544) + "|" + t.text(545) + "|" + t.text(547) + "|" + t.text(64);
        // The answer may come after this object is gone. The callback therefore tests the weak
        // pointer before it touches a member.
        std::weak_ptr<char> alive = alive_;
        ports_.questions->ask_with_buttons(
            t.text(103) + "\r\n" + target.name, buttons, [this, alive, target](int answer) {
                if (alive.expired() || !deletion_) return;
                try {
                    // 11 deletes this entry, 12 this one and the rest, 2 or 14 ends the whole
                    // delete. Another answer keeps the entry and goes on to the next.
                    if (answer == 11 || answer == 12) {
                        if (answer == 12) deletion_->delete_all = true;
                        delete_entry(target.index, target.name);
                    } else if (answer == 2 || answer == 14) {
                        deletion_.reset();
                        return;
                    }
                    next_deletion();
                } catch (...) {
                    // Without this reset the failed delete would count as still running, and
                    // start_deletion would ignore each later delete command.
                    deletion_.reset();
                    write_debug_log(
                        "Error on pulsanticasuali 4 - " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}));
                }
            });
        return;  // the answer goes on
    }
    deletion_.reset();
}

void RandomFileCommands::delete_entry(std::int32_t index, const std::string& name) {
    random_category_record& r = random_.random_table[static_cast<std::size_t>(index)];
    if (r.entry_kind == 0 || read_field(r.entry_name) != name) {
        // The studio deleted or replaced the entry while the question was open.
        write_debug_log("Random file " + name + " not deleted: the entry changed meanwhile");
        return;
    }
    if (ports_.uploads) ports_.uploads->request_media_delete(name, kRandomFileKind, 0);
    // The slot is emptied by copying the scratch record over it, the one add_random_entry also
    // starts from. That record must have kind 0, or the slot would not be found free again.
    r = random_.random_scratch[0];
    if (ports_.rows) ports_.rows->remove_row(index);
}

// ---- add ------------------------------------------------------------------------------------------------

void RandomFileCommands::open_chooser(int command) {
    CommonDialog d;
    // Command 80 starts in the folder the last media files came from, as saved by
    // add_random_files. Command 81 starts in the fixed playlist folder.
    if (command == 80) {
        d.filter =
            "AUDIO/"
            "VIDEO|*.mp*;*.m4*;*.wav;*.wma;*.o*;*.vornas;*.aac;*.flac;*.aif;*.wmv;*.avi;*.mkv;*.mov;*.web*;*."
            "jpg;*.png";
        d.init_dir = read_field(config_.settings->last_folder[kRandomFilesFolderEntry]);
    } else {
        d.filter = "Minilist|*.mpl";
        d.init_dir = app_folder_ + "Download/Playlist/";
    }
    d.dialog_title = config_.texts.text(24);
    d.flags = kAddDialogFlags;
    if (ports_.dialog) ports_.dialog->choose_files(command, d);
}

bool RandomFileCommands::copy_into_folder(const std::string& source, const std::string& target) {
    FolderDirectory* folders = ports_.folders;
    // A result of -1 is what counts as copied; add_random_files passes over the file on any other
    // value.
    return copy_or_move_file(source, target, false, true, true, [folders](const std::string& folder) {
               if (folders) folders->aggiorna_percorsi(folder);
           }) == -1;
}

// The file is checked and measured before the table is touched, so each return of 0 leaves the
// table as it was. The folder must end with its separator, since the name is appended directly.
std::int32_t RandomFileCommands::add_random_entry(const std::string& folder, const std::string& name) {
    if (!regular_file(folder + name)) return 0;
    // A minilist does not fill the trailer, so its codes and rule are those init_id3tag sets.
    tag_trailer trailer{};
    init_id3tag(trailer);
    float length = 0;
    const bool minilist = minilist_file(name);
    if (!minilist) {
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.file_name, name);
        write_field(e.second_text, stored_path(folder));
        if (!ports_.media || ports_.media->sound_header1(e, kOpenMedia, false, &trailer) == 0) return 0;
        length = e.duration;
    } else if (ports_.minilists) {
        length = static_cast<float>(ports_.minilists->minilist_length(name, app_clock().now()));
    }
    const LanguageTexts& t = config_.texts;
    // add_random_files makes this check before copying media files; here it also covers minilists
    // and direct calls.
    if (entry_named(name) != 0) {
        message(5, t.text(320) + "\r\n" + name, kError);
        return 0;
    }
    std::size_t slot = 0;
    for (std::size_t i = 1; i <= kRandomCategories && slot == 0; ++i) {
        const random_category_record& r = random_.random_table[i];
        // A free slot needs kind 0 and a state other than -1. With slots 1 and 2 taken and 3 free,
        // slot becomes 3 and the loop ends.
        if (r.entry_kind == 0 && r.entry_state != -1) slot = i;
    }
    if (slot == 0) {
        message(5, t.text(1151), kError);
        return 0;
    }
    random_category_record& r = random_.random_table[slot];
    r = random_.random_scratch[0];
    // The slot may have belonged to a deleted entry, whose last play must not count for the new
    // one.
    random_.random_last_play[slot] = 0;
    r.entry_kind = minilist ? element_kind::minilist : element_kind::media_file;
    write_field(r.entry_name, name);
    write_field(r.category_codes[0], read_field(trailer.tag_genre1));
    write_field(r.category_codes[1], read_field(trailer.tag_genre2));
    write_field(r.category_codes[2], read_field(trailer.tag_genre3));
    r.entry_duration = length;
    r.entry_rule = trailer.validity_rule;
    r.reserved_164 = 0;
    r.entry_state = 0;
    r.new_entry_mark = -1;
    if (ports_.rows)
        ports_.rows->add_selected_row(static_cast<std::int32_t>(slot), random_entry_icon(minilist, name));
    return static_cast<std::int32_t>(slot);
}

int RandomFileCommands::add_random_files(int command, const std::string& chosen) {
    int added = 0;
    try {
        // Emptied first, so that the rows add_random_entry adds as selected are the ones command 0
        // finds at the end.
        if (ports_.rows) ports_.rows->clear_selection();
        const std::vector<std::string> paths = chosen_file_paths(chosen);
        if (paths.empty()) return 0;
        const std::string source = path_folder(paths.front());
        const LanguageTexts& t = config_.texts;
        if (const std::string why = unreadable_folder(source); !why.empty()) {
            message(5, "The folder " + source + " cannot be read: " + why, kError);
            return 0;
        }
        // Minilists are entered from the folder they were chosen in; only media files get another
        // target and a copy.
        std::string target = source;
        if (command == 80) {
            write_field(config_.settings->last_folder[kRandomFilesFolderEntry], source);
            target = random_folder();
            std::error_code ec;
            // The error code is not read, because unreadable_folder just below finds out whether
            // the folder can be used and why not.
            fs::create_directories(target, ec);
            if (const std::string why = unreadable_folder(target); !why.empty()) {
                message(5, "The folder " + target + " cannot be made: " + why, kError);
                return 0;
            }
        }
        progress_step_ = 0;
        // One step more than there are files: with 4 files the bar reaches 4 of 5 before it is
        // hidden.
        progress_steps_ = static_cast<int>(paths.size()) + 1;
        if (ports_.progress)
            ports_.progress->show_progress(t.text(87), source + "   -->    " + t.text(462) + " " + target,
                                           true);
        for (const std::string& path : paths) {
            if (progress_step_ < progress_steps_) ++progress_step_;
            if (ports_.progress) ports_.progress->set_progress_value(progress_step_, progress_steps_);
            const std::string name = path_file_name(path);
            if (!regular_file(source + name)) continue;  // gone since it was chosen
            if (command == 80) {
                // A name that is an entry already would overwrite that entry's file and trailer.
                if (entry_named(name) != 0) {
                    message(5, t.text(320) + "\r\n" + name, kError);
                    continue;
                }
                // A file chosen from the random-files folder itself must not be copied onto
                // itself, but it still becomes an entry. The comparison works on the path text and
                // does not resolve links.
                if (fs::path(source + name).lexically_normal() !=
                        fs::path(target + name).lexically_normal() &&
                    !copy_into_folder(source + name, target + name))
                    continue;
            }
            const std::int32_t index = add_random_entry(target, name);
            if (index == 0) continue;
            ++added;
            // Only media files are queued for upload; the entry itself is sent for minilists too.
            if (!minilist_file(name) && ports_.uploads)
                ports_.uploads->upload_list_add(stored_path(target + name), kRandomFileKind);
            if (ports_.updates) ports_.updates->send_category(index);
        }
        if (added > 0) {
            if (ports_.list) ports_.list->casuali_display(false);
            pulsanticasuali(0);
        }
    } catch (...) {
        write_debug_log("Error on pulsanticasuali " + std::to_string(command) + " - " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}));
    }
    // The folder the media were last found in is not kept for the next search.
    config_.folder_texts[0].clear();
    if (ports_.progress) ports_.progress->hide_progress();
    return added;
}

// ---- search and insert ----------------------------------------------------------------------------------

void RandomFileCommands::search() {
    if (RandomFilesSearch* s = ports_.search) {
        // A text of blanks alone with filter 0 is no search. The mark is then changed only when it
        // disagrees with this state.
        const bool active = !trim_blanks(s->search()).empty() || s->filter() != 0;
        const bool marked = s->search_marked();
        if (!marked && active) s->mark_search(true);
        if (marked && !active) s->mark_search(false);
    }
    if (ports_.list) ports_.list->casuali_display(false);
}

void RandomFileCommands::cancel_search() {
    if (ports_.search) {
        ports_.search->clear_search();
        ports_.search->mark_search(false);
    }
    if (ports_.list) ports_.list->casuali_display(false);
}

void RandomFileCommands::insert(int command) {
    ElementListTables& l = lists_;
    // 0 becomes place 1. A negative position stays as it is, and the loop below then inserts
    // nothing.
    if (l.insert_position == 0) l.insert_position = 1;
    if (command == 89) l.insert_position = l.first_empty_place(l.current_list);
    const std::vector<std::int32_t> selected = selected_entries();
    const bool replacing = l.replace_mode != 0;
    playout_element work{};
    // A replacement starts from the template, so the properties not set below, such as repeat and
    // volume, stay as they are there. An insertion starts from an empty element.
    if (replacing) work = l.element_template[3];
    for (const std::int32_t index : selected) {
        if (index < 1 || index > static_cast<std::int32_t>(kRandomCategories)) continue;
        const random_category_record& r = random_.random_table[static_cast<std::size_t>(index)];
        work.item_flags |= item_flag::drawn;
        work.kind = r.entry_kind;
        work.table_index = index;
        std::memcpy(work.file_name, r.entry_name, sizeof work.file_name);
        if (!replacing) {
            work.element_properties.repeat = 0;
            work.element_properties.volume = 1.0f;
        }
        if (l.insert_position <= 0) continue;
        if (!ports_.edits) continue;
        // The mode is read again for each entry, while replacing keeps its value from the start.
        // The loop itself does not move insert_position.
        if (l.replace_mode != 0) {
            ports_.edits->oggetto_sostituisci(l.current_list, l.insert_position, work);
        } else {
            ports_.edits->oggetto_inserisci(l.current_list, l.insert_position, work);
        }
    }
}

}  // namespace vorna
