// The element windows' part of the spot program.
#include "spot/main/spot_element_windows_part_window.h"

#include "remote/prelisten/prelisten_window.h"
#include "remote/records/command_codes.h"
#include "remote/settings/message_window.h"
#include "remote/settings/operator_progress.h"
#include "remote/studiolink/studio_commands.h"
#include "remote/studiolink/studio_file_offers.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/elements/spot_element_windows_window.h"
#include "spot/main/spot_file_dialog_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/studiolink/spot_studio_link.h"

namespace vorna {

SpotElementWindowsPart::SpotElementWindowsPart() = default;

SpotElementWindowsPart::~SpotElementWindowsPart() {
    if (program_ && windows_) program_->ports().withdraw<SpotElementWindows>(*windows_);
}

void SpotElementWindowsPart::require(PortNeeds& needs) const {
    needs.need<SpotConnectionView>("Spot element windows");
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
    SpotElementWindowServices w;
    w.ask_yes_no = [&p](const std::string& text, std::function<void(bool)> then) {
        if (SpotConnectionView* v = p.ports().find<SpotConnectionView>()) {
            v->ask_question(p.state().config.texts.text(44), text, 0x24,
                            [then](int answer) { then(answer == 6); });
        } else {
            then(false);
        }
    };
    w.warn = [](const std::string& text) { show_message("", text, kMessageError); };
    w.ask_with_buttons = [&p](const std::string& text, const std::vector<std::string>& buttons,
                              std::function<void(int)> then) {
        std::string b;
        for (const std::string& caption : buttons) b += (b.empty() ? "" : "|") + caption;
        p.ask_with_buttons(text, b, std::move(then));
    };
    // The schedule tab's refreshes, when the program has its schedule page.
    w.schedule_tab = [&p] { return p.ports().find<ScheduleTabRefresh>(); };
    w.offer_tail_file = [&p](const std::string& path, const std::string& studio_path, std::int32_t customer,
                             std::int32_t slot) {
        if (SpotStudio* s = p.ports().find<SpotStudio>())
            s->offer_tail_file(path, studio_path, customer, slot);
    };
    w.upload = [&p](const std::string& path, int kind) {
        if (StudioFileOffers* offers = p.ports().find<StudioFileOffers>()) offers->upload_list_add(path, kind);
    };
    w.request_media_delete = [&p](const std::string& name, int kind, std::int32_t value) {
        if (SpotStudio* s = p.ports().find<SpotStudio>()) s->request_media_delete(name, kind, value);
    };
    w.app_folder = p.options().app_folder;
    // The progress window is the program's own, provided before its parts.
    OperatorProgress& progress = *p.ports().find<OperatorProgress>();
    w.show_progress = [&progress](const std::string& title, const std::string& text) {
        progress.show_progress(title, text, true);
    };
    w.progress_closed = [&progress] { return progress.stop_requested(); };
    w.hide_progress = [&progress] { progress.hide_progress(); };
    w.choose_file = [&p](const std::string& title, std::function<void(const std::string&)> then) {
        choose_existing_files(p.main_window()->form(), title, false, "choose_file",
                              [then = std::move(then)](std::vector<std::string> files) {
                                  if (!files.empty()) then(files.front());
                              });
    };
    // The studio link and the pre-listen window are provided by parts attached before this one.
    windows_ = std::make_unique<SpotElementWindowSet>(state, *p.describer(), *p.schedule(),
                                                      p.main_window()->form(), p.ports().find<StudioSender>(),
                                                      p.ports().find<PrelistenWindow>(), std::move(w));
    p.ports().provide<SpotElementWindows>(*windows_);
}

void SpotElementWindowsPart::wire(SpotProgram& program) {
    // The tails the studio reports go to the tails window.
    StudioCommands& commands = *program.ports().find<StudioCommands>();
    for (std::uint8_t code : {CMD_TAIL_LIST, CMD_TAIL_LIST_MORE, CMD_TAIL_LIST_END})
        commands.set_command(code,
                             [this](const LinkCommand& c) { windows_->on_tail_reply(c.code, c.parameters); });
}

}  // namespace vorna
