// The CSV export window focsvcolonne: one check box per captioned column of a list view, the button
// that ticks or clears them all and the export button, which writes the list's rows (all, or the
// selected ones when at least two are) into "<App>/CSV/" and opens the file.
//
// The export runs in steps on the event loop (a few hundred rows per turn), so the program stays
// responsive; closing the progress window stops it and saves the rows written so far.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <span>
#include <string>

#include "platform/forms/form.h"
#include "remote/settings/desktop_open.h"
#include "remote/settings/list_views.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/csv_export.h"
#include "remote/songs/csv_export_names.h"
#include "remote/songs/csv_exports.h"

class QCheckBox;

namespace vorna {

// How a program's exports read its lists.
struct CsvExportStyle {
    // The edited playlist's file name field (list 1's export file is named after it); empty: none.
    std::span<const char> playlist_name;
    // Every row exported whatever is selected (else the selected rows when at least two are), and
    // the formula guard.
    bool every_row = false;
    bool guard_formulas = false;
};

class CsvExportWindow final : public QObject, public CsvExports {
public:
    // progress may be null (a program without the progress window: the export shows none and runs to
    // its end); names may be null (the main program's table and file names).
    CsvExportWindow(SettingsState& config, ListViews& lists, OperatorMessages& messages,
                    DesktopOpen& opener, OperatorProgress* progress, CsvExportNames* names,
                    CsvExportStyle style, QWidget* owner);
    ~CsvExportWindow() override;

    void build_csv_export_window(int list) override;
    Form* focsvcolonne() const { return form_; }
    int list() const { return list_; }
    QCheckBox* column_box(int column) const;  // chkstampacolonna (column number from 1)

    void chkstampacolonna_Click(int column);
    void cmdstampacolonna_Click();
    void cmdcsvcolonne_Click();
    bool exporting() const { return export_ != nullptr; }
    // The stored path of the last export's file.
    const std::string& last_file() const { return last_file_; }

private:
    void build(int list);
    void export_step();
    void finish_export();
    void export_failed(const ErrorInfo& error);
    CsvColumnChoices choices() const;

    SettingsState& config_;
    ListViews& lists_;
    OperatorMessages& messages_;
    DesktopOpen& opener_;
    OperatorProgress* progress_;
    CsvExportNames* names_;
    CsvExportStyle style_;
    QWidget* owner_;
    QPointer<Form> form_;
    int list_ = -1;
    bool all_toggle_ = false;  // cmdstampacolonna's Tag "1": the next press clears
    std::unique_ptr<CsvExport> export_;
    std::string file_;
    std::string last_file_;
    std::int64_t last_progress_ms_ = 0;
};

}  // namespace vorna
