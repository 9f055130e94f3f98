// The speech job and the requests of the five text-to-speech services.
#include "remote/media/speech_job.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <utility>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/core/random_source.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/media/background_work.h"
#include "remote/records/element_ops.h"
#include "remote/records/window_messages.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/language.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/outside_programs.h"
#include "remote/settings/placeholder_texts.h"
#include "remote/settings/settings_files.h"

namespace vorna {
namespace {

using nlohmann::json;

constexpr int kMessageError = 0;
// Why a speech is not made, for the operator.
constexpr int kTextUnableToWrite = 191, kTextNoVoices = 1765, kTextNoVoiceOfGenre = 1766,
              kTextVoiceNotInTable = 1767, kTextNoKey = 1768, kTextFileNotFound = 1769,
              kTextFileNotChosen = 1770, kTextFileTooLarge = 1771, kTextNothingToSay = 1772,
              kTextTargetTooLong = 1773;
// Applied to a std::string, so it counts bytes: a longer file is spoken up to its first 2000
// bytes.
constexpr std::size_t kMaxTextFileChars = 2000;
constexpr std::uintmax_t kMaxTextFileBytes = 1 << 20;  // a text to speak, not a whole book

// The path made absolute and free of "." and ".." parts and links; "" when it cannot be.
std::string canonical_path(const std::string& path) {
    // With an error code the call reports a failure here instead of throwing. The weakly canonical
    // form also accepts a path whose last parts do not exist yet.
    std::error_code e;
    const std::filesystem::path p = std::filesystem::weakly_canonical(path, e);
    return e ? std::string() : p.string();
}

// Works byte by byte. The lambda takes an unsigned char because tolower is undefined for the
// negative values that a plain char above 127 can have.
std::string lower(std::string_view t) {
    std::string s(t);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The presets keep their numbers as text, ready for the log; this turns them into JSON numbers.
// Text that is no number gives 0.
double number_of(const std::string& t) { return std::strtod(t.c_str(), nullptr); }

// The search goes on behind each replacement, so the inserted text is not searched again. With "
// !" and "!" this turns "Hi !" into "Hi!", but "Hi  !" with two blanks loses just one of them. The
// searched text must not be empty, since an empty one is found at every position.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The bytes go to a ".part" file beside the target first, so a write that breaks off does not
// leave half a file under the final name.
bool write_whole_file(const std::string& path, std::string_view bytes) {
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            out.close();
            std::filesystem::remove(temp);
            return false;
        }
    }
    // The inner block has ended, so the stream is closed and its bytes are handed over before the
    // file gets its final name.
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

// Strict decoding: one character that is not base64 makes the whole result empty, which
// run_speech_request then treats as no audio.
std::string decode_base64(const std::string& text) {
    const QByteArray::FromBase64Result r = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
    return r ? r.decoded.toStdString() : std::string();
}

}  // namespace

// Voice 250 falls into 201..300 and gives Inworld. The indexes 1 to 100 reach the last line, and
// so do 0, negative numbers and anything above 500.
SpeechService speech_service_of(std::int32_t v) {
    if (v >= 101 && v <= 200) return SpeechService::openai;
    if (v >= 201 && v <= 300) return SpeechService::inworld;
    if (v >= 301 && v <= 400) return SpeechService::gemini;
    if (v >= 401 && v <= 500) return SpeechService::google_cloud;
    return SpeechService::elevenlabs;
}

// The slot is the enumerator's own number, so voice 350 (Gemini) reads slot 3 of the studio's
// speech_keys. Changing the order of SpeechService would pair the services with each other's keys.
int speech_key_slot(std::int32_t v) { return static_cast<int>(speech_service_of(v)); }

// The number's range picks the model, its parity the pace, and its place within a group of ten the
// voice values. Style 1517 lies in 1514..1523, so it takes eleven_multilingual_v2; it is odd, so
// its speed is 1.1; its pair is 1, so its stability and similarity are both 0.75.
SpeechStyle speech_style_preset(std::int32_t s) {
    SpeechStyle p;
    p.model = s >= 1504 && s <= 1513   ? "eleven_turbo_v2_5"
              : s >= 1514 && s <= 1523 ? "eleven_multilingual_v2"
                                       : "eleven_v3";
    // Compared with 0 and not with 1, because the remainder of a negative odd number is -1.
    const bool odd = (s % 2) != 0;
    p.speed = odd ? "1.1" : "1";
    static constexpr const char* kStability[] = {"0.5", "0.75", "1", "0.3", "0.3"};
    static constexpr const char* kSimilarity[] = {"0.75", "0.75", "1", "0.5", "0.25"};
    static constexpr const char* kTone[] = {
        "in a neutral, balanced tone with light natural variations",
        "with a steady, controlled tone and minimal variations",
        "in a very steady, consistent tone with no variations",
        "with noticeable variations in tone and rhythm, keeping the delivery natural",
        "with strong, frequent variations in tone, pitch, and rhythm for a highly expressive delivery"};
    // Two neighbouring numbers, an even and an odd one, share an entry: 1504 and 1505 give 0, 1512
    // and 1513 give 4. The second remainder keeps the index within 0..4 for numbers below 1504 as
    // well: 1500 gives -4, then 6, then entry 3. The three tables above must keep five entries
    // each.
    const int pair = (((s - 1504) % 10 + 10) % 10) / 2;
    p.stability = kStability[pair];
    p.similarity = kSimilarity[pair];
    const std::string pace =
        odd ? "Speak quickly with very short pauses after commas and periods, keeping a fast and continuous "
              "flow"
            : "Speak at a normal pace with short pauses after commas and periods, maintaining a smooth and "
              "continuous flow";
    const std::string delivery =
        odd ? ", delivering the text like a fast-paced radio host with clear articulation."
            : ", delivering the text like a professional radio host speaking into a studio microphone.";
    // The same pace and variation in words, for the services that take a description instead of
    // numbers: speech_http_request sends it to OpenAI and Gemini.
    p.instructions = pace + ", " + kTone[pair] + delivery;
    return p;
}

std::string speech_locale_of_language(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> kLocales[] = {
        {"roma", "ro-RO"}, {"dutc", "nl-NL"}, {"hung", "hu-HU"}, {"poli", "pl-PL"},
        {"turk", "tr-TR"}, {"ital", "it-IT"}, {"germ", "de-DE"}, {"span", "es-ES"},
        {"fren", "fr-FR"}, {"finn", "fi-FI"}, {"port", "pt-PT"}};
    // Case does not matter and a name shorter than four letters is taken whole: "Portuguese"
    // becomes "port" and gives pt-PT, while "English" matches no entry and gives en-US.
    const std::string head = lower(name.substr(0, 4));
    for (auto [k, v] : kLocales)
        if (head == k) return std::string(v);
    return "en-US";
}

std::string user_locale_name() {
    // The order is the POSIX precedence for messages: LC_ALL overrides LC_MESSAGES, which
    // overrides LANG. An unset or empty variable passes the question on to the next one.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string t(v);
        t = t.substr(0, t.find_first_of(".@"));
        // The encoding is already cut off here, so "C.UTF-8" counts as "C" too. These names state
        // no language, so the next variable is tried.
        if (t == "C" || t == "POSIX" || t.empty()) continue;
        std::replace(t.begin(), t.end(), '_', '-');
        return t;
    }
    return {};
}

std::string address_without_key(std::string_view address) {
    std::string a(address);
    // Only the query is searched, so "key=" in the path stays as it is.
    const std::size_t q = a.find('?');
    if (q == std::string::npos) return a;
    std::size_t k = a.find("key=", q);
    while (k != std::string::npos) {
        const std::size_t end = a.find('&', k);
        // The name stays and its value goes, up to the next "&" or the end: in "h?key=abc&x=1" the
        // name starts at 2 and the "&" is at 9, so 3 characters are erased from 6 on, leaving
        // "h?key=&x=1". The loop goes on because the query may hold the name more than once.
        a.erase(k + 4, end == std::string::npos ? std::string::npos : end - k - 4);
        k = a.find("key=", k + 4 + 1);
    }
    return a;
}

std::string speech_service_label(const SpeechRequest& r) {
    switch (r.service) {
        case SpeechService::elevenlabs:
            return speech_style_preset(r.style).model;
        case SpeechService::openai:
            return "OpenAI";
        case SpeechService::inworld:
            return "Inworld.ai";
        case SpeechService::gemini:
            return "gemini-2.5-flash-preview-tts";
        case SpeechService::google_cloud:
            return "google-tts";
    }
    return {};
}

// Only builds the request and sends nothing. The key travels in a header for ElevenLabs, OpenAI
// and Inworld, in the address for Google Cloud, and in both for Gemini, so the resulting address
// has to pass through address_without_key before it is logged.
HttpRequest speech_http_request(const SpeechRequest& r, const SpeechServiceAddresses& a) {
    const SpeechStyle st = speech_style_preset(r.style);
    HttpRequest h;
    h.method = "POST";
    h.headers.push_back("Content-Type: application/json");
    json body;
    switch (r.service) {
        case SpeechService::elevenlabs:
            h.url = a.elevenlabs + "/v1/text-to-speech/" + r.voice_id;
            h.headers.push_back("xi-api-key: " + r.key);
            body["text"] = r.text;
            body["model_id"] = st.model;
            body["voice_settings"]["stability"] = number_of(st.stability);
            // The eleven_v3 model gets the stability alone; speed and similarity go to the two
            // other models.
            if (st.model != "eleven_v3") {
                body["voice_settings"]["speed"] = number_of(st.speed);
                body["voice_settings"]["similarity_boost"] = number_of(st.similarity);
            }
            if (st.model == "eleven_multilingual_v2") {
                // The language part of the locale, "it" from "it-IT".
                const std::string two = r.locale.substr(0, 2);
                body["language_code"] = two;
                body["voice_settings"]["language"] = two;
            }
            break;
        case SpeechService::openai:
            h.url = a.openai + "/v1/audio/speech";
            h.headers.push_back("Authorization: Bearer " + r.key);
            body["model"] = "gpt-4o-mini-tts";
            body["voice"] = r.voice_id;
            body["input"] = r.text;
            body["instructions"] = st.instructions;
            break;
        case SpeechService::inworld:
            h.url = a.inworld + "/tts/v1/voice";
            // The key is put behind "Basic" as it is stored; no encoding is done here.
            h.headers.push_back("Authorization: Basic " + r.key);
            body["text"] = r.text;
            body["voiceId"] = r.voice_id;
            body["modelId"] = "inworld-tts-1.5-max";
            body["audioConfig"]["speakingRate"] = number_of(st.speed);
            break;
        case SpeechService::gemini: {
            h.url = a.gemini + "/v1beta/models/gemini-2.5-flash-preview-tts:generateContent?key=" + r.key;
            h.headers.push_back("x-goog-api-key: " + r.key);
            // The instructions are put before the text with a colon between them. A text that has
            // a colon of its own, even as in "News at 10:30", is sent as it stands, without the
            // style's instructions.
            const std::string text =
                r.text.find(':') == std::string::npos ? st.instructions + ": " + r.text : r.text;
            // Indexing a null JSON value with a number turns it into an array, so these lines
            // create the nested lists as they go.
            body["contents"][0]["parts"][0]["text"] = text;
            body["generationConfig"]["responseModalities"][0] = "AUDIO";
            body["generationConfig"]["speechConfig"]["voiceConfig"]["prebuiltVoiceConfig"]["voiceName"] =
                r.voice_id;
            break;
        }
        case SpeechService::google_cloud:
            h.url = a.google_cloud + "/v1/text:synthesize?key=" + r.key;
            body["voice"]["languageCode"] = r.voice_language_code;
            body["voice"]["name"] = r.voice_id;
            body["audioConfig"]["speakingRate"] = st.speed;
            body["audioConfig"]["audioEncoding"] = "MP3";
            body["input"]["text"] = r.text;
            break;
    }
    // By default dump throws on bytes that are not valid UTF-8. The replace handler writes the
    // replacement character for them, so a text in another encoding still makes a request.
    h.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return h;
}

// The second and third characters decide for a drive, so "C:\a.txt" counts and "C:/a.txt" does
// not. A phrase that merely begins with "/" counts too, which is why generate_speech skips this
// test for a typed text.
bool is_speech_text_path(std::string_view t) {
    return (t.size() >= 3 && t.substr(1, 2) == ":\\") || t.starts_with("\\\\") || t.starts_with('/');
}

void finish_speech_element(playout_element& e, bool written, float volume) {
    if (!written) {
        // Nothing but the kind changes; the element's other fields keep what they hold.
        e.kind = element_kind::empty;
        return;
    }
    e.kind = element_kind::media_file;
    apply_default_overlay_volume(e, volume);
    write_field(e.title, "");
    e.element_properties.flags |= 0x2000u;
    e.item_flags &= ~0x4000u;
}

// Goes from sending through the transport and status checks to the audio bytes and then the file.
// Each failed step returns false at once or leaves the audio empty, which ends as not written. It
// may throw; the worker in generate_speech catches that and counts it as not written.
bool run_speech_request(const SpeechRequest& r, const SpeechServiceAddresses& a, OperatorMessages& messages,
                        OutsidePrograms* programs, const std::string& failure_title) {
    const std::string label = speech_service_label(r);
    const SpeechStyle st = speech_style_preset(r.style);
    switch (r.service) {
        case SpeechService::elevenlabs:
            write_debug_log("speech model=" + st.model + " speed=" + st.speed + " stability=" + st.stability +
                            " similarity=" + st.similarity + " id=" + std::to_string(r.tag) +
                            " lang=" + std::to_string(r.language_index) + " langiso=" + r.locale);
            break;
        case SpeechService::inworld:
            write_debug_log("speech model=Inworld.ai speed=" + st.speed + " id=" + std::to_string(r.tag));
            break;
        default:
            write_debug_log("speech model=" + label + " istruzioni=" + st.instructions +
                            " id=" + std::to_string(r.tag));
    }
    const HttpRequest request = speech_http_request(r, a);
    HttpOptions o;
    o.connect_timeout_ms = a.connect_timeout_ms;
    o.total_timeout_ms = a.total_timeout_ms;
    o.max_body_bytes = a.max_answer_bytes;
    const HttpResult res = http_send(request, o);
    // Status 0 is taken as no HTTP answer at all, so the reason comes from error_text and not from
    // a body.
    if (res.status == 0) {
        messages.show_message(
            failure_title, label + "\r\n" + std::to_string(res.status) + " " + res.error_text, kMessageError);
        write_debug_log("Error on HttpJson " + address_without_key(request.url) + " " + res.error_text);
        return false;
    }
    if (res.status != 200) {
        // A service can answer an error with a long page; the message and the log get its first
        // 2000 bytes.
        const std::string body = res.body.substr(0, 2000);
        messages.show_message(failure_title, label + "\r\n" + std::to_string(res.status) + ": " + body,
                              kMessageError);
        write_debug_log("Error on HttpJson " + address_without_key(request.url) + " " +
                        std::to_string(res.status) + ": " + body);
        return false;
    }
    std::string audio;
    switch (r.service) {
        case SpeechService::elevenlabs:
        case SpeechService::openai:
            audio = res.body;
            break;
        case SpeechService::inworld:
        case SpeechService::google_cloud:
        case SpeechService::gemini: {
            // With exceptions turned off, a broken answer comes back as a discarded value, which
            // the next line tests.
            const json j = json::parse(res.body, nullptr, false);
            if (j.is_discarded() || !j.is_object()) {
                write_debug_log("Error on HttpJson " + label + ": the answer is not JSON");
                return false;
            }
            if (j.contains("error")) {
                // An error object gives its "message", or null when it has none; any other value
                // is taken whole. The two branches yield a temporary, which the const reference
                // keeps alive until the block ends.
                const json& m = j["error"].is_object() ? j["error"].value("message", json()) : j["error"];
                messages.show_message(failure_title,
                                      label + "\r\n" + (m.is_string() ? m.get<std::string>() : m.dump()),
                                      kMessageError);
                write_debug_log("Error on HttpJson " + label + ": the service answered an error");
                return false;
            }
            // Points into j, so it is valid only inside this block; the bytes are decoded into
            // audio before the block ends.
            const json* data = nullptr;
            if (r.service == SpeechService::gemini) {
                // Gemini nests the audio deeply. Asking contains first matters because at throws
                // when a step of the path is missing.
                const json::json_pointer p("/candidates/0/content/parts/0/inlineData/data");
                if (j.contains(p)) data = &j.at(p);
            } else if (j.contains("audioContent")) {
                data = &j["audioContent"];
            }
            // Missing data or data that is not a string leaves the audio empty, and the function
            // then reports that no audio was written.
            if (data && data->is_string()) audio = decode_base64(data->get<std::string>());
            break;
        }
    }
    bool written = false;
    if (r.service == SpeechService::gemini) {
        // 16-bit little-endian mono PCM at 24,000 Hz, made into an mp3 of 128 kbit/s.
        if (audio.size() > 16 && write_whole_file(r.pcm_path, audio)) {
            // An empty name also covers the case of no programs object, so the branch that calls
            // run_and_wait never uses a null pointer.
            const std::string ffmpeg = programs ? programs->find("ffmpeg") : std::string();
            if (ffmpeg.empty()) {
                write_debug_log("Error on HttpJson ffmpeg is missing: the speech stays raw audio in " +
                                r.pcm_path);
            } else {
                // Raw PCM has no header, so format, rate and channel count must stand before "-i"
                // to describe the input. "-nostdin" keeps ffmpeg from waiting for input and "-y"
                // from asking before it overwrites.
                const int code =
                    programs->run_and_wait(ffmpeg,
                                           {"-nostdin", "-y", "-f", "s16le", "-ar", "24000", "-ac", "1", "-i",
                                            r.pcm_path, "-b:a", "128k", r.target},
                                           "");
                // Both are required: a zero exit code and an mp3 that is really there.
                written = code == 0 && std::filesystem::exists(r.target);
                if (!written) write_debug_log("Error on HttpJson ffmpeg ended with " + std::to_string(code));
            }
            std::error_code ec;
            std::filesystem::remove(r.pcm_path, ec);
        }
    } else if (!audio.empty()) {
        written = write_whole_file(r.target, audio);
    }
    if (!written) write_debug_log("Error on resp.SaveBodyBinary " + r.target + " no audio was written");
    return written;
}

// The studio block is kept by reference and the ports hold references and pointers, so all of them
// must outlive the job. The voice table starts with its full 501 records, so an index from 0 to
// 500 is valid before anything is loaded.
SpeechJob::SpeechJob(const studio_settings_block& studio, std::string app_folder,
                     SpeechServiceAddresses addresses, std::string repertoire_address, SpeechPorts ports)
    : studio_(studio),
      app_(std::move(app_folder)),
      addresses_(std::move(addresses)),
      repertoire_(std::move(repertoire_address)),
      ports_(ports),
      voices_(kVoiceRecords) {}

// Ends the life mark that each pending outcome watches, so an outcome arriving later on the
// user-interface thread neither posts a message nor calls a continuation.
SpeechJob::~SpeechJob() { alive_.reset(); }

void SpeechJob::load_voice_table(const std::string& path) {
    RecordTable<voice_record> scratch = RecordTable<voice_record>::for_overwrite(kVoiceRecords);
    // The file is read straight over the records, so the packed layout of voice_record is the file
    // format. A changed field size or order would misread existing tables.
    const auto bytes = std::as_writable_bytes(std::span(scratch.data(), scratch.size()));
    if (!read_array_file(path, {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()}, {}, 8.81f)) {
        write_debug_log("Speech voices not loaded from " + path);
        return;
    }
    // Reached only after a complete read; until here the voices in use are untouched.
    voices_.swap(scratch);
}

// Searches from the end for a record with a voice id and never looks at record 0. The answer is
// the highest used index and not a number of voices: with only voices 1 and 250 filled it is 250,
// so callers must expect gaps.
std::int32_t SpeechJob::voice_count() const {
    for (std::size_t i = voices_.size(); i-- > 1;)
        if (!read_field(voices_[i].voice_id).empty()) return static_cast<std::int32_t>(i);
    return 0;
}

// Collects the usable voices that carry the genre in one of their three codes, ignoring case, and
// draws one. An empty genre accepts every usable voice. 0 means that none fits, which
// generate_speech turns into a refusal.
std::int32_t SpeechJob::pick_random_voice(std::string_view genre) const {
    // Cut to 10 characters, the size of a genre code field in the table.
    const std::string code = lower(genre.substr(0, 10));
    std::vector<std::int32_t> candidates;
    for (std::int32_t i = 1; i <= voice_count(); ++i) {
        const voice_record& v = voices_[static_cast<std::size_t>(i)];
        if (read_field(v.voice_id).empty()) continue;
        bool match = code.empty();
        for (const auto& g : v.genre_codes) match = match || lower(read_field(g)) == code;
        if (match) candidates.push_back(i);
    }
    if (candidates.empty()) return 0;
    // The number drawn is used as an index, so it has to lie between 0 and the number of
    // candidates less one.
    const std::int64_t n =
        ports_.random ? ports_.random->below(static_cast<std::int64_t>(candidates.size())) : 0;
    return candidates[static_cast<std::size_t>(n)];
}

void SpeechJob::allow_text_file(const std::string& path) {
    // Kept in canonical form, so the same file reached through a link or ".." is listed once and
    // is recognised later whichever way it is written.
    const std::string c = canonical_path(path);
    if (!c.empty() && std::find(chosen_files_.begin(), chosen_files_.end(), c) == chosen_files_.end())
        chosen_files_.push_back(c);
}

bool SpeechJob::text_file_allowed(const std::string& path) const {
    // Links and ".." are resolved before any comparison, so a path that starts in the folder but
    // leads out of it is judged by where it ends.
    const std::string c = canonical_path(path);
    if (c.empty()) return false;
    if (std::find(chosen_files_.begin(), chosen_files_.end(), c) != chosen_files_.end()) return true;
    const std::string folder_text =
        ports_.settings ? read_field(ports_.settings->last_folder[32]) : std::string();
    if (trim_blanks(folder_text).empty()) return false;
    std::string folder = canonical_path(std::string(trim_blanks(folder_text)));
    // The root folder would admit every file on the machine, so it counts as no folder.
    if (folder.empty() || folder == "/") return false;
    // The closing slash makes the prefix end at a folder name: "/a/text/" admits "/a/text/x.txt"
    // and files in its subfolders, but not "/a/texts/x.txt".
    if (!folder.ends_with('/')) folder += '/';
    return c.starts_with(folder);
}

bool SpeechJob::speech_key_present(std::int32_t v) const {
    return !read_field(studio_.speech_keys[speech_key_slot(v)]).empty();
}

// The constant false lets a caller log, keep the reason and leave in one return statement.
bool SpeechJob::refuse(std::string log_line, int text, std::string detail) {
    write_debug_log(log_line);
    refusal_ = cut_and_trim(ports_.texts.text(text));
    if (!detail.empty()) refusal_ += (refusal_.empty() ? "" : " ") + detail;
    return false;
}

// Checks voice, key, text and target in turn, then starts the worker. The element is changed on
// the way, so a call that returns false may still leave a drawn voice, its label or the target's
// folder and name in it.
bool SpeechJob::generate_speech(playout_element& e, int place, Done done) {
    refusal_.clear();
    // The two fields together hold the text to speak, joined without a separator. They later
    // receive the target's folder and file name, so the text must be read before that.
    std::string text = read_field(e.second_text) + read_field(e.file_name);
    // Read and cleared in one step before any refusal, so the mark serves this call alone even
    // when no speech is made.
    const bool as_typed = std::exchange(as_typed_next_, false);
    if (e.voice_index == 0) {
        e.voice_index = pick_random_voice(read_field(e.code_a1));
        if (e.voice_index > 0)
            write_field(e.label,
                        read_field(voices_[static_cast<std::size_t>(e.voice_index)].name).substr(0, 32));
    }
    // Asked before the test for voice 0, because an empty table also draws 0 and would otherwise
    // be reported as a missing genre.
    if (voice_count() == 0)
        return refuse("Speech voice " + std::to_string(e.voice_index) + ": the voice table holds no voice",
                      kTextNoVoices);
    if (e.voice_index == 0)
        return refuse("Speech voice: none has the genre code " + read_field(e.code_a1), kTextNoVoiceOfGenre,
                      "\"" + read_field(e.code_a1) + "\".");
    // Must come before the table is indexed with the number below.
    if (e.voice_index < 1 || e.voice_index > voice_count())
        return refuse("Speech voice " + std::to_string(e.voice_index) + " is not in the voice table",
                      kTextVoiceNotInTable);
    if (!speech_key_present(e.voice_index)) return refuse("Speech voice Api key is missing", kTextNoKey);
    const voice_record& voice = voices_[static_cast<std::size_t>(e.voice_index)];
    // An index within the range can still fall on a gap in the table.
    if (read_field(voice.voice_id).empty())
        return refuse("Speech voice " + std::to_string(e.voice_index) + " has no voice id",
                      kTextVoiceNotInTable);
    if (!as_typed && is_speech_text_path(text)) {
        const std::string path = text;
        std::error_code size_error;
        if (!std::filesystem::is_regular_file(path))
            return refuse("Speech text file not found: " + path, kTextFileNotFound, path);
        if (!text_file_allowed(path))
            return refuse("Speech text file not chosen by the operator, not read: " + path,
                          kTextFileNotChosen, path);
        // On an error file_size returns the largest possible value, so a file whose size cannot be
        // read is refused here as well.
        if (std::filesystem::file_size(path, size_error) > kMaxTextFileBytes)
            return refuse("Speech text file too large, not read: " + path, kTextFileTooLarge, path);
        text = read_text_file(path).substr(0, kMaxTextFileChars);
    }
    if (trim_blanks(text).empty()) return refuse("Speech text is empty", kTextNothingToSay);
    text = replace_all(strip_brackets(text), " !", "!");

    const double now = ports_.clock.now();
    std::string target;
    // A title is used as the target's path without its extension: "/music/jingle" gives
    // "/music/jingle.mp3". Without one, the file goes to the Temp folder, named after the voice
    // and the time.
    if (const std::string title = read_field(e.title); !title.empty()) {
        target = title + ".mp3";
    } else {
        std::string name = read_field(voice.name);
        clean_file_name(name);
        // "Temp/" is appended directly, so the program folder has to end with a slash.
        target = app_ + "Temp/" + name + " - " + format_date(now, "ddmmyyhhnnss") + ".mp3";
    }
    const std::string folder = path_folder(target), file = path_file_name(target);
    // Each part must be shorter than its field, which leaves a byte for the end mark. The test
    // comes before the fields are overwritten, so an element refused here still holds its text.
    if (folder.size() >= sizeof e.second_text || file.size() >= sizeof e.file_name)
        return refuse("Speech target path too long: " + target, kTextTargetTooLong, target);
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    write_field(e.second_text, folder);
    write_field(e.file_name, file);
    // An earlier file of that name goes before the request starts, so a failed request does not
    // leave old speech to be taken for the new one. A result of 0 is treated as failure.
    if (delete_file(target, true) == 0)
        return refuse("Speech target " + target + " could not be replaced", kTextUnableToWrite, target);
    try {
        // A number outside the presets becomes 1504, and the element keeps the corrected value.
        if (e.speech_style < 1504 || e.speech_style > 1533) e.speech_style = 1504;
        const std::string expanded =
            ports_.placeholders ? ports_.placeholders->expand_placeholders_at(text, place, now) : text;

        SpeechRequest r;
        r.service = speech_service_of(e.voice_index);
        r.key = read_field(studio_.speech_keys[speech_key_slot(e.voice_index)]);
        r.voice_id = read_field(voice.voice_id);
        r.voice_name = read_field(voice.name);
        r.voice_language_code = read_field(voice.language_code);
        r.text = expanded;
        r.style = e.speech_style;
        r.voice_index = e.voice_index;
        r.language_index = e.sub_type;
        // Language 0 and the program's own language both mean the user's locale; only another
        // language is looked up by its name.
        const LanguageList* languages = ports_.languages;
        const std::string language = !languages || e.sub_type == 0 || e.sub_type == languages->current
                                         ? std::string()
                                         : languages->name(e.sub_type);
        r.locale = language.empty() ? user_locale_name() : speech_locale_of_language(language);
        r.target = target;
        r.pcm_path = app_ + "Temp/" + path_base_name(target) + ".pcm";
        // A positive sequence number for the render list's jobs (it never wraps to 0 or below).
        if (place > 0) {
            next_tag_ = next_tag_ >= INT_MAX - 1 ? 1 : next_tag_ + 1;
            r.tag = next_tag_;
        } else {
            r.tag = place;
        }
        // WM_APP_SPEECH_DONE carries the same number, which ties the outcome to this element.
        e.request_tick = r.tag;

        write_debug_log("Text to speech position=" + std::to_string(place) +
                        " voice=" + std::to_string(e.voice_index) + " - " + r.voice_language_code + " - " +
                        r.voice_name + " - Text=" + expanded +
                        " - Style=" + ports_.texts.text(e.speech_style) + " - File=" + target);

        const std::string title = ports_.texts.text(441);
        // Captures the life mark, the tag and the continuation, but not the job itself, so it can
        // be called after the job is gone. A positive tag posts the message with -1 for written
        // and 0 for not written, and the continuation is then not called.
        auto finished = [alive = std::weak_ptr<int>(alive_), tag = r.tag,
                         done = std::move(done)](bool written) {
            if (alive.expired()) return;
            if (tag > 0) {
                post_message(WM_APP_SPEECH_DONE, tag, written ? -1 : 0);
            } else if (done) {
                done(written);
            }
        };
        // Counted before the start, because a quick worker could otherwise take its job off before
        // it was added.
        ++*running_;
        BackgroundWork& work = ports_.work;
        // The worker owns copies of the request and addresses and shares the counter, so it can
        // finish after the job is destroyed. The messages, the programs and the background work
        // are used in place and must last until the worker ends.
        const bool started = work.start_worker(
            "HttpJson", [r, a = addresses_, &messages = ports_.messages, programs = ports_.programs, &work,
                         title, finished, running = running_]() mutable {
                const auto start = std::chrono::steady_clock::now();
                bool written = false;
                // An exception becomes an ordinary failure here, so the counter below still goes
                // down and the outcome is still delivered.
                try {
                    written = run_speech_request(r, a, messages, programs, title);
                } catch (const std::exception& ex) {
                    write_debug_log(std::string("Error on HttpJson ") + ex.what());
                }
                if (written)
                    write_debug_log("Speech file " + r.target + " created in " +
                                    std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       std::chrono::steady_clock::now() - start)
                                                       .count()) +
                                    " ms");
                // Lowered before the outcome is handed over, so a continuation that asks running()
                // no longer finds this job counted.
                --*running;
                work.on_ui_thread([finished, written] { finished(written); });
            });
        // No worker will lower the counter, so it is done here. The continuation is not called and
        // the refusal stays empty; the false result is all the caller gets.
        if (!started) {
            --*running_;
            write_debug_log("Error on generate_speech no worker could be started");
            return false;
        }
    } catch (const std::exception& ex) {
        // Reached by a failure in preparing the request, such as in expanding the placeholders.
        // The operator sees the message here, so no refusal is kept.
        ports_.messages.show_message(ports_.texts.text(437), ports_.texts.text(327) + "\r\n" + ex.what(),
                                     kMessageError);
        return false;
    }
    return true;
}

}  // namespace vorna
