// The validity calendar window.
#include "spot/placement/validity_calendar_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/forms/check_caption.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/records/time_helpers.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

namespace {
// These indexes name the date controls. The first two also tell show_day and the click handlers
// which of first_day_ and last_day_ is meant, while kClearEnd is only the index of the button that
// empties the last day.
constexpr int kStartLabel = 7;
constexpr int kEndLabel = 8;
constexpr int kClearEnd = 9;
}  // namespace

ValidityCalendarWindow::ValidityCalendarWindow(QWidget* owner, const LanguageTexts& texts,
                                               PlacementWindowHooks& hooks,
                                               std::function<void(const std::string& line)> log)
    : owner_(owner), texts_(texts), hooks_(hooks), log_(std::move(log)) {
    // Calling an empty std::function throws, so the fallback lets calendariook_Click and finish
    // use log_ without a check.
    if (!log_) log_ = [](const std::string& line) { write_debug_log(line); };
}

// The QPointer reads null if the form was never built or Qt has already destroyed it, and deleting
// null does nothing.
ValidityCalendarWindow::~ValidityCalendarWindow() { delete form_.data(); }

// Runs when open or set_boxes finds form_ null. It fills the control arrays that the other methods
// index, so their order here must match the order in CalendarBoxes.
void ValidityCalendarWindow::build() {
    auto* form = new Form("wincalendario", owner_);
    form->set_hide_on_close(true);
    form->setWindowTitle(to_qstring(texts_.text(240)));
    auto* column = new QVBoxLayout(form);
    tabs_ = make_control<QTabWidget>(form, "tabeditacalendario");
    column->addWidget(tabs_);

    auto* page = make_control<QWidget>(tabs_, "freditacalendario");
    auto* page_layout = new QVBoxLayout(page);
    auto* week = make_control<QGroupBox>(page, "frfascesettimana");
    week->setTitle(to_qstring(texts_.text(241)));
    auto* week_grid = new QGridLayout(week);
    // The loop index is at once the control index, the place in days_ and the number handed to the
    // text functions. The first seven boxes fill the upper row and the rest the lower one: i = 9
    // lands in row 1, column 2.
    for (int i = 0; i < 13; ++i) {
        CheckWithCaption c =
            make_check_box(week, "frfascecheckgiorno", to_qstring(weekday_bit_short_text(i, texts_)), i);
        c.caption->setToolTip(to_qstring(weekday_bit_long_text(i, texts_)));
        days_[static_cast<std::size_t>(i)] = c.box;
        auto* cell = new QHBoxLayout;
        cell->addWidget(c.box);
        cell->addWidget(c.caption, 1);
        week_grid->addLayout(cell, i < 7 ? 0 : 1, i < 7 ? i : i - 7);
    }
    page_layout->addWidget(week);
    auto* year = make_control<QGroupBox>(page, "frfascemesi");
    year->setTitle(to_qstring(texts_.text(833)));
    auto* year_grid = new QGridLayout(year);
    // month_name counts from 1, while months_ and the control indexes count from 0. Six months go
    // in a row, so m = 7 asks for month 8 and sits in row 1, column 1.
    for (int m = 0; m < 12; ++m) {
        CheckWithCaption c = make_check_box(year, "frfascecheckmese", to_qstring(month_name(m + 1)), m);
        months_[static_cast<std::size_t>(m)] = c.box;
        auto* cell = new QHBoxLayout;
        cell->addWidget(c.box);
        cell->addWidget(c.caption, 1);
        year_grid->addLayout(cell, m / 6, m % 6);
    }
    page_layout->addWidget(year);

    auto* dates = new QHBoxLayout;
    // Builds the frame for either end of the period. The label comes in as a reference to the
    // member pointer, so each call fills first_label_ or last_label_ for show_day.
    auto date_frame = [&](const char* name, int title, int index, Label*& label) {
        auto* frame = make_control<QGroupBox>(page, name);
        frame->setTitle(to_qstring(texts_.text(title)));
        auto* row = new QHBoxLayout(frame);
        auto* button = make_control_at<QPushButton>(frame, "cmdmostradata", index);
        set_picture(button, index == kStartLabel ? ":calendarioinizio-icona" : ":calendariofine-icona", 24);
        label = make_control_at<Label>(frame, "lbmostradata", index);
        row->addWidget(button);
        row->addWidget(label, 1);
        // Captures by value because the click comes long after this lambda's parameters are gone.
        // The button and the label share it, and the chosen day comes back through show_day.
        auto pick = [this, index] {
            guarded("cmdmostradata_Click", [&] {
                if (index == kEndLabel && last_day_ == 0) last_day_ = first_day_;
                hooks_.pick_date(index == kStartLabel ? first_day_ : last_day_,
                                    [this, index](std::int32_t day) { show_day(index, day); });
            });
        };
        QObject::connect(button, &QPushButton::clicked, this, pick);
        QObject::connect(label, &Label::clicked, this, pick);
        if (index == kEndLabel) {
            auto* clear = make_control_at<QPushButton>(frame, "cmdmostradata", kClearEnd);
            clear->setText(to_qstring(texts_.text(882)));
            row->addWidget(clear);
            // Day 0 stands for no last day: show_day stores it and blanks the label, and boxes()
            // then hands 0 on to the rule.
            QObject::connect(clear, &QPushButton::clicked, this,
                             [this] { guarded("cmdmostradata_Click", [&] { show_day(kEndLabel, 0); }); });
        }
        dates->addWidget(frame);
    };
    date_frame("frinseritail", 329, kStartLabel, first_label_);
    date_frame("frscadenza", 292, kEndLabel, last_label_);
    page_layout->addLayout(dates);
    tabs_->addTab(page, to_qstring(texts_.text(240)));

    auto* hours_page = make_control<QWidget>(tabs_, "frfasceorarie");
    auto* hours_layout = new QHBoxLayout(hours_page);
    for (int f = 0; f < 4; ++f) {
        auto* frame = make_control_at<QGroupBox>(hours_page, "frfasceore", f);
        frame->setTitle(QString::asprintf("%02d-%02d", f * 6, f * 6 + 5));
        auto* grid = new QGridLayout(frame);
        for (int i = 0; i < 6; ++i) {
            // Turns frame and row into the hour of the day: f = 2, i = 3 gives 15, inside the
            // frame titled 12-17.
            const int h = f * 6 + i;
            CheckWithCaption c = make_check_box(frame, "chkfascecalendario", QString::asprintf("%02d", h), h);
            hours_[static_cast<std::size_t>(h)] = c.box;
            grid->addWidget(c.box, i, 0);
            grid->addWidget(c.caption, i, 1);
        }
        // Set 0 ticks the frame's six hours and set 1 clears them. The offset of 4 keeps the
        // control indexes apart: frame 2 gets buttons 2 and 6.
        for (int set = 0; set < 2; ++set) {
            auto* all = make_control_at<QPushButton>(frame, "cmdtuttefascecalendario", f + 4 * set);
            all->setText(set == 0 ? "+" : "-");
            grid->addWidget(all, 6, set);
            QObject::connect(all, &QPushButton::clicked, this, [this, f, set] {
                guarded("cmdtuttefascecalendario_Click", [&] {
                    for (int i = 0; i < 6; ++i)
                        hours_[static_cast<std::size_t>(f * 6 + i)]->setChecked(set == 0);
                });
            });
        }
        hour_frames_[static_cast<std::size_t>(f)] = frame;
        hours_layout->addWidget(frame);
    }
    tabs_->addTab(hours_page, to_qstring(texts_.text(150)));

    auto* bottom = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        CheckWithCaption c = make_check_box(form, "optapplicacalendario",
                                            i == 1 ? to_qstring(texts_.text(673)) : QString(), i);
        scope_[static_cast<std::size_t>(i)] = c.box;
        scope_labels_[static_cast<std::size_t>(i)] = c.caption;
        bottom->addWidget(c.box);
        bottom->addWidget(c.caption, 1);
        // Only a box being ticked counts. set_apply_scope unticks the other box, which raises
        // toggled(false) here, and reacting to that would turn the choice round again.
        QObject::connect(c.box, &QCheckBox::toggled, this, [this, i](bool on) {
            guarded("optapplicacalendario_MouseUp", [&] {
                if (on) set_apply_scope(i);
            });
        });
    }
    auto* ok = make_control<QPushButton>(form, "calendariook");
    ok->setText("OK");
    bottom->addWidget(ok);
    column->addLayout(bottom);
    QObject::connect(ok, &QPushButton::clicked, this,
                     [this] { guarded("calendariook_Click", [&] { calendariook_Click(); }); });
    // Set only once the controls exist, since a non-null form_ tells the other methods they may
    // use them. It must also precede the next call, which returns early without a form and would
    // not show a choice made before the build.
    form_ = form;
    set_apply_scope(apply_scope_choice_);
}

// Every value other than 1 counts as 0. Before the build the choice is just stored, and build()
// shows it later.
void ValidityCalendarWindow::set_apply_scope(int choice) {
    apply_scope_choice_ = choice == 1 ? 1 : 0;
    if (!form_) return;
    // Ticking a box re-enters this method through toggled with the same choice. That ends at once,
    // because setChecked raises no signal when the state stays the same.
    for (int i = 0; i < 2; ++i) scope_[static_cast<std::size_t>(i)]->setChecked(i == apply_scope_choice_);
}

// Needs the built labels. The day is stored as given, and 0 or less shows as an empty text.
void ValidityCalendarWindow::show_day(int label, std::int32_t day) {
    (label == kStartLabel ? first_day_ : last_day_) = day;
    Label* l = label == kStartLabel ? first_label_ : last_label_;
    l->setText(day > 0 ? to_qstring(format_date_serial(day, "")) : QString());
}

// Can be called before the build: a box that does not exist yet counts as unticked. The two days
// come from the members, not from the label texts.
CalendarBoxes ValidityCalendarWindow::boxes() const {
    CalendarBoxes b;
    for (std::size_t h = 0; h < b.hours.size(); ++h) b.hours[h] = hours_[h] && hours_[h]->isChecked();
    for (std::size_t i = 0; i < b.days.size(); ++i) b.days[i] = days_[i] && days_[i]->isChecked();
    for (std::size_t m = 0; m < b.months.size(); ++m) b.months[m] = months_[m] && months_[m]->isChecked();
    b.first_day = first_day_;
    b.last_day = last_day_;
    return b;
}

void ValidityCalendarWindow::set_boxes(const CalendarBoxes& b) {
    // The boxes must exist before they are set, so a caller may load them without having opened
    // the window.
    if (!form_) build();
    for (std::size_t h = 0; h < b.hours.size(); ++h) hours_[h]->setChecked(b.hours[h]);
    for (std::size_t i = 0; i < b.days.size(); ++i) days_[i]->setChecked(b.days[i]);
    for (std::size_t m = 0; m < b.months.size(); ++m) months_[m]->setChecked(b.months[m]);
    show_day(kStartLabel, b.first_day);
    show_day(kEndLabel, b.last_day);
}

void ValidityCalendarWindow::open(const std::string& title, bool hours, CalendarTarget target) {
    if (!form_) build();
    target_ = std::move(target);
    hours_shown_ = hours;
    form_->setWindowTitle(to_qstring(title));
    for (QWidget* f : hour_frames_) f->setVisible(hours);
    tabs_->setTabVisible(1, hours);
    // An earlier opening may have left the hours tab current, so the first tab is selected when
    // the hours are hidden.
    if (!hours) tabs_->setCurrentIndex(0);
    // The present boxes go in along with the rule, as the state to start from when the hours are
    // not asked for. With no element to read, the boxes stay as they were.
    if (const playout_element* e = target_.element ? target_.element() : nullptr)
        set_boxes(calendar_boxes_of(e->validity_rule, hours, boxes()));
    // calendariook_Click reads this label back to word its question about all matching items.
    scope_labels_[0]->setText(to_qstring(texts_.text(666) + " " + title));
    form_->show();
    form_->raise();
}

// Takes one of three ways: a question about the selected rows, a question about all matching
// items, or straight to finish.
void ValidityCalendarWindow::calendariook_Click() {
    playout_element* e = target_.element ? target_.element() : nullptr;
    if (!e) {
        log_("Error on calendariook_Click the element is gone");
        form_->hide();
        return;
    }
    const CalendarBoxes shown = boxes();
    // Worked out before any question is asked. The callbacks carry copies of the rule, the boxes
    // and the hours flag, so the answer applies to what was shown when OK was pressed.
    const validity_rule rule = calendar_rule_of(shown, e->validity_rule, hours_shown_);
    std::vector<CalendarRow> rows = target_.rows ? target_.rows() : std::vector<CalendarRow>{};
    if (rows.size() > 1 && target_.apply_rows) {
        const std::string question =
            texts_.text(767) + " " + std::to_string(rows.size()) + " " + texts_.text(598) + " ?";
        // Both answers reach finish, and Yes serves the rows first. The return below keeps the
        // second question from being asked as well.
        hooks_.ask_yes_no(texts_.text(44), question,
                             [this, rule, shown, rows = std::move(rows), hours = hours_shown_](bool yes) {
                                 guarded("calendariook_Click", [&] {
                                     if (yes) target_.apply_rows(rows, shown, hours);
                                     finish(rule, false);
                                 });
                             });
        return;
    }
    // Where the opener offers no choice, the scope boxes are ignored and only the one element is
    // meant.
    const bool all = target_.apply_choice && apply_scope_choice_ == 0;
    if (all) {
        const std::string question = texts_.text(767) + " " + scope_labels_[0]->text().toStdString() + " ?";
        // Here No writes nothing and leaves the window open, unlike No to the question about the
        // rows.
        hooks_.ask_yes_no(texts_.text(44), question, [this, rule](bool yes) {
            guarded("calendariook_Click", [&] {
                if (yes) finish(rule, true);
            });
        });
        return;
    }
    finish(rule, all);
}

// Looks the element up again instead of taking a pointer from calendariook_Click, because the
// table may have changed while a question was open.
void ValidityCalendarWindow::finish(const validity_rule& rule, bool all_matching) {
    playout_element* e = target_.element ? target_.element() : nullptr;
    if (!e) return;
    // Written before applied runs, so the opener already finds the new rule in the element.
    e->validity_rule = rule;
    if (target_.log_change)
        log_(set_calendar_log_line(
            target_.slot, std::string(trim_blanks(form_->windowTitle().toStdString())), rule, texts_));
    if (target_.applied) target_.applied(rule, all_matching);
    form_->hide();
    if (owner_) owner_->activateWindow();  // the focus back to the main window
}

}  // namespace vorna
