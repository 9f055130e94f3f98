// descrivi_proprieta and the captions of the properties group.
#include "remote/playlists/properties_description.h"

#include <cmath>
#include <exception>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/playlists/text_upper.h"
#include "remote/settings/settings_state.h"

namespace vorna {

namespace {

// Puts the properties group of an element into one line of text and supplies the captions that
// line is made of. descrivi_proprieta is the way in: it runs describe under a catch, and describe
// adds piece after piece to an Items buffer, so the order of its statements is the order of the
// words on screen. When the rules ask for it, add_flags_and_signals continues in the same buffer
// with words from the caption functions further down. The rules in the context choose between the
// two wordings, and nothing is kept between calls.
std::string T(const LanguageTexts& texts, int n) { return cut_and_trim(texts.text(n)); }

std::string number(long long n) { return std::to_string(n); }

// Names of the cue points a start or stop mode names (1 Intro .. 4 Outro; others Start).
std::string cue_name(const LanguageTexts& t, int mode) {
    // Values outside 1 to 4 fall to text 617. The start-mode caller passes any value above 0; the
    // stop-mode caller tests for 1 to 4 first, so it cannot reach the default.
    switch (mode) {
        case 1:
            return T(t, 171);
        case 2:
            return T(t, 170);
        case 3:
            return T(t, 362);
        case 4:
            return T(t, 832);
        default:
            return T(t, 617);
    }
}

std::string position_name(const LanguageTexts& t, int code) {
    // Indexed directly by the position code; entry 0 is a filler that the range check keeps out.
    // Code 5, for example, gives text 561.
    static constexpr int kTexts[15] = {0,   562, 977,  563,  979,  561,  980, 564,
                                       978, 565, 1414, 1417, 1419, 1418, 557};
    return code >= 1 && code <= 14 ? T(t, kTexts[code]) : std::string();
}

// "The text built so far, with sep before each further item."
class Items {
public:
    explicit Items(std::string sep = " - ") : sep_(std::move(sep)) {}
    // An empty item still costs a separator once there is text, which is why callers test for
    // empty captions first. Text put in by append counts as well, so the next add after it starts
    // with the separator.
    void add(const std::string& item) {
        if (!text_.empty()) text_ += sep_;
        text_ += item;
    }
    void append(const std::string& raw) { text_ += raw; }
    const std::string& text() const { return text_; }

private:
    std::string sep_;
    std::string text_;
};

// The signal part of one end: signal bits with their index, Velleman bits, the command.
std::string signals_text(const LanguageTexts& t, std::uint16_t bits, std::uint8_t index,
                         std::uint8_t velleman, const std::string& command) {
    Items s;
    for (int i = 0; i <= 14; ++i) {
        if (!(bits & (1u << i))) continue;
        s.add(signal_bit_caption(t, i));
        if (i == 2 || i == 3) s.append(" (" + number(index) + ")");
    }
    for (int i = 0; i <= 6; ++i)
        if (velleman & (1u << i)) s.add(velleman_output_caption(t, i));
    if (!command.empty()) s.add(T(t, 1157) + " " + command);
    return s.text();
}

// The flag, input and signal texts of the group, each added to out.
void add_flags_and_signals(const playout_element& e, const PropertiesDescriptionContext& c, Items& out) {
    const LanguageTexts& t = c.texts;
    const element_properties& p = e.element_properties;
    for (int i = 0; i <= 31; ++i) {
        // For a stream that is plugged into a mixer the listing ends here, so bits 17 to 31 are
        // left out. The question is asked once, at this bit; without the callback the loop runs to
        // 31.
        if (i == 17 && c.channel_in_mixer && c.channel_in_mixer(e.stream)) break;
        if (!(p.flags & (1u << i))) continue;
        if (std::string caption = flag_caption(t, i); !caption.empty()) out.add(caption);
    }
    for (int i = 0; i <= 15; ++i) {
        if (!(p.input_bits & (1u << i))) continue;
        if (std::string caption = input_bit_caption(t, i); !caption.empty()) out.add(caption);
    }
    const std::string start_command = cut_and_trim(read_field(p.start_command));
    if (p.start_signal_bits != 0 || p.velleman_start_bits != 0 || !start_command.empty()) {
        const std::string s =
            signals_text(t, p.start_signal_bits, p.start_index, p.velleman_start_bits, start_command);
        // The outer test looks at raw bits, but signal bit 15 and Velleman bit 7 have no caption.
        // With just one of those set the text is empty, and this test prevents a heading with
        // nothing after it.
        if (!cut_and_trim(s).empty()) out.add(T(t, 387) + ": " + s);
    }
    const std::string end_command = cut_and_trim(read_field(p.end_command));
    if (p.end_signal_bits != 0 || p.velleman_end_bits != 0 || !end_command.empty()) {
        const std::string s =
            signals_text(t, p.end_signal_bits, p.end_index, p.velleman_end_bits, end_command);
        if (!cut_and_trim(s).empty()) out.add(T(t, 388) + ": " + s);
    }
}

std::string describe(const playout_element& e, const PropertiesDescriptionContext& c) {
    if (e.kind < element_kind::genre_request || e.kind > element_kind::speech) return {};
    const LanguageTexts& t = c.texts;
    const element_properties& p = e.element_properties;
    const PropertiesTextRules& r = c.rules;
    Items out;
    // The spot program's separator that comes whatever came before.
    const auto part = [&](const std::string& item) {
        if (r.spot_form) {
            out.append(" - " + item);
        } else {
            out.add(item);
        }
    };

    if (p.repeat != 0) {
        out.add(T(t, 91));
        // The spot form appends the play mode without a separator of its own, so the one after the
        // repeat text is written here.
        if (r.spot_form) out.append(" - ");
    }
    if (p.play_mode != 0) {
        if (r.spot_form) {
            // The spot form words modes 0 to 6; a higher mode is turned into -1, for which
            // play_mode_caption returns an empty text.
            out.append(play_mode_caption(t, p.play_mode <= 6 ? p.play_mode : -1));
        } else {
            out.add(play_mode_caption(t, p.play_mode));
        }
    }
    // Full volume and zero are not mentioned. The value is shown in percent, and nearbyint rounds
    // halves to even by default: 0.7 gives 70, and 0.125 gives 12, not 13.
    if (p.volume > 0.0f && p.volume < 1.0f)
        out.add(T(t, 267) + ":" +
                number(std::llround(std::nearbyint(static_cast<double>(p.volume) * 100.0))));
    // The studio's default counts from 0 and the element's style from 1, hence the + 1: a studio
    // default of 2 equals style 3, Standard, and is then left out in the main program's form.
    if (p.transition_style >= 1 && p.transition_style <= 4 &&
        (!r.skip_studio_defaults || p.transition_style != c.studio.default_transition_style + 1)) {
        static const char* const kStyles[5] = {"", "", "Soft", "Standard", "Hard"};
        part(T(t, 956) + ":" +
             (p.transition_style == 1 ? T(t, 929) : std::string(kStyles[p.transition_style])));
    }
    const float fade = e.cue_points.fade_out;
    // Tenths in single precision, as the values are kept.
    const float fade_tenths = fade * 10.0f, studio_tenths = c.studio.default_fade_seconds * 10.0f;
    const auto tenths = static_cast<long long>(std::trunc(fade_tenths));
    const auto default_tenths = static_cast<long long>(std::trunc(studio_tenths));
    // Both sides are compared as truncated tenths. A fade of 0.15 s becomes 1 and is dropped as
    // none; 2.54 s becomes 25, which equals a studio default of 2.5 s and is dropped when defaults
    // are skipped.
    if ((tenths < -1 || tenths > 1) && (!r.skip_studio_defaults || tenths != default_tenths)) {
        // The spot program shows the fade-out in whole seconds.
        const float shown = r.spot_form ? static_cast<float>(std::nearbyint(fade)) : fade;
        out.add("Fade out " +
                (c.fade_out_text ? c.fade_out_text(shown) : properties_fade_out_text(t, shown)));
    }
    if (p.start_mode > 0) out.add(T(t, 858) + ":" + cue_name(t, p.start_mode));
    // Joined by a blank, not by the separator, so that it reads as one item with the start point.
    // Stop mode 5, the last choice in the properties window, is not mentioned.
    if (p.stop_mode >= 1 && p.stop_mode <= 4) out.append(" " + T(t, 859) + ":" + cue_name(t, p.stop_mode));
    if (p.timer_mode != 0) out.add(T(t, 262 + p.timer_mode));
    if (r.spot_form) {
        if (p.timer_mode == 1) {
            out.append(" (" + cut_and_trim(read_field(e.title)) + ")");
            if (const std::string genre = cut_and_trim(read_field(e.label)); !genre.empty())
                out.append("(" + genre + ")");
            out.append(" ");
        }
        if (p.live_mode == 1) out.append(" !");
        if (p.live_mode == 2) out.append(" !!");
    }
    if (const std::string title = cut_and_trim(read_field(p.log_title)); !title.empty())
        part(T(t, 67) + ": " + title);
    if (p.metadata_display == 1 && (r.spot_form || c.studio.show_file_metadata == 0)) part(T(t, 949));
    // Code 0 is free placement and shows its numbers if at least one of them is set. Codes 1 to 14
    // show a place name, and higher codes add nothing.
    if (p.video_position == 0) {
        if (p.video_x > 0 || p.video_y > 0 || p.video_shrink > 0)
            part(T(t, 614) + " Video: x" + number(p.video_x) + " y" + number(p.video_y) + " w" +
                 number(p.video_shrink));
    } else if (p.video_position <= 14) {
        std::string where = position_name(t, p.video_position);
        if (p.video_shrink > 0) where += " " + T(t, 1160) + ":" + number(p.video_shrink) + "%";
        part(T(t, 614) + ":" + where);
    }
    if (r.flags_and_signals) add_flags_and_signals(e, c, out);
    return out.text();
}

}  // namespace

std::string play_mode_caption(const LanguageTexts& t, int mode) {
    static constexpr int kTexts[9] = {255, 256, 257, 861, 259, 260, 261, 1218, 1217};
    return mode >= 0 && mode <= 8 ? T(t, kTexts[mode]) : std::string();
}

std::string flag_caption(const LanguageTexts& t, int bit) {
    // Each caption: text `first`, then `between`, then text `second` when there is one. Bits 4 and 16
    // have none.
    struct Caption {
        int first;
        const char* between;
        int second;
    };
    static constexpr Caption kCaptions[32] = {
        {368, "", 0},      {869, "", 0},           {917, "", 0},       {371, "", 0},
        {0, "", 0},        {167, " ", 232},        {169, " ", 232},    {167, " ", 234},
        {169, " ", 234},   {167, " ", 412},        {169, " ", 412},    {504, "", 0},
        {53, "", 0},       {847, "", 0},           {258, "", 0},       {195, "", 0},
        {0, "", 0},        {661, " Logo Video", 0}, {169, " Logo Video", 0}, {661, " ", 611},
        {169, " ", 611},   {661, " Video ", 1434}, {169, " Video ", 1434}, {1198, "", 0},
        {1244, "", 0},     {1286, "", 0},          {1287, "", 0},      {1282, "", 0},
        {1288, " (PRO)", 0}, {1063, "", 0},        {1436, "", 0},      {1437, "", 0},
    };
    // A first text of 0 marks a bit without a caption; callers skip the empty result.
    if (bit < 0 || bit > 31 || kCaptions[bit].first == 0) return {};
    const Caption& c = kCaptions[bit];
    return T(t, c.first) + c.between + (c.second ? T(t, c.second) : std::string());
}

std::string input_bit_caption(const LanguageTexts& t, int bit) {
    if (bit >= 0 && bit <= 4) return T(t, 377) + number(bit + 1);
    // The second group counts from 1 again: bit 7 gives text 378 followed by 3.
    if (bit >= 5 && bit <= 9) return T(t, 378) + number(bit - 4);
    return {};
}

std::string signal_bit_caption(const LanguageTexts& t, int bit) {
    switch (bit) {
        case 0:
            return T(t, 385);
        case 1:
            return T(t, 389);
        case 2:
            return T(t, 386);
        case 3:
            return T(t, 390);
        case 4:
            return T(t, 860) + " " + ansi_upper_case(T(t, 913));
        case 5:
        case 7:
        case 9:
            // Odd and even bits are numbered in pairs: 5, 7, 9 give 1, 2, 3 here, and 6, 8, 10
            // give 1, 2, 3 below.
            return T(t, 944) + " " + number((bit - 3) / 2);
        case 6:
        case 8:
        case 10:
            return T(t, 945) + " " + number((bit - 4) / 2);
        case 11:
            return T(t, 1196);
        case 12:
            return T(t, 1243);
        case 13:
            return T(t, 1206);
        case 14:
            return T(t, 1207);
        default:
            return {};
    }
}

std::string velleman_output_caption(const LanguageTexts& t, int bit) {
    if (bit >= 0 && bit <= 4) return T(t, 167) + " Bit " + number(bit + 1);
    if (bit == 5) return T(t, 207);
    if (bit == 6) return T(t, 169) + " Bit";
    return {};
}

std::string properties_fade_out_text(const LanguageTexts& t, float seconds) {
    // The ranges are tested on rounded tenths, so float noise cannot move a value across a limit:
    // -10.1 s gives exactly -101.
    const auto a = std::llround(std::nearbyint(static_cast<double>(seconds) * 10.0));
    const std::string text = vb_cstr_single(seconds);
    if (a == -101) return T(t, 550);
    // One character more than the positive branch, for the minus sign: "-2.5" against "2.5".
    // substr returns what there is when the number is shorter.
    if (a >= -100 && a <= -2) return text.substr(0, 4) + " sec.";
    if (a >= 2 && a <= 100) return "+" + text.substr(0, 3) + " sec.";
    return T(t, 383);
}

std::string descrivi_proprieta(const playout_element& element, const PropertiesDescriptionContext& context) {
    try {
        // A failure costs this one description and not the drawing of the list that asked for it.
        return describe(element, context);
    } catch (...) {
        write_debug_log("Error on descrivi_proprieta " +
                        error_report_text(error_info_of(std::current_exception())) + " " +
                        cut_and_trim(read_field(element.file_name)));
        return {};
    }
}

std::string ListPropertiesText::descrivi_proprieta(const playout_element& element) {
    // Built anew for each call because it holds references to the current texts and studio block;
    // the lambda is used only while the call runs. The fade-out callback stays empty, which
    // selects properties_fade_out_text, and the rules keep their main-program defaults.
    const PropertiesDescriptionContext c{
        config_.texts, *config_.studio_settings,
        [this](std::uint32_t stream) { return media_.channel_in_mixer(stream); }, {}};
    return vorna::descrivi_proprieta(element, c);
}

}  // namespace vorna
