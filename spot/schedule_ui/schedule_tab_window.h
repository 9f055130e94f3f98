// The schedule's two pages of the spot program's main window: the break list (list 0) with its
// filters, list events and command bar 0..9, the break contents list (list 1) with its filters,
// search, list events, drag and drop and command bar 10..17 and 255, the insert and edit pop-ups of
// break items, the purge of expired spots (menu 215), the date picker and the print period.
//
// The break list is a view on the break table itself (BreakListModel): a refresh works out which
// breaks are shown and in what order, and the texts of a row are made when the row is drawn.
//
// The windows of other parts (the break properties window, the band copy, the validity calendar, the
// element properties, the pickers, the pre-listen window, the CSV export) are the ScheduleTabParts
// the tab joins once the program's parts are there.
//
// Threading contract: user-interface thread only. The main window outlives the tab.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/forms/list_view.h"
#include "platform/text/language_texts.h"
#include "remote/records/settings_records.h"
#include "spot/schedule/break_writes.h"
#include "spot/schedule_ui/schedule_editor.h"
#include "spot/schedule_ui/schedule_item_popups.h"
#include "spot/schedule_ui/schedule_lists.h"

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vorna {

class AudioEditing;
class ChooserDialogs;
class CsvExports;
class CustomerCardSelection;
class OperatorMessages;
class PrelistenWindow;
class RemoteSearchHits;
class RemoteSearchWindows;
class SettingsSaving;
class SpeechWindows;
class SpotElementWindows;
class SpotItemPickers;
class SpotMainWindow;
class SpotPlacementWindows;
class SpotRecording;
class SpotTransferStart;
class StudioFileOffers;

// Lists 0 and 1: the schedule rows, each made when it is first drawn (or read).
class ScheduleRowsModel final : public ListModel {
public:
    // fill makes a row's texts, picture and colours.
    explicit ScheduleRowsModel(std::function<void(ScheduleRow& row)> fill, QObject* parent = nullptr);

    // Every row (one model reset).
    void set_schedule_rows(std::vector<ScheduleRow> rows);
    // Appends a row (a new break without a time yet); its number.
    int add_schedule_row(ScheduleRow row);
    const std::vector<ScheduleRow>& schedule_rows() const { return rows_; }
    std::int32_t break_of(int row) const;
    int row_of_break(std::int32_t b) const;
    // The row, made.
    const ScheduleRow& row_data(int row) const;
    // The breaks were written: every row's texts are made again when it is next drawn or read.
    void texts_outdated() { ++generation_; }
    // The views are told that every row changed (they draw the shown rows again).
    void repaint_rows();

    // ListModel.
    int row_count() const override { return static_cast<int>(rows_.size()); }
    QString text(int row, int column) const override;
    int icon(int row) const override;
    std::string tag(int row) const override;
    bool checked(int) const override { return false; }
    void set_checked(int, bool) override {}
    CellColours cell_colours(int row, int column) const override;
    QString row_text(int row) const override;
    int find_tag(const std::string& tag) const override;
    void sort_rows(int column, bool ascending) override;
    void clear_rows() override { set_schedule_rows({}); }
    void remove_row(int row) override;
    void remove_rows_tagged(std::string_view tag) override;

private:
    std::function<void(ScheduleRow&)> fill_;
    mutable std::vector<ScheduleRow> rows_;
    std::uint64_t generation_ = 0;  // moved by texts_outdated
};

// The program's other parts the tab's commands open. Each may be null (a tab without the program
// around it): its commands then open nothing.
struct ScheduleTabParts {
    SpotElementWindows* element_windows = nullptr;   // the break and element properties, the band copy
    SpotPlacementWindows* placement = nullptr;       // the validity calendar
    CsvExports* csv = nullptr;                       // build_csv_export_window of lists 0 and 1
    PrelistenWindow* prelisten = nullptr;            // apri_preascolto (with the AutoPlay setting)
    AudioEditing* audio_editor = nullptr;            // the edit pop-up's 23
    SpotTransferStart* transfers = nullptr;          // the edit pop-up's 25 (fetch) and 26 (send)
    SpeechWindows* speech = nullptr;                 // the insert pop-up's 8
    SpotRecording* recorder = nullptr;               // the insert pop-up's 15, the edit pop-up's 24
    SpotItemPickers* pickers = nullptr;              // the pop-ups' other pickers
    RemoteSearchWindows* remote_search = nullptr;    // the insert pop-up's 29
    RemoteSearchHits* search_hits = nullptr;         // its hit list and their insert
    CustomerCardSelection* customer_card = nullptr;  // the edit pop-up on the customer card's list
    SettingsSaving* settings = nullptr;              // the purge records its month at once
    StudioFileOffers* uploads = nullptr;             // the upload list of the placed files
};

class ScheduleTab final : public QObject, public SpotItemPopups, public BreakWatch {
public:
    // editor: the edits' questions and messages (the tab's too) and what they place files with;
    // app_folder: the program folder with its trailing "/"; looks: descrivioggetto for the lists
    // (null: plain_item_look); dialogs: the file dialogs (null: the Qt dialogs over the main window).
    ScheduleTab(SpotMainWindow& main, BreakTables& breaks, SpotDataTables& spot, settings_record& settings,
                const LanguageTexts& texts, BreakSchedule& schedule, ScheduleEditorParts editor,
                std::string app_folder, const ItemLooks* looks = nullptr, ChooserDialogs* dialogs = nullptr);
    ~ScheduleTab() override;

    // The program's other parts, once they are all there.
    void join(ScheduleTabParts parts);

    ScheduleEditor& editor() { return editor_; }
    ScheduleRowsModel& break_model() { return *break_model_; }
    ListView* break_list() const { return list0_; }
    ListView* content_list() const { return list1_; }
    const std::vector<ScheduleRow>& content_rows() const { return content_model_->schedule_rows(); }

    // The refreshes (only while their page is shown) and the combos.
    void refresh_sequence_list();
    void refresh_sequence_content_list();
    void cblistaorari_aggiorna();
    void cbvisualizza_aggiorna();
    void cblistaorari_Click(int index);
    void cbvisualizza_Click(int index);
    void cbelencooggetti_Click(int index);
    void tbricercaoggetto_KeyPress(int key);
    void scorrioggetti_Click(int index, bool down);

    // The command bars.
    void schedule_command_bar(int button);
    void sequence_content_command_bar(int code);

    // The list events of lists 0 and 1.
    void playlistview_Click(int list);
    void playlistview_ItemClick(int list, int row);
    void playlistview_DblClick(int list, int x);
    void playlistview_ColumnClick(int list, int column);
    void playlistview_MouseDown(int list, int button, int x, int y);
    void playlistview_MouseUp(int list, int button, int x, int y);
    void begin_drag(int list);
    int drag_source_list() const { return drag_source_list_; }
    // The remote search window's result list (list 6): its drags drop onto the contents list.
    void adopt_search_list(ListView* list);

    // The pop-ups.
    void open_item_popup(int list);
    void build_insert_remove_popups(int mode);
    void cmdinserimento_MouseDown(int index, int button);
    // The recorder's hand-back (100..103) of a recorded file.
    void recorded_file(int index, const std::string& path) override;
    // The item at current_break (or current_customer) and current_slot, nullptr when none.
    const playout_element* current_item() const;
    // SpotItemPopups (the customer card's list).
    void open_customer_popup(int mode) override;
    void run_customer_command(int index) override;
    void show_airing(std::int32_t brk, int slot) override;
    QWidget* insert_popup() const { return popups_[0]; }
    QWidget* edit_popup() const { return popups_[1]; }

    // Menu 215 and the once-a-month offer (purge_due: the month differs from the last purge's).
    void purge_expired_spots();
    bool purge_due() const;

    // The date picker on a date label: chosen gets the day the label takes.
    void show_date_picker(std::int32_t label_day, std::function<void(std::int32_t day)> chosen);
    QWidget* date_picker() const { return picker_; }
    void okvisualizzadata_Click();
    // periododistampa: the print period window; then gets the two days, or none when it was closed.
    void periododistampa(std::int32_t first_day, std::int32_t last_day,
                         std::function<void(std::optional<PrintPeriod>)> then);
    QWidget* print_period_window() const { return period_; }
    void cmdokstampa_Click();

    // apply_grid_lines: the grid lines of the main window's lists from the show-grid setting.
    void apply_grid_lines();

    // BreakWatch: the rows of both lists show what the breaks hold now (their texts are made again,
    // the views repainted once on the next turn of the event loop however many writes came).
    void breaks_written() override;

    // What the element windows ask after a change: the tab shown refreshed; the break list with its
    // time and band filters; the band filter showing a renamed band; the contents of one break time.
    void refresh_current_tab();
    void refresh_break_lists();
    void rename_shown_band(const std::string& name);
    void show_break_contents(std::int32_t time_of_day);

private:
    void open_break_window();
    // The next slice of the pass that works out every break's expected duration after a refresh.
    void post_durations();
    // The drag is over: the normal pointer, no source list.
    void end_drag();
    void connect_lists();
    void connect_filters();
    std::vector<SlotRef> selected_content_items() const;
    // The drop of list 6's selected hits on a row of the contents list.
    void drop_search_hits(int target_row);
    std::vector<std::int32_t> selected_slots_of(std::int32_t brk) const;
    std::optional<std::string> band_filter(int index) const;
    void set_caption_for_break(std::int32_t b);
    bool page_shown(int page) const;
    void show_message(std::string_view title, std::string_view text, int kind);
    // open_calendar_window on the current break's band or item, without hours.
    void open_calendar(const std::string& title);
    void prelisten(const playout_element& item);
    // The pickers and windows of the insert and edit pop-ups (5, 7, 8, 10..15, 24).
    void open_popup_window(int button);
    void choose_files(int command);
    void run_insert_command(int index);
    const ScheduleRow* content_row(int row) const;
    std::int32_t today() const;

    SpotMainWindow& main_;
    BreakTables& breaks_;
    SpotDataTables& spot_;
    settings_record& settings_;
    const LanguageTexts& texts_;
    BreakSchedule& schedule_;
    OperatorMessages& messages_;
    const ItemLooks* looks_ = nullptr;
    ScheduleTabParts parts_;
    ScheduleEditor editor_;
    ChooserDialogs* dialogs_ = nullptr;
    // Owned by their views (the main window's lists).
    QPointer<ScheduleRowsModel> break_model_;
    QPointer<ScheduleRowsModel> content_model_;
    std::int32_t break_day_ = 0;      // the day the break list's rows are made for
    std::int32_t content_day_ = 0;    // the contents list's reference day
    bool durations_pending_ = false;  // a slice of the break durations' pass is posted
    bool repaint_pending_ = false;    // the repaint after a write of the breaks is posted
    std::size_t durations_from_ = 0;  // the next break of that pass
    ListView* list0_ = nullptr;
    ListView* list1_ = nullptr;
    QComboBox* times_[2]{};
    QComboBox* bands_[2]{};
    QComboBox* states_[2]{};
    QLineEdit* search_ = nullptr;
    int sorted_count_ = -1;
    int drag_source_list_ = -1;
    int list_sort_order_ = 0;
    int popup_list_ = 1;
    QPointer<ListView> search_list_;
    std::string last_file_folder_;  // the file dialogs' start folder (not a minilist's)
    std::unique_ptr<ChooserDialogs> own_dialogs_;
    QPointer<QWidget> popups_[2];
    QPointer<QLabel> paste_caption_;
    QPointer<QWidget> picker_;
    QCalendarWidget* picker_calendar_ = nullptr;
    QLabel* picker_label_ = nullptr;
    std::function<void(std::int32_t)> picker_chosen_;
    bool picker_every_year_ = false;
    QPointer<QWidget> period_;
    QLabel* period_labels_[2]{};
    std::int32_t period_days_[2]{};
    std::function<void(std::optional<PrintPeriod>)> period_then_;
};

}  // namespace vorna
