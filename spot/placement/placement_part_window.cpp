// The placement's part of the spot program.
#include "spot/placement/placement_part_window.h"

// The records come before the Qt headers: a record field is named like Qt's "slots" keyword macro.
#include "spot/main/spot_program_window.h"

#include <QTreeWidget>

#include "platform/core/log.h"
#include "platform/core/port_registry.h"
#include "platform/forms/list_view.h"
#include "platform/forms/popups.h"
#include "platform/text/qt_text.h"
#include "remote/settings/message_window.h"
#include "spot/customers/spot_data_files.h"
#include "spot/main/open_customer_card.h"
#include "spot/main/spot_main_window.h"
#include "spot/placement/placement_grid_window.h"
#include "spot/placement/placement_windows.h"
#include "spot/placement/placement_windows_window.h"
#include "spot/placement/validity_calendar_window.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {

namespace {

// Joins the placement windows to the rest of the spot program. Impl serves as the port through
// which other parts open these windows and as the hooks the windows call back. Opening a calendar
// builds a CalendarTarget whose functions find the element, read the selected rows and, once a
// rule has been given, record the change, spread it and redraw the main window. PlacementPart must
// be attached before it is wired: attach creates Impl, and wire gives it the customer card.
constexpr int kYesNoQuestion = 0x24;
constexpr int kYes = 6;
constexpr int kBreakList = 0;
constexpr int kBreakContentsList = 1;
constexpr int kBannersList = 4;
// Not a list number of the main window; list_of recognises it and goes to the customer card
// instead.
constexpr int kCardObjectList = -1;  // listaoggetticliente
constexpr int kNewBreakButton = 56;

// The selected rows of a list, in list order.
std::vector<CalendarRow> selected_calendar_rows(ListView* list) {
    // Copies what is needed out of the list, so the result does not depend on the list afterwards.
    // A null list, as when there is no customer card, gives no rows.
    std::vector<CalendarRow> rows;
    if (!list) return rows;
    for (int r : list->selected_rows())
        rows.push_back({list->rows().tag(r), list->rows().icon(r), from_qstring(list->rows().text(r, 0))});
    return rows;
}

}  // namespace

// One object implements both interfaces so that the port, the windows and the calendar callbacks
// share the same schedule_, placement_ and spread_.
class PlacementPart::Impl final : public QObject, public SpotPlacementWindows, public PlacementWindowHooks {
public:
    explicit Impl(SpotProgram& program)
        : program_(program),
          schedule_(ScheduleView::of(program.state()), SchedulePorts{.customers = &program.data()}),
          placement_(schedule_, program.state().breaks, program.state().spot, program.state().config.texts,
                     program.data(), program.schedule()),
          spread_(schedule_, program.state().breaks, program.state().spot, program.state().config.texts,
                  program.schedule()) {
        const LanguageTexts& texts = program.state().config.texts;
        QWidget* owner = program.main_window()->form();
        calendar_ = std::make_unique<ValidityCalendarWindow>(owner, texts, *this);
        plan_ = std::make_unique<PlanWindow>(owner, placement_, texts, *this);
        chooser_ = std::make_unique<TimeSlotChooserWindow>(owner, placement_, texts, *this);
        grid_ = std::make_unique<PlacementGridWindow>(owner, placement_, texts, *this);
        // Offered last, because the port's methods use the window pointers without checking them.
        program.ports().provide<SpotPlacementWindows>(*this);
    }
    // Withdrawn in the destructor's body, while the members still exist, so the port cannot be
    // found once the windows are being destroyed.
    ~Impl() override { program_.ports().withdraw<SpotPlacementWindows>(*this); }

    void take_customer_card(OpenCustomerCard* card) { customer_card_ = card; }

    // Like open_chooser and open_grid, hides the other placement windows first so that at most one
    // of the three is shown.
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
        // Both are set before the calendar opens, since they decide what it is taken to edit. They
        // stay changed afterwards.
        spot.current_customer = 0;
        spot.current_break = -1;
        CalendarTarget target;
        // The target holds a function and not a pointer, so the element is looked up when it is
        // needed.
        target.element = [this] { return &placement_.placement_template(); };
        target.log_change = false;
        const playout_element& t = placement_.placement_template();
        calendar_->open(schedule_.describe(t, schedule_.today()), false,
                        std::move(target));
    }
    // The general way in for callers that bring their own element and their own follow-up. No row
    // source is set here, unlike the calendars built on rows_target, and whatever must be recorded
    // or redrawn is up to applied.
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

    void apply_generated_plan() override { plan_->apply(); }
    void apply_chosen_sequences() override { chooser_->apply(); }
    void apply_calendar_choice() override { grid_->apply(); }
    std::int32_t chooser_first_break() const override { return chooser_->first_break(); }
    // Reloads just the windows that are visible; a form that has not been built yet is null and is
    // passed over. Reopening the grid drops the picks pending in it.
    void card_choices_changed(const PlacementRequest& request, std::int32_t position) override {
        if (Form* f = chooser_->form(); f && f->isVisible()) {
            chooser_->open(request, position);
            if (chooser_->rows()->topLevelItemCount() >= 2)
                chooser_->rows()->sortItems(0, Qt::AscendingOrder);
        }
        if (Form* f = grid_->form(); f && f->isVisible()) grid_->open(request, position);
    }
    void hide_placement_windows() override {
        hide_all();
        enable_card_spot_list(true);
    }

    void open_break_calendar(const std::string& title, bool hours, std::int32_t b, std::int32_t slot,
                             bool apply_choice) override {
        // Decided once at opening and captured by value, so selecting something else while the
        // calendar is open does not change what applied does.
        const CalendarContext context = program_.state().spot.current_customer == -1
                                            ? CalendarContext::break_list
                                            : CalendarContext::break_contents;
        CalendarTarget target =
            rows_target(context, context == CalendarContext::break_list ? kBreakList : kBreakContentsList);
        target.element = [this, b, slot] { return placement_.break_item(b, slot); };
        target.slot = slot;
        target.apply_choice = apply_choice;
        // The changed break is recorded first, then the rule is spread if the operator asked for
        // all, and the redraw comes last so that it shows the spread changes too. Only a calendar
        // opened from the break contents on a slot above 0 also reaches the customers' spots.
        target.applied = [this, b, slot, context](const validity_rule& rule, bool all) {
            writes().breaks_written(b);
            if (all) {
                placement_.spread_calendar(b, slot, rule);
                if (context == CalendarContext::break_contents && slot > 0)
                    if (const playout_element* item = placement_.break_item(b, slot))
                        spread_.spread_to_customers(*item, rule);
            }
            program_.main_window()->maintab_Change();
        };
        calendar_->open(title, hours, std::move(target));
    }

    void open_customer_calendar(const std::string& title, std::int32_t c, std::int32_t slot) override {
        CalendarTarget target = rows_target(CalendarContext::customer, kCardObjectList);
        target.element = [this, c, slot] { return customer_spot(c, slot); };
        target.slot = slot;
        target.apply_choice = slot > 0;
        // Every change marks the customer as written. A slot above 0 also sets sequences_modified,
        // while slot 0 leaves that flag alone. The element is fetched afresh before spreading, so
        // a spot removed meanwhile spreads nothing.
        target.applied = [this, c, slot](const validity_rule& rule, bool all) {
            writes().customers_written(c);
            if (slot > 0) program_.state().spot.sequences_modified = kModified;
            if (all)
                if (const playout_element* e = customer_spot(c, slot))
                    spread_.spread_to_break_items(*e, rule);
            program_.main_window()->maintab_Change();
        };
        calendar_->open(title, true, std::move(target));
    }

    // The placement windows' hooks.
    void show_error(const std::string& title, const std::string& text) override {
        show_message(title, text, kMessageError);
    }
    // Returns without an answer to its caller; then runs when the box is answered. Just the value
    // 6 counts as yes, and any other answer is passed on as false.
    void ask_yes_no(const std::string& title, const std::string& text, std::function<void(bool)> then) override {
        ask_message_box(program_.main_window()->form(), title, text, kYesNoQuestion,
                        [then = std::move(then)](int answer) { then(answer == kYes); });
    }
    // The program offers no date picker: the calendar's date buttons change nothing.
    void pick_date(std::int32_t, std::function<void(std::int32_t)>) override {}
    void refresh() override { program_.main_window()->maintab_Change(); }
    void enable_spot_list(bool on) override { enable_card_spot_list(on); }
    void edit_template() override { edit_placement_template(); }
    // Goes through the main window's own button handler, so a new break asked for here takes the
    // same path as one from that button.
    void new_break() override { program_.main_window()->cmdmain_MouseDown(kNewBreakButton, 1, 0, 0, 0); }

    void open_banner_calendar(const std::string& title, std::int32_t banner) override {
        CalendarTarget target = rows_target(CalendarContext::banner, kBannersList);
        // Valid banners run from 1 to kBannerEntries - 1; index 0 and anything outside give null.
        target.element = [this, banner]() -> playout_element* {
            SpotDataTables& spot = program_.state().spot;
            if (banner < 1 || static_cast<std::size_t>(banner) >= kBannerEntries) return nullptr;
            return &spot.banner_table[static_cast<std::size_t>(banner)];
        };
        // Ignores both the rule and the choice of all: a banner's rule is not spread to other
        // elements, and only the table's flag and the display are updated.
        target.applied = [this](const validity_rule&, bool) {
            program_.state().spot.banners_modified = kModified;
            program_.main_window()->maintab_Change();
        };
        calendar_->open(title, true, std::move(target));
    }

private:
    // List `list` of the main window, or the card's object list.
    ListView* list_of(int list) {
        if (list != kCardObjectList) return program_.main_window()->list(list);
        return customer_card_ ? customer_card_->customer_card_list() : nullptr;
    }

    // A target whose several-rows question reads list `list`.
    CalendarTarget rows_target(CalendarContext context, int list) {
        CalendarTarget target;
        // The list is found and read when the calendar asks, not when it opens, so the question
        // counts the rows selected at that moment.
        target.rows = [this, list] { return selected_calendar_rows(list_of(list)); };
        target.apply_rows = [this, context](const std::vector<CalendarRow>& rows, const CalendarBoxes& boxes,
                                            bool hours) {
            spread_.apply_to_rows(context, rows, boxes, hours);
        };
        return target;
    }

    // Null for a customer below 1 or past the table, a slot outside 0 to 39, or an entry whose
    // kind is 0. The pointer leads into the live table, so callers fetch it anew each time and do
    // not store it.
    playout_element* customer_spot(std::int32_t c, std::int32_t slot) {
        BreakTables& breaks = program_.state().breaks;
        if (c < 1 || static_cast<std::size_t>(c) >= breaks.customer_table.size() || slot < 0 || slot > 39)
            return nullptr;
        playout_element& e = breaks.customer_table[static_cast<std::size_t>(c)].slots[slot];
        return e.kind != 0 ? &e : nullptr;
    }

    // The card's spot list is disabled while a placement window is shown.
    void enable_card_spot_list(bool on) {
        if (customer_card_) customer_card_->enable_customer_card_spots(on);
    }

    // Prefers the program's schedule and falls back to this part's own when there is none. The
    // cast is needed because the two branches have different types, and the conditional needs
    // BreakWrites as their common one.
    BreakWrites& writes() { return program_.schedule() ? static_cast<BreakWrites&>(*program_.schedule()) : schedule_; }

    // Leaves the card's spot list as it is; hide_placement_windows enables it again, and the
    // openers rely on the window they show to set it.
    void hide_all() {
        for (Form* f : {plan_->form(), chooser_->form(), grid_->form()})
            if (f) f->hide();
    }

    SpotProgram& program_;
    OpenCustomerCard* customer_card_ = nullptr;  // the customers part's card, from wire on
    // The placement's rules; its writes go through the program's schedule.
    BreakSchedule schedule_;
    // Must stay below schedule_, as must spread_: both are constructed from it, and members are
    // built in order of declaration and destroyed in reverse.
    SpotPlacement placement_;
    CalendarSpread spread_;
    // The plan, chooser and grid windows are built on placement_, so they are declared after it
    // and are destroyed before it.
    std::unique_ptr<ValidityCalendarWindow> calendar_;
    std::unique_ptr<PlanWindow> plan_;
    std::unique_ptr<TimeSlotChooserWindow> chooser_;
    std::unique_ptr<PlacementGridWindow> grid_;
};

PlacementPart::PlacementPart() = default;
// Defined here, where Impl is complete, because destroying impl_ needs the whole type.
PlacementPart::~PlacementPart() = default;

void PlacementPart::attach(SpotProgram& program) { impl_ = std::make_unique<Impl>(program); }

void PlacementPart::require(PortNeeds& needs) const { needs.need<OpenCustomerCard>("Spot placement"); }

// The card belongs to another part, so it is looked up here and not in attach. Needs attach to
// have run, as impl_ is used unchecked.
void PlacementPart::wire(SpotProgram& program) { impl_->take_customer_card(program.ports().find<OpenCustomerCard>()); }

}  // namespace vorna
