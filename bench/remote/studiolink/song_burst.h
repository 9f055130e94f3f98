// The studio's answer to a full archive refresh, shared by the studio-link benchmarks: one song record
// frame per song, and the plain memchr scan of the same bytes that is the floor of any splitter.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "remote/records/command_codes.h"
#include "remote/studiolink/studio_frame.h"

namespace vorna::bench {

inline constexpr int burst_records = 20481;
inline const std::string burst_password = "secret";

// Every seventh record holds "&&&&" in its title and every eleventh four 0xA3 bytes, as real titles
// and prices can.
inline const std::string& song_burst() {
    static const std::string burst = [] {
        std::string out;
        out.reserve(static_cast<std::size_t>(burst_records) * (song_record_size + 16));
        std::string record(song_record_size, '\0');
        for (int i = 1; i <= burst_records; ++i) {
            std::memset(record.data(), 0, record.size());
            const std::string artist = "Artist " + std::to_string(i);
            const std::string title =
                i % 7 == 0 ? "Rock &&&& Roll" : (i % 11 == 0 ? "\xA3\xA3\xA3\xA3 deal" : "Title");
            const std::string path = "C:\\Songs\\a.mp3";
            std::memcpy(record.data(), artist.data(), artist.size());
            std::memcpy(record.data() + 60, title.data(), title.size());
            std::memcpy(record.data() + 120, path.data(), path.size());
            std::memcpy(record.data() + 704, &i, sizeof i);
            append_frame(out, burst_password, record_payload(CMD_SONG_RECORD, record.data(), record.size()),
                         FrameTerminator::ampersand);
        }
        return out;
    }();
    return burst;
}

// The places of "&&&&" in the bytes, found with memchr (which cuts every seventh record in two).
inline std::size_t memchr_terminators(const std::string& bytes) {
    std::size_t found = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while ((p = static_cast<const char*>(std::memchr(p, '&', static_cast<std::size_t>(end - p)))) !=
           nullptr) {
        if (end - p >= 4 && std::memcmp(p, "&&&&", 4) == 0) {
            ++found;
            p += 4;
        } else {
            ++p;
        }
    }
    return found;
}

// The floor of any splitter: only finds the places of "&&&&".
inline void memchr_scan(benchmark::State& state) {
    const std::string& burst = song_burst();
    std::size_t found = 0;
    for (auto _ : state) {
        found = memchr_terminators(burst);
        benchmark::DoNotOptimize(found);
    }
    state.counters["terminators"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * burst_records);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(burst.size()));
}

}  // namespace vorna::bench
