// The date picker salvadata: a small window owned by the main window with a month calendar (svdata),
// the chosen date in the "Long Date" format (lbsalvadata) and OK (okdata). The date labels of other
// windows (lbmostradata n) open it through their cmdmostradata_Click; OK hands the chosen day number
// back to whoever opened it, which shows it in its label and applies its own rules.
//
// Built on its first opening, then only hidden and shown; closing it by its frame hides it. One date
// is edited at a time: each opening replaces the label number and the call-back.
//
// Threading: user-interface thread only.
#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>

#include "platform/text/language_texts.h"

class QCalendarWidget;
class QLabel;
class QPushButton;
class QWidget;

namespace vorna {

class DatePicker {
public:
    using Confirmed = std::function<void(int label, std::int32_t day)>;

    DatePicker(QWidget* main_window, const LanguageTexts& texts);
    ~DatePicker();
    DatePicker(const DatePicker&) = delete;
    DatePicker& operator=(const DatePicker&) = delete;

    // build_salvadata_window: the picker for date label n, at the mouse pointer (kept inside the main
    // window), showing the day when it lies in 19 March 2005..21 November 2036, else today.
    void build_salvadata_window(int label, std::int32_t date, Confirmed ok);

    QWidget* salvadata() const;  // nullptr before the first opening
    std::int32_t chosen_day() const;
    int label() const { return label_; }

    // The event procedures: a day clicked in the calendar, OK.
    void svdata_DateClick(std::int32_t day);
    void okdata_Click();

private:
    void build();
    void show_chosen_day();

    QPointer<QWidget> main_;
    const LanguageTexts& texts_;
    QPointer<QWidget> form_;
    QCalendarWidget* svdata_ = nullptr;
    QLabel* lbsalvadata_ = nullptr;
    QPushButton* okdata_ = nullptr;
    int label_ = 0;  // okdata's tag
    Confirmed ok_;
};

}  // namespace vorna
