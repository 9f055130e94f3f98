// What the URL dialog singleurl does with its fields when OK is pressed (oksingleurl_Click), without
// the window: the address made whole ("http://" in front when it has no "://"), the duplicate check
// against every other entry with an address (temporary ones too), the operator's rights, and the entry
// filled from the fields. The caller sends the entry to the studio (record type 9) when it was saved.
// url_info_text is the dialog's information line of an entry; url_entry_payload the record the studio
// gets.
//
// Threading contract: user-interface thread (the URL table's).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/text/language_texts.h"
#include "remote/records/catalogue_records.h"

namespace vorna {

struct UrlDialogFields {
    int kind = 0;  // 0 audio, 1 video, 2 podcast
    std::string address, name, user_name, password, meta_start_text, meta_stop_text, player_options;
    std::int32_t meta_start_timeout = 0;
    bool live = false;
};

enum class UrlSave { saved, no_address, duplicate, no_rights };

struct UrlSaveResult {
    UrlSave outcome = UrlSave::saved;
    std::string other_name;  // the entry that holds the same address
};

// The first entry 1..255 other than index whose address (trimmed) is address without regard to
// letter case; temporary entries are skipped when skip_temporary is set. 0 when none.
std::int32_t url_address_taken(std::span<const url_entry> table, int index, std::string_view address,
                               bool skip_temporary);

// Saves the fields into entry index (1..255) of the table; access_level is the operator's (1 or more
// may save). empty_name is the name of an entry saved without one (language text 118).
UrlSaveResult save_url_entry(std::span<url_entry> table, int index, const UrlDialogFields& fields,
                             int access_level, const std::string& empty_name);

// RemoteUpdate (index, 9): the entry takes its own index and goes to the studio whole as code 231
// (0xF8, 231, the 1620 bytes).
std::string url_entry_payload(url_entry& entry, std::int32_t index);

// The entry's information texts 1 (when it differs from the name), 2, 3 (after language text 1107)
// and the genre (after language text 35), joined by " - ".
std::string url_info_text(const url_entry& entry, const LanguageTexts& texts);

}  // namespace vorna
