// The validity calendar window wincalendario: the weekdays and day rules, the months, the first and
// last day and, when asked for, the 24 hours of one element's validity rule. Built on its first
// opening, afterwards only shown and hidden; its boxes keep their state between openings unless the
// opening loads them. Its OK writes the rule into the element that the opener names (found again at
// OK, so a table that moved meanwhile is no harm) and hands it to the opener, which spreads it to the
// matching items and sets its modified flag.
//
// With more than one row selected in the list it was opened from, OK asks whether they all take the
// rule (Yes: each row, then the window's own element as "this item only").
//
// What differs from the studio's original program, for safety:
// - Opened without hours, OK keeps the element's own hour mask (see calendar_boxes.h).
// - No to the several-rows question gives the rule to the window's own element alone; the original
//   then also spread it to every matching item, the widest change of all.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/text/language_texts.h"
#include "remote/records/element_record.h"
#include "spot/placement/calendar_boxes.h"
#include "spot/placement/calendar_rows.h"
#include "spot/placement/placement_window_hooks.h"

class QCheckBox;
class QTabWidget;
class QWidget;

namespace vorna {

class Label;

// What one opening edits.
struct CalendarTarget {
    // The element, looked up again at OK (nullptr: it is gone, OK changes nothing).
    std::function<playout_element*()> element;
    std::int32_t slot = 0;      // for the log line
    bool apply_choice = false;  // the "this item / also every matching item" choice counts
    // After OK wrote the rule: all_matching when the choice was the first one.
    std::function<void(const validity_rule& rule, bool all_matching)> applied;
    // The selected rows of the list the window was opened from, read at OK. With more than one, OK
    // asks whether they all take the rule; Yes hands them to apply_rows with the boxes, and then the
    // target takes the rule as "this item only"; No gives it to the target alone, the same way.
    std::function<std::vector<CalendarRow>()> rows;
    std::function<void(const std::vector<CalendarRow>& rows, const CalendarBoxes& boxes, bool hours_shown)>
        apply_rows;
    bool log_change = true;  // the placement template's rule is not logged
};

class ValidityCalendarWindow : public QObject {
public:
    // log: where the calendar's change lines go (empty: the debug log).
    ValidityCalendarWindow(QWidget* owner, const LanguageTexts& texts, PlacementWindowHooks& hooks,
                           std::function<void(const std::string& line)> log = {});
    ~ValidityCalendarWindow() override;

    // open_calendar_window: the caption, the element's rule into the boxes (the hours only when
    // hours is set), shown.
    void open(const std::string& title, bool hours, CalendarTarget target);
    // calendariook_Click.
    void calendariook_Click();

    Form* form() const { return form_.data(); }
    CalendarBoxes boxes() const;
    void set_boxes(const CalendarBoxes& boxes);
    // The apply choice: 0 also every matching item, 1 this item only.
    int apply_scope_choice() const { return apply_scope_choice_; }
    void set_apply_scope(int choice);

private:
    void build();
    void show_day(int label, std::int32_t day);
    void finish(const validity_rule& rule, bool all_matching);

    QWidget* owner_;
    const LanguageTexts& texts_;
    PlacementWindowHooks& hooks_;
    std::function<void(const std::string& line)> log_;
    QPointer<Form> form_;
    QTabWidget* tabs_ = nullptr;
    std::array<QCheckBox*, 24> hours_{};
    std::array<QCheckBox*, 13> days_{};
    std::array<QCheckBox*, 12> months_{};
    std::array<QCheckBox*, 2> scope_{};
    std::array<Label*, 2> scope_labels_{};
    Label* first_label_ = nullptr;
    Label* last_label_ = nullptr;
    std::int32_t first_day_ = 0;
    std::int32_t last_day_ = 0;
    std::array<QWidget*, 4> hour_frames_{};
    bool hours_shown_ = false;
    int apply_scope_choice_ = 0;
    CalendarTarget target_;
};

}  // namespace vorna
