// The schedule's part of the spot program: its break schedule on the program's slices and its two
// pages, joined to the program's menu (215, the purge), the studio link (the purge offered once a
// month after the data files arrived, the uploads of placed files), the audio engine (the length of a
// placed file) and the question dialogs. Given to SpotProgramOptions::parts.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>

#include <memory>

namespace vorna {

class SpotProgram;
class ScheduleTab;

std::unique_ptr<QObject> make_schedule_part(SpotProgram& program);
// The schedule tab of a part that make_schedule_part made (nullptr for any other object).
ScheduleTab* schedule_tab_of(QObject* part);

}  // namespace vorna
