// Upper case through the code-page layer and Qt's Unicode tables.
#include "remote/playlists/text_upper.h"

#include "platform/text/qt_text.h"

namespace vorna {

std::string ansi_upper_case(std::string_view text) { return from_qstring(to_qstring(text).toUpper()); }

}  // namespace vorna
