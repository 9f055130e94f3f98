// The main window Win_1 and its handlers.
#include "remote/main/main_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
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

#include <cmath>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/list_view.h"
#include "platform/text/qt_text.h"
#include "remote/main/question_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"

namespace vorna {

namespace {

constexpr colorref kToolBand = rgb(100, 80, 100);
constexpr colorref kAddressBand = rgb(60, 50, 60);
constexpr int kToolHeight = 26;
constexpr int kMinClientWidth = 1250;
constexpr int kSpringBackWidth = 1260;

constexpr const char* kPageNames[] = {"songlist", "editascaletta", "editacasuali", "editaurl",
                                      "frplaylistmanuali"};

QLineEdit* panel_box(QWidget* parent, const char* name, int width) {
    auto* box = make_control<QLineEdit>(parent, name);
    box->resize(width, 20);
    set_colours(box, colour_black, colour_green);
    set_font_size(box, 11);
    return box;
}

QLabel* panel_label(QWidget* parent, const char* name, const std::string& caption) {
    auto* label = make_control<QLabel>(parent, name, to_qstring(caption));
    label->resize(50, 20);
    set_colours(label, kToolBand, colour_white);
    set_font_size(label, 8);
    return label;
}

bool is_text_entry(QObject* o) {
    for (QObject* p = o; p; p = p->parent()) {
        if (qobject_cast<QLineEdit*>(p) || qobject_cast<QTextEdit*>(p) || qobject_cast<QPlainTextEdit*>(p) ||
            qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p))
            return true;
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

// A control of the command bars, wherever its window is.
QWidget* command_bar_label(int k) { return find_program_control("lbcmdmain", k); }

}  // namespace

QWidget* find_program_control(std::string_view name, int index) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (control_name(top) == name && control_index(top) == index) return top;
        if (auto* w = find_control<QWidget>(top, name, index)) return w;
    }
    return nullptr;
}

MainWindow::MainWindow(RemoteProgram& program) : program_(program) {
    form_ = new Form("Win_1");
    form_->setAttribute(Qt::WA_DeleteOnClose, false);
    set_back_colour(form_, colour_dark_back);
    client_ = new QWidget(form_);
    client_->setObjectName("Win_1_client");
    client_->setAutoFillBackground(true);
    set_back_colour(client_, colour_dark_back);
    form_->resize(kSpringBackWidth, 760);
    form_->set_close_handler([this](bool& cancel) { Win_1_Close(cancel); });
    form_->set_resize_handler([this] { Win_1_ReSize(); });
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    if (qApp) qApp->removeEventFilter(this);
    delete form_.data();
}

void MainWindow::attach_menu(const std::array<std::string, kMenuEntries>& table) {
    delete menu_bar_;
    menu_bar_ = new QMenuBar(form_);
    menu_bar_->setObjectName("Win_1_menu");
    menu_bar_->setNativeMenuBar(false);
    for (const Menu& m : menus_of(table)) {
        QMenu* menu = menu_bar_->addMenu(to_qstring(m.title));
        for (const MenuEntry& e : m.entries) {
            if (e.kind == MenuEntry::Kind::separator) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(to_qstring(e.caption));
            a->setObjectName(QString::number(e.id));
            const int id = e.id;
            connect(a, &QAction::triggered, this,
                    [this, id] { guarded("Win_1_MenuEvent", [&] { Win_1_MenuEvent(id); }); });
        }
    }
    Win_1_ReSize();
}

void MainWindow::build_connection_panel() {
    const LanguageTexts& texts = program_.texts();
    maintool_ = make_control<QLabel>(client_, "maintool");
    maintool_->setAutoFillBackground(true);
    set_back_colour(maintool_, kToolBand);
    maintool_->setGeometry(0, 0, client_->width(), kToolHeight);

    struct Field {
        const char* label;
        std::string caption;
        const char* box;
        int width;
    };
    const Field fields[] = {
        {"lbvornastudionome", texts.text(116) + ":", "tbvornastudionome", 100},
        {"lbvornastudioip", texts.text(604) + ":", "tbvornastudioip", 150},
        {"lbvornastudioporta", texts.text(1116) + ":", "tbvornastudioporta", 50},
        {"lbvornastudiopassword", "Password:", "tbvornastudiopassword", 100},
    };
    int x = 0;
    for (const Field& f : fields) {
        QLabel* label = panel_label(maintool_, f.label, f.caption);
        label->move(x, 2);
        QLineEdit* box = panel_box(maintool_, f.box, f.width);
        box->move(label->x() + label->width() + 4, 2);
        x = box->x() + box->width() + 10;
    }
    find_control<QLineEdit>(maintool_, "tbvornastudioporta")->setMaxLength(5);
    auto* password = find_control<QLineEdit>(maintool_, "tbvornastudiopassword");
    password->setMaxLength(16);
    password->setEchoMode(QLineEdit::Password);

    auto* connect_button = make_control<QPushButton>(maintool_, "cmdconnetto", to_qstring(texts.text(559)));
    connect_button->setGeometry(x, 2, 100, 22);
    connect(connect_button, &QPushButton::clicked, this, [] { post_message(WM_APP + 170, 0, 0); });

    auto* user = make_control<QLabel>(maintool_, "lbnomeutente");
    user->setGeometry(connect_button->x() + connect_button->width() + 10, 2, 150, 20);
    set_colours(user, kToolBand, colour_white);

    cmdaggiungi_ = make_control<QPushButton>(maintool_, "cmdaggiungi", to_qstring(texts.text(3)));
    cmdaggiungi_->resize(100, 22);
    cmdaggiungi_->hide();
    cmdtermina_ = make_control<QPushButton>(maintool_, "cmdtermina", to_qstring(texts.text(144)));
    cmdtermina_->resize(100, 22);
    cmdtermina_->hide();
}

void MainWindow::build_main_window() {
    const LanguageTexts& texts = program_.texts();
    build_connection_panel();

    lbfrrubrica_ = make_control<QLabel>(client_, "lbfrrubrica", to_qstring(texts.text(718)));
    lbfrrubrica_->setAutoFillBackground(true);
    lbfrrubrica_->setGeometry(2, kToolHeight + 1, 650, 20);
    set_colours(lbfrrubrica_, kAddressBand, colour_green);
    set_font_size(lbfrrubrica_, 10);

    address_book_ = program_.playlistview().create(25, client_);
    address_book_->setGeometry(2, lbfrrubrica_->y() + lbfrrubrica_->height(), 650, 590);
    set_colours(address_book_, kAddressBand, colour_white);
    set_font_size(address_book_, 10);
    address_book_->set_image_list(&program_.iml());
    address_book_->set_columns({{to_qstring(texts.text(116)), 4000},
                                {to_qstring(texts.text(604)), 4000},
                                {to_qstring(texts.text(1116)), 1200},
                                {QString(), 1}});

    maintab_ = make_control<QTabWidget>(client_, "maintab");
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
    connect(maintab_, &QTabWidget::currentChanged, this,
            [this](int) { guarded("maintab_Change", [&] { maintab_Change(); }); });

    Win_1_ReSize();
    program_.adopt_list_view(25, address_book_);
    program_.subsystems().link->rubrica_aggiorna();
}

void MainWindow::fill_connection_panel(const std::string& name, const std::string& address,
                                       const std::string& port, const std::string& password) {
    const std::pair<const char*, const std::string*> boxes[] = {{"tbvornastudionome", &name},
                                                                {"tbvornastudioip", &address},
                                                                {"tbvornastudioporta", &port},
                                                                {"tbvornastudiopassword", &password}};
    for (const auto& [box_name, value] : boxes) {
        if (auto* box = find_control<QLineEdit>(form_, box_name))
            set_by_program(box, [&] { box->setText(to_qstring(*value)); });
    }
}

void MainWindow::click_connect() {
    if (auto* button = find_control<QPushButton>(form_, "cmdconnetto")) button->click();
}

QWidget* MainWindow::page(int n) const {
    return maintab_ && n >= 1 && n <= 5 ? maintab_->widget(n - 1) : nullptr;
}

void MainWindow::show_page(int n) {
    if (maintab_ && n >= 1 && n <= 5) maintab_->setCurrentIndex(n - 1);
}

WindowBounds MainWindow::main_window_bounds() const {
    if (!form_) return {};
    const QRect r = form_->frameGeometry();
    const QScreen* screen = form_->screen() ? form_->screen() : QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize(r.right() + 1, r.bottom() + 1);
    return clamp_window_bounds({r.x(), r.y(), r.width(), r.height()}, size.width(), size.height());
}

int MainWindow::shown_page() const { return maintab_ ? maintab_->currentIndex() + 1 : 0; }

void MainWindow::list_22_command(int id) {
    show_page(3);
    ListView* list = program_.playlistview()(22);
    if (!list) return;
    Subsystems& s = program_.subsystems();
    switch (id) {
        case 701:
            if (list->rows().row_count() > 0) list->select_all_rows();
            break;
        case 702: {
            const int row = list->selected_row();
            if (row >= 0) s.rotation->edita_genere_casuale(std::atoi(list->rows().tag(row).c_str()));
            break;
        }
        case 703:
            if (list->rows().row_count() > 0) s.songs->build_csv_export_window(22);
            break;
        case 704:
        case 705:
            if (list->selected_rows().empty()) break;
            if (NamedTimer* t = program_.timer("trasferiscicasuali")) {
                set_tag(t, std::to_string(id));
                list->setEnabled(false);
                s.link->clear_transfer_answer();
                t->set_enabled(true);
                s.link->trasferiscicasuali_Timer();
            }
            break;
        default:
            break;
    }
}

void MainWindow::Win_1_MenuEvent(int id) {
    if (!menu_command_acts(id, program_.connected())) return;
    Subsystems& s = program_.subsystems();
    const LanguageTexts& texts = program_.texts();
    if ((id >= 200 && id <= 213) || id == 501 || id == 601 || id == 602) {
        show_page(1);
        s.songs->songlist_MenuEvent(id);
        return;
    }
    switch (id) {
        case 101:
            s.config->build_config_window();
            break;
        case 102:
            ask_with_buttons(program_, texts.text(1178) + " ?", texts.text(544) + "|" + texts.text(547),
                             form_, [this](int answer) {
                                 if (answer == 11) program_.subsystems().link->reset_local_mirror(-1);
                             });
            break;
        case 103:
            s.components->build_about_window();
            break;
        case 104:
            form_->close();
            break;
        case 214:
            s.streams->build_youtube_download_window();
            break;
        case 700:
            show_page(3);
            s.rotation->pulsanticasuali(80);
            break;
        case 701:
        case 702:
        case 703:
        case 704:
        case 705:
            list_22_command(id);
            break;
        case 802:
            s.components->checkupdates();
            break;
        case 806:
            s.components->eseguiunoscritto(program_.app_folder() + "Quillet.exe", "", 1);
            break;
        case 807:
        case 808:
            s.components->start_support_tool(id);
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
        if (QObject* w = find_control_object(form_, kPageNames[n - 1])) tail = tag(w);
    }
    if (n == 5) tail = program_.subsystems().playlists->live_list_title();
    form_->setWindowTitle(to_qstring(prefix + tail));
    Subsystems& s = program_.subsystems();
    if (n == 2) s.playlists->pltab_Change();
    if (n == 5) {
        s.playlists->aggiorna_elenco_gruppi();
        s.playlists->display_playlist(2);
    }
}

void MainWindow::Win_1_Close(bool& cancel) {
    cancel = true;
    try {
        if (asking_to_close_) return;  // the question of an earlier close is still open
        RemoteState& state = program_.state();
        if (!program_.connected()) {
            program_.set_close_request("1");
            return;
        }
        Subsystems& s = program_.subsystems();
        const LanguageTexts& texts = program_.texts();
        const std::string& name = program_.identity().name;
        if (state.live_list_changed != 0) {
            s.playlists->ask_save_live_list(s.playlists->live_list_title());
            return;
        }
        if (s.link->upload_list_exists()) {
            write_debug_log(texts.text(1177));
            asking_to_close_ = true;
            program_.ask_yes_no(texts.text(1177), name, [this, form = QPointer<Form>(form_)](bool yes) {
                if (!form) return;
                asking_to_close_ = false;
                write_debug_log(std::to_string(yes ? 6 : 7));
                if (yes) {
                    QMetaObject::invokeMethod(cmdtermina_, "click", Qt::QueuedConnection);
                    return;
                }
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
                            try {
                                write_debug_log(program_.texts().text(544));
                                program_.set_close_request("1");
                                program_.state().render_stop_flag = -1;
                            } catch (...) {
                            }
                        });
}

void MainWindow::Win_1_QueryEndSession() {
    try {
        write_debug_log("Windows query End Session");
        program_.set_close_request("0");
        program_.state().render_stop_flag = -1;
    } catch (...) {
    }
}

bool MainWindow::Screen_KeyPreview(QObject* target, QKeyEvent* e) {
    try {
        const bool alt = (e->modifiers() & Qt::AltModifier) || e->key() == Qt::Key_F10;
        if (alt) return true;  // no Alt combination reaches any window of the program
        const int key = virtual_key_of(*e);
        if (key <= 0) return false;
        if (is_text_entry(target)) return false;
        Form* form = form_of(target);
        if (!form) return false;
        const FixedTable<shortcut_entry, 351>& shortcuts = program_.state().shortcut_table;
        if (form->name() == "songlist") {
            for (int k : {52, 53}) {
                if (shortcuts[static_cast<std::size_t>(k)].key_code != key) continue;
                if (QWidget* label = command_bar_label(k)) post_click(label);
                return true;
            }
            return false;
        }
        if (form->name() == "configurazione" && form->isVisible() && key != 0x08 &&
            program_.subsystems().config->holds_back_shortcut(form, key))
            return true;
        bool cancel = false;
        Subsystems& s = program_.subsystems();
        for (int k = 350; k >= 0; --k) {
            if (shortcuts[static_cast<std::size_t>(k)].key_code != key) continue;
            cancel = true;
            if ((k >= 0 && k <= 29) || k == 34 || (k >= 130 && k <= 138)) {
                if (QWidget* label = command_bar_label(k)) post_click(label);
            } else if (k == 41 || k == 90) {
                QWidget* prelisten = s.prelisten->window();
                if (prelisten && prelisten->isVisible()) {
                    if (k == 41)
                        s.prelisten->lookup_shortcut();
                    else
                        s.prelisten->play_shortcut();
                }
            }
        }
        return cancel;
    } catch (...) {
        log_procedure_error("Screen_KeyPreview");
        return false;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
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
    if (watched->isWidgetType() && !focus && !static_cast<QWidget*>(watched)->isWindow()) return false;
    if (!watched->isWidgetType()) return false;
    return Screen_KeyPreview(watched, static_cast<QKeyEvent*>(event));
}

void MainWindow::Win_1_ReSize() {
    if (!form_ || form_->isMinimized() || resizing_) return;
    resizing_ = true;
    try {
        const int menu_height = menu_bar_ ? menu_bar_->sizeHint().height() : 0;
        if (menu_bar_) menu_bar_->setGeometry(0, 0, form_->width(), menu_height);
        client_->setGeometry(0, menu_height, form_->width(), std::max(0, form_->height() - menu_height));
        int w = 0, h = 0;
        w = client_->width();
        h = client_->height();
        if (w < kMinClientWidth) {
            form_->resize(kSpringBackWidth, form_->height());
            client_->setGeometry(0, menu_height, form_->width(), std::max(0, form_->height() - menu_height));
            w = client_->width();
            h = client_->height();
        }
        if (maintool_) {
            maintool_->resize(w, maintool_->height());
            if (maintab_) {
                maintab_->setGeometry(0, maintool_->height(), w, h - maintool_->height());
                if (address_book_)
                    address_book_->resize(address_book_->width(), std::max(0, maintab_->height() - 20));
                const int tab_width = static_cast<int>(std::lround(w / 5.0 - 2));
                maintab_->tabBar()->setStyleSheet(
                    QStringLiteral("QTabBar::tab { width: %1px; height: 24px; }").arg(tab_width));
            }
            cmdtermina_->move(w - cmdtermina_->width() - 10, 2);
            cmdaggiungi_->move(cmdtermina_->x() - 10 - cmdaggiungi_->width(), 2);
        }
    } catch (...) {
        log_procedure_error("Win_1_Resize");
    }
    resizing_ = false;
}

void MainWindow::lampeggiatermina_Timer() {
    if (!cmdtermina_) return;
    if (program_.subsystems().link->upload_list_exists()) {
        if (cmdtermina_->isHidden()) cmdtermina_->show();
        if (cmdtermina_->text().isEmpty())
            cmdtermina_->setText(to_qstring(program_.texts().text(144)));
        else
            cmdtermina_->setText(QString());
    } else if (!cmdtermina_->isHidden()) {
        cmdtermina_->hide();
    }
}

}  // namespace vorna
