// The banners page of the spot program's main window.
// The records come before the Qt headers: a record field is named like Qt's "slots" keyword macro.
#include "spot/banners/banners_tab_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QStringList>
#include <QTabWidget>

#include <filesystem>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/list_view.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/settings/components.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_questions.h"
#include "remote/settings/outside_programs.h"
#include "remote/songs/csv_exports.h"
#include "remote/songs/validity_rules.h"
#include "remote/studiolink/studio_file_offers.h"
#include "spot/banners/banner_table.h"
#include "spot/customers/spot_calendar.h"
#include "spot/elements/spot_element_description.h"
#include "spot/main/spot_main_window.h"
#include "spot/placement/placement_windows.h"
#include "spot/schedule/spot_validity.h"

namespace vorna {

namespace {

// Index of the page in the main tab control. It also picks this page's list, search box and filter
// from the main window, so it must match the position of the tab.
constexpr int kBannersPage = 4;
constexpr int kEnter = 13;
// Stored in current_break, in place of a break number, to mark that current_customer holds a
// banner number.
constexpr int kBannerContext = -2;
constexpr std::uint32_t kOpenFlag = 1;  // sound_header1: open the media

// The separator stays on the folder, so folder_of and name_of together give the path back:
// "C:/a/b.png" splits into "C:/a/" and "b.png". Without a separator the folder is empty and the
// name is the whole text.
std::string folder_of(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}
std::string name_of(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}
}  // namespace

// Joins the tab to the main window: Enter in the search box, the command bar's buttons and the
// page's refresh all arrive through callbacks that hold this object, so the destructor has to take
// the last two back. A page without a search box or list is accepted, and the methods below test
// for that again.
BannersTab::BannersTab(SpotMainWindow& main, SpotDataTables& spot, const LanguageTexts& texts,
                       std::string app_folder, BannersTabPorts ports, BannersTabHooks hooks)
    : main_(main),
      spot_(spot),
      texts_(texts),
      app_folder_(std::move(app_folder)),
      ports_(ports),
      hooks_(std::move(hooks)) {
    if (QLineEdit* box = main_.search_box(kBannersPage))
        connect(box, &QLineEdit::returnPressed, this, [this] { tbricercabanners_KeyPress(kEnter); });
    if (ListView* list = main_.list(kBannersPage)) list->set_multi_select(true);
    main_.set_command_target(SpotCommandOwner::banners, [this](int b) { banner_command_bar(b); });
    main_.set_page_refresh(kBannersPage, [this] { refresh_banner_list(); });
}

BannersTab::~BannersTab() {
    main_.set_command_target(SpotCommandOwner::banners, nullptr);
    main_.set_page_refresh(kBannersPage, nullptr);
    // The signals are cut before the kill; otherwise the end of the process would run the finished
    // handler, which stores a banner or shows a message, on a tab that is being destroyed. The
    // wait for the process is limited to one second.
    if (ffmpeg_) {
        ffmpeg_->disconnect();
        ffmpeg_->kill();
        ffmpeg_->waitForFinished(1000);
    }
}

void BannersTab::message(const std::string& title, const std::string& text, int kind) {
    ports_.messages.show_message(title, text, kind);
}

std::string BannersTab::description(const playout_element& banner) const {
    return ports_.describer.describe(banner, 0).line_text;
}

// The banner number comes from the row's tag, not from its position, because sorting and filtering
// move the rows: row 0 with tag "17" is banner 17. The result is 0 for a missing row or a tag
// outside 1..1000, and callers must test for it before they use the entry.
int BannersTab::banner_of_row(int row) const {
    ListView* list = main_.list(kBannersPage);
    if (!list || !list->rows().has_row(row)) return 0;
    const int k = std::atoi(list->rows().tag(row).c_str());
    return k >= kFirstBanner && k <= kLastBanner ? k : 0;
}

// Does nothing when the banner has no row, for example when the search or the filter leaves it
// out.
void BannersTab::select_banner(int index) {
    ListView* list = main_.list(kBannersPage);
    if (!list) return;
    const int row = list->rows().find_tag(std::to_string(index));
    if (row >= 0) list->set_selected(row, true);
}

// Enter with a text in the box applies the search. With an empty box it acts as button 67, which
// also sets the filter back to its first choice.
void BannersTab::tbricercabanners_KeyPress(int key) {
    if (key != kEnter) return;
    QLineEdit* box = main_.search_box(kBannersPage);
    if (box && !box->text().isEmpty()) {
        refresh_banner_list();
    } else {
        banner_command_bar(67);
    }
}

// Runs one button: 60 adds a banner, 61 replaces the file of the first selected one, 62 removes,
// 63 opens the calendar, 64 the properties, 65 selects all rows, 66 exports and 67 clears search
// and filter. A case that ends in break goes on to the refresh at the bottom; one that returns
// leaves the list and its selection as they are.
void BannersTab::banner_command_bar(int button) {
    guarded("banner_command_bar", [&] {
        ListView* list = main_.list(kBannersPage);
        const std::vector<int> rows = list ? list->selected_rows() : std::vector<int>{};
        switch (button) {
            case 60:
            case 61: {
                // This test has to come first, since the next line takes rows.front() for button
                // 61.
                if (button == 61 && rows.empty()) return;
                const int target = button == 60 ? free_banner_entry(spot_) : banner_of_row(rows.front());
                // For button 60 a 0 means that no entry is free, for 61 that the row stands for no
                // banner. The number serves only as an early test before the dialog;
                // add_banner_file works out the target again once a file is chosen.
                if (target == 0) {
                    // Entry 0 is never listed: a banner put there would vanish.
                    message(texts_.text(992), texts_.text(603) + " (" + std::to_string(kLastBanner) + ")", 0);
                    return;
                }
                ChooserRequest r;
                r.kind = ChooserKind::open_file;
                r.filters = split_dialog_filter("Banner|*.bmp;*.png;*.jp*;*.mp4;*.mkv;*.avi;*.gif;*.flv");
                r.start_folder = last_folder_;
                r.title = "Banner";
                r.flags = chooser_flag::file_must_exist;
                ports_.dialogs.open(
                    r, [this, button, alive = std::weak_ptr<char>(alive_)](const ChooserAnswer& a) {
                        // The answer may come after the tab is gone. The weak pointer to alive_
                        // has then expired, and the handler returns before it touches any member.
                        if (alive.expired() || !a.chosen || a.paths.empty() || a.paths.front().empty())
                            return;
                        const std::string path = a.paths.front();
                        last_folder_ = folder_of(path).substr(0, 260);
                        add_banner_file(button, path);
                    });
                break;
            }
            case 62:
                if (rows.empty()) {
                    message(texts_.text(992), texts_.text(603) + "!", 0);
                    return;
                }
                // Starts at the last selected row with no general consent given, so the operator
                // is asked about each banner until the answer covers the rest.
                remove_next(rows, rows.size(), false, 0);
                break;
            case 63:
            case 64: {
                if (rows.empty()) return;
                const int k = banner_of_row(rows.front());
                if (k == 0) return;
                // The shared position is set before either window opens: the banner number as
                // customer, -2 as break and slot 0.
                spot_.current_customer = k;
                spot_.current_break = kBannerContext;
                spot_.current_slot = 0;
                playout_element& b = spot_.banner_table[static_cast<std::size_t>(k)];
                if (button == 63) {
                    ports_.placement.open_banner_calendar(description(b), k);
                } else {
                    // The properties window gets every selected row that stands for a banner,
                    // while the calendar above takes only the first one.
                    std::vector<SelectedItemRow> chosen;
                    for (int r : rows)
                        if (const int n = banner_of_row(r)) chosen.push_back({n, 0, list->rows().icon(r)});
                    ports_.windows.open_properties_window(chosen);
                }
                // The window's OK refreshes the list; refreshing now would drop the selection that
                // its several-rows question reads.
                return;
            }
            case 65:
                if (list) list->select_all_rows();
                return;
            case 66:
                if (!list || list->rows().row_count() == 0) return;
                ports_.csv.build_csv_export_window(kBannersPage);
                return;
            case 67:
                // Search and filter are both reset before the refresh below reads them, so that
                // refresh lists the whole table.
                if (QLineEdit* box = main_.search_box(kBannersPage)) box->clear();
                if (QComboBox* filter = main_.filter_combo(kBannersPage)) filter->setCurrentIndex(0);
                break;
            default:
                return;
        }
        refresh_banner_list();
    });
}

// Takes a chosen file to store_banner, either directly or after ffmpeg has made a video of it. The
// conversion runs on after this method has returned, so the outcome is told through done: the
// banner's number, or 0 when nothing was stored.
void BannersTab::add_banner_file(int button, const std::string& path, std::function<void(int)> done) {
    guarded("banner_command_bar", [&] {
        auto finish = [done](int k) {
            if (done) done(k);
        };
        ListView* list = main_.list(kBannersPage);
        int target = 0;
        if (button == 60) {
            target = free_banner_entry(spot_);
            if (target == 0) {
                message(texts_.text(992), texts_.text(603) + " (" + std::to_string(kLastBanner) + ")", 0);
                finish(0);
                return;
            }
            // A new banner starts from the template because fill_banner writes only some of the
            // fields. A replaced banner is not reset, so for instance its last day and its hours
            // stay.
            spot_.banner_table[static_cast<std::size_t>(target)] = spot_.element_template[0];
        } else {
            const std::vector<int> rows = list ? list->selected_rows() : std::vector<int>{};
            target = rows.empty() ? 0 : banner_of_row(rows.front());
            if (target == 0) {
                finish(0);
                return;
            }
        }
        // By default every file but a picture counts as one that opens.
        const bool opens = hooks_.audio_opens ? hooks_.audio_opens(path) : !banner_picture(path);
        // Only a picture that does not open is converted. With the defaults sale.png goes to
        // ffmpeg and sale.avi is stored as it is; the .avi is stored even when the hook says that
        // it does not open.
        if (opens || !banner_picture(path)) {
            store_banner(target, path, std::move(done));
            return;
        }
        const BannerConversion c = banner_conversion(path);
        if (c.output.empty()) {
            store_banner(target, path, std::move(done));
            return;
        }
        std::error_code ec;
        // A file already at the output path is deleted first, so the size test after the run
        // measures only what this run wrote.
        std::filesystem::remove(c.output, ec);
        // ffmpeg is the system's program on the search path, never one lying in the data folder.
        const std::string ffmpeg = hooks_.ffmpeg ? hooks_.ffmpeg() : find_program("ffmpeg");
        // A conversion that did not give a whole file leaves nothing behind, and the operator is told why.
        auto failed = [this, path, output = c.output, finish](const std::string& reason) {
            std::error_code e;
            std::filesystem::remove(output, e);
            message("FFMpeg", texts_.text(191) + "\r\n" + path + "\r\n" + output + "\r\n" + reason, 0);
            finish(0);
        };
        if (ffmpeg.empty()) {
            failed(missing_video_tool_text(texts_, "ffmpeg"));
            return;
        }
        QStringList args;
        for (const std::string& a : c.arguments) args << to_qstring(a);
        auto* p = new QProcess(this);
        ffmpeg_ = p;
        // What ffmpeg writes to its error channel goes straight to this program's own, so it does
        // not pile up in the process object.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        write_debug_log("Run ffmpeg for the banner " + path);
        connect(p, &QProcess::finished, this,
                [this, p, target, output = c.output, failed, done](int code,
                                                                   QProcess::ExitStatus status) mutable {
                    p->deleteLater();
                    guarded("banner_command_bar", [&] {
                        std::error_code e;
                        // On an error file_size returns the largest possible number, which would
                        // pass as a size above 0. The test below therefore needs !e as well.
                        const auto size = std::filesystem::file_size(output, e);
                        if (status == QProcess::NormalExit && code == 0 && !e && size > 0) {
                            store_banner(target, output, std::move(done));
                        } else if (status != QProcess::NormalExit) {
                            // An abnormal end is tested before the exit code, because the code
                            // means nothing after a crash.
                            failed("ffmpeg ended abnormally");
                        } else if (code != 0) {
                            failed("ffmpeg exit code " + std::to_string(code));
                        } else {
                            failed("ffmpeg wrote no video");
                        }
                    });
                });
        connect(p, &QProcess::errorOccurred, this, [p, failed](QProcess::ProcessError e) mutable {
            // Qt sends no finished signal for a process that never started, so that case is
            // handled here. After a crash finished does come, and handling it here too would
            // report the failure twice.
            if (e != QProcess::FailedToStart) return;
            p->deleteLater();
            failed("ffmpeg could not be started");
        });
        // Returns at once, and the two handlers above run later from the event loop; they are
        // connected first so that no signal is missed.
        p->start(to_qstring(ffmpeg), args);
    });
}

// Last step for direct and converted files alike: it copies the file into the banners folder,
// fills the entry, offers the copy for upload and shows the new row. The entry is filled only
// after the copy has succeeded, so a failed copy leaves it as it was.
void BannersTab::store_banner(int index, const std::string& path, std::function<void(int)> done) {
    auto finish = [done](int k) {
        if (done) done(k);
    };
    const std::string name = name_of(path);
    // A name already in the table ends the call with 0 and a log line, without a message to the
    // operator. For a converted picture the name tested is the video's: sale.png is looked up as
    // sale.mp4.
    if (banner_name_used(spot_, name)) {
        write_debug_log("Banner " + name + " is there already");
        finish(0);
        return;
    }
    const std::string folder = banners_folder(app_folder_);
    const std::string target = folder + name;
    std::error_code ec;
    // The error code is not looked at here; if the folder could not be made, the copy below fails
    // and reports it.
    std::filesystem::create_directories(folder, ec);
    // A file chosen from the banners folder itself is already in place, and this test keeps it
    // from being copied onto itself. Any other file goes through copy_file, also when the folder
    // holds one of that name.
    if (!std::filesystem::exists(target) || !std::filesystem::equivalent(path, target, ec)) {
        if (const std::string error = copy_file(path, target); !error.empty()) {
            write_debug_log("Error on banner_command_bar " + target + " " + error);
            message(texts_.text(992), texts_.text(191) + "\r\n" + target + "\r\n" + error, 0);
            finish(0);
            return;
        }
    }
    const bool video = media_kind(name) == 1;
    fill_banner(spot_, index, folder_of(path), name, video, today_day_number());
    write_debug_log("Add new banner at " + std::to_string(index) + " " + path);
    playout_element& b = spot_.banner_table[static_cast<std::size_t>(index)];
    // Comes after fill_banner because it works on the entry's own file fields, and before the
    // refresh, which shows the entry's duration.
    if (video) ports_.media.sound_header1(b, kOpenFlag, false);
    // The upload takes the copy in the banners folder, while the entry keeps the folder the file
    // was taken from.
    ports_.offers.upload_list_add(target, b.kind);
    refresh_banner_list();
    // The row exists only after the refresh, so the selection has to follow it.
    select_banner(index);
    finish(index);
}

// Works through the selected rows from the last to the first, one call per row. left says how many
// are still open, so for rows {2, 5, 9} and left 3 the question is about row 9. The list is not
// refreshed before the end, which keeps the remaining row numbers pointing at the right banners.
void BannersTab::remove_next(std::vector<int> rows, std::size_t left, bool all, int first_removed) {
    guarded("banner_command_bar", [&] {
        if (left == 0) {
            refresh_banner_list();
            if (ListView* list = main_.list(kBannersPage); list && list->rows().row_count() > 0)
                list->set_selected(std::clamp(first_removed, 0, list->rows().row_count() - 1), true);
            return;
        }
        const int row = rows[left - 1];
        const int k = banner_of_row(row);
        auto remove = [this, k] {
            if (k == 0) return;
            const playout_element& b = spot_.banner_table[static_cast<std::size_t>(k)];
            write_debug_log("Remove " + description(b));
            remove_banner(spot_, k);
        };
        // Once the operator has agreed to all, the rest goes without questions, each call passing
        // its own row on as the latest one removed.
        if (all) {
            remove();
            remove_next(std::move(rows), left - 1, true, row);
            return;
        }
        const playout_element& b = spot_.banner_table[static_cast<std::size_t>(k)];
        const std::string question = texts_.text(560) + " " + description(b) + " ?";
        const std::string buttons =
            texts_.text(544) + "|" + texts_.text(545) + "|" + texts_.text(547) + "|" + texts_.text(64);
        auto then = [this, rows = std::move(rows), left, row, first_removed, remove,
                     alive = std::weak_ptr<char>(alive_)](int answer) mutable {
            if (alive.expired()) return;
            // Answer 11 removes this banner and asks about the next, and 12 removes it and all
            // that remain. 13 keeps it and goes on, so first_removed is passed on unchanged.
            if (answer == 11 || answer == 12) {
                remove();
                remove_next(std::move(rows), left - 1, answer == 12, row);
            } else if (answer == 13) {
                remove_next(std::move(rows), left - 1, false, first_removed);
            } else {
                // Any other answer stops the run. With left at 0 the call goes straight to the
                // final refresh, and banners removed before it stay removed.
                remove_next({}, 0, false, first_removed);
            }
        };
        ports_.questions.ask_with_buttons(question, buttons, std::move(then));
    });
}

// Rebuilds the rows from the banner table through the filter and the search, sorts them and puts a
// single selection back.
void BannersTab::refresh_banner_list() {
    guarded("refresh_banner_list", [&] {
        QLineEdit* box = main_.search_box(kBannersPage);
        const std::string search = box ? ansi_lower_case(from_qstring(box->text())) : std::string();
        QComboBox* filter_box = main_.filter_combo(kBannersPage);
        // A combo box without a choice gives -1, which is raised to 0 and so lists everything.
        const int filter = filter_box ? std::max(0, filter_box->currentIndex()) : 0;
        // Nothing is built while another page is in front; the page refresh registered in the
        // constructor is the way to fill the list later.
        if (!main_.maintab() || main_.maintab()->currentIndex() != kBannersPage) return;
        ListView* list = main_.list(kBannersPage);
        if (!list) return;
        int remembered = 0;
        // Only a single selection is remembered, and by banner number, since its row may be
        // another one after the rebuild.
        if (const std::vector<int> sel = list->selected_rows(); sel.size() == 1) {
            remembered = banner_of_row(sel.front());
            list->set_selected(sel.front(), false);
        }
        std::vector<ListRow> rows;
        for (int k = kFirstBanner; k <= kLastBanner; ++k) {
            const playout_element& b = spot_.banner_table[static_cast<std::size_t>(k)];
            if (read_field(b.file_name).find_first_not_of(' ') == std::string::npos) continue;
            if (filter == 1 || filter == 2) {
                const bool valid = ports_.calendar.check_calendario_spot(b.validity_rule, 0) == 1;
                // Filter 1 keeps the valid banners and 2 the others. With filter 2 and a valid
                // banner the comparison is false != true, so the banner is skipped.
                if ((filter == 1) != valid) continue;
            }
            const ElementDescription look = ports_.describer.describe(b, 0);
            ListRow r;
            auto day = [](std::int32_t d) {
                return d > 0 ? to_qstring(format_date_serial(d, "General Date")) : QString();
            };
            r.texts = {QString(),
                       to_qstring(look.line_text),
                       to_qstring(weekday_mask_text(b.validity_rule.day_flags, texts_)),
                       day(b.validity_rule.first_day),
                       day(b.validity_rule.last_day),
                       to_qstring(hour_mask_text(static_cast<std::uint32_t>(b.validity_rule.hour_mask))),
                       to_qstring(nascondizeri(sectotime(b.duration), true)),
                       to_qstring(look.info_text)};
            // The search looks through all the columns shown, not just the name. The ";" after
            // each keeps a match from running over from one column into the next.
            QString joined;
            for (const QString& t : r.texts) joined += t + ";";
            // Letter case is ignored in the search.
            if (!search.empty() && ansi_lower_case(from_qstring(joined)).find(search) == std::string::npos)
                continue;
            r.tag = std::to_string(k);
            r.icon = look.icon;
            r.back = look.back_colour;
            r.text = look.text_colour;
            rows.push_back(std::move(r));
        }
        list->rows().set_rows(std::move(rows));
        list->rows().sort_rows(0, true);
        // Has to follow the sort, which decides the final row of the banner.
        if (remembered) select_banner(remembered);
        // The number in the tab's title is that of the rows listed, so it shrinks with the filter
        // and the search.
        main_.maintab()->setTabText(kBannersPage, to_qstring(texts_.text(992) + " (" +
                                                             std::to_string(list->rows().row_count()) + ")"));
    });
}

}  // namespace vorna
