// Small stateless helpers over byte texts: path parts, code-page conversions, search and replace,
// file-name cleaning, markers, placeholders, stream addresses, media kinds, host and port.
//
// Texts are byte strings in the ANSI code page (see code_page.h) and may hold zero bytes. Positions
// that callers pass are counted from 1, as the studio's programs count them. Every helper takes its
// text arguments by value or view, except clean_file_name, which changes its argument in place. A
// helper that finds nothing returns the empty text (or 0 / false), never an error.
//
// Path helpers first cut the path at its first zero byte and trim its blanks (paths often come from
// fixed-width, zero-padded record fields); they split at the last "\" or "/", so stored studio paths
// ("C:\Music\a.mp3") and local paths ("/mnt/c/Music/a.mp3") give the same parts.
//
// Threading: all helpers are re-entrant and may be called on any thread; the only shared thing they
// touch is the debug log, on failures.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace vorna {

// The count that means "all" for filtraqualcosa.
inline constexpr std::int32_t kReplaceAll = 2147483647;
// The longest text a helper builds; a replacement that would grow past it fails with error 14
// "Out of string space" (logged; the text is returned as far as it was built).
inline constexpr std::size_t kMaxTextLength = 2147483647;

// ---- basic forms -----------------------------------------------------------------------------------

// The text up to its first zero byte.
std::string_view cut_at_zero(std::string_view text);
// Leading and trailing blanks (" " only) removed.
std::string_view trim_blanks(std::string_view text);
// Both: how paths and field texts are read.
std::string cut_and_trim(std::string_view text);

// ---- path parts ------------------------------------------------------------------------------------

// Everything up to and including the last separator; empty when there is none.
std::string path_folder(std::string_view path);
// Everything after the last separator; the whole path when there is none ("C:\Music\" gives "").
std::string path_file_name(std::string_view path);
// path_file_name cut before its last "." (".mp3" gives ""); unchanged when the name holds no ".".
std::string path_base_name(std::string_view path);
// From the last "." of the whole path, at most 5 characters with the dot ("C:\x.y\file" gives
// ".y\fi"); letter case kept; empty when there is no ".".
std::string path_extension(std::string_view path);

// ---- code-page conversions -------------------------------------------------------------------------

// A zero-terminated UTF-16 string (nullptr = empty) in the ANSI code page, "?" for characters without
// an equivalent. The view form stops at the first zero character as well.
std::string Decodews(const char16_t* text);
std::string Decodews(std::u16string_view text);
// UTF-8 -> ANSI, ANSI -> UTF-8 and ANSI -> US-ASCII (look-alikes, else "?"). Each reads its input up
// to the first zero byte; an input that is then empty or only blanks gives the empty text.
std::string DecodeUTF8(std::string_view text);
std::string EncodeUTF8(std::string_view text);
std::string EncodeASCII(std::string_view text);

// A value as the runtime's variants hold it; std::monostate is a value without a text form (an object,
// a null), for which Wide raises its error.
using TextValue = std::variant<std::monostate, std::string, std::int64_t, double, bool>;

// The value's text form as UTF-16 little-endian bytes followed by one zero character (two zero bytes);
// the empty text gives just the two zero bytes. Numbers are written as the runtime writes them ("12",
// "1.5", "1E+20"; 15 significant digits for doubles, 7 for floats; "True"/"False"). A value without a
// text form throws vorna::Error 256 "Parameter: Wrong Data Type", source "Wide", to the caller.
std::string Wide(std::string_view text);
std::string Wide(const std::string& text);
std::string Wide(const char* text);
std::string Wide(double value);
std::string Wide(float value);
std::string Wide(bool value);
std::string Wide(const TextValue& value);
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) std::string
    Wide(T value) {
    return Wide(std::string_view(std::to_string(value)));
}
// The runtime's text form of a number ("1.5", "1E+20", "-0.25"), with "." whatever the locale.
std::string number_text(double value, int significant_digits = 15);

// Text from UTF-16 little-endian bytes: only for a length that is not zero and even, else the empty
// text; one trailing zero character is dropped.
std::string wide_bytes_to_text(std::string_view bytes);

// ---- search and replace ----------------------------------------------------------------------------

// Replaces find by replacement from left to right, at most max_count times (kReplaceAll or -1 = all;
// 0 and other negative counts replace nothing). The search resumes right after each inserted
// replacement, so a replacement is never searched again. Exact comparison; an empty find changes
// nothing. Failures are logged "Error on filtraqualcosa " + the description; the text is then returned
// with the replacements made so far.
std::string filtraqualcosa(std::string text, std::string_view find, std::string_view replacement,
                           std::int32_t max_count);
// Like filtraqualcosa, but the first search starts at position start (from 1; the text before it is
// kept), count -1 = all, compare 0 exact, 1 ignoring letter case.
std::string replace_text_from(std::string text, std::string_view find, std::string_view replacement,
                              std::int32_t start, std::int32_t count, std::int32_t compare);
// Removes every occurrence of each mark, in the order given (through filtraqualcosa, all).
std::string filtrapunteggiatura(std::string text, std::initializer_list<std::string_view> marks);
std::string filtrapunteggiatura(std::string text, const std::vector<std::string>& marks);
template <class... Marks>
requires(sizeof...(Marks) > 0 && (std::convertible_to<const Marks&, std::string_view> && ...)) std::string
    filtrapunteggiatura(std::string text, const Marks&... marks) {
    return filtrapunteggiatura(std::move(text), {std::string_view(marks)...});
}
// Every character of text that is one of separators becomes a line feed; the text is then split at
// every line feed into parts (cleared first; an empty text gives no parts, "a\n" gives "a" and "").
void split_on_chars(std::string_view text, std::string_view separators, std::vector<std::string>& parts);
std::vector<std::string> split_on_chars(std::string_view text, std::string_view separators);

// ---- cleaning and tests ----------------------------------------------------------------------------

// Makes text usable as a file name, in place: removes every "%", "<", ">", ":", ";", double quote,
// CR, LF, "/", "\", "|", "?" and "*"; a name Windows keeps for a device (is_device_name: "con.txt",
// "COM1.mp3", "nul") becomes empty, and so does a text that is exactly "." or ".." (names the file
// system keeps for folders). Names that only begin like a device ("Cony.mp3", "console.mp3",
// "Lpt.txt") stay: the files go to the studio, whose Windows refuses only the devices themselves.
void clean_file_name(std::string& text);
// True when Windows takes the name for a device, whatever its extension: its part before the first
// ".", without blanks at its end, is (any case) con, prn, aux, nul, or com or lpt followed by one
// digit 1 to 9.
bool is_device_name(std::string_view name);
// Removes every group in round or square brackets (with the blank before it), repeated until none is
// left, then trims. An opening bracket without a closing one after it stays.
std::string strip_brackets(std::string_view text);
// The text's 64-bit FNV-1a hash, and its 16 lower-case hexadecimal digits: a short name that stays the
// same between runs for the same text (cache and marker names made from a path).
std::uint64_t stable_hash(std::string_view text);
std::string stable_hash_text(std::string_view text);
// EncodeASCII, then only "0"-"9", "=", "@", "A"-"Z", "a"-"z" kept (mode -1 also keeps blank, "!", "#",
// "'", "+" and "-"), at most 60 characters.
std::string ascii_safe_name(std::string_view text, std::int32_t mode = 0);
// The field after the first start marker (letter case ignored): up to the next end marker (also
// ignoring case), or at most 128 characters when the end marker is empty. Empty when a marker is
// missing. Failures are logged "Error on estraiunastringa: " + the error report, result empty.
std::string estraiunastringa(std::string_view start_marker, std::string_view end_marker,
                             std::string_view text);
// The same, written into result only when the field is found; returns result.
std::string& estraiunastringa(std::string& result, std::string_view start_marker, std::string_view end_marker,
                              std::string_view text);
// A "%" with another "%" somewhere after it ("%%" counts).
bool has_placeholder(std::string_view text);
// A song field of the text variables: the first "%", then 1 to 5 characters, then a "%", and the two
// characters after the first "%" are one of ar sa sc sd sg sy ("%ar%", "%sy10%"; not "%artist%").
bool has_song_placeholder(std::string_view text);
// Holds "//" and begins (any case) with http, ftp, udp, rt (rtsp, rtmp, rtp), srt or tcp.
bool is_stream_url(std::string_view text);
// 1 video, 2 picture, 0 other, by the first four characters of the lower-case extension; a text
// beginning "av://lavfi" (a generated picture source of the video player) is 2.
std::int32_t media_kind(std::string_view path);
// Host after "://" (or from the start) up to the next ":", port = the digits among the 5 characters
// after it; without ":" the host is the whole text and the port 0.
void split_host_port(std::string_view address, std::string& host, std::int32_t& port);
// "a.b.c.d" of the four bytes, most significant first.
std::string ipv4_text(std::uint32_t value);
// The value with bit (0..31) set or cleared; another bit number leaves the value unchanged.
std::int32_t set_bit(std::int32_t value, std::int32_t bit, bool flag);

// ---- memory hand-off -------------------------------------------------------------------------------

// A zero-filled block of length + 1 bytes holding the text (so it ends with a zero byte), owned by
// whoever holds the pointer. The hub's post_message(number, wparam, lparam, text) carries an owned
// std::string and is the usual way a worker hands a text to the main window; this block form serves
// callers that need a plain zero-terminated buffer.
std::unique_ptr<char[]> copy_text_to_memory(std::string_view text);

}  // namespace vorna
