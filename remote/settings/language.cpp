// The language loader: language files, the language list and the system's language name.
#include "remote/settings/language.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

namespace fs = std::filesystem;

// Finds, reads and checks a language file, fills the caller's texts from it and sets up the list
// of language names. The environment's locale becomes an English language name, which is also the
// stem of the file to look for. load_language tries that language's file first and English after
// it, each through read_language_file, which stores line n of the file as text n. The special list
// entries come last because some of their names are texts of the language just loaded.
constexpr std::array<std::string_view, kBuiltinLanguageCount> kBuiltinNames = {
    "Italian",
    "English",
    "French",
    "German",
    "Spanish",
    "Portuguese",
    "Dutch",
    "Finnish",
    "Hungarian",
    "Slovak",
    "Romanian",
    "Czech",
    "Polish",
    "Afrikaans",
    "Albanian",
    "Basque",
    "Bulgarian",
    "Byelorussian",
    "Catalan",
    "Croatian",
    "Danish",
    "Greek",
    "Icelandic",
    "Indonesian",
    "Russian",
    "Serbian",
    "Slovenian",
    "Swedish",
    "Turkish",
    "Ukrainian",
    "Dutch (Belgian)",
    "English (Australian)",
    "English (British)",
    "English (Canadian)",
    "English (Ireland)",
    "English (New Zealand)",
    "English (South Africa)",
    "English (United States)",
    "French (Belgian)",
    "French (Canadian)",
    "French (Luxembourg)",
    "French (Swiss)",
    "German (Austrian)",
    "German (Liechtenstein)",
    "German (Luxembourg)",
    "German (Swiss)",
    "Norwegian (Bokmal)",
    "Norwegian (Nynorsk)",
    "Portuguese (Brazilian)",
    "Spanish (Argentina)",
    "Spanish (Chile)",
    "Spanish (Colombia)",
    "Spanish (Costa Rica)",
    "Spanish (Dominican Republic)",
    "Spanish (Ecuador)",
    "Spanish (Guatemala)",
    "Spanish (Mexican)",
    "Spanish (MornSort)",
    "Spanish (Panama)",
    "Spanish (Paraguay)",
    "Spanish (Peru)",
    "Spanish (Uruguay)",
    "Spanish (Venezuela)",
};

// ISO 639 language codes and the English names the program uses for them: the list's own names
// first, then languages the list lacks (their files still work, as entry 252).
struct CodeName {
    // Must be lower case: language_name_of_locale compares it with a lower-cased code, so an entry
    // with a capital would never match.
    std::string_view code;
    std::string_view name;
};
// Searched from the top, first match wins. Two codes may share a name, as "nb" and "no" do. The
// name must equal the stem of the language file, apart from the case of ASCII letters.
constexpr CodeName kLocaleNames[] = {
    {"it", "Italian"},
    {"en", "English"},
    {"fr", "French"},
    {"de", "German"},
    {"es", "Spanish"},
    {"pt", "Portuguese"},
    {"nl", "Dutch"},
    {"fi", "Finnish"},
    {"hu", "Hungarian"},
    {"sk", "Slovak"},
    {"ro", "Romanian"},
    {"cs", "Czech"},
    {"pl", "Polish"},
    {"af", "Afrikaans"},
    {"sq", "Albanian"},
    {"eu", "Basque"},
    {"bg", "Bulgarian"},
    {"be", "Byelorussian"},
    {"ca", "Catalan"},
    {"hr", "Croatian"},
    {"da", "Danish"},
    {"el", "Greek"},
    {"is", "Icelandic"},
    {"id", "Indonesian"},
    {"ru", "Russian"},
    {"sr", "Serbian"},
    {"sl", "Slovenian"},
    {"sv", "Swedish"},
    {"tr", "Turkish"},
    {"uk", "Ukrainian"},
    {"nb", "Norwegian (Bokmal)"},
    {"no", "Norwegian (Bokmal)"},
    {"nn", "Norwegian (Nynorsk)"},
    {"ar", "Arabic"},
    {"az", "Azerbaijani"},
    {"bn", "Bengali"},
    {"bs", "Bosnian"},
    {"cy", "Welsh"},
    {"et", "Estonian"},
    {"fa", "Farsi"},
    {"fo", "Faeroese"},
    {"ga", "Irish"},
    {"gl", "Galician"},
    {"he", "Hebrew"},
    {"hi", "Hindi"},
    {"hy", "Armenian"},
    {"ja", "Japanese"},
    {"ka", "Georgian"},
    {"kk", "Kazakh"},
    {"ko", "Korean"},
    {"lb", "Luxembourgish"},
    {"lt", "Lithuanian"},
    {"lv", "Latvian"},
    {"mk", "Macedonian"},
    {"ms", "Malay"},
    {"mt", "Maltese"},
    {"sw", "Swahili"},
    {"ta", "Tamil"},
    {"th", "Thai"},
    {"ur", "Urdu"},
    {"vi", "Vietnamese"},
    {"zh", "Chinese"},
};

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Only A to Z change, whatever the C locale is; the bytes of multi-byte UTF-8 characters
        // stay as they are, so accented capitals and small letters remain different.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        // The bounds of the second byte only; later bytes always range from 80 to BF. The lead
        // byte narrows them below, which is enough to exclude the forbidden forms.
        unsigned char lo = 0x80, hi = 0xBF;
        // C0 and C1 are left out because they could only start an overlong form of an ASCII
        // character.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            // E0 followed by less than A0 would be an overlong form of a two-byte character; ED
            // followed by more than 9F would be a surrogate.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            // F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid; this test also keeps the loop
        // below inside the view.
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return false;
        }
        i += len;
    }
    return true;
}

// Splits a byte stream into lines at CR LF, LF or a lone CR, a block at a time, until the callback
// returns false. Returns false on a read error.
template <class OnLine>
bool for_each_line(std::istream& in, OnLine&& on_line, bool& more_after_stop) {
    std::vector<char> block(64 * 1024);
    // Lives outside the block loop, so a line that crosses a block boundary is put together from
    // both blocks.
    std::string line;
    bool pending_cr = false;  // the last block ended with CR: a following LF belongs to it
    bool stopped = false;
    more_after_stop = false;
    while (!stopped) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::streamsize got = in.gcount();
        // Reading fewer bytes than asked sets the end and fail flags but not bad, so a short last
        // block is still processed.
        if (in.bad()) return false;
        if (got <= 0) break;
        for (std::streamsize k = 0; k < got; ++k) {
            const char c = block[static_cast<std::size_t>(k)];
            if (pending_cr) {
                pending_cr = false;
                // CR LF counts as one line end: "a", CR, LF, "b" gives two lines, not three with
                // an empty one between.
                if (c == '\n') continue;
            }
            // Must follow the pending CR test; otherwise the LF that completes the last line's CR
            // LF would count as further text.
            if (stopped) {
                // Any byte after the last stored line's end (and the LF of its CR LF) is more text.
                more_after_stop = true;
                return true;
            }
            if (c == '\r' || c == '\n') {
                pending_cr = c == '\r';
                // The loop goes on after the stop, for one more byte at least, to learn whether
                // the file has more text than was taken.
                if (!on_line(line)) stopped = true;
                line.clear();
                continue;
            }
            line.push_back(c);
        }
        if (got < static_cast<std::streamsize>(block.size())) break;
    }
    if (stopped) {
        // The stop came at the very end of a block: look for one more byte (skipping the LF of a CR LF).
        char c = 0;
        // After a short last block the stream is already at its end, so this loop does not run and
        // more_after_stop stays false.
        while (in.get(c)) {
            if (pending_cr && c == '\n') {
                pending_cr = false;
                continue;
            }
            more_after_stop = true;
            break;
        }
        return !in.bad();
    }
    // A file that ends with a line end gets no extra empty line here. The callback's result does
    // not matter, as no byte can follow.
    if (!line.empty()) on_line(line);  // last line without a line end
    return true;
}

// The file of a language name in the folder: the exact name first, then any letter case.
std::string find_language_file(std::string_view folder, std::string_view name) {
    // The folder is joined as it stands, so it must already end with its separator.
    const std::string wanted = std::string(name) + ".lng";
    const std::string exact = std::string(folder) + wanted;
    std::error_code ec;
    if (fs::is_regular_file(exact, ec)) return exact;
    const std::string lower = ascii_lower(wanted);
    // A folder that cannot be opened gives the end iterator and so an empty result. If several
    // files differ only in case, the directory's own order decides which one is taken.
    for (fs::directory_iterator it(std::string(folder), ec), end; !ec && it != end; it.increment(ec)) {
        if (ascii_lower(it->path().filename().string()) == lower && it->is_regular_file(ec)) {
            return it->path().string();
        }
    }
    return {};
}

}  // namespace

const std::array<std::string_view, kBuiltinLanguageCount>& builtin_language_names() { return kBuiltinNames; }

const std::string& LanguageList::name(int i) const {
    static const std::string empty;
    // An index out of range gives the shared empty string, which is static so that the returned
    // reference stays valid.
    return i >= 0 && i < kLanguageNameCount ? names[static_cast<std::size_t>(i)] : empty;
}

LanguageFileReport read_language_file(const std::string& path, LanguageTexts& texts) {
    LanguageFileReport report;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // Tells a file that exists but cannot be opened from one that is absent; an absent file is
        // not logged here.
        if (fs::exists(path, ec)) {
            report.status = LanguageFileStatus::unreadable;
            write_debug_log("Error reading language file " + path + " - " + std::strerror(errno));
        }
        return report;
    }

    std::vector<std::string> lines;
    lines.reserve(kLanguageFileMaxLines);
    bool more = false;
    const bool ok = for_each_line(
        in,
        [&](std::string& raw) {
            std::string_view line(raw);
            // Only the first line can carry the mark, and it must go before the text is stored, or
            // it would become part of text 0.
            if (lines.empty() && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);  // BOM
            line = trim_blanks(cut_at_zero(line));
            if (!valid_utf8(line)) {
                // The line is not stored yet, so the current size is its own text number. An
                // invalid line is counted but kept, because dropping it would shift the number of
                // every later text.
                if (report.invalid_utf8_lines++ == 0)
                    report.first_invalid_text = static_cast<int>(lines.size());
            }
            lines.push_back(DecodeUTF8(line));
            // False once the last permitted line is in; for_each_line then only checks whether
            // anything follows.
            return lines.size() < kLanguageFileMaxLines;
        },
        more);
    if (!ok) {
        report.status = LanguageFileStatus::unreadable;
        write_debug_log("Error reading language file " + path + " after " + std::to_string(lines.size()) +
                        " lines - " + std::strerror(errno));
        // Leaves texts untouched, so a file that breaks off halfway never replaces some of the
        // texts.
        return report;
    }

    report.status = LanguageFileStatus::read;
    report.lines = lines.size();
    report.too_long = more;
    if (more) {
        write_debug_log("Language file " + path + " has more than " + std::to_string(kLanguageFileMaxLines) +
                        " lines: the lines after text " + std::to_string(kLastLanguageText) + " are ignored");
    }
    if (report.invalid_utf8_lines > 0) {
        write_debug_log("Language file " + path + ": " + std::to_string(report.invalid_utf8_lines) +
                        " line(s) not valid UTF-8, the first is text " +
                        std::to_string(report.first_invalid_text) + "; their bad bytes read as \"?\"");
    }
    // Moves the lines out, so the count in the report has to be taken before this.
    texts.assign(std::move(lines));
    return report;
}

LanguageLoadResult load_language(std::string_view languages_folder, std::string_view system_language,
                                 LanguageTexts& texts, LanguageList& list) {
    LanguageLoadResult result;
    result.system_language = std::string(system_language);

    // Step 1: the fixed names; 64..251 empty, the special entries are set after the file is read.
    for (auto& n : list.names) n.clear();
    // Names start at entry 1, as entry 0 is a special one: kBuiltinNames[0], "Italian", becomes
    // entry 1 and "English" entry 2.
    for (int i = 0; i < kBuiltinLanguageCount; ++i)
        list.names[static_cast<std::size_t>(i + 1)] = kBuiltinNames[i];
    // 0 means not found yet; the search below and the fallback for unlisted languages rely on it.
    list.current = 0;

    // Step 2.
    write_debug_log("Language: " + result.system_language);

    // Steps 3 and 5: the system language's file, else English.
    std::string folder(languages_folder);
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    std::vector<std::pair<std::string, std::string>> candidates;  // (language, path)
    // English is left out here because it is always added below; otherwise a failing English file
    // would be tried twice.
    if (!system_language.empty() && ascii_lower(system_language) != "english") {
        if (std::string p = find_language_file(folder, system_language); !p.empty()) {
            candidates.emplace_back(result.system_language, p);
        }
    }
    {
        std::string p = find_language_file(folder, "English");
        // Added even when no file was found, so there is always a candidate and a failure message
        // has a path to name.
        candidates.emplace_back("English", p.empty() ? folder + "English.lng" : p);
    }
    // Each pass overwrites the result, so it describes the last file tried. If French.lng exists
    // but cannot be read and English.lng can, the result says English.
    for (const auto& [language, path] : candidates) {
        result.language = language;
        result.path = path;
        result.report = read_language_file(path, texts);
        if (result.report.status == LanguageFileStatus::read) {
            result.loaded = true;
            break;
        }
    }

    // Step 4: the index of the language used.
    const std::string lower = ascii_lower(result.language);
    // Stops at 251 so that the special entries from 252 on are never matched as languages.
    for (int i = 1; i <= 251; ++i) {
        if (!list.names[static_cast<std::size_t>(i)].empty() &&
            ascii_lower(list.names[static_cast<std::size_t>(i)]) == lower) {
            list.current = i;
            break;
        }
    }

    if (!result.loaded) {
        write_debug_log(language_failure_text(result));
        // With no file read, texts keeps what the caller had in it and the special entries stay
        // empty.
        return result;
    }
    list.names[0] = texts.text(128);
    list.names[253] = texts.text(1156);
    list.names[254] = "Local";
    list.names[255] = texts.text(1313);
    // A language with a file but no place in the list, such as Japanese, gets the entry reserved
    // for it and becomes current there.
    if (list.current == 0) {
        list.names[kSystemLanguageEntry] = result.language;
        list.current = kSystemLanguageEntry;
    }
    return result;
}

LanguageLoadResult load_language(LanguageTexts& texts, LanguageList& list) {
    return load_language(app_path("Languages/"), system_language_name(), texts, list);
}

std::string language_failure_text(const LanguageLoadResult& result) {
    // The path is that of the last candidate, so after a double failure the message names the
    // English file.
    return result.path +
           (result.report.status == LanguageFileStatus::unreadable ? " could not be read!" : " not found!");
}

std::string language_name_of_locale(std::string_view locale) {
    // ll[_CC][.codeset][@modifier]
    std::string_view code = locale.substr(0, locale.find_first_of("_.@-"));
    const std::string lower = ascii_lower(code);
    // The plain C and POSIX locales name no language; "C.UTF-8" arrives here as "c" too.
    if (lower.empty() || lower == "c" || lower == "posix") return "English";
    for (const CodeName& cn : kLocaleNames) {
        if (cn.code == lower) return std::string(cn.name);
    }
    // An unknown code is returned as written, so "xx_YY" gives "xx" and a file xx.lng would still
    // be found.
    return std::string(code);
}

std::string system_language_name() {
    // The first variable with a value decides, so LANGUAGE counts only when the other three are
    // unset or empty.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        const char* value = std::getenv(var);
        if (value == nullptr || *value == 0) continue;
        std::string_view v(value);
        // "de:en" gives "de"; a list that starts with a colon gives nothing and ends in the
        // English default.
        if (std::string_view(var) == "LANGUAGE") v = v.substr(0, v.find(':'));  // a priority list
        if (!v.empty()) return language_name_of_locale(v);
    }
    return "English";
}

}  // namespace vorna
