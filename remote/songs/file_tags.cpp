// The mapping of a file's standard tags onto the tag trailer record.
#include "remote/songs/file_tags.h"

#include <cmath>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// The value in the code page; a character it lacks is logged once per tag.
std::string ansi_value(const TagItem& item, std::string_view what) {
    std::string text = utf16_to_ansi(item.value);
    // Converting back and comparing reveals characters lost in the code page. The loss is only
    // logged; the converted text is still used.
    if (ansi_to_utf16(text) != item.value)
        write_debug_log("Tag value not in the code page " + ansi_code_page() + ": " + item.name + " of " +
                        std::string(what));
    return text;
}

std::uint8_t small_number(std::string_view value) {
    // Only the first three characters are read, so "1280" counts as 128.
    const double v = vb_val(value.substr(0, 3));
    // A value that is not finite has no defined integer conversion, so it becomes 0.
    if (!std::isfinite(v)) return 0;
    // The value is rounded and its low eight bits kept, so it wraps instead of stopping at 255:
    // 300 becomes 44.
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(std::nearbyint(v)) & 0xFF);
}

std::string without(std::string text, std::string_view mark) {
    return filtraqualcosa(std::move(text), mark, "", kReplaceAll);
}

}  // namespace

void apply_file_tags(const MediaTags& tags, tag_trailer& t, std::string_view what) {
    // Counted across all items, so a second GENRE item continues with the next free field instead
    // of starting again at the first.
    int genres = 0;
    // Declared outside the try block so that the handler can name the item being processed.
    std::string name;
    try {
        for (const TagItem& item : tags.items()) {
            name = item.name;
            const std::string_view name4 = std::string_view(name).substr(0, 4);
            const std::string value = ansi_value(item, what);
            if (name == "ARTIST") {
                write_field(t.tag_artist, without(value, ";"));
            } else if (name == "TITLE") {
                write_field(t.tag_title, without(value, ";"));
            } else if (name == "GENRE") {
                for (const std::string& part : split_on_chars(value, ",;/")) {
                    const std::string g = cut_and_trim(part);
                    // Skipped parts use up no field: "Rock; Blues/Pop" puts Rock in tag_genre1 and
                    // Pop in tag_genre2. From the fourth genre on, parts are counted but not
                    // stored.
                    if (g.empty() || g == "Blues") continue;
                    if (genres == 0) write_field(t.tag_genre1, g);
                    if (genres == 1) write_field(t.tag_genre2, g);
                    if (genres == 2) write_field(t.tag_genre3, g);
                    ++genres;
                }
            } else if (name == "YEAR" || name == "DATE" || name == "RELEASEDATE" || name == "RECORDINGDATE") {
                // The first four characters turn "2019-05-01" into "2019". When several of these
                // tags are present, the last one in the items' order wins.
                write_field(t.id3_year, value.substr(0, 4));
            } else if (name == "ALBUM") {
                write_field(t.tag_album, without(value, ";"));
            } else if (name4 == "TRAC") {
                t.tag_track = small_number(value);
            } else if (name == "BPM") {
                t.tag_bpm = small_number(value);
            } else if (name4 == "COMM" || name4 == "DESC") {
                write_field(t.tag_comment, without(without(value, ";"), "\r\n"));
            } else if (name4 == "COMP" && name != "COMPILATION") {
                // COMPILATION shares the four-letter prefix and is excluded, or its value would
                // overwrite the composer.
                write_field(t.tag_composer, without(value, ";"));
            } else if (name4 == "COPY") {
                write_field(t.tag_label, without(value, ";"));
            } else if (name4 == "ISRC") {
                write_field(t.tag_isrc, value);
            } else if (name4 == "PUBL" || name4 == "LABE") {
                if (read_field(t.tag_label).empty()) write_field(t.tag_label, without(value, ";"));
            }
        }
    } catch (...) {
        write_debug_log("Error reading ID3Tag " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}) +
                        " -" + name);
        // Rethrown after logging, so the caller decides the result; fields written before the
        // error keep their new values.
        throw;
    }
}

std::int32_t read_file_tags(std::string_view path, tag_trailer& t) {
    try {
        MediaTags tags;
        const std::string shown = cut_and_trim(path);
        // A file that cannot be loaded or has no tags returns 0 with the record untouched.
        if (!tags.load(existing_local_path(shown)) || tags.items().empty()) return 0;
        apply_file_tags(tags, t, shown);
        return -1;
    } catch (...) {
        // Unlike the return above, this one can leave the record partly filled, since the error
        // may come after some fields were written.
        return 0;
    }
}

std::string wide_string_to_text(const char16_t* text) {
    if (!text || !*text) return {};
    return Decodews(text);
}

std::string object_title_text(const playout_element& e) { return read_field(e.element_properties.log_title); }

std::int32_t object_shows_file_metadata(const playout_element& e, std::uint8_t studio_show_file_metadata) {
    const std::uint8_t own = e.element_properties.metadata_display;
    // The element's own setting decides first: 1 shows the metadata, 0 follows the studio setting,
    // and any other value hides it even when the studio setting is on.
    return (own == 1 || (own == 0 && studio_show_file_metadata != 0)) ? 1 : 0;
}

}  // namespace vorna
