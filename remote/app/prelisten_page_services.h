// What the pre-listen window's outward page handlers (PrelistenPageActions) take of the running
// program, through its ports.
//
// Threading contract: user-interface thread.
#pragma once

#include <memory>

#include "remote/prelisten/prelisten_page_actions_window.h"
#include "remote/settings/folder_search.h"
#include "remote/settings/operator_messages.h"
#include "remote/songs/tag_trailer_io.h"
#include "remote/studiolink/studio_sender.h"

namespace vorna {

class DatePicker;
class RemoteProgram;

// The message window, slot 0 of the studio link and the folder list, as the trailer writers take them;
// the link and the list are looked up when called (without them nothing is sent or found).
class StudioTrailerPorts final : public OperatorMessages, public StudioSender, public FolderSearch {
public:
    explicit StudioTrailerPorts(RemoteProgram& program) : program_(program) {}
    void show_message(const std::string& title, const std::string& text, int kind) override;
    void report_wrong_file_version(const std::string& path, float version) override;
    void send_to_studio(std::string payload) override;
    std::string find_in_folder_list(const std::string& file_name) override;
    TrailerPorts ports() { return {this, this, this}; }

private:
    RemoteProgram& program_;
};

// The services on the program's ports; picker is the date picker the handlers open (owned by the
// caller, built on first use).
PageActionServices page_action_services(RemoteProgram& program, std::unique_ptr<DatePicker>& picker);

}  // namespace vorna
