// Encoder preset rows, their texts and extensions, and the podcast output names.
#include "remote/audio/encoder_presets.h"

#include <filesystem>
#include <system_error>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"

namespace vorna {

namespace {

// Keeps the fixed encoder rows and turns a preset number into a codec family, a display text, a
// file extension and a free output name. fill_encoder_preset copies one fixed row into a row of
// the caller's table, and descriviencoder and preset_file_extension later read that table, so it
// has to be filled before them. The family comes from the number alone and decides the extension,
// which unique_numbered_name in turn needs to test for existing files. The naming functions also
// depend on the clock and the file system.
struct PresetRow {
    const char* name;
    // In kbit/s. The FLAC rows hold 0, which makes descriviencoder leave the bitrate out of the
    // text.
    std::int32_t bitrate;
    std::int32_t channels;
};

// Rows by number; an empty name marks a number without a row.
// clang-format off
constexpr PresetRow preset_rows[68] = {
    // 0-11 Opus
    {"Opus", 20, 1}, {"Opus", 32, 1}, {"Opus", 32, 2}, {"Opus", 48, 1}, {"Opus", 48, 2}, {"Opus", 64, 1},
    {"Opus", 64, 2}, {"Opus", 96, 2}, {"Opus", 128, 2}, {"Opus", 192, 2}, {"Opus", 256, 2}, {"Opus", 320, 2},
    // 12-14 none
    {"", 0, 0}, {"", 0, 0}, {"", 0, 0},
    // 15-26 MP3
    {"MP3", 24, 1}, {"MP3", 32, 1}, {"MP3", 48, 1}, {"MP3", 48, 2}, {"MP3", 64, 1}, {"MP3", 64, 2},
    {"MP3", 96, 1}, {"MP3", 96, 2}, {"MP3", 128, 2}, {"MP3", 192, 2}, {"MP3", 256, 2}, {"MP3", 320, 2},
    // 27-32 none
    {"", 0, 0}, {"", 0, 0}, {"", 0, 0}, {"", 0, 0}, {"", 0, 0}, {"", 0, 0},
    // 33-38 AAC+ (HE-AAC)
    {"AAC+", 16, 2}, {"AAC+", 32, 2}, {"AAC+", 48, 2}, {"AAC+", 64, 2}, {"AAC+", 96, 2}, {"AAC+", 128, 2},
    // 39-41 AAC
    {"AAC", 192, 2}, {"AAC", 256, 2}, {"AAC", 320, 2},
    // 42-43 FLAC
    {"FLAC", 0, 1}, {"FLAC", 0, 2},
    // 44-45 WAV
    {"WAV", 700, 1}, {"WAV", 1400, 2},
    // 46-53 OGG (never started)
    {"OGG", 32, 1}, {"OGG", 48, 1}, {"OGG", 48, 2}, {"OGG", 64, 1}, {"OGG", 64, 2}, {"OGG", 96, 2},
    {"OGG", 128, 2}, {"OGG", 256, 2},
    // 54-60 Video H264 (never started)
    {"Video H264", 512, 2}, {"Video H264", 1024, 2}, {"Video H264", 1536, 2}, {"Video H264", 2048, 2},
    {"Video H264", 2560, 2}, {"Video H264", 3072, 2}, {"Video H264", 4096, 2},
    // 61-67 Video H265 (never started)
    {"Video H265", 512, 2}, {"Video H265", 1024, 2}, {"Video H265", 1536, 2}, {"Video H265", 2048, 2},
    {"Video H265", 2560, 2}, {"Video H265", 3072, 2}, {"Video H265", 4096, 2},
};
// clang-format on

const encoder_preset& row_of(std::span<const encoder_preset> table, int number) {
    // The sign is tested first because a negative number cast to size_t would turn into a huge
    // index. The throw reaches descriviencoder's guarded block.
    if (number < 0 || static_cast<std::size_t>(number) >= table.size())
        throw Error(9, "Subscript out of range");
    return table[static_cast<std::size_t>(number)];
}

}  // namespace

// The ranges must stay in step with the numbering of preset_rows. Numbers 46 to 53 have rows but
// no range here, so they count as none: they get a display text, yet no extension and no encoder.
PresetFamily preset_family(int number) {
    if (number >= 0 && number <= 11) return PresetFamily::opus;
    if (number >= 15 && number <= 26) return PresetFamily::mp3;
    if (number >= 33 && number <= 41) return PresetFamily::aac;
    if (number == 42 || number == 43) return PresetFamily::flac;
    if (number == 44 || number == 45) return PresetFamily::wav;
    if (number >= 54 && number <= 67) return PresetFamily::video;
    return PresetFamily::none;
}

void fill_encoder_preset(encoder_preset& row, int number) {
    if (number < 0 || number >= static_cast<int>(std::size(preset_rows))) return;
    const PresetRow& r = preset_rows[number];
    // Gap numbers stop here, so whatever the caller's row held before stays as it was.
    if (!*r.name) return;
    write_field(row.name, r.name);
    row.bitrate = r.bitrate;
    row.channels = r.channels;
}

std::string descriviencoder(std::span<const encoder_preset> table, int number) {
    // Assigned only as the last step inside the guarded block, so a failure halfway returns an
    // empty text and never a partial one.
    std::string text;
    guarded("descriviencoder", [&] {
        const encoder_preset& row = row_of(table, number);
        std::string t = read_field(row.name);
        if (row.bitrate > 0) t += " " + std::to_string(row.bitrate) + "k";
        // Only mono is spelled out: row 18 gives "MP3 48k", row 17 "MP3 48k Mono".
        if (row.channels == 1) t += " Mono";
        text = std::move(t);
    });
    return text;
}

std::string preset_plain_extension(int number) {
    switch (preset_family(number)) {
        case PresetFamily::opus:
            return ".opus";
        case PresetFamily::mp3:
            return ".mp3";
        case PresetFamily::aac:
            return ".aac";
        case PresetFamily::flac:
            return ".flac";
        case PresetFamily::wav:
            return ".wav";
        case PresetFamily::video:
            return ".mp4";
        case PresetFamily::none:
            break;
    }
    return {};
}

// The bitrate comes from the caller's table, not from preset_rows. With the standard rows, preset
// 37 (96k) gives ".aac" and preset 38 (128k) ".m4a". An AAC number beyond the end of the table
// falls back to ".aac".
std::string preset_file_extension(std::span<const encoder_preset> table, int number) {
    // An AAC preset of 128k and more is written in an MP4 container.
    if (preset_family(number) == PresetFamily::aac && static_cast<std::size_t>(number) < table.size() &&
        table[static_cast<std::size_t>(number)].bitrate >= 128)
        return ".m4a";
    return preset_plain_extension(number);
}

// Rounds the time to a quarter and changes the caller's string in place; the returned value is a
// copy of the result. At 09:20 "news" becomes "news_0915", at 23:56 "news_0000".
std::string quarter_hour_suffix(std::string& name) {
    const CivilDateTime now = civil_from_ole(app_clock().now());
    int hour = now.hour;
    const char* quarter;
    if (now.minute <= 7) {
        quarter = "00";
    } else if (now.minute <= 23) {
        quarter = "15";
    } else if (now.minute <= 37) {
        quarter = "30";
    } else if (now.minute <= 53) {
        quarter = "45";
    } else {
        quarter = "00";
        // The modulo keeps the hour at two digits, since hour 23 plus one would otherwise print
        // 24.
        hour = (hour + 1) % 24;
    }
    // The closing zero makes the two digits a C string that += can append.
    const char digits[3] = {static_cast<char>('0' + hour / 10), static_cast<char>('0' + hour % 10), 0};
    name += "_";
    name += digits;
    name += quarter;
    return name;
}

std::string unique_numbered_name(std::string_view folder, std::string_view name, int preset_number,
                                 std::span<const encoder_preset> table) {
    const std::string ext = preset_file_extension(table, preset_number);
    for (int n = 1; n <= 1000; ++n) {
        // The candidate carries neither folder nor extension, and is returned that way; both are
        // added only for the test below.
        std::string candidate = std::string(name) + "_" + std::to_string(n);
        const std::string path = local_path(std::string(folder) + candidate + ext);
        // With the error_code overload a failed lookup does not throw; it reads as "does not
        // exist", so the candidate is returned.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return candidate;
    }
    return std::string(name);
}

}  // namespace vorna
