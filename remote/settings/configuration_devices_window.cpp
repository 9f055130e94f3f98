// The device combos, the card properties window's channel-pair controls and the encoder and
// video-position combos.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/components.h"
#include "remote/settings/configuration_window.h"
#include "remote/settings/message_window.h"

namespace vorna {

namespace {

// Hides a combo while it is refilled and shows it again afterwards, also after an error, when it
// was shown before.
class HiddenWhileFilled {
public:
    // isHidden() tells whether the widget itself was hidden, not whether it can be seen now: a
    // combo on a page that is not in front can still count as shown, and is then shown again at
    // the end. A null widget is accepted, and both ends then do nothing.
    explicit HiddenWhileFilled(QWidget* w) : w_(w), was_shown_(w && !w->isHidden()) {
        if (w_) w_->hide();
    }
    // The guarded pointer reads null when the widget was deleted during the fill, so a combo that
    // is gone is not touched.
    ~HiddenWhileFilled() {
        if (w_ && was_shown_) w_->show();
    }
    HiddenWhileFilled(const HiddenWhileFilled&) = delete;
    HiddenWhileFilled& operator=(const HiddenWhileFilled&) = delete;

private:
    QPointer<QWidget> w_;
    bool was_shown_;
};

// setCurrentIndex does not emit activated, so a selection made here does not run
// cbaudioselect_Click: filling a combo does not apply a device to its card.
void select_data(QComboBox* combo, std::int32_t data) {
    const int at = combo->findData(data);
    combo->setCurrentIndex(at);  // -1 when the code names no listed entry: no selection
}

int tag_number(const QObject* control) { return static_cast<int>(vb_val(tag(control))); }

}  // namespace

// ---- DeviceCombos ----------------------------------------------------------------------------------

DeviceCombos::DeviceCombos(CardTable cards, const settings_record& settings, const LanguageTexts& texts,
                           DeviceListProvider& devices, CardEngine& engine)
    : cards_(cards), settings_(settings), texts_(texts), devices_(devices), engine_(engine) {
    // activated comes from a choice by the user, also when the entry already selected is picked
    // again, and not from a selection set by the program. The control's index in its array is the
    // card number handed to the handler.
    cbaudioselect_.bind(&QComboBox::activated, "cbaudioselect_Click",
                        [this](int card) { cbaudioselect_Click(card); });
    cmdconfigcard_.bind(&QPushButton::clicked, "cmdconfigcard_Click",
                        [this](int card) { engine_.cmdconfigcard_Click(card); });
}

// A null receiver and slot drop every connection to that signal of the control, also one that
// other code made.
DeviceCombos::~DeviceCombos() {
    // The combos and buttons live in other windows, which may outlive this object: their events no
    // longer reach it.
    for (int i : cbaudioselect_.indices())
        QObject::disconnect(cbaudioselect_(i), &QComboBox::activated, nullptr, nullptr);
    for (int i : cmdconfigcard_.indices())
        QObject::disconnect(cmdconfigcard_(i), &QPushButton::clicked, nullptr, nullptr);
}

QComboBox* DeviceCombos::create_combo(int card, QWidget* parent) {
    QComboBox* combo = cbaudioselect_.create(card, parent);
    // The width follows the minimum contents length instead of the longest entry, so a long device
    // name does not widen the window around the combo.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

QLabel* DeviceCombos::create_card_label(int card, QWidget* parent) {
    return lbconfigcard_.create(card, parent);
}

QPushButton* DeviceCombos::create_card_button(int card, QWidget* parent, const std::string& caption) {
    QPushButton* b = cmdconfigcard_.create(card, parent);
    b->setText(to_qstring(caption));
    return b;
}

// Appends the choices and then selects the card's stored device, so the combo must be empty by
// now; both callers clear it first. A card without a combo is skipped, and a number outside the
// card table looks for code 0.
void DeviceCombos::fill(int card, const std::vector<Choice>& choices) {
    QComboBox* combo = cbaudioselect_(card);
    if (!combo) return;
    for (const Choice& c : choices) combo->addItem(to_qstring(c.text), c.data);
    const std::int32_t code =
        card >= 0 && card < card_index::count ? cards_[static_cast<std::size_t>(card)].card_device_code : 0;
    select_data(combo, code);
}

// Runs in two ways: for a card it empties and refills that card's combo, and with kDeviceLogMode
// it touches no combo and drops the choices, so the listing is done for its log alone. A card
// without a combo is an error here (340), which is logged.
void DeviceCombos::riempicbaudioout(int card, bool with_webcast) {
    const bool log_mode = card == kDeviceLogMode;
    QComboBox* combo = log_mode ? nullptr : cbaudioselect_(card);
    HiddenWhileFilled hidden(combo);
    // Declared outside the try block, so that after an error the combo is still filled with
    // whatever was gathered, and the stored device selected if it is among it.
    std::vector<Choice> choices;
    try {
        if (!log_mode && !combo)
            throw Error(340, "Control array element " + std::to_string(card) + " doesn't exist");
        if (combo) {
            combo->clear();
            combo->setEditText({});
        }
        output_device_choices(devices_, texts_, with_webcast, log_mode, choices);
    } catch (...) {
        log_procedure_error("riempicbaudioout:");
    }
    if (combo) fill(card, choices);
}

// Works as riempicbaudioout does, with one difference: a card without a combo is passed over
// without an error or a log line, and the devices are not listed for it.
void DeviceCombos::riempicbaudioin(int card, bool with_mix, bool with_webcast) {
    const bool log_mode = card == kDeviceLogMode;
    QComboBox* combo = log_mode ? nullptr : cbaudioselect_(card);
    HiddenWhileFilled hidden(combo);
    std::vector<Choice> choices;
    try {
        if (combo) {
            combo->clear();
            combo->setEditText({});
        }
        if (log_mode || combo)
            input_device_choices(devices_, texts_, with_mix, with_webcast,
                                 settings_.list_loopback_inputs != 0, log_mode, choices);
    } catch (...) {
        log_procedure_error("riempicbaudioin:");
    }
    if (combo) fill(card, choices);
}

void DeviceCombos::log_devices() {
    riempicbaudioout(kDeviceLogMode, false);
    riempicbaudioin(kDeviceLogMode, false, false);
}

// Applies the device selected in the card's combo. It runs on a choice by the user and is also
// called directly by cmdapplicadevicemask_Click, which first sets the combo's Tag to "1" to have
// the device applied again as forced. Without a selection nothing is applied.
void DeviceCombos::cbaudioselect_Click(int card) {
    engine_.hide_card_properties_window();
    QComboBox* combo = cbaudioselect_(card);
    if (!combo) return;
    const bool forced = tag(combo) == "1";
    if (combo->currentIndex() >= 0) {
        const std::int32_t code = combo->currentData().toInt();
        if (apply_device_choice(cards_, card, code, from_qstring(combo->currentText()), forced, engine_)) {
            // A device that cannot play moves the card elsewhere (the engine says so): the combo shows
            // where it plays.
            const std::int32_t now = cards_[static_cast<std::size_t>(card)].card_device_code;
            // If the user picked code 5 and the card now holds 2, the combo moves to the row of
            // code 2; when 2 is not listed, it stays on the row of 5. The move does not emit
            // activated, so this handler is not entered again.
            if (const int at = combo->findData(now); now != code && at >= 0) combo->setCurrentIndex(at);
            relabel_card(card);
        }
    }
    // The forced mark counts for one run; left in place, it would force the user's next choice
    // too.
    set_tag(combo, "");
}

void DeviceCombos::cmdpreascoltomixer_Click(int n) {
    engine_.apri_preascolto(input_prelisten_element(n), -1);
}

// Brings the card's label and button in line with its record; either may be missing. The button is
// shown for device codes from 1 up, so a card with code 0 has no visible properties button.
void DeviceCombos::relabel_card(int card) {
    if (card < 0 || card >= card_index::count) return;
    const card_record& c = cards_[static_cast<std::size_t>(card)];
    if (QLabel* label = lbconfigcard_(card)) label->setText(to_qstring(card_channels_text(c)));
    if (QPushButton* button = cmdconfigcard_(card)) button->setVisible(c.card_device_code >= 1);
}

// ---- CardPropertiesControls ------------------------------------------------------------------------

CardPropertiesControls::CardPropertiesControls(DeviceCombos& combos, const LanguageTexts& texts,
                                               SoundSettingsProgram sound)
    : combos_(combos), texts_(texts), sound_(std::move(sound)) {
    // What the caller supplied is kept and an empty function gets its default. startDetached lets
    // the sound settings program go on running after this one ends.
    if (!sound_.find) sound_.find = [](std::string_view name) { return find_program(name); };
    if (!sound_.start)
        sound_.start = [](const std::string& path) { return QProcess::startDetached(to_qstring(path), {}); };
}

// Null while no window is bound, or when the window has no check box for the pair; callers have to
// test it.
QCheckBox* CardPropertiesControls::box(int pair) const {
    return window_ ? find_control<QCheckBox>(window_, "chkdevicemask", pair) : nullptr;
}

// The connections belong to the window's controls, and their lambdas hold this object's address;
// the window may live longer, so they are cut here.
CardPropertiesControls::~CardPropertiesControls() {
    for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
}

// May be called again for another window, or with null to let go of the present one. The old
// connections go first, or binding the same window twice would run each handler twice per click.
// Controls are found by name and by pair number, 1 to 4, and a missing one is skipped.
void CardPropertiesControls::bind(QWidget* window) {
    for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
    connections_.clear();
    window_ = window;
    if (!window) return;
    for (int n = 1; n <= 4; ++n) {
        if (QCheckBox* b = box(n))
            connections_.push_back(QObject::connect(b, &QCheckBox::clicked, window, [this, n](bool) {
                guarded("chkdevicemask_Click", [&] { chkdevicemask_Click(n); });
            }));
        if (auto* label = find_control<Label>(window, "lbchkdevicemask", n))
            connections_.push_back(QObject::connect(label, &Label::clicked, window, [this, n] {
                guarded("lbchkdevicemask_Click", [&] { lbchkdevicemask_Click(n); });
            }));
    }
    if (auto* apply = find_control<QPushButton>(window, "cmdapplicadevicemask"))
        connections_.push_back(QObject::connect(apply, &QPushButton::clicked, window, [this] {
            guarded("cmdapplicadevicemask_Click", [&] { cmdapplicadevicemask_Click(); });
        }));
    if (auto* sound = find_control<QPushButton>(window, "cmdproprietawasapiasio"))
        connections_.push_back(QObject::connect(sound, &QPushButton::clicked, window, [this] {
            guarded("cmdproprietawasapiasio_Click", [&] { cmdproprietawasapiasio_Click(); });
        }));
}

void CardPropertiesControls::lbchkdevicemask_Click(int pair) {
    QCheckBox* b = box(pair);
    // click() toggles the box and emits clicked, so the label takes the same path through
    // chkdevicemask_Click as the box itself.
    if (b && b->isEnabled()) b->click();
}

void CardPropertiesControls::chkdevicemask_Click(int pair) {
    QCheckBox* b = box(pair);
    if (!b) return;
    // A Tag of "1" is used up by one click and leaves the apply button as it is; a click without
    // it is the user's change and enables the button. The label's colour follows the box in both
    // cases.
    if (tag(b) == "1") {
        set_tag(b, "");  // the program set the value
    } else if (auto* apply = find_control<QPushButton>(window_, "cmdapplicadevicemask")) {
        apply->setEnabled(true);
    }
    if (QWidget* label = find_control(window_, "lbchkdevicemask", pair))
        set_text_colour(label, b->isChecked() ? colour_green : colour_grey_caption);
}

void CardPropertiesControls::cmdapplicadevicemask_Click() {
    auto* apply = find_control<QPushButton>(window_, "cmdapplicadevicemask");
    if (!apply) return;
    // The apply button's Tag carries the number of the card the window is open for; it is checked
    // before it indexes the card table.
    const int k = tag_number(apply);
    if (k < 0 || k >= card_index::count) return;
    // Pair n goes to element n - 1, so boxes 1 and 3 ticked give true, false, true, false. A
    // missing box counts as not ticked.
    std::array<bool, 4> ticked{};
    for (int n = 1; n <= 4; ++n)
        if (QCheckBox* b = box(n)) ticked[static_cast<std::size_t>(n - 1)] = b->isChecked();
    auto* buffer = find_control<QComboBox>(window_, "cbdevicebuffer");
    card_record& card = combos_.cards()[static_cast<std::size_t>(k)];
    // The pairs and the buffer go into the card's record before the device is applied again below.
    // Without a buffer combo the index passed is -1, the same as for a combo with no selection.
    apply_channel_pairs(card, k, ticked, buffer ? buffer->currentIndex() : -1);
    if (QComboBox* combo = combos_.cbaudioselect()(k)) {
        // The device itself has not changed, so the Tag asks cbaudioselect_Click for a forced run.
        // The handler is called directly because selecting the same row would not emit activated.
        set_tag(combo, "1");
        combos_.cbaudioselect_Click(k);
    } else {
        // The card's window is gone: the card is applied again on its present device.
        apply_device_choice(combos_.cards(), k, card.card_device_code, read_field(card.card_device_name),
                            true, combos_.engine());
        combos_.relabel_card(k);
    }
    // The path through the combo has hidden the window already; the other path has not.
    combos_.engine().hide_card_properties_window();
}

// The button's Tag holds a device code, and one outside 1 to kLastDeviceCode ends the click
// without a message. A program that is not found and one that does not start are both logged and
// told to the user, in different words.
void CardPropertiesControls::cmdproprietawasapiasio_Click() {
    auto* button = find_control<QPushButton>(window_, "cmdproprietawasapiasio");
    if (!button) return;
    const int code = tag_number(button);
    if (code < 1 || code > kLastDeviceCode) return;
    const std::string path = sound_.find(sound_.program);
    if (path.empty()) {
        write_debug_log(sound_.program + " not found on the search path - install the Debian package " +
                        sound_.program);
        show_message(texts_.text(574),
                     sound_.program + " is not installed: install the Debian package " + sound_.program +
                         " to open the sound settings.",
                     kMessageInformation);
        return;
    }
    write_debug_log("Start " + path);
    if (!sound_.start(path)) {
        write_debug_log("Error on cmdproprietawasapiasio_Click - " + path + " did not start");
        show_message(texts_.text(574), path + " did not start.", kMessageError);
    }
}

// ---- encoder and video-position combos ------------------------------------------------------------

void riempicbcodec(std::intptr_t combo_handle, std::span<const encoder_preset> table, int selected,
                   bool without_wav, bool stereo_only,
                   const std::function<std::string(int number)>& describe) {
    // The cast gives null when the handle's widget is not a combo, and the call then does nothing.
    auto* combo = qobject_cast<QComboBox*>(widget_from_handle(combo_handle));
    if (!combo) return;
    HiddenWhileFilled hidden(combo);
    try {
        // The entries are added after those the combo already has; nothing is cleared here. The
        // matching entry is selected as soon as it is added, as the last row: with 3 rows present
        // before it, it becomes row 3. Without a match the selection is left to Qt, which takes
        // the first entry when the combo was empty.
        for (const Choice& c : encoder_choices(table, without_wav, stereo_only, describe)) {
            combo->addItem(to_qstring(c.text), c.data);
            if (c.data == selected) combo->setCurrentIndex(combo->count() - 1);
        }
    } catch (...) {
        write_debug_log("Error on riempicbcodec " +
                        error_report_text(error_info_of(std::current_exception()), "") + " - " +
                        std::to_string(selected));
    }
}

void riempicbposizionevideo(std::intptr_t combo_handle, const LanguageTexts& texts, int selected,
                            bool with_none) {
    auto* combo = qobject_cast<QComboBox*>(widget_from_handle(combo_handle));
    if (!combo) return;
    HiddenWhileFilled hidden(combo);
    guarded("riempicbposizionevideo", [&] {
        combo->clear();
        for (const Choice& c : video_position_choices(texts, with_none))
            combo->addItem(to_qstring(c.text), c.data);
        // The selection comes before the tooltip, which copies the selected text. A position that
        // is not listed leaves no selection.
        select_data(combo, selected);
        combo->setToolTip(combo->currentText());
    });
}

}  // namespace vorna
