// The chooser routines: the busy flag, start folders, result texts, refused shares and the call-back.
#include "remote/settings/file_choosers.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <climits>
#include <exception>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/hub/message_hub.h"
#include "platform/text/code_page.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/shell_context.h"

namespace vorna {

namespace {

// Both separators count, because stored paths may be in Windows form while the dialogs answer with
// local paths.
bool is_separator(char c) { return c == '\\' || c == '/'; }

// A text left empty by cut_and_trim counts as a missing folder, so the choosers treat a blank
// start folder like one that has gone.
bool folder_exists(const std::string& folder) {
    const std::string f = cut_and_trim(folder);
    return !f.empty() && path_is_folder(local_path(f), 0);
}

// The prefix must end at a separator or at the end of the text: "\\studio1" matches
// "\\studio1\music" but not "\\studio10\music". Both arguments must already be in lower case, as
// the comparison is exact.
bool starts_with_name(const std::string& lower_text, const std::string& lower_prefix) {
    if (lower_prefix.empty() || lower_text.compare(0, lower_prefix.size(), lower_prefix) != 0) return false;
    return lower_text.size() == lower_prefix.size() || is_separator(lower_text[lower_prefix.size()]);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> split_dialog_filter(std::string_view filter) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    // The "<=" lets a filter that ends in "|" yield a last empty part; the loop then ends at the
    // missing bar.
    while (from <= filter.size()) {
        const std::size_t bar = filter.find('|', from);
        parts.emplace_back(
            filter.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
        if (bar == std::string_view::npos) break;
        from = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> out;
    // Parts are taken two by two, so an odd last name finds no partner and is dropped, as is a
    // pair with empty patterns. "Speech Text|*.txt|All files" gives four less one, three parts,
    // and thus one pair.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i + 1].empty()) out.emplace_back(parts[i], parts[i + 1]);
    return out;
}

// Two paths "/m/a.mp3" and "/m/b.mp3" become "/m", "a.mp3" and "b.mp3", each closed by a zero
// byte. The folder comes from the first path alone, so all paths must lie in the same folder.
std::string open_dialog_result(const std::vector<std::string>& paths) {
    if (paths.empty()) return {};
    if (paths.size() == 1) return paths[0] + '\0';
    std::string folder = path_folder(paths[0]);
    // The closing separator is removed except from a root: "/" is kept by the size test and "C:\"
    // by the colon test, since both would mean something else without it.
    if (folder.size() > 1 && is_separator(folder.back()) && folder[folder.size() - 2] != ':')
        folder.pop_back();
    std::string out = folder + '\0';
    for (const std::string& p : paths) out += path_file_name(p) + '\0';
    return out;
}

// Reverses open_dialog_result. A text without any zero byte, such as a plain path, is accepted too
// and comes back as one path.
std::vector<std::string> chosen_file_paths(std::string_view result) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (from < result.size()) {
        const std::size_t zero = result.find('\0', from);
        const std::string_view part =
            result.substr(from, zero == std::string_view::npos ? std::string_view::npos : zero - from);
        // An empty part ends the list, so whatever follows two zero bytes in a row is ignored.
        if (part.empty()) break;
        parts.emplace_back(part);
        if (zero == std::string_view::npos) break;
        from = zero + 1;
    }
    // A single part is already a full path; only from two parts on is the first one the folder.
    if (parts.size() <= 1) return parts;
    const std::string folder = folder_with_separator(parts[0]);
    std::vector<std::string> out;
    for (std::size_t i = 1; i < parts.size(); ++i) out.push_back(folder + parts[i]);
    return out;
}

std::string folder_with_separator(std::string_view folder) {
    std::string f(folder);
    // An empty folder stays empty; a separator added here would turn "nothing chosen" into the
    // root folder "/".
    if (f.empty() || is_separator(f.back())) return f;
    const bool windows_form = f.find('\\') != std::string::npos && f.find('/') == std::string::npos;
    f += windows_form ? '\\' : '/';
    return f;
}

// Both spellings of the share are tested, the "\\name" form and the local one under
// network_folder(). With an empty computer name nothing is refused.
bool is_refused_network_path(std::string_view chosen, std::string_view computer_name) {
    const std::string name = ansi_lower_case(trim_blanks(computer_name));
    if (name.empty()) return false;
    const std::string text = ansi_lower_case(chosen);
    return starts_with_name(text, "\\\\" + name) ||
           starts_with_name(text, ansi_lower_case(network_folder()) + name);
}

std::string computer_network_name() {
    // The buffer is zeroed and gethostname is given one byte less, so the text ends in a zero byte
    // even if the name was cut.
    char buffer[HOST_NAME_MAX + 1] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) return {};
    std::string name(buffer);
    // The short name is the one under which the computer's shares are reached.
    if (const auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    return ansi_lower_case(name);
}

void pin_thread_to_processor() {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    // The pthread call returns its error number instead of setting errno. A failure is only
    // logged, and the thread runs on unbound.
    if (const int e = pthread_setaffinity_np(pthread_self(), sizeof set, &set); e != 0)
        write_debug_log("Error on pin_thread_to_processor - " +
                        system_error_text(static_cast<std::uint32_t>(e)));
}

FileChoosers::FileChoosers(ChooserDialogs& dialogs)
    : dialogs_(dialogs),
      computer_name_(computer_network_name()),
      self_(std::make_shared<FileChoosers*>(this)) {}

// Waiting answers share self_ and find the null pointer there, so they return without touching the
// destroyed object.
FileChoosers::~FileChoosers() { *self_ = nullptr; }

// Wraps an answer routine for a dialog that may outlive this object. Exceptions are logged here
// and go no further, so the busy flag is cleared after a failure too. The pointer is read again
// after the handler, since the call-back may have destroyed the choosers. A chooser requested from
// inside the handler still finds the flag set and gets 0.
std::function<void(const ChooserAnswer&)> FileChoosers::answer_handler(
    std::string procedure, std::function<void(FileChoosers&, const ChooserAnswer&)> handler) {
    return [self = self_, procedure = std::move(procedure),
            handler = std::move(handler)](const ChooserAnswer& answer) {
        FileChoosers* choosers = *self;
        if (!choosers) return;
        try {
            handler(*choosers, answer);
        } catch (...) {
            if (procedure == "BrowseForFolderEx")
                write_debug_log("Error on BrowseForFolderEx - " +
                                error_report_text(error_info_of(std::current_exception())));
            else
                log_procedure_error(procedure);
        }
        // The flag stays set until the call-back has run, as long as the chooser "runs".
        if (*self) choosers->busy_ = false;
    };
}

// The result must be in mycdlg.file_name before this runs, because the message carries only the
// parameter.
void FileChoosers::call_back(std::intptr_t parameter) {
    if (parameter != 0) send_message(WM_APP_CONTROL_ACTION, parameter, 0);
}

int FileChoosers::select_and_open_file(const CommonDialog& request, std::intptr_t parameter) {
    // Tested before mycdlg is replaced, so a rejected request leaves the open dialog's data alone.
    if (busy_) return 0;
    mycdlg = request;
    return SelectAndOpenFile(parameter);
}

int FileChoosers::SelectAndOpenFile(std::intptr_t parameter) {
    if (busy_) return 0;
    // Set before the dialog opens, because the answer may arrive before open() returns; set
    // afterwards, the flag would never be cleared.
    busy_ = true;
    try {
        // The answer routine gets its own copy of the title, as mycdlg may be filled anew before
        // the dialog closes.
        const std::string title = mycdlg.dialog_title;
        if (!folder_exists(mycdlg.init_dir))
            mycdlg.init_dir = open_in_default_folder ? std::string() : app_folder();
        ChooserRequest r;
        r.kind = ChooserKind::open_file;
        r.filters = split_dialog_filter(mycdlg.filter);
        r.start_folder = mycdlg.init_dir.empty() ? std::string() : local_path(cut_and_trim(mycdlg.init_dir));
        r.file_name = mycdlg.file_name;
        r.title = title;
        r.flags = mycdlg.flags;
        r.parameter = parameter;
        dialogs_.open(r, answer_handler("SelectAndOpenFile",
                                        [parameter, title](FileChoosers& c, const ChooserAnswer& a) {
                                            c.open_answered(parameter, title, a);
                                        }));
        return 1;
    } catch (...) {
        // When opening fails no answer can be relied on to clear the flag, and every later chooser
        // would be turned away.
        busy_ = false;
        log_procedure_error("SelectAndOpenFile");
        return 0;
    }
}

void FileChoosers::open_answered(std::intptr_t parameter, const std::string& title, const ChooserAnswer& a) {
    const LanguageTexts& texts = ui_texts();
    std::string result = a.chosen ? open_dialog_result(a.paths) : std::string();
    std::uint32_t error = a.error;
    // One more byte is counted for the zero that closes the whole list, so a result of 133,119
    // bytes still fits and one of 133,120 is refused.
    if (a.chosen && result.size() + 1 > kOpenBufferBytes) {
        result.clear();
        error = kBufferTooSmall;
    }
    // A cancel also lands here, with error 0: it is logged, the proposed name stays in mycdlg and
    // the asking control is not called back.
    if (result.empty()) {
        if (error == kBufferTooSmall)
            show_message(texts.text(134), texts.text(6), kMessageError);
        else
            write_debug_log("Error " + std::to_string(error) + " from GetOpenFileName");
        return;
    }
    mycdlg.file_name = result;
    if (is_refused_network_path(result, computer_name_)) {
        show_message(title, texts.text(1350), kMessageError);
        return;
    }
    call_back(parameter);
}

int FileChoosers::SelectAndSaveFile(std::intptr_t parameter) {
    if (busy_) return 0;
    busy_ = true;
    try {
        // A missing start folder always means the system's default here; open_in_default_folder
        // has no say.
        if (!folder_exists(mycdlg.init_dir)) mycdlg.init_dir.clear();
        ChooserRequest r;
        r.kind = ChooserKind::save_file;
        r.filters = split_dialog_filter(mycdlg.filter);
        r.start_folder = mycdlg.init_dir.empty() ? std::string() : local_path(cut_and_trim(mycdlg.init_dir));
        r.file_name = mycdlg.file_name;
        r.title = mycdlg.dialog_title;
        r.flags = mycdlg.flags;
        r.parameter = parameter;
        dialogs_.open(
            r, answer_handler("SelectAndSaveFile", [parameter](FileChoosers& c, const ChooserAnswer& a) {
                c.save_answered(parameter, a);
            }));
        return 1;
    } catch (...) {
        busy_ = false;
        log_procedure_error("SelectAndSaveFile");
        return 0;
    }
}

void FileChoosers::save_answered(std::intptr_t parameter, const ChooserAnswer& a) {
    if (!a.chosen || a.paths.empty()) return;
    // The name is stored as a plain path without the closing zero byte of an open result.
    const std::string name = cut_and_trim(a.paths.front());
    if (name.empty()) return;
    mycdlg.file_name = name;
    call_back(parameter);
}

void FileChoosers::choose_folder(std::intptr_t control, const std::string& start, const std::string& title) {
    folder_start = start;
    folder_title = title;
    BrowseForFolderEx(control);
}

void FileChoosers::choose_files(std::intptr_t control, const std::string& filter, const std::string& start,
                                const std::string& file_name, const std::string& title, std::uint32_t flags) {
    mycdlg.filter = filter;
    mycdlg.init_dir = start;
    mycdlg.file_name = file_name;
    mycdlg.dialog_title = title;
    mycdlg.flags = flags;
    SelectAndOpenFile(control);
}

int FileChoosers::BrowseForFolderEx(std::intptr_t parameter) {
    if (busy_) return 0;
    busy_ = true;
    try {
        if (!folder_exists(folder_start)) folder_start.clear();
        // Cleared beforehand, so after a cancel or a refusal no earlier file name can pass for the
        // chosen folder.
        mycdlg.file_name.clear();
        const std::string title = folder_title;
        ChooserRequest r;
        r.kind = ChooserKind::folder;
        r.start_folder = folder_start.empty() ? std::string() : local_path(cut_and_trim(folder_start));
        r.title = title;
        r.parameter = parameter;
        dialogs_.open(r, answer_handler("BrowseForFolderEx",
                                        [parameter, title](FileChoosers& c, const ChooserAnswer& a) {
                                            c.folder_answered(parameter, title, a);
                                        }));
        return 1;
    } catch (...) {
        busy_ = false;
        write_debug_log("Error on BrowseForFolderEx - " +
                        error_report_text(error_info_of(std::current_exception())));
        return 0;
    }
}

void FileChoosers::folder_answered(std::intptr_t parameter, const std::string& title,
                                   const ChooserAnswer& a) {
    if (!a.chosen || a.paths.empty()) return;
    const std::string folder = folder_with_separator(cut_and_trim(a.paths.front()));
    if (folder.empty()) return;
    // Tested before the folder is stored, so a refused one never reaches mycdlg.
    if (is_refused_network_path(folder, computer_name_)) {
        show_message(title, ui_texts().text(1350), kMessageError);
        return;
    }
    mycdlg.file_name = folder;
    call_back(parameter);
}

}  // namespace vorna
