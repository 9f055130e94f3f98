// The ANSI code page setting and the conversions between code-page bytes, UTF-16, UTF-8 and ASCII.
#include "platform/text/code_page.h"

#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <iconv.h>

#include "platform/core/log.h"

namespace vorna {
namespace {

// Stands for input that has no valid character, in decoded text and in the byte tables.
constexpr char16_t kReplacement = 0xFFFD;
// Used only while a table is built: finish_single_byte replaces it, so conversions with a
// single-byte page do not meet it.
constexpr char16_t kUndefined = 0xFFFF;  // marks a byte the code page does not define

// The byte order is named because plain "UTF-16" can make iconv put a byte order mark in front,
// which would spoil the one-unit check in build_code_page and add a character to converted text.
const char* utf16_iconv_name() {
    return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

// One immutable code page. Single-byte pages carry their tables; multibyte pages are converted by
// iconv on each thread's own descriptors (an iconv descriptor must not be shared between threads).
struct CodePage {
    // Also the iconv name with which thread_descriptor opens each thread's converters.
    std::string name;
    bool single_byte = false;
    std::array<char16_t, 256> to_unicode{};   // single-byte: the character of each byte
    // Indexed directly by a UTF-16 unit, so any char16_t is in range without a check.
    std::vector<unsigned char> from_unicode;  // single-byte: 65536 entries, '?' where none
    std::array<unsigned char, 256> lower{};   // the lower-case byte of each byte
};

// Lower case of the letters that Windows ANSI code pages hold: Latin-1, Latin Extended-A, Greek and
// Cyrillic. Other characters are returned unchanged.
char16_t simple_lower(char16_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c < 0xC0) return c;
    // U+00D7, the multiplication sign, lies among the capital letters and has no lower case.
    if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
    // Capitals are even here and the small letter follows, so setting the low bit maps U+0100 to
    // U+0101 and leaves U+0101 as it is.
    if (c >= 0x100 && c <= 0x137) return c | 1;
    // In this stretch the capitals are odd: U+0139 becomes U+013A, while the even small letters
    // stay.
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
    if (c == 0x386) return 0x3AC;
    // The accented Greek capitals lie at irregular distances from their small letters: U+0388 + 37
    // is U+03AD, and U+038E + 63 below is U+03CD.
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    // U+03A2 is an unassigned gap in the row of capitals.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c == 0x490) return 0x491;
    return c;
}

// Windows-1252, for the (unlikely) case that the C library has no converter for the default page.
std::array<char16_t, 256> builtin_windows_1252() {
    // Bytes 0x80 to 0x9F, the only ones where the page differs from Latin-1; a 0 marks a byte
    // without a character.
    static constexpr char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<char16_t>(b);
    for (int i = 0; i < 32; ++i) t[0x80 + i] = high[i] ? high[i] : kUndefined;
    return t;
}

// Completes a page whose to_unicode is filled: it resolves the undefined bytes, then derives the
// reverse table, then the lower-case table. The order matters because each step reads the result
// of the one before.
void finish_single_byte(CodePage& page) {
    page.from_unicode.assign(65536, '?');
    // Bytes the page leaves undefined keep their value through the C1 controls, as on Windows.
    for (int b = 255; b >= 0; --b) {
        if (page.to_unicode[b] == kUndefined) {
            // In Windows-1252 byte 0x81 becomes U+0081 and converts back to 0x81, so it survives a
            // round trip. An undefined byte outside 0x80 to 0x9F becomes U+FFFD, and its value is
            // lost.
            page.to_unicode[b] = (b >= 0x80 && b <= 0x9F) ? static_cast<char16_t>(b) : kReplacement;
            if (b >= 0x80 && b <= 0x9F) page.from_unicode[b] = static_cast<unsigned char>(b);
        }
    }
    // Counting down lets the lowest byte write last when several bytes share a character. U+FFFD
    // is left out, so it converts to '?' and not to some undefined byte.
    for (int b = 255; b >= 0; --b) {
        const char16_t u = page.to_unicode[b];
        if (u != kReplacement) page.from_unicode[u] = static_cast<unsigned char>(b);  // lowest byte wins
    }
    for (int b = 0; b < 256; ++b) {
        page.lower[b] = static_cast<unsigned char>(b);
        const char16_t u = page.to_unicode[b];
        const char16_t l = simple_lower(u);
        if (l == u) continue;
        // from_unicode also answers '?' for a character the page lacks, so the next line checks
        // that the byte really stands for the small letter. In Windows-1252, 0x8A (U+0160) finds
        // U+0161 at 0x9A; without such a partner the byte stays itself.
        const unsigned char lb = page.from_unicode[l];
        if (page.to_unicode[lb] == l) page.lower[b] = lb;
    }
}

// Probes the page byte by byte: a byte that iconv calls incomplete makes it a multibyte page.
std::shared_ptr<CodePage> build_code_page(std::string_view name) {
    auto page = std::make_shared<CodePage>();
    page->name = std::string(name);
    iconv_t cd = iconv_open(utf16_iconv_name(), page->name.c_str());
    // A null result means the page is unavailable: set_ansi_code_page then keeps the current page,
    // and default_code_page turns to its built-in table.
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    // Opened only to learn whether the way back exists too, so that a page which can merely be
    // decoded is refused now and not at the first encoding.
    iconv_t back = iconv_open(page->name.c_str(), utf16_iconv_name());
    if (back == reinterpret_cast<iconv_t>(-1)) {
        iconv_close(cd);
        return nullptr;
    }
    iconv_close(back);
    page->single_byte = true;
    for (int b = 0; b < 256 && page->single_byte; ++b) {
        // Returns the converter to its initial state, so that a failed or held byte does not
        // affect the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(b);
        char* inp = &in;
        std::size_t inleft = 1;
        char16_t out[8];
        char* outp = reinterpret_cast<char*>(out);
        std::size_t outleft = sizeof out;
        const std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
        // EINVAL means that the byte begins a longer sequence. One such byte settles the matter,
        // and the entries filled so far go unused because the conversions test single_byte first.
        if (r == static_cast<std::size_t>(-1) && errno == EINVAL) {
            page->single_byte = false;
            break;
        }
        iconv(cd, nullptr, nullptr, &outp, &outleft);  // pages that hold a character back emit it now
        const std::size_t units = (sizeof out - outleft) / 2;
        // A byte counts as defined only when it gives exactly one UTF-16 unit; an error, no output
        // or several units mark it as undefined.
        if (r == static_cast<std::size_t>(-1) || units != 1 || out[0] == kUndefined)
            page->to_unicode[b] = kUndefined;
        else
            page->to_unicode[b] = out[0];
    }
    iconv_close(cd);
    if (page->single_byte) {
        finish_single_byte(*page);
    } else {
        // For a multibyte page only the ASCII letters get a lower case.
        for (int b = 0; b < 256; ++b)
            page->lower[b] = static_cast<unsigned char>((b >= 'A' && b <= 'Z') ? b + 0x20 : b);
    }
    return page;
}

// Never returns null, so thread_code_page can rely on having a page even where iconv lacks the
// default one.
std::shared_ptr<const CodePage> default_code_page() {
    if (auto page = build_code_page(kDefaultAnsiCodePage)) return page;
    write_debug_log(
        "Error on set_ansi_code_page Code page WINDOWS-1252 is not available, built-in table used");
    auto page = std::make_shared<CodePage>();
    page->name = std::string(kDefaultAnsiCodePage);
    page->single_byte = true;
    page->to_unicode = builtin_windows_1252();
    finish_single_byte(*page);
    return page;
}

// The published code page. The generation lets each thread keep its copy (and its iconv descriptors)
// until the setting changes, so a conversion takes no lock.
struct Published {
    // Guards the page pointer. The generation is also raised under it, so whoever holds the lock
    // sees a page and a number that belong together.
    std::mutex mutex;
    std::shared_ptr<const CodePage> page;
    // Starts at 1 while a thread's copy starts at 0, so the first use on each thread fetches the
    // page.
    std::atomic<std::uint64_t> generation{1};
};

// A function-local static is built at the first call, so conversions also work during the start-up
// of other static objects.
Published& published() {
    static Published p;
    return p;
}

// A thread's own hold on the page. The shared pointer keeps an old page alive for a thread that is
// still converting while another one changes the setting.
struct ThreadCodePage {
    std::uint64_t generation = 0;
    std::shared_ptr<const CodePage> page;
    iconv_t to_utf16 = reinterpret_cast<iconv_t>(-1);
    iconv_t from_utf16 = reinterpret_cast<iconv_t>(-1);

    // Resetting both handles makes a second call harmless; the destructor runs it once more when
    // the thread ends.
    void close() {
        if (to_utf16 != reinterpret_cast<iconv_t>(-1)) iconv_close(to_utf16);
        if (from_utf16 != reinterpret_cast<iconv_t>(-1)) iconv_close(from_utf16);
        to_utf16 = from_utf16 = reinterpret_cast<iconv_t>(-1);
    }
    ~ThreadCodePage() { close(); }
};

// Each conversion starts here. In the usual case one atomic load shows that the copy is current;
// the lock is taken only after a change or on a thread's first use. The reference belongs to the
// calling thread and must not be handed to another.
ThreadCodePage& thread_code_page() {
    thread_local ThreadCodePage t;
    Published& p = published();
    const std::uint64_t g = p.generation.load(std::memory_order_acquire);
    if (t.generation != g || !t.page) {
        std::lock_guard lock(p.mutex);
        // Nobody has chosen a page yet, so the first thread to need one builds the default, under
        // the lock so that it is built once.
        if (!p.page) p.page = default_code_page();
        // The descriptors were opened for the old page and must go before the new one is taken;
        // thread_descriptor opens new ones when needed.
        t.close();
        t.page = p.page;
        // Read again under the lock, since the setting may have changed after the first load.
        // Relaxed order is enough because the mutex already orders it with the page.
        t.generation = p.generation.load(std::memory_order_relaxed);
    }
    return t;
}

// Descriptors are opened at first use in each direction, so threads that convert single-byte pages
// open none. Throws when iconv refuses the page, which can happen when its name no longer
// resolves.
iconv_t thread_descriptor(ThreadCodePage& t, bool to_utf16) {
    iconv_t& cd = to_utf16 ? t.to_utf16 : t.from_utf16;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        cd = to_utf16 ? iconv_open(utf16_iconv_name(), t.page->name.c_str())
                      : iconv_open(t.page->name.c_str(), utf16_iconv_name());
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("Code page " + t.page->name + " is not available");
    }
    // The descriptor is reused between conversions, and an earlier one may have left a shift state
    // or a held character behind.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
}

// Runs iconv over the whole input into out (grown as needed), calling on_error for EILSEQ and EINVAL
// with the input position; on_error returns how many input bytes to skip (0 = stop).
template <class Out, class OnError>
void run_iconv(iconv_t cd, const char* input, std::size_t length, Out& out, OnError on_error) {
    constexpr std::size_t unit = sizeof(typename Out::value_type);
    std::size_t used = 0;  // bytes of out written
    char* inp = const_cast<char*>(input);
    std::size_t inleft = length;
    bool flushed = false;
    while (!flushed) {
        char* outp = reinterpret_cast<char*>(out.data()) + used;
        std::size_t outleft = out.size() * unit - used;
        // When the input is used up, one more call with null input writes out a held character or
        // closing shift sequence; the loop ends after that call succeeds.
        const bool flushing = inleft == 0;
        const std::size_t r = flushing ? iconv(cd, nullptr, nullptr, &outp, &outleft)
                                       : iconv(cd, &inp, &inleft, &outp, &outleft);
        // Counted before the result is examined, because iconv may have written and consumed a
        // part even when it reports an error.
        used = out.size() * unit - outleft;
        if (r != static_cast<std::size_t>(-1)) {
            flushed = flushing;
            continue;
        }
        if (errno == E2BIG) {
            // Neither what was written nor the input position is lost: the next round goes on from
            // `used` and `inp`. The added 16 lets even an empty buffer grow.
            out.resize(out.size() * 2 + 16);
            continue;
        }
        if (flushing) break;
        // errno is read at once, before the resizing and the callback can change it.
        const bool truncated = errno == EINVAL;
        // The unused tail is cut off so that the callback's += appends directly after the
        // converted text.
        out.resize(used / unit);
        const std::size_t skip = on_error(out, inp, inleft, truncated);
        used = out.size() * unit;
        // Stopping also covers a skip beyond the end, which would make the unsigned inleft wrap
        // around. The loop then still runs its flush.
        if (skip == 0 || skip > inleft) {
            inleft = 0;
        } else {
            inp += skip;
            inleft -= skip;
        }
        out.resize(out.size() + inleft + 16);  // room for the rest; E2BIG grows it further
    }
    out.resize(used / unit);
}

std::u16string multibyte_to_utf16(ThreadCodePage& t, std::string_view text) {
    std::u16string out(text.size() + 16, u'\0');
    run_iconv(thread_descriptor(t, true), text.data(), text.size(), out,
              [](std::u16string& o, const char*, std::size_t, bool truncated) -> std::size_t {
                  o += kReplacement;  // an undefined byte, or the text ends inside a character
                  // After an illegal byte the conversion resumes one byte later. A sequence cut
                  // off by the end of the text gives one U+FFFD and ends the conversion.
                  return truncated ? 0 : 1;
              });
    return out;
}

std::string utf16_to_multibyte(ThreadCodePage& t, std::u16string_view text) {
    std::string out(text.size() * 2 + 16, '\0');
    run_iconv(thread_descriptor(t, false), reinterpret_cast<const char*>(text.data()), text.size() * 2, out,
              [](std::string& o, const char* at, std::size_t left, bool truncated) -> std::size_t {
                  // A character without an equivalent (or a lone surrogate): the default character,
                  // one per code point.
                  o += '?';
                  if (truncated || left < 2) return 0;
                  char16_t first, second;
                  // `at` is a plain byte pointer, so the units are copied out instead of being
                  // read through a char16_t pointer.
                  std::memcpy(&first, at, 2);
                  if (first >= 0xD800 && first <= 0xDBFF && left >= 4) {
                      std::memcpy(&second, at + 2, 2);
                      // Both halves of a valid pair are skipped together. Skipping two bytes would
                      // leave the low half to fail again and give a second '?'.
                      if (second >= 0xDC00 && second <= 0xDFFF) return 4;
                  }
                  return 2;
              });
    return out;
}

}  // namespace

bool set_ansi_code_page(std::string_view name) {
    // Probing up to 256 bytes happens before the lock is taken, so other threads are not held up,
    // and an unknown name leaves the current page in force.
    std::shared_ptr<const CodePage> page = build_code_page(name);
    if (!page) {
        write_debug_log("Error on set_ansi_code_page Code page " + std::string(name) + " is not available");
        return false;
    }
    Published& p = published();
    std::lock_guard lock(p.mutex);
    p.page = std::move(page);
    // Raised after the page is stored and under the same lock. Other threads notice the new number
    // at their next conversion; one that is already running finishes with the old page.
    p.generation.fetch_add(1, std::memory_order_release);
    return true;
}

// Gives the name as it was passed to set_ansi_code_page, without any normalising.
std::string ansi_code_page() { return thread_code_page().page->name; }

bool ansi_code_page_is_single_byte() { return thread_code_page().page->single_byte; }

std::u16string ansi_to_utf16(std::string_view text) {
    // Single-byte pages give one unit per byte, so the output length is known beforehand;
    // multibyte pages go through iconv.
    ThreadCodePage& t = thread_code_page();
    if (!t.page->single_byte) return multibyte_to_utf16(t, text);
    std::u16string out(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = t.page->to_unicode[static_cast<unsigned char>(text[i])];
    return out;
}

std::string utf16_to_ansi(std::u16string_view text) {
    ThreadCodePage& t = thread_code_page();
    if (!t.page->single_byte) return utf16_to_multibyte(t, text);
    std::string out;
    out.reserve(text.size());
    const unsigned char* table = t.page->from_unicode.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            out += '?';  // a character beyond the BMP is one code point
            ++i;
            continue;
        }
        // A lone surrogate needs no case of its own: its table entry is '?', unless the page maps
        // a byte to it.
        out += static_cast<char>(table[c]);
    }
    return out;
}

std::string ansi_to_utf8(std::string_view text) { return utf16_to_utf8(ansi_to_utf16(text)); }

std::string utf8_to_ansi(std::string_view utf8) { return utf16_to_ansi(utf8_to_utf16(utf8)); }

std::string utf16_to_ascii(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            out += '?';
            ++i;
            continue;
        }
        // A lone surrogate becomes '?' here, so ascii_best_fit is asked only about units that are
        // characters by themselves.
        out += (c >= 0xD800 && c <= 0xDFFF) ? '?' : ascii_best_fit(c);
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view utf8) {
    std::u16string out;
    // The number of UTF-16 units never exceeds the number of bytes (four bytes give two units at
    // most), so this reserve suffices.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // Lead byte: how many continuation bytes follow and the allowed range of the first of them
        // (which excludes over-long forms, surrogates and values above U+10FFFF).
        int more = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            // A stray continuation byte, 0xC0, 0xC1 or a byte above 0xF4 cannot begin a character,
            // so each is replaced by itself.
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < more; ++k, ++j) {
            if (j >= n) {
                ok = false;
                break;
            }
            const unsigned char c = s[j];
            // The narrowed range applies to the first continuation byte only; later ones may be
            // anything from 0x80 to 0xBF.
            const unsigned char l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
            if (c < l || c > h) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC starts with 0x2, grows to 0x82 and
            // ends as 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out += kReplacement;  // the maximal invalid subpart is one replacement
            // j stands on the byte that did not fit, which is examined afresh as a possible lead
            // byte: E2 82 41 gives U+FFFD and then "A".
            i = j;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction; its upper ten bits 0x3D give D83D and
            // its lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i = j;
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
    // A surrogate pair takes four bytes for its two units, so it also stays within this size. That
    // bound is what allows the writes through p without checks; the string is cut to its real
    // length at the end.
    std::string out(text.size() * 3, '\0');  // a code unit never needs more than three bytes
    char* p = out.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp < 0x80) {
            *p++ = static_cast<char>(cp);
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // The reverse of the split in utf8_to_utf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A lone surrogate has no valid UTF-8 form, so it is written as U+FFFD in three bytes.
            cp = kReplacement;
        }
        if (cp < 0x800) {
            *p++ = static_cast<char>(0xC0 | (cp >> 6));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (cp >> 12));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (cp >> 18));
            *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

// Shifting instead of copying memory gives low byte first on every host: U+20AC becomes AC 20.
std::string utf16_to_le_bytes(std::u16string_view text) {
    std::string out(text.size() * 2, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        out[2 * i] = static_cast<char>(text[i] & 0xFF);
        out[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return out;
}

std::u16string le_bytes_to_utf16(std::string_view bytes) {
    // An odd last byte is dropped: five bytes give two units. The casts to unsigned char below
    // keep bytes from 0x80 up from being sign-extended into the other half.
    std::u16string out(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return out;
}

// Works byte for byte through the page's table, so the length and all offsets stay the same, which
// ansi_find relies on.
std::string ansi_lower_case(std::string_view text) {
    const auto& lower = thread_code_page().page->lower;
    std::string out(text);
    for (char& c : out) c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
    return out;
}

std::size_t ansi_find(std::string_view text, std::string_view needle, std::size_t from, bool ignore_case) {
    // A start equal to the length is still allowed, so an empty needle is found at the very end;
    // substr below would throw for a larger one.
    if (from > text.size()) return std::string_view::npos;
    if (!ignore_case) return text.find(needle, from);
    const std::string t = ansi_lower_case(text.substr(from));
    const std::string n = ansi_lower_case(needle);
    const std::size_t p = std::string_view(t).find(n);
    // The search ran on the part from `from` on, so the offset is added back: "ABC" in "abcABC"
    // from 1 is found at 2 in "bcabc" and reported as 3.
    return p == std::string_view::npos ? p : p + from;
}

}  // namespace vorna
