// The spot program's pre-listen window: the main program's pre-listen object, its saving of the
// edits into the file's tag trailer and the studio, its waveform on platform/waveform and its window
// in the reduced layout of the spot program (spot_prelisten_layout: the tag texts, the transport page
// with the cue-point editor and the fade-out, the waveform and the midstream-tag page), all on the
// spot program's audio (SpotAudio). What the spot program adds: its URL elements open through
// UrlConnetti, its companion videos through its video player, and the window's own meters are the
// meters that the meter timer draws.
//
// Threading contract: made, used and destroyed on the user-interface thread; the waveform's pictures
// and the midstream markers' clicks arrive as window messages (handle_message).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "remote/playlists/break_tables.h"
#include "remote/prelisten/preascolto_window.h"
#include "remote/prelisten/prelisten_object.h"
#include "remote/prelisten/prelisten_saving.h"
#include "remote/prelisten/prelisten_tables.h"
#include "remote/prelisten/prelisten_waveform.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_tables.h"
#include "spot/schedule/break_writes.h"

class QWidget;

namespace vorna {

class FolderFileChoice;
class MainPages;
class ProgramWindow;
class SpotAudio;
class StudioFileOffers;
class StudioFileRequests;
class StudioSender;

namespace waveform {
class WaveformRenderer;
}

// The slices the spot program's pre-listen works on.
struct SpotPrelistenTables {
    PrelistenTables& prelisten;
    SettingsState& config;
    const RandomTables& random;
    BreakTables& breaks;  // the news items that take a news file's cue points

    template <class State>
    static SpotPrelistenTables of(State& state) {
        return {state.prelisten, state.config, state.random, state.breaks};
    }
};

// The studio and the folders the pre-listen works with, joined once the program's parts are there. Each
// may be null: nothing is then asked of the studio (request_file), offered to it (the midstream-tag
// file, kind 17) or deleted there, no payload goes on the control connection (the trailers,
// RemoteTag), and a random item from a folder opens no file.
struct SpotPrelistenLink {
    StudioFileRequests* requests = nullptr;
    StudioFileOffers* offers = nullptr;
    StudioSender* sender = nullptr;
    FolderFileChoice* folders = nullptr;  // filecasualedacartella of the pickers
};

class SpotPrelisten {
public:
    // writes: the schedule's, through which the news items taking a saved news file's cue points are
    // written. audio: the spot program's audio, started; nullptr: the window opens nothing.
    // program_window: the owner of the window and its pop-up menus; pages: maintab_Change after the
    // edits were saved (null: none).
    SpotPrelisten(SpotPrelistenTables tables, BreakWrites& writes, SpotAudio* audio,
                  ProgramWindow* program_window = nullptr, MainPages* pages = nullptr);
    ~SpotPrelisten();
    SpotPrelisten(const SpotPrelisten&) = delete;
    SpotPrelisten& operator=(const SpotPrelisten&) = delete;

    void join(SpotPrelistenLink link) { link_ = link; }

    PreascoltoWindow& window() { return *window_; }
    PrelistenObject& object() { return *object_; }
    PrelistenSaving& saving() { return *saving_; }

    // The window's timers (the start-up's timer step), which its resize starts: aggiornaonda (500 ms)
    // draws the whole element again at the new width, tmcopertinapreascolto (1000 ms) the cover on the
    // video output at its new size; each fires once.
    void make_timers();
    NamedTimer* aggiornaonda() const { return window_->aggiornawave(); }
    NamedTimer* tmcopertinapreascolto() const { return window_->tmcopertinapreascolto(); }
    // aggiornaonda's event: the timer stops; when a view of the waveform is shown and the whole-element
    // button (cmdwavepreview 7) is enabled, that button is clicked.
    void aggiornaonda_Timer();
    // The window messages of the pre-listen (waveform pictures and errors, covers, clicks on the
    // midstream list); false for any other message.
    bool handle_message(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam,
                        const std::string& text);
    // WM_APP_STREAM_TITLE (stream, title) of the pre-listen stream: its artist and title into the
    // window's boxes (show_prelisten_stream_title); a title of another stream does nothing.
    void show_stream_title(audio::Handle stream, const std::string& title);
    // A file the pre-listen asked the studio for arrived: its video (kind 14) opens with the video
    // player; its midstream tags (17) are read again; its cover (19) is shown; its media opens again.
    void file_received(int kind, const std::string& folder, const std::string& file_name);
    // The program ends: the pending edits are saved, the streams freed and the renderer stopped before
    // the audio goes; the window's placement is kept.
    void end();

private:
    class Ports;

    SpotPrelistenTables tables_;
    BreakWrites& writes_;
    SpotAudio* audio_;
    ProgramWindow* program_window_ = nullptr;
    MainPages* pages_ = nullptr;
    SpotPrelistenLink link_;
    std::unique_ptr<Ports> ports_;  // the pre-listen's ports on the services and the audio
    SongTables songs_;              // the spot program has no song archive: record 0 is the edit copy
    std::unique_ptr<PrelistenObject> object_;
    std::unique_ptr<PrelistenSaving> saving_;
    std::unique_ptr<waveform::WaveformRenderer> renderer_;
    std::unique_ptr<PrelistenWaveform> waveform_;
    std::unique_ptr<PreascoltoWindow> window_;
};

}  // namespace vorna
