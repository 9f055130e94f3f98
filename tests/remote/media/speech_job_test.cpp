// The speech job against a fake speech service on loopback: the request each service receives (path,
// headers, JSON body), the answers decoded into the mp3, the element made a file element or failed,
// the render list's done report, errors (401, 429, error JSON, no audio, a slow answer) with no key
// in any log, and the job's checks before anything is sent.
#include "remote/media/speech_job.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "fake_service.h"
#include "platform/core/clock.h"
#include "platform/core/random_source.h"
#include "platform/hub/recording_sink.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/window_messages.h"
#include "remote/settings/language.h"
#include "remote/settings/outside_programs.h"
#include "support/message_fakes.h"
#include "support/speech_fakes.h"
#include "support/test_support.h"

namespace vorna {
namespace {

using nlohmann::json;

// A job is started on the test thread, does its request on a worker thread and hands its result
// back as a queued task, which settle() waits for and runs. speak() joins these steps for a
// speech-window job and applies the outcome to the element; the checks then read the last request
// from the fake service, the target file, the log and the shown messages. Workers and test share
// the task queue and message list under one mutex. The key below goes into each service's slot, so
// a single search finds it in a log or message.
constexpr char kKey[] = "SECRET-KEY-123";

class SpeechJobTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        short_app_ = test::make_short_folder("vsp");  // element folders hold at most 127 bytes
        // The block has no initializer of its own, so it is zeroed before single fields are set;
        // unset ones would otherwise hold chance values.
        std::memset(&studio_, 0, sizeof studio_);
        studio_.default_volume = 0.5f;
        for (auto& k : studio_.speech_keys) write_field(k, kKey);
        // All five services share one fake, so the request's path and headers are what shows which
        // service was asked.
        addresses_.elevenlabs = addresses_.openai = addresses_.inworld = addresses_.gemini =
            addresses_.google_cloud = fake_.http.url("");
        addresses_.total_timeout_ms = 3000;
        // Each text names its number, so texts the job looks up are never empty within this range.
        for (int i = 0; i < 2000; ++i) texts_.set(i, "T" + std::to_string(i));
        languages_.names[3] = "Italiano";
        // Locked because a message may come from a worker while the test thread reads the list.
        messages_fake_.shown = [this](const std::string& title, const std::string& text, int) {
            std::lock_guard lock(mutex_);
            messages_.push_back(title + "|" + text);
        };
        // The threads are kept and joined only in TearDown. Waiting for a result is therefore done
        // through the task queue and not by joining.
        work_.start = [this](const std::string&, std::function<void()> work) {
            workers_.emplace_back(std::move(work));
            return true;
        };
        work_.ui = [this](std::function<void()> task) {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
            // Wakes settle(), which sleeps until a task is there.
            cv_.notify_all();
        };
        posted_.install();
        make_job();
    }
    // Builds a new job from the current settings and addresses. The voice table belongs to the
    // job, so the voices are entered again each time; tests that change the time-out or the text
    // folder call this afterwards.
    void make_job() {
        SpeechPorts ports{messages_fake_, work_, texts_, clock_};
        ports.languages = &languages_;
        ports.programs = &programs_;
        ports.random = &random_;
        ports.settings = &settings_;
        job_ = std::make_unique<SpeechJob>(studio_, short_app_, addresses_, "", ports);
        // The index decides the service and key slot: 1 is ElevenLabs, 150 OpenAI, 250 Inworld,
        // 350 Gemini and 450 Google Cloud.
        add_voice(1, "eleven-voice", "Anna", "it-IT", "news");
        add_voice(150, "alloy", "Bob", "en-US", "pop");
        add_voice(250, "inworld-v", "Carla", "", "");
        add_voice(350, "Kore", "Dora", "", "");
        add_voice(450, "it-IT-Wavenet-A", "Elio", "it-IT", "");
    }
    void TearDown() override {
        // Workers use members of this fixture and write below the short folder, so they have to
        // end before the folder is removed and the members are destroyed.
        for (auto& w : workers_)
            if (w.joinable()) w.join();
        std::filesystem::remove_all(short_app_);
        AppFolderFixture::TearDown();
    }
    void add_voice(int i, const char* id, const char* name, const char* lang, const char* genre) {
        voice_record& v = job_->voices()[static_cast<std::size_t>(i)];
        write_field(v.voice_id, id);
        write_field(v.name, name);
        write_field(v.language_code, lang);
        // Written to the second genre slot; the voice table test uses the third, so the search for
        // a genre has to look beyond one slot.
        write_field(v.genre_codes[1], genre);
    }
    playout_element element(int voice, const std::string& text, int style = 1504) {
        playout_element e{};
        e.kind = element_kind::speech;
        // A text is spread over two fields: the first 128 bytes here, the rest in file_name. A
        // text of 256 bytes thus fills 128 in each. After a job the same two fields hold the
        // target path, which target_of() joins again.
        write_field(e.second_text, text.substr(0, 128));
        if (text.size() > 128) write_field(e.file_name, text.substr(128));
        e.voice_index = voice;
        e.speech_style = style;
        return e;
    }
    // Waits for the job's result and runs it as the user-interface thread would.
    void settle() {
        std::unique_lock lock(mutex_);
        // Waits at most 20 s, so a lost result fails the test instead of hanging it. The ASSERT
        // leaves only this function; the caller goes on without the task having run.
        ASSERT_TRUE(cv_.wait_for(lock, std::chrono::seconds(20), [this] { return !tasks_.empty(); }));
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        // The lock is released before the task runs, because the task may show a message and that
        // takes the same mutex.
        lock.unlock();
        task();
    }
    // A speech-window job: the element after its outcome.
    bool speak(playout_element& e) {
        bool outcome = false, called = false;
        // A refused job gives false at once and no task is waited for, so false alone does not
        // tell a refusal from a failed job. The callback keeps references to e and the local
        // flags, which is valid because settle() runs it before speak() returns.
        if (!job_->generate_speech(e, -1, [&](bool w) {
                called = true;
                outcome = w;
                finish_speech_element(e, w, studio_.default_volume);
            }))
            return false;
        settle();
        EXPECT_TRUE(called);
        return outcome;
    }
    json sent_body() {
        // Only the last request is kept by the fake, so this has to be read before the next job. A
        // body that is not JSON throws and fails the test.
        std::lock_guard lock(fake_.mutex);
        return json::parse(fake_.body);
    }
    std::string sent_head() {
        std::lock_guard lock(fake_.mutex);
        return fake_.head;
    }
    bool logged(const std::string& t) { return test::main_log_has(t); }
    // The WM_APP_SPEECH_DONE posts: tag and result.
    std::vector<std::pair<std::int32_t, std::int32_t>> speech_done() const {
        // Collects only this message number and keeps the order of posting: wparam is the tag,
        // lparam the result.
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (const RecordedMessage& m : posted_.messages())
            if (m.number == WM_APP_SPEECH_DONE)
                out.emplace_back(static_cast<std::int32_t>(m.wparam), static_cast<std::int32_t>(m.lparam));
        return out;
    }
    // Looks at the log and the shown messages, not at the requests: those have to carry the key in
    // a header or in the address.
    void expect_no_key_anywhere() {
        std::lock_guard lock(mutex_);
        for (const auto& l : test::main_log_texts()) EXPECT_EQ(l.find(kKey), std::string::npos) << l;
        for (const auto& m : messages_) EXPECT_EQ(m.find(kKey), std::string::npos) << m;
    }
    std::string target_of(const playout_element& e) {
        return read_field(e.second_text) + read_field(e.file_name);
    }

    test::FakeService fake_;
    studio_settings_block studio_;
    SpeechServiceAddresses addresses_;
    LanguageTexts texts_;
    LanguageList languages_;
    ManualClock clock_{46000.5};
    OutsidePrograms programs_{{"/usr/bin", "/usr/local/bin"}};
    ScriptedRandom random_;
    settings_record settings_{};
    test::FakeMessages messages_fake_;
    test::FakeWork work_;
    RecordingSink posted_;
    std::string short_app_;
    // Declared after the settings, ports and fakes it was given, so it is destroyed before them.
    std::unique_ptr<SpeechJob> job_;
    std::vector<std::thread> workers_;
    // Guards both tasks_ and messages_; the fake service has its own mutex for the request it
    // stores.
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::string> messages_;
};

TEST(SpeechStyles, PresetsAndLocales) {
    const SpeechStyle s1523 = speech_style_preset(1523);
    EXPECT_EQ(s1523.model, "eleven_multilingual_v2");
    EXPECT_EQ(s1523.speed, "1.1");
    EXPECT_EQ(s1523.stability, "0.3");
    EXPECT_EQ(s1523.similarity, "0.25");
    EXPECT_EQ(speech_style_preset(1504).model, "eleven_turbo_v2_5");
    EXPECT_EQ(speech_style_preset(1504).speed, "1");
    EXPECT_EQ(speech_style_preset(1533).model, "eleven_v3");
    EXPECT_EQ(speech_style_preset(1508).stability, "1");
    EXPECT_EQ(
        speech_style_preset(1505).instructions,
        "Speak quickly with very short pauses after commas and periods, keeping a fast and continuous flow, "
        "in a neutral, balanced tone with light natural variations, delivering the text like a fast-paced "
        "radio host with clear articulation.");
    // Language names are matched without regard to case, and an unknown one falls back to en-US.
    EXPECT_EQ(speech_locale_of_language("Italiano"), "it-IT");
    EXPECT_EQ(speech_locale_of_language("FRENCH"), "fr-FR");
    EXPECT_EQ(speech_locale_of_language("Klingon"), "en-US");
    // Voices count from 1 in blocks of a hundred: 100 is still slot 0, 101 begins slot 1 and 401
    // slot 4. Beyond the fifth block, as with 501, the slot is 0 again.
    EXPECT_EQ(speech_key_slot(100), 0);
    EXPECT_EQ(speech_key_slot(101), 1);
    EXPECT_EQ(speech_key_slot(401), 4);
    EXPECT_EQ(speech_key_slot(501), 0);
    // Only the key's value is taken out; its name and the parameters after it stay, so a logged
    // address can still be recognised.
    EXPECT_EQ(address_without_key("http://h/v1/text:synthesize?key=ABC&x=1"),
              "http://h/v1/text:synthesize?key=&x=1");
}

// Each service's request as its fake receives it, and its answer made into the target file.
TEST_F(SpeechJobTest, EachServiceGetsItsRequestAndItsAnswerBecomesTheFile) {
    {  // ElevenLabs with the multilingual style: language code and language; the body saved as it is
        // The blank before the exclamation mark is there on purpose: the service must receive
        // "Hello radio!".
        playout_element e = element(1, "Hello radio !", 1523);
        e.sub_type = 3;
        ASSERT_TRUE(speak(e));
        EXPECT_EQ(test::LoopbackHttp::path_of(sent_head()), "/v1/text-to-speech/eleven-voice");
        EXPECT_NE(sent_head().find("xi-api-key: SECRET-KEY-123"), std::string::npos);
        EXPECT_NE(sent_head().find("Content-Type: application/json"), std::string::npos);
        const json b = sent_body();
        EXPECT_EQ(b["text"], "Hello radio!");
        EXPECT_EQ(b["model_id"], "eleven_multilingual_v2");
        EXPECT_DOUBLE_EQ(b["voice_settings"]["stability"].get<double>(), 0.3);
        EXPECT_DOUBLE_EQ(b["voice_settings"]["speed"].get<double>(), 1.1);
        EXPECT_DOUBLE_EQ(b["voice_settings"]["similarity_boost"].get<double>(), 0.25);
        // The request carries the two-letter form, "it", and not the voice's "it-IT".
        EXPECT_EQ(b["language_code"], "it");
        EXPECT_EQ(b["voice_settings"]["language"], "it");
        EXPECT_EQ(e.kind, element_kind::media_file);
        // These four bytes are the fake's default body, saved without decoding.
        EXPECT_EQ(test::read_text(target_of(e)), "ID3x");
        EXPECT_TRUE(target_of(e).starts_with(short_app_ + "Temp/Anna - "));
        EXPECT_NE(e.element_properties.flags & 0x2000u, 0u);
    }
    {  // eleven_v3: stability only
        // The same voice with another style: the model changes, and the speed and language that
        // the multilingual model got must be absent.
        playout_element e = element(1, "Ciao", 1530);
        ASSERT_TRUE(speak(e));
        const json b = sent_body();
        EXPECT_EQ(b["model_id"], "eleven_v3");
        EXPECT_FALSE(b["voice_settings"].contains("speed"));
        EXPECT_FALSE(b.contains("language_code"));
    }
    {  // OpenAI
        // The fake still has its default answer, so this service's audio also comes as the plain
        // body.
        playout_element e = element(150, "Hello", 1505);
        ASSERT_TRUE(speak(e));
        EXPECT_EQ(test::LoopbackHttp::path_of(sent_head()), "/v1/audio/speech");
        EXPECT_NE(sent_head().find("Authorization: Bearer SECRET-KEY-123"), std::string::npos);
        const json b = sent_body();
        EXPECT_EQ(b["model"], "gpt-4o-mini-tts");
        EXPECT_EQ(b["voice"], "alloy");
        EXPECT_EQ(b["input"], "Hello");
        EXPECT_EQ(b["instructions"], speech_style_preset(1505).instructions);
    }
    {  // Inworld: base64 audioContent decoded
        // Replaces the answer for the requests that follow. The raw string ends just before the
        // base64 text, which is why the closing quote and brace are added by hand.
        fake_.set_json(200, R"({"audioContent":")" + QByteArray("MP3DATA").toBase64().toStdString() + "\"}");
        playout_element e = element(250, "Hi", 1505);
        ASSERT_TRUE(speak(e));
        EXPECT_EQ(test::LoopbackHttp::path_of(sent_head()), "/tts/v1/voice");
        EXPECT_NE(sent_head().find("Authorization: Basic SECRET-KEY-123"), std::string::npos);
        const json b = sent_body();
        EXPECT_EQ(b["voiceId"], "inworld-v");
        EXPECT_EQ(b["modelId"], "inworld-tts-1.5-max");
        // The rate is a number here, while Google Cloud below gets it as a string.
        EXPECT_DOUBLE_EQ(b["audioConfig"]["speakingRate"].get<double>(), 1.1);
        EXPECT_EQ(test::read_text(target_of(e)), "MP3DATA");
    }
    {  // Google Cloud: the key in the query, the speed as text
        fake_.set_json(200,
                       R"({"audioContent":")" + QByteArray("GOOGLEMP3").toBase64().toStdString() + "\"}");
        playout_element e = element(450, "Buongiorno", 1504);
        ASSERT_TRUE(speak(e));
        // This key travels in the address itself, so a logged address would show it unless the
        // value is taken out first.
        EXPECT_EQ(test::LoopbackHttp::path_of(sent_head()), "/v1/text:synthesize?key=SECRET-KEY-123");
        const json b = sent_body();
        EXPECT_EQ(b["voice"]["languageCode"], "it-IT");
        EXPECT_EQ(b["voice"]["name"], "it-IT-Wavenet-A");
        EXPECT_EQ(b["audioConfig"]["speakingRate"], "1");
        EXPECT_EQ(b["audioConfig"]["audioEncoding"], "MP3");
        EXPECT_EQ(b["input"]["text"], "Buongiorno");
        EXPECT_EQ(test::read_text(target_of(e)), "GOOGLEMP3");
    }
    expect_no_key_anywhere();
}

// Gemini's raw PCM becomes an mp3 through ffmpeg; the instructions go in front unless the text has ":".
TEST_F(SpeechJobTest, GeminiPcmBecomesAnMp3ThatDecodes) {
    // 48000 bytes are 24000 samples of two bytes, which makes one second at 24000 samples per
    // second.
    std::string pcm(48000, '\0');  // 1 s of silence-ish samples
    // Sets the first byte of each pair and leaves the second at zero.
    for (std::size_t i = 0; i < pcm.size(); i += 2) pcm[i] = static_cast<char>(i % 200);
    fake_.set_json(200, R"({"candidates":[{"content":{"parts":[{"inlineData":{"data":")" +
                            QByteArray::fromStdString(pcm).toBase64().toStdString() + "\"}}]}}]}");
    playout_element e = element(350, "Weather: sunny");
    const bool has_ffmpeg = std::filesystem::exists("/usr/bin/ffmpeg");
    // Without ffmpeg the PCM cannot become an mp3, so the job has to fail; the request is still
    // checked in both cases.
    EXPECT_EQ(speak(e), has_ffmpeg);
    EXPECT_EQ(test::LoopbackHttp::path_of(sent_head()),
              "/v1beta/models/gemini-2.5-flash-preview-tts:generateContent?key=SECRET-KEY-123");
    EXPECT_NE(sent_head().find("x-goog-api-key: SECRET-KEY-123"), std::string::npos);
    json b = sent_body();
    EXPECT_EQ(b["contents"][0]["parts"][0]["text"], "Weather: sunny");
    EXPECT_EQ(b["generationConfig"]["responseModalities"][0], "AUDIO");
    EXPECT_EQ(b["generationConfig"]["speechConfig"]["voiceConfig"]["prebuiltVoiceConfig"]["voiceName"],
              "Kore");
    if (has_ffmpeg) {
        EXPECT_EQ(e.kind, element_kind::media_file);
        // Decodes the whole file and throws the sound away. An exit code of 0 shows that the
        // target is real audio and not just a file with the right name.
        const std::string probe = "ffmpeg -v error -i '" + target_of(e) + "' -f null - 2>&1";
        EXPECT_EQ(std::system(probe.c_str()), 0);
        // The raw PCM is only a step on the way and must be gone after the conversion.
        EXPECT_FALSE(std::filesystem::exists(short_app_ + "Temp/" + path_base_name(target_of(e)) + ".pcm"));
    }
    playout_element plain = element(350, "Sunny");
    // The result is ignored because it depends on ffmpeg; only the request matters here.
    speak(plain);
    b = sent_body();
    // The text has no colon, so the instructions of the default style 1504 are placed before it,
    // followed by a colon and a blank.
    EXPECT_EQ(b["contents"][0]["parts"][0]["text"], speech_style_preset(1504).instructions + ": Sunny");
    expect_no_key_anywhere();
}

// Failing answers: a clear message and log, no file, the element failed (kind 0), no key anywhere.
TEST_F(SpeechJobTest, FailingAnswersLeaveNoFile) {
    // The voice index chooses the service for each case, and said is a piece of text expected in
    // the log or in a shown message. The last three have status 200, so a good status alone must
    // not count as success.
    struct Case {
        int status;
        std::string body;
        int voice;
        std::string said;
    } cases[] = {
        {401, R"({"detail":"invalid key"})", 1, "401: {\"detail\":\"invalid key\"}"},
        {429, R"({"detail":"too many"})", 150, "429"},
        {200, R"({"error":{"message":"quota exceeded"}})", 250, "quota exceeded"},
        {200, R"({"nothing":1})", 450, "no audio was written"},
        {200, "not json", 450, "not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        fake_.set_json(c.status, c.body);
        playout_element e = element(c.voice, "Text");
        EXPECT_FALSE(speak(e));
        EXPECT_EQ(e.kind, element_kind::empty);
        EXPECT_FALSE(std::filesystem::exists(target_of(e)));
        bool said = logged(c.said);
        {
            // The text may be in the log or in a message; either is enough. The list is locked
            // because the workers are joined only at the end.
            std::lock_guard lock(mutex_);
            for (const auto& m : messages_) said = said || m.find(c.said) != std::string::npos;
        }
        EXPECT_TRUE(said);
    }
    expect_no_key_anywhere();
}

// An answer that never comes ends at the time-out; the job does not block its caller.
TEST_F(SpeechJobTest, SlowServiceTimesOut) {
    // Set without the lock, as no request has been made yet. The fake waits in steps of 10 ms and
    // gives up when its server stops, so the test's end need not last the full ten seconds.
    fake_.delay_ms = 10000;
    addresses_.total_timeout_ms = 500;
    // The new time-out is used by a job built after it was set.
    make_job();
    playout_element e = element(1, "Slow");
    const auto start = std::chrono::steady_clock::now();
    bool outcome = true;
    ASSERT_TRUE(job_->generate_speech(e, -1, [&](bool w) { outcome = w; }));
    EXPECT_EQ(job_->running(), 1) << "the caller is not held while the service answers";
    settle();
    EXPECT_FALSE(outcome);
    // The limit lies between the 0.5 s time-out and the 10 s delay, so passing means that the
    // time-out ended the job and not the late answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_TRUE(logged("Error on HttpJson"));
    expect_no_key_anywhere();
}

// Checks before anything is sent, a long text with quotes and line breaks, text files and the render
// list's done report with a positive tag.
TEST_F(SpeechJobTest, JobChecksTextsAndReports) {
    // Slot 1 belongs to voice 150; the other slots keep their key. The job was built before this,
    // so it has to look at the key when it is asked to speak.
    write_field(studio_.speech_keys[1], "");
    playout_element e = element(150, "Hello");
    EXPECT_FALSE(job_->generate_speech(e, -1));
    EXPECT_TRUE(logged("Speech voice Api key is missing"));
    EXPECT_EQ(fake_.http.requests(), 0);
    write_field(studio_.speech_keys[1], kKey);

    // Index 77 is within the table, but no voice was entered there.
    playout_element unknown = element(77, "Hello");
    EXPECT_FALSE(job_->generate_speech(unknown, -1));
    // A text that is a path to a .txt file is taken as the file to read and not spoken as it
    // stands.
    playout_element missing = element(1, "/nowhere/at/all.txt");
    EXPECT_FALSE(job_->generate_speech(missing, -1));
    EXPECT_TRUE(logged("Speech text file not found: /nowhere/at/all.txt"));
    EXPECT_EQ(fake_.http.requests(), 0);

    std::string long_text;
    while (long_text.size() < 256) long_text += "Say \"hi\"\r\n ";
    // Cuts 264 bytes, 24 repeats of 11, down to the 256 that the two element fields hold. The text
    // then ends in "Say" and not in a blank or line break.
    long_text.resize(256);
    playout_element quoted = element(1, long_text, 0);
    ASSERT_TRUE(speak(quoted));
    // A style of 0 is replaced by the default, and the change is written back to the element.
    EXPECT_EQ(quoted.speech_style, 1504);
    EXPECT_EQ(sent_body()["text"].get<std::string>().size(), 256u) << "quotes and line breaks travel as JSON";

    // A text file is read only when the operator chose it, or when it is in the speech-text folder.
    const std::string file = short_app_ + "words.txt";
    test::write_text(file, std::string(3000, 'a'));
    // Earlier jobs have already sent requests, so the refusal is checked against this count and
    // not against zero.
    const int asked = fake_.http.requests();
    playout_element unchosen = element(1, file);
    EXPECT_FALSE(job_->generate_speech(unchosen, -1));
    EXPECT_TRUE(logged("Speech text file not chosen by the operator, not read: " + file));
    EXPECT_EQ(fake_.http.requests(), asked);
    // Given by a roundabout path on purpose: permission has to hold for the same file however its
    // path is written.
    job_->allow_text_file(short_app_ + "other/../words.txt");
    playout_element from_file = element(1, file);
    ASSERT_TRUE(speak(from_file));
    // Of the 3000 letters in the file only the first 2000 are sent.
    EXPECT_EQ(sent_body()["text"].get<std::string>(), std::string(2000, 'a'));

    std::filesystem::create_directories(short_app_ + "texts");
    const std::string in_folder = short_app_ + "texts/news.txt";
    test::write_text(in_folder, "From the folder");
    EXPECT_FALSE(job_->text_file_allowed(in_folder));
    // This entry names the folder whose text files may be read without being chosen one by one.
    // The job is rebuilt after it is set.
    write_field(settings_.last_folder[32], short_app_ + "texts");
    make_job();
    EXPECT_TRUE(job_->text_file_allowed(in_folder));
    EXPECT_FALSE(job_->text_file_allowed(short_app_ + "texts/../words.txt")) << "no way out of the folder";
    EXPECT_FALSE(job_->text_file_allowed(file)) << "a new job knows no chosen file";
    playout_element from_folder = element(1, in_folder);
    ASSERT_TRUE(speak(from_folder));
    EXPECT_EQ(sent_body()["text"], "From the folder");

    // Voice 0 asks for a choice by genre. "POP" matches the "pop" of voice 150, so case does not
    // count.
    playout_element random = element(0, "By genre");
    write_field(random.code_a1, "POP");
    playout_element placed = random;
    ASSERT_TRUE(job_->generate_speech(placed, 7));
    // Voice and label are filled in before the call returns, without waiting for the answer.
    EXPECT_EQ(placed.voice_index, 150);
    EXPECT_EQ(read_field(placed.label), "Bob");
    settle();
    const auto done_ = speech_done();
    ASSERT_EQ(done_.size(), 1u);
    // Jobs with a tag of -1 earlier in this test posted no such message; only this one with a
    // positive tag is in the list.
    EXPECT_GT(done_[0].first, 0);
    EXPECT_EQ(done_[0].second, -1);
    EXPECT_EQ(placed.kind, element_kind::speech) << "render list jobs leave the kind alone";
    expect_no_key_anywhere();
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

// VornaSpeechVoices.cfg: version 8.81, then the records from index 0; a missing file keeps the table.
TEST_F(SpeechJobTest, VoiceTableLoadsAndAMissingFileKeepsIt) {
    std::vector<voice_record> records(3);
    // Clears the padding as well, so the bytes copied into the file image below are all defined.
    std::memset(records.data(), 0, records.size() * sizeof(voice_record));
    write_field(records[2].voice_id, "v2");
    write_field(records[2].name, "Zoe");
    write_field(records[2].genre_codes[2], "rock");
    std::vector<std::uint8_t> body(records.size() * sizeof(voice_record));
    std::memcpy(body.data(), records.data(), body.size());
    const std::string path = short_app_ + "VornaSpeechVoices.cfg";
    // The version stands in front of the records.
    test::write_bytes(path, test::with_version(body, 8.81f));
    job_->load_voice_table(path);
    // Only one of the three records has a name, and the count is 2: the table starts at index 0.
    // The voices make_job() entered, up to index 450, no longer count.
    EXPECT_EQ(job_->voice_count(), 2);
    EXPECT_EQ(job_->pick_random_voice("ROCK"), 2);
    // No voice has this genre, and 0 is the answer for that.
    EXPECT_EQ(job_->pick_random_voice("jazz"), 0);
    job_->load_voice_table(short_app_ + "missing.cfg");
    EXPECT_EQ(job_->voice_count(), 2);
}

}  // namespace
}  // namespace vorna
