// Port: the pre-listen window as other parts ask of it (provided by PreascoltoWindow, the window
// `preascolto` of remote/prelisten/preascolto_window.h, in both programs).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

#include "remote/audio/prelisten_opening.h"
#include "remote/records/element_record.h"

class QWidget;

namespace vorna {

// apri_preascolto and reset_prelisten_window are PrelistenOpening's.
class PrelistenWindow : public PrelistenOpening {
public:
    virtual ~PrelistenWindow() = default;
    // "Preascolto", nullptr until it is built.
    virtual QWidget* window() = 0;
    // preascolto_copertina and show_cover_on_video_output with the same picture file ("" clears).
    virtual void show_prelisten_cover(const std::string& picture_file) = 0;
    // draw_cue_markers (0): the cue and midstream markers over the waveform again.
    virtual void draw_cue_markers() = 0;
    // Shortcut 41 (the lookup button) and 90 (play or stop) while the window is visible.
    virtual void lookup_shortcut() = 0;
    virtual void play_shortcut() = 0;
    // The stream title of the pre-listen channel into the window's `nuovonome`.
    virtual void show_stream_title(const std::string& title) = 0;
    // The composers of a song arrived (WM_APP_COMPOSERS_DONE with a count above 0); the lookup
    // button cmdscaricaautori is enabled again after any answer.
    virtual void composers_received(int song) = 0;
    virtual void enable_composer_lookup() = 0;
    // Selects page `page` of the tab strip pretab1 and fills it (pretab1_Change runs also when the
    // page was shown already).
    virtual void show_prelisten_page(int page) = 0;
    // Whether the window is visible with its midstream-tag page (10) shown, and the text of that
    // page's box tbpremetadata (its change handler runs).
    virtual bool midstream_page_shown() = 0;
    virtual void set_midstream_text(const std::string& text) = 0;
    // imgmidstream_KeyPress: "-" moves midstream entry 0..100 0.1 s earlier, "+" 0.1 s later (the
    // midstream list's key presses come here too).
    virtual void imgmidstream_KeyPress(int entry, int key) = 0;
    // A local file is about to be offered to the studio: when it is the pre-listen object's file and
    // its song has edits not yet saved, they are saved first (scrivitag_click).
    virtual void save_before_offer(const std::string& local_path) = 0;
    // The video output (videoplayer(22)) in which the video player shows its picture; nullptr
    // before the window is built.
    virtual QWidget* video_output() { return nullptr; }
    // playlistview_ItemClick of the midstream list: the entry's kind and text into the editor.
    virtual void show_midstream_entry(int entry) { (void)entry; }
};

}  // namespace vorna
