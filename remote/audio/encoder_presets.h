// The encoder presets (codec family, bitrate, channels) that the recorder and the podcast panel offer,
// their texts and file extensions, and the podcast renderer's output names.
//
// The table itself is the program state's `encoder_preset_table` (69 rows, 0..68); the functions
// here take it as a span. Everything runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "remote/records/settings_records.h"

namespace vorna {

inline constexpr int kEncoderPresetRows = 69;  // numbers 0..68; 68 and the gaps stay empty

// The codec family of a preset number. Every routine tells the family by the number range, never by
// the row's name.
enum class PresetFamily { none, opus, mp3, aac, flac, wav, video };
PresetFamily preset_family(int number);

// Writes name, bitrate and channels of preset `number` into the row; a number without a row
// (12-14, 27-32, 68 and anything outside 0..67) leaves the row untouched.
void fill_encoder_preset(encoder_preset& row, int number);

// The preset's display text: "MP3 128k", "Opus 20k Mono", "FLAC". A number outside the table gives
// "" and the log line "Error on descriviencoder " + the error description.
std::string descriviencoder(std::span<const encoder_preset> table, int number);

// Extension of the file written with the preset: ".opus", ".mp3", ".m4a" for AAC rows of 128 kbit/s
// or more and ".aac" below, ".flac", ".wav", ".mp4" for the video rows, "" for the rest.
std::string preset_file_extension(std::span<const encoder_preset> table, int number);
// The extension a numbered name is tested with: as above, but ".aac" for every AAC row.
std::string preset_plain_extension(int number);

// Appends "_" + the hour (two digits) + the quarter ("00", "15", "30", "45") of app_clock()'s time to
// name and returns it: minutes 0-7 "00", 8-23 "15", 24-37 "30", 38-53 "45", 54-59 "00" of the next
// hour (23 becomes 00; the date is not touched).
std::string quarter_hour_suffix(std::string& name);

// The first name + "_" + n (n = 1..1000) for which folder + that + the extension the preset's files
// get (preset_file_extension: ".m4a" for AAC of 128k and more) is not a file yet; name itself when
// all 1000 exist. The folder is a stored or local folder text ending with its separator; it is mapped
// to the local folder for the test.
std::string unique_numbered_name(std::string_view folder, std::string_view name, int preset_number,
                                 std::span<const encoder_preset> table);

}  // namespace vorna
