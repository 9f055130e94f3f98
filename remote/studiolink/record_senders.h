// The record senders: songs, random-file categories, URL entries, plays, tag trailers and elements go
// to the studio on the control connection, raw behind their command code; and the delete request.
//
// Logged-in rule: every sender but request_media_delete sends only when slot 0 is connected and its
// state flags hold 0x10 (the login reply arrived); otherwise it does nothing.
//
// Pacing: the sends go through the link's paced sends (paced_sends.h), so they keep their order and
// the studio's pause behind each (55 ms behind records and plays, 110 ms behind tags and delete
// requests) without holding up the caller; a send waiting in line goes out after those before it.
//
// Threading contract: user-interface thread only (they write slot 0's payload in their turn).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "remote/records/catalogue_records.h"
#include "remote/records/element_record.h"
#include "remote/records/song_record.h"
#include "remote/records/tag_trailer.h"
#include "remote/studiolink/connection_slots.h"

namespace vorna {

// The tables RemoteUpdate sends from: songs 0..song_count, categories 0..5000, URL entries 0..255.
struct RecordTables {
    std::span<song_record> songs;
    std::int32_t song_count = 0;
    std::span<random_category_record> random_categories;
    std::span<url_entry> urls;
};

// The 24-byte play record of CMD_SONG_PLAYED.
#pragma pack(push, 1)
struct play_record {
    std::int32_t zero_0;
    std::int32_t statistics_value;  // +4
    std::int32_t song_index;        // +8
    std::int32_t zero_12;
    double play_date;  // +16 OLE date
};
#pragma pack(pop)
static_assert(sizeof(play_record) == 24 && offsetof(play_record, song_index) == 8 &&
              offsetof(play_record, play_date) == 16);

// Whether the senders may send: slot 0 connected and logged in.
bool logged_in(const ConnectionSlots& link);

// Kind 3 a song, 6 a random-file category, 9 a URL entry: its own index field := index, then the
// record goes out (and a pause of 55 ms behind it). Other kinds, indexes outside the table: nothing.
void RemoteUpdate(ConnectionSlots& link, RecordTables& tables, std::int32_t index, std::int32_t kind);
void report_song_played(ConnectionSlots& link, const play_record& record);
void RemoteTag(ConnectionSlots& link, std::string_view file_name, const tag_trailer& trailer);
// code 237 (CMD_ELEMENT) or 20 (CMD_COVER_REQUEST).
void RemoteOggetto(ConnectionSlots& link, const playout_element& element, std::uint8_t code);

// A command another part of the program composed (0xF8, the code, then ";"-separated parameters or a
// raw record) on the control connection, by the logged-in rule and with the pause of its code, as the
// senders above send theirs (a record of code 224, 230 or 231 notes its kind 3, 6 or 9 in slot 0).
// Anything that is not a 0xF8 command is not sent.
void send_composed(ConnectionSlots& link, std::string_view payload);

// Asks the studio to delete a media file; for kinds 3, 4 and 6 the first local copy in the folder list
// leaves the upload list first, so that it is not sent again.
void request_media_delete(ConnectionSlots& link, std::string_view name, std::int32_t kind, std::int32_t flag,
                          const std::function<std::string(int entry)>& folder_list,
                          const std::function<void(const std::string& stored_path)>& upload_list_remove);

}  // namespace vorna
