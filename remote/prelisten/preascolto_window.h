// The pre-listen window `preascolto`: its video and waveform frames with the cue markers, its two tab
// strips with their twelve pages, its button bar, the resize rules and its placement; opening an
// element into it (apri_preascolto), showing the object (display_preascolto), its covers, the
// waveform view and its modes, and the play-position display. It provides the PrelistenWindow port.
//
// The event subs of most page controls belong to later work: the controls exist with their names,
// kinds, captions, lists and colours.
//
// Threading contract: user-interface thread; the waveform's pictures arrive as posted messages.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/control_array.h"
#include "platform/forms/controls.h"
#include "platform/forms/named_timer.h"
#include "platform/text/language_texts.h"
#include "remote/audio/audio_engine.h"
#include "remote/prelisten/cue_rules.h"
#include "remote/prelisten/prelisten_object.h"
#include "remote/prelisten/prelisten_saving.h"
#include "remote/prelisten/prelisten_waveform.h"
#include "remote/prelisten/prelisten_window.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QStatusBar;

namespace vorna {

class AudioEditing;
class CuePreview;
class Form;
class ListRowSteps;
class ListView;
class ListViewAdoption;
class PrelistenPageParts;
class PrelistenTabStrip;
class MainPages;
class ProgramWindow;
class SongCovers;
class SongListRefresh;
class SpinButtons;
class StyledControls;

// What the main program adds to the window. Each may be null (the spot program has none of them):
// that part of the window is then left out.
struct PreascoltoParts {
    CuePreview* cue_preview = nullptr;       // the cue preview of rows 1..6 and the liner choice
    AudioEditing* audio_editor = nullptr;    // cmdpreascoltoeditor: the outside audio editor
    ListRowSteps* list_rows = nullptr;       // pscorri: the neighbouring row of the object's list
    ListViewAdoption* list_views = nullptr;  // the midstream list joins the list views (24)
    StyledControls* styles = nullptr;        // the look of the pre-listen meters (vumeter 6 and 7)
    SongListRefresh* song_lists = nullptr;   // the song lists' refresh while the archive is on show
    SongCovers* covers = nullptr;            // the cover from the object's file tag
    MainPages* pages = nullptr;              // whether the song archive is on show (none: it is not)
};

// What of the window a program shows. The main program shows all of it; the spot program's window is
// a reduced one (spot_prelisten_layout).
struct PreascoltoLayout {
    // The pages of pretab1 whose tabs the operator can choose (1..10; the others stay hidden).
    std::vector<int> pages = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    bool video_import_page = true;  // page 2 of pretab0
    // The fade-out slider's lowest value in tenths of a second.
    int fade_slider_minimum = -101;
    // The smallest height of the window's frame in pixels (the width is 394 in both programs).
    int minimum_height = 680;
};
// The spot program's window: the tag, transport and midstream pages only (no validity, song
// properties, tempo or announcements), a fade-out slider of -10.0..10.0 s (its lowest position is a
// fade that happens: -10.1 s would be shown as one and not applied), at least 660 pixels high.
PreascoltoLayout spot_prelisten_layout();

class PreascoltoWindow final : public QObject, public PrelistenWindow, public MeterDisplay {
public:
    // saving: the tag page's save button and the pending edits before another object, the window's
    // close and an offer of the object's file; program_window: the owner whose background the window
    // copies, and the pop-up menus.
    PreascoltoWindow(PrelistenObject& object, PrelistenWaveform& waveform, PrelistenSaving& saving,
                     SettingsState& config, ProgramWindow& program_window, PreascoltoParts parts = {},
                     PreascoltoLayout layout = {});
    ~PreascoltoWindow() override;

    // The timers aggiornawave (500 ms), tmcopertinapreascolto (1000 ms) and the play-position timer
    // (50 ms, running only while the pre-listen channel plays); made at the start-up's timer step.
    void make_timers();
    // The pages' outward parts (the main program's page actions; none in the spot program), once
    // both exist.
    void set_page_parts(PrelistenPageParts* parts) { page_parts_ = parts; }
    NamedTimer* aggiornawave() const { return aggiornawave_.get(); }
    NamedTimer* tmcopertinapreascolto() const { return tmcopertinapreascolto_.get(); }
    NamedTimer* position_timer() const { return position_timer_.get(); }
    // The play-position timer from now on (playback started).
    void start_position_timer();

    // PrelistenWindow.
    QWidget* window() override;
    void apri_preascolto(const playout_element& element, int play) override;
    void show_prelisten_cover(const std::string& picture_file) override;
    void draw_cue_markers() override;
    void lookup_shortcut() override;
    void play_shortcut() override;
    void show_stream_title(const std::string& title) override;
    // The artist and title boxes of the tag page (tbpretag 0 and 1) take a stream's title; a title
    // left out leaves its box as it is.
    void show_stream_tag_texts(const std::string& artist, const std::optional<std::string>& title);
    void composers_received(int song) override;
    void enable_composer_lookup() override;
    void show_prelisten_page(int page) override;
    bool midstream_page_shown() override;
    void set_midstream_text(const std::string& text) override;
    void imgmidstream_KeyPress(int entry, int key) override;
    void save_before_offer(const std::string& local_path) override;
    QWidget* video_output() override;
    void show_midstream_entry(int entry) override;

    // MeterDisplay: the window's own pre-listen meters (vumeter 6 and 7 with lbvumeter 6 and 7), for a
    // program that has no other display of them.
    bool prelisten_meters_visible() override;
    int meter_value(int meter) override;
    void set_meter_value(int meter, int value) override;
    void set_meter_label_colour(int meter, std::uint32_t back_colour) override;

    // The window's procedures.
    void build_prelisten_window();
    void preascolto_ReSize();
    void display_preascolto();
    // The title line preascoltofondo: the folder, the file and the stream's description again.
    void refresh_title();
    void reset_prelisten_window() override;
    void preascolto_copertina(const std::string& path);
    void show_cover_on_video_output(const std::string& path);
    void tmcopertinapreascolto_Timer();
    void cmdwavepreview_Click(int index);
    void cbmodowave_Click();
    void wavepreview_MouseWheel(int delta);
    void set_waveform_view(float start, float end);
    void aggiornawave_Timer();
    void update_prelisten_position();
    // WM_APP_WAVEFORM_READY (channel, picture number) and WM_APP_WAVEFORM_ERROR (code).
    void waveform_ready(audio::Handle channel, std::intptr_t picture);
    void waveform_error(int code);
    // WM_APP_COVER_READY: the stream's cover when the stream is still the pre-listen object's.
    void cover_ready(audio::Handle stream, const std::string& path);
    // The studio has no cover of the shown object ("----"): while the window is on show, the cover
    // from its file's tag (dammi_copertinadatag), when there is one.
    void cover_from_prelisten();
    // WM_APP_MIDSTREAM_CLICK: the midstream page (tab 10); the left button selects the entry's row,
    // the right one asks in a pop-up menu whether to remove it.
    void midstream_click(int entry, int button);
    void remove_midstream_entry(int entry);

    // ---- playback, cue setting and seeking (the monitor page) ----------------------------------------
    // set_cue_point: cue 1..6 through the cue rules, its labels, the monitor page forward. Neither the
    // markers nor the song-changed mark (the callers' part). Whether the cue took the value.
    bool set_cue_point(int cue, float seconds);
    void show_fade_out_point();
    void cmdpreascolto0_MouseDown(int index);
    void cmdpreascolto0_Click(int index);
    // Row 0's stop button; rows 1..6 preview their cue (the cue preview).
    void cmdpreascolto1_Click(int index);
    // The liner combo: its items from the liner sets (the stored choice selected), and its click.
    void fill_liner_combo();
    void cbvirgolapreascolto_Click();
    // The BPM detected from the point of the range choice into tbbpm and the song; the tempo percent on
    // the playing stream (lbmostratempo shows it when the stream took it).
    void cmdbpm_Click();
    bool tempo_on_playing_stream(int percent);
    void seekpreascolto_MouseDown(int index);
    void seekpreascolto_DownClick(int index);
    void seekpreascolto_UpClick(int index);
    // The position scroll bar was moved: the stream seeks to its value.
    void sclpreascolto_Change();
    void chkautoplay_Click(int index);
    void chkimportapreascoltoyoutube_Click();
    void chkopener_Click();
    void chkcloser_Click();
    void pscorri_UpClick() { prelisten_adjacent_row(true); }
    void pscorri_DownClick() { prelisten_adjacent_row(false); }
    void prelisten_adjacent_row(bool up);
    // The static video's intro offset control: on show, and its value in seconds.
    bool static_video_offset_shown() const;
    float static_video_offset() const;
    // The companion video's sync control (lbintrovideostatico, seekintrovideostatico): show_video_sync
    // shows it for an archive song with a companion video, on the offset of the video's timing;
    // reset_video_sync sets it again after a changed Start or Intro cue; its buttons move it by a tenth
    // of a second and post WM_APP_VIDEO_SYNC_CHANGED, whose handler apply_video_sync_slider gives the
    // video that offset and marks the intro offset as edited (saved with the object's other edits).
    void show_video_sync();
    void reset_video_sync();
    void seekintrovideostatico_UpClick() { step_video_sync(true); }
    void seekintrovideostatico_DownClick() { step_video_sync(false); }
    void apply_video_sync_slider();
    // A video the studio sent (transfer kind 14): the pre-listen song's companion video opens, its sync
    // control is shown and it plays along when the song plays.
    void video_received(const std::string& file_name);
    // preascoltochiudi_Click: pending edits saved, the object's streams freed, the window hidden.
    void preascoltochiudi_Click();
    // The pending edits of the object saved, with what the static video's offset control shows.
    void save_pending_edits();
    // The window's close request: kept built, only hidden, after preascoltochiudi_Click.
    void preascolto_Close();

    // ---- cue markers and mouse editing on the waveform (x in the control's pixels) ------------------
    void lbcuepoint_MouseDown(int index, int button);
    void lbcuepoint_MouseMove(int index);
    void lbcuepoint_MouseUp(int index, int button, int x);
    void lbcuepoint_Click(int index);
    void lbcuepoint2_MouseDown(int index, int button, int x);
    void lbcuepoint2_MouseMove(int index, int x);
    void lbcuepoint2_MouseUp(int index);
    void lbcuepoint2_Click(int index);
    void imgmidstream_MouseDown(int index, int button);
    void imgmidstream_MouseUp(int index);
    void wavepreview_MouseDown(int button, int x);
    void wavepreview_MouseMove(int x);
    void wavepreview_MouseUp(int x);
    void wavepreview_Click();

    // ---- the lower pages (pretab1) ----------------------------------------------------------------------
    // pretab1_Change: the selected page filled from the object and its song record.
    void pretab1_Change();
    // Whether page `page` may show its content for the object (songs all; others by page).
    bool page_content_flag(int page) const;
    void chkfasce_Click(int hour);
    void cmdtuttefasce_Click(int button);
    void chksettimana_Click(int day);
    void chkmese_Click(int month);
    void chkdaypart_Click();
    void chkbloccaaltrecanzoni_Click();
    void slidersfumata_Scroll();
    void sldistanza_Scroll(int index);
    void cbhitlist_Click();
    void checkmline_Click();
    void chkmp3setpos_Click();
    void checkisvideo_Click();
    void chktempocanzone_Click();
    void scltempocanzone_Change();
    void tbbpm_Change();
    // The midstream-tag editor (page 10).
    void premetadata_allinea();
    void fill_midstream_list();
    void tbpremetadata_Change();
    void cbpremetadata_Click();
    void cmdaggiungimetadata_Click();
    void cmdpreascoltoeditor_Click();
    ListView* midstream_list() const;

    // A file the studio sent: the pre-listen file (opened again and played), its midstream tags (kind 17,
    // read again) or its cover (kind 19, shown).
    void file_received(int kind, const std::string& folder, const std::string& file_name);

    Form* preascolto() const;
    PrelistenObject& object() { return object_; }
    // Waveform panel and its markers (tests, the later cue-editing handlers).
    QWidget* wavepreview() const;
    ControlArray<Label>& lbcuepoint() { return lbcuepoint_; }
    ControlArray<Label>& lbcuepoint2() { return lbcuepoint2_; }
    ControlArray<Label>& imgmidstream() { return imgmidstream_; }
    ControlArray<QPushButton>& cmdwavepreview() { return cmdwavepreview_; }
    PrelistenTabStrip* pretab0() const { return pretab0_; }
    PrelistenTabStrip* pretab1() const { return pretab1_; }
    QScrollBar* sclpreascolto() const { return sclpreascolto_; }
    // The picture the panel shows now (null when none came).
    const QImage& waveform_picture() const { return picture_; }
    // The channel the shown picture belongs to (the tag of wavepreview(0)), 0 when none.
    audio::Handle shown_channel() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Controls;
    void build_video_frame();
    void build_waveform_frame();
    void build_button_bar();
    void build_pretab0_pages();
    void build_pretab1_pages();
    void build_tag_page(QWidget* page);
    void build_monitor_page(QWidget* page);
    void build_rotation_page(QWidget* page);
    void build_calendar_page(QWidget* page);
    void build_hour_page(QWidget* page);
    void build_info_page(QWidget* page);
    void build_properties_page(QWidget* page);
    void build_other_page(QWidget* page);
    void build_copy_page(QWidget* page);
    void build_midstream_page(QWidget* page);
    void prepare_for_opening();
    void bind_cue_controls();
    void bind_liner_combo();
    void bind_tempo_controls();
    int bpm_range_ = 0;  // cbrangebpm's choice for the program's run
    void bind_page_controls();
    void mask_edited();
    // A flag bit of the song (875) follows its check box; the song is edited.
    void song_flag_box(const char* name, unsigned bit);
    int chosen_midstream_kind() const;
    int selected_midstream_entry() const;
    void show_cue_row(int cue);
    void step_cue(int index, bool up);
    void step_video_sync(bool up);
    void cue_menu(float seconds);
    void add_midstream_entry(int kind, float seconds);
    void move_midstream_entry(int entry, float seconds);
    void marker_tooltip(int entry);
    void fade_point_moved(int fade_line_left);
    void song_edited();
    // The song lists' refresh timer restarts while the song archive is on show.
    void restart_song_lists();
    double panel_time(int x) const;
    void refuse_cue(int cue, const char* why);
    void show_cue_time(int cue);
    void show_waveform_picture(const QImage& picture);
    void show_waveform_frame();
    void position_marker(double position);
    std::string text(int n) const;
    WaveView view() const;

    PrelistenObject& object_;
    PrelistenWaveform& waveform_;
    PrelistenSaving& saving_;
    SettingsState& config_;
    ProgramWindow& program_window_;
    PreascoltoParts parts_;
    PrelistenPageParts* page_parts_ = nullptr;
    PreascoltoLayout layout_;
    std::unique_ptr<Controls> c_;
    QPointer<Form> form_;
    PrelistenTabStrip* pretab0_ = nullptr;
    PrelistenTabStrip* pretab1_ = nullptr;
    QScrollBar* sclpreascolto_ = nullptr;
    ControlArray<Label> lbcuepoint_{"lbcuepoint"};
    ControlArray<Label> lbcuepoint2_{"lbcuepoint2"};
    ControlArray<Label> imgmidstream_{"imgmidstream"};
    ControlArray<QPushButton> cmdwavepreview_{"cmdwavepreview"};
    ControlArray<SpinButtons> seekpreascolto_{"seekpreascolto"};
    ControlArray<Label> lbpreascolto1_{"lbpreascolto1"};
    ControlArray<Label> lbpreascolto3_{"lbpreascolto3"};
    ControlArray<QPushButton> cmdpreascolto0_{"cmdpreascolto0"};
    ControlArray<QPushButton> cmdpreascolto1_{"cmdpreascolto1"};
    QImage picture_;
    VideoSyncControl video_sync_;           // the value of seekintrovideostatico
    bool filling_midstream_ = false;        // the editor's text box is filled, not edited
    bool built_ = false;                    // the last control exists: the resize rules apply
    bool position_error_reported_ = false;  // the element's unreadable position was told
    std::unique_ptr<NamedTimer> aggiornawave_;
    std::unique_ptr<NamedTimer> tmcopertinapreascolto_;
    std::unique_ptr<NamedTimer> position_timer_;
};

}  // namespace vorna
