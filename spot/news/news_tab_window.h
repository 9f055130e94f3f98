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

class SpotMainWindow;
class SpotRecording;
class StudioSender;

struct NewsTabServices {
    std::string app_folder;  // <App>, with its final separator
    std::function<std::int32_t()> today;
    std::function<void(const std::string& name, int kind)> request_file;
    // The studio's upload list (upload_list_add).
    std::function<void(const std::string& path, int kind)> upload;
    // The import's file dialog (several files): then gets the chosen paths, empty for none. Default:
    // a Qt file dialog.
    std::function<void(const std::string& start_folder, std::function<void(std::vector<std::string>)> then)>
        choose_files;
    // The length and cue points of a news item (sound_header1).
    std::function<void(playout_element& element)> read_media;
    // edit_current_object_list (0, replace_mode) on the current break: -1 room made, 0 refused.
    std::function<int()> open_slot;
    // autoset_calendar_from_sequence of a new item, and replace_object of a replacement.
    std::function<void(playout_element& element, std::int32_t break_index)> fit_calendar;
    std::function<void()> replace_object;
    // object_in_sequence answered 0 (an item of that description valid today is in the break), and
    // the break's maximum duration passed with the item's length: the question's text, "" none.
    std::function<std::string(const playout_element& element)> duplicate_question;
    std::function<std::string(const playout_element& element)> too_long_question;
    // An input box: then gets the text, or none when it was cancelled. Default: a Qt input dialog.
    std::function<void(const std::string& title, const std::string& prompt, const std::string& value,
                       std::function<void(std::optional<std::string>)> then)>
        ask_text;
    // A question with yes, no and cancel: then gets 6, 7 or 2. Default: a message box.
    std::function<void(const std::string& text, std::function<void(int answer)> then)> ask;
    // Button 36: a news file in the outside audio editor (edit_in_audio_editor); the owner always
    // gives it.
    std::function<void(const playout_element& element)> edit_in_audio_editor;
    std::function<void(std::string_view title, std::string_view text, int kind)> show_message;
    std::function<void(const std::string& title)> set_window_title;
};

class NewsTab final : public QObject {
public:
    // A rename goes to studio (CMD_MEDIA_REPLACED); button 31 opens the manual recorder on a news
    // element.
    NewsTab(SpotMainWindow& main, BreakTables& breaks, SpotDataTables& spot, const LanguageTexts& texts,
            StudioSender& studio, SpotRecording& recorder, NewsTabServices services);
    ~NewsTab() override;

    NewsTabServices& services() { return services_; }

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

    SpotMainWindow& main_;
    BreakTables& breaks_;
    SpotDataTables& spot_;
    const LanguageTexts& texts_;
    StudioSender& studio_;
    SpotRecording& recorder_;
    NewsTabServices services_;
    std::string last_import_folder_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vorna
