// The twelve pages of the pre-listen window's tab strips: every control with its name, index, kind,
// caption, picture, build-time list, colours, font and limit. Their event subs come with the parts of
// the window that give them their behaviour.
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QScrollBar>
#include <QVBoxLayout>

#include <type_traits>

#include "platform/forms/check_caption.h"
#include "platform/forms/form.h"
#include "platform/forms/list_view.h"
#include "platform/forms/meter_style.h"
#include "platform/forms/pictures.h"
#include "platform/forms/text_fit.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/list_view_adoption.h"
#include "remote/prelisten/midstream_kinds.h"
#include "remote/prelisten/preascolto_controls_window.h"
#include "remote/prelisten/prelisten_tabs_window.h"
#include "remote/settings/styled_controls.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

namespace {

// kDark backs the ten pretab1 pages and the meter panel, path label and announcement list set on
// them or on the first strip. kPlum marks the video import page, the new-name label and the
// MidStream list. kGrey is only the text colour of the copy page's captions, so changing it
// touches that page alone.
constexpr colorref kDark = rgb(37, 37, 37);
constexpr colorref kPlum = rgb(60, 50, 60);
constexpr colorref kGrey = rgb(170, 170, 170);

// A page of a strip: a frame or panel with white text on its background.
QFrame* make_page(std::string_view name, colorref back) {
    // The frame starts without a parent. The two page builders fill it first and then hand it to a
    // strip with add_page, so a builder must not rely on the page already having its final size or
    // being visible.
    auto* page = new QFrame();
    name_control(page, name);
    set_colours(page, back, colour_white);
    // Qt does not fill a child widget from its palette unless this flag is set, so whatever lies
    // behind would show through. The coloured labels further down set the flag for the same
    // reason.
    page->setAutoFillBackground(true);
    return page;
}

// Creates a caption but does not place it: the caller adds it to a layout or gives it a geometry.
// Pass no_index for a control that stands alone; any other index makes it a member of the numbered
// group sharing that name, which may span several rows or even pages.
Label* make_label(QWidget* parent, std::string_view name, int index, const std::string& caption,
                  colorref text = colour_white) {
    Label* l = make_control_at<Label>(parent, name, index, to_qstring(caption));
    set_text_colour(l, text);
    return l;
}

// A layout of type L on parent with the margins and spacings of the pages.
template <class L>
L* page_layout(QWidget* parent, QMargins margins, int horizontal, int vertical = -1) {
    // Constructing a layout with a parent installs it on that widget, and a widget can hold only
    // one. Call this once per widget; rows nested inside are plain parentless layouts that
    // addLayout takes over.
    auto* l = new L(parent);
    l->setContentsMargins(margins);
    // Only the grid has separate horizontal and vertical spacings and a box layout has one, so the
    // branch is chosen at compile time; an ordinary if would not compile for either type. A
    // negative vertical value repeats the horizontal one: a call with 2 gives 2 and 2, while 2, 0
    // on the monitor page makes the rows touch. Box layouts ignore vertical.
    if constexpr (std::is_same_v<L, QGridLayout>) {
        l->setHorizontalSpacing(horizontal);
        l->setVerticalSpacing(vertical < 0 ? horizontal : vertical);
    } else {
        l->setSpacing(horizontal);
    }
    return l;
}

// Text and combo boxes the builder styles: green text on black.
template <class W>
W* styled(W* w, double points = 10) {
    // Returns the pointer it was given, so the call can be wrapped around make_control and keep
    // the concrete widget type.
    set_colours(w, colour_black, colour_green);
    set_font_size(w, points);
    return w;
}

// The monitor's time font: "DS-Digital", bold, at its size in points; where the font is not installed
// the stand-in is made small enough for "0:00:00" to fit the label's width.
QFont digital_font(int points, int fit_width) {
    // The requested font is only a wish: QFontInfo reports the family the system really matched,
    // and a different name there means the font is absent. An installed font is returned at the
    // full size without measuring, so its label must already be wide enough for it.
    QFont f(QStringLiteral("DS-Digital"), points, QFont::Bold);
    f.setStyleHint(QFont::Monospace);
    if (QFontInfo(f).family() == QStringLiteral("DS-Digital")) return f;
    // Shrinks one point at a time and stops at 6 points even if the text is still too wide, which
    // keeps the loop finite and the digits legible. For the time labels it starts at 22 points and
    // looks for a width of at most 80 pixels.
    while (f.pointSize() > 6 && QFontMetrics(f).horizontalAdvance(QStringLiteral("0:00:00")) > fit_width)
        f.setPointSize(f.pointSize() - 1);
    return f;
}

// The button is a square of side size with a picture of side picture_size. Because the size is
// fixed here, pages without a layout need only move() to place the button.
QPushButton* picture_button(QWidget* parent, std::string_view name, int index, const char* picture_name,
                            int size, int picture_size) {
    QPushButton* b = make_control_at<QPushButton>(parent, name, index);
    b->setFixedSize(size, size);
    set_picture(b, picture_name, picture_size);
    return b;
}

}  // namespace

// Builds both pages of the first strip, whose indices follow the add_page calls: file name 0,
// video import 1. It needs c_, pretab0_, form_ with its back colour set and config_.settings,
// which is read without a null check. Controls used later are stored in the Controls struct behind
// c_; the others are reachable by name and index only.
void PreascoltoWindow::build_pretab0_pages() {
    Controls& c = *c_;
    // 1. The file name, with the pre-listen meters.
    QFrame* names = make_page("framenomefile", back_colour(form_));
    {
        auto* v = page_layout<QVBoxLayout>(names, {4, 4, 4, 4}, 2);
        Label* meters_back = make_control<Label>(names, "lbsfondoprevumeter");
        meters_back->setFixedHeight(36);
        set_back_colour(meters_back, kDark);
        meters_back->setAutoFillBackground(true);
        auto* grid = page_layout<QGridLayout>(meters_back, {4, 3, 4, 3}, 1);
        // The meters carry indices 6 and 7 in their control group but fill slots 0 and 1 of the
        // arrays and rows 0 and 1 of the grid, hence meter - 6 throughout the loop. Code going
        // from slot to control index has to add 6 again.
        for (int meter : {6, 7}) {
            QProgressBar* bar = make_control_at<QProgressBar>(meters_back, "vumeter", meter);
            // QProgressBar ignores a value outside its range instead of clamping it: setting 40000
            // would leave the old level standing. Levels must be limited to 0..32768 before they
            // are set.
            bar->setRange(0, 32768);
            bar->setValue(0);
            bar->setTextVisible(false);
            bar->setFixedSize(204, 14);
            set_meter_style(bar, colour_black, colour_green);
            Label* side = make_control_at<Label>(meters_back, "lbvumeter", meter);
            side->setFixedSize(14, 14);
            set_back_colour(side, rgb(100, 80, 100));
            side->setAutoFillBackground(true);
            grid->addWidget(bar, meter - 6, 0);
            grid->addWidget(side, meter - 6, 1);
            c.vumeter[static_cast<std::size_t>(meter - 6)] = bar;
            c.lbvumeter[static_cast<std::size_t>(meter - 6)] = side;
            // The style registry is optional. Without it the bar simply keeps the black and green
            // style given above; with it the bar is registered under its control index, 6 or 7,
            // not its array slot.
            if (parts_.styles) parts_.styles->add_styled_control(StyledControl::meter, bar, meter);
        }
        // The empty third column takes the spare width, so the bars and their side labels stay
        // together at the left.
        grid->setColumnStretch(2, 1);
        v->addWidget(meters_back);
        c.percorsonome = make_control<Label>(names, "percorsonome");
        c.percorsonome->setFixedHeight(34);
        c.percorsonome->setWordWrap(true);
        keep_size_elide_text(c.percorsonome);  // a long path shows whole in its tooltip
        set_colours(c.percorsonome, kDark, colour_white);
        c.percorsonome->setAutoFillBackground(true);
        v->addWidget(c.percorsonome);
        c.nuovonome = make_control<Label>(names, "nuovonome");
        c.nuovonome->setFixedHeight(34);
        c.nuovonome->setWordWrap(true);
        set_colours(c.nuovonome, kPlum, colour_green);
        c.nuovonome->setAutoFillBackground(true);
        v->addWidget(c.nuovonome);
        auto* row = new QHBoxLayout();
        // The indices start at 1, so the group has no member 0: button 1 shows text 355 and button
        // 2 text 959.
        for (int i : {1, 2}) {
            QPushButton* b =
                make_control_at<QPushButton>(names, "cambianome", i, to_qstring(text(i == 1 ? 355 : 959)));
            b->setFixedSize(176, 24);
            row->addWidget(b);
        }
        v->addLayout(row);
        v->addStretch(1);
    }
    pretab0_->add_page(names, to_qstring(text(345)));

    // 2. The video import.
    QFrame* import = make_page("frameimportapreascoltoyoutube", kPlum);
    {
        auto* grid = page_layout<QGridLayout>(import, {4, 4, 4, 4}, 2);
        Label* url = make_label(import, "lbimportapreascoltoyoutube", no_index, "URL", colour_green);
        url->setFixedHeight(24);
        grid->addWidget(url, 0, 0);
        QPushButton* find = make_control<QPushButton>(import, "cmdricercasuyoutube", to_qstring(text(660)));
        find->setFixedSize(60, 24);
        grid->addWidget(find, 0, 2, Qt::AlignRight);
        c.tbimportapreascoltoyoutube = make_control<QLineEdit>(import, "tbimportapreascoltoyoutube");
        c.tbimportapreascoltoyoutube->setFixedHeight(28);
        set_font_size(c.tbimportapreascoltoyoutube, 9);
        grid->addWidget(c.tbimportapreascoltoyoutube, 1, 0, 1, 3);
        CheckWithCaption option =
            make_check_box(import, "chkimportapreascoltoyoutube", to_qstring(text(831)));
        option.box->setFixedSize(16, 20);
        // Only the lowest bit of the setting drives this box: 1 and 3 tick it, 0 and 2 do not.
        // Code that writes the box back has to leave the other bits alone.
        option.box->setChecked((config_.settings->prelisten_video_import & 1) != 0);
        option.caption->setFixedWidth(100);
        grid->addWidget(option.box, 2, 0);
        grid->addWidget(option.caption, 2, 1);
        QComboBox* mode = styled(make_control<QComboBox>(import, "cbimportapreascoltoyoutube"), 11);
        mode->addItem(to_qstring(text(959)));
        mode->addItem(to_qstring(text(960)));
        // The list has two entries, so a stored mode above 1 has no row. It is put back to 0 in
        // the settings object itself, not in a local copy, so other readers of the setting see the
        // corrected value too. Without this a stored 3 would leave the combo box with nothing
        // selected.
        if (config_.settings->prelisten_video_import_mode > 1)
            config_.settings->prelisten_video_import_mode = 0;
        mode->setCurrentIndex(config_.settings->prelisten_video_import_mode);
        grid->addWidget(mode, 2, 2);
        for (int i : {0, 1}) {
            QPushButton* b = make_control_at<QPushButton>(import, "cmdimportaunvideo", i,
                                                          to_qstring(text(i == 0 ? 957 : 1009)));
            b->setFixedSize(177, 24);
            // The first button spans columns 0 and 1, under the check box and its caption; the
            // second sits in column 2 under the mode list.
            grid->addWidget(b, 3, i == 0 ? 0 : 2, 1, i == 0 ? 2 : 1);
        }
        grid->setRowStretch(4, 1);
    }
    pretab0_->add_page(import, to_qstring(text(1011)));
}

// Builds the second strip from a table: for each row a bare page is made, filled by its builder
// method and only then added. A page's index in the strip is its position in the table. The
// builders write their controls into c_ and into window members, and the monitor builder also
// reads the colours of the existing lbcuepoint_ labels, so those must be created and coloured
// before this runs.
void PreascoltoWindow::build_pretab1_pages() {
    // A row takes its tab caption from literal when that is set and from language text number
    // caption otherwise; rows with caption 0 must therefore have a literal. build is a pointer to
    // the member function that fills the page.
    struct Page {
        const char* name;
        colorref back;
        int caption;  // language text, 0 = the literal
        const char* literal;
        void (PreascoltoWindow::*build)(QWidget*);
    };
    // The order here is the tab order and fixes the page numbers used below and by any code that
    // switches on the current page. Insert or move a row only together with those numbers.
    const Page pages[] = {
        {"preframe", kDark, 0, "Tag", &PreascoltoWindow::build_tag_page},
        {"framemonitor", kDark, 523, nullptr, &PreascoltoWindow::build_monitor_page},
        {"prerotazione", kDark, 722, nullptr, &PreascoltoWindow::build_rotation_page},
        {"frcalendario", kDark, 240, nullptr, &PreascoltoWindow::build_calendar_page},
        {"frfasceorarie", kDark, 150, nullptr, &PreascoltoWindow::build_hour_page},
        {"frsonginfo", kDark, 0, "Info", &PreascoltoWindow::build_info_page},
        {"preproprieta", kDark, 136, nullptr, &PreascoltoWindow::build_properties_page},
        {"fraltro", kDark, 731, nullptr, &PreascoltoWindow::build_other_page},
        {"frsostituzioni", kDark, 576, nullptr, &PreascoltoWindow::build_copy_page},
        {"premetadata", kDark, 0, "MidStream Tag", &PreascoltoWindow::build_midstream_page},
    };
    for (const Page& p : pages) {
        QFrame* page = make_page(p.name, p.back);
        (this->*p.build)(page);
        pretab1_->add_page(page, to_qstring(p.literal ? std::string(p.literal) : text(p.caption)));
    }
    // Pages 3, 5 and 9 are the calendar, info and MidStream rows of the table, counted from 0.
    set_font_size(pretab1_->page(3), 10);
    set_font_size(pretab1_->page(5), 10);
    pretab1_->page(9)->setToolTip(to_qstring(text(486)));
}

// Lays the tag fields on a grid of five columns: column 0 for labels, columns 1 to 4 for fields.
// Rows with several fields nest a horizontal layout or share out the columns. The loops and
// helpers fill slots 0..2 of c.tbpretag and 0..6 of c.cbpretag, and slot and control index are the
// same number.
void PreascoltoWindow::build_tag_page(QWidget* page) {
    Controls& c = *c_;
    auto* grid = page_layout<QGridLayout>(page, {2, 4, 4, 4}, 2, 2);
    // The first argument is the index of the label, not its grid row. The two part company after
    // the year, whose label takes index 3 on the language row: the genre label is index 4 on row
    // 3.
    auto label = [&](int row, int n) {
        Label* l = make_label(page, "lbpretag", row, text(n) + ":");
        l->setFixedWidth(70);
        return l;
    };
    // Makes the box and records it in the slot of the same index. Box 2 is the last of the three
    // but sits on grid row 5, below the ratings.
    auto text_box = [&](int index) {
        QLineEdit* t = styled(make_control_at<QLineEdit>(page, "tbpretag", index));
        t->setMaxLength(60);
        t->setFixedHeight(38);
        c.tbpretag[static_cast<std::size_t>(index)] = t;
        return t;
    };
    // A width of 0 means the box is not fixed and the layout sizes it. The boxes are editable, so
    // their text can be something that is not in the list; code reading them cannot assume a
    // selected row.
    auto combo = [&](int index, int width) {
        QComboBox* box = styled(make_control_at<QComboBox>(page, "cbpretag", index));
        box->setEditable(true);
        if (width > 0) box->setFixedWidth(width);
        c.cbpretag[static_cast<std::size_t>(index)] = box;
        return box;
    };
    grid->addWidget(label(0, 66), 0, 0);
    grid->addWidget(text_box(0), 0, 1, 1, 4);
    grid->addWidget(label(1, 67), 1, 0);
    grid->addWidget(text_box(1), 1, 1, 1, 4);
    // Language and year.
    grid->addWidget(label(2, 166), 2, 0);
    QComboBox* language = combo(0, 166);
    // Unnamed languages are skipped, so a row number is not a language number. The number is kept
    // as item data instead: if language 1 has no name, language 2 stands on row 1 with data 2.
    // Read currentData, not currentIndex.
    for (int i = 0; i < kLanguageNameCount; ++i)
        if (!config_.language_list.name(i).empty())
            language->addItem(to_qstring(config_.language_list.name(i)), i);
    // On an editable combo box this changes the shown text and leaves the selected row as it was.
    language->setCurrentText(to_qstring(config_.language_list.name(0)));
    // The year and the ratings show their values whole: the language gives them its room.
    language->setMinimumWidth(96);
    language->setMaximumWidth(166);
    // combo() fixed the width by setting minimum and maximum to 166. With the minimum now at 96
    // the box can give up to 70 pixels to the year beside it, and the expanding policy takes back
    // what is not needed.
    language->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    language->setMinimumContentsLength(4);
    // The width hint now comes from the minimum of 4 characters instead of the longest language
    // name, which would otherwise widen the whole row.
    language->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* language_row = new QHBoxLayout();
    language_row->setSpacing(2);
    language_row->addWidget(language, 1);
    Label* year_label = make_label(page, "lbpretag", 3, text(37) + ":");
    year_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    language_row->addWidget(year_label);
    QComboBox* years = combo(1, 56);
    // The newest year comes first, so row k is the current year minus k. If the current year were
    // 2000 the list would run from 2000 to 1950, 51 rows. Earlier years can still be typed in.
    for (int y = QDate::currentDate().year(); y >= 1950; --y) years->addItem(QString::number(y));
    years->setFixedWidth(std::max(56, width_showing(years, QStringLiteral("0000"))));
    language_row->addWidget(years);
    grid->addLayout(language_row, 2, 1, 1, 4);
    // Genres.
    grid->addWidget(label(4, 35), 3, 0);
    // Genre boxes 2, 3 and 4 go to grid columns 1, 2 and 3. The first is fixed at 96 pixels and
    // the other two share what is left. Their lists are left empty here.
    for (int g = 2; g <= 4; ++g) {
        QComboBox* genre = combo(g, g == 2 ? 96 : 0);
        genre->setToolTip(to_qstring(text(404)));
        // Bases the hint of the two flexible boxes on three characters, so a long genre added to
        // the list later does not stretch the page.
        if (g > 2) {
            genre->setMinimumContentsLength(3);
            genre->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        }
        grid->addWidget(genre, 3, g - 1);
    }
    // Rating and weight.
    auto ratings = [](QComboBox* box) {
        box->addItem(QStringLiteral("---"));
        for (int i = 1; i <= 10; ++i) box->addItem(QString::number(i));
        box->setFixedWidth(std::max(
            {56, width_showing(box, QStringLiteral("---")), width_showing(box, QStringLiteral("10"))}));
    };
    grid->addWidget(label(5, 211), 4, 0);
    QComboBox* rate = combo(5, 56);
    ratings(rate);
    auto* rating_row = new QHBoxLayout();
    rating_row->setSpacing(2);
    rating_row->addWidget(rate);
    rating_row->addStretch(1);
    Label* weight_label = make_label(page, "lbpretag", 6, text(487) + ":");
    weight_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rating_row->addWidget(weight_label);
    QComboBox* weight = combo(6, 56);
    ratings(weight);
    rating_row->addWidget(weight);
    grid->addLayout(rating_row, 4, 1, 1, 4);
    grid->addWidget(label(7, 193), 5, 0);
    grid->addWidget(text_box(2), 5, 1, 1, 4);
    // The three tag buttons with their captions.
    auto* buttons = new QHBoxLayout();
    // One text number serves as both caption and tooltip, since the caption area is only 30 pixels
    // high and may not show a long translation in full.
    const struct {
        const char* button;
        const char* caption;
        const char* picture;
        int text;
    } tag_buttons[] = {{"cmdleggitag", "lbleggitag", ":leggitag", 192},
                       {"cmdleggitagspotify", "lbleggitagspotify", ":spotify32", 1406},
                       {"cmdscrivitag", "lbscrivitag", ":scrivitag", 198}};
    for (const auto& b : tag_buttons) {
        auto* column = new QVBoxLayout();
        QPushButton* button = picture_button(page, b.button, no_index, b.picture, 34, 32);
        button->setToolTip(to_qstring(text(b.text)));
        Label* caption = make_label(page, b.caption, no_index, text(b.text));
        caption->setFixedHeight(30);
        caption->setWordWrap(true);
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(button, 0, Qt::AlignHCenter);
        column->addWidget(caption);
        buttons->addLayout(column);
        // Only this button is kept in c_. The comparison goes through string_view because == on
        // two char pointers would compare addresses, not characters.
        if (std::string_view(b.button) == "cmdleggitagspotify") c.cmdleggitagspotify = button;
    }
    grid->addLayout(buttons, 6, 0, 1, 5);
    grid->setRowStretch(7, 1);
}

// Builds a grid of seven columns: the position bar on row 0, options on row 1, play and six cues
// on rows 2 to 8, fade-out on row 9 and liner on row 10. The play and cue controls are mostly
// created through window members such as cmdpreascolto0_ and lbpreascolto1_, so the rest of the
// window reaches them by the index i used here.
void PreascoltoWindow::build_monitor_page(QWidget* page) {
    Controls& c = *c_;
    auto* grid = page_layout<QGridLayout>(page, {4, 2, 4, 2}, 2, 0);
    sclpreascolto_ = make_control<QScrollBar>(page, "sclpreascolto", Qt::Horizontal);
    sclpreascolto_->setFixedHeight(20);
    // With a range of 0 to 1 the bar has a single step of travel. The page step of 300 is far
    // beyond that, and Qt stops at the end of the range, so a page click is harmless before a
    // longer range is set.
    sclpreascolto_->setRange(0, 1);
    sclpreascolto_->setSingleStep(1);
    sclpreascolto_->setPageStep(300);
    sclpreascolto_->setValue(0);
    grid->addWidget(sclpreascolto_, 0, 0, 1, 7);
    auto* options = new QHBoxLayout();
    for (int i : {0, 1}) {
        CheckWithCaption o =
            make_check_box(page, "chkautoplay", QString::fromLatin1(i == 0 ? "AutoPlay" : "Video"), i);
        o.box->setFixedSize(16, 20);
        o.caption->setFixedWidth(55);
        // The two options live in separate settings: index 0 reads prelisten_autoplay and index 1
        // prelisten_autoplay_1. Any value other than zero ticks the box.
        o.box->setChecked(
            (i == 0 ? config_.settings->prelisten_autoplay : config_.settings->prelisten_autoplay_1) != 0);
        options->addWidget(o.box);
        options->addWidget(o.caption);
    }
    options->addStretch(1);
    grid->addLayout(options, 1, 0, 1, 7);
    // Rows 0..6: play and stop, then the six cues.
    static constexpr int kCueTexts[7] = {0, 617, 171, 170, 362, 832, 618};
    // The pictures mirror each other around the middle: cues 1 and 6, 2 and 5, and 3 and 4 share
    // one. Index 0 is the play button, which has no caption text and gets its 16 pixel picture
    // size in the loop.
    static constexpr const char* kCuePictures[7] = {":media_play_green", ":segnainizio24",  ":segnaintro24",
                                                    ":segnarefrain24",   ":segnarefrain24", ":segnaintro24",
                                                    ":segnainizio24"};
    // The columns: name (with the opener and closer boxes at its left), take, time, the colour chip
    // over the hundredths, fine adjustment, listen.
    for (int i = 0; i <= 6; ++i) {
        // Cue 1 lands on row 3 and cue 6 on row 8. The opener and closer boxes below are added to
        // those rows by number, so a change of this offset must be made there too.
        const int row = 2 + i;
        // A cue takes its colour from the lbcuepoint_ label with the same index, so both views of
        // a cue match. The colour is copied once; recolouring that label later does not reach this
        // page by itself.
        const colorref colour = i == 0 ? colour_black : back_colour(lbcuepoint_(i));
        Label* name = make_label(page, "lbpreascolto0", i, i == 0 ? std::string() : text(kCueTexts[i]) + ":");
        name->setFixedSize(126, 26);
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The play row has no name, but the label is still made so that index 0 exists in the
        // group. A hidden widget takes no room in a layout; the other rows hold the column at its
        // width.
        if (i == 0) name->hide();
        QPushButton* take = cmdpreascolto0_.create(i, page);
        set_picture(take, kCuePictures[i], i == 0 ? 16 : 24);
        take->setFixedSize(38, 26);
        take->setToolTip(i == 0 ? QStringLiteral("PLAY") : to_qstring(text(168)));
        Label* time = lbpreascolto1_.create(i, page);
        time->setFixedSize(84, 26);
        time->setFont(digital_font(22, 80));
        time->setAlignment(Qt::AlignCenter);
        set_colours(time, colour, colour_white);
        time->setAutoFillBackground(true);
        Label* chip = make_control_at<Label>(page, "lbpreascolto2", i);
        chip->setFixedSize(26, 8);
        set_back_colour(chip, colour);
        chip->setAutoFillBackground(true);
        Label* hundredths = lbpreascolto3_.create(i, page);
        hundredths->setFixedSize(26, 18);
        hundredths->setFont(digital_font(16, 60));
        hundredths->setAlignment(Qt::AlignCenter);
        set_colours(hundredths, colour, colour_white);
        hundredths->setAutoFillBackground(true);
        auto* chip_over_hundredths = new QVBoxLayout();
        // Without spacing the chip and the hundredths add up to 8 + 18 = 26 pixels, exactly the
        // height of the time label beside them, and look like one block.
        chip_over_hundredths->setSpacing(0);
        chip_over_hundredths->addWidget(chip);
        chip_over_hundredths->addWidget(hundredths);
        SpinButtons* fine = seekpreascolto_.create(i, page, Qt::Horizontal);
        fine->setFixedSize(38, 24);
        fine->setToolTip(to_qstring(text(336)));
        QPushButton* listen = cmdpreascolto1_.create(i, page);
        set_picture(listen, i == 0 ? ":stop" : ":ear", i == 0 ? 16 : 24);
        listen->setFixedSize(38, 26);
        listen->setToolTip(i == 0 ? QStringLiteral("STOP") : to_qstring(text(414)));
        grid->addWidget(name, row, 0);
        grid->addWidget(take, row, 1);
        grid->addWidget(time, row, 2);
        grid->addLayout(chip_over_hundredths, row, 3);
        grid->addWidget(fine, row, 4);
        grid->addWidget(listen, row, 5);
    }
    // Opener beside the Start row, closer beside the End row, at the left of their names.
    CheckWithCaption opener = make_check_box(page, "chkopener", QStringLiteral("Opener"));
    // Both check boxes are made after the name labels and are therefore stacked above them. They
    // share grid cells with those labels, and a label on top would take the clicks meant for the
    // box.
    CheckWithCaption closer = make_check_box(page, "chkcloser", QStringLiteral("Closer"));
    c.chkopener = opener.box;
    c.chkcloser = closer.box;
    for (const CheckWithCaption& o : {opener, closer}) {
        o.box->setFixedSize(16, 26);
        o.caption->setFixedWidth(55);
    }
    auto* opener_box = new QHBoxLayout();
    opener_box->addWidget(opener.box);
    opener_box->addWidget(opener.caption);
    opener_box->addStretch(1);
    // A second item in the cell that already holds the name of cue 1. The name is right-aligned
    // and the trailing stretch keeps the box at the left, so both can be read as long as the name
    // is short.
    grid->addLayout(opener_box, 3, 0);
    auto* closer_box = new QHBoxLayout();
    closer_box->addWidget(closer.box);
    closer_box->addWidget(closer.caption);
    closer_box->addStretch(1);
    grid->addLayout(closer_box, 8, 0);
    // The fade-out and liner rows.
    Label* fade = make_label(page, "lbpreascolto0", 7, "Fade Out:");
    fade->setFixedSize(166, 22);
    fade->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(fade, 9, 0, 1, 2);
    c.slidersfumata = make_control<QSlider>(page, "slidersfumata", Qt::Horizontal);
    // The range is not symmetric: the low end reaches one step further than the high end. The
    // slider starts at 0, Qt's initial value, which is inside the range.
    c.slidersfumata->setRange(-101, 100);
    grid->addWidget(c.slidersfumata, 9, 2, 1, 2);
    // This value label continues the group of time labels as index 7 but gets neither their font
    // nor their colours. A loop over lbpreascolto1_ that means the play and cue times must stop at
    // 6.
    Label* fade_value = lbpreascolto1_.create(7, page);
    grid->addWidget(fade_value, 9, 4, 1, 2);
    Label* liner = make_label(page, "lbpreascolto0", 8, "Liner:");
    liner->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    liner->setToolTip(to_qstring(text(866)));
    grid->addWidget(liner, 10, 0, 1, 2);
    QComboBox* liners = make_control<QComboBox>(page, "cbvirgolapreascolto");
    liners->setFixedWidth(190);
    set_colours(liners, colour_black, colour_white);
    set_font_size(liners, 9);
    grid->addWidget(liners, 10, 2, 1, 4);
    // Row 11 and column 6 hold no control from row 2 down; they soak up spare space so the cue
    // rows stay packed at the top left.
    grid->setRowStretch(11, 1);
    grid->setColumnStretch(6, 1);
}

// Stacks three frames of fixed height: two alike for the distances, made from a table, and the hit
// list with its own grid. The values shown start out empty; this method only creates the controls
// and sets their ranges.
void PreascoltoWindow::build_rotation_page(QWidget* page) {
    auto* v = page_layout<QVBoxLayout>(page, {4, 0, 4, 4}, 4);
    const struct {
        const char* frame;
        const char* caption_name;
        int caption;
        int index;
    } distances[] = {{"frdistanzainterprete", "lbfrdistanzainterprete", 149, 0},
                     {"frdistanzatitolo", "lbfrdistanzatitolo", 636, 1}};
    for (const auto& d : distances) {
        QFrame* frame = make_control<QFrame>(page, d.frame);
        frame->setFixedHeight(d.index == 0 ? 74 : 72);
        auto* f = new QVBoxLayout(frame);
        f->setContentsMargins(4, 2, 4, 2);
        Label* caption = make_label(frame, d.caption_name, no_index, text(d.caption), colour_green);
        caption->setAlignment(Qt::AlignCenter);
        f->addWidget(caption);
        // The slider and the value label under it share the index d.index, which is how a handler
        // can find the label belonging to the slider that moved: 0 for the first frame, 1 for the
        // second.
        QSlider* slider = make_control_at<QSlider>(frame, "sldistanza", d.index, Qt::Horizontal);
        slider->setRange(0, 240);
        slider->setFixedHeight(22);
        f->addWidget(slider);
        Label* value = make_label(frame, "lbdistanza", d.index, "", colour_green);
        value->setFixedHeight(18);
        value->setAlignment(Qt::AlignCenter);
        f->addWidget(value);
        v->addWidget(frame);
    }
    QFrame* hits = make_control<QFrame>(page, "frhitlist");
    hits->setFixedHeight(120);
    auto* g = page_layout<QGridLayout>(hits, {4, 2, 4, 2}, 2);
    Label* caption = make_label(hits, "lbfrhitlist", no_index, "HitList", colour_green);
    caption->setAlignment(Qt::AlignCenter);
    g->addWidget(caption, 0, 0, 1, 4);
    QComboBox* position = styled(make_control<QComboBox>(hits, "cbhitlist"));
    // Holds 25 rows from 0 to 24, so the row number is also the position.
    for (int i = 0; i <= 24; ++i) position->addItem(QString::number(i));
    position->setToolTip(to_qstring(text(294)));
    position->setFixedWidth(48);
    g->addWidget(position, 1, 0);
    Label* number = make_label(hits, "numerohitlist", no_index, text(294));
    number->setFixedWidth(114);
    g->addWidget(number, 1, 1);
    Label* counter = make_label(hits, "lbhitlistcounter", no_index, text(598) + ":");
    counter->setFixedWidth(50);
    counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(counter, 1, 2);
    Label* counter2 = make_label(hits, "lbhitlistcounter2", no_index, "", colour_green);
    counter2->setFixedWidth(100);
    g->addWidget(counter2, 1, 3);
    QPushButton* end = picture_button(hits, "hitcmdscadenza", no_index, ":calendariofine-icona", 26, 24);
    g->addWidget(end, 2, 0);
    Label* end_label = make_label(hits, "hitlabscadenza", no_index, text(292) + ":");
    end_label->setFixedWidth(152);
    g->addWidget(end_label, 2, 1, 1, 1);
    // Index 9 of a group whose members 7, 8 and 10 are made on the calendar page. The numbering
    // runs across both pages, so a new date label needs an index unused on either.
    Label* end_day = make_label(hits, "lbmostradata", 9, "", colour_green);
    end_day->setFixedHeight(16);
    g->addWidget(end_day, 2, 2, 1, 2);
    CheckWithCaption lock = make_check_box(hits, "chkbloccaaltrecanzoni", to_qstring(text(927)));
    lock.caption->setFixedWidth(320);
    g->addWidget(lock.box, 3, 0);
    g->addWidget(lock.caption, 3, 1, 1, 3);
    v->addWidget(hits);
    v->addStretch(1);
}

// Places everything by fixed coordinates inside five boxed frames, with no layout. Nothing moves
// when a text grows, so a change of one size means checking its neighbours by hand. The days and
// months take the two tall frames at the left, the dates the three stacked at the right.
void PreascoltoWindow::build_calendar_page(QWidget* page) {
    auto frame = [&](const char* name, int x, int y, int w, int h, const char* caption_name, int caption,
                     int caption_x = 4) {
        QFrame* f = make_control<QFrame>(page, name);
        f->setGeometry(x, y, w, h);
        f->setFrameShape(QFrame::Box);
        Label* l = make_label(f, caption_name, no_index, text(caption));
        // The caption runs from caption_x to 4 pixels before the right edge. The frames with a
        // calendar button pass 34, because the button covers x 4 to 30; at a width of 154 that
        // leaves 116 pixels for the text.
        l->setGeometry(caption_x, 4, w - caption_x - 4, 20);
        return f;
    };
    QFrame* days = frame("frfascesettimana", 2, 0, 100, 234, "lbfrfascesettimana", 241);
    // The index is the bit number given to the weekday text functions, so the boxes must keep this
    // order.
    for (int i = 0; i <= 12; ++i) {
        CheckWithCaption d =
            make_check_box(days, "chksettimana", to_qstring(weekday_bit_short_text(i, config_.texts)), i);
        // Boxes 0 to 6 form the left column and 7 to 12 the right one, which starts lower. Box 6
        // is at 4, 160, box 7 at 50, 80 and box 12 at 50, 190, inside the frame's height of 234.
        const int x = i <= 6 ? 4 : 50, y = i <= 6 ? 28 + 22 * i : 80 + 22 * (i - 7);
        d.box->setGeometry(x, y, 16, 16);
        d.caption->setGeometry(x + 16, y, 30, 16);
        set_text_colour(d.caption, colour_green);
        const QString tip = to_qstring(weekday_bit_long_text(i, config_.texts));
        d.box->setToolTip(tip);
        d.caption->setToolTip(tip);
    }
    QFrame* months = frame("frfascemesi", 106, 0, 100, 234, "lbfrfascemesi", 833);
    const QLocale locale = QLocale::system();
    for (int m = 0; m <= 11; ++m) {
        // Only the month name is taken from the date, so the year does not matter, and day 1
        // exists in every month. The control index counts from 0 and QDate months from 1: index 0
        // is January. The names follow the system locale, not the program's language texts.
        const QString full = locale.toString(QDate(2000, m + 1, 1), QStringLiteral("MMMM"));
        CheckWithCaption d = make_check_box(months, "chkmese", full.left(3), m);
        // The same two columns as the days, split after six: month 5 is at 4, 138 and month 6 at
        // 50, 80.
        const int x = m <= 5 ? 4 : 50, y = m <= 5 ? 28 + 22 * m : 80 + 22 * (m - 6);
        d.box->setGeometry(x, y, 16, 16);
        d.caption->setGeometry(x + 16, y, 30, 16);
        d.box->setToolTip(full);
        d.caption->setToolTip(full);
    }
    // Makes a date field that starts empty. The index ties it to a cmdmostradata button where
    // there is one: 7 and 8 have a button each, 10 is display only.
    auto date_label = [](QWidget* parent, int index, int x, int y, int w, int h) {
        Label* l = make_label(parent, "lbmostradata", index, "", colour_green);
        l->setGeometry(x, y, w, h);
        set_back_colour(l, colour_black);
        l->setAutoFillBackground(true);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        return l;
    };
    QFrame* first = frame("frinseritail", 210, 4, 154, 70, "lbfrinseritail", 329, 34);
    picture_button(first, "cmdmostradata", 7, ":calendarioinizio-icona", 26, 24)->move(4, 4);
    date_label(first, 7, 4, 32, 146, 32);
    QFrame* last = frame("frscadenza", 210, 78, 154, 102, "lbfrscadenza", 292, 34);
    picture_button(last, "cmdmostradata", 8, ":calendariofine-icona", 26, 24)->move(4, 4);
    date_label(last, 8, 4, 32, 146, 32);
    // Button 11 of the same group has no label of its own number; it sits below label 8 in this
    // frame, from y 72 to 92.
    QPushButton* clear = make_control_at<QPushButton>(last, "cmdmostradata", 11, to_qstring(text(882)));
    clear->setGeometry(4, 72, 146, 20);
    QFrame* played = frame("frsuonatail", 210, 184, 154, 70, "lbfrsuonatail", 313);
    date_label(played, 10, 4, 28, 146, 32);
}

// Splits the day into four frames of six hours, placed by fixed coordinates, with one button to
// tick and one to clear below each group.
void PreascoltoWindow::build_hour_page(QWidget* page) {
    static constexpr const char* kFrames[4] = {"frprefascenotte", "frprefascemattino", "frprefascepomeriggio",
                                               "frprefascesera"};
    static constexpr int kCaptions[4] = {586, 599, 607, 649};
    for (int k = 0; k < 4; ++k) {
        QFrame* f = make_control<QFrame>(page, kFrames[k]);
        // The frames start at x 4, 95, 186 and 277. Each is 85 wide, which leaves gaps of 6 pixels
        // and ends the last one at 362.
        f->setGeometry(4 + 91 * k, 0, 85, 250);
        f->setFrameShape(QFrame::Box);
        Label* caption = make_label(f, std::string("lb") + kFrames[k], no_index, text(kCaptions[k]));
        caption->setGeometry(4, 4, 77, 20);
        for (int r = 0; r < 6; ++r) {
            // The control index is the hour itself: frame 2, row 3 gives 6 * 2 + 3 = 15. The 24
            // boxes thus cover 0 to 23 without gaps.
            const int h = 6 * k + r;
            CheckWithCaption hour = make_check_box(f, "chkfasce", QString::number(h), h);
            hour.box->setGeometry(8, 28 + 30 * r, 16, 26);
            hour.caption->setGeometry(24, 28 + 30 * r, 54, 26);
            set_text_colour(hour.caption, colour_green);
        }
        // The eight buttons share one name: 0 to 3 carry the check picture and 4 to 7 the cross,
        // so the index modulo 4 is the frame. They sit at y 208, just under the last hour, which
        // ends at 28 + 30 * 5 + 26 = 204.
        QPushButton* all = picture_button(f, "cmdtuttefasce", k, ":navigate_check", 32, 24);
        all->move(8, 208);
        all->setToolTip(to_qstring(text(729)));
        QPushButton* none = picture_button(f, "cmdtuttefasce", k + 4, ":navigate_cross", 32, 24);
        none->move(46, 208);
        none->setToolTip(to_qstring(text(435)));
    }
    QCheckBox* daypart = make_control<QCheckBox>(page, "chkdaypart");
    daypart->setGeometry(4, 256, 16, 30);
    Label* daypart_caption = make_label(page, "lbdaypart", no_index, text(1563));
    daypart_caption->setGeometry(22, 256, 340, 30);
    daypart_caption->setWordWrap(true);
    // Box and caption were made separately here, unlike the hour boxes, so they have to be joined
    // explicitly.
    link_check_caption(daypart, daypart_caption);
}

// Builds ten captioned text boxes from parallel tables read with the same index j, so a new field
// needs an entry in every table and room in c.tbsonginfo. Each field takes two grid rows, the
// caption above its box.
void PreascoltoWindow::build_info_page(QWidget* page) {
    Controls& c = *c_;
    static constexpr int kCaptions[10] = {770, 771, 783, 784, 1261, 1082, 0, 0, 0, 0};
    static constexpr const char* kLiterals[10] = {nullptr, nullptr,     nullptr,     nullptr,     nullptr,
                                                  nullptr, "Custom 1:", "Custom 2:", "Custom 3:", "ISRC:"};
    // The greatest number of characters each box accepts; Qt cuts longer text. The last entry, 12,
    // is the length of an ISRC written without hyphens.
    static constexpr int kLengths[10] = {60, 60, 60, 30, 60, 60, 30, 30, 30, 12};
    auto* grid = page_layout<QGridLayout>(page, {4, 2, 4, 2}, 6, 0);
    // Rows follow each other; row 8 stands beside row 7 and row 9 beside row 3, at the right.
    static constexpr int kLine[10] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 3};
    for (int j = 0; j <= 9; ++j) {
        const std::string caption = kLiterals[j] ? std::string(kLiterals[j]) : text(kCaptions[j]) + ":";
        Label* l = make_label(page, "lbsonginfo", j, caption);
        l->setFixedHeight(18);
        set_font_size(l, 9);
        QLineEdit* t = styled(make_control_at<QLineEdit>(page, "tbsonginfo", j));
        t->setMaxLength(kLengths[j]);
        c.tbsonginfo[static_cast<std::size_t>(j)] = t;
        // These four fields take one column instead of two because they share a line: 3 with 9 and
        // 7 with 8. Keep this test in step with kLine, or two boxes would lie on top of each
        // other.
        const bool half = j == 3 || j == 7 || j == 8 || j == 9;
        const int column = (j == 8 || j == 9) ? 1 : 0;
        // Doubles the line to leave a row for the box: field 4 has its caption on row 8 and its
        // box on row 9. The last line, 7, uses rows 14 and 15, which is why row 16 takes the
        // stretch.
        const int line = 2 * kLine[j];
        grid->addWidget(l, line, column, 1, half ? 1 : 2);
        // Field 1 shares its line with a button, so the box goes into a nested row and takes the
        // width the button leaves.
        if (j == 1) {
            auto* row_box = new QHBoxLayout();
            row_box->addWidget(t, 1);
            c.cmdscaricaautori = make_control<QPushButton>(page, "cmdscaricaautori", to_qstring(text(280)));
            c.cmdscaricaautori->setFixedSize(56, 18);
            c.cmdscaricaautori->setToolTip(to_qstring(text(280)));
            row_box->addWidget(c.cmdscaricaautori);
            grid->addLayout(row_box, line + 1, column, 1, 2);
        } else {
            grid->addWidget(t, line + 1, column, 1, half ? 1 : 2);
        }
    }
    grid->setRowStretch(16, 1);
}

// Stacks the announcement list, its four buttons and a frame with four check boxes and the tempo
// bar. Only the list is kept in c_; the rest is found by name.
void PreascoltoWindow::build_properties_page(QWidget* page) {
    Controls& c = *c_;
    auto* v = page_layout<QVBoxLayout>(page, {0, 0, 0, 2}, 2);
    c.lvannunciocanzone = make_control<ListView>(page, "lvannunciocanzone");
    c.lvannunciocanzone->set_columns({{to_qstring(text(412)), 5100}});
    set_colours(c.lvannunciocanzone, kDark, colour_green);
    set_font_size(c.lvannunciocanzone, 9);
    c.lvannunciocanzone->setFixedHeight(170);
    v->addWidget(c.lvannunciocanzone);
    auto* buttons = new QHBoxLayout();
    const std::string captions[4] = {text(66) + " - " + text(67), text(66), text(827), text(417)};
    for (int i = 1; i <= 4; ++i) {
        // Button indices run from 1 to 4 while the captions count from 0, hence i - 1.
        QPushButton* b = make_control_at<QPushButton>(page, "cmdannunciocanzone", i,
                                                      to_qstring(captions[static_cast<std::size_t>(i - 1)]));
        b->setFixedHeight(22);
        // Four buttons share the page width, so a long translation may be cut; the tooltip repeats
        // it.
        b->setToolTip(b->text());
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    QFrame* mp3 = make_control<QFrame>(page, "frmp3");
    mp3->setFixedHeight(84);
    auto* g = new QGridLayout(mp3);
    g->setContentsMargins(4, 4, 4, 4);
    // column is that of the box and its caption takes the next one, so only 0 and 2 are usable
    // without overlap.
    const struct {
        const char* name;
        std::string caption;
        int row, column;
    } boxes[] = {{"checkmline", text(227), 0, 0},
                 {"chkmp3setpos", "MP3 " + text(615), 0, 2},
                 {"checkisvideo", "Video", 1, 0},
                 {"chktempocanzone", "Tempo", 1, 2}};
    for (const auto& b : boxes) {
        CheckWithCaption box = make_check_box(mp3, b.name, to_qstring(b.caption));
        g->addWidget(box.box, b.row, b.column);
        g->addWidget(box.caption, b.row, b.column + 1);
    }
    QScrollBar* tempo = make_control<QScrollBar>(mp3, "scltempocanzone", Qt::Horizontal);
    // Nine positions with 0 in the middle. Page step and single step are both 1, so a click in the
    // groove also moves one position.
    tempo->setRange(-4, 4);
    tempo->setSingleStep(1);
    tempo->setPageStep(1);
    tempo->setValue(0);
    g->addWidget(tempo, 2, 0, 1, 4);
    v->addWidget(mp3);
    v->addStretch(1);
}

// Places two frames by fixed coordinates. In the BPM frame the positions are chained: each control
// starts where the measured width of the one before it ends, so they must be set in this order
// from left to right.
void PreascoltoWindow::build_other_page(QWidget* page) {
    Controls& c = *c_;
    QFrame* bpm = make_control<QFrame>(page, "framebpm");
    bpm->setGeometry(4, 0, 360, 60);
    make_label(bpm, "lbframebpm", no_index, "BPM")->setGeometry(4, 4, 100, 20);
    QLineEdit* value = styled(make_control<QLineEdit>(bpm, "tbbpm"));
    value->setGeometry(4, 28, 40, 22);
    value->setMaxLength(3);
    // Widens the box when three digits need more than 40 pixels. The new width applies at once, so
    // the next lines read the final value: at 40 the detect button starts at 4 + 40 + 6 = 50 and
    // the range label at 154.
    value->setFixedWidth(std::max(40, width_showing(value, QStringLiteral("000"))));
    QPushButton* detect = make_control<QPushButton>(bpm, "cmdbpm", to_qstring(text(834)));
    detect->setGeometry(value->x() + value->width() + 6, 28, 100, 24);
    set_font_size(detect, 10);
    Label* range_label = make_label(bpm, "lbrangebpm", no_index, text(360) + ":");
    // The range follows the detect button; its list takes the rest of the frame.
    range_label->setGeometry(detect->x() + detect->width() + 4, 28,
                             std::max(40, range_label->sizeHint().width()), 22);
    range_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QComboBox* range = styled(make_control<QComboBox>(bpm, "cbrangebpm"));
    const int range_left = range_label->x() + range_label->width();
    // The right edge stays at 354 whatever the texts need: with the label from 154 to 194 the list
    // is 160 wide, and a wider label makes it narrower.
    range->setGeometry(range_left, 28, 354 - range_left, 22);
    for (int n : {552, 617, 171, 234}) range->addItem(to_qstring(text(n)));
    range->setCurrentIndex(0);

    QFrame* pictures = make_control<QFrame>(page, "frimmagine");
    pictures->setGeometry(4, 70, 360, 210);
    make_label(pictures, "lbfrimmagine", no_index, text(732), colour_green)->setGeometry(170, 2, 186, 16);
    c.immaginecanzone = make_control<QLabel>(pictures, "immaginecanzone");
    c.immaginecanzone->setGeometry(4, 2, 160, 160);
    c.immaginecanzone->setAlignment(Qt::AlignCenter);
    static constexpr const char* kPictures[5] = {":photograph add24", ":photograph add24", ":edge",
                                                 ":spotify32", ":photograph delete24"};
    static constexpr int kCaptions[5] = {737, 738, 1277, 734, 417};
    // Button and caption share the index k and stand 36 pixels apart; the last pair starts at y
    // 164 and ends at 196, within the frame's 210. The tooltips repeat the caption because it may
    // be cut.
    for (int k = 0; k <= 4; ++k) {
        QPushButton* b = picture_button(pictures, "cmdimmagine", k, kPictures[k], 32, 24);
        b->move(170, 20 + 36 * k);
        Label* l = make_label(pictures, "lbimmagine", k, text(kCaptions[k]));
        l->setGeometry(206, 20 + 36 * k, 150, 32);
        set_font_size(l, 9);
        l->setWordWrap(true);
        b->setToolTip(l->text());
        l->setToolTip(l->text());
    }
}

// Builds 30 check boxes, numbered from 1, in two columns of 15, with empty captions that are to be
// filled with a song's values.
void PreascoltoWindow::build_copy_page(QWidget* page) {
    int x = 4, y = 4;
    for (int k = 1; k <= 30; ++k) {
        CheckWithCaption row = make_check_box(page, "chksostituzioni", QString(), k);
        row.box->setGeometry(x, y, 16, 18);
        row.caption->setGeometry(x + 16, y, 159, 18);
        set_text_colour(row.caption, kGrey);
        // The captions name the song's values: a long one shows whole in its tooltip.
        keep_size_elide_text(row.caption);
        y += 18;
        // After 15 rows of 18 pixels y is 4 + 270 = 274, so the second column starts with box 16
        // at x 183. The first column ends at 4 + 16 + 159 = 179, 4 pixels before it.
        if (y >= 274) {
            y = 4;
            x = 183;
        }
    }
    QPushButton* clear = make_control<QPushButton>(page, "cmdazzerasostituzioni", to_qstring(text(692)));
    // Under both columns (the second column reaches down to y 274).
    clear->setGeometry(200, 278, 80, 20);
    QPushButton* apply = make_control<QPushButton>(page, "cmdapplicasostituzioni", to_qstring(text(767)));
    apply->setGeometry(284, 278, 80, 20);
}

// Stacks the list of entries, the kind selector and a row with the text and its two buttons. The
// list, selector and text box are kept in c_.
void PreascoltoWindow::build_midstream_page(QWidget* page) {
    Controls& c = *c_;
    auto* v = page_layout<QVBoxLayout>(page, {0, 0, 0, 2}, 2);
    // The list joins the "playlistview" group as number 24, and the same number is used when it is
    // handed over below; the two must agree.
    c.midstream_list = new ListView(page);
    name_control(c.midstream_list, "playlistview", 24);
    c.midstream_list->set_columns(
        {{to_qstring(text(614)), 1400}, {to_qstring(text(539)), 1400}, {to_qstring(text(610)), 5700}});
    set_colours(c.midstream_list, kPlum, colour_white);
    c.midstream_list->setFixedHeight(230);
    v->addWidget(c.midstream_list);
    // The taker is optional; without one the list still works as a plain control of this page. It
    // is handed over after its columns and colours are set, so it arrives complete.
    if (parts_.list_views) parts_.list_views->adopt_list_view(24, c.midstream_list);
    c.cbpremetadata = make_control<QComboBox>(page, "cbpremetadata");
    set_colours(c.cbpremetadata, colour_black, colour_white);
    set_font_size(c.cbpremetadata, 10);
    // Kinds count from 1 and rows from 0: row 0 is kind 1 and row 12 is kind 13. Add 1 to
    // currentIndex to get the kind.
    for (int k = 1; k <= 13; ++k) c.cbpremetadata->addItem(to_qstring(midstream_kind_text(k, config_.texts)));
    c.cbpremetadata->setCurrentIndex(0);
    v->addWidget(c.cbpremetadata);
    auto* row = new QHBoxLayout();
    c.tbpremetadata = make_control<QPlainTextEdit>(page, "tbpremetadata");
    c.tbpremetadata->setFixedHeight(32);
    set_colours(c.tbpremetadata, colour_black, colour_green);
    // The stretch of 1 gives the text box the width the two fixed buttons leave over.
    row->addWidget(c.tbpremetadata, 1);
    row->addWidget(picture_button(page, "cmdpremetadata", no_index, ":cartella", 32, 24));
    QPushButton* add = picture_button(page, "cmdaggiungimetadata", no_index, ":aggiungi32grigio1", 32, 24);
    add->setToolTip(to_qstring(text(1426)));
    row->addWidget(add);
    v->addLayout(row);
    v->addStretch(1);
}

}  // namespace vorna
