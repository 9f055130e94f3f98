// Port: an element's media and the streams it holds, as the audio engine opens, describes and frees
// them (provided by the audio engine's core).
//
// Threading contract: user-interface thread, except sound_header1, which the song import and the
// renderer's preparation also call on their workers (the engine keeps two openings apart).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "remote/records/element_record.h"
#include "remote/records/tag_trailer.h"

namespace vorna {

class ElementMedia {
public:
    virtual ~ElementMedia() = default;
    // sound_header1: finds the element's media (its folder, then the folder list unless no_search),
    // opens it and fills its duration and cue points; non-zero when it opened. work, when given, is
    // the tag-trailer record the caller reads afterwards (the file's trailer or standard tags).
    virtual std::int32_t sound_header1(playout_element& element, std::uint32_t flags, bool no_search,
                                       tag_trailer* work = nullptr) = 0;
    // liberarisorseoggetto: frees the element's streams when they are on a device.
    virtual void liberarisorseoggetto(playout_element& element) = 0;
    // descrivistream: the text of the element's playing stream ("" when none).
    virtual std::string descrivistream(const playout_element& element) = 0;
    // The source name kept with an open stream ("" when none).
    virtual std::string stream_source_name(const playout_element& element) = 0;
    // Whether a channel handle is a live channel, whether it is plugged into a mixer; freeing it.
    virtual bool channel_live(std::uint32_t handle) = 0;
    virtual bool channel_in_mixer(std::uint32_t handle) = 0;
    virtual void free_stream(std::uint32_t handle) = 0;
    // The engine's name of event output 1..4, nullopt when it has none.
    virtual std::optional<std::string> output_name(int output) const = 0;
};

}  // namespace vorna
