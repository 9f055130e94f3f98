// The stream URL catalogue: its file in two layouts, the studio's single records and free entries.
#include "remote/media/url_table.h"

#include <cstring>

#include "platform/core/log.h"
#include "platform/records/byte_io.h"
#include "platform/records/record_file.h"
#include "platform/text/fixed_field.h"
#include "remote/settings/message_window.h"

namespace vorna {

namespace {

// A fixed text copied into a field of another width: cut, or zero-padded.
template <std::size_t N, std::size_t M>
void copy_fixed(char (&to)[N], const char (&from)[M]) {
    // Zeroing the whole target first clears the tail when the source is narrower: 8 characters
    // into a field of 12 leave the last 4 zero. A source at least as wide fills the target to its
    // last byte, and no terminator is added.
    std::memset(to, 0, N);
    std::memcpy(to, from, N < M ? N : M);
}

// The address alone decides: an entry that still has a name or a genre counts as empty once its
// address is gone.
bool address_empty(const url_entry& e) { return read_field(e.address).empty(); }

}  // namespace

// A stored 8.81 is about 8.8100004 as a float, so it would fail against a double 8.81 but equals
// 8.81f. A stored 8.35 is about 8.3500004 and passes the double bound. Not-a-number fails both
// comparisons and is refused.
bool url_file_version_accepted(float version) {
    return static_cast<double>(version) >= 8.35 && version <= 8.81f;
}

// Copied field by field because the two layouts differ in their size, so a block copy would shift
// the fields. The caller passes the live table entry, which is why fields not named here must stay
// untouched.
void carry_over_url_entry(const url_entry_v1& old, url_entry& e) {
    copy_fixed(e.name, old.name);
    copy_fixed(e.meta_start_text, old.meta_start_text);
    copy_fixed(e.address, old.address);
    e.channel_type = old.channel_type;
    e.bitrate = old.bitrate;
    copy_fixed(e.user_name, old.user_name);
    copy_fixed(e.password, old.password);
    e.reserved_720 = old.reserved_720;
    copy_fixed(e.meta_stop_text, old.meta_stop_text);
    e.kind = old.kind;
    e.reserved_760 = old.reserved_760;
    e.own_index = old.own_index;
    for (std::size_t i = 0; i < 5; ++i) copy_fixed(e.info_texts[i], old.info_texts[i]);
    copy_fixed(e.genre, old.genre);
    // Widened without sign: the older files' mark byte 255 reads 255, not -1.
    e.temporary_mark = old.temporary_mark;
    e.live_flag = old.live_flag;
}

UrlTable::UrlTable(MediaTables& tables, const LanguageTexts& texts, std::string app_folder,
                   UrlListDisplay* list)
    : tables_(tables), texts_(texts), app_folder_(std::move(app_folder)), list_(list) {}

void UrlTable::message(int title_text, const std::string& text) {
    show_message(texts_.text(title_text), text, kMessageError);
}

// The result is not passed on: a refused file has been logged or reported by load_url_table_from
// before it returns.
void UrlTable::load_url_table() {
    guarded("load_url_table", [&] { load_url_table_from(app_folder_ + "Download/VornaCacheUrl.dat"); });
}

void UrlTable::display_url() {
    if (list_) list_->display_url();
}

// The checks run in the order size, version, length, and the copy comes last, so each early return
// leaves the table and version_ untouched.
UrlFileLoad UrlTable::load_url_table_from(const std::string& path) {
    ErrorInfo error;
    std::optional<std::vector<std::uint8_t>> bytes = read_file_bytes(path, &error);
    if (!bytes) {
        // A file that is not there leaves the table as it is, without a word.
        if (error.number == 53 || error.number == 76) return UrlFileLoad::missing;
        write_debug_log("URL table not loaded: " + path + " - " + error.description);
        message(363, path + "\r\n" + error.description);
        return UrlFileLoad::refused;
    }
    // Only the exact length selects the older layout. An older file cut short is therefore
    // measured against the 414,724 bytes of the newer one and refused.
    const bool older = bytes->size() == kUrlOldFileSize;
    // The version is decoded from the first four bytes, so they must exist before decode_le reads
    // them.
    if (bytes->size() < 4) {
        message(363, path + "\r\nthe file holds " + std::to_string(bytes->size()) + " bytes");
        return UrlFileLoad::refused;
    }
    const float version = decode_le<float>(bytes->data());
    if (!url_file_version_accepted(version)) {
        report_wrong_file_version(path, version);
        return UrlFileLoad::refused;
    }
    const std::size_t need = older ? kUrlOldFileSize : kUrlFileSize;
    // This can only fail for the newer layout, since the older one was chosen by its exact length.
    // A longer file passes, and the bytes behind record 255 are ignored.
    if (bytes->size() < need) {
        const std::string reason = "the file holds " + std::to_string(bytes->size()) + " bytes, not " +
                                   std::to_string(need) + "; the URL table is kept as it was";
        write_debug_log("URL table not loaded: " + path + " - " + reason);
        message(363, path + "\r\n" + reason);
        return UrlFileLoad::refused;
    }
    const std::uint8_t* p = bytes->data() + 4;
    if (older) {
        // The fields the older records lack keep what the table held.
        for (std::size_t i = 0; i < 256; ++i) {
            url_entry_v1 old;
            // Record i starts at 4 + i * 1236 in the file; copying it into a local gives a
            // properly aligned record to read from.
            std::memcpy(&old, p + i * sizeof(url_entry_v1), sizeof old);
            carry_over_url_entry(old, tables_.url_table[i]);
        }
    } else {
        // The newer records have the table's own layout, so all 256 go in as one block, entry 0
        // included.
        std::memcpy(tables_.url_table.data(), p, 256 * kUrlRecordBytes);
    }
    // Set together with the table, so that save_url_table writes the records back under the
    // version they came with.
    version_ = version;
    return UrlFileLoad::loaded;
}

bool UrlTable::save_url_table(const std::string& path, ErrorInfo* error) const {
    const auto version = version_bytes(version_);
    const std::span<const std::uint8_t> parts[2] = {
        std::span<const std::uint8_t>(version.data(), version.size()),
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(tables_.url_table.data()),
                                      256 * kUrlRecordBytes)};
    return write_file_atomic(path, std::span<const std::span<const std::uint8_t>>(parts), error);
}

// The first pass takes the lowest entry that is not temporary and has no address; only when there
// is none does the second pass give up the lowest temporary one. With 2 temporary and 4 empty the
// answer is 4; with none empty it is 2. The chosen entry is reset before its index is returned, so
// its old content is lost. 0 means that no entry could be had.
std::int32_t UrlTable::find_url_slot() {
    std::int32_t found = 0;
    for (std::size_t i = 1; i <= kUrlEntries && found == 0; ++i) {
        const url_entry& e = tables_.url_table[i];
        if (e.temporary_mark != kUrlTemporaryMark && address_empty(e)) found = static_cast<std::int32_t>(i);
    }
    for (std::size_t i = 1; i <= kUrlEntries && found == 0; ++i) {
        if (tables_.url_table[i].temporary_mark == kUrlTemporaryMark) found = static_cast<std::int32_t>(i);
    }
    if (found != 0) tables_.url_table[static_cast<std::size_t>(found)] = url_entry{};
    return found;
}

void UrlTable::handle_url_entry(std::string_view parameters) {
    if (parameters.empty()) return;
    if (parameters.size() < kUrlRecordBytes) {
        write_debug_log("Short record CMD_URL_ENTRY: " + std::to_string(parameters.size()) + " of " +
                        std::to_string(kUrlRecordBytes) + " bytes, ignored");
        return;
    }
    url_entry scratch;
    // Copied aside first, because the index inside the record decides which entry it may replace.
    // Bytes behind the first record are ignored.
    std::memcpy(&scratch, parameters.data(), kUrlRecordBytes);
    const std::int32_t index = scratch.own_index;
    if (index < 1 || index > static_cast<std::int32_t>(kUrlEntries)) return;  // dropped without a word
    tables_.url_table[static_cast<std::size_t>(index)] = scratch;
    display_url();
}

}  // namespace vorna
