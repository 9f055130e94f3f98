// The spot program's pre-listen window on its audio (the no-sound device, an offline clock): its reduced
// layout, the cue-point editor writing Intro and End into the file's trailer, and the window's meters.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>

#include <filesystem>
#include <memory>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/app_folder.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/hub/recording_sink.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/main/main_pages.h"
#include "remote/prelisten/cue_rules.h"
#include "remote/prelisten/prelisten_tabs_window.h"
#include "remote/settings/program_window.h"
#include "remote/songs/tag_trailer_io.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/audio/spot_audio.h"
#include "spot/main/spot_globals.h"
#include "spot/prelisten/spot_prelisten_window.h"
#include "spot/schedule/break_schedule.h"
#include "spot/prelisten/stream_title_parts.h"
#include "spot_audio_fixture.h"

// The records' item slots share their name with Qt's keyword, which this test does not use.
#undef slots
#include "support/qt_test_support.h"
#include "support/settings_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

using audio::test::Pcm;

// The test is the pre-listen's control connection (the payloads it sends) and its main window (the
// owner, and the refreshes after a save).
class SpotPrelistenTest : public test::SpotAudioFixture,
                          public StudioSender,
                          public ProgramWindow,
                          public MainPages {
protected:
    void SetUp() override {
        make_folder("vsp", {"Download/MidStreamTag"});
        backend_.set_endpoints({});
        start_audio(&backend_);
        prelisten_ =
            std::make_unique<SpotPrelisten>(SpotPrelistenTables::of(state), schedule_, audio_.get(), this, this);
        SpotPrelistenLink link;
        link.sender = this;
        prelisten_->join(link);
    }
    BreakSchedule schedule_{ScheduleView::of(state)};
    void send_to_studio(std::string payload) override { sent.push_back(std::move(payload)); }
    QWidget* owner_window() override { return owner; }
    int shown_page() const override { return 0; }
    void show_page(int) override {}
    void maintab_Change() override { ++refreshes; }
    void popup_menu(const std::vector<std::string>&, std::function<void(int)>) override {}
    void TearDown() override {
        if (prelisten_) prelisten_->end();
        prelisten_.reset();
        SpotAudioFixture::TearDown();
    }
    // A spot: a file element of a WAV of `seconds` of a 440 Hz tone.
    playout_element spot(const std::string& name, double seconds) {
        audio::test::write_wav(app_ + name, audio::test::sine(440.0, seconds, 44100, 2, 0.5f));
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.second_text, app_);
        write_field(e.file_name, name);
        return e;
    }
    PreascoltoWindow& window() { return prelisten_->window(); }
    RemoteAudio& engine() { return audio_->engine(); }
    playout_element& object() { return prelisten_->object().object(); }
    // Takes cue n with its button at `seconds` of the stream (not playing: no 0.1 s lag).
    void take_cue(int n, double seconds) {
        audio::AudioKit& kit = audio_->kit();
        ASSERT_TRUE(kit.channel_set_position(object().stream,
                                             kit.channel_seconds_to_bytes(object().stream, seconds)));
        window().cmdpreascolto0_MouseDown(n);
        window().cmdpreascolto0_Click(n);
    }

    audio::ScriptedAudioBackend backend_;
    std::unique_ptr<SpotPrelisten> prelisten_;
    std::vector<std::string> sent;
    int refreshes = 0;
    QWidget* owner = nullptr;
};

TEST_F(SpotPrelistenTest, TheWindowShowsTheTagTransportAndMidstreamPagesAndAFadeSliderOfTenSecondsEitherWay) {
    RecordingSink posted;
    posted.install();
    window().apri_preascolto(spot("layout.wav", 6), 0);
    Form* form = window().preascolto();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    PrelistenTabStrip& pages = *window().pretab1();
    for (int tab = 1; tab <= pages.count(); ++tab) {
        const bool offered = tab == 1 || tab == 2 || tab == 10;
        EXPECT_EQ(!pages.tab_button(tab)->isHidden(), offered) << "tab " << tab;
    }
    EXPECT_TRUE(window().pretab0()->tab_button(2)->isHidden()) << "no video import";
    auto* slider = form->findChild<QSlider*>("slidersfumata");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum(), -100);
    EXPECT_EQ(slider->maximum(), 100);
    // The seek bar of a 6 s element, and its waveform drawn on the renderer.
    EXPECT_EQ(window().sclpreascolto()->maximum(), 6);
    // The main window's part: the renderer's picture arrives as a window message.
    const auto deliver = [&] {
        for (const RecordedMessage& m : posted.take())
            prelisten_->handle_message(m.number, m.wparam, m.lparam, m.text);
        return !window().waveform_picture().isNull();
    };
    ASSERT_TRUE(test::pump_until(deliver, 10000));
    grab_to_png(form, test::output_dir() + "spot_prelisten_window.png");
    // A window made smaller is enlarged to 394 by 660.
    form->resize(300, 400);
    test::pump();
    EXPECT_EQ(form->frameGeometry().width(), 394);
    EXPECT_EQ(form->frameGeometry().height(), 660);
    form->resize(1040, 700);
    test::pump();
    window().show_prelisten_page(10);
    grab_to_png(form, test::output_dir() + "spot_prelisten_midstream.png");
}

TEST_F(SpotPrelistenTest, TheCueEditorSetsIntroAndEndOnAGeneratedFileAndTheTrailerHoldsThem) {
    playout_element e = spot("cues.wav", 10);
    window().apri_preascolto(e, 0);
    ASSERT_TRUE(engine().live(object().stream));
    take_cue(cue::intro, 2.5);
    take_cue(cue::end, 8.0);
    EXPECT_FLOAT_EQ(object().cue_points.intro, 2.5f);
    EXPECT_FLOAT_EQ(object().cue_points.end, 8.0f);
    // The order rules: an End at or before the Start is refused, an Intro at or after the Outro clears it.
    EXPECT_FALSE(window().set_cue_point(cue::end, 0.0f));
    EXPECT_FLOAT_EQ(object().cue_points.end, 8.0f);
    // Nothing is written while the window shows the element; closing saves.
    tag_trailer before{};
    EXPECT_EQ(read_tag_trailer(app_ + "cues.wav", before), 0);
    window().preascoltochiudi_Click();
    EXPECT_FALSE(window().preascolto()->isVisible());
    tag_trailer t{};
    ASSERT_NE(read_tag_trailer(app_ + "cues.wav", t), 0);
    EXPECT_NEAR(t.cue_points.intro, 2.5f, 0.001);
    EXPECT_NEAR(t.cue_points.end, 8.0f, 0.001);
    EXPECT_EQ(state.prelisten.song_changed, 0);
    EXPECT_GE(refreshes, 1);
    // Opened again, the element takes its cue points from the trailer.
    window().apri_preascolto(spot("other.wav", 3), 0);
    playout_element again{};
    again.kind = element_kind::media_file;
    write_field(again.second_text, app_);
    write_field(again.file_name, "cues.wav");
    window().apri_preascolto(again, 0);
    EXPECT_NEAR(object().cue_points.intro, 2.5f, 0.001);
    EXPECT_NEAR(object().cue_points.end, 8.0f, 0.001);
}

TEST_F(SpotPrelistenTest, ANewsItemsCuePointsGoIntoEveryBreakAndCustomerItemOfItsFile) {
    playout_element news = spot("news.wav", 6);
    news.element_properties.timer_mode = 3;
    state.breaks.sequence_table.resize(2);
    state.breaks.sequence_table[1].time_of_day = 7200;
    state.breaks.sequence_table[1].slots[4] = news;
    state.breaks.customer_table.resize(2);
    write_field(state.breaks.customer_table[1].name, "Town hall");
    state.breaks.customer_table[1].slots[2] = news;
    window().apri_preascolto(news, 0);
    take_cue(cue::intro, 1.25);
    window().preascoltochiudi_Click();
    EXPECT_NEAR(state.breaks.sequence_table[1].slots[4].cue_points.intro, 1.25, 0.001);
    EXPECT_NEAR(state.breaks.customer_table[1].slots[2].cue_points.intro, 1.25, 0.001);
    EXPECT_EQ(state.spot.sequences_modified, -1);
    EXPECT_EQ(state.spot.customers_modified, -1);
}

TEST_F(SpotPrelistenTest, EditsAreSavedBeforeTheNextElementOpens) {
    window().apri_preascolto(spot("first.wav", 6), 0);
    take_cue(cue::intro, 1.5);
    window().apri_preascolto(spot("second.wav", 4), 0);
    tag_trailer t{};
    ASSERT_NE(read_tag_trailer(app_ + "first.wav", t), 0);
    EXPECT_NEAR(t.cue_points.intro, 1.5f, 0.001);
    EXPECT_EQ(read_field(object().file_name), "second.wav");
}

TEST_F(SpotPrelistenTest, TheMidstreamTagsOfTheSpotAreReadArmedListedAndAddedAtThePlayPosition) {
    // Kind 0 lines use no entry; a text with commas is kept whole; the position reads "." as its point.
    test::write_text(app_ + "Download/MidStreamTag/tagged.txt",
                     "1.5,2,jingle, the short one.wav\r\n0.5,0,nothing\r\n3.25,1,Now: the news\r\n");
    window().apri_preascolto(spot("tagged.wav", 6), 0);
    const auto& table = state.prelisten.prelisten_midstream;
    EXPECT_EQ(table[0].kind, 2);
    EXPECT_FLOAT_EQ(table[0].position, 1.5f);
    EXPECT_EQ(read_field(table[0].text), "jingle, the short one.wav");
    EXPECT_EQ(table[1].kind, 1);
    EXPECT_FLOAT_EQ(table[1].position, 3.25f);
    EXPECT_NE(table[1].sync, 0) << "armed on the pre-listen stream";
    EXPECT_EQ(table[2].kind, 0);
    window().show_prelisten_page(10);
    ListView* list = window().midstream_list();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().row_count(), 2);
    // Added at the play position: the first free entry, armed, listed, the table marked changed.
    audio::AudioKit& kit = audio_->kit();
    ASSERT_TRUE(
        kit.channel_set_position(object().stream, kit.channel_seconds_to_bytes(object().stream, 4.0)));
    window().cmdaggiungimetadata_Click();
    EXPECT_GT(table[2].kind, 0);
    EXPECT_NEAR(table[2].position, 4.0f, 0.01);
    EXPECT_NE(table[2].sync, 0);
    EXPECT_EQ(list->rows().row_count(), 3);
    EXPECT_NE(state.prelisten.midstream_changed, 0);
    // Its text through the editor; closing writes the file back.
    for (int r = 0; r < list->rows().row_count(); ++r)
        if (list->rows().tag(r) == "2") list->select_only(r);
    window().show_midstream_entry(2);
    window().set_midstream_text("Break ahead");
    window().preascoltochiudi_Click();
    EXPECT_EQ(state.prelisten.midstream_changed, 0);
    const std::string saved = test::read_text(app_ + "Download/MidStreamTag/tagged.txt");
    EXPECT_NE(saved.find("jingle, the short one.wav"), std::string::npos) << saved;
    EXPECT_NE(saved.find("4.00,"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Break ahead"), std::string::npos) << saved;
}

TEST(StreamTitlePartsTest, AStreamTitleIsSplitIntoArtistAndTitleAtItsJoints) {
    struct Case {
        const char* text;
        const char* artist;
        std::optional<std::string> title;
    };
    const Case cases[] = {
        {"Jingle", "Jingle", std::nullopt},
        {"Artist - Song", "Artist", "Song"},
        {"A - B - C", "A - B", "C"},
        {"A - B - C - D", "A - B", "C - D"},
        {"A - B - C - D - E", "", std::nullopt},
        {"AC-DC - Back-in", "AC-DC", "Back-in"},
    };
    for (const Case& c : cases) {
        const StreamTitleParts p = split_prelisten_stream_title(c.text);
        EXPECT_EQ(p.artist, c.artist) << c.text;
        EXPECT_EQ(p.title, c.title) << c.text;
    }
}

TEST_F(SpotPrelistenTest, TheTitleOfThePrelistenStreamGoesIntoTheArtistAndTitleBoxes) {
    window().apri_preascolto(spot("radio.wav", 4), 0);
    auto* artist = window().preascolto()->control<QLineEdit>("tbpretag", 0);
    auto* title = window().preascolto()->control<QLineEdit>("tbpretag", 1);
    ASSERT_TRUE(artist && title);
    prelisten_->show_stream_title(object().stream + 1000, "Other - Stream");
    EXPECT_NE(artist->text().toStdString(), "Other");
    prelisten_->show_stream_title(object().stream, "Night Band - Slow Song - Live");
    EXPECT_EQ(artist->text().toStdString(), "Night Band - Slow Song");
    EXPECT_EQ(title->text().toStdString(), "Live");
}

TEST_F(SpotPrelistenTest, FilesTheStudioSendsForThePrelistenAreTakenAtOnce) {
    window().apri_preascolto(spot("late.wav", 4), 0);
    EXPECT_EQ(state.prelisten.prelisten_midstream[0].kind, 0);
    // Its midstream tags arrive: read and armed.
    test::write_text(app_ + "Download/MidStreamTag/late.txt", "2.0,1,Now\r\n");
    prelisten_->file_received(17, app_ + "Download/MidStreamTag/", "late.txt");
    EXPECT_EQ(state.prelisten.prelisten_midstream[0].kind, 1);
    EXPECT_NE(state.prelisten.prelisten_midstream[0].sync, 0);
    // Its media arrives: it is opened again and plays.
    prelisten_->file_received(4, app_, "late.wav");
    ASSERT_TRUE(engine().live(object().stream));
    EXPECT_NE(audio_->kit().mixer_channel_get_mixer(object().stream), 0u);
}

TEST_F(SpotPrelistenTest, AfterAResizeTheWholeElementAndTheCoverAreDrawnAgainAtTheNewSize) {
    prelisten_->make_timers();
    RecordingSink posted;
    posted.install();
    const auto deliver = [&] {
        for (const RecordedMessage& m : posted.take())
            prelisten_->handle_message(m.number, m.wparam, m.lparam, m.text);
    };
    const auto picture_of_width = [&](int width) {
        return test::pump_until(
            [&] {
                deliver();
                return window().waveform_picture().width() == width;
            },
            10000);
    };
    window().apri_preascolto(spot("wide.wav", 10), 0);
    Form* form = window().preascolto();
    form->resize(900, 700);
    test::pump();
    ASSERT_TRUE(picture_of_width(window().wavepreview()->width()));
    ASSERT_TRUE(test::pump_until([&] { return !prelisten_->tmcopertinapreascolto()->enabled(); }, 5000));
    ASSERT_TRUE(picture_of_width(window().wavepreview()->width()));
    // A zoomed view, then the cover on the video output.
    window().set_waveform_view(2.0f, 5.0f);
    ASSERT_TRUE(test::pump_until(
        [&] {
            deliver();
            return state.prelisten.view_start == 2.0f;
        },
        10000));
    QImage cover(64, 64, QImage::Format_RGB32);
    cover.fill(qRgb(20, 200, 20));
    const std::string path = app_ + "cover.png";
    ASSERT_TRUE(cover.save(QString::fromStdString(path)));
    window().show_prelisten_cover(path);
    auto* video = find_control<QLabel>(form, "videoplayer", 22);
    ASSERT_NE(video, nullptr);
    ASSERT_FALSE(video->pixmap().isNull());

    // Wider: both timers run once; the waveform shows the whole element at the new width, and the
    // cover (gone from the output here) comes back.
    form->resize(1200, 700);
    test::pump();
    video->clear();
    const int width = window().wavepreview()->width();
    ASSERT_TRUE(prelisten_->aggiornaonda()->enabled());
    ASSERT_TRUE(prelisten_->tmcopertinapreascolto()->enabled());
    ASSERT_TRUE(picture_of_width(width));
    EXPECT_FLOAT_EQ(state.prelisten.view_start, 0.0f);
    EXPECT_NEAR(state.prelisten.view_end, 10.0f, 0.05);
    ASSERT_TRUE(test::pump_until([&] { return !prelisten_->tmcopertinapreascolto()->enabled(); }, 5000));
    EXPECT_FALSE(prelisten_->aggiornaonda()->enabled()) << "each fires once";
    EXPECT_FALSE(video->pixmap().isNull());
}

TEST_F(SpotPrelistenTest, TheMeterTimerDrawsTheWindowsOwnMeters) {
    window().apri_preascolto(spot("loud.wav", 4), -1);
    ASSERT_NE(audio_->kit().mixer_channel_get_mixer(object().stream), 0u) << "playing on card 11";
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(audio_->kit().advance(0.01));
    engine().aggiornameter_Timer();
    EXPECT_GT(window().meter_value(6), 8000);
    EXPECT_GT(window().meter_value(7), 8000);
}

// The spot program's main window is light: the pre-listen window it owns keeps the dark background its
// white captions are made for, so that every button's caption (enabled or not) stays readable; the label
// over the video picture names the video preview.
TEST_F(SpotPrelistenTest, OnALightMainWindowEveryCaptionStandsOutFromItsBackground) {
    test::load_english(state.config.texts);
    QWidget light_main;
    light_main.setPalette(QPalette(QColor(240, 240, 240)));
    prelisten_->end();
    owner = &light_main;
    prelisten_ =
        std::make_unique<SpotPrelisten>(SpotPrelistenTables::of(state), schedule_, audio_.get(), this, this);
    window().apri_preascolto(spot("plain.wav", 3), 0);
    Form* form = window().preascolto();
    ASSERT_NE(form, nullptr);
    const auto lightness = [](const QColor& c) { return c.lightnessF(); };
    int buttons = 0;
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty()) continue;
        const QPalette::ColorGroup group = b->isEnabled() ? QPalette::Active : QPalette::Disabled;
        ++buttons;
        const QPalette& p = b->palette();
        EXPECT_GT(std::abs(lightness(p.color(group, QPalette::ButtonText)) -
                           lightness(p.color(group, QPalette::Button))),
                  0.4)
            << from_qstring(b->objectName()) << " " << from_qstring(b->text());
    }
    EXPECT_GT(buttons, 10);
    auto* notice = form->findChild<QLabel*>("lbavvisosostitutivo");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "Video preview");
    grab_to_png(form, test::output_dir() + "spot_prelisten_light_owner.png");
    prelisten_->end();
}

}  // namespace
}  // namespace vorna
