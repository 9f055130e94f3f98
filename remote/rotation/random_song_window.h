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
#include <string>

#include "remote/records/element_record.h"
#include "remote/rotation/random_song_request.h"
#include "remote/rotation/random_song_target.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_genres.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace vorna {

class Clock;
class CommandButton;
class CommandButtonBars;
class Form;
class Label;
class ProgramWindow;
class RemoteSearchWindows;

// What the window works through.
struct RandomSongWindowPorts {
    ProgramWindow& window;     // the dialog's owner, and the window the focus returns to
    CommandButtonBars& bars;   // 160 and 161
    SongGenres& genres;        // the genre combos, refreshed on every opening
    RandomSongTarget& target;  // where a request comes from and goes
    // cmdcanzonedacartella: the studio-folders window for tag 1 (the accepted folder comes back through
    // remote_folder_chosen).
    RemoteSearchWindows& folders;
    const Clock& clock;  // the date-time (the years of the combos)
    // The count of the request last built; may be null (a program without a song archive): then the
    // count is not shown.
    RandomSongCount* count = nullptr;
};

class RandomSongWindow final : public QObject {
public:
    RandomSongWindow(SettingsState& config, RandomSongWindowPorts ports, RandomSongRules rules = {});
    ~RandomSongWindow() override;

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

    // build_random_song_request: the request from the controls (also given to the target).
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
    void focus_owner();

    SettingsState& config_;
    RandomSongWindowPorts ports_;
    RandomSongRules rules_;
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
