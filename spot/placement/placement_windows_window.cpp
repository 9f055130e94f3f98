// The plan window and the time-slot chooser.
#include "spot/placement/placement_windows_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <random>

#include "platform/core/errors.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/records/time_helpers.h"
#include "platform/text/qt_text.h"

namespace vorna {

namespace {

// Shows a spot's possible breaks in two list windows and writes the operator's choice back through
// SpotPlacement. One window lists breaks drawn at random by generate_plan(), the other lists the
// breaks that pass the placement tests and lets the operator tick some. Both build their form once
// and keep the request they were last given, which apply() hands on. Showing a window disables the
// card's spot list through the hooks, and each path that hides it enables the list again. Rows
// carry their break index as item data, apart from the text shown.
constexpr int kBreakRole = Qt::UserRole;

QPushButton* bar_button(QWidget* form, int index, const std::string& caption, const char* picture) {
    auto* b = make_control_at<QPushButton>(form, "cmdmain", index);
    b->setText(to_qstring(caption));
    set_picture(b, picture, 24);
    return b;
}

// The bar of a placement window: the template's calendar (button first) and apply (first + 1).
QHBoxLayout* template_and_apply_bar(QWidget* form, int first, const LanguageTexts& texts, QObject* context,
                                    PlacementWindowHooks& hooks, std::function<void()> apply) {
    auto* bar = new QHBoxLayout;
    QPushButton* calendar = bar_button(form, first, texts.text(240), ":calendario-icona");
    QPushButton* ok = bar_button(form, first + 1, texts.text(778), ":checks");
    bar->addWidget(calendar);
    bar->addWidget(ok);
    // The lambda holds the hooks by reference, so the hooks must outlive the buttons. The context
    // object ties the connection to the window's lifetime.
    QObject::connect(calendar, &QPushButton::clicked, context, [&hooks] {
        guarded("edit_placement_template", [&] { hooks.edit_template(); });
    });
    QObject::connect(ok, &QPushButton::clicked, context, std::move(apply));
    return bar;
}

// The index is used unchecked: pass only breaks that SpotPlacement has just returned.
std::string time_text(SpotPlacement& p, std::int32_t b) {
    return sectotime(static_cast<float>(p.breaks().sequence_table[static_cast<std::size_t>(b)].time_of_day));
}

}  // namespace

PlanWindow::PlanWindow(QWidget* owner, SpotPlacement& placement, const LanguageTexts& texts,
                       PlacementWindowHooks& hooks, RandomSource random)
    : owner_(owner), placement_(placement), texts_(texts), hooks_(hooks), random_(std::move(random)) {
    if (!random_) random_ = seeded_random_source(std::random_device{}());
}

// The form is a child of the owner, which may have destroyed it already. The QPointer is null in
// that case and the delete does nothing.
PlanWindow::~PlanWindow() { delete form_.data(); }

void PlanWindow::build() {
    auto* form = new Form("pianifica", owner_);
    form->setWindowTitle(to_qstring(texts_.text(664)));
    form->set_close_handler([this](bool& cancel) {
        // Closing is refused and turned into hiding, because the form and its list are reused by
        // the next generate().
        cancel = true;
        guarded("pianifica_Close", [&] { close(); });
    });
    auto* column = new QVBoxLayout(form);
    list_ = make_control<QListWidget>(form, "listapianifica");
    column->addWidget(list_, 1);
    spacing_ = make_control_at<QLabel>(form, "lbpianifica", 1);
    result_ = make_control_at<QLabel>(form, "lbpianifica", 0);
    result_->setWordWrap(true);
    column->addWidget(spacing_);
    column->addWidget(result_);
    column->addLayout(template_and_apply_bar(form, 51, texts_, this, hooks_,
                                             [this] { guarded("apply_generated_plan", [&] { apply(); }); }));
    form->resize(320, 420);
    form_ = form;
}

void PlanWindow::close() {
    form_->hide();
    hooks_.enable_spot_list(true);
}

// A refusal or too few candidates hides a window left open by an earlier plan. A plan that stopped
// short is still shown, with the number left over and the reason in the result label.
PlacementPlan PlanWindow::generate(const PlacementRequest& request) {
    request_ = request;
    PlacementPlan plan = placement_.generate_plan(request, random_);
    if (plan.outcome == PlacementPlan::Outcome::refused ||
        plan.outcome == PlacementPlan::Outcome::too_few_candidates) {
        // A quantity below 1 is refused without an error text, so no message box appears for it.
        if (!plan.error_text.empty() )
            hooks_.show_error(plan.error_title, plan.error_text);
        if (form_) close();
        return plan;
    }
    if (!form_) build();
    planned_ = plan.breaks;
    list_->clear();
    for (std::int32_t b : planned_) {
        auto* item = new QListWidgetItem(to_qstring(time_text(placement_, b)));
        item->setData(kBreakRole, b);
        list_->addItem(item);
    }
    spacing_->setText(to_qstring(texts_.text(781) + ": " + sectotime(static_cast<float>(plan.spacing))));
    std::string result = texts_.text(779) + ": " + std::to_string(planned_.size());
    if (plan.unplaced > 0) result += " - " + std::to_string(plan.unplaced) + " not planned: " + plan.reason;
    result_->setText(to_qstring(result));
    form_->show();
    hooks_.enable_spot_list(false);
    return plan;
}

PlacementApply PlanWindow::apply() {
    if (planned_.empty()) return {};
    // Uses the request saved by generate(), so a choice changed on the card since then does not
    // alter what is placed.
    PlacementApply done = placement_.apply(request_, planned_, request_.position);
    // Emptying the plan makes a second press return at the first line instead of placing the same
    // spots twice.
    planned_.clear();
    list_->clear();
    close();
    hooks_.refresh();
    // Breaks can fill up between planning and applying. They are skipped one by one, and the
    // operator is told how many.
    if (!done.full_breaks.empty() )
        hooks_.show_error(texts_.text(664),
                             std::to_string(done.full_breaks.size()) +
                                 " planned breaks were full: the spot was not added to them");
    return done;
}

TimeSlotChooserWindow::TimeSlotChooserWindow(QWidget* owner, SpotPlacement& placement,
                                             const LanguageTexts& texts, PlacementWindowHooks& hooks)
    : owner_(owner), placement_(placement), texts_(texts), hooks_(hooks) {}

TimeSlotChooserWindow::~TimeSlotChooserWindow() { delete form_.data(); }

void TimeSlotChooserWindow::build() {
    auto* form = new Form("scegliorari", owner_);
    form->setWindowTitle(to_qstring(texts_.text(777)));
    form->set_close_handler([this](bool& cancel) {
        cancel = true;
        guarded("scegliorari_Close", [&] {
            form_->hide();
            hooks_.enable_spot_list(true);
        });
    });
    auto* column = new QVBoxLayout(form);
    rows_ = make_control<QTreeWidget>(form, "listascegliorari");
    rows_->setRootIsDecorated(false);
    rows_->setHeaderLabels(
        {to_qstring(texts_.text(621)), to_qstring(texts_.text(688)), to_qstring(texts_.text(117))});
    rows_->header()->setSectionsClickable(true);
    QObject::connect(rows_->header(), &QHeaderView::sectionClicked, this, [this](int c) {
        guarded("listascegliorari_ColumnClick", [&] {
            // Sorting moves the rows themselves, so it also changes which break first_break()
            // returns.
            if (rows_->topLevelItemCount() >= 2) rows_->sortItems(c, Qt::AscendingOrder);
        });
    });
    // Any tick set or cleared, by mouse or by code, arrives here, so ticked_ needs no other upkeep
    // while the window is in use.
    QObject::connect(rows_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int) {
        guarded("listascegliorari_MouseUp", [&] { rebuild_ticked(); });
    });
    QObject::connect(rows_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        guarded("listascegliorari_ItemClick", [&] {
            if (item->checkState(0) != Qt::Checked) item->setCheckState(0, Qt::Checked);
        });
    });
    column->addWidget(rows_, 1);
    ticked_label_ = make_control<QLabel>(form, "lblistascegliorari");
    column->addWidget(ticked_label_);
    ticked_list_ = make_control<QListWidget>(form, "listasceltiorari");
    ticked_list_->setMaximumHeight(100);
    column->addWidget(ticked_list_);
    QHBoxLayout* bar = template_and_apply_bar(form, 57, texts_, this, hooks_, [this] {
        guarded("apply_chosen_sequences", [&] { apply(); });
    });
    QPushButton* like = bar_button(form, 56, texts_.text(1432), ":nuovo-icona");
    bar->insertWidget(0, like);
    QObject::connect(like, &QPushButton::clicked, this, [this] {
        guarded("new_break_like_chooser", [&] {
            hooks_.new_break();
        });
    });
    column->addLayout(bar);
    form->resize(360, 480);
    form_ = form;
}

void TimeSlotChooserWindow::open(const PlacementRequest& request, std::int32_t position) {
    if (!form_) build();
    request_ = request;
    // The position is kept apart from the request's own, and apply() uses this one.
    position_ = position;
    refill();
    form_->show();
    hooks_.enable_spot_list(false);
}

void TimeSlotChooserWindow::refill() {
    if (!form_) build();
    // With the tree's signals held back, itemChanged cannot run rebuild_ticked() on a half-filled
    // list. The call at the end then brings ticked_ and its label up to date.
    const QSignalBlocker block(rows_);
    rows_->clear();
    const std::int32_t d = placement_.placement_day(request_);
    for (std::int32_t b : placement_.chooser_breaks(request_)) {
        // The columns sort as text, where a plain "12" would come before "9". Padding to two
        // places lines the digits up.
        auto two = [](std::int32_t n) { return to_qstring(blank_padded_count(n, 2)); };
        // The three columns are the break's time, its items active on the placement day, and all
        // its used slots whatever their dates.
        auto* item = new QTreeWidgetItem({to_qstring(time_text(placement_, b)),
                                          two(placement_.count_active_items(b, 0, d)),
                                          two(placement_.count_active_items(b, -1, d))});
        item->setData(0, kBreakRole, b);
        item->setCheckState(0, Qt::Unchecked);
        const std::int32_t own = placement_.band_colour(b);
        // Zero or a negative value means the band has no colour of its own. Such rows get the
        // default background with white text, and only an own colour has its text colour adjusted
        // for contrast.
        const colorref back = own > 0 ? static_cast<colorref>(own) : 0x5ABE;
        for (int c = 0; c < 3; ++c) {
            item->setBackground(c, to_qcolor(back));
            colorref text = 0xFFFFFF;
            if (own > 0) contrast_text_colour(back, text);
            item->setForeground(c, to_qcolor(text));
        }
        rows_->addTopLevelItem(item);
    }
    rebuild_ticked();
}

// Gives the top row as currently sorted, and -1 both before the window is built and when no break
// qualified.
std::int32_t TimeSlotChooserWindow::first_break() const {
    if (!rows_ || rows_->topLevelItemCount() == 0) return -1;
    return rows_->topLevelItem(0)->data(0, kBreakRole).toInt();
}

// Rebuilds the ticked breaks from scratch in the row order of the moment, which is also the order
// in which apply() fills them.
void TimeSlotChooserWindow::rebuild_ticked() {
    ticked_.clear();
    ticked_list_->clear();
    for (int i = 0; i < rows_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = rows_->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked) continue;
        ticked_.push_back(item->data(0, kBreakRole).toInt());
        ticked_list_->addItem(item->text(0));
    }
    ticked_label_->setText(to_qstring(texts_.text(598) + ": " + std::to_string(ticked_.size())));
}

PlacementApply TimeSlotChooserWindow::apply() {
    if (ticked_.empty()) return {};
    PlacementApply done = placement_.apply(request_, ticked_, position_);
    form_->hide();
    hooks_.enable_spot_list(true);
    hooks_.refresh();
    return done;
}

}  // namespace vorna
