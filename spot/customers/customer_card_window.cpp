// The customer card window.
// The records come before the Qt headers: a record field is named like Qt's "slots" keyword macro.
#include "spot/customers/customer_card_window.h"

#include "spot/customers/customer_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/core/errors.h"
#include "platform/core/messages.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/window_messages.h"
#include "remote/settings/command_button_bars.h"
#include "remote/settings/message_window.h"
#include "remote/settings/program_window.h"
#include "remote/songs/song_covers.h"
#include "spot/elements/element_windows.h"
#include "spot/placement/placement_windows.h"
#include "spot/schedule_ui/schedule_item_popups.h"

// The records' field "slots" is used below; no Qt keyword is.
#undef slots

namespace vorna {

namespace {

// The distance from one command button to the next. add_button makes each button kButtonPitch - 4
// = 70 wide, which leaves a gap of 4.
constexpr int kButtonPitch = 74;

QString caption(const LanguageTexts& t, int n, const char* after = "") {
    return to_qstring(t.text(n) + after);
}

// Goes through Qt's Unicode upper-casing, so accented letters in the language texts are raised
// too, which a byte-by-byte conversion would miss.
std::string upper(const std::string& s) { return from_qstring(to_qstring(s).toUpper()); }

void black_box(QWidget* w) { w->setStyleSheet("color: white; background: black;"); }

QString text_of(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
    return {};
}

// The two kinds of field behave differently here: setText does not emit textEdited, but
// setPlainText does emit textChanged. That is why fill_page_1 raises filling_ around its calls.
void set_text_of(QWidget* w, const std::string& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(to_qstring(text));
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(to_qstring(text));
}

}  // namespace

// No widget is created here. The form is built by the first call that shows the card, so until
// then form_ is null and the methods that can be called early test it.
CustomerCardWindow::CustomerCardWindow(CustomerCard& card, CustomerCardCommands& commands,
                                       SpotDataTables& spot, const LanguageTexts& texts,
                                       const ImageList* images, PrelistenWindow& prelisten,
                                       SongCovers& covers, CustomerCardPorts ports,
                                       CustomerCardWindowHooks hooks)
    : card_(card),
      commands_(commands),
      spot_(spot),
      texts_(texts),
      images_(images),
      prelisten_(prelisten),
      covers_(covers),
      p_(ports),
      s_(std::move(hooks)) {}

// Deleting the form also deletes the widgets that were made as its children. If the card was never
// built the pointer is null and the delete does nothing.
CustomerCardWindow::~CustomerCardWindow() { delete form_.data(); }

QWidget* CustomerCardWindow::tbinfocliente(int i) const {
    return i >= 0 && i < 5 ? fields_[static_cast<std::size_t>(i)] : nullptr;
}

// Builds the form once; later calls return at the first line, so callers can call it before each
// use. The pages are built before any signal that fills them is connected.
void CustomerCardWindow::build_customer_card_window() {
    if (form_) return;
    form_ = new Form("cartellacliente", p_.window.owner_window());
    // A tool window of the main window: the operator works in both, and the card stays in front.
    form_->setWindowFlag(Qt::Tool);
    form_->setWindowIcon(QIcon());
    form_->set_close_handler([this](bool& cancel) { cartellacliente_Close(cancel); });
    auto* column = new QVBoxLayout(form_);
    tabs_ = make_control<QTabWidget>(form_, "tabcartellacliente");
    column->addWidget(tabs_, 1);
    auto* page1 = make_control<QGroupBox>(tabs_, "frinfocliente");
    auto* page2 = make_control<QGroupBox>(tabs_, "froggetticliente");
    auto* page3 = make_control<QGroupBox>(tabs_, "frorariocliente");
    tabs_->addTab(page1, caption(texts_, 685));
    tabs_->addTab(page2, caption(texts_, 598));
    tabs_->addTab(page3, caption(texts_, 621));
    build_page_1(page1);
    build_page_2(page2);
    build_page_3(page3);
    // Connected after the three addTab calls on purpose: QTabWidget emits currentChanged when its
    // first tab is added, and the handler would then try to fill pages whose controls do not exist
    // yet.
    QObject::connect(tabs_, &QTabWidget::currentChanged, form_, [this](int) {
        guarded("tabcartellacliente_Change", [&] { tabcartellacliente_Change(); });
    });
    auto* bottom = new QHBoxLayout;
    auto* browse = make_control<QWidget>(form_, "sfogliaclienteupdown");
    auto* browse_row = new QHBoxLayout(browse);
    browse_row->setContentsMargins(0, 0, 0, 0);
    browse_up_ = new QToolButton(browse);
    browse_up_->setArrowType(Qt::UpArrow);
    browse_down_ = new QToolButton(browse);
    browse_down_->setArrowType(Qt::DownArrow);
    browse_row->addWidget(browse_up_);
    browse_row->addWidget(browse_down_);
    QObject::connect(browse_up_, &QToolButton::clicked, form_, [this] {
        guarded("sfogliaclienteupdown_UpClick", [&] { sfogliaclienteupdown(true); });
    });
    QObject::connect(browse_down_, &QToolButton::clicked, form_, [this] {
        guarded("sfogliaclienteupdown_DownClick", [&] { sfogliaclienteupdown(false); });
    });
    close_ = make_control<QPushButton>(form_, "cmdcartellaclientechiudi");
    close_->setText(caption(texts_, 1245));
    QObject::connect(close_, &QPushButton::clicked, form_, [this] {
        guarded("cmdcartellaclientechiudi_Click", [&] {
            // The button shares the window's close handler. There is no close event to cancel
            // here, so the value left in cancel is dropped.
            bool cancel = false;
            cartellacliente_Close(cancel);
        });
    });
    bottom->addWidget(browse);
    bottom->addStretch(1);
    bottom->addWidget(close_);
    column->addLayout(bottom);
    right_click_timer_ = std::make_unique<NamedTimer>("listaoggetticlientetimer", 200);
    right_click_timer_->set_handler([this] { listaoggetticlientetimer_Timer(); });
    form_->resize(900, 640);
}

void CustomerCardWindow::build_page_1(QWidget* page) {
    auto* grid = new QGridLayout(page);
    // A 0 means that the row has no language text: row 5 gets the fixed "Email:" and row 3 stays
    // blank.
    static const int kRowTexts[8] = {116, 35, 604, 0, 605, 0, 606, 670};
    for (int r = 0; r < 8; ++r) {
        auto* l = make_control_at<QLabel>(page, "lbinfocliente", r);
        l->setText(r == 5         ? QStringLiteral("Email:")
                   : kRowTexts[r] ? caption(texts_, kRowTexts[r], ":")
                                  : QString());
        grid->addWidget(l, r, 0);
    }
    auto* name_row = new QHBoxLayout;
    lbnomecliente_ = make_control<QLabel>(page, "lbnomecliente");
    lbnomecliente_->setStyleSheet("color: #00FF00; background: black;");
    name_row->addWidget(lbnomecliente_, 1);
    name_row->addWidget(make_control<QLabel>(page, "lbrinominacliente"));
    cmdnomecliente_ = make_control<QPushButton>(page, "cmdnomecliente");
    set_picture(cmdnomecliente_, ":rinominacliente", 48);
    QObject::connect(cmdnomecliente_, &QPushButton::clicked, page,
                     [this] { guarded("cmdnomecliente_Click", [&] { cmdnomecliente_Click(); }); });
    name_row->addWidget(cmdnomecliente_);
    grid->addLayout(name_row, 0, 1);
    cbinfocliente_ = make_control<QComboBox>(page, "cbinfocliente");
    cbinfocliente_->setEditable(true);
    black_box(cbinfocliente_);
    // Two signals lead to the same commit: activated for a choice in the list, editingFinished for
    // Enter or leaving the box. One choice can therefore commit twice with the same text.
    QObject::connect(cbinfocliente_, &QComboBox::activated, page,
                     [this](int) { guarded("cbinfocliente_Click", [&] { cbinfocliente_commit(); }); });
    QObject::connect(cbinfocliente_->lineEdit(), &QLineEdit::editingFinished, page,
                     [this] { guarded("cbinfocliente_KeyUp", [&] { cbinfocliente_commit(); }); });
    grid->addWidget(cbinfocliente_, 1, 1);
    // The grid row of each field, so that it lands beside its label: field 2, the e-mail, goes to
    // row 5 and field 4, the mask digits, to row 7. Row 3 gets no field, just as it has no
    // caption.
    static const int kFieldRows[5] = {2, 4, 5, 6, 7};
    for (int i = 0; i < 5; ++i) {
        QWidget* w = nullptr;
        if (i == 2 || i == 4) {
            auto* e = make_control_at<QLineEdit>(page, "tbinfocliente", i);
            // textEdited comes from the operator's typing and not from setText, so this connection
            // needs no filling_ test.
            QObject::connect(e, &QLineEdit::textEdited, page,
                             [this, i] { guarded("tbinfocliente_KeyUp", [&] { tbinfocliente_KeyUp(i); }); });
            w = e;
        } else {
            auto* p = make_control_at<QPlainTextEdit>(page, "tbinfocliente", i);
            p->setFixedHeight(48);
            // QPlainTextEdit has no signal for typing alone. textChanged also fires when the page
            // is filled, and without the filling_ test showing a customer would write its fields
            // back into the record.
            QObject::connect(p, &QPlainTextEdit::textChanged, page, [this, i] {
                if (!filling_) guarded("tbinfocliente_KeyUp", [&] { tbinfocliente_KeyUp(i); });
            });
            w = p;
        }
        black_box(w);
        fields_[static_cast<std::size_t>(i)] = w;
        grid->addWidget(w, kFieldRows[i], 1);
    }
    auto* picture = make_control<QGroupBox>(page, "frimmaginecliente");
    picture->setTitle(caption(texts_, 1201));
    auto* prow = new QHBoxLayout(picture);
    prow->addWidget(make_control<QLabel>(picture, "lbfrimmaginecliente"));
    immaginecliente_ = make_control<QLabel>(picture, "immaginecliente");
    immaginecliente_->setFixedSize(120, 120);
    prow->addWidget(immaginecliente_);
    for (int index : {7, 8}) {
        auto* b = make_control_at<QPushButton>(picture, "cmdimmagine", index);
        b->setText(caption(texts_, index == 7 ? 98 : 417));
        QObject::connect(b, &QPushButton::clicked, picture, [this, index] {
            // The customer's picture, named after the card's caption (the customer's name).
            guarded("cmdimmagine_Click", [&] {
                p_.elements.customer_picture_command(index, immaginecliente_,
                                                     from_qstring(form_->windowTitle()));
            });
        });
        prow->addWidget(b);
    }
    prow->addStretch(1);
    grid->addWidget(picture, 8, 0, 1, 2);
    grid->setRowStretch(9, 1);
    grid->setColumnStretch(1, 1);
}

// The number is the command code that customer_card_command receives when the button is pressed.
// Registering the button with the program's bars is what makes its presses arrive, so a button
// made without this method would do nothing.
CommandButton* CustomerCardWindow::add_button(QWidget* bar, int number, const char* picture,
                                              const std::string& text, int left) {
    auto* b = new CommandButton(number, bar);
    set_picture(b->icon(), picture, 32);
    b->set_caption_text(to_qstring(text));
    place_command_button(b, left, 2, kButtonPitch - 4);
    p_.buttons.add_command_button(b);
    return b;
}

void CustomerCardWindow::build_page_2(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    objects_ = make_control<ListView>(page, "listaoggetticliente");
    objects_->set_image_list(images_);
    objects_->set_multi_select(true);
    objects_->set_columns({{QStringLiteral("N."), 800},
                           {caption(texts_, 610, ":"), 4100},
                           {to_qstring(upper(texts_.text(617))), 1200},
                           {to_qstring(upper(texts_.text(618))), 1200},
                           {caption(texts_, 889, ":"), 900}});
    column->addWidget(objects_, 1);
    lbobjects_ = make_control<QLabel>(page, "lblistaoggetticliente");
    lbobjects_->setWordWrap(true);
    lbobjects_->setMinimumHeight(80);
    column->addWidget(lbobjects_);
    auto* bar = make_control<QWidget>(page, "barcartellacliente");
    bar->setFixedHeight(70);
    struct B {
        int number;
        const char* picture;
        int text;
    };
    static const B kButtons[] = {{40, ":aggiungi-icona", 580},  {41, ":sostituisci-icona", 461},
                                 {42, ":elimina-icona", 287},   {43, ":calendario-icona", 240},
                                 {44, ":proprieta-icona", 136}, {45, ":codini", 1547},
                                 {46, ":stampante", 289},       {47, ":rapporto", 514}};
    // Buttons are placed from left to right at 2, 76, 150 and so on; the eighth starts at 2 + 7 *
    // 74 = 520.
    int left = 2;
    for (const B& b : kButtons) {
        add_button(bar, b.number, b.picture, texts_.text(b.text), left);
        left += kButtonPitch;
    }
    column->addWidget(bar);
    QObject::connect(objects_, &ListView::item_click, page, [this](int row) {
        guarded("listaoggetticliente_ItemClick", [&] { listaoggetticliente_ItemClick(row); });
    });
    QObject::connect(objects_, &ListView::mouse_down, page, [this](int button, int, int x, int) {
        guarded("listaoggetticliente_MouseDown", [&] {
            listaoggetticliente_MouseDown(button);
            // The left button also goes to the click handler, which needs the x position to tell
            // the start of the row from the rest of it.
            if (button == 1) listaoggetticliente_Click(x);
        });
    });
    QObject::connect(objects_, &ListView::double_click, page, [this] {
        guarded("listaoggetticliente_DblClick", [&] {
            // The double-click signal brings no position, so the cursor's present place is
            // converted to the list's own coordinates.
            const QPoint p = objects_->viewport()->mapFromGlobal(QCursor::pos());
            listaoggetticliente_DblClick(p.x());
        });
    });
}

void CustomerCardWindow::build_page_3(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    cboggettocliente_ = make_control<QComboBox>(page, "cboggettocliente");
    QObject::connect(cboggettocliente_, &QComboBox::activated, page,
                     [this](int) { guarded("cboggettocliente_Click", [&] { cboggettocliente_Click(); }); });
    column->addWidget(cboggettocliente_);
    airings_ = make_control<ListView>(page, "listaoraricliente");
    airings_->set_multi_select(true);
    // Column 0 is one unit wide so that the operator does not see it, but it must stay:
    // selection() reads the airing's slot from it.
    airings_->set_columns({{QStringLiteral("."), 1},
                           {QStringLiteral("N."), 700},
                           {to_qstring(upper(texts_.text(621))), 1200},
                           {to_qstring(upper(texts_.text(241))), 2200},
                           {to_qstring(upper(texts_.text(617))), 1200},
                           {to_qstring(upper(texts_.text(618))), 1500},
                           {caption(texts_, 614), 820}});
    column->addWidget(airings_, 1);
    QObject::connect(airings_, &ListView::mouse_down, page, [this](int button, int, int, int) {
        // Posted and not called directly, so the pop-up menu opens after the list has finished
        // handling this mouse press.
        if (button == 2) post_message(WM_APP_CUSTOMER_ITEMS_COMMAND, -1, 0);
    });
    QObject::connect(airings_, &ListView::double_click, page, [this] {
        if (airings_->selected_row() < 0) return;
        const QPoint p = airings_->viewport()->mapFromGlobal(QCursor::pos());
        // A double click at x 1 to 120 shows the airing in its break (mode 0); elsewhere it opens
        // the calendar (mode 2). So x = 60 gives 0 and x = 300 gives 2.
        post_message(WM_APP_CUSTOMER_ITEMS_COMMAND, p.x() > 0 && p.x() < 121 ? 0 : 2, 0);
    });
    PlacementChoices& remembered = card_.choices();
    // Adds a label and its control as one grid row. Both frames use the same label name, so the
    // automatic frame's index is raised by 10 to keep them apart: row 1 is label 1 in the manual
    // frame and label 11 in the automatic one.
    auto labelled = [&](QWidget* frame, QGridLayout* grid, int row, int text, QWidget* w) {
        auto* l = make_control_at<QLabel>(frame, "lborariocliente",
                                          row + (frame->objectName() == "frgeneraorari" ? 10 : 0));
        l->setText(caption(texts_, text));
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
    };
    auto positions = [&](QWidget* frame, const char* name, int chosen) {
        auto* c = make_control<QComboBox>(frame, name);
        for (int t : {1066, 883, 884, 885}) c->addItem(caption(texts_, t));
        c->setCurrentIndex(chosen);
        return c;
    };
    auto check = [&](QWidget* frame, QGridLayout* grid, int row, int i) {
        auto* box = make_control_at<QCheckBox>(frame, "chkgeneraorari", i);
        auto* label = make_control_at<Label>(frame, "lbchkgeneraorari", i);
        label->setText(caption(texts_, 776));
        label->setStyleSheet("color: #AAAAAA;");
        // Box 0 belongs to the manual placement, whose chooser depends on it, so toggling it sends
        // the new request at once. Box 1 is just recoloured here; its state is read when
        // selection() is taken for a command.
        QObject::connect(box, &QCheckBox::toggled, frame, [this, label, i](bool on) {
            label->setStyleSheet(on ? "color: #00FF00;" : "color: #AAAAAA;");
            if (i == 0) guarded("chkgeneraorari_Click", [&] { cblistasequenze_Click(0); });
        });
        QObject::connect(label, &Label::clicked, frame, [box] {
            if (box->isEnabled()) box->toggle();
        });
        chkgeneraorari_[static_cast<std::size_t>(i)] = box;
        lbchkgeneraorari_[static_cast<std::size_t>(i)] = label;
        auto* r = new QHBoxLayout;
        r->addWidget(box);
        r->addWidget(label, 1);
        grid->addLayout(r, row, 0, 1, 2);
    };
    auto* frames = new QHBoxLayout;
    auto* manual = make_control<QGroupBox>(page, "fraggiungiorari");
    manual->setTitle(caption(texts_, 777));
    auto* mg = new QGridLayout(manual);
    mg->addWidget(make_control<QLabel>(manual, "lbfraggiungiorari"), 0, 0, 1, 2);
    bands_[0] = make_control_at<QComboBox>(manual, "cblistasequenze", 0);
    labelled(manual, mg, 1, 614, bands_[0]);
    cblistaposizione_ = positions(manual, "cblistaposizione", remembered.position);
    mg->addWidget(cblistaposizione_, 2, 1);
    check(manual, mg, 3, 0);
    auto* manual_bar = make_control<QWidget>(manual, "barfraggiungiorari");
    manual_bar->setFixedHeight(70);
    add_button(manual_bar, 48, ":calendario-icona", texts_.text(777) + "\n" + texts_.text(240), 2);
    add_button(manual_bar, 49, ":aggiungi-icona", texts_.text(777), 2 + kButtonPitch);
    mg->addWidget(manual_bar, 4, 0, 1, 2);
    auto* automatic = make_control<QGroupBox>(page, "frgeneraorari");
    automatic->setTitle(caption(texts_, 664));
    auto* ag = new QGridLayout(automatic);
    ag->addWidget(make_control<QLabel>(automatic, "lbfrgeneraorari"), 0, 0, 1, 2);
    bands_[1] = make_control_at<QComboBox>(automatic, "cblistasequenze", 1);
    labelled(automatic, ag, 1, 300, bands_[1]);
    // times_ counts from 0 while the control index and the remembered choice count from 1:
    // times_[0] goes with time[1] and times_[1] with time[2].
    times_[0] = make_control_at<QComboBox>(automatic, "cblistaorario", 1);
    labelled(automatic, ag, 2, 538, times_[0]);
    times_[1] = make_control_at<QComboBox>(automatic, "cblistaorario", 2);
    labelled(automatic, ag, 3, 773, times_[1]);
    cblistaquantita_ = make_control<QComboBox>(automatic, "cblistaquantita");
    // The remembered quantity is an index into this list, not the number itself: index 0 shows 1
    // and index 39 shows 40.
    for (int i = 1; i <= 40; ++i) cblistaquantita_->addItem(QString::number(i));
    cblistaquantita_->setCurrentIndex(remembered.quantity);
    labelled(automatic, ag, 4, 614, cblistaquantita_);
    cblistaposizione2_ = positions(automatic, "cblistaposizione2", remembered.position2);
    ag->addWidget(cblistaposizione2_, 5, 1);
    check(automatic, ag, 6, 1);
    auto* automatic_bar = make_control<QWidget>(automatic, "barfrgeneraorari");
    automatic_bar->setFixedHeight(70);
    add_button(automatic_bar, 50, ":generaorari", texts_.text(664), 2);
    ag->addWidget(automatic_bar, 7, 0, 1, 2);
    frames->addWidget(manual);
    frames->addWidget(automatic);
    column->addLayout(frames);
    // activated fires for the operator's choices and not for clear() or setCurrentIndex().
    // Refilling the combos therefore does not overwrite the remembered choices, but the fill
    // methods must call the handlers themselves.
    QObject::connect(bands_[0], &QComboBox::activated, page,
                     [this](int) { guarded("cblistasequenze_Click", [&] { cblistasequenze_Click(0); }); });
    QObject::connect(bands_[1], &QComboBox::activated, page,
                     [this](int) { guarded("cblistasequenze_Click", [&] { cblistasequenze_Click(1); }); });
    // The position is part of the manual request, so a change is passed on to the chooser. The
    // automatic position, quantity and times are just remembered, because they are read when the
    // plan is requested.
    QObject::connect(cblistaposizione_, &QComboBox::activated, page, [this](int i) {
        card_.choices().position = i;
        guarded("cblistaposizione_Click", [&] { cblistasequenze_Click(0); });
    });
    QObject::connect(cblistaposizione2_, &QComboBox::activated, page,
                     [this](int i) { card_.choices().position2 = i; });
    QObject::connect(cblistaquantita_, &QComboBox::activated, page,
                     [this](int i) { card_.choices().quantity = i; });
    QObject::connect(times_[0], &QComboBox::activated, page, [this](int i) { card_.choices().time[1] = i; });
    QObject::connect(times_[1], &QComboBox::activated, page, [this](int i) { card_.choices().time[2] = i; });
}

// The customer's index is kept as the form's tag, so it is lost when the form does not exist yet.
// open_on builds the form first for this reason.
void CustomerCardWindow::set_customer(std::int32_t c) {
    if (form_) set_tag(form_, std::to_string(c));
}

// Without a form the result is 0, and a form with an empty tag gives 0 as well, since atoi finds
// no digits.
std::int32_t CustomerCardWindow::customer() const { return form_ ? std::atoi(tag(form_).c_str()) : 0; }

void CustomerCardWindow::show_customer_card() {
    build_customer_card_window();
    QWidget* main = p_.window.owner_window();
    if (main && main->screen() && form_->screen() && main->screen() != form_->screen()) {
        const QRect m = main->frameGeometry();
        // Moved when the card is on another screen than the main window, to that window's lower
        // right area. With the main window at 0,0 and 1920 by 1040 and a card of 900 by 640, the
        // corner goes to x = 1920 - 900 - 14 = 1006 and y = 1040 - 640 - 140 = 260. On the same
        // screen the card stays where the operator put it.
        form_->move(m.left() + m.width() - form_->width() - 14, m.top() + m.height() - form_->height() - 140);
    }
    form_->show();
    const customer_record* rec = card_.customer(customer());
    const std::string name = rec ? read_field(rec->name) : std::string();
    // The title must be set before the picture is shown: show_customer_picture takes the
    // customer's name from it, and so do the picture buttons.
    form_->setWindowTitle(to_qstring(name));
    show_customer_picture();
    tabcartellacliente_Change();
}

// Raising and activating are kept apart from show_customer_card, so a refresh or a browse step can
// show the card again without explicitly raising it over other windows.
void CustomerCardWindow::open_customer_card() {
    show_customer_card();
    // In front of the main window, whose list or command the operator opened it from.
    form_->raise();
    form_->activateWindow();
}

// The cover folder's picture named after the customer (dammi_copertina), its local path; "" when none.
std::string CustomerCardWindow::customer_picture(const std::string& name) {
    // The cover lookup works on a playout element, so a temporary one is made with just the name
    // in its label. clean_file_name changes its argument in place, hence the copy of the name.
    playout_element work{};
    std::string safe = name;
    clean_file_name(safe);
    write_field(work.label, safe);
    const std::string stored = covers_.dammi_copertina(work, true);
    return stored.empty() ? stored : local_path(stored);
}

void CustomerCardWindow::show_customer_picture() {
    if (!form_) return;
    const std::string picture = customer_picture(from_qstring(form_->windowTitle()));
    // Without a picture an empty pixmap is set, so the previous customer's picture does not stay
    // on the card.
    immaginecliente_->setPixmap(picture.empty() ? QPixmap() : QPixmap(to_qstring(picture)));
    set_tag(immaginecliente_, picture);  // the file the delete button removes
}

// The customer must be set before the tab is changed, because changing the tab fills the page at
// once from the form's tag. With first_page false the card opens on the page last used.
void CustomerCardWindow::open_on(std::int32_t c, bool first_page) {
    build_customer_card_window();
    set_customer(c);
    if (first_page) tabs_->setCurrentIndex(0);
    open_customer_card();
}

bool CustomerCardWindow::shown() const { return form_ && form_->isVisible(); }

// Hands out the selected slots and clears the selection in the same pass, so a second call returns
// nothing until the operator selects rows again. Before the card is built the result is empty.
std::vector<int> CustomerCardWindow::take_selected_slots() {
    std::vector<int> taken;
    if (!objects_) return taken;
    for (int row : objects_->selected_rows()) {
        taken.push_back(row_slot(row));
        objects_->set_selected(row, false);
    }
    return taken;
}

void CustomerCardWindow::hide() {
    if (form_) form_->hide();
}

// Fills just the page in front; the others are filled when their tab is chosen, so a change made
// elsewhere appears then. If the customer does not exist the pages keep what they show. The fill
// methods rely on this check, since fill_page_1 and fill_page_3 use the record pointer untested.
void CustomerCardWindow::tabcartellacliente_Change() {
    if (!form_) return;
    const std::int32_t c = customer();
    if (!card_.customer(c)) return;
    switch (tabs_->currentIndex()) {
        case 0:
            fill_page_1(c);
            break;
        case 1:
            fill_page_2(c);
            break;
        case 2:
            fill_page_3(c);
            break;
        default:
            break;
    }
}

void CustomerCardWindow::fill_page_1(std::int32_t c) {
    const customer_record& rec = *card_.customer(c);
    // Raised until the page is complete, so that the changes made here are not taken for the
    // operator's edits by the notes handlers or the genre commit.
    filling_ = true;
    lbnomecliente_->setText(to_qstring(read_field(rec.name)));
    set_text_of(fields_[0], read_field(rec.address));
    set_text_of(fields_[1], read_field(rec.fiscal_data));
    set_text_of(fields_[2], read_field(rec.email));
    set_text_of(fields_[3], read_field(rec.notes));
    set_text_of(fields_[4], mask_digits_text(rec.customer_mask));
    cbinfocliente_->clear();
    for (const std::string& g : card_.customer_genres()) cbinfocliente_->addItem(to_qstring(g));
    // Set after the list is filled, because the first item added to an empty combo becomes the
    // current one. The box is editable, so a genre missing from the list is shown too.
    cbinfocliente_->setCurrentText(to_qstring(read_field(rec.genre)));
    filling_ = false;
}

void CustomerCardWindow::fill_page_2(std::int32_t c) {
    std::vector<ListRow> rows;
    for (const CardObjectRow& r : card_.object_rows(c)) {
        ListRow row;
        row.icon = r.icon;
        // Each row carries the customer's index, which select_from_row later reads back into the
        // shared selection.
        row.tag = std::to_string(c);
        row.texts = {to_qstring(r.number), to_qstring(r.description), to_qstring(r.first_day),
                     to_qstring(r.last_day), to_qstring(r.airings)};
        row.back = r.back;
        row.text = r.text;
        rows.push_back(std::move(row));
    }
    // The selection is kept by row number, not by object. After a removal the same row may hold
    // the next object, and numbers beyond the new end are dropped.
    const std::vector<int> selected = objects_->selected_rows();
    objects_->begin_update();
    objects_->rows().set_rows(std::move(rows));
    for (int r : selected)
        if (objects_->rows().has_row(r)) objects_->set_selected(r, true);
    objects_->end_update();
    set_tag(objects_, std::to_string(c));
    if (objects_->selected_row() >= 0) listaoggetticliente_ItemClick(objects_->selected_row());
}

void CustomerCardWindow::fill_page_3(std::int32_t c) {
    const customer_record& rec = *card_.customer(c);
    // currentIndex() is -1 while the combo is empty, as on the first fill, and becomes 0, the
    // entry for all objects.
    const int remembered = std::max(0, cboggettocliente_->currentIndex());
    cboggettocliente_->clear();
    set_tag(cboggettocliente_, std::to_string(c));
    cboggettocliente_->addItem(caption(texts_, 128), -1);
    for (int s = 0; s <= kLastSpotSlot; ++s) {
        if (rec.slots[s].kind == 0) continue;
        cboggettocliente_->addItem(to_qstring(std::to_string(s) + " - " + card_.describe(rec.slots[s]).line),
                                   s);
    }
    // Restored by position: with 3 entries left and position 4 remembered, the combo goes back to
    // entry 0.
    cboggettocliente_->setCurrentIndex(cboggettocliente_->count() > remembered ? remembered : 0);
    cboggettocliente_Click();
    const std::vector<std::string> bands = card_.band_names();
    for (int i = 0; i < 2; ++i) {
        QComboBox* b = bands_[static_cast<std::size_t>(i)];
        b->clear();
        for (const std::string& n : bands) b->addItem(to_qstring(n));
        // The remembered band is also a position in the list. If there are fewer bands now the
        // first one is taken, and the handler calls below store that new position.
        const int chosen = card_.choices().band[i];
        b->setCurrentIndex(b->count() > chosen ? chosen : 0);
    }
    cblistasequenze_Click(0);
    cblistasequenze_Click(1);
}

void CustomerCardWindow::cboggettocliente_Click() {
    const std::int32_t c = customer();
    // Entry 0 gives -1, which asks airing_rows for every item of the customer. Any other entry
    // gives the slot stored as its data, which differs from its position when slots in between are
    // empty.
    const int slot = cboggettocliente_->currentIndex() >= 1 ? cboggettocliente_->currentData().toInt() : -1;
    std::vector<ListRow> rows;
    for (const CardAiringRow& r : card_.airing_rows(c, slot)) {
        ListRow row;
        // The break goes into the row's tag and the slot into column 0; selection() joins the two
        // again as the pair that the airing commands use.
        row.tag = std::to_string(r.brk);
        row.texts = {QString::number(r.slot), to_qstring(r.number),    to_qstring(r.time),
                     to_qstring(r.weekdays),  to_qstring(r.first_day), to_qstring(r.last_day),
                     to_qstring(r.position)};
        row.back = r.back;
        row.text = r.text;
        rows.push_back(std::move(row));
    }
    airings_->rows().set_rows(std::move(rows));
}

// Index 0 is the manual band: it is remembered and the placement windows are told. Index 1 is the
// automatic band: its change refills both time combos, because the times belong to the chosen
// band. The & 1 keeps the array index at 0 or 1.
void CustomerCardWindow::cblistasequenze_Click(int index) {
    QComboBox* band = bands_[static_cast<std::size_t>(index & 1)];
    if (index == 0) {
        card_.choices().band[0] = band->currentIndex();
        if (p_.placement) {
            const CardSelection sel = selection();
            p_.placement->card_choices_changed(placement_request(sel, false), sel.position);
        }
        return;
    }
    for (QComboBox* t : times_) t->clear();
    // Both combos get the same times, each with its break index as data, so that a plan is given
    // breaks and not time texts.
    for (const auto& [text, b] : card_.band_times(from_qstring(band->currentText())))
        for (QComboBox* t : times_) t->addItem(to_qstring(text), b);
    card_.choices().band[1] = band->currentIndex();
    const int first = card_.choices().time[1], last = card_.choices().time[2];
    // When a remembered position does not fit, the first time falls back to the first entry and
    // the last time to the last one: with 5 times and 2 and 7 remembered, entries 2 and 4 are
    // chosen. The fallback is not stored, so a band with more times gets the old choice back. With
    // no times both stay at -1.
    times_[0]->setCurrentIndex(times_[0]->count() > first ? first : 0);
    times_[1]->setCurrentIndex(times_[1]->count() > last ? last : times_[1]->count() - 1);
}

void CustomerCardWindow::cmdnomecliente_Click() {
    const std::int32_t c = customer();
    const customer_record* rec = card_.customer(c);
    if (!rec || !s_.ask_text) return;
    const std::string old_name = read_field(rec->name);
    // The answer comes later, so the customer's index is captured now and the record is fetched
    // again in the callback. Otherwise the new name could go to a customer browsed to in the
    // meantime.
    s_.ask_text(texts_.text(555), texts_.text(554), old_name, [this, c](std::string typed) {
        guarded("cmdnomecliente_Click", [&] {
            const RenameResult r = card_.rename(c, typed);
            if (r == RenameResult::in_use)
                p_.messages.show_message(texts_.text(554),
                                         clean_customer_name(typed) + "\r\n" + texts_.text(9), kMessageError);
            if (r != RenameResult::renamed) return;
            form_->setWindowTitle(to_qstring(read_field(card_.customer(c)->name)));
            tabcartellacliente_Change();
            if (s_.maintab_Change) s_.maintab_Change();
        });
    });
}

// Runs at each edit and passes the field's whole text, so the record follows the typing and there
// is no separate save step.
void CustomerCardWindow::tbinfocliente_KeyUp(int index) {
    card_.set_field(customer(), index, from_qstring(text_of(fields_[static_cast<std::size_t>(index)])));
}

void CustomerCardWindow::cbinfocliente_commit() {
    if (filling_) return;
    card_.set_genre(customer(), from_qstring(cbinfocliente_->currentText()));
}

void CustomerCardWindow::sfogliaclienteupdown(bool up) {
    ListView* list = s_.customers_list ? s_.customers_list() : nullptr;
    if (!list) return;
    const int i = list->selected_row();
    // Moves in the main window's customer list, and nothing happens at either end: with 5 rows and
    // row 4 selected, down gives 5, which is not below 5. The new customer comes from the row's
    // tag, since a row number is not a customer index.
    const int next = up ? i - 1 : i + 1;
    if (i >= 0 && next >= 0 && next < list->rows().row_count()) {
        list->select_only(next);
        set_customer(std::atoi(list->rows().tag(next).c_str()));
        show_customer_card();
    }
    if (up) list->setFocus();
}

void CustomerCardWindow::cartellacliente_Close(bool& cancel) {
    hide();
    if (p_.placement) p_.placement->hide_placement_windows();
    // The close is cancelled because the form has just been hidden instead. It lives on with its
    // tab and combo positions, ready for the next opening.
    cancel = true;
    if (QWidget* main = p_.window.owner_window()) main->setFocus();
    if (spot_.customers_modified && s_.maintab_Change) s_.maintab_Change();
}

int CustomerCardWindow::row_slot(int row) const {
    if (!objects_->rows().has_row(row)) return -1;
    // The number column has a blank in place of a leading zero, so " 7" is trimmed and read as 7.
    // A row that does not exist gives -1, which the slot range checks of the callers reject.
    return std::atoi(std::string(trim_blanks(from_qstring(objects_->rows().text(row, 0)))).c_str());
}

// Needs an existing row, so callers test for a selection first. The break is set to -1 to mark the
// slot as the customer's own object and not an item of a break.
void CustomerCardWindow::select_from_row(int row) {
    spot_.current_customer = std::atoi(objects_->rows().tag(row).c_str());
    spot_.current_break = -1;
    spot_.current_slot = row_slot(row);
}

void CustomerCardWindow::listaoggetticliente_ItemClick(int row) {
    lbobjects_->setText(to_qstring(card_.object_information(customer(), row_slot(row))));
}

void CustomerCardWindow::listaoggetticliente_Click(int x) {
    const int row = objects_->selected_row();
    // Just the first 49 units of the row start the prelisten; a click further right does no more
    // than select.
    if (row < 0 || x <= 0 || x >= 50) return;
    select_from_row(row);
    const customer_record* rec = card_.customer(spot_.current_customer);
    const int s = spot_.current_slot;
    if (!rec || s < kFirstSpotSlot || s > kLastSpotSlot) return;
    const std::uint8_t kind = rec->slots[s].kind;
    if (kind == element_kind::media_file || kind == element_kind::stream)
        prelisten_.apri_preascolto(rec->slots[s], -1);
}

void CustomerCardWindow::listaoggetticliente_DblClick(int x) {
    const int row = objects_->selected_row();
    if (row < 0) return;
    select_from_row(row);
    if (spot_.current_slot < kFirstSpotSlot || spot_.current_slot > kLastSpotSlot) return;
    // The band from 330 to 480 opens the validity calendar, and the rest of the row the insert and
    // edit pop-up: x = 400 runs command 43 and x = 100 opens the pop-up. On the free-slot row
    // command 43 ends without a window, because selected_object finds nothing in that slot.
    if (x >= 330 && x <= 480) {
        customer_card_command(43);
    } else if (p_.popups) {
        p_.popups->open_customer_popup(0);
    }
}

void CustomerCardWindow::listaoggetticliente_MouseDown(int button) {
    // The pop-up is not opened here but at the timer's tick, which reads the selected row at that
    // time. A right click thus acts on the row the list has selected by then.
    if (button == 2 && right_click_timer_) right_click_timer_->set_enabled(true);
}

void CustomerCardWindow::listaoggetticlientetimer_Timer() {
    // Stopped first, so that one right click opens the pop-up once and not at every further tick.
    right_click_timer_->set_enabled(false);
    const int row = objects_->selected_row();
    if (row < 0) return;
    select_from_row(row);
    if (spot_.current_slot < kFirstSpotSlot || spot_.current_slot > kLastSpotSlot) return;
    if (p_.popups) p_.popups->open_customer_popup(1);
}

// Copies everything the commands may need from the widgets at one moment, so a callback that runs
// later is not affected by what the operator changes meanwhile. Before the card is built the
// result is customer 0 with the default choices.
CardSelection CustomerCardWindow::selection() const {
    CardSelection sel;
    sel.customer = customer();
    if (!form_) return sel;
    // Slots and texts are added in the same pass, so entry i of both lists describes the same row;
    // the removal questions depend on that.
    for (int r : objects_->selected_rows()) {
        sel.object_slots.push_back(row_slot(r));
        sel.object_texts.push_back(from_qstring(objects_->rows().text(r, 1)));
    }
    sel.object_combo_slot =
        cboggettocliente_->currentIndex() >= 1 ? cboggettocliente_->currentData().toInt() : -1;
    sel.band_index = bands_[0]->currentIndex();
    sel.band_text = from_qstring(bands_[0]->currentText());
    for (int r : airings_->selected_rows())
        sel.airings.emplace_back(std::atoi(airings_->rows().tag(r).c_str()),
                                 airings_->rows().text(r, 0).toInt());
    sel.chooser_first_break = p_.placement ? p_.placement->chooser_first_break() : -1;
    sel.position = cblistaposizione_->currentIndex();
    sel.override_rules = chkgeneraorari_[0]->isChecked();
    if (bands_[1]->currentIndex() >= 0) sel.plan_band = from_qstring(bands_[1]->currentText());
    // Gives the break index stored with the chosen time, or -1 when the band has no times and
    // nothing is chosen.
    auto break_of = [](const QComboBox* times) {
        return times->currentIndex() >= 0 ? times->currentData().toInt() : -1;
    };
    sel.plan_first_break = break_of(times_[0]);
    sel.plan_last_break = break_of(times_[1]);
    // The shown number is read, not the position: position 4 shows "5" and gives a quantity of 5.
    if (cblistaquantita_->currentIndex() >= 0) sel.plan_quantity = cblistaquantita_->currentText().toInt();
    sel.plan_position = cblistaposizione2_->currentIndex();
    sel.plan_override_rules = chkgeneraorari_[1]->isChecked();
    sel.plan_override_caption = from_qstring(lbchkgeneraorari_[1]->text());
    return sel;
}

// A new snapshot is taken for each command, so button presses and pop-up entries act on the card
// as it stands at that moment.
void CustomerCardWindow::customer_card_command(int code) { commands_.command(code, selection()); }

void CustomerCardWindow::customer_airing_command(int mode) { commands_.airing_command(mode, selection()); }

}  // namespace vorna
