// The pre-listen window's tab strips.
#include "remote/prelisten/prelisten_tabs_window.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/forms/controls.h"

namespace vorna {

PrelistenTabStrip::PrelistenTabStrip(std::string_view name, int per_row, int tab_height, QWidget* parent)
    : QWidget(parent), per_row_(per_row < 1 ? 1 : per_row), tab_height_(tab_height) {
    name_control(this, name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tabs_ = new QGridLayout();
    tabs_->setSpacing(0);
    column->addLayout(tabs_);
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
    auto* tab = new QToolButton(this);
    tab->setText(caption);
    tab->setCheckable(true);
    tab->setAutoRaise(false);
    tab->setFixedHeight(tab_height_);
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tab->setToolButtonStyle(Qt::ToolButtonTextOnly);
    group_.addButton(tab, number);
    tabs_->addWidget(tab, (number - 1) / per_row_, (number - 1) % per_row_);
    return number;
}

int PrelistenTabStrip::current() const {
    const int id = group_.checkedId();
    return id < 0 ? 0 : id;
}

void PrelistenTabStrip::set_current(int tab) {
    QAbstractButton* b = tab_button(tab);
    if (!b) return;
    b->setChecked(true);
    stack_->setCurrentIndex(tab - 1);
    emit changed(tab);
}

QWidget* PrelistenTabStrip::page(int tab) const { return stack_->widget(tab - 1); }

QAbstractButton* PrelistenTabStrip::tab_button(int tab) const { return group_.button(tab); }

}  // namespace vorna
