// calcola_oraprevista over full player and edit lists of songs, voice tracks and events, beside its
// limit: one plain pass over the same two lists that adds up each element's length and stores the
// start time it gives.
#include <benchmark/benchmark.h>

#include "bench/support/ratio_reporter.h"

#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "remote/main/remote_state.h"
#include "remote/playlists/start_times.h"

using namespace vorna;

namespace {

// Places 1..512: songs with an Outro, every third a voice track over it, every seventh an event
// (a delay, a "wait until" or a commercial break).
void fill(FixedTable<playout_element, kListSlots>& list) {
    for (int i = 0; i <= 512; ++i) {
        playout_element e{};
        if (i % 7 == 0) {
            e.kind = element_kind::event;
            e.sub_type = (i % 3 == 0)   ? event_code::wait_until_time
                         : (i % 2 == 0) ? event_code::commercial_break
                                        : event_code::delay;
            e.cue_points.end = 60;
            e.duration = 60;
            e.validity_rule.last_day = 6 * 3600;
            e.break_time = 7200;
        } else if (i % 3 == 0) {
            e.kind = element_kind::media_file;
            e.element_properties.play_mode = (i % 2 == 0) ? 3 : 4;
            e.element_properties.stop_mode = cue_point::end;
            e.cue_points.end = 25;
            e.cue_points.original_length = 25;
        } else {
            e.kind = element_kind::song;
            e.cue_points.start = 0.5f;
            e.cue_points.intro = 9;
            e.cue_points.outro = 170 + i % 20;
            e.cue_points.end = 200 + i % 30;
            e.cue_points.original_length = 210 + i % 30;
        }
        list[i] = e;
    }
}

void BM_calcola_oraprevista(benchmark::State& st) {
    ManualClock clock(ole_from_civil(2026, 5, 14, 15, 30, 0));
    ScopedClock use(clock);
    RemoteState state;
    EditorFieldValues editor;
    editor.page = 1;
    editor.hour = "18";
    editor.minute = "0";
    // Break 3 at 02:00, of 180 s.
    struct Breaks final : BreakLengths {
        std::int32_t find_break(std::int32_t t) const override { return t == 7200 ? 3 : -1; }
        float sequence_duration(std::int32_t, std::int32_t) override { return 180.0f; }
    } breaks;
    StartTimeSettings settings;
    settings.voice_overlap = -61;
    settings.max_song_length = 300;
    for (auto _ : st) {
        st.PauseTiming();
        fill(state.lists.player_list);
        fill(state.lists.edit_list);
        st.ResumeTiming();
        calcola_oraprevista(PlaylistTables::of(state), editor, &breaks, 0.0, settings);
        benchmark::DoNotOptimize(state.lists.edit_list[512].item_date);
    }
    st.SetItemsProcessed(st.iterations() * 1024);
}
BENCHMARK(BM_calcola_oraprevista)->Unit(benchmark::kMicrosecond);

// The same lists again without refilling: the steady refresh of the list views.
void BM_calcola_oraprevista_refresh(benchmark::State& st) {
    ManualClock clock(ole_from_civil(2026, 5, 14, 15, 30, 0));
    ScopedClock use(clock);
    RemoteState state;
    fill(state.lists.player_list);
    fill(state.lists.edit_list);
    EditorFieldValues editor;
    StartTimeSettings settings;
    settings.voice_overlap = -61;
    for (auto _ : st) {
        calcola_oraprevista(PlaylistTables::of(state), editor, nullptr, 0.0, settings);
        benchmark::DoNotOptimize(state.lists.edit_list[512].item_date);
    }
    st.SetItemsProcessed(st.iterations() * 1024);
}
BENCHMARK(BM_calcola_oraprevista_refresh)->Unit(benchmark::kMicrosecond);

// The limit: each element of both lists read once, its length added to the running time and the
// start stored in it.
void BM_plain_start_time_pass(benchmark::State& st) {
    RemoteState state;
    fill(state.lists.player_list);
    fill(state.lists.edit_list);
    const double base = ole_from_civil(2026, 5, 14, 15, 30, 0);
    for (auto _ : st) {
        for (auto* list : {&state.lists.player_list, &state.lists.edit_list}) {
            double seconds = 0;
            for (int i = 1; i <= 512; ++i) {
                playout_element& e = (*list)[i];
                e.item_date = base + seconds / 86400.0;
                const float until = e.cue_points.outro > 0 ? e.cue_points.outro : e.cue_points.end;
                seconds += until - e.cue_points.start;
            }
        }
        benchmark::DoNotOptimize(state.lists.edit_list[512].item_date);
    }
    st.SetItemsProcessed(st.iterations() * 1024);
}
BENCHMARK(BM_plain_start_time_pass)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const char* limit = "limit: one plain pass adding each element's length and storing its start";
    vorna::bench::run_with_ratios(argc, argv,
                                  {{"BM_calcola_oraprevista_refresh", "BM_plain_start_time_pass", limit},
                                   {"BM_calcola_oraprevista", "BM_plain_start_time_pass", limit}});
    return 0;
}
