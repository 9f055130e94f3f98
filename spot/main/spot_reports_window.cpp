// The spot program's reports, put together.
// The records come before the Qt headers: a record field is named like Qt's "slots" keyword macro.
#include "spot/main/spot_reports_window.h"

#include <QFileSystemWatcher>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/outside_programs.h"
#include "remote/settings/progress_windows_window.h"
#include "remote/songs/csv_export_window.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/reports/customer_reports.h"
#include "spot/reports/rtf_editor_window.h"
#include "spot/schedule/break_schedule.h"
#include "spot/studiolink/spot_studio.h"

namespace vorna {

SpotReports::SpotReports() = default;

void SpotReports::require(PortNeeds& needs) const {
    needs.need<SpotStudio>("Spot reports");
    needs.need<OperatorProgress>("Spot reports");
}

// A missing day file: asked of the studio, and the log goes on when that file has arrived (the
// transfer renames its finished file into the folder), when the studio answered without it ("File
// not found") or its connection ended, or when the time-out has passed.
void SpotReports::fetch_day_file(const std::string& name, std::function<void()> done) {
    SpotStudio* studio = program_->ports().find<SpotStudio>();
    const std::string folder = log_folder();
    std::error_code ec;
    if (!studio || !studio->logged_in() || folder.empty() ||
        (!std::filesystem::create_directories(folder, ec) && ec)) {
        done();
        return;
    }
    auto* watcher =
        new QFileSystemWatcher(QStringList{to_qstring(folder)}, program_->main_window()->form());
    auto finished = std::make_shared<bool>(false);
    auto finish = [watcher, finished, done = std::move(done)] {
        if (*finished) return;
        *finished = true;
        watcher->deleteLater();
        guarded("build_aired_log_text", [&] { done(); });
    };
    const std::string path = folder + name;
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, watcher, [path, finish] {
        std::error_code e;
        if (std::filesystem::exists(path, e)) finish();
    });
    QTimer::singleShot(fetch_timeout_ms_, watcher, finish);
    studio->request_file_answered(name, 22, [watcher = QPointer<QFileSystemWatcher>(watcher), finish] {
        if (watcher) finish();
    });
}

void SpotReports::wire(SpotProgram& program) {
    // Menu commands 216 and 217: the report templates in the template editor (the menu has checked
    // that the file is there).
    for (int id : {216, 217})
        program.menu_commands().on(id, [this, id, &program] {
            open_template(program.menu()->template_path(id), program.menu()->template_caption(id));
        });
}

void SpotReports::attach(SpotProgram& program) {
    program_ = &program;
    SpotState& state = program.state();
    SpotMainWindow& main = *program.main_window();
    const LanguageTexts& texts = state.config.texts;
    SpotDataFiles& files = program.data();

    schedule_ = std::make_unique<BreakSchedule>(ScheduleView::of(state));
    reports_ = std::make_unique<CustomerReports>(
        state.breaks, state.spot, texts,
        ReportPorts{files, *schedule_, *this, messages_, program.ports().find<OperatorProgress>()});

    // The program's file dialogs when it gives its own, else Qt's.
    dialogs_ = program.options().chooser_dialogs ? program.options().chooser_dialogs(main.form())
                                                 : make_qt_chooser_dialogs(main.form());
    editor_ = std::make_unique<RtfEditorWindow>(
        texts, RtfEditorPorts{*program.schedule(), messages_, *dialogs_, *state.config.settings},
        main.form());
    program.ports().provide<SpotReportWindows>(*this);

    // The CSV export: the spot program's own choice table (5 lists) and file names, every row of the
    // list, studio texts kept from running as spreadsheet formulas.
    CsvExportStyle style;
    style.every_row = true;
    style.guard_formulas = true;
    csv_ = std::make_unique<CsvExportWindow>(state.config, *this, messages_, opener_, nullptr, this, style,
                                             main.form());
    program.ports().provide<CsvExports>(*csv_);
}

ListView* SpotReports::list_view(int list) {
    return list == 0 || list == 1 || list == 2 || list == 4 ? program_->main_window()->list(list) : nullptr;
}

CsvColumnChoices SpotReports::column_choices() {
    return CsvColumnChoices(program_->state().program.csv_column_flags.all(),
                            static_cast<int>(kSpotCsvLists));
}

std::string SpotReports::file_name(int list) {
    const int word = list == 0 ? 730 : list == 1 ? 548 : list == 2 ? 643 : 992;
    return "\\CSV\\" + std::string(trim_blanks(program_->state().config.texts.text(word))) + "_" +
           format_date(today_day_number(), "ddmmyyyy") + ".csv";
}

SpotReports::~SpotReports() {
    if (!program_) return;
    program_->ports().withdraw<CsvExports>(*csv_);
    program_->ports().withdraw<SpotReportWindows>(*this);
}

std::string SpotReports::log_folder() const {
    std::string studio = read_field(program_->state().config.settings->studio_name);
    std::string plain = studio;
    clean_file_name(plain);
    if (plain.empty() || plain != studio || plain == "." || plain == "..") return {};
    return program_->options().app_folder + "Download/LogSpot/" + plain + "/";
}

void SpotReports::open_template(const std::string& path, const std::string& caption) {
    editor_->build_rtf_editor_window();
    if (!editor_->load_file(path))
        write_debug_log("Error on build_rtf_editor_window " + path + " is not RTF");
    editor_->set_file_name(path);
    editor_->set_caption(caption + " - " + path);
}

void SpotReports::stampacliente(std::int32_t c, int slot, std::int32_t from, std::int32_t to,
                                const std::string& template_file) {
    try {
        const std::string path = program_->options().app_folder + template_file;
        if (CustomerReports::is_log_template(template_file)) {
            reports_->build_aired_log_text(c, slot, from, to, log_folder(),
                                           [this, c, path](std::string text) {
                                               guarded("stampacliente", [&] { show_report(c, path, text); });
                                           });
        } else {
            show_report(c, path, reports_->build_schedule_text(c, slot, from, to));
        }
    } catch (...) {
        write_debug_log("Error on stampacliente " +
                        error_report_text(error_info_of(std::current_exception())));
    }
}

void SpotReports::show_report(std::int32_t c, const std::string& template_path, const std::string& text) {
    std::ifstream in(template_path, std::ios::binary);
    if (!in) throw std::runtime_error("The template cannot be read: " + template_path);
    const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto& customers = program_->state().breaks.customer_table;
    const std::string shown = c >= 0 && static_cast<std::size_t>(c) < customers.size()
                                  ? read_field(customers[static_cast<std::size_t>(c)].name)
                                  : std::string();
    std::string name = shown;
    // The report's own file in Temp: a name that is a plain file name, so a save never leaves Temp.
    clean_file_name(name);
    if (name.empty()) name = "report";
    const std::string file = program_->options().app_folder + "Temp/" + name + ".rtf";
    editor_->build_rtf_editor_window();
    if (!editor_->load_rtf(reports_->fill_template(rtf, c, text)))
        throw std::runtime_error("The template is not RTF: " + template_path);
    editor_->set_file_name(file);
    editor_->set_caption(shown + " - " + file);
}

}  // namespace vorna
