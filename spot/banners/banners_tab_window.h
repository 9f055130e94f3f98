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
#include "spot/banners/banners_tab_hooks.h"
#include "spot/customers/spot_data_tables.h"
#include "spot/elements/element_windows.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace vorna {

class ChooserDialogs;
class CsvExports;
class ElementMedia;
class OperatorMessages;
class OperatorQuestions;
class SpotCalendar;
class SpotElementDescriber;
class SpotMainWindow;
class SpotPlacementWindows;
class StudioFileOffers;

// What the banners page works with besides its tables: the element description (descrivioggetto: a
// row's texts, colours and icon, at the present moment), the holiday calendar of the validity filter
// (check_calendario_spot), the audio engine (a video banner's length and cue points), the studio's
// upload list, the file dialog of a new banner (never waited for), the question window (removals,
// answers 11..14) and the message window, and the windows
// of the other pages: the calendar (63) and properties (64) windows on current_customer = the banner,
// current_break -2, and the CSV export of list 4 (66).
struct BannersTabPorts {
    const SpotElementDescriber& describer;
    SpotCalendar& calendar;
    ElementMedia& media;
    StudioFileOffers& offers;
    ChooserDialogs& dialogs;
    OperatorQuestions& questions;
    OperatorMessages& messages;
    SpotPlacementWindows& placement;
    SpotElementWindows& windows;
    CsvExports& csv;
};

class BannersTab final : public QObject {
public:
    // app_folder: <App>, with its final separator.
    BannersTab(SpotMainWindow& main, SpotDataTables& spot, const LanguageTexts& texts, std::string app_folder,
               BannersTabPorts ports, BannersTabHooks hooks = {});
    ~BannersTab() override;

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
    void message(const std::string& title, const std::string& text, int kind);
    // The banner's description at the present moment (descrivioggetto).
    std::string description(const playout_element& banner) const;

    SpotMainWindow& main_;
    SpotDataTables& spot_;
    const LanguageTexts& texts_;
    const std::string app_folder_;
    BannersTabPorts ports_;
    BannersTabHooks hooks_;
    std::string last_folder_;
    QPointer<QProcess> ffmpeg_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vorna
