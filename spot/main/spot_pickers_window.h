// The picker windows' side of the four confirmations of the command bars: the random-file picker
// sceltacasuali (165), the event window dimmievento (190), the stream-URL chooser sceltaurl (191) and
// the video-site link window importaplaylistyoutube (290). Their controls are read into the value
// records of spot_commands.h, the element is placed by SpotPickers, and the picker is hidden whatever
// happened, the main window brought back to the front.
//
// User-interface thread only.
#pragma once

#include <cstdint>

#include "spot/main/spot_commands.h"

class QWidget;

namespace vorna {

RandomFileChooserValues read_random_file_picker(const QWidget* picker, std::uint8_t& random_mode);
SpotEventValues read_event_picker(const QWidget* picker);
SpotUrlValues read_url_picker(const QWidget* picker);
SpotVideoSiteValues read_video_site_picker(const QWidget* picker);

// The confirmation of button index (165, 190, 191 or 290) pressed on picker.
void confirm_picker(SpotPickers& pickers, int index, QWidget* picker, QWidget* main_window);

}  // namespace vorna
