// The item pickers' part of the spot program: the picker windows on the program's slices, provided as
// SpotItemPickers for the schedule's insert pop-up, the stream table reloaded from the studio's file
// before the URL chooser opens. Given to SpotProgramOptions::parts.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>

#include <memory>

namespace vorna {

class SpotProgram;
class SpotPickerWindows;

std::unique_ptr<QObject> make_pickers_part(SpotProgram& program);
// The picker windows of a part that make_pickers_part made (nullptr for any other object).
SpotPickerWindows* picker_windows_of(QObject* part);

}  // namespace vorna
