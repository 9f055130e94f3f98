// The spot program's configuration window `configurazione`: four pages (general: the pre-listen
// output device of card 11 with its card button, the audio editor, the grid lines and the purge
// period; fonts 1 and 2; the folder list; the holidays). It shares the device combos, the choosers
// and the folder list with the main program's window; what it edits is SpotConfiguration's.
//
// Confirming or closing saves the settings files and only hides the window.
//
// Threading contract: user-interface thread only; the choosers and questions are non-blocking, and an
// answer that arrives after the window object is gone is dropped.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "remote/settings/configuration_window.h"
#include "spot/settings/spot_configuration.h"

class QCalendarWidget;
class QCheckBox;
class QLabel;
class QListWidget;
class QScrollBar;
class QTabWidget;
class QToolButton;

namespace vorna {

struct SpotConfigurationContext {
    QWidget* main_window = nullptr;
    SpotState* state = nullptr;
    SpotConfiguration* model = nullptr;
    FolderList* folders = nullptr;
    DeviceCombos* devices = nullptr;  // page 1's combo, label and card button; may be null
    ConfigurationChoosers choosers;
    std::function<void()> save_settings;                    // salvaconfigurazione
    std::function<void(bool grid_lines)> apply_grid_lines;  // every list view of every window
    std::function<void(int font)> apply_font;               // imposta_caratteri after a font change
    std::function<void()> save_fonts;                       // VornaFonts.dat after a font change
};

class SpotConfigurationWindow {
public:
    static constexpr int kPrelistenCard = 11;

    explicit SpotConfigurationWindow(SpotConfigurationContext context);
    ~SpotConfigurationWindow();
    SpotConfigurationWindow(const SpotConfigurationWindow&) = delete;
    SpotConfigurationWindow& operator=(const SpotConfigurationWindow&) = delete;

    // Menu command 101 and the banners' command bar: builds on first use, refreshes, shows.
    void build_config_window();
    Form* form() const { return form_; }
    void select_page(int page);  // 1..4
    int selected_page() const;

    void cfgtab_Click();
    void configok_Click();
    void chkmostragriglia_Click();
    void sclautocancella_Change();
    void cmdaudioeditor_Click(int index);
    void cmdcambiacarattere_Click(int index);
    void cmdpercorsi_Click(int index);
    void cmdfestivi_Click(int index);
    void refresh_folder_list();

private:
    void build();
    QWidget* build_general(QWidget* parent);
    QWidget* build_fonts(QWidget* parent);
    QWidget* build_folders(QWidget* parent);
    QWidget* build_holidays(QWidget* parent);
    void refresh_fonts();
    void refresh_holidays();
    void ask_subfolders(std::vector<std::string> paths, std::size_t next);
    void ask_remove(std::vector<std::pair<int, std::string>> rows, std::size_t next);
    const LanguageTexts& texts() const;
    settings_record& settings() const;

    SpotConfigurationContext c_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    QPointer<Form> form_;
    QTabWidget* cfgtab_ = nullptr;
    QLabel* tbconfigaudioeditor_ = nullptr;
    QCheckBox* chkmostragriglia_ = nullptr;
    QLabel* lbchkmostragriglia_ = nullptr;
    QScrollBar* sclautocancella_ = nullptr;
    QLabel* lbsclautocancella_ = nullptr;
    ControlArray<QLabel> lbcarattere_{"lbcarattere"};
    ControlArray<QLabel> mostracarattere_{"mostracarattere"};
    ControlArray<QToolButton> cmdcambiacarattere_{"cmdcambiacarattere"};
    QListWidget* percorsi_ = nullptr;
    ControlArray<QToolButton> cmdpercorsi_{"cmdpercorsi"};
    ControlArray<QToolButton> cmdfestivi_{"cmdfestivi"};
    QListWidget* lbfestivi_ = nullptr;
    QCalendarWidget* regolafestivi_ = nullptr;
};

}  // namespace vorna
