// The spot program's settings files.
#include "spot/main/spot_settings.h"

#include <cmath>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/records/date_value.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/studiolink/studio_settings_loader.h"

namespace vorna {

namespace {

// Loads, checks and saves the spot program's settings, all held in the shared SpotState that the
// settings files work on. Loading reads the files first and only then checks the folders and hands
// the stored widths to the lists; saving runs the other way and collects the widths before it
// writes. The studio's block is loaded separately, when it has arrived. The windows are reached
// through ports, and a port called from here is tested for null first, so a missing window only
// drops its step.
constexpr std::size_t kSpotStudioBlockBytes = 50'012;
// The lists whose column widths VornaSpotRemoteCsv.cfg keeps: breaks, break contents, customers,
// news, banners.
constexpr int kSpotColumnLists = 5;

// A pair of backslashes anywhere in the text counts, not just at its start: \\server\spots is a
// network path, C:\Spots is not.
bool is_network_path(const std::string& folder) { return folder.find("\\\\") != std::string::npos; }

}  // namespace

// The first two entries point into the state itself, so the state must outlive whoever holds these
// tables. Of the font table only the first kSpotFonts entries are handed over.
SettingsTables spot_settings_tables(SpotState& state) {
    return SettingsTables{&*state.config.settings,
                          &*state.config.studio_settings,
                          state.audio.vornacard.all(),
                          state.config.shortcut_table.all(),
                          state.config.font_table.all().first(kSpotFonts),
                          state.config.list_column_widths.all(),
                          state.program.csv_column_flags.all()};
}

SpotSettings::SpotSettings(SpotState& state, SpotSettingsPorts ports, OperatorMessages& messages, CipherKey key,
                           std::string caption)
    : state_(state), ports_(ports), messages_(messages) {
    folders_ = std::make_unique<FolderList>(
        FolderTable{state.config.folder_texts.all(), state.config.folder_last_use.all()}, app_folder(), 384);
    // Entry 0 is the download folder the studio's delete orders search first: never emptied.
    folders_->keep_entry_zero(true);
    // The directory works on the folder list and the settings files get a pointer to the
    // directory, so the three are made in this order. The members are declared in the same order,
    // which destroys them in reverse, users first.
    folder_directory_ = std::make_unique<FolderListDirectory>(*folders_);
    SettingsPorts files;
    files.folders = folder_directory_.get();
    files.devices = ports_.devices;
    files.fonts = ports_.fonts;
    files_ = std::make_unique<SettingsFiles>(app_folder(), spot_settings_tables(state), files, key,
                                             std::move(caption));
}

void SpotSettings::aggiorna_percorsi(std::string& path, bool quiet) {
    path = folders_->aggiorna_percorsi(path, quiet);
}

// The order of the steps matters: the folder list of step 5 must be in memory before step 10
// checks it, and the widths of step 7 before step 11 applies them. The range corrections of step 3
// also run when the record could not be read, so the values in memory are valid either way.
void SpotSettings::caricaconfigurazione() {
    settings_record& s = *state_.config.settings;
    // 1, 2.
    if (files_->read_settings_record()) {
        if (s.spot_purge_months == 0) s.spot_purge_months = 1;
        // Left out when the record was not read; step 9 applies the grid lines in both cases.
        if (ports_.grid_lines) ports_.grid_lines->apply_grid_lines(s.remote_list_grid_lines != 0);
    }
    // 3.
    if (s.spot_purge_month < 1 || s.spot_purge_month > 12) {
        // A month such as 0 or 13 becomes the current month, or January when today's date cannot
        // be split.
        const auto today_date = split_date_value(today());
        s.spot_purge_month = today_date ? today_date->month : 1;
    }
    // The limits themselves are allowed: 1 and 3600 stay, 0 and 3601 both become 10.
    if (s.picture_default_duration < 1 || s.picture_default_duration > 3600) s.picture_default_duration = 10;
    // Only 1 and 2 are turned into 0 here; a position of 3 or more is kept as stored.
    if (s.spot_card_first_position == 1 || s.spot_card_first_position == 2) s.spot_card_first_position = 0;
    if (s.spot_card_second_position == 1 || s.spot_card_second_position == 2) s.spot_card_second_position = 0;
    // 4, 5.
    static constexpr std::string_view kRegistered[] = {"Download/AudioFiles/", "Download/Spot/"};
    files_->load_folder_list(kRegistered);
    // 6.
    files_->load_cards(DeviceChangeLine::by_card_name);
    // 7.
    files_->load_column_state(kSpotColumnsFile);
    // 8.
    files_->load_shortcuts();
    // 9.
    if (ports_.grid_lines) ports_.grid_lines->apply_grid_lines(s.remote_list_grid_lines != 0);
    // 10.
    check_folder_list();
    // 11.
    restore_column_widths();
    // 12.
    files_->check_fonts();
}

void SpotSettings::check_folder_list() {
    const LanguageTexts& texts = state_.config.texts;
    // Starts at 1, so entry 0, which the constructor protects, is never checked or emptied here.
    for (int i = 1; i <= kLastFolderEntry; ++i) {
        const std::string folder = folders_->folder(i);
        if (cut_and_trim(folder).empty()) continue;
        // Shown and logged before the disk is asked, so the label names the folder that is being
        // waited for.
        const std::string line = texts.text(640) + " " + std::to_string(i) + " - " + folder;
        if (ports_.progress) ports_.progress->set_progress_label(line);
        write_debug_log(line);
        if (path_is_folder(existing_local_path(folder), 0)) continue;
        // Reached only by a folder that was not found. One on the network may just be switched
        // off, so it stays; a local one is taken as gone.
        if (is_network_path(folder)) {
            write_debug_log("Network folder " + folder + " not reachable: kept in the list");
            continue;
        }
        // Emptied in place rather than removed, so the other entries keep their numbers: when
        // entry 3 goes, entry 4 is still entry 4.
        state_.config.folder_texts[static_cast<std::size_t>(i)].clear();
    }
    if (ports_.progress) ports_.progress->hide_progress();
}

// The width table's entry (k, c) of list k = 0..4 and column c counted from 1; a stored width of 1 or
// less leaves the column as it is.
void SpotSettings::restore_column_widths() {
    if (!ports_.columns) return;
    for (int k = 0; k < kSpotColumnLists; ++k) {
        const auto widths = ports_.columns->column_widths(k);
        if (!widths) continue;
        // Element 0 of the widths is not used: a size of 4 means columns 1, 2 and 3. The second
        // limit stops at column 100 of a list.
        for (std::size_t c = 1; c < widths->size() && c <= 100; ++c) {
            const std::int32_t w = state_.config.list_column_widths[SettingsState::column_width_index(
                static_cast<std::size_t>(k), c)];
            if (w > 1) ports_.columns->set_column_width(k, static_cast<int>(c), w);
        }
    }
}

void SpotSettings::collect_column_widths() {
    if (!ports_.columns) return;
    for (int k = 0; k < kSpotColumnLists; ++k) {
        const auto widths = ports_.columns->column_widths(k);
        if (!widths) continue;
        // Same bounds as in restore_column_widths, so a width returns to the column it came from.
        // Widths are rounded to whole numbers, 79.6 to 80. A list that gives no widths is passed
        // over and keeps its earlier entries in the table.
        for (std::size_t c = 1; c < widths->size() && c <= 100; ++c)
            state_.config.list_column_widths[SettingsState::column_width_index(static_cast<std::size_t>(k), c)] =
                static_cast<std::int32_t>(std::lround((*widths)[c]));
    }
}

void SpotSettings::salvaconfigurazione() {
    // Must come before save_column_state, which would otherwise write the widths as they were at
    // the last load or save.
    collect_column_widths();
    files_->save_settings_record();
    files_->save_folder_list();
    files_->save_cards();
    files_->save_column_state(kSpotColumnsFile);
}

bool SpotSettings::caricaconfigstudio() {
    StudioSettingsHooks hooks;
    const LanguageTexts& texts = state_.config.texts;
    hooks.text = [&texts](int n) { return texts.text(n); };
    hooks.message_box = [this](const std::string& title, const std::string& text) {
        messages_.show_message(title, text, kMessageError);
    };
    // No end request: the program goes on without the studio's settings.
    hooks.apply_list_looks = [this] {
        // The block is looked up when the hook runs, not when it is set, so the colours are those
        // in the block at that moment.
        const studio_settings_block& b = *state_.config.studio_settings;
        if (ports_.meters) ports_.meters->apply_meter_colours(b.meter_back_colour, b.meter_bar_colour);
    };
    hooks.block_bytes = kSpotStudioBlockBytes;
    hooks.song_announcement_folder = false;
    const bool read = load_studio_settings(*state_.config.studio_settings, hooks);
    if (!read) {
        // The folders are this installation's whether or not the block was read.
        studio_settings_block& b = *state_.config.studio_settings;
        write_field(b.static_video_folder, "\\Download\\VideoStatic\\");
        write_field(b.cover_folder, "\\Download\\Pictures\\");
    }
    return read;
}

}  // namespace vorna
