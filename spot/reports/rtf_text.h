// The RTF subset of the report templates, at the level of its tokens: groups, control words, control
// symbols and text. A document cut into tokens and joined again gives back its bytes unchanged, so a
// change touches only the tokens it means.
//
// Texts given to and taken from these functions are in the code page of the records (the templates
// declare \ansi); bytes from 0x80 are written as \'xx.
//
// Debian packages no C/C++ RTF library (only converters: unrtf, latex2rtf, and Java, Perl and PHP
// modules), so the programs read and write the subset themselves.
//
// Threading: no state. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorna {

struct RtfToken {
    enum Kind { group_open, group_close, control_word, control_symbol, text };
    Kind kind = text;
    std::string raw;   // the bytes as they stand in the document (a control word with its delimiter)
    std::string word;  // control_word: the word without "\", the number and the delimiter
    bool has_number = false;
    int number = 0;
};

// The document's tokens; a text token never holds "\", "{", "}" (raw CR and LF are text tokens of
// their own, which RTF ignores).
std::vector<RtfToken> rtf_tokens(std::string_view rtf);
std::string rtf_join(const std::vector<RtfToken>& tokens);

// The text a reader sees: destinations that are not text (font and colour tables, style sheet,
// information, pictures, "\*" groups) are skipped; \par and \line give CR LF, \tab a tab, \'xx its
// byte, \uN its character in the code page with its fallback skipped.
std::string rtf_plain_text(std::string_view rtf);

// The text as RTF: "\", "{" and "}" escaped, CR LF (or a lone LF or CR) as "\par ", bytes from 0x80 as
// \'xx.
std::string rtf_escape_text(std::string_view text);

// Replaces the first occurrence of the placeholder (letters compared without case) in the visible text
// by the value. The value takes the character format of the placeholder's first character: it goes
// where that character stood, and the placeholder's other characters leave their text tokens while
// every control word between them stays. false when the placeholder is not found.
bool rtf_replace_first(std::string& rtf, std::string_view placeholder, std::string_view value);

// Whether the visible text holds the placeholder (letters compared without case).
bool rtf_contains(std::string_view rtf, std::string_view placeholder);

}  // namespace vorna
