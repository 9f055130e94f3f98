// The spot program's command numbering, page bars and picker confirmations.
#include "spot/main/spot_commands.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/element_ops.h"
#include "remote/settings/message_window.h"
#include "spot/schedule/break_schedule.h"

namespace vorna {

namespace {

// Both ends belong to the range, so an owner with a single number has first equal to last, as in
// {165, 165}. The ranges do not overlap, so their order has no effect as long as a new one keeps
// clear of the others.
struct OwnerRange {
    int first;
    int last;
    SpotCommandOwner owner;
};
// First match wins.
constexpr OwnerRange kOwnerRanges[] = {
    {0, 9, SpotCommandOwner::schedule},
    {10, 17, SpotCommandOwner::sequence_content},
    {20, 27, SpotCommandOwner::customers},
    {30, 37, SpotCommandOwner::news},
    {40, 59, SpotCommandOwner::customer_card},
    {60, 69, SpotCommandOwner::banners},
    {150, 157, SpotCommandOwner::recorder},
    {160, 161, SpotCommandOwner::random_song},
    {165, 165, SpotCommandOwner::random_file_confirm},
    {180, 182, SpotCommandOwner::speech},
    {190, 190, SpotCommandOwner::event_confirm},
    {191, 191, SpotCommandOwner::url_confirm},
    {290, 290, SpotCommandOwner::video_site_confirm},
    {370, 379, SpotCommandOwner::remote_search},
};

// The schedule owns 0 to 9, but 3 and 4 have no button on this page. The tables have static
// storage, which is what lets spot_page_buttons hand out spans of them.
constexpr SpotPageButton kBreaks[] = {
    {0, ":nuovo-icona", 597},      {1, ":duplica-icona", 269},          {2, ":elimina-icona", 417},
    {5, ":calendario-icona", 240}, {6, ":proprieta-icona", 136},        {7, ":selezionatutto-icona", 148},
    {8, ":esportacsv", 613, true}, {9, ":visualizzatutto-icona", 1006},
};
constexpr SpotPageButton kContents[] = {
    {10, ":aggiungi-icona", 580},   {11, ":sostituisci-icona", 461},      {12, ":elimina-icona", 287},
    {13, ":calendario-icona", 240}, {14, ":proprieta-icona", 136},        {15, ":selezionatutto-icona", 148},
    {16, ":esportacsv", 613, true}, {17, ":visualizzatutto-icona", 1006},
};
// SpotCustomers::make_page fetches buttons 21 and 27 from the main window by number, so a
// renumbering here has to be repeated there.
constexpr SpotPageButton kCustomers[] = {
    {20, ":aggiungi-icona", 3},     {21, ":elimina-icona", 417},          {24, ":selezionatutto-icona", 148},
    {25, ":esportacsv", 613, true}, {27, ":visualizzatutto-icona", 1006},
};
constexpr SpotPageButton kNews[] = {
    {30, ":inseriscinotizie", 580}, {31, ":registratore48", 513},         {32, ":aggiungialserver", 1327},
    {33, ":rinominanotizia", 346},  {34, ":elimina-icona", 417},          {35, ":refresh48", 62},
    {36, ":audioeditor48", 516},    {37, ":visualizzatutto-icona", 1006},
};
constexpr SpotPageButton kBanners[] = {
    {60, ":aggiungi-icona", 580},   {61, ":sostituisci-icona", 461},      {62, ":elimina-icona", 287},
    {63, ":calendario-icona", 240}, {64, ":proprieta-icona", 136},        {65, ":selezionatutto-icona", 148},
    {66, ":esportacsv", 613, true}, {67, ":visualizzatutto-icona", 1006},
};

// The width the page's filters take from the tab strip, and how many pitches share the rest.
struct PitchRule {
    // Pixels taken off the strip width before the rest is shared out.
    int reserved;
    // Must not be zero: spot_button_pitch divides by it.
    int divisor;
};
// Indexed by page number, in the same order as the cases of spot_page_buttons.
constexpr PitchRule kPitch[kSpotPages] = {{400, 10}, {580, 8}, {580, 5}, {280, 8}, {580, 8}};

// Takes the texts in the order hours, minutes, seconds, as SpotEventValues::duration_texts holds
// them.
std::int32_t hms_seconds(const std::array<std::string, 3>& t) { return hms_to_seconds(t[0], t[1], t[2]); }

bool slot_empty(const playout_element& e) { return e.kind == element_kind::empty; }

}  // namespace

// Scans the ranges in order. A number in a gap, such as 18 or 100, and a negative one match
// nothing and give none.
SpotCommandOwner spot_command_owner(int index) {
    for (const OwnerRange& r : kOwnerRanges)
        if (index >= r.first && index <= r.last) return r.owner;
    return SpotCommandOwner::none;
}

// The switch has no default, so a compiler can warn when a new owner lacks its name. The none
// owner leaves the switch and gets the empty name.
std::string_view spot_command_owner_name(SpotCommandOwner owner) {
    switch (owner) {
        case SpotCommandOwner::schedule:
            return "Spot break schedule: schedule_command_bar";
        case SpotCommandOwner::sequence_content:
            return "Spot break contents: sequence_content_command_bar";
        case SpotCommandOwner::customers:
            return "Spot customers tab: pulsanticliente_Click";
        case SpotCommandOwner::news:
            return "Spot news: news_command_bar";
        case SpotCommandOwner::customer_card:
            return "Spot customer card: customer_card_command";
        case SpotCommandOwner::banners:
            return "Spot banners: banner_command_bar";
        case SpotCommandOwner::recorder:
            return "Spot recorder: recorder_command";
        case SpotCommandOwner::random_song:
            return "Spot random song: insert_random_song_request";
        case SpotCommandOwner::random_file_confirm:
            return "Spot pickers: sceltacasuali";
        case SpotCommandOwner::speech:
            return "Spot speech: speech_window_buttons";
        case SpotCommandOwner::event_confirm:
            return "Spot pickers: dimmievento";
        case SpotCommandOwner::url_confirm:
            return "Spot pickers: sceltaurl";
        case SpotCommandOwner::video_site_confirm:
            return "Spot pickers: importaplaylistyoutube";
        case SpotCommandOwner::remote_search:
            return "Spot remote search: remote_search";
        case SpotCommandOwner::none:
            break;
    }
    return "";
}

// A page outside 0 to 4 gives an empty span, so a loop over the result simply does nothing.
std::span<const SpotPageButton> spot_page_buttons(int page) {
    switch (page) {
        case 0:
            return kBreaks;
        case 1:
            return kContents;
        case 2:
            return kCustomers;
        case 3:
            return kNews;
        case 4:
            return kBanners;
        default:
            return {};
    }
}

std::string spot_button_caption(const SpotPageButton& button, const LanguageTexts& texts) {
    std::string caption = texts.text(button.caption_text);
    if (button.csv_suffix) caption += " .csv";
    return caption;
}

// For page 0 and a strip of 1400 pixels the pitch is (1400 - 400) / 10 = 100. An unknown page gets
// the minimum of 60.
int spot_button_pitch(int page, int tab_width) {
    if (page < 0 || page >= kSpotPages) return 60;
    const PitchRule& r = kPitch[page];
    // The lower bound also covers a strip narrower than the reserved width, where the quotient is
    // zero or negative: page 0 at 300 pixels gives -10, hence 60.
    return std::max(60, (tab_width - r.reserved) / r.divisor);
}

// With slots 1 to 3 in use and current_slot 5, the slot moves back to 4 and is filled there. With
// current_slot 2, the elements of 2 and 3 move to 3 and 4 and slot 2 gets the template.
bool open_break_slot(SpotDataTables& spot, sequence_record& sequence, const LanguageTexts& texts,
                     OperatorMessages& messages) {
    // A reference, so the move back is written to the shared current_slot. place_picked_element
    // later stores at that position. The move remains even when the break turns out to be full.
    std::int32_t& slot = spot.current_slot;
    while (slot > kFirstSpotSlot && slot_empty(sequence.slots[slot - 1])) --slot;
    // The shift overwrites the last slot, so it has to be empty or its element would be lost.
    if (!slot_empty(sequence.slots[kLastSpotSlot])) {
        messages.show_message(texts.text(580), texts.text(626), kMessageError);
        return false;
    }
    // Runs from the last slot downwards so that each element is copied before its own slot is
    // overwritten. Running upwards would repeat the element of the opened slot through the rest of
    // the break.
    for (int s = kLastSpotSlot; s > slot; --s) sequence.slots[s] = sequence.slots[s - 1];
    sequence.slots[slot] = spot.element_template[0];
    return true;
}

SpotPickers::SpotPickers(SpotDataTables& spot, BreakTables& breaks, const MediaTables& media,
                         const LanguageTexts& texts, OperatorMessages& messages, BreakSchedule& schedule,
                         std::function<void()> refresh_page)
    : spot_(spot),
      breaks_(breaks),
      media_(media),
      texts_(texts),
      messages_(messages),
      schedule_(schedule),
      refresh_page_(std::move(refresh_page)) {}

// Break -1 together with a customer above 0 means that a customer's list is being edited. Any
// other negative break, or -1 without such a customer, is no target.
SpotPickers::Target SpotPickers::target() const {
    if (spot_.current_break == -1 && spot_.current_customer > 0) return Target::customer;
    if (spot_.current_break < 0) return Target::none;
    // Tested after the negative case, because the cast would turn a negative index into a huge
    // one.
    if (static_cast<std::size_t>(spot_.current_break) >= breaks_.sequence_table.size()) return Target::none;
    if (spot_.current_slot < kFirstSpotSlot || spot_.current_slot > kLastSpotSlot) return Target::none;
    return Target::break_slot;
}

// Each confirmation calls this before it fills its element and gives up on false. On true,
// current_slot is the slot that place_picked_element will write: an opened one when inserting, the
// existing one when replacing.
bool SpotPickers::open_target() {
    // Checked before a slot is opened: a picked element never goes into a customer, and a slot that
    // cannot take it is never opened (no empty hole is left behind).
    switch (target()) {
        case Target::customer:
            messages_.show_message(texts_.text(580), texts_.text(1483), kMessageError);
            return false;
        case Target::none:
            write_debug_log("Picked element: no commercial break chosen (break " +
                            std::to_string(spot_.current_break) + ", slot " +
                            std::to_string(spot_.current_slot) + ")");
            return false;
        case Target::break_slot:
            break;
    }
    // A replacement overwrites the element in place, so nothing is shifted and a full break is no
    // obstacle.
    if (spot_.replace_mode != 0) return true;
    return open_break_slot(spot_, breaks_.sequence_table[static_cast<std::size_t>(spot_.current_break)],
                           texts_, messages_);
}

void SpotPickers::refresh() {
    if (refresh_page_) refresh_page_();
}

// The element passed in is changed by the calendar fitting. The further changes for an insertion
// or a replacement are made on a copy, and that copy is what gets stored.
bool SpotPickers::place_picked_element(playout_element& e) {
    // Repeated here because this member is public and can be called without open_target. The page
    // is refreshed even when nothing is stored.
    if (target() != Target::break_slot) {
        refresh();
        return false;
    }
    // The element's weekdays, day rules and months fitted to the break's band.
    schedule_.autoset_calendar_from_sequence(e, spot_.current_break);
    // Copied after the fitting, so an inserted element keeps the fitted calendar except for the
    // first day and the hour mask set below.
    playout_element stored = e;
    if (spot_.replace_mode == 0) {
        write_field(stored.element_properties.log_title, "");
        write_field(stored.element_properties.log_comment, "");
        stored.validity_rule.first_day = today_day_number();
        stored.validity_rule.hour_mask = 0x7FFFFFFF;
    } else {
        // Entry 0 of the clipboard must hold the element being replaced before a confirmation runs
        // with replace_mode set.
        const playout_element& replaced = spot_.object_clipboard[0];
        const std::int32_t wait_time = stored.validity_rule.last_day;
        // This replaces the whole property block, so property values set by a confirmation, such
        // as the play mode of a random file, last only for an insertion.
        stored.element_properties = replaced.element_properties;
        stored.validity_rule = replaced.validity_rule;
        // A "wait until" event keeps the time it was given in the last-day field: the replaced
        // element's calendar must not overwrite it.
        if (stored.kind == element_kind::event && stored.sub_type == event_code::wait_until_time)
            stored.validity_rule.last_day = wait_time;
    }
    schedule_.put_break_item(spot_.current_break, spot_.current_slot, stored);
    refresh();
    return true;
}

// Tab 2 describes a folder, every other tab a request built from the chooser's values. The kind is
// random_file in both cases and the sub-type tells them apart, 13 for the folder and 0 for the
// request.
bool SpotPickers::confirm_random_file(RandomFileChooserValues& v, std::uint8_t random_mode) {
    const std::string folder(trim_blanks(v.folder_text));
    // A random file from a folder without a folder is nothing to place (checked before a slot opens).
    if (v.tab == 2 && folder.empty()) {
        write_debug_log("Random file from a folder: no folder given");
        return false;
    }
    playout_element e = spot_.element_template[0];
    if (!open_target()) return false;
    e.kind = element_kind::random_file;
    write_field(e.file_name, "");
    if (v.tab == 2) {
        e.sub_type = 13;
        write_field(e.second_text, folder);
        // choice_mode is a single byte, so the index is limited to 0..255 before the cast instead
        // of wrapping round: 300 becomes 255 and -1 becomes 0.
        e.choice_mode = static_cast<std::uint8_t>(std::clamp(v.recent_index, 0, 255));
        e.table_index = 0;
    } else {
        e.sub_type = 0;
        e.day_part = 0;
        write_random_request_fields(e, v, texts_, true);
    }
    e.element_properties.play_mode = random_mode;
    return place_picked_element(e);
}

// Starts from the template, sets the sub-type and then fills the fields that this sub-type uses.
// The values are not const because a wait-until event switches the duration frame off in the
// caller's record as well.
bool SpotPickers::confirm_event(SpotEventValues& v) {
    playout_element e = spot_.element_template[0];
    const std::string name(trim_blanks(v.event_name));
    if (!open_target()) return false;
    e.kind = element_kind::event;
    // The sub-type is one byte: item data outside 0..255 is clamped to the nearest end, and no
    // chosen entry gives 254.
    e.sub_type = v.event_item ? static_cast<std::uint8_t>(std::clamp(*v.event_item, 0, 255)) : 254;
    write_field(e.file_name, name);
    write_field(e.second_text, "");
    e.break_time = -1;
    const int sub = e.sub_type;
    // The properties are set only for an insertion, since a replacement takes over those of the
    // element it replaces.
    if (sub == event_code::song_announcement) {
        if (spot_.replace_mode == 0) {
            e.element_properties.play_mode = 5;
            e.element_properties.flags |= 1u;
        }
    } else if (sub == 12 || sub == 19 || sub == 20 || (sub >= 23 && sub <= 27)) {
        write_field(e.second_text, v.live_text);
    } else if (sub == 21) {
        // Sub-type 21 carries a file path in the live text. It is split into folder and file name,
        // and the file name takes the place of the event name written above.
        write_field(e.second_text, path_folder(v.live_text));
        write_field(e.file_name, path_file_name(v.live_text));
    } else if (sub == 15) {
        e.table_index = v.agenda_item.value_or(0);
    } else if (sub == event_code::wait_until_time) {
        // The time of day travels in the last-day field, in seconds. Switching the frame off keeps
        // the same texts from being counted as a length below, so the element's duration stays 0.
        e.validity_rule.last_day = hms_seconds(v.duration_texts);
        v.duration_frame_visible = false;
    }
    // The end cue, the original length and the duration are kept equal. All three are 0 when the
    // duration frame is hidden.
    e.cue_points.end = v.duration_frame_visible ? static_cast<float>(hms_seconds(v.duration_texts)) : 0.0f;
    e.cue_points.original_length = e.cue_points.end;
    e.duration = e.cue_points.end;
    return place_picked_element(e);
}

// Address, channel type and bitrate are copied into the element, and table_index also records the
// entry they came from.
bool SpotPickers::confirm_url(const SpotUrlValues& v) {
    // Refused before open_target, so a missing or out-of-range choice shifts no slot.
    if (!v.url_item || *v.url_item < 0 || *v.url_item > 255) return false;
    const int u = *v.url_item;
    playout_element e = spot_.element_template[0];
    if (!open_target()) return false;
    const url_entry& entry = media_.url_table[static_cast<std::size_t>(u)];
    e.kind = element_kind::stream;
    e.table_index = u;
    // The address is cut to the size of file_name, so a longer one is stored shortened.
    write_field(e.file_name, read_field(entry.address).substr(0, sizeof e.file_name));
    e.channel_type = entry.channel_type;
    e.bitrate = entry.bitrate;
    e.element_properties.metadata_display = 1;
    return place_picked_element(e);
}

// A link that is empty or only blanks is refused before a slot is opened.
bool SpotPickers::confirm_video_site(const SpotVideoSiteValues& v) {
    const std::string link(trim_blanks(v.link));
    if (link.empty()) return false;
    playout_element e = spot_.element_template[0];
    if (!open_target()) return false;
    set_video_site_link(e, link, v.option_0, v.option_1);
    return place_picked_element(e);
}

// Works on a copy, so the caller's request stays as it was. The kind and the start and stop points
// are forced here whatever the request held.
bool SpotPickers::confirm_random_song(const playout_element& request) {
    playout_element e = request;
    if (!open_target()) return false;
    e.kind = element_kind::genre_request;
    e.element_properties.start_mode = cue_point::start;
    e.element_properties.stop_mode = cue_point::end;
    return place_picked_element(e);
}

}  // namespace vorna
