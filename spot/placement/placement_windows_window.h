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
#include "spot/placement/placement_window_hooks.h"
#include "spot/placement/spot_placement.h"

class QLabel;
class QListWidget;
class QTreeWidget;

namespace vorna {

// pianifica.
class PlanWindow : public QObject {
public:
    // random: the source of the plan's draws (empty: seeded from the device).
    PlanWindow(QWidget* owner, SpotPlacement& placement, const LanguageTexts& texts, PlacementWindowHooks& hooks,
               RandomSource random = {});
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
    PlacementWindowHooks& hooks_;
    RandomSource random_;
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
                          PlacementWindowHooks& hooks);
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
    PlacementWindowHooks& hooks_;
    QPointer<Form> form_;
    QTreeWidget* rows_ = nullptr;
    QListWidget* ticked_list_ = nullptr;
    QLabel* ticked_label_ = nullptr;
    PlacementRequest request_;
    std::int32_t position_ = 0;
    std::vector<std::int32_t> ticked_;
};

}  // namespace vorna
