// The live list's group commands and questions.
#include "remote/playlists/live_groups.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/element_lists.h"
#include "remote/audio/element_media.h"
#include "remote/playlists/playlist_files.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_questions.h"
#include "remote/settings/file_helpers.h"

namespace vorna {

namespace {

// Carries out the load, reset, delete and save commands for the groups of the live list, which are
// .grp files in one folder. A command reads the name box and the selection through the view and
// either acts at once or asks a question, whose answer arrives later in a call-back. The changed
// flag decides which question comes first: while it is set, load and reset lead to the save
// question instead. Emptying the list releases the audio media of its slots before they are
// overwritten.
constexpr const char* kCrLf = "\r\n";
constexpr int kMessageErrorKind = 0;
constexpr int kMessageInformationKind = 2;

}  // namespace

LiveGroups::LiveGroups(PlaylistTables state, Playlists& lists, PlaylistFiles& files, LiveGroupPorts ports)
    : state_(state), lists_(lists), files_(files), ports_(ports) {}

// A missing or unreadable folder sets the error code and gives an empty list, and an error on the
// way ends the loop with the names found so far. Sorting compares characters by code, so "Zeta"
// comes before "alba".
std::vector<std::string> LiveGroups::group_names() {
    std::vector<std::string> names;
    try {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(group_folder(), ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code type_error;
            if (!it->is_regular_file(type_error)) continue;
            const std::string file = it->path().filename().string();
            if (wildcard_match(file, "*.grp")) names.push_back(path_base_name(file));
        }
        std::sort(names.begin(), names.end());
    } catch (...) {
        log_procedure_error("aggiorna_elenco_gruppi:");
    }
    return names;
}

// No separator is added here, so group_folder() has to end with one.
std::string LiveGroups::group_path(std::string_view name) {
    return group_folder() + list_file_name_part(trim_blanks(name)) + ".grp";
}

// Place 1 alone decides, since the list is filled from there; slot 0 does not count.
bool LiveGroups::live_list_empty() const { return state_.lists.live_list[1].kind == element_kind::empty; }

void LiveGroups::group_command(int button) {
    guarded("group_command " + std::to_string(button), [&] {
        const std::string name = cut_and_trim(group_name());
        switch (button) {
            case 42: {
                const std::string selected = (view_ ? view_->selected_group() : std::string());
                if (selected.empty()) return;
                // Unsaved changes stop the load. Neither answer to the question resumes it, so the
                // operator has to press load again afterwards.
                if (state_.lists.live_list_changed != 0) {
                    chiedisalvarelistadalvivo(name);
                    return;
                }
                // When nothing was loaded the name box keeps its text.
                if (auto loaded = files_.load_live_group(selected)) set_group_name(*loaded);
                break;
            }
            case 43:
                if (live_list_empty()) return;
                if (state_.lists.live_list_changed != 0) {
                    chiedisalvarelistadalvivo(name);
                } else {
                    chiediazzerarelistadalvivo(name);
                }
                break;
            case 44: {
                const std::string selected = (view_ ? view_->selected_group() : std::string());
                if (!selected.empty()) chiedicancellarelistadalvivo(group_path(selected));
                break;
            }
            case 45: {
                const GroupSaveResult saved = files_.save_live_group(group_name());
                // The save may return a different name from the one typed, so the box is set to
                // the name actually used.
                if (!saved.name.empty()) set_group_name(saved.name);
                // The result -1 stands for a written group; only then can the folder have a new
                // entry to list.
                if (saved.result == -1) {
                    const LanguageTexts& t = state_.config.texts;
                    ports_.messages.show_message(t.text(17), saved.name + kCrLf + t.text(235),
                                                 kMessageInformationKind);
                    if (view_) view_->aggiorna_elenco_gruppi();
                } else if (saved.name.empty() && !live_list_empty() && view_) {
                    view_->focus_group_name();
                }
                break;
            }
            default:
                break;
        }
    });
}

// Answer 11 is the first button and saves through the normal save command, which reads the name
// box again at that moment; the name given here only serves the question's text. Answer 12 clears
// the changed flag and leaves the elements in place.
void LiveGroups::chiedisalvarelistadalvivo(const std::string& name) {
    try {
        if (ports_.questions.question_open()) return;
        const LanguageTexts& t = state_.config.texts;
        ports_.questions.ask_with_buttons(name + kCrLf + t.text(502) + kCrLf + t.text(344),
                                   t.text(99) + "|" + t.text(503), [this](int answer) {
                                       if (answer == 11) {
                                           group_command(45);
                                       } else if (answer == 12) {
                                           state_.lists.live_list_changed = 0;
                                       }
                                   });
    } catch (...) {
        log_procedure_error("chiedisalvarelistadalvivo");
    }
}

void LiveGroups::chiediazzerarelistadalvivo(const std::string& name) {
    try {
        if (ports_.questions.question_open()) return;
        const LanguageTexts& t = state_.config.texts;
        ports_.questions.ask_with_buttons(name + kCrLf + t.text(59), t.text(230) + "|" + t.text(64),
                                   [this](int answer) {
                                       if (answer != 11) return;
                                       // Streams still playing in a mixer are spared, so a reset
                                       // does not cut off what is on air.
                                       empty_live_list(true);
                                       set_group_name("");
                                       lists_.display_playlist(2);
                                   });
    } catch (...) {
        log_procedure_error("chiediazzerarelistadalvivo");
    }
}

void LiveGroups::chiedicancellarelistadalvivo(const std::string& path) {
    try {
        if (ports_.questions.question_open()) return;
        const LanguageTexts& t = state_.config.texts;
        // The path is captured by value because the answer can come after this method has returned
        // and the caller's string is gone.
        ports_.questions.ask_with_buttons(t.text(188) + " " + path + " ?", t.text(417) + "|" + t.text(64),
                                   [this, path](int answer) { group_deleted(path, answer); });
    } catch (...) {
        log_procedure_error("chiedicancellarelistadalvivo");
    }
}

// A failed deletion ends here with the list untouched. After a successful one the live list is
// emptied only if the file's base name equals the name in the box: deleting "mattino.grp" empties
// it when the box says "mattino".
void LiveGroups::group_deleted(const std::string& path, int answer) {
    if (answer != 11) return;
    if (delete_file(path, true) != -1) return;
    if (view_) view_->aggiorna_elenco_gruppi();
    if (path_base_name(path) != cut_and_trim(group_name())) return;
    empty_live_list(false);
    lists_.display_playlist(2);
}

void LiveGroups::empty_live_list(bool keep_playing) {
    const playout_element& empty = state_.lists.element_template[0];
    for (std::size_t p = 0; p <= static_cast<std::size_t>(kListLastPlace); ++p) {
        playout_element& slot = state_.lists.live_list[p];
        // The slot holds the stream handle, so media must be released before the slot is
        // overwritten. For a slot whose stream is in a mixer, keep_playing true skips the release
        // and false performs it; the slot becomes empty in both cases.
        if (slot.stream != 0 && !(keep_playing && ports_.media.channel_in_mixer(slot.stream)))
            ports_.media.liberarisorseoggetto(slot);
        slot = empty;
    }
}

}  // namespace vorna
