// The program's frame as the pre-listen window's ports.
#include "remote/app/prelisten_frame_ports.h"

#include "platform/forms/form.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/songs/date_picker_window.h"

namespace vorna {

ProgramDatePicker::ProgramDatePicker(RemoteProgram& program) : program_(program) {}

// Defined here, where DatePicker is a complete type, because the header only forward-declares it.
ProgramDatePicker::~ProgramDatePicker() = default;

void ProgramDatePicker::build_salvadata_window(int label, std::int32_t day, Confirmed ok) {
    // The picker is made once and kept. The main window may not exist at construction, so it is
    // read here; without one the picker gets null.
    if (!picker_) {
        MainWindow* main = program_.main_window();
        picker_ = std::make_unique<DatePicker>(main ? main->form() : nullptr, program_.texts());
    }
    picker_->build_salvadata_window(label, day, std::move(ok));
}

}  // namespace vorna
