// The manual recorder's commands, its recording chain on card 8 and the periodic step's hooks.
#include "remote/audio/manual_recorder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_texts.h"
#include "remote/audio/encoder_presets.h"
#include "remote/audio/encoder_start.h"
#include "remote/audio/kit_encoder_host.h"
#include "remote/records/element_ops.h"
#include "remote/settings/message_window.h"

namespace vorna {

using audio::Handle;

namespace {

// Records the sound input into a file: a target path and a preset are chosen, a mixer is made for
// the preset's channels, and an encoder attached to that mixer writes the take. record checks the
// input and an existing file before start_take attaches the encoder. The meter timer then pulls
// the mixer and calls the hooks for pause, stop and failure. stop_step drains the mixer, closes
// the encoder and reports the length. A nonzero encoder_ marks a take in progress, and the mixer
// has to outlive it.
constexpr int kRecorderCard = card_index::recorder_input;
constexpr int kButtonYes = 11, kButtonNo = 12;  // the question's first two buttons
constexpr int kLastFolderChooser = 40;  // settings +12616: the folder of the last chosen file
constexpr std::uint32_t kDrainBlock = static_cast<std::uint32_t>(kLevelMeterBufferBytes);
constexpr std::uint8_t kPlayModes[4] = {0, 3, 4, 5};  // cbinviaconilmouse's items
constexpr const char* kFileFilter =
    "AUDIO/"
    "VIDEO|*.mp*;*.m4*;*.wav;*.wma;*.o*;*.vornas;*.aac;*.flac;*.aif;*.wmv;*.avi;*.mkv;*.mov;*.web*;*.jpg;"
    "*.png";

// The cast matters for letters above 127: std::tolower is undefined for negative values other than
// EOF.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The error code overload makes a missing or unreadable path answer false instead of throwing.
bool is_folder(const std::string& stored) {
    std::error_code ec;
    return !stored.empty() && std::filesystem::is_directory(local_path(stored), ec);
}

// Either kind of slash counts as a separator, and an empty folder stays empty.
std::string with_separator(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

struct PresetRange {
    int first;  // searched from here down
    int last;
    bool bitrate_matters;
};

// first is the higher index because the search runs downwards. The bitrate is ignored for FLAC and
// for the types that fall to the default range.
PresetRange range_of(std::uint32_t type) {
    switch (type) {
        case audio::ctype_mp3:
            return {26, 15, true};
        case audio::ctype_aac:
        case audio::ctype_mp4:
            return {41, 33, true};
        case audio::ctype_opus:
            return {11, 0, true};
        case audio::ctype_flac:
            return {43, 42, false};
        default:
            return {45, 44, false};
    }
}

}  // namespace

// Looks at entries 1 to 512 at most and changes only the first media file with this name; entry 0
// is skipped and the folder is not compared. A list of fewer than two entries returns false.
bool update_recorded_length(std::span<playout_element> list, const std::string& name, float seconds) {
    const std::size_t last = std::min<std::size_t>(list.size(), 513);
    for (std::size_t i = 1; i < last; ++i) {
        playout_element& e = list[i];
        if (e.kind != element_kind::media_file || read_field(e.file_name) != name) continue;
        e.cue_points.end = seconds;
        e.cue_points.original_length = seconds;
        return true;
    }
    return false;
}

// Returns the highest-numbered preset in the type's range that has a name, the same channel count
// and, where it matters, a bitrate within 10 kbps. For a stereo MP3 of 192 kbps a stereo preset of
// 200 fits, one of 160 does not.
std::optional<int> matching_preset(std::span<const encoder_preset> table, int channels, int bitrate_kbps,
                                   std::uint32_t channel_type) {
    const PresetRange r = range_of(channel_type);
    for (int n = r.first; n >= r.last; --n) {
        // The ranges are fixed numbers, so a shorter table has to be guarded against here.
        if (n < 0 || static_cast<std::size_t>(n) >= table.size()) continue;
        const encoder_preset& p = table[static_cast<std::size_t>(n)];
        if (read_field(p.name).empty() || p.channels != channels) continue;
        if (r.bitrate_matters && std::abs(p.bitrate - bitrate_kbps) > 10) continue;
        return n;
    }
    return std::nullopt;
}

// An extension not listed here, or none, counts as WAV, which leads matching_preset to the default
// range.
std::uint32_t channel_type_of_extension(const std::string& extension) {
    const std::string e = lower(extension);
    if (e == ".mp3") return audio::ctype_mp3;
    if (e == ".m4a" || e == ".aac") return audio::ctype_aac;
    if (e == ".opus") return audio::ctype_opus;
    if (e == ".flac") return audio::ctype_flac;
    return audio::ctype_wav;
}

ManualRecorder::ManualRecorder(RemoteAudio& engine, KitEncoderHost& encoders, SettingsState& config,
                               RecorderPorts ports, bool drained_by_master_mixer)
    : engine_(engine),
      encoders_(encoders),
      config_(config),
      ports_(ports),
      drained_by_master_mixer_(drained_by_master_mixer),
      work_(&own_work_) {
    // work_ points at this element until open gives another, so it has to be in its initial state
    // before a command writes to it.
    init_object(own_work_);
}

ManualRecorder::~ManualRecorder() {
    if (engine_.tables().audio.vornacard[kRecorderCard].mixerhandle != 0 || encoder_ != 0) {
        guarded("formregistratoremanuale_Close", [&] { stop_step(); });
    }
}

std::string ManualRecorder::text(int n) const { return cut_and_trim(config_.texts.text(n)); }

card_record& ManualRecorder::recorder_card() { return engine_.tables().audio.vornacard[kRecorderCard]; }
const card_record& ManualRecorder::recorder_card() const {
    return const_cast<ManualRecorder*>(this)->recorder_card();
}

// Turns a handle that is no longer live into 0, so callers need only one test.
Handle ManualRecorder::recording_mixer() const {
    const Handle m = recorder_card().mixerhandle;
    return engine_.live(m) ? m : 0;
}

Handle ManualRecorder::input_stream() { return engine_.play().recorder_input.load(); }

int ManualRecorder::preset() const { return config_.settings->recorder_profile; }

void ManualRecorder::changed() {
    if (view_) view_->recorder_changed();
}

void ManualRecorder::set_duration_text(const std::string& t) {
    duration_text_ = t;
    changed();
}

void ManualRecorder::set_duration_colour(std::uint32_t colour) {
    duration_colour_ = colour;
    changed();
}

// Without a take this answers sink_none, and the kit is not asked.
int ManualRecorder::encoder_state() const {
    if (encoder_ == 0) return audio::sink_none;
    return engine_.kit().sink_is_active(static_cast<audio::SinkHandle>(encoder_));
}

// ---- opening and closing -------------------------------------------------------------------------------

void ManualRecorder::take_studio_defaults() {
    const studio_settings_block& studio = *config_.studio_settings;
    settings_record& s = *config_.settings;
    s.recorder_silence_start = studio.recorder_start_trim;
    s.recorder_silence_end = studio.recorder_end_trim;
    // Keeps the wait in the range that recmsilenzio_Scroll allows: a studio value of 0 becomes 1
    // second.
    s.recorder_silence_threshold = std::clamp(studio.recorder_silence_seconds, 1, 5);
    // The codec list is filled with the studio's default preset selected, which the recorder takes.
    s.recorder_profile = studio.recorder_preset;
    last_sound_ms = app_clock().monotonic_ms();
}

// Keeps the address of work, not a copy: choose_file and insert write into it later, so the
// element has to live as long as the recorder uses it. An exception is logged and does not reach
// the caller.
void ManualRecorder::open(playout_element& work, int target_list, int target_position) {
    try {
        // 4. A take still running is finished.
        stop_step();
        // The running take had to end before this point, because stop_step reports it under the
        // old folder and name.
        work_ = &work;
        // 6. The folder.
        std::string folder = cut_and_trim(read_field(work.second_text));
        // The element's folder comes first, then the last chosen one, then the download folder.
        // Only the first two are checked for existence.
        if (!is_folder(folder)) folder = read_field(config_.settings->last_folder[kLastFolderChooser]);
        if (!is_folder(folder)) folder = stored_path(app_path("Download/AudioFiles/"));
        folder = with_separator(folder);
        // 7. The file name.
        std::string name = cut_and_trim(read_field(work.file_name));
        if (name.empty()) {
            const auto table = engine_.tables().audio.encoder_preset_table.all();
            // For 5 March 2024 at 14:07:09 the part after the text is 050324-140709, followed by
            // the preset's extension.
            name = text(513) + " " + vb_format_date(app_clock().now(), "ddmmyy-hhnnss") +
                   preset_file_extension(table, preset());
        }
        if (ports_.placeholders) name = ports_.placeholders->expand_placeholders(name, app_clock().now());
        // The cut comes after the expansion, so a folder that a placeholder brings in is dropped
        // as well.
        name = path_file_name(name);
        // 8, 9.
        show_target(folder, name);
        // This can change the preset, so it has to come before the mixer is made with the preset's
        // channels.
        recorder_match_file_format(target_);
        // 10.
        target_list_ = target_list;
        target_position_ = target_position;
        // 11. The recording mixer, for the preset's channels.
        make_recording_mixer();
        // 13.
        file_element_ = work.kind == element_kind::media_file;
        changed();
    } catch (...) {
        write_debug_log("Error on crea_form_registratoremanuale " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

// The take ends first because stop_step needs the mixer to drain the rest and to compute the
// length.
void ManualRecorder::close() {
    stop_step();
    free_recording_mixer();
    changed();
}

// The target is the two parts simply joined, so folder has to end with its separator.
void ManualRecorder::show_target(const std::string& folder, const std::string& name) {
    folder_ = folder;
    file_name_ = name;
    target_ = folder + name;
}

void ManualRecorder::free_recording_mixer() {
    card_record& card = recorder_card();
    if (card.mixerhandle != 0) engine_.kit().channel_free(card.mixerhandle);
    // A zero handle tells the other methods that there is no mixer, and keeps a second call from
    // freeing it again.
    card.mixerhandle = 0;
}

// Replaces the mixer on the recorder's card. It must not run during a take, since the encoder is
// attached to the old mixer.
void ManualRecorder::make_recording_mixer() {
    free_recording_mixer();
    const auto table = engine_.tables().audio.encoder_preset_table.all();
    const int p = preset();
    // Only a preset with exactly one channel gives a mono mixer; another count, or a number
    // outside the table, gives stereo.
    const int channels = p >= 0 && static_cast<std::size_t>(p) < table.size() &&
                                 table[static_cast<std::size_t>(p)].channels == 1
                             ? 1
                             : 2;
    audio::AudioKit& kit = engine_.kit();
    kit.set_device(0);
    const Handle mixer = kit.mixer_create(44100, channels, audio::stream_decode | audio::stream_float);
    recorder_card().mixerhandle = mixer;
    recorder_card().card_channel_count = channels;
    // Drained by the kit: the recording mixer plays, silent, in the drain mixer.
    if (const Handle drain = drained_by_master_mixer_ ? engine_.play().master_mixer.load() : 0;
        mixer != 0 && drain != 0) {
        // Volume 0 keeps the recorded input out of what the drain mixer plays. Once added, the
        // mixer is pulled by the kit, and both drain and the meter timer leave it alone.
        kit.channel_set_attribute(mixer, audio::Attribute::volume, 0.0f);
        if (!kit.mixer_add_channel(drain, mixer, 0))
            write_debug_log(
                "Recorder: the recording mixer is pulled by the meter timer, the drain mixer "
                "refused it (" +
                std::to_string(audio::AudioKit::last_error()) + ")");
    }
}

// ---- presets and files --------------------------------------------------------------------------------

void ManualRecorder::listaprofilirecm_Click(int number) {
    // Choosing a preset also renames the target: take.mp3 becomes take.flac with a FLAC preset.
    // The recorder then goes for the new name, and a file under the old one is not touched.
    const auto table = engine_.tables().audio.encoder_preset_table.all();
    const int before = preset();
    config_.settings->recorder_profile = static_cast<std::int16_t>(number);
    if (!target_.empty()) {
        const std::string ext = preset_file_extension(table, number);
        show_target(path_folder(target_), path_base_name(target_) + ext);
        work_->channel_type = 0;
    }
    // The mixer follows the preset's channels; the codec list is never changed during a take.
    const auto channels = [&](int n) {
        return n >= 0 && static_cast<std::size_t>(n) < table.size()
                   ? table[static_cast<std::size_t>(n)].channels
                   : 2;
    };
    // Equal channel counts keep the mixer, so the input runs on without a break. When the mixer is
    // replaced, the input is restarted after it, because the mixer it had before is freed.
    if (!record_tag_ && recording_mixer() != 0 && channels(before) != channels(number)) {
        make_recording_mixer();
        engine_.restart_recorder_input();
    }
    changed();
}

// Selects the preset that fits an existing file, so that a new take keeps its format. A missing
// file, or one the kit cannot open, is judged by its extension as stereo at 192 kbps. Without a
// match the preset stays as it is and the result is false.
bool ManualRecorder::recorder_match_file_format(const std::string& path) {
    int channels = 2;
    int bitrate = 192;
    std::uint32_t type = channel_type_of_extension(path_extension(path));
    audio::AudioKit& kit = engine_.kit();
    std::error_code ec;
    const std::string local = local_path(path);
    if (std::filesystem::is_regular_file(local, ec)) {
        // The stream is opened for decoding only, to read its properties, and is freed again
        // below.
        const Handle s = kit.stream_create_file(local, 0, 0, audio::stream_decode | audio::stream_float);
        if (s != 0) {
            audio::ChannelInfo info;
            channels = kit.channel_get_info(s, info) ? info.chans : 2;
            type = info.ctype;
            float kbps = 0;
            if (kit.channel_get_attribute(s, audio::Attribute::bitrate, kbps))
                bitrate = static_cast<int>(std::lround(kbps));
            kit.channel_free(s);
        }
    }
    const std::optional<int> found =
        matching_preset(engine_.tables().audio.encoder_preset_table.all(), channels, bitrate, type);
    if (!found) return false;
    config_.settings->recorder_profile = static_cast<std::int16_t>(*found);
    changed();
    return true;
}

void ManualRecorder::chksilenzioinizio_Click(bool on) {
    config_.settings->recorder_silence_start = on ? 1 : 0;
    changed();
}

void ManualRecorder::chksilenziofine_Click(bool on) {
    const std::int32_t value = on ? 1 : 0;
    // Only a real change restarts the silence count; setting the same state again must not delay
    // the stop.
    if (config_.settings->recorder_silence_end != value) {
        config_.settings->recorder_silence_end = value;
        last_sound_ms = app_clock().monotonic_ms();  // the silence counts from now
    }
    changed();
}

void ManualRecorder::recmsilenzio_Scroll(int seconds) {
    // A value outside the range is moved to its nearest end, so 9 becomes 5.
    config_.settings->recorder_silence_threshold = std::clamp(seconds, 1, 5);
    changed();
}

// ---- the commands ---------------------------------------------------------------------------------------

void ManualRecorder::recorder_command(int number) {
    try {
        if (number == 151) {
            pause_or_resume();
            return;
        }
        // Commands 152 to 156 end the take first, so the file is complete before it is played,
        // replaced, edited or inserted. Command 150 does not: a running take goes on until
        // start_take ends it, after the question about an existing file.
        switch (number) {
            case 150:
                record();
                return;
            case 152:
                stop_step();
                return;
            case 153:
                stop_step();
                prelisten();
                return;
            case 154:
                stop_step();
                choose_file();
                return;
            case 155:
                stop_step();
                edit();
                return;
            case 156:
                stop_step();
                insert();
                return;
            default:
                return;
        }
    } catch (...) {
        write_debug_log("Error on recorder_command " + std::to_string(number) + " - " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

// Starts a take at once only for a target that does not exist yet; an existing file needs the
// operator's answer.
void ManualRecorder::record() {
    // Without a sound input nothing is recorded (no file is made), and the operator is told.
    if (!engine_.live(input_stream())) {
        const std::string device = engine_.descrivideviceaudio(recorder_card().card_device_code);
        write_debug_log("Recorder: no sound input (" + device + "): nothing is recorded");
        engine_.message(text(513), text(kNoRecorderInputText) + "\r\n" + device, kMessageError);
        return;
    }
    // 1. No file yet: the file command instead.
    if (cut_and_trim(target_).empty()) {
        choose_file();
        return;
    }
    std::error_code ec;
    if (!std::filesystem::exists(local_path(target_), ec)) {
        start_take();
        return;
    }
    // 2. The file exists: Yes writes it anew, Cancel records nothing; No lets the operator choose
    // another name (the file stays, and recording waits for the next click of the record button).
    const std::string asked = target_;
    // Without a way to ask, an existing file is left alone and nothing starts.
    if (!ports_.questions) return;
    const std::string buttons = config_.texts.text(544) + "|" + config_.texts.text(547) + "|" + config_.texts.text(64);
    // The answer can come after this method has returned. The target is therefore captured as a
    // copy, and the recorder itself has to exist until then.
    ports_.questions->ask_with_buttons(text(594) + " " + target_ + " ?", buttons, [this, asked](int answer) {
        if (asked != target_) return;  // the window was opened on another file meanwhile
        if (answer == kButtonYes) {
            start_take();
        } else if (answer == kButtonNo) {
            recorder_command(154);
        } else if (view_) {
            view_->post_click(152);
        }
    });
}

// Ends an earlier take before the counters are reset, then attaches a new encoder to the recording
// mixer. Without a live mixer it returns and nothing is recorded.
void ManualRecorder::start_take() {
    // 3 to 5.
    stop_step();
    // The peak belongs to one take: both trims wait until it has passed the sound threshold, so an
    // old value would let silence stop the new take.
    peak = 0;
    last_sound_ms = app_clock().monotonic_ms();
    failure_shown_ = false;
    // A pre-listen of the same path is reset before the encoder starts to write there.
    if (ports_.prelisten && engine_.leggistringadamemoria(engine_.prelisten_stream_channel()) == target_)
        ports_.prelisten->reset_prelisten_window();
    // 6.
    const Handle mixer = recording_mixer();
    if (mixer == 0) return;
    // 7.
    encoder_job job{};
    job.preset = preset();
    job.source_channel = static_cast<std::int32_t>(mixer);
    // A path that does not fit the job is refused with a message, so no take is written under a
    // shortened name.
    if (!set_job_output_path(job, target_)) {
        engine_.message(text(513),
                        "Error on BASS_Encode_Start\r\nThe path is longer than 128 characters\r\n" + target_,
                        kMessageError);
        if (view_) view_->post_click(152);
        return;
    }
    encoder_ = creaencoder(job, 1, engine_.tables().audio.encoder_preset_table.all(), encoders_,
                           engine_.profile().encoder_options);
    if (encoder_ == 0) {
        // 9.
        engine_.message(text(513),
                        "Error on BASS_Encode_Start\r\n" + audio::encoder_error_text(encoders_.last_error()) +
                            "\r\n" + target_,
                        kMessageError);
        if (view_) view_->post_click(152);
        return;
    }
    // 8. Without the start trim the encoder runs at once; with it, it waits for the first sound.
    if (config_.settings->recorder_silence_start == 0)
        engine_.kit().sink_set_paused(static_cast<audio::SinkHandle>(encoder_), false);
    // Set only once the encoder exists. While it is set, the file chooser stays shut and a preset
    // change keeps the mixer.
    record_tag_ = true;
    changed();
}

// The tag decides the direction, not the encoder's state. An encoder that waits for the first
// sound is paused without the tag, so the pause command does nothing until the meter timer has set
// the tag.
void ManualRecorder::pause_or_resume() {
    const int state = encoder_state();
    if (!pause_tag_) {
        if (state != audio::sink_running) return;
        // What the input gave before the click still belongs to the file, so it goes through the
        // encoder before the pause.
        drain();
        // The tag follows the kit: if the pause is refused, the take counts as running.
        if (engine_.kit().sink_set_paused(static_cast<audio::SinkHandle>(encoder_), true)) pause_tag_ = true;
    } else {
        if (state == audio::sink_paused)
            engine_.kit().sink_set_paused(static_cast<audio::SinkHandle>(encoder_), false);
        pause_tag_ = false;
    }
    changed();
}

// Pulls all that waits in the recording mixer. The samples read are thrown away, since the pull
// itself is what feeds the attached encoder.
void ManualRecorder::drain() {
    const Handle mixer = recording_mixer();
    // A mixer that the kit pulls is drained as the audio plays.
    if (mixer == 0 || engine_.kit().mixer_channel_get_mixer(mixer) != 0) return;
    std::uint8_t* buffer = engine_.tables().audio.level_meter_buffer.data();
    for (;;) {
        const std::int64_t got =
            engine_.kit().channel_get_data(mixer, buffer, kDrainBlock | audio::data_float);
        // A block that is not full means that nothing more is waiting; a negative error value ends
        // the loop as well.
        if (got < static_cast<std::int64_t>(kDrainBlock)) break;
    }
}

void ManualRecorder::stop_step() {
    // Makes repeated calls harmless, so the commands can call this without checking for a take.
    if (encoder_ == 0) return;
    audio::AudioKit& kit = engine_.kit();
    const auto sink = static_cast<audio::SinkHandle>(encoder_);
    // The host drops its own reference when it stops the encoder; this one keeps the status
    // readable for the message below.
    const std::shared_ptr<Encoder> held = encoders_.encoder(encoder_);
    // 1. The rest of what the input gave goes through the encoder.
    if (encoder_state() != audio::sink_none) drain();
    // 2. The length of what was encoded.
    const Handle mixer = recording_mixer();
    // The count has to be read before the stop, which detaches the sink. Without a mixer or
    // without data the length is 0.
    const std::int64_t bytes = kit.sink_get_count(sink);
    const double seconds = mixer != 0 && bytes > 0 ? kit.channel_bytes_to_seconds(mixer, bytes) : 0.0;
    // 4. The encoder finishes its file (or, after a failure, leaves the old one).
    const bool finished = encoders_.stop(encoder_);
    write_debug_log(std::string("Encode STOP - ") + (finished ? "1" : "0"));
    // Cleared before the ports and messages are called, so a further stop that they cause returns
    // at once.
    encoder_ = 0;
    // 3. A finished take's length goes into the studio's list.
    if (finished && ports_.takes) ports_.takes->take_finished(folder_, file_name_, static_cast<float>(seconds));
    // A failure that after_pull has already shown is not shown a second time.
    if (!finished && !failure_shown_) {
        failure_shown_ = true;
        const std::string why = held ? held->status().text : std::string();
        engine_.message(text(513), "Error on BASS_Encode_Stop\r\n" + why + "\r\n" + target_, kMessageError);
    }
    // 5, 6.
    record_tag_ = false;
    pause_tag_ = false;
    changed();
    write_debug_log(std::string(70, '='));
}

// Called by the meter timer after each pull, to find an encoder that failed while writing. It acts
// once per take.
void ManualRecorder::after_pull() {
    if (encoder_ == 0 || failure_shown_) return;
    const std::shared_ptr<Encoder> e = encoders_.encoder(encoder_);
    if (!e || e->status().ok()) return;
    // The encoder could not go on (a full disk): the take ends; the file that was there stays.
    failure_shown_ = true;
    write_debug_log("Error on the recording - " + e->status().text + " - " + target_);
    engine_.message(text(513), "Error on the recording\r\n" + e->status().text + "\r\n" + target_,
                    kMessageError);
    if (view_) view_->post_click(152);
}

// The meter timer uses this to begin a take at the first sound. Without a view the command runs
// directly.
void ManualRecorder::press_pause() {
    if (view_) {
        view_->press_button(151);
    } else {
        recorder_command(151);
    }
}

void ManualRecorder::click_stop() {
    if (view_) view_->post_click(152);
}

// Builds a separate element with only the kind and the path, so pre-listening and editing leave
// the element behind work_ unchanged.
playout_element ManualRecorder::file_element() const {
    playout_element e;
    init_object(e);
    e.kind = element_kind::media_file;
    write_field(e.second_text, folder_);
    write_field(e.file_name, file_name_);
    return e;
}

void ManualRecorder::prelisten() {
    if (cut_and_trim(target_).empty() || !ports_.prelisten) return;
    ports_.prelisten->apri_preascolto(file_element(), -1);
}

void ManualRecorder::choose_file() {
    if (record_tag_) return;  // the codec list is disabled during a take
    if (!view_) return;
    // Works in two passes: with no chosen file waiting, the chooser is opened, and a later call
    // finds the path here. An empty path opens the chooser again.
    if (std::optional<std::string> path = view_->take_chosen_file(); path && !path->empty()) {
        take_chosen_path(*path);
        return;
    }
    view_->open_file_chooser(kFileFilter, local_path(folder_));
}

void ManualRecorder::take_chosen_path(std::string path) {
    stop_step();
    // A chosen name without an extension, such as news, becomes news.x and then news.mp3 with an
    // MP3 preset.
    if (path_extension(path_file_name(path)).empty()) path += ".x";  // the preset's extension replaces it
    const std::string folder = stored_path(path_folder(path));
    const std::string name = path_file_name(path);
    write_field(work_->second_text, folder);
    write_field(config_.settings->last_folder[kLastFolderChooser], folder);
    write_field(work_->file_name, name);
    show_target(folder, name);
    if (ports_.folders) ports_.folders->aggiorna_percorsi(folder);
    // Selecting the current preset again gives the target its extension: a chosen take.wav is
    // recorded as take.mp3 with an MP3 preset.
    listaprofilirecm_Click(preset());
}

void ManualRecorder::edit() {
    if (cut_and_trim(target_).empty()) return;
    // Editing also inserts the take, through the view's insert button.
    if (view_) view_->post_click(156);
    if (ports_.takes) ports_.takes->edit_take(file_element());
}

void ManualRecorder::insert() {
    playout_element& w = *work_;
    w.kind = element_kind::media_file;
    write_field(w.second_text, folder_);
    write_field(w.file_name, file_name_);
    // Zero counts as not set and becomes full volume; other values are kept.
    if (w.element_properties.volume == 0.0f) w.element_properties.volume = 1.0f;
    // The clamp keeps the index inside the four modes: choice 2 gives mode 4, and a choice of 7
    // gives mode 5.
    w.element_properties.play_mode = kPlayModes[std::clamp(play_mode_choice_, 0, 3)];
    // On 0 nothing is inserted and the window stays open, so the operator can try again.
    if (engine_.sound_header1(w, 15, false) == 0) return;
    if (ports_.takes) ports_.takes->insert_take(target_list_, target_position_, w);
    // Only an inserted take closes the recorder: the element is handed over first, then the mixer
    // is freed and the window closed.
    close();
    if (view_) view_->close_window();
}

}  // namespace vorna
