// The ANSI code page of the process and the conversions between its byte texts and Unicode.
//
// Texts of records, files and the wire are byte strings in the ANSI code page (a process-wide setting,
// "WINDOWS-1252" unless start-up chooses another iconv name). The conversions behave as the Windows
// conversions the studio's own programs use:
//   - code page -> Unicode: every byte sequence the code page defines gives its character; a byte the
//     code page leaves undefined in 0x80..0x9F gives the C1 control of the same value (so such bytes
//     survive a round trip, as on Windows); any other undefined byte or broken multibyte sequence
//     gives U+FFFD;
//   - Unicode -> code page: a character without an equivalent becomes the default character "?"
//     (one "?" per code point; a lone surrogate is one code point);
//   - UTF-8 -> Unicode: each maximal invalid subsequence becomes U+FFFD; Unicode -> UTF-8: a lone
//     surrogate becomes U+FFFD;
//   - Unicode -> US-ASCII: ASCII stays, a character with a well-defined ASCII look-alike (a Latin letter
//     with diacritics -> its base letter, typographic quotes, dashes and spaces, full-width forms)
//     becomes it, anything else "?".
// Single-byte code pages are converted through tables built with iconv when the code page is set;
// multibyte code pages (CP932, GBK, UTF-8, ...) go through iconv on a descriptor of the calling thread.
//
// Errors: the conversions never fail on any input; for a multibyte page they throw std::runtime_error
// only when the C library cannot open a converter for the calling thread (out of descriptors); the
// helpers of text_helpers.h catch and log that.
//
// Threading: every function may be called on any thread at any time. set_ansi_code_page() publishes a
// new immutable code-page object; a conversion running meanwhile finishes with the one it started with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorna {

inline constexpr std::string_view kDefaultAnsiCodePage = "WINDOWS-1252";

// Chooses the ANSI code page by its iconv name ("WINDOWS-1250", "CP932", ...). An unknown name is
// logged ("Error on set_ansi_code_page Code page <name> is not available") and the previous code page
// stays; returns whether the new one is in use.
bool set_ansi_code_page(std::string_view name);
std::string ansi_code_page();
// Whether the code page in use maps every byte to one character (all Windows ANSI code pages of the
// Western, Central European, Cyrillic, Greek, Turkish, Baltic ... families).
bool ansi_code_page_is_single_byte();

// Code page <-> UTF-16 / UTF-8 / US-ASCII. Zero bytes and zero characters are ordinary characters here;
// callers that want C-string behaviour cut first.
std::u16string ansi_to_utf16(std::string_view text);
std::string utf16_to_ansi(std::u16string_view text);
std::string ansi_to_utf8(std::string_view text);
std::string utf8_to_ansi(std::string_view utf8);
std::string utf16_to_ascii(std::u16string_view text);

std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view text);

// UTF-16 as little-endian bytes (two per code unit) and back; an odd last byte is ignored.
std::string utf16_to_le_bytes(std::u16string_view text);
std::u16string le_bytes_to_utf16(std::string_view bytes);

// The ASCII look-alike of one UTF-16 code unit ('?' when it has none); ASCII maps to itself.
char ascii_best_fit(char16_t unit);

// Letter case in the code page in use. Single-byte code pages fold every letter that has a lower-case
// form in the same code page (Latin, Greek, Cyrillic); multibyte code pages fold ASCII letters only.
std::string ansi_lower_case(std::string_view text);
// Every letter in its upper-case form, through Unicode (the Qt edge, qt_text.cpp); characters the code
// page cannot hold in upper case keep their form as the conversion gives it ("?" for none).
std::string ansi_upper_case(std::string_view text);
// First position (0-based) of needle in text at or after from, npos when absent; an empty needle is
// found at from (when from <= text.size()). ignore_case uses the folding above.
std::size_t ansi_find(std::string_view text, std::string_view needle, std::size_t from, bool ignore_case);

}  // namespace vorna
