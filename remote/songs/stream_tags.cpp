// Stream titles, ICY headers and covers of playing URL streams.
#include "remote/songs/stream_tags.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// Parts join in the order the tags arrive: "A" and then "B" gives "A - B". An empty part adds no
// separator.
void append_title(std::string& title, const std::string& part) {
    if (part.empty()) return;
    if (!title.empty()) title += " - ";
    title += part;
}

std::string header_value(std::string_view header_name, std::string_view line) {
    return cut_and_trim(estraiunastringa(header_name, "", line));
}

// A stream cover's name: "URLCover", the tick count, ".jpg".
bool stream_cover_name(const std::string& name) {
    // The fixed parts take 8 and 4 characters, so a length above 12 means at least one character
    // between them: URLCover7.jpg passes, URLCover.jpg does not. The length is tested first
    // because the range below would run backwards on a shorter name.
    if (name.size() <= 12 || name.rfind("URLCover", 0) != 0 || !name.ends_with(".jpg")) return false;
    return std::all_of(name.begin() + 8, name.end() - 4, [](char c) { return c >= '0' && c <= '9'; });
}

// The stream covers of the Temp folder but the one just shown are deleted: the folder holds the
// newest cover only.
void keep_only_stream_cover(const std::string& shown) {
    const std::filesystem::path keep = local_path(shown);
    std::error_code ec;
    // With ec a missing folder gives an empty loop instead of an exception. The entries are built
    // on keep's own parent path, so they compare with keep in the same spelling.
    for (const auto& entry : std::filesystem::directory_iterator(keep.parent_path(), ec)) {
        if (entry.path() == keep || !stream_cover_name(entry.path().filename().string())) continue;
        std::error_code rm;
        std::filesystem::remove(entry.path(), rm);
    }
}

}  // namespace

StreamTagResult read_stream_tags(std::uint32_t channel, std::int32_t url_index,
                                 const StreamMetadata& metadata, std::span<url_entry> url_table,
                                 const LanguageTexts& texts, const StreamTagActions& actions) {
    StreamTagResult result;
    try {
        if (!metadata.loaded) {
            write_debug_log("Error: Unable to read metadata from " + std::to_string(channel));
            return result;
        }
        // An index outside the table leaves entry null: the http tag lines are then skipped, while
        // title and cover are still handled.
        url_entry* entry = url_index >= 0 && static_cast<std::size_t>(url_index) < url_table.size()
                               ? &url_table[static_cast<std::size_t>(url_index)]
                               : nullptr;
        std::string title;
        for (const TagItem& tag : metadata.tags) {
            const std::string name = ansi_lower_case(tag.name);
            const std::string value = utf16_to_ansi(tag.value);
            if (name == "artist" || name == "title" || name == "caption") {
                append_title(title, value);
            } else if (name == "streamtitle") {
                // The end mark is the quote with the semicolon, not the quote alone, so that an
                // apostrophe inside the title does not end it.
                append_title(title, estraiunastringa("'", "';", value));
            } else if (name == "http tag" && entry) {
                // One header line is tried against each of the five names below; an empty result
                // leaves that field of the entry alone. Only the first four characters of the
                // bitrate are parsed, and a refused number keeps the old bitrate.
                if (const std::string br = header_value("icy-br:", value); !br.empty()) {
                    if (const auto bitrate = vb_val_long(br.substr(0, 4)))
                        entry->bitrate = *bitrate;
                    else
                        write_debug_log("Stream tag refused, icy-br out of range: " + br.substr(0, 40));
                }
                // A name already given to the entry stays. Description, genre and homepage have no
                // such test and are replaced whenever the server sends them.
                if (const std::string n = header_value("icy-name:", value); !n.empty()) {
                    const std::string current = read_field(entry->name);
                    if (current.empty() || current == cut_and_trim(texts.text(118)))
                        write_field(entry->name, n);
                }
                if (const std::string d = header_value("icy-description:", value); !d.empty())
                    write_field(entry->info_texts[1], d);
                if (const std::string g = header_value("icy-genre:", value); !g.empty())
                    write_field(entry->genre, g);
                if (const std::string u = header_value("icy-url:", value); !u.empty())
                    write_field(entry->info_texts[4], u);
            }
        }
        result.title = title;
        // Without a title the work ends here, so a picture that comes without one is neither saved
        // nor shown.
        if (title.empty()) return result;

        if (metadata.channel_type == kChannelTypeOpus || metadata.channel_type == kChannelTypeOggFlac) {
            result.shown_at_once = true;
            if (actions.show_title) actions.show_title(channel, title);
        } else {
            // Kilobytes over kilobytes per second: 64000 bytes at 128 kbit/s give 64 / 16 = 4 s. A
            // value out of range is not cut to the nearer limit: 160000 bytes give 10 s, which
            // becomes 0.2. A bitrate of 0 gives infinity or NaN, which isfinite catches.
            double delay = (metadata.buffered_bytes / 1000.0) / (metadata.bitrate_kbps / 8.0);
            if (!std::isfinite(delay) || delay > 5.0 || delay < 0.2) delay = 0.2;
            result.delay_seconds = delay;
            if (actions.schedule_title && !actions.schedule_title(channel, delay, title))
                write_debug_log("Error: no title sync on channel " + std::to_string(channel));
        }

        // A title that begins with "#%" gets no cover. The test for pictures also guards the
        // access to pictures[0] below.
        if (title.rfind("#%", 0) != 0 && !metadata.pictures.empty()) {
            MediaTags pictures;
            pictures.load_items({}, metadata.pictures);
            const std::string file =
                app_path("Temp\\URLCover" + std::to_string(app_clock().monotonic_ms()) + ".jpg");
            // The file is written before the size is judged, so a picture of 1024 bytes or less is
            // saved and then removed in the else branch. The new cover is shown before the older
            // ones are deleted.
            if (pictures.save_picture(0, file) && metadata.pictures[0].data.size() > 1024) {
                result.cover_file = file;
                if (actions.show_cover) actions.show_cover(channel, file);
                keep_only_stream_cover(file);
            } else {
                // Not shown: not kept either (the cover on show stays).
                std::error_code ec;
                std::filesystem::remove(local_path(file), ec);
            }
        }
    } catch (...) {
        // Nothing thrown above leaves the function; the caller gets the result as far as it was
        // filled.
        write_debug_log("Error reading URL Tag " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}));
    }
    return result;
}

// No tags are read here; the message carries only the channel and the entry index that
// read_stream_tags later needs.
void stream_meta_sync(std::uint32_t, std::uint32_t channel, std::uint32_t, std::intptr_t user) {
    post_message(WM_APP_STREAM_META, static_cast<std::intptr_t>(channel), user);
}

// The title is the one fixed when the sync was set, so metadata that has arrived since does not
// change what this message shows.
void stream_title_sync(std::uint32_t, std::uint32_t channel, std::uint32_t, const std::string& title) {
    post_message(WM_APP_STREAM_TITLE, static_cast<std::intptr_t>(channel), 0, title);
}

}  // namespace vorna
