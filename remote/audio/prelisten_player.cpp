// The audio engine's side of the pre-listen output: the midstream tags of the pre-listen stream.
#include "remote/audio/audio_engine.h"
#include "remote/audio/kit_midstream_channel.h"
#include "remote/songs/midstream_tags.h"

namespace vorna {

void RemoteAudio::read_midstream_tags(audio::Handle stream, std::span<midstream_entry, 101> table) {
    KitMidstreamChannel channel(*this, stream);
    leggitagtxt(0, channel, table);
}

}  // namespace vorna
