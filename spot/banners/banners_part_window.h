// The banners page's part of the spot program: the banners tab on the program's slices, joined to the
// studio link (the uploads), the audio engine (the probe and a video banner's length), the element
// description and the validity check, and the question dialogs. Given to SpotProgramOptions::parts.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>

#include <memory>

namespace vorna {

class SpotProgram;
class BannersTab;

std::unique_ptr<QObject> make_banners_part(SpotProgram& program);
// The banners tab of a part that make_banners_part made (nullptr for any other object).
BannersTab* banners_tab_of(QObject* part);

}  // namespace vorna
