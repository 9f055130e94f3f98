// The two list windows of the placement: pianifica, the automatic plan of cmdgeneraorari with its
// template-calendar and apply buttons, and scegliorari, the time-slot chooser whose ticked breaks
// receive the spot. Each is built on its first opening, afterwards only refilled, shown and hidden;
// while one is shown the card's spot list is disabled.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/text/language_texts.h"
#include "spot/placement/spot_placement.h"

class QLabel;
class QListWidget;
class QTreeWidget;

namespace vorna {

struct PlacementWindowServices {
    std::function<void(const std::string& title, const std::string& text)> show_error;
    // maintab_Change after an apply.
    std::function<void()> refresh;
    std::function<void(bool)> enable_spot_list;
    // edit_placement_template: the calendar window on the placement template, without hours.
    std::function<void()> edit_template;
    // The chooser's button 56: a new break like the chooser's first break (the card's command 56).
    std::function<void()> new_break;
    // The random source of the plan's draws.
    RandomSource random;
};

// pianifica.
class PlanWindow : public QObject {
public:
    PlanWindow(QWidget* owner, SpotPlacement& placement, const LanguageTexts& texts,
               PlacementWindowServices services);
    ~PlanWindow() override;

    // cmdgeneraorari: the plan into the list (a refused request shows its error and no window).
    PlacementPlan generate(const PlacementRequest& request);
    // apply_generated_plan.
    PlacementApply apply();

    Form* form() const { return form_.data(); }
    QListWidget* plan_list() const { return list_; }
    QLabel* result_label() const { return result_; }
    QLabel* spacing_label() const { return spacing_; }

private:
    void build();
    void close();

    QWidget* owner_;
    SpotPlacement& placement_;
    const LanguageTexts& texts_;
    PlacementWindowServices services_;
    QPointer<Form> form_;
    QListWidget* list_ = nullptr;
    QLabel* result_ = nullptr;
    QLabel* spacing_ = nullptr;
    PlacementRequest request_;
    std::vector<std::int32_t> planned_;
};

// scegliorari.
class TimeSlotChooserWindow : public QObject {
public:
    TimeSlotChooserWindow(QWidget* owner, SpotPlacement& placement, const LanguageTexts& texts,
                          PlacementWindowServices services);
    ~TimeSlotChooserWindow() override;

    // build_choose_times_window: refilled and shown.
    void open(const PlacementRequest& request, std::int32_t position);
    // scegliorari_aggiorna (the ticked breaks are dropped).
    void refill();
    // apply_chosen_sequences.
    PlacementApply apply();

    Form* form() const { return form_.data(); }
    QTreeWidget* rows() const { return rows_; }
    const std::vector<std::int32_t>& ticked() const { return ticked_; }
    // The break of the first row, -1 when none is listed.
    std::int32_t first_break() const;

private:
    void build();
    void rebuild_ticked();

    QWidget* owner_;
    SpotPlacement& placement_;
    const LanguageTexts& texts_;
    PlacementWindowServices services_;
    QPointer<Form> form_;
    QTreeWidget* rows_ = nullptr;
    QListWidget* ticked_list_ = nullptr;
    QLabel* ticked_label_ = nullptr;
    PlacementRequest request_;
    std::int32_t position_ = 0;
    std::vector<std::int32_t> ticked_;
};

}  // namespace vorna
