// The pre-listen window's tab strips.
#include "remote/prelisten/prelisten_tabs_window.h"

#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/text_fit.h"

namespace vorna {

// Builds a strip whose tab numbers tie three things together: button id n in the group, page index
// n - 1 in the stack, and the n that changed carries. A click reaches the group's handler, which
// brings the page up and emits changed, also when the chosen tab is clicked again. Tabs have no
// layout of their own: place_tabs sets their geometry after each added page and on each resize of
// the tab area. A per_row below 1 becomes 1, because the row arithmetic divides by it.
PrelistenTabStrip::PrelistenTabStrip(std::string_view name, int per_row, int tab_height, QWidget* parent)
    : QWidget(parent), per_row_(per_row < 1 ? 1 : per_row), tab_height_(tab_height) {
    name_control(this, name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tabs_ = new QWidget(this);
    tabs_->installEventFilter(this);
    column->addWidget(tabs_);
    stack_ = new QStackedWidget(this);
    column->addWidget(stack_, 1);
    group_.setExclusive(true);
    connect(&group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (stack_->currentIndex() != id - 1 || !page(id)->isVisible()) stack_->setCurrentIndex(id - 1);
        emit changed(id);
    });
}

int PrelistenTabStrip::add_page(QWidget* page, const QString& caption) {
    const int number = stack_->count() + 1;
    stack_->addWidget(page);
    auto* tab = new QToolButton(tabs_);
    tab->setText(caption);
    tab->setCheckable(true);
    tab->setAutoRaise(false);
    tab->setToolButtonStyle(Qt::ToolButtonTextOnly);
    keep_size_elide_text(tab);
    // The button must be in the group before place_tabs runs, which looks up a button for each
    // page in the stack.
    group_.addButton(tab, number);
    // With five tabs per row, tab 5 gives 4 / 5 + 1 = 1 row and tab 6 gives 5 / 5 + 1 = 2.
    tabs_->setFixedHeight(((number - 1) / per_row_ + 1) * tab_height_);
    // Called directly because a tab added to an existing row leaves the strip's size as it was, so
    // no resize event would follow.
    place_tabs();
    return number;
}

bool PrelistenTabStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabs_ && event->type() == QEvent::Resize) place_tabs();
    return QWidget::eventFilter(watched, event);
}

void PrelistenTabStrip::place_tabs() {
    const int count = stack_->count();
    for (int first = 0; first < count; first += per_row_) {
        const int n = std::min(per_row_, count - first);
        std::vector<int> need(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) need[static_cast<std::size_t>(i)] = group_.button(first + i + 1)->sizeHint().width();
        // The widest a tab may be so that the row fills the strip: the tabs under it keep what they
        // need, the others share the rest.
        const int room = tabs_->width();
        // Going from the narrowest need up lets each tab that fits leave its unused share to the
        // wider ones. With room 300 and needs 40, 50, 200, 110 the shares are 75, 86 and 105; 110
        // exceeds 105, so the cap is 105 and the widths become 40, 50, 105, 105.
        std::vector<int> sorted = need;
        std::sort(sorted.begin(), sorted.end());
        int cap = room, used = 0;
        for (int i = 0; i < n; ++i) {
            const int share = (room - used) / (n - i);
            if (sorted[static_cast<std::size_t>(i)] > share) {
                cap = share;
                break;
            }
            used += sorted[static_cast<std::size_t>(i)];
        }
        std::vector<int> width(static_cast<std::size_t>(n));
        int total = 0;
        for (int i = 0; i < n; ++i) total += width[static_cast<std::size_t>(i)] = std::min(need[static_cast<std::size_t>(i)], cap);
        // What is left over goes to the tabs evenly, the last ones taking the odd pixels.
        int left = 0;
        for (int i = 0; i < n; ++i) {
            // Seven spare pixels over five tabs give 1, 1, 1, 2, 2.
            const int extra = (room - total) / n + (i >= n - (room - total) % n ? 1 : 0);
            const int w = std::max(0, width[static_cast<std::size_t>(i)] + std::max(0, extra));
            group_.button(first + i + 1)->setGeometry(left, (first / per_row_) * tab_height_, w, tab_height_);
            left += w;
        }
    }
}

// The group reports -1 while no tab is checked, even though the stack already shows its first
// page.
int PrelistenTabStrip::current() const {
    const int id = group_.checkedId();
    return id < 0 ? 0 : id;
}

void PrelistenTabStrip::set_current(int tab) {
    QAbstractButton* b = tab_button(tab);
    // A number without a tab changes nothing and emits nothing.
    if (!b) return;
    b->setChecked(true);
    stack_->setCurrentIndex(tab - 1);
    // Checking a button from code does not raise idClicked, so the signal is emitted here.
    emit changed(tab);
}

QWidget* PrelistenTabStrip::page(int tab) const { return stack_->widget(tab - 1); }

QAbstractButton* PrelistenTabStrip::tab_button(int tab) const { return group_.button(tab); }

}  // namespace vorna
