// The live list's group commands and questions.
#include "remote/playlists/live_groups.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_files.h"
#include "remote/settings/file_helpers.h"

namespace vorna {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr int kMessageErrorKind = 0;
constexpr int kMessageInformationKind = 2;

}  // namespace

LiveGroupServices::LiveGroupServices() {
    ask_with_buttons = [](const std::string& text, const std::string&, std::function<void(int)> then) {
        write_debug_log("Question not asked: " + text);
        if (then) then(2);
    };
    question_open = [] { return false; };
    show_message = [](std::string_view title, std::string_view text, int) {
        write_debug_log(std::string(title) + ": " + std::string(text));
    };
    group_name = [] { return std::string(); };
    set_group_name = [](const std::string&) {};
    selected_group = [] { return std::string(); };
    aggiorna_elenco_gruppi = [] {};
    focus_group_name = [] {};
}

LiveGroups::LiveGroups(PlaylistTables state, Playlists& lists, PlaylistFiles& files,
                       LiveGroupServices services)
    : state_(state), lists_(lists), files_(files), services_(std::move(services)) {}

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

std::string LiveGroups::group_path(std::string_view name) {
    return group_folder() + list_file_name_part(trim_blanks(name)) + ".grp";
}

bool LiveGroups::live_list_empty() const { return state_.lists.live_list[1].kind == element_kind::empty; }

void LiveGroups::group_command(int button) {
    guarded("group_command " + std::to_string(button), [&] {
        const std::string name = cut_and_trim(services_.group_name());
        switch (button) {
            case 42: {
                const std::string selected = services_.selected_group();
                if (selected.empty()) return;
                if (state_.lists.live_list_changed != 0) {
                    chiedisalvarelistadalvivo(name);
                    return;
                }
                if (auto loaded = files_.load_live_group(selected)) services_.set_group_name(*loaded);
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
                const std::string selected = services_.selected_group();
                if (!selected.empty()) chiedicancellarelistadalvivo(group_path(selected));
                break;
            }
            case 45: {
                const GroupSaveResult saved = files_.save_live_group(services_.group_name());
                if (!saved.name.empty()) services_.set_group_name(saved.name);
                if (saved.result == -1) {
                    const LanguageTexts& t = state_.config.texts;
                    services_.show_message(t.text(17), saved.name + kCrLf + t.text(235),
                                           kMessageInformationKind);
                    services_.aggiorna_elenco_gruppi();
                } else if (saved.name.empty() && !live_list_empty()) {
                    services_.focus_group_name();
                }
                break;
            }
            default:
                break;
        }
    });
}

void LiveGroups::chiedisalvarelistadalvivo(const std::string& name) {
    try {
        if (services_.question_open()) return;
        const LanguageTexts& t = state_.config.texts;
        services_.ask_with_buttons(name + kCrLf + t.text(502) + kCrLf + t.text(344),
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
        if (services_.question_open()) return;
        const LanguageTexts& t = state_.config.texts;
        services_.ask_with_buttons(name + kCrLf + t.text(59), t.text(230) + "|" + t.text(64),
                                   [this](int answer) {
                                       if (answer != 11) return;
                                       empty_live_list(true);
                                       services_.set_group_name("");
                                       lists_.display_playlist(2);
                                   });
    } catch (...) {
        log_procedure_error("chiediazzerarelistadalvivo");
    }
}

void LiveGroups::chiedicancellarelistadalvivo(const std::string& path) {
    try {
        if (services_.question_open()) return;
        const LanguageTexts& t = state_.config.texts;
        services_.ask_with_buttons(t.text(188) + " " + path + " ?", t.text(417) + "|" + t.text(64),
                                   [this, path](int answer) { group_deleted(path, answer); });
    } catch (...) {
        log_procedure_error("chiedicancellarelistadalvivo");
    }
}

void LiveGroups::group_deleted(const std::string& path, int answer) {
    if (answer != 11) return;
    if (delete_file(path, true) != -1) return;
    services_.aggiorna_elenco_gruppi();
    if (path_base_name(path) != cut_and_trim(services_.group_name())) return;
    empty_live_list(false);
    lists_.display_playlist(2);
}

void LiveGroups::empty_live_list(bool keep_playing) {
    PlaylistServices& s = lists_.services();
    const playout_element& empty = state_.lists.element_template[0];
    for (std::size_t p = 0; p <= static_cast<std::size_t>(kListLastPlace); ++p) {
        playout_element& slot = state_.lists.live_list[p];
        if (slot.stream != 0 && !(keep_playing && s.channel_in_mixer(slot.stream)))
            s.liberarisorseoggetto(slot);
        slot = empty;
    }
}

}  // namespace vorna
