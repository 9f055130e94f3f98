// The spot program's manual recorder on its audio (the no-sound device on an offline clock, the kit's
// test input as card 8's device): the stop-on-silence rule gives a file of the tone's length, the kit
// drains the input while no meter tick runs, and the take's length goes into the break and customer
// items that name the file by folder and name.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>

#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/audio/test_input.h"
#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "remote/audio/audio_texts.h"
#include "remote/settings/allerta_window.h"
#include "spot/audio/spot_audio.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_program_window.h"
#include "spot/prelisten/recorded_lengths.h"
#include "spot/prelisten/spot_recorder_window.h"
#include "spot_audio_fixture.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

// The records' item slots share their name with Qt's keyword, which this test does not use.
#undef slots

namespace vorna {
namespace {

namespace fs = std::filesystem;

constexpr int kTick = 4410;  // 0.1 s of the test input

class SpotRecorderTest : public test::SpotAudioFixture {
protected:
    void SetUp() override {
        make_folder("vsr", {"Download/AudioFiles"});
        inner_.set_endpoints({audio::test::endpoint("Speakers", false, true, 44100, 2)});
        audio::TestInputOptions input =
            *audio::parse_test_signal("silence 1; tone 440 3 0.8; silence 5 once");
        input.real_time = false;
        test_input_ = std::make_unique<audio::TestInputBackend>(&inner_, input);
        start_audio(test_input_.get());
        card(8).card_device_code = 2;  // the test input, after the speakers
        SpotRecorderPorts ports;
        ports.pages = &pages_;
        recorder_ = std::make_unique<SpotRecorder>(state.config, state.breaks, *audio_, ports);
    }
    void TearDown() override {
        recorder_.reset();
        SpotAudioFixture::TearDown();
    }
    card_record& card(int n) { return state.audio.vornacard[static_cast<std::size_t>(n)]; }
    ManualRecorder& recorder() { return recorder_->recorder(); }
    // 0.1 s of input, played by the kit; with a meter tick (the silence rule) unless the program is busy.
    // The input is started while a take runs: a step it does not take is a fault of the test's own.
    void step(bool tick = true) {
        ASSERT_TRUE(test_input_->deliver(kTick)) << "the test input is not started";
        clock_.advance_ms(100);
        ASSERT_TRUE(audio_->kit().advance(0.1));
        if (tick) audio_->engine().aggiornameter_Timer();
        test::pump();
    }
    playout_element file_item(const std::string& folder, const std::string& name) {
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.second_text, folder);
        write_field(e.file_name, name);
        return e;
    }

    ManualClock clock_;
    ScopedClock scoped_clock_{clock_};
    audio::ScriptedAudioBackend inner_;
    std::unique_ptr<audio::TestInputBackend> test_input_;
    // The pages the takes' lengths refresh.
    struct CountedPages final : SpotTakePages {
        CountedPages(int& pages, int& cards) : pages(pages), cards(cards) {}
        void recorded_file(int, const std::string&) override {}
        void break_items_changed() override { ++pages; }
        void customer_items_changed() override { ++cards; }
        int& pages;
        int& cards;
    };
    int page_refreshes = 0, card_refreshes = 0;
    CountedPages pages_{page_refreshes, card_refreshes};
    std::unique_ptr<SpotRecorder> recorder_;
};

TEST_F(SpotRecorderTest, OnlyABlankOrAFileElementOpensTheRecorderWhichOffersOnlyDevices) {
    playout_element event{};
    event.kind = 2;
    EXPECT_FALSE(recorder_->crea_form_registratoremanuale(event));
    EXPECT_EQ(recorder_->window(), nullptr);
    ASSERT_TRUE(recorder_->crea_form_registratoremanuale(playout_element{}));
    Form* form = recorder_->window()->form();
    ASSERT_TRUE(form && form->isVisible());
    // The proposed take: in Download/AudioFiles with the preset's extension.
    EXPECT_EQ(local_path(recorder().target()).rfind(app_ + "Download/AudioFiles/", 0), 0u)
        << recorder().target();
    auto* devices = form->findChild<QComboBox*>("cbaudioselect");
    ASSERT_NE(devices, nullptr);
    // Neither the webcast (-1) nor the mix (0) is offered.
    for (int i = 0; i < devices->count(); ++i) {
        EXPECT_NE(devices->itemData(i).toInt(), -1) << i;
        EXPECT_NE(devices->itemData(i).toInt(), 0) << i;
    }
    grab_to_png(form, test::output_dir() + "spot_recorder_window.png");
}

TEST_F(SpotRecorderTest, StopOnSilenceGivesAFileOfTheTonesLengthDrainedByTheKitAndItsLengthGoesToTheItems) {
    // A break and a customer name the take; a file of that name in another folder keeps its length.
    state.breaks.sequence_table.resize(2);
    state.breaks.sequence_table[1].time_of_day = 3600;
    state.breaks.sequence_table[1].slots[1] = file_item(app_, "take.wav");
    state.breaks.sequence_table[1].slots[2] = file_item(app_ + "Temp/", "take.wav");
    state.breaks.customer_table.resize(2);
    write_field(state.breaks.customer_table[1].name, "Bakery");
    state.breaks.customer_table[1].slots[5] = file_item(app_, "take.wav");

    ASSERT_TRUE(recorder_->crea_form_registratoremanuale(playout_element{}));
    recorder().listaprofilirecm_Click(45);  // WAV stereo
    recorder_->choose_file(app_ + "take");
    ASSERT_EQ(local_path(recorder().target()), app_ + "take.wav");
    recorder().chksilenzioinizio_Click(false);
    recorder().chksilenziofine_Click(true);
    recorder().recmsilenzio_Scroll(2);
    recorder().recorder_command(150);
    ASSERT_TRUE(recorder().recording());
    const audio::SinkHandle sink = recorder().encoder();
    ASSERT_NE(sink, 0u);
    // The program is busy for half a second: no meter tick runs, the kit goes on recording.
    const std::int64_t before = audio_->kit().sink_get_count(sink);
    for (int i = 0; i < 5; ++i) step(false);
    const double busy = static_cast<double>(audio_->kit().sink_get_count(sink) - before) / (44100.0 * 2 * 4);
    EXPECT_NEAR(busy, 0.5, 0.06) << "seconds encoded while no tick ran (to a block of the mixer)";
    int ticks = 5;
    for (; ticks < 150 && recorder().recording(); ++ticks) step();
    ASSERT_FALSE(recorder().recording()) << "the silence rule stopped the take";

    const audio::test::Pcm got = decode(app_ + "take.wav");
    const std::int64_t first = audio::test::first_above(got, 0.2f);
    std::int64_t last = -1;
    for (std::int64_t f = got.frames() - 1; f >= 0 && last < 0; --f)
        if (std::fabs(got.at(f, 0)) >= 0.2f) last = f;
    ASSERT_GE(first, 0);
    EXPECT_NEAR(first / 44100.0, 1.0, 0.12) << "the second of silence before the tone";
    EXPECT_NEAR(static_cast<double>(last - first) / 44100.0, 3.0, 0.12) << "the tone";
    const double length = static_cast<double>(got.frames()) / 44100.0;
    EXPECT_NEAR(length, 6.0, 0.6) << "silence, the tone, the 2 s of silence the rule waited for";

    const playout_element& named = state.breaks.sequence_table[1].slots[1];
    EXPECT_NEAR(named.cue_points.end, length, 0.15);
    EXPECT_FLOAT_EQ(named.cue_points.original_length, named.cue_points.end);
    EXPECT_FLOAT_EQ(state.breaks.customer_table[1].slots[5].cue_points.end, named.cue_points.end);
    EXPECT_FLOAT_EQ(state.breaks.sequence_table[1].slots[2].cue_points.end, 0.0f) << "another folder's file";
    EXPECT_EQ(page_refreshes, 1);
    EXPECT_EQ(card_refreshes, 1);
}

TEST_F(SpotRecorderTest, EveryFamilysPresetGivesTheTakeItsExtensionAacIncluded) {
    ASSERT_TRUE(recorder_->crea_form_registratoremanuale(playout_element{}));
    recorder_->choose_file(app_ + "x.wav");
    const std::pair<int, const char*> cases[] = {{23, "x.mp3"}, {17, "x.mp3"}, {37, "x.aac"},  {38, "x.m4a"},
                                                 {41, "x.m4a"}, {6, "x.opus"}, {43, "x.flac"}, {45, "x.wav"}};
    for (const auto& [preset, name] : cases) {
        recorder().listaprofilirecm_Click(preset);
        EXPECT_EQ(recorder().file_name(), name) << preset;
        EXPECT_EQ(local_path(recorder().target()), app_ + name) << preset;
    }
    // An AAC take is written under its own extension and decodes.
    recorder().listaprofilirecm_Click(37);
    recorder().chksilenzioinizio_Click(false);
    recorder().chksilenziofine_Click(false);
    recorder().recorder_command(150);
    ASSERT_TRUE(recorder().recording());
    for (int i = 0; i < 20; ++i) step();
    recorder().recorder_command(152);
    ASSERT_FALSE(recorder().recording());
    ASSERT_TRUE(std::filesystem::exists(app_ + "x.aac"));
    EXPECT_FALSE(std::filesystem::exists(app_ + "x.wav"));
    const audio::test::Pcm got = decode(app_ + "x.aac");
    EXPECT_NEAR(static_cast<double>(got.frames()) / 44100.0, 2.0, 0.2);
}

// The recorder's encoders take the spot program's option texts: MP3 48k mono resampled to 44 kHz
// after its mode, MP3 64k mono not resampled, AAC 96k as AAC-LC; each take decodes at 44.1 kHz.
TEST_F(SpotRecorderTest, TakesAreEncodedWithTheSpotProgramsOptionTexts) {
    ASSERT_TRUE(recorder_->crea_form_registratoremanuale(playout_element{}));
    recorder().chksilenzioinizio_Click(false);
    recorder().chksilenziofine_Click(false);
    const std::pair<int, const char*> cases[] = {{17, "--noreplaygain -t -m m --resample 44 -b 48"},
                                                 {19, "--noreplaygain -t -m m -b 64"},
                                                 {37, "--bitrate 96000 --vbr 0 --object-type 2"}};
    for (const auto& [preset, options] : cases) {
        SCOPED_TRACE(preset);
        recorder_->choose_file(app_ + "take" + std::to_string(preset));
        recorder().listaprofilirecm_Click(preset);
        recorder().recorder_command(150);
        ASSERT_TRUE(recorder().recording());
        const std::shared_ptr<Encoder> encoder = audio_->encoder_host().encoder(recorder().encoder());
        ASSERT_TRUE(encoder);
        EXPECT_EQ(encoder->settings().options, options);
        EXPECT_TRUE(encoder->plan().notes.empty()) << encoder->plan().notes.front();
        for (int i = 0; i < 15; ++i) step();
        recorder().recorder_command(152);
        const std::string file = local_path(recorder().target());
        const audio::Handle s = audio_->kit().stream_create_file(file, 0, 0, audio::stream_decode);
        ASSERT_NE(s, 0u) << file;
        audio::ChannelInfo info;
        ASSERT_TRUE(audio_->kit().channel_get_info(s, info));
        EXPECT_EQ(info.freq, 44100);
        audio_->kit().channel_free(s);
    }
}

TEST_F(SpotRecorderTest, TheFileCommandOpensASaveDialogThatAsksBeforeOverwriting) {
    ASSERT_TRUE(recorder_->crea_form_registratoremanuale(playout_element{}));
    recorder().recorder_command(154);
    auto* dialog = recorder_->window()->form()->findChild<QFileDialog*>("save_file_dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    emit dialog->fileSelected(QString::fromStdString(app_ + "chosen"));
    EXPECT_EQ(local_path(recorder().target()).rfind(app_ + "chosen.", 0), 0u) << recorder().target();
    dialog->close();
}

// The spot program on a machine without a sound input: its recorder (as the news tab and the insert
// pop-ups open it) lists the inputs, records the installation settings' test input with its running
// duration and meters, and says so when there is no input at all.
class SpotRecorderProgramTest : public test::AppFolderFixture {
protected:
    void TearDown() override {
        if (program) program->finish();
        program.reset();
        if (!short_app.empty()) fs::remove_all(short_app);
        AppFolderFixture::TearDown();
    }
    // The program on a sound system without devices (real time), with the installation settings.
    void start(const std::string& ini) {
        short_app = test::make_short_folder("vsp");
        if (!ini.empty()) test::write_text(short_app + "VornaSpotRemote.ini", ini);
        SpotProgramOptions o;
        o.app_folder = short_app;
        o.fatal_message = [](const std::string&, const std::string&) {};
        o.font_message = [](const std::string&, const std::string&) {};
        o.audio_kit.backend = &sound_system;
        program = std::make_unique<SpotProgram>(std::move(o));
        ASSERT_TRUE(program->start());
        ASSERT_TRUE(program->recorder());
        // The news tab's record button: a news element in the news folder.
        playout_element news{};
        news.kind = element_kind::media_file;
        write_field(news.second_text, short_app + "Download/News/");
        ASSERT_TRUE(program->recorder()->crea_form_registratoremanuale(news));
        ASSERT_TRUE(window() && window()->isVisible());
    }
    Form* window() { return program->recorder()->window()->form(); }
    ManualRecorder& recorder() { return program->recorder()->recorder(); }
    QComboBox* inputs() { return window()->control<QComboBox>("cbaudioselect", 8); }
    std::string message() {
        MessageWindow* m = program->message_window();
        return m && m->form()->isVisible() ? from_qstring(m->label()->text()) : std::string();
    }

    audio::ScriptedAudioBackend sound_system;
    std::string short_app;
    std::unique_ptr<SpotProgram> program;
};

TEST_F(SpotRecorderProgramTest, WithoutAnInputNothingIsListedRecordSaysSoAndNoFileIsMade) {
    ASSERT_NO_FATAL_FAILURE(start(""));
    ASSERT_EQ(inputs()->count(), 1);
    EXPECT_EQ(inputs()->itemData(0).toInt(), kDeviceCodeNone) << "only \"no device\"";
    recorder().listaprofilirecm_Click(45);
    program->recorder()->choose_file(short_app + "take");
    ASSERT_EQ(local_path(recorder().target()), short_app + "take.wav");
    if (MessageWindow* m = program->message_window()) m->form()->hide();  // the null output's message
    recorder().recorder_command(150);
    EXPECT_FALSE(recorder().recording());
    test::pump_until([] { return false; }, 300);
    EXPECT_FALSE(fs::exists(short_app + "take.wav"));
    EXPECT_EQ(window()->control<QLabel>("recmdurata")->text(), "-:--:--");
    EXPECT_NE(message().find(program->state().config.texts.text(kNoRecorderInputText)), std::string::npos)
        << message();
}

TEST_F(SpotRecorderProgramTest, TheTestInputOfTheSettingsIsListedChosenAndRecordedWithItsDurationAndMeters) {
    ASSERT_NO_FATAL_FAILURE(start("[Audio]\nTestInput=tone 440 60 0.8\n"));
    ASSERT_EQ(inputs()->count(), 2);
    EXPECT_EQ(inputs()->itemData(0).toInt(), kDeviceCodeNone);
    EXPECT_NE(from_qstring(inputs()->currentText()).find("Vorna test input"), std::string::npos)
        << "the default input of a machine without one";
    recorder().listaprofilirecm_Click(45);
    recorder().chksilenzioinizio_Click(false);
    recorder().chksilenziofine_Click(false);
    program->recorder()->choose_file(short_app + "news");
    recorder().recorder_command(150);
    ASSERT_TRUE(recorder().recording());
    auto* duration = window()->control<QLabel>("recmdurata");
    ASSERT_TRUE(test::pump_until([&] { return duration->text().endsWith(":02"); }, 5000))
        << from_qstring(duration->text());
    EXPECT_GT(window()->control<QProgressBar>("vumeter", 4)->value(), 20000) << "the tone's level";
    EXPECT_GT(window()->control<QProgressBar>("vumeter", 5)->value(), 20000);
    const std::int64_t fed = program->audio()->kit().sink_get_count(recorder().encoder());
    recorder().recorder_command(152);
    ASSERT_FALSE(recorder().recording());
    const double shown = static_cast<double>(fed) / (44100.0 * 2 * 4);
    EXPECT_GE(shown, 2.0);
    audio::AudioKit& kit = program->audio()->kit();
    const audio::Handle s =
        kit.stream_create_file(short_app + "news.wav", 0, 0, audio::stream_decode | audio::stream_float);
    ASSERT_NE(s, 0u);
    const audio::test::Pcm got = audio::test::read_all(kit, s);
    kit.channel_free(s);
    EXPECT_NEAR(static_cast<double>(got.frames()) / 44100.0, shown, 0.3) << "the take's length, as shown";
    // The tone (a busy machine may starve the real-time input for a moment: no frequency count).
    EXPECT_GT(audio::test::rms(got, 0, got.frames()), 0.3f);
}

TEST(RecordedLengthsTest, FreeBreaksAndCustomersWithoutANameAreNotSearched) {
    BreakTables t;
    t.sequence_table.resize(2);
    t.sequence_table[1].slots[1].kind = element_kind::media_file;
    write_field(t.sequence_table[1].slots[1].second_text, "/m/");
    write_field(t.sequence_table[1].slots[1].file_name, "a.mp3");
    t.customer_table.resize(2);
    t.customer_table[1].slots[1] = t.sequence_table[1].slots[1];
    RecordedLengthChanges c = update_recorded_item_lengths(t, "/m/a.mp3", 4.0f);
    EXPECT_FALSE(c.breaks);
    EXPECT_FALSE(c.customers);
    t.sequence_table[1].time_of_day = 60;
    write_field(t.customer_table[1].name, "X");
    c = update_recorded_item_lengths(t, "/m/a.mp3", 4.0f);
    EXPECT_TRUE(c.breaks);
    EXPECT_TRUE(c.customers);
    EXPECT_FLOAT_EQ(t.sequence_table[1].slots[1].duration, 4.0f);
}

}  // namespace
}  // namespace vorna
