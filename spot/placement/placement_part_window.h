// The placement's part of the spot program: its placement on the program's slices, its windows, and
// the SpotPlacementWindows port through which the customer card and the schedule tab open them.
// Given to SpotProgramOptions::parts.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>

#include <memory>

namespace vorna {

class SpotProgram;

std::unique_ptr<QObject> make_placement_part(SpotProgram& program);

}  // namespace vorna
