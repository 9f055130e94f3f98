// Port: the spot program's report windows, which the menu, the customer card and the command bars
// open (provided by the program's reports, spot/main/spot_reports_window.h).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

class SpotReportWindows {
public:
    virtual ~SpotReportWindows() = default;
    // Menu commands 216 and 217: the template (local path) in the editor, the caption before its path.
    virtual void open_template(const std::string& path, const std::string& caption) = 0;
    // stampacliente: the report of customer c's slot for the days from..to, filled into the template
    // (stored under the program folder), shown in the editor.
    virtual void stampacliente(std::int32_t c, int slot, std::int32_t from, std::int32_t to,
                               const std::string& template_file) = 0;
};

}  // namespace vorna
