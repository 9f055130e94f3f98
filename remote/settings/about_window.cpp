// The about window `vornasoft`, built once and reused.
#include "remote/settings/about_window.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/pictures.h"
#include "platform/text/qt_text.h"

namespace vorna {

namespace {

// Shows one fixed-size information window that is built on the first request and afterwards only
// hidden and shown again. The labels, colours and links are therefore set once, while the report
// text is fetched again at each showing. A click on a label travels by its index to the click
// handler, which picks the address and hands it to the opener.
constexpr int kWidth = 600, kHeight = 500;
constexpr int kLogoSize = 160;

}  // namespace

AboutWindow::AboutWindow(QWidget* main_window, const LanguageTexts& texts, AboutSettings settings,
                         std::function<std::string()> report, ShellOpener opener)
    : main_window_(main_window),
      texts_(texts),
      settings_(std::move(settings)),
      report_(std::move(report)),
      opener_(std::move(opener)) {}

// The form pointer reads null before the first build and after the owner has deleted the form, so
// it is tested before its parent is asked for.
AboutWindow::~AboutWindow() {
    // A window without an owner is ours to delete; with one, the owner deletes it.
    if (form_ && !form_->parent()) delete form_.data();
}

void AboutWindow::build() {
    form_ = new Form("vornasoft", main_window_);
    form_->setWindowTitle("Info");
    form_->setFixedSize(kWidth, kHeight);
    form_->set_hide_on_close(true);
    // Closing is cancelled and turned into hiding, because the raw pointer to the report box is
    // valid only as long as the form lives.
    form_->set_close_handler([this](bool& cancel) {
        cancel = true;
        form_->hide();
    });
    set_colours(form_, colour_dark_back, colour_white);
    form_->setAutoFillBackground(true);

    auto* logo = make_control<QLabel>(form_, "vornalogo");
    logo->setPixmap(picture(":logo-vornaradio", QSize(kLogoSize, kLogoSize)));
    logo->setGeometry(0, 0, kLogoSize, kLogoSize);

    const int left = logo->x() + logo->width() + 4;
    struct Line {
        std::string text;
        double size;
        colorref colour;
        bool link;
    };
    // The order is tied to lbabout_Click, which opens addresses by index 1 to 3; moving a row here
    // means changing the cases there. Row 3 shows the credit but opens a separate setting, the
    // library's site.
    const Line lines[4] = {
        {program_name() + " " + settings_.program_version, 12, rgb(0, 255, 0), false},
        {settings_.maker_web_address, 11, colour_white, true},
        {settings_.maker_email, 11, colour_white, true},
        {settings_.audio_library_credit, 9, rgb(255, 200, 0), true},
    };
    // Rows are 24 high from top 10, so they start at 10, 34, 58 and 82, and the last ends at 106,
    // where the picture below begins.
    for (int i = 0; i < 4; ++i) {
        auto* label = make_control_at<Label>(form_, "lbabout", i);
        label->setText(to_qstring(lines[i].text));
        label->setGeometry(left, 10 + 24 * i, 300, 24);
        set_text_colour(label, lines[i].colour);
        set_font_size(label, lines[i].size);
        if (lines[i].link) {
            QFont f = label->font();
            f.setUnderline(true);
            label->setFont(f);
            label->setCursor(Qt::PointingHandCursor);
        }
        // The index is captured by value since the loop variable is gone when a click arrives.
        QObject::connect(label, &Label::clicked, form_,
                         [this, i] { guarded("lbabout_Click", [&] { lbabout_Click(i); }); });
    }

    auto* flag = make_control<QLabel>(form_, "imgmadeinitaly");
    flag->setPixmap(picture(":madeineurope", QSize(149, 44)));
    flag->setGeometry(left + 75, 106, 149, 44);

    tbsoftwareinfo_ = make_control<QPlainTextEdit>(form_, "tbsoftwareinfo");
    tbsoftwareinfo_->setGeometry(10, kLogoSize + 4, 570, 160);
    tbsoftwareinfo_->setReadOnly(true);
    tbsoftwareinfo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    set_colours(tbsoftwareinfo_, colour_black, colour_green);

    auto* ok = make_control<QPushButton>(form_, "okabout");
    ok->setText(to_qstring(texts_.text(2)));
    // Centres the 64 wide button under the 570 wide box: 10 + 506 / 2 = 263.
    ok->setGeometry(10 + (570 - 64) / 2, tbsoftwareinfo_->y() + tbsoftwareinfo_->height() + 10, 64, 24);
    QObject::connect(ok, &QPushButton::clicked, form_,
                     [this] { guarded("okabout_Click", [&] { okabout_Click(); }); });
}

void AboutWindow::build_about_window() {
    guarded("build_about_window", [&] {
        if (!form_) build();
        if (main_window_) {
            // A main window at left 100 and 1400 wide gives 100 + 700 - 300 = 500. Without a main
            // window the position is not set here.
            const QRect main = main_window_->frameGeometry();
            form_->move(main.left() + main.width() / 2 - kWidth / 2, main.top());
        }
        // With no report function the box is emptied and the window still opens.
        std::string report = report_ ? report_() : std::string();
        QString text = to_qstring(report);
        text.replace("\r\n", "\n");
        tbsoftwareinfo_->setPlainText(text);
        form_->show();
        // Showing does nothing for a window already visible, so raising brings it out from behind
        // others.
        form_->raise();
    });
}

void AboutWindow::lbabout_Click(int index) {
    switch (index) {
        case 1:
            eseguiunoscritto(settings_.maker_web_address, "", 5, opener_);
            break;
        case 2:
            eseguiunoscritto("mailto:" + settings_.maker_email, "", 5, opener_);
            break;
        case 3:
            eseguiunoscritto(settings_.audio_library_site, "", 5, opener_);
            break;
        // The program name, index 0, is connected like the others but ends here and opens nothing.
        default:
            break;
    }
}

void AboutWindow::okabout_Click() {
    if (form_) form_->hide();
}

}  // namespace vorna
