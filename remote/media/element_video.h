// The video of elements on libmpv: one player per opened video (MPVPlayerInit) with its fixed option
// list, its silent video stream in the video clock mixer, the network sound of a video stream through
// the audio pipe, the drain of the player's events (on its wake-up message), pausing and resuming
// (MPVComandoPlay), the video kept in step with the element's audio (SyncStessaPosizione, the
// video_timing table of companion videos) and the companion video or picture of an element
// (aprifilevideo).
//
// The audio stays the clock: every player is represented by a silent decoding stream (48 kHz, mono)
// that joins the video clock mixer when the player reports that playback (re)started; a video stream
// in a mixer is the test for a playing video. Freeing that stream is the one way a player ends (its
// free sync destroys the player); the element's audio stream frees the video stream with it, and for
// a network video the push stream and the video stream free each other, so sound and picture end
// together whichever side ends first.
//
// Starting is a state machine, not a wait: MPVPlayerInit returns once the player loads; each of the
// player's wake-ups (WM_APP_MPV_WAKEUP, posted by its wake-up callback, delivered to mpvcodaeventi)
// drains its events and looks whether the start is over (the video in the mixer and, for a URL
// element, a play position above 0; or the audio or video gone; or the start limit, 30 s, reached on
// a timer). The answer `started` then runs on the user-interface thread with whether the video plays.
// A ".php" address is first read on a worker (AddressFileReader) for the network address it names;
// the player loads that one, or the start is given up when the answer is refused.
//
// Threading contract: the members run on the user-interface thread, except SyncStessaPosizione, which
// the kit also calls as a position sync on its relay thread (it then reads the video_timing entry and
// calls the player and the kit only). The free syncs run on the kit's relay thread and call only the
// kit and the player table. The pipe readers run on threads of their own (AudioPipe).
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_kit.h"
#include "platform/core/messages.h"
#include "platform/text/language_texts.h"
#include "platform/video/audio_pipe.h"
#include "platform/video/mpv_players.h"
#include "remote/audio/properties_text.h"
#include "remote/audio/stream_playing.h"
#include "remote/audio/video_with_audio.h"
#include "remote/media/address_file.h"
#include "remote/media/companion_files.h"
#include "remote/media/media_tables.h"
#include "remote/media/video_output.h"
#include "remote/media/video_sync_timer.h"
#include "remote/playlists/element_describer.h"
#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"
#include "remote/records/tag_trailer.h"
#include "remote/settings/operator_progress.h"
#include "remote/songs/song_record_edits.h"

namespace vorna {

inline constexpr std::int32_t kVideoStreamMark = 44;
inline constexpr std::int32_t kVideoChannelType = 0x1080A;
inline constexpr std::int32_t kCompanionPictureKind = 5;
inline constexpr std::uint32_t kCompanionVideoFlag = 0x8000;  // bit 15 of the element's flag word
inline constexpr int kVideoStartLimitMs = 30000;
inline constexpr int kVideoPushLimitBytes = 96000;  // 0.5 s of 48 kHz stereo s16

// The other parts the video works with. Each may be null: then what it serves is left out.
struct ElementVideoPorts {
    // start_pull_stream (the push stream of a network video played on the no-sound device) and
    // descrivistream (the start's log line). Null: the push stream is left decoding, the line has
    // no description.
    StreamPlaying* engine = nullptr;
    // descrivi_proprieta and descrivioggetto's line text of the element, for the start's log line.
    // Null: the line leaves them empty.
    PropertiesText* properties = nullptr;
    ElementDescriber* describer = nullptr;
    // The progress window while a network address opens. Null: none shown.
    OperatorProgress* progress = nullptr;
    // The window the picture is shown in. Null: the player shows nothing or its own output.
    VideoOutputWindow* output = nullptr;
    // Takes the players' wake-ups (WM_APP_VIDEO_WAKEUP with the video stream), on mpv's threads.
    // Null: they are posted to the program's message hub (post_message).
    MessageSink* wakeups = nullptr;
    // A song's has-video bit follows whether its video plays (set_song_video_mark). Null: left alone.
    SongRecordEdits* songs = nullptr;
    // Where companion files are looked for. Null: elements have no companion.
    CompanionFiles* companions = nullptr;
    // The timer MPVSincroVideo. Null: there is none to pause or restart.
    VideoSyncTimer* sync_timer = nullptr;
};

// The values the video reads.
struct ElementVideoSettings {
    // The installation's settings, read at each start (chksoftwaredecoders). Null: hardware decoding.
    const settings_record* settings = nullptr;
    // The user agent of the address files' fetches, read at each fetch. Null: none is sent.
    const std::string* user_agent = nullptr;
    // Options set after the fixed list (headless output: "vo" "null").
    std::vector<std::pair<std::string, std::string>> extra_options;
    // Address beginnings opened as network streams beside those is_stream_url knows (the player's
    // generated sources "av://" in tests).
    std::vector<std::string> stream_prefixes;
    int start_limit_ms = kVideoStartLimitMs;
};

class ElementVideo final : public VideoWithAudio {
public:
    using Started = std::function<void(bool playing)>;

    ElementVideo(audio::AudioKit& kit, video::MpvPlayers& players, MediaTables& media,
                 const LanguageTexts& texts, ElementVideoPorts ports = {}, ElementVideoSettings settings = {});
    ~ElementVideo();
    ElementVideo(const ElementVideo&) = delete;
    ElementVideo& operator=(const ElementVideo&) = delete;

    ElementVideoSettings& settings() { return settings_; }
    // The parts it works with (a program that makes its describers after its audio sets them here).
    ElementVideoPorts& ports() { return ports_; }
    video::MpvPlayers& players() { return players_; }

    // The video clock mixer (44,100 Hz stereo, non-stop) started on the no-sound device; made at the
    // program's start, and by the first video when it is not there.
    std::uint32_t start_video_clock();
    std::uint32_t video_clock() const { return clock_; }

    // MPVPlayerInit: path "" = the element's second text and file-path text; stream_flag -1 from
    // connettiurl, 0 from aprifilevideo. `started` runs once (also when nothing could start).
    void MPVPlayerInit(playout_element& element, std::string path, int stream_flag, Started started = {});
    // mpvcodaeventi: up to 10 events of the video stream's player, then the start's state.
    void mpvcodaeventi(std::uint32_t video_stream);
    // MPVComandoPlay: resumes or pauses the element's player.
    void MPVComandoPlay(const playout_element& element, bool play);
    // The video of an element whose audio has just joined its mixer: in step with that audio, playing.
    void play_with_audio(const playout_element& element) override;
    // Whether the element's video plays (its video stream has a mixer).
    bool video_plays(const playout_element& element) const;
    // The player of a video stream, 0 when it carries none.
    std::int32_t player_of(std::uint32_t video_stream) const;
    // A property of a player as text (the audio engine's descrivistream).
    std::string property_text(std::int32_t player, const std::string& name) const override;
    std::size_t starts_pending() const { return starting_.size() + resolving_.size(); }
    // The reader of ".php" address files (parseurltotext).
    AddressFileReader& address_files() { return address_files_; }
    // The pipes whose readers still run.
    std::size_t pipes_running();

    // SyncStessaPosizione: the video re-positioned from the audio position plus the offset when it
    // leads, or lags by 501 ms or more.
    void SyncStessaPosizione(std::uint32_t audio, std::uint32_t video, bool on_ui_thread = true);
    // find_video_timing_slot / load_companion_video_timing.
    std::int32_t find_video_timing_slot(std::uint32_t channel);
    std::int32_t load_companion_video_timing(const playout_element& element);
    // aprifilevideo: the element's own video or picture, or its companion from the static-video
    // folder; card 0 means 22.
    void aprifilevideo(playout_element& element, int card, Started started = {});
    // MPVSincroVideo_Timer for the pre-listen element.
    void MPVSincroVideo_Timer(const playout_element& prelisten);
    // The pre-listen window's sync control. video_sync_offset: the offset of the video_timing entry
    // that the element's audio stream carries (index 1..10), nullopt without one. reset_video_sync:
    // for a companion video (bit 15) with an entry, the offset becomes the entry's mark minus the
    // larger of the element's Start and Intro cues; the new offset, nullopt when nothing applied.
    // apply_video_sync (apply_video_sync_slider): under the same conditions the entry takes the
    // offset and the video is moved to it; whether it applied.
    std::optional<float> video_sync_offset(const playout_element& element) const;
    std::optional<float> reset_video_sync(const playout_element& element);
    bool apply_video_sync(const playout_element& element, float offset);

    // The video user data words of a channel (player, mark, kind).
    struct VideoUserData {
        std::int32_t player = 0, mark = 0, kind = 0;
    };
    VideoUserData user_data(std::uint32_t channel) const;

private:
    struct Start {
        playout_element* element = nullptr;
        std::uint32_t video = 0, audio = 0;
        std::int32_t player = 0;
        bool audio_valid = false, url = false, companion = false;
        int stream_flag = 0;
        std::int64_t start_ms = 0;
        std::string path, start_text, end_text;
        bool repeat = false;
        Started started;
    };

    bool live(std::uint32_t h) const { return h != 0 && kit_.channel_get_device(h) != -1; }
    bool in_mixer(std::uint32_t h) const { return h != 0 && kit_.mixer_channel_get_mixer(h) != 0; }
    void set_user_data(std::uint32_t channel, const VideoUserData& d);
    // The video_timing index in the first word of a channel's user data, 0 when none (or outside 1..10).
    std::int32_t timing_index(std::uint32_t channel) const;
    void set_option(std::int32_t player, const std::string& name, const std::string& value);
    void check_start(std::uint32_t video, bool timed_out);
    // Steps 14 and 15: the path loaded, the start followed; or the start given up (the video stream
    // freed, the audio too when this start made it, the answer false).
    void load_player(Start s);
    void abandon_start(Start& s);
    // The address an address file named ("" refused): loaded, or the start given up.
    void address_resolved(std::uint32_t video, const std::string& address);
    void finish_start(Start s);
    bool start_network_audio(playout_element& e, std::uint32_t video, std::int32_t player);
    void reap_pipes();
    bool is_stream_address(const std::string& path) const;

    audio::AudioKit& kit_;
    video::MpvPlayers& players_;
    MediaTables& media_;
    const LanguageTexts& texts_;
    ElementVideoPorts ports_;
    ElementVideoSettings settings_;
    std::uint32_t clock_ = 0;
    std::map<std::uint32_t, Start> starting_;
    std::map<std::uint32_t, Start> resolving_;  // waiting for their address file's answer
    std::vector<std::uint32_t> videos_;         // the video streams made (freed at the end)
    std::list<std::shared_ptr<video::AudioPipe>> pipes_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    QObject timers_;  // the start limits' timers end with the object
    AddressFileReader address_files_;
};

// The numbers SyncStessaPosizione compares (seconds): the kind word of the video stream, the video's
// duration, the audio's length and position, the video_timing entry and the player's position.
struct VideoSyncInputs {
    std::int32_t kind = 0;
    double duration = 0, audio_length = 0, position = 0;
    double video_start = 0, video_end = 0, offset = 0;
    double time_pos = 0;
};
// Where the video should be for the audio now; NaN when it is not kept in step at this point (a file
// element whose audio is over a second longer than its video, the audio before the video's start, a
// file element past the video's end).
double video_sync_target(const VideoSyncInputs& in);
// Whether the player is moved: it leads by half a millisecond or more, or lags by 501 ms or more.
bool video_needs_seek(double target, double time_pos);

// "user:password@" taken out of an address for the log and the progress window.
std::string redact_address(const std::string& address);
// The address without its "user:password@": what is stored of a stream's source (saved and listed).
std::string address_without_user(const std::string& address);

}  // namespace vorna
