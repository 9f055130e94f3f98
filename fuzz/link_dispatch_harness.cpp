// Fuzzing the dispatch of the studio's frames: what the reads of the control connection bring, cut
// into frames and handed to every command of the main program (the link's own, the transfers', the
// login's and the song archive's) or, with bit 3 of the mode byte, of the spot program's link data,
// with the password "pw". No socket is open, no worker starts: a
// command that would connect finds no studio, and one that would start a transfer thread is told no.
#include <memory>
#include <vector>

#include "fuzz/harnesses.h"
#include "platform/net/socket_kit.h"
#include "remote/main/remote_state.h"
#include "remote/records/command_codes.h"
#include "remote/songs/song_archive.h"
#include "remote/studiolink/connection_panel.h"
#include "remote/studiolink/connection_slots.h"
#include "remote/studiolink/file_transfers.h"
#include "remote/studiolink/link_host.h"
#include "remote/studiolink/link_profile.h"
#include "remote/studiolink/main_commands.h"

namespace vorna::fuzz {

namespace {

// Later work waits until the harness lets the time pass; workers never start.
class QuietHost final : public LinkHost {
public:
    void after(int, std::function<void()> then) override { later.push_back(std::move(then)); }
    bool start_worker(const std::string&, std::function<void(std::int32_t)>, std::int32_t) override {
        return true;
    }
    void run_later() {
        for (int rounds = 0; rounds < 4 && !later.empty(); ++rounds) {
            std::vector<std::function<void()>> due;
            due.swap(later);
            for (auto& f : due) f();
        }
        later.clear();
    }
    std::vector<std::function<void()>> later;
};

}  // namespace

void link_dispatch(Input input) {
    if (input.empty()) return;
    clear_scratch();
    const std::uint8_t mode = input[0];
    const std::string_view bytes = text_of(input.subspan(1));

    RemoteState* state = &fresh_state();
    SocketKit kit;
    QuietHost host;
    const LinkProfile& profile = (mode & 8) != 0 ? spot_link_profile() : main_link_profile();
    ConnectionSlots link(kit, state->link.connection_slots.all(), *state->config.settings, host,
                         profile.options);
    link.init_slots();
    link.set_stored_password("pw");
    LinkSession session;
    ConnectionPanel panel(link, session, profile.panel);
    FileTransfers transfers(link, *state->config.studio_settings);
    install_link_commands(link, panel, session, &transfers, profile);
    SongArchive archive(state->archive, state->config);
    link.set_command(CMD_SONG_RECORD,
                     [&](const LinkCommand& c) { archive.handle_song_record(c.parameters); });
    link.set_command(CMD_ARTIST_DISTANCE,
                     [&](const LinkCommand& c) { archive.handle_artist_distance(c.parameters); });
    link.set_command(CMD_SONG_PLAYED,
                     [&](const LinkCommand& c) { archive.handle_song_played(c.parameters); });
    link.set_command(CMD_SONG_ANNOUNCEMENT_FLAG,
                     [&](const LinkCommand& c) { archive.handle_song_announcement_flag(c.parameters); });

    // (mode & 3) + 1 reads on slot (mode >> 2 & 1); the waits for short records end between them.
    const int slot = (mode >> 2) & 1;
    const std::size_t reads = (mode & 3u) + 1;
    const std::size_t part = bytes.size() / reads + 1;
    for (std::size_t at = 0; at < bytes.size(); at += part) {
        link.receive_bytes(slot, bytes.substr(at, part));
        host.run_later();
    }
    link.close_all();
}

}  // namespace vorna::fuzz
