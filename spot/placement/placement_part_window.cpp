// The placement's part of the spot program.
#include "spot/placement/placement_part_window.h"

#include "platform/core/log.h"
#include "platform/forms/popups.h"
#include "remote/settings/message_window.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/placement/placement_grid_window.h"
#include "spot/placement/placement_windows.h"
#include "spot/placement/placement_windows_window.h"
#include "spot/placement/validity_calendar_window.h"

namespace vorna {

namespace {

constexpr int kYesNoQuestion = 0x24;
constexpr int kYes = 6;

class PlacementPart final : public QObject, public SpotPlacementWindows {
public:
    explicit PlacementPart(SpotProgram& program)
        : program_(program),
          schedule_(ScheduleView::of(program.state())),
          placement_(schedule_, program.state().breaks, program.state().spot, program.state().config.texts) {
        SpotState& state = program.state();
        const LanguageTexts& texts = state.config.texts;
        QWidget* owner = program.main_window()->form();
        auto ask = [owner](const std::string& title, const std::string& text,
                           std::function<void(bool)> then) {
            ask_message_box(owner, title, text, kYesNoQuestion,
                            [then = std::move(then)](int answer) { then(answer == kYes); });
        };
        auto error = [](const std::string& title, const std::string& text) {
            show_message(title, text, kMessageError);
        };
        auto refresh = [this] { program_.main_window()->maintab_Change(); };
        CalendarWindowServices cs;
        cs.ask_yes_no = ask;
        calendar_ = std::make_unique<ValidityCalendarWindow>(owner, texts, cs);
        PlacementWindowServices ps;
        ps.show_error = error;
        ps.refresh = refresh;
        ps.edit_template = [this] { edit_placement_template(); };
        plan_ = std::make_unique<PlanWindow>(owner, placement_, texts, ps);
        chooser_ = std::make_unique<TimeSlotChooserWindow>(owner, placement_, texts, ps);
        GridWindowServices gs;
        gs.show_error = error;
        gs.ask_yes_no = ask;
        gs.refresh = refresh;
        grid_ = std::make_unique<PlacementGridWindow>(owner, placement_, texts, gs);
        program.ports().provide<SpotPlacementWindows>(*this);
    }
    ~PlacementPart() override { program_.ports().withdraw<SpotPlacementWindows>(*this); }

    void generate_plan(const PlacementRequest& request) override {
        hide_all();
        plan_->generate(request);
    }
    void open_chooser(const PlacementRequest& request, std::int32_t position) override {
        hide_all();
        chooser_->open(request, position);
    }
    void open_grid(const PlacementRequest& request, std::int32_t position) override {
        hide_all();
        grid_->open(request, position);
    }
    void edit_placement_template() override {
        SpotDataTables& spot = program_.state().spot;
        spot.current_customer = 0;
        spot.current_break = -1;
        playout_element& t = placement_.placement_template();
        open_calendar(
            schedule_.services().describe(t, schedule_.services().today()), false, 0, false,
            [this] { return &placement_.placement_template(); }, nullptr);
    }
    void open_calendar(const std::string& title, bool hours, std::int32_t slot, bool apply_choice,
                       std::function<playout_element*()> locate,
                       std::function<void(const validity_rule&, bool)> applied) override {
        CalendarTarget target;
        target.element = std::move(locate);
        target.slot = slot;
        target.apply_choice = apply_choice;
        target.applied = std::move(applied);
        calendar_->open(title, hours, std::move(target));
    }

    void open_break_calendar(const std::string& title, bool hours, std::int32_t b, std::int32_t slot,
                             bool apply_choice) override {
        open_calendar(
            title, hours, slot, apply_choice, [this, b, slot] { return placement_.break_item(b, slot); },
            [this, b, slot](const validity_rule& rule, bool all) {
                program_.state().spot.sequences_modified = kModified;
                if (all) placement_.spread_calendar(b, slot, rule);
                program_.main_window()->maintab_Change();
            });
    }

private:
    void hide_all() {
        for (Form* f : {plan_->form(), chooser_->form(), grid_->form()})
            if (f) f->hide();
    }

    SpotProgram& program_;
    BreakSchedule schedule_;
    SpotPlacement placement_;
    std::unique_ptr<ValidityCalendarWindow> calendar_;
    std::unique_ptr<PlanWindow> plan_;
    std::unique_ptr<TimeSlotChooserWindow> chooser_;
    std::unique_ptr<PlacementGridWindow> grid_;
};

}  // namespace

std::unique_ptr<QObject> make_placement_part(SpotProgram& program) {
    if (!program.main_window() || !program.main_window()->built()) {
        write_debug_log("Error on make_placement_part the main window is not built");
        return nullptr;
    }
    return std::make_unique<PlacementPart>(program);
}

}  // namespace vorna
