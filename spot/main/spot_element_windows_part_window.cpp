// The element windows' part of the spot program.
#include "spot/main/spot_element_windows_part_window.h"

#include "remote/prelisten/prelisten_window.h"
#include "remote/records/command_codes.h"
#include "remote/settings/operator_progress.h"
#include "remote/studiolink/studio_commands.h"
#include "remote/studiolink/studio_file_offers.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/elements/spot_element_windows_window.h"
#include "spot/main/spot_file_dialog_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_question_window.h"
#include "spot/studiolink/spot_studio_link.h"

namespace vorna {

// Builds the element windows on the program's services and publishes them as the
// SpotElementWindows port. attach creates the questions and then the window set, on ports it looks
// up at that moment; wire later routes the studio's tail replies into the same set, so it must run
// after attach. The destructor takes the port back while the set still exists.
SpotElementWindowsPart::SpotElementWindowsPart() = default;

SpotElementWindowsPart::~SpotElementWindowsPart() {
    // Both pointers are null when attach never ran. Members are destroyed only after this body,
    // windows_ first because it is declared last, so the set goes before the questions and
    // messages it was built with.
    if (program_ && windows_) program_->ports().withdraw<SpotElementWindows>(*windows_);
}

void SpotElementWindowsPart::require(PortNeeds& needs) const {
    // These are the ports attach and wire look up. ScheduleTabRefresh is looked up too but not
    // declared as a need, so its absence is allowed.
    needs.need<SpotStudio>("Spot element windows");
    needs.need<PrelistenWindow>("Spot element windows");
    needs.need<StudioSender>("Spot element windows");
    needs.need<StudioCommands>("Spot element windows");
    needs.need<StudioFileOffers>("Spot element windows");
    needs.need<OperatorProgress>("Spot element windows");
}

void SpotElementWindowsPart::attach(SpotProgram& program) {
    program_ = &program;
    SpotProgram& p = program;
    SpotState& state = p.state();
    questions_ = std::make_unique<SpotQuestions>(state.config.texts, p.main_window()->form());
    SpotElementWindowHooks w;
    w.choose_file = [&p](const std::string& title, std::function<void(const std::string&)> then) {
        choose_existing_files(p.main_window()->form(), title, false, "choose_file",
                              [then = std::move(then)](std::vector<std::string> files) {
                                  // front() on an empty vector is undefined, so an empty choice
                                  // ends here without calling then.
                                  if (!files.empty()) then(files.front());
                              });
    };
    // The studio link, the pre-listen window, the progress window and the schedule page are provided
    // by parts attached before this one (the schedule tab only when the program has that page).
    const PortRegistry& ports = p.ports();
    // The pointers are taken once, here: a port provided after this attach does not reach the set.
    const SpotElementWindowPorts used{.messages = messages_,
                                      .questions = *questions_,
                                      .studio = ports.find<StudioSender>(),
                                      .prelisten = ports.find<PrelistenWindow>(),
                                      .tails = ports.find<SpotStudio>(),
                                      .offers = ports.find<StudioFileOffers>(),
                                      .progress = ports.find<OperatorProgress>(),
                                      .schedule_tab = ports.find<ScheduleTabRefresh>()};
    windows_ = std::make_unique<SpotElementWindowSet>(state, *p.describer(), *p.schedule(), p.main_window()->form(),
                                                      p.options().app_folder, used, std::move(w));
    p.ports().provide<SpotElementWindows>(*windows_);
}

void SpotElementWindowsPart::wire(SpotProgram& program) {
    // The tails the studio reports go to the tails window.
    StudioCommands& commands = *program.ports().find<StudioCommands>();
    // The three codes share one handler, which passes the code on so that on_tail_reply can tell
    // them apart.
    for (std::uint8_t code : {CMD_TAIL_LIST, CMD_TAIL_LIST_MORE, CMD_TAIL_LIST_END})
        commands.set_command(code,
                             [this](const LinkCommand& c) { windows_->on_tail_reply(c.code, c.parameters); });
}

}  // namespace vorna
