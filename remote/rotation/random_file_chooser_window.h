// The random-file chooser sceltacasuali: on its first page the categories of a random-file request
// (three wanted codes, any or all of them, three excluded codes) with the number of entries that match
// and a way to the list of entries; on its second page a folder of the studio computer with its way of
// choosing; below, the element's play mode, remembered while the program runs. Its confirm button is
// command-bar button 165: the command bars take the values the chooser hands over (RandomFileChooser)
// and put the element into the playlist.
//
// Built on its first use; every opening refills the code lists and takes the values of the playlist
// editor's work element when that is a random file. Closing only hides it.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/playlists/list_tables.h"
#include "remote/rotation/random_file_chooser.h"
#include "remote/rotation/random_tables.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace vorna {

class CommandButton;
class CommandButtonBars;
class Form;
class MainPages;
class ProgramWindow;
class RemoteSearchWindows;

// What the chooser works through.
struct RandomFileChooserPorts {
    ProgramWindow& window;    // the dialog's owner, and the window the focus returns to after closing
    CommandButtonBars& bars;  // button 165
    MainPages& pages;         // cmdaprilistacasuali: the main window's random-files page (3)
    // cmdcasualedacartella: the studio-folders window for tag 2, on the folder last accepted for it
    // (the accepted folder comes back through remote_folder_chosen).
    RemoteSearchWindows& folders;
};

class RandomFileChooserWindow final : public QObject, public RandomFileChooser {
public:
    // play_mode: the remembered play mode (the settings' byte).
    RandomFileChooserWindow(const RandomTables& random, const ElementListTables& lists,
                            const LanguageTexts& texts, std::uint8_t& play_mode,
                            RandomFileChooserPorts ports);
    ~RandomFileChooserWindow() override;

    void build_sceltacasuali_window();
    void aggiorna_cbrichiestacasuale();
    void cbrichiestacasuale_Click();
    void cbmodocasuale_Click();
    void cmdcasualedacartella_Click();
    void cmdaprilistacasuali_Click();
    void sceltacasuali_Close(bool& cancel);
    // The studio folder accepted in the folders window.
    void remote_folder_chosen(const std::string& folder);

    // RandomFileChooser.
    RandomFileChooserValues chooser_values() const override;
    void chooser_confirmed(const RandomFileChooserValues& values, bool hide) override;

    Form* sceltacasuali() const;
    QTabWidget* tabs() const { return tabs_; }
    QComboBox* request(int i) const;  // cbrichiestacasuale 2..7, 16
    QLineEdit* folder_box() const { return folder_; }
    QComboBox* pick_mode() const { return recent_; }
    QComboBox* play_mode() const { return mode_; }
    QLabel* count_label() const { return count_; }
    QPushButton* list_button() const { return open_list_; }
    QPushButton* folder_button() const { return choose_folder_; }
    CommandButton* confirm_button() const { return confirm_; }

private:
    void build();
    void show_values(const RandomFileChooserValues& values);

    const RandomTables& random_;
    const ElementListTables& lists_;
    const LanguageTexts& texts_;
    std::uint8_t& play_mode_;
    RandomFileChooserPorts ports_;
    QPointer<Form> form_;
    QTabWidget* tabs_ = nullptr;
    std::array<QComboBox*, 17> requests_{};
    QLabel* count_ = nullptr;
    QPushButton* open_list_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* choose_folder_ = nullptr;
    QComboBox* recent_ = nullptr;
    QComboBox* mode_ = nullptr;
    CommandButton* confirm_ = nullptr;
    bool filling_ = false;
};

}  // namespace vorna
