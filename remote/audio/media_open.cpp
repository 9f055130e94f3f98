// Opening an element's media: finding the file through the folder list, unpacking a container,
// opening and measuring the stream, the tag trailer's cues, gap detection, cue checks; freeing an
// element's streams and looping it between its cues.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/records/date_value.h"
#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/audio_helpers.h"
#include "remote/audio/audio_texts.h"
#include "remote/audio/vornas_container.h"
#include "remote/records/element_ops.h"
#include "remote/settings/folder_list.h"
#include "remote/settings/message_window.h"
#include "remote/settings/text_variables.h"
#include "remote/songs/file_tags.h"
#include "remote/songs/song_columns.h"
#include "remote/songs/tag_trailer_io.h"

namespace vorna {

using audio::AudioKit;
using audio::Handle;
namespace fs = std::filesystem;

namespace {

// Bit in an element's property flags that switches gap detection off for that element. open_media
// tests it together with the general gap level, and either one is enough to skip the search.
constexpr std::uint32_t kNoGapDetection = 0x2000;

template <class T>
requires std::is_integral_v<T> std::string num(T v) { return std::to_string(v); }
// Floats take this overload because the template above accepts integers only. std::to_string would
// print 1.5 as 1.500000 in the log lines.
std::string num(float v) { return vb_cstr_single(v); }

// The error_code overload makes a missing or unreadable path answer false instead of throwing. An
// empty path and a folder also count as no file.
bool is_file(const std::string& local) {
    std::error_code ec;
    return !local.empty() && fs::is_regular_file(local, ec);
}

// The local file of a stored or local path, "" when there is none.
std::string local_file(const std::string& path) {
    const std::string local = existing_local_path(path);
    return is_file(local) ? local : std::string();
}

// Whole calendar minutes of a date value.
std::int64_t ole_minutes(double date) { return static_cast<std::int64_t>(std::floor(date * 1440.0 + 1e-7)); }

}  // namespace

// Returns a copy made under the lock, because sound_header1 replaces the string under the same
// mutex whenever it finds a file.
std::string RemoteAudio::current_media_extension() const {
    std::lock_guard lock(extension_mutex_);
    return current_extension_;
}

// The refresh takes diagnostics_mutex_ itself, so it has to finish before the lock is taken here.
std::string RemoteAudio::handles_text() {
    refresh_diagnostics();
    std::lock_guard lock(diagnostics_mutex_);
    return handles_text_;
}

std::string RemoteAudio::memory_text() {
    refresh_diagnostics();
    std::lock_guard lock(diagnostics_mutex_);
    return memory_text_;
}

// The process's handle count and the memory figures, read again at most every half second: a
// playlist opens hundreds of files in a row and each opening writes them twice.
void RemoteAudio::refresh_diagnostics() {
    const std::int64_t now = app_clock().monotonic_ms();
    {
        std::lock_guard lock(diagnostics_mutex_);
        // A negative read time means nothing has been read yet. With a read at 1000 ms, a call at
        // 1499 keeps the old texts and one at 1500 reads again. A clock that went backwards also
        // forces a new read.
        if (diagnostics_read_ms_ >= 0 && now - diagnostics_read_ms_ < 500 && now >= diagnostics_read_ms_)
            return;
    }
    // The lock is not held while /proc is read, so a slow read does not hold up callers that only
    // want the finished texts. Two threads may both get here; each then stores a complete pair of
    // texts.
    std::error_code ec;
    std::int64_t handles = 0;
    for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        ++handles;
    std::ifstream meminfo("/proc/meminfo");
    std::string key, unit;
    std::int64_t value = 0, available = 0, total = 0;
    // Each line is read as key, number and unit in kB, and dividing by 1024 gives MB: 8192000
    // becomes 8000. The loop stops once both figures are known, and a figure that is never found
    // stays 0.
    while (meminfo >> key >> value >> unit) {
        if (key == "MemAvailable:") available = value / 1024;
        if (key == "MemTotal:") total = value / 1024;
        if (available && total) break;
    }
    const std::string h =
        "H:" + num(handles) +
        "  A:" + num(static_cast<std::int64_t>(kit_.get_config(audio::ConfigOption::handles))) + "  V:0";
    std::lock_guard lock(diagnostics_mutex_);
    handles_text_ = h;
    memory_text_ = "Avm:" + num(available) + "/Tvm:" + num(total);
    diagnostics_read_ms_ = now;
}

std::string RemoteAudio::fade_out_text(float seconds) {
    // The fade-out port words the text when there is one; otherwise the plain wording from the
    // configured texts is used.
    if (ports_.fade_out) return ports_.fade_out->fade_out_text(seconds);
    return fade_out_text_plain(seconds, state_.config.texts);
}

// ---- the container ----------------------------------------------------------------------------------

void RemoteAudio::unpack_vornas_file(std::string& path) {
    // The caller's path changes only on the last line, once a complete copy is in place. Each
    // earlier return leaves it naming the container, and open_media then opens that.
    const std::string local = existing_local_path(path);
    VornasContents contents;
    std::string error;
    if (!read_vornas_container(local, vornas_key_, contents, error)) {
        write_debug_log("Error reading " + path + " - " + error);
        return;  // n counts as 0: the container itself goes to the kit
    }
    if (contents.body_length <= 0) return;
    // A date of 0 is logged but does not stop the unpacking. It matches no dated copy, so an
    // existing copy is then written again.
    const double container_date = file_write_date(local);
    if (container_date == 0) write_debug_log("Error on FileDateTime " + path + " - ");
    // The copy keeps the container's base name (what the players and the video lookups go by) in a
    // folder of its own for the container's folder: two containers of one name in two folders never
    // share a copy.
    const std::string folder = app_path("Temp/") + stable_hash_text(path_folder(local)) + "/";
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) {
        write_debug_log("Error writing " + folder + " - " + made.message());
        return;
    }
    const std::string copy = folder + path_base_name(local) + unpacked_audio_extension(contents.audio_type);
    // The date doubles as the test for a usable copy: a missing file or an unreadable date both
    // give 0, and the container is unpacked again.
    const double copy_date = is_file(copy) ? file_write_date(copy) : 0;
    const bool have_copy = copy_date != 0;
    // Dates are compared in whole minutes, so 10:15:05 and 10:15:50 count as equal and finer
    // differences in the stored times do not cause a new unpacking. The test relies on the copy
    // having been given the container's own write time below.
    if (!have_copy || ole_minutes(copy_date) != ole_minutes(container_date)) {
        // Written whole to a temporary name first, so no half copy is ever taken for the audio.
        const std::string temporary = copy + ".part";
        {
            // The inner block closes the stream before the rename, so the buffered end of the
            // audio has been passed to the file before it gets its final name.
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(contents.body.data(), static_cast<std::streamsize>(contents.body.size()));
            if (!out) {
                write_debug_log("Error writing " + copy + " - ");
                std::error_code ec;
                fs::remove(temporary, ec);
                return;
            }
        }
        std::error_code ec;
        // The temporary file lies in the same folder as the copy, so the rename stays on one file
        // system and replaces an outdated copy in one step.
        fs::rename(temporary, copy, ec);
        if (ec) {
            write_debug_log("Error writing " + copy + " - " + ec.message());
            fs::remove(temporary, ec);
            return;
        }
        // This stamp is what lets the next opening reuse the copy. If it cannot be set, the copy
        // is still used now, but it keeps its time of writing and will normally be unpacked again
        // next time.
        const auto stamp = fs::last_write_time(local, ec);
        if (!ec) fs::last_write_time(copy, stamp, ec);
        if (ec) write_debug_log("Error on SetFileDateTime " + copy + " - " + ec.message());
    }
    path = copy;
}

// ---- gaps -------------------------------------------------------------------------------------------

double RemoteAudio::controlla_gap(Handle c, std::int64_t P) {
    // Finds where the sound begins or ends, in seconds. P of 0 searches forward from the channel's
    // current position for the first loud frame; any other P is a byte position from which it
    // searches backward for the last one. It returns 0 when nothing is found, the data cannot be
    // read or an exception occurs. The search moves the channel's position, so a caller that keeps
    // the stream has to rewind it.
    try {
        // The threshold is on the 16-bit scale that the samples are converted to below: gap level
        // 2 gives 800 of 32768, about 2.4 percent of full scale.
        const int threshold = timing_.gap_level.load() * 400;
        // One second of audio is read at a time. The samples are 4-byte floats, so a stereo stream
        // at 44,100 Hz gives 352,800 bytes, or 88,200 floats. A length under 8 bytes would not
        // hold one stereo frame.
        const std::int64_t chunk = kit_.channel_seconds_to_bytes(c, 1.0);
        if (chunk < 8) return 0;
        std::vector<float> buffer;
        try {
            buffer.resize(static_cast<std::size_t>(chunk / 4));
        } catch (...) {
            return 0;
        }
        const std::int64_t limit = 30 * chunk;
        std::int64_t total = 0;
        // Tests the two neighbouring samples of the stereo frame at a byte offset. It also answers
        // true once 30 seconds have been read, which ends the search as if sound had been found
        // there. A stream silent from its beginning therefore gives 29 s, the start of the
        // thirtieth block.
        auto loud = [&](std::int64_t offset) {
            const std::size_t i = static_cast<std::size_t>(offset / 4);
            const auto l = std::lround(std::fabs(buffer[i]) * 32768.0);
            const auto r = std::lround(std::fabs(buffer[i + 1]) * 32768.0);
            return l >= threshold || r >= threshold || total >= limit;
        };
        auto read = [&]() -> std::int64_t {
            // The result is capped at the size of the buffer. An error or the end of the data
            // leaves less than 8, and both search loops stop on that.
            const std::int64_t got = kit_.channel_get_data(
                c, buffer.data(), static_cast<std::uint32_t>(chunk) | audio::data_float);
            return std::min(got, chunk);
        };
        if (P == 0) {
            std::int64_t start = std::max<std::int64_t>(0, kit_.channel_get_position(c));
            for (;;) {
                const std::int64_t n = read();
                if (n < 8) break;
                total += n;
                // Steps of 32 bytes look at one stereo frame in four, which is close enough for a
                // cue and saves work. The condition j + 8 <= n keeps both samples within the data
                // just read.
                for (std::int64_t j = 0; j + 8 <= n; j += 32) {
                    if (loud(j))
                        return kit_.channel_bytes_to_seconds(c, start + std::max<std::int64_t>(0, j - 32));
                }
                start += n;
            }
            return 0;
        }
        // Reading moves the channel forward, so each round has to seek before it reads. From P at
        // 2.5 s the blocks start at 1.5, 0.5 and 0 s; the last one partly repeats its neighbour,
        // and the test for position 0 then ends the loop.
        std::int64_t pos = std::max<std::int64_t>(0, P - chunk);
        for (;;) {
            if (!kit_.channel_set_position(c, pos)) break;
            const std::int64_t n = read();
            if (n < 8) break;
            total += n;
            for (std::int64_t j = n - 8; j >= 0; j -= 32) {
                // Going backward, the first loud frame met is the last one in the audio. The cue
                // is set 32 bytes after it, but no further than the data read, so that the sound
                // itself is not cut off.
                if (loud(j)) return kit_.channel_bytes_to_seconds(c, pos + std::min(j + 32, n));
            }
            if (pos == 0) break;
            pos = std::max<std::int64_t>(0, pos - chunk);
        }
        return 0;
    } catch (...) {
        log_procedure_error("controlla_gap:");
        return 0;
    }
}

// ---- sound_header1 ----------------------------------------------------------------------------------

std::int32_t RemoteAudio::sound_header1(playout_element& e, std::uint32_t F, bool N, tag_trailer* work_in) {
    // 1. The mutex is waited for at most 5 s; it is released only when this call took it.
    const std::int64_t started = app_clock().monotonic_ms();
    const std::string raw = read_field(e.file_name);
    std::unique_lock<std::timed_mutex> lock(state_.audio.sound_mutex, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(media_lock_wait_ms_)))
        write_debug_log("sound_header1: the media lock was not free after " + num(media_lock_wait_ms_) +
                        " ms");
    // Callers that do not want the tags may pass no trailer; a local one then takes the values,
    // since the later steps write to it in either case.
    tag_trailer own{};
    tag_trailer& work = work_in ? *work_in : own;
    std::string folder, f;
    try {
        // 2, 3.
        folder = path_folder(read_field(e.second_text));
        f = raw;
        if (F & media_flag::expand) f = placeholders_.expand_placeholders(f, app_clock().now());
        // Returning 0 means that no file was found or that opening failed; -1 means success.
        if (f.empty()) return 0;
        // 4.
        init_id3tag(work);
        write_debug_log("Check > " + folder + f);
        // The folder stored in the element comes first, and the folder list is searched only if
        // the file is not there. With N set the list is not searched at all.
        bool found = !folder.empty() && !local_file(folder + f).empty();
        // 5. The folder list, folders under the program folder first.
        int found_entry = -1;
        if (!N && !found) {
            const std::string app = app_folder();
            // The first pass takes only entries that contain the program folder, the second only
            // the others, each in list order. With a match in entry 3 outside the program folder
            // and another in entry 8 under it, entry 8 wins.
            for (int pass = 1; pass <= 2 && !found; ++pass) {
                for (int i = 0; i <= kLastFolderEntry && !found; ++i) {
                    const std::string& candidate = state_.config.folder_texts[static_cast<std::size_t>(i)];
                    if (candidate.empty()) continue;
                    const bool under_app = candidate.find(app) != std::string::npos;
                    if ((pass == 1) != under_app) continue;
                    if (!local_file(candidate + f).empty()) {
                        folder = candidate;
                        found = true;
                        found_entry = i;
                    }
                }
            }
        }
        if (!found) return 0;  // 7.
        // 6.
        const std::int32_t today = today_day_number();
        // Entry 0 takes the folder that was just used, so the next search meets it first within
        // its pass. found_entry stays -1 when the element's own folder had the file, and then only
        // entry 0 gets today's date.
        state_.config.folder_texts[0] = folder;
        state_.config.folder_last_use[0] = today;
        if (found_entry >= 0) state_.config.folder_last_use[static_cast<std::size_t>(found_entry)] = today;
        // The stored folder is left alone when it already contains the folder found, and the name
        // when the caller asked to keep it, for example to preserve text variables that were
        // expanded only for this search.
        if (read_field(e.second_text).find(folder) == std::string::npos) write_field(e.second_text, folder);
        if (!(F & media_flag::keep_name)) write_field(e.file_name, f);
        e.media_type = static_cast<std::uint8_t>(media_kind(f));
        const std::string p = folder + f;
        {
            std::lock_guard ext_lock(extension_mutex_);
            current_extension_ = ansi_lower_case(path_extension(p));
        }
        // Without the open flag this is only a search: the element now has its folder and media
        // type, but its streams and cues are untouched.
        if (!(F & media_flag::open)) {
            write_debug_log("Result: " + p);
            return -1;
        }
        return open_media(e, F, p, work, started);
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on sound_header1: " + folder + f + " " + error_report_text(info, ""));
        return 0;
    }
}

// Opens the file that sound_header1 found and, depending on the flags, detects its tempo, measures
// it or leaves the stream in the element. lastsub records the step reached, for the error message.
// The local stream handle is set to 0 as soon as the stream is freed or handed over, so the
// exception handler frees only what this call still owns.
std::int32_t RemoteAudio::open_media(playout_element& e, std::uint32_t F, const std::string& stored_path,
                                     tag_trailer& work, std::int64_t started) {
    std::string p = stored_path;
    Handle stream = 0;
    int lastsub = 0;
    std::int32_t result = -1;
    std::int64_t opened_at = app_clock().monotonic_ms();
    try {
        // 8.1
        if (live(e.stream)) liberarisorseoggetto(e);
        // 8.2
        std::uint32_t flags = audio::stream_decode | audio::stream_float;
        // The song index is checked against the archive before its flag bit is read: index 0, a
        // negative one or one past the end leaves prescan off.
        if (e.kind == element_kind::song && e.song_index >= 1 &&
            static_cast<std::size_t>(e.song_index) < state_.archive.songs.size() &&
            (state_.archive.songs[static_cast<std::size_t>(e.song_index)].flag_bits & 1))
            flags |= audio::stream_prescan;
        if ((F & media_flag::keep_stream) && card(card_index::CARDMASTER).card_device_code > 0 &&
            e.element_properties.play_mode != play_mode::mode_6)
            flags |= audio::stream_async_file;
        // 8.3
        if (is_vornas_object(e)) unpack_vornas_file(p);
        // 8.4
        kit_.set_device(0);
        set_bass_file_config();
        opened_at = app_clock().monotonic_ms();
        // 8.5
        lastsub = 1;
        const bool picture = e.media_type == 2;
        // A check that only reads the file's format and length takes its header: a stream would start
        // decoding ahead and be freed again at once.
        const bool gap_detection =
            timing_.gap_level.load() != 0 && !(e.element_properties.flags & kNoGapDetection);
        // Tempo detection, a kept stream and the gap search all need decoded audio. Measuring with
        // gap level 0 needs none, so the header is enough.
        const bool needs_stream =
            (F & (media_flag::tempo | media_flag::keep_stream)) ||
            ((F & media_flag::measure) && gap_detection);
        std::optional<audio::FileHeader> header;
        if (picture) {
            write_debug_log("Opening picture ... " + p + " ... " + handles_text() + " - " + memory_text());
            // A picture has no audio to decode; a silent stream gives it a handle, so that the
            // later steps can keep, loop and free it like the others.
            stream = kit_.stream_create_silent(44100, 1, audio::stream_decode, 0);
        } else if (!needs_stream) {
            write_debug_log("Opening audio ... " + p + " ... " + handles_text() + " - " + memory_text());
            audio::FileHeader h;
            // The optional is filled only on success, so a header that cannot be read ends in the
            // same error message as a stream that cannot be opened.
            if (kit_.file_header(existing_local_path(p), flags, h)) header = h;
        } else {
            write_debug_log("Opening audio ... " + p + " ... " + handles_text() + " - " + memory_text());
            stream = kit_.stream_create_file(existing_local_path(p), 0, 0, flags);
        }
        // 8.6
        if (!stream && !header) {
            message(ui_text(134),
                    ui_text(420) + "\r\n" + p + "\r\n" + bass_error_text(AudioKit::last_error()),
                    kMessageError);
            result = 0;
        } else {
            lastsub = 2;
            // 8.7
            write_debug_log("CreateFile: " + p + " = " +
                            (header ? std::string("header") : num(static_cast<std::int64_t>(stream))) +
                            " - " + num(app_clock().monotonic_ms() - opened_at) + " ms - " + handles_text() +
                            " - " + memory_text());
            audio::ChannelInfo info;
            if (header)
                e.channel_type = static_cast<std::int32_t>(header->ctype);
            else if (kit_.channel_get_info(stream, info))
                e.channel_type = static_cast<std::int32_t>(info.ctype);
            e.bitrate = 0;
            float length = 0;
            if (picture) {
                // 8.8
                length = e.duration > 0
                             ? e.duration
                             : static_cast<float>(state_.config.settings->picture_default_duration);
            } else if (F & media_flag::tempo) {
                // 8.9
                const cue_points& c = e.cue_points;
                float position = e.duration;
                switch (e.element_properties.start_mode) {
                    case 0:
                        position = c.start;
                        break;
                    case 1:
                        position = c.intro;
                        break;
                    case 2:
                        position = c.ref_in;
                        break;
                    default:
                        break;
                }
                // A position of 0 is moved to 60 s, and one within 10 s of the end cue, or past
                // it, falls back to the start cue. With an end at 40 s, 60 is not below 30, so
                // detection begins at the start cue.
                if (position == 0) position = 60;
                if (position >= c.end - 10) position = c.start;
                int bpm = 0;
                if (ports_.bpm) {
                    bpm = ports_.bpm->ottienibpm(stream, position, p);
                } else {
                    const float found = kit_.bpm_detect(stream, position, position + 30.0);
                    bpm = found > 0 ? std::clamp(static_cast<int>(std::lround(found)), 0, 255) : 0;
                }
                // bpm_from is a single byte, so the value is limited to 0..255 before the cast;
                // 300 would otherwise wrap to 44.
                e.bpm_from = static_cast<std::uint8_t>(std::clamp(bpm, 0, 255));
                write_debug_log("BPM Detection = " + num(static_cast<std::int64_t>(bpm)));
                // The tempo branch frees the stream itself, and the call's result is whether that
                // succeeded.
                result = kit_.channel_free(stream) ? -1 : 0;
                stream = 0;
            } else {
                // 8.10
                lastsub = 3;
                // Songs skip this block and keep the cues they came with. Other elements take
                // theirs from the file: the tag trailer first, and the ordinary file tags only
                // when the trailer reader returns 0. With no_tags the trailer stays as init_id3tag
                // left it.
                if (e.kind != element_kind::song) {
                    if (!(F & media_flag::no_tags)) {
                        const std::string local = existing_local_path(p);
                        if (read_tag_trailer(local, work) == 0) read_file_tags(local, work);
                    }
                    e.cue_points = work.cue_points;
                    if (F & media_flag::note_video) {
                        // channel_is_video_file, by the file name's extension.
                        const bool video = media_kind(p) == 1;
                        work.tag_song_flags = static_cast<std::uint8_t>(video ? (work.tag_song_flags | 0x2)
                                                                              : (work.tag_song_flags & ~0x2));
                    }
                }
                // 8.11
                const std::int64_t bytes = header ? 0 : kit_.channel_get_length(stream);
                lastsub = 4;
                if (header) {
                    // A negative length means the header could not tell it. The length then stays
                    // 0 and the measuring below is skipped.
                    const double seconds = header->seconds();
                    if (seconds < 0) {
                        write_debug_log("Error on ChannelGetLength: " +
                                        bass_error_text(audio::err_not_available) + " " + p);
                    } else {
                        length = static_cast<float>(seconds);
                        work.cue_points.original_length = length;
                        e.cue_points.original_length = length;
                    }
                } else if (bytes < 0) {
                    write_debug_log("Error on ChannelGetLength: " + bass_error_text(AudioKit::last_error()) +
                                    " " + p);
                } else {
                    const double seconds = kit_.channel_bytes_to_seconds(stream, bytes);
                    if (seconds < 0) {
                        write_debug_log("Error on ChannelBytes2Seconds: " +
                                        bass_error_text(AudioKit::last_error()) + " " + p);
                    } else {
                        length = static_cast<float>(seconds);
                        work.cue_points.original_length = length;
                        e.cue_points.original_length = length;
                    }
                }
                if ((F & media_flag::measure) && length > 0) {
                    lastsub = 5;
                    float kbps = 0;
                    if (header) {
                        e.bitrate = static_cast<std::int32_t>(std::lround(header->bitrate_kbps));
                    } else if (kit_.channel_get_attribute(stream, audio::Attribute::bitrate, kbps)) {
                        e.bitrate = static_cast<std::int32_t>(std::lround(kbps));
                    } else {
                        write_debug_log("Error on ChannelGetAttribute ATTRIB_BITRATE: " +
                                        bass_error_text(AudioKit::last_error()) + " " + p);
                    }
                    lastsub = 6;
                    if (stream && gap_detection) {
                        // The start is searched for only when playing begins at the start cue and
                        // that cue is practically unset. A gap of 0.15 s is ignored; one of 1.3 s
                        // becomes the start in both the element and the trailer.
                        if (e.element_properties.start_mode == 0 && e.cue_points.start < 0.2f) {
                            write_debug_log(ui_text(425) + " " + ui_text(617) + " ... ");
                            const double g = controlla_gap(stream, 0);
                            if (g >= 0.2) {
                                e.cue_points.start = static_cast<float>(g);
                                work.cue_points.start = static_cast<float>(g);
                            }
                        }
                        const std::uint8_t stop = e.element_properties.stop_mode;
                        // An end cue more than 0.2 s away from the file's length counts as chosen
                        // and is kept. The backward search starts at the byte length, which cannot
                        // be 0 here because the measured length is above 0; a 0 would make
                        // controlla_gap search forward.
                        if ((stop == 5 || stop == 0) &&
                            (e.cue_points.end == 0 || std::fabs(e.cue_points.end - length) <= 0.2f)) {
                            write_debug_log(ui_text(425) + " " + ui_text(618) + " ... ");
                            const double g = controlla_gap(stream, bytes);
                            if (g > 0) {
                                e.cue_points.end = static_cast<float>(g);
                                work.cue_points.end = static_cast<float>(g);
                            }
                        }
                    }
                }
            }
            // 8.12 The cues fit the length.
            lastsub = 7;
            // The start is tested before the end, because the end is then compared with the
            // corrected start. For a length of 200 s, cues of 210 and 250 become 0 and 200, while
            // 20 and 190 stay as they are.
            auto check = [length](cue_points& c) {
                if (!(c.start < c.end) || !(c.start < length)) c.start = 0;
                if (c.end > length || c.end <= c.start || c.end == 0) c.end = length;
            };
            check(e.cue_points);
            check(work.cue_points);
            e.duration = e.cue_points.end - e.cue_points.start;
            // 8.13
            if (stream) {
                if (!(F & media_flag::keep_stream)) {
                    kit_.channel_free(stream);
                } else {
                    // The gap search may have left the stream anywhere, so it is rewound before
                    // the element takes it. From then on liberarisorseoggetto is what frees it.
                    kit_.channel_set_position(stream, 0);
                    e.stream = stream;
                }
                stream = 0;
            }
            // 8.14
            if (e.element_properties.timer_mode != 1) {
                // The title is replaced only when the tags give an artist or a title, so a file
                // without tags keeps the one it had.
                const std::string artist = read_field(work.tag_artist);
                const std::string title = read_field(work.tag_title);
                if (!artist.empty() || !title.empty()) write_field(e.title, artist + " - " + title);
            }
        }
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        if (stream) kit_.channel_free(stream);
        message(
            ui_text(134),
            p + "\r\n" + ui_text(327) + "\r\n" + error_report_text(info, "") + "\r\nLastsub:" + num(lastsub),
            kMessageError);
        return 0;
    }
    // 9. The result line.
    std::string line = "Result: " + p + " " + descrivistream(e);
    const cue_points& c = e.cue_points;
    line += " - Start:" + num(c.start) + " - Intro:" + num(c.intro) + " - RefIn:" + num(c.ref_in) +
            " - RefOut:" + num(c.ref_out) + " - Outro:" + num(c.outro) + " - End:" + num(c.end) +
            " - OrigLength:" + num(c.original_length) + " - Fade out:" + fade_out_text(c.fade_out) +
            " - BassHandle:" + num(static_cast<std::int64_t>(e.stream)) +
            " - Timer:" + num(static_cast<std::int64_t>(omstosecint(app_clock().now()))) +
            " - Elapsed:" + num(app_clock().monotonic_ms() - started) + " ms - Filedate:";
    // For an unpacked container this is the copy's date, which was set from the container's.
    const double date = file_write_date(existing_local_path(p));
    if (date != 0) line += vb_format_date(date, "General Date");
    for (const std::string& part :
         {read_field(work.tag_artist), read_field(work.tag_title), read_field(work.tag_genre1),
          read_field(work.tag_genre2), read_field(work.tag_genre3), read_field(work.id3_year)})
        line += " - " + part;
    write_debug_log(line);
    return result;
}

// ---- freeing and looping ----------------------------------------------------------------------------

void RemoteAudio::liberarisorseoggetto(playout_element& e) {
    int step = 1;
    try {
        if (live(e.stream)) {
            step = 3;
            // A stream the element does not own is only forgotten here, since its owner still uses
            // it. The mixer channel below is freed in either case.
            if (!(e.item_flags & item_flag::stream_not_owned)) {
                step = 4;
                kit_.channel_free(e.stream);
                step = 5;
            }
        }
        e.stream = 0;
        if (live(e.mixer_channel)) kit_.channel_free(e.mixer_channel);
        e.mixer_channel = 0;
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on liberarisorseoggetto " + error_report_text(info, "") + " - " + num(step));
    }
}

void RemoteAudio::set_object_loop(playout_element& e) {
    try {
        e.element_properties.repeat = 1;
        kit_.channel_flags(e.stream, audio::stream_loop, audio::stream_loop);
        // A picture's silent stream needs only the loop flag; it has no cues to jump between.
        if (e.media_type == 2) return;
        const Handle stream = e.stream;
        const std::int64_t start = kit_.channel_seconds_to_bytes(stream, std::max(0.0f, e.cue_points.start));
        const std::int64_t end = kit_.channel_seconds_to_bytes(stream, std::max(0.0f, e.cue_points.end));
        // The sync sits at the end cue and jumps back to the start cue. Mixtime runs it while the
        // data is being mixed, not when it is heard, so audio after the end cue is not played
        // first. The callback captures this object, which therefore has to outlive the stream's
        // sync.
        e.sync_handle = kit_.channel_set_sync(
            stream, audio::sync_position | audio::sync_mixtime, end,
            [this, start](audio::SyncHandle, Handle ch, std::uint32_t, std::uintptr_t) {
                // The jump is made only while the stream is plugged into a mixer; outside one its
                // position is left alone.
                if (kit_.mixer_channel_get_mixer(ch) != 0) kit_.channel_set_position(ch, start);
            },
            0);
    } catch (...) {
        log_procedure_error("set_object_loop");
    }
}

}  // namespace vorna
