// The tempo and the BPM of the pre-listened song.
#include "remote/prelisten/song_tempo.h"

#include <algorithm>
#include <cmath>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "remote/audio/audio_texts.h"

namespace vorna {

// A choice outside 0..2 keeps the duration. The 0 test runs before the End test, so the 60 s
// default is checked against End as well: with End at 65, 60 >= 55 and the Start cue is taken.
double bpm_detection_point(const cue_points& c, float duration, int choice) {
    double p = duration;
    if (choice == 0) p = c.start;
    if (choice == 1) p = c.intro;
    if (choice == 2) p = c.ref_in;
    if (p == 0) p = 60;
    if (p >= c.end - 10) p = c.start;
    return p;
}

int ottienibpm(audio::AudioKit& kit, const std::string& file, double start,
               const std::function<void(const std::string& title, const std::string& text)>& show) {
    try {
        const float found = kit.bpm_detect_file(file, start, start + 10.0);
        // A negative result is the failure sign. An empty show function is allowed and merely
        // drops the message.
        if (found < 0) {
            if (show)
                show("BPM", file + "\r\n" + bass_error_text(audio::AudioKit::last_error()) +
                                "\r\nPosition: " + vb_cstr_single(static_cast<float>(start)));
            return 0;
        }
        // The limit lets the result fit the song's one-byte BPM; 127.6 gives 128.
        return std::clamp(static_cast<int>(std::lround(found)), 0, 255);
    } catch (...) {
        log_procedure_error("ottienibpm");
        return 0;
    }
}

// The tests run left to right, so a zero handle or a stream without a tempo source never gets the
// attribute call.
bool apply_tempo(audio::AudioKit& kit, audio::Handle stream, int percent) {
    return stream != 0 && kit.tempo_get_source(stream) != 0 &&
           kit.channel_set_attribute(stream, audio::Attribute::tempo, static_cast<float>(percent));
}

}  // namespace vorna
