// The speech window offscreen: its lists from the voice table, the genre list only for a random voice,
// the working element loaded, the text sent as one line split 128 + 128, insertion into the edited
// list, and a pre-listen that makes the element a file element through the speech job (its worker
// and its answer faked). A screenshot is saved.
#include "remote/media/speech_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "fake_service.h"
#include "platform/core/clock.h"
#include "platform/forms/grab.h"
#include "platform/text/fixed_field.h"
#include "support/loopback_http.h"
#include "support/message_fakes.h"
#include "support/qt_test_support.h"
#include "support/speech_fakes.h"
#include "support/test_support.h"

namespace vorna {
namespace {

// Both halves of a job are caught here instead of run: start keeps the worker's task in work_ and
// ui keeps the answer in answer_. A test calls them by hand, so it decides when the request
// happens and when the window learns of it.
class SpeechWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings block has no initialiser of its own, so it is zeroed before single fields
        // are written. The order matters: a memset after the keys would wipe them.
        std::memset(&studio_, 0, sizeof studio_);
        for (auto& k : studio_.speech_keys) write_field(k, "k");
        // Text i reads "T" followed by i, so an expected label names the text index it comes from:
        // "T1502" is text 1502.
        for (int i = 0; i < 2000; ++i) texts_.set(i, "T" + std::to_string(i));
        // Returning true tells the job that a worker was started, although nothing has run yet.
        // work_ stays empty until a button really begins a job, which the pre-listen test uses as
        // its sign.
        work_fake_.start = [this](const std::string&, std::function<void()> work) {
            work_ = std::move(work);
            return true;
        };
        work_fake_.ui = [this](std::function<void()> task) { answer_ = std::move(task); };
        SpeechServiceAddresses a;
        a.elevenlabs = fake_.url("");
        job_ = std::make_unique<SpeechJob>(studio_, folder_, a, "",
                                           SpeechPorts{messages_fake_, work_fake_, texts_, clock_});
        // Fills one row of the job's voice table. The index is the table position, which is also
        // the number an element keeps in voice_index.
        auto voice = [&](int i, const char* id, const char* name, const char* g1, const char* g2) {
            voice_record& v = job_->voices()[static_cast<std::size_t>(i)];
            write_field(v.voice_id, id);
            write_field(v.name, name);
            write_field(v.language_code, "it-IT");
            write_field(v.genre_codes[0], g1);
            write_field(v.genre_codes[1], g2);
        };
        // The rows leave gaps on purpose of the checks: voice 3 lands on list row 2, so a mix-up
        // of row and voice index shows. "pop" appears twice to test that genres are listed once,
        // and row 7 has a name and a genre but no id.
        voice(1, "a", "Anna", "news", "pop");
        voice(3, "b", "Bruno", "pop", "jazz");
        voice(7, "", "Nobody", "rock", "");

        // The lambdas read the members when the window asks, not now, so a test can still change
        // working_ or replacing_ after SetUp, as long as it does so before building the window.
        target_.working = [this] { return working_; };
        target_.replaces = [this] { return replacing_; };
        target_.position = [] { return 5; };
        // Keeps a copy of the element together with the replace flag, so a test can look at both
        // after the button handler has returned.
        target_.put = [this](const playout_element& e, bool replace) {
            put_.push_back(e);
            put_replace_ = replace;
        };
        studio_.default_volume = 0.7f;
        SpeechWindowPorts ports{target_, files_, messages_fake_, studio_};
        ports.prelisten = [this](const playout_element& e) { prelistened_.push_back(e); };
        window_ = std::make_unique<SpeechWindow>(texts_, *job_, nullptr, std::move(ports));
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Answers whatever is requested with a three-byte body. Content-Length has to match "ID3", and
    // these same bytes are what the pre-listen test later reads back from the file.
    test::LoopbackHttp fake_{[](const std::string&, int fd) {
        test::LoopbackHttp::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nID3");
    }};
    std::string folder_ = test::make_short_folder("vsw");
    studio_settings_block studio_;
    LanguageTexts texts_;
    ManualClock clock_{0.0};
    test::FakeMessages messages_fake_;
    test::FakeWork work_fake_;
    test::FakeSpeechTarget target_;
    test::FakeSpeechFiles files_;
    std::unique_ptr<SpeechJob> job_;
    // Declared after job_ and therefore destroyed before it, which is needed because the window is
    // built on *job_.
    std::unique_ptr<SpeechWindow> window_;
    playout_element working_{};
    bool replacing_ = false;
    std::vector<playout_element> put_, prelistened_;
    bool put_replace_ = false;
    std::function<void()> work_, answer_;
};

// The working element is filled in before the window is built, because building is what copies it
// into the controls.
TEST_F(SpeechWindowTest, ListsAndWorkingElement) {
    working_.kind = element_kind::speech;
    write_field(working_.second_text, "Good morning");
    working_.voice_index = 3;
    // Styles are stored as 1504 plus the list row: 1533 is row 29, the last of the 30 rows, and
    // row 3 in the insertion test gives 1507.
    working_.speech_style = 1533;
    window_->build_formspeech_window();
    QComboBox* voices = window_->cbvoicename();
    ASSERT_EQ(voices->count(), 3) << "the random entry and the two voices with an id";
    EXPECT_EQ(voices->itemText(0), "T1502");
    EXPECT_EQ(voices->itemText(2), "3 - it-IT - Bruno");
    // The selection is found by voice index and not by row: voice 3 is the third entry, at row 2,
    // after the random entry and voice 1.
    EXPECT_EQ(voices->currentIndex(), 2);
    QComboBox* genres = window_->cbvoicegenere();
    ASSERT_EQ(genres->count(), 4);  // T128, news, pop, jazz: each code once, rock's voice has no id
    EXPECT_EQ(genres->itemText(3), "jazz");
    EXPECT_FALSE(genres->isEnabled()) << "a chosen voice disables the genre list";
    // Row 0 is the random entry. Choosing it has to bring the genre list back at once, without
    // building the window again.
    voices->setCurrentIndex(0);
    EXPECT_TRUE(genres->isEnabled());
    EXPECT_EQ(window_->cbvoicestile()->count(), 30);
    EXPECT_EQ(window_->cbvoicestile()->currentIndex(), 29);
    EXPECT_EQ(window_->tbvoicefrase()->toPlainText(), "Good morning");
    // The number is the room left in the text: the two fields of 128 hold 256 characters, and
    // "Good morning" uses 12, which leaves 244.
    EXPECT_EQ(window_->lbframevoicefrase()->text(), "T443 (244 T1534)");
    EXPECT_EQ(window_->tabspeech()->currentIndex(), 0);
    // A fixed size before the grab keeps the picture independent of whatever size the layout would
    // pick offscreen.
    window_->formspeech()->resize(700, 282);
    EXPECT_TRUE(grab_to_png(window_->formspeech(), std::string(VORNA_TEST_OUTPUT_DIR) + "/formspeech.png"));
}

TEST_F(SpeechWindowTest, InsertSendsOneLineSplitIn128And128) {
    window_->build_formspeech_window();
    window_->cbvoicename()->setCurrentIndex(1);
    // Each round adds 6 characters, so the loop stops at 34 rounds and 204 characters. With every
    // break turned into one blank about 170 remain, still more than one field of 128 holds, so the
    // text has to run on into file_name.
    std::string text;
    while (text.size() < 200) text += "line\r\n";
    window_->tbvoicefrase()->setPlainText(QString::fromStdString(text));
    window_->cbvoicestile()->setCurrentIndex(3);
    // The window's actions are called by button number: 182 inserts, 181 pre-listens and 180 saves
    // to a file.
    window_->speech_window_buttons(182);
    // An ASSERT, since the next line takes the first element and would read past the end of an
    // empty list.
    ASSERT_EQ(put_.size(), 1u);
    const playout_element& e = put_[0];
    EXPECT_FALSE(put_replace_);
    EXPECT_EQ(e.kind, element_kind::speech) << "insertion leaves the speech to be made later";
    // Row 1 and voice 1 happen to coincide here, as no voice is missing before it.
    EXPECT_EQ(e.voice_index, 1);
    EXPECT_EQ(e.speech_style, 1507);
    EXPECT_EQ(e.element_properties.play_mode, 4);
    EXPECT_NE(e.item_flags & 0x2u, 0u);
    // The spoken text is the two fields read one after the other. The search covers the joined
    // text, so a line break left in either half would be found.
    const std::string sent = read_field(e.second_text) + read_field(e.file_name);
    EXPECT_EQ(sent.find('\n'), std::string::npos);
    // The explicit length of 128 avoids relying on a terminating zero, which a completely filled
    // field need not have. The ten characters compared show that "\r\n" became a single blank, not
    // two.
    EXPECT_EQ(std::string(e.second_text, 128).substr(0, 10), "line line ");
    EXPECT_FALSE(window_->formspeech()->isVisible());

    // The count stays at the 1 from the first press, so the second press has added nothing.
    window_->tbvoicefrase()->clear();
    window_->speech_window_buttons(182);
    EXPECT_EQ(put_.size(), 1u) << "an empty text does nothing";
}

TEST_F(SpeechWindowTest, PrelistenMakesAFileElement) {
    window_->build_formspeech_window();
    window_->cbvoicename()->setCurrentIndex(1);
    window_->tbvoicefrase()->setPlainText("Hello");
    window_->speech_window_buttons(181);
    // Stops the test if the press started no worker, because calling an empty std::function below
    // would throw.
    ASSERT_TRUE(work_);
    window_->speech_window_buttons(181);  // a job under way: ignored
    work_();                              // the request, on this thread here
    ASSERT_TRUE(answer_);
    // The request is finished by now, but the element must not be handed on from the worker. That
    // happens only in the task kept in answer_, which stands for the window's own thread.
    EXPECT_TRUE(prelistened_.empty());
    answer_();
    ASSERT_EQ(prelistened_.size(), 1u);
    const playout_element& e = prelistened_[0];
    EXPECT_EQ(e.kind, element_kind::media_file);
    EXPECT_NE(e.element_properties.flags & 0x2000u, 0u);
    // For a file element the same two fields joined hold a path instead of the text. Reading that
    // file back gives the service's bytes, so the path is complete and the file was written before
    // the hand-over.
    EXPECT_EQ(test::read_text(read_field(e.second_text) + read_field(e.file_name)), "ID3");
}

// Buttons 180 and 181 on the real worker against the local fake speech service: the request the
// service receives, the mp3 written where the operator chose, the messages, a failing service, and a
// text file chosen in the window spoken from its text.
class SpeechWindowServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&studio_, 0, sizeof studio_);
        // Only the first key is set. The others stay zero from the memset, and the test with a
        // voice of another service depends on that.
        write_field(studio_.speech_keys[0], "eleven-key");
        for (int i = 0; i < 2000; ++i) texts_.set(i, "T" + std::to_string(i));
        // Each message becomes one string, title|text|kind, so that a test can compare it whole.
        // The lock is there because real workers run beside the test thread that reads the list.
        messages_fake_.shown = [this](const std::string& title, const std::string& text, int kind) {
            std::lock_guard lock(mutex_);
            messages_.push_back(title + "|" + text + "|" + std::to_string(kind));
        };
        // Runs the work on a real thread and keeps the thread, since destroying one that is still
        // joinable would end the whole program. TearDown joins them.
        work_fake_.start = [this](const std::string&, std::function<void()> work) {
            workers_.emplace_back(std::move(work));
            return true;
        };
        // The task is queued for the application's thread and runs only when that thread processes
        // events, so a test sees no answer until it calls pump_until.
        work_fake_.ui = [](std::function<void()> task) {
            QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
        };
        SpeechServiceAddresses a;
        a.elevenlabs = fake_.http.url("");
        // Shorter than the 10000 that the tests give pump_until, so a request that hangs fails
        // inside the wait.
        a.total_timeout_ms = 5000;
        job_ = std::make_unique<SpeechJob>(studio_, folder_, a, "",
                                           SpeechPorts{messages_fake_, work_fake_, texts_, clock_});
        voice_record& v = job_->voices()[1];
        write_field(v.voice_id, "voice-a");
        write_field(v.name, "Anna");

        // Answers at once, inside the call, where a real dialog would wait for the operator. The
        // filter tells which of the two choices is being asked for: one beginning with "Audio"
        // gets the mp3 path, any other the text file.
        files_.choose = [this](const std::string& filter, const std::string&,
                               std::function<void(const std::string&)> then) {
            filters_.push_back(filter);
            then(filter.starts_with("Audio") ? output_ : text_file_);
        };
        studio_.default_volume = 0.8f;
        SpeechWindowPorts ports{target_, files_, messages_fake_, studio_};
        ports.prelisten = [this](const playout_element& e) { prelistened_.push_back(e); };
        window_ = std::make_unique<SpeechWindow>(texts_, *job_, nullptr, std::move(ports));
        // The lists are filled while building, so the voice has to be in the table already. A test
        // that changes the table later must build again.
        window_->build_formspeech_window();
        window_->cbvoicename()->setCurrentIndex(1);
    }
    // Workers are joined first: they may still be writing into the folder, and they use members
    // that are destroyed after TearDown.
    void TearDown() override {
        for (auto& w : workers_)
            if (w.joinable()) w.join();
        std::filesystem::remove_all(folder_);
    }
    // Returns a copy made under the lock, so the caller can loop over it while a worker adds more.
    std::vector<std::string> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    // To be called only after a request has arrived, as parsing an empty body throws. It takes the
    // fake service's mutex, so the caller must not hold it.
    nlohmann::json sent_body() {
        std::lock_guard lock(fake_.mutex);
        return nlohmann::json::parse(fake_.body);
    }

    test::FakeService fake_;
    std::string folder_ = test::make_short_folder("vss");
    // This path and the next are built from folder_, which must stay declared above them because
    // members are initialised in declaration order. Neither subfolder exists until a test creates
    // it.
    std::string output_ = folder_ + "out/Greeting.mp3";
    std::string text_file_ = folder_ + "texts/news.txt";
    studio_settings_block studio_;
    LanguageTexts texts_;
    ManualClock clock_{46000.5};
    test::FakeMessages messages_fake_;
    test::FakeWork work_fake_;
    test::FakeSpeechTarget target_;
    test::FakeSpeechFiles files_;
    std::unique_ptr<SpeechJob> job_;
    std::unique_ptr<SpeechWindow> window_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::vector<std::string> messages_, filters_;
    std::vector<playout_element> prelistened_;
};

TEST_F(SpeechWindowServiceTest, SaveAsFileWritesTheMp3WhereTheOperatorChose) {
    std::filesystem::create_directories(folder_ + "out");
    window_->tbvoicefrase()->setPlainText("Good\r\nmorning !");
    window_->speech_window_buttons(180);
    // Checked without pumping events: the choice of the file is asked for within the button press
    // itself.
    ASSERT_EQ(filters_, std::vector<std::string>{"Audio|*.mp3"});
    const std::string done = "T437|" + output_ + "\r\nT328|2";
    // Pumping is what delivers the queued answers; a plain sleep here would never let them run. If
    // the wait fails, the last message received is printed.
    ASSERT_TRUE(test::pump_until(
        [&] {
            const auto m = messages();
            return std::find(m.begin(), m.end(), done) != m.end();
        },
        10000))
        << (messages().empty() ? "" : messages().back());
    EXPECT_EQ(test::read_text(output_), "ID3x") << "the service's mp3, byte for byte";
    {
        // The inner block gives the lock back before sent_body() takes the same mutex.
        std::lock_guard lock(fake_.mutex);
        EXPECT_NE(fake_.head.find("POST /v1/text-to-speech/voice-a"), std::string::npos) << fake_.head;
        EXPECT_NE(fake_.head.find("xi-api-key: eleven-key"), std::string::npos);
    }
    EXPECT_EQ(sent_body()["text"], "Good morning!") << "one line, the blank before ! removed";

    // A service that fails: the error message and no file.
    std::filesystem::remove(output_);
    // The second round differs only in the service's answer: same text, voice and path. The first
    // mp3 was deleted above, so a file found at the end could only come from the failed attempt.
    fake_.set_json(500, R"({"detail":"down"})");
    window_->speech_window_buttons(180);
    const std::string failed = "T437|" + output_ + "\r\nT327|0";
    ASSERT_TRUE(test::pump_until(
        [&] {
            const auto m = messages();
            return std::find(m.begin(), m.end(), failed) != m.end();
        },
        10000));
    EXPECT_FALSE(std::filesystem::exists(output_));
    // The key went out in the request header, and it must not turn up in what the operator reads,
    // after success or after failure.
    for (const std::string& m : messages()) EXPECT_EQ(m.find("eleven-key"), std::string::npos) << m;
}

TEST_F(SpeechWindowServiceTest, ASpeechThatCannotBeMadeSaysWhyAndAsksNothingOfAService) {
    window_->tbvoicefrase()->setPlainText("Good morning");
    // A voice of the second service (OpenAI) without its key in the studio's settings.
    voice_record& other = job_->voices()[150];
    write_field(other.voice_id, "nova");
    write_field(other.name, "Nova");
    window_->build_formspeech_window();
    // Each row carries its voice index as data, so the row is looked up from 150; the row number
    // itself is much smaller.
    window_->cbvoicename()->setCurrentIndex(window_->cbvoicename()->findData(150));
    window_->speech_window_buttons(181);
    // No events are pumped before this check, so the refusal comes from the press itself and not
    // from a worker. A pre-listen has no target file, so no path stands in the text, unlike the
    // save below.
    EXPECT_EQ(messages(), std::vector<std::string>{"T437|T327\r\nT1768|0"});

    // No voice at all: only the automatic entry is offered, and the message says there is none.
    for (voice_record& v : job_->voices()) v = voice_record{};
    window_->build_formspeech_window();
    ASSERT_EQ(window_->cbvoicename()->count(), 1);
    window_->cbvoicename()->setCurrentIndex(0);
    window_->speech_window_buttons(180);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[1], "T437|" + output_ + "\r\nT327\r\nT1765|0");
    // No thread was started by either press, which is why nothing has to be waited for before
    // looking at the service.
    EXPECT_TRUE(workers_.empty());
    std::lock_guard lock(fake_.mutex);
    EXPECT_TRUE(fake_.head.empty()) << "no request went out";
}

TEST_F(SpeechWindowServiceTest, PrelistenSpeaksAChosenTextFile) {
    std::filesystem::create_directories(folder_ + "texts");
    test::write_text(text_file_, "News of the hour");
    QPushButton* choose = window_->formspeech()->findChild<QPushButton*>("cmdvoicefile");
    ASSERT_NE(choose, nullptr);
    // The fake chooser answers inside the click, so the path and the preview can be checked on the
    // very next lines. The file must exist before this point for its text to be shown.
    choose->click();
    EXPECT_EQ(window_->lbvoicefile()->text().toStdString(), text_file_);
    EXPECT_EQ(window_->anteprimavoicefile()->text(), "News of the hour");
    // The tab decides what is spoken: on tab 1 the chosen file's text is sent and not the typed
    // phrase.
    window_->tabspeech()->setCurrentIndex(1);
    // No events are processed between the two presses, so the answer to the first cannot have been
    // delivered when the second arrives. The single request counted below shows that the second
    // was dropped.
    window_->speech_window_buttons(181);
    window_->speech_window_buttons(181);  // while it runs: nothing
    ASSERT_TRUE(test::pump_until([&] { return !prelistened_.empty(); }, 10000));
    EXPECT_EQ(fake_.requests(), 1);
    EXPECT_EQ(sent_body()["text"], "News of the hour");
    const playout_element& e = prelistened_[0];
    EXPECT_EQ(e.kind, element_kind::media_file);
    EXPECT_NE(e.element_properties.flags & 0x2000u, 0u);
    EXPECT_EQ(test::read_text(read_field(e.second_text) + read_field(e.file_name)), "ID3x");

    // A working element naming a file the operator never chose: its text is not shown.
    const std::string other = folder_ + "secret.txt";
    // The file exists and holds text, so an empty preview cannot be explained by a file that could
    // not be read.
    test::write_text(other, "private");
    test::FakeSpeechTarget second_target;
    playout_element working{};
    working.kind = element_kind::speech;
    write_field(working.second_text, other);
    second_target.working = [&] { return working; };
    // A new window on the same job, in which nothing was chosen. Its path comes only from the
    // working element, so the path is shown while the preview stays empty.
    SpeechWindow second(texts_, *job_, nullptr,
                        SpeechWindowPorts{second_target, files_, messages_fake_, studio_});
    second.build_formspeech_window();
    EXPECT_EQ(second.lbvoicefile()->text().toStdString(), other);
    EXPECT_EQ(second.anteprimavoicefile()->text(), "");
}

}  // namespace
}  // namespace vorna
