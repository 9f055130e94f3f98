// The command buttons of the spot program: one numbering for every button of the main window's five
// pages and of the tool windows, the procedure that owns each number, the buttons of each page of the
// main window with their pictures and captions, the pitch of a page's bar, and the four picker
// confirmations (random file 165, event 190, stream URL 191, video-site link 290) that build a
// playout element and place it into the current commercial break.
//
// The model part has no widget: the main window reads the pickers' controls into the value records
// below and hands them over; SpotPickers builds the element and places it.
//
// Threading contract: user-interface thread only (the tables it writes belong to that thread).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/text/language_texts.h"
#include "remote/media/media_tables.h"
#include "remote/playlists/break_tables.h"
#include "remote/rotation/random_file_chooser.h"
#include "spot/customers/spot_data_tables.h"

namespace vorna {

class BreakSchedule;
class OperatorMessages;

// Who acts on a button number of the spot program.
enum class SpotCommandOwner {
    none,
    schedule,             // 0-9 schedule_command_bar
    sequence_content,     // 10-17 sequence_content_command_bar
    customers,            // 20-27 pulsanticliente_Click
    news,                 // 30-37 news_command_bar
    customer_card,        // 40-59 customer_card_command
    banners,              // 60-69 banner_command_bar
    recorder,             // 150-157 recorder_command
    random_song,          // 160-161 insert_random_song_request
    random_file_confirm,  // 165
    speech,               // 180-182 speech_window_buttons
    event_confirm,        // 190
    url_confirm,          // 191
    video_site_confirm,   // 290
    remote_search,        // 370-379 remote_search (n, -1)
};
SpotCommandOwner spot_command_owner(int index);
// The owning procedure's name, for the log line of a command no part of the program handles.
std::string_view spot_command_owner_name(SpotCommandOwner owner);

// A button of a main-window page: its number, picture and caption (language text, " .csv" after it
// for the export buttons).
struct SpotPageButton {
    int index;
    const char* picture;
    int caption_text;
    bool csv_suffix = false;
};
inline constexpr int kSpotPages = 5;
// The buttons of page 0..4 (breaks, break contents, customers, news, banners), left to right.
std::span<const SpotPageButton> spot_page_buttons(int page);
// The caption of a page button.
std::string spot_button_caption(const SpotPageButton& button, const LanguageTexts& texts);
// The button pitch P of a page for a tab strip T pixels wide (the origins are P + 2 apart).
int spot_button_pitch(int page, int tab_width);

// The event window dimmievento as its confirmation reads it.
struct SpotEventValues {
    std::string event_name;                     // scrivievento's text, trimmed and in capitals
    std::optional<int> event_item;              // item data of the chosen entry; none: sub-type 254
    std::string live_text;                      // tbeventovornalive
    std::optional<int> agenda_item;             // item data of the chosen cbeventoagenda entry
    std::array<std::string, 3> duration_texts;  // cbdurataevento (0)..(2): hours, minutes, seconds
    bool duration_frame_visible = false;        // frdimmieventodurata; an event 22 switches it off
};
// The stream-URL chooser sceltaurl: the item data (url_table index) of the chosen cbnomeurl entry.
struct SpotUrlValues {
    std::optional<int> url_item;
};
// The video-site link window importaplaylistyoutube.
struct SpotVideoSiteValues {
    std::string link;       // tbimportaplaylistyoutube
    bool option_0 = false;  // chkimportaplaylistyoutube (0)
    bool option_1 = false;  // chkimportaplaylistyoutube (1): as a stream
};

// The insertion of edit_current_object_list (mode 0) on a commercial break: current_slot moves back
// over empty slots before it, then the slots from current_slot move down one and current_slot gets
// element_template entry 0, for the caller to overwrite and write through the schedule (which marks
// the break). false (and language text 626) when slot 39 is in use.
bool open_break_slot(SpotDataTables& spot, sequence_record& sequence, const LanguageTexts& texts,
                     OperatorMessages& messages);

class SpotPickers {
public:
    // messages: the refusals; schedule: fits a placed element's calendar to its break's band
    // (autoset_calendar_from_sequence) and writes it (BreakWrites: the break marked, its stored
    // duration worked out again, the schedule tab told); refresh_page: the main window's
    // maintab_Change after a placement (empty: nothing).
    SpotPickers(SpotDataTables& spot, BreakTables& breaks, const MediaTables& media,
                const LanguageTexts& texts, OperatorMessages& messages, BreakSchedule& schedule,
                std::function<void()> refresh_page = {});

    // The four confirmations: true when an element was stored. The caller hides the picker window
    // whatever the result.
    bool confirm_random_file(RandomFileChooserValues& values, std::uint8_t random_mode);
    bool confirm_event(SpotEventValues& values);
    bool confirm_url(const SpotUrlValues& values);
    bool confirm_video_site(const SpotVideoSiteValues& values);
    // insert_random_song_request (161) with the request the random-song window built: placed from
    // its first cue point to End.
    bool confirm_random_song(const playout_element& request);

    // place_picked_element: stores the element at current_slot of current_break (fitted to the
    // break's calendar; a new element valid every hour from today, a replacement with the properties
    // and calendar of the element it replaces), then refreshes the page.
    bool place_picked_element(playout_element& element);

private:
    enum class Target { break_slot, customer, none };
    // The target of a picked element, checked before any slot is opened: a customer is refused with
    // its message, a break index or slot outside the tables is no target.
    Target target() const;
    // The checks, then edit_current_object_list (0, replace_mode); false when nothing is to be built.
    bool open_target();
    void refresh();

    SpotDataTables& spot_;
    BreakTables& breaks_;
    const MediaTables& media_;
    const LanguageTexts& texts_;
    OperatorMessages& messages_;
    BreakSchedule& schedule_;
    std::function<void()> refresh_page_;
};

}  // namespace vorna
