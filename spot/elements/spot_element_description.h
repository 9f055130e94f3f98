// The spot program's text form of an element (descrivioggetto) and the small texts beside it.
//
// It stands on the main program's description pieces: the same result (ElementDescription), the same
// properties text with the spot program's wording rules (kSpotPropertiesText), the same flag, input
// and signal captions, random-song and agenda texts. What the spot program does otherwise: it knows no
// archive songs, no live connections and no output cards; it always lists the flags and signals; it
// recognises an event's kind from its name with its own rules (case counts, the last match wins); and
// it colours an item by its validity state on the date shown.
//
// Describing never changes the element. The three changes the studio's original program made while
// describing (a blank colour word, an event's kind recognised from its name, a random song's voice
// play mode) are made once when the data are loaded, by settle_described_fields, whose caller sets the
// modified flag when it answers true.
//
// Threading contract: user-interface thread; reads its tables only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/playlists/element_lists.h"
#include "remote/records/catalogue_records.h"
#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"
#include "remote/records/spot_records.h"
#include "remote/songs/validity_rules.h"
#include "spot/customers/spot_data_tables.h"
#include "spot/schedule/item_descriptions.h"

namespace vorna {

// Picture numbers of the spot program's image list that the description gives.
namespace spot_icon {
inline constexpr int random_song = 2, event = 3, random_file = 4, url = 6, program = 7, speech = 8;
inline constexpr int announcement = 9, minilist = 10, expired = 11, hourly_breaks_on = 16;
inline constexpr int voice_track = 20, voice_intro = 21, media_file = 23, background = 26;
inline constexpr int background_stop = 27, voice_outro = 43, video = 45, video_site = 46;
inline constexpr int picture = 47, microphone = 49, timed_event = 50;
}  // namespace spot_icon

// Colours of the description (Windows values, red in the low byte).
inline constexpr std::uint32_t kSpotExpiredText = element_rgb(180, 0, 0);
inline constexpr std::uint32_t kSpotCustomerBack = element_rgb(103, 60, 60);
inline constexpr std::uint32_t kSpotNewsBack = element_rgb(32, 74, 35);
inline constexpr std::uint32_t kSpotMinilistText = element_rgb(149, 145, 121);
inline constexpr std::uint32_t kSpotRandomFileText = element_rgb(205, 205, 255);

// What the description reads.
struct SpotDescriptionTables {
    const LanguageTexts& texts;
    const studio_settings_block& studio;  // the genre colours
    std::span<const url_entry> urls;      // entries 1..255 name URL items
    std::span<const agenda_record> agenda;
    HolidayTable holidays;
    // The day number of today (date 0).
    std::function<std::int32_t()> today;
    // The name of song language 1..255 for random-song texts; empty: none.
    std::function<std::string(int language)> language_name;
};

// The event code the spot program recognises from an event's trimmed name (case counts; the language
// texts are trimmed and upper-cased; the last matching test wins): "EXT<n>" n (at most 253), 6, 7, 8,
// 9, 10, 11, 12, 14, 15, 16, 17, else 254.
std::uint8_t spot_event_code_of_name(std::string_view name, const LanguageTexts& texts);

// play_mode_text: modes 0..6 (language texts 255, 256, 257, 861, 259, 260, 261), else "".
std::string spot_play_mode_text(const LanguageTexts& texts, int mode);

// The three changes made when data are loaded (see above); true when the element changed.
bool settle_described_fields(playout_element& element, const LanguageTexts& texts);
// The same over slots 0..39 of every break or customer record; true when one changed.
bool settle_record_items(std::span<sequence_record> breaks, const LanguageTexts& texts);
bool settle_record_items(std::span<customer_record> customers, const LanguageTexts& texts);
// The same over the banners.
bool settle_record_items(std::span<playout_element> banners, const LanguageTexts& texts);

class SpotElementDescriber final : public ItemDescriptions {
public:
    explicit SpotElementDescriber(SpotDescriptionTables tables) : t_(std::move(tables)) {}

    // ItemDescriptions: describe's line text on the day.
    std::string item_description(const playout_element& item, std::int32_t day) const override {
        return describe(item, day).line_text;
    }

    // descrivioggetto: the five results for the element on the date (0: today). A failure logs "Error
    // on descrivioggetto <error> <file>" and gives what was built so far.
    ElementDescription describe(const playout_element& element, double date) const;
    // descrivi_proprieta: the element's properties text, without the flags and signals.
    std::string describe_properties(const playout_element& element) const;

private:
    void build(const playout_element& e, double date, ElementDescription& d) const;
    SpotDescriptionTables t_;
};

}  // namespace vorna
