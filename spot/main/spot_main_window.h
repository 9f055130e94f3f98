// The spot program's main window Win_1: the menu bar, the toolbar with the studio connection panel, the
// address book under it, the tab strip maintab with its five pages (commercial breaks, break contents,
// customers, news, banners), each with its list view, command bar and filters, and the status bar
// infondo. Also the window's procedures: its layout on resize (Win_1_ReSize), the page change
// (maintab_Change), the key preview of the whole program (Screen_KeyPreview), the caption
// (titolo_finestra) and the status texts (set_status_text), the command buttons' events
// (cmdmain_MouseDown, cmdmain_MouseUp, attivacmdmain) and the close procedure (Win_1_Close) and mouse
// movement (Win_1_MouseMove) that the idle rule counts.
//
// The window shows the studio link's state through SpotConnectionView (spot/studiolink/spot_studio.h),
// and is the ProgramWindow of the program's other windows (their owner and the pop-up menus).
// The page procedures that the buttons and the page change run are given by their owners
// (set_command_target, set_page_refresh); one that no part of the program gave logs, once, that it
// has no handler.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>

#include "platform/forms/command_button.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/image_list.h"
#include "platform/text/language_texts.h"
#include "remote/settings/command_button_bars.h"
#include "remote/settings/connection_panel_values.h"
#include "remote/settings/program_window.h"
#include "remote/studiolink/connection_boxes_window.h"
#include "spot/main/spot_commands.h"
#include "spot/studiolink/spot_studio.h"

class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QComboBox;
class QToolButton;

namespace vorna {

class ListModel;
class ListView;

class SpotMainWindow final : public QObject,
                             public SpotConnectionView,
                             public ProgramWindow,
                             public CommandButtonBars,
                             public ConnectionPanelValues {
public:
    // close: Win_1_Close (it sets cancel); activity: Win_1_MouseMove.
    SpotMainWindow(std::string caption, std::function<void(bool& cancel)> close,
                   std::function<void()> activity);
    ~SpotMainWindow() override;

    Form* form() const { return form_; }
    QStatusBar* status_bar() const { return status_; }

    // crea_menu: the menu bar from the table; menu_event is Win_1_MenuEvent.
    void crea_menu(std::span<const std::string> table, std::function<void(int id)> menu_event);
    QMenuBar* menu_bar() const { return menu_bar_; }
    // Whether the menu command acts now (the connected-only rule, shown as the action's enabled state).
    void update_menu_state(bool connected);

    // crea_finestra_principale: every control of the window, with the language texts.
    void crea_finestra_principale(const LanguageTexts& texts);
    bool built() const { return tabs_ != nullptr; }

    // titolo_finestra: the caption becomes program title, version, " - " and the text.
    void set_caption_prefix(std::string prefix) { caption_prefix_ = std::move(prefix); }
    void titolo_finestra(const std::string& text);
    // A panel of the status bar (1..4): the first 300 characters of the text.
    void set_status_text(int panel, const std::string& text);
    std::string status_text(int panel) const;
    // aggiornainfondo_Timer: panel 1 shows language text 1007 and today's long date.
    void aggiornainfondo_Timer();

    // The layout of the pages and bars after a change of the window's size.
    void Win_1_ReSize();
    // maintab_Change: the page shown now is refreshed (only while the tab strip is enabled).
    void maintab_Change() override;
    int current_page() const;  // 0..4

    // The controls other parts reach.
    QTabWidget* maintab() const { return tabs_; }
    ListView* list(int n) const;  // 0..4 the pages' lists, 25 the address book
    // A page's list (0..4) becomes a view on the model (whose rows may live elsewhere): the new view
    // takes the old one's place, columns and looks, and owns the model. The new view.
    ListView* use_list_model(int page, ListModel* model);
    // The filter box of a page (its combos, search box and the controls beside them).
    QWidget* filters(int page) const;
    QWidget* maintool() const { return maintool_; }
    QPushButton* cmdconnetto() const { return cmdconnetto_; }
    // The connection panel's name, address, port and password boxes.
    const ConnectionBoxes& connection_boxes() const { return boxes_; }
    // ConnectionPanelValues: the studio of the settings in the panel's boxes.
    void fill_connection_panel(const std::string& name, const std::string& address, const std::string& port,
                               const std::string& password) override {
        show_connection_values(boxes_, name, address, port, &password);
    }
    QPushButton* cmdaggiungi() const { return cmdaggiungi_; }
    QPushButton* cmdtermina() const { return cmdtermina_; }
    QLabel* lbnomeutente() const { return lbnomeutente_; }
    CommandButton* command_button(int index) const;
    // The search box and the list-kind filter of a page (nullptr where the page has none), and the
    // break contents page's duration update button.
    QLineEdit* search_box(int page) const;
    QComboBox* filter_combo(int page) const;
    QToolButton* cmdaggiornaduratasequenza() const { return cmdaggiornaduratasequenza_; }
    // A button another window built (the tool windows and pickers share the numbering): its look and
    // its events.
    void add_command_button(CommandButton* button) override;

    // The command buttons: only the left button (1) acts.
    void cmdmain_MouseDown(int index, int button, int shift, int x, int y);
    void cmdmain_MouseUp(int index, int button, int shift, int x, int y);
    void attivacmdmain(int index);
    // Who carries out a range of buttons (the page procedures, the pickers' confirmations).
    void set_command_target(SpotCommandOwner owner, std::function<void(int index)> procedure);
    // The refresh of a page (0..4) by the page change, and the card's reload after it (the card
    // reloads itself only when it is shown).
    void set_page_refresh(int page, std::function<void()> refresh);
    void set_card_reload(std::function<void()> reload) { card_reload_ = std::move(reload); }
    // The key preview's pre-listen key (keyboard_table entry 90) and its action.
    void set_prelisten_key(std::function<int()> key, std::function<void()> toggle);
    // The studio link's connect and disconnect (WM_APP+170's work) for cmdconnetto.
    void set_connect_toggle(std::function<void()> toggle) { connect_toggle_ = std::move(toggle); }

    // SpotConnectionView
    void show_connected_state() override;
    void show_disconnected_state() override;
    void set_login_label(const std::string& text) override;
    void focus_control(const std::string& name) override;
    void fill_address_book(const std::vector<AddressBookRow>& rows) override;
    std::optional<AddressBookRow> selected_address_book_row() override;
    void set_panel_texts(const AddressBookRow& row) override;
    void clear_local_data(std::int32_t mode) override;
    void click_cmdtermina() override;
    void ask_question(const std::string& caption, const std::string& text, int flags,
                      std::function<void(int answer)> then) override;
    void set_clear_local_data(std::function<void(std::int32_t)> f) { clear_local_data_ = std::move(f); }
    // What the disconnected state runs once after it (the clean-up of the menu's 102 while connected).
    void run_after_disconnect(std::function<void()> f) { after_disconnect_ = std::move(f); }

    // ProgramWindow: the window itself, and the pop-up menus at the mouse over it.
    QWidget* owner_window() override;
    void popup_menu(const std::vector<std::string>& entries, std::function<void(int chosen)> then) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_toolbar(const LanguageTexts& texts);
    void build_address_book(const LanguageTexts& texts);
    void build_page(int page, const LanguageTexts& texts);
    void build_filters(int page, QWidget* bar, const LanguageTexts& texts);
    void add_command_button(int page, const SpotPageButton& b, QWidget* bar, const LanguageTexts& texts);
    void lay_out_bar(int page);
    void dispatch(int index);
    // Screen_KeyPreview: true when the key is cancelled.
    bool key_preview(QObject* target, QEvent* event);

    QPointer<Form> form_;
    QStatusBar* status_ = nullptr;
    std::array<QLabel*, 4> panels_{};
    QMenuBar* menu_bar_ = nullptr;
    QWidget* maintool_ = nullptr;
    QPushButton* cmdconnetto_ = nullptr;
    QPushButton* cmdaggiungi_ = nullptr;
    QPushButton* cmdtermina_ = nullptr;
    QLabel* lbnomeutente_ = nullptr;
    ConnectionBoxes boxes_;  // the connection panel's text boxes
    QLabel* lbfrrubrica_ = nullptr;
    ListView* address_book_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    std::array<ListView*, kSpotPages> lists_{};
    std::array<QWidget*, kSpotPages> bars_{};
    std::array<QWidget*, kSpotPages> filters_{};
    std::array<QWidget*, kSpotPages> scrollers_{};
    std::array<QLineEdit*, kSpotPages> search_boxes_{};
    std::array<QComboBox*, kSpotPages> filter_combos_{};
    QToolButton* cmdaggiornaduratasequenza_ = nullptr;
    ControlArray<CommandButton> buttons_{"command_button"};
    std::unique_ptr<QTimer> aggiornainfondo_;
    ImageList iml_;
    std::string caption_prefix_;
    std::string connected_caption_;
    std::string disconnected_caption_;
    std::function<void()> activity_;
    std::function<void()> connect_toggle_;
    std::function<void(std::int32_t)> clear_local_data_;
    std::function<void()> after_disconnect_;
    std::function<int()> prelisten_key_;
    std::function<void()> prelisten_toggle_;
    std::map<SpotCommandOwner, std::function<void(int)>> targets_;
    std::array<std::function<void()>, kSpotPages> page_refresh_{};
    std::function<void()> card_reload_;
    const LanguageTexts* texts_ = nullptr;
    // "<what> has no handler", once for each what.
    void no_handler(std::string_view what);
    std::set<std::string, std::less<>> unhandled_;
};

// The spot program's images of the list rows: IML, the 50 pictures of its profile, drawn
// side pixels square.
ImageList make_spot_iml(int side = 32);

}  // namespace vorna
