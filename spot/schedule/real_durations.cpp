// The spot program's real play lengths of break items.
#include "spot/schedule/real_durations.h"

#include "remote/playlists/start_times.h"

namespace vorna {

void StudioRealDurations::real_duration(playout_element& item, playout_element& before,
                                        const playout_element& after) {
    dammiduratareale(item, before, after, false, false, start_time_settings(studio_), texts_);
}

}  // namespace vorna
