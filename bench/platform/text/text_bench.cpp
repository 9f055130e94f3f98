// Throughput of the code-page conversions, the text cipher on container-sized bodies and replacing,
// beside their limits: the same conversion as a plain loop through a table of the page; the same
// replacing as a plain find-and-append loop.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/ratio_reporter.h"

#include "platform/text/code_page.h"
#include "platform/text/text_cipher.h"
#include "platform/text/text_helpers.h"

using namespace vorna;

namespace {

// Times conversion between a single-byte code page and UTF-8, deciphering and text replacement, at
// small and large sizes where size matters. Inputs come from a generator with a fixed seed, so
// runs are comparable and the page loops see the same bytes as the library calls they are set
// against. The loops use a table built once through iconv before timing. Throughput is counted in
// input bytes, which for the way back to the page means the longer UTF-8 text.
std::string sample_text(std::size_t size) {
    std::mt19937 rng(3);
    std::string s(size, ' ');
    // The remainder is 0 to 0xDF, so bytes run from 0x20 to 0xFF: no control codes below the
    // space, but the whole upper half of the page.
    for (char& c : s) c = static_cast<char>(0x20 + rng() % 0xE0);
    return s;
}

void BM_AnsiToUtf8(benchmark::State& state) {
    const std::string text = sample_text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ansi_to_utf8(text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnsiToUtf8)->Arg(64)->Arg(1 << 20);

void BM_Utf8ToAnsi(benchmark::State& state) {
    // Prepared before the loop, so the conversion to UTF-8 is not timed here.
    const std::string utf8 = ansi_to_utf8(sample_text(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(utf8_to_ansi(utf8));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(utf8.size()));
}
BENCHMARK(BM_Utf8ToAnsi)->Arg(64)->Arg(1 << 20);

// The limit of a conversion of a single-byte page: a plain loop through a table of each byte's UTF-8
// (made with iconv before the run; a byte the page leaves undefined stands for its Latin-1 letter),
// and back through a table by code point.
struct PlainPage {
    std::array<std::array<char, 4>, 256> utf8{};  // the bytes, then the length in [3]
    // One entry for each code point up to 0xFFFF; those the page lacks stay '?'.
    std::vector<char> ansi = std::vector<char>(0x10000, '?');
    PlainPage() {
        iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            char out[4] = {};
            char* ip = &in;
            char* op = out;
            // At most 3 output bytes are allowed, which leaves the fourth of out at zero.
            std::size_t il = 1, ol = 3;
            // If the converter did not open, the first test is true and iconv is not called with
            // the bad handle.
            if (cd == reinterpret_cast<iconv_t>(-1) || iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) {
                // Starts the output again, then writes the byte's Latin-1 letter by hand: 0x81
                // becomes C2 81.
                op = out;
                if (b < 0x80) {
                    *op++ = static_cast<char>(b);
                } else {
                    *op++ = static_cast<char>(0xC0 | (b >> 6));
                    *op++ = static_cast<char>(0x80 | (b & 0x3F));
                }
            }
            const auto length = static_cast<std::size_t>(op - out);
            for (std::size_t k = 0; k < 3; ++k) utf8[b][k] = out[k];
            utf8[b][3] = static_cast<char>(length);
            // The way back: byte 0x80 is the euro sign, E2 82 AC in UTF-8, so entry 0x20AC gets
            // 0x80.
            ansi[code_point(out)] = static_cast<char>(b);
        }
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
    // Reads one character from its lead byte, for sequences of up to three bytes. E2 82 AC gives
    // 0x2000 + 0x80 + 0x2C = 0x20AC.
    static unsigned code_point(const char* p) {
        const auto c = static_cast<unsigned char>(p[0]);
        if (c < 0x80) return c;
        if (c < 0xE0) return (c & 0x1Fu) << 6 | (static_cast<unsigned char>(p[1]) & 0x3Fu);
        return (c & 0x0Fu) << 12 | (static_cast<unsigned char>(p[1]) & 0x3Fu) << 6 |
               (static_cast<unsigned char>(p[2]) & 0x3Fu);
    }
};
const PlainPage& plain_page() {
    static const PlainPage page;
    return page;
}

void BM_PlainTableToUtf8(benchmark::State& state) {
    const std::string text = sample_text(static_cast<std::size_t>(state.range(0)));
    const PlainPage& page = plain_page();
    for (auto _ : state) {
        // Three bytes per input byte is the most the table can give, so the loop needs no bounds
        // check.
        std::string out(text.size() * 3, '\0');
        char* at = out.data();
        for (const char c : text) {
            const auto& u = page.utf8[static_cast<unsigned char>(c)];
            // Three bytes are copied whatever the length, which avoids a branch. The step then
            // covers the real length, so surplus bytes are overwritten by the next character or
            // cut off by the resize.
            at[0] = u[0];
            at[1] = u[1];
            at[2] = u[2];
            at += u[3];
        }
        out.resize(static_cast<std::size_t>(at - out.data()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainTableToUtf8)->Arg(64)->Arg(1 << 20);

void BM_PlainTableToAnsi(benchmark::State& state) {
    const std::string utf8 = ansi_to_utf8(sample_text(static_cast<std::size_t>(state.range(0))));
    const PlainPage& page = plain_page();
    for (auto _ : state) {
        // A character takes at least one byte of UTF-8 and gives exactly one here, so the output
        // cannot outgrow the input.
        std::string out(utf8.size(), '\0');
        std::size_t n = 0;
        for (std::size_t i = 0; i < utf8.size();) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            // The lead byte alone tells the length: below 0x80 one byte, below 0xE0 two, below
            // 0xF0 three, otherwise four.
            const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            // The mask keeps the index inside the table's 65,536 entries.
            out[n++] = page.ansi[PlainPage::code_point(utf8.data() + i) & 0xFFFF];
            i += length;
        }
        out.resize(n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(utf8.size()));
}
BENCHMARK(BM_PlainTableToAnsi)->Arg(64)->Arg(1 << 20);

void BM_DecipherBody(benchmark::State& state) {
    std::string body = sample_text(static_cast<std::size_t>(state.range(0)));
    StandardTextCipher cipher;
    for (auto _ : state) {
        cipher.decipher(body, kDefaultTextCipherKey);
        // Makes the compiler assume that memory is read here, so writes to the body cannot be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecipherBody)->Arg(16)->Arg(8 << 20);

void BM_Filtraqualcosa(benchmark::State& state) {
    std::string text;
    // 16 bytes with two separators each time: 320,000 bytes and 40,000 replacements per pass.
    for (int i = 0; i < 20000; ++i) text += "word|other word|";
    for (auto _ : state) benchmark::DoNotOptimize(filtraqualcosa(text, "|", "\n", kReplaceAll));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Filtraqualcosa);

// The limit of replacing: find each separator and append the pieces to a new text.
void BM_PlainReplace(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "word|other word|";
    const std::string_view from = "|", to = "\n";
    for (auto _ : state) {
        std::string out;
        // Reserved up front so that growing the text is not measured; one byte replaces one, so
        // the result is as long as the input.
        out.reserve(text.size() * 2);
        std::size_t start = 0;
        // First pass: the bar is at 4, so "word" is appended and the search goes on from 5.
        for (std::size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size()) {
            out.append(text, start, at - start);
            out += to;
        }
        // Whatever follows the last separator; here the text ends with one, so this adds nothing.
        out.append(text, start);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_PlainReplace);

}  // namespace

int main(int argc, char** argv) {
    const char* table_limit = "limit: a plain loop through a table of the page";
    // The number after the slash is the benchmark's argument, and 1048576 is 1 << 20. A changed
    // Arg above needs the same change in these names.
    vorna::bench::run_with_ratios(argc, argv,
                                  {{"BM_AnsiToUtf8/1048576", "BM_PlainTableToUtf8/1048576", table_limit},
                                   {"BM_AnsiToUtf8/64", "BM_PlainTableToUtf8/64", table_limit},
                                   {"BM_Utf8ToAnsi/1048576", "BM_PlainTableToAnsi/1048576", table_limit},
                                   {"BM_Filtraqualcosa", "BM_PlainReplace", "limit: a plain find-and-append loop"}});
    return 0;
}
