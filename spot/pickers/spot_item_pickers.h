// The item pickers of the spot program as the schedule's insert pop-up reaches them: the random-file
// chooser (5), the stream-URL chooser (7), the hourly and date announcements (11 and 12, placed at
// once), the video-site link window (13) and the event window (14). The pickers build their element
// and place it through SpotPickers themselves; a button that is not a picker's is left to its caller.
//
// Threading contract: user-interface thread only.
#pragma once

namespace vorna {

class SpotItemPickers {
public:
    virtual ~SpotItemPickers() = default;
    // Opens the picker of an insert pop-up button; false when the button is not a picker's.
    virtual bool open_picker(int button) = 0;
};

}  // namespace vorna
