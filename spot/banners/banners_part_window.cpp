// The banners page's part of the spot program.
#include "spot/banners/banners_part_window.h"

#include <QWidget>

#include "remote/settings/file_choosers.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_questions.h"
#include "remote/songs/csv_exports.h"
#include "remote/studiolink/studio_file_offers.h"
#include "spot/audio/spot_audio.h"
#include "spot/banners/banners_tab_window.h"
#include "spot/elements/spot_element_wiring.h"
#include "spot/main/spot_program_window.h"
#include "spot/placement/placement_windows.h"

namespace vorna {

BannersPart::BannersPart(BannersTabHooks looks) : looks_(std::move(looks)) {}
BannersPart::~BannersPart() = default;

// Must run before wire, which dereferences both the calendar and the dialogs made here to fill the
// tab's ports.
void BannersPart::attach(SpotProgram& program) {
    calendar_ = std::make_unique<SpotHolidayCalendar>(program.state());
    // The program's file dialogs when it gives its own, else Qt's.
    QWidget* main = program.main_window()->form();
    dialogs_ = program.options().chooser_dialogs ? program.options().chooser_dialogs(main)
                                                 : make_qt_chooser_dialogs(main);
}

// Collects the ports the tab works with and builds it. The tab keeps references to this part's
// calendar and dialogs; tab_ is declared after them and so is destroyed first.
void BannersPart::wire(SpotProgram& program) {
    const PortRegistry& ports = program.ports();
    auto* placement = ports.find<SpotPlacementWindows>();
    auto* windows = ports.find<SpotElementWindows>();
    auto* csv = ports.find<CsvExports>();
    auto* offers = ports.find<StudioFileOffers>();
    auto* questions = ports.find<OperatorQuestions>();
    auto* messages = ports.find<OperatorMessages>();
    SpotAudio* audio = program.audio();
    SpotElementDescriber* describer = program.describer();
    // With one of these absent no tab is made and tab() stays nullptr, so callers have to test it.
    if (!placement || !windows || !csv || !offers || !questions || !messages || !audio || !describer) return;
    SpotState& state = program.state();
    // The looks are moved into the tab, so looks_ holds nothing usable for a second call.
    tab_ = std::make_unique<BannersTab>(
        *program.main_window(), state.spot, state.config.texts, program.options().app_folder,
        BannersTabPorts{*describer, *calendar_, audio->engine(), *offers, *dialogs_, *questions, *messages,
                        *placement, *windows, *csv},
        std::move(looks_));
}

// Names the six ports that wire looks up in the registry. The audio and the describer come from
// the program itself and are tested only in wire. A port added to wire's lookup belongs here as
// well.
void BannersPart::require(PortNeeds& needs) const {
    needs.need<SpotPlacementWindows>("Banners page");
    needs.need<SpotElementWindows>("Banners page");
    needs.need<CsvExports>("Banners page");
    needs.need<StudioFileOffers>("Banners page");
    needs.need<OperatorQuestions>("Banners page");
    needs.need<OperatorMessages>("Banners page");
}

}  // namespace vorna
