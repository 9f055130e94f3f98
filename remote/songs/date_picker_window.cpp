// The date picker salvadata.
#include "remote/songs/date_picker_window.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QCursor>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/records/vb_format.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

constexpr std::int32_t kFirstShownDay = 38430;  // 19 March 2005
constexpr std::int32_t kLastShownDay = 50000;   // 21 November 2036

// Day numbers count from 30 December 1899 as day 0, so day 1 is 31 December 1899; day_of_date is
// the exact inverse.
QDate date_of_day(std::int32_t day) { return QDate(1899, 12, 30).addDays(day); }
std::int32_t day_of_date(const QDate& date) {
    return static_cast<std::int32_t>(QDate(1899, 12, 30).daysTo(date));
}

// salvadata_Close: the frame's close hides the window, which stays built.
class PickerForm final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void closeEvent(QCloseEvent* e) override {
        // Ignoring the event stops Qt from closing the window; hiding it instead keeps the
        // calendar and the label alive, so the pointers held by DatePicker stay valid.
        e->ignore();
        hide();
    }
};

}  // namespace

DatePicker::DatePicker(QWidget* main_window, const LanguageTexts& texts)
    : main_(main_window), texts_(texts) {}

DatePicker::~DatePicker() {
    // The form is a child of the main window, which may have deleted it already; the QPointer is
    // then null.
    if (form_) delete form_.data();
}

QWidget* DatePicker::salvadata() const { return form_.data(); }

// Gives 0 before the first opening, when there is no calendar to ask.
std::int32_t DatePicker::chosen_day() const { return svdata_ ? day_of_date(svdata_->selectedDate()) : 0; }

void DatePicker::build() {
    auto* form = new PickerForm(main_, Qt::Tool);
    form->setObjectName(QStringLiteral("salvadata"));
    form->setWindowTitle(to_qstring(cut_and_trim(texts_.text(240))));
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(2, 2, 2, 2);
    svdata_ = new QCalendarWidget(form);
    svdata_->setObjectName(QStringLiteral("svdata"));
    svdata_->setGridVisible(true);
    svdata_->setFixedSize(svdata_->minimumSizeHint());
    layout->addWidget(svdata_);
    lbsalvadata_ = new QLabel(form);
    lbsalvadata_->setObjectName(QStringLiteral("lbsalvadata"));
    lbsalvadata_->setAlignment(Qt::AlignCenter);
    lbsalvadata_->setStyleSheet(QStringLiteral("color: #00FF00; background: #000000;"));
    layout->addWidget(lbsalvadata_);
    okdata_ = new QPushButton(QStringLiteral("OK"), form);
    okdata_->setObjectName(QStringLiteral("okdata"));
    layout->addWidget(okdata_);
    // The 4 pixels are the layout's left and right margins of 2 each around the fixed-size
    // calendar.
    form->setFixedWidth(svdata_->width() + 4);
    QObject::connect(svdata_, &QCalendarWidget::clicked, form, [this](const QDate& d) {
        guarded("svdata_DateClick", [&] { svdata_DateClick(day_of_date(d)); });
    });
    // Selection changes that come without a click, such as by keyboard or from setSelectedDate,
    // refresh the label through this signal.
    QObject::connect(svdata_, &QCalendarWidget::selectionChanged, form,
                     [this] { guarded("svdata_DateClick", [&] { show_chosen_day(); }); });
    QObject::connect(okdata_, &QPushButton::clicked, form,
                     [this] { guarded("okdata_Click", [&] { okdata_Click(); }); });
    form_ = form;
}

void DatePicker::build_salvadata_window(int label, std::int32_t date, Confirmed ok) {
    if (!form_) build();
    // The size must be settled before the form is placed, because its width and height enter the
    // limits below.
    form_->adjustSize();
    QPoint at = QCursor::pos() + QPoint(2, 2);
    if (main_) {
        const QRect m = main_->frameGeometry();
        // With the main window's right edge at 1279 and a form 250 wide, a pointer at 1200 gives
        // min(1202, 1029) = 1029.
        at.setX(std::min(at.x(), m.right() - form_->width()));
        at.setY(std::min(at.y(), m.bottom() - form_->height()));
    }
    form_->move(at);
    const std::int32_t day = date >= kFirstShownDay && date <= kLastShownDay ? date : today_day_number();
    svdata_->setSelectedDate(date_of_day(day));
    // Setting the date that is already selected emits no selectionChanged, so the label is
    // refreshed explicitly.
    show_chosen_day();
    label_ = label;
    ok_ = std::move(ok);
    form_->show();
    form_->raise();
}

void DatePicker::show_chosen_day() {
    if (lbsalvadata_) lbsalvadata_->setText(to_qstring(vb_format_date(chosen_day(), "Long Date")));
}

void DatePicker::svdata_DateClick(std::int32_t day) {
    // Only a different day is set: after a real click the calendar already has it, while a direct
    // call still has to move the selection.
    if (svdata_ && day_of_date(svdata_->selectedDate()) != day) svdata_->setSelectedDate(date_of_day(day));
    show_chosen_day();
}

void DatePicker::okdata_Click() {
    const std::int32_t day = chosen_day();
    const int label = label_;
    if (form_) form_->hide();
    // The call-back runs after the window is hidden and gets the day and label read beforehand. An
    // empty call-back is allowed: OK then only hides the window.
    if (ok_) ok_(label, day);
}

}  // namespace vorna
