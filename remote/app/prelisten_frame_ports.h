// The program's date picker as the port the pre-listen window takes beside the frame's common ones
// (frame_ports.h): an adapter over the frame (RemoteProgram), whose main window is made during the
// start-up; the picker is built over it on its first opening.
//
// Threading contract: user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "remote/songs/date_picking.h"

namespace vorna {

class DatePicker;
class RemoteProgram;

// The date picker salvadata, built over the main window on its first opening.
class ProgramDatePicker final : public DatePicking {
public:
    explicit ProgramDatePicker(RemoteProgram& program);
    ~ProgramDatePicker() override;
    void build_salvadata_window(int label, std::int32_t day, Confirmed ok) override;

private:
    RemoteProgram& program_;
    std::unique_ptr<DatePicker> picker_;
};

}  // namespace vorna
