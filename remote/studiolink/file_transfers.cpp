// File transfers: folders by kind, requests and offers on side slots, the send and receive threads,
// delete orders and the transfer commands of the reader.
#include "remote/studiolink/file_transfers.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/core/errors.h"
#include "platform/core/leftovers.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/records/command_codes.h"
#include "remote/settings/file_helpers.h"
#include "remote/studiolink/delete_order_effects.h"
#include "remote/studiolink/link_files.h"
#include "remote/studiolink/link_host.h"
#include "remote/studiolink/offer_fields.h"
#include "remote/studiolink/offer_preparation.h"
#include "remote/studiolink/transfer_folders.h"
#include "remote/studiolink/upload_queue.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// Moves files between this program and the studio over side slots of the link. A request or offer
// resolves a folder from the file's kind, stores folder, name and kind in a side slot and writes a
// command frame. The studio's answer reaches a handler set by install_commands, which reads those
// slot fields and starts a worker that streams the file. The 0x80 flag hands the slot to that
// worker, so it must be set before the worker starts and cleared when it ends; a posted message
// then reports the result to the user-interface thread.
constexpr const char* kCrLf = "\r\n";
// The texts of a download refused before it starts.
constexpr int kBadLengthText = 1900;  // "The studio announced the file without a valid length ..."
constexpr int kNoSpaceText = 1901;    // "There is not enough free disk space for the file ..."

// A folder stored in the studio's settings wins; an empty field falls back to the folder of the
// kind's table entry.
std::string studio_folder_or(const char (&field)[128], const std::string& fallback) {
    std::string folder = read_field(field);
    return folder.empty() ? fallback : folder;
}

// Cleans a command field: the text ends at its first zero byte, then spaces at both ends go. The
// cut comes first, so "a.mp3 " followed by a zero byte and leftovers becomes "a.mp3".
std::string cut_trimmed(std::string_view t) {
    if (const auto zero = t.find('\0'); zero != std::string_view::npos) t = t.substr(0, zero);
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return std::string(t);
}

// Gives -1 both for a missing path and for anything that is not a regular file, so callers can
// tell these from an empty file, which gives 0.
std::int64_t file_length(const std::string& local) {
    struct stat st {};
    if (::stat(local.c_str(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

bool file_is_there(const std::string& local) {
    struct stat st {};
    return ::stat(local.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Network file systems: a download into a folder there is not made.
bool on_network_file_system(const std::string& local) {
    struct statfs s {};
    // When the file system can't be queried the folder counts as local, so the download goes on.
    if (::statfs(local.c_str(), &s) != 0) return false;
    switch (static_cast<unsigned long>(s.f_type)) {
        case 0x6969:      // NFS
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x517B:      // SMB
        case 0x65735546:  // FUSE
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- folders by kind -----------------------------------------------------------------------------

std::string download_folder(const ProgramProfile& profile, int kind, const studio_settings_block& studio,
                            std::string_view studio_name) {
    const TransferFolder* f = profile.transfer_folder(kind);
    // An empty result means that the kind has no folder here; callers must check for it before
    // they join a file name to it.
    if (!f) return {};
    const std::string folder(f->folder);
    switch (f->rule) {
        case TransferFolderRule::fixed:
            return folder;
        case TransferFolderRule::studio_video:
            return studio_folder_or(studio.static_video_folder, folder);
        case TransferFolderRule::studio_cover:
            return studio_folder_or(studio.cover_folder, folder);
        case TransferFolderRule::per_studio: {
            // The studio name becomes a folder: only as a plain name.
            const std::string name = file_name_part(studio_name);
            // A studio name that is no plain file name gives no folder at all, which
            // NetRicezioneFile and NetDeleteMedia treat as a refusal.
            if (!is_plain_file_name(name)) return {};
            return folder + name + "\\";
        }
    }
    return {};
}

// Works on the main program's profile without a FileTransfers object. Rules other than download
// give their table folder as it stands: the media and own rules, which depend on the file's path,
// are resolved only in FileTransfers::offer_folder.
std::string upload_folder(int kind, const studio_settings_block& studio) {
    const ProgramProfile& profile = studio_remote_profile();
    const OfferFolder rule = profile.offer_folder(kind);
    return rule.rule == OfferFolderRule::download ? download_folder(profile, kind, studio) : std::string(rule.folder);
}

// ---- construction ----------------------------------------------------------------------------

FileTransfers::FileTransfers(ConnectionSlots& link, const studio_settings_block& studio,
                             const ProgramProfile& profile, TransferPorts ports)
    : link_(link), studio_(studio), profile_(profile), ports_(ports) {}

std::string FileTransfers::download_folder(int kind) const {
    return vorna::download_folder(profile_, kind, studio_, read_field(link_.settings().studio_name));
}

// Finds where an offered file is read from. Depending on the kind's rule the folder comes from the
// table, the audio engine or the path itself, so the result may differ from the folder written in
// path.
std::string FileTransfers::offer_folder(const std::string& path, int kind) const {
    const OfferFolder rule = profile_.offer_folder(kind);
    switch (rule.rule) {
        case OfferFolderRule::download:
            return download_folder(kind);
        case OfferFolderRule::fixed:
            return std::string(rule.folder);
        case OfferFolderRule::media: {
            const std::string engine = media_folder(path, rule.media_mode);
            // The engine gives no folder when it can't place the file; the rule's own folder then
            // stands in.
            return engine.empty() ? std::string(rule.folder) : engine;
        }
        case OfferFolderRule::own:
            return path_folder(path);
    }
    return {};
}

std::string FileTransfers::folder_list(int entry) const {
    return ports_.folders ? ports_.folders->folder_list(entry) : std::string();
}

std::string FileTransfers::media_folder(const std::string& stored_path, int mode) const {
    if (ports_.folders) return ports_.folders->media_folder(stored_path, mode);
    // Without the audio engine: the file's own folder, when it is there.
    return file_is_there(local_path(stored_path)) ? path_folder(stored_path) : std::string();
}

FileTransfers::~FileTransfers() = default;

// Counts a side slot as busy as soon as it has a socket or is connecting, so a request still
// waiting for its answer counts as well as a running stream. Slots 0 and 31 are left out.
bool FileTransfers::transfers_busy() const {
    for (int i = 1; i <= 30; ++i) {
        if (link_.slot(i).socket != -1 || link_.connecting(i)) return true;
    }
    return false;
}

// Compares folder and name exactly as ask_on_side_slot and offer_now store them, so both must be
// passed in the same form.
bool FileTransfers::same_transfer_running(std::string_view folder, std::string_view file_name) const {
    for (int i = 1; i <= 30; ++i) {
        const connection_slot& s = link_.slot(i);
        // A connecting slot still has socket -1 but already carries its file. Without the second
        // test the same file could be asked for twice while the first connect runs.
        if (s.socket < 0 && !link_.connecting(i)) continue;
        if (read_field(s.transfer_folder) == folder && read_field(s.transfer_file_name) == file_name)
            return true;
    }
    return false;
}

// ---- requests and offers ---------------------------------------------------------------------

int FileTransfers::request_file(std::string& name, int kind) {
    // Stays -1 when the request is cancelled or the body ends early, so callers see -1 whenever no
    // side slot was used.
    int slot = -1;
    guarded("request_file", [&] {
        std::string folder = download_folder(kind);
        // Kind 17 fetches the text file that goes with a name: "song.mp3" becomes "song.txt". The
        // change is made in the caller's string, which therefore holds the requested name
        // afterwards.
        if (kind == 17) name = path_base_name(name) + ".txt";
        const std::string file_part = path_file_name(name);
        // For these kinds a copy that already exists in one of the listed folders is replaced
        // where it lies. The first folder that holds the file decides; if none does, the kind's
        // download folder stays.
        if (kind == 3 || kind == 4 || kind == 6) {
            for (int i = 1; i <= 512; ++i) {
                const std::string entry = folder_list(i);
                if (entry.empty()) continue;
                if (!file_is_there(local_folder(entry) + file_part)) continue;
                // The whole request ends here, with no try of later folders, because the copy in
                // use lies on a network file system.
                if (on_network_file_system(local_folder(entry))) {
                    write_debug_log("Cancel download of " + name + " because " + entry +
                                    " is a network drive");
                    return;
                }
                folder = entry;
                break;
            }
        }
        // The frame is the type byte, the command code and text fields split at ";". Asking for
        // "jingle.mp3" of kind 4 gives the text "jingle.mp3;4".
        std::string payload;
        payload.push_back(static_cast<char>(CMD_COMMAND));
        payload.push_back(static_cast<char>(CMD_FILE_REQUEST));
        payload += name + ";" + std::to_string(kind);
        slot = ask_on_side_slot(kind, folder, name, payload);
    });
    return slot;
}

// Shared by file requests and announcement requests. Returns the side slot's number, or -1 when
// the same file is already under way or no side slot is usable.
int FileTransfers::ask_on_side_slot(int kind, const std::string& folder, const std::string& name,
                                    const std::string& payload) {
    // Tested before a slot is taken, so a duplicate request uses up no connection.
    if (same_transfer_running(folder, name)) return -1;
    const int n = link_.take_side_slot();
    if (n < 1) return -1;  // no free slot: never the control slot
    connection_slot& s = link_.slot(n);
    // The slot starts as a copy of slot 0, so kind, folder and name must be set before the frame
    // goes out: the handlers of the studio's answer read them from the slot to know where the file
    // belongs.
    s.transfer_kind = kind;
    write_field(s.transfer_folder, folder);
    write_field(s.transfer_file_name, name);
    link_.set_payload(n, payload);
    // The result is not looked at: the slot may still be connecting, and the number returned says
    // which slot holds the request, not that the frame was written.
    link_.tcp_client(n);
    return n;
}

// Asks for a spoken time (kind 4) or date (kind 5). The frame carries no parameters; folder and
// name stay in the slot and serve to place the file and to recognise a duplicate.
void FileTransfers::request_announcement(int kind, const std::string& folder, const std::string& name) {
    guarded("request_announcement", [&] {
        if ((kind != 4 && kind != 5) || name.empty()) return;
        std::string payload;
        payload.push_back(static_cast<char>(CMD_COMMAND));
        payload.push_back(static_cast<char>(kind == 4 ? CMD_TIME_ANNOUNCEMENT : CMD_DATE_ANNOUNCEMENT));
        ask_on_side_slot(kind, folder, name, payload);
    });
}

// Puts the offer through the link's paced sends. The caller gets the real outcome when the offer
// ran at once, or queued when it has to wait for its turn.
OfferResult FileTransfers::offer_file(const std::string& path, int kind) {
    // The offer runs now when the link's paced sends are idle, else in its turn; either way the next
    // paced send waits 110 ms behind an offer that went out. One made later can only log its end.
    struct Outcome {
        std::optional<OfferResult> result;
        // Set only after run() has returned without a result. A later run sees from it that its
        // caller has gone, so a failure must go to the log.
        bool later = false;
    };
    // Shared ownership, because a waiting offer runs after offer_file has returned and its locals
    // are gone.
    auto outcome = std::make_shared<Outcome>();
    link_.paced().run([this, alive = std::weak_ptr<void>(alive_), outcome, path, kind] {
        // The queue belongs to the link and may outlive this object; an expired mark stops the
        // offer before it touches a member. The 0 asks for no pause, as nothing was sent.
        if (alive.expired()) return 0;
        outcome->result = offer_now(path, kind);
        if (outcome->later && *outcome->result != OfferResult::sent)
            write_debug_log("Offer of " + path + " not made: " + offer_result_text(*outcome->result));
        return *outcome->result == OfferResult::sent ? 110 : 0;
    });
    // A result here means that run() called the function before it returned.
    if (outcome->result) return *outcome->result;
    outcome->later = true;
    return OfferResult::queued;
}

// These texts complete the log line "Offer of <path> not made: ...", so they are worded as
// reasons.
const char* offer_result_text(OfferResult r) {
    switch (r) {
        case OfferResult::sent:
            return "sent";
        case OfferResult::queued:
            return "waits for the pause of the sends before it";
        case OfferResult::in_transfer:
            return "on its way already";
        case OfferResult::no_slot:
            return "no free connection";
        case OfferResult::not_found:
            return "no such file";
        case OfferResult::empty:
            return "empty file";
        case OfferResult::unreadable:
            return "unreadable";
        case OfferResult::failed:
            return "the connection failed";
    }
    return "";
}

OfferResult FileTransfers::offer_now(const std::string& path, int kind) {
    // Starts as failed, so the bare return after a refused tcp_client, or a body that ends early,
    // reports a failed connection.
    OfferResult result = OfferResult::failed;
    guarded("offer_file", [&] {
        LinkHost& host = link_.host();
        const std::string folder = offer_folder(path, kind);
        const std::string name = path_file_name(path);
        // The test is made on the folder the kind resolves to, not on the path as given, because
        // NetInvioFile later opens the file from the slot's folder and name.
        const std::string local = local_folder(folder) + name;
        if (folder.empty() || name.empty() || !file_is_there(local)) {
            result = OfferResult::not_found;
            return;
        }
        // Both texts go into fixed-size slot fields and are read back by the sending thread, so a
        // text longer than its field could not lead back to the file.
        if (folder.size() > sizeof(connection_slot::transfer_folder) ||
            name.size() > sizeof(connection_slot::transfer_file_name)) {
            write_debug_log("File not offered, its path is too long: " + folder + name);
            result = OfferResult::not_found;
            return;
        }
        if (same_transfer_running(folder, name)) {
            result = OfferResult::in_transfer;
            return;
        }
        if (ports_.offers) ports_.offers->before_offer(local);
        // Measured after before_offer has run, so the announced length includes whatever that step
        // did to the file.
        const std::int64_t length = file_length(local);
        if (length == 0) {
            result = OfferResult::empty;
            return;
        }
        // A length of -1 means that the file went away or is not a regular one. The upper limit,
        // 2147483647 bytes, is the largest value the slot's 32-bit transfer_length holds.
        if (length < 0 || length > 0x7FFFFFFF) {
            host.show_message(host.text(1168), path + kCrLf + host.text(1331), 0);
            result = OfferResult::unreadable;
            return;
        }
        const int n = link_.take_side_slot();
        if (n < 1) {
            result = OfferResult::no_slot;
            return;
        }
        connection_slot& s = link_.slot(n);
        s.transfer_kind = kind;
        write_field(s.transfer_folder, folder);
        write_field(s.transfer_file_name, name);
        s.transfer_length = static_cast<std::int32_t>(length);
        std::string payload;
        payload.push_back(static_cast<char>(CMD_COMMAND));
        payload.push_back(static_cast<char>(CMD_FILE_OFFER));
        // The announced text has name, kind, length and a fixed 16: "spot.mp3" of kind 2 with 5000
        // bytes gives "spot.mp3;2;5000;16". An extra field from the port, if there is one, follows
        // as the fifth.
        payload += name + ";" + std::to_string(kind) + ";" + std::to_string(length) + ";16";
        if (ports_.fields) {
            if (const auto extra = ports_.fields->offer_extra_field(path, kind)) payload += ";" + *extra;
        }
        link_.set_payload(n, payload);
        // Only -1 is a failure. While the slot still connects tcp_client gives 0, so sent may mean
        // that the frame goes out when the connect ends.
        if (link_.tcp_client(n) < 0) return;
        result = OfferResult::sent;
    });
    return result;
}

// ---- the threads -----------------------------------------------------------------------------

void FileTransfers::progress(int slot_number, const StreamInfo& info) {
    connection_slot& s = link_.slot(slot_number);
    // A stream that reports no size leaves the announced length in place.
    if (info.stream_size > 0)
        s.transfer_length = static_cast<std::int32_t>(std::min<std::int64_t>(info.stream_size, 0x7FFFFFFF));
    s.bytes_transferred = static_cast<std::int32_t>(std::min<std::int64_t>(info.bytes_copied, 0x7FFFFFFF));
    s.seconds_remaining = info.seconds_left;
    link_.touch(slot_number);
    post_message(WM_APP_TRANSFER_PROGRESS, 0, slot_number);
}

void FileTransfers::start_send(int slot_number) {
    // Only side slots carry files. The in_transfer test keeps a repeated command from starting a
    // second worker on the same socket.
    if (slot_number < 1 || slot_number > 30 || link_.in_transfer(slot_number)) return;
    if (read_field(link_.slot(slot_number).transfer_file_name).empty()) return;
    // Set here and not in the worker: between the start of the thread and its first step the
    // reader, the idle time-out and a second command would otherwise still treat the slot as
    // theirs.
    link_.set_flags(slot_number, slot_flag::in_transfer);
    link_.start_worker(
        "NetInvioFile", [this](std::int32_t n) { NetInvioFile(n); }, slot_number);
}

// Unlike start_send this makes no check of the name; NetRicezioneFile refuses a bad folder, name
// or length itself and still posts its end message.
void FileTransfers::start_receive(int slot_number) {
    if (slot_number < 1 || slot_number > 30 || link_.in_transfer(slot_number)) return;
    link_.set_flags(slot_number, slot_flag::in_transfer);
    link_.start_worker(
        "NetRicezioneFile", [this](std::int32_t n) { NetRicezioneFile(n); }, slot_number);
}

// Sends the slot's file as a bare stream on the connection that brought the command. The length
// posted at the end is the outcome: the file's length when sent, 0 when it was empty, missing or
// refused by name, -1 on an error.
void FileTransfers::NetInvioFile(int slot_number) {
    connection_slot& s = link_.slot(slot_number);
    LinkHost& host = link_.host();
    std::int64_t length = 0;
    int fd = -1;
    try {
        const std::string folder = read_field(s.transfer_folder);
        const std::string name = read_field(s.transfer_file_name);
        const std::string path = folder + name;
        const std::string local = local_folder(folder) + name;
        // A name that is not plain is not opened at all and ends in the "not found" log line.
        fd = is_plain_file_name(name) ? ::open(local.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        struct stat st {};
        // Length and type are taken from the open descriptor, so they belong to the very file that
        // is sent, even if another one takes its path meanwhile.
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            length = st.st_size;
            if (length > 0) {
                link_.set_flags(slot_number, slot_flag::in_transfer);
                s.transfer_length = static_cast<std::int32_t>(std::min<std::int64_t>(length, 0x7FFFFFFF));
                post_message(WM_APP_TRANSFER_START, s.transfer_length, slot_number);
                write_socket_log(slot_number, "Start sending " + path + " length=" + std::to_string(length));
                link_.kit().set_timeout(s.socket, 120);
                link_.touch(slot_number);
                std::int64_t sent = length;
                const bool ok = link_.kit().write_stream(
                    s.socket, fd, sent, [&](const StreamInfo& i) { progress(slot_number, i); });
                // Both tests are needed: the call must succeed and the count must match the full
                // length before the file counts as sent.
                if (ok && sent == length) {
                    write_socket_log(slot_number,
                                     "File sent " + path + " - length=" + std::to_string(length));
                    link_.touch(slot_number);
                } else {
                    // Fetched first, because it describes the last socket error on this thread and
                    // later calls could replace it.
                    const std::string error = ConnectionSlots::socket_error_text();
                    write_socket_log(slot_number, "Error sending " + path + " ... " + error);
                    host.show_message(host.text(1168), host.text(464) + kCrLf + path + kCrLf + error, 0);
                    length = -1;
                }
            } else {
                write_socket_log(slot_number,
                                 "File not sent " + path + " because length=" + std::to_string(length));
            }
        } else {
            write_socket_log(slot_number, "File " + path + " not found ... close connection ....");
        }
    } catch (...) {
        log_procedure_error("NetInvioFile");
        // The exception ends here, so the closing steps below still run; without them the slot
        // would stay flagged as in transfer.
        length = -1;
    }
    if (fd >= 0) ::close(fd);
    // The order matters: the activity time is renewed while the thread still owns the slot, so the
    // idle time-out does not find an old time once the flag is off. The message comes last, so its
    // receiver finds the slot released.
    link_.touch(slot_number);
    link_.set_flags(slot_number, 0);
    post_message(WM_APP_FILE_SENT, slot_number, static_cast<std::intptr_t>(length));
}

// Asks for the file on the slot's connection, stores the stream under a temporary name and renames
// it when complete. The posted value is the number of bytes received; 0 stands for every refusal
// or failure.
void FileTransfers::NetRicezioneFile(int slot_number) {
    connection_slot& s = link_.slot(slot_number);
    LinkHost& host = link_.host();
    std::int64_t received = 0;
    std::string temporary;
    try {
        const std::string folder = read_field(s.transfer_folder);
        const std::string name = read_field(s.transfer_file_name);
        const std::string path = folder + name;
        link_.set_flags(slot_number, slot_flag::in_transfer);
        if (folder.empty() || !is_plain_file_name(name)) {
            write_socket_log(slot_number, "File name refused: " + path);
        } else if (s.transfer_length <= 0) {
            // Only a file of an announced length is asked for (announced_length).
            write_socket_log(slot_number, "File refused: " + path + " has no length");
            host.show_message(host.text(1169), host.text(kBadLengthText) + kCrLf + path, 0);
        } else {
            std::string payload;
            payload.push_back(static_cast<char>(CMD_COMMAND));
            payload.push_back(static_cast<char>(CMD_RECEIVE_FILE));
            payload += name;
            link_.set_payload(slot_number, payload);
            post_message(WM_APP_TRANSFER_START, s.transfer_length, slot_number);
            // The slot is flagged as in transfer, so tcp_client connects on this thread if it has
            // to and returns only when the frame was written or has failed. On failure nothing is
            // stored and 0 is posted.
            if (link_.tcp_client(slot_number) >= 0) {
                const std::int64_t expected = s.transfer_length;
                write_socket_log(slot_number,
                                 "Start receiving " + path + " - length=" + std::to_string(expected));
                link_.kit().set_timeout(s.socket, 999);
                link_.touch(slot_number);
                const std::string local_dir = local_folder(folder);
                std::error_code ec;
                // An error is not handled here: if the folder can't be made, mkstemp fails next
                // and its error is reported.
                fs::create_directories(local_dir, ec);
                // The local copy is replaced only by a complete file. The configuration package holds
                // the studio's keys: only the user may read it.
                temporary = temporary_name_beside(local_dir + name, kPartMark);
                // mkstemp creates the file under a unique name and writes that name back into
                // temporary, which is why the string's own buffer is passed.
                const int fd = ::mkstemp(temporary.data());
                // Saved at once, since the calls that follow may change errno before the message
                // is built.
                const int create_error = fd < 0 ? errno : 0;
                // An empty name means that no temporary file exists: it skips the receiving and
                // the clean-up at the end.
                if (fd < 0) temporary.clear();
                // mkstemp gives the file mode 0600. Other kinds are opened to 0644 before the
                // rename, which keeps the mode; kind 16 stays at 0600.
                if (fd >= 0 && s.transfer_kind != 16) ::fchmod(fd, 0644);
                // store_stream works by path, so the descriptor is not needed beyond this point.
                if (fd >= 0) ::close(fd);
                std::int64_t got = 0;
                bool ok = false;
                if (!temporary.empty())
                    ok = link_.kit().store_stream(s.socket, temporary, expected, got,
                                                  [&](const StreamInfo& i) { progress(slot_number, i); });
                // The rename runs only for a complete file. Both names lie in the same folder, so
                // it replaces an old copy in one step and a reader finds either the old file or
                // the whole new one.
                if (ok && got == expected && ::rename(temporary.c_str(), (local_dir + name).c_str()) == 0) {
                    // The temporary name no longer exists; clearing it keeps the clean-up below
                    // from trying to delete it.
                    temporary.clear();
                    received = got;
                    write_socket_log(slot_number,
                                     "File received " + path + " - length=" + std::to_string(got));
                } else {
                    const std::string error =
                        create_error != 0 ? system_error_text(static_cast<std::uint32_t>(create_error))
                        : ok              ? system_error_text(static_cast<std::uint32_t>(errno))
                                          : ConnectionSlots::socket_error_text();
                    write_socket_log(slot_number, "Socket error " + error);
                    host.show_message(host.text(1169), host.text(464) + kCrLf + path + kCrLf + error, 0);
                }
            }
        }
    } catch (...) {
        log_procedure_error("NetRicezioneFile");
        received = 0;
    }
    // Reached after errors and exceptions too, so a partial download does not stay beside the real
    // file.
    if (!temporary.empty()) delete_file_quietly(temporary);
    link_.touch(slot_number);
    link_.set_flags(slot_number, 0);
    post_message(WM_APP_FILE_RECEIVED, slot_number, static_cast<std::intptr_t>(received));
}

// ---- delete orders ---------------------------------------------------------------------------

bool FileTransfers::NetDeleteMedia(int slot_number) {
    bool deleted = false;
    const connection_slot& s = link_.slot(slot_number);
    const std::string name = read_field(s.transfer_file_name);
    const int kind = s.transfer_kind;
    try {
        // A name is only ever joined to its kind's folders as a plain file name.
        const std::string file = path_file_name(name);
        const bool plain = is_plain_file_name(file);
        // The profile decides first which kinds this program obeys; any other order changes
        // nothing.
        if (!profile_.takes_delete_order(kind)) return false;
        switch (kind) {
            case 2:
            case 26:
            case 27:
            case 28: {
                const std::string folder = download_folder(kind);
                if (!plain || folder.empty()) break;
                const std::string local = local_folder(folder) + file;
                if (!file_is_there(local) || !delete_file_quietly(local)) break;
                // Set before the port is looked at, because the file is gone whether or not there
                // are lists to read again.
                deleted = true;
                if (!ports_.deletes) break;
                if (kind == 28) {
                    ports_.deletes->aggiorna_elenco_gruppi();
                } else {
                    ports_.deletes->pltab_Click();
                }
                break;
            }
            case 3:
                // Kinds 3, 6 and 9 touch no file here: the port gets the name as it arrived, and
                // without a port the answer is false.
                deleted = ports_.deletes && ports_.deletes->delete_song(name);
                break;
            case 4:
                if (!plain) break;
                for (int i = 0; i <= 512; ++i) {
                    const std::string entry = folder_list(i);
                    if (entry.empty()) continue;
                    const std::string local = local_folder(entry) + file;
                    if (!file_is_there(local)) continue;
                    // The search ends at the first folder that holds the file, even if deleting it
                    // fails; copies in later folders stay.
                    deleted = delete_file_quietly(local);
                    break;
                }
                break;
            case 6:
                deleted = ports_.deletes && ports_.deletes->reset_random_category(name);
                break;
            case 9:
                deleted = ports_.deletes && ports_.deletes->clear_url_entry(name);
                break;
            case 14: {
                if (!plain) break;
                const std::string folder = local_folder("\\Download\\VideoStatic\\");
                const std::string base = path_base_name(file);
                std::string found;
                // Used only to walk the folder: the callback returns false for each candidate, so
                // nothing is deleted during the walk. It keeps the first file with the same base
                // name and some extension, so an order for "intro.mp3" finds "intro.mp4" but not a
                // file named just "intro".
                delete_files_where(folder, [&](const std::string& candidate) {
                    if (found.empty() && path_base_name(candidate) == base && candidate.size() > base.size())
                        found = candidate;
                    return false;
                });
                if (!found.empty() && delete_file_quietly(folder + found)) {
                    deleted = true;
                    if (ports_.deletes) ports_.deletes->clear_song_video_mark(name);
                }
                break;
            }
            default:
                break;
        }
    } catch (...) {
        write_debug_log("Error on NetDeleteMedia " + name + " - " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
    return deleted;
}

// ---- the reader's transfer commands ------------------------------------------------------------

std::optional<std::int32_t> FileTransfers::announced_length(const LinkCommand& c) {
    const connection_slot& s = link_.slot(c.slot);
    const std::string folder = read_field(s.transfer_folder), name = read_field(s.transfer_file_name);
    LinkHost& host = link_.host();
    const auto refuse = [&](const std::string& why, int text) {
        write_socket_log(c.slot,
                         "Refused command " + std::to_string(c.code) + ": " + folder + name + " " + why);
        host.show_message(host.text(1169), host.text(text) + kCrLf + folder + name, 0);
        return std::nullopt;
    };
    // A whole number of bytes above 0: a transfer without a length would take whatever arrives.
    const std::string text = cut_trimmed(c.field(2));
    std::int64_t length = 0;
    for (const char ch : text) {
        // The size test comes before the multiplication, so the 64-bit value can't overflow
        // however many digits arrive. "2147483648" passes the loop and is refused below; with one
        // more digit the loop itself stops at -1. Signs, points and inner spaces are refused as
        // well.
        if (ch < '0' || ch > '9' || length > 0x7FFFFFFF) {
            length = -1;
            break;
        }
        length = length * 10 + (ch - '0');
    }
    // An empty field leaves the length at 0 and is refused here together with "0".
    if (length <= 0 || length > 0x7FFFFFFF)
        return refuse("announced with the length \"" + text.substr(0, 40) + "\"", kBadLengthText);
    const std::int64_t free = free_disk_space_bytes(local_folder(folder));
    // A negative answer means that the free space is not known; the download is then allowed.
    if (free >= 0 && length > free)
        return refuse("needs " + std::to_string(length) + " bytes, " + std::to_string(free) + " are free",
                      kNoSpaceText);
    return static_cast<std::int32_t>(length);
}

// Installs the handlers the reader calls for transfer commands. They run on the user-interface
// thread, so they only fill slot fields and start workers, and the streaming stays off that
// thread. The two parameters carry what differs between the programs.
void FileTransfers::install_commands(std::uint8_t package_code, bool song_archive_files) {
    link_.set_command(CMD_COVER_REQUEST, [this](const LinkCommand& c) {
        if (c.field_count() < 2) return;
        const std::string name = cut_trimmed(c.field(2));
        // The name "----" stands for no file: the cover is then left to the cover_from_prelisten
        // hook, if one is set.
        if (name != "----") {
            request_file(name, 19);
        } else if (cover_from_prelisten) {
            cover_from_prelisten();
        }
    });
    link_.set_command(CMD_SEND_FILE_NOW, [this](const LinkCommand& c) { start_send(c.slot); });
    // The command brings only a name. The length must already be in the slot, as NetRicezioneFile
    // refuses a transfer whose length is not above 0.
    link_.set_command(CMD_RECEIVE_FILE, [this](const LinkCommand& c) {
        write_field(link_.slot(c.slot).transfer_file_name, path_file_name(cut_trimmed(c.parameters)));
        start_receive(c.slot);
    });
    // Both codes are answered alike: the frame gives the file name and its length, while folder
    // and kind are still in the slot from the request.
    for (const std::uint8_t code : {package_code, CMD_FILE_REQUEST}) {
        link_.set_command(code, [this](const LinkCommand& c) {
            if (c.field_count() < 2) return;
            connection_slot& s = link_.slot(c.slot);
            // Only the file part of the studio's name is kept, so the folder chosen when the file
            // was requested still decides where it is stored.
            write_field(s.transfer_file_name, path_file_name(cut_trimmed(c.field(1))));
            if (const std::optional<std::int32_t> length = announced_length(c)) {
                s.transfer_length = *length;
                start_receive(c.slot);
            } else if (c.slot >= 1) {
                link_.tcp_close(c.slot);  // nothing is asked for: the side connection has done
            }
        });
    }
    link_.set_command(CMD_MEDIA_DELETE, [this](const LinkCommand& c) {
        if (c.field_count() < 1) return;
        // Without a second field the kind reads as 0 here, but the slot keeps the kind it had,
        // because the assignment below runs only when the field came. A number that does not fit
        // 32 bits gives nullopt and drops the order.
        const std::optional<std::int32_t> kind = c.field_count() >= 2 ? c.long_field(2) : 0;
        if (!kind) return;
        connection_slot& s = link_.slot(c.slot);
        write_field(s.transfer_file_name, cut_trimmed(c.field(1)));
        if (c.field_count() >= 2) s.transfer_kind = *kind;
        NetDeleteMedia(c.slot);
    });
    link_.set_command(CMD_FILE_AVAILABLE, [this, song_archive_files](const LinkCommand& c) {
        if (c.field_count() < 1) return;
        const std::optional<std::int32_t> kind = c.field_count() >= 2 ? c.long_field(2) : 0;
        if (!kind) return;
        connection_slot& s = link_.slot(c.slot);
        write_field(s.transfer_file_name, cut_trimmed(c.field(1)));
        if (c.field_count() >= 2) s.transfer_kind = *kind;
        // The main program's song archive takes the announcements; the spot program fetches them.
        if (s.transfer_kind == 20 && song_archive_files) {
            // The hook gets the parameters uncut, with all their fields, and no download is
            // started here.
            if (song_announcement_available) song_announcement_available(c.parameters);
            return;
        }
        // The file is fetched on a side slot of its own; the slot that brought the news stays as
        // it is.
        request_file(read_field(s.transfer_file_name), s.transfer_kind);
    });
    link_.set_command(CMD_ALREADY_PRESENT, [this](const LinkCommand& c) {
        const std::string path = cut_trimmed(c.parameters);
        if (upload_queue_) {
            upload_queue_->remove(path);
            // The studio may name only the file: the offer's own path on this slot leaves the list too.
            const connection_slot& s = link_.slot(c.slot);
            // Rebuilt from the slot's fields as offer_now stored them. For an offer from "\Music\"
            // of "a.mp3" answered with just "a.mp3", the second removal takes "\Music\a.mp3" off
            // the list; when both texts are equal one removal is enough.
            const std::string offered = read_field(s.transfer_folder) + read_field(s.transfer_file_name);
            if (c.slot >= 1 && !read_field(s.transfer_file_name).empty() && offered != path)
                upload_queue_->remove(offered);
        }
        write_socket_log(c.slot, "Skip because same date or same size " + path);
    });
}

}  // namespace vorna
