// The spot program's element windows behind the SpotElementWindows port: the element properties
// window (the main program's window, with the spot program's apply-to choice and confirmation) and
// the band copy window.
//
// Threading contract: user-interface thread only.
#pragma once

// The records first: the customer and break records have a member named like Qt's "slots" keyword.
#include "remote/playlists/break_tables.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/hub/delayed_steps.h"
#include "remote/playlists/properties_window.h"
#include "spot/elements/band_copy.h"
#include "spot/elements/element_windows.h"
#include "spot/elements/spot_properties_apply.h"
#include "spot/elements/spot_tails.h"
#include "spot/main/spot_state.h"

class QCheckBox;
class QLabel;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSlider;
class QPushButton;
class QWidget;

namespace vorna {

class Form;
class Label;
class OperatorMessages;
class OperatorProgress;
class OperatorQuestions;
class PrelistenWindow;
class SpotStudio;
class StudioFileOffers;
class StudioSender;

// What the windows work with besides the program's state. Those that may be null (a windowless test,
// a program without that part) say what happens without them.
struct SpotElementWindowPorts {
    // Warnings and information.
    OperatorMessages& messages;
    // The yes/no questions (title language text 44) and the band copy's clash question.
    OperatorQuestions& questions;
    // The tails window's commands. May be null: then they are logged.
    StudioSender* studio = nullptr;
    // The tails' pre-listen (playing at once). May be null: then it is logged.
    PrelistenWindow* prelisten = nullptr;
    // offer_tail_file: a tail's local copy offered to the studio. May be null: then nothing is offered.
    SpotStudio* tails = nullptr;
    // The studio's upload list and its delete request, for the band picture. May be null: then logged.
    StudioFileOffers* offers = nullptr;
    // The band copy's progress window and its stop request. May be null: nothing shown, never stopped.
    OperatorProgress* progress = nullptr;
    // The schedule tab's refreshes. May be null (no schedule page): then nothing is refreshed.
    ScheduleTabRefresh* schedule_tab = nullptr;
};

// The owner's dialog, answered later.
struct SpotElementWindowHooks {
    // The file dialog (title); then gets the chosen file's local path, nothing when cancelled.
    std::function<void(const std::string& title, std::function<void(const std::string& path)> then)>
        choose_file;
};

class SpotElementWindowSet final : public SpotElementWindows, private PropertiesWindowHost {
public:
    // app_folder: <App>, ending with "/": the tails' local copies go to <App>/Download/Spot/.
    SpotElementWindowSet(SpotState& state, const SpotElementDescriber& describer, BreakSchedule& schedule,
                         QWidget* main_window, std::string app_folder, SpotElementWindowPorts ports,
                         SpotElementWindowHooks hooks = {});
    ~SpotElementWindowSet() override;

    SpotElementWindowHooks& hooks() { return hooks_; }

    // SpotElementWindows.
    void open_properties_window(std::span<const SelectedItemRow> rows) override;
    void open_break_properties(std::span<const std::int32_t> breaks) override;
    void hide_break_properties() override;
    bool break_properties_shown() const override;
    void refresh_band_picture() override;
    void open_band_copy(std::int32_t break_index) override;
    void open_tails_window(std::int32_t customer, std::int32_t slot) override;

    PropertiesWindow& properties() { return *properties_; }
    Form* incollafascia() const;  // nullptr before the band copy window's first opening
    // The band copy window's controls: boxes 0 and 1, combos 0..8 and the OK button.
    QCheckBox* chkincolla(int index) const;
    QComboBox* cbincolla(int index) const;
    QPushButton* okincolla() const;
    void chkincolla_Click();
    void okincolla_Click();

    // The break properties window frlistasequenze: its controls and apply.
    Form* frlistasequenze() const;
    QComboBox* cborariosequenza(int index) const;  // 0..2 time of day, 3..4 second time
    QComboBox* cbvirgole() const;
    QLineEdit* tbfasciaregistro() const;
    QCheckBox* break_check(const std::string& name) const;  // chkrotazione, chkdisabilita, ...
    QSlider* slidemaxdurata() const;
    void cmdapplicaproprietasequenza_Click();
    // cmdimmagine_Click 5 (choose the band picture) and 6 (delete it, after a question); the picture
    // is the cover folder's file named after the band in tbfasciaregistro.
    void cmdimmagine_Click(int index);
    QLabel* immaginesequenza() const;
    // cmdimmagine_Click 7 (choose) and 8 (delete) of the customer card: the same on its picture box,
    // the file named after the customer.
    void customer_picture_command(int index, QLabel* picture, const std::string& customer_name) override;

    // The tails window frmcodini: the studio's replies fill it; its controls and commands.
    void on_tail_reply(std::uint8_t code, std::string_view parameters);
    Form* frmcodini() const;
    QListWidget* listacodini() const;
    QLineEdit* tbcodini() const;
    void listacodini_ItemClick(int row);
    // listacodini_Click: a click at x pixels from the list's left edge; 1..49 (the row's icon)
    // pre-listens the chosen tail.
    void listacodini_Click(int x);
    void cmdcodiniaggiungi_Click();
    void cmdcodinirinomina_Click();
    void cmdcodinielimina_Click();

private:
    // imposta_immagine of the cover folder's picture named after band into immaginesequenza.
    void show_band_picture(std::string band);

    // PropertiesWindowHost.
    const LanguageTexts& texts() const override;
    const font_record& display_font() const override;
    float default_volume() const override;
    element_properties& working_properties() override { return working_; }
    ElementDescription describe(const playout_element& element) override;
    int apply_to_choice() const override;
    void set_apply_to_choice(int choice) override;
    void confirm(const PropertiesChoices& choices, bool duration_shown,
                 std::function<void(bool)> done) override;
    void cmdcambiacolore_Click(QAbstractButton*, int b) override { change_colour(b); }

    // cmdcambiacolore 7 (choose), 8 (the opening colour), 9 (no colour) on the working colour.
    void change_colour(int button);
    void show_working_colour();
    void build_band_copy_window();
    void build_tails_window();
    void build_break_window();
    // Buttons 5 (choose) and 6 (delete) on a picture box whose file is the cover folder's base_name.
    void picture_command(int index, QLabel* picture, const std::string& base_name);
    void picture_chosen(const std::string& chosen, QLabel* picture, const std::string& base_name);
    void immaginesequenza_MouseUp();
    void fill_tails();
    void send(std::string payload);
    void refresh_tab();
    // A warning or information in the message window.
    void warn(const std::string& text);

    SpotState& state_;
    const SpotElementDescriber& describer_;
    BreakSchedule& schedule_;
    QPointer<QWidget> main_;
    const std::string app_folder_;
    SpotElementWindowPorts ports_;
    SpotElementWindowHooks hooks_;
    element_properties working_{};
    std::int32_t opened_colour_ = 0;
    std::vector<SelectedItemRow> rows_;
    SpotPropertiesApply apply_;
    EventLoopSteps steps_;  // the band copy's turns between its targets
    BandCopy band_copy_;
    std::unique_ptr<PropertiesWindow> properties_;
    struct BandCopyControls;
    std::unique_ptr<BandCopyControls> band_;
    struct BreakControls;
    std::unique_ptr<BreakControls> break_window_;
    struct TailControls;
    std::unique_ptr<TailControls> tails_window_;
    SpotTails tails_;
};

}  // namespace vorna
