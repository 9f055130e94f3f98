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
find_package(Iconv REQUIRED)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample libavfilter)
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
pkg_check_modules(SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
# libzip's CMake config names a program Debian does not ship; pkg-config works.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(EBUR128 IMPORTED_TARGET libebur128)
# The X11 window list of the window chooser (optional: without it the list is empty).
pkg_check_modules(XCB IMPORTED_TARGET xcb)

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
