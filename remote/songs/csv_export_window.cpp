// The CSV export window and the stepped export of a list view.
#include "remote/songs/csv_export_window.h"

#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/check_caption.h"
#include "platform/forms/controls.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// Boxes fill the grid downwards: the 14th box (placed = 13) goes to row 0 of the second layout
// column.
constexpr int kRowsPerLayoutColumn = 13;
constexpr int kRowsPerStep = 400;

QString ui(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

}  // namespace

CsvExportWindow::CsvExportWindow(SettingsState& config, ListViews& lists, OperatorMessages& messages,
                                 DesktopOpen& opener, OperatorProgress* progress, CsvExportNames* names,
                                 CsvExportStyle style, QWidget* owner)
    : config_(config),
      lists_(lists),
      messages_(messages),
      opener_(opener),
      progress_(progress),
      names_(names),
      style_(style),
      owner_(owner) {}

// The owner may have deleted the form already; the QPointer is then null and the delete does
// nothing.
CsvExportWindow::~CsvExportWindow() { delete form_.data(); }

QCheckBox* CsvExportWindow::column_box(int column) const {
    return form_ ? form_->control<QCheckBox>("chkstampacolonna", column) : nullptr;
}

void CsvExportWindow::build_csv_export_window(int list) {
    try {
        // Deleting the form clears the QPointer, so the next test builds a new window.
        if (form_ && list_ != list) {
            // The window shows the columns of the list it was made for: another list gets its own.
            delete form_.data();
        }
        if (!form_) build(list);
        // build leaves form_ null when the list view does not exist.
        if (!form_) return;
        form_->move(QCursor::pos().x(), form_->y());
        form_->show();
        form_->raise();
    } catch (...) {
        log_procedure_error("build_csv_export_window");
    }
}

void CsvExportWindow::build(int list) {
    ListView* view = lists_.list_view(list);
    if (!view) {
        write_debug_log("build_csv_export_window: list " + std::to_string(list) + " does not exist");
        return;
    }
    const LanguageTexts& t = config_.texts;
    list_ = list;
    // A new window starts with the toggle off, so the first press of the button ticks every box,
    // whatever the stored choice is.
    all_toggle_ = false;
    form_ = new Form("focsvcolonne", owner_);
    form_->setWindowFlag(Qt::Tool);
    form_->setWindowTitle(to_qstring(cut_and_trim(t.text(613)) + " .csv"));
    set_colours(form_, colour_dark_back, colour_white);
    form_->setAutoFillBackground(true);
    form_->resize(410, 330);
    // The handler runs while the form is still handling its own close, so the deletion is left to
    // the event loop.
    form_->set_close_handler([this](bool&) {
        // focsvcolonne_Close: the window goes, the next export builds it for its list.
        if (form_) form_->deleteLater();
    });
    auto* layout = new QVBoxLayout(form_);
    auto* frame = make_control<QWidget>(form_, "frmcsvcolonne");
    auto* frame_layout = new QVBoxLayout(frame);
    auto* title = make_control<QLabel>(frame, "lbfrmcsvcolonne", ui(t, 446));
    set_colours(title, colour_dark_back, colour_green);
    frame_layout->addWidget(title);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    frame_layout->addLayout(grid);
    const CsvColumnChoices choices = this->choices();
    const ListModel& rows = view->rows();
    int placed = 0;
    for (int c = 0; c < rows.column_count(); ++c) {
        const QString caption = rows.column(c).caption.trimmed();
        if (caption.isEmpty()) continue;
        // The number follows the list's column, not the box's place: captions "A", "" and "C" give
        // boxes 1 and 3 in grid places 0 and 1. The stored choice and the export both depend on
        // this number.
        const int number = c + 1;
        const CheckWithCaption made = make_check_box(frame, "chkstampacolonna", caption, number);
        made.box->setChecked(choices.chosen(list, number));
        QObject::connect(made.box, &QCheckBox::clicked, this, [this, number] {
            guarded("chkstampacolonna_Click", [&] { chkstampacolonna_Click(number); });
        });
        auto* pair = new QHBoxLayout;
        pair->addWidget(made.box);
        pair->addWidget(made.caption, 1);
        grid->addLayout(pair, placed % kRowsPerLayoutColumn, placed / kRowsPerLayoutColumn);
        ++placed;
    }
    auto* all = make_control<QPushButton>(frame, "cmdstampacolonna", ui(t, 421));
    QObject::connect(all, &QPushButton::clicked, this,
                     [this] { guarded("cmdstampacolonna_Click", [&] { cmdstampacolonna_Click(); }); });
    grid->addWidget(all, placed % kRowsPerLayoutColumn, placed / kRowsPerLayoutColumn);
    layout->addWidget(frame);
    auto* go =
        make_control<QPushButton>(form_, "cmdcsvcolonne", to_qstring(cut_and_trim(t.text(613)) + " csv"));
    go->setDefault(true);
    set_tag(go, std::to_string(list));
    // Connected without guarded, because cmdcsvcolonne_Click catches its own errors and reports
    // them through export_failed.
    QObject::connect(go, &QPushButton::clicked, this, [this] { cmdcsvcolonne_Click(); });
    layout->addWidget(go, 0, Qt::AlignHCenter);
}

void CsvExportWindow::chkstampacolonna_Click(int column) {
    QCheckBox* box = column_box(column);
    if (!box) return;
    // The box's state is stored as it is, not inverted, so calling this again for the same box is
    // harmless. The choice goes into the shared table at once, without waiting for an export.
    choices().set(list_, column, box->isChecked());
}

CsvColumnChoices CsvExportWindow::choices() const {
    // The result is a view of the table, not a copy of it: a set through the returned object
    // changes the stored choice.
    return names_ ? names_->column_choices() : CsvColumnChoices(config_.csv_column_choices.all());
}

void CsvExportWindow::cmdstampacolonna_Click() {
    if (!form_) return;
    // Every box of the window, whatever its column number.
    for (QCheckBox* box : form_->findChildren<QCheckBox*>()) {
        // The search covers all descendants of the form, so boxes are picked out by control name.
        if (control_name(box) != "chkstampacolonna") continue;
        box->setChecked(!all_toggle_);
        // setChecked does not emit clicked, so the choice has to be stored by calling the handler
        // here.
        chkstampacolonna_Click(control_index(box));
    }
    all_toggle_ = !all_toggle_;
}

void CsvExportWindow::cmdcsvcolonne_Click() {
    try {
        // export_ doubles as the running flag: a second press during an export is ignored.
        if (!form_ || export_) return;
        bool any = false;
        for (QCheckBox* box : form_->findChildren<QCheckBox*>())
            any = any || (control_name(box) == "chkstampacolonna" && box->isChecked());
        // With no box ticked nothing starts and the window stays open.
        if (!any) return;
        ListView* view = lists_.list_view(list_);
        if (!view) return;
        CsvColumnChoices choices = this->choices();
        // The copy is made before the first row is written, so it remains even when the export is
        // stopped or fails.
        if (list_ == 20 || list_ == 21) choices.copy_song_list_choice(list_);
        const LanguageTexts& t = config_.texts;
        file_ = names_ ? names_->file_name(list_)
                       : csv_export_file_name(
                             list_, read_field(style_.playlist_name.data(), style_.playlist_name.size()),
                             t.text(1014), today());
        // Lists without a file name of their own get a numbered one, such as "\CSV\List5.csv" for
        // list 5.
        if (file_.empty()) file_ = "\\CSV\\List" + std::to_string(list_) + ".csv";
        CsvListSource source;
        const ListModel& rows = view->rows();
        for (int c = 0; c < rows.column_count(); ++c)
            source.captions.push_back(from_qstring(rows.column(c).caption));
        source.row_count = rows.row_count();
        // Cells are read on later turns of the event loop, when the list view may be gone; the
        // guard then yields empty texts instead of using a dead pointer. The captions and the row
        // count are fixed here, before the first step.
        QPointer<ListView> guard(view);
        source.cell = [guard](int r, int c) {
            return guard ? from_qstring(guard->rows().text(r, c)) : std::string();
        };
        // With every_row, selected_rows stays empty, which CsvExport takes as all rows.
        if (!style_.every_row) source.selected_rows = view->selected_rows();
        source.guard_formulas = style_.guard_formulas;
        // The constructor picks the columns now, so ticking boxes during the export changes the
        // stored choice but not this file.
        export_ = std::make_unique<CsvExport>(std::move(source), choices, list_);
        if (progress_) {
            progress_->show_progress(t.text(613), local_path(file_), true);
            progress_->set_progress_value(0, export_->total_rows());
        }
        last_progress_ms_ = app_clock().monotonic_ms();
        // A zero timer lets the click return and pending events run before the first step. With
        // this as its context, the call is dropped if the window object is destroyed first.
        QTimer::singleShot(0, this, [this] { export_step(); });
    } catch (...) {
        export_failed(error_info_of(std::current_exception()));
    }
}

void CsvExportWindow::export_step() {
    if (!export_) return;
    try {
        // The step counts exported rows, so a list of 1000 rows with none left out is written in
        // three turns of 400, 400 and 200.
        const bool done = export_->step(kRowsPerStep);
        const std::int64_t now = app_clock().monotonic_ms();
        // The progress display is refreshed at most once a second, however quickly the steps
        // follow one another.
        if (now - last_progress_ms_ >= 1000) {
            last_progress_ms_ = now;
            if (progress_) progress_->set_progress_value(export_->rows_done(), 0);
        }
        // Closing the progress window stops the export; what was written is saved.
        if (done || (progress_ && progress_->stop_requested())) {
            // finish_export runs inside this try block, so an exception while saving also ends in
            // export_failed.
            finish_export();
            return;
        }
        QTimer::singleShot(0, this, [this] { export_step(); });
    } catch (...) {
        export_failed(error_info_of(std::current_exception()));
    }
}

// A run-time error ends the export: the message names the file, nothing is opened.
void CsvExportWindow::export_failed(const ErrorInfo& error) {
    // The export is dropped first, so exporting() is already false when the message is shown.
    export_.reset();
    const LanguageTexts& t = config_.texts;
    if (progress_) progress_->hide_progress();
    messages_.show_message(
        t.text(1014), t.text(629) + "\r\n" + local_path(file_) + "\r\n" + error_report_text(error, ""), 0);
    if (form_) form_->close();
}

void CsvExportWindow::finish_export() {
    const LanguageTexts& t = config_.texts;
    const std::string local = local_path(file_);
    std::error_code ec;
    // The result in ec is not examined: a folder that could not be made shows up as a failed save
    // below.
    std::filesystem::create_directories(std::filesystem::path(local).parent_path(), ec);
    ErrorInfo error;
    const bool saved = export_->save(local, &error);
    // The error was copied out by save, so the collected text can be released before any message
    // or opening of the file.
    export_.reset();
    if (!saved) {
        write_debug_log("Error on cmdcsvcolonne_Click " + local + " " + error_report_text(error, ""));
        messages_.show_message(t.text(613), t.text(191) + "\r\n" + local, 0);
    }
    if (progress_) progress_->hide_progress();
    if (saved) {
        // last_file_ changes only after a successful save and keeps the stored form of the path,
        // while the desktop is given the local one.
        last_file_ = file_;
        write_debug_log("CSV export of list " + std::to_string(list_) + " to " + local);
        opener_.open_with_desktop(local);
    }
    // The window closes after a failed save too; its close handler then deletes the form.
    if (form_) form_->close();
}

}  // namespace vorna
