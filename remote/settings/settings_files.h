// The programs' settings files in <App>: VornaRemote.cfg (settings record), VornaRemoteDevices.cfg
// (card table), VornaRemoteKeyboard.cfg (shortcut table), VornaFonts.dat / VornaRemoteFonts.dat (font
// table) and the list-column state (VornaTemp.dat of the main program, VornaSpotRemoteCsv.cfg of the
// spot program), with the raw block reader and writer and the version reader every data file of the
// programs goes through. Each file has its step (read_settings_record, load_cards, ...); the main
// program's load_settings and save_settings run them in its order, the spot program runs them in its
// own with its own rules.
//
// The files are raw little-endian images of fixed tables; most start with the f32 version 1.81, which
// is skipped, not tested, when they are read: a shorter file fills only the beginning of its table
// and bytes beyond the table are ignored, so files of older and newer layouts load. Every write goes
// to a temporary file that is renamed over the old one. A file that exists but could not be read is
// never written back by save_settings or save_session_state: the tables would only hold defaults.
//
// Threading contract: user-interface thread only (the tables belong to the program's state object).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/record_file.h"
#include "platform/text/text_cipher.h"
#include "remote/records/card_record.h"
#include "remote/records/settings_records.h"
#include "remote/settings/connection_panel_values.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/font_check.h"
#include "remote/settings/list_column_widths.h"
#include "remote/settings/sound_devices.h"

namespace vorna {

inline constexpr std::size_t kCardCount = 47;
inline constexpr std::size_t kShortcutCount = 351;
inline constexpr std::size_t kFontCount = 21;               // the main program's; the spot program uses 5
inline constexpr std::size_t kColumnWidthCount = 31 * 101;  // list l + 31 x column c
inline constexpr std::size_t kCsvChoiceCount = 24 * 64;     // list k + 24 x column c

// The raw reader: skips the 4-byte version when version > 0, then fills block1 and block2 (when not
// empty) with what the file holds. false when the file does not exist (nothing logged) or on a read
// error (message titled UI text 19; the blocks keep what was read before the error).
bool read_array_file(const std::string& path, std::span<std::uint8_t> block1, std::span<std::uint8_t> block2,
                     float version);
// The raw writer: the version when > 0, then both blocks, as one atomic replacement. false on a
// write error (message titled UI text 19 with UI text 191). A file that holds a password is written
// FileAccess::owner_only.
bool write_array_file(const std::string& path, std::span<const std::uint8_t> block1,
                      std::span<const std::uint8_t> block2, float version,
                      FileAccess access = FileAccess::usual);
// The f32 in the first 4 bytes of a data file (0 when the file does not exist or is shorter).
float vornadatversion(const std::string& path);

// A table file of the studio's data that the configuration package brings (Banners.dat,
// VornaLiners.cfg, VornaAgenda.dat): the f32 version, then the table's records. Unlike
// read_array_file, and as the customers and sequences readers do, the version is checked (8.43..8.81)
// and the file is measured in whole records: the table takes the file's records and its entries
// beyond them are emptied (zero), so that nothing of an earlier load stays mixed in. Each case is
// logged: the records read, a last record cut short, bytes beyond the table. A missing file, a file
// shorter than its version, a refused version (message: report_wrong_file_version) or a read error
// (message titled UI text error_title) leave the table as it was.
struct TableFileRead {
    enum class Status { read, missing, unreadable, wrong_version };
    Status status = Status::missing;
    float version = 0.0f;
    std::size_t records = 0;      // read into the table; the entries after them were emptied
    std::size_t tail_bytes = 0;   // of a last record the file cuts short, not read
    std::size_t extra_bytes = 0;  // after the table's last entry, not read
};
TableFileRead read_table_file(const std::string& path, std::span<std::uint8_t> table, std::size_t record_size,
                              int error_title = 19);

// The tables the settings files mirror, owned by the program's state object. The font table and the
// CSV column choices are as long as the program keeps them (21 fonts and 24 lists of 64 columns in the
// main program, 5 fonts and 5 lists in the spot program).
struct SettingsTables {
    settings_record* settings = nullptr;
    studio_settings_block* studio = nullptr;
    std::span<card_record, kCardCount> cards;
    std::span<shortcut_entry, kShortcutCount> shortcuts;
    std::span<font_record> fonts;
    std::span<std::int32_t, kColumnWidthCount> column_widths;
    std::span<std::uint8_t> csv_choices;
};

// A file of the list-column state: the f32 version 1.81, an i32 0 when leading_word, the 3,131 column
// widths, then the CSV column choices.
struct ColumnStateFile {
    std::string_view name;
    bool leading_word = false;
    bool version_checked = false;  // another version leaves the tables as they are
};
inline constexpr ColumnStateFile kSessionStateFile{"VornaTemp.dat", true, true};

// How a card whose device moved to another index is logged: "Device index change: <identifier> from
// index i to index j", or with the card's name first and " - ID=<identifier>" after.
enum class DeviceChangeLine { by_identifier, by_card_name };

// When load_settings looks for the cards' devices in the sound system's list: at once, or when the
// caller calls find_moved_devices (the list is made on a thread of its own meanwhile).
enum class CardDeviceLookup { at_load, later };

// The parts of the program the settings files reach. Each may be null (a test's program of a few
// parts, the spot program): then its step is left out, as said for each.
struct SettingsPorts {
    SoundDevices* devices = nullptr;      // null: the pre-listen card keeps its code, no device moves
    FolderDirectory* folders = nullptr;   // null: no folder list is read, joined or written
    FontCheck* fonts = nullptr;           // null: the fonts are not checked
    ListColumnWidths* columns = nullptr;  // null: VornaTemp.dat keeps the width table as it is
};

// The settings files of one data folder and what happened when they were read.
class SettingsFiles {
public:
    // app_folder ends with "/"; program_caption is the program's name, a blank and its version.
    SettingsFiles(std::string app_folder, SettingsTables tables, SettingsPorts ports, CipherKey key,
                  std::string program_caption);

    // The main window's connection panel, once it is there: read_settings_record shows the studio
    // of the settings in it (null: in none).
    void set_connection_panel(ConnectionPanelValues* panel) { panel_ = panel; }

    std::string path(std::string_view file_name) const { return app_ + std::string(file_name); }

    // VornaFonts.dat over the font table; reset_fonts restores the defaults when it exists but cannot
    // be read (default: the main program's default_fonts).
    void load_fonts(const std::function<void(std::span<font_record>)>& reset_fonts = {});
    // VornaFonts.dat: the raw image of the whole font table, without a version number (the spot
    // program writes it after each font change of its configuration window).
    void save_fonts();
    // The main program: the settings record (with check_settings_ranges), the folder list, the card
    // table with its device remapping (with `later`, the device codes are checked and the moved devices
    // are looked for in find_moved_devices), the shortcut table, and the font check.
    void load_settings(CardDeviceLookup lookup = CardDeviceLookup::at_load);
    // A card whose device identifier is found at another index of the device list takes that index.
    void find_moved_devices(DeviceChangeLine line = DeviceChangeLine::by_identifier);
    // The main program: the record, folder list, cards, shortcuts and VornaRemoteFonts.dat (not
    // VornaFonts.dat).
    void save_settings();
    // The main program's VornaTemp.dat.
    void load_session_state();
    void save_session_state();

    // The steps. VornaRemote.cfg into the record; when it was read, the connection panel is filled.
    bool read_settings_record();
    // The folder list, then the registered folders (relative to <App>) join it.
    void load_folder_list(std::span<const std::string_view> registered);
    // VornaRemoteDevices.cfg, then a device code outside -2..500 becomes 0 and a card whose device
    // identifier is found at another index takes that index.
    void load_cards(DeviceChangeLine line = DeviceChangeLine::by_identifier);
    void load_shortcuts();
    void load_column_state(const ColumnStateFile& file);
    // Only the first font of the table that is not installed is reported.
    void check_fonts();
    void save_settings_record();
    void save_folder_list();
    void save_cards();
    void save_shortcuts();
    void save_font_table(std::string_view file_name);
    void save_column_state(const ColumnStateFile& file);

    // Files that existed but could not be read, which no save overwrites.
    bool unreadable(std::string_view file_name) const;

private:
    bool read_table(std::string_view file_name, std::span<std::uint8_t> block, float version);
    void write_table(std::string_view file_name, std::span<const std::uint8_t> block, float version,
                     FileAccess access = FileAccess::usual);
    // VornaRemoteDevices.cfg; a device code outside -2..500 becomes 0.
    void read_cards();

    std::string app_;
    SettingsTables t_;
    SettingsPorts p_;
    ConnectionPanelValues* panel_ = nullptr;
    CipherKey key_;
    std::string caption_;
    std::vector<std::string> unreadable_;
};

// Range checks of the record and the studio block after VornaRemote.cfg was read.
void check_settings_ranges(settings_record& settings, studio_settings_block& studio);

}  // namespace vorna
