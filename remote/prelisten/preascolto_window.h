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
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/control_array.h"
#include "platform/forms/controls.h"
#include "platform/forms/named_timer.h"
#include "platform/text/language_texts.h"
#include "remote/prelisten/prelisten_object.h"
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

class Form;
class ListView;
class PrelistenTabStrip;
class SpinButtons;

// What the window asks of the rest of the program; an empty member leaves its part out.
struct PreascoltoServices {
    std::function<QWidget*()> main_window;  // Win_1: the owner, whose background the window copies
    // The song archive window's language combo cbricercalingua: (text, item data) in order.
    std::function<std::vector<std::pair<std::string, int>>()> language_items;
    // The song list of the main window is on show (tab 1): its refresh timer restarts.
    std::function<bool()> song_archive_shown;
    std::function<void()> restart_song_list_timer;
    // The midstream list (playlistview 24) joins the list views' array.
    std::function<void(ListView* view)> adopt_midstream_list;
    // The pre-listen meters (vumeter 6 and 7) were made.
    std::function<void(QProgressBar* meter, int index)> meter_made;
    // The song genres (CanzoneContaGeneri) for the genre combos.
    std::function<std::vector<std::string>()> genre_names;
};

class PreascoltoWindow final : public QObject, public PrelistenWindow {
public:
    PreascoltoWindow(PrelistenObject& object, PrelistenWaveform& waveform, SettingsState& config,
                     PreascoltoServices services = {});
    ~PreascoltoWindow() override;

    // The timers aggiornawave (500 ms), tmcopertinapreascolto (1000 ms) and the play-position timer
    // (50 ms, running only while the pre-listen channel plays); made at the start-up's timer step.
    void make_timers();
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
    void composers_received(int song) override;
    void enable_composer_lookup() override;
    void show_prelisten_page(int page) override;
    bool midstream_page_shown() override;
    void set_midstream_text(const std::string& text) override;

    // The window's procedures.
    void build_prelisten_window();
    void preascolto_ReSize();
    void display_preascolto();
    void reset_prelisten_window();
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
    // WM_APP_MIDSTREAM_CLICK: the midstream page (tab 10), and for the right button the removal menu;
    // chosen is the menu's answer (0 removes), given by the caller's pop-up.
    void midstream_click(int entry, int button);
    void remove_midstream_entry(int entry);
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
    void show_cue_time(int cue);
    void show_waveform_picture(const QImage& picture);
    void show_waveform_frame();
    void position_marker(double position);
    std::string text(int n) const;
    WaveView view() const;

    PrelistenObject& object_;
    PrelistenWaveform& waveform_;
    SettingsState& config_;
    PreascoltoServices services_;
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
    QImage picture_;
    bool built_ = false;  // the last control exists: the resize rules apply
    std::unique_ptr<NamedTimer> aggiornawave_;
    std::unique_ptr<NamedTimer> tmcopertinapreascolto_;
    std::unique_ptr<NamedTimer> position_timer_;
};

}  // namespace vorna
