// Port: the pre-listen output as the pre-listen window plays on it (provided by the audio engine's
// core): the audio kit, the pre-listen element with its stream, card 11's mixer, the real-time
// waveform's tap and the midstream tags of the pre-listen stream.
//
// Threading contract: user-interface thread. The DSP and sync procedures it hands out run on the
// kit's threads and call only the kit.
#pragma once

#include <cstdint>
#include <span>

#include "platform/audio/audio_kit.h"
#include "remote/records/catalogue_records.h"
#include "remote/records/element_record.h"

namespace vorna {

struct AudioPlayState;

class PrelistenPlayer {
public:
    virtual ~PrelistenPlayer() = default;
    virtual audio::AudioKit& kit() = 0;
    // The pre-listen element (the pre-listen object) and the published pre-listen channel.
    virtual AudioPlayState& play() = 0;
    // Attaches the element's stream to the card's mixer and starts it (card 11: the pre-listen output).
    virtual void mixerattach(int card, std::uint32_t flags, float from_volume, float to_volume, float seconds,
                             playout_element& element) = 0;
    // myfadeinout: fades a mixer channel from its level (from -1: its current level) to another (-1:
    // to silence, then the channel ends) in seconds; nothing for a channel not in a mixer.
    virtual void myfadeinout(audio::Handle channel, float from_volume, float to_volume, float seconds) = 0;
    // A DSP that copies every block into the push stream and removes itself when that stream is gone.
    virtual audio::DspProc push_copy_dsp(audio::Handle push) = 0;
    // cue_sync_callback: posts WM_APP_BASS_SYNC (channel, the user value = the sync code).
    virtual audio::SyncProc cue_sync_proc() = 0;
    // A sync procedure that frees the stream given as its user value.
    virtual audio::SyncProc free_stream_sync_proc() = 0;
    // The sync procedure of a midstream tag's position: posts WM_APP_OVERLAY_CUE (channel, the user
    // value = the entry).
    virtual audio::SyncProc overlay_cue_sync_proc() = 0;
    // leggitagtxt (0, stream): the midstream tags of the stream's file into the table, with a position
    // sync each (the old syncs are removed first).
    virtual void read_midstream_tags(audio::Handle stream, std::span<midstream_entry, 101> table) = 0;
};

}  // namespace vorna
