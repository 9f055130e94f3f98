# The outside libraries, found once for every target. Targets link the imported names below.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Test)
find_package(Qt6 QUIET COMPONENTS WebEngineWidgets Svg PrintSupport)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
find_package(nlohmann_json REQUIRED)
find_package(pugixml REQUIRED)
find_package(CURL REQUIRED)
# libcurl's headers without the library: platform/http opens it with the first request.
add_library(vorna_curl_headers INTERFACE)
target_include_directories(vorna_curl_headers INTERFACE ${CURL_INCLUDE_DIRS})
find_package(Iconv REQUIRED)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample libavfilter)
# FFmpeg's headers without its libraries: the programs open the libraries when they first decode or
# encode (platform/ffmpeg); tests and benchmarks that call FFmpeg themselves link PkgConfig::FFMPEG.
add_library(vorna_ffmpeg_headers INTERFACE)
target_include_directories(vorna_ffmpeg_headers INTERFACE ${FFMPEG_INCLUDE_DIRS})
target_compile_options(vorna_ffmpeg_headers INTERFACE ${FFMPEG_CFLAGS_OTHER})
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
# Its headers without the library: the audio kit opens it when it first starts the sound system.
add_library(vorna_portaudio_headers INTERFACE)
target_include_directories(vorna_portaudio_headers INTERFACE ${PORTAUDIO_INCLUDE_DIRS})
pkg_check_modules(SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
# Its headers without the library: platform/video opens it when it first plays a video.
add_library(vorna_mpv_headers INTERFACE)
target_include_directories(vorna_mpv_headers INTERFACE ${MPV_INCLUDE_DIRS})
# libzip's CMake config names a program Debian does not ship; pkg-config works.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# Its headers without the library: platform/zip opens it with the first archive.
add_library(vorna_zip_headers INTERFACE)
target_include_directories(vorna_zip_headers INTERFACE ${LIBZIP_INCLUDE_DIRS})
pkg_check_modules(EBUR128 IMPORTED_TARGET libebur128)
# The X11 window list of the window chooser (optional: without it the list is empty) and the
# start-up benchmark, which watches the X server for the first shown window.
pkg_check_modules(XCB IMPORTED_TARGET xcb)

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
