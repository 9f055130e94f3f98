// The audio card properties window.
#include "remote/audio/card_properties_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/errors.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/records/vb_format.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_engine.h"

namespace vorna {

namespace {

// Shows one card's properties in a window that is built on first use and refilled for each card
// after that. cmdconfigcard_Click reads the card's record, fills the controls and stores the card
// number in their tags; the change handlers later read the tag to know which card to pass to the
// engine. Setting a control from code can fire the same handlers as the user does, so the order of
// tag and value matters throughout the filling. Volume and amplification go to the engine at once,
// while a new buffer choice only enables the apply button.
constexpr int kMouseOffsetX = 2;
constexpr int kMouseOffsetY = -40;

// Tags hold numbers as text; -1 in the amplification bar's tag means that no card is behind it.
int tag_number(const QObject* control) { return static_cast<int>(vb_val(tag(control))); }

}  // namespace

CardPropertiesWindow::CardPropertiesWindow(RemoteAudio& engine, DeviceCombos& combos,
                                           const LanguageTexts& texts, QWidget* owner,
                                           SoundSettingsProgram sound)
    : engine_(engine),
      combos_(combos),
      texts_(texts),
      owner_(owner),
      controls_(combos, texts, std::move(sound)) {}

CardPropertiesWindow::~CardPropertiesWindow() {
    // The shared controls let go of the form before it is deleted. If the window was never built,
    // the pointer is null and the delete does nothing.
    controls_.bind(nullptr);
    delete form_.data();
}

void CardPropertiesWindow::build() {
    const auto caption = [this](int n) { return to_qstring(cut_and_trim(texts_.text(n))); };
    form_ = new Form("frmproprietaschedaaudio", owner_);
    form_->setWindowTitle(caption(848) + " - " + caption(897));
    // Closing only hides the form, so its controls stay alive for the next card.
    form_->set_hide_on_close(true);
    set_colours(form_, colour_dark_back, colour_white);
    form_->setAutoFillBackground(true);
    const auto plain_label = [](QLabel* l) {
        set_colours(l, colour_dark_back, colour_white);
        l->setAutoFillBackground(true);
    };

    auto* outer = new QVBoxLayout(form_);
    auto* volume_row = new QHBoxLayout;
    auto* lbvolumecard1 = make_control<Label>(form_, "lbvolumecard1", caption(543) + ":");
    plain_label(lbvolumecard1);
    volumecard_ = make_control<QSlider>(form_, "volumecard", Qt::Horizontal);
    volumecard_->setRange(0, 100);
    volumecard_->setTickInterval(10);
    volumecard_->setTickPosition(QSlider::TicksBelow);
    volumecard_->setMinimumWidth(160);
    lbvolumecard2_ = make_control<Label>(form_, "lbvolumecard2");
    lbvolumecard2_->setMinimumWidth(28);
    plain_label(lbvolumecard2_);
    volume_row->addWidget(lbvolumecard1);
    volume_row->addWidget(volumecard_, 1);
    volume_row->addWidget(lbvolumecard2_);
    outer->addLayout(volume_row);

    auto* frame = make_control<QFrame>(form_, "frmcontornoproprietaschedaaudio");
    frame->setFrameShape(QFrame::Box);
    set_colours(frame, colour_dark_back, colour_white);
    frame->setAutoFillBackground(true);
    auto* grid = new QGridLayout(frame);
    // Box n stands for channels 2n-1 and 2n counted from 1, so box 3 reads "ch5/6".
    for (int n = 1; n <= 4; ++n) {
        auto* box = make_control_at<QCheckBox>(frame, "chkdevicemask", n);
        auto* label =
            make_control_at<Label>(frame, "lbchkdevicemask", n, QString("ch%1/%2").arg(2 * n - 1).arg(2 * n));
        plain_label(label);
        auto* pair = new QHBoxLayout;
        pair->addWidget(box);
        pair->addWidget(label, 1);
        grid->addLayout(pair, 0, n - 1);
    }
    auto* lbdevicebuffer = make_control<Label>(frame, "lbdevicebuffer", QString("Audio Buffer:"));
    plain_label(lbdevicebuffer);
    auto* cbdevicebuffer = make_control<QComboBox>(frame, "cbdevicebuffer");
    cbdevicebuffer->addItems({"Default", "Low", "Normal", "High"});
    grid->addWidget(lbdevicebuffer, 1, 0);
    grid->addWidget(cbdevicebuffer, 1, 1, 1, 3);
    lbamplificazione_ = make_control<Label>(frame, "lbamplificazione");
    plain_label(lbamplificazione_);
    cbamplificazione_ = make_control<QScrollBar>(frame, "cbamplificazione", Qt::Horizontal);
    cbamplificazione_->setRange(0, 10);
    cbamplificazione_->setSingleStep(1);
    cbamplificazione_->setPageStep(1);
    grid->addWidget(lbamplificazione_, 2, 0);
    grid->addWidget(cbamplificazione_, 2, 1, 1, 3);
    auto* apply = make_control<QPushButton>(frame, "cmdapplicadevicemask", caption(216));
    auto* sound = make_control<QPushButton>(frame, "cmdproprietawasapiasio", caption(574));
    grid->addWidget(apply, 3, 0, 1, 2);
    grid->addWidget(sound, 3, 2, 1, 2);
    outer->addWidget(frame);

    // Bound only now that all the named controls exist on the form.
    controls_.bind(form_);
    // The guard keeps a value set during filling away from the engine. The tag still names the
    // previous card at that moment, so without the guard that card would get the new card's
    // volume.
    QObject::connect(volumecard_, &QSlider::valueChanged, form_, [this](int) {
        if (!filling_) guarded("volumecard_Scroll", [&] { volumecard_Scroll(); });
    });
    // Not guarded by filling_: this handler also runs while the window is filled, and is kept
    // harmless there by setting the tag before the value.
    QObject::connect(cbamplificazione_, &QScrollBar::valueChanged, form_,
                     [this](int) { guarded("cbamplificazione_Change", [&] { cbamplificazione_Change(); }); });
    // activated fires on a user's choice only, so setting the index while filling does not enable
    // the apply button.
    QObject::connect(cbdevicebuffer, &QComboBox::activated, form_,
                     [this](int) { guarded("cbdevicebuffer_Click", [&] { cbdevicebuffer_Click(); }); });
    form_->adjustSize();
}

void CardPropertiesWindow::show_amplification_caption(int step) {
    // Each step counts as ten in the caption: step 3 shows "+30".
    const QString text = to_qstring(cut_and_trim(texts_.text(928)) + " +" + std::to_string(step * 10));
    lbamplificazione_->setText(text);
    lbamplificazione_->setToolTip(text);
    cbamplificazione_->setToolTip(text);
}

void CardPropertiesWindow::cmdconfigcard_Click(int c) {
    // A number outside the card table is ignored before anything is built or read.
    if (c < 0 || c >= card_index::count) return;
    const card_record& card = combos_.cards()[static_cast<std::size_t>(c)];
    const std::int32_t d = card.card_device_code;
    if (!form_) build();
    filling_ = true;
    // 2. The buffer choice.
    auto* buffer = form_->control<QComboBox>("cbdevicebuffer");
    // A stored choice outside 0..3 is brought to the nearest of the four entries, so the box
    // always has a selection.
    buffer->setCurrentIndex(std::clamp(card.card_buffer_choice, 0, 3));
    // 3. The amplification of an input card on a device.
    if (c < 10 && d > 0) {
        lbamplificazione_->setVisible(true);
        cbamplificazione_->setVisible(true);
        // The tag must come before setValue, whose change signal passes the value to the card
        // named in the tag; the card then gets its own value back rather than the previous card's
        // being overwritten.
        set_tag(cbamplificazione_, std::to_string(c));
        cbamplificazione_->setEnabled(true);
        cbamplificazione_->setValue(std::clamp(card.card_amplification, 0, 10));
        // Called directly as well, because setValue sends no signal when the bar already stands at
        // that value.
        show_amplification_caption(cbamplificazione_->value());
    } else {
        lbamplificazione_->setVisible(false);
        cbamplificazione_->setVisible(!hide_unused_amplification_);
        // With -1 in place first, the reset to 0 below stops in the handler before the engine
        // call. In the other order it would set the previously shown card's amplification to 0.
        set_tag(cbamplificazione_, std::to_string(-1));
        cbamplificazione_->setValue(0);
        cbamplificazione_->setEnabled(false);
    }
    // 4.
    auto* apply = form_->control<QPushButton>("cmdapplicadevicemask");
    // Disabled on each opening until something is changed; the tag tells which card an apply is
    // meant for.
    apply->setEnabled(false);
    set_tag(apply, std::to_string(c));
    set_tag(form_->control<QPushButton>("cmdproprietawasapiasio"), std::to_string(d));
    // 5. The pairs, set by the program: their click handler only recolours the labels.
    for (int j = 1; j <= 4; ++j) {
        auto* box = form_->control<QCheckBox>("chkdevicemask", j);
        if (auto* label = form_->control<QWidget>("lbchkdevicemask", j)) label->setToolTip({});
        // Bit j belongs to pair j and bit 0 is not used here: 0x06 checks boxes 1 and 2.
        box->setChecked(((card.card_channel_pairs >> j) & 1u) != 0);
        set_tag(box, "1");
        controls_.chkdevicemask_Click(j);
    }
    // 6. The volume.
    const int percent = static_cast<int>(std::lround(card.card_volume() * 100.0f));
    // The volume is rounded to a whole percent and then limited, so 0.254 gives 25 and 1.2 gives
    // 100.
    volumecard_->setValue(std::clamp(percent, 0, 100));
    lbvolumecard2_->setText(QString::number(volumecard_->value()));
    set_tag(volumecard_, std::to_string(c));
    // From here on a move of the slider is the user's and reaches the engine, with the tag now
    // naming this card.
    filling_ = false;
    // 7. Beside the mouse, within the main window's right and bottom edges.
    form_->adjustSize();
    const QPoint mouse = QCursor::pos();
    // With the mouse at (500, 300) the window's corner is first placed at (502, 260).
    int left = mouse.x() + kMouseOffsetX;
    int top = mouse.y() + kMouseOffsetY;
    if (owner_) {
        const QRect bounds = owner_->frameGeometry();
        // For a right edge at 1000 and a window 300 wide, left can be at most 700.
        left = std::min(left, bounds.right() - form_->frameGeometry().width());
        top = std::min(top, bounds.bottom() - form_->frameGeometry().height());
    }
    // Zero as the lower limit is applied last, so it wins over the owner's edges when the window
    // is too large to fit.
    form_->move(std::max(0, left), std::max(0, top));
    // 8. Only a card on a device has properties to set.
    if (d >= 1) {
        form_->show();
        form_->raise();
    } else {
        // Also takes away a window still open from an earlier card.
        form_->hide();
    }
}

void CardPropertiesWindow::hide_card_properties_window() {
    // Does nothing until the window has been built by a first opening.
    if (form_) form_->hide();
}

void CardPropertiesWindow::volumecard_Scroll() {
    const int c = tag_number(volumecard_);
    lbvolumecard2_->setText(QString::number(volumecard_->value()));
    // The slider's range keeps the percentage within 0..100.
    engine_.set_card_volume_percent(c, volumecard_->value());
}

void CardPropertiesWindow::cbamplificazione_Change() {
    const int c = tag_number(cbamplificazione_);
    const int v = cbamplificazione_->value();
    // The caption is renewed before the card is checked, so a bar without a card also shows its
    // "+0".
    show_amplification_caption(v);
    if (c < 0) return;
    engine_.set_card_amplification(c, v);
}

void CardPropertiesWindow::cbdevicebuffer_Click() {
    // The engine is not told here; the choice just makes the apply button available.
    if (auto* apply = form_->control<QPushButton>("cmdapplicadevicemask")) apply->setEnabled(true);
}

}  // namespace vorna
