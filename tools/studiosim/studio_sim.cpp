// The studio-server simulator: listener, reader thread, default command handlers, send helpers.
#include "tools/studiosim/studio_sim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/command_codes.h"
#include "remote/records/song_record.h"
#include "tools/studiosim/demo_package.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/spot_package.h"
#include "tools/studiosim/studio_catalogue.h"

namespace vorna::studiosim {

namespace {

using steady = std::chrono::steady_clock;

// Fields of a text command, split at ";".
std::vector<std::string_view> fields_of(std::string_view parameters) {
    // The result has at least one entry: empty text gives one empty field, so callers read
    // fields[0] unchecked but test the size before any later index. "a;;b" gives "a", "", "b". The
    // views point into the given text and must not outlive it.
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const auto cut = parameters.find(';', start);
        fields.push_back(
            parameters.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    return fields;
}

// The studio's files as they are now (the fixtures may change while the simulator runs).
StudioCatalogue studio_catalogue(const SimOptions& o) {
    // A fresh catalogue means a full read of the fixtures for each call. search and local_files_in
    // hand out pointers, so callers that use them keep the catalogue in a local variable for as
    // long as they do.
    return StudioCatalogue::from_fixtures(o.fixtures_folder, o.studio_folder, o.studio_files, o.media_folder);
}

constexpr int kSongAnnouncements = 20;  // a request's kind: the name is a song's index
constexpr int kMidstreamTags = 17;      // a request's kind: a medium's side file "<base>.txt"
// A midstream-tag side file without tags (a line of kind 0 is none).
constexpr std::string_view kNoMidstreamTags = "0,0,\"\"\r\n";
constexpr std::size_t kSongArchiveHeader = 472;  // VornaSongs.dat: version and header, then record 0

// A file that cannot be opened gives an empty string, the same as an empty file; archive_song then
// fails its bounds check instead of needing a separate test.
std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Song n of the fixtures' archive, when it is there.
std::optional<song_record> archive_song(const std::string& fixtures, long n) {
    // Song numbers start at 1. strtol gives 0 for text that is no number, so such a request ends
    // here, and a negative n never reaches the cast to size_t.
    if (fixtures.empty() || n < 1) return std::nullopt;
    const std::string bytes = read_whole(std::filesystem::path(fixtures) / "VornaSongs.dat");
    // Record 0 follows the header directly, so song 1 starts at 472 + sizeof(song_record) and song
    // n at n records past byte 472.
    const std::size_t at = kSongArchiveHeader + static_cast<std::size_t>(n) * sizeof(song_record);
    // The record must lie wholly inside the file; a cut-off last record counts as missing.
    if (at + sizeof(song_record) > bytes.size()) return std::nullopt;
    song_record song;
    // Copied rather than cast in place, since nothing aligns this position of the string's buffer
    // for a song_record.
    std::memcpy(&song, bytes.data() + at, sizeof song);
    // A slot without an artist is taken as unused.
    if (read_field(song.artist).empty()) return std::nullopt;
    return song;
}

}  // namespace

// One connection. Shared ownership lets a sender go on using the object after find has released
// mutex_. close_client leaves the entry in clients_ with open set to false, so the id still
// resolves and the received bytes stay readable after a disconnect.
struct StudioSim::Client {
    int id = 0;
    int fd = -1;             // guarded by the simulator's mutex_ and write_mutex (both held to close it)
    bool open = true;        // guarded by the simulator's mutex_
    std::mutex write_mutex;  // one write at a time
    // Atomic because set_terminator may change it from another thread while a frame is being
    // built.
    std::atomic<FrameTerminator> terminator{FrameTerminator::ampersand};
    FrameSplitter splitter{SplitterOptions{&records_to_studio(), true, 8192}};  // the simulator's thread only
    std::string received;                                                       // guarded by frames_mutex_
    std::optional<std::string> stream;       // guarded by mutex_: bytes for the next 210
    std::optional<std::string> stream_file;  // guarded by mutex_: or the file whose bytes go
    std::string stream_name;                 // guarded by mutex_: the requested name of that file
    // An upload being received (the simulator's thread only): the bytes still to come, its name.
    std::int64_t upload_left = 0;
    // answer_offer fills these fields. While upload_left is above zero, feed_client treats what
    // arrives as raw file content and looks for no frames in it.
    std::string upload_name;
    std::string upload_bytes;
    // Counts the bytes received even when keep_uploads is off and upload_bytes stays empty.
    std::int64_t upload_size = 0;
};

StudioSim::StudioSim(SimOptions options) : options_(std::move(options)) {
    passwords_ = frame_passwords(options_.password);
    // The callback holds this object's address and sends through it, which is why stop() ends the
    // audio service before it touches the clients.
    remote_audio_ = std::make_unique<RemoteAudioService>(
        options_.remote_audio, [this](int client, std::string_view digits) {
            return send_command(client, CMD_REMOTE_AUDIO_PORT, digits);
        });
    install_default_handlers();
}

// A std::thread destroyed while still joinable ends the whole process, so the reader has to be
// joined before the members go.
StudioSim::~StudioSim() { stop(); }

void StudioSim::install_default_handlers() {
    for (const std::uint8_t login : {CMD_LOGIN, CMD_LOGIN_SPOT}) {
        // The code is captured by value because the handler outlives the loop; each login is
        // answered with the code it came in under.
        handlers_[login] = [login](StudioSim& sim, const ReceivedFrame& f) {
            sim.send_command(f.client, login,
                             std::to_string(sim.options().login_level) + ";" + sim.options().studio_name);
            // One announcement at a time: the client fetches each on a connection of its own, and the
            // files then arrive in the order they are announced.
            const auto& announced = sim.options().announced_files;
            if (announced.empty()) return;
            {
                std::lock_guard lock(sim.mutex_);
                // The number is the index of the entry to announce next: 1 means entry 0 is out. A
                // repeated login starts the list again, and 0 stands for no announcement running.
                sim.next_announcement_[f.client] = 1;
            }
            sim.send_command(f.client, CMD_FILE_AVAILABLE,
                             announced[0].first + ";" + std::to_string(announced[0].second));
        };
    }
    handlers_[CMD_REMOTE_AUDIO] = [](StudioSim& sim, const ReceivedFrame& f) {
        sim.remote_audio().request(f.client);
    };
    handlers_[CMD_KEEP_ALIVE] = [](StudioSim& sim, const ReceivedFrame& f) {
        // With the option off the keep-alive stays unanswered, though the frame is still recorded.
        if (sim.options().answer_keep_alive) sim.send_payload(f.client, keep_alive_payload());
    };
    for (const std::uint8_t package : {CMD_CONFIG_PACKAGE, CMD_CONFIG_PACKAGE_SPOT}) {
        handlers_[package] = [package](StudioSim& sim, const ReceivedFrame& f) {
            // The zip is built first because the answer carries its size, and that has to be read
            // before the bytes are moved into the client's stream slot.
            std::string zip = sim.package_bytes();
            const std::string answer =
                "C:\\VornaStudio\\Temp\\" + sim.options().package_name + ";" + std::to_string(zip.size());
            // Only parked here: the bytes leave when the client sends CMD_RECEIVE_FILE.
            sim.offer_stream(f.client, std::move(zip));
            sim.send_command(f.client, package, answer);
        };
    }
    // Sources are tried in a fixed order: song announcements by kind, then served_files, then the
    // files on disk, then the empty tag file, and last the error text. An entry in served_files
    // therefore hides a disk file of the same name.
    handlers_[CMD_FILE_REQUEST] = [](StudioSim& sim, const ReceivedFrame& f) {
        const auto fields = fields_of(f.parameters);
        const std::string name(fields[0]);
        // Parameters are "name;kind"; a missing or non-numeric kind becomes 0. The field is copied
        // to a string first because atoi needs a terminating zero, which a view into the
        // parameters does not have.
        const int kind = fields.size() > 1 ? std::atoi(std::string(fields[1]).c_str()) : 0;
        if (kind == kSongAnnouncements) {
            sim.serve_announcements(f.client, name);
            return;
        }
        if (const auto served = sim.options().served_files.find(name); served != sim.options().served_files.end()) {
            sim.serve_bytes(f.client, name, served->second);
            return;
        }
        const auto path = sim.file_path(name);
        std::error_code ec;
        // The error_code form does not throw. A file that vanished since the lookup, or a path
        // whose size cannot be read, sets ec and is treated below like a missing one.
        const auto size = path ? std::filesystem::file_size(*path, ec) : 0;
        if ((!path || ec) && kind == kMidstreamTags && sim.has_medium_named(name)) {
            // A medium without midstream tags: its side file holds none.
            sim.serve_bytes(f.client, name, std::string(kNoMidstreamTags));
            return;
        }
        if (!path || ec) {
            sim.send_text(f.client, CMD_ERROR_TEXT, "File not found: " + name);
            // The client will not fetch a file it was refused, so CMD_RECEIVE_FILE would not move
            // the announcements on; without this step the list would stop at the first missing
            // file.
            sim.announce_next_after(name);
            return;
        }
        const std::string answer = name + ";" + std::to_string(size);
        // Only the path is kept, so a large file is not loaded into memory; send_file reads it
        // when the client asks for the bytes.
        sim.offer_stream_file(f.client, *path);
        if (auto c = sim.find(f.client)) {
            std::lock_guard lock(sim.mutex_);
            // Remembered so that the CMD_RECEIVE_FILE handler knows which announcement has been
            // served.
            c->stream_name = name;
        }
        sim.send_command(f.client, CMD_FILE_REQUEST, answer);
    };
    handlers_[CMD_FILE_OFFER] = [](StudioSim& sim, const ReceivedFrame& f) {
        const auto fields = fields_of(f.parameters);
        const std::string name(fields[0]);
        const int kind = fields.size() > 1 ? std::atoi(std::string(fields[1]).c_str()) : 0;
        // Parameters are "name;kind;length". A missing length becomes 0, which answer_offer turns
        // down.
        const std::int64_t length = fields.size() > 2 ? std::atoll(std::string(fields[2]).c_str()) : 0;
        OfferPolicy policy;
        {
            // The policy is copied under the lock and called without it, so it can itself use
            // simulator methods that take mutex_.
            std::lock_guard lock(sim.mutex_);
            policy = sim.offer_policy_;
        }
        // Without a policy each offer with a length above zero is accepted.
        sim.answer_offer(f.client, name, length, !policy || policy(name, kind, length));
    };
    // The spot program's tail offer: ";studio name;29;length;first;second;", answered like an offer; the
    // upload is kept under the studio name.
    handlers_[CMD_TAIL_OFFER] = [](StudioSim& sim, const ReceivedFrame& f) {
        // The leading ";" makes field 0 empty, which shifts the rest by one: ";a.wav;29;5000;1;2;"
        // has its name in field 1 and its length, 5000, in field 3.
        const auto fields = fields_of(f.parameters);
        const std::string name = fields.size() > 1 ? std::string(fields[1]) : std::string();
        const std::int64_t length = fields.size() > 3 ? std::atoll(std::string(fields[3]).c_str()) : 0;
        sim.answer_offer(f.client, name, length, !name.empty());
    };
    handlers_[CMD_MEDIA_DELETE] = [](StudioSim& sim, const ReceivedFrame& f) {
        const auto fields = fields_of(f.parameters);
        const std::string order =
            std::string(fields[0]) + ";" + (fields.size() > 1 ? std::string(fields[1]) : std::string("0"));
        // The order goes to every open connection, the sender's included. clients() returns a copy
        // of the ids, so mutex_ is free again when send_command needs it.
        for (const int client : sim.clients()) sim.send_command(client, CMD_MEDIA_DELETE, order);
    };
    handlers_[CMD_RECEIVE_FILE] = [](StudioSim& sim, const ReceivedFrame& f) {
        // Swapping with empty values takes the parked offer out of the client, so each offer is
        // sent once and a second request without a new offer sends nothing. Sending happens after
        // the lock is released because it can wait many seconds for a slow client.
        std::optional<std::string> bytes, file;
        std::string served;
        auto c = sim.find(f.client);
        if (c) {
            std::lock_guard lock(sim.mutex_);
            bytes.swap(c->stream);
            file.swap(c->stream_file);
            served.swap(c->stream_name);
        }
        // File content goes out bare, without password, separator or terminator; the client knows
        // its length from the answer to its request.
        if (bytes) sim.send_raw(f.client, *bytes);
        if (file && c) sim.send_file(c, *file);
        // This comes after the sending, so the next announcement goes out only when the transfer
        // has ended. It reaches the connection that logged in, which need not be the one that
        // fetched the file.
        if (!served.empty()) sim.announce_next_after(served);
    };
    handlers_[CMD_RANDOM_FILE] = [](StudioSim& sim, const ReceivedFrame& f) { sim.serve_random_file(f); };
    handlers_[CMD_TAIL_LIST] = [](StudioSim& sim, const ReceivedFrame& f) { sim.serve_tails(f); };
    handlers_[CMD_REMOTE_SEARCH] = [](StudioSim& sim, const ReceivedFrame& f) {
        // The text ends at the first zero byte; without one, find gives npos and substr takes
        // everything.
        const std::string text(f.parameters.substr(0, f.parameters.find('\0')));
        const StudioCatalogue catalogue = studio_catalogue(sim.options());
        std::vector<std::string> items;
        for (const StudioFile* hit : catalogue.search(text)) items.push_back(hit->folder + ";" + hit->name);
        sim.send_list_reply(f.client, CMD_REMOTE_SEARCH, items);
    };
    handlers_[CMD_FOLDER_LIST] = [](StudioSim& sim, const ReceivedFrame& f) {
        const std::string folder(f.parameters.substr(0, f.parameters.find('\0')));
        // folders_in returns strings of its own, so a temporary catalogue is enough here.
        sim.send_list_reply(f.client, CMD_FOLDER_LIST, studio_catalogue(sim.options()).folders_in(folder));
    };
    handlers_[CMD_ELEMENT] = [](StudioSim& sim, const ReceivedFrame& f) {
        // The parameters are the element record itself, in binary. When the studio does not have
        // the file the client gets no answer at all.
        const auto e = complete_element(studio_catalogue(sim.options()), f.parameters);
        if (e) sim.send_payload(f.client, record_payload(CMD_ELEMENT, &*e, sizeof *e));
    };
}

std::optional<std::string> StudioSim::file_path(std::string_view name) const {
    // The fixtures folder wins when both folders hold the name.
    if (auto path = find_fixture_path(options_.fixtures_folder, name)) return path;
    return find_fixture_path(options_.media_folder, name);
}

bool StudioSim::has_medium_named(std::string_view side_file) const {
    const std::string wanted = ansi_lower_case(path_base_name(std::string(side_file)));
    const StudioCatalogue catalogue = studio_catalogue(options_);
    return std::any_of(catalogue.files().begin(), catalogue.files().end(), [&](const StudioFile& f) {
        // Only media present on this computer count; a name known from a playlist alone does not
        // make its tag file exist.
        return !f.local.empty() && ansi_lower_case(path_base_name(f.name)) == wanted;
    });
}

void StudioSim::serve_bytes(int client, const std::string& name, std::string bytes) {
    // The size is read before the bytes are moved away. For the 8 bytes of kNoMidstreamTags and
    // the name "x.txt" the answer is "x.txt;8".
    const std::string answer = name + ";" + std::to_string(bytes.size());
    offer_stream(client, std::move(bytes));
    if (auto c = find(client)) {
        std::lock_guard lock(mutex_);
        c->stream_name = name;
    }
    send_command(client, CMD_FILE_REQUEST, answer);
}

void StudioSim::serve_announcements(int client, std::string_view song_index) {
    const std::string index(song_index);
    const auto song = archive_song(options_.fixtures_folder, std::strtol(index.c_str(), nullptr, 10));
    std::map<std::string, std::string> files;
    if (song) {
        const std::string artist = cut_and_trim(read_field(song->artist));
        // For artist "Blue" and title "Rain" the prefixes are "blue - rain_" and "blue_". The
        // closing underscore keeps a file "blues_1.mp3" from matching the artist.
        const std::string prefixes[] = {
            ansi_lower_case(artist + " - " + cut_and_trim(read_field(song->title)) + "_"),
            ansi_lower_case(artist + "_")};
        const StudioCatalogue catalogue = studio_catalogue(options_);
        for (const StudioFile* f : catalogue.local_files_in(options_.studio_folder + "SongAnnouncement\\")) {
            const std::string name = ansi_lower_case(f->name);
            for (const std::string& prefix : prefixes) {
                // rfind with position 0 tests only the start of the name, so this is a "starts
                // with" check.
                if (name.rfind(prefix, 0) != 0) continue;
                // Keyed by the file's name in its own spelling. The break below keeps a file from
                // being read a second time for the other prefix.
                files[f->name] = read_whole(f->local);
                break;
            }
        }
    }
    // Covers both an unknown song and a song without any announcement file.
    if (files.empty()) {
        send_text(client, CMD_ERROR_TEXT, "File not found: " + index);
        return;
    }
    // The answer names the zip after the index, so a request for "12" is answered with "12.zip"
    // and its size.
    serve_bytes(client, index + ".zip", zip_folder({}, files));
}

void StudioSim::serve_random_file(const ReceivedFrame& f) {
    const auto fields = fields_of(f.parameters);
    // Field 1 is the folder and field 2 the mode; field 0 is not used. Failures here end the
    // connection instead of sending an error text.
    const std::string folder = fields.size() > 1 ? std::string(fields[1]) : std::string();
    const int mode = fields.size() > 2 ? std::atoi(std::string(fields[2]).c_str()) : 0;
    const StudioCatalogue catalogue = studio_catalogue(options_);
    const std::vector<const StudioFile*> files = catalogue.local_files_in(folder);
    if (files.empty()) {
        disconnect(f.client);
        return;
    }
    // local_files_in sorts by name, so mode 1 gives the same first file each time, while other
    // modes draw at random.
    std::size_t pick = 0;
    if (mode != 1) {
        std::random_device seed;
        // Both bounds of the distribution are inclusive, hence size() - 1; the empty list was
        // turned away above, so this cannot wrap around.
        pick = std::uniform_int_distribution<std::size_t>(0, files.size() - 1)(seed);
    }
    const StudioFile& chosen = *files[pick];
    std::error_code ec;
    // The file may have gone since the catalogue was built a moment ago.
    const auto size = std::filesystem::file_size(chosen.local, ec);
    if (ec) {
        disconnect(f.client);
        return;
    }
    offer_stream_file(f.client, chosen.local);
    if (auto c = find(f.client)) {
        std::lock_guard lock(mutex_);
        c->stream_name = chosen.name;
    }
    send_command(f.client, CMD_FILE_REQUEST, chosen.name + ";" + std::to_string(size));
}

void StudioSim::serve_tails(const ReceivedFrame& f) {
    const auto fields = fields_of(f.parameters);
    const int customer = fields.size() > 1 ? std::atoi(std::string(fields[1]).c_str()) : 0;
    const int slot = fields.size() > 2 ? std::atoi(std::string(fields[2]).c_str()) : 0;
    std::vector<std::string> paths;
    // A missing, zero or negative number skips the lookup, but the client still gets a complete
    // reply with an empty list.
    if (customer > 0 && slot > 0) {
        const std::string spot = spot_file_name(customer, slot);
        // The extension is replaced by two underscores: a spot file "S1.mp3" would give "s1__", so
        // "S1__a.mp3" is one of its tails and "S12__a.mp3" is not.
        const std::string prefix = ansi_lower_case(spot.substr(0, spot.rfind('.')) + "__");
        const StudioCatalogue catalogue = studio_catalogue(options_);
        for (const StudioFile* t : catalogue.local_files_in(options_.studio_folder + "Spots\\"))
            if (ansi_lower_case(t->name).rfind(prefix, 0) == 0) paths.push_back(t->folder + t->name);
    }
    send_list_reply(f.client, CMD_TAIL_LIST, paths);
}

void StudioSim::answer_offer(int client, const std::string& name, std::int64_t length, bool wanted) {
    auto c = find(client);
    // A length of zero has to be refused: an upload completes in feed_client when its last byte is
    // taken, and with none to take it would never complete. Must run on the reader thread, which
    // owns the upload fields without a lock.
    if (wanted && c && length > 0) {
        c->upload_left = length;  // the reader runs the offer's handler: the next bytes are the file
        c->upload_name = name;
        c->upload_bytes.clear();
        c->upload_size = 0;
        send_command(client, CMD_SEND_FILE_NOW);
    } else {
        send_command(client, CMD_ALREADY_PRESENT, name);
    }
}

void StudioSim::announce_next_after(const std::string& name) {
    const auto& announced = options_.announced_files;
    // The receivers are collected under the lock and served after it, because send_command looks
    // the client up and takes mutex_ itself.
    std::vector<std::pair<int, std::size_t>> due;
    {
        std::lock_guard lock(mutex_);
        for (auto& [client, next] : next_announcement_) {
            // The name must match the entry announced last, at next - 1; other files leave the
            // count alone. With three entries and next at 1, serving entry 0 announces entry 1 and
            // sets next to 2. Serving entry 2 announces nothing and sets next to 4, past the end,
            // which ends the list for that client.
            if (next == 0 || next > announced.size() || announced[next - 1].first != name) continue;
            if (next < announced.size()) due.emplace_back(client, next);
            ++next;
        }
    }
    for (const auto& [client, index] : due)
        send_command(client, CMD_FILE_AVAILABLE,
                     announced[index].first + ";" + std::to_string(announced[index].second));
}

bool StudioSim::send_list_reply(int client, std::uint8_t first_code, const std::vector<std::string>& items) {
    // At least 1, so a setting of 0 still works and puts each item in a part of its own. An item
    // longer than the limit is never split; it travels alone in an oversized part.
    const std::size_t limit = std::max<std::size_t>(options_.reply_part_bytes, 1);
    std::uint8_t code = first_code;
    std::string part;
    bool ok = true;
    // The first part carries first_code, later parts first_code + 1, and an empty command with
    // first_code + 2 closes the list. With a limit of 10, "aaaa", "bbbb" and "cccc" go as one part
    // of 9 bytes, then "cccc", then the end.
    auto flush = [&] {
        // The send stands before "&& ok" so that a failed part does not suppress the following
        // ones; the result only remembers the failure.
        ok = send_command(client, code, part) && ok;
        code = static_cast<std::uint8_t>(first_code + 1);
        part.clear();
    };
    for (const std::string& item : items) {
        if (!part.empty() && part.size() + 1 + item.size() > limit) flush();
        if (!part.empty()) part += list_separator;
        part += item;
    }
    // The second condition makes an empty list send one empty part, so the client sees first_code
    // before the end code in each reply.
    if (!part.empty() || code == first_code) flush();
    return send_command(client, static_cast<std::uint8_t>(first_code + 2)) && ok;
}

bool StudioSim::start() {
    if (running_) return true;
    remote_audio_->resume();
    // Non-blocking, because accept_clients calls accept until it fails; on a blocking socket the
    // reader thread would hang there.
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listen_fd_ < 0) {
        std::perror("studiosim: socket");
        return false;
    }
    const int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(options_.port);
    // Bound to the loopback address, so only programs on this computer can connect.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_fd_, 64) != 0) {
        std::perror("studiosim: bind/listen");
        ::close(listen_fd_);
        listen_fd_ = -1;
        return false;
    }
    // With port 0 in the options the system picks a free port; asking the socket back is the only
    // way to learn which one.
    socklen_t len = sizeof a;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Set before the thread starts, since run() returns at once when it finds the flag false.
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
}

void StudioSim::wake() {
    if (wake_fd_ < 0) return;
    const std::uint64_t one = 1;
    // The result can be ignored: the write is refused only when the counter is nearly full, and
    // then the descriptor is readable and the poll wakes anyway.
    [[maybe_unused]] ssize_t n = ::write(wake_fd_, &one, sizeof one);
}

// Call it from outside the reader thread, so not from a handler or the observer: a thread cannot
// join itself. Descriptors are closed only after the join, when nothing polls or reads them any
// more.
void StudioSim::stop() {
    remote_audio_->stop();
    if (!running_) return;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    wake();
    if (thread_.joinable()) thread_.join();
    // Copied out first, because close_client takes mutex_ itself.
    std::vector<std::shared_ptr<Client>> all;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, c] : clients_) all.push_back(c);
    }
    for (auto& c : all) close_client(c);
    if (listen_fd_ >= 0) ::close(listen_fd_);
    if (wake_fd_ >= 0) ::close(wake_fd_);
    listen_fd_ = wake_fd_ = -1;
}

void StudioSim::run() {
    // watch[i] belongs to owners[i]; behind the clients come the listening socket and, last, the
    // wake descriptor. Both lists are rebuilt each round, so newly accepted and closed clients are
    // picked up without further bookkeeping.
    std::vector<pollfd> watch;
    std::vector<std::shared_ptr<Client>> owners;
    for (;;) {
        watch.clear();
        owners.clear();
        {
            std::lock_guard lock(mutex_);
            if (!running_) return;
            for (auto& [id, c] : clients_) {
                if (!c->open) continue;
                watch.push_back(pollfd{c->fd, POLLIN, 0});
                owners.push_back(c);
            }
        }
        watch.push_back(pollfd{listen_fd_, POLLIN, 0});
        watch.push_back(pollfd{wake_fd_, POLLIN, 0});
        // After an interrupted call the loop goes on with revents still at the 0 set above, so
        // nothing is handled and the next round polls again.
        if (::poll(watch.data(), watch.size(), 1000) < 0 && errno != EINTR) return;
        if (watch.back().revents) {
            // Reading resets the counter; left alone, it would make each following poll return
            // immediately.
            std::uint64_t n;
            [[maybe_unused]] ssize_t r = ::read(wake_fd_, &n, sizeof n);
        }
        if (watch[watch.size() - 2].revents) accept_clients();
        for (std::size_t i = 0; i < owners.size(); ++i) {
            if (watch[i].revents) read_client(owners[i]);
        }
    }
}

void StudioSim::accept_clients() {
    for (;;) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // Sends small frames at once instead of letting TCP hold them back to join them with later
        // data.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_shared<Client>();
        c->fd = fd;
        c->terminator = options_.terminator;
        {
            std::lock_guard lock(mutex_);
            // The id is given and the entry stored under one lock, so no other thread sees a
            // client without its id.
            c->id = next_client_++;
            clients_[c->id] = c;
        }
        clients_changed_.notify_all();
    }
}

void StudioSim::read_client(const std::shared_ptr<Client>& c) {
    char buffer[65536];
    for (;;) {
        int fd;
        {
            // Looked up anew in each turn, because handling the previous bytes may have closed the
            // client, by a logout or a finished upload.
            std::lock_guard lock(mutex_);
            if (!c->open) return;
            fd = c->fd;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // Zero means that the peer closed or that disconnect() shut the socket down; other errors
        // end the connection the same way.
        if (n <= 0) {
            close_client(c);
            return;
        }
        feed_client(c, std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

// The bytes of an upload go to it; frames before and after it to the splitter.
void StudioSim::feed_client(const std::shared_ptr<Client>& c, std::string_view bytes) {
    while (!bytes.empty()) {
        if (c->upload_left > 0) {
            // Takes no more than the upload still needs: with 100 bytes to come and 300 read, 100
            // go to the file. The connection then closes and the other 200 are dropped.
            const std::size_t take =
                std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(c->upload_left));
            if (options_.keep_uploads) c->upload_bytes.append(bytes.substr(0, take));
            c->upload_size += static_cast<std::int64_t>(take);
            c->upload_left -= static_cast<std::int64_t>(take);
            bytes.remove_prefix(take);
            if (c->upload_left == 0) {
                {
                    std::lock_guard lock(frames_mutex_);
                    // A later upload of the same name replaces the earlier one. With keep_uploads
                    // off an empty string is stored, so wait_for_upload still notices the arrival
                    // and upload_size tells the length.
                    uploads_[c->upload_name] = std::move(c->upload_bytes);
                    upload_sizes_[c->upload_name] = c->upload_size;
                }
                // A moved-from string has no specified content, so it is emptied explicitly.
                c->upload_bytes.clear();
                frame_arrived_.notify_all();
                // As the studio does, the server ends the upload's connection once it has the file.
                close_client(c);
                return;
            }
            continue;
        }
        // A client sends a file only after the 204 that the offer's handler sends from this thread,
        // so the bytes of this read are frames; the upload starts with a later read.
        {
            std::lock_guard lock(frames_mutex_);
            // Logs the bytes as read, before they are split, so incomplete frames show up as well;
            // upload content does not.
            c->received.append(bytes);
        }
        frame_arrived_.notify_all();
        c->splitter.feed(bytes, [&](const Frame& f) { handle_frame(c, f); });
        return;
    }
}

void StudioSim::handle_frame(const std::shared_ptr<Client>& c, const Frame& f) {
    ReceivedFrame r;
    r.client = c->id;
    r.frame.assign(f.bytes);
    r.terminator = f.terminator;
    const PasswordCheck check = check_frame_password(f.bytes, passwords_);
    r.password_ok = check.accepted;
    std::size_t offset = check.payload_offset;
    if (!check.accepted) {
        // With a refused password the payload is taken from behind the first separator, so the
        // recorded frame still shows its type and code. Without a separator the payload is empty.
        const auto sep = f.bytes.find(frame_separator);
        offset = sep == std::string_view::npos ? f.bytes.size() : sep + frame_separator.size();
    }
    // substr throws when the start lies past the end, hence the limit.
    const std::string_view payload = f.bytes.substr(std::min(offset, f.bytes.size()));
    if (!payload.empty()) {
        r.type = static_cast<std::uint8_t>(payload[0]);
        if (r.type == CMD_COMMAND) {
            // In a command byte 0 is the type, byte 1 the code and the rest the parameters. Other
            // types have no code byte, so their parameters start at byte 1.
            r.code = payload.size() > 1 ? static_cast<std::uint8_t>(payload[1]) : 0;
            r.parameters.assign(payload.substr(std::min<std::size_t>(2, payload.size())));
        } else {
            r.parameters.assign(payload.substr(1));
        }
    }
    {
        std::lock_guard lock(frames_mutex_);
        // Numbered under the same lock that stores the frame, so frames_ is in rising sequence
        // order. Refused frames are kept too, marked by password_ok.
        r.sequence = next_sequence_++;
        frames_.push_back(r);
    }
    frame_arrived_.notify_all();

    // Copies are taken under the lock and run without it, so a handler can send, look up clients
    // or even replace itself through set_handler.
    Handler observer, handler;
    {
        std::lock_guard lock(mutex_);
        observer = observer_;
        if (r.password_ok && r.type == CMD_COMMAND) {
            if (auto it = handlers_.find(r.code); it != handlers_.end()) handler = it->second;
        }
    }
    // The observer sees frames with a refused password as well; handlers and the logout do not act
    // on those.
    if (observer) observer(*this, r);
    if (!r.password_ok) return;
    if (r.type == CMD_LOGOUT) {
        close_client(c);
        return;
    }
    if (handler) handler(*this, r);
}

void StudioSim::close_client(const std::shared_ptr<Client>& c) {
    {
        // Lock order is mutex_ first, then write_mutex. The write functions hold write_mutex
        // without ever asking for mutex_; taking it there would risk a deadlock with this
        // function.
        std::lock_guard lock(mutex_);
        if (!c->open) return;
        // The flag makes a second call return early, so the descriptor is closed once. Taking
        // write_mutex waits for a write in progress, and the -1 then tells later writers that the
        // connection is gone.
        c->open = false;
        std::lock_guard write_lock(c->write_mutex);
        ::close(c->fd);
        c->fd = -1;
    }
    clients_changed_.notify_all();
}

std::shared_ptr<StudioSim::Client> StudioSim::find(int client) const {
    std::lock_guard lock(mutex_);
    auto it = clients_.find(client);
    // Closed clients are found as well; whether a write is still possible is decided in write_to
    // by the descriptor.
    return it == clients_.end() ? nullptr : it->second;
}

void StudioSim::set_handler(std::uint8_t code, Handler handler) {
    std::lock_guard lock(mutex_);
    // An empty handler removes the entry, after which that command is recorded but not answered.
    // This also works for the default handlers.
    if (handler) {
        handlers_[code] = std::move(handler);
    } else {
        handlers_.erase(code);
    }
}

void StudioSim::set_frame_observer(Handler observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

std::optional<int> StudioSim::wait_for_client(std::size_t count, Clock timeout) {
    std::unique_lock lock(mutex_);
    // Closed clients stay in clients_ and are counted, so this waits for the number of connections
    // accepted so far, not for those open at the same time.
    const bool ok = clients_changed_.wait_for(lock, timeout, [&] { return clients_.size() >= count; });
    if (!ok) return std::nullopt;
    return static_cast<int>(count);
}

std::vector<int> StudioSim::clients() const {
    std::lock_guard lock(mutex_);
    std::vector<int> ids;
    for (const auto& [id, c] : clients_) {
        if (c->open) ids.push_back(id);
    }
    return ids;
}

bool StudioSim::connected(int client) const {
    std::lock_guard lock(mutex_);
    auto it = clients_.find(client);
    return it != clients_.end() && it->second->open;
}

bool StudioSim::wait_for_disconnect(int client, Clock timeout) {
    std::unique_lock lock(mutex_);
    return clients_changed_.wait_for(lock, timeout, [&] {
        auto it = clients_.find(client);
        // An id that is not in clients_ counts as disconnected and returns true without waiting.
        return it == clients_.end() || !it->second->open;
    });
}

void StudioSim::set_terminator(int client, FrameTerminator terminator) {
    if (auto c = find(client)) c->terminator = terminator;
}

void StudioSim::disconnect(int client) {
    // Only shuts the socket down, which wakes the reader's poll and makes its recv return 0.
    // Leaving the close to the reader keeps the descriptor number from being reused while it is
    // reading. Until then the client still counts as connected.
    std::lock_guard lock(mutex_);
    auto it = clients_.find(client);
    if (it != clients_.end() && it->second->open)
        ::shutdown(it->second->fd, SHUT_RDWR);  // the thread closes it
}

bool StudioSim::write_to(const std::shared_ptr<Client>& c, std::string_view bytes) {
    // Held for the whole message, so frames from different threads cannot mix on the wire.
    std::lock_guard lock(c->write_mutex);
    if (c->fd < 0) return false;
    // One limit of 30 seconds for the whole message, however often the socket fills up. A false
    // result can leave part of the message sent.
    const auto deadline = steady::now() + std::chrono::seconds(30);
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE could end
        // the process.
        const ssize_t n = ::send(c->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now()).count();
            if (left <= 0) return false;
            // Waits in steps of at most one second, then tries again and checks the deadline anew.
            pollfd p{c->fd, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
            continue;
        }
        return false;
    }
    return true;
}

std::string StudioSim::frame_for(const std::shared_ptr<Client>& c, std::string_view payload) const {
    return build_frame(options_.password, payload, c->terminator.load());
}

bool StudioSim::send_payload(int client, std::string_view payload) {
    auto c = find(client);
    return c && write_to(c, frame_for(c, payload));
}

bool StudioSim::send_command(int client, std::uint8_t code, std::string_view parameters) {
    return send_payload(client, command_payload(code, parameters));
}

bool StudioSim::send_text(int client, std::uint8_t type, std::string_view text) {
    // The payload is the type byte followed directly by the text, without the code byte that a
    // command has.
    std::string payload(1, static_cast<char>(type));
    payload.append(text);
    return send_payload(client, payload);
}

bool StudioSim::send_burst(int client, const std::vector<std::string>& payloads) {
    auto c = find(client);
    if (!c) return false;
    // All frames are joined in one buffer and written under one lock, so they follow each other
    // without another sender's frame in between.
    std::string burst;
    const FrameTerminator t = c->terminator.load();
    for (const auto& p : payloads) append_frame(burst, options_.password, p, t);
    return write_to(c, burst);
}

bool StudioSim::send_raw(int client, std::string_view bytes) {
    auto c = find(client);
    return c && write_to(c, bytes);
}

std::vector<ReceivedFrame> StudioSim::frames() const {
    std::lock_guard lock(frames_mutex_);
    return frames_;
}

std::string StudioSim::received_bytes(int client) const {
    // find releases mutex_ before frames_mutex_ is taken, so the two are not held together here.
    auto c = find(client);
    if (!c) return {};
    std::lock_guard lock(frames_mutex_);
    return c->received;
}

std::optional<ReceivedFrame> StudioSim::wait_for_frame(
    const std::function<bool(const ReceivedFrame&)>& accept, Clock timeout, std::uint64_t after_sequence) {
    std::unique_lock lock(frames_mutex_);
    std::optional<ReceivedFrame> found;
    // The check runs once before any waiting, so a frame that has already arrived is found at
    // once. Passing the sequence of the last frame handled, say 5, skips it and looks from 6 on.
    // accept runs with frames_mutex_ held and must not call methods that take it, such as
    // frames().
    frame_arrived_.wait_for(lock, timeout, [&] {
        for (const auto& f : frames_) {
            if (f.sequence > after_sequence && accept(f)) {
                found = f;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::optional<ReceivedFrame> StudioSim::wait_for_code(std::uint8_t code, Clock timeout,
                                                      std::uint64_t after_sequence) {
    return wait_for_frame([code](const ReceivedFrame& f) { return f.type == CMD_COMMAND && f.code == code; },
                          timeout, after_sequence);
}

void StudioSim::offer_stream_file(int client, std::string path) {
    if (auto c = find(client)) {
        std::lock_guard lock(mutex_);
        c->stream_file = std::move(path);
    }
}

// Sends a whole file on the client's connection with sendfile, waiting for room as write_to does.
bool StudioSim::send_file(const std::shared_ptr<Client>& c, const std::string& path) {
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    ::fstat(in, &st);
    // Held until the file is through, so no frame can land in the middle of its bytes.
    std::lock_guard lock(c->write_mutex);
    off_t offset = 0;
    bool ok = c->fd >= 0;
    while (ok && offset < st.st_size) {
        // sendfile advances offset itself by what it sent, so after a partial send the loop simply
        // continues from there.
        const ssize_t n = ::sendfile(c->fd, in, &offset, static_cast<std::size_t>(st.st_size - offset));
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{c->fd, POLLOUT, 0};
            // The 30 seconds apply to each wait for room, not to the whole file as in write_to, so
            // a long transfer can take as long as it keeps moving.
            if (::poll(&p, 1, 30000) <= 0) ok = false;
            continue;
        }
        // Also reached when sendfile returns 0, as for a file that became shorter after its size
        // was read; going on would loop forever.
        ok = false;
    }
    ::close(in);
    return ok;
}

void StudioSim::offer_stream(int client, std::string bytes) {
    if (auto c = find(client)) {
        std::lock_guard lock(mutex_);
        // Replaces bytes still waiting from an earlier offer. A file path parked as well is kept
        // apart and goes out after these bytes.
        c->stream = std::move(bytes);
    }
}

void StudioSim::set_offer_policy(OfferPolicy policy) {
    std::lock_guard lock(mutex_);
    offer_policy_ = std::move(policy);
}

std::optional<std::string> StudioSim::upload(const std::string& name) const {
    std::lock_guard lock(frames_mutex_);
    const auto it = uploads_.find(name);
    if (it == uploads_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> StudioSim::wait_for_upload(const std::string& name, Clock timeout) {
    std::unique_lock lock(frames_mutex_);
    std::optional<std::string> found;
    // Uploads are announced through the same condition as frames. One stored earlier under this
    // name satisfies the wait at once, so a test expecting a new one calls forget_uploads first.
    frame_arrived_.wait_for(lock, timeout, [&] {
        const auto it = uploads_.find(name);
        if (it == uploads_.end()) return false;
        found = it->second;
        return true;
    });
    return found;
}

std::int64_t StudioSim::upload_size(const std::string& name) const {
    std::lock_guard lock(frames_mutex_);
    const auto it = upload_sizes_.find(name);
    // -1 tells an unknown name from an upload of known length.
    return it == upload_sizes_.end() ? -1 : it->second;
}

void StudioSim::forget_uploads() {
    std::lock_guard lock(frames_mutex_);
    uploads_.clear();
    upload_sizes_.clear();
}

bool StudioSim::send_delete_order(int client, std::string_view name, int kind) {
    // Same "name;kind" form as the CMD_MEDIA_DELETE handler sends, but to a single client.
    return send_command(client, CMD_MEDIA_DELETE, std::string(name) + ";" + std::to_string(kind));
}

std::string StudioSim::package_bytes() const {
    // Zipped anew on each call, so a changed fixtures folder shows in the next package.
    return zip_folder(options_.fixtures_folder, options_.package_extras);
}

}  // namespace vorna::studiosim
