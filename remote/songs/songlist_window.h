// The song archive window `songlist` on the main window's first page: song list 20 (every song) and
// list 21 (the last search's result, shown over list 20), both views on one kind of model that reads
// the song table itself (no item per row: a row is a song index, its texts are made when they are
// painted); the control frame with the insert and append buttons 52 and 53, the filter frame
// frfiltrocanzoni with the search buttons 50 and 51, the scroll frame with the column chooser, and
// the alphabet bar; the column chooser regolavistacanzoni; the search, the list commands of the
// right-click menu and the song menu's commands.
//
// What the window needs of the rest of the program goes through the ports of SongListPorts; a port
// left out skips its step (a message is then only logged). The window is the SongListRows that
// follow the archive's changes and the SongImportLists of the song import.
//
// Threading contract: user-interface thread only. The song table is read without its lock (the UI
// thread is the table's writer except for a new song of the import, which appears in one step); the
// window writes the table only to clear the announcement-request marks when list 20 is rebuilt, under
// the table's lock. The search while typing runs on the window's SongSearchWorker, which reads the
// table under its lock and hands its result back through the window's event queue.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/list_view.h"
#include "platform/forms/named_timer.h"
#include "remote/playlists/element_list_songs.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/element_record.h"
#include "remote/settings/command_button_bars.h"
#include "remote/settings/list_views.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/operator_questions.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/csv_exports.h"
#include "remote/songs/song_columns.h"
#include "remote/songs/hit_list_count.h"
#include "remote/songs/song_import_lists.h"
#include "remote/songs/song_imports.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/song_list_rows.h"
#include "remote/songs/song_record_edits.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/songs/song_search.h"
#include "remote/songs/song_tables.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_uploads.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorna {

class CommandButton;
class ImageList;
class MainPages;
class SongSearchWorker;
class SpinButtons;

// The rows of list 20 or 21: song indices into the table; texts, colours and pictures are read from
// the songs when the view asks for them. A song's picture says whether it may air now, as the last
// refresh with the availability test found it (until then it counts as available).
class SongListModel final : public ListModel {
public:
    SongListModel(const SongTables& archive, const SettingsState& config, QObject* parent = nullptr);

    const std::vector<std::int32_t>& songs() const { return songs_; }
    std::int32_t song_of(int row) const;  // 0 outside the rows
    int row_of(std::int32_t song) const;  // -1 without a row
    // Replaces every row (one model reset).
    void set_songs(std::vector<std::int32_t> songs);
    // Appends a row; returns it.
    int add_song(std::int32_t song);
    void set_available(std::int32_t song, bool available);
    bool available(std::int32_t song) const;
    // listacanzoniupdate: the row is written (repainted) only when its song, the song's look or the
    // texts that depend on the clock differ from what it showed; true when it was.
    bool refresh_row(int row);
    // By artist, rows of one artist by title (both ascending, letter case ignored).
    void sort_by_artist_and_title();

    // ListModel.
    int row_count() const override { return static_cast<int>(songs_.size()); }
    QString text(int row, int column) const override;
    int icon(int row) const override;
    std::string tag(int row) const override;
    bool checked(int) const override { return false; }
    void set_checked(int, bool) override {}
    CellColours cell_colours(int row, int column) const override;
    QString row_text(int row) const override;
    int find_tag(const std::string& tag) const override;
    void sort_rows(int column, bool ascending) override;
    void clear_rows() override { set_songs({}); }
    void remove_row(int row) override;
    void remove_rows_tagged(std::string_view tag) override;

private:
    const song_record* record(int row) const;
    SongColumnContext context() const;
    std::uint64_t shown_state(int row) const;
    void reorder(const std::vector<int>& order);

    const SongTables& archive_;
    const SettingsState& config_;
    std::vector<std::int32_t> songs_;
    std::vector<std::uint8_t> unavailable_;  // by song index: 1 = may not air now
    std::vector<std::uint64_t> shown_;       // by song index: what its row last showed
    mutable std::vector<int> row_index_;     // by song index: row + 1 (0 none); rebuilt when stale
    mutable bool row_index_valid_ = false;
};

// The element lists as the insert and append buttons fill them, and as the availability test and
// the artist count of the caption read them (the player list 0 and the edit list 1).
struct SongListTargets {
    std::int32_t* current_list = nullptr;     // the target list (0 before the first choice)
    std::int32_t* insert_position = nullptr;  // 1-based; 0 none
    const std::int32_t* replace_mode = nullptr;
    std::span<const playout_element> edit_list;  // places 0..513
    std::span<const playout_element> live_list;
    std::span<const playout_element> player_list;
};

// What the window asks of the rest of the program. Each may be null (a window made on its own, as the
// benchmarks make it): its step is then skipped.
struct SongListPorts {
    CommandButtonBars* bars = nullptr;       // the command buttons 50-53
    OperatorMessages* messages = nullptr;    // null: the message is only logged
    OperatorQuestions* questions = nullptr;  // the deletion's questions
    OperatorProgress* progress = nullptr;
    StudioConnection* studio = nullptr;         // the column chooser needs a connection; the login level
    StudioUploads* uploads = nullptr;           // songs deleted on the studio; the song transfers 601, 602
    SongRecordEdits* edits = nullptr;           // a deleted song forgotten
    HitListCount* hit_list = nullptr;            // counted again with list 20
    SongListRefresh* refresh = nullptr;         // the 250 ms one-shot aggiornalistacanzoni
    ElementListSongs* element_lists = nullptr;  // the insert and append buttons
    MainPages* pages = nullptr;
    ListViews* list_views = nullptr;  // the random-file list 22 (menu code 600)
    PrelistenWindow* prelisten = nullptr;
    CsvExports* csv = nullptr;       // menu code 501
    SongImports* imports = nullptr;  // menu code 200 and the import's codes
};

class SongListWindow : public QObject, public SongListRows, public SongImportLists {
public:
    SongListWindow(SongTables& archive, SettingsState& config, SongListTargets targets,
                   const ImageList* pictures, SongListPorts ports = {});
    ~SongListWindow() override;

    // build_songlist_window: the window and its controls in parent (it fills the parent).
    void build_songlist_window(QWidget* parent);
    // The window's timer of the search while the operator types (start-up's timer step).
    void create_timers();

    QWidget* songlist() const { return songlist_; }
    ListView* list(int n) const;        // 20 or 21
    SongListModel* model(int n) const;  // 20 or 21
    int visible_list() const;           // 21 while the search result is shown, else 20
    Form* regolavistacanzoni() const { return chooser_; }
    QLineEdit* search_box(int i) const;  // tbricercacanzone 0..2
    QComboBox* combo(const char* name, int index = no_index) const;
    QCheckBox* check(const char* name) const;
    // The text of the row-count caption (the window's caption).
    QString caption() const;

    // ---- what other parts call -------------------------------------------------------------------
    // SongListRows.
    void add_song_list_item(int list, std::int32_t index, int icon = 1) override;
    void refresh_song_list_item(int list, std::int32_t index) override;
    void remove_list_item(int list, std::int32_t index) override;
    void listacanzoniricarica() override;
    void aggiorna_cbgenere() override;
    // SongImportLists.
    ImportSelection import_selection(int mode) override;
    void enable_list(int list, bool enabled) override;
    void show_new_songs(const std::vector<std::int32_t>& songs) override;
    void reset_search() override;

    void show_song_list(int list, bool hide);
    void impostacolonnecanzoni();
    void aggiornalistacanzoni_Timer();
    // The lists' widths into the saved widths (the end of the program): list 20's entry for both.
    void save_column_widths();

    // ---- the search and the commands ---------------------------------------------------------------
    void pulsantiarchiviocanzoni(int button);
    // search_songs; quiet: the search while typing (no log line, no progress window; an empty result
    // shows an empty list 21, no criterion shows list 20).
    void search_songs(bool quiet = false);
    void reset_song_filters();
    SongFilterValues filter_values() const;
    void listadellecanzoni_Timer(int list, int command);
    void songlist_MenuEvent(int code);
    // Whether a deletion of songs is under way (its questions are open).
    bool deleting() const { return deletion_ != nullptr; }

    // ---- events ----------------------------------------------------------------------------------
    void alfabeto_Click(int letter);
    void scorricanzoni_UpClick(int k);
    void scorricanzoni_DownClick(int k);
    void cmdvistacanzoni_Click();
    void chkvistacanzoni_Click(int column);
    void configvistacanzoniok_Click();
    void tbricercacanzone_KeyDown(int box, int key);

private:
    struct Deletion;

    void set_caption(const std::string& text);
    void build_lists(QWidget* area);
    QWidget* build_control_frame();
    QWidget* build_filter_frame();
    QWidget* build_scroll_frame();
    QWidget* build_alphabet_bar();
    CommandButton* command_button(QWidget* parent, int number, const char* picture,
                                  const std::string& caption, int left, int top);
    void build_column_chooser();
    void copy_song_list_widths(int from_list);
    void header_resized(int list, int section);
    void apply_resize_modes(ListView* view);
    void send_key(int list, int key);
    void insert_selected(int button);
    void start_deletion(int list, int command);
    void next_deletion();
    bool apply_deletion_answer(int answer);
    void end_deletion();
    void show_search_result(std::vector<std::int32_t> found, bool quiet);
    void live_search();
    void show_full_list();
    bool available_now(std::int32_t song) const;
    // The random-file list 22 when the random-file pages (2 or 4) show it with rows, else nullptr.
    ListView* shown_random_files() const;
    // The tables the availability test and the artist count read; none without the element lists.
    std::optional<RotationTables> rotation_tables() const;
    std::vector<std::int32_t> selected_songs(int list) const;
    std::int32_t current_song(int list) const;
    playout_element song_element(std::int32_t song) const;
    int saved_width(int column) const;
    void set_saved_width(int list, int column, int twips);
    bool column_shown(int column) const;
    std::int32_t artist_count(int list);

    SongTables& archive_;
    SettingsState& config_;
    SongListTargets targets_;
    const ImageList* pictures_;
    SongListPorts ports_;
    SongSearchIndex search_index_;
    QPointer<QWidget> songlist_;
    std::array<QPointer<ListView>, 2> lists_;
    std::array<SongListModel*, 2> models_{};
    QPointer<Form> chooser_;
    std::unique_ptr<NamedTimer> live_search_;
    std::unique_ptr<SongSearchWorker> worker_;
    std::unique_ptr<Deletion> deletion_;
    std::vector<int> bad_widths_logged_;
    // The caption's artist count per list, made again after a change of rows or songs.
    struct ArtistCount {
        bool valid = false;
        std::uint64_t revision = 0;
        int rows = 0;
        std::int32_t count = 0;
    };
    std::array<ArtistCount, 2> artist_counts_{};
    std::uint64_t songs_revision_ = 0;
    bool setting_widths_ = false;  // the lists' Tag "1": the window itself changes the widths
    int refresh_hour_ = 0;
};

}  // namespace vorna
