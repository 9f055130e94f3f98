// The lookups' own work beside the bytes they fetch: a catalogue search of 50 tracks (token held)
// against a bare GET of the same answer from the same loopback server, and a repertoire page of
// about 1 MB turned into text and composers against one plain pass keeping the text outside its tags.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/ratio_reporter.h"
#include "platform/http/http_client.h"
#include "platform/text/fixed_field.h"
#include "remote/media/catalogue_client.h"
#include "remote/media/online_lookups.h"
#include "tests/platform/http/loopback_http_server.h"

namespace vorna {
namespace {

// Builds the search answer as JSON, with a comma before each item but the first. Item 7, for
// example, gets the title "Title 7", a duration of 180007 ms, the code "USABC990007" and three
// artists.
std::string fifty_tracks() {
    std::string items;
    for (int i = 0; i < 50; ++i) {
        if (i) items += ",";
        const std::string n = std::to_string(i);
        items += R"({"name":"Title )" + n + R"(","duration_ms":)" + std::to_string(180000 + i) +
                 R"(,"external_ids":{"isrc":"USABC99000)" + n + R"("},"album":{"id":"album)" + n +
                 R"(","name":"Album;)" + n + R"(","release_date":"1999-01-01","images":[{"url":"http://p/)" +
                 n + R"(.jpg"}]},"artists":[{"name":"A"},{"name":"B"},{"name":"C"}]})";
    }
    return R"({"tracks":{"items":[)" + items + "]}}";
}

// Used by both catalogue benchmarks, so they fetch the same body from the same kind of server.
// Members are destroyed in reverse order: the client goes before the texts it was built with and
// before the server it talks to.
struct Catalogue {
    test::LoopbackHttpServer server;
    LanguageTexts texts;
    std::unique_ptr<CatalogueClient> client;
    song_record song{};
    Catalogue() {
        test::HttpAnswer token, search;
        token.body = R"({"access_token":"tok"})";
        search.body = fifty_tracks();
        server.set("/api/token", token);
        server.set("/v1/search", search);
        CatalogueSettings s;
        // Both base addresses point at the loopback server, so the token request and the search
        // stay on this machine.
        s.accounts_address = s.api_address = server.url("");
        s.client_id = "0123456789abcdef0123456789abcdef";
        s.client_secret = "fedcba9876543210fedcba9876543210";
        client = std::make_unique<CatalogueClient>(s, texts);
        write_field(song.artist, "Artist");
        write_field(song.title, "Title");
    }
};

void BM_CatalogueSearchOfFiftyTracks(benchmark::State& state) {
    Catalogue c;
    for (auto _ : state) {
        const CatalogueSearch s = c.client->spotify_search(&c.song, 50, false);
        // The answer holds exactly 50 items, so another count means it was not fetched or not read
        // in full.
        if (s.count != 50) state.SkipWithError("the search found no 50 tracks");
        benchmark::DoNotOptimize(s.results.data());
    }
}
BENCHMARK(BM_CatalogueSearchOfFiftyTracks)->Unit(benchmark::kMicrosecond);

void BM_BareGetOfTheSameAnswer(benchmark::State& state) {
    // The client in here goes unused; the fixture is taken for its server and the prepared answer.
    Catalogue c;
    HttpRequest request;
    // Asks for the path under which the search answer was set.
    request.url = c.server.url("/v1/search?q=x");
    for (auto _ : state) {
        const HttpResult r = http_send(request, HttpOptions{});
        benchmark::DoNotOptimize(r.body.data());
    }
}
BENCHMARK(BM_BareGetOfTheSameAnswer)->Unit(benchmark::kMicrosecond);

// The 6000 writer rows stand between an "IPI #" heading and a "Performers" row, with a script in
// the head that is not page text. Row 7 reads "WRITER 7" and "0007".
std::string repertoire_page() {
    std::string rows;
    for (int i = 0; i < 6000; ++i)
        rows += "<tr><td>WRITER " + std::to_string(i) + "&nbsp;</td><td class=\"ipi\">000" +
                std::to_string(i) + "</td></tr>\n";
    return "<html><head><script>var a = 1;</script></head><body><p>12 results found</p><table><tr><th>IPI "
           "#</th>"
           "</tr>" +
           rows + "<tr><td>Performers</td></tr></table></body></html>";
}

void BM_RepertoirePageToComposers(benchmark::State& state) {
    const std::string page = repertoire_page();
    for (auto _ : state) {
        // Both steps are timed together: the HTML is made into text, and the composers are then
        // read from that text.
        const RepertoireComposers c = composers_from_repertoire_text(html_to_text(page));
        benchmark::DoNotOptimize(c.composers.data());
    }
    // Throughput is counted over the HTML going in, as in the plain pass below, so the two figures
    // share a base.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_RepertoirePageToComposers)->Unit(benchmark::kMillisecond);

// The page's floor: one plain pass keeping the characters outside the tags (what a text of the page
// reads and writes at the least), into a reused buffer.
void BM_PlainTagStripOfTheRepertoirePage(benchmark::State& state) {
    const std::string page = repertoire_page();
    std::string text;
    for (auto _ : state) {
        // Clearing a string keeps its capacity in practice, so passes after the first append
        // without allocating.
        text.clear();
        bool in_tag = false;
        for (const char c : page) {
            // Both brackets are dropped along with what stands between them. Entities are not
            // decoded and script text is kept: "<td>WRITER 7&nbsp;</td>" leaves "WRITER 7&nbsp;".
            if (c == '<') {
                in_tag = true;
            } else if (c == '>') {
                in_tag = false;
            } else if (!in_tag) {
                text += c;
            }
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_PlainTagStripOfTheRepertoirePage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorna

int main(int argc, char** argv) {
    // The names must match the registered benchmarks, so renaming a function means changing its
    // entry here as well.
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_CatalogueSearchOfFiftyTracks", "BM_BareGetOfTheSameAnswer", "limit: a bare GET of the same answer"},
         {"BM_RepertoirePageToComposers", "BM_PlainTagStripOfTheRepertoirePage",
          "limit: one plain pass keeping the text outside the tags"}});
    return 0;
}
