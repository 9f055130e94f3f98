// The spot program's speech window on the main program's speech job against a loopback fake of the
// speech service: a pre-listened speech item becomes a playable spot in the pre-listen window, Insert
// puts the item into the current break (and refuses a customer's list), and a typed phrase that reads
// like a path is spoken as typed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <filesystem>
#include <memory>
#include <mutex>

#include <sys/socket.h>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/forms/grab.h"
#include "platform/hub/recording_sink.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/main/main_pages.h"
#include "spot/audio/spot_audio.h"
#include "spot/main/spot_globals.h"
#include "spot/prelisten/spot_prelisten_window.h"
#include "spot/prelisten/spot_speech_window.h"
#include "spot_audio_fixture.h"
#include "support/loopback_http.h"
#include "support/message_fakes.h"
#include "support/qt_test_support.h"
#include "support/settings_support.h"
#include "support/speech_fakes.h"
#include "support/test_support.h"

// The records' item slots share their name with Qt's keyword, which this test does not use.
#undef slots

namespace vorna {
namespace {

constexpr std::int32_t kToday = 46000;

class SpotSpeechTest : public test::SpotAudioFixture {
protected:
    int refreshes = 0;
    void SetUp() override {
        make_folder("vss", {"Download/Speech"});
        studio_settings_block& studio = *state.config.studio_settings;
        for (auto& key : studio.speech_keys) write_field(key, "test-key");
        studio.default_volume = 1.0f;
        backend_.set_endpoints({});
        start_audio(&backend_);
        prelisten_ = std::make_unique<SpotPrelisten>(SpotPrelistenTables::of(state), audio_.get());

        // The request on this thread (the fake answers on its own), its outcome through the event loop.
        work_.ui = [](std::function<void()> task) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
        };
        SpeechServiceAddresses a;
        a.elevenlabs = fake_.url("");
        job_ = std::make_unique<SpeechJob>(studio, app_, a, "",
                                           SpeechPorts{messages_, work_, state.config.texts, job_clock_});
        voice_record& v = job_->voices()[1];
        write_field(v.voice_id, "anna-id");
        write_field(v.name, "Anna");
        speech_ =
            std::make_unique<SpotSpeech>(ScheduleView::of(state), studio, *job_,
                                         SpotSpeechPorts{nullptr, &pages_, &prelisten_->window(), today_});
        state.breaks.sequence_table.resize(2);
        state.breaks.sequence_table[1].time_of_day = 3600;
        state.breaks.customer_table.resize(2);
        write_field(state.breaks.customer_table[1].name, "Bakery");
    }
    void TearDown() override {
        speech_.reset();
        job_.reset();
        if (prelisten_) prelisten_->end();
        prelisten_.reset();
        SpotAudioFixture::TearDown();
    }
    // The window shown with the voice chosen and the phrase typed.
    void type(const std::string& phrase) {
        speech_->build_formspeech_window();
        SpeechWindow& w = speech_->window();
        // Voice 1 when the table has it, else the list's first entry (a random voice).
        if (const int v = w.cbvoicename()->findData(1); v >= 0) w.cbvoicename()->setCurrentIndex(v);
        w.tabspeech()->setCurrentIndex(0);
        w.tbvoicefrase()->setPlainText(QString::fromStdString(phrase));
    }

    // The speech service's answer: a second of a tone as MP3 (empty without ffmpeg).
    std::string spoken_;
    std::mutex mutex_;
    std::string asked_;  // the last request, head and body
    test::LoopbackHttp fake_{[this](const std::string& head, int fd) {
        std::string request = head;
        const std::size_t length_at = request.find("Content-Length: ");
        const std::size_t body_at = request.find("\r\n\r\n") + 4;
        if (length_at != std::string::npos) {
            const std::size_t length = std::stoul(request.substr(length_at + 16));
            char buf[1024];
            while (request.size() < body_at + length) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
        }
        {
            std::lock_guard lock(mutex_);
            asked_ = request;
        }
        test::LoopbackHttp::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " +
                                             std::to_string(spoken_.size()) + "\r\n\r\n" + spoken_);
    }};
    // The main window's pages: how often the shown one was filled again.
    class Pages final : public MainPages {
    public:
        explicit Pages(int& refreshes) : refreshes_(refreshes) {}
        void show_page(int) override {}
        int shown_page() const override { return 0; }
        void maintab_Change() override { ++refreshes_; }

    private:
        int& refreshes_;
    };

    audio::ScriptedAudioBackend backend_;
    test::FakeMessages messages_;
    test::FakeWork work_;
    ManualClock job_clock_{0.0};
    ManualClock today_{kToday + 0.5};
    Pages pages_{refreshes};
    std::unique_ptr<SpotPrelisten> prelisten_;
    std::unique_ptr<SpeechJob> job_;
    std::unique_ptr<SpotSpeech> speech_;
};

TEST_F(SpotSpeechTest, APrelistenedSpeechItemFromTheServiceBecomesAPlayableSpot) {
    if (!audio::test::have_ffmpeg()) GTEST_SKIP() << "no ffmpeg to make the service's MP3";
    audio::test::write_wav(app_ + "voice.wav", audio::test::sine(300, 1.0));
    ASSERT_TRUE(audio::test::ffmpeg_encode(app_ + "voice.wav", app_ + "voice.mp3", {"-c:a", "libmp3lame"}));
    spoken_ = test::read_text(app_ + "voice.mp3");
    type("Fresh bread every morning");
    grab_to_png(speech_->window().formspeech(), test::output_dir() + "spot_speech_window.png");
    speech_->speech_window_buttons(181);
    PrelistenObject& object = prelisten_->object();
    ASSERT_TRUE(test::pump_until([&] { return object.stream_exists(); }, 15000));
    EXPECT_EQ(object.object().kind, element_kind::media_file);
    const std::string file = read_field(object.object().second_text) + read_field(object.object().file_name);
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_NEAR(object.object().cue_points.original_length, 1.0, 0.1);
    EXPECT_GE(fake_.requests(), 1);
}

TEST_F(SpotSpeechTest, CreateFileSavesTheSpeechWhereTheSaveDialogSays) {
    spoken_ = "ID3";
    type("Closed on Monday");
    speech_->speech_window_buttons(180);
    auto* dialog = speech_->window().formspeech()->findChild<QFileDialog*>("save_file_dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    emit dialog->fileSelected(QString::fromStdString(app_ + "closed.mp3"));
    dialog->close();
    ASSERT_TRUE(test::pump_until([&] { return std::filesystem::exists(app_ + "closed.mp3"); }, 10000));
    EXPECT_EQ(test::read_text(app_ + "closed.mp3"), "ID3");
}

TEST_F(SpotSpeechTest, InsertPutsTheSpeechItemIntoTheCurrentBreakAndRefusesACustomersList) {
    SpotDataTables& spot = state.spot;
    // The customer's list: refused, nothing touched.
    spot.current_break = -1;
    spot.current_customer = 1;
    spot.current_slot = 1;
    type("Open on Sunday");
    speech_->speech_window_buttons(182);
    EXPECT_EQ(state.breaks.customer_table[1].slots[1].kind, 0);
    EXPECT_EQ(spot.customers_modified, 0);
    EXPECT_EQ(spot.sequences_modified, 0);
    // The break: a new item, all hours from today, play mode 4 at full volume.
    spot.current_break = 1;
    spot.current_customer = 0;
    spot.current_slot = 3;  // behind the last used slot: it lands in slot 1
    type("Open on Sunday");
    speech_->speech_window_buttons(182);
    const playout_element& item = state.breaks.sequence_table[1].slots[1];
    EXPECT_EQ(item.kind, element_kind::speech);
    EXPECT_EQ(read_field(item.second_text), "Open on Sunday");
    EXPECT_EQ(item.voice_index, 1);
    EXPECT_EQ(item.element_properties.play_mode, 4);
    EXPECT_FLOAT_EQ(item.element_properties.volume, 1.0f);
    EXPECT_EQ(item.validity_rule.hour_mask, 0x7FFFFFFF);
    EXPECT_EQ(item.validity_rule.first_day, kToday);
    EXPECT_EQ(spot.sequences_modified, -1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(speech_->window().formspeech()->isVisible());
}

TEST_F(SpotSpeechTest, ATypedPhraseThatReadsLikeAPathIsSpokenAsTypedAChosenFileIsRead) {
    spoken_ = "ID3";
    test::write_text(app_ + "private.txt", "not for the service");
    type(app_ + "private.txt");
    speech_->speech_window_buttons(181);
    ASSERT_TRUE(test::pump_until([&] { return fake_.requests() >= 1; }, 10000));
    {
        std::lock_guard lock(mutex_);
        EXPECT_NE(asked_.find("private.txt"), std::string::npos) << asked_;
        EXPECT_EQ(asked_.find("not for the service"), std::string::npos) << asked_;
    }
    // The same path chosen on the file page: its text is what is spoken.
    test::pump_until([] { return false; }, 100);  // the first answer back: one job at a time
    SpeechWindow& w = speech_->window();
    w.show_text_file(app_ + "private.txt");
    w.tabspeech()->setCurrentIndex(1);
    speech_->speech_window_buttons(181);
    ASSERT_TRUE(test::pump_until([&] { return fake_.requests() >= 2; }, 10000));
    std::lock_guard lock(mutex_);
    EXPECT_NE(asked_.find("not for the service"), std::string::npos) << asked_;
}

// A speech that cannot start tells why: with no voice at all, that the studio has to configure one; with
// a voice but no key of its service, that the key is missing.
TEST_F(SpotSpeechTest, ASpeechThatCannotStartSaysWhyInTheMessage) {
    test::load_english(state.config.texts);
    test::RecordingPresenter messages;
    set_message_presenter(&messages);
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string reason;
    };
    const Case cases[] = {
        {"no voice", [this] { job_->voices()[1] = {}; }, state.config.texts.text(1765)},
        {"no key",
         [this] {
             write_field(job_->voices()[1].voice_id, "anna-id");
             for (auto& key : state.config.studio_settings->speech_keys) write_field(key, "");
         },
         state.config.texts.text(1768)},
    };
    ASSERT_FALSE(cases[0].reason.empty());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.prepare();
        type("Fresh bread every morning");
        messages.shown.clear();
        speech_->speech_window_buttons(181);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].kind, kMessageError);
        EXPECT_NE(messages.shown[0].label.find(state.config.texts.text(327)), std::string::npos);
        EXPECT_NE(messages.shown[0].label.find(k.reason), std::string::npos) << messages.shown[0].label;
        EXPECT_EQ(fake_.requests(), 0);
    }
    remove_message_presenter(&messages);
}

}  // namespace
}  // namespace vorna
