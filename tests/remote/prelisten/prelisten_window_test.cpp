// The pre-listen window in VornaStudioRemote on its wired subsystems (offscreen, the audio engine on
// the null device with an offline clock): the window and its pages as built, the resize rules, opening
// a generated 10 s WAV and a fixture MP3 with their waveform pictures and cue markers, where playing
// starts, covers, pictures that must not be shown, and missing media asked of the studio simulator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_cipher.h"
#include "platform/waveform/waveform_kit.h"
#include "remote/app/app_test_support.h"
#include "remote/app/audio_subsystem.h"
#include "remote/app/prelisten_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/main/main_window.h"
#include "remote/prelisten/preascolto_window.h"
#include "remote/prelisten/prelisten_tabs_window.h"
#include "remote/records/card_record.h"
#include "remote/records/command_codes.h"
#include "remote/settings/window_placement.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using audio::test::Pcm;

const std::string kStoredPassword = encipher_text("demo", kDefaultTextCipherKey);

// 1 s of silence, 8 s of a tone, 1 s of silence.
Pcm tone_with_silent_ends() {
    Pcm pcm = audio::test::silence(1.0);
    const Pcm tone = audio::test::sine(440.0, 8.0, 44100, 2, 0.6f);
    pcm.samples.insert(pcm.samples.end(), tone.samples.begin(), tone.samples.end());
    const Pcm tail = audio::test::silence(1.0);
    pcm.samples.insert(pcm.samples.end(), tail.samples.begin(), tail.samples.end());
    return pcm;
}

bool column_has_sound(const QImage& image, int x) {
    for (int y = 0; y < image.height(); ++y)
        if (std::abs(y - image.height() / 2) > 3 && image.pixel(x, y) == qRgb(0, 255, 0)) return true;
    return false;
}

class PrelistenWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("prelisten");
        // Window placements of this test alone (test programs run side by side).
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(folder_->path() + "settings"));
        previous_app_ = app_folder();
        media_ = test::make_short_folder("vpl");
        studio_ = folder_->path() + "studio/";
        fs::create_directories(studio_);
        test::write_bytes(studio_ + "VornaSongs.dat",
                          test::song_archive_file({{"Alpha", "One"}, {"Beta", "Two"}, {"Gamma", "Three"}}));
        studiosim::SimOptions so;
        so.password = kStoredPassword;
        so.fixtures_folder = studio_;
        so.package_extras["VornaStudiocfg.tmp"] = studiosim::demo_studio_settings_file();
        sim = std::make_unique<studiosim::StudioSim>(so);
        ASSERT_TRUE(sim->start());

        // The pre-listen output plays on a device of the scripted sound system, which the tests pull.
        backend_.set_endpoints({audio::test::endpoint("Speakers", false, true, 44100, 2)});
        ProgramOptions o = test::quiet_program_options(folder_->path() + "app/");
        apply_program_settings(o);
        WiringOptions wiring;
        wiring.audio.kit.null_clock = audio::NullClock::offline;
        wiring.audio.kit.backend = &backend_;
        program = std::make_unique<RemoteProgram>(std::move(o), wired_subsystems(o, std::move(wiring)));
        ASSERT_TRUE(program->start());
        part_ = program->ports().find<ProgramPrelisten>();
        ASSERT_NE(part_, nullptr);
        engine_ = program->ports().find<ProgramAudio>()->engine();
        ASSERT_EQ(program->state().audio.vornacard[card_index::prelisten_output].card_device_code, 1)
            << "no devices file yet: the default output";
    }
    void TearDown() override {
        program.reset();
        sim.reset();
        set_app_folder(previous_app_);
        fs::remove_all(media_);
    }

    PreascoltoWindow& window() { return *part_->window(); }
    audio::AudioKit& kit() { return engine_->kit(); }
    std::string log() const { return test::read_text(debug_log_path()); }
    template <class W = QWidget>
    W* control(const char* name, int index = no_index) {
        return find_control<W>(window().window(), name, index);
    }

    // Archive song n (1..) for a file of the media folder, with cue points Start .. End.
    playout_element song(int n, const std::string& file, float start, float intro, float end) {
        song_record& s = program->state().archive.songs[static_cast<std::size_t>(n)];
        write_field(s.artist, "Artist " + std::to_string(n));
        write_field(s.title, "Title " + std::to_string(n));
        write_field(s.file_name, file);
        s.cue_points = {};
        s.cue_points.start = start;
        s.cue_points.intro = intro;
        s.cue_points.end = end;
        playout_element e{};
        e.kind = element_kind::song;
        e.song_index = n;
        write_field(e.second_text, media_);
        return e;
    }
    std::string wav(const std::string& name, const Pcm& pcm) {
        audio::test::write_wav(media_ + name, pcm);
        return media_ + name;
    }
    // Waits for the waveform picture that the opening asked for.
    bool picture_arrives() {
        return test::pump_until([&] { return !window().waveform_picture().isNull(); }, 10000);
    }
    // The kit's offline clock runs for `seconds` and the device takes that much sound, as a sound card
    // would.
    void play_for(double seconds) {
        std::vector<float> block(441 * 2);
        for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); ++i) {
            kit().advance(0.01);
            backend_.pull("out:Speakers", block.data(), 441);
        }
    }
    double position_seconds() {
        const playout_element& o = window().object().object();
        return kit().channel_bytes_to_seconds(o.stream, kit().channel_get_position(o.stream));
    }
    // A job that holds the renderer's worker until release() (so that what is queued behind it waits).
    struct Hold {
        std::mutex m;
        std::condition_variable cv;
        bool released = false;
        void release() {
            std::lock_guard lock(m);
            released = true;
            cv.notify_all();
        }
        ~Hold() { release(); }  // a test that stops early does not leave the worker waiting
    };
    void hold_renderer(Hold& hold, const std::string& file) {
        ASSERT_EQ(part_->renderer()->create_picture(
                      waveform::still_picture_options(file, 0, 10, 10, 0, 0, 441000, 1),
                      [&hold](waveform::WaveformFrame&) {
                          std::unique_lock lock(hold.m);
                          hold.cv.wait(lock, [&] { return hold.released; });
                          return false;
                      }),
                  0);
    }

    audio::ScriptedAudioBackend backend_;
    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_, media_, studio_;
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<RemoteProgram> program;
    ProgramPrelisten* part_ = nullptr;
    RemoteAudioEngine* engine_ = nullptr;
};

TEST_F(PrelistenWindowTest, TheWindowHasItsControlsPagesAndMarkerColours) {
    window().build_prelisten_window();
    Form* form = window().preascolto();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle().toStdString(), program->texts().text(101));
    // Every named control of the frames, the bar and the pages (a sample of each kind and container).
    const std::vector<std::pair<const char*, int>> names = {{"preascoltofondo", no_index},
                                                            {"frvideopreview", no_index},
                                                            {"lbavvisosostitutivo", no_index},
                                                            {"lbmostratempo", no_index},
                                                            {"lbintrovideostatico", no_index},
                                                            {"seekintrovideostatico", no_index},
                                                            {"videoplayer", 22},
                                                            {"frwavepreview", no_index},
                                                            {"wavepreview", 0},
                                                            {"lbwavepreview", no_index},
                                                            {"lbiniziowave", no_index},
                                                            {"lbfinewave", no_index},
                                                            {"cmdwavepreview", 1},
                                                            {"cmdwavepreview", 11},
                                                            {"seekpreascolto", 7},
                                                            {"seekpreascolto", 12},
                                                            {"lbcuepoint", 0},
                                                            {"lbcuepoint2", 7},
                                                            {"imgmidstream", 100},
                                                            {"cbmodowave", no_index},
                                                            {"lbmodowave", no_index},
                                                            {"imgpulsantipreascolto", no_index},
                                                            {"cmdpreascoltoeditor", no_index},
                                                            {"lbaprivideostatico", no_index},
                                                            {"preascoltochiudi", no_index},
                                                            {"pscorri", no_index},
                                                            {"vumeter", 6},
                                                            {"lbvumeter", 7},
                                                            {"percorsonome", no_index},
                                                            {"nuovonome", no_index},
                                                            {"cambianome", 2},
                                                            {"cmdimportaunvideo", 1},
                                                            {"cbimportapreascoltoyoutube", no_index},
                                                            {"lbchkimportapreascoltoyoutube", no_index},
                                                            {"tbpretag", 2},
                                                            {"cbpretag", 6},
                                                            {"cmdscrivitag", no_index},
                                                            {"lbleggitagspotify", no_index},
                                                            {"sclpreascolto", no_index},
                                                            {"chkautoplay", 1},
                                                            {"lbchkautoplay", 0},
                                                            {"cmdpreascolto0", 6},
                                                            {"cmdpreascolto1", 0},
                                                            {"lbpreascolto3", 6},
                                                            {"seekpreascolto", 0},
                                                            {"chkopener", no_index},
                                                            {"lbchkcloser", no_index},
                                                            {"slidersfumata", no_index},
                                                            {"cbvirgolapreascolto", no_index},
                                                            {"sldistanza", 1},
                                                            {"cbhitlist", no_index},
                                                            {"lbmostradata", 9},
                                                            {"chkbloccaaltrecanzoni", no_index},
                                                            {"chksettimana", 12},
                                                            {"lbchkmese", 11},
                                                            {"cmdmostradata", 11},
                                                            {"lbmostradata", 10},
                                                            {"chkfasce", 23},
                                                            {"cmdtuttefasce", 7},
                                                            {"lbdaypart", no_index},
                                                            {"tbsonginfo", 9},
                                                            {"cmdscaricaautori", no_index},
                                                            {"lvannunciocanzone", no_index},
                                                            {"cmdannunciocanzone", 4},
                                                            {"scltempocanzone", no_index},
                                                            {"lbchktempocanzone", no_index},
                                                            {"tbbpm", no_index},
                                                            {"cbrangebpm", no_index},
                                                            {"immaginecanzone", no_index},
                                                            {"cmdimmagine", 4},
                                                            {"chksostituzioni", 30},
                                                            {"cmdapplicasostituzioni", no_index},
                                                            {"playlistview", 24},
                                                            {"cbpremetadata", no_index},
                                                            {"cmdaggiungimetadata", no_index}};
    for (const auto& [name, index] : names) EXPECT_NE(control(name, index), nullptr) << name << " " << index;
    EXPECT_EQ(program->playlistview()(24), control("playlistview", 24)) << "the midstream list joins list 24";

    // The two strips: their pages in order, tab 2 of the lower one chosen.
    PrelistenTabStrip* lower = window().pretab1();
    ASSERT_EQ(lower->count(), 10);
    const char* pages[] = {"preframe",   "framemonitor", "prerotazione", "frcalendario",   "frfasceorarie",
                           "frsonginfo", "preproprieta", "fraltro",      "frsostituzioni", "premetadata"};
    for (int t = 1; t <= 10; ++t) EXPECT_EQ(control_name(lower->page(t)), pages[t - 1]) << t;
    EXPECT_EQ(lower->current(), 2);
    EXPECT_EQ(lower->tab_button(2)->text().toStdString(), program->texts().text(523));
    EXPECT_EQ(window().pretab0()->count(), 2);

    // Build-time lists.
    auto* years = control<QComboBox>("cbpretag", 1);
    EXPECT_EQ(years->itemText(0).toInt(), QDate::currentDate().year());
    EXPECT_EQ(years->itemText(years->count() - 1), "1950");
    auto* rating = control<QComboBox>("cbpretag", 5);
    ASSERT_EQ(rating->count(), 11);
    EXPECT_EQ(rating->itemText(0), "---");
    EXPECT_EQ(rating->itemText(10), "10");
    EXPECT_EQ(control<QListWidget>("cbmodowave")->count(), 4);
    EXPECT_EQ(control<QComboBox>("cbpremetadata")->count(), 13);
    // The copy page: 30 rows, 15 a column at x 4 and x 183.
    EXPECT_EQ(control("chksostituzioni", 1)->x(), 4);
    EXPECT_EQ(control("chksostituzioni", 15)->x(), 4);
    EXPECT_EQ(control("chksostituzioni", 16)->x(), 183);
    EXPECT_EQ(control("chksostituzioni", 16)->y(), 4);
    // Month captions: three letters of the month's name, the name as the tooltip.
    auto* january = control<Label>("lbchkmese", 0);
    EXPECT_EQ(january->text().size(), 3);
    EXPECT_TRUE(january->toolTip().startsWith(january->text()));
    // Marker colours and the visible play-position line.
    EXPECT_EQ(back_colour(control("lbcuepoint", 1)), rgb(171, 35, 151));
    EXPECT_EQ(back_colour(control("lbcuepoint2", 6)), rgb(0, 0, 140));
    EXPECT_EQ(back_colour(control("lbcuepoint", 7)), rgb(20, 250, 50));
    EXPECT_TRUE(control("lbcuepoint", 1)->isHidden());
    // A second build makes nothing new and does not move the window.
    form->move(40, 30);
    window().build_prelisten_window();
    EXPECT_EQ(window().preascolto(), form);
    EXPECT_EQ(form->pos(), QPoint(40, 30));
}

TEST_F(PrelistenWindowTest, TheResizeRulesKeepTheSmallestSizeAndMoveTheVideoFrame) {
    window().build_prelisten_window();
    Form* form = window().preascolto();
    form->show();
    form->resize(300, 500);
    test::pump();
    EXPECT_EQ(form->frameGeometry().size(), QSize(394, 680)) << "snapped back to the smallest size";
    // Narrow: the video frame moves into the right column over the tab strips.
    auto* video = control("frvideopreview");
    PrelistenTabStrip* upper = window().pretab0();
    form->resize(700, 700);
    test::pump();
    EXPECT_EQ(upper->x(), 700 - 374 - 2);
    EXPECT_EQ(video->x(), upper->x());
    EXPECT_EQ(video->width(), 374);
    EXPECT_EQ(video->height(), upper->y() - 4);
    // Exactly as wide as two strips: the video frame stays in the left column.
    form->resize(374 * 2 + 2, 700);
    test::pump();
    EXPECT_EQ(video->x(), 2);
    EXPECT_EQ(video->width(), upper->x() - 6);
    // Wide and tall: the waveform frame beside the right column, the cue buttons at its right edge.
    form->resize(1200, 800);
    test::pump();
    auto* frame = control("frwavepreview");
    EXPECT_EQ(frame->y(), form->height() - frame->height() - 24);
    EXPECT_EQ(control("cmdwavepreview", 11)->x(), frame->width() - 77 - 4);
    EXPECT_EQ(control("wavepreview", 0)->width(), frame->width() - 8);
}

TEST_F(PrelistenWindowTest, ATenSecondWavOpensPlaysAndDrawsItsSilenceAndCueMarkers) {
    wav("tone.wav", tone_with_silent_ends());
    playout_element e = song(1, "tone.wav", 1.0f, 2.5f, 9.0f);
    window().apri_preascolto(e, -1);
    Form* form = window().preascolto();
    ASSERT_TRUE(form && form->isVisible());
    const playout_element& o = window().object().object();
    ASSERT_NE(o.stream, 0u) << log();
    EXPECT_EQ(engine_->core().play().prelisten_channel.load(), o.stream)
        << "the pre-listen channel is published";
    EXPECT_NE(kit().mixer_channel_get_mixer(o.stream), 0u) << "playing on the pre-listen output";
    EXPECT_NEAR(position_seconds(), 1.0, 0.001) << "a Start cue of 1.0 s is where playing starts";
    play_for(0.5);
    EXPECT_NEAR(position_seconds(), 1.5, 0.05) << "the device's pulls move it";
    EXPECT_EQ(read_field(e.file_name), "") << "the caller's element is never written";
    EXPECT_EQ(read_field(program->state().archive.songs[0].artist), "Artist 1") << "the edit song record";
    EXPECT_EQ(window().sclpreascolto()->maximum(), 10);
    // The picture of the whole file (the window is wider than 500 pixels).
    ASSERT_TRUE(picture_arrives()) << log();
    const QImage& picture = window().waveform_picture();
    const int w = picture.width();
    ASSERT_EQ(w, window().wavepreview()->width());
    for (int x : {2, w / 10 - 4, w - w / 10 + 4, w - 2}) EXPECT_FALSE(column_has_sound(picture, x)) << x;
    for (int x : {w / 10 + 4, w / 2, w - w / 10 - 4}) EXPECT_TRUE(column_has_sound(picture, x)) << x;
    EXPECT_TRUE(control("frwavepreview")->isVisible());
    EXPECT_FALSE(control("lbwavepreview")->isVisible());
    // The markers at the cues' pixels: Start 1.0 s, Intro 2.5 s, End 9.0 s of the 10 s view.
    struct Marker {
        int line;
        double seconds;
    };
    for (const Marker& m : {Marker{1, 1.0}, Marker{2, 2.5}, Marker{6, 9.0}}) {
        QWidget* line = control("lbcuepoint", m.line);
        EXPECT_TRUE(line->isVisible()) << m.line;
        EXPECT_EQ(line->x(), std::lround(w * m.seconds / 10.0)) << m.line;
    }
    EXPECT_TRUE(control("lbcuepoint", 3)->isHidden()) << "no refrain";
    EXPECT_TRUE(control("lbiniziowave")->isVisible());
    grab_to_png(form, test::output_dir() + "prelisten_window_wav.png");
    // The play position moves the scroll bar and the position line while it plays.
    window().start_position_timer();
    play_for(3.0);
    const double at = position_seconds();
    EXPECT_NEAR(at, 4.5, 0.05);
    ASSERT_TRUE(test::pump_until([&] { return window().sclpreascolto()->value() == std::lround(at); }, 3000));
    EXPECT_TRUE(control("lbcuepoint", 0)->isVisible());
    EXPECT_NEAR(control("lbcuepoint", 0)->x(), w * (at - 0.1) / 10.0, 1.0);
    EXPECT_NEAR(window().object().object().duration, at, 0.001) << "the object holds the play position";
}

TEST_F(PrelistenWindowTest, AStartCueBelowOneSecondPlaysFromTheBeginning) {
    wav("tone.wav", tone_with_silent_ends());
    window().apri_preascolto(song(1, "tone.wav", 0.99f, 0, 9.0f), -1);
    ASSERT_NE(window().object().object().stream, 0u);
    EXPECT_NEAR(position_seconds(), 0.0, 0.001);
    // Opened without play: nothing plays.
    window().apri_preascolto(song(2, "tone.wav", 2.0f, 0, 9.0f), 0);
    const playout_element& o = window().object().object();
    ASSERT_NE(o.stream, 0u);
    EXPECT_EQ(kit().mixer_channel_get_mixer(o.stream), 0u);
}

TEST_F(PrelistenWindowTest, TheFixtureMp3OpensWithItsWaveform) {
    fs::copy_file(std::string(VORNA_FIXTURES_DIR) + "/audio/tone_silence.mp3", media_ + "fixture.mp3");
    playout_element e{};
    e.kind = element_kind::media_file;
    write_field(e.file_name, "fixture.mp3");
    write_field(e.second_text, media_);
    window().apri_preascolto(e, 0);
    ASSERT_TRUE(picture_arrives()) << log();
    const QImage& picture = window().waveform_picture();
    const int w = picture.width();
    EXPECT_FALSE(column_has_sound(picture, w / 40));
    EXPECT_TRUE(column_has_sound(picture, w / 2));
    EXPECT_FALSE(column_has_sound(picture, w - w / 40));
    EXPECT_EQ(window().sclpreascolto()->maximum(), 10);
    EXPECT_EQ(from_qstring(control<Label>("percorsonome")->text()), media_);
    grab_to_png(window().preascolto(), test::output_dir() + "prelisten_window_mp3.png");
}

TEST_F(PrelistenWindowTest, ACancelledOrStalePictureIsNeverShown) {
    const std::string tone = wav("tone.wav", tone_with_silent_ends());
    wav("quiet.wav", audio::test::silence(10.0));
    // A generation cancelled while it waits: no picture.
    Hold first;
    hold_renderer(first, tone);
    window().apri_preascolto(song(1, "tone.wav", 0, 0, 10.0f), 0);
    const audio::Handle stream = window().object().object().stream;
    ASSERT_NE(stream, 0u);
    program->state().prelisten.waveform_cancel_channel = stream;
    first.release();
    part_->renderer()->wait_idle();
    test::pump();
    EXPECT_TRUE(window().waveform_picture().isNull());
    EXPECT_EQ(program->state().prelisten.waveform_cancel_channel.load(), 0u)
        << "the generation took the cancel";

    // The picture of a song that was replaced meanwhile: the new song's picture alone is shown.
    Hold second;
    hold_renderer(second, tone);
    window().cmdwavepreview_Click(7);  // the tone's picture waits behind the held job
    window().apri_preascolto(song(2, "quiet.wav", 0, 0, 10.0f), 0);
    second.release();
    ASSERT_TRUE(picture_arrives());
    part_->renderer()->wait_idle();
    test::pump();
    const QImage& shown = window().waveform_picture();
    EXPECT_FALSE(column_has_sound(shown, shown.width() / 2)) << "the quiet song's picture, not the tone's";
    EXPECT_EQ(window().shown_channel(), window().object().object().stream);
}

TEST_F(PrelistenWindowTest, ANestedOpeningDoesNothingAndCoversShowInBothPictures) {
    wav("tone.wav", tone_with_silent_ends());
    window().apri_preascolto(song(1, "tone.wav", 0, 0, 10.0f), 0);
    program->state().prelisten.opening_guard = kMarkSet;
    window().apri_preascolto(song(2, "tone.wav", 0, 0, 10.0f), 0);
    EXPECT_EQ(window().object().object().song_index, 1) << "an opening ran: the nested call did nothing";
    program->state().prelisten.opening_guard = 0;

    QImage cover(64, 64, QImage::Format_RGB32);
    cover.fill(qRgb(200, 20, 20));
    const std::string path = media_ + "cover.png";
    ASSERT_TRUE(cover.save(QString::fromStdString(path)));
    window().show_prelisten_cover(path);
    auto* image = control<QLabel>("immaginecanzone");
    EXPECT_FALSE(image->pixmap().isNull());
    EXPECT_EQ(tag(image), path);
    EXPECT_FALSE(control<QLabel>("videoplayer", 22)->pixmap().isNull());
    // Another opening clears both; the cover timer after a resize draws the (now empty) tag again.
    window().apri_preascolto(song(1, "tone.wav", 0, 0, 10.0f), 0);
    EXPECT_TRUE(image->pixmap().isNull());
    EXPECT_EQ(tag(image), "");
    window().tmcopertinapreascolto_Timer();
    EXPECT_TRUE(control<QLabel>("videoplayer", 22)->pixmap().isNull());
}

TEST_F(PrelistenWindowTest, AResizeDuringAGenerationDrawsTheViewAgainAtTheNewWidth) {
    wav("tone.wav", tone_with_silent_ends());
    window().apri_preascolto(song(1, "tone.wav", 0, 0, 10.0f), 0);
    ASSERT_TRUE(picture_arrives());
    Form* form = window().preascolto();
    const int old_width = window().wavepreview()->width();
    Hold hold;
    hold_renderer(hold, media_ + "tone.wav");
    window().cmdwavepreview_Click(7);  // waits behind the held job
    form->resize(form->width() + 120, form->height());
    test::pump();
    const int new_width = window().wavepreview()->width();
    ASSERT_NE(new_width, old_width);
    EXPECT_EQ(program->state().prelisten.waveform_cancel_channel.load(), window().object().object().stream);
    EXPECT_TRUE(window().aggiornawave()->enabled());
    hold.release();
    // The cancelled generation shows nothing; 500 ms later the view is drawn at the new width.
    ASSERT_TRUE(test::pump_until([&] { return window().waveform_picture().width() == new_width; }, 5000));
    EXPECT_FALSE(window().aggiornawave()->enabled()) << "it fires once";
}

TEST_F(PrelistenWindowTest, LoopModeTakesTheViewsEndBackToItsStart) {
    wav("tone.wav", tone_with_silent_ends());
    window().apri_preascolto(song(1, "tone.wav", 0, 0, 10.0f), -1);
    window().set_waveform_view(2.0f, 5.0f);
    EXPECT_EQ(program->state().prelisten.view_start, 2.0f);
    EXPECT_EQ(program->state().prelisten.view_end, 5.0f);
    auto* modes = control<QListWidget>("cbmodowave");
    modes->setCurrentRow(2);
    window().cbmodowave_Click();
    EXPECT_EQ(program->state().config.settings->waveform_mode, 2) << "kept in the settings";
    EXPECT_NEAR(position_seconds(), 2.0, 0.001) << "the stream goes to the view's start at once";
    play_for(4.0);
    const double at = position_seconds();
    EXPECT_GE(at, 2.0);
    EXPECT_LT(at, 5.0) << "looped back at the view's end";
    // Mode 0 removes the sync: the stream plays on past the view.
    modes->setCurrentRow(0);
    window().cbmodowave_Click();
    play_for(3.0);
    EXPECT_GT(position_seconds(), at + 2.5);
}

TEST_F(PrelistenWindowTest, AStreamWithoutAFileDrawsInRealTimeEvenForAShortView) {
    wav("tone.wav", tone_with_silent_ends());
    window().apri_preascolto(song(1, "tone.wav", 0, 0, 10.0f), 0);
    // The pre-listen stream becomes one without a file behind it (as a network stream), on card 11.
    playout_element& o = window().object().object();
    engine_->core().liberarisorseoggetto(o);
    o.stream = kit().stream_create_push(44100, 2, audio::stream_decode | audio::stream_float);
    ASSERT_NE(o.stream, 0u);
    engine_->core().mixerattach(card_index::prelisten_output, 0, 1.0f, 1.0f, 0.0f, o);
    const Pcm tone = audio::test::sine(440.0, 2.0, 44100, 2, 0.6f);
    kit().stream_put_data(o.stream, tone.samples.data(), static_cast<std::uint32_t>(tone.samples.size() * 4));
    window().set_waveform_view(0, 0.5f);
    EXPECT_NE(program->state().prelisten.real_time_stream, 0u);
    EXPECT_EQ(window().shown_channel(), o.stream);
    play_for(1.5);
    ASSERT_TRUE(test::pump_until(
        [&] {
            const QImage& p = window().waveform_picture();
            return !p.isNull() && column_has_sound(p, p.width() - 3);
        },
        5000))
        << log();
    // Freeing the pre-listen stream frees the real-time picture's push stream with it.
    const audio::Handle push = program->state().prelisten.real_time_stream;
    engine_->core().liberarisorseoggetto(o);
    kit().flush_syncs();
    EXPECT_EQ(kit().channel_get_device(push), -1);
}

TEST_F(PrelistenWindowTest, ThePlacementIsRestoredAndSavedUnderPreascolto) {
    WindowPlacement saved;
    saved.normal = {30, 20, 30 + 700, 20 + 700};
    const auto bytes = placement_bytes(saved);
    ASSERT_TRUE(store_placement_value(kPlacementKey, program_name(), "Preascolto", bytes));
    window().build_prelisten_window();
    Form* form = window().preascolto();
    EXPECT_EQ(form->geometry().topLeft(), QPoint(30, 20));
    EXPECT_EQ(form->width(), 700);
    form->move(60, 40);
    program->vornaremotefine(0);
    const auto stored =
        placement_from_bytes(load_placement_value(kPlacementKey, program_name(), "Preascolto"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->normal.left, form->geometry().left());
}

TEST_F(PrelistenWindowTest, MissingMediaIsAskedOfTheStudioAndPlaysWhenItArrives) {
    // The studio has the song's file; here it is missing.
    fs::copy_file(std::string(VORNA_FIXTURES_DIR) + "/audio/tone_silence.mp3", studio_ + "Beta - Two.mp3");
    Form* win = program->main_window()->form();
    QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudionome"), "North");
    QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudioip"), "127.0.0.1");
    QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudioporta"), QString::number(sim->port()));
    QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudiopassword"), "demo");
    find_control<QPushButton>(win, "cmdconnetto")->click();
    ASSERT_TRUE(test::pump_until([&] { return program->state().archive.song_count == 3; }, 10000)) << log();

    // Without play nothing is asked.
    playout_element e{};
    e.kind = element_kind::song;
    e.song_index = 2;
    window().apri_preascolto(e, 0);
    test::pump();
    auto requests = [&] {
        std::vector<std::string> seen;
        for (const studiosim::ReceivedFrame& f : sim->frames())
            if (f.type == CMD_COMMAND && f.code == CMD_FILE_REQUEST) seen.push_back(f.parameters);
        return seen;
    };
    EXPECT_TRUE(requests().empty());
    // With play: the file, its midstream tags and the song's announcements, in that order.
    window().apri_preascolto(e, -1);
    ASSERT_TRUE(test::pump_until([&] { return requests().size() >= 3; }, 10000)) << log();
    const std::vector<std::string> seen = requests();
    EXPECT_EQ(seen[0], "Beta - Two.mp3;3");
    EXPECT_EQ(seen[1], "Beta - Two.txt;17");
    EXPECT_EQ(seen[2], "2;20");
    // The file arrives and the pre-listen object opens again and plays.
    ASSERT_TRUE(test::pump_until(
        [&] {
            const playout_element& o = window().object().object();
            return o.stream != 0 && kit().mixer_channel_get_mixer(o.stream) != 0;
        },
        15000))
        << log();
    EXPECT_EQ(read_field(window().object().object().file_name), "Beta - Two.mp3");
}

}  // namespace
}  // namespace vorna
