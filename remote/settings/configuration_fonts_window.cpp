// Page 2 of the configuration window: the three screen fonts, their samples and the reset.
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/text_fit.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/settings/configuration_pages_window.h"
#include "remote/settings/configuration_window.h"
#include "remote/settings/display_fonts.h"
#include "remote/settings/list_look_window.h"
#include "remote/settings/settings_files.h"

namespace vorna {

QWidget* ConfigurationWindow::build_page_2(QWidget* parent) {
    QGroupBox* page = make_page_frame(parent, "configcaratteri", texts().text(650));
    auto* grid = new QGridLayout(page);
    int line = 0;
    for (int row : kFontPageRows) {
        QLabel* label = lbcarattere_.create(row, page);
        label->setText(to_qstring(font_role_text(texts(), row)));
        grid->addWidget(label, line, 0, 1, 2);
        QLabel* sample = mostracarattere_.create(row, page);
        set_colours(sample, colour_black, colour_white);
        sample->setAutoFillBackground(true);
        sample->setMinimumHeight(40);
        sample->setContentsMargins(6, 2, 6, 2);
        // A sample in a large font does not widen the window: it is elided, whole in its tooltip.
        sample->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        keep_size_elide_text(sample);
        grid->addWidget(sample, line + 1, 0);
        QToolButton* button = make_picture_button(page, "cmdcambiacarattere", row, ":font", 32);
        cmdcambiacarattere_.add(row, button);
        grid->addWidget(button, line + 1, 1);
        line += 2;
    }
    QLabel* reset_label = lbcarattere_.create(0, page);
    reset_label->setText(to_qstring(font_role_text(texts(), 0)));
    grid->addWidget(reset_label, line, 0, Qt::AlignRight);
    cmdcambiacarattere_.add(0, make_picture_button(page, "cmdcambiacarattere", 0, ":lifebelt", 32));
    grid->addWidget(cmdcambiacarattere_(0), line, 1);
    grid->setColumnStretch(0, 1);
    // The empty line below the reset takes the spare height, so the rows stay together at the top.
    grid->setRowStretch(line + 1, 1);
    cmdcambiacarattere_.bind(&QToolButton::clicked, "cmdcambiacarattere_Click",
                             [this](int row) { cmdcambiacarattere_Click(row); });
    return page;
}

// Tries the numbers 1 to 4 and skips those for which the page has no sample. For the others it
// shows the stored colour and font, and a caption with the font really in use.
void ConfigurationWindow::refresh_font_page() {
    for (int n = 1; n <= 4; ++n) {
        QLabel* sample = mostracarattere_(n);
        if (!sample) continue;
        const font_record& entry = c_.fonts[static_cast<std::size_t>(n)];
        set_colours(sample, colour_black, static_cast<colorref>(entry.colour));
        const std::string name = read_field(entry.name);
        // A font that is not installed is logged and not set. The text and the caption are still
        // renewed, so the caption then names the font the sample kept, not the stored one.
        if (!font_installed(name)) {
            // The sample keeps the font it had.
            write_debug_log("Error setting Font " + name + " - " +
                            error_report_text(ErrorInfo{380, "Invalid property value", "Font"}));
        } else {
            sample->setFont(font_of_entry(entry));
        }
        // In this format "mmmm" is the month's name and "nn" the minutes.
        sample->setText(to_qstring(vb_format_date(app_clock().now(), "dddd mmmm yyyy - hh:nn")));
        // The family the system gave the sample, and its size in points as set: the size the system
        // reports is rounded to whole pixels (14 points would read 14.25).
        const QFontInfo shown(sample->font());
        if (QLabel* label = lbcarattere_(n))
            label->setText(to_qstring(font_row_caption(
                font_role_text(texts(), n), from_qstring(shown.family()), sample->font().pointSizeF())));
    }
}

// The table is changed first, because the lists, the page and the file all take the font from it.
// The row must be a valid index of the table; cmdcambiacarattere_Click checks that before it opens
// the dialog.
void ConfigurationWindow::apply_font_choice(int row, const FontChoice& choice) {
    store_font_choice(c_.fonts[static_cast<std::size_t>(row)], choice);
    if (c_.list_look) c_.list_look->imposta_caratteri(row);
    cfgtab_Click();
    write_fonts_file();
}

void ConfigurationWindow::write_fonts_file() {
    const std::string path = c_.app_folder + "VornaFonts.dat";
    // When the file could not be read at the start, the table does not hold what the file does,
    // and writing would replace the user's fonts. The changes then last for this run alone.
    if (c_.fonts_file_unreadable && c_.fonts_file_unreadable()) {
        write_debug_log("Not saved: " + path + " could not be read at start");
        return;
    }
    // The whole table is written as its bytes in memory, so a change to the layout or the number
    // of font_record entries changes the file's format.
    write_array_file(path, {reinterpret_cast<const std::uint8_t*>(c_.fonts.data()), c_.fonts.size_bytes()},
                     {}, 0);
}

// Row 0 resets all the fonts at once without a question; another row opens the font dialog with
// that row's present font. Numbers outside the font table are ignored.
void ConfigurationWindow::cmdcambiacarattere_Click(int row) {
    if (row < 0 || row >= static_cast<int>(c_.fonts.size())) return;
    if (row == 0) {
        default_fonts(font_table());
        // The lists take one kind per call, so after a reset each of these kinds is set again.
        if (c_.list_look)
            for (int kind : {1, 2, 4}) c_.list_look->imposta_caratteri(kind);
        cfgtab_Click();
        write_fonts_file();
        return;
    }
    std::weak_ptr<int> alive = alive_;
    // The row is captured by value because the answer may come after this method has returned;
    // alive is tested first, as the window may be gone by then.
    c_.choosers.choose_font(form_, font_choice_of(c_.fonts[static_cast<std::size_t>(row)]),
                            [this, alive, row](std::optional<FontChoice> choice) {
                                if (alive.expired()) return;
                                guarded("cmdcambiacarattere_Click", [&] {
                                    // A cancelled dialog is the common dialog's cancel error: nothing
                                    // changes.
                                    if (!choice) throw Error(32755, "Cancel was selected.", "CommonDialog");
                                    apply_font_choice(row, *choice);
                                });
                            });
}

}  // namespace vorna
