// The banners page of the spot program's main window (list 4, search box, validity filter, command
// bar 60..67): the banner table listed and searched; a banner added into the first free entry (a full
// table refuses with a message) or its file replaced, a picture or GIF that the audio library cannot
// open first turned into an MP4 by ffmpeg (run with an argument list, its end awaited without blocking
// the event loop), the file copied into Download/Banners/ and queued for the studio; banners removed
// after a question; the calendar and properties windows on a banner.
//
// Threading contract: user-interface thread only. The main window outlives the tab.
#pragma once

// The records first: a record field is named like Qt's "slots" keyword macro.
#include "platform/text/language_texts.h"
#include "spot/customers/spot_data_tables.h"
#include "spot/elements/element_windows.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QProcess;

namespace vorna {

class SpotMainWindow;

// What a row of the banner list shows of a banner.
struct BannerRowLook {
    std::string description;
    std::string extra;
    std::uint32_t back = 0xFFFFFF;
    std::uint32_t fore = 0;
    int icon = 0;
};

// What the banners page asks of its owner, the banners part: the file dialog, the outside program, the
// studio's upload list, the audio engine, the element description, the validity check, the question
// and message windows, and the calendar, properties and CSV export windows.
struct BannersTabHooks {
    std::string app_folder;  // <App>, with its final separator
    std::function<std::int32_t()> today;
    // The file dialog: then gets the chosen path, or none. Default: a Qt file dialog.
    std::function<void(const std::string& start_folder, std::function<void(std::optional<std::string>)> then)>
        choose_file;
    // Whether the audio library opens the file. Default: every file but a picture.
    std::function<bool(const std::string& path)> audio_opens;
    // ffmpeg's path, "" when missing. Default: ffmpeg on the search path (the system's package).
    std::function<std::string()> ffmpeg;
    std::function<void(const std::string& path, int kind)> upload;
    // The length and cue points of a video banner.
    std::function<void(playout_element& element)> read_media;
    // descrivioggetto at the present moment, and whether the banner is valid now (check_calendario_spot).
    std::function<BannerRowLook(const playout_element& banner)> describe;
    std::function<bool(const playout_element& banner)> valid_now;
    // The question with four buttons (answers 11..14).
    std::function<void(const std::string& text, const std::string& buttons, std::function<void(int)> then)>
        ask_with_buttons;
    std::function<void(std::string_view title, std::string_view text, int kind)> show_message;
    // The calendar (63) and properties (64) windows on current_customer = the banner, current_break -2.
    std::function<void(const std::string& title, std::int32_t banner)> open_calendar;
    // The banners selected, as (banner, slot 0, icon) rows.
    std::function<void(std::span<const SelectedItemRow> rows)> open_properties;
    std::function<void()> open_configuration_folders;
    // build_csv_export_window for the banners list.
    std::function<void()> csv_export;
};

class BannersTab final : public QObject {
public:
    BannersTab(SpotMainWindow& main, SpotDataTables& spot, const LanguageTexts& texts, BannersTabHooks hooks);
    ~BannersTab() override;

    BannersTabHooks& services() { return services_; }

    // banner_command_bar (60..67).
    void banner_command_bar(int button);
    // refresh_banner_list: list 4 while the banners page is shown.
    void refresh_banner_list();
    void tbricercabanners_KeyPress(int key);
    // The add (60) or replace (61) of a chosen file; done gets the banner index (0 nothing stored).
    void add_banner_file(int button, const std::string& path, std::function<void(int index)> done = {});

private:
    void store_banner(int index, const std::string& path, std::function<void(int)> done);
    void remove_next(std::vector<int> rows, std::size_t at, bool all, int first_removed);
    int banner_of_row(int row) const;
    void select_banner(int index);
    void message(std::string_view title, std::string_view text, int kind);

    SpotMainWindow& main_;
    SpotDataTables& spot_;
    const LanguageTexts& texts_;
    BannersTabHooks services_;
    std::string last_folder_;
    QPointer<QProcess> ffmpeg_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vorna
