// The received command codes of a program and their hand-over to the owners of the data.
#include "remote/studiolink/main_commands.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/file_transfers.h"
#include "remote/studiolink/link_host.h"

namespace vorna {

// Connects a program's received command codes to the code that owns their data. The panel
// registers its own commands first, then the handlers for the audio port and the completed element
// are added, and the file transfers follow if there are any. The profile supplies the package code
// and the archive choice for the transfers. The handlers keep references to the link and the
// session, so both must live as long as commands can arrive.
void install_link_commands(ConnectionSlots& link, ConnectionPanel& panel, LinkSession& session,
                           FileTransfers* transfers, const LinkProfile& profile,
                           std::function<void()> element_completed,
                           std::function<void(int slot)> remote_audio_port) {
    panel.install_commands();

    link.set_command(
        CMD_REMOTE_AUDIO_PORT, [&link, arrived = std::move(remote_audio_port)](const LinkCommand& c) {
            // Five characters hold the highest port, 65535. A zero byte ends the number sooner:
            // "8000" followed by a zero gives 8000.
            std::string_view digits = c.parameters.substr(0, 5);
            if (const auto zero = digits.find('\0'); zero != std::string_view::npos)
                digits = digits.substr(0, zero);
            // A refused port leaves the waiting request to its time limit.
            const std::optional<std::int32_t> port = vb_val_long(digits);
            if (!port || *port < 0 || *port > 65535) {
                write_socket_log(c.slot, "Refused command 16: port out of range: " + std::string(digits));
                return;
            }
            // The port is stored before the callback runs, so the callback can read it from the
            // slot.
            link.slot(c.slot).remote_audio_port = *port;
            if (arrived) arrived(c.slot);
        });
    link.set_command(CMD_ELEMENT, [&session, completed = std::move(element_completed)](const LinkCommand& c) {
        // At most the record's length; fewer bytes overwrite only its start.
        const std::size_t n = std::min(c.parameters.size(), sizeof(playout_element));
        std::memcpy(&session.shared_element_buffer, c.parameters.data(), n);
        // The buffer is shared by all slots, and the next element overwrites it from the start.
        if (completed) completed();
    });

    // Without transfers, none of their commands are registered here.
    if (transfers) transfers->install_commands(profile.panel.package_code, profile.song_archive_files);
}

void install_main_commands(ConnectionSlots& link, ConnectionPanel& panel, LinkSession& session,
                           FileTransfers* transfers, std::function<void()> element_completed,
                           std::function<void(int slot)> remote_audio_port) {
    install_link_commands(link, panel, session, transfers, main_link_profile(), std::move(element_completed),
                          std::move(remote_audio_port));
}

}  // namespace vorna
