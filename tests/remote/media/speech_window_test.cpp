// The speech window offscreen: its lists from the voice table, the genre list only for a random voice,
// the working element loaded, the text sent as one line split 128 + 128, insertion into the edited
// list, and a pre-listen that makes the element a file element through the speech job (its worker
// and its answer faked). A screenshot is saved.
#include "remote/media/speech_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QWidget>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/forms/grab.h"
#include "platform/text/fixed_field.h"
#include "support/loopback_http.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

class SpeechWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&studio_, 0, sizeof studio_);
        for (auto& k : studio_.speech_keys) write_field(k, "k");
        for (int i = 0; i < 2000; ++i) texts_.set(i, "T" + std::to_string(i));
        SpeechServices s;
        s.log = [](std::string_view) {};
        s.start_worker = [this](const std::string&, std::function<void()> work) {
            work_ = std::move(work);
            return true;
        };
        s.on_ui_thread = [this](std::function<void()> task) { answer_ = std::move(task); };
        SpeechServiceAddresses a;
        a.elevenlabs = fake_.url("");
        job_ = std::make_unique<SpeechJob>(studio_, folder_, a, "", s);
        auto voice = [&](int i, const char* id, const char* name, const char* g1, const char* g2) {
            voice_record& v = job_->voices()[static_cast<std::size_t>(i)];
            write_field(v.voice_id, id);
            write_field(v.name, name);
            write_field(v.language_code, "it-IT");
            write_field(v.genre_codes[0], g1);
            write_field(v.genre_codes[1], g2);
        };
        voice(1, "a", "Anna", "news", "pop");
        voice(3, "b", "Bruno", "pop", "jazz");
        voice(7, "", "Nobody", "rock", "");

        SpeechWindowHooks h;
        h.working_element = [this] { return working_; };
        h.replacing = [this] { return replacing_; };
        h.target_position = [] { return 5; };
        h.put_element = [this](const playout_element& e, bool replace) {
            put_.push_back(e);
            put_replace_ = replace;
        };
        h.prelisten = [this](const playout_element& e) { prelistened_.push_back(e); };
        h.default_overlay_volume = [] { return 0.7f; };
        window_ = std::make_unique<SpeechWindow>(texts_, *job_, nullptr, h);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    test::LoopbackHttp fake_{[](const std::string&, int fd) {
        test::LoopbackHttp::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nID3");
    }};
    std::string folder_ = test::make_short_folder("vsw");
    studio_settings_block studio_;
    LanguageTexts texts_;
    std::unique_ptr<SpeechJob> job_;
    std::unique_ptr<SpeechWindow> window_;
    playout_element working_{};
    bool replacing_ = false;
    std::vector<playout_element> put_, prelistened_;
    bool put_replace_ = false;
    std::function<void()> work_, answer_;
};

TEST_F(SpeechWindowTest, ListsAndWorkingElement) {
    working_.kind = element_kind::speech;
    write_field(working_.second_text, "Good morning");
    working_.voice_index = 3;
    working_.speech_style = 1533;
    window_->build_formspeech_window();
    QComboBox* voices = window_->cbvoicename();
    ASSERT_EQ(voices->count(), 3) << "the random entry and the two voices with an id";
    EXPECT_EQ(voices->itemText(0), "T1502");
    EXPECT_EQ(voices->itemText(2), "3 - it-IT - Bruno");
    EXPECT_EQ(voices->currentIndex(), 2);
    QComboBox* genres = window_->cbvoicegenere();
    ASSERT_EQ(genres->count(), 4);  // T128, news, pop, jazz: each code once, rock's voice has no id
    EXPECT_EQ(genres->itemText(3), "jazz");
    EXPECT_FALSE(genres->isEnabled()) << "a chosen voice disables the genre list";
    voices->setCurrentIndex(0);
    EXPECT_TRUE(genres->isEnabled());
    EXPECT_EQ(window_->cbvoicestile()->count(), 30);
    EXPECT_EQ(window_->cbvoicestile()->currentIndex(), 29);
    EXPECT_EQ(window_->tbvoicefrase()->toPlainText(), "Good morning");
    EXPECT_EQ(window_->lbframevoicefrase()->text(), "T443 (244 T1534)");
    EXPECT_EQ(window_->tabspeech()->currentIndex(), 0);
    window_->formspeech()->resize(700, 282);
    EXPECT_TRUE(grab_to_png(window_->formspeech(), std::string(VORNA_TEST_OUTPUT_DIR) + "/formspeech.png"));
}

TEST_F(SpeechWindowTest, InsertSendsOneLineSplitIn128And128) {
    window_->build_formspeech_window();
    window_->cbvoicename()->setCurrentIndex(1);
    std::string text;
    while (text.size() < 200) text += "line\r\n";
    window_->tbvoicefrase()->setPlainText(QString::fromStdString(text));
    window_->cbvoicestile()->setCurrentIndex(3);
    window_->speech_window_buttons(182);
    ASSERT_EQ(put_.size(), 1u);
    const playout_element& e = put_[0];
    EXPECT_FALSE(put_replace_);
    EXPECT_EQ(e.kind, element_kind::speech) << "insertion leaves the speech to be made later";
    EXPECT_EQ(e.voice_index, 1);
    EXPECT_EQ(e.speech_style, 1507);
    EXPECT_EQ(e.element_properties.play_mode, 4);
    EXPECT_NE(e.item_flags & 0x2u, 0u);
    const std::string sent = read_field(e.second_text) + read_field(e.file_name);
    EXPECT_EQ(sent.find('\n'), std::string::npos);
    EXPECT_EQ(std::string(e.second_text, 128).substr(0, 10), "line line ");
    EXPECT_FALSE(window_->formspeech()->isVisible());

    window_->tbvoicefrase()->clear();
    window_->speech_window_buttons(182);
    EXPECT_EQ(put_.size(), 1u) << "an empty text does nothing";
}

TEST_F(SpeechWindowTest, PrelistenMakesAFileElement) {
    window_->build_formspeech_window();
    window_->cbvoicename()->setCurrentIndex(1);
    window_->tbvoicefrase()->setPlainText("Hello");
    window_->speech_window_buttons(181);
    ASSERT_TRUE(work_);
    window_->speech_window_buttons(181);  // a job under way: ignored
    work_();                              // the request, on this thread here
    ASSERT_TRUE(answer_);
    EXPECT_TRUE(prelistened_.empty());
    answer_();
    ASSERT_EQ(prelistened_.size(), 1u);
    const playout_element& e = prelistened_[0];
    EXPECT_EQ(e.kind, element_kind::media_file);
    EXPECT_NE(e.element_properties.flags & 0x2000u, 0u);
    EXPECT_EQ(test::read_text(read_field(e.second_text) + read_field(e.file_name)), "ID3");
}

}  // namespace
}  // namespace vorna
