// The item pickers' part of the spot program.
#include "spot/pickers/spot_pickers_part_window.h"

#include "platform/core/log.h"
#include "spot/main/spot_program_window.h"
#include "spot/pickers/spot_picker_windows_window.h"
#include "spot/schedule/studio_data_loaders.h"

namespace vorna {

namespace {

class PickersPart final : public QObject {
public:
    explicit PickersPart(SpotProgram& program) : program_(program) {
        SpotState& state = program.state();
        SpotPickerHooks h;
        h.load_url_table = [this] {
            if (StudioDataLoaders* l = program_.studio_data()) l->load_url_table();
        };
        h.not_built = [this](std::string_view what) { program_.ports().not_built(what); };
        windows_ = std::make_unique<SpotPickerWindows>(*program.main_window(), state.spot, state.breaks,
                                                       state.media, state.config.texts, std::move(h));
        program.ports().provide<SpotItemPickers>(*windows_);
    }
    ~PickersPart() override { program_.ports().withdraw<SpotItemPickers>(*windows_); }

    SpotPickerWindows* windows() { return windows_.get(); }

private:
    SpotProgram& program_;
    std::unique_ptr<SpotPickerWindows> windows_;
};

}  // namespace

std::unique_ptr<QObject> make_pickers_part(SpotProgram& program) {
    if (!program.main_window() || !program.main_window()->built()) {
        write_debug_log("Error on make_pickers_part the main window is not built");
        return nullptr;
    }
    return std::make_unique<PickersPart>(program);
}

SpotPickerWindows* picker_windows_of(QObject* part) {
    auto* p = dynamic_cast<PickersPart*>(part);
    return p ? p->windows() : nullptr;
}

}  // namespace vorna
