// Applying the result of the element properties window (its OK, propok_Click): the window's choices go
// into the working properties, and the group with the working copy's colour goes into the object being
// edited (a customer's spot, a break's item or band, a banner) and, as the selection and the window's
// apply option say, into the other selected rows and into the equal objects of the breaks and the
// customers. Each change is logged, the modified flags are set, the main window is refreshed and the
// window is hidden.
//
// Two ports join this to the properties window, which its own part builds: SpotPropertiesWindow is
// what the card and the lists ask of the window (open it on an object), CustomerPropertiesApply is what the
// window's OK calls (this object provides it).
//
// What differs from the studio's original program, for safety:
// - An object is "equal" to the one edited when both carry an object id and the ids are the same, or,
//   when one of them has none, when it has the same description and belongs to the same customer; an
//   item of another customer with the same description is left alone.
// - Answering no to "apply to the n selected rows?" applies the properties to the edited object only
//   (the original then spread them to every equal object of every break and customer).
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/playlists/break_tables.h"
#include "remote/playlists/element_properties_ops.h"
#include "remote/records/settings_records.h"
#include "spot/customers/spot_data_files.h"
#include "spot/customers/spot_data_tables.h"

namespace vorna {

// The properties window's controls as its OK reads them.
struct SpotPropertiesChoices {
    // repeat, play mode, start and stop point (item data), volume slider, transition (cbproprietadaa
    // (2)), start and end index, chrono mode (cbcrono), video position and sliders, the position in
    // the break (cbproprietadaa (4), in live_mode) and the three duration choices.
    PropertiesChoices choices;
    bool apply_to_equal = false;      // optapplicaproprieta (0); else (1), this object only
    std::string apply_equal_caption;  // lboptapplicaproprieta (0)
};

// A selected row of the list the edited object comes from.
struct PropertiesRow {
    std::string tag;      // customer, break or banner index
    int icon = 0;         // 18 a break's own row; 100 and more not an object
    std::string column0;  // the slot
};

// What the properties window asks of the program's lists (the card's object list, the break
// contents list, the banners list).
class SpotPropertiesWindow {
public:
    virtual ~SpotPropertiesWindow() = default;
    // open_properties_window: loads working_properties and element_template entry 3 from the object
    // and shows the window with the title.
    virtual void open_properties_window(const std::string& title, const playout_element& element) = 0;
};

// What the properties window's OK calls.
class CustomerPropertiesApply {
public:
    virtual ~CustomerPropertiesApply() = default;
    // propok_Click with the window's controls; the window hides itself when `applied` runs.
    virtual void propok_Click(const SpotPropertiesChoices& controls, std::function<void()> applied) = 0;
};

struct CustomerPropertiesApplyServices {
    // The selected rows of list `list` (1 break contents, 4 banners, -1 the card's object list).
    std::function<std::vector<PropertiesRow>(int list)> selected_rows;
    // A yes/no question (title, text); then gets true for yes.
    std::function<void(const std::string& title, const std::string& text, std::function<void(bool)> then)>
        ask_yes_no;
    // autoset_calendar_from_sequence (item, break).
    std::function<void(playout_element& item, std::int32_t brk)> autoset_calendar;
    std::function<void()> refresh_main;
    std::function<void(const std::string& line)> log;
    std::function<std::int32_t()> today;
};

class ElementPropertiesApply final : public CustomerPropertiesApply {
public:
    ElementPropertiesApply(SpotDataFiles& files, BreakTables& breaks, SpotDataTables& spot,
                           settings_record& settings, const LanguageTexts& texts,
                           CustomerPropertiesApplyServices services);

    CustomerPropertiesApplyServices& services() { return s_; }

    void propok_Click(const SpotPropertiesChoices& controls, std::function<void()> applied) override;

    // Step 1: the choices written into a group (the stop point after the start point).
    static void collect(element_properties& p, const PropertiesChoices& c);

private:
    enum class Target { banner, customer, sequence };
    playout_element* target_object();
    // The group, the colour and the typed length into one object.
    void give(playout_element& e);
    void several_rows(Target target, const std::vector<PropertiesRow>& rows);
    void apply_target(bool propagate);
    void propagate(const playout_element& target);
    void finish(const std::function<void()>& applied);
    bool same_object(const playout_element& item, std::int32_t item_customer, const playout_element& target,
                     std::int32_t target_customer, const std::string& key) const;
    std::string describe(const playout_element& e) const;
    std::string key_of(const playout_element& e) const;
    void log(const std::string& line) const {
        if (s_.log) s_.log(line);
    }

    SpotDataFiles& files_;
    BreakTables& breaks_;
    SpotDataTables& spot_;
    settings_record& settings_;
    const LanguageTexts& texts_;
    CustomerPropertiesApplyServices s_;
    PropertiesChoices choices_;
};

}  // namespace vorna
