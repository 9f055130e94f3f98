// The level meter panel: bars and labels by meter number, drawn from the values the meter timer sets.
#include "remote/audio/meters_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/meter_style.h"
#include "platform/text/qt_text.h"

namespace vorna {

namespace {

constexpr colorref kQuietLabel = 0x645064;

}  // namespace

MetersPanel::MetersPanel(QWidget* parent, std::vector<Row> rows) : QWidget(parent) {
    setObjectName(QStringLiteral("frmeters"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);  // two rows fit the 26-pixel tool band
    int r = 0;
    for (const Row& row : rows) {
        QLabel* label = lbvumeter_.create(row.meter, this, to_qstring(row.caption));
        label->setAutoFillBackground(true);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedSize(14, 10);
        set_font_size(label, 6);
        set_colours(label, kQuietLabel, colour_white);
        QProgressBar* bar = vumeter_.create(row.meter, this);
        bar->setRange(0, kMeterMaximum);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setFixedHeight(10);
        bar->setMinimumWidth(120);
        set_colours(bar, colour_black, colour_green);
        set_meter_style(bar, colour_black, colour_green);
        grid->addWidget(label, r, 0);
        grid->addWidget(bar, r, 1);
        ++r;
    }
}

bool MetersPanel::prelisten_meters_visible() {
    return isVisible() && vumeter_.exists(6) && vumeter_.exists(7);
}

int MetersPanel::meter_value(int meter) {
    QProgressBar* bar = vumeter_(meter);
    return bar ? bar->value() : 0;
}

void MetersPanel::set_meter_value(int meter, int value) {
    if (QProgressBar* bar = vumeter_(meter)) bar->setValue(std::clamp(value, 0, kMeterMaximum));
}

void MetersPanel::set_meter_label_colour(int meter, std::uint32_t back_colour) {
    if (QLabel* label = lbvumeter_(meter)) set_back_colour(label, back_colour);
}

MetersPanel* make_band_meters_panel(QWidget* parent) {
    auto* panel = new MetersPanel(parent);
    // The band's row leaves 22 pixels: the two rows of 10 with their gap, no margin above or below.
    // The bars take what the band has left up to 160 pixels, so the buttons at its right end keep
    // their places at the window's smallest width.
    panel->layout()->setContentsMargins(2, 0, 2, 0);
    for (int meter : {6, 7})
        if (QProgressBar* bar = panel->vumeter()(meter)) bar->setMinimumWidth(30);
    panel->setFixedHeight(22);
    panel->setMaximumWidth(160);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return panel;
}

}  // namespace vorna
