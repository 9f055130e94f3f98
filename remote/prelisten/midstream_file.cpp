// The side file of midstream tags.
#include "remote/prelisten/midstream_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/record_file.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/studiolink/studio_file_offers.h"

namespace vorna {

bool midstream_kind_needs_text(std::int32_t kind) {
    switch (kind) {
        case 1:
        case 2:
        case 7:
        case 8:
        case 10:
        case 12:
            return true;
        default:
            return false;
    }
}

std::string midstream_position_text(float seconds) {
    if (!std::isfinite(seconds)) seconds = 0;
    // The hundredths of the decimal the position stands for: the shortest one that reads back as the
    // same float. Taken from the float's binary value times 100, a position read from "2.30" (just
    // below 2.3 in binary) would be written "2.29", and lose a hundredth at every save.
    char digits[64];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, std::fabs(seconds), std::chars_format::fixed);
    const std::string_view decimal(digits, error == std::errc{} ? static_cast<std::size_t>(end - digits) : 0);
    const std::size_t point = decimal.find('.');
    std::string whole(decimal.substr(0, point));
    std::string hundredths =
        point == std::string_view::npos ? std::string() : std::string(decimal.substr(point + 1, 2));
    if (whole.empty()) whole = "0";
    hundredths.resize(2, '0');
    const bool zero = whole == "0" && hundredths == "00";
    return (seconds < 0 && !zero ? "-" : "") + whole + "." + hundredths;
}

MidstreamFileText midstream_file_text(std::span<const midstream_entry, kMidstreamEntries> table) {
    MidstreamFileText out;
    for (const midstream_entry& e : table) {
        if (e.kind <= 0) continue;
        ++out.used;
        std::string text = EncodeUTF8(cut_and_trim(read_field(e.text)));
        // The reader takes a text up to its next double quote: one inside the text becomes a single
        // quote, so that the text and the tags after it survive the file.
        std::replace(text.begin(), text.end(), '"', '\'');
        if (text.empty() && midstream_kind_needs_text(e.kind)) continue;
        out.bytes +=
            midstream_position_text(e.position) + "," + std::to_string(e.kind) + ",\"" + text + "\"\r\n";
    }
    return out;
}

std::string midstream_side_file(const std::string& media_file_name) {
    return app_path("Download\\MidStreamTag\\" + path_base_name(media_file_name) + ".txt");
}

bool save_midstream_tags(std::span<const midstream_entry, kMidstreamEntries> table,
                         const std::string& media_file_name, StudioFileOffers& studio,
                         const std::string& error_text) {
    const std::string path = midstream_side_file(media_file_name);
    if (path_base_name(media_file_name).empty()) {
        write_debug_log("save_midstream_tags: the pre-listen object has no file name, nothing written");
        return true;
    }
    const MidstreamFileText file = midstream_file_text(table);
    auto failed = [&](const std::string& why) {
        write_debug_log("Error on save_midstream_tags " + path + " " + why);
        show_message("MidStream Tag", error_text + "\r\n" + path + "\r\n" + why, kMessageError);
        return false;
    };
    std::error_code ec;
    if (file.used == 0) {
        std::filesystem::remove(path, ec);  // no error shown: the file may never have been there
        studio.request_media_delete(path_file_name(path), 17, 0);
        return true;
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) return failed(ec.message());
    ErrorInfo error;
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.bytes.data());
    if (!write_file_atomic(path, std::span<const std::uint8_t>(data, file.bytes.size()), &error))
        return failed(error.description);
    studio.offer_file(path, 17);
    return true;
}

}  // namespace vorna
