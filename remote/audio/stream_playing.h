// Port: playing an opened stream on the no-sound device and its end, as the stream-URL player and the
// video player do (provided by the audio engine's core).
//
// Threading contract: user-interface thread. The sync procedure runs on the kit's relay thread and
// only posts WM_APP_STREAM_ENDED.
#pragma once

#include <string>

#include "platform/audio/audio_kit.h"
#include "remote/audio/video_with_audio.h"
#include "remote/records/element_record.h"

namespace vorna {

class StreamPlaying {
public:
    virtual ~StreamPlaying() = default;
    virtual audio::AudioKit& kit() = 0;
    // start_pull_stream: a decoding stream pulled on the no-sound device; 0 when it could not.
    virtual audio::Handle start_pull_stream(audio::Handle decoding_channel) = 0;
    // The end (or free) sync of an opened stream: posts WM_APP_STREAM_ENDED.
    virtual audio::SyncProc url_stream_end_sync_proc() = 0;
    virtual std::string descrivistream(const playout_element& element) = 0;
    // The video player the engine asks, set by the player's owner and cleared (nullptr) before the
    // player goes; while there is none no video plays with its audio and the stream descriptions
    // leave out the video.
    virtual void set_video_player(VideoWithAudio* video) = 0;
};

}  // namespace vorna
