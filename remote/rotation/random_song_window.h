// The random-song window frmcanzonecasuale: on its first page a random-song request (languages,
// genres wanted and excluded with their combination, years, rates, BPM, the rotation mode, texts and
// options) with the number of songs of the archive it matches, counted by the rotation on every
// change; on its second page a song from a folder of the studio computer with its way of choosing. Its
// command bar: 160 resets the request, 161 inserts it into the current list at the current position
// (or replaces the element there). The playlist menu's code 10 opens it.
//
// The window's rules live in random_song_request (on values); the window reads its controls into a
// RandomSongForm, runs them and shows the form again. Built on its first use and afterwards only shown
// and hidden: every control keeps its content between two uses.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "remote/playlists/list_tables.h"
#include "remote/rotation/random_song_request.h"
#include "remote/settings/settings_state.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace vorna {

class CommandButton;
class Form;
class Label;

struct RandomSongWindowHooks {
    std::function<void(CommandButton* button)> add_command_button;  // 160 and 161 to the command bars
    // The song genres of the archive, refreshed (CanzoneContaGeneri).
    std::function<std::vector<std::string>()> song_genres;
    // The rows of the song archive's list (the count shown before the first recount).
    std::function<std::int32_t()> song_rows;
    // The rotation's count mode for element template 2 at the current list and position.
    std::function<std::int32_t()> count_request;
    // oggetto_inserisci and oggetto_sostituisci of the element lists.
    std::function<void(int list, int position, const playout_element& element)> insert_element;
    std::function<void(int list, int position, const playout_element& element)> replace_element;
    // cmdcanzonedacartella: the studio-folders window for this window (the accepted folder comes
    // back through remote_folder_chosen).
    std::function<void()> choose_studio_folder;
    std::function<void()> focus_main_window;
    std::function<double()> now;  // the clock's date-time (the years of the combos)
};

class RandomSongWindow final : public QObject {
public:
    RandomSongWindow(ElementListTables& lists, SettingsState& config, QWidget* owner,
                     RandomSongWindowHooks hooks = {});
    ~RandomSongWindow() override;
    // The window the dialog belongs to (the main window, once it exists).
    void set_owner(QWidget* owner) { owner_ = owner; }

    // build_frmcanzonecasuale_window: builds the window on its first use, fills and shows it.
    void build_frmcanzonecasuale_window();
    // The command bar's buttons 160 and 161.
    void random_song_buttons(int button);
    // The event procedures.
    void cbrichiestagenere_Click(int index);
    void chkrichiestagenere_Click(int index);
    void lbchkrichiestagenere_Click(int index);
    void tbrichiestagenere_KeyUp(int index, int key);
    void cmdcanzonedacartella_Click();
    void frmcanzonecasuale_Close(bool& cancel);
    void remote_folder_chosen(const std::string& folder);

    // build_random_song_request into element template 2; the request.
    const playout_element& build_random_song_request();
    // The count of the rotation (page 1 only).
    void recount();

    Form* frmcanzonecasuale() const;
    QTabWidget* tabs() const { return tabs_; }
    QComboBox* combo(int index) const;              // cbrichiestagenere 0..16
    QCheckBox* check(int index) const;              // chkrichiestagenere 1..7
    Label* check_label(int index) const;            // lbchkrichiestagenere 1..7
    QLineEdit* box(int index) const;                // tbrichiestagenere 20..23
    QLabel* count_label() const { return count_; }  // labelrichiestagenere 18
    QLineEdit* folder_box() const { return folder_; }
    QComboBox* pick_mode() const { return recent_; }
    CommandButton* button(int number) const;
    const RandomSongForm& form() const { return form_; }

private:
    void build();
    void read_form();
    void show_form();
    void show_combo(int index);
    playout_element base_element() const;

    ElementListTables& lists_;
    SettingsState& config_;
    QPointer<QWidget> owner_;
    RandomSongWindowHooks hooks_;
    RandomSongForm form_;
    QPointer<Form> window_;
    QTabWidget* tabs_ = nullptr;
    std::array<QComboBox*, song_combo::count> combos_{};
    std::array<QCheckBox*, kSongRequestChecks> checks_{};
    std::array<Label*, kSongRequestChecks> check_labels_{};
    std::array<QLineEdit*, kSongRequestBoxes> boxes_{};
    QLabel* count_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* choose_folder_ = nullptr;
    QComboBox* recent_ = nullptr;
    std::array<CommandButton*, 2> buttons_{};
    bool showing_ = false;
};

}  // namespace vorna
