// Port: opening a URL element as a stream (connettiurl) and an element's own or companion video
// (aprifilevideo, MPVComandoPlay), as the pre-listen window and the URL dialog ask for them (provided by
// the streams).
//
// Threading contract: user-interface thread; the answers run there too, later (the stream is opened
// on a worker, the video starts on the player's wake-ups), exactly once.
#pragma once

#include <functional>
#include <optional>

#include "remote/records/element_record.h"

namespace vorna {

class UrlStreams {
public:
    virtual ~UrlStreams() = default;
    // valid: the element's audio stream is valid afterwards (connettiurl's -1); for a video, whether it
    // plays.
    using Done = std::function<void(bool valid)>;
    // The element must stay where it is until the answer ran (the pre-listen object, a list slot).
    virtual void connettiurl(playout_element& element, Done done = {}) = 0;
    virtual void aprifilevideo(playout_element& element, int card, Done done = {}) = 0;
    virtual void MPVComandoPlay(const playout_element& element, bool play) = 0;
    // The pre-listen window's video sync control on the element's companion video: the offset it
    // shows (show_video_sync), the offset after a changed Start or Intro cue (reset_video_sync), and
    // the operator's offset applied (apply_video_sync_slider); nullopt or false when the element has
    // no companion video timing.
    virtual std::optional<float> video_sync_offset(const playout_element& element) = 0;
    virtual std::optional<float> reset_video_sync(const playout_element& element) = 0;
    virtual bool apply_video_sync(const playout_element& element, float offset) = 0;
};

}  // namespace vorna
