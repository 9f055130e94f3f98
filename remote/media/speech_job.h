// Synthetic-voice elements (kind 11) made into mp3 files by the five text-to-speech services
// (ElevenLabs, OpenAI, Inworld, Google Gemini, Google Cloud Text-to-Speech), the voice table
// (VornaSpeechVoices.cfg) and the speaking-style presets.
//
// generate_speech prepares the element on the user-interface thread (voice, text, target file) and
// hands a copy of what the request needs to a worker, which sends the service's request, decodes its
// answer and writes the mp3 (Gemini's raw PCM becomes an mp3 through ffmpeg, run with an argument
// list). The result comes back on the user-interface thread: a job of a place in the podcast render
// list (place > 0) posts WM_APP_SPEECH_DONE with its positive tag, a job of the speech window (place 0
// or -1) calls the caller's continuation with the outcome, which finish_speech_element applies to the
// caller's element. No wait blocks the user-interface thread; every request has time-outs.
//
// A text that names a text file is spoken only when the operator chose that file (text_file_allowed).
//
// Keys come from the studio configuration block and are never logged: the Google services' key query
// is cut from every logged address.
//
// Threading contract: SpeechJob's members run on the user-interface thread; the worker only reads
// its own copy of the request, the message window and ffmpeg, and reaches the program through
// BackgroundWork::on_ui_thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_client.h"
#include "platform/text/language_texts.h"
#include "remote/media/speech_files.h"
#include "remote/media/speech_generator.h"
#include "remote/records/element_record.h"
#include "remote/records/record_table.h"
#include "remote/records/settings_records.h"

namespace vorna {

class BackgroundWork;
class Clock;
class OperatorMessages;
class OutsidePrograms;
class PlaceholderTexts;
class RandomSource;
struct LanguageList;

#pragma pack(push, 1)
// One voice of the voice table (1-based; record 0 unused).
struct voice_record {
    char voice_id[256];  // the service's voice identifier; empty: unusable
    char name[256];
    char language_code[128];  // used by Google Cloud
    std::uint8_t reserved_640[384];
    char genre_codes[3][10];
};
#pragma pack(pop)
static_assert(sizeof(voice_record) == 1054 && offsetof(voice_record, genre_codes) == 1024);

inline constexpr std::size_t kVoiceRecords = 501;  // 0..500

enum class SpeechService { elevenlabs, openai, inworld, gemini, google_cloud };

// The service of a voice index (bands of 100; any other index counts as ElevenLabs) and its key slot.
SpeechService speech_service_of(std::int32_t voice_index);
int speech_key_slot(std::int32_t voice_index);

struct SpeechStyle {
    std::string model, speed, stability, similarity, instructions;
};
// The preset of a style number (1504..1533; other numbers give the eleven_v3 model's preset of the
// number's parity and position).
SpeechStyle speech_style_preset(std::int32_t style);
// "ro-RO", "nl-NL", ... by the first four letters of a language name; "en-US" otherwise.
std::string speech_locale_of_language(std::string_view language_name);
// The user's locale from the environment ("it_IT.UTF-8" gives "it-IT"), "" when none is set.
std::string user_locale_name();

// The services' addresses (scheme and host, no path): settings of the installation.
struct SpeechServiceAddresses {
    std::string elevenlabs = "https://api.elevenlabs.io";
    std::string openai = "https://api.openai.com";
    std::string inworld = "https://api.inworld.ai";
    std::string gemini = "https://generativelanguage.googleapis.com";
    std::string google_cloud = "https://texttospeech.googleapis.com";
    long connect_timeout_ms = 15000;
    long total_timeout_ms = 120000;  // the whole request and answer
    std::int64_t max_answer_bytes = 64 << 20;
};

// What one request needs, copied on the user-interface thread.
struct SpeechRequest {
    SpeechService service = SpeechService::elevenlabs;
    std::string key;
    std::string voice_id, voice_name, voice_language_code;
    std::string text;  // expanded
    std::int32_t style = 1504;
    std::string locale;    // for ElevenLabs' multilingual model
    std::string target;    // the mp3
    std::string pcm_path;  // Gemini's raw audio
    std::int32_t tag = 0;
    std::int32_t voice_index = 0;
    std::uint8_t language_index = 0;
};

// The HTTP request of a speech request (method, address with the key query for the Google services,
// headers, JSON body).
HttpRequest speech_http_request(const SpeechRequest& r, const SpeechServiceAddresses& addresses);
// An address without its "key=" query value, for logs and messages.
std::string address_without_key(std::string_view address);
// The label of the service in messages: the style's model for ElevenLabs.
std::string speech_service_label(const SpeechRequest& r);

// What the job works through. The optional ones are left out by the spot program.
struct SpeechPorts {
    OperatorMessages& messages;  // the failures of a request (called on the workers too)
    BackgroundWork& work;        // the request's worker, and its outcome on the user-interface thread
    const LanguageTexts& texts;
    const Clock& clock;  // the date in a target's name
    // The text's %placeholders% for the element's place; may be null: the text is spoken as written.
    PlaceholderTexts* placeholders = nullptr;
    // The program's languages: an element's language other than the program's own gives the locale
    // of ElevenLabs' multilingual model; may be null: every element speaks the user's locale.
    const LanguageList* languages = nullptr;
    // ffmpeg, which makes Gemini's raw audio an mp3; may be null: that audio stays raw.
    OutsidePrograms* programs = nullptr;
    // The voice of a genre drawn; may be null: the first voice of the genre.
    RandomSource* random = nullptr;
    // The speech-text folder the operator chose last (the text-file chooser's, last folder 32),
    // whose files are spoken; may be null: only the files chosen in the speech window are.
    const settings_record* settings = nullptr;
};

// Whether a text names a text file to be spoken ("C:\...", "\\server\..." or an absolute path).
bool is_speech_text_path(std::string_view text);
// Applies a speech-window job's outcome to its element: kind 4 with the default overlay volume, the
// title emptied, property bit 13 set and element bit 14 cleared when written; kind 0 otherwise.
void finish_speech_element(playout_element& e, bool written, float default_overlay_volume);

// Runs one request (on a worker): sends it, decodes the answer and writes the target. True when the
// file was written. Failures are logged and shown (titled with failure_title).
// ffmpeg is taken from programs (null: Gemini's audio stays raw).
bool run_speech_request(const SpeechRequest& r, const SpeechServiceAddresses& addresses,
                        OperatorMessages& messages, OutsidePrograms* programs,
                        const std::string& failure_title);

class SpeechJob final : public SpeechFiles, public SpeechGenerator {
public:
    using Done = std::function<void(bool written)>;

    SpeechJob(const studio_settings_block& studio, std::string app_folder, SpeechServiceAddresses addresses,
              std::string repertoire_address, SpeechPorts ports);
    ~SpeechJob() override;

    // Reads the voice table; a file that cannot be read whole leaves the table as it was.
    void load_voice_table(const std::string& path) override;
    std::string repertoire_host() override { return repertoire_; }

    RecordTable<voice_record>& voices() { return voices_; }
    std::int32_t voice_count() const;  // the last usable index
    std::int32_t pick_random_voice(std::string_view genre_code) const;
    bool speech_key_present(std::int32_t voice_index) const;
    // Text files are read only when the operator chose them: one chosen in the speech window during
    // this run, or one in the speech-text folder. An element from elsewhere (a playlist or the
    // studio) naming any other file has it refused, so no local file goes to a speech service or the
    // log unasked.
    void allow_text_file(const std::string& path);
    bool text_file_allowed(const std::string& path) const;

    // Starts the job of a synthetic-voice element (changed in place: voice, target). true when the
    // request was started; done runs later on the user-interface thread for places 0 and -1.
    bool generate_speech(playout_element& e, int place, Done done = {}) override;
    // Why the last generate_speech returned false, in the operator's words ("" when it gave no
    // reason of its own: a failed start, or a message it showed itself).
    const std::string& refusal() const { return refusal_; }
    // The next generate_speech speaks the element's text as it stands, even when it reads like a path
    // (a phrase the operator typed): no file is read for it.
    void speak_as_typed_next() { as_typed_next_ = true; }
    // Jobs still running.
    int running() const { return running_->load(); }

private:
    // Logs the line, keeps the reason (language text, then the detail) and answers false.
    bool refuse(std::string log_line, int text, std::string detail = {});

    const studio_settings_block& studio_;
    std::string app_;
    SpeechServiceAddresses addresses_;
    std::string repertoire_;
    SpeechPorts ports_;
    RecordTable<voice_record> voices_;  // zero pages until the voices are read
    std::vector<std::string> chosen_files_;  // canonical paths
    std::int32_t next_tag_ = 0;
    bool as_typed_next_ = false;
    std::string refusal_;
    std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorna
