// The spot program's loaders of the studio's data files.
#include "spot/schedule/studio_data_loaders.h"

#include <cstring>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/records/byte_io.h"
#include "platform/records/record_file.h"
#include "platform/text/fixed_field.h"
#include "remote/rotation/random_catalogue.h"
#include "remote/settings/message_window.h"

namespace vorna {

namespace {

// Loads the studio's data files from the download folder into tables that belong to the program's
// state, and builds the rows and names the pickers show from them. For the categories and the
// agenda, the whole file is read into a buffer, checked, and copied over the table in one step, so
// a refusal leaves the old contents. The URL file gets a size check here and is then parsed by the
// URL table's own loader. Genre names work the other way round: the list is emptied before the
// read, so a failed read leaves it empty.
constexpr std::size_t kCategoriesBytes = 5001 * sizeof(random_category_record);
constexpr std::size_t kAgendaBytes = 1001 * sizeof(agenda_record);
constexpr int kRandomTitleText = 24;
constexpr int kUrlTitleText = 363;
constexpr int kAgendaTitleText = 480;

// A missing file gives no bytes and leaves error as it was, so the callers take error number 0 to
// mean missing and another number to mean that the read failed. A path that is not a regular file
// counts as missing too.
std::optional<std::vector<std::uint8_t>> read_whole(const std::string& path, ErrorInfo& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return read_file_bytes(path, &error);
}

std::string size_reason(std::size_t have, std::string_view wanted) {
    return "the file holds " + std::to_string(have) + " bytes, not " + std::string(wanted) +
           "; the table is kept as it was";
}

}  // namespace

// urls_ is built from the member app_folder_, since the parameter has been moved from by then.
// This relies on app_folder_ being declared before urls_ in the class.
StudioDataLoaders::StudioDataLoaders(RandomTables& random, MediaTables& media,
                                     std::span<std::string> genre_names, const LanguageTexts& texts,
                                     std::string app_folder, OperatorMessages& messages)
    : random_(random),
      media_(media),
      genres_(genre_names),
      texts_(texts),
      app_folder_(std::move(app_folder)),
      messages_(messages),
      urls_(media, texts, app_folder_) {}

// The two bounds are compared in different types on purpose of rounding: 8.81f lies slightly above
// the double 8.81, so a file of that version passes only when compared as float. 8.43f also lies
// slightly above the double 8.43 and so passes the lower bound. NaN fails both tests.
bool StudioDataLoaders::agenda_version_accepted(float version) {
    return static_cast<double>(version) >= 8.43 && version <= 8.81f;
}

void StudioDataLoaders::refuse(int title_text, const std::string& path, const std::string& reason) {
    write_debug_log("Error on reading " + path + " - " + reason);
    messages_.show_message(texts_.text(title_text), path + "\r\n" + reason, kMessageError);
}

void StudioDataLoaders::wrong_version(const std::string& path, float version) {
    write_debug_log("Error on reading " + path + " - version " + std::to_string(version) + " refused");
    messages_.report_wrong_file_version(path, version);
}

StudioFileLoad StudioDataLoaders::load_random_files() {
    const std::string p = path("VornaRandom.dat");
    ErrorInfo error;
    const auto bytes = read_whole(p, error);
    if (!bytes) {
        if (error.number == 0) return StudioFileLoad::missing;
        refuse(kRandomTitleText, p, error.description);
        return StudioFileLoad::refused;
    }
    write_debug_log("Read " + p + " - " + std::to_string(bytes->size()) + " bytes");
    if (bytes->size() != 4 + kCategoriesBytes && bytes->size() != kRandomFileSize) {
        refuse(kRandomTitleText, p,
               size_reason(bytes->size(),
                           std::to_string(4 + kCategoriesBytes) + " or " + std::to_string(kRandomFileSize)));
        return StudioFileLoad::refused;
    }
    // In both accepted sizes the categories start after the first 4 bytes, which are skipped
    // unread; what follows them in the longer file is not copied.
    std::memcpy(random_.random_table.data(), bytes->data() + 4, kCategoriesBytes);
    return StudioFileLoad::loaded;
}

StudioFileLoad StudioDataLoaders::load_url_table() {
    const std::string p = path("VornaCacheUrl.dat");
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    // A missing file sets ec and falls through to the loader below, which tells missing from
    // loaded. Just the upper limit is tested here, so a shorter file also goes on to that loader.
    if (!ec && size > kUrlFileSize) {
        refuse(kUrlTitleText, p, size_reason(size, std::to_string(kUrlFileSize)));
        return StudioFileLoad::refused;
    }
    switch (urls_.load_url_table_from(p)) {
        case UrlFileLoad::loaded:
            return StudioFileLoad::loaded;
        case UrlFileLoad::missing:
            return StudioFileLoad::missing;
        default:
            return StudioFileLoad::refused;
    }
}

// The load result is not needed: after a failed read the list is empty and so is the answer. Blank
// lines keep their place in genres_ but are left out here.
std::vector<std::string> StudioDataLoaders::song_genres() {
    CanzoneCaricaGeneri();
    std::vector<std::string> genres;
    for (const std::string& g : genres_)
        if (!g.empty()) genres.push_back(g);
    return genres;
}

StudioFileLoad StudioDataLoaders::CanzoneCaricaGeneri() {
    for (std::string& g : genres_) g.clear();
    const std::string p = path("VornaGenres.dat");
    ErrorInfo error;
    const auto bytes = read_whole(p, error);
    if (!bytes) {
        write_debug_log("Error on CanzoneCaricaGeneri " + p + " " +
                        (error.number == 0 ? std::string("File not found") : error.description));
        return error.number == 0 ? StudioFileLoad::missing : StudioFileLoad::refused;
    }
    std::size_t n = 0, left_out = 0, start = 0;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // Splits at line feeds and drops one carriage return, so "Pop\r\nRock" gives "Pop" and "Rock".
    // A line feed at the very end adds no empty name, because start then equals the text's size.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (n < genres_.size())
            genres_[n++] = std::string(line);
        else
            ++left_out;
        start = end + 1;
    }
    if (left_out > 0)
        write_debug_log("Error on CanzoneCaricaGeneri " + p + " holds " + std::to_string(left_out) +
                        " names more than the list's " + std::to_string(genres_.size()) +
                        "; they are left out");
    return StudioFileLoad::loaded;
}

StudioFileLoad StudioDataLoaders::load_agenda_file() {
    const std::string p = path("VornaAgenda.dat");
    ErrorInfo error;
    const auto bytes = read_whole(p, error);
    if (!bytes) {
        if (error.number == 0) return StudioFileLoad::missing;
        refuse(kAgendaTitleText, p, error.description);
        return StudioFileLoad::refused;
    }
    // The version takes 4 bytes, so a shorter file must be turned away before it is decoded.
    if (bytes->size() < 4) {
        refuse(kAgendaTitleText, p, size_reason(bytes->size(), std::to_string(4 + kAgendaBytes)));
        return StudioFileLoad::refused;
    }
    const float version = decode_le<float>(bytes->data());
    // The version is tested before the full size, so that a file of another version is reported as
    // such and not as one of the wrong length.
    if (!agenda_version_accepted(version)) {
        wrong_version(p, version);
        return StudioFileLoad::refused;
    }
    if (bytes->size() != 4 + kAgendaBytes) {
        refuse(kAgendaTitleText, p, size_reason(bytes->size(), std::to_string(4 + kAgendaBytes)));
        return StudioFileLoad::refused;
    }
    write_debug_log("Read " + p + " - " + std::to_string(bytes->size()) + " bytes");
    std::memcpy(media_.agenda_table.data(), bytes->data() + 4, kAgendaBytes);
    return StudioFileLoad::loaded;
}

std::vector<UrlChoice> StudioDataLoaders::url_choices() const {
    std::vector<UrlChoice> rows;
    for (std::int32_t i = 1; i <= 255; ++i) {
        const url_entry& e = media_.url_table[static_cast<std::size_t>(i)];
        if (e.temporary_mark == kUrlTemporaryMark) continue;
        const std::string name = read_field(e.name);
        if (name.empty() || read_field(e.address).empty()) continue;
        std::string number = std::to_string(i);
        // The index has one to three digits here, so the subtraction cannot wrap: 7 gets two
        // blanks in front, 42 one and 255 none.
        number.insert(0, 3 - number.size(), ' ');
        rows.push_back({number + " - " + name, i});
    }
    return rows;
}

}  // namespace vorna
