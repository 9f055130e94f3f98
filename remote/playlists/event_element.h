// What the event dialog shows, without the window: the event kinds of its list, the extra field each
// kind shows, the sequence and agenda entries, the texts of agenda entries and the values an event
// element puts into the dialog. Confirming the dialog (command button 190) builds the element from the
// dialog's controls in the command bars (insert_event_element).
//
// Threading: user-interface thread only (the dialog and the element lists).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/playlists/playlist_tables.h"
#include "remote/records/catalogue_records.h"
#include "remote/records/element_record.h"

namespace vorna {

class ElementMedia;

// The name of event output 1..4: the audio engine's, or "EXT<n>" when it has none.
std::string event_output_name(ElementMedia& media, int output);

// One entry of a choice list: its item data and its caption.
struct ChoiceItem {
    int code = 0;
    std::string caption;
};

// The items of scrivievento in their order, each with its event code. output_name gives the name of
// outputs 1..4.
std::vector<ChoiceItem> event_kind_items(const LanguageTexts& texts,
                                         const std::function<std::string(int)>& output_name);

// The extra field a kind shows.
struct EventFieldLayout {
    bool label = false;     // labelsceglicartella
    bool sequence = false;  // sceglisequenza
    bool text = false;      // tbeventovornalive
    bool button = false;    // cmdeventoagenda
    bool agenda = false;    // cbeventoagenda
    bool duration = false;  // frdimmieventodurata
    std::string label_text;
    std::string frame_caption;  // of the duration frame
    std::string button_text;
};
EventFieldLayout event_field_layout(int code, const LanguageTexts& texts);

// command_kind_text and agenda_entry_text; the agenda's used entries 1..1000 as "n- text"; the
// sequence list: T 1263 (code -1), then every break with a time of day as "hh:mm:ss - name".
std::string command_kind_text(int kind, const LanguageTexts& texts);
std::string agenda_entry_text(std::span<const agenda_record> agenda, int entry, const LanguageTexts& texts);
std::vector<ChoiceItem> agenda_items(std::span<const agenda_record> agenda, const LanguageTexts& texts);
std::vector<ChoiceItem> sequence_items(std::span<const sequence_record> breaks, const LanguageTexts& texts);

// What an event element puts into the dialog: the event code to choose (-1: none), the list's text,
// the text box, the agenda entry (cbeventoagenda's tag, -1 none) and the duration (or time of day)
// combos.
struct EventPrefill {
    int code = -1;
    std::string name;
    std::string text;
    int agenda_entry = -1;
    int hours = 0, minutes = 0, seconds = 0;
};

// The values an event element (kind 5) puts into the dialog; nothing for other kinds.
void prefill_event_values(const playout_element& work, EventPrefill& values);

// The duration combos' values of a number of seconds (hours capped at 23:59:59).
void split_seconds(std::int32_t seconds, EventPrefill& values);

}  // namespace vorna
