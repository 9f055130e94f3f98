// A tab strip of the pre-listen window: tabs in rows of a given number (the ten tabs of pretab1 stand
// in two rows of five), over the stack of their pages. Tabs are numbered from 1, as the window's
// Change procedures read them. Each row shares the strip's width out by what its captions need: a
// caption that fits is whole, and where a row has too little room only its longest captions are
// elided (whole in their tooltips).
//
// User-interface thread only.
#pragma once

#include <QButtonGroup>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include <string_view>

class QAbstractButton;

namespace vorna {

class PrelistenTabStrip : public QWidget {
    Q_OBJECT
public:
    // A strip named name with `per_row` tabs in each row, tab_height pixels high.
    PrelistenTabStrip(std::string_view name, int per_row, int tab_height, QWidget* parent);

    // Adds the page as the next tab; its number.
    int add_page(QWidget* page, const QString& caption);
    int count() const { return stack_->count(); }
    // The chosen tab, 0 before any was chosen.
    int current() const;
    // Chooses tab n (1..count); the Change event follows as after a click.
    void set_current(int tab);
    QWidget* page(int tab) const;
    QAbstractButton* tab_button(int tab) const;
    // The pages' area.
    QStackedWidget* stack() const { return stack_; }

signals:
    void changed(int tab);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place_tabs();

    int per_row_;
    int tab_height_;
    QWidget* tabs_;
    QButtonGroup group_;
    QStackedWidget* stack_;
};

}  // namespace vorna
