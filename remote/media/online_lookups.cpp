// The online lookups: catalogue search, label and cover, cover lookup with sacad, picture from an
// address, composers, and the video-site import.
#include "remote/media/online_lookups.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <system_error>
#include <thread>

#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/http/http_client.h"
#include "platform/hub/message_hub.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/media/background_work.h"
#include "remote/records/window_messages.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/picture_helpers.h"
#include "remote/songs/song_record_edits.h"
#include "remote/studiolink/studio_file_offers.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// Sent with WM_APP_LOOKUP_DONE, so the receiver can tell a finished cover lookup (3) from a
// finished picture lookup (2).
constexpr int kCoverButton = 3;
constexpr int kPictureButton = 2;
constexpr int kCoverUploadKind = 19;
constexpr const char* kCrLf = "\r\n";

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which bytes from 0x80 up would be where char is signed.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The error_code overload does not throw, so a folder that cannot be read counts as absent, as
// does an empty path.
bool folder_exists(const std::string& local) {
    std::error_code ec;
    return !local.empty() && fs::is_directory(local, ec);
}

std::string thread_id_text() {
    std::ostringstream s;
    s << std::this_thread::get_id();
    return s.str();
}

// Read from the steady clock, so the number does not jump when the system time is set. It is no
// time of day and serves only to tell temporary file names apart.
std::uint64_t tick_ms() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Decodes the character reference at text[at] ("&amp;", "&#233;"); appends it and returns the
// length taken, 0 when it is none.
std::size_t decode_reference(std::string_view text, std::size_t at, std::string& out) {
    // The semicolon must come within 10 characters of the ampersand, so a bare "&" in running text
    // is not joined to some later ";". For "&amp;" at 0, end is 4, the name is "amp" and 5
    // characters are taken.
    const std::size_t end = text.find(';', at);
    if (end == std::string_view::npos || end - at > 10) return 0;
    const std::string_view name = text.substr(at + 1, end - at - 1);
    static const std::pair<std::string_view, std::string_view> named[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}, {"#39", "'"}};
    for (const auto& [n, v] : named) {
        if (name == n) {
            out += v;
            return end - at + 1;
        }
    }
    // The size test guarantees that name[1] exists. A lone "#x" passes it, but leaves std::stoul
    // an empty string, which throws and ends in the catch below.
    if (name.size() > 1 && name[0] == '#') {
        unsigned long code = 0;
        try {
            code = name[1] == 'x' || name[1] == 'X' ? std::stoul(std::string(name.substr(2)), nullptr, 16)
                                                    : std::stoul(std::string(name.substr(1)));
        } catch (...) {
            // std::stoul throws both for missing digits and for a number out of range. Returning 0
            // makes html_to_text copy the "&" as ordinary text.
            return 0;
        }
        if (code == 0 || code > 0x10FFFF) return 0;
        const char32_t c = static_cast<char32_t>(code);
        // Codes above 0xFFFF need two UTF-16 units. 0x1F600 less 0x10000 is 0xF600; its upper bits
        // (0x3D) give 0xD83D and its lower ten bits (0x200) give 0xDE00.
        out += utf16_to_utf8(c <= 0xFFFF
                                 ? std::u16string(1, static_cast<char16_t>(c))
                                 : std::u16string{static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                                                  static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))});
        return end - at + 1;
    }
    return 0;
}

}  // namespace

// ---- pure parts ----------------------------------------------------------------------------------

int best_catalogue_result(const std::vector<catalogue_result>& results, int count, float original_length) {
    // Stays -1 when there is nothing to choose, which sends downloadcover on to sacad.
    int best = -1;
    long long best_difference = std::numeric_limits<long long>::max();
    long long best_year = std::numeric_limits<long long>::max();
    // The announced count may be larger than the list, so the loop is held to the entries that
    // exist.
    count = std::min<int>(count, static_cast<int>(results.size()));
    for (int i = 0; i < count; ++i) {
        const catalogue_result& r = results[static_cast<std::size_t>(i)];
        // Differences are compared in whole seconds, so lengths of 200.4 and 200.0 count as equal.
        const long long difference = std::llround(std::fabs(original_length - r.duration_seconds));
        const std::string year_text = read_field(r.year);
        long long year = 0;
        // Only the leading digits are read: "1999-05-01" gives 1999, and a text that does not
        // begin with a digit gives 0.
        for (char c : year_text) {
            if (c < '0' || c > '9') break;
            year = year * 10 + (c - '0');
        }
        // A later result wins only if it is no further off in length and also strictly older. For
        // an original of 200 s and the results 202 s/2005, 200 s/2005, 201 s/1998, the first is
        // taken, the second is passed over for its equal year, and the third replaces the first.
        if (difference <= best_difference && year < best_year) {
            best = i;
            best_difference = difference;
            best_year = year;
        }
    }
    return best;
}

// One pass over the page: tags become line breaks, and runs of white space become one blank. Block
// elements end in an empty line, the separator composers_from_repertoire_text splits on. "<p>A
// &amp; B</p><p>C</p>" gives "A & B", an empty line, then "C".
std::string html_to_text(std::string_view html) {
    static const std::string_view blocks[] = {
        "p",     "div",   "tr", "table", "h1",      "h2",         "h3",     "h4",     "h5",
        "h6",    "li",    "ul", "ol",    "section", "article",    "header", "footer", "form",
        "tbody", "thead", "dl", "dt",    "dd",      "blockquote", "pre"};
    std::string out;
    // A blank is only noted here and written once more text follows, so none ends up at the start
    // of a line or before a break.
    bool pending_blank = false;
    // Brings the text to an empty line without piling them up: after a "br" one more line end is
    // added, and after an earlier paragraph nothing. Nested closings such as "</div></div>"
    // therefore give a single empty line.
    auto paragraph = [&] {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        if (!out.empty() && !out.ends_with("\r\n\r\n")) {
            if (out.ends_with("\r\n"))
                out += "\r\n";
            else
                out += "\r\n\r\n";
        }
        pending_blank = false;
    };
    for (std::size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '<') {
            const std::size_t end = html.find('>', i);
            // A tag that is never closed ends the conversion; the text gathered so far is kept.
            if (end == std::string_view::npos) break;
            std::string tag = lower(std::string(html.substr(i + 1, end - i - 1)));
            const bool closing = !tag.empty() && tag[0] == '/';
            // The slash has to go before the name is cut, because the cut stops at "/" and would
            // leave "/p" without a name. The same cut turns "br/" into "br".
            if (closing) tag.erase(0, 1);
            const std::string name = tag.substr(0, tag.find_first_of(" \t\r\n/"));
            // The content of scripts and styles is no text and may hold "<" of its own. The scan
            // jumps to the closing tag, which the next round handles like any other, or to the end
            // of the page when there is none.
            if (!closing && (name == "script" || name == "style")) {
                const std::size_t close = lower(std::string(html.substr(end))).find("</" + name);
                i = close == std::string::npos ? html.size() : end + close;
                continue;
            }
            if (name == "br") {
                while (!out.empty() && out.back() == ' ') out.pop_back();
                out += "\r\n";
                pending_blank = false;
            } else if (std::find(std::begin(blocks), std::end(blocks), name) != std::end(blocks)) {
                paragraph();
            } else if (name == "td" || name == "th") {
                // Cells of one row stay on one line, parted by a blank.
                pending_blank = true;
            }
            i = end + 1;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            pending_blank = true;
            ++i;
            continue;
        }
        // Taken before the general decoding, so that it merges with the white space around it
        // instead of adding a blank of its own.
        if (html.substr(i, 6) == "&nbsp;") {
            pending_blank = true;
            i += 6;
            continue;
        }
        if (pending_blank && !out.empty() && !out.ends_with("\n")) out += ' ';
        pending_blank = false;
        if (c == '&') {
            // Decoded characters go straight to the output and are not scanned again, so
            // "&lt;b&gt;" comes out as the text "<b>" and is not taken for a tag.
            const std::size_t taken = decode_reference(html, i, out);
            if (taken > 0) {
                i += taken;
                continue;
            }
        }
        out += c;
        ++i;
    }
    while (!out.empty() && (out.back() == '\r' || out.back() == '\n' || out.back() == ' ')) out.pop_back();
    // The last block leaves an empty line behind, which the loop above has removed.
    return out;
}

// Works on the text of html_to_text in two passes over its blocks: the first finds the number of
// results, the second gathers the composers. Without a line about results, the count keeps the
// value it has in a new RepertoireComposers.
RepertoireComposers composers_from_repertoire_text(std::string_view text) {
    RepertoireComposers out;
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        // The piece after the last separator is stored before the loop ends, so a text without
        // separators gives one block. Each round steps over the 4 characters of the separator.
        const std::size_t at = text.find("\r\n\r\n", from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) break;
        from = at + 4;
    }
    for (std::string_view block : parts) {
        if (block.find("result found") == std::string_view::npos &&
            block.find("results found") == std::string_view::npos)
            continue;
        // The number stands at the very start of the block: "12 results found" gives "12", and "3
        // results found" gives "3 ", trimmed to "3". Words instead of digits, as in "No results
        // found", give 0.
        const std::string first_two(trim_blanks(block.substr(0, 2)));
        int n = 0;
        for (char c : first_two) {
            if (c < '0' || c > '9') break;
            n = n * 10 + (c - '0');
        }
        out.count = n;
        if (n == 0) {
            // Not left empty: downloadautori stores this text in the song as the outcome of a
            // search that found nothing.
            out.composers = "-";
            return out;
        }
    }
    if (out.count <= 0) return out;
    // Composers are the first lines of the blocks after the one with "IPI #", up to the block with
    // "Performers". The blocks "IPI #", "AAA" with a second line "123", "BBB" and "Performers"
    // give "AAA,BBB".
    bool after_ipi = false;
    for (std::string_view block : parts) {
        if (block.find("Performers") != std::string_view::npos) break;
        if (after_ipi) {
            const std::string line(trim_blanks(block.substr(0, block.find("\r\n"))));
            if (!line.empty()) {
                if (!out.composers.empty()) out.composers += ",";
                out.composers += line;
            }
        }
        // Set after the block has been handled, so that the heading itself is not taken for a
        // composer.
        if (block.find("IPI #") != std::string_view::npos) after_ipi = true;
    }
    return out;
}

// Checked before the address goes to the download program. The scheme must be in lower case, and
// blanks, control characters and quotes are refused.
bool video_site_address_ok(std::string_view address) {
    if (!address.starts_with("http://") && !address.starts_with("https://")) return false;
    // With a signed char, bytes from 0x80 up would be negative and fail the test against the
    // blank; as unsigned they pass.
    for (unsigned char c : address)
        if (c <= ' ' || c == '"' || c == '\'' || c == 0x7F) return false;
    return address.size() > 8;
}

// ---- the lookups ---------------------------------------------------------------------------------

struct OnlineLookups::Job {
    std::int32_t song_index = 0;
    bool song_valid = false;  // the index named a song of the archive at the start
    song_record song{};
    // The element's stream when the lookup began, 0 for lookups that belong to a song only. It
    // travels with the cover message and decides whether a missing cover is reported.
    std::int64_t stream = 0;
    // In seconds; filled in by start_cover_lookup only.
    float original_length = 0;
    std::string cover_folder_stored;  // ends with "\"
    std::string cover_folder;         // local, ends with "/"
    std::string cover_size;
    std::string program_folder;
};

// Workers and the calls they queue for the user-interface thread hold a bare pointer to this
// object, and it keeps references to the tables, settings, client and programs. All of these must
// live until that work has run.
OnlineLookups::OnlineLookups(const SongTables& songs, const SettingsState& settings, CatalogueClient& client,
                             CatalogueSettings catalogue, RepertoireSettings repertoire,
                             OutsidePrograms& programs, LookupPorts ports, LookupElements elements)
    : songs_(songs),
      settings_(settings),
      client_(client),
      catalogue_(std::move(catalogue)),
      repertoire_(std::move(repertoire)),
      programs_(programs),
      ports_(ports),
      elements_(elements) {}

// Gathers what a worker needs before it starts: a copy of the song and the cover settings. The
// worker then reads this copy without the songs' lock, and a settings change during the lookup
// cannot mix two folders.
std::shared_ptr<OnlineLookups::Job> OnlineLookups::job_for(std::int32_t song_index,
                                                           std::int64_t stream) const {
    auto job = std::make_shared<Job>();
    job->song_index = song_index;
    job->stream = stream;
    {
        std::lock_guard lock(songs_.mutex);
        // A slot beyond song_count counts as no song, even if song_at returns one. The job then
        // keeps its zeroed record and song_valid stays false.
        if (const song_record* s = songs_.song_at(song_index); s && song_index <= songs_.song_count) {
            job->song = *s;
            job->song_valid = true;
        }
    }
    const studio_settings_block& studio = *settings_.studio_settings;
    job->cover_folder_stored = read_field(studio.cover_folder);
    // The stored form goes to the upload list and into the cover message; the local form made from
    // it below is used for the disk.
    if (job->cover_folder_stored.empty()) job->cover_folder_stored = "\\Download\\Pictures\\";
    job->cover_folder = local_path(job->cover_folder_stored);
    // File names are appended to the folder directly, so the closing slash must be there.
    if (!job->cover_folder.empty() && job->cover_folder.back() != '/') job->cover_folder += '/';
    job->cover_size = read_field(studio.cover_size);
    job->program_folder = app_folder();
    return job;
}

// Every lookup starts through here. Whatever the work throws is logged under the lookup's name and
// goes no further than the worker's function.
bool OnlineLookups::start(const std::string& name, std::function<void()> work) {
    return ports_.work.start_worker(name, [name, work = std::move(work)] {
        try {
            work();
        } catch (const std::exception& e) {
            write_debug_log("Error on " + name + " " + e.what());
        } catch (...) {
            write_debug_log("Error on " + name + " unknown error");
        }
    });
}

void OnlineLookups::mark_unknown_track(std::int32_t song_index) {
    // Called on workers, while songs are edited on the user-interface thread. The edit goes by
    // index to the record in the archive, not to the job's copy.
    ports_.work.on_ui_thread([this, song_index] {
        ports_.songs.edit_song(song_index, [](song_record& s) { write_field(s.isrc, "-"); });
    });
}

bool OnlineLookups::search_song(std::int32_t song_index, int wanted, bool interactive, SearchDone done) {
    std::shared_ptr<Job> job = job_for(song_index, 0);
    return start("spotify_search", [this, job, wanted, interactive, done = std::move(done)] {
        CatalogueSearch s =
            client_.spotify_search(job->song_valid ? &job->song : nullptr, wanted, interactive);
        if (s.unknown_track && job->song_valid) mark_unknown_track(job->song_index);
        // The results move into the queued call, because the worker's own variables are gone by
        // the time it runs.
        ports_.work.on_ui_thread([s = std::move(s), done] {
            if (done) done(s.count, s.results);
        });
    });
}

bool OnlineLookups::apply_label_and_cover(const catalogue_result& chosen, std::int32_t song_index,
                                          std::int64_t stream_handle, bool label, bool cover) {
    std::shared_ptr<Job> job = job_for(song_index, stream_handle);
    if (!job->song_valid) return false;
    // Copied out of the caller's result now, since the worker may run after that object has gone.
    const std::string album_id = read_field(chosen.album_id);
    const std::string address = read_field(chosen.cover_address);
    return start("spotify_label", [this, job, album_id, address, label, cover] {
        if (label) {
            const std::string text = client_.spotify_label(album_id, job->song);
            // Without an answer the label the song already has stays.
            if (!text.empty()) {
                const std::int32_t index = job->song_index;
                ports_.work.on_ui_thread([this, index, text] {
                    ports_.songs.edit_song(index, [&](song_record& s) { write_field(s.label, text); });
                });
            }
        }
        if (cover) {
            const CatalogueCover c =
                client_.spotify_cover(address, job->song, job->cover_folder, job->cover_size, job->stream);
            if (c.written) cover_written(*job, c.file_name);
        }
    });
}

// The common end of each cover path, called on the worker once the picture is in the cover folder
// under file_name. It queues the upload and tells the program that the cover is there.
void OnlineLookups::cover_written(const Job& job, const std::string& file_name) {
    // The cached conversions of the old cover go, and nothing else of the temporary folder.
    remove_picture_conversions(job.program_folder + "Temp/", file_name);
    const std::string stored = job.cover_folder_stored + file_name;
    ports_.work.on_ui_thread([this, stored] { ports_.uploads.upload_list_add(stored, kCoverUploadKind); });
    post_message(WM_APP_COVER_READY, static_cast<std::intptr_t>(job.stream), 0, stored);
}

bool OnlineLookups::start_cover_lookup(const playout_element& element) {
    std::shared_ptr<Job> job = job_for(element.song_index, element.stream);
    job->original_length = element.cue_points.original_length;
    return start("downloadcover", [this, job] { downloadcover(*job); });
}

// Asks the catalogue first and sacad only when no result could be chosen. If a result was chosen
// but its cover was not written, sacad is not tried.
void OnlineLookups::downloadcover(const Job& job) {
    const LanguageTexts& texts = settings_.texts;
    std::string artist, title;
    try {
        if (job.song_valid) {
            artist = strip_brackets(read_field(job.song.artist));
            title = strip_brackets(read_field(job.song.title));
        }
        // Without a song, an artist, a title or the cover folder, the lookup goes straight to the
        // message that brings the button back.
        if (job.song_valid && !artist.empty() && !title.empty() && folder_exists(job.cover_folder)) {
            post_message(WM_APP_PROGRESS_TEXT, 0, 0,
                         text_pair(texts.text(1201), texts.text(324) + " " + artist + " - " + title));
            // A song in record state -1 asks for a single result; others ask for 10, from which
            // best_catalogue_result picks by length and year.
            const int wanted = job.song.record_state == -1 ? 1 : 10;
            const CatalogueSearch s = client_.spotify_search(&job.song, wanted, true);
            if (s.unknown_track) mark_unknown_track(job.song_index);
            const int best = best_catalogue_result(s.results, s.count, job.original_length);
            if (best < 0) {
                downloadfotosacad(job);
            } else {
                const std::string address =
                    read_field(s.results[static_cast<std::size_t>(best)].cover_address);
                const CatalogueCover c =
                    client_.spotify_cover(address, job.song, job.cover_folder, job.cover_size, job.stream);
                if (c.written) cover_written(job, c.file_name);
            }
            post_message(WM_APP_PROGRESS_END);
        }
        post_message(WM_APP_LOOKUP_DONE, kCoverButton, 0);
    } catch (const std::exception& e) {
        write_debug_log("Error on downloadcover " + artist + " - " + title + " - " + e.what());
        post_message(WM_APP_LOOKUP_DONE, kCoverButton, 0);  // the cover button comes back also then
    }
}

void OnlineLookups::downloadfotosacad(const Job& job) {
    const LanguageTexts& texts = settings_.texts;
    std::string artist = read_field(job.song.artist), title = read_field(job.song.title),
                album = read_field(job.song.album), target;
    try {
        const std::string sacad = programs_.find("sacad");
        if (sacad.empty()) {
            ports_.messages.show_message(texts.text(1056), std::string("sacad") + kCrLf + texts.text(177),
                                         kMessageError);
            return;
        }
        if (!folder_exists(job.cover_folder)) return;
        // Cleaned before the file name is built from them; the search words below are cut from the
        // cleaned forms too.
        clean_file_name(artist);
        clean_file_name(title);
        clean_file_name(album);
        const std::string file_name = artist + " - " + title + ".jpg";
        target = job.cover_folder + file_name;
        const std::string cut_artist = catalogue_query_artist(artist);
        const std::string cut_title = catalogue_query_title(title);
        // The name carries the tick count, so that a picture left by an earlier lookup is not
        // taken for the one found now.
        const std::string picture = job.program_folder + "Temp/Sacad" + std::to_string(tick_ms()) + ".jpg";
        const std::string size = std::to_string(lookup_cover_size(job.cover_size));
        std::error_code ec;
        // Success is judged by whether the picture file exists afterwards, not by the exit code; a
        // -1 with an error text is only logged.
        auto attempt = [&](const std::string& a, const std::string& t, const std::string& folder) {
            const std::vector<std::string> arguments{a, t, size, picture, "-t", "100"};
            write_debug_log(thread_id_text() + " - " + command_line_text(sacad, arguments));
            std::string error;
            if (programs_.run_and_wait(sacad, arguments, folder, &error) == -1 && !error.empty())
                write_debug_log("Error on downloadfotosacad " + error);
            return fs::exists(picture, ec);
        };
        bool found = attempt(cut_artist, cut_title, job.program_folder);
        // The search widens step by step: artist and title, then artist and album, then the album
        // alone. An album of one character or none is not searched for.
        if (!found && album.size() > 1) {
            found = attempt(cut_artist, album, job.cover_folder);
            if (!found) found = attempt("", album, job.cover_folder);
        }
        // A file that is no picture is deleted and counts as not found, so it never replaces a
        // cover.
        if (found && !file_is_picture(picture)) {
            write_debug_log("Error on downloadfotosacad " + picture + " is not a picture");
            fs::remove(picture, ec);
            found = false;
        }
        if (found) {
            // The picture is prepared under a second name in the cover folder, "A -
            // B.jpg.part.jpg" for "A - B.jpg", and renamed at the end. Readers of the cover thus
            // do not meet a half-written file.
            const std::string part = target + ".part.jpg";
            fs::copy_file(picture, part, fs::copy_options::overwrite_existing, ec);
            fs::remove(picture, ec);
            if (!ec && !fit_picture_to_cover_size(part, size))
                write_debug_log("The cover could not be squared, kept as found - " + target);
            fs::rename(part, target, ec);
            if (ec) {
                fs::remove(part, ec);
                write_debug_log("Error on downloadfotosacad " + target + " - " + ec.message());
                return;
            }
            cover_written(job, file_name);
            return;
        }
        // A cover that was not found is not reported when the lookup was made for the stream in
        // own_player: with 7 in both there is no window, while a job with stream 0 still shows
        // one.
        const auto own = static_cast<std::int64_t>(elements_.own_player.stream);
        if (job.stream == 0 || own != job.stream)
            ports_.messages.show_message(texts.text(1201), texts.text(1275), kMessageError);
    } catch (const std::exception& e) {
        write_debug_log("Error on downloadfotosacad " + artist + " - " + title + " - " + target + " - " +
                        e.what());
    }
}

bool OnlineLookups::start_picture_lookup(const playout_element& element, const std::string& address) {
    std::shared_ptr<Job> job = job_for(element.song_index, element.stream);
    return start("downloadfoto", [this, job, address] { downloadfoto(*job, address); });
}

// Stores the picture of a given address under "artist - title.jpg", the name downloadfotosacad
// also uses, so either one replaces the other's cover.
void OnlineLookups::downloadfoto(const Job& job, const std::string& address) {
    const LanguageTexts& texts = settings_.texts;
    std::string artist = read_field(job.song.artist), title = read_field(job.song.title), target;
    try {
        clean_file_name(artist);
        clean_file_name(title);
        const std::string answer(trim_blanks(address));
        if (job.song_valid && !artist.empty() && !title.empty() && folder_exists(job.cover_folder)) {
            const std::string file_name = artist + " - " + title + ".jpg";
            target = job.cover_folder + file_name;
            // The kind is judged from the address before anything is fetched; another kind is
            // logged without a window for the operator.
            if (media_kind(answer) != 2) {
                write_debug_log("downloadfoto: not a picture address, nothing downloaded - " + answer);
            } else {
                std::string error;
                if (fetch_cover_picture(answer, target, job.cover_size, catalogue_, 10000, error)) {
                    cover_written(job, file_name);
                } else {
                    write_debug_log("<" + error);
                    ports_.messages.show_message(texts.text(475), texts.text(325) + kCrLf + answer,
                                                 kMessageError);
                }
            }
        }
    } catch (const std::exception& e) {
        write_debug_log("Error on downloadfoto " + artist + " - " + title + " - " + target + " - " +
                        e.what());
    }
    // Stands after the try block, so the button also comes back when nothing was fetched or an
    // exception was logged.
    post_message(WM_APP_LOOKUP_DONE, kPictureButton, 0);
}

bool OnlineLookups::start_composer_lookup(std::int32_t song_index) {
    std::shared_ptr<Job> job = job_for(song_index, 0);
    return start("downloadautori", [this, job] { downloadautori(*job); });
}

void OnlineLookups::downloadautori(const Job& job) {
    if (!job.song_valid) return;
    std::string artist = strip_brackets(read_field(job.song.artist));
    std::string title = strip_brackets(read_field(job.song.title));
    std::string encoded_artist, encoded_title;
    // -1 means no usable answer, 0 a search without results, and above 0 the number of results.
    int count = -1;
    try {
        clean_file_name(artist);
        clean_file_name(title);
        encoded_artist = url_encode(artist, 1);
        encoded_title = url_encode(title, 1);
        HttpRequest request;
        request.url = repertoire_.address + "/Search/Search?Main_Search_Text=" + encoded_artist +
                      "&Sub_Search_Text=" + encoded_title +
                      "&Main_Search=Performer&Sub_Search=Title&Search_Type=all&View_Count=0&Page_Number=0";
        if (!repertoire_.cookie.empty()) request.headers.push_back("Cookie: " + repertoire_.cookie);
        HttpOptions options;
        options.user_agent = repertoire_.user_agent;
        options.connect_timeout_ms = repertoire_.connect_timeout_ms;
        options.total_timeout_ms = repertoire_.total_timeout_ms;
        // Whole seconds from milliseconds, at least 1: 15000 gives 15, while 500 would give 0.
        options.low_speed_timeout_s = std::max<long>(1, repertoire_.total_timeout_ms / 1000);
        options.max_body_bytes = repertoire_.max_answer_bytes;
        const HttpResult r = http_send(request, options);
        if (r.status != 200 || !r.success) {
            write_debug_log("Repertoire search " + repertoire_.address + " status " +
                            std::to_string(r.status) + (r.error_text.empty() ? "" : " - " + r.error_text));
        } else {
            const std::string text = html_to_text(r.body);
            const RepertoireComposers found = composers_from_repertoire_text(text);
            count = found.count;
            write_debug_log("Repertoire search " + repertoire_.address + " count=" + std::to_string(count));
            // The page's text is logged when no number of results was recognised in it, to show
            // what was answered instead.
            if (count == -1) write_debug_log("Repertoire search " + repertoire_.address + " " + text);
            if (count > 0) write_debug_log("Composer=" + found.composers);
            // Also entered for 0, where "-" is written as the composers.
            if (count >= 0) {
                // Converted before storing, because the page is handled as UTF-8 and the song's
                // field takes the ANSI code page.
                const std::string composers = utf8_to_ansi(found.composers);
                const std::int32_t index = job.song_index;
                ports_.work.on_ui_thread([this, index, composers, count] {
                    ports_.songs.edit_song(index, [&](song_record& s) { write_field(s.composers, composers); });
                    // Posted from the same queued call, after the edit, so the receiver finds the
                    // composers already in the song.
                    post_message(WM_APP_COMPOSERS_DONE, index, count);
                });
                // The message for this outcome comes from the queued call; going on would post a
                // second one below.
                return;
            }
        }
    } catch (const std::exception& e) {
        write_debug_log("Error on downloadautori " + encoded_artist + " - " + encoded_title + " - " +
                        e.what());
        // An exception may come after a number was read but before the composers were stored, so
        // the lookup is reported as failed.
        count = -1;
    }
    // Also a failed request is reported, so that the lookup's button comes back.
    post_message(WM_APP_COMPOSERS_DONE, job.song_index, count);
}

bool OnlineLookups::start_video_import(const std::string& address, std::int64_t stream_handle,
                                       ImportDone done) {
    // Bit 0 of the option asks for sound only: 1 and 3 set it, 0 and 2 do not. It is read here, so
    // a later settings change does not affect a running import.
    const bool audio_only = (settings_.studio_settings->video_site_download_option & 1) != 0;
    const std::string trimmed(trim_blanks(address));
    return start("importadayoutube", [this, trimmed, stream_handle, audio_only, done = std::move(done)] {
        importadayoutube(trimmed, stream_handle, audio_only, done);
    });
}

void OnlineLookups::importadayoutube(const std::string& address, std::int64_t stream, bool audio_only,
                                     ImportDone done) {
    // Reports an end on the user-interface thread; a caller that passed no callback gets none.
    auto finish = [this, done](VideoImportEnd end, std::string path) {
        if (done) ports_.work.on_ui_thread([done, end, path] { done(end, path); });
    };
    try {
        if (!video_site_address_ok(address)) {
            write_download_log("Error on importadayoutube the address is not a web address: " + address);
            ports_.messages.show_message("Youtube", settings_.texts.text(689) + kCrLf + address, kMessageError);
            finish(VideoImportEnd::failed, {});
            return;
        }
        const int code = programs_.run_ytdlp(settings_.texts, address, 1, audio_only, false);
        if (code != 0) {
            write_download_log("Error on importadayoutube = " + std::to_string(code));
            finish(VideoImportEnd::failed, {});
            return;
        }
        write_download_log("Downloaded video from YouTube " + address);
        const std::string folder = app_path("Temp/YouTube/");
        std::vector<std::string> names;
        // The first name listed is taken as the download, so the result depends on Temp/YouTube/
        // holding just that file by now.
        list_files_into_table(folder + "*.*", names);
        if (names.empty() || names[0].empty()) {
            finish(VideoImportEnd::failed, {});
            return;
        }
        const std::string path = folder + names[0];
        if (!done) return;
        ports_.work.on_ui_thread([this, done, path, stream] {
            // Compared on the user-interface thread when the result is delivered, since the
            // operator may have changed the element during the download. Started for stream 5 with
            // 6 there now, the import ends as element_moved with an empty path, and the file stays
            // in the folder.
            const bool same = static_cast<std::int64_t>(elements_.prelisten.stream) == stream;
            done(same ? VideoImportEnd::downloaded : VideoImportEnd::element_moved,
                 same ? path : std::string());
        });
    } catch (const std::exception& e) {
        write_debug_log(std::string("Error on importadayoutube ") + e.what());
        finish(VideoImportEnd::failed, {});
    }
}

}  // namespace vorna
