// The settings files of the main program and the raw block reader, writer and version reader.
#include "remote/settings/settings_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/core/fd_io.h"
#include "platform/core/log.h"
#include "platform/records/byte_io.h"
#include "platform/records/date_value.h"
#include "platform/records/record_file.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/display_fonts.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/shell_context.h"

namespace vorna {

namespace {

// Loads fixed tables from raw files in the data folder and writes them back, with free functions
// for the byte transfer and SettingsFiles for the rules about defaults. A load goes through
// read_table, which remembers the name of a file that exists but fails to read, and write_table
// then refuses that name, so defaults do not replace a file that may still be good. The font
// loader and the column state functions do their own reading but share the same list of names. The
// tables belong to the caller and are changed in place, so loading has to come before saving.
constexpr const char* kCrLf = "\r\n";
constexpr float kVersion = kSettingsFileVersion;

std::string dated(const std::string& path) {
    return path + " - " + vb_format_date(file_write_date(path), "General Date");
}

// The result is a view of the table's own memory, not a copy: bytes read into it change the table
// at once, and it must not outlive the table.
template <class T, std::size_t N>
std::span<std::uint8_t> bytes_of(std::span<T, N> table) {
    return {reinterpret_cast<std::uint8_t*>(table.data()), table.size_bytes()};
}
template <class T>
std::span<std::uint8_t> bytes_of(T* record) {
    return {reinterpret_cast<std::uint8_t*>(record), sizeof(T)};
}

// Reads up to block.size() bytes; returns the count, or -1 with errno on a failure.
long read_up_to(int fd, std::span<std::uint8_t> block) {
    std::size_t done = 0;
    // One read may return fewer bytes than asked for, so the loop goes on until the block is full
    // or the file ends. A 60-byte file read into a 100-byte block returns 60 and leaves the last
    // 40 bytes untouched.
    while (done < block.size()) {
        const ssize_t n = ::read(fd, block.data() + done, block.size() - done);
        if (n < 0) {
            // A signal interrupted the call before anything was transferred, so the same read is
            // tried again instead of being reported as a failure.
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

// Callers build the ErrorInfo from errno in the call itself, before the text lookup and the
// message window here can change errno.
void report_read_error(const std::string& path, const ErrorInfo& e) {
    const LanguageTexts& texts = ui_texts();
    show_message(texts.text(19), path + kCrLf + error_report_text(e), kMessageError);
}

}  // namespace

bool read_array_file(const std::string& path, std::span<std::uint8_t> block1, std::span<std::uint8_t> block2,
                     float version) {
    if (!file_exists(path)) return false;
    write_debug_log("Read " + dated(path));
    FileChannel channel;
    bool ok = true;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report_read_error(path, file_error_info(errno, "open"));
        ok = false;
    } else {
        std::uint8_t skipped[kVersionSize];
        // Reading the version only moves the file position past it; its value is not compared. A
        // file that ends inside the version still counts as read, with nothing put in the blocks.
        if (version > 0 && read_up_to(fd, skipped) < 0) ok = false;
        // Both blocks continue from the current file position, so block2 receives bytes only once
        // block1 is full. The end of the file is no error here.
        if (ok && read_up_to(fd, block1) < 0) ok = false;
        if (ok && !block2.empty() && read_up_to(fd, block2) < 0) ok = false;
        // The report has to come before the close, which could replace the errno of the failed
        // read.
        if (!ok) report_read_error(path, file_error_info(errno, "read"));
        ::close(fd);
    }
    write_debug_log("File closed " + std::to_string(channel.number()));
    return ok;
}

bool write_array_file(const std::string& path, std::span<const std::uint8_t> block1,
                      std::span<const std::uint8_t> block2, float version, FileAccess access) {
    write_debug_log("Write " + path);
    FileChannel channel;
    // The parts list holds views only, so this buffer must live until the write below has
    // finished.
    const auto head = version_bytes(version);
    std::vector<std::span<const std::uint8_t>> parts;
    if (version > 0) parts.emplace_back(head);
    parts.push_back(block1);
    if (!block2.empty()) parts.push_back(block2);
    ErrorInfo e;
    const bool ok =
        write_file_atomic(path, std::span<const std::span<const std::uint8_t>>(parts), &e, access);
    // The user is told here, which is why write_table can ignore the result.
    if (!ok) {
        const LanguageTexts& texts = ui_texts();
        show_message(texts.text(19), texts.text(191) + kCrLf + path + kCrLf + error_report_text(e),
                     kMessageError);
    }
    write_debug_log("File closed " + std::to_string(channel.number()));
    return ok;
}

float vornadatversion(const std::string& path) {
    if (!file_exists(path)) return 0;
    float version = 0;
    // Failures are thrown and caught inside this function, so the caller gets 0 for them just as
    // for a missing file; only the log tells the cases apart.
    try {
        write_debug_log("Check version " + dated(path));
        FileChannel channel;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw Error(file_error_info(errno, "open"));
        std::uint8_t head[kVersionSize] = {};
        const long n = read_up_to(fd, head);
        // Kept before the close, which may overwrite errno.
        const int err = errno;
        ::close(fd);
        if (n < 0) throw Error(file_error_info(err, "read"));
        if (n == static_cast<long>(kVersionSize)) version = decode_le<float>(head);  // shorter reads as 0
        write_debug_log("Version is " + vb_cstr_single(version));
        write_debug_log("File closed " + std::to_string(channel.number()));
    } catch (const std::exception& e) {
        write_debug_log(std::string("Error on vornadatversion ") + e.what());
        return 0;
    }
    return version;
}

TableFileRead read_table_file(const std::string& path, std::span<std::uint8_t> table, std::size_t record_size,
                              int error_title) {
    TableFileRead r;
    if (!file_exists(path)) return r;
    write_debug_log("Read " + dated(path));
    // Ends the function for open, measure and read failures: it sets the status, logs, shows the
    // message and returns the result so far. Version and record count may already be filled in by
    // then, so callers must look at the status first.
    const auto refuse = [&](const ErrorInfo& e) {
        r.status = TableFileRead::Status::unreadable;
        write_debug_log(path + " could not be read: the table stays as it was - " + error_report_text(e));
        show_message(ui_texts().text(error_title), path + kCrLf + error_report_text(e), kMessageError);
        return r;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return refuse(file_error_info(errno, "open"));
    // Closes the descriptor on each return path below. The error passed to refuse is built before
    // this destructor runs, so the close cannot disturb its errno.
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close_on_return{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return refuse(file_error_info(errno, "open"));
    // Opening a folder for reading can succeed, so anything that is not a regular file is turned
    // away here, before its size is used as a length.
    if (!S_ISREG(st.st_mode)) return refuse(file_error_info(EISDIR, "open"));
    const std::uint64_t length = static_cast<std::uint64_t>(st.st_size);
    std::uint8_t head[kVersionSize] = {};
    if (length < kVersionSize || !pread_all(fd, head, kVersionSize, 0))
        return refuse(ErrorInfo{62, "Input past end of file"});
    r.version = decode_le<float>(head);
    if (!kArchiveVersions.contains(r.version)) {
        r.status = TableFileRead::Status::wrong_version;
        write_debug_log(path + " has the version " + vb_cstr_single(r.version) +
                        ": the table stays as it was");
        report_wrong_file_version(path, r.version);
        return r;
    }
    const std::uint64_t body = length - kVersionSize;
    const std::size_t entries = table.size() / record_size;
    // Only whole records count, limited to what the table holds. With 100-byte records and a
    // 500-byte table, a body of 250 bytes gives 2 records and 50 tail bytes, and 3 entries are
    // emptied; a body of 730 gives 5 records and 230 extra bytes.
    r.records = static_cast<std::size_t>(std::min<std::uint64_t>(body / record_size, entries));
    if (body > table.size()) {
        r.extra_bytes = static_cast<std::size_t>(body - r.records * record_size);
    } else {
        r.tail_bytes = static_cast<std::size_t>(body % record_size);
    }
    // Read aside first: a read that fails part way leaves the table as it was.
    std::vector<std::uint8_t> records(r.records * record_size);
    if (!records.empty() && !pread_all(fd, records.data(), records.size(), static_cast<off_t>(kVersionSize)))
        return refuse(errno != 0 ? file_error_info(errno, "read") : ErrorInfo{62, "Input past end of file"});
    std::copy(records.begin(), records.end(), table.begin());
    // Entries after the last record read are zeroed; otherwise records of an earlier, longer file
    // would remain behind the new ones.
    std::fill(table.begin() + static_cast<std::ptrdiff_t>(records.size()), table.end(), std::uint8_t{0});
    r.status = TableFileRead::Status::read;
    std::string line =
        path + " - " + std::to_string(r.records) + " of " + std::to_string(entries) + " records";
    if (r.records < entries) line += ", the other " + std::to_string(entries - r.records) + " emptied";
    if (r.tail_bytes > 0)
        line += "; it ends inside a record: " + std::to_string(r.tail_bytes) + " bytes ignored";
    if (r.extra_bytes > 0)
        line += "; it is longer than the table: " + std::to_string(r.extra_bytes) + " bytes ignored";
    write_debug_log(line);
    return r;
}

// A value out of range takes its own default, not the nearest limit: a picture duration of 4000
// becomes 10, not 3600. load_settings calls this only when the record was read.
void check_settings_ranges(settings_record& s, studio_settings_block& studio) {
    if (studio.list_colour_scheme > 1) studio.list_colour_scheme = 0;
    if (studio.song_list_colour_scheme != 0 && studio.song_list_colour_scheme != 1)
        studio.song_list_colour_scheme = 0;
    if (studio.hit_end_months < 1 || studio.hit_end_months > 9) studio.hit_end_months = 2;
    if (s.picture_default_duration < 1 || s.picture_default_duration > 3600) s.picture_default_duration = 10;
    if (s.lookup_field_mask == 0) s.lookup_field_mask = 1726;
}

SettingsFiles::SettingsFiles(std::string app_folder, SettingsTables tables, SettingsPorts ports, CipherKey key,
                             std::string program_caption)
    : app_(std::move(app_folder)),
      t_(tables),
      p_(ports),
      key_(key),
      caption_(std::move(program_caption)) {
    // path() joins folder and file name without a separator, so the slash is ensured once here. An
    // empty folder stays empty, which makes the paths relative to the working directory.
    if (!app_.empty() && app_.back() != '/') app_ += '/';
}

// Names are compared exactly and without the folder, so a load and its save must use the same
// spelling. A name stays in the list for the life of the object.
bool SettingsFiles::unreadable(std::string_view file_name) const {
    return std::find(unreadable_.begin(), unreadable_.end(), file_name) != unreadable_.end();
}

bool SettingsFiles::read_table(std::string_view file_name, std::span<std::uint8_t> block, float version) {
    const std::string p = path(file_name);
    // Asked before the read because read_array_file returns false both for a missing file and for
    // a failed one. Only the failed one is remembered; a missing file can be created by the next
    // save.
    const bool exists = file_exists(p);
    // Read aside: a file that fails part way leaves the table with its defaults, as the log says.
    std::vector<std::uint8_t> staged(block.begin(), block.end());
    // The staged copy starts with the table's present contents, so a short file replaces only the
    // beginning and the rest keeps its defaults.
    const bool read = read_array_file(p, staged, {}, version);
    if (read) std::copy(staged.begin(), staged.end(), block.begin());
    if (exists && !read) {
        unreadable_.emplace_back(file_name);
        write_debug_log(p + " could not be read: the defaults are used and the file is kept as it is");
    }
    return read;
}

void SettingsFiles::write_table(std::string_view file_name, std::span<const std::uint8_t> block,
                                float version, FileAccess access) {
    if (unreadable(file_name)) {
        write_debug_log("Not saved: " + path(file_name) + " could not be read at start");
        return;
    }
    write_array_file(path(file_name), block, {}, version, access);
}

void SettingsFiles::load_fonts(const std::function<void(std::span<font_record>)>& reset_fonts) {
    const std::string p = path("VornaFonts.dat");
    if (!file_exists(p)) return;
    // Version 0 means that the file has no version in front: the first byte already belongs to the
    // first font. This read goes straight into the table, unlike read_table.
    if (!read_array_file(p, bytes_of(t_.fonts), {}, 0)) {
        unreadable_.emplace_back("VornaFonts.dat");
        // The table may hold part of the file: start from the defaults again.
        std::memset(t_.fonts.data(), 0, t_.fonts.size_bytes());
        // The caller's reset comes first. The built-in defaults fit only a table of 21 fonts, so a
        // table of another size without a callback stays zeroed.
        if (reset_fonts) {
            reset_fonts(t_.fonts);
        } else if (t_.fonts.size() == kFontCount) {
            default_fonts(t_.fonts.first<kFontCount>());
        }
    }
}

void SettingsFiles::save_fonts() { write_table("VornaFonts.dat", bytes_of(t_.fonts), 0); }

bool SettingsFiles::read_settings_record() {
    if (!read_table("VornaRemote.cfg", bytes_of(t_.settings), kVersion)) return false;
    const settings_record& s = *t_.settings;
    // The panel must be set before this call to be filled. The password is deciphered only for the
    // panel; the record keeps its stored form.
    if (panel_) {
        const std::string password = decipher_text(read_field(s.studio_password), key_);
        panel_->fill_connection_panel(read_field(s.studio_name), read_field(s.studio_address),
                                 std::to_string(s.studio_port), password);
    }
    return true;
}

void SettingsFiles::load_folder_list(std::span<const std::string_view> registered) {
    if (!p_.folders) return;
    // The saved list is loaded first, then the registered folders are joined to it one by one.
    p_.folders->percorsi_carica(path("VornaRemoteFolders.dat"));
    for (std::string_view folder : registered) p_.folders->aggiorna_percorsi(path(folder));
}

// The order matters: reading brings the device codes into range before the search uses them as
// indexes.
void SettingsFiles::load_cards(DeviceChangeLine line) {
    read_cards();
    find_moved_devices(line);
}

void SettingsFiles::load_shortcuts() {
    read_table("VornaRemoteKeyboard.cfg", bytes_of(t_.shortcuts), kVersion);
}

void SettingsFiles::load_settings(CardDeviceLookup lookup) {
    // 1-3. The settings record.
    if (read_settings_record()) {
        // Without a readable record the pre-listen card gets the system's default output instead.
        // The card file is read later, in step 5, so a stored card table replaces this choice.
        check_settings_ranges(*t_.settings, *t_.studio);
    } else if (const auto code = p_.devices ? p_.devices->default_output_device() : std::nullopt) {
        t_.cards[card_index::prelisten_output].card_device_code = *code;
    }

    // 4. The folder list.
    static constexpr std::string_view kRegistered[] = {"Download/Songs/", "Download/Songs/SongAnnouncement/",
                                                       "Download/Random/", "Download/AudioFiles/",
                                                       "Download/Spot/"};
    load_folder_list(kRegistered);

    // 5. The card table and the devices that moved.
    read_cards();
    // With `later`, the caller has to call find_moved_devices itself; until then the cards keep
    // their stored codes.
    if (lookup == CardDeviceLookup::at_load) find_moved_devices();

    // 6. The shortcut table.
    load_shortcuts();

    // 7. The font check.
    check_fonts();
}

void SettingsFiles::read_cards() {
    read_table("VornaRemoteDevices.cfg", bytes_of(t_.cards), kVersion);
    for (card_record& card : t_.cards) {
        // A code above 0 is the device's index plus one, so 500 stands for index 499, the last one
        // that find_moved_devices searches.
        if (card.card_device_code < -2 || card.card_device_code > 500) card.card_device_code = 0;
    }
}

void SettingsFiles::find_moved_devices(DeviceChangeLine line) {
    for (std::size_t i = 0; i < t_.cards.size(); ++i) {
        card_record& card = t_.cards[i];
        const std::int32_t code = card.card_device_code;
        const std::string stored = read_field(card.card_device_id);
        // A code below 1 has no device index, and without a stored identifier there is nothing to
        // search for.
        if (code < 1 || stored.empty() || !p_.devices) continue;
        const auto present = p_.devices->device_name(code - 1);
        // The system's name goes through cut_and_trim before it is compared with the identifier
        // from the record's field, here and in the search below.
        if (present && cut_and_trim(*present) == stored) continue;
        for (int j = 0; j < 500; ++j) {
            const auto name = p_.devices->device_name(j);
            // An index without a name does not end the search, as later indexes may still have
            // one. The first match wins, and with no match the card keeps its old code.
            if (!name || cut_and_trim(*name) != stored) continue;
            const std::string moved =
                " from index " + std::to_string(code - 1) + " to index " + std::to_string(j);
            write_debug_log(line == DeviceChangeLine::by_identifier
                                ? "Device index change: " + stored + moved
                                : "Device index change: " + read_field(card.card_device_name) + moved +
                                      " - ID=" + stored);
            // Back to the code counted from one: an identifier stored with code 3 (index 2) and
            // found at index 5 gives code 6. Only the table changes; the file follows with the
            // next save_cards.
            card.card_device_code = j + 1;
            break;
        }
    }
}

void SettingsFiles::check_fonts() {
    if (!p_.fonts) return;
    const LanguageTexts& texts = ui_texts();
    for (std::size_t i = 0; i < t_.fonts.size(); ++i) {
        const std::string name = read_field(t_.fonts[i].name);
        // Entries without a name are passed over, not reported as missing.
        if (name.empty() || p_.fonts->font_installed(name)) continue;
        p_.fonts->report_missing_font(caption_, texts.text(176) + kCrLf + name + kCrLf + texts.text(177));
        return;
    }
}

void SettingsFiles::save_settings_record() {
    // The settings hold the connection password: only the user may read them.
    write_table("VornaRemote.cfg", bytes_of(t_.settings), kVersion, FileAccess::owner_only);
}

void SettingsFiles::save_folder_list() {
    if (p_.folders) p_.folders->percorsi_salva();
}

void SettingsFiles::save_cards() { write_table("VornaRemoteDevices.cfg", bytes_of(t_.cards), kVersion); }

void SettingsFiles::save_shortcuts() {
    write_table("VornaRemoteKeyboard.cfg", bytes_of(t_.shortcuts), kVersion);
}

void SettingsFiles::save_font_table(std::string_view file_name) {
    // Written without a version, as load_fonts expects for the font table; adding one on one side
    // only would shift the whole table by 4 bytes.
    write_table(file_name, bytes_of(t_.fonts), 0);
}

void SettingsFiles::save_settings() {
    save_settings_record();
    save_folder_list();
    save_cards();
    save_shortcuts();
    save_font_table("VornaRemoteFonts.dat");
}

void SettingsFiles::load_column_state(const ColumnStateFile& file) {
    const std::string p = path(file.name);
    write_debug_log("Read " + p);
    if (!file_exists(p)) return;
    ErrorInfo e;
    const auto bytes = read_file_bytes(p, &e);
    if (!bytes) {
        unreadable_.emplace_back(file.name);
        write_debug_log(p + " could not be read: the defaults are used and the file is kept as it is");
        return;
    }
    ByteReader r(*bytes);
    const float version = r.f32();
    // A file too short for its version, or with another version where that is checked, leaves both
    // tables untouched and is not marked unreadable, so a later save may replace it.
    if (!r.ok() || (file.version_checked && !version_is(version, kVersion))) return;
    // Read only to step over it; the value is not used.
    if (file.leading_word) r.i32();
    auto fill = [&r](std::span<std::uint8_t> block) {
        // Limited to what is left, so a short file fills only the beginning. The widths take their
        // 3,131 x 4 = 12,524 bytes first, so with the leading word the choices start at byte
        // 12,532.
        const std::size_t n = std::min(block.size(), r.remaining());
        if (n > 0) r.read_bytes(block.first(n));
    };
    fill(bytes_of(t_.column_widths));
    fill(bytes_of(t_.csv_choices));
}

void SettingsFiles::save_column_state(const ColumnStateFile& file) {
    const std::string p = path(file.name);
    write_debug_log("Write " + p);
    // This function writes the file itself, not through write_table, so it needs its own check of
    // the unreadable names.
    if (unreadable(file.name)) {
        write_debug_log("Not saved: " + p + " could not be read at start");
        return;
    }
    std::vector<std::uint8_t> out;
    out.reserve(8 + t_.column_widths.size_bytes() + t_.csv_choices.size_bytes());
    append_le<float>(out, kVersion);
    if (file.leading_word) append_le<std::int32_t>(out, 0);
    // The order of these appends is the file layout that load_column_state reads back; change both
    // together.
    for (std::int32_t w : t_.column_widths) append_le<std::int32_t>(out, w);
    out.insert(out.end(), t_.csv_choices.begin(), t_.csv_choices.end());
    ErrorInfo e;
    // A failure here is only logged; no message window appears, unlike in write_array_file.
    if (!write_file_atomic(p, std::span<const std::uint8_t>(out), &e))
        write_debug_log("Error writing " + p + " - " + error_report_text(e));
}

void SettingsFiles::load_session_state() { load_column_state(kSessionStateFile); }

void SettingsFiles::save_session_state() {
    // The widths on screen are collected before the table is written. For an unreadable file this
    // is skipped, since the save below would refuse it anyway.
    if (p_.columns && !unreadable(kSessionStateFile.name)) {
        for (int list = 1; list <= 24; ++list) {
            const auto widths = p_.columns->column_widths(list);
            if (!widths) continue;
            for (std::size_t c = 0; c < widths->size() && c <= 100; ++c) {
                const double w = (*widths)[c];
                // A width of 32 or less is not stored, so the table keeps the earlier one. Column
                // 2 of list 3 goes to 3 + 31 x 2 = 65; the highest index, 24 + 31 x 100 = 3124,
                // still lies within the 3,131 entries.
                if (w > 32)
                    t_.column_widths[static_cast<std::size_t>(list) + 31 * c] =
                        static_cast<std::int32_t>(std::lround(w));
            }
        }
    }
    save_column_state(kSessionStateFile);
}

}  // namespace vorna
