// The banners of the spot program without the window: the free entry of the banner table (1..1000),
// a full table refused, the ffmpeg argument lists that turn a picture or a GIF into an MP4 video with
// a silent AAC track, the duplicate test and the filling and removal of a banner entry. Every change
// sets banners_modified, which makes the program save and send Banners.dat.
//
// ffmpeg gets its arguments as a list (never through a shell), so any file name reaches it whole.
//
// Threading contract: user-interface thread only (the banner table belongs to it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "spot/customers/spot_data_tables.h"

namespace vorna {

inline constexpr int kFirstBanner = 1;
inline constexpr int kLastBanner = 1000;

// <App>Download/Banners/
std::string banners_folder(const std::string& app_folder);

// The first banner 1..1000 whose file text is empty; 0 when every entry is used.
int free_banner_entry(const SpotDataTables& spot);
// Whether a banner 1..1000 already has this file name (letter case ignored).
bool banner_name_used(const SpotDataTables& spot, const std::string& file_name);

// Whether a banner file is a still picture or a GIF by its extension (what ffmpeg converts).
bool banner_picture(const std::string& path);

// The conversion of a picture that the audio library cannot open: the MP4 of the same base name in
// the same folder, and ffmpeg's arguments (a GIF loops for 30 seconds, another picture lasts as long
// as the shortest stream). No conversion (empty output) when the input is an MP4 already.
struct BannerConversion {
    std::string output;
    std::vector<std::string> arguments;
};
BannerConversion banner_conversion(const std::string& input);

// Fills entry index with the banner file: kind 12 (video) or 13 (picture), the folder it was taken
// from, its file name, valid from today, marked for removal once expired; banners_modified set.
void fill_banner(SpotDataTables& spot, int index, const std::string& source_folder,
                 const std::string& file_name, bool video, std::int32_t today);
// Resets entry index to the empty banner; banners_modified set.
void remove_banner(SpotDataTables& spot, int index);

}  // namespace vorna
