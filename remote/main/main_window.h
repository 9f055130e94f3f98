// The main window `Win_1`: menu bar, the toolbar band with the studio connection panel, the studio
// address book (list 25), the tab strip `maintab` with the five work windows, and its handlers (menu,
// page change, close, session end, the program-wide key preview, resize, the blinking send button).
//
// User-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/named_timer.h"
#include "remote/main/menu_table.h"
#include "remote/settings/connection_panel_values.h"
#include "remote/settings/window_bounds.h"

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace vorna {

class ElementListDisplay;
class ListView;
class LiveList;
class PlaylistEditor;
class RemoteProgram;
class StudioUploads;

class MainWindow : public QObject, public ConnectionPanelValues {
public:
    explicit MainWindow(RemoteProgram& program);
    ~MainWindow() override;

    Form* form() const { return form_; }  // Win_1
    QWidget* client() const { return client_; }

    // Start-up step 8: the menu bar from the menu table.
    void attach_menu(const std::array<std::string, kMenuEntries>& table);
    // build_main_window: the controls; then the address book is filled (rubrica_aggiorna).
    void build_main_window();

    // The tab strip and the window of page n (1..5), which its builder fills.
    QTabWidget* maintab() const { return maintab_; }
    QWidget* page(int n) const;
    void show_page(int n);
    int shown_page() const;  // 1..5
    // The work window of page n is built by its part when the page is first needed: when it is
    // shown, when a command needs its window (build_page), or in an idle turn after the main window
    // was first painted (one page a turn), so that it is ready before the operator can click on it.
    // The builder runs once; a page without one stays as it is.
    void set_page_builder(int n, std::function<void()> build);
    void build_page(int n);
    bool page_built(int n) const;
    // The page whose window holds list view `list` is built now (nothing for a list on no page).
    void build_page_of_list(int list);
    // Every page not yet built is built now.
    void build_pages();
    ListView* address_book() const { return address_book_; }

    // The tool band and its connection panel (nullptr before build_main_window).
    QWidget* maintool() const { return maintool_; }
    QLineEdit* tbvornastudionome() const { return tbvornastudionome_; }
    QLineEdit* tbvornastudioip() const { return tbvornastudioip_; }
    QLineEdit* tbvornastudioporta() const { return tbvornastudioporta_; }
    QLineEdit* tbvornastudiopassword() const { return tbvornastudiopassword_; }
    QPushButton* cmdconnetto() const { return cmdconnetto_; }
    QLabel* lbnomeutente() const { return lbnomeutente_; }
    QPushButton* cmdaggiungi() const { return cmdaggiungi_; }
    QPushButton* cmdtermina() const { return cmdtermina_; }

    // The connection panel's four boxes take the values without their change handlers storing them
    // again; click_connect clicks cmdconnetto as the operator would.
    void fill_connection_panel(const std::string& name, const std::string& address, const std::string& port,
                               const std::string& password) override;
    void click_connect();
    QMenuBar* menu_bar() const { return menu_bar_; }

    // main_window_bounds: the window's rectangle in pixels, kept on its screen (other windows place
    // themselves beside it).
    WindowBounds main_window_bounds() const;

    void Win_1_MenuEvent(int id);
    void maintab_Change();
    void Win_1_Close(bool& cancel);
    void Win_1_QueryEndSession();
    // true: the key is cancelled (reaches no window).
    bool Screen_KeyPreview(QObject* target, QKeyEvent* event);
    // The tabs' width follows the client width; the layouts place everything else.
    void Win_1_ReSize();
    void lampeggiatermina_Timer();
    // Start-up step 18: the window's own timer; lampeggiatermina blinks the send button while
    // connected (nullptr before).
    void create_timers();
    NamedTimer* lampeggiatermina() const { return lampeggiatermina_.get(); }
    // A panel of another part (the level meters) joins the tool band, 10 pixels after lbnomeutente
    // and after what joined before it.
    void add_to_tool_band(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_connection_panel();
    void list_22_command(int id);
    // The menu command's handler as its subsystem gave it; a command no part of the program handles
    // does nothing.
    void run_menu_command(int id);
    bool upload_list_exists() const;
    void ask_to_end();
    // The next page still to be built, in the next idle turn.
    void build_next_page_when_idle();

    RemoteProgram& program_;
    // The parts the main window drives, found once when it is built. Each may be null in a program
    // without that part (a test's program of a few parts): what the window would ask of it is skipped.
    LiveList* live_list_ = nullptr;
    PlaylistEditor* playlist_editor_ = nullptr;
    ElementListDisplay* list_display_ = nullptr;
    StudioUploads* uploads_ = nullptr;
    QPointer<Form> form_;
    QWidget* client_ = nullptr;
    QVBoxLayout* form_layout_ = nullptr;
    QMenuBar* menu_bar_ = nullptr;
    QWidget* maintool_ = nullptr;
    QLineEdit* tbvornastudionome_ = nullptr;
    QLineEdit* tbvornastudioip_ = nullptr;
    QLineEdit* tbvornastudioporta_ = nullptr;
    QLineEdit* tbvornastudiopassword_ = nullptr;
    QPushButton* cmdconnetto_ = nullptr;
    QLabel* lbnomeutente_ = nullptr;
    QLabel* lbfrrubrica_ = nullptr;
    ListView* address_book_ = nullptr;
    QTabWidget* maintab_ = nullptr;
    QPushButton* cmdaggiungi_ = nullptr;
    QPushButton* cmdtermina_ = nullptr;
    std::unique_ptr<NamedTimer> lampeggiatermina_;
    QHBoxLayout* band_row_ = nullptr;
    int band_insert_at_ = 0;
    bool asking_to_close_ = false;  // a question of Win_1_Close is open
    std::array<std::function<void()>, 5> page_builders_;
    bool painted_ = false;  // the window's first paint happened
};

}  // namespace vorna
