// Throughput of the code-page conversions, the text cipher on container-sized bodies and replacing.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "platform/text/code_page.h"
#include "platform/text/text_cipher.h"
#include "platform/text/text_helpers.h"

using namespace vorna;

namespace {

std::string sample_text(std::size_t size) {
    std::mt19937 rng(3);
    std::string s(size, ' ');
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
    const std::string utf8 = ansi_to_utf8(sample_text(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(utf8_to_ansi(utf8));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(utf8.size()));
}
BENCHMARK(BM_Utf8ToAnsi)->Arg(64)->Arg(1 << 20);

void BM_DecipherBody(benchmark::State& state) {
    std::string body = sample_text(static_cast<std::size_t>(state.range(0)));
    StandardTextCipher cipher;
    for (auto _ : state) {
        cipher.decipher(body, kDefaultTextCipherKey);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecipherBody)->Arg(16)->Arg(8 << 20);

void BM_Filtraqualcosa(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "word|other word|";
    for (auto _ : state) benchmark::DoNotOptimize(filtraqualcosa(text, "|", "\n", kReplaceAll));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Filtraqualcosa);

}  // namespace

BENCHMARK_MAIN();
