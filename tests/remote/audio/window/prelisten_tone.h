// A sine on the pre-listen card for the tests of the audio engine in the running program.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/audio/audio_test_support.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/audio_engine.h"
#include "support/test_support.h"

namespace vorna::test {

// A 5 s sine of 440 Hz at 0.8 opened as the pre-listen element and attached to card 11; the file
// lies in a new short folder (element records keep folders of up to 128 bytes), which the caller
// removes.
inline playout_element& play_tone_on_prelisten(RemoteAudio& core, std::string& folder) {
    folder = make_short_folder("vcw");
    audio::test::write_wav(folder + "tone.wav", audio::test::sine(440.0, 5.0, 44100, 2, 0.8f), true);
    playout_element& e = core.play().prelisten;
    write_field(e.second_text, folder);
    write_field(e.file_name, "tone.wav");
    e.element_properties.volume = 1.0f;
    EXPECT_NE(core.sound_header1(e, media_flag::open | media_flag::keep_stream, true), 0);
    core.play().prelisten_channel = e.stream;
    core.mixerattach(card_index::prelisten_output, 0, 1.0f, 1.0f, 0.0f, e);
    return e;
}

}  // namespace vorna::test
