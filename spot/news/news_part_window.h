// The news page's part of the spot program: the news tab on the program's slices, joined to the
// studio link (the rename command, the list request, the arrived list), the audio engine (a news
// item's length), the break schedule (room in the break, its calendar, the duplicate and maximum
// duration questions), the recorder and the outside audio editor (buttons 31 and 36) and the question
// dialogs. Given to SpotProgramOptions::parts.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>

#include <memory>

namespace vorna {

class SpotProgram;
class NewsTab;

std::unique_ptr<QObject> make_news_part(SpotProgram& program);
// The news tab of a part that make_news_part made (nullptr for any other object).
NewsTab* news_tab_of(QObject* part);

}  // namespace vorna
