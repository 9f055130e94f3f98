// The random-files window editacasuali on the main window's third page: list 22 with the studio's
// random-file categories (its rows made by random_files_rows), the frame with the insert and append
// buttons 88 and 89, the filter and search frame with the buttons 86 and 87, and the buttons 80 add
// files, 81 add minilists and 82 remote search. The buttons' commands are pulsanticasuali
// (random_file_commands); the command bars hand them over.
//
// The window is the RandomFilesList of the catalogue: a loaded file refills the list, the records the
// studio sends rewrite their rows only. The commands read and change its rows (RandomFilesSelection),
// its search (RandomFilesSearch) and open the add buttons' file chooser through it (RandomFilesDialog).
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/rotation/random_files_dialog.h"
#include "remote/rotation/random_files_list.h"
#include "remote/rotation/random_files_rows.h"
#include "remote/rotation/random_files_search.h"
#include "remote/rotation/random_files_selection.h"
#include "remote/rotation/random_tables.h"
#include "remote/songs/song_tables.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace vorna {

class ChooserRequests;
class Clock;
class CommandButton;
class CommandButtonBars;
class ImageList;
class MainPages;
class ListView;

// What the window works through.
struct RandomFilesWindowPorts {
    CommandButtonBars& bars;  // the buttons 80..89
    // The main window's tab strip, which shows the window's caption while page 3 (the window's) is
    // shown.
    MainPages& pages;
    const Clock& clock;  // the date-time the validity filter judges
    // The program's file-open dialog for the add buttons; null: it does not open.
    ChooserRequests* dialog = nullptr;
};

class RandomFilesWindow final : public QObject,
                                public RandomFilesList,
                                public RandomFilesSelection,
                                public RandomFilesSearch,
                                public RandomFilesDialog {
public:
    RandomFilesWindow(RandomTables& random, const SongTables& archive, const LanguageTexts& texts,
                      const ImageList* pictures, RandomFilesWindowPorts ports);
    ~RandomFilesWindow() override;

    // build_editacasuali_window: the window over the page (nothing when it exists).
    void build_editacasuali_window(QWidget* page);

    QWidget* editacasuali() const { return window_; }
    ListView* list() const { return list_; }  // playlistview 22
    QComboBox* filter_combo() const { return filter_; }
    QLineEdit* search_box() const { return search_; }
    CommandButton* button(int number) const;
    std::string caption() const;

    // RandomFilesList.
    void casuali_display(bool sort) override;
    void refresh_categories(std::span<const std::int32_t> indices) override;

    // RandomFilesSelection.
    std::vector<std::int32_t> selected_entries() const override;
    std::string shown_name(std::int32_t index) const override;
    void select_all() override;
    void clear_selection() override;
    void add_selected_row(std::int32_t index, int icon) override;
    void remove_row(std::int32_t index) override;
    void show_row(std::int32_t index) override;
    // RandomFilesSearch.
    bool search_marked() const override;
    void mark_search(bool on) override;
    int filter() const override;
    std::string search() const override;
    void clear_search() override;
    // RandomFilesDialog.
    void choose_files(int command, const CommonDialog& dialog) override;
    // The add button's second pass: what the file chooser left in its face label's tag for the button
    // 80 or 81, taken (the tag is emptied); "" when nothing waits.
    std::string take_chosen_files(int number);

    // The events.
    void cbricercacasuali_Click();
    void tbricercacasuali_KeyPress(int key);
    void editacasuali_ReSize();

private:
    class Rows;
    bool eventFilter(QObject* watched, QEvent* event) override;
    CommandButton* command_button(QWidget* parent, int number, const char* picture,
                                  const std::string& caption);
    // Buttons first and first + 1 side by side (captions: language texts).
    void button_pair(QWidget* parent, int first, std::array<const char*, 2> pictures,
                     std::array<int, 2> captions, int left, int top);
    RandomFilesFilter current_filter() const;
    RandomRowSources sources() const;
    void show_count();
    // The rows as the last refresh wrote them, by entry index: a refresh converts and writes a row only
    // when its values differ. Any change of the list's model that a refresh did not make (a sort by a
    // column, rows cleared or removed elsewhere) forgets them all.
    void forget_shown_rows();

    RandomTables& random_;
    const SongTables& archive_;
    const LanguageTexts& texts_;
    const ImageList* pictures_;
    RandomFilesWindowPorts ports_;
    QPointer<QWidget> window_;
    QPointer<ListView> list_;
    QPointer<QWidget> side_;
    QComboBox* filter_ = nullptr;
    QLineEdit* search_ = nullptr;
    std::array<QPointer<CommandButton>, 10> buttons_;  // 80..89
    // By entry index, made with the list.
    std::vector<RandomFileRow> shown_rows_;
    std::vector<std::uint8_t> shown_known_;
    bool refreshing_ = false;
};

}  // namespace vorna
