// The audio card properties window `frmproprietaschedaaudio`: the volume of a logical card (applied
// while the slider moves), its channel pairs and buffer choice (applied by cmdapplicadevicemask only
// after a change, which initialises the card again), the amplification step of an input card, and
// the button that opens the system's sound settings. One window serves every card; it is built on its
// first use and afterwards only filled, shown and hidden.
//
// The channel pairs, the buffer, the apply button and the sound settings belong to the configuration's
// CardPropertiesControls; this window builds their controls and adds the volume and the
// amplification, which act through the audio engine.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QPointer>

#include <memory>

#include "platform/text/language_texts.h"
#include "remote/settings/configuration_window.h"

class QLabel;
class QScrollBar;
class QSlider;
class QWidget;

namespace vorna {

class Form;
class Label;
class RemoteAudio;

class CardPropertiesWindow {
public:
    // owner: the main window (the window keeps in front of it and stays within its bounds).
    CardPropertiesWindow(RemoteAudio& engine, DeviceCombos& combos, const LanguageTexts& texts,
                         QWidget* owner, SoundSettingsProgram sound = {});
    ~CardPropertiesWindow();
    CardPropertiesWindow(const CardPropertiesWindow&) = delete;
    CardPropertiesWindow& operator=(const CardPropertiesWindow&) = delete;

    // cmdconfigcard_Click: fills the window for the card and, for a card on a device (code 1 or
    // more), shows it beside the mouse.
    void cmdconfigcard_Click(int card);
    void hide_card_properties_window();
    // A card without amplification hides the scroll bar too (the spot program); else it is disabled.
    void set_hide_unused_amplification(bool on) { hide_unused_amplification_ = on; }

    void volumecard_Scroll();
    void cbamplificazione_Change();
    void cbdevicebuffer_Click();

    // nullptr until first opened.
    Form* form() const { return form_; }

private:
    void build();
    void show_amplification_caption(int step);

    RemoteAudio& engine_;
    DeviceCombos& combos_;
    const LanguageTexts& texts_;
    QPointer<QWidget> owner_;
    CardPropertiesControls controls_;
    QPointer<Form> form_;
    QSlider* volumecard_ = nullptr;
    QLabel* lbvolumecard2_ = nullptr;
    Label* lbamplificazione_ = nullptr;
    QScrollBar* cbamplificazione_ = nullptr;
    bool hide_unused_amplification_ = false;
    bool filling_ = false;  // the program sets the controls: the volume slider applies nothing
};

}  // namespace vorna
