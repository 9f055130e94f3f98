// Reading, repairing and writing the program's tag trailer at the end of media files.
#include "remote/songs/tag_trailer_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/fd_io.h"
#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/records/command_codes.h"

namespace vorna {

namespace {

// The bounds for day numbers in a trailer. Reading applies both of them to the hit end and the
// first day, but only the upper one to the last day; write_song_trailer checks only the upper one.
constexpr std::int32_t kFirstDay = 32874;
constexpr std::int32_t kLastDay = 73050;

// Turns errno into the error numbers and texts of Visual Basic, which the log and the operator's
// message show. An err of 0 means that no system call failed but the file is too short, hence
// "Input past end of file". The original errno is kept in last_os_error.
ErrorInfo errno_info(int err, const char* step) {
    ErrorInfo info;
    switch (err) {
        case ENOENT:
            info.number = 53, info.description = "File not found";
            break;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            info.number = 75, info.description = "Path/File access error";
            break;
        case ENOSPC:
            info.number = 61, info.description = "Disk full";
            break;
        case 0:
            info.number = 62, info.description = "Input past end of file";
            break;
        default:
            info.number = 57, info.description = "Device I/O error";
            break;
    }
    info.source = step;
    info.last_os_error = static_cast<std::uint32_t>(err);
    return info;
}

// Reads three bytes without a length check, so p must point into a complete block.
bool begins_tag(const char* p) { return p[0] == 'T' && p[1] == 'A' && p[2] == 'G'; }

// The initial values of a new trailer's block (the markers are not part of it).
void initial_block_values(tag_trailer& t) {
    // The masks start with every used bit set: 31 bits here, 7 for the day flags (127) and 12 for
    // the months (4095). read_tag_trailer falls back to the same day and month values when it
    // finds a mask of zero or below.
    t.validity_rule.hour_mask = 0x7FFFFFFF;
    t.validity_rule.day_flags = 127;
    t.validity_rule.month_mask = 4095;
    t.validity_rule.first_day = today_day_number();
    t.validity_rule.last_day = 0;
    t.init_255 = 255;
    t.init_127 = 127;
    t.init_4095 = 4095;
}

// A stored or local path as a file of this machine.
std::string file_of(std::string_view path) { return existing_local_path(cut_and_trim(path)); }

// The name is appended to a folder as plain text, so a separator, "." or ".." would lead to some
// other place than a file directly in that folder.
bool plain_file_name(std::string_view name) {
    return !name.empty() && name.find_first_of("\\/") == std::string_view::npos && name != "." &&
           name != "..";
}

// Only a regular file counts; a folder of that name gives false. stat follows links, so a link to
// a regular file passes.
bool file_exists(const std::string& local) {
    struct stat st {};
    return ::stat(local.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Clears the read-only attribute (toglisolalettura): the owner may write again.
void make_writable(const std::string& local) {
    // Only the owner's write bit is added; the other mode bits stay. A failed chmod is not
    // reported here, as the open that follows in place_trailer then fails and supplies the error.
    struct stat st {};
    if (::stat(local.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0)
        ::chmod(local.c_str(), st.st_mode | S_IWUSR);
}

// Opens the file, reads its last 879 bytes into t and chooses where the trailer goes (as the writers'
// rule says); build() then fills t; the 879 bytes are written there. A failed write gives the file its
// old size and bytes back. The error of a failed step is left in *error.
bool place_trailer(const std::string& local, tag_trailer& t, const std::function<void(tag_trailer&)>& build,
                   ErrorInfo* error, TrailerPlacement placement = TrailerPlacement::media) {
    // Must come before the open, which asks for write access and would be refused on a read-only
    // file.
    make_writable(local);
    const int fd = ::open(local.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        *error = errno_info(errno, "open");
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        *error = errno_info(errno, "fstat");
        ::close(fd);
        return false;
    }
    const off_t size = st.st_size;
    char old[kTagTrailerSize];
    // A file shorter than one trailer is refused, even if it is to be appended to, because the old
    // tail is needed both for the choice below and for the way back after a failed write.
    if (size < static_cast<off_t>(kTagTrailerSize) || !pread_all(fd, old, sizeof old, size - sizeof old)) {
        *error = errno_info(size < static_cast<off_t>(kTagTrailerSize) ? 0 : errno, "read");
        ::close(fd);
        return false;
    }
    // t starts as the bytes found in the file, so when an existing trailer is rewritten, the
    // fields that build does not set keep their values.
    std::memcpy(&t, old, sizeof t);
    off_t at;
    const bool id3 = begins_tag(old + kTagTrailerExtendedSize);
    bool own = placement == TrailerPlacement::media || id3;
    // The placements differ in how much proof they want that the tail is the program's own
    // trailer: media is content with the mark at its start, own_trailer_only also wants the ID3
    // mark, and three_marks wants tag_marker2 as well.
    if (placement == TrailerPlacement::three_marks)
        own = id3 && begins_tag(old + offsetof(tag_trailer, tag_marker2));
    // In a file of 5000 bytes an own trailer is overwritten at 4121 and the size stays. With only
    // an ID3 tag the block starts at 4872, on that tag, and the file grows to 5751. Otherwise it
    // is appended at 5000, giving 5879.
    if (begins_tag(old) && own) {
        at = size - static_cast<off_t>(kTagTrailerSize);
    } else if (placement != TrailerPlacement::own_trailer_only && id3) {
        at = size - 128;
        // Only the part before the ID3 tag is cleared, since those bytes were audio data. The ID3
        // fields stay in t and are written back as the end of the new block.
        std::memset(&t, 0, kTagTrailerExtendedSize);
        initial_block_values(t);
    } else {
        init_id3tag(t);
        at = size;
    }
    build(t);
    // The error is taken from errno before the repair, whose own calls may change it. Cutting to
    // the old size undoes an append. For an overwrite the bytes from at onward are put back too:
    // the last 128 bytes of old for an ID3 tag, all 879 for an own trailer.
    if (!pwrite_all(fd, &t, sizeof t, at) || ::fsync(fd) != 0) {
        *error = errno_info(errno, "write");
        // Back to the old size and bytes.
        if (::ftruncate(fd, size) == 0 && at < size)
            pwrite_all(fd, old + (sizeof old - static_cast<std::size_t>(size - at)),
                       static_cast<std::size_t>(size - at), at);
        ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

void show_write_error(const std::string& path, const ErrorInfo& error, const LanguageTexts& texts,
                      OperatorMessages* messages) {
    const std::string report = error_report_text(error, std::string_view{});
    const std::string text = cut_and_trim(texts.text(191)) + "\r\n" + path + "\r\n" + report + "\r\n" +
                             cut_and_trim(texts.text(498));
    // The log line is written even when there is no message port, so a failure leaves a trace
    // either way.
    write_debug_log("Error writing custom Tag " + path + " " + report);
    if (messages) messages->show_message(cut_and_trim(texts.text(198)), text, 0);
}

// Copies between fixed fields of different widths by way of a string. max shortens the text before
// it is written, for the fields that take only the first 30 or 27 characters of a longer one.
void copy_text(char* to, std::size_t to_width, const char* from, std::size_t from_width,
               std::size_t max = SIZE_MAX) {
    std::string v = read_field(from, from_width);
    if (v.size() > max) v.resize(max);
    write_field(to, to_width, v);
}

}  // namespace

void init_id3tag(tag_trailer& t) {
    try {
        // Clears the whole block first, so each text is empty and each number 0 except for the
        // three marks and the initial values set below.
        std::memset(&t, 0, sizeof t);
        std::memcpy(t.tag_marker, "TAG", 3);
        std::memcpy(t.tag_marker2, "TAG", 3);
        std::memcpy(t.id3_marker, "TAG", 3);
        initial_block_values(t);
    } catch (...) {
        log_procedure_error("init_id3tag");
    }
}

std::int32_t read_tag_trailer(std::string_view path, tag_trailer& t, bool* unreadable) {
    const std::string shown = cut_and_trim(path);
    if (unreadable) *unreadable = false;
    {
        const std::string local = file_of(path);
        const int fd = ::open(local.c_str(), O_RDONLY | O_CLOEXEC);
        std::optional<ErrorInfo> failure;
        if (fd < 0) {
            failure = errno_info(errno, "open");
        } else {
            struct stat st {};
            // The bytes go into a local block and reach t only after a complete read, so a failure
            // leaves the caller's t untouched. The mark test further down then looks at what t
            // held before; unreadable tells the caller that the file gave nothing.
            tag_trailer read{};
            if (::fstat(fd, &st) != 0)
                failure = errno_info(errno, "fstat");
            else if (st.st_size < static_cast<off_t>(kTagTrailerSize))
                failure = errno_info(0, "read");
            else if (!pread_all(fd, &read, sizeof read, st.st_size - static_cast<off_t>(sizeof read)))
                failure = errno_info(errno, "read");
            else
                t = read;
            ::close(fd);
        }
        if (failure) {
            write_debug_log("Error reading custom Tag " + shown + " " +
                            error_report_text(*failure, std::string_view{}));
            if (unreadable) *unreadable = true;
        }
    }
    // Without the mark at its start the block is not a trailer, and the caller gets a fresh one
    // and 0. An ID3 tag alone is therefore not taken over here.
    if (!begins_tag(t.tag_marker)) {
        init_id3tag(t);
        return 0;
    }
    try {
        // The longer fields come first; the short ID3 texts only fill those that are empty.
        if (read_field(t.tag_artist).empty())
            copy_text(t.tag_artist, sizeof t.tag_artist, t.id3_artist, sizeof t.id3_artist);
        if (read_field(t.tag_title).empty())
            copy_text(t.tag_title, sizeof t.tag_title, t.id3_title, sizeof t.id3_title);
        if (read_field(t.tag_album).empty())
            copy_text(t.tag_album, sizeof t.tag_album, t.id3_album, sizeof t.id3_album);
        if (t.tag_hit_end < kFirstDay || t.tag_hit_end > kLastDay) t.tag_hit_end = 0;
        const std::int32_t today = today_day_number();
        if (t.validity_rule.first_day > kLastDay) t.validity_rule.first_day = today;
        // Only the upper bound is checked for the last day, so the 0 of a new trailer passes
        // unchanged.
        if (t.validity_rule.last_day > kLastDay) t.validity_rule.last_day = kLastDay;

        cue_points& c = t.cue_points;
        // Written as a negated range so that NaN, for which every comparison is false, also
        // becomes 0.
        if (!(c.fade_out >= -11.0f && c.fade_out <= 10.0f)) c.fade_out = 0;
        auto secs = [](float v) { return std::isfinite(v) ? std::nearbyint(static_cast<double>(v)) : NAN; };
        // Times are compared in whole seconds, and the negated test also rejects NaN. With an
        // intro of 12.4, a ref_in of 12.0 stays, as both round to 12, while 11.4 rounds to 11 and
        // is reset. 86399.6 rounds to 86400, a full day, and is reset too.
        auto bad = [&](float v, double lowest) {
            const double r = secs(v);
            return !(r >= lowest) || r >= 86400.0;
        };
        // The order matters: each point is measured against one that has already been corrected.
        // Were a NaN start still in place, the test of end would fail for every value.
        if (bad(c.start, 0)) c.start = 0;
        if (bad(c.intro, 0)) c.intro = 0;
        if (bad(c.ref_in, secs(c.intro))) c.ref_in = 0;
        if (bad(c.ref_out, secs(c.ref_in))) c.ref_out = 0;
        if (bad(c.outro, secs(c.intro))) c.outro = 0;
        if (bad(c.end, secs(c.start))) c.end = 0;

        if (t.validity_rule.first_day < kFirstDay) t.validity_rule.first_day = today;
        if (t.validity_rule.day_flags <= 0) t.validity_rule.day_flags = 127;
        if (t.validity_rule.month_mask <= 0) t.validity_rule.month_mask = 4095;
        return -1;
    } catch (...) {
        // A trailer that fails halfway is not handed out partly corrected; the caller gets a fresh
        // one and 0.
        write_debug_log("Error Processing Custom ID3 Tag " + shown + " " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}));
        init_id3tag(t);
        return 0;
    }
}

bool write_song_trailer(song_record& s, std::string_view folder, const LanguageTexts& texts,
                        TrailerPorts ports, bool* write_failed, SongTrailerRules rules) {
    // write_failed becomes true only when a write was tried and failed. A refused name or a
    // missing file also returns false but leaves it false, so the caller can tell the cases apart.
    if (write_failed) *write_failed = false;
    const std::string name = read_field(s.file_name);
    if (!plain_file_name(name)) {
        write_debug_log("write_song_trailer refuses the file name " + name + ": not a plain file name");
        return false;
    }
    // No separator is put between the two, so the folder must end with one; the same holds for a
    // folder from the folder list. That list is asked only when the file is not in the given
    // folder.
    std::string path = cut_and_trim(folder) + name;
    std::string local = file_of(path);
    if (!file_exists(local)) {
        const std::string other = ports.folders ? ports.folders->find_in_folder_list(name) : std::string();
        if (other.empty()) return false;
        path = cut_and_trim(other) + name;
        local = file_of(path);
        if (!file_exists(local)) return false;
    }

    tag_trailer t;
    bool built = false;
    // Runs inside place_trailer, once the file is open and its tail is read. The parameter t is
    // the outer t, passed back by reference, so the finished block is still at hand for RemoteTag.
    auto build = [&](tag_trailer& t) {
        std::memcpy(t.tag_marker, "TAG", 3);
        t.tag_language = s.language;
        t.tag_song_flags = s.flag_bits;
        t.tag_rate = s.rate;
        t.tag_weight = s.weight;
        t.cue_points = s.cue_points;
        const std::int32_t today = today_day_number();
        // This corrects the caller's song record itself, so that record and trailer agree; the
        // change stays even if the write then fails.
        if (s.validity_rule.first_day > kLastDay) s.validity_rule.first_day = today;
        if (s.validity_rule.last_day > kLastDay) s.validity_rule.last_day = kLastDay;
        t.validity_rule = s.validity_rule;
        t.tag_hit = s.hit_value;
        t.tag_hit_end = s.hit_end_day;
        t.tag_title_distance = s.title_distance;
        t.tag_artist_distance = s.artist_distance;
        t.tag_bpm = s.bpm;
        // The fade-out is stored twice, here and within cue_points, and both must come from the
        // same song value.
        t.tag_fade_out_copy = s.cue_points.fade_out;
        copy_text(t.tag_genre1, sizeof t.tag_genre1, s.genre1, sizeof s.genre1);
        copy_text(t.tag_genre2, sizeof t.tag_genre2, s.genre2, sizeof s.genre2);
        copy_text(t.tag_genre3, sizeof t.tag_genre3, s.genre3, sizeof s.genre3);
        copy_text(t.tag_label, sizeof t.tag_label, s.label, sizeof s.label);
        copy_text(t.tag_label30, sizeof t.tag_label30, s.label, sizeof s.label, 30);
        copy_text(t.tag_catalogue27, sizeof t.tag_catalogue27, s.catalogue_text, sizeof s.catalogue_text, 27);
        copy_text(t.tag_composer, sizeof t.tag_composer, s.composers, sizeof s.composers);
        copy_text(t.tag_composer30, sizeof t.tag_composer30, s.composers, sizeof s.composers, 30);
        copy_text(t.tag_title, sizeof t.tag_title, s.title, sizeof s.title);
        copy_text(t.tag_artist, sizeof t.tag_artist, s.artist, sizeof s.artist);
        copy_text(t.tag_alias, sizeof t.tag_alias, s.artist_alias, sizeof s.artist_alias);
        copy_text(t.tag_custom1, sizeof t.tag_custom1, s.custom_text1, sizeof s.custom_text1);
        copy_text(t.tag_custom2, sizeof t.tag_custom2, s.custom_text2, sizeof s.custom_text2);
        copy_text(t.tag_custom3, sizeof t.tag_custom3, s.custom_text3, sizeof s.custom_text3);
        t.tag_opener = s.opener;
        t.tag_closer = s.closer;
        t.tag_tempo_on = s.tempo_on;
        t.tag_tempo = s.tempo_percent;
        copy_text(t.tag_album, sizeof t.tag_album, s.album, sizeof s.album);
        copy_text(t.tag_isrc, sizeof t.tag_isrc, s.isrc, sizeof s.isrc);

        std::memcpy(t.id3_marker, "TAG", 3);
        // An empty song text leaves the ID3 title, artist or album found in the file as it was.
        // Year, comment and genre below are replaced in any case.
        if (!read_field(t.tag_title).empty())
            copy_text(t.id3_title, sizeof t.id3_title, t.tag_title, sizeof t.tag_title);
        if (!read_field(t.tag_artist).empty())
            copy_text(t.id3_artist, sizeof t.id3_artist, t.tag_artist, sizeof t.tag_artist);
        if (!read_field(t.tag_album).empty())
            copy_text(t.id3_album, sizeof t.id3_album, t.tag_album, sizeof t.tag_album);
        write_field(t.id3_year, std::to_string(s.year));
        copy_text(t.tag_comment, sizeof t.tag_comment, s.comment, sizeof s.comment);
        copy_text(t.id3_comment, sizeof t.id3_comment, s.comment, sizeof s.comment, 30);
        t.id3_genre = 0;
        built = true;
    };
    ErrorInfo error;
    const bool written = place_trailer(local, t, build, &error, rules.placement);
    if (!written) show_write_error(path, error, texts, ports.messages);
    if (!written && write_failed) *write_failed = true;
    // built is false when the file could not be opened or read. t then does not hold the song, so
    // nothing is sent, even under send_when_unwritten.
    if (built && (written || rules.send_when_unwritten)) RemoteTag(path_file_name(path), t, ports.studio);
    return written;
}

bool write_tag_trailer(std::string_view path, const tag_trailer& t, const LanguageTexts& texts,
                       TrailerPorts ports, TrailerPlacement placement) {
    const std::string shown = cut_and_trim(path);
    const std::string local = file_of(path);
    bool written = false;
    if (file_exists(local)) {
        tag_trailer work;
        ErrorInfo error;
        // The whole block is replaced by t, so the file's old tail decides only the place. The
        // marks must already be in t, since nothing here sets them.
        written = place_trailer(
            local, work, [&](tag_trailer& w) { w = t; }, &error, placement);
        if (!written) show_write_error(shown, error, texts, ports.messages);
    }
    // Sent whether or not the file exists here or could be written; the return value speaks only
    // of the local file.
    RemoteTag(path_file_name(shown), t, ports.studio);
    return written;
}

std::string remote_tag_payload(std::string_view file_name, const tag_trailer& t) {
    std::string payload;
    // The 3 covers the two command codes and the semicolon: for a name of 5 characters the payload
    // is 3 + 5 + 879 = 887 bytes.
    payload.reserve(3 + file_name.size() + sizeof t);
    payload += static_cast<char>(CMD_COMMAND);
    payload += static_cast<char>(CMD_TAG);
    payload += file_name;
    payload += ';';
    // The block goes out as raw memory and may contain zeros and semicolons, so the payload must
    // be handled by its length, not as text.
    payload.append(reinterpret_cast<const char*>(&t), sizeof t);
    return payload;
}

// Without a studio nothing is sent. A failed send is only logged, so it cannot change the result
// of the file write that came before it.
void RemoteTag(std::string_view file_name, const tag_trailer& t, StudioSender* studio) {
    try {
        if (studio) studio->send_to_studio(remote_tag_payload(file_name, t));
    } catch (...) {
        log_procedure_error("RemoteTag");
    }
}

}  // namespace vorna
