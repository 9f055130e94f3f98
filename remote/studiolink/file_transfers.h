// File transfers: the transfer kinds with their folders, download requests, upload offers, the send
// and receive threads on their own slots, delete orders from the studio, and transfers_busy.
//
// Folders are kept in the stored form the slots and the upload list use ("\Download\Songs\", or a
// folder of the folder list as the settings hold it) and become local paths only where a file is
// opened (local_folder).
//
// Safe handling of what the studio sends:
//  - a download is asked for only with the length the studio announced: a whole number of bytes above
//    0 that fits the free disk space (anything else is refused, logged and told, and the side
//    connection closed), and no more bytes than that are taken;
//  - a received file goes to a hidden temporary name in its folder (".<name>.part-XXXXXX", removed at
//    the next start when a kill cut the download off) and replaces the local copy only when all the
//    announced bytes are there; a short, stalled or failed download removes the temporary file, keeps
//    the old copy and reports 0 bytes;
//  - a file name from the studio is used only as a plain name (no folder part, "." or "..", drive
//    prefix or zero byte), and only in a slot that has a transfer folder; a delete order joins only the
//    name's file-name part to the kind's folder;
//  - a transfer thread runs only on a side slot (1 to 30) that no other thread owns; the slot is
//    marked 0x80 before its thread starts.
//
// Threading contract: request_file, offer_file, NetDeleteMedia, transfers_busy and the start_* calls
// run on the user-interface thread. NetInvioFile and NetRicezioneFile are thread entries: each uses
// only its own slot (flagged 0x80 by the starter), the sockets kit, the logs and post_message, and
// clears the flag after its last use of the slot. The ports are called on the
// user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/socket_kit.h"
#include "remote/frame/program_profile.h"
#include "remote/records/settings_records.h"
#include "remote/records/window_messages.h"
#include "remote/studiolink/connection_slots.h"

namespace vorna {

class DeleteOrderEffects;
class OfferFields;
class OfferPreparation;
class TransferFolders;
class UploadQueue;

// The folder (stored form) of a kind's downloads in the program's table: "" for a kind the program
// does not take. A folder the studio configuration names (the main program's video-static and cover
// folders) stands for the table's; a per-studio folder takes the studio's name, when it is a plain
// file name ("" otherwise).
std::string download_folder(const ProgramProfile& profile, int kind, const studio_settings_block& studio,
                            std::string_view studio_name = {});
// The main program's folder of a kind's uploads by its offer rules (an audio file, when the
// audio engine does not open it from its own folder: the fixed one).
std::string upload_folder(int kind, const studio_settings_block& studio);

// What an offer came to.
enum class OfferResult {
    sent,         // the offer went to the studio on a side slot (or goes once the slot is connected)
    queued,       // the offer waits for the pause behind the link's sends before it (it logs its end)
    in_transfer,  // the same file is already on its way
    no_slot,      // no free side slot (or the control connection is closed)
    not_found,    // no such file in the kind's folder
    empty,        // the file has no bytes
    unreadable,   // its length cannot be read (the operator is told)
    failed,       // the connection or the write failed
};

// The outcome in words, for the log.
const char* offer_result_text(OfferResult r);

// What the transfers reach in other parts of the program; each may be null: a delete order then
// deletes the file only (deletes), a file is offered as it is on disk (offers), the folder list is
// empty and an audio file is found in its own folder only (folders), and an offer carries no field
// after its "16" (fields).
struct TransferPorts {
    DeleteOrderEffects* deletes = nullptr;
    OfferPreparation* offers = nullptr;
    const TransferFolders* folders = nullptr;
    const OfferFields* fields = nullptr;
};

class FileTransfers {
public:
    // profile: the program's folders by kind, offer rules and delete kinds (a per-studio folder takes
    // the name of the studio the settings hold).
    FileTransfers(ConnectionSlots& link, const studio_settings_block& studio,
                  const ProgramProfile& profile = studio_remote_profile(), TransferPorts ports = {});
    ~FileTransfers();

    // Asks the studio for a file on a side slot. Kind 17 asks for the name's base name + ".txt" and
    // changes name to it. The slot that carries the request (ConnectionSlots::watch_answer), -1 when
    // none does (no free slot, the same file already on its way, a network folder).
    int request_file(std::string& name, int kind);
    int request_file(std::string_view name, int kind) {
        std::string n(name);
        return request_file(n, kind);
    }
    // Asks the studio for the time (kind 4, CMD_TIME_ANNOUNCEMENT) or date (kind 5,
    // CMD_DATE_ANNOUNCEMENT) announcement on a side slot; the file it sends is stored in the folder
    // (stored form) under the name.
    void request_announcement(int kind, const std::string& folder, const std::string& name);
    // Offers a local file (path as stored) to the studio on a side slot, among the link's paced sends
    // (110 ms behind each offer that went out): now when nothing waits, else queued.
    OfferResult offer_file(const std::string& path, int kind);
    // True while one of slots 1..30 has a socket.
    bool transfers_busy() const;
    // A delete order (kind and name in the slot): true when something was deleted or reset.
    bool NetDeleteMedia(int slot);

    // The dispatcher's starters: 204 sends, 210/225/226 receive on the arrival slot.
    void start_send(int slot);
    void start_receive(int slot);

    // The thread entries.
    void NetInvioFile(int slot);
    void NetRicezioneFile(int slot);

    // The upload list that 254 takes its file off (the link's queue; none: the list stays as it is).
    void set_upload_queue(UploadQueue* queue) { upload_queue_ = queue; }

    // The received codes of the transfers: 20 (cover), 204, 210, 225, 226, 228, 232 and 254. With
    // song_archive_files, 232 of kind 20 is the song archive's (it is not fetched); without, it is
    // fetched as any kind.
    void install_commands(std::uint8_t package_code = 225, bool song_archive_files = false);

    // Given by the song archive: 232 of kind 20 (the bytes after the code). A program without a song
    // archive leaves it empty: the announcement then changes nothing.
    std::function<void(std::string_view parameters)> song_announcement_available;
    // Given by the pre-listen window: 20 with "----" shows its song's cover from the tag. Empty: a
    // program without that window has no song to show, and nothing happens.
    std::function<void()> cover_from_prelisten;

    ConnectionSlots& link() { return link_; }

private:
    // The request in payload on a side slot that will receive the file of the kind into the folder
    // under the name (nothing while the same transfer runs or no slot is free).
    int ask_on_side_slot(int kind, const std::string& folder, const std::string& name,
                         const std::string& payload);
    OfferResult offer_now(const std::string& path, int kind);
    bool same_transfer_running(std::string_view folder, std::string_view file_name) const;
    // The length of a file the studio announces (225, 226, 235) for the slot's folder and name, or
    // nullopt (logged and told) when it is not a whole number above 0 or more than the free disk space.
    std::optional<std::int32_t> announced_length(const LinkCommand& c);
    void progress(int slot, const StreamInfo& info);

    ConnectionSlots& link_;
    // The rules of the program's profile.
    std::string download_folder(int kind) const;
    std::string offer_folder(const std::string& path, int kind) const;
    std::string folder_list(int entry) const;
    std::string media_folder(const std::string& stored_path, int mode) const;

    const studio_settings_block& studio_;
    const ProgramProfile& profile_;
    TransferPorts ports_;
    UploadQueue* upload_queue_ = nullptr;
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // offers waiting in the paced sends
};

}  // namespace vorna
