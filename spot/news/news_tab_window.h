// The news page of the spot program's main window (list 3, search box, command bar 30..37): the
// studio's news list shown and searched, the chosen news put into the current break (only while the
// page was opened from the insert pop-up), news recorded, news files renamed and deleted here, at the
// studio and in every break, opened in the outside audio editor, the studio asked for its list. Every
// question is non-blocking with a call-back; the selected rows are walked one answer at a time.
//
// Threading contract: user-interface thread only. The main window outlives the tab.
#pragma once

// The records first: a record field is named like Qt's "slots" keyword macro.
#include "platform/text/language_texts.h"
#include "remote/playlists/break_tables.h"
#include "spot/customers/spot_data_tables.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorna {

class AudioEditing;
class BreakSchedule;
class ElementMedia;
class OperatorMessages;
class SpotMainWindow;
class SpotRecording;
class StudioFileOffers;
class StudioFileRequests;
class StudioSender;

// What the tab works with besides the tables: the studio (a rename goes as CMD_MEDIA_REPLACED, the
// list and missing news are asked for, imported news queued for upload), the manual recorder of
// button 31, the audio engine's sound_header1 for a news item's length and cue points, the outside
// audio editor of button 36, the break schedule an inserted news goes into, and the message window.
struct NewsTabPorts {
    StudioSender& studio;
    StudioFileRequests& requests;
    StudioFileOffers& offers;
    SpotRecording& recorder;
    ElementMedia& media;
    AudioEditing& editor;
    BreakSchedule& schedule;
    OperatorMessages& messages;
};

// The tab's own dialogs, answered later. Each one left empty is the Qt dialog.
struct NewsTabHooks {
    // The import's file dialog (several files): then gets the chosen paths, empty for none.
    std::function<void(const std::string& start_folder, std::function<void(std::vector<std::string>)> then)>
        choose_files;
    // An input box: then gets the text, or none when it was cancelled.
    std::function<void(const std::string& title, const std::string& prompt, const std::string& value,
                       std::function<void(std::optional<std::string>)> then)>
        ask_text;
    // A question with yes, no and cancel: then gets 6, 7 or 2.
    std::function<void(const std::string& text, std::function<void(int answer)> then)> ask;
};

class NewsTab final : public QObject {
public:
    // app_folder: <App>, with its final separator.
    NewsTab(SpotMainWindow& main, BreakTables& breaks, SpotDataTables& spot, const LanguageTexts& texts,
            std::string app_folder, NewsTabPorts ports, NewsTabHooks hooks = {});
    ~NewsTab() override;

    NewsTabHooks& hooks() { return hooks_; }

    // news_command_bar (30..37).
    void news_command_bar(int button);
    // refresh_news_list: list 3 from the list file, with the search text.
    void refresh_news_list(const std::string& path);
    // tbricercanotizia_KeyPress.
    void tbricercanotizia_KeyPress(int key);
    // The page shown: the list asked for while it is empty.
    void page_shown();
    // The studio's list (kind 24) or a news file (23) arrived.
    void news_file_received(const std::string& path, int kind);

    std::string list_path() const;
    // Button 32's work on the chosen files: each copied into the news folder, queued for the studio
    // and listed with its time and length.
    void import_news_files(const std::vector<std::string>& paths);

private:
    void insert_selected();
    void insert_next(std::vector<std::string> names, std::size_t at, bool inserted);
    void rename_next(std::vector<int> rows, std::size_t at);
    void delete_next(std::vector<int> rows, std::size_t at);
    void record_news(const std::vector<int>& rows);
    void edit_news(const std::vector<int>& rows);
    std::vector<int> selected_rows() const;
    std::string row_name(int row) const;
    void ask_text(const std::string& title, const std::string& prompt, const std::string& value,
                  std::function<void(std::optional<std::string>)> then);
    void ask(const std::string& text, std::function<void(int)> then);
    void message(std::string_view text, int kind);
    // object_in_sequence answered 0 (an item of that description valid today is in the current break),
    // and the break's maximum duration passed with the item's length: the question's text, "" none.
    std::string duplicate_question(const playout_element& e) const;
    std::string too_long_question(const playout_element& e) const;

    SpotMainWindow& main_;
    BreakTables& breaks_;
    SpotDataTables& spot_;
    const LanguageTexts& texts_;
    const std::string app_folder_;
    NewsTabPorts ports_;
    NewsTabHooks hooks_;
    std::string last_import_folder_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vorna
