// The spot program's main window.
// The records come before the Qt headers: a record field is named like Qt's "slots" keyword macro.
#include "spot/main/spot_main_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/list_view.h"
#include "platform/forms/menu_bar.h"
#include "platform/forms/popups.h"
#include "platform/records/vb_format.h"
#include "platform/text/menu_syntax.h"
#include "platform/text/qt_text.h"
#include "remote/frame/program_profile.h"
#include "remote/settings/connection_panel_window.h"
#include "remote/studiolink/link_panel_window.h"

namespace vorna {

namespace {

constexpr int kStatusPanels = 4;
// Minimum widths in pixels, panel 1 first. The last panel also takes the width that is left over.
constexpr int kStatusWidths[kStatusPanels] = {250, 100, 300, 350};
// Counted on the std::string, before the text becomes a QString.
constexpr std::size_t kStatusTextLimit = 300;
constexpr int kBarHeight = 94;  // the page's client height minus 98 is the list's, 4 above the bar
constexpr int kMinClientWidth = 1250;
// Above kMinClientWidth on purpose: the resize that Win_1_ReSize asks for calls it again, and 1260
// then passes the test against 1250.
constexpr int kSnapWidth = 1260;
// The address book is a "playlistview" like the page lists. Its index lies outside the page
// numbers, so list() can tell them apart.
constexpr int kAddressBookList = 25;

// Widths are in twips, 1440 to the inch: at 96 dots per inch 15 twips make a pixel, so 1800 twips
// are 120 pixels.
struct Column {
    int caption_text;  // 0: empty caption
    int twips;
    bool right = false;
};
// The page is not checked here and must be 0 to kSpotPages - 1. The order of the entries is the
// column number in the list, so a column added in the middle shifts the numbers of those after it.
const std::vector<Column>& page_columns(int page) {
    static const std::vector<Column> columns[kSpotPages] = {
        {{621, 1800},
         {67, 3400},
         {31, 3400},
         {241, 2000},
         {617, 1600, true},
         {618, 1600, true},
         {279, 1100, true},
         {690, 1100, true},
         {136, 17000}},
        {{621, 1800},
         {610, 6050},
         {241, 2000},
         {617, 1600, true},
         {618, 1600, true},
         {279, 1000, true},
         {136, 15000},
         {0, 1}},
        {{685, 5000}, {35, 3000}, {617, 1600, true}, {0, 0}, {618, 1600}, {0, 0}, {670, 1200}, {606, 10000}},
        {{134, 10000}, {839, 2600, true}, {0, 0, true}, {279, 1000}},
        {{0, 600},
         {610, 7000},
         {241, 2000},
         {617, 1600, true},
         {618, 1600, true},
         {150, 6400},
         {279, 1000, true},
         {136, 10000},
         {0, 1}},
    };
    return columns[page];
}

constexpr const char* kFrames[kSpotPages] = {"framepalinsesto", "framelistapalinsesto", "frameclienti",
                                             "framenotizie", "framebanners"};

QLabel* make_label(QWidget* parent, std::string_view name, const std::string& text) {
    auto* l = make_control<QLabel>(parent, name);
    l->setText(to_qstring(text));
    return l;
}

// ListViewProc: the columns without a caption (the hidden ones that hold data) cannot be dragged open
// while the list's tag is empty; the others are resized as usual.
void lock_hidden_columns(ListView* list) {
    // The tag is read once, at this call. A tag set later changes nothing until the function runs
    // again on the list.
    const bool locked = tag(list).empty();
    for (int c = 0; c < list->rows().column_count(); ++c) {
        const bool hidden = list->rows().column(c).caption.isEmpty();
        list->header()->setSectionResizeMode(
            c, hidden && locked ? QHeaderView::Fixed : QHeaderView::Interactive);
    }
}

template <class W>
W* make_indexed(QWidget* parent, std::string_view name, int index) {
    return make_control_at<W>(parent, name, index);
}

}  // namespace

ImageList make_spot_iml(int side) { return ImageList("IML", side, spot_remote_profile().picture_names); }

// Builds only the frame: the form, the status bar, the handlers of the command buttons and the key
// and mouse filter. The menu comes with crea_menu, and the toolbar, address book and pages with
// crea_finestra_principale. Until then many members are empty, which is why Win_1_ReSize,
// update_menu_state and current_page test for them.
SpotMainWindow::SpotMainWindow(std::string caption, std::function<void(bool& cancel)> close,
                               std::function<void()> activity)
    : activity_(std::move(activity)) {
    form_ = new Form("Win_1");
    form_->setWindowTitle(to_qstring(caption));
    // Kept because titolo_finestra replaces the title; show_disconnected_state puts this one back.
    disconnected_caption_ = caption;
    form_->setMouseTracking(true);
    form_->set_close_handler(std::move(close));
    auto* layout = new QVBoxLayout(form_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    status_ = new QStatusBar(form_);
    status_->setObjectName("infondo");
    status_->setSizeGripEnabled(false);
    for (int panel = 1; panel <= kStatusPanels; ++panel) {
        auto* label = new QLabel(status_);
        label->setObjectName(QStringLiteral("infondo%1").arg(panel));
        label->setMinimumWidth(kStatusWidths[panel - 1]);
        panels_[static_cast<std::size_t>(panel - 1)] = label;
        status_->addWidget(label, panel == kStatusPanels ? 1 : 0);
    }
    // Holds the room of the tab strip and keeps the status bar at the bottom until
    // crea_finestra_principale takes it out.
    layout->addStretch(1);
    layout->addWidget(status_);
    form_->set_resize_handler([this] { guarded("Win_1_Resize", [&] { Win_1_ReSize(); }); });
    form_->resize(kSnapWidth, 760);
    // One pair of handlers serves the whole button array; n is the number of the button pressed,
    // and dispatch finds the command's owner from it.
    buttons_.bind(
        &CommandButton::mouse_down, "cmdmain_MouseDown",
        [this](int n, int button, int shift, int x, int y) { cmdmain_MouseDown(n, button, shift, x, y); });
    buttons_.bind(
        &CommandButton::mouse_up, "cmdmain_MouseUp",
        [this](int n, int button, int shift, int x, int y) { cmdmain_MouseUp(n, button, shift, x, y); });
    // Installed on the application, so it sees the events of every window. eventFilter and
    // key_preview decide which of them count.
    qApp->installEventFilter(this);
}

SpotMainWindow::~SpotMainWindow() {
    // The filter goes before the form, so that events sent while the form is being destroyed do
    // not come back into this object. qApp is null when the application is already gone.
    if (qApp) qApp->removeEventFilter(this);
    delete form_.data();
}

// May run again with another table: the old bar leaves the layout before it is deleted, and the
// new one starts with the menu state for no connection. A call made while connected needs
// update_menu_state(true) after it.
void SpotMainWindow::crea_menu(std::span<const std::string> table, std::function<void(int)> menu_event) {
    auto* layout = static_cast<QVBoxLayout*>(form_->layout());
    layout->setMenuBar(nullptr);
    delete menu_bar_;
    menu_bar_ = build_menu_bar(form_, table, std::move(menu_event));
    layout->setMenuBar(menu_bar_);
    update_menu_state(false);
}

void SpotMainWindow::update_menu_state(bool connected) {
    if (!menu_bar_) return;
    // The search goes down into the submenus. An action's object name is its command number as
    // text: "304" is read as 304, while an action whose name is not a number keeps its state.
    for (QAction* a : menu_bar_->findChildren<QAction*>()) {
        bool ok = false;
        const int id = a->objectName().toInt(&ok);
        if (ok) a->setEnabled(menu_command_acts(id, connected));
    }
}

// Runs once, after the constructor. Only the address of the texts is kept, for the date panel and
// the connect button's caption, so they must outlive the use of this window.
void SpotMainWindow::crea_finestra_principale(const LanguageTexts& texts) {
    texts_ = &texts;
    // Has to be set before the address book and the pages are built, because their lists are given
    // a pointer to it.
    iml_ = make_spot_iml();
    auto* layout = static_cast<QVBoxLayout*>(form_->layout());
    // Under the menu: the toolbar, the address book (shown by the connection panel), the tab strip.
    auto* sorter = make_control<QComboBox>(form_, "cbordinasequenze");
    sorter->hide();
    build_toolbar(texts);
    // The layout starts as stretch 0 and status bar 1. The three inserts at 0, 1 and 2 push the
    // stretch to 3, where it is looked up below; another widget inserted above the tabs would have
    // to move that index too.
    layout->insertWidget(0, maintool_);
    build_address_book(texts);
    layout->insertWidget(1, lbfrrubrica_);
    layout->insertWidget(2, address_book_);
    tabs_ = make_control<QTabWidget>(form_, "maintab");
    tabs_->setMouseTracking(true);
    for (int page = 0; page < kSpotPages; ++page) build_page(page, texts);
    // Disabled until show_connected_state. maintab_Change returns at once while the tabs are
    // disabled, so no page is refreshed without a connection.
    tabs_->setEnabled(false);
    // Connected only after the pages are added: adding the first tab already changes the current
    // index and would call the handler during the building.
    QObject::connect(tabs_, &QTabWidget::currentChanged, form_,
                     [this](int) { guarded("maintab_change", [&] { maintab_Change(); }); });
    // The stretch after the status bar's setup is replaced by the tab strip.
    if (QLayoutItem* stretch = layout->itemAt(3); stretch && stretch->spacerItem()) {
        // removeItem only takes the item out of the layout and leaves it to the caller, hence the
        // delete.
        layout->removeItem(stretch);
        delete stretch;
    }
    layout->insertWidget(3, tabs_, 1);

    aggiornainfondo_ = std::make_unique<QTimer>();
    aggiornainfondo_->setObjectName("aggiornainfondo");
    aggiornainfondo_->setInterval(60000);
    QObject::connect(aggiornainfondo_.get(), &QTimer::timeout, form_,
                     [this] { guarded("aggiornainfondo_Timer", [&] { aggiornainfondo_Timer(); }); });
    aggiornainfondo_->start();
    // Called by hand so that the date stands in the panel at once and not after the first minute.
    aggiornainfondo_Timer();
    // Without tracking, Qt reports mouse movement only while a button is held, and eventFilter
    // would miss the activity that resets the idle time. A widget made after this line needs the
    // call itself, as in use_list_model.
    for (QWidget* w : form_->findChildren<QWidget*>()) w->setMouseTracking(true);
    // The first call that lays out the bars; the earlier ones returned because there were no tabs
    // yet.
    Win_1_ReSize();
}

void SpotMainWindow::build_toolbar(const LanguageTexts& texts) {
    const ConnectionPanelControls p = build_connection_panel(form_, texts);
    maintool_ = p.maintool;
    boxes_ = {p.tbvornastudionome, p.tbvornastudioip, p.tbvornastudioporta, p.tbvornastudiopassword};
    cmdconnetto_ = p.cmdconnetto;
    QObject::connect(cmdconnetto_, &QPushButton::clicked, form_, [this] {
        guarded("cmdconnetto_Click", [&] {
            // Tested at the click and not when the button is built, so the handler may be set
            // after the window is made.
            if (connect_toggle_) {
                connect_toggle_();
            } else {
                no_handler("cmdconnetto_Click");
            }
        });
    });
    lbnomeutente_ = p.lbnomeutente;
    // The add and send buttons are as wide as the login label and stay disabled until connected.
    cmdaggiungi_ = p.cmdaggiungi;
    cmdtermina_ = p.cmdtermina;
    for (QPushButton* b : {cmdaggiungi_, cmdtermina_}) {
        b->setFixedWidth(lbnomeutente_->width());
        b->setEnabled(false);
    }
}

void SpotMainWindow::build_address_book(const LanguageTexts& texts) {
    lbfrrubrica_ = make_label(form_, "lbfrrubrica", texts.text(718));
    lbfrrubrica_->setFixedSize(650, 20);
    address_book_ = make_control_at<ListView>(form_, "playlistview", kAddressBookList);
    address_book_->setFixedWidth(650);
    address_book_->set_image_list(&iml_);
    address_book_->set_columns({{to_qstring(texts.text(116)), 4000},
                                {to_qstring(texts.text(604)), 4000},
                                {to_qstring(texts.text(1116)), 1200},
                                {QString(), 1}});
    // The connection panel opens it under the toolbar.
    lbfrrubrica_->hide();
    address_book_->hide();
}

void SpotMainWindow::build_page(int page, const LanguageTexts& texts) {
    // The last entry is not read: page 4 has a fixed caption.
    static const int kTabTexts[kSpotPages] = {730, 548, 643, 590, 0};
    auto* frame = make_control<QWidget>(tabs_, kFrames[page]);
    const QString caption = page == 4 ? QStringLiteral("Banners") : to_qstring(texts.text(kTabTexts[page]));
    tabs_->addTab(frame, caption);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    ListView* list = make_control_at<ListView>(frame, "playlistview", page);
    list->set_image_list(&iml_);
    list->set_multi_select(true);
    std::vector<ListColumn> cols;
    for (const Column& c : page_columns(page)) {
        ListColumn lc;
        lc.caption = c.caption_text ? to_qstring(texts.text(c.caption_text)) : QString();
        lc.width_twips = c.twips;
        lc.alignment = c.right ? Qt::AlignRight : Qt::AlignLeft;
        cols.push_back(lc);
    }
    list->set_columns(std::move(cols));
    // The same test stands in use_list_model; a page added to one must be added to the other. The
    // uncaptioned columns of pages 3 and 4 are not locked.
    if (page == 1 || page == 2) lock_hidden_columns(list);
    lists_[static_cast<std::size_t>(page)] = list;
    column->addWidget(list, 1);

    // The bar: the buttons at the pitch of the page, then its filters, then its last button.
    auto* bar = make_control<QWidget>(frame, std::string("bar") + std::to_string(page));
    bar->setFixedHeight(kBarHeight);
    bars_[static_cast<std::size_t>(page)] = bar;
    // The buttons, the filter box and the scroll bar are children of the bar without a layout.
    // lay_out_bar gives them their places by hand.
    for (const SpotPageButton& b : spot_page_buttons(page)) add_command_button(page, b, bar, texts);
    build_filters(page, bar, texts);
    // Page 4 uses index 5 because "scorrioggetti" 4 is the small scroll bar beside the search on
    // page 1.
    static const int kScrollIndex[kSpotPages] = {0, 1, 2, 3, 5};
    auto* scroll = make_indexed<QScrollBar>(bar, "scorrioggetti", kScrollIndex[page]);
    scroll->setOrientation(Qt::Vertical);
    scroll->setToolTip(to_qstring(texts.text(719)));
    scrollers_[static_cast<std::size_t>(page)] = scroll;
    column->addWidget(bar);
}

void SpotMainWindow::add_command_button(int, const SpotPageButton& b, QWidget* bar,
                                        const LanguageTexts& texts) {
    auto* button = new CommandButton(b.index, bar);
    // Must come before attivacmdmain, which finds the button in the array by its number.
    buttons_.add(b.index, button);
    set_picture(button->icon(), b.picture, 32);
    button->set_caption_text(to_qstring(spot_button_caption(b, texts)));
    // proprietapulsante
    style_command_button(button);
    attivacmdmain(b.index);
}

void SpotMainWindow::build_filters(int page, QWidget* bar, const LanguageTexts& texts) {
    auto* box = make_control<QWidget>(bar, std::string("filters") + std::to_string(page));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto combo = [&](std::string_view name, int index, int width, std::initializer_list<std::string> items) {
        auto* c = make_indexed<QComboBox>(box, name, index);
        // A width of 0 stands for the usual 110 pixels.
        c->setFixedWidth(width > 0 ? width : 110);
        for (const std::string& item : items) c->addItem(to_qstring(item));
        row->addWidget(c);
        // Filed by page and not by control index, which differ on page 4. The cblistaorari and
        // cbvisualizza combos are not filed, so filter_combo does not return them.
        if (name == "cbelencooggetti") filter_combos_[static_cast<std::size_t>(page)] = c;
        return c;
    };
    auto label = [&](std::string_view name, int index, int text) {
        auto* l = make_indexed<QLabel>(box, name, index);
        l->setText(to_qstring(texts.text(text) + ":"));
        row->addWidget(l);
    };
    auto search = [&](std::string_view label_name, std::string_view box_name, int limit) {
        row->addWidget(make_label(box, label_name, texts.text(660) + ":"));
        auto* e = make_control<QLineEdit>(box, box_name);
        // 0 leaves the limit that QLineEdit has by itself.
        if (limit > 0) e->setMaxLength(limit);
        e->setFixedWidth(100);
        row->addWidget(e);
        search_boxes_[static_cast<std::size_t>(page)] = e;
    };
    switch (page) {
        case 0:
            label("lblistaorari", 0, 663);
            combo("cblistaorari", 0, 100, {});
            label("lbvisualizza", 0, 661);
            combo("cbvisualizza", 0, 200, {});
            combo("cbelencooggetti", 0, 0, {texts.text(608), texts.text(688), texts.text(689)});
            break;
        case 1: {
            label("lblistaorari", 1, 663);
            combo("cblistaorari", 1, 100, {});
            label("lbvisualizza", 1, 661);
            combo("cbvisualizza", 1, 200, {});
            QComboBox* c = combo("cbelencooggetti", 1, 0, {texts.text(608)});
            // Day numbers 1 to 7 run from Sunday, 31 December 1899, to Saturday, 6 January 1900,
            // so this adds the weekday names from Sunday on. They become entries 1 to 7 after the
            // entry at 0, and the five texts that follow become 8 to 12.
            for (int day = 1; day <= 7; ++day) c->addItem(to_qstring(vb_format_date(day, "dddd")));
            for (int t : {1372, 689, 47, 810, 811}) c->addItem(to_qstring(texts.text(t)));
            search("lbricercaoggetto", "tbricercaoggetto", 80);
            auto* refresh = make_control<QToolButton>(box, "cmdaggiornaduratasequenza");
            cmdaggiornaduratasequenza_ = refresh;
            set_picture(refresh, ":aggiornadurata-icona", 32);
            refresh->setToolTip(to_qstring(texts.text(581)));
            row->addWidget(refresh);
            auto* beside = make_indexed<QScrollBar>(box, "scorrioggetti", 4);
            beside->setOrientation(Qt::Vertical);
            beside->setFixedSize(20, 40);
            row->addWidget(beside);
            break;
        }
        case 2:
            label("lbvisualizza", 2, 661);
            combo("cbelencooggetti", 2, 0, {texts.text(608), texts.text(688), texts.text(689)});
            search("lbricercacliente", "tbricercacliente", 0);
            break;
        case 3:
            search("lbricercanotizia", "tbricercanotizia", 0);
            break;
        case 4:
            // Page 3 has neither this label nor a filter combo, so page 4's controls carry index
            // 3. filter_combo still takes the page number, 4.
            label("lbvisualizza", 3, 661);
            combo("cbelencooggetti", 3, 0, {});
            search("lbricercabanners", "tbricercabanners", 0);
            break;
        default:
            break;
    }
    filters_[static_cast<std::size_t>(page)] = box;
}

void SpotMainWindow::Win_1_ReSize() {
    try {
        // A minimized form has no useful width, and before crea_finestra_principale there are no
        // tabs to lay out.
        if (!form_ || form_->isMinimized() || !tabs_) return;
        // A form dragged to 1100 is set to 1260 and nothing is laid out in this call; the call
        // that follows from the resize does it.
        if (form_->width() < kMinClientWidth) {
            form_->resize(kSnapWidth, form_->height());
            return;  // the resize comes back with the new width
        }
        const int tab_width = tabs_->width() > 0 ? tabs_->width() : form_->width();
        // On the tab bar alone, and only when the width changes: a style sheet set on the tab widget
        // polishes every page's widgets again.
        const QString tab_style = QStringLiteral("QTabBar::tab { width: %1px; }").arg(tab_width / kSpotPages - 2);
        // At 1260 pixels and five pages a tab is 1260 / 5 - 2 = 250 wide. The division drops the
        // remainder, so 1260 to 1264 give the same style and the comparison skips the costly
        // setting.
        if (tabs_->tabBar()->styleSheet() != tab_style) tabs_->tabBar()->setStyleSheet(tab_style);
        for (int page = 0; page < kSpotPages; ++page) lay_out_bar(page);
    } catch (...) {
        write_debug_log("Error on Win_1_Resize " +
                        error_report_text(error_info_of(std::current_exception())));
    }
}

// Places a page's controls from left to right, with left as the running edge: the buttons, the
// filter box, the last button where it stands apart, then the scroll bar at the right edge. It
// runs for every page at each resize, not only for the page shown.
void SpotMainWindow::lay_out_bar(int page) {
    QWidget* bar = bars_[static_cast<std::size_t>(page)];
    if (!bar) return;
    const int tab_width = tabs_->width() > 0 ? tabs_->width() : form_->width();
    const int pitch = spot_button_pitch(page, tab_width);
    // Every page but 3 must have at least one button, since the row then holds size() - 1 of them
    // and the count is unsigned.
    const std::span<const SpotPageButton> buttons = spot_page_buttons(page);
    // Page 4 (news) keeps all its buttons in the row before its search; the others put their last
    // button ("view all") after the filters.
    const std::size_t in_row = page == 3 ? buttons.size() : buttons.size() - 1;
    int left = 2;
    for (std::size_t i = 0; i < in_row; ++i) {
        place_command_button(buttons_(buttons[i].index), left, 2, pitch);
        // With a pitch of 80 the buttons stand at 2, 84 and 166.
        left += pitch + 2;
    }
    QWidget* filters = filters_[static_cast<std::size_t>(page)];
    // The box is in no layout, so its width is brought up to date here, before the last button's
    // place is worked out from it.
    filters->adjustSize();
    filters->move(left + 2, 12);
    // The box starts at left + 2, so adding its width and 6 leaves 4 pixels between it and the
    // button after it.
    left += filters->width() + 4 + 2;
    if (in_row < buttons.size()) place_command_button(buttons_(buttons.back().index), left, 2, pitch);
    QWidget* scroll = scrollers_[static_cast<std::size_t>(page)];
    // Counted from the right edge and not from left: at 1260 the bar stands at 1218, is 20 wide
    // and ends 22 pixels before the edge. Its height is 94 - 8 = 86.
    scroll->setGeometry(tab_width - 42, 2, 20, kBarHeight - 8);
}

int SpotMainWindow::current_page() const { return tabs_ ? tabs_->currentIndex() : 0; }

// Refreshes the page just opened through the handler given to set_page_refresh. Page 3 has its own
// way, below. Whoever enables the tabs must not count on a refresh, since enabling them does not
// change the page.
void SpotMainWindow::maintab_Change() {
    try {
        if (!tabs_ || !tabs_->isEnabled()) return;
        const int page = current_page();
        // A page without a handler is only logged, under the given name, and the rest of the
        // change goes on.
        auto refresh = [&](int p, std::string_view name) {
            if (page_refresh_[static_cast<std::size_t>(p)]) {
                page_refresh_[static_cast<std::size_t>(p)]();
            } else {
                no_handler(name);
            }
        };
        // The lists of the other pages lose their selection when the page changes.
        if (page != 3 && lists_[3]) lists_[3]->clear_selected();
        switch (page) {
            case 0:
                refresh(0, "Spot break schedule: refresh_sequence_list");
                break;
            case 1:
                refresh(1, "Spot break contents: refresh_sequence_content_list");
                break;
            case 2:
                refresh(2, "Spot customers tab: aggiorna_lista_clienti");
                break;
            case 3:
                // The news list is fetched only while it is empty, by the same path as a press of
                // button 35. The other pages refresh at each change.
                if (lists_[3]->rows().row_count() == 0) dispatch(35);
                break;
            case 4:
                // The scroll bar goes back to the top and the selection is dropped before the
                // refresh, so the banner list does not start from an old position.
                if (auto* s = qobject_cast<QScrollBar*>(scrollers_[4])) s->setValue(0);
                if (lists_[4]) lists_[4]->clear_selected();
                refresh(4, "Spot banners: refresh_banner_list");
                break;
            default:
                break;
        }
        // The customer card, when it is shown, follows what changed.
        if (card_reload_) card_reload_();
    } catch (...) {
        write_debug_log("Error on maintab_change " +
                        error_report_text(error_info_of(std::current_exception())));
    }
}

ListView* SpotMainWindow::list(int n) const {
    if (n == kAddressBookList) return address_book_;
    if (n < 0 || n >= kSpotPages) return nullptr;
    return lists_[static_cast<std::size_t>(n)];
}

// Puts a view on the given model in the place of the page's list, with the old columns, widths,
// locks and object name. crea_finestra_principale must have run, since the old list is used
// without a test. The old view is deleted, so a pointer taken from list() earlier must be fetched
// again.
ListView* SpotMainWindow::use_list_model(int page, ListModel* model) {
    if (page < 0 || page >= kSpotPages || !model) return nullptr;
    ListView* old = lists_[static_cast<std::size_t>(page)];
    QWidget* frame = old->parentWidget();
    ListView* view = make_control_at<ListView>(frame, "playlistview", page, model);
    view->set_image_list(&iml_);
    view->set_multi_select(true);
    std::vector<ListColumn> cols;
    // The columns are read from the old view's own rows, which are still there because that view
    // is deleted last.
    for (int c = 0; c < old->rows().column_count(); ++c) cols.push_back(old->rows().column(c));
    view->set_columns(std::move(cols));
    // The widths the old view had (restored from the settings, or dragged), not the builder's.
    for (int c = 0; c < old->rows().column_count(); ++c) view->set_column_width_twips(c, old->column_width_twips(c));
    if (page == 1 || page == 2) lock_hidden_columns(view);
    // The sweep over all widgets in crea_finestra_principale ran before this view existed.
    view->setMouseTracking(true);
    // replaceWidget hands back the layout item of the old view, which the caller must delete; the
    // view itself is not deleted with it.
    if (QLayout* layout = frame->layout()) delete layout->replaceWidget(old, view);
    lists_[static_cast<std::size_t>(page)] = view;
    old->hide();
    // deleteLater waits for the event loop. Without its name the old view cannot be found as this
    // page's "playlistview" in the meantime.
    old->setObjectName(QString());
    old->deleteLater();
    return view;
}

QWidget* SpotMainWindow::filters(int page) const {
    return page >= 0 && page < kSpotPages ? filters_[static_cast<std::size_t>(page)] : nullptr;
}

CommandButton* SpotMainWindow::command_button(int index) const { return buttons_(index); }

QLineEdit* SpotMainWindow::search_box(int page) const {
    return page >= 0 && page < kSpotPages ? search_boxes_[static_cast<std::size_t>(page)] : nullptr;
}

QComboBox* SpotMainWindow::filter_combo(int page) const {
    return page >= 0 && page < kSpotPages ? filter_combos_[static_cast<std::size_t>(page)] : nullptr;
}

// For a button made elsewhere. It joins the same array, so its presses reach cmdmain_MouseDown and
// go to the owner of its number like those of the page buttons.
void SpotMainWindow::add_command_button(CommandButton* button) {
    if (!button) return;
    buttons_.add(button->number(), button);
    style_command_button(button);
    attivacmdmain(button->number());
}

void SpotMainWindow::titolo_finestra(const std::string& text) {
    try {
        form_->setWindowTitle(to_qstring(caption_prefix_ + " - " + text));
    } catch (...) {
        write_debug_log("Error on titolo_finestra " +
                        error_report_text(error_info_of(std::current_exception())));
    }
}

void SpotMainWindow::set_status_text(int panel, const std::string& text) {
    try {
        // Panels count from 1 while the array counts from 0. A number outside 1 to 4 is ignored.
        if (panel < 1 || panel > kStatusPanels) return;
        panels_[static_cast<std::size_t>(panel - 1)]->setText(to_qstring(text.substr(0, kStatusTextLimit)));
    } catch (...) {
        write_debug_log("Error updating status bar " +
                        error_report_text(error_info_of(std::current_exception())));
    }
}

std::string SpotMainWindow::status_text(int panel) const {
    if (panel < 1 || panel > kStatusPanels) return {};
    return from_qstring(panels_[static_cast<std::size_t>(panel - 1)]->text());
}

void SpotMainWindow::aggiornainfondo_Timer() {
    if (aggiornainfondo_) aggiornainfondo_->setInterval(60000);
    if (!texts_) return;
    // The date is read again at each tick, so after midnight the panel is right within about a
    // minute.
    const std::string text = texts_->text(1007) + " " + vb_format_date(today(), "Long Date");
    set_status_text(1, text.substr(0, 250));
}

void SpotMainWindow::cmdmain_MouseDown(int index, int button, int, int, int) {
    if (button != 1) return;
    // The command runs at the press and not at the release. The pressed look is shown first, and
    // dispatch gets the number, so nothing here touches the button after the command has run.
    QPointer<CommandButton> b = buttons_(index);
    if (b && b->icon()) effettoclick(true, window_handle(b->icon()));
    dispatch(index);
}

void SpotMainWindow::cmdmain_MouseUp(int index, int button, int, int, int) {
    if (button != 1) return;
    // Looked up again and not remembered from the press, because the command has already run and
    // the button may have gone.
    if (CommandButton* b = buttons_(index); b && b->icon()) effettoclick(false, window_handle(b->icon()));
}

void SpotMainWindow::attivacmdmain(int index) {
    try {
        // The caption's tag "1" (exactly) is the active look, anything else the normal one.
        show_toggle_state(buttons_(index));
    } catch (...) {
    }
}

void SpotMainWindow::set_command_target(SpotCommandOwner owner, std::function<void(int)> procedure) {
    // One procedure for each owner: a second call replaces the first, and an empty function makes
    // dispatch log the owner as having no handler.
    targets_[owner] = std::move(procedure);
}

void SpotMainWindow::set_page_refresh(int page, std::function<void()> refresh) {
    if (page >= 0 && page < kSpotPages) page_refresh_[static_cast<std::size_t>(page)] = std::move(refresh);
}

void SpotMainWindow::set_prelisten_key(std::function<int()> key, std::function<void()> toggle) {
    // The key is a function, asked at each key press, so a changed setting works at once.
    prelisten_key_ = std::move(key);
    prelisten_toggle_ = std::move(toggle);
}

// The one way from a command number to the code that carries it out: the number gives the owner,
// the owner gives the procedure set by set_command_target, and the procedure gets the number. A
// number without an owner is dropped silently; an owner without a procedure is logged.
void SpotMainWindow::dispatch(int index) {
    const SpotCommandOwner owner = spot_command_owner(index);
    if (owner == SpotCommandOwner::none) return;
    auto it = targets_.find(owner);
    if (it != targets_.end() && it->second) {
        // An exception in the procedure is caught under the owner's name and does not reach the
        // event loop.
        guarded(spot_command_owner_name(owner), [&] { it->second(index); });
        return;
    }
    no_handler(spot_command_owner_name(owner));
}

void SpotMainWindow::no_handler(std::string_view what) {
    // emplace reports true only for a name not yet in the set, so each missing handler is logged
    // once however often it is asked for.
    if (unhandled_.emplace(what).second) write_debug_log(std::string(what) + " has no handler");
}

void SpotMainWindow::show_connected_state() {
    if (texts_) cmdconnetto_->setText(to_qstring(texts_->text(601)));
    // The send button is not enabled here; show_disconnected_state disables both.
    cmdaggiungi_->setEnabled(true);
    tabs_->setEnabled(true);
    update_menu_state(true);
}

void SpotMainWindow::show_disconnected_state() {
    lbnomeutente_->clear();
    if (texts_) cmdconnetto_->setText(to_qstring(texts_->text(559)));
    cmdaggiungi_->setEnabled(false);
    cmdtermina_->setEnabled(false);
    // The rows are emptied at each disconnection. As maintab_Change fetches the news only into an
    // empty list, this also makes page 3 load anew after the next connection.
    for (int n : {0, 1, 2, 4, 3})
        if (ListView* l = list(n)) l->rows().clear_rows();
    tabs_->setEnabled(false);
    form_->setWindowTitle(to_qstring(disconnected_caption_));
    update_menu_state(false);
    if (after_disconnect_) {
        // Runs once: it is moved out and the member is cleared before the call, so a new one set
        // during the call is kept and a second disconnection does not repeat the old one. It comes
        // last, when the window already shows the disconnected state.
        auto then = std::move(after_disconnect_);
        after_disconnect_ = nullptr;
        guarded("clear_local_data", [&] { then(); });
    }
}

void SpotMainWindow::set_login_label(const std::string& text) { lbnomeutente_->setText(to_qstring(text)); }

void SpotMainWindow::focus_control(const std::string& name) {
    if (QLineEdit* box = connection_box(boxes_, name)) box->setFocus();
}

void SpotMainWindow::fill_address_book(const std::vector<AddressBookRow>& rows) {
    // The vorna:: is needed: inside the class the plain name finds this member and not the free
    // function.
    vorna::fill_address_book(address_book_, rows, 48);
}

std::optional<AddressBookRow> SpotMainWindow::selected_address_book_row() {
    return vorna::selected_address_book_row(address_book_);
}

void SpotMainWindow::set_panel_texts(const AddressBookRow& row) {
    show_connection_values(boxes_, row.name, row.address, row.port);
}

void SpotMainWindow::clear_local_data(std::int32_t mode) {
    if (clear_local_data_) {
        clear_local_data_(mode);
    } else {
        no_handler("Spot local data clean-up");
    }
}

// Goes through the button, so it does nothing while the button is disabled, as Qt ignores click()
// then.
void SpotMainWindow::click_cmdtermina() { cmdtermina_->click(); }

QWidget* SpotMainWindow::owner_window() { return form(); }

void SpotMainWindow::popup_menu(const std::vector<std::string>& entries,
                                std::function<void(int chosen)> then) {
    popup_menu_at_cursor(form(), entries, std::move(then));
}

void SpotMainWindow::ask_question(const std::string& caption, const std::string& text, int flags,
                                  std::function<void(int answer)> then) {
    ask_message_box(form(), caption, text, flags, std::move(then));
}

// Returns true to swallow the event. In order: Alt combinations are stopped, then the prelisten
// key is compared, but not while the focus is in a text box or a combo, where the key must type or
// select.
bool SpotMainWindow::key_preview(QObject* target, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Alt-key combinations never reach the windows.
    if ((key->modifiers() & Qt::AltModifier) || key->key() == Qt::Key_Alt) return true;
    // Qt may send a ShortcutOverride before the KeyPress of the same key. Acting on the KeyPress
    // alone makes the toggle run once for each press.
    if (event->type() != QEvent::KeyPress || !prelisten_key_) return false;
    const int wanted = prelisten_key_();
    // 0 or less means that no key is set.
    if (wanted <= 0) return false;
    // The key belongs to the control with the focus (the event then travels up its parents, which
    // must not count as the key's own window).
    QWidget* w = QApplication::focusWidget();
    // With no focus anywhere, the widget the event was sent to stands in for it.
    if (!w) w = qobject_cast<QWidget*>(target);
    if (!w || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QComboBox*>(w->parent()))
        return false;
    if (virtual_key_of(*key) != wanted) return false;
    if (prelisten_toggle_) prelisten_toggle_();
    return true;
}

bool SpotMainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Qt also passes events through objects that are not widgets, such as the native window.
    // Leaving those out keeps one key press from being handled there as well.
    if (!form_ || !watched->isWidgetType()) return false;
    // Only movement over widgets of the main window counts as activity; other windows of the
    // program do not reset the idle time. The event itself is passed on.
    if (event->type() == QEvent::MouseMove && static_cast<QWidget*>(watched)->window() == form_.data() &&
        activity_)
        activity_();
    // Stays false when key_preview throws, so the event then reaches its widget as usual.
    bool cancel = false;
    guarded("Screen_KeyPreview", [&] { cancel = key_preview(watched, event); });
    return cancel;
}

}  // namespace vorna
