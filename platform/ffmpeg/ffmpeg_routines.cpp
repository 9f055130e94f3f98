// FFmpeg's libraries opened on first use.
#include "platform/ffmpeg/ffmpeg_routines.h"

#include <libavutil/macros.h>

namespace vorna::ff {

namespace {

// The file names of the libraries the headers belong to (their major version is their ABI), in the
// order they depend on each other.
constexpr const char* kAvutil = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kSwresample = "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);
constexpr const char* kAvcodec = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvformat = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

LazyLibraries<Routines>& libraries() {
    static LazyLibraries<Routines> libs("FFmpeg", {{kAvutil}, {kSwresample}, {kAvcodec}, {kAvformat}},
                                        bind_routines);
    return libs;
}

}  // namespace

const Routines& routines() { return libraries().routines(); }
bool available(std::string* why) { return libraries().available(why); }

}  // namespace vorna::ff
