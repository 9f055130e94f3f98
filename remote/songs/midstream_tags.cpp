// Reading midstream tags from side files and MP3 chapters, and writing the podcast's side file.
#include "remote/songs/midstream_tags.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/record_file.h"
#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/tags/media_tags.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// The lines of a side file: position, kind and text, separated by the first two commas; the text is
// the rest of the line, kept whole (commas included), without its double quotes when it has them.
// Blank lines are skipped.
struct TagLine {
    // Position and kind stay text here; leggitagtxt converts them, so it can quote the original
    // text when it refuses a line.
    std::string position, kind, text;
};

// Splits at either CR or LF, so a CR LF pair yields an extra empty line that the blank test drops.
// Example: 12.5,1,"Hello, all" gives position 12.5, kind 1 and text Hello, all.
std::vector<TagLine> tag_lines(std::string_view text) {
    std::vector<TagLine> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find_first_of("\r\n", i);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(i, end - i);
        i = end + 1;
        if (cut_and_trim(line).empty()) continue;
        TagLine t;
        // Without any comma the whole line becomes the position, and kind and text stay empty;
        // leggitagtxt takes an empty kind as 0 and skips the line.
        const std::size_t first = line.find(',');
        t.position = cut_and_trim(line.substr(0, first));
        if (first != std::string_view::npos) {
            const std::size_t second = line.find(',', first + 1);
            t.kind = cut_and_trim(line.substr(
                first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
            if (second != std::string_view::npos) {
                std::string rest = cut_and_trim(line.substr(second + 1));
                if (!rest.empty() && rest.front() == '"') {
                    // The text ends at the next double quote and what follows it is dropped;
                    // without a closing quote it runs to the end of the line.
                    const std::size_t close = rest.find('"', 1);
                    rest = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
                }
                t.text = std::move(rest);
            }
        }
        lines.push_back(std::move(t));
    }
    return lines;
}

// sync_at is the second the sync was set for, which in mode 1 can differ from the position stored
// in the entry.
void log_entry(std::string& log, int n, double sync_at, std::int32_t kind, const std::string& text) {
    log += std::to_string(n) + " - " + sectotime(static_cast<float>(sync_at)) + " - " + std::to_string(kind) +
           " - " + text + "\r\n";
}

}  // namespace

void leggitagtxt(int mode, MidstreamChannel& channel, std::span<midstream_entry, kMidstreamEntries> table) {
    int step = 0;
    std::string where;
    std::string log;
    try {
        std::string name;
        std::int32_t type = 0;
        // Leaves before the table is touched, so its entries and their syncs stay as they were.
        if (!channel.info(name, type) || name.empty()) return;
        step = 1;
        double position = 0;
        if (mode == 1) {
            position = channel.position_seconds();
        } else {
            // The handles are held in the table, so the syncs have to be removed before the memset
            // below wipes them.
            for (midstream_entry& e : table)
                if (e.sync != 0) channel.remove_sync(static_cast<std::uint32_t>(e.sync));
        }
        std::memset(table.data(), 0, table.size_bytes());

        // Fills entry n and sets its sync with the same n, by which the sync's callback names the
        // entry. n has to stay within 0..100; both loops below see to that.
        auto store = [&](int n, float at, std::int32_t kind, const std::string& text) {
            midstream_entry& e = table[static_cast<std::size_t>(n)];
            e.kind = kind;
            e.position = at;
            write_field(e.text, sizeof e.text, text);
            double sync_at = at;
            // With the channel at 10 s, a tag at 9 s gets its sync at 12 s while the entry keeps
            // 9. A tag at 8 s is exactly 2 s behind and stays at 8, as does one still ahead at 11.
            if (mode == 1 && position - at >= 0 && position - at < 2) sync_at = position + 2;
            e.sync = static_cast<std::int32_t>(channel.set_position_sync(sync_at, n));
            log_entry(log, n, sync_at, kind, text);
        };

        const std::string side = app_path("Download\\MidStreamTag\\" + path_base_name(name) + ".txt");
        where = side;
        std::error_code ec;
        // An existing side file rules out the chapters, even when none of its lines is usable or
        // it can't be read. A failed test counts as no side file, since the error code overload
        // doesn't throw.
        if (std::filesystem::is_regular_file(side, ec)) {
            step = 2;
            ErrorInfo error;
            const auto bytes = read_file_bytes(side, &error);
            if (!bytes) throw Error(error);
            log = "Read midstreamtags from " + side + "\r\n";
            const auto lines =
                tag_lines(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            int n = 0;
            // n counts stored entries, not lines, so skipped lines leave no gaps in the table and
            // reading stops once entry 100 is filled.
            for (std::size_t f = 0; f < lines.size() && n <= 100; ++f) {
                step = 3;
                const TagLine& line = lines[f];
                const double at = vb_val(line.position);
                const std::optional<std::int32_t> kind = line.kind.empty() ? 0 : vb_val_long(line.kind);
                // Tested before the cast to float, which is undefined for a value beyond float's
                // range. The negated comparison also refuses a NaN.
                if (!kind || !(std::fabs(at) <= std::numeric_limits<float>::max())) {
                    write_debug_log("Midstream tag refused, out of range: " + line.position.substr(0, 40) +
                                    ";" + line.kind.substr(0, 40));
                    continue;
                }
                if (*kind <= 0) continue;
                store(n, static_cast<float>(at), *kind, DecodeUTF8(line.text));
                ++n;
            }
        } else if (type == kChannelTypeMp3) {
            where = name;
            step = 4;
            MediaTags tags;
            if (tags.load(name) && !tags.tables_of_contents().empty()) {
                step = 5;
                const TagTableOfContents& toc = tags.tables_of_contents().front();
                log = "Read chapters from " + name + "\r\n";
                int n = 0;
                for (const std::string& id : toc.child_ids) {
                    step = 6;
                    const TagChapter* chapter = tags.find_chapter(id);
                    // An id without a chapter ends the reading, while a chapter with an empty
                    // title is only passed over.
                    if (!chapter) break;
                    const std::string text = utf16_to_ansi(chapter->title);
                    if (text.empty()) continue;
                    store(n, static_cast<float>(chapter->start_ms / 1000.0), 1, text);
                    // n is raised after the store, so the loop ends right after entry 100.
                    if (++n > 100) break;
                }
            }
        }
    } catch (...) {
        write_debug_log("Error on leggitagtxt: " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}) +
                        " - " + where + " - lastsub=" + std::to_string(step));
    }
    // Stands after the handler, so entries stored before an error are logged too.
    if (!log.empty()) write_debug_log(log);
}

void scrivi_tagtxt(std::string_view output_path, std::string_view title, double seconds) {
    const std::string out = cut_and_trim(output_path);
    if (out.empty()) return;
    const std::string side = path_folder(out) + path_base_name(out) + ".txt";
    // In the default rounding mode halves go to the even number: 61.7 gives 62, 2.5 gives 2. The
    // test below is written so that a NaN is refused as well.
    const double rounded = std::nearbyint(seconds);
    if (!(rounded >= 0)) return;
    const std::string s = std::to_string(static_cast<std::int64_t>(rounded));
    try {
        const std::string line = s + ",1,\"" + std::string(title) + "\"\r\n";
        // Append mode keeps the lines written earlier, and binary mode leaves the CR LF as it is.
        std::FILE* f = std::fopen(local_path(side).c_str(), "ab");
        if (!f) throw std::system_error(errno, std::generic_category(), "open");
        const bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
        // Buffered data may reach the disk only on closing, so a failed close counts as a failed
        // write. The file is closed even after a short write.
        const bool closed = std::fclose(f) == 0;
        if (!ok || !closed) throw std::system_error(errno, std::generic_category(), "write");
    } catch (...) {
        write_debug_log("<Error on scrivi_tagtxt: " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}) +
                        " - " + side + " - " + s + " - " + std::string(title) + ">");
    }
}

}  // namespace vorna
