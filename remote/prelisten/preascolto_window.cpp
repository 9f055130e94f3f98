// The pre-listen window: building it, its resize rules, opening and showing the pre-listen object,
// its covers, the waveform view, its modes and pictures, and the play-position display.
#include "remote/prelisten/preascolto_window.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/form.h"
#include "platform/forms/list_view.h"
#include "platform/forms/pictures.h"
#include "platform/forms/text_fit.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/audio_texts.h"
#include "remote/playlists/list_view_adoption.h"
#include "remote/prelisten/audio_editing.h"
#include "remote/prelisten/cue_preview.h"
#include "remote/prelisten/midstream_kinds.h"
#include "remote/prelisten/preascolto_controls_window.h"
#include "remote/prelisten/prelisten_page_parts.h"
#include "remote/prelisten/prelisten_tabs_window.h"
#include "remote/settings/label_picture_window.h"
#include "remote/settings/message_window.h"
#include "remote/settings/picture_helpers.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/program_window.h"
#include "remote/settings/styled_controls.h"
#include "remote/settings/window_placement.h"
#include "remote/songs/song_covers.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/studiolink/upload_queue.h"

namespace vorna {

namespace {

// Builds the pre-listen window once, then opens one element after another in it and shows its song
// fields, covers, waveform and play position. apri_preascolto saves the old edits, empties the
// window, takes the element, opens its media and asks for a view. set_waveform_view stores that
// view, places the markers and starts the drawing, whose picture comes back through
// waveform_ready. The view, its end sync, the midstream table and the changed marks live in the
// object's tables. The waveform panel's tag holds the handle of the channel drawn, which resizing
// and the position marker rely on.
constexpr int kMinimumWidth = 394;
constexpr colorref kStartColour = rgb(171, 35, 151);
constexpr colorref kEndColour = rgb(0, 0, 140);

// The colours of lbcuepoint (i) and its caption lbcuepoint2 (i).
constexpr std::array<colorref, 8> kMarkerColours = {rgb(255, 255, 255), kStartColour,    rgb(180, 0, 0),
                                                    rgb(0, 64, 0),      rgb(0, 64, 0),   rgb(180, 0, 0),
                                                    kEndColour,         rgb(20, 250, 50)};

// The language text of a marker or wave button (cue_caption_text); 0 for an index without one.
int cue_caption(int index) {
    // Marker lines ask with 0 to 6 and wave buttons with 1 to 7. Marker 0, the play position, has
    // no text and so keeps an empty caption.
    switch (index) {
        case 1:
        case 11:
            return 617;
        case 2:
        case 12:
            return 171;
        case 3:
            return 170;
        case 4:
        case 14:
            return 362;
        case 5:
        case 15:
            return 832;
        case 6:
        case 16:
            return 618;
        case 7:
        case 17:
            return 98;
        case 13:
            return 234;
        default:
            return 0;
    }
}

std::string time_text(float seconds) { return nascondizeri(sectotime(seconds), true); }

// A control at its place with its own background and text colours.
template <class W>
W* placed(W* w, const QRect& place, colorref back, colorref text) {
    w->setGeometry(place);
    set_colours(w, back, text);
    // Without this a child widget lets its parent show through, and the colour just set would not
    // be seen.
    w->setAutoFillBackground(true);
    return w;
}

}  // namespace

PreascoltoLayout spot_prelisten_layout() {
    PreascoltoLayout l;
    // Pages left out only lose their tab button; the numbering stays. Page 2 has to be in the list
    // because building the window selects it.
    l.pages = {1, 2, 10};
    l.video_import_page = false;
    l.fade_slider_minimum = -100;
    l.minimum_height = 660;
    return l;
}

// Only stores what it is given; no control exists until build_prelisten_window. The control
// pointers are null until then, which is why many methods test the form or a pointer first.
PreascoltoWindow::PreascoltoWindow(PrelistenObject& object, PrelistenWaveform& waveform,
                                   PrelistenSaving& saving, SettingsState& config,
                                   ProgramWindow& program_window, PreascoltoParts parts,
                                   PreascoltoLayout layout)
    : object_(object),
      waveform_(waveform),
      saving_(saving),
      config_(config),
      program_window_(program_window),
      parts_(parts),
      layout_(std::move(layout)),
      c_(std::make_unique<Controls>()) {}

bool PreascoltoWindow::prelisten_meters_visible() { return form_ && form_->isVisible(); }

int PreascoltoWindow::meter_value(int meter) {
    // Meters 6 and 7 are the array's slots 0 and 1. Any other number, or a call before the window
    // is built, gives 0.
    QProgressBar* bar = meter == 6 || meter == 7 ? c_->vumeter[static_cast<std::size_t>(meter - 6)] : nullptr;
    return bar ? bar->value() : 0;
}

void PreascoltoWindow::set_meter_value(int meter, int value) {
    if (QProgressBar* bar =
            meter == 6 || meter == 7 ? c_->vumeter[static_cast<std::size_t>(meter - 6)] : nullptr)
        bar->setValue(value);
}

void PreascoltoWindow::set_meter_label_colour(int meter, std::uint32_t back_colour) {
    if (Label* side = meter == 6 || meter == 7 ? c_->lbvumeter[static_cast<std::size_t>(meter - 6)] : nullptr)
        set_back_colour(side, back_colour);
}

PreascoltoWindow::~PreascoltoWindow() {
    // The timers go first because their handlers capture this object and use the form. Deleting
    // the form then deletes its child controls.
    position_timer_.reset();
    aggiornawave_.reset();
    tmcopertinapreascolto_.reset();
    delete form_.data();
}

// The first two timers work as one-shots: their handlers switch them off again and a later restart
// starts a new wait. The position timer repeats every 50 ms, about 20 times a second, until its
// handler finds nothing playing.
void PreascoltoWindow::make_timers() {
    aggiornawave_ = std::make_unique<NamedTimer>("aggiornawave", 500);
    aggiornawave_->set_handler([this] { aggiornawave_Timer(); });
    tmcopertinapreascolto_ = std::make_unique<NamedTimer>("tmcopertinapreascolto", 1000);
    tmcopertinapreascolto_->set_handler([this] { tmcopertinapreascolto_Timer(); });
    position_timer_ = std::make_unique<NamedTimer>("update_prelisten_position", 50);
    position_timer_->set_handler([this] { update_prelisten_position(); });
}

void PreascoltoWindow::start_position_timer() {
    if (position_timer_) position_timer_->set_enabled(true);
}

std::string PreascoltoWindow::text(int n) const { return cut_and_trim(config_.texts.text(n)); }

Form* PreascoltoWindow::preascolto() const { return form_; }
QWidget* PreascoltoWindow::window() { return form_; }
QWidget* PreascoltoWindow::wavepreview() const { return c_->wavepreview; }

// The view in seconds. Start and end both 0 mean that no view has been chosen yet for this
// element.
WaveView PreascoltoWindow::view() const {
    const PrelistenTables& t = object_.tables();
    return {t.view_start, t.view_end};
}

audio::Handle PreascoltoWindow::shown_channel() const {
    if (!c_->wavepreview) return 0;
    const std::string t = tag(c_->wavepreview);
    if (t.empty()) return 0;
    // stoul throws on text that is no number; such a tag counts as no channel, the same as an
    // empty one.
    try {
        return static_cast<audio::Handle>(std::stoul(t));
    } catch (...) {
        return 0;
    }
}

// ---- building ------------------------------------------------------------------------------------

void PreascoltoWindow::build_prelisten_window() {
    // Built only once. Closing merely hides the form, so each opening may call this and finds the
    // same controls again.
    if (form_) return;
    QWidget* main = program_window_.owner_window();
    form_ = new Form("preascolto", main);
    form_->set_hide_on_close(true);
    form_->resize(1034, 682);
    // The window's captions are white: its background is the dark one they are made for, whatever the
    // owner's (the spot program's main window is light).
    set_colours(form_, colour_dark_back, colour_white);
    form_->setAutoFillBackground(true);
    form_->setWindowTitle(to_qstring(text(101)));
    form_->setWindowIcon(picture_icon(":preascolto24-icona", 24));
    set_font_size(form_, 9);
    form_->set_resize_handler([this] { preascolto_ReSize(); });
    // The window is kept built: a close request runs the close button and only hides it.
    form_->set_close_handler([this](bool& cancel) {
        cancel = true;
        preascolto_Close();
    });

    c_->preascoltofondo = make_control<QStatusBar>(form_, "preascoltofondo");
    c_->preascoltofondo->setSizeGripEnabled(false);
    c_->preascoltofondo->setFixedHeight(22);
    build_video_frame();
    build_waveform_frame();
    pretab0_ = new PrelistenTabStrip("pretab0", 2, 26, form_);
    pretab0_->setGeometry(form_->width() - 376, 2, 374, 176);
    build_pretab0_pages();
    pretab1_ = new PrelistenTabStrip("pretab1", 5, 26, form_);
    pretab1_->setGeometry(form_->width() - 376, 184, 374, 352);
    build_pretab1_pages();
    // Tabs are numbered from 1. The hidden pages are still built, so code that fills their
    // controls needs no special case for a layout.
    for (int tab = 1; tab <= pretab1_->count(); ++tab)
        if (std::find(layout_.pages.begin(), layout_.pages.end(), tab) == layout_.pages.end())
            pretab1_->tab_button(tab)->setVisible(false);
    if (!layout_.video_import_page) pretab0_->tab_button(2)->setVisible(false);
    // The layout's lower bound can only be applied here, after the pages have created the slider.
    if (c_->slidersfumata) c_->slidersfumata->setMinimum(layout_.fade_slider_minimum);
    pretab1_->set_current(2);
    build_button_bar();
    bind_cue_controls();
    bind_page_controls();
    if (page_parts_) page_parts_->bind(form_);
    // Set only when every control exists. A resize event during the building reaches
    // preascolto_ReSize, which would otherwise use controls that are still null.
    built_ = true;
    restore_window_placement(form_, kPlacementKey, program_name(), "Preascolto");
    // Called directly because the resize events so far were ignored, and restoring the placement
    // need not change the size.
    preascolto_ReSize();
}

void PreascoltoWindow::build_video_frame() {
    // These places are only starting values; preascolto_ReSize works out the frame's position and
    // size from the window.
    QFrame* f = c_->frvideopreview = placed(make_control<QFrame>(form_, "frvideopreview"), {2, 0, 480, 284},
                                            back_colour(form_), colour_white);
    c_->lbavvisosostitutivo = placed(make_control<Label>(f, "lbavvisosostitutivo", to_qstring(text(1010))),
                                     {4, 10, 300, 20}, colour_black, colour_white);
    auto red_label = [f](const char* name, int left) {
        Label* l = placed(make_control<Label>(f, name), {left, 10, 80, 20}, rgb(180, 0, 0), colour_white);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    c_->lbmostratempo = red_label("lbmostratempo", 308);
    c_->lbintrovideostatico = red_label("lbintrovideostatico", 392);
    c_->lbintrovideostatico->hide();
    c_->seekintrovideostatico = make_control<SpinButtons>(f, "seekintrovideostatico", Qt::Horizontal);
    c_->seekintrovideostatico->setGeometry(426, 10, 50, 20);
    c_->videoplayer = new Label(f);
    name_control(c_->videoplayer, "videoplayer", 22);
    c_->videoplayer->setGeometry(4, 34, 472, 248);
    set_back_colour(c_->videoplayer, rgb(100, 80, 100));
    c_->videoplayer->setAutoFillBackground(true);
    c_->videoplayer->setAlignment(Qt::AlignCenter);
}

void PreascoltoWindow::build_waveform_frame() {
    // The height of 326 is kept for good: the resize rules move this frame and change its width
    // but read its height from here.
    QFrame* f = c_->frwavepreview = placed(make_control<QFrame>(form_, "frwavepreview"), {2, 284, 480, 326},
                                           back_colour(form_), colour_white);
    c_->lbfrwavepreview = make_control<Label>(f, "lbfrwavepreview", to_qstring(text(1100)));
    c_->lbfrwavepreview->setGeometry(4, 10, 472, 20);
    set_text_colour(c_->lbfrwavepreview, colour_white);

    // The markers and time labels are children of this panel, so their x positions are panel
    // positions: 0 is the left edge of the picture.
    Label* w = c_->wavepreview = new Label(f);
    name_control(w, "wavepreview", 0);
    w->setGeometry(4, 40, 472, 230);
    w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    w->setPixmap(picture(":waveback", QSize(472, 230)));
    // Moves are reported without a pressed button only with tracking on; the event filter
    // installed next receives the wheel.
    w->setMouseTracking(true);
    w->installEventFilter(this);

    c_->lbwavepreview = placed(make_control<Label>(w, "lbwavepreview", to_qstring(text(1102))),
                               {40, 0, 392, 20}, rgb(37, 37, 37), colour_green);
    c_->lbwavepreview->setAlignment(Qt::AlignCenter);
    c_->lbiniziowave =
        placed(make_control<Label>(w, "lbiniziowave"), {0, 0, 40, 20}, kStartColour, colour_white);
    c_->lbiniziowave->hide();
    c_->lbfinewave = placed(make_control<Label>(w, "lbfinewave"), {428, 0, 40, 20}, kEndColour, colour_white);
    c_->lbfinewave->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c_->lbfinewave->hide();

    for (int i = 0; i <= 7; ++i) {
        Label* line = lbcuepoint_.create(i, w);
        line->setGeometry(0, 0, 2, 230);
        line->setMouseTracking(true);  // a line under the mouse is the one a click means
        set_back_colour(line, kMarkerColours[static_cast<std::size_t>(i)]);
        line->setAutoFillBackground(true);
        Label* caption = lbcuepoint2_.create(i, w);
        // Odd captions stand in the top row and even ones 20 pixels lower, so two neighbouring
        // cues such as 1 and 2 can be close without covering each other's names.
        caption->setGeometry(0, i % 2 == 1 ? 0 : 20, 30, 20);
        set_colours(caption, kMarkerColours[static_cast<std::size_t>(i)],
                    i == 7 ? colour_black : colour_white);
        caption->setAutoFillBackground(true);
        if (i == 7) caption->setAlignment(Qt::AlignCenter);
        if (const int n = cue_caption(i); n != 0 && i <= 6) caption->setText(to_qstring(text(n)));
        // A cue's caption is as wide as its name; the fade's spans the room between its markers.
        if (i <= 6)
            caption->resize(std::max(30, caption->sizeHint().width()), 20);
        else
            keep_size_elide_text(caption);
        caption->hide();
        if (i >= 1) line->hide();
    }
    // One marker for each of the 101 table entries, with the entry's number as its index, so a
    // click or key on a marker leads straight to its entry. At y 206 a 24 pixel picture ends on
    // the panel's lower edge at 230.
    for (int i = 0; i <= 100; ++i) {
        Label* m = imgmidstream_.create(i, w);
        m->setGeometry(0, 206, 24, 24);
        set_picture(m, ":midstream", 24);
        set_back_colour(m, colour_dark_back);
        m->setAutoFillBackground(true);
        m->hide();
    }
    for (int n = 1; n <= 11; ++n) {
        QPushButton* b = cmdwavepreview_.create(n, f);
        b->setFixedSize(77, 28);
        static constexpr const char* kPictures[] = {":zoom_in", ":zoom_out", ":view_previous", ":view_next"};
        if (n >= 8) {
            // Buttons 8 to 11 carry pictures, so button n takes element n - 8; the seven before
            // them carry words.
            set_picture(b, kPictures[n - 8], 28);
        } else {
            b->setText(to_qstring(text(cue_caption(n))));
            if (n <= 6) b->setToolTip(to_qstring(text(414)));
        }
        // Buttons 1 to 6 stand at 40 + 230 + 24 = 294, under the panel, with room above them for
        // their step buttons at 272. Buttons 7 to 11 stand at 40 - 28 - 2 = 10, above it.
        const int top = n <= 6 ? 40 + 230 + 24 : 40 - 28 - 2;
        // The x given here holds only until the first resize, which places the buttons from the
        // right edge.
        b->move(4 + ((n - 1) % 6) * 79, top);
        if (n <= 6) {
            // The step pair of cue n has index n + 6, so the pairs run from 7 to 12. show_cue_time
            // accepts both numberings.
            SpinButtons* s = seekpreascolto_.create(n + 6, f, Qt::Horizontal);
            s->setGeometry(b->x(), top - 22, 77, 20);
            s->setToolTip(to_qstring(text(336)));
        }
    }
    cmdwavepreview_.bind(&QPushButton::clicked, "cmdwavepreview_Click",
                         [this](int index) { cmdwavepreview_Click(index); });
    c_->cbmodowave = make_control<QListWidget>(f, "cbmodowave");
    // The row of a mode is the value stored in the waveform_mode setting, so the order of these
    // texts must not change: row 1 follows the play position, row 2 loops the view and row 3 stops
    // at its end.
    for (int n : {1087, 1088, 1089, 203}) c_->cbmodowave->addItem(to_qstring(text(n)));
    // The bounds keep a stored value outside the four rows from leaving the list without a
    // selection.
    c_->cbmodowave->setCurrentRow(std::clamp<int>(config_.settings->waveform_mode, 0, 3));
    set_colours(c_->cbmodowave, colour_black, colour_green);
    set_font_size(c_->cbmodowave, 10);
    c_->cbmodowave->setGeometry(0, 272, 152, 50);
    // itemClicked comes only from the user; setting the row from code, as the view buttons do,
    // does not run cbmodowave_Click.
    QObject::connect(c_->cbmodowave, &QListWidget::itemClicked, form_,
                     [this] { guarded("cbmodowave_Click", [&] { cbmodowave_Click(); }); });
    c_->lbmodowave = make_control<Label>(f, "lbmodowave", to_qstring(text(472)));
    c_->lbmodowave->setGeometry(0, 272, 76, 20);
    c_->lbmodowave->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    set_text_colour(c_->lbmodowave, colour_white);
}

void PreascoltoWindow::build_button_bar() {
    QLabel* bar = c_->imgpulsantipreascolto = make_control<QLabel>(form_, "imgpulsantipreascolto");
    bar->setGeometry(form_->width() - 376, 536, 374, 84);
    set_back_colour(bar, back_colour(form_));
    bar->setAutoFillBackground(true);
    int left = 0;
    // The lambda shares left with this function and moves it on by 83 (81 and a gap of 2) after
    // each button. The order of the calls is therefore the order on the screen, at 0, 83, 166 and
    // 249, and the step buttons follow at 332.
    auto button = [&](const char* name, const char* caption_name, const char* picture_name,
                      int caption_text) {
        QPushButton* b = make_control<QPushButton>(bar, name);
        b->setGeometry(left, 6, 81, 36);
        if (picture_name) {
            set_picture(b, picture_name, 32);
        } else {
            b->setText(to_qstring(text(caption_text)));
        }
        if (caption_name) {
            Label* l = make_control<Label>(bar, caption_name, to_qstring(text(caption_text)));
            l->setGeometry(left, 42, 81, 40);
            l->setWordWrap(true);
            l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            set_text_colour(l, colour_grey_caption);
        }
        left += 83;
        return b;
    };
    c_->cmdpreascoltoeditor = button("cmdpreascoltoeditor", "lbpreascoltoeditor", ":audioeditor32", 516);
    c_->cmdaprivideostatico = button("cmdaprivideostatico", "lbaprivideostatico", ":video_32", 962);
    c_->cmdeliminavideostatico =
        button("cmdeliminavideostatico", "lbeliminavideostatico", ":videodelete", 1182);
    c_->preascoltochiudi = button("preascoltochiudi", nullptr, nullptr, 2);
    QObject::connect(c_->preascoltochiudi, &QPushButton::clicked, form_,
                     [this] { guarded("preascoltochiudi_Click", [&] { preascoltochiudi_Click(); }); });
    c_->pscorri = make_control<SpinButtons>(bar, "pscorri", Qt::Vertical);
    c_->pscorri->setGeometry(left, 4, 40, 76);
    c_->pscorri->setToolTip(to_qstring(text(306)));
}

// ---- resizing ------------------------------------------------------------------------------------

void PreascoltoWindow::preascolto_ReSize() {
    // Resize events arrive while the window is still being built; until then some controls used
    // below do not exist.
    if (!built_ || !form_) return;
    try {
        Controls& c = *c_;
        // 1. The smallest size.
        const QRect outer = form_->frameGeometry();
        const int least_height = layout_.minimum_height;
        if (outer.width() < kMinimumWidth || outer.height() < least_height) {
            // The minimum applies to the window with its borders, while resize takes the inside,
            // so the borders are subtracted. With 14 pixels of borders and a least width of 394,
            // the inside becomes 380.
            const int dw = outer.width() - form_->width(), dh = outer.height() - form_->height();
            form_->resize(std::max(outer.width(), kMinimumWidth) - dw,
                          std::max(outer.height(), least_height) - dh);
            return;  // the resize event of the new size runs the rules
        }
        const int W = form_->width(), H = form_->height();
        QWidget* bar = c.imgpulsantipreascolto;
        const int status = c.preascoltofondo->height();
        c.preascoltofondo->setGeometry(0, H - status, W, status);
        // 2. - 6.
        c.frwavepreview->move(c.frwavepreview->x(), H - c.frwavepreview->height() - 24);
        // The right column is stacked from the bottom up: the bar over the status bar, pretab1 on
        // the bar, pretab0 on pretab1. Each step reads the position the one before has just set,
        // so their order matters.
        bar->move(bar->x(), H - bar->height() - status - 2);
        pretab1_->move(pretab1_->x(), bar->y() - pretab1_->height());
        pretab0_->move(pretab0_->x(), pretab1_->y() - pretab0_->height() - 4);
        // Only pretab0 is placed from the window's right edge; the other two take their x from it
        // afterwards.
        pretab0_->move(W - pretab0_->width() - 2, pretab0_->y());
        pretab1_->move(pretab0_->x(), pretab1_->y());
        bar->move(pretab1_->x(), bar->y());
        // 7. The video frame: in the right column of a narrow window, else down to the waveform.
        QFrame* video = c.frvideopreview;
        // pretab0 is 374 wide and stands at W - 376, so the window counts as narrow below a width
        // of 750. At 740 its x is 364, and the video goes above it in the same column.
        if (pretab0_->x() < pretab0_->width()) {
            video->setGeometry(pretab0_->x(), video->y(), pretab0_->width(), pretab0_->y() - 4);
        } else {
            video->setGeometry(2, video->y(), pretab0_->x() - 6, c.frwavepreview->y() - video->y());
        }
        // 8. Inside the video frame.
        const int w = video->width(), h = video->height();
        // The margins match the label's place at 4, 34: 4 pixels on each side, 34 above and 2
        // below. The lower bound of 0 covers a frame smaller than that.
        c.videoplayer->resize(std::max(0, w - 8), std::max(0, h - 36));
        // These are placed from right to left, each against the left edge of the one just moved.
        // The notice label then takes the width that remains.
        c.seekintrovideostatico->move(w - c.seekintrovideostatico->width() - 4, c.seekintrovideostatico->y());
        c.lbintrovideostatico->move(c.seekintrovideostatico->x() - c.lbintrovideostatico->width() - 4,
                                    c.lbintrovideostatico->y());
        c.lbmostratempo->move(c.lbintrovideostatico->x() - c.lbmostratempo->width() - 4,
                              c.lbmostratempo->y());
        c.lbavvisosostitutivo->resize(std::max(0, c.lbmostratempo->x() - 4), c.lbavvisosostitutivo->height());
        // 9. The waveform frame beside the right column, or under everything.
        if (bar->y() + bar->height() + 1 >= c.frwavepreview->y()) {
            c.frwavepreview->resize(video->width(), c.frwavepreview->height());
        } else {
            c.frwavepreview->resize(W - 6, c.frwavepreview->height());
        }
        // 10. The panel's width; a picture of the old width is drawn again in 500 ms.
        const int panel = std::max(1, c.frwavepreview->width() - 8);
        if (c.wavepreview->width() != panel) {
            c.wavepreview->resize(panel, c.wavepreview->height());
            for (int i : lbcuepoint_.indices()) lbcuepoint_(i)->resize(2, c.wavepreview->height());
            const audio::Handle channel = shown_channel();
            PrelistenPlayer* player = object_.player();
            // A device of -1 means that the handle no longer names a live channel; the same test
            // is used throughout this code before a stored handle is relied on.
            if (channel != 0 && player && player->kit().channel_get_device(channel) != -1) {
                // The running drawing has the old width and is given up. Dragging the border
                // changes the width many times, and each change restarts the wait, so the picture
                // is drawn once the size has settled.
                waveform_.cancel(channel);
                if (aggiornawave_) {
                    set_tag(aggiornawave_.get(), "0");
                    aggiornawave_->restart();
                }
            }
        }
        // 11. The cue buttons from the right edge: 11..7 above the panel, 6..1 under it.
        int x = c.frwavepreview->width() - cmdwavepreview_(11)->width() - 4;
        // x walks left by a button's width and 2 pixels, and after button 7 it jumps back to the
        // column of 11. So 6 stands under 11, 5 under 10, down to 2 under 7, and button 1 is left
        // alone at the far left.
        for (int n = 11; n >= 1; --n) {
            QPushButton* b = cmdwavepreview_(n);
            b->move(x, b->y());
            // The cue's step pair follows its button sideways and keeps its height.
            if (n < 7) seekpreascolto_(n + 6)->move(x, seekpreascolto_(n + 6)->y());
            if (n == 7) {
                x = cmdwavepreview_(11)->x();
            } else {
                x -= b->width() + 2;
            }
        }
        // 12. The view's time labels.
        c.lbfinewave->move(c.wavepreview->width() - c.lbiniziowave->width() - 4, c.lbfinewave->y());
        c.lbwavepreview->move(c.lbiniziowave->x() + c.lbiniziowave->width(), c.lbwavepreview->y());
        c.lbwavepreview->resize(std::max(0, c.lbfinewave->x() - c.lbwavepreview->x()),
                                c.lbwavepreview->height());
        // 13. The mode list left of the first cue button, its caption left of it. Where the frame has
        // no room for the whole caption there, the list gives up the room the caption lacks.
        QPushButton* first = cmdwavepreview_(1);
        constexpr int kModeListWidth = 152;
        // With buttons 77 wide the list ends 4 pixels left of button 1. For a button at 200 that
        // gives list_right 196, list_x 44 and label_x -34.
        const int list_right = first->x() - 2 * first->width() - 2 + kModeListWidth;
        int list_x = list_right - kModeListWidth;
        int label_x = list_x - kModeListWidth / 2 - 2;
        const int caption_left = label_x + c.lbmodowave->width() - c.lbmodowave->sizeHint().width();
        // Continuing that case with a caption 60 wide in its 76 pixel label: caption_left is -34 +
        // 76 - 60 = -18, so the label moves to -16, where its text starts at 0, and the list
        // starts at 62 instead of 44.
        if (caption_left < 0) {
            label_x -= caption_left;
            // The list's right edge stays where it is, and at least 40 pixels of its width are
            // kept however long the caption is.
            list_x = std::min(list_x - caption_left, list_right - 40);
        }
        c.cbmodowave->setGeometry(list_x, c.cbmodowave->y(), list_right - list_x, c.cbmodowave->height());
        c.lbmodowave->move(label_x, c.lbmodowave->y());
        // 14. The cover is fitted again.
        if (tmcopertinapreascolto_) tmcopertinapreascolto_->restart();
    } catch (...) {
        // An exception must not leave through Qt's event handling, so it is logged here and the
        // layout stays as far as it got.
        log_procedure_error("preascolto_resize");
    }
}

// ---- opening and showing -------------------------------------------------------------------------

void PreascoltoWindow::prepare_for_opening() {
    Controls& c = *c_;
    // Lets update_prelisten_position report an unreadable position once more for the new element.
    position_error_reported_ = false;
    form_->show();
    form_->raise();
    form_->activateWindow();
    set_tag(form_, "");
    object_.tables().duplicate_shown = false;  // each opening warns once of a duplicate
    if (lbpreascolto1_(6)) lbpreascolto1_(6)->setToolTip({});
    c.lbmostratempo->hide();
    c.lbintrovideostatico->hide();
    // Emptied because display_preascolto leaves this label alone when the element has no file
    // name, and the old name would then stay.
    c.nuovonome->setText({});
    video_sync_.reset(0);
    c.seekintrovideostatico->hide();
    c.cmdscaricaautori->setEnabled(true);
}

void PreascoltoWindow::apri_preascolto(const playout_element& element, int play_flag) {
    // Pairs with end_opening at the end. Opening can come back here, for instance through a
    // received file.
    if (!object_.begin_opening()) return;  // an opening runs: a nested call does nothing
    const bool play = play_flag != 0;
    try {
        build_prelisten_window();
        // The edits belong to the element still held, so they are saved before anything is
        // replaced. The marks are dropped next, so that leftover edits are not taken for changes
        // to the new element.
        save_pending_edits();
        object_.drop_unsaved_marks();
        // A copy taken after the saving: the caller may hand the pre-listen object itself.
        const playout_element e = element;
        prepare_for_opening();
        object_.clear_midstream_table();
        // Has to run before take_element: it releases the streams through the handles of the old
        // element, which are overwritten there.
        reset_prelisten_window();
        object_.take_element(e);
        preascolto_copertina("");
        c_->videoplayer->setPixmap(QPixmap());
        form_->update();
        const PrelistenMedia media = object_.open_media(play);
        if (config_.settings->prelisten_autoplay_1 != 0) show_video_sync();
        if (!media.tempo_caption.empty()) {
            c_->lbmostratempo->setText(to_qstring(media.tempo_caption));
            c_->lbmostratempo->show();
        }
        // A cover that is not known yet comes later through cover_ready, which compares the stream
        // first.
        if (!media.cover.empty()) show_prelisten_cover(media.cover);
        // Comes after the opening, because the cue times and the stream's description shown here
        // are read from the opened object.
        display_preascolto();
        if (object_.stream_exists()) {
            const playout_element& o = object_.object();
            // The old range is collapsed and the value set to 0 first, so that no position of the
            // element before is carried into the new range.
            sclpreascolto_->setMaximum(1);
            sclpreascolto_->setValue(0);
            const PositionRange range =
                position_range(o.cue_points.original_length, sclpreascolto_->pageStep());
            sclpreascolto_->setMaximum(range.maximum);
            sclpreascolto_->setPageStep(range.large_change);
            // The old view belonged to another length. With both at 0 the markers are not drawn
            // until a view is set.
            object_.tables().view_start = 0;
            object_.tables().view_end = 0;
            if (play) {
                object_.start_playing();
                start_position_timer();
            }
            // A window wider than 500 pixels shows the waveform at once through button 7; in a
            // narrower one it waits until that button is pressed.
            if (form_->width() > 500) cmdwavepreview_Click(7);
        }
    } catch (...) {
        log_procedure_error("apri_preascolto");
    }
    // Stands outside the try block so that it also runs after a failure; otherwise begin_opening
    // would refuse the openings that follow.
    object_.end_opening();
    restart_song_lists();
}

void PreascoltoWindow::reset_prelisten_window() {
    // The streams are released before the test for a form, so this also works when no window has
    // been built.
    object_.release_streams();
    waveform_.free_real_time_stream();
    if (!form_) return;
    Controls& c = *c_;
    picture_ = QImage();
    c.wavepreview->setPixmap(picture(":waveback", c.wavepreview->size()));
    // With an empty tag shown_channel gives 0, so a resize or the position marker no longer refers
    // to the channel that was drawn.
    set_tag(c.wavepreview, "");
    c.lbwavepreview->setText(to_qstring(text(1102)));
    c.lbwavepreview->show();
    // The frame stays on show with its buttons, so that a waveform can be asked for.
    for (int i = 0; i <= 7; ++i) {
        if (Label* l = lbcuepoint_(i)) l->hide();
        if (Label* l = lbcuepoint2_(i)) l->hide();
    }
    for (int i : imgmidstream_.indices()) imgmidstream_(i)->hide();
    c.lbiniziowave->hide();
    c.lbfinewave->hide();
    c.videoplayer->setPixmap(QPixmap());
    c.immaginecanzone->setPixmap(QPixmap());
    // Nothing plays after the release; start_position_timer switches the timer on again when
    // playing starts.
    if (position_timer_) position_timer_->set_enabled(false);
}

void PreascoltoWindow::display_preascolto() {
    if (!form_) return;
    PrelistenTables& t = object_.tables();
    // Filling the fields can set this mark as if the user had typed. The value from before is put
    // back at the end, so that showing a song does not count as editing it.
    const std::int32_t changed = t.song_changed;
    try {
        Controls& c = *c_;
        fill_liner_combo();
        const playout_element& o = object_.object();
        const song_record& s = object_.current_song();
        const std::string folder = cut_and_trim(read_field(o.second_text));
        const std::string file = read_field(o.file_name);
        c.percorsonome->setText(to_qstring(folder));
        if (!file.empty()) c.nuovonome->setText(to_qstring(file));
        // Reads the name back from the label, so it has to follow the two lines that fill the
        // labels.
        refresh_title();
        c.tbimportapreascoltoyoutube->setText(to_qstring(read_field(s.video_site_address)));
        c.tbpretag[0]->setText(to_qstring(read_field(s.artist)));
        c.tbpretag[1]->setText(to_qstring(read_field(s.title)));
        const int at = c.cbpretag[0]->findText(to_qstring(config_.language_list.name(s.language)));
        // A language missing from the list leaves the selection as it was instead of clearing it.
        if (at >= 0) c.cbpretag[0]->setCurrentIndex(at);
        // Runs before the genre names are read, so that the lists below are filled from the names
        // as they stand after the count.
        CanzoneContaGeneri(object_.archive());
        const auto genres = object_.archive().song_genre_names.all();
        const std::string own[3] = {read_field(s.genre1), read_field(s.genre2), read_field(s.genre3)};
        for (int g = 0; g < 3; ++g) {
            // The genre boxes are 2, 3 and 4 of the array. Each is refilled with an empty first
            // entry, which stands for a song without that genre.
            QComboBox* combo = c.cbpretag[static_cast<std::size_t>(2 + g)];
            combo->clear();
            combo->addItem(QString());
            for (const std::string& name : genres)
                if (!name.empty()) combo->addItem(to_qstring(name));
            combo->setCurrentText(to_qstring(own[g]));
        }
        // A year of 0 or less is shown as an empty box, not as a number.
        c.cbpretag[1]->setCurrentText(s.year > 0 ? QString::number(s.year) : QString());
        // The row is the value itself, 0 to 10; a stored value outside that range is shown as the
        // nearest end.
        c.cbpretag[5]->setCurrentIndex(std::clamp<int>(s.rate, 0, 10));
        c.cbpretag[6]->setCurrentIndex(std::clamp<int>(s.weight, 0, 10));
        c.tbpretag[2]->setText(to_qstring(read_field(s.comment)));
        for (int n = 1; n <= 6; ++n) show_cue_time(n);
        if (Label* l = lbpreascolto1_(6))
            l->setToolTip(to_qstring(text(838) + " " + time_text(o.cue_points.original_length)));
        // The button's tag carries the whole path, folder and file joined as they stand.
        set_tag(c.cmdpreascoltoeditor, folder + file);
        c.chkopener->setChecked(s.opener != 0);
        c.chkcloser->setChecked(s.closer != 0);
        fill_midstream_list();
    } catch (...) {
        log_procedure_error("display_preascolto");
        return;
    }
    t.song_changed = changed;
}

void PreascoltoWindow::show_cue_time(int n) {
    // Takes a cue's number or that of its step pair: 9 becomes 3 and shows ref_in. Numbers that
    // are still outside 1 to 6 are ignored.
    if (n > 6) n -= 6;
    if (n < 1 || n > 6) return;
    const cue_points& c = object_.object().cue_points;
    const float values[6] = {c.start, c.intro, c.ref_in, c.ref_out, c.outro, c.end};
    const float v = values[n - 1];
    if (Label* l = lbpreascolto1_(n)) l->setText(to_qstring(time_text(v)));
    // The hundredths have a label of their own beside the whole time, here as for the play
    // position.
    if (Label* l = lbpreascolto3_(n)) l->setText(to_qstring("." + dammi_centesimi(v)));
}

// ---- covers ----------------------------------------------------------------------------------------

void PreascoltoWindow::preascolto_copertina(const std::string& path) {
    if (!form_ || !c_->immaginecanzone) return;
    LabelPicture target(c_->immaginecanzone);
    if (path.empty()) {
        target.set_picture(QImage());
        target.set_tag("");
        return;
    }
    // The helper works on a copy, and the tag gets the path as it came in.
    // tmcopertinapreascolto_Timer reads that tag to draw the cover again after a resize.
    std::string file = path;
    imposta_immagine(file, &target, -1);
    target.set_tag(path);
}

void PreascoltoWindow::show_cover_on_video_output(const std::string& path) {
    if (!form_) return;
    PrelistenPlayer* player = object_.player();
    // The channel is tested for being alive and not only for being non-zero, because a handle can
    // outlast its channel; a dead one leaves the panel free for the cover.
    const audio::Handle video = object_.object().mixer_channel;
    if (player && video != 0 && player->kit().channel_get_device(video) != -1) return;  // the video owns it
    LabelPicture target(c_->videoplayer);
    if (path.empty()) {
        target.set_picture(QImage());
        return;
    }
    imposta_immaginetv(path, &target);
}

QWidget* PreascoltoWindow::video_output() { return form_ ? c_->videoplayer : nullptr; }

void PreascoltoWindow::show_prelisten_cover(const std::string& picture_file) {
    build_prelisten_window();
    preascolto_copertina(picture_file);
    show_cover_on_video_output(picture_file);
}

void PreascoltoWindow::tmcopertinapreascolto_Timer() {
    // Switches itself off: it runs once after the last resize and fits the cover to the new size
    // of the video panel.
    if (tmcopertinapreascolto_) tmcopertinapreascolto_->set_enabled(false);
    if (form_) show_cover_on_video_output(tag(c_->immaginecanzone));
}

void PreascoltoWindow::cover_ready(audio::Handle stream, const std::string& path) {
    // Covers arrive some time after they were asked for. One for the stream of an earlier element
    // no longer matches and is dropped.
    if (!form_ || stream == 0 || stream != object_.object().stream) return;
    show_prelisten_cover(path);
}

void PreascoltoWindow::cover_from_prelisten() {
    if (!form_ || !form_->isVisible() || !parts_.covers) return;
    const std::string picture = parts_.covers->dammi_copertinadatag(object_.object());
    std::error_code ec;
    if (!picture.empty() && std::filesystem::is_regular_file(local_path(picture), ec))
        show_prelisten_cover(picture);
}

// ---- waveform --------------------------------------------------------------------------------------

void PreascoltoWindow::cmdwavepreview_Click(int index) {
    if (!form_) return;
    // Without a stream only button 7 goes on; the others need a stream to act on.
    if (!object_.stream_exists() && index != 7) return;
    PrelistenTables& t = object_.tables();
    // The mixer of a transition preview is freed first, so that set_waveform_view falls back to
    // the element's own stream.
    if (t.transition_mixer != 0) {
        if (PrelistenPlayer* player = object_.player()) player->kit().channel_free(t.transition_mixer);
        t.transition_mixer = 0;
    }
    // Buttons 1 to 6 do no work of their own: the click is passed on to the cue button of the same
    // number, so a cue is set in one place only.
    if (index >= 1 && index <= 6) {
        if (QWidget* b = find_control<QWidget>(form_, "cmdpreascolto1", index)) post_click(b);
        return;
    }
    const playout_element& o = object_.object();
    const double at = object_.position_seconds();
    // A negative position means that it could not be read. The duration field then serves instead,
    // because update_prelisten_position keeps the last position read there.
    const float position = at >= 0 ? static_cast<float>(at) : o.duration;
    if (index == 7) t.view_end = 0;
    // Without a result the view stays as it is. The index may also be 12, which is no button:
    // position_marker uses it to ask for the view that follows the play position.
    const std::optional<WaveView> v = wave_button_view(index, view(), position, o.cue_points.original_length);
    // Paging by hand leaves the following mode; otherwise the view would be moved back to the play
    // position on one of the next timer turns.
    if (index == 10 || index == 11) {
        config_.settings->waveform_mode = 0;
        c_->cbmodowave->setCurrentRow(0);
    }
    if (v) set_waveform_view(v->start, v->end);
}

void PreascoltoWindow::wavepreview_MouseWheel(int delta) {
    // Turning the wheel up presses zoom in and turning it down zoom out. A delta of 0, as from
    // sideways scrolling, does neither.
    if (delta > 0) post_click(cmdwavepreview_(8));
    if (delta < 0) post_click(cmdwavepreview_(9));
}

void PreascoltoWindow::cbmodowave_Click() {
    // No selected row is -1 and counts as mode 0.
    const int mode = std::max(0, c_->cbmodowave->currentRow());
    config_.settings->waveform_mode = static_cast<std::uint8_t>(mode);
    PrelistenTables& t = object_.tables();
    PrelistenPlayer* player = object_.player();
    if (!player) return;
    audio::AudioKit& kit = player->kit();
    playout_element& o = object_.object();
    // The old sync is removed whatever the new mode is, so that at most one sync acts at the
    // view's end. Modes 0 and 1 need none and leave just below.
    if (t.view_end_sync != 0) kit.channel_remove_sync(o.stream, t.view_end_sync);
    t.view_end_sync = 0;
    if ((mode != 2 && mode != 3) || t.view_end == 0 || !object_.stream_exists()) return;
    const std::int64_t end = kit.channel_seconds_to_bytes(o.stream, t.view_end);
    const std::int64_t start = kit.channel_seconds_to_bytes(o.stream, t.view_start);
    // A conversion that fails gives a negative value, and a sync or jump must not be set with it.
    if (end < 0 || start < 0) return;
    const audio::Handle stream = o.stream;
    audio::AudioKit* k = &kit;
    if (mode == 2) {
        // The view loops: at its end the stream goes back to its start while it is in a mixer.
        t.view_end_sync = kit.channel_set_sync(
            stream, audio::sync_position | audio::sync_mixtime, end,
            [k, start](audio::SyncHandle, audio::Handle ch, std::uint32_t, std::uintptr_t) {
                // The start is taken from the capture, in full 64 bits; the user value carries
                // only its lower 32. The callback runs on an audio thread, so it touches the kit
                // alone and no control.
                if (k->mixer_channel_get_mixer(ch) != 0) k->channel_set_position(ch, start);
            },
            static_cast<std::uintptr_t>(start & 0xFFFFFFFF));
        kit.channel_set_position(stream, start);
    } else {
        // Playing stops at the view's end (the stop button).
        QWidget* stop = find_control<QWidget>(form_, "cmdpreascolto1", 0);
        // This runs on an audio thread too and therefore only posts a click. The guarded pointer
        // turns null when the button is destroyed, and the click is then left out.
        QPointer<QWidget> guarded_stop(stop);
        t.view_end_sync = kit.channel_set_sync(
            stream, audio::sync_position, end,
            [guarded_stop](audio::SyncHandle, audio::Handle, std::uint32_t, std::uintptr_t) {
                if (guarded_stop) post_click(guarded_stop.data());
            },
            0);
    }
}

void PreascoltoWindow::set_waveform_view(float start, float end) {
    if (!form_) return;
    PrelistenPlayer* player = object_.player();
    if (!player) return;
    audio::AudioKit& kit = player->kit();
    PrelistenTables& t = object_.tables();
    const playout_element& o = object_.object();
    // Two ways to draw: from a source that can be read ahead (a transition mixer or a local file),
    // or in real time from what is playing. The choice falls below, and a live transition mixer
    // goes before the element's stream.
    bool picture_mode = false, real_time = false;
    audio::Handle source = 0;
    audio::ChannelInfo info;
    if (t.transition_mixer != 0 && kit.channel_get_info(t.transition_mixer, info)) {
        source = t.transition_mixer;
        picture_mode = true;
    } else {
        source = o.stream;
        real_time = true;
    }
    // A source that is gone ends the call before the view is stored, so the old view and markers
    // stay.
    if (!kit.channel_get_info(source, info)) return;
    if (source == o.stream) {
        std::error_code ec;
        // Only a stream opened from an existing file can be drawn ahead; a network stream has no
        // such file and stays in real time.
        if (!info.filename.empty() && std::filesystem::is_regular_file(info.filename, ec)) {
            picture_mode = true;
            real_time = false;
        }
    }
    const WaveView v = clamp_view({start, end}, o.cue_points.original_length);
    // Stored before the markers are drawn, because draw_cue_markers reads the view from the tables
    // and not from this local value.
    t.view_start = v.start;
    t.view_end = v.end;
    Controls& c = *c_;
    // A view of one second or less gets no new markers, labels or picture. For a local file
    // nothing is drawn at all then, while a real-time stream is still started.
    if (v.span() > 1.0f) {
        draw_cue_markers();
        c.lbwavepreview->setText(to_qstring(text(391)));
        c.lbwavepreview->show();
        c.lbiniziowave->setText(to_qstring(time_text(v.start)));
        c.lbfinewave->setText(to_qstring(time_text(v.end)));
        c.lbiniziowave->show();
        c.lbfinewave->show();
    } else {
        picture_mode = false;
    }
    const int w = c.wavepreview->width(), h = c.wavepreview->height();
    audio::Handle drawn = 0;
    if (picture_mode) {
        drawn = waveform_.generaonda(v, w, h);
    } else if (real_time) {
        drawn = waveform_.generaondrealtime(w, h, shown_channel());
    }
    // When no drawing was started, the tag keeps the channel drawn before.
    if (drawn != 0) set_tag(c.wavepreview, std::to_string(drawn));
}

void PreascoltoWindow::aggiornawave_Timer() {
    if (!aggiornawave_ || !form_) return;
    aggiornawave_->set_enabled(false);
    const audio::Handle channel = shown_channel();
    PrelistenPlayer* player = object_.player();
    if (channel == 0 || !player || player->kit().channel_get_device(channel) == -1) return;
    // The real-time stream is freed and the tag emptied before the same view is asked for again,
    // so the new drawing starts from no shown channel and takes the panel's present size.
    waveform_.free_real_time_stream();
    set_tag(c_->wavepreview, "");
    set_waveform_view(object_.tables().view_start, object_.tables().view_end);
}

void PreascoltoWindow::show_waveform_frame() {
    if (!form_) return;
    c_->frwavepreview->show();
    c_->lbwavepreview->hide();
}

void PreascoltoWindow::waveform_ready(audio::Handle channel, std::intptr_t number) {
    // The picture is taken out of the store before it is judged, so that one which is dropped does
    // not stay there.
    std::optional<QImage> p = waveform_.pictures().take(number);
    if (!form_ || !waveform_.is_current(channel)) {
        // A picture of a channel no longer shown: dropped, and its generation stops.
        waveform_.cancel(channel);
        return;
    }
    // The number may name a picture that is already gone, and an empty picture must not replace
    // the one on show.
    if (!p || p->isNull()) return;
    picture_ = std::move(*p);
    c_->wavepreview->setPixmap(QPixmap::fromImage(picture_));
    show_waveform_frame();
}

void PreascoltoWindow::waveform_error(int) { show_waveform_frame(); }

void PreascoltoWindow::draw_cue_markers() {
    if (!form_) return;
    // Starts at 1: the play-position line belongs to position_marker and is left alone here.
    for (int i = 1; i <= 7; ++i) {
        lbcuepoint_(i)->hide();
        lbcuepoint2_(i)->hide();
    }
    for (int i : imgmidstream_.indices()) imgmidstream_(i)->hide();
    const WaveView v = view();
    // Without a span there is no scale from seconds to pixels, so the markers stay hidden.
    if (v.span() <= 0) return;
    const playout_element& o = object_.object();
    const int width = c_->wavepreview->width();
    const CueMarkers m = cue_marker_places(o.cue_points, v, width);
    for (int i = 1; i <= 7; ++i) {
        if (!m.shown[static_cast<std::size_t>(i)]) continue;
        Label* line = lbcuepoint_(i);
        line->move(m.x[static_cast<std::size_t>(i)], 0);
        set_tag(line, std::to_string(m.time[static_cast<std::size_t>(i)]));
        line->show();
    }
    for (int i = 1; i <= 7; ++i) {
        Label* line = lbcuepoint_(i);
        Label* caption = lbcuepoint2_(i);
        if (!m.shown[static_cast<std::size_t>(i)]) continue;
        if (i == 7) {
            Label* end = lbcuepoint_(6);
            const int l7 = line->x();
            if (fade_out_sign(o.cue_points.fade_out) == 1) {
                const int left = end->x() + end->width();
                caption->setGeometry(left, caption->y(), std::max(1, l7 - left), caption->height());
            } else {
                const int left = l7 + line->width();
                caption->setGeometry(left, caption->y(), std::max(1, end->x() - left), caption->height());
            }
            caption->setText(to_qstring("Fade out " + fade_out_text(o.cue_points.fade_out, config_.texts)));
        } else if (line->x() + caption->width() > width) {
            // A caption that would pass the right edge is turned to the left of its line. In a
            // panel 472 wide, a caption of 60 at a line at 450 would end at 510, so it starts at
            // 450 + 2 - 60 = 392.
            caption->move(line->x() + line->width() - caption->width(), caption->y());
        } else {
            caption->move(line->x(), caption->y());
        }
        caption->show();
        caption->raise();
    }
    const auto& table = object_.tables().prelisten_midstream;
    for (int i = 0; i <= 100; ++i) {
        const midstream_entry& e = table[static_cast<std::size_t>(i)];
        // A kind of 0 or less marks a free entry; used and free entries may be mixed, so the whole
        // table is gone through.
        if (e.kind <= 0) continue;
        Label* marker = imgmidstream_(i);
        // Only x follows the position; y stays at the panel's lower edge, where the marker was
        // created.
        marker->move(static_cast<int>(std::lround(time_to_x(e.position, v, width))), marker->y());
        marker->setToolTip(to_qstring(sectotime(e.position) + " - " +
                                      midstream_kind_text(e.kind, config_.texts) + " - " +
                                      cut_and_trim(read_field(e.text))));
        set_picture(marker, midstream_kind_icon(e.kind), 24);
        marker->show();
    }
}

// ---- the play position -------------------------------------------------------------------------------

void PreascoltoWindow::position_marker(double position) {
    Label* marker = lbcuepoint_(0);
    PrelistenPlayer* player = object_.player();
    if (!marker || !player) return;
    const WaveView v = view();
    const audio::Handle shown = shown_channel();
    PrelistenTables& t = object_.tables();
    // The line makes sense only over a drawn waveform: a live channel in the panel's tag and a
    // view with a length.
    if (shown == 0 || player->kit().channel_get_device(shown) == -1 || !(v.end > v.start)) return;
    if (position >= v.start && position <= v.end) {
        // The line is drawn a tenth of a second behind the position. In a view from 10 to 20 s on
        // 472 pixels, position 15 gives 4.9 * 47.2 = 231.28, so x is 231.
        const double x = (position - 0.1 - v.start) * c_->wavepreview->width() / v.span();
        marker->move(static_cast<int>(std::lround(x)), 0);
        if (marker->isHidden()) marker->show();
        marker->raise();
        // The position is inside the view again, so leaving it next time may ask for a new view.
        t.follow_mark = false;
        return;
    }
    if (!marker->isHidden()) marker->hide();
    const bool transition =
        t.transition_mixer != 0 && player->kit().channel_get_device(t.transition_mixer) != -1;
    if (config_.settings->waveform_mode == 1 && !t.follow_mark && !transition) {
        // Set before the view is asked for. The timer comes back every 50 ms, and without the mark
        // each turn outside the view would ask for another one.
        t.follow_mark = true;
        cmdwavepreview_Click(12);
    }
}

void PreascoltoWindow::update_prelisten_position() {
    PrelistenPlayer* player = object_.player();
    // The timer ends itself when there is nothing left to read; start_position_timer sets it going
    // again.
    if (!form_ || !player || !object_.stream_exists()) {
        if (position_timer_) position_timer_->set_enabled(false);
        return;
    }
    playout_element& o = object_.object();
    audio::AudioKit& kit = player->kit();
    const double position = object_.position_seconds();
    if (position < 0) {
        // A position that cannot be read is told once per element, not on every turn.
        if (!position_error_reported_) {
            position_error_reported_ = true;
            const std::string why =
                "ChannelBytes2Seconds: " + bass_error_text(audio::AudioKit::last_error()) + " " +
                read_field(o.file_name);
            write_debug_log("Error on ChannelGetPosition2: " + why);
            show_message(text(101), why, kMessageError);
        }
        return;
    }
    // From here on the duration field holds the play position in seconds, which
    // cmdwavepreview_Click uses when the stream's position cannot be read.
    o.duration = static_cast<float>(position);
    guarded("update_prelisten_position", [&] {
        if (sclpreascolto_->maximum() > position) {
            // Moving the slider from code must not look like the user dragging it, so its signals
            // are held back for this one change.
            const QSignalBlocker quiet(sclpreascolto_);
            sclpreascolto_->setValue(static_cast<int>(std::lround(position)));
        }
    });
    const QString whole = to_qstring(time_text(static_cast<float>(position)));
    const QString hundredths = to_qstring("." + dammi_centesimi(static_cast<float>(position)));
    // A label is written only when its text differs; the whole time changes far less often than
    // this method runs.
    if (Label* l = lbpreascolto1_(0); l && l->text() != whole) l->setText(whole);
    if (Label* l = lbpreascolto3_(0); l && l->text() != hundredths) l->setText(hundredths);
    position_marker(position);
    // The timer runs only while the channel plays.
    if (kit.mixer_channel_get_mixer(o.stream) == 0 ||
        kit.channel_is_active(o.stream) == audio::active_stopped)
        position_timer_->set_enabled(false);
}

// ---- messages and received files ----------------------------------------------------------------------

void PreascoltoWindow::show_prelisten_page(int page) {
    if (!form_) build_prelisten_window();
    if (!pretab1_ || page < 1 || page > pretab1_->count()) return;
    if (pretab1_->current() == page) {
        emit pretab1_->changed(page);  // the page is filled again, as after a click
    } else {
        pretab1_->set_current(page);
    }
}

bool PreascoltoWindow::midstream_page_shown() {
    return form_ && form_->isVisible() && pretab1_ && pretab1_->current() == 10;
}

void PreascoltoWindow::set_midstream_text(const std::string& text) {
    if (c_ && c_->tbpremetadata) c_->tbpremetadata->setPlainText(to_qstring(text));
}

void PreascoltoWindow::midstream_click(int entry, int button) {
    if (!form_ || entry < 0 || entry > 100) return;
    // Any click on a marker brings up the midstream page first, so the list with the entry is
    // visible.
    pretab1_->set_current(10);
    if (button == 2) {
        const LanguageTexts& t = config_.texts;
        // The entry is captured by value because the answer comes through a callback. Choice 0 is
        // the first text of the menu and removes the tag; any other answer changes nothing.
        program_window_.popup_menu({t.text(1121), t.text(64)}, [this, entry](int chosen) {
            if (chosen == 0) remove_midstream_entry(entry);
        });
        return;
    }
    ListView* list = c_->midstream_list;
    if (button != 1 || !list) return;
    for (int r = 0; r < list->rows().row_count(); ++r) {
        // The row is looked up by its tag, which holds the entry's number, because free entries
        // make row and entry numbers differ.
        if (list->rows().row(r).tag != std::to_string(entry)) continue;
        list->select_only(r);
        list->ensure_row_visible(r);
    }
}

void PreascoltoWindow::remove_midstream_entry(int entry) {
    if (entry < 0 || entry > 100) return;
    PrelistenTables& t = object_.tables();
    midstream_entry& e = t.prelisten_midstream[static_cast<std::size_t>(entry)];
    // The sync goes before the entry is cleared, because the entry holds its handle. Left in
    // place, it would still fire for a tag that no longer exists.
    if (e.sync != 0 && object_.player())
        object_.player()->kit().channel_remove_sync(object_.object().stream,
                                                    static_cast<audio::SyncHandle>(e.sync));
    e = midstream_entry{};
    if (pretab1_) pretab1_->set_current(10);
    fill_midstream_list();
    draw_cue_markers();
    // The removal has changed only the table in memory; this mark records that the tags differ
    // from their file.
    t.midstream_changed = kMarkSet;
}

void PreascoltoWindow::file_received(int kind, const std::string& folder, const std::string& file_name) {
    (void)folder;
    if (!form_) return;
    playout_element& o = object_.object();
    const std::string own = read_field(o.file_name);
    if (own.empty()) return;
    if (kind == 17) {
        // Compared by base name, because the tags' file and the media file differ in their
        // extensions.
        if (path_base_name(file_name) != path_base_name(own)) return;
        // The operator's unsaved tag edits stay: the studio's copy is read at the next opening.
        if (object_.tables().midstream_changed != 0) {
            write_debug_log("Pre-listen: the midstream tags of " + file_name +
                            " arrived while they are being edited; the edits are kept");
            return;
        }
        if (PrelistenPlayer* player = object_.player(); player && object_.stream_exists())
            player->read_midstream_tags(o.stream, object_.tables().prelisten_midstream.all());
        fill_midstream_list();
        draw_cue_markers();
        return;
    }
    if (kind == 19) {
        // A cover: shown when it is the one the object's song has.
        const std::string cover = song_cover_file(object_.current_song(), *config_.studio_settings);
        if (!cover.empty() && path_file_name(cover) == path_file_name(file_name)) show_prelisten_cover(cover);
        return;
    }
    // The element's own file has arrived, so it is opened again; the -1 is not 0 and therefore
    // means playing at once. The object is passed by reference to itself, which works because
    // apri_preascolto copies it before anything is replaced.
    if (ansi_lower_case(file_name) == ansi_lower_case(own)) apri_preascolto(o, -1);
}

// ---- the event filter of the waveform panel and the other port members --------------------------------

bool PreascoltoWindow::eventFilter(QObject* watched, QEvent* event) {
    if (c_ && watched == c_->wavepreview && event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        guarded("wavepreview_MouseWheel", [&] { wavepreview_MouseWheel(delta); });
        // The wheel is used up here and does not go on to the parent of the panel.
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        for (int i : imgmidstream_.indices()) {
            if (watched != imgmidstream_(i)) continue;
            const QString text = key->text();
            // Keys without exactly one character, such as the arrows, do nothing on a marker but
            // are used up all the same.
            if (text.size() == 1)
                guarded("imgmidstream_KeyPress", [&] { imgmidstream_KeyPress(i, text.at(0).toLatin1()); });
            return true;
        }
        for (int i : cmdpreascolto0_.indices()) {
            if (watched != cmdpreascolto0_(i)) continue;
            // Only the two Enter keys are handled; any other key, the space bar among them, is
            // left to the button itself.
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
            guarded("cmdpreascolto0_KeyDown", [&] {
                // A mouse press runs the press handler before the click handler, and the keyboard
                // keeps that order.
                cmdpreascolto0_MouseDown(i);
                cmdpreascolto0_Click(i);
            });
            return true;
        }
        for (int i : seekpreascolto_.indices()) {
            if (watched != seekpreascolto_(i)) continue;
            // The arrow keys and "-" / "+" step a focused pair: a press starts at the smallest step, a
            // held key repeats with the growing step.
            const int k = key->key();
            const bool up = k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Plus;
            const bool down = k == Qt::Key_Left || k == Qt::Key_Down || k == Qt::Key_Minus;
            // Keys that do not step, such as Tab, go on to the control so that the focus can still
            // move.
            if (!up && !down) return false;
            guarded("seekpreascolto_KeyDown", [&] {
                if (!key->isAutoRepeat()) seekpreascolto_MouseDown(i);
                if (up) {
                    seekpreascolto_UpClick(i);
                } else {
                    seekpreascolto_DownClick(i);
                }
            });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PreascoltoWindow::lookup_shortcut() {
    // The button exists only once the pages are built; before that the shortcut does nothing.
    if (c_->cmdleggitagspotify) post_click(c_->cmdleggitagspotify);
}

void PreascoltoWindow::play_shortcut() {
    if (form_)
        if (QWidget* b = find_control<QWidget>(form_, "cmdpreascolto0", 0)) post_click(b);
}

void PreascoltoWindow::refresh_title() {
    if (!form_ || !c_->preascoltofondo) return;
    const playout_element& o = object_.object();
    std::string description;
    // Without a media helper the description stays empty, and the line ends after the dash.
    if (ElementMedia* media = object_.media()) description = media->descrivistream(o);
    c_->preascoltofondo->showMessage(to_qstring(cut_and_trim(read_field(o.second_text)) +
                                                from_qstring(c_->nuovonome->text()) + " - " + description));
}

void PreascoltoWindow::show_stream_title(const std::string& title) {
    if (form_ && c_->nuovonome) c_->nuovonome->setText(to_qstring(title));
}

void PreascoltoWindow::show_stream_tag_texts(const std::string& artist,
                                             const std::optional<std::string>& title) {
    if (!form_) return;
    if (c_->tbpretag[0]) c_->tbpretag[0]->setText(to_qstring(artist));
    // Without a title the field keeps its text, whereas an empty title clears it.
    if (title && c_->tbpretag[1]) c_->tbpretag[1]->setText(to_qstring(*title));
}

void PreascoltoWindow::composers_received(int song) {
    // The answer may arrive after another element has been opened; composers of a different song
    // are not shown.
    if (!form_ || song != object_.object().song_index) return;
    if (c_->tbsonginfo[1])
        c_->tbsonginfo[1]->setText(to_qstring(read_field(object_.current_song().composers)));
}

void PreascoltoWindow::enable_composer_lookup() {
    if (form_ && c_->cmdscaricaautori) c_->cmdscaricaautori->setEnabled(true);
}

}  // namespace vorna
