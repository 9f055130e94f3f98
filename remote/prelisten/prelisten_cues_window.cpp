// The pre-listen window's transport and cue editing: the play and stop buttons, the cue buttons with
// their rules and demos, the fine-adjust spin buttons, the position scroll bar, the monitor page's
// options, stepping to the neighbouring row and closing; the cue and midstream markers edited with
// the mouse on the waveform panel and nudged with the keys.
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/form.h"
#include "platform/hub/message_hub.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_engine.h"
#include "remote/main/main_pages.h"
#include "remote/media/element_video.h"
#include "remote/playlists/list_row_steps.h"
#include "remote/prelisten/cue_preview.h"
#include "remote/prelisten/cue_rules.h"
#include "remote/prelisten/midstream_kinds.h"
#include "remote/prelisten/preascolto_controls_window.h"
#include "remote/prelisten/prelisten_page_parts.h"
#include "remote/prelisten/prelisten_tabs_window.h"
#include "remote/prelisten/waveform_view.h"
#include "remote/records/window_messages.h"
#include "remote/settings/program_window.h"
#include "remote/songs/song_list_refresh.h"

namespace vorna {

namespace {

std::string time_text(float seconds) { return nascondizeri(sectotime(seconds), true); }

// The name under which a marker handler logs its failure: "<handler> index <n> -".
std::string with_index(const char* handler, int index) {
    return std::string(handler) + " index " + std::to_string(index) + " -";
}

}  // namespace

// ---- binding ----------------------------------------------------------------------------------------

void PreascoltoWindow::bind_cue_controls() {
    // Two signals serve each cue button. The press takes the cue, so the stored time is that of
    // the moment the button goes down and not of its release; the click that follows applies the
    // remaining checks, plays the demo and marks the song as edited.
    cmdpreascolto0_.bind(&QPushButton::pressed, "cmdpreascolto0_MouseDown",
                         [this](int i) { cmdpreascolto0_MouseDown(i); });
    cmdpreascolto0_.bind(&QPushButton::clicked, "cmdpreascolto0_Click",
                         [this](int i) { cmdpreascolto0_Click(i); });
    // Enter on a focused cue button takes the cue as a click does.
    for (int i : cmdpreascolto0_.indices()) cmdpreascolto0_(i)->installEventFilter(this);
    cmdpreascolto1_.bind(&QPushButton::clicked, "cmdpreascolto1_Click",
                         [this](int i) { cmdpreascolto1_Click(i); });
    bind_liner_combo();
    bind_tempo_controls();
    for (int i : seekpreascolto_.indices()) {
        SpinButtons* s = seekpreascolto_(i);
        // A new press on either arrow puts the step back to its smallest size, while clicks that
        // arrive without a new press go on with the step that step_cue has reached so far.
        for (QToolButton* b : {s->up_button(), s->down_button()})
            QObject::connect(b, &QToolButton::pressed, s, [this, i] {
                guarded("seekpreascolto_MouseDown", [&] { seekpreascolto_MouseDown(i); });
            });
        QObject::connect(s, &SpinButtons::down_click, s, [this, i] {
            guarded("seekpreascolto_DownClick", [&] { seekpreascolto_DownClick(i); });
        });
        QObject::connect(s, &SpinButtons::up_click, s, [this, i] {
            guarded("seekpreascolto_UpClick", [&] { seekpreascolto_UpClick(i); });
        });
        // The keyboard steps a focused pair as its buttons do: a press starts at the smallest step.
        s->setFocusPolicy(Qt::StrongFocus);
        s->installEventFilter(this);
    }
    QObject::connect(sclpreascolto_, &QScrollBar::valueChanged, form_,
                     [this] { guarded("sclpreascolto_Change", [&] { sclpreascolto_Change(); }); });
    // These boxes are looked up by name and may be absent from the form; a missing one is left
    // unbound.
    for (int i : {0, 1})
        if (auto* box = find_control<QCheckBox>(form_, "chkautoplay", i))
            QObject::connect(box, &QCheckBox::clicked, form_,
                             [this, i] { guarded("chkautoplay_Click", [&] { chkautoplay_Click(i); }); });
    if (auto* box = find_control<QCheckBox>(form_, "chkimportapreascoltoyoutube"))
        QObject::connect(box, &QCheckBox::clicked, form_, [this] {
            guarded("chkimportapreascoltoyoutube_Click", [&] { chkimportapreascoltoyoutube_Click(); });
        });
    QObject::connect(c_->chkopener, &QCheckBox::clicked, form_,
                     [this] { guarded("chkopener_Click", [&] { chkopener_Click(); }); });
    QObject::connect(c_->chkcloser, &QCheckBox::clicked, form_,
                     [this] { guarded("chkcloser_Click", [&] { chkcloser_Click(); }); });
    if (auto* save = find_control<QPushButton>(form_, "cmdscrivitag"))
        QObject::connect(save, &QPushButton::clicked, form_,
                         [this] { guarded("cmdscrivitag_Click", [&] { saving_.scrivitag_click(); }); });
    QObject::connect(c_->seekintrovideostatico, &SpinButtons::up_click, form_, [this] {
        guarded("seekintrovideostatico_UpClick", [&] { seekintrovideostatico_UpClick(); });
    });
    QObject::connect(c_->seekintrovideostatico, &SpinButtons::down_click, form_, [this] {
        guarded("seekintrovideostatico_DownClick", [&] { seekintrovideostatico_DownClick(); });
    });
    QObject::connect(c_->pscorri, &SpinButtons::up_click, form_,
                     [this] { guarded("pscorri_UpClick", [&] { pscorri_UpClick(); }); });
    QObject::connect(c_->pscorri, &SpinButtons::down_click, form_,
                     [this] { guarded("pscorri_DownClick", [&] { pscorri_DownClick(); }); });

    // The markers and the panel.
    lbcuepoint_.bind(&Label::mouse_down, "lbcuepoint_MouseDown",
                     [this](int i, int button, int, int, int) { lbcuepoint_MouseDown(i, button); });
    lbcuepoint_.bind(&Label::mouse_move, "lbcuepoint_MouseMove",
                     [this](int i, int, int, int, int) { lbcuepoint_MouseMove(i); });
    lbcuepoint_.bind(&Label::mouse_up, "lbcuepoint_MouseUp",
                     [this](int i, int button, int, int x, int) { lbcuepoint_MouseUp(i, button, x); });
    lbcuepoint2_.bind(&Label::mouse_down, "lbcuepoint2_MouseDown",
                      [this](int i, int button, int, int x, int) { lbcuepoint2_MouseDown(i, button, x); });
    lbcuepoint2_.bind(&Label::mouse_move, "lbcuepoint2_MouseMove", [this](int i, int, int, int x, int) {
        guarded(with_index("lbcuepoint2_MouseMove", i), [&] { lbcuepoint2_MouseMove(i, x); });
    });
    lbcuepoint2_.bind(&Label::mouse_up, "lbcuepoint2_MouseUp", [this](int i, int button, int, int, int) {
        // The drag is ended first, so that the marker is stored and redrawn before a right-button
        // release opens the label's menu. The left button reaches the same click handler through
        // the clicked signal below.
        guarded(with_index("lbcuepoint2_MouseUp", i), [&] { lbcuepoint2_MouseUp(i); });
        if (button == 2) guarded(with_index("lbcuepoint2_Click", i), [&] { lbcuepoint2_Click(i); });
    });
    imgmidstream_.bind(&Label::mouse_down, "imgmidstream_MouseDown",
                       [this](int i, int button, int, int, int) { imgmidstream_MouseDown(i, button); });
    // A marker being dragged keeps the mouse: its moves are the panel's, at the panel's x.
    imgmidstream_.bind(&Label::mouse_move, "wavepreview_MouseMove",
                       [this](int i, int buttons, int, int x, int) {
                           // Only a move with the left button alone held, on the very marker that
                           // was grabbed, counts as a drag. The x arrives relative to the marker,
                           // so the marker's own x is added: a marker at 120 with the pointer 4
                           // pixels inside it gives 124.
                           if (buttons != 1 || object_.tables().markers.dragged_midstream != i) return;
                           guarded(with_index("wavepreview_MouseMove", 0),
                                   [&] { wavepreview_MouseMove(imgmidstream_(i)->x() + x); });
                       });
    imgmidstream_.bind(&Label::mouse_up, "imgmidstream_MouseUp",
                       [this](int i, int, int, int, int) { imgmidstream_MouseUp(i); });
    for (int i : imgmidstream_.indices()) {
        imgmidstream_(i)->setFocusPolicy(Qt::ClickFocus);
        imgmidstream_(i)->installEventFilter(this);
    }
    Label* w = c_->wavepreview;
    QObject::connect(w, &Label::mouse_down, form_, [this](int button, int, int x, int) {
        guarded("wavepreview_MouseDown", [&] { wavepreview_MouseDown(button, x); });
    });
    QObject::connect(w, &Label::mouse_move, form_, [this](int, int, int x, int) {
        guarded(with_index("wavepreview_MouseMove", 0), [&] { wavepreview_MouseMove(x); });
    });
    QObject::connect(w, &Label::mouse_up, form_, [this](int button, int, int x, int) {
        guarded(with_index("wavepreview_MouseUp", 0), [&] { wavepreview_MouseUp(x); });
        // A right-button click opens the cue menu; the left one comes as a click.
        if (button == 2 && c_->wavepreview->rect().contains(x, 1)) {
            guarded(with_index("wavepreview_Click", 0), [&] { wavepreview_Click(); });
        }
    });
    QObject::connect(w, &Label::clicked, form_,
                     [this] { guarded(with_index("wavepreview_Click", 0), [&] { wavepreview_Click(); }); });
    lbcuepoint_.bind(&Label::clicked, "lbcuepoint_Click", [this](int i) { lbcuepoint_Click(i); });
    lbcuepoint2_.bind(&Label::clicked, "lbcuepoint2_Click", [this](int i) {
        guarded(with_index("lbcuepoint2_Click", i), [&] { lbcuepoint2_Click(i); });
    });
}

// ---- cue rules and labels ---------------------------------------------------------------------------

void PreascoltoWindow::show_cue_row(int n) {
    // Rows 1 to 6 are the six cues, held at places 0 to 5 for cue_value. Row 7 is the fade-out,
    // which show_fade_out_point writes.
    if (n < 1 || n > 6) return;
    const float v = cue_value(object_.object().cue_points, n - 1);
    const QString whole = to_qstring(time_text(v));
    const QString hundredths = to_qstring("." + dammi_centesimi(v));
    // The label is written only when its text differs, so refreshing all six rows after one cue
    // change touches only the rows that moved.
    if (Label* l = lbpreascolto1_(n); l && l->text() != whole) l->setText(whole);
    if (Label* l = lbpreascolto3_(n); l && l->text() != hundredths) l->setText(hundredths);
}

// Serves both a cue that was refused and one that was accepted but shifted to the edge of the
// media. The line goes to the debug log and, for five seconds, to the status bar if there is one.
void PreascoltoWindow::refuse_cue(int cue, const char* why) {
    const std::string name =
        cue >= 1 && cue <= 6
            ? cut_and_trim(config_.texts.text(std::array{617, 171, 170, 362, 832, 618}[cue - 1]))
            : std::to_string(cue);
    const std::string line = name + ": " + why;
    write_debug_log("set_cue_point " + line);
    if (c_->preascoltofondo) c_->preascoltofondo->showMessage(to_qstring(line), 5000);
}

// Returns true only if the cue was set. apply_cue_rule works on the object's own cue points; an
// unknown cue returns before anything is shown, while a refused Intro still refreshes the rows.
// The song is not marked as edited here: callers do that with song_edited, or leave it to the
// button click that follows.
bool PreascoltoWindow::set_cue_point(int cue, float seconds) {
    playout_element& o = object_.object();
    const CueChange change = apply_cue_rule(o.cue_points, cue, seconds);
    if (change.outcome == CueOutcome::unknown_cue) return false;
    if (change.outcome == CueOutcome::intro_after_end) {
        refuse_cue(cue, "the Intro must stand before the End; the cue is unchanged");
    } else if (change.moved_into_media) {
        refuse_cue(cue, "the point lay outside the media and was put at its edge");
    }
    // The companion video's offset is worked out again when the Start or the Intro has really
    // changed; a refused change or another cue leaves it alone.
    if (change.outcome == CueOutcome::set && (cue == cue::start || cue == cue::intro)) reset_video_sync();
    // The rules may clear the Outro or the refrain out: every row shows what now stands.
    for (int n = 1; n <= 6; ++n) show_cue_row(n);
    if (pretab1_) pretab1_->set_current(2);
    return change.outcome == CueOutcome::set;
}

// Brings the marker label, the slider and row 7 into line with the stored fade-out. That value is
// counted from the End and is not a position in the song, as fade_point_moved shows.
void PreascoltoWindow::show_fade_out_point() {
    const float f = object_.object().cue_points.fade_out;
    const std::string text = fade_out_text(f, config_.texts);
    if (Label* l = lbcuepoint2_(7)) l->setText(to_qstring("Fade out " + text));
    if (c_->slidersfumata) {
        // The slider's signals are blocked while its value is set, so that showing the point does
        // not come back as a change made by the user.
        const QSignalBlocker quiet(c_->slidersfumata);
        // The slider counts tenths of a second: a fade-out of 2.5 puts it at 25. The rounding
        // touches only the slider; the stored value keeps its full precision.
        c_->slidersfumata->setValue(static_cast<int>(std::lround(f * 10.0f)));
    }
    if (Label* l = lbpreascolto1_(7)) l->setText(to_qstring(text));
}

// Only raises the flag; nothing is saved here. save_before_offer tests this same flag to decide
// whether there are edits to write.
void PreascoltoWindow::song_edited() { object_.tables().song_changed = kMarkSet; }

// ---- play, cues and fine adjustment -----------------------------------------------------------------

void PreascoltoWindow::cmdpreascolto0_MouseDown(int index) {
    // Button 0 is play and takes no cue, and without a stream there is no position to take. A
    // negative position is likewise no position, and the cue stays as it was.
    if (index < 1 || index > 6 || !object_.stream_exists()) return;
    const double position = object_.position_seconds();
    if (position < 0) return;
    set_cue_point(index, taken_cue_position(position, object_.in_mixer()));
}

// Button 0 plays; buttons 1 to 6 finish what the press began. The cue itself has already been
// stored by cmdpreascolto0_MouseDown, so this part only checks the Outro, chooses a demo, redraws
// and marks the song as edited.
void PreascoltoWindow::cmdpreascolto0_Click(int index) {
    PrelistenPlayer* player = object_.player();
    playout_element& o = object_.object();
    if (index == 0) {
        if (!object_.stream_exists()) {
            // The stream went away: the object is opened again and plays.
            if (read_field(o.file_name).empty() && o.kind == 0) return;
            apri_preascolto(o, -1);
            return;
        }
        object_.play_from_position();
        start_position_timer();
        return;
    }
    if (index < 1 || index > 6) return;
    cue_points& c = o.cue_points;
    std::uint32_t demo = 0;
    if (index == cue::ref_out) demo = sync_code::fade_to_zero;
    if (index == cue::outro) {
        // An Outro has to lie strictly between the Intro and the End, otherwise it is cleared to 0
        // and has no demo. With the Intro at 12 and the End at 200, an Outro at 10 becomes 0,
        // while one at 180 stays and is heard as a duck.
        if (c.outro <= c.intro || c.outro >= c.end) c.outro = 0;
        if (c.outro > 0) demo = sync_code::duck;
    }
    if (index == cue::end) demo = sync_code::preview_fade;
    // The demo goes the way of a sync of the audio library, so that the fade the studio will make at
    // the cue is heard from here.
    if (demo != 0 && player && object_.stream_exists())
        post_message(WM_APP_BASS_SYNC, static_cast<std::intptr_t>(o.stream),
                     static_cast<std::intptr_t>(demo));
    // The row is written again because the check above may just have cleared the Outro that the
    // press had shown.
    show_cue_row(index);
    draw_cue_markers();
    song_edited();
}

// Button 0 stops; the others preview a cue through the cue preview part and zoom the waveform to
// the range it returns, if it returns one. Other handlers call this with 0 to stop the playback
// before they go on.
void PreascoltoWindow::cmdpreascolto1_Click(int index) {
    if (index != 0) {
        CuePreview* preview = parts_.cue_preview;
        if (!preview || index > 6) return;
        // A stream that is gone is opened again (not played) first.
        if (object_.player() && !object_.stream_exists()) apri_preascolto(object_.object(), 0);
        if (const auto view = preview->preview(index)) set_waveform_view(view->first, view->second);
        return;
    }
    PrelistenPlayer* player = object_.player();
    playout_element& o = object_.object();
    object_.play_video(false);
    if (player) {
        audio::AudioKit& kit = player->kit();
        // The song's stream and the companion video's channel are taken out of the mixer but not
        // freed here. wavepreview_Click relies on this when it stops first and then sets the
        // position of the same stream.
        if (o.stream != 0 && kit.mixer_channel_get_mixer(o.stream) != 0) kit.mixer_channel_remove(o.stream);
        if (o.mixer_channel != 0 && kit.mixer_channel_get_mixer(o.mixer_channel) != 0)
            kit.mixer_channel_remove(o.mixer_channel);
    }
    object_.stop_prelisten_overlay();
    update_prelisten_position();
}

// The smallest step is restored at each press, so a short click makes a fine correction however
// large the step had grown before.
void PreascoltoWindow::seekpreascolto_MouseDown(int) { object_.tables().prelisten_step = kFirstAdjustStep; }

void PreascoltoWindow::seekpreascolto_DownClick(int index) { step_cue(index, false); }
void PreascoltoWindow::seekpreascolto_UpClick(int index) { step_cue(index, true); }

// Moves one cue by the current step and then enlarges or keeps that step for the next call, as
// next_adjust_step decides. A run of steps within one press can therefore grow, until the next
// press resets it.
void PreascoltoWindow::step_cue(int index, bool up) {
    if (index < 1 || index > 12) return;  // the play row's pair has no cue
    PrelistenTables& t = object_.tables();
    // A step can arrive before any press has set its size, so a missing size falls back to the
    // smallest one.
    if (t.prelisten_step <= 0) t.prelisten_step = kFirstAdjustStep;
    // Two sets of arrow pairs work on the same six cues: pairs 1 to 6 directly and pairs 7 to 12
    // with 6 taken off, so pair 9 moves cue 3. The display call below still gets the pair's own
    // number.
    const int n = index > 6 ? index - 6 : index;
    cue_points& c = object_.object().cue_points;
    const bool moved = up ? step_cue_up(c, n, t.prelisten_step) : step_cue_down(c, n, t.prelisten_step);
    if (moved && (n == cue::start || n == cue::intro)) reset_video_sync();
    t.prelisten_step = next_adjust_step(t.prelisten_step);
    show_cue_time(index);
    draw_cue_markers();
    song_edited();
}

// The bar's value is in seconds and is turned into a byte position in the stream before the seek.
// It runs on every change of the value, including one made by code that does not block the bar's
// signals.
void PreascoltoWindow::sclpreascolto_Change() {
    PrelistenPlayer* player = object_.player();
    if (!player || !object_.stream_exists()) return;
    audio::AudioKit& kit = player->kit();
    const playout_element& o = object_.object();
    const std::int64_t at = kit.channel_seconds_to_bytes(o.stream, sclpreascolto_->value());
    // A negative byte count means that the conversion failed, and the stream then stays where it
    // is.
    if (at < 0) return;
    kit.channel_set_position(o.stream, at);
    player->myfadeinout(o.stream, 1.0f, 1.0f, 0.0f);
}

// ---- options --------------------------------------------------------------------------------------------

void PreascoltoWindow::chkautoplay_Click(int index) {
    auto* box = find_control<QCheckBox>(form_, "chkautoplay", index);
    if (!box) return;
    const std::uint8_t on = box->isChecked() ? 1 : 0;
    if (index == 0) {
        config_.settings->prelisten_autoplay = on;
        return;
    }
    config_.settings->prelisten_autoplay_1 = on;
    playout_element& o = object_.object();
    PrelistenPlayer* player = object_.player();
    if (!player) return;
    audio::AudioKit& kit = player->kit();
    if (!on) {
        if (o.mixer_channel != 0) kit.channel_free(o.mixer_channel);
        // The handle is zeroed along with the freeing, so that later tests for a channel do not
        // meet a dead one.
        o.mixer_channel = 0;
        return;
    }
    // The audio library answers -1 for the device of a handle that is no longer valid, so this
    // finds a channel that is still open, and opening it a second time is avoided.
    if (o.mixer_channel != 0 && kit.channel_get_device(o.mixer_channel) != -1) return;
    object_.open_companion_video();
    show_video_sync();
    if (o.mixer_channel != 0 && kit.channel_get_device(o.mixer_channel) != -1) {
        if (object_.in_mixer()) object_.play_video(true);
        return;
    }
    // The channel is still not there after the attempt to open it, so the file is requested from
    // the studio. When it arrives, video_received makes the same attempt again.
    const std::string name = cut_and_trim(read_field(object_.current_song().file_name));
    if (!name.empty()) object_.studio().request_file(name, 14);
}

void PreascoltoWindow::chkimportapreascoltoyoutube_Click() {
    auto* box = find_control<QCheckBox>(form_, "chkimportapreascoltoyoutube");
    if (!box) return;
    std::int32_t& options = config_.settings->prelisten_video_import;
    // Only the lowest bit belongs to this box; the other options in the same number are kept. A
    // value of 6 becomes 7 when the box is checked and goes back to 6 when it is cleared.
    options = box->isChecked() ? (options | 1) : (options & ~1);
}

void PreascoltoWindow::chkopener_Click() {
    object_.current_song().opener = c_->chkopener->isChecked() ? 1 : 0;
    song_edited();
}

void PreascoltoWindow::chkcloser_Click() {
    object_.current_song().closer = c_->chkcloser->isChecked() ? 1 : 0;
    song_edited();
}

// ---- neighbouring row and closing -----------------------------------------------------------------------

void PreascoltoWindow::prelisten_adjacent_row(bool up) {
    // No step to another row is made as long as the opening guard is set.
    if (object_.tables().opening_guard != 0) return;
    const int list = object_.object().origin_list;
    if (parts_.list_rows) parts_.list_rows->step_list_row(list, up);
}

void PreascoltoWindow::preascoltochiudi_Click() {
    // The origin list is read before the reset, so that window_closed gets the list this row came
    // from whatever the reset does to the object.
    const int origin = object_.object().origin_list;
    // The edits are saved while the object and the controls still hold them. Saving must also come
    // before the form is hidden, because static_video_offset_shown asks whether the offset control
    // is visible, and a control on a hidden form is not.
    save_pending_edits();
    reset_prelisten_window();
    if (form_) form_->hide();
    if (page_parts_) page_parts_->window_closed(origin);
}

void PreascoltoWindow::preascolto_Close() {
    preascoltochiudi_Click();
    if (QWidget* main = program_window_.owner_window()) main->activateWindow();
    restart_song_lists();
}

void PreascoltoWindow::restart_song_lists() {
    // The song list's timer is started again only if the main window is showing page 1.
    if (parts_.song_lists && parts_.pages && parts_.pages->shown_page() == 1)
        parts_.song_lists->restart_song_list_timer();
}

void PreascoltoWindow::save_pending_edits() {
    saving_.save_pending_edits(static_video_offset_shown(), static_video_offset());
}

bool PreascoltoWindow::static_video_offset_shown() const {
    return form_ && c_->seekintrovideostatico && c_->seekintrovideostatico->isVisible();
}

float PreascoltoWindow::static_video_offset() const { return video_sync_.value; }

void PreascoltoWindow::show_video_sync() {
    if (!form_) return;
    const playout_element& o = object_.object();
    // Only a song flagged as having a companion video gets the offset controls; for anything else
    // they are left as they are.
    if (o.kind != element_kind::song || !(o.item_flags & kCompanionVideoFlag)) return;
    c_->lbintrovideostatico->show();
    // The control is first reset for this song's End and only then given the offset known to the
    // streams, if there is one. In the other order the reset would undo that offset.
    video_sync_.reset(o.cue_points.end);
    if (UrlStreams* streams = object_.streams())
        if (const std::optional<float> offset = streams->video_sync_offset(o)) video_sync_.set(*offset);
    c_->lbintrovideostatico->setText(to_qstring(video_sync_caption(video_sync_.value)));
    c_->seekintrovideostatico->show();
}

// Called when the Start or the Intro moves. If the streams return no new offset, the control and
// its caption keep what they show.
void PreascoltoWindow::reset_video_sync() {
    UrlStreams* streams = object_.streams();
    if (!form_ || !streams) return;
    const std::optional<float> offset = streams->reset_video_sync(object_.object());
    if (!offset) return;
    video_sync_.set(*offset);
    c_->lbintrovideostatico->setText(to_qstring(video_sync_caption(video_sync_.value)));
}

void PreascoltoWindow::step_video_sync(bool up) {
    // The control moves at once; the video follows when the main window handles the message.
    video_sync_.step(up);
    post_message(WM_APP_VIDEO_SYNC_CHANGED, 0, 0);
}

void PreascoltoWindow::apply_video_sync_slider() {
    UrlStreams* streams = object_.streams();
    // The caption and the changed flag follow only when the streams accept the offset, so a failed
    // attempt is not recorded as an edit.
    if (!form_ || !streams || !streams->apply_video_sync(object_.object(), video_sync_.value)) return;
    c_->lbintrovideostatico->setText(to_qstring(video_sync_caption(video_sync_.value)));
    object_.tables().intro_offset_changed = kMarkSet;
}

// Runs when a file has arrived, and goes on only if the video option is still on and the song's
// stream still exists. The video then joins in at once if the song is already in the mixer.
void PreascoltoWindow::video_received(const std::string& file_name) {
    playout_element& o = object_.object();
    PrelistenPlayer* player = object_.player();
    if (!player || !object_.stream_exists() || config_.settings->prelisten_autoplay_1 == 0) return;
    // Only the names without their folders are compared, since the received copy may lie
    // elsewhere. A file for a song that has been replaced in the window since the request is
    // ignored.
    if (path_base_name(file_name) != path_base_name(cut_and_trim(read_field(o.file_name)))) return;
    if (player->kit().channel_get_device(o.mixer_channel) != -1) return;
    object_.open_companion_video();
    show_video_sync();
    if (object_.in_mixer()) object_.play_video(true);
}

// Writes unsaved edits to the song when the file about to be offered is the one open here. The
// object's path is its folder text followed by its file name, and both sides go through local_path
// so that they are compared in the same form.
void PreascoltoWindow::save_before_offer(const std::string& local) {
    const playout_element& o = object_.object();
    const std::string own = read_field(o.file_name);
    if (own.empty() || object_.tables().song_changed != kMarkSet) return;
    const std::string mine = local_path(cut_and_trim(read_field(o.second_text)) + own);
    if (local_path(local) != mine) return;
    saving_.save_song_edits();
}

// ---- markers
// -----------------------------------------------------------------------------------------------

double PreascoltoWindow::panel_time(int x) const { return x_to_time(x, view(), c_->wavepreview->width()); }

void PreascoltoWindow::lbcuepoint_MouseDown(int index, int button) {
    if (index < 0 || index > 6) return;
    MarkerEdit& m = object_.tables().markers;
    m.wave_x = lbcuepoint_(index)->x();
    // Remembering the cue lets wavepreview_Click seek to the cue's stored time. The time read back
    // from the line's x would be rounded to a pixel.
    m.pointed_cue = index;
    m.wave_button = button;
}

void PreascoltoWindow::lbcuepoint_MouseMove(int index) {
    if (index < 7) object_.tables().markers.pointed_cue = index;
}

void PreascoltoWindow::lbcuepoint_MouseUp(int index, int button, int) {
    if (index > 9) return;
    (void)button;
    // A drag may end with the pointer over a line and not over a label, so the line's release
    // finishes it through the same code.
    lbcuepoint2_MouseUp(index);
}

void PreascoltoWindow::lbcuepoint_Click(int index) {
    // The line lies on the panel, so a click on it counts as a click on the panel, with the cue
    // and button noted at the press.
    if (index < 10) wavepreview_Click();
}

void PreascoltoWindow::lbcuepoint2_MouseDown(int index, int button, int x) {
    MarkerEdit& m = object_.tables().markers;
    // Only the left button starts a drag. The button is kept in any case, because
    // lbcuepoint2_Click opens its menu for the right one alone.
    if (button == 1) {
        m.dragged_cue = index;
        m.wave_x = x;
    }
    m.label_button = button;
}

void PreascoltoWindow::fade_point_moved(int fade_line_left) {
    playout_element& o = object_.object();
    // The fade-out is stored as the distance from the End and may be negative. With the End at 200
    // seconds, a line at 205 gives 5 and a line at 197 gives -3.
    o.cue_points.fade_out = static_cast<float>(panel_time(fade_line_left)) - o.cue_points.end;
    show_fade_out_point();
    song_edited();
}

// Follows the cue that is being dragged and not the label that reports the move. The x is relative
// to a label, so the label's own x is added to get a place on the panel.
void PreascoltoWindow::lbcuepoint2_MouseMove(int index, int x) {
    MarkerEdit& m = object_.tables().markers;
    const int dragged = m.dragged_cue;
    if (dragged < 1 || dragged > 9) return;
    (void)index;
    if (c_->wavepreview->cursor().shape() == Qt::ArrowCursor) c_->wavepreview->setCursor(Qt::SizeHorCursor);
    Label* label = lbcuepoint2_(dragged);
    Label* line = lbcuepoint_(dragged);
    if (!label || !line) return;
    if (dragged == 7) {
        Label* end = lbcuepoint_(6);
        // The fade-out label is a bar between the End and the fade point. When it begins at or
        // after the End, its right edge follows the pointer: a bar at 300 with the pointer at 40
        // becomes 40 wide and its line goes to 340.
        if (label->x() >= end->x()) {
            label->resize(std::max(1, x), label->height());
            line->move(label->x() + label->width(), 0);
            line->show();
        } else {
            line->hide();
            line->move(label->x() + x, 0);
            // Here the fade point lies before the End, so the bar starts at the line and reaches
            // to the End. A bar at 250 with the pointer at 20 and the End at 300 moves to 270 and
            // is 30 wide. The line must be moved first, as the bar takes its place from it; the
            // width never falls below one pixel.
            label->setGeometry(line->x(), label->y(), std::max(1, end->x() - line->x()), label->height());
        }
        fade_point_moved(line->x());
        return;
    }
    line->move(label->x() + x, 0);
    label->move(line->x(), label->y());
}

void PreascoltoWindow::lbcuepoint2_MouseUp(int index) {
    MarkerEdit& m = object_.tables().markers;
    const int dragged = m.dragged_cue;
    if (dragged < 1 || dragged > 9) return;
    // Cues 1 to 6 are stored only on release. The fade-out was already stored with each move by
    // fade_point_moved, so for it only the drag state is cleared.
    if (dragged <= 6) {
        Label* line = lbcuepoint_(index >= 1 && index <= 7 ? index : dragged);
        if (line) set_cue_point(dragged, static_cast<float>(panel_time(line->x())));
        song_edited();
    }
    m.dragged_cue = 0;
    c_->wavepreview->setCursor(Qt::ArrowCursor);
    // The markers are drawn again from the stored cues, so a marker whose new place was refused or
    // shifted by the rules goes where its cue really stands.
    draw_cue_markers();
}

void PreascoltoWindow::lbcuepoint2_Click(int index) {
    if (index >= 10 || object_.tables().markers.label_button != 2 || index < 1 || index > 6) return;
    const LanguageTexts& t = config_.texts;
    program_window_.popup_menu({t.text(1111), t.text(64)}, [this, index](int chosen) {
        guarded("lbcuepoint2_Click", [&] {
            if (chosen != 0) return;
            const playout_element& o = object_.object();
            // Removing a cue means giving it its neutral value: the End returns to the original
            // length of the media, the others to 0. The choice arrives through the menu's
            // callback, so the cue's number is captured by value.
            set_cue_point(index, index == cue::end ? o.cue_points.original_length : 0.0f);
            lbcuepoint_(index)->hide();
            lbcuepoint2_(index)->hide();
            song_edited();
        });
    });
}

void PreascoltoWindow::imgmidstream_MouseDown(int index, int button) {
    if (index < 0 || index > 100) return;
    MarkerEdit& m = object_.tables().markers;
    if (button == 1) {
        m.dragged_midstream = index;
        // The place at the grab is kept so that the release can tell a plain click from a drag.
        m.midstream_grab_x = imgmidstream_(index)->x();
    }
    m.label_button = button;
    post_message(WM_APP_MIDSTREAM_CLICK, index, button);
}

void PreascoltoWindow::imgmidstream_MouseUp(int index) {
    MarkerEdit& m = object_.tables().markers;
    if (index < 0 || index > 100 || m.dragged_midstream < 0) return;
    const int k = m.dragged_midstream;
    // The drag is closed before the checks that may return early, so no later move can go on
    // dragging this marker.
    m.dragged_midstream = -1;
    Label* marker = imgmidstream_(k);
    // A marker released where it was grabbed is left alone. A plain click thus does not replace
    // its stored position with one rounded to a pixel.
    if (!marker || marker->x() == m.midstream_grab_x) return;
    move_midstream_entry(k, static_cast<float>(panel_time(marker->x())));
    draw_cue_markers();
}

// Every change of a midstream tag's position goes through here, so that the table, the sync on the
// playing stream and the changed flag stay in step. The entry must be from 0 to 100; the callers
// check this.
void PreascoltoWindow::move_midstream_entry(int entry, float seconds) {
    PrelistenTables& t = object_.tables();
    midstream_entry& e = t.prelisten_midstream[static_cast<std::size_t>(entry)];
    // The position is held at 0 or later; no upper limit is applied here.
    e.position = std::max(0.0f, seconds);
    PrelistenPlayer* player = object_.player();
    const playout_element& o = object_.object();
    if (player && object_.stream_exists()) {
        audio::AudioKit& kit = player->kit();
        // The old sync is removed before a new one is set, otherwise the tag would also fire at
        // its former place. The handle stays 0 when the position cannot be converted to bytes, so
        // the next call has nothing to remove.
        if (e.sync != 0) kit.channel_remove_sync(o.stream, static_cast<audio::SyncHandle>(e.sync));
        e.sync = 0;
        const std::int64_t at = kit.channel_seconds_to_bytes(o.stream, e.position);
        if (at >= 0)
            e.sync = static_cast<std::int32_t>(kit.channel_set_sync(o.stream, audio::sync_position, at,
                                                                    player->overlay_cue_sync_proc(),
                                                                    static_cast<std::uintptr_t>(entry)));
    }
    t.midstream_changed = kMarkSet;
}

void PreascoltoWindow::marker_tooltip(int entry) {
    const midstream_entry& e = object_.tables().prelisten_midstream[static_cast<std::size_t>(entry)];
    imgmidstream_(entry)->setToolTip(to_qstring(sectotime(e.position) + " - " +
                                                midstream_kind_text(e.kind, config_.texts) + " - " +
                                                cut_and_trim(read_field(e.text))));
}

void PreascoltoWindow::imgmidstream_KeyPress(int entry, int key) {
    if (entry < 0 || entry > 100 || (key != '-' && key != '+')) return;
    const midstream_entry& e = object_.tables().prelisten_midstream[static_cast<std::size_t>(entry)];
    if (e.kind <= 0) return;
    // Each key press moves the tag by a tenth of a second. As e refers to the table entry, the
    // lines below already read the new, limited position: from 0.05 a minus gives 0 and not -0.05.
    move_midstream_entry(entry, key == '-' ? e.position - 0.1f : e.position + 0.1f);
    if (!form_) return;
    imgmidstream_(entry)->move(
        static_cast<int>(std::lround(time_to_x(e.position, view(), c_->wavepreview->width()))),
        imgmidstream_(entry)->y());
    marker_tooltip(entry);
}

void PreascoltoWindow::wavepreview_MouseDown(int button, int x) {
    MarkerEdit& m = object_.tables().markers;
    m.wave_x = x;
    // A press on the bare panel points at no cue, so the click that follows uses the time under
    // the pointer.
    m.pointed_cue = 0;
    m.wave_button = button;
}

void PreascoltoWindow::wavepreview_MouseMove(int x) {
    MarkerEdit& m = object_.tables().markers;
    m.wave_x = x;
    m.pointed_cue = 0;
    const int dragged = m.dragged_cue;
    if (dragged >= 1 && dragged <= 6) {
        // The x is already the panel's here, unlike in lbcuepoint2_MouseMove, so line and label go
        // straight to it. The cue itself is stored on release.
        lbcuepoint_(dragged)->move(x, 0);
        lbcuepoint2_(dragged)->move(x, lbcuepoint2_(dragged)->y());
    } else if (dragged == 7) {
        Label* line = lbcuepoint_(7);
        Label* label = lbcuepoint2_(7);
        Label* end = lbcuepoint_(6);
        // The same two cases as in lbcuepoint2_MouseMove: after the End the bar runs from the End
        // to the pointer, before it from the pointer to the End. With the End at 300, a pointer at
        // 340 gives a bar 40 wide from 300, and one at 270 a bar 30 wide from 270.
        if (x > lbcuepoint2_(6)->x()) {
            line->move(x, 0);
            line->show();
            label->setGeometry(end->x(), label->y(), std::max(1, line->x() - end->x()), label->height());
        } else {
            line->hide();
            line->move(x, 0);
            label->setGeometry(x, label->y(), std::max(1, end->x() - x), label->height());
        }
        fade_point_moved(x);
    }
    if (m.dragged_midstream >= 0) {
        imgmidstream_(m.dragged_midstream)->move(x, imgmidstream_(m.dragged_midstream)->y());
        // The tag's position and its sync move with the marker at every step of the drag, so a
        // playing stream meets the tag at the place now shown.
        move_midstream_entry(m.dragged_midstream, static_cast<float>(panel_time(x)));
    }
}

void PreascoltoWindow::wavepreview_MouseUp(int x) {
    MarkerEdit& m = object_.tables().markers;
    const int dragged = m.dragged_cue;
    if (dragged >= 1 && dragged <= 6) {
        set_cue_point(dragged, static_cast<float>(panel_time(x)));
        song_edited();
    }
    // This also covers the fade-out, which needs no storing here but must still end its drag and
    // give back the arrow cursor.
    if (dragged != 0) {
        m.dragged_cue = 0;
        c_->wavepreview->setCursor(Qt::ArrowCursor);
        draw_cue_markers();
    }
    if (m.dragged_midstream >= 0) {
        move_midstream_entry(m.dragged_midstream, static_cast<float>(panel_time(x)));
        m.dragged_midstream = -1;
        draw_cue_markers();
    }
}

void PreascoltoWindow::wavepreview_Click() {
    PrelistenPlayer* player = object_.player();
    if (!player || !object_.stream_exists()) return;
    const MarkerEdit& m = object_.tables().markers;
    const playout_element& o = object_.object();
    // A click on a cue line uses that cue's stored time, any other click the time at the noted x.
    // Cue numbers start at 1 and the values at 0, hence the subtraction.
    const float t = m.pointed_cue >= 1 && m.pointed_cue <= 6 ? cue_value(o.cue_points, m.pointed_cue - 1)
                                                             : static_cast<float>(panel_time(m.wave_x));
    audio::AudioKit& kit = player->kit();
    const std::int64_t at = kit.channel_seconds_to_bytes(o.stream, std::max(0.0f, t));
    if (m.wave_button == 1) {
        if (at >= 0) kit.channel_set_position(o.stream, at);
        // The play click is posted and not run directly, so it is handled after this handler has
        // returned, with the stream already at the new position.
        if (QPushButton* play = cmdpreascolto0_(0)) post_click(play);
        return;
    }
    if (m.wave_button != 2) return;
    // The right button stops the playback first and then places the stream at the clicked point.
    // The cue menu works with this fixed time, even if the pointer has moved on.
    cmdpreascolto1_Click(0);
    if (at >= 0) kit.channel_set_position(o.stream, at);
    if (c_->cbmodowave) c_->cbmodowave->setCurrentRow(0);
    cue_menu(t);
}

void PreascoltoWindow::cue_menu(float t) {
    const LanguageTexts& texts = config_.texts;
    std::vector<std::string> entries;
    for (int n : {1091, 1092, 1093, 1095, 1096, 1097}) entries.push_back(texts.text(n));
    entries.push_back(cut_and_trim(texts.text(580)) + " Midstream Tag");
    entries.push_back(texts.text(64));
    program_window_.popup_menu(entries, [this, t](int chosen) {
        guarded("wavepreview_Click", [&] {
            // Entries 0 to 5 are cues 1 to 6 and entry 6 opens the second menu; the last entry and
            // a closed menu change nothing. The posted button click adds the checks and the demo
            // that cmdpreascolto0_Click gives a cue.
            if (chosen >= 0 && chosen <= 5) {
                set_cue_point(chosen + 1, t);
                song_edited();
                if (QPushButton* b = cmdpreascolto0_(chosen + 1)) post_click(b);
                return;
            }
            if (chosen != 6) return;
            std::vector<std::string> kinds;
            for (int k = 1; k <= 13; ++k) kinds.push_back(midstream_kind_text(k, config_.texts));
            kinds.push_back(config_.texts.text(64));
            program_window_.popup_menu(kinds, [this, t](int kind) {
                guarded("wavepreview_Click", [&] {
                    // The menu counts from 0 and the kinds from 1, so entries 0 to 12 become kinds
                    // 1 to 13. The entry after them adds nothing.
                    if (kind >= 0 && kind <= 12) add_midstream_entry(kind + 1, t);
                });
            });
        });
    });
}

void PreascoltoWindow::add_midstream_entry(int kind, float t) {
    PrelistenTables& tables = object_.tables();
    if (pretab1_) pretab1_->set_current(10);
    if (c_->cbpremetadata) c_->cbpremetadata->setCurrentIndex(kind - 1);
    // The first entry of kind 0 is the free one, so the slot of a removed tag is used again before
    // later ones. The table holds 101 entries, 0 to 100.
    for (int i = 0; i <= 100; ++i) {
        midstream_entry& e = tables.prelisten_midstream[static_cast<std::size_t>(i)];
        if (e.kind != 0) continue;
        // The entry is cleared before use, so no text or sync handle of an earlier tag is carried
        // over. The kind is then set before the list and the markers are refreshed, since kind 0
        // marks a free entry.
        e = midstream_entry{};
        e.kind = kind;
        move_midstream_entry(i, t);
        fill_midstream_list();
        draw_cue_markers();
        cmdpreascolto1_Click(0);
        if (QWidget* b = find_control<QWidget>(form_, "cmdpremetadata")) post_click(b);
        return;
    }
    write_debug_log("The midstream table is full: no tag added at " + sectotime(t));
}

}  // namespace vorna
