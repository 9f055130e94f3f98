// Byte texts of the ANSI code page to QString and back, for the user interface's edge.
//
// Threading: any thread (the conversions of code_page.h underneath are thread-safe).
#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace vorna {

// ANSI bytes -> QString (undefined bytes as in ansi_to_utf16); QString -> ANSI bytes ("?" for every
// character the code page cannot hold).
QString to_qstring(std::string_view ansi);
std::string from_qstring(const QString& text);

// UTF-8 bytes (web answers, tags) -> QString, and QString -> UTF-8 bytes.
QString utf8_to_qstring(std::string_view utf8);
std::string qstring_to_utf8(const QString& text);

}  // namespace vorna
