// The element properties window: its six pages, the loading of an element, the exclusive rules of
// its check boxes, the play-mode volume proposal, the video placement preview and OK.
#include "remote/playlists/properties_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <exception>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/check_caption.h"
#include "platform/forms/form.h"
#include "platform/forms/pictures.h"
#include "platform/forms/text_fit.h"
#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/properties_description.h"
#include "remote/playlists/text_upper.h"
#include "remote/settings/device_choices.h"

namespace vorna {

// ---- the rules ----------------------------------------------------------------------------------------

std::uint32_t flag_click_rule(std::uint32_t flags, int bit, bool checked) {
    // Rejects bits that would shift by a negative count or by 32 and more, which is undefined. The
    // flags come back unchanged.
    if (bit < 0 || bit > 31) return flags;
    const std::uint32_t mask = 1u << bit;
    // Unticking has no effect on other boxes; the exclusions below apply only when a box is
    // ticked.
    if (!checked) return flags & ~mask;
    flags |= mask;
    auto clear = [&flags](int b) { flags &= ~(1u << b); };
    // Bits 0, 1 and 2 form a group in which one at most stays set: with bit 1 set, ticking bit 0
    // turns binary 010 into 001. The other listed bits are pairs, where the lower one clears bit +
    // 1 and the upper one clears bit - 1. Ticking 5 clears 6, and ticking 31 clears 30. Bits not
    // listed stand alone.
    switch (bit) {
        case 0:
            clear(1), clear(2);
            break;
        case 1:
            clear(0), clear(2);
            break;
        case 2:
            clear(0), clear(1);
            break;
        case 5:
        case 7:
        case 9:
        case 17:
        case 19:
        case 21:
        case 23:
        case 25:
        case 30:
            clear(bit + 1);
            break;
        case 6:
        case 8:
        case 10:
        case 18:
        case 20:
        case 22:
        case 24:
        case 26:
        case 31:
            clear(bit - 1);
            break;
        default:
            break;
    }
    return flags;
}

std::uint16_t signal_click_rule(std::uint16_t bits, int bit, bool checked) {
    if (bit < 0 || bit > 15) return bits;
    // Worked on as unsigned, because a 16-bit value would be promoted to signed int in the shifts
    // and complements; the result is narrowed again on return.
    unsigned b = bits;
    if (!checked) return static_cast<std::uint16_t>(b & ~(1u << bit));
    b |= 1u << bit;
    auto clear = [&b](int n) { b &= ~(1u << n); };
    // Bits 0, 1 and 4 exclude one another, as do 2 and 3. From bit 5 on, ticking one of a pair
    // clears its partner and bit 12 as well: ticking 8 clears 7 and 12. For bit 11 the neighbour
    // is bit 12 itself, so the second clear changes nothing.
    switch (bit) {
        case 0:
            clear(1), clear(4);
            break;
        case 1:
            clear(0), clear(4);
            break;
        case 2:
            clear(3);
            break;
        case 3:
            clear(2);
            break;
        case 4:
            clear(0), clear(1);
            break;
        case 5:
        case 7:
        case 9:
        case 11:
        case 13:
            clear(bit + 1), clear(12);
            break;
        case 6:
        case 8:
        case 10:
        case 14:
            clear(bit - 1), clear(12);
            break;
        case 12:
            for (int n = 5; n <= 11; ++n) clear(n);
            break;
        default:
            break;
    }
    return static_cast<std::uint16_t>(b);
}

std::uint8_t velleman_click_rule(std::uint8_t bits, int bit, bool checked) {
    if (bit < 0 || bit > 7) return bits;
    unsigned b = bits;
    if (!checked) return static_cast<std::uint8_t>(b & ~(1u << bit));
    b |= 1u << bit;
    // Bits 0 to 4 give way to bit 6 and the reverse. The mask 0x3F covers bits 0 to 5, so ticking
    // 6 with 0 and 1 set turns binary 0000011 into 1000000.
    if (bit <= 4) b &= ~(1u << 6);
    if (bit == 6) b &= ~0x3Fu;
    return static_cast<std::uint8_t>(b);
}

int proposed_volume_bar(int play_mode, int bar, float studio_default_volume) {
    // In single precision, as the studio's value is kept: 0.7 x 100 is 70.
    const float product = studio_default_volume * 100.0f;
    const int studio = static_cast<int>(std::trunc(product));
    // The bar values 0, 100 and the studio's own volume count as not set by hand, and any other
    // value is kept. With a studio volume of 70, choosing mode 2 moves the bar from 100 to 70, and
    // choosing mode 0 afterwards moves it back to 100; a bar at 55 stays at 55 in both cases.
    if (bar != 0 && bar != 100 && bar != studio) return bar;
    return play_mode == 2 ? studio : 100;
}

VideoRegion video_preview_region(int code, int W, int H, int x, int y, int shrink) {
    // Code 14, like a code outside the range, fills the whole preview; x, y and shrink have no
    // effect there.
    if (code < 0 || code >= 14) return {0, 0, W, H};
    auto percent = [](int of, int p) { return static_cast<int>(std::nearbyint(of * p / 100.0)); };
    // Free placement takes left and top from percentages and starts with the full size. The fixed
    // places come from video_region with x, y and shrink passed as 0, because the shrinking is
    // done below for both.
    VideoRegion r =
        code == 0 ? VideoRegion{percent(W, x), percent(H, y), W, H} : video_region(code, W, H, 0, 0, 0);
    // The shrink is what is taken off, not what remains. In a 320 by 180 preview with x 50, y 0
    // and shrink 40, left is 160 and the size becomes 192 by 108; 160 + 192 passes 320, so the
    // width is cut to 160.
    if (shrink > 0) {
        r.width -= percent(r.width, shrink);
        r.height -= percent(r.height, shrink);
        if (r.left + r.width > W) r.width = W - r.left;
        if (r.top + r.height > H) r.height = H - r.top;
    }
    return r;
}

// ---- the controls -------------------------------------------------------------------------------------

struct PropertiesWindow::Controls {
    // A QPointer, so it turns null if Qt deletes the form together with its parent window. The
    // plain pointers below belong to the form's widget tree and are valid just as long as the form
    // is.
    QPointer<Form> form;
    QLabel* lbpropinfo = nullptr;
    QTabWidget* tabproprieta = nullptr;
    QPushButton* propok = nullptr;

    QComboBox* cbmododiriproduzione = nullptr;
    QCheckBox* propripetizione = nullptr;
    Label* lbpropripetizione = nullptr;
    std::array<Label*, 4> lbproprietadaa{};
    std::array<QComboBox*, 3> cbproprietadaa{};
    QScrollBar* sclvolumeoggetto = nullptr;
    QFrame* frproprietadurata = nullptr;
    std::array<QComboBox*, 3> cbdurataoggetto{};
    std::array<QLineEdit*, 2> tbregistrooggetto{};
    QComboBox* cbvisualizzatag = nullptr;
    QComboBox* cbcrono = nullptr;
    QFrame* framemododalvivo = nullptr;
    QComboBox* cbmododalvivo = nullptr;

    // Entries 3 and 4 stay null because no box is made for them; code that walks this array has to
    // test each pointer.
    std::array<QCheckBox*, 32> chkflag{};
    std::array<Label*, 32> lbchkflag{};
    QComboBox* cboverlaytitolooggetto = nullptr;

    std::array<QCheckBox*, 15> chkbitsinizio{};
    std::array<QCheckBox*, 15> chkbitsfine{};
    QComboBox* cbindiceinizio = nullptr;
    QComboBox* cbindicefine = nullptr;
    std::array<QLineEdit*, 2> tbinviacomando{};

    std::array<QCheckBox*, 10> chkbitsingresso{};
    std::array<QCheckBox*, 7> chkvellemaninizio{};
    std::array<QCheckBox*, 7> chkvellemanfine{};

    Label* lbmostracolori = nullptr;
    std::array<QPushButton*, 3> cmdcambiacolore{};  // 7, 8, 9

    QComboBox* cbposizionevideo = nullptr;
    // Entry 0 is unused here and in the slider array, so that the index matches the control's own
    // number.
    std::array<Label*, 4> lbposizionevideo{};  // 1..3
    std::array<QSlider*, 4> slposizionevideo{};
    QLabel* imgtestposizionevideo = nullptr;
    QLabel* lbtestposizionevideo = nullptr;

    // Stays null when the host offers no apply-to choice, and the methods that deal with the
    // choice test it.
    QFrame* frapplicaproprieta = nullptr;  // the spot program's apply-to choice
    std::array<QRadioButton*, 2> optapplicaproprieta{};
    std::array<Label*, 2> lboptapplicaproprieta{};

    // True while load fills the controls. The sliders' handler reads it to tell a value set by
    // load from one set by the user.
    bool loading = false;
    // Set by load and handed to the host on OK, where it decides whether the typed duration may
    // replace an element's length.
    bool duration_shown = false;
};

namespace {

QString caption(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

// A frame named `name` with its caption label "lb" + name on top; body receives the frame's
// contents under the caption.
QFrame* make_frame(QWidget* parent, std::string_view name, const QString& text, QVBoxLayout*& body) {
    auto* f = make_control<QFrame>(parent, name);
    f->setFrameShape(QFrame::StyledPanel);
    // The layout is installed on the frame, so body->parentWidget() gives the frame back. The page
    // builders use that to parent the controls they add.
    body = new QVBoxLayout(f);
    body->setContentsMargins(6, 4, 6, 6);
    body->setSpacing(3);
    auto* label = make_control<Label>(f, "lb" + std::string(name), text);
    set_text_colour(label, colour_green);
    body->addWidget(label);
    return f;
}

QComboBox* make_combo(QWidget* parent, std::string_view name, int index = no_index) {
    auto* c = make_control_at<QComboBox>(parent, name, index);
    c->setEditable(false);
    return c;
}

// A check box with its caption label side by side.
QHBoxLayout* check_row(QWidget* parent, std::string_view name, int index, const QString& text,
                       QCheckBox*& box, Label** label = nullptr) {
    const CheckWithCaption pair = make_check_box(parent, name, text, index);
    box = pair.box;
    if (label) *label = pair.caption;
    // The row has no parent yet; the caller has to add it to a layout, which then takes it over.
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(pair.box);
    row->addWidget(pair.caption, 1);
    return row;
}

void select_data(QComboBox* c, int value) {
    // findData returns -1 for a value without an item, and that index leaves the box with no
    // selection. data_of then falls back to the value already in the group.
    const int i = c->findData(value);
    c->setCurrentIndex(i);
}

int data_of(const QComboBox* c, int fallback) {
    // With no selection the caller's fallback is returned. Callers pass the group's present value,
    // so a code the list does not offer survives OK.
    return c->currentIndex() < 0 ? fallback : c->currentData().toInt();
}

int index_of(const QComboBox* c, int fallback) {
    return c->currentIndex() < 0 ? fallback : c->currentIndex();
}

// An index outside the list becomes no selection, which index_of later answers with its fallback.
void set_index(QComboBox* c, int index) { c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1); }

void fill_positions(QComboBox* c, const LanguageTexts& t) {
    // Cleared first because load fills the same box again each time an element is opened.
    c->clear();
    for (const Choice& ch : video_position_choices(t, true)) c->addItem(to_qstring(ch.text), ch.data);
}

// The play frame: the play mode, repetition, start and stop points, fade and volume.
void add_play_frame(PropertiesWindow::Controls& c, const LanguageTexts& t, QWidget* page, QVBoxLayout* v) {
    QVBoxLayout* body = nullptr;
    v->addWidget(make_frame(page, "frameriproduzione", caption(t, 472), body));
    QWidget* play = body->parentWidget();
    c.cbmododiriproduzione = make_combo(play, "cbmododiriproduzione");
    // The item index is used as the play mode itself, so the items have to stay in the order 0 to
    // 8.
    for (int m = 0; m <= 8; ++m) c.cbmododiriproduzione->addItem(to_qstring(play_mode_caption(t, m)));
    body->addWidget(c.cbmododiriproduzione);
    body->addLayout(check_row(play, "propripetizione", no_index, caption(t, 91), c.propripetizione));
    // check_row was called without a place for the caption label, so the label is fetched by its
    // name.
    c.lbpropripetizione = find_control<Label>(play, "lbpropripetizione");
    c.propripetizione->setToolTip(caption(t, 205));
    c.lbpropripetizione->setToolTip(caption(t, 205));
    auto* grid = new QGridLayout;
    const int labels[3] = {858, 859, 956};
    for (int i = 0; i < 3; ++i) {
        c.lbproprietadaa[i] = make_control_at<Label>(play, "lbproprietadaa", i, caption(t, labels[i]));
        c.cbproprietadaa[i] = make_combo(play, "cbproprietadaa", i);
        grid->addWidget(c.lbproprietadaa[i], i, 0);
        grid->addWidget(c.cbproprietadaa[i], i, 1);
    }
    const int start_points[5] = {617, 171, 170, 362, 832};
    // Start points carry 0 to 4 as item data and stop points 1 to 5, so the index and the stored
    // mode differ in the second box. Its default, index 4, is mode 5.
    for (int i = 0; i < 5; ++i) c.cbproprietadaa[0]->addItem(caption(t, start_points[i]), i);
    const int stop_points[5] = {171, 170, 362, 832, 618};
    for (int i = 0; i < 5; ++i) c.cbproprietadaa[1]->addItem(caption(t, stop_points[i]), i + 1);
    // These items carry no data: the index itself is the transition style, from 0 for text 500 to
    // 4 for Hard.
    c.cbproprietadaa[2]->addItems({caption(t, 500), caption(t, 929), "Soft", "Standard", "Hard"});
    c.cbproprietadaa[0]->setCurrentIndex(0);
    c.cbproprietadaa[1]->setCurrentIndex(4);
    c.lbproprietadaa[3] = make_control_at<Label>(play, "lbproprietadaa", 3);
    c.sclvolumeoggetto = make_control<QScrollBar>(play, "sclvolumeoggetto", Qt::Horizontal);
    // The bar ends at 1, and setValue clamps to the range, so a stored volume of 0 appears as 1.
    c.sclvolumeoggetto->setRange(1, 100);
    c.sclvolumeoggetto->setSingleStep(1);
    c.sclvolumeoggetto->setPageStep(10);
    c.sclvolumeoggetto->setValue(100);
    grid->addWidget(c.lbproprietadaa[3], 3, 0);
    grid->addWidget(c.sclvolumeoggetto, 3, 1);
    body->addLayout(grid);
}

// The duration frame: hours, minutes and seconds, in font 1 of the font table.
void add_duration_frame(PropertiesWindow::Controls& c, const LanguageTexts& t, QWidget* page, QVBoxLayout* v, const font_record& f) {
    QVBoxLayout* body = nullptr;
    v->addWidget(make_frame(page, "frproprietadurata", caption(t, 343), body));
    c.frproprietadurata = qobject_cast<QFrame*>(body->parentWidget());
    auto* times = new QHBoxLayout;
    const int duration_labels[3] = {54, 55, 712};
    for (int i = 0; i < 3; ++i) {
        times->addWidget(make_control_at<Label>(c.frproprietadurata, "lbdurataevento", i,
                                                caption(t, duration_labels[i])));
        c.cbdurataoggetto[i] = make_combo(c.frproprietadurata, "cbdurataoggetto", i);
        const int last = i == 0 ? 23 : 59;
        // Minutes and seconds have two digits, 5 becoming "05", while hours are plain. choices()
        // hands these texts on, not the indexes.
        for (int n = 0; n <= last; ++n)
            c.cbdurataoggetto[i]->addItem(i == 0 ? QString::number(n)
                                                 : QString("%1").arg(n, 2, 10, QChar('0')));
        times->addWidget(c.cbdurataoggetto[i]);
    }
    body->addLayout(times);
    const std::string font_name = cut_and_trim(read_field(f.name));
    // A failure while setting the font is logged and the window is still built; boxes not yet
    // reached keep their font.
    try {
        if (!font_name.empty()) {
            for (QComboBox* box : c.cbdurataoggetto) {
                QFont font = box->font();
                font.setFamily(to_qstring(font_name));
                box->setFont(font);
            }
        }
    } catch (...) {
        write_debug_log("Error setting Font " + font_name + " - " +
                        error_report_text(error_info_of(std::current_exception())));
    }
}

// The log texts, the metadata display and the timer.
void add_log_texts(PropertiesWindow::Controls& c, const LanguageTexts& t, QWidget* page, QVBoxLayout* v) {
    auto* texts = new QGridLayout;
    const int log_labels[2] = {67, 31};
    const int widths[2] = {32, 22};
    for (int i = 0; i < 2; ++i) {
        texts->addWidget(make_control_at<Label>(page, "lbregistrooggetto", i,
                                                to_qstring(cut_and_trim(t.text(log_labels[i])) + ":")),
                         i, 0);
        c.tbregistrooggetto[i] = make_control_at<QLineEdit>(page, "tbregistrooggetto", i);
        // Row 0 is the log title with 32 characters at most, row 1 the log comment with 22.
        c.tbregistrooggetto[i]->setMaxLength(widths[i]);
        texts->addWidget(c.tbregistrooggetto[i], i, 1);
    }
    texts->addWidget(make_control<Label>(page, "lbcbvisualizzatag", caption(t, 949)), 2, 0);
    c.cbvisualizzatag = make_combo(page, "cbvisualizzatag");
    c.cbvisualizzatag->addItems({caption(t, 500), caption(t, 947), caption(t, 948)});
    texts->addWidget(c.cbvisualizzatag, 2, 1);
    texts->addWidget(make_control<Label>(page, "lbframetimer", caption(t, 32)), 3, 0);
    c.cbcrono = make_combo(page, "cbcrono");
    // Item i shows text 262 + i, the same sum the properties description uses for a timer mode, so
    // the two must change together.
    for (int i = 0; i < 4; ++i) c.cbcrono->addItem(caption(t, 262 + i), i);
    texts->addWidget(c.cbcrono, 3, 1);
    v->addLayout(texts);
}

// Page 1: play, duration, log texts, metadata display, timer, live mode.
void build_play_page(PropertiesWindow::Controls& c, const LanguageTexts& t, const font_record& f) {
    auto* page = make_control<QFrame>(c.tabproprieta, "editaproprieta");
    auto* v = new QVBoxLayout(page);
    QVBoxLayout* body = nullptr;
    add_play_frame(c, t, page, v);
    add_duration_frame(c, t, page, v, f);
    add_log_texts(c, t, page, v);
    v->addWidget(make_frame(page, "framemododalvivo", caption(t, 17) + "\n" + caption(t, 472), body));
    c.framemododalvivo = qobject_cast<QFrame*>(body->parentWidget());
    c.cbmododalvivo = make_combo(c.framemododalvivo, "cbmododalvivo");
    // The index in this box is stored as the live mode, so the order of these texts is part of the
    // data: text 500 is mode 0, text 94 is mode 1.
    for (int n : {500, 94, 96, 97, 95, 173}) c.cbmododalvivo->addItem(caption(t, n));
    body->addWidget(c.cbmododalvivo);
    v->addStretch(1);
    c.tabproprieta->addTab(page, caption(t, 136));
}

// Page 2: the flag boxes, in rows; boxes 2, 6, 8, 10, 14, 18, 20, 22, 24, 26 and 31 share the row
// of the box before them, the hidden box 16 the row of box 17.
void build_flag_page(PropertiesWindow::Controls& c, const LanguageTexts& t) {
    auto* page = make_control<QFrame>(c.tabproprieta, "frameflag1");
    auto* grid = new QGridLayout(page);
    grid->setVerticalSpacing(2);
    // Starts above the grid, because box 0 first moves on to a new row.
    int row = -1, column = 0;
    for (int i = 0; i <= 31; ++i) {
        if (i == 3 || i == 4) continue;
        // Box 0 gets row 0, boxes 1 and 2 share row 1, and boxes 5 and 6 share row 2, since 3 and
        // 4 are skipped. Box 16 opens a row in column 0, so 17 and 18 stand in columns 1 and 2 of
        // it.
        const bool same_row = i == 2 || i == 6 || i == 8 || i == 10 || i == 14 || i == 17 || i == 18 ||
                              i == 20 || i == 22 || i == 24 || i == 26 || i == 31;
        if (same_row) {
            ++column;
        } else {
            ++row;
            column = 0;
        }
        grid->addLayout(
            check_row(page, "chkflag", i, to_qstring(flag_caption(t, i)), c.chkflag[i], &c.lbchkflag[i]),
            row, column);
        // The box is made although it is hidden, so its bit is loaded and handled like the others.
        if (i == 16) {
            c.chkflag[i]->hide();
            c.lbchkflag[i]->hide();
        }
        // The overlay position goes into column 1 beside box 29. Box 30 opens a new row, so that
        // cell is free.
        if (i == 29) {
            c.cboverlaytitolooggetto = make_combo(page, "cboverlaytitolooggetto");
            fill_positions(c.cboverlaytitolooggetto, t);
            grid->addWidget(c.cboverlaytitolooggetto, row, 1);
        }
    }
    grid->setRowStretch(row + 1, 1);
    c.tabproprieta->addTab(page, "Flags 1");
}

// Page 3: start and end signals.
void build_signal_page(PropertiesWindow::Controls& c, const LanguageTexts& t) {
    auto* page = make_control<QFrame>(c.tabproprieta, "frameflag2");
    auto* h = new QHBoxLayout(page);
    for (int end = 0; end < 2; ++end) {
        const std::string suffix = end ? "fine" : "inizio";
        QVBoxLayout* body = nullptr;
        h->addWidget(make_frame(page, "frbit" + suffix, caption(t, end ? 388 : 387), body), 1,
                     Qt::AlignTop);
        QWidget* frame = body->parentWidget();
        // A reference to the member array, so the boxes created in this loop land in the window's
        // own fields. The first pass builds the start side and the second the end side.
        auto& boxes = end ? c.chkbitsfine : c.chkbitsinizio;
        for (int i = 0; i <= 14; ++i) {
            QHBoxLayout* row =
                check_row(frame, "chkbits" + suffix, i, to_qstring(signal_bit_caption(t, i)), boxes[i]);
            if (i == 2) {
                QComboBox*& index = end ? c.cbindicefine : c.cbindiceinizio;
                index = make_control<QComboBox>(frame, "cbindice" + suffix);
                // Editable because the list offers 0 and 10 to 255: the numbers between have to be
                // typed, and load shows them through the edit text.
                index->setEditable(true);
                index->addItem("0");
                for (int n = 10; n <= 255; ++n) index->addItem(QString::number(n));
                index->setToolTip(caption(t, 1042));
                // Room for any of its numbers.
                index->setMinimumWidth(width_showing(index, QStringLiteral("255")));
                row->addWidget(index);
            }
            body->addLayout(row);
        }
        auto* command = new QHBoxLayout;
        command->addWidget(make_control_at<Label>(frame, "lbinviacomando", end, caption(t, 1157)));
        c.tbinviacomando[end] = make_control_at<QLineEdit>(frame, "tbinviacomando", end);
        c.tbinviacomando[end]->setMaxLength(4);
        command->addWidget(c.tbinviacomando[end]);
        body->addLayout(command);
    }
    c.tabproprieta->addTab(page, "Flags 2");
}

// Page 4: inputs and the Velleman board.
void build_bits_page(PropertiesWindow::Controls& c, const LanguageTexts& t) {
    auto* page = make_control<QFrame>(c.tabproprieta, "framebits");
    auto* h = new QHBoxLayout(page);
    QVBoxLayout* body = nullptr;
    h->addWidget(make_frame(page, "frbitingresso", caption(t, 540), body), 1, Qt::AlignTop);
    QWidget* inputs = body->parentWidget();
    for (int i = 0; i <= 9; ++i) {
        // A gap between the two groups of five, whose captions each count from 1 to 5.
        if (i == 5) body->addSpacing(10);
        body->addLayout(check_row(inputs, "chkbitsingresso", i, to_qstring(input_bit_caption(t, i)),
                                  c.chkbitsingresso[i]));
    }
    for (int end = 0; end < 2; ++end) {
        const std::string suffix = end ? "fine" : "inizio";
        h->addWidget(make_frame(page, "frvelleman" + suffix, caption(t, end ? 388 : 387), body), 1,
                     Qt::AlignTop);
        QWidget* frame = body->parentWidget();
        auto& boxes = end ? c.chkvellemanfine : c.chkvellemaninizio;
        for (int i = 0; i <= 6; ++i)
            body->addLayout(check_row(frame, "chkvelleman" + suffix, i,
                                      to_qstring(velleman_output_caption(t, i)), boxes[i]));
    }
    c.tabproprieta->addTab(page, "Bits");
}

// Page 6: video position, placement sliders and preview.
void build_video_page(PropertiesWindow::Controls& c, const LanguageTexts& t) {
    auto* page = make_control<QFrame>(c.tabproprieta, "frameposizionevideo");
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(make_control<Label>(page, "lbframeposizionevideo", caption(t, 614)));
    c.cbposizionevideo = make_combo(page, "cbposizionevideo");
    fill_positions(c.cbposizionevideo, t);
    top->addWidget(c.cbposizionevideo, 1);
    v->addLayout(top);
    auto* grid = new QGridLayout;
    for (int i = 1; i <= 3; ++i) {
        c.lbposizionevideo[i] = make_control_at<Label>(page, "lbposizionevideo", i);
        c.lbposizionevideo[i]->setMinimumWidth(160);
        c.slposizionevideo[i] = make_control_at<QSlider>(page, "slposizionevideo", i, Qt::Horizontal);
        // Sliders 1 and 2 are x and y, 0 to 90. Slider 3 runs from -90 to 0, while the group
        // stores the shrink as a positive number: load negates it and cbposizionevideo_Click takes
        // the absolute value.
        if (i < 3) {
            c.slposizionevideo[i]->setRange(0, 90);
        } else {
            c.slposizionevideo[i]->setRange(-90, 0);
        }
        grid->addWidget(c.lbposizionevideo[i], i, 0);
        grid->addWidget(c.slposizionevideo[i], i, 1);
    }
    v->addLayout(grid);
    c.imgtestposizionevideo = make_control<QLabel>(page, "imgtestposizionevideo");
    c.imgtestposizionevideo->setFixedSize(320, 180);
    set_back_colour(c.imgtestposizionevideo, rgb(24, 24, 32));
    c.imgtestposizionevideo->setAutoFillBackground(true);
    // A child of the preview area, so its geometry is in the area's own pixels and whatever
    // reaches past the 320 by 180 area is cut off.
    c.lbtestposizionevideo = make_control<QLabel>(c.imgtestposizionevideo, "lbtestposizionevideo");
    set_back_colour(c.lbtestposizionevideo, rgb(0, 160, 80));
    c.lbtestposizionevideo->setAutoFillBackground(true);
    v->addWidget(c.imgtestposizionevideo, 0, Qt::AlignHCenter);
    v->addStretch(1);
    c.tabproprieta->addTab(page, caption(t, 602));
}

}  // namespace

// The main program's side of the window: the element lists' working properties and descriptions; OK
// writes the group into the edit or live list (propok_apply).
class PropertiesWindow::ListsHost final : public PropertiesWindowHost {
public:
    ListsHost(Playlists& playlists, PropertiesWindow& window) : pl_(playlists), window_(window) {}
    const LanguageTexts& texts() const override { return pl_.tables().config.texts; }
    const font_record& display_font() const override { return pl_.tables().config.font_table[1]; }
    float default_volume() const override { return pl_.tables().config.studio_settings->default_volume; }
    element_properties& working_properties() override { return pl_.working_properties; }
    ElementDescription describe(const playout_element& element) override {
        // descrivioggetto leaves its result in the playlists' shared element_description. It works
        // on a copy, so the caller's element is untouched, and the result is returned by value
        // before a later description replaces it.
        playout_element copy = element;
        pl_.descrivioggetto(copy);
        return pl_.element_description;
    }
    bool live_mode_shown() const override { return pl_.tables().lists.current_list == 2; }
    void video_position_changed(const element_properties& w) override {
        PlaylistTables& s = pl_.tables();
        // With list 5 open, the group goes into the card's default properties at once, before OK,
        // and also while load fills the window. The position is checked against the card count
        // first, because it indexes the array.
        if (s.lists.current_list == 5 && s.lists.insert_position >= 0 &&
            s.lists.insert_position <= card_index::count - 1)
            s.audio.vornacard[static_cast<std::size_t>(s.lists.insert_position)].default_properties = w;
    }
    void set_window_open(bool open) override { pl_.properties_window_open = open; }
    void confirm(const PropertiesChoices& choices, bool duration_shown,
                 std::function<void(bool)> done) override;
    void cmdcambiacolore_Click(QAbstractButton*, int b) override {
        write_debug_log("cmdcambiacolore_Click is not available: button " + std::to_string(b));
    }

private:
    Playlists& pl_;
    PropertiesWindow& window_;
};

// The window creates and owns its host here, and host_ merely points to it.
PropertiesWindow::PropertiesWindow(Playlists& playlists, QWidget* main_window) : PropertiesWindow(main_window) {
    lists_host_ = std::make_unique<ListsHost>(playlists, *this);
    host_ = lists_host_.get();
}

// The host stays the caller's, so it has to live as long as the window does.
PropertiesWindow::PropertiesWindow(PropertiesWindowHost& host, QWidget* main_window)
    : PropertiesWindow(main_window) {
    host_ = &host;
}

// Both other constructors delegate to this one and set host_ in their bodies; no control exists
// yet, because the form is built at the first opening.
PropertiesWindow::PropertiesWindow(QWidget* main_window)
    : main_(main_window), c_(std::make_unique<Controls>()) {}

// The pointer is null when the form was never built or has already gone with its parent, and
// deleting null does nothing. Deleting the form also ends the connections whose handlers capture
// this window.
PropertiesWindow::~PropertiesWindow() { delete c_->form.data(); }

Form* PropertiesWindow::proprieta() const { return c_->form; }
QLabel* PropertiesWindow::lbmostracolori() const { return c_->lbmostracolori; }
bool PropertiesWindow::duration_frame_shown() const { return c_->duration_shown; }

void PropertiesWindow::build_properties_window() {
    Controls& c = *c_;
    // The form is built once and then hidden and shown again. If it was destroyed with its parent,
    // the pointer is null and it is built anew.
    if (c.form) return;
    const LanguageTexts& t = host_->texts();

    Form* form = new Form("proprieta", main_);
    c.form = form;
    form->setWindowTitle(caption(t, 136));
    form->setWindowIcon(picture_icon(":proprieta-icona", 24));
    set_font_size(form, 10);
    // Closing the form goes through proprieta_Close, which cancels the close and hides the form,
    // so the controls remain for the next element.
    form->set_close_handler([this](bool& cancel) { proprieta_Close(cancel); });
    set_colours(form, colour_dark_back, colour_white);
    form->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(form);

    c.lbpropinfo = make_control<QLabel>(form, "lbpropinfo");
    set_text_colour(c.lbpropinfo, colour_green);
    c.lbpropinfo->setWordWrap(true);
    outer->addWidget(c.lbpropinfo);
    c.tabproprieta = make_control<QTabWidget>(form, "tabproprieta");
    outer->addWidget(c.tabproprieta, 1);

    // The pages become tabs in the order of these calls.
    build_play_page(c, t, host_->display_font());
    build_flag_page(c, t);
    build_signal_page(c, t);
    build_bits_page(c, t);
    build_colour_page(t);
    build_video_page(c, t);
    build_ok_button(*outer);
    // Comes after the builders because it uses the controls they made, many of them without a null
    // test.
    connect_events();
    form->adjustSize();
}

// Page 5: the element's colour; its buttons go to the host.
void PropertiesWindow::build_colour_page(const LanguageTexts& t) {
    Controls& c = *c_;
    auto* page = make_control<QFrame>(c.tabproprieta, "framecolori");
    auto* v = new QVBoxLayout(page);
    c.lbmostracolori = make_control<Label>(page, "lbmostracolori");
    c.lbmostracolori->setAutoFillBackground(true);
    c.lbmostracolori->setMinimumHeight(48);
    c.lbmostracolori->setAlignment(Qt::AlignCenter);
    c.lbmostracolori->setWordWrap(true);
    // The sample of the colours and the font: a title too long for it shows whole in its tooltip.
    keep_size_elide_text(c.lbmostracolori);
    v->addWidget(c.lbmostracolori);
    auto* buttons = new QHBoxLayout;
    const int texts[3] = {624, 1143, 383};
    for (int i = 0; i < 3; ++i) {
        // The controls are numbered 7 to 9, but the array starts at 0; the host is given the
        // control's number.
        const int b = 7 + i;
        c.cmdcambiacolore[i] =
            make_control_at<QPushButton>(page, "cmdcambiacolore", b, caption(t, texts[i]));
        QPushButton* button = c.cmdcambiacolore[i];
        QObject::connect(button, &QPushButton::clicked, button, [this, button, b] {
            guarded("cmdcambiacolore_Click", [&] { host_->cmdcambiacolore_Click(button, b); });
        });
        buttons->addWidget(button);
    }
    v->addLayout(buttons);
    v->addStretch(1);
    c.tabproprieta->addTab(page, caption(t, 1029));
}

// OK, inside the spot program's apply-to frame when the host has that choice.
void PropertiesWindow::build_ok_button(QVBoxLayout& outer) {
    Controls& c = *c_;
    Form* form = c.form;
    const LanguageTexts& t = host_->texts();
    c.propok =
        make_control<QPushButton>(form, "propok", to_qstring(ansi_upper_case(cut_and_trim(t.text(767)))));
    // A negative choice means the host has no such option: the frame is left out and OK goes
    // straight into the outer layout.
    if (host_->apply_to_choice() >= 0) {
        // The spot program's choice: every item that is the same spot, or this item only.
        QVBoxLayout* body = nullptr;
        c.frapplicaproprieta = make_frame(form, "frapplicaproprieta", caption(t, 767), body);
        for (int i = 0; i < 2; ++i) {
            auto* row = new QHBoxLayout;
            c.optapplicaproprieta[i] =
                make_control_at<QRadioButton>(c.frapplicaproprieta, "optapplicaproprieta", i);
            // Qt's own grouping is turned off; optapplicaproprieta_MouseUp clears the other button
            // and records the choice.
            c.optapplicaproprieta[i]->setAutoExclusive(false);
            c.lboptapplicaproprieta[i] = make_control_at<Label>(
                c.frapplicaproprieta, "lboptapplicaproprieta", i, i == 0 ? caption(t, 666) : caption(t, 673));
            row->addWidget(c.optapplicaproprieta[i]);
            row->addWidget(c.lboptapplicaproprieta[i], 1);
            body->addLayout(row);
            QObject::connect(c.optapplicaproprieta[i], &QRadioButton::clicked, form, [this, i] {
                guarded("optapplicaproprieta_MouseUp", [&] { optapplicaproprieta_MouseUp(i); });
            });
            QObject::connect(c.lboptapplicaproprieta[i], &Label::clicked, form, [this, i] {
                guarded("lboptapplicaproprieta_Click", [&] {
                    // setChecked works on a disabled button too, so a click on the caption has to
                    // be ignored here while the button is disabled. The handler is called by hand
                    // because setChecked emits no clicked signal.
                    if (!c_->optapplicaproprieta[i]->isEnabled()) return;
                    c_->optapplicaproprieta[i]->setChecked(true);
                    optapplicaproprieta_MouseUp(i);
                });
            });
        }
        c.optapplicaproprieta[host_->apply_to_choice() == 0 ? 0 : 1]->setChecked(true);
        // Sets the caption colours for the first time and passes the choice back to the host. A
        // value other than 0 selects the second button.
        optapplicaproprieta_MouseUp(host_->apply_to_choice() == 0 ? 0 : 1);
        body->addWidget(c.propok);
        outer.addWidget(c.frapplicaproprieta);
    } else {
        outer.addWidget(c.propok);
    }
}

void PropertiesWindow::connect_events() {
    Controls& c = *c_;
    Form* form = c.form;
    // valueChanged also fires when code moves the bar, so a proposed volume updates its caption.
    // The combo boxes use activated and the check boxes clicked, which come from the user alone,
    // so load can fill those controls without starting their handlers.
    QObject::connect(c.sclvolumeoggetto, &QScrollBar::valueChanged, form,
                     [this] { guarded("sclvolumeoggetto_Change", [&] { sclvolumeoggetto_Change(); }); });
    QObject::connect(c.cbmododiriproduzione, &QComboBox::activated, form, [this] {
        guarded("cbmododiriproduzione_Click", [&] { cbmododiriproduzione_Click(); });
    });
    QObject::connect(c.cbcrono, &QComboBox::activated, form,
                     [this] { guarded("cbcrono_Click", [&] { cbcrono_Click(); }); });
    QObject::connect(c.cbvisualizzatag, &QComboBox::activated, form,
                     [this] { guarded("cbvisualizzatag_Click", [&] { cbvisualizzatag_Click(); }); });
    QObject::connect(c.cboverlaytitolooggetto, &QComboBox::activated, form, [this] {
        guarded("cboverlaytitolooggetto_Click", [&] { cboverlaytitolooggetto_Click(); });
    });
    QObject::connect(c.cbposizionevideo, &QComboBox::activated, form,
                     [this] { guarded("cbposizionevideo_Click", [&] { cbposizionevideo_Click(); }); });
    for (int i = 0; i < 2; ++i) {
        // textChanged fires for setText as well, so load passes through this handler and writes
        // the trimmed text back into the working group.
        QObject::connect(c.tbregistrooggetto[i], &QLineEdit::textChanged, form, [this, i] {
            guarded("tbregistrooggetto_Change", [&] { tbregistrooggetto_Change(i); });
        });
        QObject::connect(c.tbinviacomando[i], &QLineEdit::textChanged, form,
                         [this, i] { guarded("tbinviacomando_Change", [&] { tbinviacomando_Change(i); }); });
    }
    for (int i = 1; i <= 3; ++i) {
        QObject::connect(c.slposizionevideo[i], &QSlider::valueChanged, form, [this, i] {
            guarded("slposizionevideo_Change", [&] {
                // While loading, a slider changes just its label. Otherwise setting slider 1 would
                // store all three sliders: with y at 20 in the new element and slider 2 still at 0
                // from the last one, the group's y would become 0 before load reads it.
                if (c_->loading) {
                    slposizionevideo_Change(i);
                } else {
                    slposizionevideo_Scroll(i);
                }
            });
        });
    }
    for (int i = 0; i <= 31; ++i) {
        // Skips 3 and 4, for which there is no box.
        if (!c.chkflag[i]) continue;
        QObject::connect(c.chkflag[i], &QCheckBox::clicked, form,
                         [this, i] { guarded("chkflag_Click", [&] { chkflag_Click(i); }); });
    }
    for (int i = 0; i <= 9; ++i)
        QObject::connect(c.chkbitsingresso[i], &QCheckBox::clicked, form,
                         [this, i] { guarded("chkbitsingresso_Click", [&] { chkbitsingresso_Click(i); }); });
    for (int i = 0; i <= 14; ++i) {
        // These handlers need no guarded call, because signal_click and velleman_click catch and
        // log their own failures.
        QObject::connect(c.chkbitsinizio[i], &QCheckBox::clicked, form,
                         [this, i] { chkbitsinizio_Click(i); });
        QObject::connect(c.chkbitsfine[i], &QCheckBox::clicked, form, [this, i] { chkbitsfine_Click(i); });
    }
    for (int i = 0; i <= 6; ++i) {
        QObject::connect(c.chkvellemaninizio[i], &QCheckBox::clicked, form,
                         [this, i] { chkvellemaninizio_Click(i); });
        QObject::connect(c.chkvellemanfine[i], &QCheckBox::clicked, form,
                         [this, i] { chkvellemanfine_Click(i); });
    }
    QObject::connect(c.propok, &QPushButton::clicked, form,
                     [this] { guarded("propok_Click", [&] { propok_Click(); }); });
}

// ---- opening ------------------------------------------------------------------------------------------

void PropertiesWindow::open_properties_window(const std::string& /*title*/, const playout_element& element) {
    // The order matters: the controls must exist before load fills them, and they are filled
    // before the form is shown.
    host_->set_window_open(true);
    build_properties_window();
    load(element);
    Form* form = c_->form;
    form->show();
    if (main_) {
        const QRect m = main_->frameGeometry();
        // Centred across the main window, with the vertical place left as it is. A main window at
        // 100 with width 1000 puts a form of width 400 at 100 + 500 - 200 = 400.
        form->move(m.left() + m.width() / 2 - form->frameGeometry().width() / 2, form->y());
    }
    form->raise();
}

void PropertiesWindow::load(const playout_element& element) {
    Controls& c = *c_;
    c.loading = true;
    // Clears the loading flag on each way out, including an exception. A flag left set would stop
    // the sliders from writing to the group.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{c.loading};

    const ElementDescription d = host_->describe(element);
    c.lbpropinfo->setText(to_qstring(cut_and_trim(d.info_text) + "\n"));

    element_properties& w = host_->working_properties();
    // The window edits this working copy, and the element passed in is left alone. The copy has to
    // be made before the controls are filled, because some of their handlers write into it during
    // loading.
    w = element.element_properties;

    c.propripetizione->setChecked(w.repeat != 0);
    set_index(c.cbmododiriproduzione, w.play_mode);

    c.lbmostracolori->setText(to_qstring(d.line_text));
    set_colours(c.lbmostracolori, d.back_colour, d.text_colour);
    // The background colour is also kept as decimal text in the label's tag.
    set_tag(c.lbmostracolori, std::to_string(d.back_colour));

    if (const int i = c.cbproprietadaa[0]->findData(w.start_mode); i >= 0) {
        c.cbproprietadaa[0]->setCurrentIndex(i);
    } else {
        c.cbproprietadaa[0]->setCurrentIndex(-1);
    }
    // Stop modes start at 1 in this list. A stored 0 finds no item and leaves the box empty, and
    // choices() then returns the stored 0.
    if (const int i = c.cbproprietadaa[1]->findData(w.stop_mode); i >= 0) {
        c.cbproprietadaa[1]->setCurrentIndex(i);
    } else {
        c.cbproprietadaa[1]->setCurrentIndex(-1);
    }
    // Rounded, not truncated: 0.7 in single precision times 100 is slightly below 70, and
    // truncation would show 69.
    c.sclvolumeoggetto->setValue(static_cast<int>(std::nearbyint(static_cast<double>(w.volume) * 100.0)));
    // setValue emits nothing when the bar is already at that value, so the caption is refreshed
    // explicitly.
    sclvolumeoggetto_Change();
    set_index(c.cbproprietadaa[2], w.transition_style);

    // The duration frame. The three lists are loaded from End for every element, so that OK never
    // writes another element's length into this one; an element without an End (a stream as the
    // studio sends it) shows the length the list shows for it.
    c.duration_shown =
        element.kind == element_kind::event || element.kind == element_kind::stream ||
        element.kind == element_kind::studio_file_13 ||
        (element.kind == element_kind::random_file && element.sub_type == random_sub_type::studio_category);
    c.frproprietadurata->setVisible(c.duration_shown);
    {
        const float length = element.cue_points.end > 0 ? element.cue_points.end : element.duration;
        const std::string hms = sectotime(length);
        const std::size_t colon = hms.find(':');
        // Ensures that two digits, a colon and two more digits can follow the first colon. For
        // "01:02:03" the colon is at 2 and the length is 8, just enough; the parts are then 1, 2
        // and 3.
        if (colon != std::string::npos && hms.size() >= colon + 6) {
            const int hours = vb_val_long(hms.substr(0, colon)).value_or(0);
            const int minutes = vb_val_long(hms.substr(colon + 1, 2)).value_or(0);
            const int seconds = vb_val_long(hms.substr(hms.size() - 2)).value_or(0);
            QComboBox* h = c.cbdurataoggetto[0];
            // Lengths of a day or more have no item of their own: one is added, so OK keeps them.
            while (h->count() > 24) h->removeItem(h->count() - 1);
            if (hours > 23) h->addItem(QString::number(hours));
            // Index 24 is the added item: 30 hours gives a 25th entry "30". OK reads the text, so
            // its place in the list does not matter.
            h->setCurrentIndex(hours > 23 ? 24 : hours);
            set_index(c.cbdurataoggetto[1], minutes);
            set_index(c.cbdurataoggetto[2], seconds);
        }
    }

    set_index(c.cbcrono, w.timer_mode);
    c.tbregistrooggetto[0]->setText(to_qstring(cut_and_trim(read_field(w.log_title))));
    c.tbregistrooggetto[1]->setText(to_qstring(cut_and_trim(read_field(w.log_comment))));
    set_index(c.cbvisualizzatag, w.metadata_display);
    set_index(c.cbmododalvivo, w.live_mode);
    c.framemododalvivo->setVisible(host_->live_mode_shown());

    fill_positions(c.cbposizionevideo, host_->texts());
    select_data(c.cbposizionevideo, w.video_position);
    c.cbposizionevideo->setToolTip(c.cbposizionevideo->currentText());
    c.slposizionevideo[1]->setValue(w.video_x);
    c.slposizionevideo[2]->setValue(w.video_y);
    // Stored 40 becomes slider position -40.
    c.slposizionevideo[3]->setValue(-static_cast<int>(w.video_shrink));
    // The labels are refreshed by hand, since a slider that already stood at its value sends no
    // signal.
    for (int i = 1; i <= 3; ++i) slposizionevideo_Change(i);
    // Shows or hides the sliders for the position just selected and draws the preview. It also
    // writes the slider values back to the group, which by now all belong to this element.
    cbposizionevideo_Click();

    for (int i = 0; i <= 31; ++i)
        if (c.chkflag[i]) c.chkflag[i]->setChecked((w.flags & (1u << i)) != 0);
    // Called for its side effect: it recolours the caption of each flag box. The rule for bit 31
    // runs along with it, so if 30 and 31 are both stored, 30 is cleared.
    chkflag_Click(31);

    // The first item stands when the stored position is not in the list.
    c.cboverlaytitolooggetto->setCurrentIndex(0);
    if (const int i = c.cboverlaytitolooggetto->findData(w.title_overlay_position); i >= 0)
        c.cboverlaytitolooggetto->setCurrentIndex(i);

    for (int i = 0; i <= 9; ++i) c.chkbitsingresso[i]->setChecked((w.input_bits & (1u << i)) != 0);
    for (int i = 0; i <= 14; ++i) {
        c.chkbitsinizio[i]->setChecked((w.start_signal_bits & (1u << i)) != 0);
        c.chkbitsfine[i]->setChecked((w.end_signal_bits & (1u << i)) != 0);
    }
    for (int i = 0; i <= 6; ++i) {
        c.chkvellemaninizio[i]->setChecked((w.velleman_start_bits & (1u << i)) != 0);
        c.chkvellemanfine[i]->setChecked((w.velleman_end_bits & (1u << i)) != 0);
    }

    // Sets the edit text instead of looking for an item, so an index such as 5, which the list
    // does not hold, is shown too.
    c.cbindiceinizio->setCurrentText(QString::number(w.start_index));
    c.tbinviacomando[0]->setText(to_qstring(cut_and_trim(read_field(w.start_command))));
    c.cbindicefine->setCurrentText(QString::number(w.end_index));
    c.tbinviacomando[1]->setText(to_qstring(cut_and_trim(read_field(w.end_command))));
}

// ---- the event procedures -------------------------------------------------------------------------------

void PropertiesWindow::sclvolumeoggetto_Change() {
    Controls& c = *c_;
    const LanguageTexts& t = host_->texts();
    const int v = c.sclvolumeoggetto->value();
    // The full volume of 100 is shown as text 500 instead of a number.
    const std::string value = v == 100 ? cut_and_trim(t.text(500)) : std::to_string(v);
    c.lbproprietadaa[3]->setText(to_qstring(cut_and_trim(t.text(267)) + " " + value));
}

void PropertiesWindow::cbmododiriproduzione_Click() {
    Controls& c = *c_;
    element_properties& w = host_->working_properties();
    const int m = c.cbmododiriproduzione->currentIndex();
    // Mode 2 links the element to the next one. setChecked does not start chkflag_Click, so the
    // bit is set in the group here as well as the box.
    if (m == 2) {
        w.flags |= property_flag::linked_to_next;
        if (c.chkflag[0]) c.chkflag[0]->setChecked(true);
    }
    const int v = c.sclvolumeoggetto->value();
    // The mode itself is not stored here; choices() reads it from the box on OK. Only the bar may
    // move, and a volume set by hand stays.
    const int proposed = proposed_volume_bar(m, v, host_->default_volume());
    if (proposed != v) c.sclvolumeoggetto->setValue(proposed);
    sclvolumeoggetto_Change();
}

void PropertiesWindow::cbcrono_Click() {
    host_->working_properties().timer_mode =
        static_cast<std::uint8_t>(index_of(c_->cbcrono, host_->working_properties().timer_mode));
}

void PropertiesWindow::tbregistrooggetto_Change(int i) {
    element_properties& w = host_->working_properties();
    // Written with each change of the text. These fields are not part of PropertiesChoices, so the
    // working group is what carries them to OK.
    if (i == 0) write_field(w.log_title, from_qstring(c_->tbregistrooggetto[0]->text()));
    if (i == 1) write_field(w.log_comment, from_qstring(c_->tbregistrooggetto[1]->text()));
}

void PropertiesWindow::tbinviacomando_Change(int i) {
    element_properties& w = host_->working_properties();
    if (i == 0) write_field(w.start_command, from_qstring(c_->tbinviacomando[0]->text()));
    if (i == 1) write_field(w.end_command, from_qstring(c_->tbinviacomando[1]->text()));
}

void PropertiesWindow::cbvisualizzatag_Click() {
    element_properties& w = host_->working_properties();
    w.metadata_display = static_cast<std::uint8_t>(index_of(c_->cbvisualizzatag, w.metadata_display));
}

void PropertiesWindow::cboverlaytitolooggetto_Click() {
    element_properties& w = host_->working_properties();
    w.title_overlay_position =
        static_cast<std::uint8_t>(data_of(c_->cboverlaytitolooggetto, w.title_overlay_position));
}

void PropertiesWindow::cbposizionevideo_Click() {
    Controls& c = *c_;
    element_properties& w = host_->working_properties();
    // No item (a position code the list does not offer): the group keeps its code.
    const int p = data_of(c.cbposizionevideo, w.video_position);
    for (int i = 1; i <= 3; ++i) {
        // Free placement, 0, shows all three sliders; a fixed place shows just the shrink; 14
        // shows none. Hidden sliders keep their values, and these are stored below too.
        const bool shown = p == 0 || (i == 3 && p != 14);
        c.lbposizionevideo[i]->setVisible(shown);
        c.slposizionevideo[i]->setVisible(shown);
    }
    w.video_position = static_cast<std::uint8_t>(p);
    w.video_x = static_cast<std::uint8_t>(c.slposizionevideo[1]->value());
    w.video_y = static_cast<std::uint8_t>(c.slposizionevideo[2]->value());
    w.video_shrink = static_cast<std::uint8_t>(std::abs(c.slposizionevideo[3]->value()));
    const int W = c.imgtestposizionevideo->width(), H = c.imgtestposizionevideo->height();
    const VideoRegion r = video_preview_region(p, W, H, w.video_x, w.video_y, w.video_shrink);
    c.lbtestposizionevideo->setGeometry(r.left, r.top, r.width, r.height);
    // Told last, when the group holds the position and the three numbers together.
    host_->video_position_changed(w);
}

void PropertiesWindow::slposizionevideo_Change(int i) {
    if (i < 1 || i > 3) return;
    const LanguageTexts& t = host_->texts();
    static constexpr int kTexts[4] = {0, 979, 972, 1160};
    // The label shows the slider's own value, so the shrink appears as a negative percentage such
    // as -40%.
    c_->lbposizionevideo[i]->setText(to_qstring(cut_and_trim(t.text(kTexts[i])) + " " +
                                                std::to_string(c_->slposizionevideo[i]->value()) + "%"));
}

void PropertiesWindow::slposizionevideo_Scroll(int i) {
    slposizionevideo_Change(i);
    // The label alone is not enough when the user moves a slider: this call stores the new numbers
    // and redraws the preview.
    cbposizionevideo_Click();
}

void PropertiesWindow::chkflag_Click(int i) {
    Controls& c = *c_;
    if (i < 0 || i > 31 || !c.chkflag[i]) return;
    element_properties& w = host_->working_properties();
    // The rule decides on the group's bits first, and the loop then brings the boxes into line.
    // Ticking box 5 while 6 is ticked clears bit 6 here and unticks box 6 below; setChecked emits
    // no clicked signal, so the handler is not entered again.
    w.flags = flag_click_rule(w.flags, i, c.chkflag[i]->isChecked());
    for (int j = 0; j <= 31; ++j) {
        if (!c.chkflag[j]) continue;
        if (j != i && c.chkflag[j]->isChecked() && !(w.flags & (1u << j))) c.chkflag[j]->setChecked(false);
        // isHidden tells whether the box itself was hidden, as box 16 is. isVisible would also be
        // false for boxes on a page that is not in front, and would hide their captions.
        c.lbchkflag[j]->setVisible(!c.chkflag[j]->isHidden());
        set_text_colour(c.lbchkflag[j],
                        c.chkflag[j]->isChecked() ? check_caption_set_colour : check_caption_clear_colour);
    }
}

void PropertiesWindow::chkbitsingresso_Click(int i) {
    if (i < 0 || i > 9) return;
    element_properties& w = host_->working_properties();
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << i);
    // The casts narrow the result again, since | and ~ work on int.
    w.input_bits = c_->chkbitsingresso[i]->isChecked() ? static_cast<std::uint16_t>(w.input_bits | bit)
                                                       : static_cast<std::uint16_t>(w.input_bits & ~bit);
}

void PropertiesWindow::signal_click(bool start, int i) {
    // Goes into the log line to show how far the call came: 0 the range check, 1 the rule, 2 the
    // boxes.
    int step = 0;
    try {
        if (i < 0 || i > 14) return;
        step = 1;
        auto& boxes = start ? c_->chkbitsinizio : c_->chkbitsfine;
        // A reference into the working group, so assigning the rule's result stores it directly.
        // One body serves the start and the end side this way.
        std::uint16_t& bits = start ? host_->working_properties().start_signal_bits
                                    : host_->working_properties().end_signal_bits;
        bits = signal_click_rule(bits, i, boxes[static_cast<std::size_t>(i)]->isChecked());
        step = 2;
        for (int j = 0; j <= 14; ++j) {
            QCheckBox* box = boxes[static_cast<std::size_t>(j)];
            if (j != i && box->isChecked() && !(bits & (1u << j))) box->setChecked(false);
        }
    } catch (...) {
        write_debug_log(std::string("Error on ") + (start ? "chkbitsinizio_click " : "chkbitsfine_click ") +
                        std::to_string(i) + " - " + std::to_string(step) + " - " +
                        error_report_text(error_info_of(std::current_exception())));
    }
}

void PropertiesWindow::velleman_click(bool start, int i) {
    int step = 0;
    try {
        if (i < 0 || i > 6) return;
        step = 1;
        auto& boxes = start ? c_->chkvellemaninizio : c_->chkvellemanfine;
        std::uint8_t& bits = start ? host_->working_properties().velleman_start_bits
                                   : host_->working_properties().velleman_end_bits;
        // The same pattern as signal_click: the new bits are stored first, and then each box whose
        // bit the rule took away is unticked.
        bits = velleman_click_rule(bits, i, boxes[static_cast<std::size_t>(i)]->isChecked());
        step = 2;
        for (int j = 0; j <= 6; ++j) {
            QCheckBox* box = boxes[static_cast<std::size_t>(j)];
            if (j != i && box->isChecked() && !(bits & (1u << j))) box->setChecked(false);
        }
    } catch (...) {
        write_debug_log(std::string("Error on ") +
                        (start ? "chkvellemaninizio_click " : "chkvellemanfine_click ") + std::to_string(i) +
                        " - " + std::to_string(step) + " - " +
                        error_report_text(error_info_of(std::current_exception())));
    }
}

void PropertiesWindow::chkbitsinizio_Click(int i) { signal_click(true, i); }
void PropertiesWindow::chkbitsfine_Click(int i) { signal_click(false, i); }
void PropertiesWindow::chkvellemaninizio_Click(int i) { velleman_click(true, i); }
void PropertiesWindow::chkvellemanfine_Click(int i) { velleman_click(false, i); }

PropertiesChoices PropertiesWindow::choices() const {
    const Controls& c = *c_;
    const element_properties& w = host_->working_properties();
    // Gathers what the handlers do not keep up to date, such as repetition, start and stop point
    // and duration, together with some values that are in the group already. Each box without a
    // selection yields the group's value, so codes the window cannot show pass through unchanged.
    PropertiesChoices ch;
    ch.repeat = c.propripetizione->isChecked();
    ch.play_mode = index_of(c.cbmododiriproduzione, w.play_mode);
    ch.start_point = data_of(c.cbproprietadaa[0], w.start_mode);
    ch.stop_point = data_of(c.cbproprietadaa[1], w.stop_mode);
    ch.volume_bar = c.sclvolumeoggetto->value();
    ch.transition_style = index_of(c.cbproprietadaa[2], w.transition_style);
    // Typed text that cannot be read as a number becomes 0.
    ch.start_index = vb_val_long(from_qstring(c.cbindiceinizio->currentText())).value_or(0);
    ch.end_index = vb_val_long(from_qstring(c.cbindicefine->currentText())).value_or(0);
    ch.timer_mode = index_of(c.cbcrono, w.timer_mode);
    ch.video_position = data_of(c.cbposizionevideo, w.video_position);
    ch.video_x = c.slposizionevideo[1]->value();
    ch.video_y = c.slposizionevideo[2]->value();
    // The raw slider position, from -90 to 0, unlike the positive number in the working group.
    ch.video_shrink = c.slposizionevideo[3]->value();
    ch.live_mode = index_of(c.cbmododalvivo, w.live_mode);
    ch.hours = from_qstring(c.cbdurataoggetto[0]->currentText());
    ch.minutes = from_qstring(c.cbdurataoggetto[1]->currentText());
    ch.seconds = from_qstring(c.cbdurataoggetto[2]->currentText());
    return ch;
}

void PropertiesWindow::propok_Click() {
    // The host decides through the callback whether the window closes: false leaves it open with
    // its contents. The callback uses this window, so it must not be called after the window is
    // gone.
    host_->confirm(choices(), c_->duration_shown, [this](bool hide) {
        if (!hide) return;
        if (c_->form) c_->form->hide();
        host_->set_window_open(false);
    });
}

void PropertiesWindow::ListsHost::confirm(const PropertiesChoices& choices, bool duration_shown,
                                          std::function<void(bool)> done) {
    PlaylistTables& s = pl_.tables();
    // An element whose duration frame was hidden keeps its own length: OK restores the lengths of
    // every element it writes, after the shared operation has applied the typed one.
    struct Lengths {
        playout_element* element;
        float end, original, duration;
    };
    std::vector<Lengths> kept;
    const std::int32_t picture_duration = s.config.settings->picture_default_duration;
    Playlists::ElementList* l = pl_.list(s.lists.current_list);
    // Lengths are kept for lists 1 and 2 only, and only when the insert position is a valid place,
    // since it is used as an index right below.
    if (!duration_shown && l && (s.lists.current_list == 1 || s.lists.current_list == 2) &&
        s.lists.insert_position >= 1 && s.lists.insert_position <= kLastPlace) {
        auto keep = [&](int n) {
            playout_element& e = (*l)[static_cast<std::size_t>(n)];
            // Holds a pointer into the list together with the old lengths, so the elements must
            // stay at their places until the lengths are put back.
            kept.push_back({&e, e.cue_points.end, e.cue_points.original_length, e.duration});
        };
        keep(s.lists.insert_position);
        // In list 1 the selected rows are covered as well. The element at the insert position may
        // be among them and is then kept twice, which does no harm because both entries hold the
        // same old values.
        if (PlaylistRows* v = pl_.view(s.lists.current_list); v && s.lists.current_list == 1)
            for (int row : v->selected_rows())
                if (const int n = row_number_of(v->tag(row)); n >= 1 && n <= kLastPlace) keep(n);
    }
    // Has to stand between keeping and restoring, because it may overwrite the lengths with the
    // duration boxes' contents.
    propok_apply(pl_, choices);
    if (!kept.empty()) {
        for (const Lengths& k : kept) {
            k.element->cue_points.end = k.end;
            k.element->cue_points.original_length = k.original;
            k.element->duration = k.duration;
        }
        s.config.settings->picture_default_duration = picture_duration;
        // Draws the list again so that its rows show the restored lengths.
        pl_.display_playlist(s.lists.current_list);
    }
    (void)window_;
    // This host answers at once, so the window is hidden before propok_Click returns.
    done(true);
}

void PropertiesWindow::optapplicaproprieta_MouseUp(int index) {
    Controls& c = *c_;
    if (!c.frapplicaproprieta || index < 0 || index > 1) return;
    // The other button is cleared only if this one is ticked. The loop then colours both captions
    // and reports the ticked button to the host.
    if (c.optapplicaproprieta[index]->isChecked()) c.optapplicaproprieta[1 - index]->setChecked(false);
    for (int i = 0; i < 2; ++i) {
        const bool on = c.optapplicaproprieta[i]->isChecked();
        set_text_colour(c.lboptapplicaproprieta[i], on ? colour_green : element_rgb(170, 170, 170));
        if (on) host_->set_apply_to_choice(i);
    }
}

void PropertiesWindow::set_apply_to_caption(const std::string& text) {
    // Does nothing when the host has no apply-to choice or the window is not built yet.
    if (c_->frapplicaproprieta) c_->lboptapplicaproprieta[0]->setText(to_qstring(text));
}

QAbstractButton* PropertiesWindow::optapplicaproprieta(int index) const {
    // The frame is tested first; without it, or for an index other than 0 and 1, the result is
    // null.
    return c_->frapplicaproprieta && index >= 0 && index <= 1 ? c_->optapplicaproprieta[index] : nullptr;
}

QAbstractButton* PropertiesWindow::propok() const { return c_->propok; }

void PropertiesWindow::proprieta_Close(bool& cancel) {
    // Closing ends the editing without calling the host's confirm. The working group keeps its
    // edits until the next load overwrites it.
    host_->set_window_open(false);
    if (c_->form) c_->form->hide();
    cancel = true;
}

}  // namespace vorna
