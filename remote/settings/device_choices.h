// The choices through which the operator binds the logical audio cards to the sound system's
// devices: the device lists of the device combos (outputs, inputs, loopback inputs, and the log mode
// that writes them into the main log), applying a chosen device to a card, the channel-pair and
// buffer rules of the card properties window, the encoder-preset and video-position lists, and the
// element that pre-listens a card's input.
//
// The device list comes from a DeviceListProvider: the audio kit's endpoints in the program
// (kit_device_list), a fixed list in tests. Device code n (1..500) is endpoint n - 1. What a device
// change does to the running audio engine (freeing and starting device outputs, the recorder's
// input) goes through a CardEngine; in a program without the audio engine, DevicelessCardEngine
// keeps the card table consistent by itself.
//
// Threading contract: user-interface thread only. The card table is shared with the audio engine,
// which a device change re-initialises synchronously through the CardEngine.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_types.h"
#include "platform/text/language_texts.h"
#include "remote/records/card_record.h"
#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"

namespace vorna {

inline constexpr int kDeviceLogMode = 2147483647;  // card index of the log mode
inline constexpr std::int32_t kDeviceCodeNone = -2;
inline constexpr std::int32_t kDeviceCodeWebcast = -1;
inline constexpr std::int32_t kDeviceCodeMix = 0;
inline constexpr std::int32_t kLastDeviceCode = 500;
inline constexpr const char* kWebcastText = "Webcast";
inline constexpr const char* kMixText = "Vorna Ruduze Mix";

using CardTable = std::span<card_record, card_index::count>;

// The sound system's devices by index 0..499 (device code index + 1).
class DeviceListProvider {
public:
    virtual ~DeviceListProvider() = default;
    // The device at that index; nullopt past the last device (the lists end there).
    virtual std::optional<audio::DeviceInfo> device(int index) = 0;
};

// A list given once (tests, and a snapshot of the kit's list).
class FixedDeviceList final : public DeviceListProvider {
public:
    FixedDeviceList() = default;
    explicit FixedDeviceList(std::vector<audio::DeviceInfo> devices) : devices_(std::move(devices)) {}
    std::optional<audio::DeviceInfo> device(int index) override;
    std::vector<audio::DeviceInfo>& devices() { return devices_; }

private:
    std::vector<audio::DeviceInfo> devices_;
};

// The audio kit's endpoints, asked on every call (the list follows devices that come and go).
class KitDeviceList final : public DeviceListProvider {
public:
    KitDeviceList(std::function<int()> count, std::function<bool(int index, audio::DeviceInfo& info)> info)
        : count_(std::move(count)), info_(std::move(info)) {}
    std::optional<audio::DeviceInfo> device(int index) override;

private:
    std::function<int()> count_;
    std::function<bool(int, audio::DeviceInfo&)> info_;
};

// The kit's endpoints as a device list (audio::AudioKit or anything with the same two calls).
template <class Kit>
KitDeviceList kit_device_list(Kit& kit) {
    return KitDeviceList(
        [&kit] { return kit.endpoint_count(); },
        [&kit](int index, audio::DeviceInfo& info) { return kit.endpoint_get_info(index, info); });
}

// The name of the device at an index, nullopt when there is none (the settings' device remapping).
std::optional<std::string> device_name(DeviceListProvider& devices, int index);

// descrivideviceaudio: -2 UI text 929, -1 "Webcast", 0 "Vorna Ruduze Mix"; 1..500 the device as
// "<index> - <name> - <kHz>KHz", " - <n>ch" when it has not 2 channels, "Loopback " in front of a
// loopback device, and its flags; "" for a code without a device (flags 0).
std::string descrivideviceaudio(DeviceListProvider& devices, const LanguageTexts& texts, std::int32_t code,
                                std::uint32_t* flags = nullptr);

// One entry of a choice list: its text and its item data.
struct Choice {
    std::string text;
    std::int32_t data = 0;
};

// riempicbaudioout: "Webcast" (when asked) and "Vorna Ruduze Mix", then every enabled device that is
// plugged in, an output and not a loopback device. In log mode the fixed entries are left out and
// every device text is written to the main log. Entries are appended to `out` as they are found,
// so a failing enumeration leaves the list as far as it got.
void output_device_choices(DeviceListProvider& devices, const LanguageTexts& texts, bool with_webcast,
                           bool log_mode, std::vector<Choice>& out);
// riempicbaudioin: "Webcast" and "Vorna Ruduze Mix" as asked (UI text 929 with code -2 when neither),
// the enabled plugged-in inputs that are not loopback devices, then, with loopback_inputs, the
// enabled loopback inputs.
void input_device_choices(DeviceListProvider& devices, const LanguageTexts& texts, bool with_mix,
                          bool with_webcast, bool loopback_inputs, bool log_mode, std::vector<Choice>& out);

// What a device change asks of the audio engine (the audio cards; see DevicelessCardEngine).
class CardEngine {
public:
    virtual ~CardEngine() = default;
    // Card 8: frees the recorder's input stream, starts the recording device of card 8 again and
    // attaches the new stream to card 8's mixer.
    virtual void restart_recorder_input() = 0;
    // Stops and frees the device output of that device code for the card unless another card uses it.
    virtual void free_wasapi_card(std::int32_t device_code, int card) = 0;
    // Starts the card on its device code; non-zero on success.
    virtual std::int32_t init_card(int card) = 0;
    // Reads the device's channel count, fits the card's channel pairs to it and stores the count.
    virtual void verificacanali(int card) = 0;
    // Opens the card properties window for the card (cmdconfigcard_Click).
    virtual void cmdconfigcard_Click(int card) = 0;
    // Hides the card properties window when it exists.
    virtual void hide_card_properties_window() = 0;
    // Opens an element in the pre-listen window (apri_preascolto with the element and -1).
    virtual void apri_preascolto(const playout_element& element, int mode) = 0;
    // The fade-out of the events on EXT output card 1..4 (kept with the card settings); nothing for
    // another card.
    virtual void set_ext_fade_out(int card, float seconds) = 0;
};

// The card engine of a program without the audio engine (a test's program of a few parts): no device
// is opened or freed and no window opens (init_card gives 0); verificacanali fits the pairs from the
// device list itself (fit_card_channels) and an EXT card keeps its fade-out.
class DevicelessCardEngine final : public CardEngine {
public:
    DevicelessCardEngine(CardTable cards, DeviceListProvider& devices) : cards_(cards), devices_(devices) {}
    void restart_recorder_input() override;
    void free_wasapi_card(std::int32_t device_code, int card) override;
    std::int32_t init_card(int card) override;
    void verificacanali(int card) override;
    void cmdconfigcard_Click(int card) override;
    void hide_card_properties_window() override;
    void set_ext_fade_out(int card, float seconds) override;
    void apri_preascolto(const playout_element& element, int mode) override;

private:
    CardTable cards_;
    DeviceListProvider& devices_;
};

// cbaudioselect_Click without the controls: when forced (the combo's Tag "1") or the chosen code
// differs from the card's, the card takes the code, the chosen text as its device name (128
// characters) and an empty device id, the engine re-initialises it (card 8: the recorder's input;
// cards 10..15: the old and the new device output, then the card), and its channels are read again.
// Returns true when the card was changed.
bool apply_device_choice(CardTable cards, int card, std::int32_t code, std::string_view text, bool forced,
                         CardEngine& engine);

// cmdapplicadevicemask_Click without the controls: the ticked pairs (index 0 = pair 1) become the
// card's pairs (an input card, below 10, keeps only the first ticked pair; cards 27..29 always pair
// 1 only); the other bits of the mask stay. A buffer position of 0..3 becomes the buffer choice.
void apply_channel_pairs(card_record& record, int card, const std::array<bool, 4>& ticked,
                         int buffer_position);

// The channel count of a device code's device (2 for codes below 1 or without a device), and
// verificacanali's fitting of the card's pairs to it.
int device_channel_count(DeviceListProvider& devices, std::int32_t code);
void fit_card_channels(card_record& card, int channel_count);

// " - ch1/2", " - ch3/4", " - ch5/6", " - ch7/8" for bits 1..4 in that order.
std::string channel_pairs_text(std::uint32_t mask);
// 1 " - Buffer Low", 2 " - Buffer Normal", 3 " - Buffer High", else "".
std::string buffer_choice_text(std::int32_t choice);
// For a card whose device code is above 0, its pairs' and buffer's texts; "" otherwise.
std::string card_channels_text(const card_record& card);

// riempicbcodec's entries: presets 15..26, 33..41, 0..11, 42..43 and (unless without_wav) 44..45
// whose name is not empty (with stereo_only, only those with 2 channels), each as describe(number).
std::vector<Choice> encoder_choices(std::span<const encoder_preset> table, bool without_wav, bool stereo_only,
                                    const std::function<std::string(int number)>& describe);

// riempicbposizionevideo's entries: UI text 500 with 0 (when asked for), then the positions 1, 10,
// 2, 3, 11, 4, 5, 6, 7, 12, 8, 9, 13, 14 with their texts.
std::vector<Choice> video_position_choices(const LanguageTexts& texts, bool with_none);

// cmdpreascoltomixer_Click's element: a blank element of kind 5 whose sub-type is n and whose file
// name is "EXT" followed by n.
playout_element input_prelisten_element(int n);

}  // namespace vorna
