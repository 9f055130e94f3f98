// The banner table, its conversions and its entries.
#include "spot/banners/banner_table.h"

#include <cctype>
#include <filesystem>

#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"

namespace vorna {

// The folder text is joined as it stands, so app_folder must already end in a separator:
// "C:/Spot/" gives "C:/Spot/Download/Banners/".
std::string banners_folder(const std::string& app_folder) { return app_folder + "Download/Banners/"; }

// A name made only of spaces counts as empty too. Entry 0 is skipped, which leaves 0 free to mean
// a full table.
int free_banner_entry(const SpotDataTables& spot) {
    for (int k = kFirstBanner; k <= kLastBanner; ++k)
        if (read_field(spot.banner_table[static_cast<std::size_t>(k)].file_name).find_first_not_of(' ') ==
            std::string::npos)
            return k;
    return 0;
}

bool banner_name_used(const SpotDataTables& spot, const std::string& file_name) {
    const std::string wanted = ansi_lower_case(file_name);
    for (int k = kFirstBanner; k <= kLastBanner; ++k)
        if (ansi_lower_case(read_field(spot.banner_table[static_cast<std::size_t>(k)].file_name)) == wanted)
            return true;
    return false;
}

bool banner_picture(const std::string& path) {
    return media_kind(path) == 2 ||
           ansi_lower_case(std::filesystem::path(path).extension().string()) == ".gif";
}

BannerConversion banner_conversion(const std::string& input) {
    BannerConversion c;
    const std::filesystem::path in(input);
    std::filesystem::path out = in;
    out.replace_extension(".mp4");
    // Only a path that already ends in ".mp4" is unchanged here; its empty output tells the caller
    // to use the input itself.
    if (out == in) return c;
    c.output = out.string();
    if (ansi_lower_case(in.extension().string()) == ".gif") {
        // Input 0 is the endless silence and input 1 the GIF, hence the maps 0:a and 1:v. With
        // -stream_loop -1 neither input ends, so -t 30 has to stop the run.
        c.arguments = {"-y",   "-f",  "lavfi", "-i",  "anullsrc", "-stream_loop", "-1", "-i", input,
                       "-c:a", "aac", "-map",  "0:a", "-map",     "1:v",          "-t", "30", c.output};
    } else {
        c.arguments = {"-y",  "-f",   "lavfi", "-i",   "anullsrc", "-i",        input,   "-c:a",
                       "aac", "-map", "0:a",   "-map", "1:v",      "-shortest", c.output};
    }
    return c;
}

// Only the fields set here change; the others keep what the entry held, so a caller adding a new
// banner resets the entry first.
void fill_banner(SpotDataTables& spot, int index, const std::string& source_folder,
                 const std::string& file_name, bool video, std::int32_t today) {
    playout_element& e = spot.banner_table[static_cast<std::size_t>(index)];
    e.kind = video ? element_kind::studio_file_12 : element_kind::studio_file_13;
    write_field(e.second_text, source_folder);
    write_field(e.file_name, file_name);
    e.validity_rule.first_day = today;
    e.element_properties.timer_mode = 1;
    spot.banners_modified = kModified;
}

// The entry is overwritten in place, so the other banners keep their numbers.
void remove_banner(SpotDataTables& spot, int index) {
    spot.banner_table[static_cast<std::size_t>(index)] = *spot.empty_banner;
    spot.banners_modified = kModified;
}

}  // namespace vorna
