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

#include "remote/records/element_record.h"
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
    // The rotation's count of the request last built (request_built). Empty: the count is not shown.
    std::function<std::int32_t()> count_request;
    // Where a request comes from and goes. request_base: the element a request is built on (the one
    // replaced, else the empty element); empty: the empty element. working_element: the insert's
    // working element, whose random-song request the window opens on (nullptr none). request_built:
    // every request built from the controls. place_request: button 161, the request where the insert
    // was asked for (the window is hidden afterwards).
    std::function<playout_element()> request_base;
    std::function<const playout_element*()> working_element;
    std::function<void(const playout_element& request)> request_built;
    std::function<void(const playout_element& request)> place_request;
    // cmdcanzonedacartella: the studio-folders window for this window, given the folder box's text
    // (the accepted folder comes back through remote_folder_chosen).
    std::function<void(const std::string& typed)> choose_studio_folder;
    std::function<void()> focus_main_window;
    std::function<double()> now;  // the clock's date-time (the years of the combos)
    RandomSongRules rules;
};

class RandomSongWindow final : public QObject {
public:
    RandomSongWindow(SettingsState& config, QWidget* owner, RandomSongWindowHooks hooks = {});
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

    // build_random_song_request: the request from the controls (also given to request_built).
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

    SettingsState& config_;
    QPointer<QWidget> owner_;
    RandomSongWindowHooks hooks_;
    RandomSongForm form_;
    playout_element request_{};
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
