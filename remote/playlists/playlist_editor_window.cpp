// The playlist editor window: its controls, page changes, file lists, filters, CSV export of a file
// list, the selection of expired playlists and the layout.
#include "remote/playlists/playlist_editor_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/forms/check_caption.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/list_view.h"
#include "platform/forms/text_fit.h"
#include "platform/records/time_helpers.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/element_lists.h"
#include "remote/settings/command_button_bars.h"
#include "remote/settings/operator_messages.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

namespace {

constexpr int kRightColumnWidth = 404;
constexpr int kParametersHeight = 220;
constexpr int kTitleFrameHeight = 114;
// The edit list's last column is fitted with this value by fill_last_column after a resize of the
// list and after a page change.
constexpr int kLastColumnTwips = 6330;
constexpr colorref kEditorBack = 0x252525;
constexpr int kMessageErrorKind = 0;
constexpr int kButtonWidth = 76;  // the command buttons' faces, wide enough for their captions

QString text_of(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

QFrame* make_frame(QWidget* parent, const char* name) {
    auto* f = make_control<QFrame>(parent, name);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

QLabel* make_label(QWidget* parent, const char* name, const QString& text) {
    auto* l = make_control<QLabel>(parent, name);
    l->setText(text);
    set_text_colour(l, colour_white);
    return l;
}

// An index outside the combo's entries leaves the choice as it is: with the 24 hours 0 to 23, a
// value of 24 or -1 changes nothing. Setting an index from the program does not emit activated,
// the signal the handlers listen to, so showing a value is not taken for an operator's choice.
void set_combo_index(QComboBox* combo, int index) {
    if (!combo) return;
    if (index >= 0 && index < combo->count() && combo->currentIndex() != index) combo->setCurrentIndex(index);
}

// The tabs share the strip's width (a smaller font, so that every caption fits).
void share_tab_strip(QTabWidget* tabs) {
    QTabBar* bar = tabs->tabBar();
    set_font_size(bar, 8);
    bar->setExpanding(true);
    bar->setUsesScrollButtons(false);
    bar->setElideMode(Qt::ElideNone);
}

// File names go through QFile::decodeName, the platform's file-name decoding, and not through
// to_qstring, which serves the texts shown on the controls.
QString file_system_name(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

}  // namespace

// Default hooks keep the window usable when the program supplies no counterpart. The element list
// creator gives nullptr, so the code that places those lists has to test for it. The default date
// picker logs and does not call back, so the date range stays unchanged. The member bars gets no
// value here, and add_command_button tests it before use.
PlaylistEditorWindowHooks::PlaylistEditorWindowHooks() {
    create_element_list = [](int, QWidget*) -> ListView* { return nullptr; };
    open_date_picker = [](int label, std::int32_t, std::function<void(int, std::int32_t)>) {
        write_debug_log("Playlist editor: no date picker for label " + std::to_string(label));
    };
    open_file = [](const std::string& path) { write_debug_log("Not opened: " + path); };
    post_files_menu = [](int) {};
    open_picture_chooser = [](std::intptr_t) { write_debug_log("Playlist editor: no picture chooser"); };
}

// Plain pointers to widgets that belong to their Qt parents, so nothing here deletes them. They
// stay null until build_playlist_editor_window has run, which is why the methods that can be
// called earlier test them first. Arrays are indexed from 0, while pages in the values count from
// 1.
struct PlaylistEditorWindow::Controls {
    std::array<QComboBox*, 2> hours{};
    QLabel* clock = nullptr;
    // Four lists for pages 1 to 4. The fifth page holds element list 0 instead, so it has a frame
    // in file_pages but no entry here.
    std::array<ListView*, 4> files{};
    std::array<QFrame*, 5> file_pages{};
    QComboBox* day_from = nullptr;
    QComboBox* day_to = nullptr;
    QLabel* generator_day = nullptr;
    QPushButton* generator = nullptr;
    std::array<QCheckBox*, kOptionBoxes> options{};
    std::array<Label*, kOptionBoxes> option_captions{};
    std::array<QCheckBox*, kDayBoxes> days{};
    std::array<Label*, kDayBoxes> day_captions{};
    std::array<Label*, 2> date_labels{};         // lbmostradata 18, 19
    std::array<QPushButton*, 3> date_buttons{};  // cmdmostradata 18, 19, 20
    std::array<QFrame*, 2> date_frames{};        // frinizioplaylist, frfineplaylist
    Label* picture = nullptr;
    std::array<QPushButton*, 2> picture_buttons{};  // cmdimmagine 5, 6
    QLabel* view_label = nullptr;
    QComboBox* view = nullptr;
    QLabel* filter_label = nullptr;
    QComboBox* filter = nullptr;
    QLineEdit* search = nullptr;
    QPushButton* expired = nullptr;
    QLabel* type_label = nullptr;
    std::array<QLineEdit*, 2> titles{};
    // Found by command number. A QPointer turns null when its button is destroyed, so a lookup
    // checks both that the entry exists and that the pointer is set.
    std::map<int, QPointer<CommandButton>> buttons;
};

// The window registers itself before any control exists. Until the build, show_values returns
// early on the missing form, and click_command, focus_title and show_total find no control and do
// nothing.
PlaylistEditorWindow::PlaylistEditorWindow(PlaylistEditing& editing, Playlists& lists, QWidget* page,
                                           PlaylistEditorWindowHooks hooks)
    : editing_(editing),
      lists_(lists),
      page_(page),
      hooks_(std::move(hooks)),
      c_(std::make_unique<Controls>()) {
    editing_.set_view(this);
    lists_.set_filter(this);
}

// Both registrations are taken back before the form is deleted, so that neither the lists nor the
// commands can call into a window whose widgets are going away.
PlaylistEditorWindow::~PlaylistEditorWindow() {
    lists_.set_filter(nullptr);
    editing_.set_view(nullptr);
    if (form_) delete form_.data();
}

// Takes the list index, which is the page number minus 1. Page 5 therefore asks for index 4 and
// gets nullptr, as does any call before the build, so callers test the result.
ListView* PlaylistEditorWindow::elencoplaylist(int n) const {
    return n >= 0 && n < 4 ? c_->files[static_cast<std::size_t>(n)] : nullptr;
}

// The page comes from the values and not from the tab widget, because a command may change it
// there first and the tab follows in show_values.
int PlaylistEditorWindow::page() const { return editing_.values().page; }

// Creates the button and stores it under its command number, the key by which click_command,
// pltab_Change and the filter methods find it again. A second button with the same number would
// take the first one's place in that map, so numbers have to stay unique within the window.
CommandButton* PlaylistEditorWindow::add_command_button(int number, QWidget* parent, const char* picture,
                                                        const std::string& caption, int left, int top,
                                                        bool shadow) {
    auto* b = new CommandButton(number, parent, shadow);
    set_picture(b->icon(), picture, 32);
    b->set_caption_text(to_qstring(cut_and_trim(caption)));
    b->icon()->setToolTip(to_qstring(cut_and_trim(caption)));
    if (hooks_.bars) hooks_.bars->add_command_button(b);
    place_command_button(b, left, top, kButtonWidth);
    c_->buttons[number] = b;
    return b;
}

// Builds the controls once: a second call returns at once, as does a call without a page. The tab
// signals are connected after the pages have been added, because a QTabWidget emits currentChanged
// when it receives its first tab, and the handler would then run on half-built controls.
void PlaylistEditorWindow::build_playlist_editor_window() {
    if (form_ || !page_) return;
    auto* form = make_control<QWidget>(page_, "editascaletta");
    form_ = form;
    form->setAutoFillBackground(true);
    set_back_colour(form, kEditorBack);
    fill_page(page_, form);

    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto* top = new QWidget(form);
    build_top_row(top);
    layout->addWidget(top);

    auto* body = new QHBoxLayout;
    body->setSpacing(4);
    layout->addLayout(body, 1);
    // The hook may give no list. The layout, the event filter and the resize code all allow for
    // that.
    edit_view_ = hooks_.create_element_list(1, form);
    if (edit_view_) body->addWidget(edit_view_, 1);

    auto* right = new QWidget(form);
    right->setFixedWidth(kRightColumnWidth);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    pltab_ = make_control<QTabWidget>(right, "pltab");
    share_tab_strip(pltab_);
    column->addWidget(pltab_, 1);
    plparametritab_ = make_control<QTabWidget>(right, "plparametritab");
    plparametritab_->setFixedHeight(kParametersHeight);
    share_tab_strip(plparametritab_);
    column->addWidget(plparametritab_);
    auto* options_frame = make_frame(right, "fropzionipltab");
    options_frame->setFixedHeight(kTitleFrameHeight);
    column->addWidget(options_frame);
    body->addWidget(right);

    build_file_pages();
    build_parameter_pages();
    build_title_frame(options_frame);

    // While show_values moves the tab, showing_ is set and the handler stays out, so that the
    // values are not written back from the control. For an operator's click, the page number is
    // stored first because both calls read it: pltab_Change sets what is visible, then pltab_Click
    // reads the page's files.
    connect(pltab_, &QTabWidget::currentChanged, this, [this](int index) {
        if (showing_) return;
        guarded("pltab_Click", [&] {
            editing_.values().page = index + 1;
            pltab_Change();
            pltab_Click();
        });
    });
    connect(plparametritab_, &QTabWidget::currentChanged, this, [this](int index) {
        if (!showing_) editing_.values().parameters_page = index + 1;
    });
    if (edit_view_) edit_view_->installEventFilter(this);

    // pltab_Change has to be called explicitly here. With the default page 1 the tab already
    // stands at index 0, so show_values sees no page change and would leave the visibility of the
    // controls unset.
    show_values();
    pltab_Change();
}

void PlaylistEditorWindow::build_top_row(QWidget* row) {
    const LanguageTexts& t = lists_.tables().config.texts;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);

    auto* time_frame = make_frame(row, "frorarioplaylist");
    time_frame->setFixedSize(104, 60);
    auto* time_layout = new QGridLayout(time_frame);
    time_layout->setContentsMargins(2, 2, 2, 2);
    time_layout->addWidget(make_label(time_frame, "lbfrorarioplaylist", text_of(t, 39)), 0, 0, 1, 2);
    for (int i = 0; i < 2; ++i) {
        auto* combo = make_control_at<QComboBox>(time_frame, "cborarioplaylist", i);
        for (int hour = 0; hour < 24; ++hour) combo->addItem(QString::number(hour));
        c_->hours[static_cast<std::size_t>(i)] = combo;
        time_layout->addWidget(combo, 1, i);
        // Either combo sends both hours, since set_hours takes the range as a pair. The signal
        // activated comes from the operator alone, so show_values can set the combos without
        // marking the list changed.
        connect(combo, &QComboBox::activated, this, [this](int) {
            guarded("cborarioplaylist_Click",
                    [&] { editing_.set_hours(c_->hours[0]->currentIndex(), c_->hours[1]->currentIndex()); });
        });
    }
    h->addWidget(time_frame);

    auto* band = make_control<QLabel>(row, "lbeditaplaylistnero");
    band->setAutoFillBackground(true);
    set_back_colour(band, colour_black);
    // Room for four buttons of 76 with gaps of 4: 4 * 80 + 4 = 324. The loop below places them at
    // 4, 84, 164 and 244, and the last one ends at 320. A fifth entry in looks needs a wider band.
    band->setFixedSize(4 * (kButtonWidth + 4) + 4, 66);
    struct CommandLook {
        int number;
        const char* picture;
        std::string caption;
    };
    const CommandLook looks[] = {{59, ":nuovaplaylist32grigio1", t.text(495)},
                                 {60, ":trasforma32grigio1", t.text(27)},
                                 {61, ":canzonecasuale32", t.text(1117)},
                                 {62, ":esportacsv", cut_and_trim(t.text(613)) + " csv"}};
    int left = 4;
    for (const CommandLook& s : looks) {
        add_command_button(s.number, band, s.picture, s.caption, left, 4, false);
        left += kButtonWidth + 4;
    }
    h->addWidget(band);

    auto* duration = make_frame(row, "frdurataplaylist");
    auto* duration_layout = new QVBoxLayout(duration);
    duration_layout->setContentsMargins(2, 2, 2, 2);
    duration_layout->addWidget(make_label(duration, "lbfrdurataplaylist", text_of(t, 279)));
    c_->clock = make_label(duration, "lbclockdurataplaylist", QString());
    set_font_size(c_->clock, 14);
    set_text_colour(c_->clock, colour_green);
    duration_layout->addWidget(c_->clock);
    h->addWidget(duration);

    auto* search = make_frame(row, "frfiltroplaylist");
    // The box and its label take the left 154, then follow two buttons with their gaps: 154 + 2 *
    // 80 = 314. The buttons stand at 154 and 234.
    search->setFixedSize(154 + 2 * (kButtonWidth + 4), 70);
    auto* label = make_label(search, "lbfrfiltroplaylist", to_qstring(cut_and_trim(t.text(660)) + ":"));
    label->setGeometry(4, 2, 146, 20);
    filter_box_ = make_control<QLineEdit>(search, "tbfrfiltroplaylist");
    filter_box_->setMaxLength(60);
    filter_box_->setGeometry(4, 24, 146, 24);
    add_command_button(140, search, ":cerca-icona", t.text(280), 154, 4);
    add_command_button(141, search, ":annullaricerca", t.text(421), 154 + kButtonWidth + 4, 4);
    // Enter in the box is a click on the search button.
    connect(filter_box_, &QLineEdit::returnPressed, this, [this] { click_command(140); });
    h->addWidget(search);
    h->addStretch(1);
}

// The loop index p is the list index, one less than the page number. Pages 1 to 4 get a file list
// with shared behaviour, page 4 gets the generator's controls below its list, and page 5 takes
// element list 0 from the hook.
void PlaylistEditorWindow::build_file_pages() {
    const LanguageTexts& t = lists_.tables().config.texts;
    struct PageLook {
        const char* frame;
        QString caption;
    };
    const PageLook pages[] = {{"frelencoplaylist", QStringLiteral("Playlist")},
                              {"frelencominilist", QStringLiteral("Minilist")},
                              {"frarchivioplaylist", text_of(t, 829)},
                              {"frgeneratoreplaylist", text_of(t, 1393)},
                              {"frcreapodcast", QStringLiteral("Podcast")}};
    for (int p = 0; p < 5; ++p) {
        QFrame* frame = make_frame(pltab_, pages[p].frame);
        c_->file_pages[static_cast<std::size_t>(p)] = frame;
        pltab_->addTab(frame, pages[p].caption);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(2, 2, 2, 2);
        if (p == 4) {
            if (ListView* podcast = hooks_.create_element_list(0, frame)) layout->addWidget(podcast);
            continue;
        }
        auto* list = make_control_at<ListView>(frame, "elencoplaylist", p);
        if (p == 1) {
            // Minilists show a single column. The other two have no caption and a width of 1, and
            // refresh_file_list fills the three from columns 0, 5 and 6 of the file row, so the
            // two places have to change together.
            list->set_columns({{text_of(t, 67), 5600}, {QString(), 1}, {QString(), 1}});
        } else {
            // The last two columns have no caption and a width of 1: they carry the values by
            // which the two date columns 3 and 4 are sorted (see elencoplaylist_ColumnClick). The
            // CSV export leaves them out because their captions are blank.
            list->set_columns({{text_of(t, 621), 600},
                               {text_of(t, 67), 2400},
                               {text_of(t, 241), 1700},
                               {text_of(t, 753), 800},
                               {text_of(t, 754), 800},
                               {QString(), 1},
                               {QString(), 1}});
        }
        list->set_multi_select(true);
        set_back_colour(list, colour_white);
        set_font_size(list, 8);
        c_->files[static_cast<std::size_t>(p)] = list;
        layout->addWidget(list, 1);
        // A double click goes through the Load button (63) as a posted click, so it takes the same
        // path as pressing the button.
        connect(list, &ListView::double_click, this, [this] { click_command(63); });
        // Button 2 is the right one. The menu is posted and not opened here, so the list can
        // finish handling the mouse press first.
        connect(list, &ListView::mouse_down, this, [this, p](int button, int, int, int) {
            if (button == 2) hooks_.post_files_menu(p);
        });
        connect(list, &ListView::column_click, this, [this, p](int column) {
            guarded("elencoplaylist_ColumnClick", [&] { elencoplaylist_ColumnClick(p, column); });
        });
        if (p != 3) continue;
        // The generator's controls under its list.
        auto* grid = new QGridLayout;
        grid->addWidget(make_label(frame, "lbgeneratoreplaylist", text_of(t, 1394)), 0, 0, 1, 2);
        grid->addWidget(make_label(frame, "lbgeneratoredal", text_of(t, 753)), 1, 0);
        grid->addWidget(make_label(frame, "lbgeneratoreal", text_of(t, 754)), 1, 1);
        c_->day_from = make_control<QComboBox>(frame, "cbgeneratoredal");
        c_->day_to = make_control<QComboBox>(frame, "cbgeneratoreal");
        grid->addWidget(c_->day_from, 2, 0);
        grid->addWidget(c_->day_to, 2, 1);
        c_->generator_day = make_label(frame, "lbgeneratoredata", QString());
        set_font_size(c_->generator_day, 14);
        grid->addWidget(c_->generator_day, 3, 0);
        c_->generator = make_control<QPushButton>(frame, "cmdgeneratoreplaylist");
        c_->generator->setText(text_of(t, 1395));
        grid->addWidget(c_->generator, 3, 1);
        layout->addLayout(grid);
        connect(c_->generator, &QPushButton::clicked, this,
                [this] { guarded("cmdgeneratoreplaylist_Click", [&] { cmdgeneratoreplaylist_Click(); }); });
    }
}

void PlaylistEditorWindow::build_parameter_pages() {
    const LanguageTexts& t = lists_.tables().config.texts;
    // 1: the options.
    auto* options = make_frame(plparametritab_, "fropzioniplaylist");
    plparametritab_->addTab(options, text_of(t, 68));
    auto* options_layout = new QGridLayout(options);
    options_layout->setContentsMargins(4, 2, 4, 2);
    options_layout->setVerticalSpacing(0);
    // The position is the box number that set_option receives and that indexes kOptionBits, so the
    // order is fixed: box 3, for instance, stands for bit 0x2 and not 0x8. The 0 at position 7 is
    // not used as a text number, because that caption is put together from two texts.
    const int captions[kOptionBoxes] = {249, 250, 251, 252, 253, 254, 1370, 0, 1453};
    for (int i = 0; i < kOptionBoxes; ++i) {
        const QString caption =
            i == 7 ? to_qstring(cut_and_trim(t.text(510)) + " \"" + cut_and_trim(t.text(396)) + "\"")
                   : text_of(t, captions[i]);
        CheckWithCaption pair = make_check_box(options, "chkopzioniplaylist", caption, i);
        pair.box->setFixedHeight(20);
        c_->options[static_cast<std::size_t>(i)] = pair.box;
        c_->option_captions[static_cast<std::size_t>(i)] = pair.caption;
        options_layout->addWidget(pair.box, i, 0);
        options_layout->addWidget(pair.caption, i, 1);
        // The signal clicked is used because setChecked in show_values does not emit it; with
        // toggled, showing the values would call set_option again. The values are shown afterwards
        // so that whatever the option rules changed becomes visible at once.
        connect(pair.box, &QCheckBox::clicked, this, [this, i](bool checked) {
            guarded("chkopzioniplaylist_Click", [&] {
                editing_.set_option(i, checked);
                show_values();
            });
        });
    }
    options_layout->setColumnStretch(1, 1);

    // 2: the calendar.
    auto* week = make_frame(plparametritab_, "frmplsettimana");
    plparametritab_->addTab(week, text_of(t, 240));
    auto* week_layout = new QGridLayout(week);
    week_layout->setContentsMargins(4, 2, 4, 2);
    week_layout->setVerticalSpacing(0);
    for (int i = 0; i < kDayBoxes; ++i) {
        CheckWithCaption pair =
            make_check_box(week, "checkgiorno", to_qstring(weekday_bit_short_text(i, t)), i);
        const QString tip = to_qstring(weekday_bit_long_text(i, t));
        pair.box->setToolTip(tip);
        pair.caption->setToolTip(tip);
        c_->days[static_cast<std::size_t>(i)] = pair.box;
        c_->day_captions[static_cast<std::size_t>(i)] = pair.caption;
        // Boxes 0 to 6 fill the first pair of grid columns, boxes 7 to 12 the second pair. Box 9,
        // for example, lands in row 2 with its check mark in column 2 and its caption in column 3.
        const int row = i < 7 ? i : i - 7, col = i < 7 ? 0 : 2;
        week_layout->addWidget(pair.box, row, col);
        week_layout->addWidget(pair.caption, row, col + 1);
        connect(pair.box, &QCheckBox::clicked, this, [this, i](bool checked) {
            guarded("checkgiorno_Click", [&] { editing_.set_day(i, checked); });
        });
    }
    struct DateLook {
        const char* frame;
        int caption;
        int label;
        const char* picture;
    };
    const DateLook dates[] = {{"frinizioplaylist", 329, 18, ":calendarioinizio-icona"},
                              {"frfineplaylist", 292, 19, ":calendariofine-icona"}};
    for (int d = 0; d < 2; ++d) {
        QFrame* frame = make_frame(week, dates[d].frame);
        c_->date_frames[static_cast<std::size_t>(d)] = frame;
        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(make_label(frame, "lbdatecaption", text_of(t, dates[d].caption)), 0, 0, 1, 2);
        auto* button = make_control_at<QPushButton>(frame, "cmdmostradata", dates[d].label);
        set_picture(button, dates[d].picture, 24);
        button->setFixedSize(30, 30);
        auto* label = make_control_at<Label>(frame, "lbmostradata", dates[d].label);
        set_text_colour(label, colour_green);
        grid->addWidget(button, 1, 0);
        grid->addWidget(label, 1, 1);
        c_->date_buttons[static_cast<std::size_t>(d)] = button;
        c_->date_labels[static_cast<std::size_t>(d)] = label;
        const int n = dates[d].label;
        connect(button, &QPushButton::clicked, this, [this, n] { date_button(n); });
        connect(label, &Label::clicked, this, [this, n] { date_button(n); });
        // The two date frames share column 4 beside the day boxes, three rows high: the first day
        // in rows 0 to 2, the last day in rows 3 to 5. The button that clears the range follows in
        // row 6.
        week_layout->addWidget(frame, 3 * d, 4, 3, 1);
    }
    auto* clear = make_control_at<QPushButton>(week, "cmdmostradata", 20);
    clear->setText(text_of(t, 882));
    c_->date_buttons[2] = clear;
    week_layout->addWidget(clear, 6, 4);
    connect(clear, &QPushButton::clicked, this, [this] {
        guarded("cmdmostradata_Click", [&] {
            editing_.clear_range();
            show_values();
        });
    });
    week_layout->setColumnStretch(4, 1);
    week_layout->setHorizontalSpacing(6);

    // 3: the picture.
    auto* picture = make_frame(plparametritab_, "frimmagineplaylist");
    plparametritab_->addTab(picture, text_of(t, 732));
    auto* picture_layout = new QHBoxLayout(picture);
    c_->picture = make_control<Label>(picture, "immagineplaylist");
    c_->picture->setFixedSize(180, 180);
    c_->picture->setAlignment(Qt::AlignCenter);
    c_->picture->setFrameShape(QFrame::Box);
    picture_layout->addWidget(c_->picture);
    auto* picture_buttons = new QVBoxLayout;
    for (int i = 0; i < 2; ++i) {
        auto* b = make_control_at<QPushButton>(picture, "cmdimmagine", 5 + i);
        b->setText(text_of(t, 1056 + i));
        c_->picture_buttons[static_cast<std::size_t>(i)] = b;
        picture_buttons->addWidget(b);
        // Buttons cmdimmagine 5 and 6 run the editor commands 69 and 70.
        const int command = 69 + i;
        connect(b, &QPushButton::clicked, this, [this, b, command] {
            guarded("cmdimmagine_Click", [&] {
                // The chooser's answer comes back as the button's tag with a second click.
                const std::string chosen(cut_at_zero(tag(b)));
                // Button 69 has two meanings: with an empty tag, the click runs the command; with
                // a path in the tag, it delivers the chooser's answer. Emptying the tag first
                // makes the next click an ordinary one again.
                if (command == 69 && !tag(b).empty()) {
                    set_tag(b, "");
                    // The waiting call-back is taken out of picture_chosen_ before it runs. It
                    // therefore gets the answer once, and if it opens another chooser, the new
                    // call-back is not overwritten.
                    if (auto then = std::exchange(picture_chosen_, {})) then(chosen);
                    return;
                }
                editing_.command(command);
            });
        });
    }
    picture_buttons->addStretch(1);
    picture_layout->addLayout(picture_buttons);
    connect(c_->picture, &Label::mouse_up, this, [this](int, int, int, int) {
        const std::string file = editing_.values().picture_file;
        if (!file.empty()) hooks_.open_file(file);
    });

    // 4: the filter of the file lists.
    auto* filter = make_frame(plparametritab_, "frfiltrolistaplaylist");
    plparametritab_->addTab(filter, text_of(t, 28));
    auto* grid = new QGridLayout(filter);
    grid->setContentsMargins(4, 2, 4, 2);
    c_->view_label = make_label(filter, "lbvisualizzaplaylist", to_qstring(cut_and_trim(t.text(661)) + ":"));
    c_->view = make_control<QComboBox>(filter, "cbvisualizzaplaylist");
    // Entry 0 stands for all titles. pltab_Click relies on this place and treats any index above 0
    // as a chosen title.
    c_->view->addItem(text_of(t, 608));
    c_->filter_label = make_label(filter, "lbfiltroplaylist", to_qstring(cut_and_trim(t.text(856)) + ":"));
    c_->filter = make_control<QComboBox>(filter, "cbfiltroplaylist");
    // The combo's index is passed on unchanged as the day filter of list_playlist_files, so the
    // order of the entries is part of that call. The three texts take indexes 0 to 2, and the
    // weekdays follow at 2 + w: weekday 1 at index 3, weekday 7 at index 9. The filter used after
    // the generator is not among the entries.
    for (int n : {608, 1372, 689}) c_->filter->addItem(text_of(t, n));
    for (int w = 1; w <= 7; ++w) c_->filter->addItem(QString::fromLatin1(weekday_name(w)));
    auto* search_label = make_label(filter, "lbricercaplaylist", to_qstring(cut_and_trim(t.text(660)) + ":"));
    c_->search = make_control<QLineEdit>(filter, "tbricercaplaylist");
    c_->search->setMaxLength(80);
    auto* find = make_control<QPushButton>(filter, "cmdricercaplaylist");
    find->setText(text_of(t, 660));
    auto* cancel = make_control<QPushButton>(filter, "cmdannullaricercaplaylist");
    cancel->setText(text_of(t, 1023));
    c_->expired = make_control<QPushButton>(filter, "cmdeliminaplaylistscadute");
    c_->expired->setText(text_of(t, 1398));
    auto* csv = make_control<QPushButton>(filter, "cmdesportacsvricercaplaylist");
    csv->setText(to_qstring(cut_and_trim(t.text(613)) + " csv"));
    grid->addWidget(c_->view_label, 0, 0);
    grid->addWidget(c_->view, 0, 1, 1, 2);
    grid->addWidget(c_->filter_label, 1, 0);
    grid->addWidget(c_->filter, 1, 1, 1, 2);
    grid->addWidget(search_label, 2, 0);
    grid->addWidget(c_->search, 2, 1, 1, 2);
    grid->addWidget(find, 3, 1);
    grid->addWidget(cancel, 3, 2);
    grid->addWidget(c_->expired, 4, 1);
    grid->addWidget(csv, 4, 2);
    // Shared by both combos, the search button and Enter in the search box. The choices are copied
    // into the values as well, because show_values writes the values back to the controls and
    // would otherwise restore the old ones. Clearing show_generated ends the special view that
    // follows a generator run.
    auto refresh = [this] {
        guarded("pltab_Click", [&] {
            PlaylistEditorValues& v = editing_.values();
            v.show_generated = false;
            v.view_choice = c_->view->currentIndex();
            v.filter_choice = c_->filter->currentIndex();
            v.search_text = from_qstring(c_->search->text());
            pltab_Click();
        });
    };
    connect(c_->view, &QComboBox::activated, this, refresh);
    connect(c_->filter, &QComboBox::activated, this, refresh);
    connect(find, &QPushButton::clicked, this, refresh);
    connect(c_->search, &QLineEdit::returnPressed, this, refresh);
    connect(cancel, &QPushButton::clicked, this, [this] {
        guarded("cmdannullaricercaplaylist_Click", [&] { cmdannullaricercaplaylist_Click(); });
    });
    connect(c_->expired, &QPushButton::clicked, this, [this] {
        guarded("cmdeliminaplaylistscadute_Click", [&] { cmdeliminaplaylistscadute_Click(); });
    });
    connect(csv, &QPushButton::clicked, this, [this] { cmdesportacsvricercaplaylist_Click(); });
}

void PlaylistEditorWindow::build_title_frame(QWidget* frame) {
    const LanguageTexts& t = lists_.tables().config.texts;
    auto* h = new QHBoxLayout(frame);
    h->setContentsMargins(4, 2, 4, 2);
    auto* boxes = new QGridLayout;
    boxes->addWidget(make_label(frame, "lbtitoloplaylist", to_qstring(cut_and_trim(t.text(67)) + ":")), 0, 0);
    c_->type_label = make_label(frame, "lbtipologiaplaylist", to_qstring(cut_and_trim(t.text(31)) + ":"));
    boxes->addWidget(c_->type_label, 2, 0);
    // Labels take grid rows 0 and 2, the boxes rows 1 and 3 (1 + 2 * i). Index 0 is the title and
    // index 1 the subtitle, as set_title expects.
    for (int i = 0; i < 2; ++i) {
        auto* box = make_control_at<QLineEdit>(frame, "tbtitoloplaylist", i);
        box->setMaxLength(32);
        // A title longer than the box shows whole in its tooltip.
        keep_size_elide_text(box);
        c_->titles[static_cast<std::size_t>(i)] = box;
        boxes->addWidget(box, 1 + 2 * i, 0);
        // textEdited reports typing but not setText, so showing a loaded playlist's title does not
        // count as a change by the operator.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            guarded("tbtitoloplaylist_KeyUp", [&] { editing_.set_title(i, from_qstring(text)); });
        });
    }
    h->addLayout(boxes, 1);
    auto* buttons = new QWidget(frame);
    buttons->setFixedSize(3 * (kButtonWidth + 4) + 4, 70);
    for (int i = 0; i < 3; ++i) {
        static constexpr const char* kPictures[] = {":caricaplaylist32grigio1", ":salva32grigio1",
                                                    ":duplica32grigio1"};
        static constexpr int kCaptions[] = {98, 99, 105};
        // Commands 63, 64 and 65 (load, save, save as a copy) stand at 4, 84 and 164, which the
        // container's width of 3 * 80 + 4 = 244 allows for.
        add_command_button(63 + i, buttons, kPictures[i], t.text(kCaptions[i]), 4 + i * (kButtonWidth + 4),
                           4);
    }
    h->addWidget(buttons);
}

// ---- page changes and file lists ---------------------------------------------------------------------

void PlaylistEditorWindow::pltab_Change() {
    // Adapts the visible controls to the page without reading files; pltab_Click does that. Since
    // it sets the visibility anew from the page number, it can be called repeatedly.
    guarded("pltab_Change", [&] {
        const int p = page();
        auto show_button = [this](int number, bool on) {
            if (auto it = c_->buttons.find(number); it != c_->buttons.end() && it->second)
                it->second->setVisible(on);
        };
        // Pages 1, 3 and 4 work with whole playlists. Minilists and podcasts have no subtitle,
        // options, days, date range or picture, so those controls are hidden on pages 2 and 5,
        // together with the choice of title.
        const bool playlist_page = p == 1 || p == 3 || p == 4;
        if (p >= 1 && p <= 5) {
            // Page 5 has no file list to load from or save to. A minilist can be loaded and saved,
            // but saving as a copy is offered on the playlist pages alone.
            show_button(63, p != 5);
            show_button(64, p != 5);
            show_button(65, playlist_page);
        }
        std::vector<QWidget*> playlist_controls{
            c_->type_label,      c_->titles[1], c_->date_frames[0],     c_->date_frames[1],
            c_->date_buttons[2], c_->picture,   c_->picture_buttons[0], c_->picture_buttons[1],
            c_->view_label,      c_->view};
        for (int i = 0; i < kOptionBoxes; ++i) {
            playlist_controls.push_back(c_->options[static_cast<std::size_t>(i)]);
            playlist_controls.push_back(c_->option_captions[static_cast<std::size_t>(i)]);
        }
        for (int i = 0; i < kDayBoxes; ++i) {
            playlist_controls.push_back(c_->days[static_cast<std::size_t>(i)]);
            playlist_controls.push_back(c_->day_captions[static_cast<std::size_t>(i)]);
        }
        for (QWidget* w : playlist_controls)
            if (w) w->setVisible(playlist_page);
        for (QWidget* w : {static_cast<QWidget*>(c_->filter_label), static_cast<QWidget*>(c_->filter),
                           static_cast<QWidget*>(c_->expired)})
            if (w) w->setVisible(p == 1 || p == 4);
        plparametritab_->setVisible(p != 5);
        editascaletta_ReSize();
    });
}

void PlaylistEditorWindow::pltab_Click() {
    // Reads the current page's file list again. The titles come first, because refilling that
    // combo can change the chosen title, which is part of the name pattern used to read the files.
    // Page 5 has no file list and is left out.
    guarded("pltab_Click", [&] {
        const int p = page();
        if (p < 1 || p > 4) return;
        const int list = p - 1;
        refresh_titles(list);
        const PlaylistEditorValues& v = editing_.values();
        // At index 0 the combo shows its caption for all titles, which is not a title itself, so
        // an empty string is passed instead.
        const std::string chosen =
            c_->view->currentIndex() > 0 ? from_qstring(c_->view->currentText()) : std::string();
        const std::string pattern = playlist_name_pattern(p, from_qstring(c_->search->text()), chosen);
        // The day filter takes effect on the playlists page; the other pages read their files with
        // filter 0. After a generator run, the filter for the playlists still to come replaces the
        // combo's choice until show_generated is cleared.
        int filter = 0;
        if (p == editor_page::playlists)
            filter = v.show_generated ? day_filter::still_to_come : c_->filter->currentIndex();
        refresh_file_list(list, pattern, filter);
        // Sorting has to follow refresh_file_list, which replaces all rows. Column 5 carries the
        // sort value of the first day.
        if (p == editor_page::playlists && v.show_generated) c_->files[0]->sort_by(5, true);
        if (p == editor_page::generator) refresh_generator_days();
    });
}

// Refills the combo of titles and finds the earlier choice again by its text, because a new or
// deleted playlist can shift the positions. When the title is gone, the choice falls back to 0,
// all titles. The minilist page has no such combo and keeps the entries as they are.
void PlaylistEditorWindow::refresh_titles(int list) {
    if (list == 1) return;
    try {
        const QString before = c_->view->currentText();
        const std::vector<std::string> titles = playlist_titles(list + 1);
        QSignalBlocker block(c_->view);
        c_->view->clear();
        c_->view->addItem(text_of(lists_.tables().config.texts, 608));
        int chosen = 0;
        for (const std::string& title : titles) {
            c_->view->addItem(to_qstring(title));
            if (to_qstring(title) == before) chosen = c_->view->count() - 1;
        }
        c_->view->setCurrentIndex(chosen);
        // The position may have moved, so it is stored at once; otherwise the next show_values
        // would select whatever title now stands at the old index.
        editing_.values().view_choice = chosen;
    } catch (...) {
        log_procedure_error("aggiorna cbvisualizzaplaylist");
    }
}

// Replaces the rows of a list and selects the earlier row again by its file name, since its
// position may differ after the reading. Of several selected rows one is restored. The rows are
// replaced after the files have been read, so an error in the reading leaves the old rows in
// place.
void PlaylistEditorWindow::refresh_file_list(int list, const std::string& pattern, int filter) {
    ListView* view = elencoplaylist(list);
    if (!view) return;
    try {
        const int remembered_row = view->selected_row();
        const std::string remembered = remembered_row >= 0 ? view->rows().tag(remembered_row) : std::string();
        const std::vector<PlaylistFileRow> files =
            list_playlist_files(list + 1, pattern, filter, today_day_number(), editing_.day_context());
        std::vector<ListRow> rows;
        rows.reserve(files.size());
        for (const PlaylistFileRow& f : files) {
            ListRow r;
            if (list == 1) {
                r.texts = {to_qstring(f.columns[0]), to_qstring(f.columns[5]), to_qstring(f.columns[6])};
            } else {
                for (const std::string& text : f.columns) r.texts.push_back(to_qstring(text));
            }
            // The tag holds the file name and is what the rest of the window works with: the
            // selection, the right-click menu, the generator's templates and the search for the
            // remembered row.
            r.tag = f.file_name;
            r.text = f.colours.text;
            r.back = f.colours.back;
            rows.push_back(std::move(r));
        }
        view->rows().set_rows(std::move(rows));
        // Without a remembered name, or when the file is no longer listed, the result is negative
        // and no row is selected.
        const int again = remembered.empty() ? -1 : view->rows().find_tag(remembered);
        if (again >= 0) view->select_only(again);
    } catch (...) {
        log_procedure_error("aggiorna lista playlist " + std::to_string(list));
    }
}

// Fills both day combos from today's date, with the day number as each item's data for
// cmdgeneratoreplaylist_Click. The position is kept, not the date, so a choice moves along when
// the list of days starts later than before. At the first filling the first combo stands at
// position 0 and the second at 6, a range of seven entries.
void PlaylistEditorWindow::refresh_generator_days() {
    QComboBox* from = c_->day_from;
    QComboBox* to = c_->day_to;
    const int from_index = from->currentIndex(), to_index = to->currentIndex();
    QSignalBlocker block_from(from), block_to(to);
    from->clear();
    to->clear();
    for (std::int32_t day : generator_days(today_day_number())) {
        const QString text = to_qstring(format_date_serial(day, "ddd dd mmm"));
        from->addItem(text, day);
        to->addItem(text, day);
    }
    from->setCurrentIndex(from_index >= 0 ? from_index : 0);
    to->setCurrentIndex(to_index >= 0 ? to_index : 6);
}

// Empties the lists of pages 1 to 3; the generator page's templates stay. The test for nullptr
// allows the call before the window is built.
void PlaylistEditorWindow::clear_file_lists() {
    for (int i = 0; i < 3; ++i)
        if (ListView* v = elencoplaylist(i)) v->rows().clear_rows();
}

std::vector<std::string> PlaylistEditorWindow::selected_files(int list) const {
    std::vector<std::string> names;
    if (ListView* v = elencoplaylist(list))
        for (int row : v->selected_rows()) names.push_back(v->rows().tag(row));
    return names;
}

// Copies the selected row's file name into the values, where the commands look for it, so it has
// to run before a command that works on the selected file. With no selection, or on page 5, the
// name becomes empty and no earlier one is left behind.
void PlaylistEditorWindow::take_selection() {
    std::string file;
    if (ListView* v = elencoplaylist(page() - 1)) {
        const int row = v->selected_row();
        if (row >= 0) file = v->rows().tag(row);
    }
    editing_.values().selected_file = file;
}

// Opens the menu for the selected files, or nothing when none is selected. The list index becomes
// a page number again for file_list_menu.
void PlaylistEditorWindow::elencoplaylist_tastodestro(int list) {
    guarded("elencoplaylist_tastodestro", [&] {
        const std::vector<std::string> names = selected_files(list);
        if (!names.empty()) editing_.file_list_menu(list + 1, names);
    });
}

// Column numbers arrive counted from 1. In the seven-column lists the two date columns are sorted
// by the narrow columns 5 and 6, since dates written as text do not sort by time: a click on
// column 4 gives c = 3 and sorts by 5, a click on column 5 gives c = 4 and sorts by 6. Minilists
// have three columns and need no such shift. Afterwards the first row becomes the current one and
// is scrolled into view.
void PlaylistEditorWindow::elencoplaylist_ColumnClick(int list, int column) {
    ListView* v = elencoplaylist(list);
    if (!v || column < 1) return;
    int c = column - 1;
    if (list != 1 && (c == 3 || c == 4)) c += 2;
    v->sort_by(c, true);
    if (v->rows().row_count() > 0) {
        v->set_current_row(0);
        v->ensure_row_visible(0);
    }
}

// Values and controls are both reset: pltab_Click reads the controls, and show_values would bring
// back whatever the values still held.
void PlaylistEditorWindow::cmdannullaricercaplaylist_Click() {
    PlaylistEditorValues& v = editing_.values();
    v.view_choice = v.filter_choice = 0;
    v.search_text.clear();
    v.show_generated = false;
    set_combo_index(c_->view, 0);
    set_combo_index(c_->filter, 0);
    c_->search->clear();
    pltab_Click();
}

// Exports the list as it stands on the screen, with its current filter and order, without reading
// the files again. It serves pages 1 to 3 and does nothing on the others.
void PlaylistEditorWindow::cmdesportacsvricercaplaylist_Click() {
    const int p = page();
    if (p < 1 || p > 3) return;
    const LanguageTexts& t = lists_.tables().config.texts;
    const std::string base = p == 1 ? t.text(15) : p == 2 ? std::string("Minilist") : t.text(829);
    const std::string path = file_list_csv_path(base, today());
    try {
        ListView* v = elencoplaylist(p - 1);
        std::vector<int> columns;
        std::vector<std::string> captions;
        for (int c = 0; c < v->rows().column_count(); ++c) {
            const QString caption = v->rows().column(c).caption;
            // Columns without a caption hold sort values and are left out. Of the seven playlist
            // columns five remain if their captions have text, of the three minilist columns one.
            // The kept column numbers are used again for the rows, so captions and texts stay
            // aligned.
            if (caption.trimmed().isEmpty()) continue;
            columns.push_back(c);
            captions.push_back(from_qstring(caption));
        }
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < v->rows().row_count(); ++r) {
            std::vector<std::string> texts;
            for (int c : columns) texts.push_back(from_qstring(v->rows().text(r, c)));
            rows.push_back(std::move(texts));
        }
        ErrorInfo error;
        // When the file cannot be written, the operator gets a message with the path and the
        // details go to the log. The path is then neither remembered in last_csv_ nor opened.
        if (!write_file_list_csv(path, captions, rows, &error)) {
            editing_.messages().show_message(t.text(613), t.text(191) + "\r\n" + path, kMessageErrorKind);
            write_debug_log("CSV " + path + ": " + error_report_text(error));
            return;
        }
        last_csv_ = path;
        hooks_.open_file(path);
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        editing_.messages().show_message(
            t.text(1014), t.text(629) + "\r\n" + path + "\r\n" + error_report_text(info), kMessageErrorKind);
    }
}

// Marks the expired playlists and deletes nothing; the operator does that from the right-click
// menu. The selection is set anew for all rows, so rows that are not expired lose an earlier mark.
// The dates are taken from the texts of columns 3 and 4, which the seven-column lists have.
void PlaylistEditorWindow::cmdeliminaplaylistscadute_Click() {
    const int p = page();
    ListView* v = elencoplaylist(p - 1);
    if (!v) return;
    const std::int32_t today = today_day_number();
    for (int r = 0; r < v->rows().row_count(); ++r) {
        const bool expired =
            file_row_expired(from_qstring(v->rows().text(r, 3)), from_qstring(v->rows().text(r, 4)), today);
        v->set_selected(r, expired);
    }
}

void PlaylistEditorWindow::cmdgeneratoreplaylist_Click() {
    // The day combos are empty, with index -1, until the generator page has been read once, so
    // they are filled here if that has not happened.
    if (!c_->day_from || c_->day_from->currentIndex() < 0 || c_->day_to->currentIndex() < 0) {
        refresh_generator_days();
    }
    const std::int32_t first = c_->day_from->currentData().toInt();
    const std::int32_t last = c_->day_to->currentData().toInt();
    std::vector<std::string> templates;
    // All rows of the generator's list serve as templates, whether selected or not. A search text
    // or a chosen title that shortens the list therefore also limits what is generated.
    if (ListView* v = elencoplaylist(3))
        for (int r = 0; r < v->rows().row_count(); ++r) templates.push_back(v->rows().tag(r));
    editing_.run_generator(first, last, templates);
}

// ---- the values and the layout -----------------------------------------------------------------------

void PlaylistEditorWindow::date_button(int label) {
    const PlaylistEditorValues& v = editing_.values();
    const std::int32_t day = label == 18 ? v.first_day : v.last_day;
    // The picker answers later through the call-back, with the label it was opened for. The values
    // are shown again after that because set_range_day may also have moved the other end of the
    // range.
    hooks_.open_date_picker(label, day, [this](int n, std::int32_t chosen) {
        guarded("okdata_Click", [&] {
            editing_.set_range_day(n, chosen);
            show_values();
        });
    });
}

// Copies the values into the controls, in that direction alone. While it runs, showing_ keeps the
// two tab handlers from writing back, and it has to be cleared on the error path too, or the tabs
// would stop reacting to the operator.
void PlaylistEditorWindow::show_values() {
    if (!form_) return;
    showing_ = true;
    try {
        const PlaylistEditorValues& v = editing_.values();
        set_tag(form_, v.caption);
        set_combo_index(c_->hours[0], v.first_hour);
        set_combo_index(c_->hours[1], v.last_hour);
        for (int i = 0; i < 2; ++i) {
            const QString text = to_qstring(i == 0 ? v.title : v.subtitle);
            // The text is set just when it differs, because setText moves the cursor to the end
            // and would disturb the operator while typing.
            if (c_->titles[static_cast<std::size_t>(i)]->text() != text)
                c_->titles[static_cast<std::size_t>(i)]->setText(text);
        }
        // setChecked does not emit clicked, so neither the day boxes nor the option boxes below
        // report a change here.
        for (int i = 0; i < kDayBoxes; ++i)
            c_->days[static_cast<std::size_t>(i)]->setChecked(v.days[static_cast<std::size_t>(i)]);
        for (int i = 0; i < kOptionBoxes; ++i)
            c_->options[static_cast<std::size_t>(i)]->setChecked(v.options[static_cast<std::size_t>(i)]);
        const std::int32_t days[2] = {v.first_day, v.last_day};
        for (int d = 0; d < 2; ++d) {
            Label* label = c_->date_labels[static_cast<std::size_t>(d)];
            label->setText(to_qstring(PlaylistEditing::date_caption(days[d])));
            set_tag(label, days[d] > 0 ? std::to_string(days[d]) : std::string());
        }
        show_picture();
        c_->generator_day->setText(to_qstring(v.generator_day));
        // The generator's button is disabled during a run, and its tag "1" marks the run for those
        // who look at the button.
        c_->generator->setEnabled(!v.generator_running);
        set_tag(c_->generator, v.generator_running ? "1" : "");
        if (plparametritab_->currentIndex() != v.parameters_page - 1)
            plparametritab_->setCurrentIndex(v.parameters_page - 1);
        set_combo_index(c_->view, v.view_choice);
        set_combo_index(c_->filter, v.filter_choice);
        if (from_qstring(c_->search->text()) != v.search_text) c_->search->setText(to_qstring(v.search_text));
        show_total(v.total_caption);
        // The tab's own handler is held back by showing_, so pltab_Change is called by hand, once
        // the flag is cleared. For example, page 4 with the tab at index 0 moves the tab to index
        // 3 and then adapts the controls. The file list is not read here; that takes a call of
        // pltab_Click.
        const bool page_changed = pltab_->currentIndex() != v.page - 1;
        if (page_changed) pltab_->setCurrentIndex(v.page - 1);
        showing_ = false;
        if (page_changed) pltab_Change();
    } catch (...) {
        showing_ = false;
        log_procedure_error("visualizzaproprietaplaylist");
    }
}

// The label's tag remembers the path shown last, so the frequent calls from show_values do not
// load the picture again while the path stays the same. An empty path or a file that cannot be
// loaded gives an empty pixmap, which clears the label. Proportions are kept: 600 by 300 pixels
// become 180 by 90 in the box of 180.
void PlaylistEditorWindow::show_picture() {
    const std::string file = editing_.values().picture_file;
    if (tag(c_->picture) == file) return;
    set_tag(c_->picture, file);
    QPixmap picture;
    if (!file.empty() && picture.load(file_system_name(file)))
        picture = picture.scaled(c_->picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    c_->picture->setPixmap(picture);
}

void PlaylistEditorWindow::show_total(const std::string& caption) {
    if (c_->clock) c_->clock->setText(to_qstring(caption));
}

// Keeps the call-back until the answer arrives as a second click on the first picture button,
// whose handle the chooser receives. A new call replaces a call-back that is still waiting.
void PlaylistEditorWindow::choose_picture(std::function<void(const std::string& path)> then) {
    picture_chosen_ = std::move(then);
    if (c_->picture_buttons[0]) hooks_.open_picture_chooser(window_handle(c_->picture_buttons[0]));
}

void PlaylistEditorWindow::focus_title() {
    if (c_->titles[0]) c_->titles[0]->setFocus();
}

// Posts the click, so the command runs after the current one has returned and not inside it. The
// generator's button is an ordinary push button outside the map and needs its own case. A number
// without a button does nothing.
void PlaylistEditorWindow::click_command(int command) {
    if (command == kGeneratorCommand) {
        if (c_->generator) post_click(c_->generator);
        return;
    }
    auto it = c_->buttons.find(command);
    if (it != c_->buttons.end() && it->second) post_click(it->second->face());
}

// Handles search (140) and clear (141) for the edit list's filter. The search button's toggled
// state is the filter's on and off switch: clearing turns it off, searching with text turns it on
// or leaves it on, and searching with an empty or blank box turns it off. The box is emptied
// before has_text is worked out, so that the test sees the new content.
void PlaylistEditorWindow::filter_command(int command) {
    auto it = c_->buttons.find(140);
    CommandButton* search = it != c_->buttons.end() ? it->second.data() : nullptr;
    if (command == 141 && filter_box_) filter_box_->clear();
    const bool has_text = filter_box_ && !cut_and_trim(from_qstring(filter_box_->text())).empty();
    if (search) {
        if (command == 141 || (search->toggled() && !has_text)) {
            search->set_toggled(false);
        } else if (has_text) {
            search->set_toggled(true);
        }
        show_toggle_state(search);
    }
    // The list is displayed again in all cases, so that changed text takes effect even when the
    // button was already on.
    lists_.display_playlist(1);
}

// No value means that the list is shown unfiltered. The text is read from the box at the time of
// the call and returned untrimmed, so spaces around a word are part of the filter.
std::optional<std::string> PlaylistEditorWindow::playlist_filter() const {
    auto it = c_->buttons.find(140);
    CommandButton* search = it != c_->buttons.end() ? it->second.data() : nullptr;
    if (!search || !search->toggled() || !filter_box_) return std::nullopt;
    return from_qstring(filter_box_->text());
}

void PlaylistEditorWindow::editascaletta_ReSize() {
    // Errors are caught here because this also runs from eventFilter, and Qt does not support
    // exceptions that leave an event handler.
    try {
        if (form_ && edit_view_) edit_view_->fill_last_column(kLastColumnTwips);
    } catch (...) {
        log_procedure_error("editascaletta_ReSize");
    }
}

// Only watches the edit list's resizing. The base class's result is returned so that the event
// still reaches the list itself.
bool PlaylistEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == edit_view_) editascaletta_ReSize();
    return QObject::eventFilter(watched, event);
}

}  // namespace vorna
