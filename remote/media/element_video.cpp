// The video of elements: players, their start, their sound through the pipe, and the A/V sync.
#include "remote/media/element_video.h"

#include <QTimer>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/window_messages.h"

namespace vorna {

namespace {

using audio::Handle;

// The clock is steady, so only differences between two readings mean anything; it times the start
// for the "ms=" part of the log line and does not jump when the system time is set.
std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// These are the kinds SyncStessaPosizione moves; finish_start also expects a video track from them
// and drops the stream when there is none.
bool synced_kind(std::int32_t kind) {
    return kind == element_kind::song || kind == element_kind::media_file ||
           kind == element_kind::studio_file_12;
}

std::string lower(std::string s) {
    // The detour through unsigned char is needed: a char above 127 may be negative, and
    // std::tolower is undefined for such values.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The files of the folder named after the base name with any extension: the first by name (the
// choice among several is free).
std::string first_companion_file(const std::string& folder, const std::string& base) {
    // With the error code, a folder that is missing or cannot be opened yields no entries instead
    // of an exception, and the result is the empty string.
    std::error_code ec;
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        if (path_base_name(name) == base) found.push_back(entry.path().string());
    }
    // Directory order is unspecified, so sorting makes the choice repeatable: of "song.mp4" and
    // "song.jpg" the picture is returned.
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
}

}  // namespace

namespace {
// The address with its "user:password@" replaced by `in_place`.
std::string replace_user(const std::string& address, const char* in_place) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string::npos) return address;
    const std::size_t host = scheme + 3;
    const std::size_t end = address.find_first_of("/?#", host);
    // Searching backwards from the end of the host part leaves an "@" in the path or query alone,
    // and takes the last one when the password itself contains "@".
    const std::size_t at = address.rfind('@', end == std::string::npos ? address.size() : end);
    if (at == std::string::npos || at < host) return address;
    return address.substr(0, host) + in_place + address.substr(at + 1);
}
}  // namespace

std::string redact_address(const std::string& address) { return replace_user(address, "***@"); }

// The replacement text carries its own "@" when one is wanted, so the empty text removes the sign
// together with the user part.
std::string address_without_user(const std::string& address) { return replace_user(address, ""); }

// Gives the place in seconds where the video should be for the current audio position, or NaN for
// "leave the video where it is". The plain case is offset + position: with offset 2 and the audio
// at 10, the video belongs at 12. Callers must test with isnan, since NaN compares false with
// everything.
double video_sync_target(const VideoSyncInputs& in) {
    const double none = std::nan("");
    const bool file_kind = in.kind == element_kind::media_file || in.kind == element_kind::studio_file_12;
    double duration = in.duration;
    // The comparison uses the full duration, before video_end shortens it, and allows one second
    // of difference. An unknown duration arrives as 0, so these kinds are then left alone as soon
    // as the audio is longer than a second.
    if (in.audio_length > duration + 1 && file_kind) return none;  // such a video is not kept in step
    const double position = in.position < 0 ? 0 : in.position;
    double target = in.offset + position;
    if (in.video_start > target) return none;  // the audio has not reached the video yet
    // An end cue of one second or less counts as not set, and one beyond the real duration changes
    // nothing.
    if (in.video_end > 1 && in.video_end < duration) duration = in.video_end;
    if (target >= duration) {
        if (file_kind) return none;
        // Example for a song of 200 s over a video of 180 s with offset 0: at position 185 the
        // plain target 185 is past the end, so it becomes 180 - (200 - 185) = 165, and the video
        // reaches its end together with the song.
        target = duration - (in.audio_length - position);  // both end together
        // A video whose length is not known yet (a live source) gives no place before its start.
        if (in.video_start > target || target < 0) return none;
    }
    return target;
}

// The tolerance is one-sided: a video up to 500 ms behind its target is left alone, one that is
// ahead by a millisecond or more is moved. With target 12.0, a time of 11.6 gives 400 and no seek,
// 11.4 gives 600 and a seek, and 12.1 gives -100 and a seek.
bool video_needs_seek(double target, double time_pos) {
    const long difference = std::lround((target - time_pos) * 1000);
    return difference < 0 || difference >= 501;
}

ElementVideo::ElementVideo(audio::AudioKit& kit, video::MpvPlayers& players, MediaTables& media,
                           const LanguageTexts& texts, ElementVideoPorts ports, ElementVideoSettings settings)
    : kit_(kit),
      players_(players),
      media_(media),
      texts_(texts),
      ports_(ports),
      settings_(std::move(settings)) {
    // The setting is read through its pointer when the function is called, not copied here, so the
    // text it points to has to outlive address_files_; a null pointer gives an empty text.
    address_files_.set_user_agent(
        [this] { return settings_.user_agent ? *settings_.user_agent : std::string(); });
}

// Prefixes are compared exactly, including upper and lower case. An empty prefix in the list would
// match every path and make local files count as streams.
bool ElementVideo::is_stream_address(const std::string& path) const {
    return is_stream_url(path) || std::any_of(settings_.stream_prefixes.begin(), settings_.stream_prefixes.end(),
                                              [&](const std::string& p) { return path.starts_with(p); });
}

// The order of the steps matters: first the flag that stops position syncs, then the videos, then
// the wait for running callbacks, and the pipes last. Each position sync holds its own shared
// pointer to the flag, so it can still read it once this object is gone.
ElementVideo::~ElementVideo() {
    // Position syncs that would call SyncStessaPosizione find it gone; the ones that fired end first.
    alive_->store(false);
    // The videos still open end here, while their players' table is there: a video stream freed
    // later (with the kit) would end its player in a table that is gone.
    for (const Handle video : videos_)
        if (live(video)) kit_.channel_free(video);
    kit_.flush_syncs();
    // The pipes end before the kit and the players they feed and read.
    for (auto& p : pipes_) p->cancel();
    pipes_.clear();
}

// Creates the mixer the silent video streams are put into, at first need, and hands out the same
// one while it lives. The video streams are decoding channels, which do not advance by themselves:
// the running mixer pulls them. Returns 0 on failure, and the caller then leaves the video out of
// the mixer.
Handle ElementVideo::start_video_clock() {
    if (live(clock_)) return clock_;
    kit_.set_device(0);
    clock_ = kit_.mixer_create(44100, 2, audio::mixer_nonstop);
    if (clock_ == 0) {
        write_debug_log("Error on the video clock mixer - " + std::to_string(audio::AudioKit::last_error()));
        return 0;
    }
    kit_.channel_play(clock_, false);
    return clock_;
}

// The layout must match set_user_data: player in bytes 0 to 3, mark in 4 to 7, kind in 8 to 11.
// Channel 0 or a failed read gives the default values. Audio streams use bytes 0 to 3 of the same
// block for their timing index, so the mark has to be tested before the player number is believed.
ElementVideo::VideoUserData ElementVideo::user_data(Handle channel) const {
    audio::UserData raw{};
    VideoUserData d;
    if (channel == 0 || !kit_.channel_get_user_data(channel, raw)) return d;
    std::memcpy(&d.player, raw.data(), 4);
    std::memcpy(&d.mark, raw.data() + 4, 4);
    std::memcpy(&d.kind, raw.data() + 8, 4);
    return d;
}

void ElementVideo::set_user_data(Handle channel, const VideoUserData& d) {
    // The block starts zeroed, so whatever stood beyond the three fields is erased; this is meant
    // for video streams, while load_companion_video_timing changes an audio stream's block in
    // place.
    audio::UserData raw{};
    std::memcpy(raw.data(), &d.player, 4);
    std::memcpy(raw.data() + 4, &d.mark, 4);
    std::memcpy(raw.data() + 8, &d.kind, 4);
    kit_.channel_set_user_data(channel, raw);
}

std::int32_t ElementVideo::player_of(Handle video_stream) const {
    const VideoUserData d = user_data(video_stream);
    // Any channel without the mark gives 0, which the callers take as "no player".
    return d.mark == kVideoStreamMark ? d.player : 0;
}

std::string ElementVideo::property_text(std::int32_t player, const std::string& name) const {
    return players_.get_text(player, name);
}

// Being in a mixer is what counts as playing: mpvcodaeventi puts the stream there, so a video that
// is still loading gives false. A paused video stays in the mixer and still gives true.
bool ElementVideo::video_plays(const playout_element& e) const { return in_mixer(e.mixer_channel); }

void ElementVideo::set_option(std::int32_t player, const std::string& name, const std::string& value) {
    // platform_option may change the name or value or give nothing, in which case the option is
    // silently left out.
    if (const auto o = video::platform_option(name, value)) players_.set_string(player, o->first, o->second);
}

// Pipes whose work is over are dropped here, at the next start or count, rather than at the moment
// they finish; the list therefore may hold ended pipes in between.
void ElementVideo::reap_pipes() {
    pipes_.remove_if([](const std::shared_ptr<video::AudioPipe>& p) { return p->finished(); });
}

std::size_t ElementVideo::pipes_running() {
    reap_pipes();
    return pipes_.size();
}

// Makes a push stream the element's sound and fills it from the player through a pipe. The player
// writes raw samples to the pipe, and the reader passes them unchanged to the push stream. It has
// to run after the player is initialised and before the file is loaded, so that the audio output
// opens with these options.
bool ElementVideo::start_network_audio(playout_element& e, Handle video, std::int32_t player) {
    kit_.set_device(0);
    const Handle push = kit_.stream_create_push(48000, 2, audio::stream_decode);
    if (push == 0) {
        write_debug_log("Error on the video's push stream - " +
                        std::to_string(audio::AudioKit::last_error()));
        return false;
    }
    // The stream is stored before the pipe exists, so after a failed pipe the element holds the
    // handle of a freed stream; use live() before relying on it.
    e.stream = push;
    // The video stream frees the sound with it, and the sound the video (step 11).
    kit_.channel_set_sync(
        video, audio::sync_free, 0,
        [&kit = kit_, push](audio::SyncHandle, Handle, std::uint32_t, std::uintptr_t) {
            kit.channel_free(push);
        },
        0);
    if (ports_.engine) ports_.engine->start_pull_stream(push);
    // The limit bounds how much sound can wait in the stream, so a fast source cannot grow the
    // queue without end.
    kit_.channel_set_attribute(push, audio::Attribute::push_limit, static_cast<float>(kVideoPushLimitBytes));
    auto pipe = std::make_shared<video::AudioPipe>();
    // The stream's handle doubles as the pipe's name, which keeps the names of streams living side
    // by side apart.
    const std::int32_t name = static_cast<std::int32_t>(push);
    if (!pipe->create(name)) {
        kit_.channel_free(push);  // no sound: the video ends too
        return false;
    }
    // The format has to equal that of the push stream, 48000 Hz, stereo, 16 bit, because nothing
    // converts the bytes on the way; a wave header would be played as noise. "aid" set to "auto"
    // undoes the "no" that MPVPlayerInit gives to every player.
    for (const auto& [n, v] : {std::pair<std::string, std::string>{"gapless-audio", "no"},
                               {"audio-pitch-correction", "no"},
                               {"aid", "auto"},
                               {"ao", "pcm"},
                               {"ao-pcm-file", pipe->path()},
                               {"ao-pcm-waveheader", "no"},
                               {"ao-pcm-append", "yes"},
                               {"audio-format", "s16"},
                               {"audio-samplerate", "48000"},
                               {"audio-channels", "stereo"}})
        players_.set_string(player, n, v);
    // Freeing the push stream ends the reader at once, also while it waits.
    kit_.channel_set_sync(
        push, audio::sync_free, 0,
        [pipe](audio::SyncHandle, Handle, std::uint32_t, std::uintptr_t) { pipe->cancel(); }, 0);
    // The functions below take the kit and the handle instead of this object, so the reader does
    // not depend on the members of ElementVideo.
    audio::AudioKit& kit = kit_;
    pipe->start({[&kit, push](const std::uint8_t* data, std::size_t bytes) {
                     // A device of -1 is how this code recognises a push stream that no longer
                     // exists, so the data has no receiver.
                     if (kit.channel_get_device(push) == -1) return video::PushResult::gone;
                     if (kit.stream_put_data(push, data, static_cast<std::uint32_t>(bytes)) >= 0)
                         return video::PushResult::taken;
                     // A memory error means the queue is at its limit and the same data may be
                     // offered again later; any other error ends the transfer.
                     return audio::AudioKit::last_error() == audio::err_memory ? video::PushResult::full
                                                                               : video::PushResult::gone;
                 },
                 [&kit, push] { kit.channel_free(push); }});
    pipes_.push_back(std::move(pipe));
    return true;
}

// Builds a player and its silent stream for the element, and leaves the rest to load_player and
// check_start. The outcome comes through started, usually after this method has returned, though
// early failures report it before. The element is kept by address until then, so it must neither
// move nor be destroyed meanwhile.
void ElementVideo::MPVPlayerInit(playout_element& e, std::string path, int stream_flag, Started started) {
    // A progress mark for the error log only; no decision depends on it.
    int lastsub = 0;
    Handle video = 0;
    std::int32_t player = 0;
    bool handed_over = false;
    try {
        reap_pipes();
        // Taken before start_network_audio can set e.stream: it tells sound the element brought
        // along from sound made for this start. The first is watched by check_start and spared by
        // abandon_start, the second is freed there.
        const bool audio_valid = live(e.stream);
        if (!players_.init_libmpv()) {
            if (started) started(false);
            return;
        }
        // Without a path the element's own file is used: second_text directly followed by
        // file_name, so second_text must end with its separator.
        if (path.empty())
            path = cut_and_trim(read_field(e.second_text)) + cut_and_trim(read_field(e.file_name));
        write_debug_log("Opening MPV ... " + redact_address(path));
        const bool stream_address = is_stream_address(path);
        if (stream_address) {
            if (ports_.progress)
                ports_.progress->show_progress(texts_.text(363), texts_.text(321) + "\r\n" + redact_address(path),
                                               false);
            // A stream address overrides the caller's flag, also the 0 that aprifilevideo passes.
            // -1 asks for the network sound in step 10.
            stream_flag = -1;
        } else {
            // Only local paths set the media type; a stream keeps what the element had. Type 2 is
            // handled below as a still picture.
            e.media_type = static_cast<std::uint8_t>(media_kind(path));
        }
        player = players_.create();
        if (player == 0) throw std::runtime_error("no player");
        const std::int64_t start_ms = now_ms();
        // These messages come back as events with id 2, which mpvcodaeventi writes to the log.
        players_.request_log_messages(player, "error");
        // Options come before initialize because mpv reads some of them, this one included, only
        // while it starts up; "no" keeps a user's own mpv configuration files from changing the
        // playout.
        set_option(player, "config", "no");
        set_option(player, "gpu-context", "d3d11");
        // The last picture stays on screen at the end instead of the file being closed, and the
        // next option keeps the player from pausing itself there.
        set_option(player, "keep-open", "always");
        set_option(player, "keep-open-pause", "no");
        set_option(player, "cache", "no");
        set_option(player, "audio-display", "no");
        // The player is silent by default, because the sound is played by the audio engine;
        // otherwise it would be heard twice.
        set_option(player, "aid", "no");
        // Hardware decoding is the default, also when no settings are given; only a set
        // software_decoding leaves it out.
        if (!(settings_.settings && settings_.settings->software_decoding != 0))
            set_option(player, "hwdec", "d3d11va");
        set_option(player, "profile", "fast");
        const std::int32_t index = e.table_index;
        // The index is checked before it is used on url_table; an index outside 1 to 255 means
        // there are no entry options.
        if (e.kind == element_kind::stream && index >= 1 && index <= 255) {
            const std::string options =
                cut_and_trim(read_field(media_.url_table[static_cast<std::size_t>(index)].player_options));
            // The text is looked for anywhere in the options; when found, step 10 makes no push
            // stream and no pipe.
            if (options.find("aid=no") != std::string::npos) stream_flag = 0;
            for (const std::string& pair : split_on_chars(options, ";")) {
                if (pair.empty()) continue;
                write_debug_log("MPV Option " + pair);
                // Only the first "=" separates, so "a=b=c" sets a to "b=c". From "cache=yes;foo",
                // "cache" is considered with "yes", while "foo" is logged and skipped.
                const std::size_t eq = pair.find('=');
                if (eq == std::string::npos) continue;
                const std::string name = pair.substr(0, eq), value = pair.substr(eq + 1);
                if (!video::outside_option_allowed(name)) {
                    write_debug_log("MPV Option " + name + " is not allowed from a URL entry, not set");
                    continue;
                }
                set_option(player, name, value);
            }
        }
        // FFmpeg's demuxer otherwise refuses playlist segments with unexpected file extensions.
        // Coming after the entry's options, this value replaces one set there.
        set_option(player, "demuxer-lavf-o", "extension_picky=0");
        // Certificates of https sources are checked (no entry can turn that off).
        set_option(player, "tls-verify", "yes");
        // Applied last before the start, so these win over the values above.
        for (const auto& [n, v] : settings_.extra_options) set_option(player, n, v);
        lastsub = 1;
        if (!players_.initialize(player)) {
            players_.terminate_destroy(player);
            // Cleared so that the handler below does not destroy the same player a second time.
            player = 0;
            throw std::runtime_error("not initialised");
        }
        // The player loads and shows its first picture but waits for MPVComandoPlay, which leaves
        // time to bring it to the audio's position.
        players_.set_string(player, "pause", "yes");
        // 8. Timing.
        const bool repeat = e.element_properties.repeat != 0;
        std::string start_text, end_text;
        if (e.item_flags & kCompanionVideoFlag) {
            if (e.media_type == 2) {
                players_.set_string(player, "image-display-duration", "inf");
            } else {
                players_.set_string(player, "loop", "inf");
                // Index 0 means no cues were found; entry 0 of the table is then read, which the
                // slot search does not hand out, so no other song's cues can appear here.
                const std::int32_t t = load_companion_video_timing(e);
                const video_timing& vt = media_.video_timing_table[static_cast<std::size_t>(t)];
                double start = 0;
                if (live(e.stream))
                    start = kit_.channel_bytes_to_seconds(e.stream, kit_.channel_get_position(e.stream));
                // The start follows the song's present position: at 10 s with offset 2 it is
                // 12.25. It is held at the video's start cue: position 0, offset -3 and start cue
                // 1.5 give -2.75, so 1.5 is used.
                start = std::max<double>(start + vt.offset + 0.25, vt.video_start);
                if (start > 0)
                    players_.set_string(player, "start", start_text = video::mpv_seconds_text(start));
                if (vt.video_end > 0)
                    players_.set_string(player, "end", end_text = video::mpv_seconds_text(vt.video_end));
            }
        } else if (stream_address) {
            if (repeat) players_.set_string(player, "loop", "inf");
        } else if (e.media_type == 2) {
            players_.set_string(player, "image-display-duration", "inf");
            players_.set_string(player, "video-rotate", "no");
        } else {
            // The start cue applies in any case, the end cue is given to the player only for a
            // repeated video. With cues 5 and 20 it loops between those two points; with 0 and 20
            // it has no loop points, ends at 20 and starts over through "loop".
            const float s = e.cue_points.start, en = e.cue_points.end;
            if (s > 0) players_.set_string(player, "start", start_text = video::mpv_seconds_text(s));
            if (repeat) {
                if (s > 0) players_.set_string(player, "ab-loop-a", video::mpv_seconds_text(s));
                if (en > 0) {
                    players_.set_string(player, "end", end_text = video::mpv_seconds_text(en));
                    if (s > 0) {
                        players_.set_string(player, "ab-loop-b", video::mpv_seconds_text(en));
                        players_.set_string(player, "ab-loop-count", "inf");
                    }
                }
                players_.set_string(player, "loop", "inf");
            }
        }
        // 9. The silent video stream; freeing it ends the player.
        kit_.set_device(0);
        // This stream has no sound to give. It is the handle by which the rest of the program
        // holds the video: its freeing ends the player, its place in a mixer says that the video
        // plays, and its position shows whether it has run.
        video = kit_.stream_create_silent(48000, 1, audio::stream_decode, 0);
        if (video == 0) throw std::runtime_error("no video stream");
        // Handles of ended videos are cleared out here, so the list kept for the destructor does
        // not grow with each start.
        std::erase_if(videos_, [this](Handle v) { return !live(v); });
        videos_.push_back(video);
        video::MpvPlayers& players = players_;
        kit_.channel_set_sync(
            video, audio::sync_free, 0,
            [&players, player](audio::SyncHandle, Handle, std::uint32_t, std::uintptr_t) {
                players.terminate_destroy(player);  // mpv_terminte_destroy
            },
            0);
        handed_over = true;  // from here the video stream owns the player
        // 10. The sound of a network video through the pipe.
        if (!audio_valid && stream_flag == -1 && stream_address) start_network_audio(e, video, player);
        lastsub = 3;
        // 11. The element's audio frees the video with it.
        if (live(e.stream)) {
            audio::AudioKit& kit = kit_;
            kit_.channel_set_sync(
                e.stream, audio::sync_free, 0,
                [&kit, video](audio::SyncHandle, Handle, std::uint32_t, std::uintptr_t) {
                    kit.channel_free(video);
                },
                0);
        }
        // From here on player_of finds the player. Until the mark is written, mpvcodaeventi would
        // see a stream without a player and take none of its events.
        set_user_data(video, {player, kVideoStreamMark, e.kind});
        e.mixer_channel = video;
        lastsub = 5;
        // 12. The video output window.
        if (ports_.output) {
            // An id of 0 means there is no window yet. The id is set before the file is loaded,
            // since mpv would otherwise open a window of its own.
            if (const std::int64_t wid = ports_.output->video_window_id(); wid != 0)
                players_.set_int(player, "wid", wid);
        }
        // 13. An address file (".php") is played from the address it answers with, which must be a
        // network address (never a local file: the server does not choose what the player opens
        // here). A video site's page was resolved to its media address before (connettiurl).
        const std::string ext = lower(path_extension(path));
        // Collects what the later steps need once this call is over. s.audio is either the
        // element's own sound or the push stream just made, and s.audio_valid says which.
        Start s;
        s.element = &e;
        s.video = video;
        s.audio = e.stream;
        s.player = player;
        s.audio_valid = audio_valid;
        s.url = e.kind == element_kind::stream;
        s.companion = (e.item_flags & kCompanionVideoFlag) != 0;
        s.stream_flag = stream_flag;
        s.start_ms = start_ms;
        s.path = path;
        s.start_text = start_text;
        s.end_text = end_text;
        s.repeat = repeat;
        s.started = std::move(started);
        if (ext == ".php") {
            // The start is stored before the request goes out, so the answer finds it even if it
            // comes at once. path is a separate copy and stays valid after the move.
            resolving_[video] = std::move(s);
            address_files_.parseurltotext(
                path, [this, video](const std::string& address) { address_resolved(video, address); });
            return;
        }
        load_player(std::move(s));
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on MPVPlayerInit " + error_report_text(info, "") +
                        " - lastsub=" + std::to_string(lastsub));
        // Freeing the stream also ends the player through its free sync; the next line covers only
        // a failure before that sync was set, because doing both would destroy the player twice.
        if (video != 0) kit_.channel_free(video);
        if (!handed_over && player != 0) players_.terminate_destroy(player);
        if (stream_flag != 0 && ports_.progress) ports_.progress->hide_progress();
        starting_.erase(video);
        if (started) started(false);
    }
}

// The answer is matched by the stream's handle, as the element may have been closed while it was
// awaited. An answer for a start that is no longer stored is ignored.
void ElementVideo::address_resolved(Handle video, const std::string& address) {
    const auto it = resolving_.find(video);
    if (it == resolving_.end()) return;
    Start s = std::move(it->second);
    resolving_.erase(it);
    if (!address.empty() && live(video)) {
        s.path = address;
        load_player(std::move(s));
        return;
    }
    // Refused (logged by the reader) or the element went meanwhile: the player ends with its stream.
    abandon_start(s);
}

// Undoes a start that never reached starting_. Only sound made for this start is freed; the
// element's own audio goes on without a video.
void ElementVideo::abandon_start(Start& s) {
    if (!s.audio_valid && live(s.audio)) kit_.channel_free(s.audio);
    kit_.channel_free(s.video);
    if (s.stream_flag != 0 && ports_.progress) ports_.progress->hide_progress();
    if (s.started) s.started(false);
}

void ElementVideo::load_player(Start s) {
    const Handle video = s.video;
    try {
        // 14. The wake-up runs on mpv's thread and may come while this object ends: it holds its own
        // copy.
        players_.set_wakeup(s.player, [sink = ports_.wakeups, video] {
            if (sink) {
                AppMessage m;
                // The message carries just the stream's handle, no pointer, so one that arrives
                // after the video was freed finds no player and does no harm to the queue.
                m.number = WM_APP_VIDEO_WAKEUP;
                m.wparam = static_cast<std::intptr_t>(video);
                sink->post(std::move(m));
            } else {
                post_message(WM_APP_VIDEO_WAKEUP, static_cast<std::intptr_t>(video), 0);
            }
        });
        // Success only means that mpv accepted the command; loading goes on in the background, and
        // failures show up later as events or as the time limit.
        if (!players_.command(s.player, {"loadfile", s.path})) {
            abandon_start(s);
            return;
        }
        // 15. The start is followed on the player's wake-ups, bounded by the start limit.
        starting_[video] = std::move(s);
        // The timers belong to timers_, so they do not fire once that object is gone. If the start
        // is over before the limit, check_start finds no entry and returns.
        QTimer::singleShot(settings_.start_limit_ms, &timers_, [this, video] { check_start(video, true); });
        check_start(video, false);
    } catch (...) {
        write_debug_log("Error on MPVPlayerInit " +
                        error_report_text(error_info_of(std::current_exception()), "") + " - lastsub=8");
        starting_.erase(video);
        kit_.channel_free(video);
        if (s.started) s.started(false);
    }
}

// Decides whether a start is over, and is called from the wake-ups, the 50 ms timer and the time
// limit alike. The entry in starting_ is what makes the end happen once: whoever comes later finds
// none.
void ElementVideo::check_start(Handle video, bool timed_out) {
    const auto it = starting_.find(video);
    if (it == starting_.end()) return;
    Start& s = it->second;
    // Besides the time limit, a start ends when its stream has gone or when the sound the element
    // brought along has been freed.
    bool over = timed_out || !live(video) || (s.audio_valid && !live(s.audio));
    if (!over && in_mixer(video)) {
        // A file counts as started as soon as it is in the mixer. A stream element must also have
        // moved: at time 0 it is looked at again, at 0.04 it is over.
        over = !s.url || players_.get_double(s.player, "time-pos").value_or(0) > 0;
        // The play position moves without events: it is looked at again shortly.
        if (!over) QTimer::singleShot(50, &timers_, [this, video] { check_start(video, false); });
    }
    if (!over) return;
    // The entry is moved out and erased before finish_start, because the callback called there may
    // begin another start and change the map; s refers into the map and must not be used after
    // this.
    Start done = std::move(s);
    starting_.erase(it);
    finish_start(std::move(done));
}

void ElementVideo::finish_start(Start s) {
    try {
        // If the element has since been given another video, its handle differs and nothing is
        // written to it; the outcome is still reported.
        playout_element* e = s.element && s.element->mixer_channel == s.video ? s.element : nullptr;
        const std::int32_t kind = user_data(s.video).kind;
        // A file without a picture is freed here, so the test below finds it out of the mixer and
        // the start counts as failed, although the player opened the file.
        if (in_mixer(s.video) && (synced_kind(kind) || kind == element_kind::studio_file_13) &&
            !players_.has_video_track(s.player)) {
            write_debug_log("No Video track found ... " + redact_address(s.path));
            kit_.channel_free(s.video);
        }
        const bool playing = in_mixer(s.video);
        if (playing && e) {
            // A width the player cannot tell comes as text without a number and gives 0.
            e->video_width =
                static_cast<std::int16_t>(std::atoi(players_.get_text(s.player, "width").c_str()));
            e->video_height =
                static_cast<std::int16_t>(std::atoi(players_.get_text(s.player, "height").c_str()));
            e->channel_type = kVideoChannelType;
            const double duration = players_.get_double(s.player, "duration").value_or(0);
            if (e->media_type != 2 && live(e->stream)) {
                // When the audio is moved to another place, the video follows at once rather than
                // at the next timer tick. The last argument of SyncStessaPosizione is false here
                // because the call may come outside the user-interface thread, where the sync
                // timer must not be touched.
                kit_.channel_set_sync(
                    e->stream, audio::sync_set_position, 0,
                    [this, alive = alive_](audio::SyncHandle, Handle audio, std::uint32_t,
                                           std::uintptr_t video) {
                        if (alive->load()) SyncStessaPosizione(audio, static_cast<Handle>(video), false);
                    },
                    s.video);
            }
            e->player_index = static_cast<std::uint32_t>(s.player);
            // The description works on a copy: it may change the element it describes.
            playout_element described = *e;
            write_debug_log("MPV started V=" + std::to_string(s.video) + " - A=" + std::to_string(e->stream) +
                            " - P=" + std::to_string(s.player) + " - F=" + std::to_string(e->video_card) +
                            " - Duration=" + video::mpv_seconds_text(duration) + " (start=" + s.start_text +
                            " stop=" + s.end_text + " repeat=" + (s.repeat ? "-1" : "0") + ") - " +
                            (ports_.engine ? ports_.engine->descrivistream(*e) : std::string()) + " - " +
                            (ports_.properties ? ports_.properties->descrivi_proprieta(*e) : std::string()) +
                            " - " + players_.get_text(s.player, "hwdec-current") + " - " +
                            players_.get_text(s.player, "mpv-version") + " - " +
                            (ports_.describer ? ports_.describer->descrivioggetto(described).line_text
                                              : std::string()) +
                            " - ms=" + std::to_string(now_ms() - s.start_ms));
            if (e->kind == element_kind::song && s.companion)
                players_.command(s.player,
                                 {"show-text", texts_.text(964) + " + " + texts_.text(965), "10000000"});
        } else if (!playing) {
            write_debug_log("MPV did not start ... " + redact_address(s.path));
        }
        if (s.stream_flag != 0 && ports_.progress) ports_.progress->hide_progress();
        if (s.started) s.started(playing);
    } catch (...) {
        write_debug_log("Error on MPVPlayerInit " +
                        error_report_text(error_info_of(std::current_exception()), "") + " - lastsub=8");
    }
}

void ElementVideo::mpvcodaeventi(Handle video) {
    std::string last_name;
    int last_error = 0;
    try {
        const std::int32_t player = player_of(video);
        if (player == 0) {
            // Without a player there are no events to read, but a start still waiting for this
            // stream has to be closed.
            check_start(video, false);
            return;
        }
        for (const video::PlayerEvent& ev : players_.take_events(player, 10)) {
            // An earlier event in this batch may have freed the stream and with it the player, so
            // the rest is dropped.
            if (!live(video)) break;
            last_name = ev.name;
            last_error = ev.error;
            if (ev.id == 2) {
                const std::string line = "MPV Error | " + std::to_string(video) + " | " +
                                         std::to_string(player) + " | " + ev.level + " | " + ev.prefix +
                                         " | " + ev.text;
                write_debug_log(line);
                // The word is looked for in the whole line, so it counts in the message text as
                // well as in the level.
                if (line.find("fatal") != std::string::npos) kit_.channel_free(video);
            } else if (ev.id == 21) {
                // This event can come more than once for the same video, so the stream is added
                // only when it is not in a mixer yet. From this moment video_plays gives true.
                if (!in_mixer(video)) {
                    const Handle clock = start_video_clock();
                    if (clock) kit_.mixer_add_channel(clock, video, 0);
                }
            } else if (ev.id == 7) {
                write_debug_log("MPV End of file " + std::to_string(video) + " | " + std::to_string(player) +
                                " | Reason=" + video::mpv_end_reason_text(ev.reason) +
                                " | Error=" + std::to_string(ev.error));
                // A position of 0 means the video ended without having run, so it is closed. One
                // that has run is kept, with its last picture still showing.
                if (kit_.channel_get_position(video) <= 0) kit_.channel_free(video);
            }
        }
    } catch (...) {
        write_debug_log("Error on mpvcodaeventi - id=" + last_name +
                        " - error=" + std::to_string(last_error) + " - " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
    // Comes after the events, since one of them may just have put the stream into the mixer or
    // freed it.
    check_start(video, false);
}

void ElementVideo::play_with_audio(const playout_element& e) {
    // The video is placed while it is still paused and released afterwards, so it does not begin
    // at the old position and then jump.
    SyncStessaPosizione(e.stream, e.mixer_channel, true);
    MPVComandoPlay(e, true);
}

void ElementVideo::MPVComandoPlay(const playout_element& e, bool play) {
    try {
        const std::int32_t player = player_of(e.mixer_channel);
        if (player == 0 || !live(e.mixer_channel)) return;
        const std::string paused = players_.get_text(player, "pause");
        if (play) {
            // Play is sent regardless of the present state, while a pause is sent only to a player
            // that reports it is running.
            players_.set_string(player, "pause", "no");
        } else if (paused == "no") {
            players_.set_string(player, "pause", "yes");
        }
    } catch (...) {
        write_debug_log("Error on MPVComandoPlay:" + std::string(play ? "-1" : "0") + " - " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

// Compares where the video is with where the audio wants it, and moves it when video_needs_seek
// says so. Dead channels, streams without the mark and kinds that are not synced are ignored, so
// it can be called freely from the timer, a position sync or a play command.
void ElementVideo::SyncStessaPosizione(Handle audio, Handle video, bool on_ui_thread) {
    try {
        if (!live(audio) || !live(video)) return;
        const VideoUserData d = user_data(video);
        if (d.mark != kVideoStreamMark || !synced_kind(d.kind) || d.player == 0) return;
        // Audio without a timing entry gives 0, and entry 0 then supplies the cues and the offset.
        const std::int32_t entry = timing_index(audio);
        const video_timing& t = media_.video_timing_table[static_cast<std::size_t>(entry)];
        VideoSyncInputs in;
        in.kind = d.kind;
        in.duration = players_.get_double(d.player, "duration").value_or(0);
        in.audio_length = kit_.channel_bytes_to_seconds(audio, kit_.channel_get_length(audio));
        in.position = kit_.channel_bytes_to_seconds(audio, kit_.channel_get_position(audio));
        in.video_start = t.video_start;
        in.video_end = t.video_end;
        in.offset = t.offset;
        const double target = video_sync_target(in);
        if (std::isnan(target)) return;
        // If the player cannot tell its time, 0 is assumed, so a target of more than half a second
        // leads to a seek.
        in.time_pos = players_.get_double(d.player, "time-pos").value_or(0);
        if (video_needs_seek(target, in.time_pos)) players_.set_double(d.player, "time-pos", target);
        // The periodic check is counted anew from this correction, instead of following it
        // closely. A stopped timer is not started by this.
        if (on_ui_thread && ports_.sync_timer && ports_.sync_timer->sync_timer_running())
            ports_.sync_timer->restart_sync_timer();
    } catch (...) {
        write_debug_log("Error on SyncStessaPosizione " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

// Finds the channel's entry in three steps: the index in its user data, then an entry that already
// names the channel, then one whose channel no longer lives. Returns 0 when all ten belong to
// living channels, and the video then runs without cues.
std::int32_t ElementVideo::find_video_timing_slot(Handle channel) {
    audio::UserData raw{};
    std::int32_t index = 0;
    if (live(channel) && kit_.channel_get_user_data(channel, raw)) std::memcpy(&index, raw.data(), 4);
    if (index >= 1 && index <= 10) return index;  // the whole table (not 1..9)
    for (std::size_t i = 1; i <= 10; ++i)
        if (media_.video_timing_table[i].channel == static_cast<std::int32_t>(channel))
            return static_cast<std::int32_t>(i);
    for (std::size_t i = 1; i <= 10; ++i) {
        video_timing& t = media_.video_timing_table[i];
        if (!live(static_cast<Handle>(t.channel))) {
            // The entry is emptied before it changes hands, so the cues and offset of the song
            // before do not carry over.
            t = video_timing{};
            t.channel = static_cast<std::int32_t>(channel);
            return static_cast<std::int32_t>(i);
        }
    }
    return 0;
}

std::int32_t ElementVideo::load_companion_video_timing(const playout_element& e) {
    if (!ports_.companions) return 0;
    const std::string folder = ports_.companions->static_video_folder();
    if (folder.empty()) return 0;
    // The file name is asked for only while the audio stream exists; an empty name leads to index
    // 0 below.
    const std::string source = kit_.channel_get_device(e.stream) != -1 ? [&] {
        audio::ChannelInfo info;
        return kit_.channel_get_info(e.stream, info) ? info.filename : std::string();
    }()
                                                                      : std::string();
    // For "song.mp3" and the folder "D:/clips/" this gives "D:/clips/song.mp4"; other extensions
    // carry no cues here, even if aprifilevideo opened such a file.
    const std::string companion = folder + path_base_name(source) + ".mp4";
    tag_trailer tag{};
    if (source.empty() || !std::filesystem::exists(companion)) return 0;
    const std::int32_t index = find_video_timing_slot(e.stream);
    if (index == 0) return 0;
    video_timing& t = media_.video_timing_table[static_cast<std::size_t>(index)];
    if (ports_.companions->read_tag_trailer(companion, tag)) {
        const cue_points& c = tag.cue_points;
        // Start and end count only as a pair in the right order: 3 and 120 are both kept, while 5
        // and 0 leave both at 0, which means the whole video.
        t.video_start = c.start < c.end ? c.start : 0;
        t.video_mark = c.intro != 0 ? c.intro : c.start;
        t.video_end = c.end > c.start ? c.end : 0;
        if (t.video_mark != 0) {
            const float reference = e.cue_points.intro != 0 ? e.cue_points.intro : e.cue_points.start;
            // The offset lays the video's mark over the song's: a mark at 12.5 and an intro at 8
            // give 4.5, so at song position 8 the target is 12.5. A negative mark is itself taken
            // as the offset.
            t.offset = t.video_mark > 0 ? t.video_mark - reference : t.video_mark;
        }
    }
    audio::UserData raw{};
    // The block is read first and only its first four bytes are replaced, so other data kept on
    // the audio stream survives.
    kit_.channel_get_user_data(e.stream, raw);
    std::memcpy(raw.data(), &index, 4);
    kit_.channel_set_user_data(e.stream, raw);
    return index;
}

// Finds the picture or video that goes with an element whose audio is already open, and starts it.
// The sync timer is stopped for the whole start, so each way out, including the callback, has to
// call restart_timer.
void ElementVideo::aprifilevideo(playout_element& e, int card, Started started) {
    int lastsub = 0;
    if (ports_.sync_timer) ports_.sync_timer->enable_sync_timer(false);
    const auto restart_timer = [this] {
        if (ports_.sync_timer) ports_.sync_timer->enable_sync_timer(true);
    };
    try {
        e.item_flags &= ~kCompanionVideoFlag;
        const double length = kit_.channel_bytes_to_seconds(e.stream, kit_.channel_get_length(e.stream));
        // Audio of a second or less gets no video, and a stream that is already open is kept; the
        // answer then tells whether that one plays.
        if (length <= 1 || live(e.mixer_channel)) {
            restart_timer();
            if (started) started(live(e.mixer_channel) && in_mixer(e.mixer_channel));
            return;
        }
        audio::ChannelInfo info;
        const std::string source = kit_.channel_get_info(e.stream, info) ? info.filename : std::string();
        std::string path;
        static constexpr const char* kVideoExtensions[] = {".mp4", ".web", ".mpe", ".mpg", ".avi",
                                                           ".m4v", ".mkv", ".wmv", ".mov"};
        // Cutting to four characters lets ".web" stand for ".webm" and ".mpe" for ".mpeg".
        const std::string ext = lower(path_extension(source)).substr(0, 4);
        const bool own_video = std::any_of(std::begin(kVideoExtensions), std::end(kVideoExtensions),
                                           [&](const char* v) { return ext == v; });
        if (e.media_type == 2) {
            path = read_field(e.second_text) + read_field(e.file_name);
        } else if (own_video) {
            path = source;
        } else if (const std::string folder =
                       ports_.companions ? ports_.companions->companion_folder(e) : std::string();
                   !folder.empty()) {
            const std::string found = first_companion_file(folder, path_base_name(source));
            const std::string found_ext = lower(path_extension(found));
            // Only the first file by name is examined; if its type is not listed, the element gets
            // no companion.
            if (!found.empty() && (found_ext == ".mp4" || found_ext == ".mkv" || found_ext == ".jpg" ||
                                   found_ext == ".jpeg" || found_ext == ".png")) {
                path = found;
                e.media_type = static_cast<std::uint8_t>(media_kind(found));
                e.item_flags |= kCompanionVideoFlag;
                if (const int position = ports_.companions->companion_video_position(); position >= 0)
                    e.element_properties.video_position = static_cast<std::uint8_t>(position);
            }
        }
        if (path.empty()) {
            restart_timer();
            if (started) started(false);
            return;
        }
        lastsub = 2;
        e.video_card = static_cast<std::uint8_t>(card == 0 ? 22 : card);
        lastsub = 3;
        // The callback refers to the element itself, so it must stay in place until the start has
        // ended. The path is never empty here, so MPVPlayerInit does not build its own.
        MPVPlayerInit(e, path, 0, [this, &e, restart_timer, started = std::move(started)](bool playing) {
            if (playing && (e.item_flags & kCompanionVideoFlag) && e.media_type == 2) {
                // MPVPlayerInit wrote the element's own kind to the stream; for a companion
                // picture it is replaced only now, after finish_start has used the original for
                // its track check.
                VideoUserData d = user_data(e.mixer_channel);
                d.kind = kCompanionPictureKind;
                set_user_data(e.mixer_channel, d);
            }
            if (e.kind == element_kind::song && e.song_index > 0 && ports_.songs)
                ports_.songs->set_song_video_mark(e.song_index, playing);
            restart_timer();
            if (started) started(playing);
        });
    } catch (...) {
        write_debug_log("Error on aprifilevideo " +
                        error_report_text(error_info_of(std::current_exception()), "") +
                        " - Lastsub: " + std::to_string(lastsub));
        restart_timer();
        if (started) started(false);
    }
}

// Only reads the index and does not assign an entry, unlike find_video_timing_slot; values outside
// 1 to 10 count as none, since the bytes may hold something else.
std::int32_t ElementVideo::timing_index(Handle channel) const {
    audio::UserData raw{};
    std::int32_t index = 0;
    if (!live(channel) || !kit_.channel_get_user_data(channel, raw)) return 0;
    std::memcpy(&index, raw.data(), 4);
    return index >= 1 && index <= 10 ? index : 0;
}

std::optional<float> ElementVideo::video_sync_offset(const playout_element& e) const {
    const std::int32_t index = timing_index(e.stream);
    // No value means there is no timing entry, which differs from an entry whose offset is 0.
    if (index == 0) return std::nullopt;
    return media_.video_timing_table[static_cast<std::size_t>(index)].offset;
}

std::optional<float> ElementVideo::reset_video_sync(const playout_element& e) {
    const std::int32_t index = timing_index(e.stream);
    if (!(e.item_flags & kCompanionVideoFlag) || index == 0) return std::nullopt;
    video_timing& t = media_.video_timing_table[static_cast<std::size_t>(index)];
    // Works the offset out again from the current cues, taking the later of start and intro: a
    // mark at 12.5 with start 2 and intro 8 gives 4.5. The video is not moved until
    // apply_video_sync or the next sync.
    t.offset = t.video_mark - std::max(e.cue_points.start, e.cue_points.intro);
    return t.offset;
}

bool ElementVideo::apply_video_sync(const playout_element& e, float offset) {
    const std::int32_t index = timing_index(e.stream);
    if (!(e.item_flags & kCompanionVideoFlag) || index == 0) return false;
    media_.video_timing_table[static_cast<std::size_t>(index)].offset = offset;
    // Syncing at once makes the new offset visible; a change that stays within the tolerance of
    // video_needs_seek moves nothing.
    SyncStessaPosizione(e.stream, e.mixer_channel, true);
    return true;
}

void ElementVideo::MPVSincroVideo_Timer(const playout_element& p) {
    try {
        // Both must be in a mixer: a video still loading or audio not yet playing has no position
        // worth comparing.
        if (in_mixer(p.mixer_channel) && in_mixer(p.stream))
            SyncStessaPosizione(p.stream, p.mixer_channel, true);
    } catch (...) {
        write_debug_log("Error on sincrovideo " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

}  // namespace vorna
