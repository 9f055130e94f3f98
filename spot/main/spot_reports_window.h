// The spot program's reports, put together: the template editor, the two customer reports and the
// day files of the aired log fetched from the studio, joined to the program's menu, customer card,
// messages and studio link (menu commands 216 and 217); and the CSV export's column chooser of the main
// window's lists. A part of the spot program; provides SpotReportWindows and CsvExports.
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "spot/main/spot_subsystems.h"
#include "spot/reports/spot_report_windows.h"

namespace vorna {

class BreakSchedule;
class CsvExportWindow;
class CustomerReports;
class RtfEditorWindow;

class SpotReports final : public SpotReportWindows, public SpotSubsystem {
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
    // How long the aired log waits for one day file from the studio.
    void set_fetch_timeout_ms(int ms) { fetch_timeout_ms_ = ms; }

private:
    void show_report(std::int32_t c, const std::string& template_path, const std::string& text);
    std::string log_folder() const;

    SpotProgram* program_ = nullptr;
    std::unique_ptr<BreakSchedule> schedule_;
    std::unique_ptr<CustomerReports> reports_;
    std::unique_ptr<RtfEditorWindow> editor_;
    std::unique_ptr<CsvExportWindow> csv_;
    int fetch_timeout_ms_ = 65000;
    std::int32_t progress_from_ = 0;  // the report's days on the progress bar
    std::int32_t progress_to_ = 0;
};

}  // namespace vorna
