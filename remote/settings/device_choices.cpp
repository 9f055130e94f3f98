// Device lists, device changes, channel pairs, encoder and video-position lists of the device combos.
#include "remote/settings/device_choices.h"

#include <cstring>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"

namespace vorna {

namespace {

// Pair n of a card's channels is bit n of its mask, so 0x1E (2 + 4 + 8 + 16) covers pairs 1 to 4.
// Bit 0 and the bits above 4 are not pairs and have to survive every change made here.
constexpr std::uint32_t kPairBits = 0x1E;  // bits 1..4

// The three filters exclude each other through the input and loopback flags, so a device passes at
// most one of them.
bool takes_output(std::uint32_t f) {
    return (f & audio::device_enabled) && !(f & audio::device_unplugged) && !(f & audio::device_input) &&
           !(f & audio::device_loopback);
}
bool takes_input(std::uint32_t f) {
    return (f & audio::device_enabled) && !(f & audio::device_unplugged) && (f & audio::device_input) &&
           !(f & audio::device_loopback);
}
// Unlike the two filters above, this one does not look at device_unplugged.
bool takes_loopback_input(std::uint32_t f) {
    return (f & audio::device_enabled) && (f & audio::device_input) && (f & audio::device_loopback);
}

// Codes 1..500 in order, stopping at the first code without a device text.
template <class Take>
void walk_devices(DeviceListProvider& devices, const LanguageTexts& texts, bool log_mode, Take take,
                  std::vector<Choice>& out) {
    for (std::int32_t code = 1; code <= kLastDeviceCode; ++code) {
        std::uint32_t flags = 0;
        const std::string text = descrivideviceaudio(devices, texts, code, &flags);
        // A device's text is never empty because it always holds the separators, so an empty text
        // means there is no device at this code. A device the filter refuses is only skipped and
        // does not end the walk.
        if (text.empty()) break;
        if (!take(flags)) continue;
        if (log_mode)
            write_debug_log(text);
        else
            out.push_back({text, code});
    }
}

}  // namespace

std::optional<audio::DeviceInfo> FixedDeviceList::device(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= devices_.size()) return std::nullopt;
    return devices_[static_cast<std::size_t>(index)];
}

std::optional<audio::DeviceInfo> KitDeviceList::device(int index) {
    // The two functions are tested before they are called. The count is asked anew each time, and
    // info_ may still refuse an index below it, which also gives nullopt.
    if (index < 0 || !count_ || !info_ || index >= count_()) return std::nullopt;
    audio::DeviceInfo info;
    if (!info_(index, info)) return std::nullopt;
    return info;
}

std::optional<std::string> device_name(DeviceListProvider& devices, int index) {
    const auto d = devices.device(index);
    if (!d) return std::nullopt;
    return d->name;
}

// Codes are one above the index shown in the text: code 3 asks for index 2 and may give "2 - Line
// - 48KHz - 6ch". The rate is divided as an integer, so 44100 shows as 44KHz.
std::string descrivideviceaudio(DeviceListProvider& devices, const LanguageTexts& texts, std::int32_t code,
                                std::uint32_t* flags) {
    // Cleared before any return, so the fixed entries and missing devices report no flags.
    if (flags) *flags = 0;
    switch (code) {
        case kDeviceCodeNone:
            return texts.text(929);
        case kDeviceCodeWebcast:
            return kWebcastText;
        case kDeviceCodeMix:
            return kMixText;
        default:
            break;
    }
    if (code < 1 || code > kLastDeviceCode) return {};
    const auto d = devices.device(code - 1);
    if (!d) return {};
    std::string text =
        std::to_string(code - 1) + " - " + d->name + " - " + std::to_string(d->mix_freq / 1000) + "KHz";
    if (d->mix_chans != 2) text += " - " + std::to_string(d->mix_chans) + "ch";
    if (d->flags & audio::device_loopback) text = "Loopback " + text;
    if (flags) *flags = d->flags;
    return text;
}

void output_device_choices(DeviceListProvider& devices, const LanguageTexts& texts, bool with_webcast,
                           bool log_mode, std::vector<Choice>& out) {
    if (!log_mode) {
        if (with_webcast) out.push_back({kWebcastText, kDeviceCodeWebcast});
        out.push_back({kMixText, kDeviceCodeMix});
    }
    walk_devices(devices, texts, log_mode, takes_output, out);
}

void input_device_choices(DeviceListProvider& devices, const LanguageTexts& texts, bool with_mix,
                          bool with_webcast, bool loopback_inputs, bool log_mode, std::vector<Choice>& out) {
    if (!log_mode) {
        if (with_webcast) out.push_back({kWebcastText, kDeviceCodeWebcast});
        if (with_mix) out.push_back({kMixText, kDeviceCodeMix});
        // Keeps a selectable first entry in the list when neither fixed source was asked for.
        if (!with_mix && !with_webcast) out.push_back({texts.text(929), kDeviceCodeNone});
    }
    walk_devices(devices, texts, log_mode, takes_input, out);
    // A second walk from code 1, so the loopback inputs come after all ordinary ones instead of
    // being mixed in by code.
    if (loopback_inputs) walk_devices(devices, texts, log_mode, takes_loopback_input, out);
}

void DevicelessCardEngine::restart_recorder_input() {}
void DevicelessCardEngine::free_wasapi_card(std::int32_t, int) {}
std::int32_t DevicelessCardEngine::init_card(int) { return 0; }
// Works from the device code already stored in the card, so the code must be set before this is
// called.
void DevicelessCardEngine::verificacanali(int card) {
    if (card < 0 || card >= card_index::count) return;
    card_record& c = cards_[static_cast<std::size_t>(card)];
    fit_card_channels(c, device_channel_count(devices_, c.card_device_code));
}
void DevicelessCardEngine::cmdconfigcard_Click(int) {}
void DevicelessCardEngine::hide_card_properties_window() {}
void DevicelessCardEngine::set_ext_fade_out(int card, float seconds) {
    if (card >= 1 && card <= 4) cards_[static_cast<std::size_t>(card)].ext_fade_out = seconds;
}
void DevicelessCardEngine::apri_preascolto(const playout_element&, int) {}

bool apply_device_choice(CardTable cards, int card, std::int32_t code, std::string_view text, bool forced,
                         CardEngine& engine) {
    if (card < 0 || card >= card_index::count) return false;
    card_record& c = cards[static_cast<std::size_t>(card)];
    // Choosing the same device again does nothing unless forced, which runs the whole
    // re-initialisation with an unchanged code.
    if (!forced && code == c.card_device_code) return false;
    const std::int32_t old = c.card_device_code;
    c.card_device_code = code;
    write_field(c.card_device_name, text);
    write_field(c.card_device_id, "");
    c.device_change_mark = 0;
    if (card == card_index::recorder_input) {
        engine.restart_recorder_input();
    } else if (card >= 10 && card <= 15) {
        // The record names the device being freed during each call. When card 12 goes from code 3
        // to 5, it holds 3 while 3 is freed, then 5 while 5 is freed, and keeps 5 for the start.
        // The result of init_card is not used, so the card keeps the new code either way.
        c.card_device_code = old;
        engine.free_wasapi_card(old, card);
        c.card_device_code = code;
        engine.free_wasapi_card(code, card);
        engine.init_card(card);
    }
    // Comes last, when the card holds its final code, and runs for every valid card, including
    // those that need no restart above.
    engine.verificacanali(card);
    return true;
}

void apply_channel_pairs(card_record& c, int card, const std::array<bool, 4>& ticked, int buffer_position) {
    // Starting from the stored mask keeps the bits that are not pairs. With pairs 2 and 3 ticked,
    // card 3 ends with pair bits 0x4 and card 12 with 0xC; with nothing ticked, both end with
    // none.
    std::uint32_t mask = c.card_channel_pairs;
    for (int n = 1; n <= 4; ++n) {
        const std::uint32_t bit = 1u << n;
        if (ticked[static_cast<std::size_t>(n - 1)]) {
            mask |= bit;
            if (card < 10) {  // an input card records one pair: the first ticked one
                // Drops the pairs left over from the old mask as well, since the break skips the
                // boxes that would have cleared them.
                mask = (mask & ~kPairBits) | bit;
                break;
            }
        } else {
            mask &= ~bit;
        }
    }
    // A position outside 0..3, such as -1, leaves the stored choice alone.
    if (buffer_position >= 0 && buffer_position <= 3) c.card_buffer_choice = buffer_position;
    // Placed after the loop so that it overrides whatever was ticked.
    if (card >= 27 && card <= 29) mask = (mask & ~kPairBits) | 0x2;
    c.card_channel_pairs = mask;
}

int device_channel_count(DeviceListProvider& devices, std::int32_t code) {
    // The fixed sources and unknown devices count as stereo, so fitting a card to them leaves it
    // on pair 1.
    if (code < 1 || code > kLastDeviceCode) return 2;
    const auto d = devices.device(code - 1);
    return d ? d->mix_chans : 2;
}

// Pair n stays only if the device has at least its first channel, 2n - 1: pair 4 needs 7 channels,
// pair 3 needs 5 and pair 2 needs 3. Below 3 channels pair 1 is also switched on, so a mask of
// 0x1C on a stereo device becomes 0x2.
void fit_card_channels(card_record& c, int n) {
    std::uint32_t mask = c.card_channel_pairs;
    if (n < 7) mask &= ~(1u << 4);
    if (n < 5) mask &= ~(1u << 3);
    if (n < 3) mask = (mask & ~(1u << 2)) | (1u << 1);
    c.card_channel_pairs = mask;
    c.card_channel_count = n;
}

// Several pairs follow one another: 0x6 gives " - ch1/2 - ch3/4".
std::string channel_pairs_text(std::uint32_t mask) {
    static constexpr const char* kPairs[] = {" - ch1/2", " - ch3/4", " - ch5/6", " - ch7/8"};
    std::string out;
    for (int n = 1; n <= 4; ++n)
        if (mask & (1u << n)) out += kPairs[n - 1];
    return out;
}

std::string buffer_choice_text(std::int32_t choice) {
    switch (choice) {
        case 1:
            return " - Buffer Low";
        case 2:
            return " - Buffer Normal";
        case 3:
            return " - Buffer High";
        default:
            return {};
    }
}

std::string card_channels_text(const card_record& c) {
    // The fixed sources have codes of 0 or less and show neither pairs nor buffer.
    if (c.card_device_code <= 0) return {};
    return channel_pairs_text(c.card_channel_pairs) + buffer_choice_text(c.card_buffer_choice);
}

std::vector<Choice> encoder_choices(std::span<const encoder_preset> table, bool without_wav, bool stereo_only,
                                    const std::function<std::string(int number)>& describe) {
    struct Range {
        int first, last;
    };
    // The order of the ranges is the order of the list, not that of the preset numbers.
    std::vector<Range> ranges = {{15, 26}, {33, 41}, {0, 11}, {42, 43}};
    if (!without_wav) ranges.push_back({44, 45});
    std::vector<Choice> out;
    for (const Range& r : ranges) {
        for (int n = r.first; n <= r.last; ++n) {
            // A table shorter than the ranges just gives fewer entries.
            if (n < 0 || static_cast<std::size_t>(n) >= table.size()) continue;
            const encoder_preset& p = table[static_cast<std::size_t>(n)];
            if (read_field(p.name).empty()) continue;
            if (stereo_only && p.channels != 2) continue;
            // The item data is the preset's index in the table, so it stays right although skipped
            // presets shift the list positions. Without a describe function the preset's own name
            // is shown.
            out.push_back({describe ? describe(n) : read_field(p.name), n});
        }
    }
    return out;
}

std::vector<Choice> video_position_choices(const LanguageTexts& texts, bool with_none) {
    // Each pair is a position code and the number of its UI text. The codes are out of sequence,
    // so a selection has to be read from the item data, not from its place in the list.
    static constexpr std::pair<std::int32_t, int> kPositions[] = {
        {1, 562}, {10, 1414}, {2, 977},   {3, 563}, {11, 1417}, {4, 979},   {5, 561},
        {6, 980}, {7, 564},   {12, 1419}, {8, 978}, {9, 565},   {13, 1418}, {14, 557},
    };
    std::vector<Choice> out;
    if (with_none) out.push_back({texts.text(500), 0});
    for (const auto& [code, text] : kPositions) out.push_back({texts.text(text), code});
    return out;
}

playout_element input_prelisten_element(int n) {
    playout_element e;
    // Zeroes the whole record first, so every field not set below is blank.
    std::memset(&e, 0, sizeof e);
    e.kind = element_kind::event;
    // The sub-type keeps only 8 bits, so n has to lie in 0..255 to agree with the number in the
    // file name.
    e.sub_type = static_cast<std::uint8_t>(n);
    write_field(e.file_name, "EXT" + std::to_string(n));
    return e;
}

}  // namespace vorna
