// Port: what the placement windows (plan, time-slot chooser, placement grid, validity calendar) ask
// of their owner, the placement part: the operator's dialogs, the main window's refresh, the card's
// spot list, the template's calendar and a new break.
//
// Threading contract: user-interface thread only; an answer comes later, on the same thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vorna {

class PlacementWindowHooks {
public:
    // An error message (title, text).
    virtual void show_error(const std::string& title, const std::string& text) = 0;
    // A Yes/No question (title, text): then gets true for Yes.
    virtual void ask_yes_no(const std::string& title, const std::string& text, std::function<void(bool)> then) = 0;
    // The date picker on a day (0: today): chosen gets the picked day; the owner may offer none.
    virtual void pick_date(std::int32_t day, std::function<void(std::int32_t)> chosen) = 0;
    // maintab_Change after an apply.
    virtual void refresh() = 0;
    // cboggettocliente enabled (true) or disabled while a placement window is shown.
    virtual void enable_spot_list(bool on) = 0;
    // edit_placement_template: the calendar window on the placement template, without hours.
    virtual void edit_template() = 0;
    // The chooser's button 56: a new break like the chooser's first break (the card's command 56).
    virtual void new_break() = 0;

protected:
    ~PlacementWindowHooks() = default;
};

}  // namespace vorna
