// The AI window's page and the URL list's rows beside the plainest work on the same bytes: a
// conversation of 20 answers (about 120 KB of markdown) made into the answer page against one escaping
// pass over the same text, and the rows of a full URL table (255 entries, with and without a search)
// against one copy of the table.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "platform/text/fixed_field.h"
#include "remote/media/ai_page.h"
#include "remote/media/media_tables.h"
#include "remote/media/url_list.h"

namespace vorna {
namespace {

// Makes 39 parts: 20 answers, flagged false, and a question, flagged true, before each answer but
// the first.
std::vector<AiPagePart> conversation() {
    std::vector<AiPagePart> parts;
    for (int i = 0; i < 20; ++i) {
        std::string a = "## Answer " + std::to_string(i) + "\n\n";
        // The text mixes bold, italic, code, links, a bare ampersand and raw HTML, and each answer
        // ends with a table, a list and a fenced block, so the page maker meets many kinds of
        // markup.
        for (int p = 0; p < 12; ++p)
            a += "The **artist** recorded *this song* in `1984`, see [the notes](https://example.org/" +
                 std::to_string(p) + ") & <b>more</b>; a line of plain words that goes on for a while.\n\n";
        a += "| year | chart |\n|---|---|\n| 1984 | 3 |\n| 1985 | 12 |\n\n- one\n- two\n\n```\ncode\n```\n";
        if (i) parts.push_back({true, "And then <" + std::to_string(i) + ">?"});
        parts.push_back({false, a});
    }
    return parts;
}

void BM_AnswerPageOfTwentyAnswers(benchmark::State& state) {
    const auto parts = conversation();
    std::size_t bytes = 0;
    // Counts the markdown that goes in, not the page that comes out. The escaping benchmark counts
    // the same bytes, so the two throughputs can be compared.
    for (const auto& p : parts) bytes += p.text.size();
    for (auto _ : state) benchmark::DoNotOptimize(ai_answer_page(parts));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_AnswerPageOfTwentyAnswers)->Unit(benchmark::kMicrosecond);

void BM_EscapingTheSameText(benchmark::State& state) {
    // Questions and answers are joined before the loop, so only the escaping is timed.
    std::string all;
    for (const auto& p : conversation()) all += p.text;
    for (auto _ : state) benchmark::DoNotOptimize(html_escape(all));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * all.size()));
}
BENCHMARK(BM_EscapingTheSameText)->Unit(benchmark::kMicrosecond);

// Fills entries 1 to 255 and leaves entry 0 as constructed. The kind cycles through 1, 2, 0.
std::unique_ptr<MediaTables> full_table() {
    auto m = std::make_unique<MediaTables>();
    for (std::size_t i = 1; i <= 255; ++i) {
        write_field(m->url_table[i].name, "Radio station number " + std::to_string(i));
        write_field(m->url_table[i].address, "http://stream" + std::to_string(i) + ".example.org:8000/live");
        m->url_table[i].kind = static_cast<std::uint8_t>(i % 3);
    }
    return m;
}

void BM_UrlListRowsOfAFullTable(benchmark::State& state) {
    const auto table = full_table();
    const MediaTables& t = *table;
    // Argument 0 runs without a search, 1 with one. The names hold "number" in lower case, so the
    // search differs from them in case; with case ignored, its text occurs in numbers 12 and 120
    // to 129, eleven of the 255.
    const std::string search = state.range(0) ? "NUMBER 12" : "";
    for (auto _ : state) benchmark::DoNotOptimize(url_list_rows(t.url_table.all(), search));
}
BENCHMARK(BM_UrlListRowsOfAFullTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CopyOfTheUrlTable(benchmark::State& state) {
    const auto table = full_table();
    const MediaTables& t = *table;
    // 256 covers the 255 filled entries and entry 0. Allocated before the loop, so an iteration is
    // one memcpy.
    std::vector<url_entry> copy(256);
    for (auto _ : state) {
        std::memcpy(copy.data(), t.url_table.data(), 256 * sizeof(url_entry));
        // Without this the compiler could drop the copy, since nothing reads it.
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyOfTheUrlTable)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorna

int main(int argc, char** argv) {
    // The two table runs, with and without a search, share one reference, so their ratios also
    // show what the search changes.
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_AnswerPageOfTwentyAnswers", "BM_EscapingTheSameText", "limit: one escaping pass over the same text"},
         {"BM_UrlListRowsOfAFullTable/0", "BM_CopyOfTheUrlTable", "limit: one copy of the table"},
         {"BM_UrlListRowsOfAFullTable/1", "BM_CopyOfTheUrlTable", "limit: one copy of the table"}});
    return 0;
}
