// The customer card cartellacliente: one window for the whole program, built once and shown for one
// customer at a time (its tag), with three pages: the customer's data (name with the rename button,
// genre, address, fiscal data, e-mail, notes, the digit mask, the picture), its objects with their
// airing counts and the command bar 40-47, and the airings of one object or of all with the
// placement frames (48-50). The close button and the browse buttons sit under the pages.
//
// The card's model (CustomerCard) fills the pages and writes the edits; CustomerCardCommands carries
// out the buttons. It pre-listens an object, shows the customer's picture, and opens the insertion
// pop-ups, the picture buttons' windows and the placement windows through the program's ports; its
// owner gives the input box and the main window's refresh and customers list.
//
// Threading contract: user-interface thread only.
#pragma once

// The records come before the Qt headers: a record field is named like Qt's "slots" keyword macro.
#include "spot/customers/customer_card_commands.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/named_timer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace vorna {

class CommandButton;
class ImageList;
class Label;
class ListView;
class PrelistenWindow;
class SongCovers;

// What the card asks of the customers part that owns it: the input box, and the main window's
// refresh and customers list.
struct CustomerCardWindowHooks {
    // The input box (prompt, title, proposed text); then gets the answer, empty when cancelled.
    std::function<void(const std::string& prompt, const std::string& title, const std::string& proposed,
                       std::function<void(std::string)> then)>
        ask_text;
    std::function<void()> maintab_Change;
    // The customers list of the main window (browsing), its page shown first when another page is.
    std::function<ListView*()> customers_list;
};

class CustomerCardWindow {
public:
    CustomerCardWindow(CustomerCard& card, CustomerCardCommands& commands, SpotDataTables& spot,
                       const LanguageTexts& texts, const ImageList* images, PrelistenWindow& prelisten,
                       SongCovers& covers, CustomerCardPorts ports, CustomerCardWindowHooks hooks);
    ~CustomerCardWindow();

    // build_customer_card_window: every control, once.
    void build_customer_card_window();
    Form* form() const { return form_; }

    // The customer shown (the window's tag).
    void set_customer(std::int32_t c);
    std::int32_t customer() const;
    void show_customer_card();
    // show_customer_card for an operator who asked for the card: it comes to the front.
    void open_customer_card();
    // The card built and opened on the customer: on its tab 1 (first_page), else on the page it shows.
    void open_on(std::int32_t c, bool first_page);
    // Whether the card is shown now.
    bool shown() const;
    // The slots of the objects list's selected rows, in selection order; the rows are unselected.
    std::vector<int> take_selected_slots();
    // The customer's picture (immaginecliente) looked up again by the card's caption, as when a cover
    // arrives from the studio.
    void show_customer_picture();
    QLabel* immaginecliente() const { return immaginecliente_; }
    // The item slot a row of the objects list shows (its "N." column), -1 for no row.
    int row_slot(int row) const;
    void tabcartellacliente_Change();
    void hide();

    void customer_card_command(int code);
    void customer_airing_command(int mode);
    // What the card shows now for the commands.
    CardSelection selection() const;

    // The controls (for the program's other parts and the tests).
    QTabWidget* tabcartellacliente() const { return tabs_; }
    QLabel* lbnomecliente() const { return lbnomecliente_; }
    QPushButton* cmdnomecliente() const { return cmdnomecliente_; }
    QComboBox* cbinfocliente() const { return cbinfocliente_; }
    QWidget* tbinfocliente(int i) const;
    ListView* listaoggetticliente() const { return objects_; }
    QLabel* lblistaoggetticliente() const { return lbobjects_; }
    ListView* listaoraricliente() const { return airings_; }
    QComboBox* cboggettocliente() const { return cboggettocliente_; }
    QComboBox* cblistasequenze(int i) const { return bands_[static_cast<std::size_t>(i & 1)]; }
    QToolButton* sfoglia(bool up) const { return up ? browse_up_ : browse_down_; }
    QPushButton* cmdcartellaclientechiudi() const { return close_; }

    // The event procedures the controls run.
    void cmdnomecliente_Click();
    void tbinfocliente_KeyUp(int index);
    void cbinfocliente_commit();
    void sfogliaclienteupdown(bool up);
    void cartellacliente_Close(bool& cancel);
    void listaoggetticliente_ItemClick(int row);
    void listaoggetticliente_Click(int x);
    void listaoggetticliente_DblClick(int x);
    void listaoggetticliente_MouseDown(int button);
    void listaoggetticlientetimer_Timer();
    void cboggettocliente_Click();
    void cblistasequenze_Click(int index);

private:
    std::string customer_picture(const std::string& name);
    void build_page_1(QWidget* page);
    void build_page_2(QWidget* page);
    void build_page_3(QWidget* page);
    CommandButton* add_button(QWidget* bar, int number, const char* picture, const std::string& caption,
                              int left);
    void fill_page_1(std::int32_t c);
    void fill_page_2(std::int32_t c);
    void fill_page_3(std::int32_t c);
    // The selected object row's slot (column 0), -1 when none.
    void select_from_row(int row);

    CustomerCard& card_;
    CustomerCardCommands& commands_;
    SpotDataTables& spot_;
    const LanguageTexts& texts_;
    const ImageList* images_;
    PrelistenWindow& prelisten_;
    SongCovers& covers_;
    CustomerCardPorts p_;
    CustomerCardWindowHooks s_;
    QPointer<Form> form_;
    QTabWidget* tabs_ = nullptr;
    QLabel* lbnomecliente_ = nullptr;
    QPushButton* cmdnomecliente_ = nullptr;
    QComboBox* cbinfocliente_ = nullptr;
    std::array<QWidget*, 5> fields_{};
    QLabel* immaginecliente_ = nullptr;
    ListView* objects_ = nullptr;
    QLabel* lbobjects_ = nullptr;
    ListView* airings_ = nullptr;
    QComboBox* cboggettocliente_ = nullptr;
    std::array<QComboBox*, 2> bands_{};
    std::array<QComboBox*, 2> times_{};
    QComboBox* cblistaposizione_ = nullptr;
    QComboBox* cblistaposizione2_ = nullptr;
    QComboBox* cblistaquantita_ = nullptr;
    std::array<QCheckBox*, 2> chkgeneraorari_{};
    std::array<Label*, 2> lbchkgeneraorari_{};
    QToolButton* browse_up_ = nullptr;
    QToolButton* browse_down_ = nullptr;
    QPushButton* close_ = nullptr;
    std::unique_ptr<NamedTimer> right_click_timer_;
    bool filling_ = false;
};

}  // namespace vorna
