// The spot program's reports, put together: the template editor, the two customer reports and the
// day files of the aired log fetched from the studio (AiredLogFetch), joined to the program's menu, customer card,
// messages and studio link (menu commands 216 and 217); and the CSV export's column chooser of the main
// window's lists. A part of the spot program; provides SpotReportWindows and CsvExports.
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "remote/settings/list_views.h"
#include "remote/settings/message_window.h"
#include "remote/settings/outside_programs.h"
#include "remote/songs/csv_export_names.h"
#include "spot/main/spot_subsystems.h"
#include "spot/reports/aired_log_fetch.h"
#include "spot/reports/spot_report_windows.h"

namespace vorna {

class BreakSchedule;
class ChooserDialogs;
class CsvExportWindow;
class CustomerReports;
class RtfEditorWindow;

// The CSV export reads the main window's lists 0, 1, 2 and 4 (ListViews) and takes the spot program's
// own choice table and file names (CsvExportNames).
class SpotReports final : public SpotReportWindows,
                          public AiredLogFetch,
                          public ListViews,
                          public CsvExportNames,
                          public SpotSubsystem {
public:
    SpotReports();
    ~SpotReports() override;

    // The editor, the reports and the CSV chooser on the main window.
    void attach(SpotProgram& program) override;
    void wire(SpotProgram& program) override;
    void require(PortNeeds& needs) const override;

    void open_template(const std::string& path, const std::string& caption) override;
    void stampacliente(std::int32_t c, int slot, std::int32_t from, std::int32_t to,
                       const std::string& template_file) override;

    RtfEditorWindow& editor() { return *editor_; }
    CustomerReports& reports() { return *reports_; }
    // The column chooser of the CSV export (lists 0 breaks, 1 break contents, 2 customers, 4 banners).
    CsvExportWindow& csv() { return *csv_; }
    // How the exported file is opened with the desktop's program; tests replace it.
    void set_shell_opener(std::function<void(const std::string& path)> opener) {
        opener_.set_shell_opener(std::move(opener));
    }

    // AiredLogFetch: the day file asked of the studio; done once it is in the log folder, the studio
    // answered without it or its connection ended, or the fetch time-out passed.
    void fetch_day_file(const std::string& name, std::function<void()> done) override;

    // ListViews and CsvExportNames.
    ListView* list_view(int list) override;
    CsvColumnChoices column_choices() override;
    std::string file_name(int list) override;
    // How long the aired log waits for one day file from the studio.
    void set_fetch_timeout_ms(int ms) { fetch_timeout_ms_ = ms; }

private:
    void show_report(std::int32_t c, const std::string& template_path, const std::string& text);
    std::string log_folder() const;

    SpotProgram* program_ = nullptr;
    ShownMessages messages_;
    ShellOpen opener_;
    std::unique_ptr<BreakSchedule> schedule_;
    std::unique_ptr<CustomerReports> reports_;
    std::unique_ptr<ChooserDialogs> dialogs_;  // the template editor's file dialogs
    std::unique_ptr<RtfEditorWindow> editor_;
    std::unique_ptr<CsvExportWindow> csv_;
    int fetch_timeout_ms_ = 65000;
};

}  // namespace vorna
