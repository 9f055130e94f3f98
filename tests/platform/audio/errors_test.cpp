// The texts of the audio error codes at their edges: no error, unknown codes, encoder-only texts.
#include <gtest/gtest.h>

#include "platform/audio/audio_types.h"

namespace vorna::audio {
namespace {

TEST(AudioErrorTextTest, CodesWithoutATextAndEncoderTextsFallBackAsTheProgramsExpect) {
    EXPECT_EQ(audio_error_text(0), "");
    EXPECT_EQ(audio_error_text(4), "Unknown error  4");
    EXPECT_EQ(audio_error_text(-7), "Unknown error -7");  // no blank before a minus sign
    EXPECT_EQ(audio_error_text(-1), "some other mystery problem");
    EXPECT_EQ(audio_error_text(5000), "no WASAPI");
    EXPECT_EQ(audio_error_text(err_not_audio), "file does not contain audio");
    EXPECT_EQ(encoder_error_text(2100), "Wrong Password");
    EXPECT_EQ(encoder_error_text(err_denied), "access denied");
    EXPECT_EQ(encoder_error_text(err_file_open), "Could not connect to the server");
    EXPECT_EQ(encoder_error_text(7777), "Unknown error  7777");
}

}  // namespace
}  // namespace vorna::audio
