// The FFmpeg routines the audio kit and the encoders call, bound by name from FFmpeg's libraries when
// the program first decodes or encodes: a program that starts does not load FFmpeg and the codec
// libraries it pulls in (about a hundred) until it needs them.
//
// Call them as ff::<routine>(...) with FFmpeg's own arguments. Before the first call of a piece of
// work, ff::available() tells whether the libraries loaded (the reason in its argument when not); a
// routine called without them raises run-time error 453, as a missing library routine does.
//
// Threading contract: any thread; the libraries are opened once, by the first caller.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <string>
#include <utility>

#include "platform/core/shared_library.h"

// Every routine called through the table, by its name in FFmpeg.
#define VORNA_FFMPEG_ROUTINES(X)       \
    X(av_channel_layout_compare)       \
    X(av_channel_layout_copy)          \
    X(av_channel_layout_default)       \
    X(av_channel_layout_uninit)        \
    X(av_dict_count)                   \
    X(av_dict_free)                    \
    X(av_dict_get)                     \
    X(av_dict_set)                     \
    X(av_find_best_stream)             \
    X(av_frame_alloc)                  \
    X(av_frame_free)                   \
    X(av_frame_get_buffer)             \
    X(av_frame_make_writable)          \
    X(av_frame_unref)                  \
    X(av_free)                         \
    X(av_freep)                        \
    X(av_log_set_level)                \
    X(av_malloc)                       \
    X(av_opt_get)                      \
    X(av_packet_alloc)                 \
    X(av_packet_free)                  \
    X(av_packet_rescale_ts)            \
    X(av_packet_unref)                 \
    X(av_read_frame)                   \
    X(av_rescale)                      \
    X(av_rescale_q)                    \
    X(av_seek_frame)                   \
    X(av_strdup)                       \
    X(av_strerror)                     \
    X(av_write_frame)                  \
    X(av_write_trailer)                \
    X(avcodec_alloc_context3)          \
    X(avcodec_descriptor_get)          \
    X(avcodec_find_encoder_by_name)    \
    X(avcodec_flush_buffers)           \
    X(avcodec_free_context)            \
    X(avcodec_open2)                   \
    X(avcodec_parameters_from_context) \
    X(avcodec_parameters_to_context)   \
    X(avcodec_receive_frame)           \
    X(avcodec_receive_packet)          \
    X(avcodec_send_frame)              \
    X(avcodec_send_packet)             \
    X(avformat_alloc_context)          \
    X(avformat_alloc_output_context2)  \
    X(avformat_close_input)            \
    X(avformat_find_stream_info)       \
    X(avformat_free_context)           \
    X(avformat_network_init)           \
    X(avformat_new_stream)             \
    X(avformat_open_input)             \
    X(avformat_write_header)           \
    X(avio_alloc_context)              \
    X(avio_closep)                     \
    X(avio_context_free)               \
    X(avio_flush)                      \
    X(avio_open2)                      \
    X(swr_alloc_set_opts2)             \
    X(swr_convert)                     \
    X(swr_free)                        \
    X(swr_get_out_samples)             \
    X(swr_init)

namespace vorna::ff {

VORNA_ROUTINE_TABLE(Routines, bind_routines, VORNA_FFMPEG_ROUTINES)

// The table, FFmpeg's libraries opened on the first call.
const Routines& routines();
// Whether the libraries loaded; why not in `why`.
bool available(std::string* why = nullptr);

#define VORNA_FFMPEG_CALL(name) VORNA_ROUTINE_CALL("FFmpeg", routines, name)
VORNA_FFMPEG_ROUTINES(VORNA_FFMPEG_CALL)
#undef VORNA_FFMPEG_CALL

}  // namespace vorna::ff
