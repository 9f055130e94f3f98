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

#include <functional>
#include <memory>
#include <string>

#include "platform/forms/form.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/csv_export.h"
#include "remote/songs/csv_exports.h"

class QCheckBox;

namespace vorna {

class ListView;

struct CsvExportServices {
    std::function<ListView*(int list)> list_view;  // playlistview (list)
    std::function<std::string()> playlist_name;    // list 1's playlist file name
    std::function<void(const std::string& title, const std::string& text, bool with_bar)> show_progress;
    std::function<void(int value, int maximum)> progress_value;
    std::function<void()> hide_progress;
    std::function<bool()> progress_cancelled;
    std::function<void(const std::string& title, const std::string& text, int kind)> show_message;
    std::function<void(const std::string& local_path)> open_file;  // eseguiunoscritto
    // A program with a choice table and file names of its own (the spot program): its choices, the
    // stored export file of a list, every row exported whatever is selected, and the formula guard.
    // Empty: the main program's table and names, the selected rows when at least two are.
    std::function<CsvColumnChoices()> column_choices;
    std::function<std::string(int list)> file_name;
    bool every_row = false;
    bool guard_formulas = false;
};

class CsvExportWindow final : public QObject, public CsvExports {
public:
    CsvExportWindow(SettingsState& config, CsvExportServices services, QWidget* owner);
    ~CsvExportWindow() override;

    void build_csv_export_window(int list) override;
    Form* focsvcolonne() const { return form_; }
    CsvExportServices& services() { return services_; }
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
    CsvExportServices services_;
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
