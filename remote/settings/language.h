// The language loader: the numbered user-interface texts of <App>/Languages/<language>.lng and the
// table of language names that songs, elements and speech jobs store as a byte index.
//
// A language file is UTF-8 text, one text per line: the first line is text 0, line N + 1 is text N,
// up to text 2000 (at most 2001 lines are read; a longer file is read that far and logged). Lines may
// end with CR LF (as shipped), LF or CR. Each line is cut at its first zero byte, trimmed of blanks and
// converted to the ANSI code page (DecodeUTF8): bytes that are not valid UTF-8 become "?" and are
// logged once per file; a UTF-8 byte-order mark in front of the first line is skipped. The texts in
// memory are replaced only when a file was read to its end (or to text 2000) without a read error.
//
// Threading: both programs call load_language once at start-up on the user-interface thread, before
// any window is built; the texts and names then stay unchanged for the whole run, so later readers on
// any thread need no lock.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text/language_texts.h"

namespace vorna {

inline constexpr int kLastLanguageText = 2000;              // texts 0..2000
inline constexpr std::size_t kLanguageFileMaxLines = 2001;  // lines read from a language file
inline constexpr int kLanguageNameCount = 256;              // language list entries 0..255
inline constexpr int kBuiltinLanguageCount = 63;            // entries 1..63 are fixed
inline constexpr int kSystemLanguageEntry = 252;            // a system language not in the list

// The fixed language names of entries 1..63, in list order (index 0 is entry 1).
const std::array<std::string_view, kBuiltinLanguageCount>& builtin_language_names();

// Entries 0..255 of language names and the index of the language in use. Entry 0 is UI text 128,
// 1..63 the built-in names, 64..251 empty, 252 the system language when the list lacks it, 253 UI text
// 1156, 254 "Local", 255 UI text 1313. `current` is 1..251, or 252 for a language outside the list.
struct LanguageList {
    std::array<std::string, kLanguageNameCount> names;
    int current = 0;

    // Entry i, or the empty text outside 0..255 (a corrupt byte in a record).
    const std::string& name(int i) const;
};

// How reading one language file went.
enum class LanguageFileStatus { read, missing, unreadable };

struct LanguageFileReport {
    LanguageFileStatus status = LanguageFileStatus::missing;
    std::size_t lines = 0;               // texts stored: 0..lines-1
    bool too_long = false;               // the file holds more than 2001 lines
    std::size_t invalid_utf8_lines = 0;  // lines whose bytes are not valid UTF-8
    int first_invalid_text = -1;         // text number of the first such line
};

// Reads one language file into texts. On status read the texts are replaced by the file's (texts past
// the last line are empty); otherwise they are left as they were. A missing file is not logged here;
// a read error, an over-long file and invalid UTF-8 are.
LanguageFileReport read_language_file(const std::string& path, LanguageTexts& texts);

// What load_language did.
struct LanguageLoadResult {
    bool loaded = false;          // false: no language file could be read; the program must end
    std::string system_language;  // the name the system reported (logged as "Language: " + name)
    std::string language;         // the language whose file was read: the system's or "English"
    std::string path;             // the file read, or the English file that could not be read
    LanguageFileReport report;    // of the file read, or of the failed English file
};

// Fills the language list and the texts. The file is languages_folder + system_language + ".lng"
// when it exists (the name's letter case may differ on disk), else languages_folder + "English.lng";
// a system-language file that exists but cannot be read falls back to English as well. The current
// index is the first list entry 1..251 equal to the language used, ignoring letter case; when there is
// none it becomes 252 and entry 252 holds that name. languages_folder ends with "/".
LanguageLoadResult load_language(std::string_view languages_folder, std::string_view system_language,
                                 LanguageTexts& texts, LanguageList& list);

// The same for <App>/Languages/ and the system's language (system_language_name).
LanguageLoadResult load_language(LanguageTexts& texts, LanguageList& list);

// The text of the message box shown before the program ends when load_language failed: the file's
// path followed by " not found!" (" could not be read!" when it exists but cannot be read).
std::string language_failure_text(const LanguageLoadResult& result);

// The English name of the user's interface language, in the form of the built-in list and of the
// language file names ("Italian", "Norwegian (Bokmal)"): taken from the first of LC_ALL, LC_MESSAGES,
// LANG and LANGUAGE that is set and not empty; "C", "POSIX" or nothing give "English".
std::string system_language_name();

// The English language name of a POSIX locale name ("it_IT.UTF-8" -> "Italian", "nn_NO" ->
// "Norwegian (Nynorsk)"); a language code the table does not know is returned as it stands.
std::string language_name_of_locale(std::string_view locale);

}  // namespace vorna
