// The main window Win_1 and its handlers.
#include "remote/main/main_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/list_view.h"
#include "platform/forms/menu_bar.h"
#include "platform/text/qt_text.h"
#include "remote/main/question_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/playlists/element_list_display.h"
#include "remote/playlists/live_list.h"
#include "remote/playlists/playlist_editor.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/list_numbers.h"
#include "remote/settings/connection_panel_window.h"
#include "remote/settings/send_button_window.h"
#include "remote/settings/shortcut_filter.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/studiolink/connection_boxes_window.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

namespace {

// Builds the main window in two steps, the form in the constructor and its controls in
// build_main_window, then turns events into calls on the program's other parts. The five tab pages
// start empty: a stored builder fills each on first need, from a tab change, a direct request or
// the idle chain that the first paint starts. Menu choices pass one check before they reach a
// command handler or a page's list. An event filter on the whole application feeds key presses to
// Screen_KeyPreview. Closing does not destroy the form: it asks its questions and leaves a close
// request in the program.
constexpr colorref kAddressBand = rgb(60, 50, 60);
// The panel's controls need a client width of 1250 pixels; the window never gets narrower than the
// 1260 pixels it takes when it is narrowed below that.
constexpr int kMinWindowWidth = 1260;
constexpr int kAddressBookWidth = 650;

// In tab order, because maintab_Change finds the control of page n under entry n - 1 and puts its
// tag in the window title.
constexpr const char* kPageNames[] = {"songlist", "editascaletta", "editacasuali", "editaurl",
                                      "frplaylistmanuali"};

// Looks at the parents too, because the focus can sit on a child inside a combo box or spin box.
bool is_text_entry(QObject* o) {
    for (QObject* p = o; p; p = p->parent()) {
        if (qobject_cast<QLineEdit*>(p) || qobject_cast<QTextEdit*>(p) || qobject_cast<QPlainTextEdit*>(p) ||
            qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p))
            return true;
        // The window itself has been tested by now; a window that owns it must not decide for its
        // controls.
        if (p->isWidgetType() && static_cast<QWidget*>(p)->isWindow()) break;
    }
    return false;
}

// The program's form that holds a control (the nearest Form above it, itself included).
Form* form_of(QObject* o) {
    for (QObject* p = o; p; p = p->parent())
        if (auto* f = qobject_cast<Form*>(p)) return f;
    return nullptr;
}

}  // namespace

// The four parts are looked up here once, so they must be registered before this object is made;
// one registered later is not noticed. SongListRefresh, ShortcutFilter and PrelistenWindow are
// looked up at each use instead.
MainWindow::MainWindow(RemoteProgram& program)
    : program_(program),
      live_list_(program.ports().find<LiveList>()),
      playlist_editor_(program.ports().find<PlaylistEditor>()),
      list_display_(program.ports().find<ElementListDisplay>()),
      uploads_(program.ports().find<StudioUploads>()) {
    form_ = new Form("Win_1");
    // The form has to outlive a close, since the destructor deletes it and Win_1_Close cancels the
    // close.
    form_->setAttribute(Qt::WA_DeleteOnClose, false);
    set_back_colour(form_, colour_dark_back);
    client_ = new QWidget(form_);
    client_->setObjectName("Win_1_client");
    client_->setAutoFillBackground(true);
    set_back_colour(client_, colour_dark_back);
    // The menu bar (attach_menu) above the client area, which takes the rest of the window.
    form_layout_ = new QVBoxLayout(form_);
    form_layout_->setContentsMargins(0, 0, 0, 0);
    form_layout_->setSpacing(0);
    form_layout_->addWidget(client_);
    form_->setMinimumWidth(kMinWindowWidth);
    form_->resize(kMinWindowWidth, 760);
    form_->set_close_handler([this](bool& cancel) { Win_1_Close(cancel); });
    form_->set_resize_handler([this] { Win_1_ReSize(); });
    // Installed on the application, not on the form, so that keys pressed in the program's other
    // windows pass through eventFilter as well.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    // The filter goes first, so that events sent while the form is torn down no longer reach this
    // object. qApp is null when the application object has already gone.
    if (qApp) qApp->removeEventFilter(this);
    delete form_.data();
}

void MainWindow::attach_menu(const std::array<std::string, kMenuEntries>& table) {
    // The layout lets go of the old bar before it is deleted, so the menu can be attached again
    // with another table.
    form_layout_->setMenuBar(nullptr);
    delete menu_bar_;
    menu_bar_ = build_menu_bar(form_, table, [this](int id) { Win_1_MenuEvent(id); });
    form_layout_->setMenuBar(menu_bar_);
}

void MainWindow::build_connection_panel() {
    // The qualifier is needed: inside the class the plain name means this method, which takes no
    // arguments.
    const ConnectionPanelControls p = vorna::build_connection_panel(client_, program_.texts());
    maintool_ = p.maintool;
    tbvornastudionome_ = p.tbvornastudionome;
    tbvornastudioip_ = p.tbvornastudioip;
    tbvornastudioporta_ = p.tbvornastudioporta;
    tbvornastudiopassword_ = p.tbvornastudiopassword;
    cmdconnetto_ = p.cmdconnetto;
    // The click only posts the message; connecting or disconnecting is left to whoever handles it.
    connect(cmdconnetto_, &QPushButton::clicked, this, [] { post_message(WM_APP_CONNECT_TOGGLE, 0, 0); });
    lbnomeutente_ = p.lbnomeutente;
    band_row_ = p.row;
    band_insert_at_ = p.insert_at;
    cmdaggiungi_ = p.cmdaggiungi;
    cmdaggiungi_->hide();
    cmdtermina_ = p.cmdtermina;
    cmdtermina_->hide();
}

// The panel comes first because the layout below takes maintool_. The tab width is set once
// maintab_ exists, and the address book is handed to the program last, when it has its columns and
// its place.
void MainWindow::build_main_window() {
    const LanguageTexts& texts = program_.texts();
    build_connection_panel();

    lbfrrubrica_ = make_control<QLabel>(client_, "lbfrrubrica", to_qstring(texts.text(718)));
    lbfrrubrica_->setFixedSize(kAddressBookWidth, 20);
    set_colours(lbfrrubrica_, kAddressBand, colour_green);
    set_font_size(lbfrrubrica_, 10);

    address_book_ = program_.playlistview().create(list_number::address_book, client_);
    address_book_->setFixedWidth(kAddressBookWidth);
    set_colours(address_book_, kAddressBand, colour_white);
    set_font_size(address_book_, 10);
    address_book_->set_image_list(&program_.iml());
    address_book_->set_columns({{to_qstring(texts.text(116)), 4000},
                                {to_qstring(texts.text(604)), 4000},
                                {to_qstring(texts.text(1116)), 1200},
                                {QString(), 1}});

    maintab_ = make_control<QTabWidget>(client_, "maintab");
    // The pages' own sizes never make the window bigger: the tab strip takes the room it is given, and
    // keeps it while hidden (not connected), so the pages are built and kept at their size.
    QSizePolicy tab_policy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    tab_policy.setRetainSizeWhenHidden(true);
    maintab_->setSizePolicy(tab_policy);
    set_font_size(maintab_, 11);
    const int captions[] = {72, 63, 24, 363, 981};
    for (int n = 1; n <= 5; ++n) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("maintab_page%1").arg(n));
        page->setAutoFillBackground(true);
        set_back_colour(page, rgb(37, 37, 37));
        maintab_->addTab(page, to_qstring(texts.text(captions[n - 1])));
    }
    maintab_->hide();
    // Connected after the five pages are added: the first addTab already changes the current index
    // and would run maintab_Change on a half-built window.
    connect(maintab_, &QTabWidget::currentChanged, this, [this](int) {
        guarded("maintab_Change", [&] {
            // Built before maintab_Change, which looks for controls that the page's builder makes.
            build_page(shown_page());
            maintab_Change();
            // The song archive's rows and count may have changed while its page was hidden.
            if (SongListRefresh* songs = program_.ports().find<SongListRefresh>(); songs && shown_page() == 1)
                songs->restart_song_list_timer();
        });
    });

    // The band at the top; one pixel below it the address book's band and the list down to the
    // bottom, 2 pixels from the left edge; the tab strip over the same area, from the address book's
    // band to the bottom and full width, covers the address book while it is shown.
    auto* column = new QVBoxLayout(client_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(maintool_);
    column->addSpacing(1);
    auto* area = new QGridLayout;
    area->setContentsMargins(0, 0, 0, 0);
    auto* address_column = new QVBoxLayout;
    address_column->setContentsMargins(2, 0, 0, 0);
    address_column->setSpacing(0);
    address_column->addWidget(lbfrrubrica_, 0, Qt::AlignLeft);
    address_column->addWidget(address_book_, 1, Qt::AlignLeft);
    area->addLayout(address_column, 0, 0);
    area->addWidget(maintab_, 0, 0);
    column->addLayout(area, 1);
    // The controls take their places now, before the window is first shown (the audio start puts its
    // meters beside lbnomeutente): each layout, from the window down, sizes the widgets of the next.
    for (QWidget* w : {static_cast<QWidget*>(form_), client_, maintool_}) w->layout()->activate();

    Win_1_ReSize();
    program_.adopt_list_view(list_number::address_book, address_book_);
}

void MainWindow::add_to_tool_band(QWidget* widget) {
    // band_row_ is null until the connection panel is built, so a widget offered earlier is left
    // where it is.
    if (!widget || !band_row_) return;
    widget->setParent(maintool_);
    // Each call uses two places in the row, the gap and the widget. With band_insert_at_ at 3, the
    // gap goes to 3, the widget to 4, and the next call starts at 5, so panels stand in the order
    // they joined.
    band_row_->insertSpacing(band_insert_at_++, 10);
    band_row_->insertWidget(band_insert_at_++, widget, 0, Qt::AlignTop);
    maintool_->layout()->activate();
    widget->show();
}

void MainWindow::create_timers() {
    lampeggiatermina_ = std::make_unique<NamedTimer>("lampeggiatermina", 500);
    lampeggiatermina_->set_handler([this] { lampeggiatermina_Timer(); });
}

void MainWindow::run_menu_command(int id) {
    if (!program_.menu_commands().handle(id))
        write_debug_log("Menu command not handled: " + std::to_string(id));
}

void MainWindow::fill_connection_panel(const std::string& name, const std::string& address,
                                       const std::string& port, const std::string& password) {
    show_connection_values(
        {tbvornastudionome_, tbvornastudioip_, tbvornastudioporta_, tbvornastudiopassword_}, name, address,
        port, &password);
}

void MainWindow::click_connect() {
    // click() does nothing on a disabled button, just as the operator's click would.
    if (cmdconnetto_) cmdconnetto_->click();
}

QWidget* MainWindow::page(int n) const {
    return maintab_ && n >= 1 && n <= 5 ? maintab_->widget(n - 1) : nullptr;
}

void MainWindow::show_page(int n) {
    // Qt reports only a change of index, so asking for the page already on show does not run
    // maintab_Change or fill the page again.
    if (maintab_ && n >= 1 && n <= 5) maintab_->setCurrentIndex(n - 1);
}

void MainWindow::set_page_builder(int n, std::function<void()> build) {
    if (n < 1 || n > 5) return;
    page_builders_[static_cast<std::size_t>(n - 1)] = std::move(build);
    // Before the first paint, eventFilter will start the idle chain; after it the chain may have
    // ended, so a late builder starts a new one.
    if (painted_) build_next_page_when_idle();
}

bool MainWindow::page_built(int n) const {
    // Built means that no builder is waiting, which is also true of a page that was never given
    // one. A number outside 1..5 gives false.
    return n >= 1 && n <= 5 && !page_builders_[static_cast<std::size_t>(n - 1)];
}

void MainWindow::build_page(int n) {
    if (page_built(n)) return;
    // The builder is taken out and its slot emptied before it runs. If it leads back to build_page
    // for the same page, the page counts as built and the builder does not start twice; a builder
    // that fails is not tried again either.
    const std::function<void()> build = std::move(page_builders_[static_cast<std::size_t>(n - 1)]);
    page_builders_[static_cast<std::size_t>(n - 1)] = nullptr;
    // Controls made in a page on show would stay hidden: the page is hidden while they are made.
    QWidget* shown = page(n) && page(n)->isVisible() ? page(n) : nullptr;
    if (shown) shown->hide();
    guarded("build_page", build);
    if (shown) shown->show();
}

void MainWindow::build_page_of_list(int list) {
    // The list views of the pages' windows.
    constexpr std::pair<int, int> kListPages[] = {{list_number::songs, 1},  {list_number::song_search, 1},
                                                  {list_number::edit, 2},   {list_number::live, 5},
                                                  {list_number::random_files, 3}, {list_number::urls, 4}};
    for (const auto& [l, n] : kListPages)
        if (l == list) build_page(n);
}

void MainWindow::build_pages() {
    for (int n = 1; n <= 5; ++n) build_page(n);
}

void MainWindow::build_next_page_when_idle() {
    // Each turn builds at most one page and queues the next turn, so input and painting are served
    // in between. The chain ends when no builder is left, and a second chain started meanwhile
    // only finds less to do. With this as context, Qt drops the call if the window object is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Page 1 first: it is the one shown at the login.
        for (int n : {1, 2, 5, 3, 4}) {
            if (page_built(n)) continue;
            build_page(n);
            build_next_page_when_idle();
            return;
        }
    });
}

WindowBounds MainWindow::main_window_bounds() const {
    if (!form_) return {};
    const QRect r = form_->frameGeometry();
    const QScreen* screen = form_->screen() ? form_->screen() : QGuiApplication::primaryScreen();
    // Without a screen the rectangle sets its own limit. QRect::right() is x + width - 1, so x 100
    // and width 1260 give 1359, and the + 1 makes the limit 1360.
    const QSize size = screen ? screen->geometry().size() : QSize(r.right() + 1, r.bottom() + 1);
    return clamp_window_bounds({r.x(), r.y(), r.width(), r.height()}, size.width(), size.height());
}

int MainWindow::shown_page() const { return maintab_ ? maintab_->currentIndex() + 1 : 0; }

void MainWindow::list_22_command(int id) {
    // The page comes first: showing it runs its builder, so the list can be there when it is
    // looked up.
    show_page(3);
    ListView* list = program_.playlistview()(list_number::random_files);
    if (!list) return;
    switch (id) {
        case 701:
            if (list->rows().row_count() > 0) list->select_all_rows();
            break;
        case 702:
            // The category editor of the selected row (the rotation's menu command).
            if (list->selected_row() >= 0) run_menu_command(id);
            break;
        case 703:
            if (list->rows().row_count() > 0) run_menu_command(id);
            break;
        case 704:
        case 705:
            if (list->selected_rows().empty() || !uploads_) break;
            // Disabled before the transfer starts, so the operator cannot change the selection
            // under it. This method does not enable it again.
            list->setEnabled(false);
            uploads_->start_random_file_transfer(id);
            break;
        default:
            break;
    }
}

void MainWindow::Win_1_MenuEvent(int id) {
    // The one check for every menu command, whether it comes from the menu bar or from another
    // caller; a command that may not act in the present connection state ends here without a
    // message.
    if (!menu_command_acts(id, program_.connected())) return;
    const LanguageTexts& texts = program_.texts();
    // These commands work on the song archive, so page 1 is shown before they run. 214 is left out
    // on purpose of the range: it runs from its own case and keeps the present page.
    if ((id >= 200 && id <= 213) || id == 501 || id == 601 || id == 602) {
        show_page(1);
        run_menu_command(id);
        return;
    }
    switch (id) {
        case 101:
            run_menu_command(id);
            break;
        case 102:
            ask_with_buttons(program_, texts.text(1178) + " ?", texts.text(544) + "|" + texts.text(547),
                             form_, [this, id](int answer) {
                                 // Any answer other than 11 leaves the command unrun.
                                 if (answer == 11) run_menu_command(id);
                             });
            break;
        case 103:
            run_menu_command(id);
            break;
        case 104:
            // Goes through the form's close handler, so the menu entry asks the same questions as
            // the window's close button.
            form_->close();
            break;
        case 214:
            run_menu_command(id);
            break;
        case 700:
            show_page(3);
            run_menu_command(id);
            break;
        case 701:
        case 702:
        case 703:
        case 704:
        case 705:
            list_22_command(id);
            break;
        case 802:
            run_menu_command(id);
            break;
        case 806:
            run_menu_command(id);
            break;
        case 807:
        case 808:
            run_menu_command(id);
            break;
        default:
            break;
    }
}

void MainWindow::maintab_Change() {
    const int n = shown_page();
    const std::string prefix = main_caption(program_.identity()) + " ";
    std::string tail;
    if (n >= 1 && n <= 4) {
        // The control is found only once its page is built; until then the title is the caption
        // alone. Page 3, for example, takes the tag of "editacasuali", entry 2.
        if (QObject* w = find_control_object(form_, kPageNames[n - 1])) tail = tag(w);
    }
    if (n == 5 && live_list_) tail = live_list_->live_list_title();
    form_->setWindowTitle(to_qstring(prefix + tail));
    if (n == 2 && playlist_editor_) playlist_editor_->pltab_Change();
    if (n == 5) {
        if (live_list_) live_list_->aggiorna_elenco_gruppi();
        if (list_display_) list_display_->display_playlist(2);
    }
}

void MainWindow::Win_1_Close(bool& cancel) {
    // Set before anything can return or throw, so no path closes the form. The program ends
    // through set_close_request instead.
    cancel = true;
    try {
        if (asking_to_close_) return;  // the question of an earlier close is still open
        RemoteState& state = program_.state();
        // Without a connection neither the live list nor the uploads are checked, and no question
        // is asked.
        if (!program_.connected()) {
            program_.set_close_request("1");
            return;
        }
        const LanguageTexts& texts = program_.texts();
        const std::string& name = program_.identity().name;
        // A changed live list uses up this close: only saving is offered, and the operator has to
        // close again to get further.
        if (state.lists.live_list_changed != 0) {
            if (live_list_) live_list_->ask_save_live_list(live_list_->live_list_title());
            return;
        }
        if (upload_list_exists()) {
            write_debug_log(texts.text(1177));
            asking_to_close_ = true;
            program_.ask_yes_no(texts.text(1177), name, [this, form = QPointer<Form>(form_)](bool yes) {
                // The answer may come after the window is gone. The form pointer is then null and
                // this must not be touched, so the test stands before any use of a member.
                if (!form) return;
                asking_to_close_ = false;
                write_debug_log(std::to_string(yes ? 6 : 7));
                if (yes) {
                    // Yes sends the waiting uploads instead of ending the program. The click is
                    // queued, so it runs after this answer handler has returned.
                    QMetaObject::invokeMethod(cmdtermina_, "click", Qt::QueuedConnection);
                    return;
                }
                // No leaves the uploads unsent and goes on to the last question, which sets
                // asking_to_close_ again.
                ask_to_end();
            });
            return;
        }
        ask_to_end();
    } catch (...) {
        // A failure here leaves the program running: the close is simply not carried out.
        asking_to_close_ = false;
    }
}

// The last question of a close while connected: Yes ends the program.
void MainWindow::ask_to_end() {
    const LanguageTexts& texts = program_.texts();
    const std::string& name = program_.identity().name;
    write_debug_log(texts.text(22));
    asking_to_close_ = true;
    program_.ask_yes_no(texts.text(22) + " " + name + " ?", name,
                        [this, form = QPointer<Form>(form_)](bool yes) {
                            if (!form) return;
                            asking_to_close_ = false;
                            if (!yes) return;
                            // An answer can arrive after Win_1_Close has returned, where its catch
                            // no longer helps, so the handler holds back its own exceptions.
                            try {
                                write_debug_log(program_.texts().text(544));
                                program_.set_close_request("1");
                                program_.state().audio.render_stop_flag = -1;
                            } catch (...) {
                            }
                        });
}

// Asks nothing and checks neither the live list nor the uploads. The request is "0" here, where a
// close by the operator leaves "1".
void MainWindow::Win_1_QueryEndSession() {
    try {
        write_debug_log("Windows query End Session");
        program_.set_close_request("0");
        program_.state().audio.render_stop_flag = -1;
    } catch (...) {
    }
}

bool MainWindow::Screen_KeyPreview(QObject* target, QKeyEvent* e) {
    try {
        // F10 counts as Alt because Windows opens the menu bar with it. This stands before the
        // text-entry test, so it holds while the operator types as well.
        const bool alt = (e->modifiers() & Qt::AltModifier) || e->key() == Qt::Key_F10;
        if (alt) return true;  // no Alt combination reaches any window of the program
        const int key = virtual_key_of(*e);
        // A key without a code stops here; a 0 would otherwise match table entries whose key_code
        // is 0.
        if (key <= 0) return false;
        // Keys typed into a box belong to the box, even when a shortcut uses them.
        if (is_text_entry(target)) return false;
        Form* form = form_of(target);
        if (!form) return false;
        const FixedTable<shortcut_entry, 351>& shortcuts = program_.state().config.shortcut_table;
        if (form->name() == "songlist") {
            // In the song list only entries 52 and 53 act. The first match cancels the key even if
            // its button does not exist; other keys go on to the list.
            for (int k : {52, 53}) {
                if (shortcuts[static_cast<std::size_t>(k)].key_code != key) continue;
                if (CommandButton* b = program_.command_bars().button(k)) post_click(b->caption());
                return true;
            }
            return false;
        }
        // The filter may claim a key while the settings form is visible. Key 0x08 is not offered
        // to it and goes straight to the table.
        if (form->name() == "configurazione" && form->isVisible() && key != 0x08) {
            ShortcutFilter* filter = program_.ports().find<ShortcutFilter>();
            if (filter && filter->holds_back_shortcut(form, key)) return true;
        }
        bool cancel = false;
        PrelistenWindow* prelisten = program_.ports().find<PrelistenWindow>();
        // There is no break: each entry with this key acts, the highest index first. A key set for
        // both 41 and 34 first reaches the prelisten window and then posts the click of button 34.
        for (int k = 350; k >= 0; --k) {
            if (shortcuts[static_cast<std::size_t>(k)].key_code != key) continue;
            // A match cancels the key even when nothing follows, as for entry 200, which has no
            // action below, or for 41 while the prelisten window is hidden.
            cancel = true;
            if ((k >= 0 && k <= 29) || k == 34 || (k >= 130 && k <= 138)) {
                if (CommandButton* b = program_.command_bars().button(k)) post_click(b->caption());
            } else if ((k == 41 || k == 90) && prelisten) {
                QWidget* window = prelisten->window();
                if (window && window->isVisible()) {
                    if (k == 41)
                        prelisten->lookup_shortcut();
                    else
                        prelisten->play_shortcut();
                }
            }
        }
        return cancel;
    } catch (...) {
        log_procedure_error("Screen_KeyPreview");
        // After a failure the key is let through, so an error here does not block the keyboard.
        return false;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The pages still to be built are built once the window shows its controls; a page the tab strip
    // shows before then is built at once.
    if (event->type() == QEvent::Paint && !painted_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == form_) {
        // Set before the chain is queued, so later paints do not start it again. Returning false
        // lets this paint go on.
        painted_ = true;
        build_next_page_when_idle();
        return false;
    }
    if (event->type() == QEvent::Show && watched == maintab_) {
        // The strip is hidden until it is needed, and showing it does not change its index, so
        // currentChanged would not build the page.
        build_page(shown_page());
        return false;
    }
    // Qt asks this before it runs a shortcut. Accepting makes it deliver the key as an ordinary
    // KeyPress, which Screen_KeyPreview then cancels.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->modifiers() & Qt::AltModifier) {
            k->accept();  // keeps Alt combinations from running any shortcut
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    // A key event travels up the parents of the focused control: look at it once, at its first receiver.
    QWidget* focus = QApplication::focusWidget();
    if (watched->isWidgetType() && focus && watched != focus) return false;
    // With no control in focus the key goes to the window, so only the window counts as first
    // receiver.
    if (watched->isWidgetType() && !focus && !static_cast<QWidget*>(watched)->isWindow()) return false;
    // Qt also sends the key to the native window object, which is no widget; taking it there would
    // handle one press twice.
    if (!watched->isWidgetType()) return false;
    return Screen_KeyPreview(watched, static_cast<QKeyEvent*>(event));
}

// The layouts place the controls; what is left is the tabs' width, a fifth of the client width less 2.
void MainWindow::Win_1_ReSize() {
    // Resize events can come from the constructor on, before maintab_ exists, and a minimised
    // window has no useful width.
    if (!form_ || form_->isMinimized() || !maintab_) return;
    try {
        // A client width of 1260 gives 252 - 2 = 250 pixels a tab; 1253 gives 248.6, rounded to
        // 249.
        const int tab_width = static_cast<int>(std::lround(form_->client_width() / 5.0 - 2));
        const QString style = QStringLiteral("QTabBar::tab { width: %1px; height: 24px; }").arg(tab_width);
        // Setting a style sheet makes Qt style and lay out the bar again, so it is skipped while
        // the rounded width stays the same.
        if (maintab_->tabBar()->styleSheet() != style) maintab_->tabBar()->setStyleSheet(style);
    } catch (...) {
        log_procedure_error("Win_1_Resize");
    }
}

// Without the uploads part there is nothing to send, so a close skips that question.
bool MainWindow::upload_list_exists() const { return uploads_ && uploads_->upload_list_exists(); }

void MainWindow::lampeggiatermina_Timer() {
    // The list is checked anew at each tick, so the button follows uploads that are added or
    // finished between ticks.
    blink_send_button(cmdtermina_, upload_list_exists(), program_.texts().text(144));
}

}  // namespace vorna
