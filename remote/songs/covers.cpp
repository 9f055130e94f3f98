// Cover pictures: the search order, the extraction from tags and the upload of a song's cover.
#include "remote/songs/covers.h"

#include <filesystem>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/tags/media_tags.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/songs/file_tags.h"

namespace vorna {

namespace {

// The order is a precedence: for one base name a .jpg wins over a .png, and a .png over a .jpeg.
constexpr const char* kCoverExtensions[] = {".jpg", ".png", ".jpeg"};

// A missing file, a folder and a failed size query all give 0, which estrai_copertina then treats
// as too small to be a cover.
std::uintmax_t file_bytes(const std::string& stored) {
    std::error_code ec;
    const std::string local = local_path(stored);
    if (!std::filesystem::is_regular_file(local, ec)) return 0;
    const std::uintmax_t n = std::filesystem::file_size(local, ec);
    return ec ? 0 : n;
}

// The error_code form makes an unreadable path count as not found instead of throwing.
bool is_file(const std::string& stored) {
    std::error_code ec;
    return std::filesystem::is_regular_file(local_path(stored), ec);
}

// The folder C + base with the first extension that names a cover, "" when none does.
std::string cover_with_base(const std::string& folder, const std::string& base) {
    // Without this test an empty name would match a file called just ".jpg" in the cover folder.
    if (base.empty()) return {};
    for (const char* extension : kCoverExtensions)
        if (is_file(folder + base + extension)) return folder + base + extension;
    return {};
}

bool folder_exists(const std::string& stored) {
    std::error_code ec;
    return !stored.empty() && std::filesystem::is_directory(local_path(stored), ec);
}

// Whether the bytes begin like a picture file (JPEG, PNG, GIF, BMP, WebP).
bool looks_like_picture(const std::vector<std::uint8_t>& d) {
    // The length is tested before any byte is read, so short data simply fails to match. WebP
    // needs two matches, RIFF at byte 0 and WEBP at byte 8; the four bytes between them are not
    // compared.
    auto starts = [&d](std::initializer_list<std::uint8_t> sig, std::size_t at = 0) {
        if (d.size() < at + sig.size()) return false;
        std::size_t i = at;
        for (std::uint8_t b : sig)
            if (d[i++] != b) return false;
        return true;
    };
    return starts({0xFF, 0xD8, 0xFF}) || starts({0x89, 'P', 'N', 'G'}) || starts({'G', 'I', 'F', '8'}) ||
           starts({'B', 'M'}) || (starts({'R', 'I', 'F', 'F'}) && starts({'W', 'E', 'B', 'P'}, 8));
}

}  // namespace

std::string song_cover_in_folder(const song_record& song, const std::string& folder) {
    const std::string artist = read_field(song.artist);
    const std::string artist_title = artist + " - " + read_field(song.title);
    // The bases run from the most specific to the broadest, and each is tried with all the
    // extensions before the next. So "Artist - Title.jpeg" is chosen before a .jpg named after the
    // album.
    const std::string bases[] = {artist_title, strip_brackets(artist_title),
                                 strip_brackets(read_field(song.album)), strip_brackets(artist)};
    // The loop takes a copy because clean_file_name changes its argument in place.
    for (std::string base : bases) {
        clean_file_name(base);
        if (std::string found = cover_with_base(folder, base); !found.empty()) return found;
    }
    return {};
}

std::string dammi_copertina(playout_element& e, bool local_only, const SongTables* songs,
                            const CoverSettings& settings, CoverPorts ports) {
    // Both are declared outside the try block so that the catch can log the file and the last name
    // tried.
    std::string file, base;
    const std::string label = read_field(e.label);
    try {
        const std::string& folder = settings.cover_folder;
        // Without a cover folder the search ends before the cover flag is touched, and the studio
        // is not asked either.
        if (!folder_exists(folder)) return {};
        e.cover_flag = 0;
        file = read_field(e.second_text) + read_field(e.file_name);
        if (songs) {
            // A song index that leads to no record is no error; the search goes on with the label.
            if (const song_record* s = songs->song_at(e.song_index)) {
                base = read_field(s->artist) + " - " + read_field(s->title);
                if (std::string found = song_cover_in_folder(*s, folder); !found.empty()) return found;
            }
        }
        // With local_only set, a media file needs a duration of at least 5: one of 3 is skipped
        // here and left to the label search. Without local_only, the duration does not matter.
        const bool file_element = e.kind == element_kind::media_file && e.song_index == 0 && !file.empty() &&
                                  (e.duration >= 5.0f || !local_only) &&
                                  object_shows_file_metadata(e, settings.show_file_metadata) != 0;
        if (file_element) {
            base = path_base_name(file);
            if (std::string found = cover_with_base(folder, base); !found.empty()) return found;
            // The setting is tested first, so the media file's tags are not opened when it is off.
            // The picture is saved under the name searched just above, so the next call finds it
            // in the folder without extracting it again.
            if (settings.covers_from_tags && estrai_copertina(file, folder + base + ".jpg", ports.fitting))
                return folder + base + ".jpg";
        }
        if (!label.empty()) {
            // A copy is cleaned, so the log line in the catch still shows the label as it stands
            // in the element.
            base = label;
            clean_file_name(base);
            if (std::string found = cover_with_base(folder, base); !found.empty()) return found;
        }
        // Reached only when no local search gave a cover. The request returns no picture here, so
        // the caller still gets an empty string.
        if (!local_only && e.kind != element_kind::empty && ports.studio) ports.studio->request_cover(e);
    } catch (...) {
        write_debug_log("Error on dammi_copertina " +
                        error_report_text(error_info_of(std::current_exception()), "") + " - " + file +
                        " - " + base + " - " + label);
    }
    return {};
}

bool estrai_copertina(const std::string& media_path, const std::string& picture_path, CoverFitting* fitting) {
    try {
        const std::string media = existing_local_path(media_path);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(media, ec)) {
            write_debug_log("CoverArt file not found  " + media_path);
            return false;
        }
        MediaTags tags;
        // A file without readable tags or pictures is an ordinary case and ends without a log
        // line.
        if (!tags.load(media) || tags.pictures().empty()) return false;
        const TagPicture& picture = tags.pictures().front();
        const std::uintmax_t media_bytes = std::filesystem::file_size(media, ec);
        // Embedded data cannot be larger than the file holding it: a claim of 5,000,000 bytes in a
        // 3,000,000-byte file is refused before anything is written. If the file size cannot be
        // read, the comparison is skipped.
        if (!ec && picture.data.size() > media_bytes) {
            write_debug_log("Cover of " + media_path + " claims " + std::to_string(picture.data.size()) +
                            " bytes, more than the file's " + std::to_string(media_bytes) + " - not written");
            return false;
        }
        // The leading bytes decide; the type named in the tag only goes into the log.
        if (!looks_like_picture(picture.data)) {
            write_debug_log("Cover of " + media_path + " is not a picture (" + picture.mime_type +
                            ") - not written");
            return false;
        }
        const std::string local = local_path(picture_path);
        std::filesystem::create_directories(std::filesystem::path(local).parent_path(), ec);
        if (!tags.save_picture(0, local)) {
            write_debug_log("Error on TagsLibrary_GetCoverArtToFile " + picture_path + " - code=0");
            return false;
        }
        // The size is measured on the written file: 1024 bytes fail and 1025 pass. Fitting comes
        // after this test, so the limit applies to the picture as extracted.
        if (file_bytes(picture_path) >= kSmallestCoverBytes) {
            write_debug_log("New cover from tag=" + picture_path);
            if (fitting) fitting->fit_to_cover_size(local);
            return true;
        }
        // The small file has to go, or a later folder search would return it as the cover, since
        // that search looks only at names.
        const bool removed = std::filesystem::remove(local, ec) && !ec;
        write_debug_log(std::string("CoverArt less than 1024 bytes - ") + (removed ? "-1" : "0"));
    } catch (...) {
        write_debug_log("Error on estrai_copertina " + picture_path + " - " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
    return false;
}

CoverSettings studio_cover_settings(const studio_settings_block& studio) {
    CoverSettings c;
    c.cover_folder = read_field(studio.cover_folder);
    if (c.cover_folder.empty()) c.cover_folder = "\\Download\\Pictures\\";
    c.covers_from_tags = studio.cover_from_tag != 0;
    c.show_file_metadata = studio.show_file_metadata;
    return c;
}

void CoverSizeFitter::fit_to_cover_size(const std::string& local_picture) {
    // The fitter holds the settings block by reference, so the block must outlive it.
    fit_picture_to_cover_size(local_picture, read_field(studio_.cover_size), tools_);
}

std::string dammi_copertinadatag(const playout_element& e, const SongTables& songs,
                                 const CoverSettings& settings, CoverPorts ports) {
    std::string name;
    try {
        const song_record* s = songs.song_at(e.song_index);
        if (!folder_exists(settings.cover_folder) || !s || e.kind != element_kind::song) return {};
        name = read_field(s->artist) + " - " + read_field(s->title);
        // The separator alone is 3 characters, so at least 2 must come from artist and title
        // together: "A - " is refused, "A - B" passes.
        if (name.size() <= 4) return {};
        // This is the cleaned artist and title that song_cover_in_folder tries first, so the new
        // picture is found there on a later search.
        clean_file_name(name);
        const std::string picture = settings.cover_folder + name + ".jpg";
        const std::string media = path_folder(read_field(e.second_text)) + read_field(e.file_name);
        if (!estrai_copertina(media, picture, ports.fitting)) return {};
        // Queued only after extraction and fitting have returned, so the upload entry names a
        // finished picture.
        if (ports.studio) ports.studio->upload_list_add(picture, 19);
        return picture;
    } catch (...) {
        write_debug_log("Error on dammi_copertinadatag " +
                        error_report_text(error_info_of(std::current_exception()), "") + " - " + name);
    }
    return {};
}

std::string CoverPictures::dammi_copertina(playout_element& element, bool local_only) {
    // The vorna:: prefix is needed because the member of the same name hides the free function.
    return vorna::dammi_copertina(element, local_only, songs_, studio_cover_settings(studio_),
                                  {&fitter_, link_});
}

std::string CoverPictures::dammi_copertinadatag(const playout_element& element) {
    // The free function takes the song tables by reference, so a null pointer has to be turned
    // away here.
    if (!songs_) return {};
    return vorna::dammi_copertinadatag(element, *songs_, studio_cover_settings(studio_), {&fitter_, link_});
}

bool CoverPictures::estrai_copertina(const std::string& media_path, const std::string& picture_path) {
    // No settings are passed, so a direct call extracts the picture even when covers from tags are
    // switched off.
    return vorna::estrai_copertina(media_path, picture_path, &fitter_);
}

}  // namespace vorna
