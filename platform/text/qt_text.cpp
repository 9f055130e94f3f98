// QString conversions of ANSI and UTF-8 byte texts.
#include "platform/text/qt_text.h"

#include "platform/text/code_page.h"

namespace vorna {

// Carries byte texts to QString and back by way of UTF-16, leaving the character mapping to the
// code-page functions. Sizes are passed explicitly, so zero characters inside a text survive.
QString to_qstring(std::string_view ansi) {
    const std::u16string units = ansi_to_utf16(ansi);
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

std::string from_qstring(const QString& text) {
    return utf16_to_ansi(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                             static_cast<std::size_t>(text.size())));
}

// The length may change: in WINDOWS-1252 the single byte 0xDF (sharp s) becomes "SS".
std::string ansi_upper_case(std::string_view text) { return from_qstring(to_qstring(text).toUpper()); }

QString utf8_to_qstring(std::string_view utf8) {
    const std::u16string units = utf8_to_utf16(utf8);
    // QString copies the units, so the local buffer may go away on return.
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

std::string qstring_to_utf8(const QString& text) {
    return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                             static_cast<std::size_t>(text.size())));
}

}  // namespace vorna
