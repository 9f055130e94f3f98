// The record senders of the control connection.
#include "remote/studiolink/record_senders.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/core/errors.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/link_files.h"
#include "remote/studiolink/link_host.h"

namespace vorna {

namespace {

// Each sender here builds one complete payload (0xF8, the code, then a raw record or ";"-separated
// parameters) and hands it to send_on_control, which queues it in the link's paced sends and
// writes it on slot 0 when its turn comes. The bytes are fixed at the moment of queuing, so a
// record changed later goes out as it was. Slot 0's descriptive fields, by contrast, are set only
// in the turn itself. The delete request takes the same path without the login check.
template <class T>
std::string record_command(std::uint8_t code, const T& record) {
    return record_payload(code, &record, sizeof record);
}

// The pause after a command went out on slot 0, by its code: the studio takes records and plays in
// 55 ms, tags and delete requests in 110 ms; elements go on at once.
int pause_after(std::uint8_t code) {
    switch (code) {
        case CMD_SONG_RECORD:
        case CMD_RANDOM_CATEGORY:
        case CMD_URL_ENTRY:
        case CMD_SONG_PLAYED:
            return 55;
        case CMD_TAG:
        case CMD_MEDIA_DELETE:
            return 110;
        // With 0 the next waiting send is taken at once, without a timer.
        default:
            return 0;
    }
}

// Writes the payload (0xF8, code, ...) on slot 0 in its turn among the link's paced sends; the pause
// its code asks for follows it when it went out. before runs just before the write (the slot's fields
// that describe what is on its way).
void send_on_control(ConnectionSlots& link, std::string_view payload, std::function<void()> before = {}) {
    // The closure owns a copy of the payload because the caller's view may be gone by the time a
    // pause ends; the link is held by reference and must outlive the queue.
    link.paced().run([&link, payload = std::string(payload), before = std::move(before)] {
        // Setting the slot's fields at queuing time would overwrite those of a send still ahead in
        // the line.
        if (before) before();
        link.set_payload(0, payload);
        // The code is the second byte. The cast matters where char is signed: 224 would otherwise
        // read as -32 and match no case.
        const int pause_ms = payload.size() > 1 ? pause_after(static_cast<std::uint8_t>(payload[1])) : 0;
        // A negative result means the command did not go out, so no pause is kept behind it.
        return link.tcp_client(0) >= 0 ? pause_ms : 0;
    });
}

}  // namespace

// A login flag without an open socket does not count; both must hold.
bool logged_in(const ConnectionSlots& link) {
    return link.slot(0).socket != -1 && (link.flags(0) & slot_flag::logged_in) != 0;
}

// The kind picks the table; the record gets its index and is copied into the payload before this
// returns.
void RemoteUpdate(ConnectionSlots& link, RecordTables& tables, std::int32_t index, std::int32_t kind) {
    guarded("RemoteUpdate", [&] {
        if (!logged_in(link)) return;
        std::string payload;
        switch (kind) {
            case 3: {
                // song_count itself is a valid index: with a count of 10, index 10 passes and 11
                // does not. The second test keeps the access inside the span if the count runs
                // ahead of it.
                if (index < 0 || index > tables.song_count ||
                    static_cast<std::size_t>(index) >= tables.songs.size())
                    return;
                song_record& song = tables.songs[static_cast<std::size_t>(index)];
                // This writes into the caller's table, not into a copy, so the index stays there
                // whether or not the send succeeds.
                song.own_index = index;
                payload = record_command(CMD_SONG_RECORD, song);
                break;
            }
            case 6: {
                if (index < 0 || static_cast<std::size_t>(index) >= tables.random_categories.size()) return;
                random_category_record& category = tables.random_categories[static_cast<std::size_t>(index)];
                category.own_index = index;
                payload = record_command(CMD_RANDOM_CATEGORY, category);
                break;
            }
            case 9: {
                if (index < 0 || static_cast<std::size_t>(index) >= tables.urls.size()) return;
                url_entry& entry = tables.urls[static_cast<std::size_t>(index)];
                entry.own_index = index;
                payload = record_command(CMD_URL_ENTRY, entry);
                break;
            }
            default:
                return;
        }
        send_on_control(link, payload, [&link, kind] { link.slot(0).transfer_kind = kind; });
    });
}

void report_song_played(ConnectionSlots& link, const play_record& record) {
    guarded("report_song_played", [&] {
        if (!logged_in(link)) return;
        send_on_control(link, record_command(CMD_SONG_PLAYED, record));
    });
}

void RemoteTag(ConnectionSlots& link, std::string_view file_name, const tag_trailer& trailer) {
    guarded("RemoteTag", [&] {
        if (!logged_in(link)) return;
        std::string parameters(file_name);
        parameters.push_back(';');
        // The trailer is raw memory that may hold zero bytes, so its length is given explicitly.
        parameters.append(reinterpret_cast<const char*>(&trailer), sizeof trailer);
        send_on_control(link, command_payload(CMD_TAG, parameters));
    });
}

void RemoteOggetto(ConnectionSlots& link, const playout_element& element, std::uint8_t code) {
    guarded("RemoteOggetto", [&] {
        if (!logged_in(link)) return;
        send_on_control(link, record_command(code, element));
    });
}

void send_composed(ConnectionSlots& link, std::string_view payload) {
    guarded("send_to_studio", [&] {
        // The length is tested before the first two bytes are read; an empty payload ends here.
        if (!logged_in(link) || payload.size() < 2 || static_cast<std::uint8_t>(payload[0]) != CMD_COMMAND)
            return;
        int kind = 0;
        switch (static_cast<std::uint8_t>(payload[1])) {
            case CMD_SONG_RECORD:
                kind = 3;
                break;
            case CMD_RANDOM_CATEGORY:
                kind = 6;
                break;
            case CMD_URL_ENTRY:
                kind = 9;
                break;
            default:
                break;
        }
        send_on_control(link, payload, [&link, kind] {
            // Kind 0 stands for a command that is not one of the three records; it leaves the
            // slot's kind as it was.
            if (kind != 0) link.slot(0).transfer_kind = kind;
        });
    });
}

void request_media_delete(ConnectionSlots& link, std::string_view name, std::int32_t kind, std::int32_t flag,
                          const std::function<std::string(int entry)>& folder_list,
                          const std::function<void(const std::string& stored_path)>& upload_list_remove) {
    guarded("request_media_delete", [&] {
        // Only the file name goes to the studio; a folder in front of it is dropped.
        const std::string file = path_file_name(name);
        // Without both callbacks the upload list is left alone, but the request is still sent.
        if ((kind == 3 || kind == 4 || kind == 6) && folder_list && upload_list_remove) {
            for (int i = 1; i <= 512; ++i) {
                const std::string entry = folder_list(i);
                // Folder entries count from 1 and may have gaps, so an empty one is skipped and
                // does not end the search.
                if (entry.empty()) continue;
                struct stat st {};
                // The disk is asked with the local form of the folder, while the upload list is
                // given the stored form. The name is appended without a separator, so both forms
                // have to end in one.
                if (::stat((local_folder(entry) + file).c_str(), &st) != 0) continue;
                upload_list_remove(entry + file);
                break;
            }
        }
        send_on_control(
            link,
            command_payload(CMD_MEDIA_DELETE, file + ";" + std::to_string(kind) + ";" + std::to_string(flag)),
            [&link, kind, file] {
                connection_slot& control = link.slot(0);
                control.transfer_kind = kind;
                write_field(control.transfer_file_name, file);
            });
    });
}

}  // namespace vorna
