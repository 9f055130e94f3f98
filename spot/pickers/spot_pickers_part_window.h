// The item pickers' part of the spot program: the picker windows on the program's slices, provided as
// SpotItemPickers for the schedule's insert pop-up, the stream table reloaded from the studio's file
// before the URL chooser opens; the random-song window's buttons 160 and 161, the main program's
// video-site window for button 13, and the folder picker provided as SpotFolderFiles. Given to
// SpotProgramOptions::parts.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>

#include <memory>

namespace vorna {

class SpotProgram;
class SpotPickerWindows;
class VideoSiteWindows;

std::unique_ptr<QObject> make_pickers_part(SpotProgram& program);
// The picker windows of a part that make_pickers_part made (nullptr for any other object).
SpotPickerWindows* picker_windows_of(QObject* part);
// The video-site window (insert pop-up button 13) of such a part.
VideoSiteWindows* video_site_windows_of(QObject* part);

}  // namespace vorna
