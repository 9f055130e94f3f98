// The URL list window's model: the rows of list 23 (display_url: the entries with an address and
// without the temporary mark, filtered by the search text), the window's caption, the URL element an
// entry becomes in a playlist, and the window's commands url_window_buttons (edit, delete at the
// studio and here, new, the dialog's OK, search, clear search, insert and append).
//
// Where this differs from the original design: the search ignores letter case in the row text as in
// the search text; a delete question answered after the studio replaced or deleted the entry leaves
// it alone; the questions do not wait, each answer runs the next step.
//
// Threading contract: user-interface thread, like the streams' slice and the element lists it
// writes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/colours.h"
#include "platform/text/language_texts.h"
#include "remote/media/url_entry_dialog.h"
#include "remote/media/url_list_controls.h"
#include "remote/media/url_slots.h"
#include "remote/playlists/element_list_display.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/playlists/list_tables.h"
#include "remote/records/catalogue_records.h"
#include "remote/records/element_record.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_questions.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_file_offers.h"

namespace vorna {

inline constexpr colorref kUrlRowBack = rgb(60, 50, 60);
// Pictures of the small-icon list: podcast feeds, videos, audio streams.
inline constexpr int kUrlIconPodcast = 53, kUrlIconVideo = 50, kUrlIconAudio = 1;

struct UrlListRow {
    std::int32_t index = 0;
    std::string texts[3];  // the index (three digits, leading zeros blank), the name, the address
    int icon = kUrlIconAudio;
    colorref back = kUrlRowBack;
};

// display_url's rows in list order (by the first column): the search text is trimmed and compared
// without regard to letter case with the row text (the three columns joined by ";").
std::vector<UrlListRow> url_list_rows(std::span<const url_entry> table, std::string_view search);
// The background of the row at position r (0-based): the even positions get the darker colour.
colorref url_row_back(int r);
// The window's caption: language text 588, the row count, a blank and language text 363.
std::string url_list_caption(int rows, const LanguageTexts& texts);

// The URL element of entry index for the element lists (command 77): the template (the replace
// template in replace mode) with bit 1 of its flag word, kind 9, the URL index, the address (its first
// 128 characters) as its file text and the entry's channel type and bitrate; outside replace mode
// also repeat 0, volume 1.0, the status byte 0 and the stream's own title and cover shown.
playout_element url_element(const url_entry& entry, std::int32_t index, const playout_element& templ,
                            bool replacing);

// What the URL list's commands work on beside the tables.
struct UrlListPorts {
    UrlListControls& list;     // list 23 and the search box
    UrlEntryDialog& dialog;    // singleurl
    UrlSlots& free_entries;    // a free entry for a new stream
    StudioConnection& link;    // the operator's access level from the login
    OperatorMessages& messages;
    OperatorQuestions& questions;
    StudioFileOffers& offers;  // the studio's delete order for a media file (type 9, flag 0)
    ElementListEdits& edits;   // oggetto_inserisci and oggetto_sostituisci
    ElementListDisplay& display;
};

class UrlListCommands {
public:
    UrlListCommands(std::span<url_entry> table, ElementListTables& lists, const LanguageTexts& texts,
                    UrlListPorts ports);
    ~UrlListCommands();
    UrlListCommands(const UrlListCommands&) = delete;
    UrlListCommands& operator=(const UrlListCommands&) = delete;

    // url_window_buttons: 0 and 72 edit, 1 and 73 delete, 71 new, 74 the dialog's OK, 75 search, 76
    // clear search, 77 insert, 78 append. Failures are logged "Error on url_window_buttons <command>".
    void url_window_buttons(int command);
    // Whether delete questions wait for the operator's answers.
    bool deleting() const { return deletion_ != nullptr; }

private:
    struct Deletion;
    void start_deletion();
    void next_deletion();
    void insert(bool append);
    void message(int title, const std::string& text, int kind);

    std::span<url_entry> table_;
    ElementListTables& lists_;
    const LanguageTexts& texts_;
    UrlListPorts ports_;
    std::unique_ptr<Deletion> deletion_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vorna
