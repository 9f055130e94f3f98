// The news page of the spot program's main window.
// The records come before the Qt headers: a record field is named like Qt's "slots" keyword macro.
#include "spot/news/news_tab_window.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QStringList>
#include <QTabWidget>

#include <cstdio>
#include <filesystem>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/list_view.h"
#include "platform/forms/popups.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/prelisten/song_file_rename.h"
#include "remote/settings/file_helpers.h"
#include "spot/main/spot_main_window.h"
#include "spot/news/news_files.h"
#include "remote/audio/element_media.h"
#include "remote/prelisten/audio_editing.h"
#include "remote/settings/operator_messages.h"
#include "remote/studiolink/studio_file_offers.h"
#include "remote/studiolink/studio_file_requests.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/prelisten/spot_recording.h"
#include "spot/schedule/break_schedule.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {

namespace {

// Runs the news page: the search box and the command bar either rebuild the list through
// refresh_news_list or start work on the selected rows. Inserting, renaming and deleting go row by
// row: insert_next, rename_next and delete_next handle one entry, ask the operator, and call
// themselves with the next index from the answer. State therefore travels in the callbacks, and
// whatever may change while a question is open is looked up again afterwards. The path of the
// current list file is kept in the search box's tag.
constexpr int kNewsPage = 3;
constexpr int kContentsPage = 1;
// The answer numbers of the Windows message box, where 2 is Cancel; delete_next tests that one
// directly.
constexpr int kYes = 6, kNo = 7;
constexpr int kEnter = 13;
constexpr std::uint32_t kFindAndRead = 13;  // sound_header1: the folder list searched, the length read

}  // namespace

// Registers callbacks that hold this in the main window, for the buttons of the news bar and for
// the moment the page is shown; the destructor has to take them back.
NewsTab::NewsTab(SpotMainWindow& main, BreakTables& breaks, SpotDataTables& spot, const LanguageTexts& texts,
                 std::string app_folder, NewsTabPorts ports, NewsTabHooks hooks)
    : main_(main),
      breaks_(breaks),
      spot_(spot),
      texts_(texts),
      app_folder_(std::move(app_folder)),
      ports_(ports),
      hooks_(std::move(hooks)) {
    if (QLineEdit* box = main_.search_box(kNewsPage)) {
        connect(box, &QLineEdit::returnPressed, this, [this] { tbricercanotizia_KeyPress(kEnter); });
        // A path already in the tag is kept; the default list in the news folder is set only when
        // there is none.
        if (tag(box).empty()) set_tag(box, news_folder(app_folder_) + kNewsListName);
    }
    main_.set_command_target(SpotCommandOwner::news, [this](int b) { news_command_bar(b); });
    main_.set_page_refresh(kNewsPage, [this] { page_shown(); });
}

// The main window keeps callbacks that point to this object, so they are cleared before it goes; a
// later button press would otherwise call into a destroyed tab.
NewsTab::~NewsTab() {
    main_.set_command_target(SpotCommandOwner::news, nullptr);
    main_.set_page_refresh(kNewsPage, nullptr);
}

// The tag follows the last path given to refresh_news_list, so a new search reads the same file
// again. Without a search box the default path stands in.
std::string NewsTab::list_path() const {
    QLineEdit* box = main_.search_box(kNewsPage);
    return box ? tag(box) : news_folder(app_folder_) + kNewsListName;
}

void NewsTab::message(std::string_view text, int kind) {
    ports_.messages.show_message(texts_.text(590), std::string(text), kind);
}

// Returns before the operator has answered: open() does not wait, and the result comes later
// through then. Callers must put all further work into the callback. A hook, when set, takes the
// place of the dialog.
void NewsTab::ask_text(const std::string& title, const std::string& prompt, const std::string& value,
                       std::function<void(std::optional<std::string>)> then) {
    if (hooks_.ask_text) {
        hooks_.ask_text(title, prompt, value, std::move(then));
        return;
    }
    auto* dialog = new QInputDialog(main_.form());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(to_qstring(title));
    dialog->setLabelText(to_qstring(prompt));
    dialog->setTextValue(to_qstring(value));
    auto answered = std::make_shared<bool>(false);
    auto done = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(then));
    connect(dialog, &QInputDialog::textValueSelected, this, [answered, done](const QString& text) {
        *answered = true;
        (*done)(from_qstring(text));
    });
    connect(dialog, &QDialog::finished, this, [answered, done](int) {
        if (!*answered) (*done)(std::nullopt);
    });
    dialog->open();
}

void NewsTab::ask(const std::string& text, std::function<void(int)> then) {
    if (hooks_.ask) {
        hooks_.ask(text, std::move(then));
        return;
    }
    ask_message_box(main_.form(), texts_.text(44), text, 0x23, std::move(then));
}

// An empty result means that there is nothing to ask; insert_next leaves such a question out.
std::string NewsTab::duplicate_question(const playout_element& e) const {
    std::string description = ports_.schedule.describe(e, today_day_number());
    if (ports_.schedule.object_in_sequence(spot_.current_break, description, today_day_number()) != 0)
        return std::string();
    return texts_.text(560) + "\r\n" + description + " " + texts_.text(790) + "\r\n" + texts_.text(201);
}

// Needs e.duration, so sound_header1 must have run on the element. An invalid break or a maximum
// of 0 or less means no limit, and a break filled exactly to its maximum still raises no question.
std::string NewsTab::too_long_question(const playout_element& e) const {
    const std::int32_t brk = spot_.current_break;
    if (brk < 0 || static_cast<std::size_t>(brk) >= breaks_.sequence_table.size()) return std::string();
    const float most = breaks_.sequence_table[static_cast<std::size_t>(brk)].maximum_duration;
    if (most <= 0 || ports_.schedule.sequence_duration(today_day_number(), brk, e.duration, -1) <= most)
        return std::string();
    char minutes[8];
    // Whole minutes, the rest dropped: a maximum of 150 seconds gives 2 and is shown as "02".
    std::snprintf(minutes, sizeof minutes, "%02d", static_cast<int>(most) / 60 % 60);
    return texts_.text(782) + " " + minutes + " " + texts_.text(440) + "\r\n" + texts_.text(201);
}

std::vector<int> NewsTab::selected_rows() const {
    ListView* list = main_.list(kNewsPage);
    return list ? list->selected_rows() : std::vector<int>{};
}

// Column 0 holds the file name and is the only link from a row to its file. A row that does not
// exist gives "", which valid_news_name refuses.
std::string NewsTab::row_name(int row) const {
    ListView* list = main_.list(kNewsPage);
    return list && list->rows().has_row(row) ? from_qstring(list->rows().text(row, 0)) : std::string();
}

void NewsTab::page_shown() {
    guarded("news_page_shown", [&] {
        ListView* list = main_.list(kNewsPage);
        // Only an empty list is filled, so coming back to the page keeps the rows and their order.
        // The file on disk is preferred; button 35 asks the studio only when there is none.
        if (list && list->rows().row_count() == 0) {
            if (std::filesystem::exists(list_path())) {
                refresh_news_list(list_path());
            } else {
                news_command_bar(35);
            }
        }
    });
}

// Completes the request of button 35: the answer comes in here, is put in its fixed place and then
// shown. Other kinds of news files are ignored, so a news file requested by edit_news does not
// change the page when it arrives.
void NewsTab::news_file_received(const std::string& path, int kind) {
    guarded("news_file_received", [&] {
        if (kind != kNewsListTransferKind) return;
        // The list is kept in the news folder whatever folder the transfer used.
        const std::string kept = news_folder(app_folder_) + kNewsListName;
        std::error_code ec;
        std::filesystem::create_directories(news_folder(app_folder_), ec);
        // A file that already arrived in its final place must not be copied onto itself. If the
        // copy fails, the rows shown stay as they are.
        if (std::filesystem::path(path) != std::filesystem::path(kept)) {
            if (const std::string error = copy_file(path, kept); !error.empty()) {
                write_debug_log("Error on news_file_received " + path + " " + error);
                return;
            }
        }
        refresh_news_list(kept);
    });
}

// Rebuilds all rows from the list file, filtered by the text now in the search box. Rows made here
// carry only the name; date and length appear just on rows added by import_news_files.
void NewsTab::refresh_news_list(const std::string& path) {
    guarded("refresh_news_list", [&] {
        QLineEdit* box = main_.search_box(kNewsPage);
        const std::string search = box ? from_qstring(box->text().trimmed()) : std::string();
        // Set before the file is read, so list_path returns this path from now on even if the
        // reading fails.
        if (box) set_tag(box, path);
        std::optional<std::vector<std::string>> names = read_news_list(path, search);
        if (!names) return;
        ListView* list = main_.list(kNewsPage);
        if (!list) return;
        std::vector<ListRow> rows;
        const std::string folder = news_folder(app_folder_);
        for (const std::string& name : *names) {
            ListRow r;
            r.texts = {to_qstring(name)};
            rows.push_back(std::move(r));
        }
        list->rows().set_rows(std::move(rows));
        // Marks the names whose file is not in the news folder yet. The name is read back from the
        // same row index that gets the colours, so this has to be finished before the sort moves
        // the rows.
        for (int i = 0; i < list->rows().row_count(); ++i)
            if (!std::filesystem::exists(folder + row_name(i)))
                list->rows().set_row_colours(i, 0, rgb(255, 255, 255));
        list->rows().sort_rows(0, true);
        // Counts the rows after filtering: if 3 of 10 names match the search, the tab title ends
        // in "(3)".
        const int count = list->rows().row_count();
        if (main_.maintab())
            main_.maintab()->setTabText(kNewsPage,
                                        to_qstring(texts_.text(590) + " (" + std::to_string(count) + ")"));
    });
}

// Enter with a text filters the list file already on disk; Enter in an empty box acts as button 37
// and brings back the full list. Neither asks the studio.
void NewsTab::tbricercanotizia_KeyPress(int key) {
    if (key != kEnter) return;
    QLineEdit* box = main_.search_box(kNewsPage);
    if (box && !box->text().trimmed().isEmpty()) {
        refresh_news_list(list_path());
    } else {
        news_command_bar(37);
    }
}

void NewsTab::news_command_bar(int button) {
    guarded("news_command_bar", [&] {
        // Read once, before any dialog opens: the operator may change the selection while a
        // question is open, and the work goes on with the rows chosen at the press.
        const std::vector<int> rows = selected_rows();
        switch (button) {
            case 30:
                insert_selected();
                break;
            case 31:
                record_news(rows);
                break;
            case 32: {
                // The choice may arrive after the tab is gone. The weak pointer to alive_ is
                // tested before this is used, which also covers a hook that keeps the callback;
                // the dialog's own connection ends with the tab.
                auto chosen = [this, alive = std::weak_ptr<char>(alive_)](std::vector<std::string> paths) {
                    if (!alive.expired() && !paths.empty()) import_news_files(paths);
                };
                if (hooks_.choose_files) {
                    hooks_.choose_files(last_import_folder_, std::move(chosen));
                } else {
                    auto* d =
                        new QFileDialog(main_.form(), "AUDIO/VIDEO", to_qstring(last_import_folder_),
                                        "AUDIO/VIDEO (*.mp* *.m4* *.wav *.wma *.o* *.aac *.flac *.aif *.wmv "
                                        "*.avi *.mkv *.mov *.web* *.jpg *.png)");
                    d->setAttribute(Qt::WA_DeleteOnClose);
                    d->setFileMode(QFileDialog::ExistingFiles);
                    connect(d, &QFileDialog::filesSelected, this, [chosen](const QStringList& files) mutable {
                        std::vector<std::string> paths;
                        for (const QString& f : files) paths.push_back(from_qstring(f));
                        chosen(std::move(paths));
                    });
                    d->open();
                }
                break;
            }
            case 33:
                if (rows.empty()) {
                    message(texts_.text(725), 0);
                } else {
                    rename_next(rows, 0);
                }
                break;
            case 34:
                if (rows.empty()) {
                    message(texts_.text(725), 0);
                } else {
                    delete_next(rows, 0);
                }
                break;
            case 35:
                message(texts_.text(315) + "\r\n" + texts_.text(391), 2);
                // Only sends the request. The list is refreshed when the file arrives in
                // news_file_received, so the rows do not change here.
                ports_.requests.request_file(kNewsListName, kNewsListTransferKind);
                break;
            case 36:
                if (rows.empty()) {
                    message(texts_.text(725), 0);
                } else {
                    edit_news(rows);
                }
                break;
            case 37:
                // The box must be emptied first, because refresh_news_list takes its filter from
                // it.
                if (QLineEdit* box = main_.search_box(kNewsPage)) box->clear();
                refresh_news_list(list_path());
                break;
            default:
                break;
        }
    });
}

// Each chosen file is copied into the news folder, put on the upload list and shown as a row. A
// refused name or a failed copy skips that file only; the others go on.
void NewsTab::import_news_files(const std::vector<std::string>& paths) {
    guarded("news_command_bar", [&] {
        ListView* list = main_.list(kNewsPage);
        const std::string folder = news_folder(app_folder_);
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        for (const std::string& path : paths) {
            const std::filesystem::path from(path);
            // Remembered even when the file itself is refused below, so the next dialog opens
            // where the operator last chose. The path is cut to 260 bytes.
            last_import_folder_ = from.parent_path().string().substr(0, 260);
            const std::string name = from.filename().string();
            if (!valid_news_name(name)) {
                write_debug_log("News import: \"" + name + "\" is not a news file name");
                continue;
            }
            const std::string target = folder + name;
            // A file picked from the news folder itself is already the target and is not copied,
            // but it is still offered to the studio and listed.
            if (!std::filesystem::exists(target) || !std::filesystem::equivalent(from, target, ec)) {
                // Through a temporary name, so a failed copy leaves the old news file whole.
                if (const std::string error = copy_file(path, target); !error.empty()) {
                    message(path + "\r\n" + target + "\r\n" + error, 0);
                    continue;
                }
            }
            playout_element e = news_element(spot_.element_template[0], app_folder_, name,
                                             today_day_number());
            // The element is built only for this: sound_header1 reads the length into e.duration,
            // which fills the last column.
            ports_.media.sound_header1(e, kFindAndRead, false);
            ports_.offers.upload_list_add(target, kNewsTransferKind);
            if (!list) continue;
            const QDateTime when = QFileInfo(to_qstring(target)).lastModified();
            ListRow r;
            // The date stands twice: once in the operator's local format and once as year, month,
            // day and time, a form whose text order is also its time order.
            r.texts = {to_qstring(name), QLocale().toString(when, QLocale::ShortFormat),
                       when.toString("yyyy/MM/dd - hh:mm"), to_qstring(sectotime(e.duration))};
            list->rows().add_row(std::move(r));
        }
    });
}

// ---- recorder and audio editor ---------------------------------------------------------------------------

void NewsTab::record_news(const std::vector<int>& rows) {
    // A new news file, or the first selected one recorded again.
    std::string name = rows.empty() ? std::string() : row_name(rows.front());
    // A listed name that fails the check does not stop the recording: it is dropped, and the
    // recorder starts with an empty file name as if no row were selected.
    if (!name.empty() && !valid_news_name(name)) {
        write_debug_log("News recorder: \"" + name + "\" is not a news file name, a new file is recorded");
        name.clear();
    }
    playout_element e = news_element(spot_.element_template[0], app_folder_, name,
                                     today_day_number());
    if (!name.empty()) ports_.media.sound_header1(e, kFindAndRead, false);
    std::error_code ec;
    // Made before the recorder opens, since the element given to it names this folder as its
    // place.
    std::filesystem::create_directories(news_folder(app_folder_), ec);
    ports_.recorder.crea_form_registratoremanuale(e);
}

void NewsTab::edit_news(const std::vector<int>& rows) {
    const std::string folder = news_folder(app_folder_);
    for (int row : rows) {
        const std::string name = row_name(row);
        if (!valid_news_name(name)) {
            write_debug_log("News audio editor: \"" + name + "\" is not a news file name");
            continue;
        }
        if (!std::filesystem::exists(folder + name)) {
            // Not here yet: the studio sends it.
            ports_.requests.request_file(name, kNewsTransferKind);
            continue;
        }
        const playout_element e = news_element(spot_.element_template[0], app_folder_, name,
                                               today_day_number());
        ports_.editor.edit_in_audio_editor(e);
    }
}

// ---- insert ----------------------------------------------------------------------------------------------

void NewsTab::insert_selected() {
    ListView* list = main_.list(kNewsPage);
    if (!list || tag(list) != "1") return;
    // current_break is used as an index into sequence_table from here on, so a value outside the
    // table ends with a message.
    if (spot_.current_break < 0 ||
        static_cast<std::size_t>(spot_.current_break) >= breaks_.sequence_table.size()) {
        message(texts_.text(1483), 0);
        return;
    }
    std::vector<std::string> names;
    // Names are collected instead of row numbers, because the list may be refilled or sorted while
    // the questions of insert_next are open.
    for (int r : list->selected_rows()) names.push_back(row_name(r));
    insert_next(std::move(names), 0, false);
}

// Places names[at] and then calls itself for the next one; at beyond the end finishes the run.
// inserted remembers whether any earlier name was stored. With names a, b, c answered Yes, No,
// Cancel, a is stored, b skipped, and the last call has at 3 and inserted true, which opens the
// contents page.
void NewsTab::insert_next(std::vector<std::string> names, std::size_t at, bool inserted) {
    guarded("news_command_bar", [&] {
        if (at >= names.size()) {
            if (inserted && main_.maintab()) main_.maintab()->setCurrentIndex(kContentsPage);
            return;
        }
        const std::int32_t today = today_day_number();
        // Shared because the answer comes after this function has returned, and because the
        // callback holding the element must be copyable to go into a std::function.
        auto e = std::make_shared<playout_element>(
            news_element(spot_.element_template[0], app_folder_, names[at], today));
        // Has to come before the questions: too_long_question adds e.duration to the break.
        ports_.media.sound_header1(*e, kFindAndRead, false);
        std::vector<std::string> questions;
        if (std::string q = duplicate_question(*e); !q.empty()) questions.push_back(q);
        if (std::string q = too_long_question(*e); !q.empty()) questions.push_back(q);
        auto place = [this, names, at, inserted, e](int answer) mutable {
            if (answer == kNo) {
                insert_next(std::move(names), at + 1, inserted);
                return;
            }
            if (answer != kYes) {  // cancel: nothing more
                // Jumping to names.size() ends the run through the normal exit, so the contents
                // page still opens if something was stored before the Cancel.
                insert_next(std::move(names), names.size(), inserted);
                return;
            }
            // Read and checked again, since the operator may have moved to another break or slot
            // while the question was open. If the place is no longer valid, the whole run stops
            // here.
            const std::int32_t b = spot_.current_break;
            if (b < 0 || static_cast<std::size_t>(b) >= breaks_.sequence_table.size() ||
                spot_.current_slot < 1 || spot_.current_slot > 39)
                return;
            sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(b)];
            bool stored = false;
            if (spot_.replace_mode != 0) {
                // old is a reference into the slot itself, so its validity rule and properties
                // must be copied into the new element before the slot is overwritten.
                const playout_element& old = s.slots[spot_.current_slot];
                e->validity_rule = old.validity_rule;
                e->element_properties = old.element_properties;
                s.slots[spot_.current_slot] = *e;
                ports_.schedule.replace_object();
                stored = true;
            } else if (ports_.schedule.edit_current_object_list(0, spot_.replace_mode) != 0) {
                ports_.schedule.autoset_calendar_from_sequence(*e, b);
                s.slots[spot_.current_slot] = *e;
                stored = true;
            }
            // Reported once for each stored element, and not at all when the break was left
            // unchanged.
            if (stored) ports_.schedule.breaks_written(b);
            insert_next(std::move(names), at + 1, inserted || stored);
        };
        // The questions one after the other; the first No or Cancel decides.
        if (questions.empty()) {
            place(kYes);
        } else if (questions.size() == 1) {
            ask(questions[0], std::move(place));
        } else {
            ask(questions[0], [this, q = questions[1], place = std::move(place)](int a) mutable {
                if (a != kYes) {
                    place(a);
                } else {
                    ask(q, std::move(place));
                }
            });
        }
    });
}

// ---- rename and delete -----------------------------------------------------------------------------------

void NewsTab::rename_next(std::vector<int> rows, std::size_t at) {
    if (at >= rows.size()) return;
    // Taken out before rows is moved into the callback; rows[at] could not be read safely after
    // that.
    const int row = rows[at];
    const std::string old_name = row_name(row);
    ask_text(texts_.text(567), texts_.text(570), old_name,
             [this, rows = std::move(rows), at, row, old_name,
              alive = std::weak_ptr<char>(alive_)](std::optional<std::string> answer) mutable {
                 if (alive.expired()) return;
                 guarded("news_command_bar", [&] {
                     const std::string new_name =
                         answer ? from_qstring(to_qstring(*answer).trimmed()) : std::string();
                     // Closing the dialog and entering only blanks both end here, and the
                     // remaining rows are not asked about. An unchanged name, in contrast, just
                     // moves on to the next row.
                     if (new_name.empty()) return;  // the renaming ends
                     if (new_name == old_name) {
                         rename_next(std::move(rows), at + 1);
                         return;
                     }
                     // The old name is checked too, as it comes from the list and goes into the
                     // same ";"-separated command and the same file operation as the new one.
                     if (!valid_news_name(new_name) || !valid_news_name(old_name)) {
                         write_debug_log("News rename: \"" + new_name + "\" is not a news file name");
                         message(texts_.text(570) + "\r\n" + new_name, 0);
                         return;
                     }
                     const std::string folder = news_folder(app_folder_);
                     // The file may not have been fetched from the studio yet; then only the
                     // studio's name, the breaks and the row change.
                     if (std::filesystem::exists(folder + old_name)) {
                         // Done before everything else: when the file cannot be renamed, the run
                         // stops while the studio, the breaks and the list all still hold the old
                         // name.
                         const FileStep step = rename_song_file(folder, old_name, new_name);
                         if (!step.ok) {
                             message(folder + old_name + "\r\n" + folder + new_name + "\r\n" + step.error, 0);
                             return;
                         }
                     }
                     ports_.studio.send_to_studio(news_renamed_payload(old_name, new_name));
                     // The breaks are marked as modified only if at least one item was really
                     // renamed.
                     if (rename_news_items(breaks_, old_name, new_name) > 0)
                         spot_.sequences_modified = kModified;
                     // The row is checked again because the list may have become shorter while the
                     // dialog was open.
                     if (ListView* list = main_.list(kNewsPage); list && list->rows().has_row(row))
                         list->rows().set_text(row, 0, to_qstring(new_name));
                     rename_next(std::move(rows), at + 1);
                 });
             });
}

// Asks for each row in turn. Yes deletes and No skips the row, and both go on; Cancel (2) or 0
// ends the run, leaving the remaining rows untouched. Unlike a renaming, nothing is sent to the
// studio from here.
void NewsTab::delete_next(std::vector<int> rows, std::size_t at) {
    if (at >= rows.size()) return;
    const int row = rows[at];
    const std::string name = row_name(row);
    ask(texts_.text(560) + "\r\n" + texts_.text(572) + " " + name + " ?",
        [this, rows = std::move(rows), at, name, alive = std::weak_ptr<char>(alive_)](int answer) mutable {
            if (alive.expired() || answer == 2 || answer == 0) return;
            guarded("news_command_bar", [&] {
                // The name is joined to the folder path and removed from disk, so one with a
                // folder separator must not get through: it could point outside the news folder.
                // Such a row is passed over without a message.
                if (answer == kYes && valid_news_name(name)) {
                    const std::string path = news_folder(app_folder_) + name;
                    std::error_code ec;
                    if (std::filesystem::exists(path)) {
                        std::filesystem::remove(path, ec);
                        if (ec) {
                            message(path + "\r\n" + ec.message(), 0);
                            // Stops before the breaks and the list are changed, so a file that
                            // could not be deleted keeps its items and its row.
                            return;
                        }
                    } else {
                        // A missing file is reported but does not stop the deletion: its items
                        // still leave the breaks and its row leaves the list.
                        message(path, 0);
                    }
                    if (remove_news_items(breaks_, name) > 0) spot_.sequences_modified = kModified;
                    if (ListView* list = main_.list(kNewsPage)) {
                        // The row is found by its name, as its number may have changed while the
                        // question was open. Removing it shifts the selected rows still to come:
                        // with rows 2, 5 and 7, deleting row 2 turns the others into 4 and 6.
                        for (int r = list->rows().row_count() - 1; r >= 0; --r)
                            if (row_name(r) == name) {
                                list->rows().remove_row(r);
                                // The rows after it moved up one.
                                for (std::size_t k = at + 1; k < rows.size(); ++k)
                                    if (rows[k] > r) --rows[k];
                                break;
                            }
                    }
                }
                delete_next(std::move(rows), at + 1);
            });
        });
}

}  // namespace vorna
