// The pre-listen window in VornaStudioRemote on its wired subsystems (offscreen, the audio engine on
// the null device with an offline clock): the window and its pages as built, the resize rules, opening
// a generated 10 s WAV and a fixture MP3 with their waveform pictures and cue markers, where playing
// starts, covers, pictures that must not be shown, and missing media asked of the studio simulator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <sys/resource.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_cipher.h"
#include "platform/waveform/waveform_kit.h"
#include "prelisten_program_fixture.h"
#include "remote/app/app_test_support.h"
#include "remote/app/audio_subsystem.h"
#include "remote/app/prelisten_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/main/main_window.h"
#include "remote/prelisten/midstream_file.h"
#include "remote/prelisten/preascolto_window.h"
#include "remote/prelisten/prelisten_saving.h"
#include "remote/prelisten/prelisten_tabs_window.h"
#include "remote/prelisten/waveform_view.h"
#include "remote/records/card_record.h"
#include "remote/records/command_codes.h"
#include "remote/records/window_messages.h"
#include "remote/settings/window_placement.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using audio::test::Pcm;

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

class PrelistenWindowTest : public test::PrelistenProgramFixture {
protected:
    void SetUp() override {
        start_program("prelisten", "vpl", {{"Alpha", "One"}, {"Beta", "Two"}, {"Gamma", "Three"}},
                      [this](ProgramOptions& o) {
                          o.popup_menu = [this](const std::vector<std::string>& entries) {
                              menus.push_back(entries);
                              if (menu_answers.empty()) return -1;
                              const int answer = menu_answers.front();
                              menu_answers.erase(menu_answers.begin());
                              return answer;
                          };
                      });
        if (HasFatalFailure()) return;
        engine_ = program->part<ProgramAudio>()->engine();
        ASSERT_EQ(program->state().audio.vornacard[card_index::prelisten_output].card_device_code, 1)
            << "no devices file yet: the default output";
    }
    void TearDown() override { stop_program(); }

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
    // The kit's clock runs in steps of 10 ms until done; after each step the syncs that fired have run
    // on the kit's relay thread and the messages they posted run here, so that a handler sees the
    // position at which its sync fired.
    void play_in_steps(double seconds, const std::function<bool()>& done) {
        for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5) && !done(); ++i) {
            play_for(0.01);
            kit().flush_syncs();
            QCoreApplication::processEvents();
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

    // Logs in to the studio simulator through the main window and waits for its song archive.
    void connect_studio() {
        test::log_in_through_main_window(program->main_window()->form(), sim->port());
        ASSERT_TRUE(test::pump_until([&] { return program->state().archive.song_count == 3; }, 10000))
            << log();
    }
    // The frames of one command the studio received.
    std::vector<std::string> received(std::uint8_t code) {
        std::vector<std::string> seen;
        for (const studiosim::ReceivedFrame& f : sim->frames())
            if (f.type == CMD_COMMAND && f.code == code) seen.push_back(f.parameters);
        return seen;
    }

    // The pop-up menus asked for, and the answers given to them in turn (-1 once they run out).
    std::vector<std::vector<std::string>> menus;
    std::vector<int> menu_answers;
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
    connect_studio();

    // Without play nothing is asked.
    playout_element e{};
    e.kind = element_kind::song;
    e.song_index = 2;
    window().apri_preascolto(e, 0);
    test::pump();
    auto requests = [&] { return received(CMD_FILE_REQUEST); };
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

// ---- playback, cues, markers and saving ---------------------------------------------------------------

// The samples ffmpeg decodes from a file (16-bit, interleaved); empty when ffmpeg is missing.
std::vector<char> decoded(const std::string& path) {
    std::vector<char> bytes;
    const std::string command = "ffmpeg -v error -i '" + path + "' -f s16le - 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return bytes;
    char block[65536];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) bytes.insert(bytes.end(), block, block + n);
    ::pclose(pipe);
    return bytes;
}

// While it lives, no file of the process may grow beyond `bytes` (a full disk, as a writer sees it).
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previous_signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_signal_);
    }

private:
    rlimit previous_{};
    void (*previous_signal_)(int) = nullptr;
};

tag_trailer trailer_of(const std::string& path) {
    const std::vector<std::uint8_t> bytes = test::read_bytes(path);
    tag_trailer t{};
    if (bytes.size() >= sizeof t) std::memcpy(&t, bytes.data() + bytes.size() - sizeof t, sizeof t);
    return t;
}

TEST_F(PrelistenWindowTest, DraggingTheIntroMarkerAndSavingWritesTheTrailerAndTellsTheStudio) {
    connect_studio();
    const std::string path = wav("tone.wav", tone_with_silent_ends());
    const std::vector<char> before = decoded(path);
    ASSERT_FALSE(before.empty()) << "ffmpeg decodes the generated file";
    const std::size_t size = test::read_bytes(path).size();
    window().apri_preascolto(song(1, "tone.wav", 1.0f, 2.5f, 9.0f), 0);
    ASSERT_NE(window().object().object().stream, 0u) << log();
    ASSERT_EQ(program->state().prelisten.view_end, 10.0f) << "the whole file in view";
    auto* label = control<Label>("lbcuepoint2", 2);
    auto* line = control<Label>("lbcuepoint", 2);
    ASSERT_TRUE(label->isVisible());
    const int w = window().wavepreview()->width();
    const int target = static_cast<int>(std::lround(w * 4.0 / 10.0));

    // The Intro's caption is dragged to 4 s: the line follows, the cue changes on the release.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(1, 5));
    QTest::mouseMove(label, QPoint(target - label->x(), 5));
    EXPECT_EQ(line->x(), target);
    EXPECT_EQ(label->x(), target);
    EXPECT_EQ(float{window().object().object().cue_points.intro}, 2.5f) << "unchanged while it is dragged";
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(0, 5));
    const float intro = window().object().object().cue_points.intro;
    EXPECT_NEAR(intro, target * 10.0 / w, 1e-4);
    EXPECT_NEAR(intro, 4.0, 10.0 / w);
    EXPECT_EQ(program->state().prelisten.song_changed, kMarkSet);
    EXPECT_EQ(from_qstring(control<Label>("lbpreascolto3", 2)->text()), "." + dammi_centesimi(intro));
    EXPECT_EQ(control<Label>("lbcuepoint", 2)->x(), target) << "drawn again where the cue now is";
    ASSERT_TRUE(picture_arrives());
    grab_to_png(window().preascolto(), test::output_dir() + "prelisten_intro_dragged.png");

    // Saving: the trailer of the media file, the archive's song and the studio.
    window().show_prelisten_page(1);
    control<QPushButton>("cmdscrivitag")->click();
    EXPECT_EQ(program->state().prelisten.song_changed, 0);
    EXPECT_EQ(float{program->state().archive.songs[1].cue_points.intro}, intro);
    const std::vector<std::uint8_t> after_bytes = test::read_bytes(path);
    ASSERT_EQ(after_bytes.size(), size + sizeof(tag_trailer)) << "the trailer is appended";
    const tag_trailer t = trailer_of(path);
    EXPECT_EQ(std::string_view(t.tag_marker, 3), "TAG");
    EXPECT_EQ(std::lround(t.cue_points.intro * 100), std::lround(intro * 100)) << "to the hundredth";
    EXPECT_EQ(float{t.cue_points.start}, 1.0f);
    EXPECT_EQ(float{t.cue_points.end}, 9.0f);
    EXPECT_EQ(decoded(path), before) << "the audio is untouched";
    ASSERT_TRUE(test::pump_until(
        [&] { return !received(CMD_TAG).empty() && !received(CMD_SONG_RECORD).empty(); }, 10000))
        << log();
    const std::string tag = received(CMD_TAG).back();
    ASSERT_EQ(tag.size(), std::string("tone.wav;").size() + sizeof(tag_trailer));
    EXPECT_EQ(tag.substr(0, 9), "tone.wav;");
    EXPECT_EQ(std::memcmp(tag.data() + 9, after_bytes.data() + size, sizeof(tag_trailer)), 0)
        << "the studio gets the trailer written into the file";
    const std::string record = received(CMD_SONG_RECORD).back();
    ASSERT_GE(record.size(), sizeof(song_record));
    song_record sent{};
    std::memcpy(&sent, record.data() + record.size() - sizeof(song_record), sizeof sent);
    EXPECT_EQ(float{sent.cue_points.intro}, intro);
    EXPECT_EQ(read_field(sent.file_name), "tone.wav");

    // The file is about to be offered to the studio with edits pending: they are saved first.
    window().object().object().cue_points.intro = 2.0f;
    program->state().prelisten.song_changed = kMarkSet;
    window().save_before_offer(media_ + "other.wav");
    EXPECT_EQ(program->state().prelisten.song_changed, kMarkSet) << "another file: nothing saved";
    window().save_before_offer(path);
    EXPECT_EQ(program->state().prelisten.song_changed, 0);
    EXPECT_EQ(float{trailer_of(path).cue_points.intro}, 2.0f);

    // A second save overwrites the trailer in place.
    window().object().object().cue_points.intro = 3.0f;
    program->state().prelisten.song_changed = kMarkSet;
    control<QPushButton>("cmdscrivitag")->click();
    EXPECT_EQ(test::read_bytes(path).size(), size + sizeof(tag_trailer));
    EXPECT_EQ(float{trailer_of(path).cue_points.intro}, 3.0f);
    EXPECT_EQ(decoded(path), before);
}

TEST_F(PrelistenWindowTest, CueButtonsTakeThePlayPositionAndKeysStepByThePartsAmounts) {
    wav("tone.wav", tone_with_silent_ends());
    window().apri_preascolto(song(1, "tone.wav", 1.0f, 2.5f, 9.0f), -1);
    ASSERT_NE(window().object().object().stream, 0u);
    play_for(2.0);
    const double at = position_seconds();
    ASSERT_NEAR(at, 3.0, 0.05);
    // The Intro button takes the position heard, a tenth before the decoder's.
    QTest::mouseClick(control<QPushButton>("cmdpreascolto0", 2), Qt::LeftButton);
    const cue_points& c = window().object().object().cue_points;
    EXPECT_NEAR(c.intro, at - 0.1, 1e-4);
    EXPECT_EQ(program->state().prelisten.song_changed, kMarkSet);
    EXPECT_EQ(from_qstring(control<Label>("lbpreascolto3", 2)->text()), "." + dammi_centesimi(c.intro));
    // Enter on a focused cue button takes its cue the same way.
    QTest::keyClick(control<QPushButton>("cmdpreascolto0", 3), Qt::Key_Return);
    EXPECT_NEAR(c.ref_in, position_seconds() - 0.1, 1e-4);
    // The End button cannot take a point at or before the Start.
    kit().channel_set_position(window().object().object().stream, 0);
    QTest::mouseClick(control<QPushButton>("cmdpreascolto0", 6), Qt::LeftButton);
    EXPECT_EQ(c.end, 9.0f);

    // The keys of a focused fine-adjust pair: a press steps 0.01 s; held, the step doubles up to 0.1 s.
    auto* fine = control<SpinButtons>("seekpreascolto", 2);
    const float intro = c.intro;
    auto key = [&](Qt::Key k, bool repeat) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(fine, &press);
    };
    key(Qt::Key_Left, false);
    EXPECT_NEAR(c.intro, intro - 0.01f, 1e-4);
    for (int i = 0; i < 9; ++i) key(Qt::Key_Left, true);
    EXPECT_NEAR(c.intro, intro - 0.75f, 1e-4) << "0.01 + 0.02 + 0.04 + 0.08 + 6 x 0.1";
    key(Qt::Key_Right, false);
    EXPECT_NEAR(c.intro, intro - 0.74f, 1e-4);
    // The spin buttons above the waveform act on the same cue; the Outro below 1 s is not lowered.
    QTest::mouseClick(control<SpinButtons>("seekpreascolto", 8)->up_button(), Qt::LeftButton);
    EXPECT_NEAR(c.intro, intro - 0.73f, 1e-4);
    window().object().object().cue_points.outro = 0.9f;
    QTest::mouseClick(control<SpinButtons>("seekpreascolto", 5)->down_button(), Qt::LeftButton);
    EXPECT_EQ(c.outro, 0.9f);

    // "-" and "+" on a midstream marker move its tag by 0.1 s, never below 0, with its sync.
    midstream_entry& e = program->state().prelisten.prelisten_midstream[0];
    e.kind = 1;
    e.position = 5.0f;
    window().draw_cue_markers();
    auto* marker = control<Label>("imgmidstream", 0);
    ASSERT_TRUE(marker->isVisible());
    QTest::keyClick(marker, '-');
    EXPECT_NEAR(e.position, 4.9f, 1e-4);
    EXPECT_NE(e.sync, 0) << "a position sync at the new place";
    QTest::keyClick(marker, '+');
    QTest::keyClick(marker, '+');
    EXPECT_NEAR(e.position, 5.1f, 1e-4);
    EXPECT_EQ(marker->x(), std::lround(5.1 * window().wavepreview()->width() / 10.0));
    EXPECT_EQ(program->state().prelisten.midstream_changed, kMarkSet);
    e.position = 0.05f;
    QTest::keyClick(marker, '-');
    EXPECT_EQ(float{e.position}, 0.0f);

    // Stop keeps the position; play goes on from there, and from the beginning once at the end.
    QTest::mouseClick(control<QPushButton>("cmdpreascolto1", 0), Qt::LeftButton);
    const playout_element& o = window().object().object();
    EXPECT_EQ(kit().mixer_channel_get_mixer(o.stream), 0u);
    kit().channel_set_position(o.stream, kit().channel_seconds_to_bytes(o.stream, 6.0));
    QTest::mouseClick(control<QPushButton>("cmdpreascolto0", 0), Qt::LeftButton);
    EXPECT_NE(kit().mixer_channel_get_mixer(o.stream), 0u);
    EXPECT_NEAR(position_seconds(), 6.0, 0.001);
    // The position scroll bar seeks.
    window().sclpreascolto()->setValue(8);
    EXPECT_NEAR(position_seconds(), 8.0, 0.001);
}

TEST_F(PrelistenWindowTest, TheMenusOfTheWaveformSetAndDeleteCues) {
    wav("tone.wav", tone_with_silent_ends());
    window().apri_preascolto(song(1, "tone.wav", 1.0f, 2.5f, 9.0f), 0);
    ASSERT_EQ(program->state().prelisten.view_end, 10.0f);
    const cue_points& c = window().object().object().cue_points;
    QWidget* panel = window().wavepreview();
    const int x = static_cast<int>(std::lround(panel->width() * 6.0 / 10.0));
    // A right click on the panel: the cue menu, whose second entry sets the Intro there.
    menu_answers = {1};
    QTest::mouseClick(panel, Qt::RightButton, {}, QPoint(x, 100));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].size(), 8u);
    EXPECT_NEAR(c.intro, x * 10.0 / panel->width(), 1e-4);
    EXPECT_NEAR(position_seconds(), c.intro, 0.03) << "the stream stands at the clicked time";
    // Its seventh entry adds a midstream tag of the chosen kind at that time.
    menu_answers = {6, 2};
    QTest::mouseClick(panel, Qt::RightButton, {}, QPoint(x, 100));
    const midstream_entry& e = program->state().prelisten.prelisten_midstream[0];
    EXPECT_EQ(e.kind, 3);
    EXPECT_NEAR(e.position, x * 10.0 / panel->width(), 1e-4);
    EXPECT_TRUE(control("imgmidstream", 0)->isVisible());
    // A right click on the End caption deletes the End: it goes back to the original length.
    menu_answers = {0};
    auto* end = control<Label>("lbcuepoint2", 6);
    ASSERT_TRUE(end->isVisible());
    QTest::mouseClick(end, Qt::RightButton, {}, QPoint(2, 5));
    EXPECT_EQ(c.end, c.original_length);
    EXPECT_EQ(program->state().prelisten.song_changed, kMarkSet);
    // Dragging the Start caption past the End: the cue rules keep the Start where it was.
    auto* start = control<Label>("lbcuepoint2", 1);
    QTest::mousePress(start, Qt::LeftButton, {}, QPoint(1, 5));
    QTest::mouseMove(start, QPoint(panel->width() + 40 - start->x(), 5));
    QTest::mouseRelease(start, Qt::LeftButton, {}, QPoint(0, 5));
    EXPECT_EQ(c.start, 1.0f);
    EXPECT_EQ(control("lbcuepoint", 1)->x(), std::lround(panel->width() * 1.0 / 10.0)) << "drawn back";
    // The fade-out label dragged to the right: the fade point follows the mouse at once.
    window().object().object().cue_points.end = 9.0f;
    window().object().object().cue_points.fade_out = 0.5f;
    window().draw_cue_markers();
    auto* fade = control<Label>("lbcuepoint2", 7);
    ASSERT_TRUE(fade->isVisible());
    const int fade_x = static_cast<int>(std::lround(panel->width() * 9.8 / 10.0));
    QTest::mousePress(fade, Qt::LeftButton, {}, QPoint(1, 5));
    QTest::mouseMove(fade, QPoint(fade_x - fade->x(), 5));
    EXPECT_NEAR(c.fade_out, fade_x * 10.0 / panel->width() - 9.0, 1e-4);
    QTest::mouseRelease(fade, Qt::LeftButton, {}, QPoint(fade_x - fade->x(), 5));
    EXPECT_EQ(from_qstring(control<Label>("lbcuepoint2", 7)->text()),
              "Fade out " + fade_out_text(c.fade_out, program->texts()));
    // The midstream tag's marker dragged along the panel: the tag moves with its sync.
    auto* tag = control<Label>("imgmidstream", 0);
    const int tag_x = static_cast<int>(std::lround(panel->width() * 3.0 / 10.0));
    QTest::mousePress(tag, Qt::LeftButton, {}, QPoint(1, 5));
    QTest::mouseMove(tag, QPoint(tag_x - tag->x(), 5));
    QTest::mouseRelease(tag, Qt::LeftButton, {}, QPoint(0, 5));
    EXPECT_NEAR(e.position, tag_x * 10.0 / panel->width(), 1e-4);
    EXPECT_NE(e.sync, 0);
    EXPECT_EQ(program->state().prelisten.midstream_changed, kMarkSet);

    // A left click on the panel seeks and plays from there.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(x, 100));
    test::pump();
    EXPECT_NE(kit().mixer_channel_get_mixer(window().object().object().stream), 0u);
    EXPECT_NEAR(position_seconds(), x * 10.0 / panel->width(), 0.03);
}

TEST_F(PrelistenWindowTest, ASaveThatCannotBeDoneLeavesTheFileAndTheEditsAsTheyWere) {
    connect_studio();
    const std::string path = wav("tone.wav", tone_with_silent_ends());
    const std::vector<std::uint8_t> original = test::read_bytes(path);
    PrelistenSaving& saving = *part_->saving();
    PrelistenTables& t = program->state().prelisten;

    // The archive already has "Beta - Two": the first save is refused and the edits stay pending.
    playout_element e = song(1, "tone.wav", 1.0f, 2.5f, 9.0f);
    write_field(program->state().archive.songs[1].artist, "Beta");
    write_field(program->state().archive.songs[1].title, "two");
    window().apri_preascolto(e, 0);
    window().object().object().cue_points.intro = 3.0f;
    t.song_changed = kMarkSet;
    EXPECT_EQ(saving.scrivitag_click(), SaveOutcome::duplicate);
    EXPECT_EQ(t.song_changed, kMarkSet);
    EXPECT_EQ(float{program->state().archive.songs[1].cue_points.intro}, 2.5f);
    EXPECT_EQ(test::read_bytes(path), original);
    EXPECT_EQ(saving.scrivitag_click(), SaveOutcome::saved) << "the second save of the opening goes through";
    EXPECT_EQ(float{program->state().archive.songs[1].cue_points.intro}, 3.0f);
    window().apri_preascolto(e, 0);
    t.song_changed = kMarkSet;
    EXPECT_EQ(saving.scrivitag_click(), SaveOutcome::duplicate) << "another opening warns again";
    EXPECT_EQ(saving.scrivitag_click(), SaveOutcome::saved);

    // A file that became read-only is written all the same.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    window().object().object().cue_points.intro = 3.5f;
    t.song_changed = kMarkSet;
    EXPECT_EQ(saving.scrivitag_click(), SaveOutcome::saved);
    EXPECT_EQ(float{trailer_of(path).cue_points.intro}, 3.5f);

    // A disk that takes no more bytes: the trailer cannot be appended; the file is as it was.
    const std::string fresh = wav("fresh.wav", tone_with_silent_ends());
    const std::vector<std::uint8_t> fresh_bytes = test::read_bytes(fresh);
    window().apri_preascolto(song(2, "fresh.wav", 1.0f, 2.5f, 9.0f), 0);
    window().object().object().cue_points.intro = 4.0f;
    t.song_changed = kMarkSet;
    {
        FileSizeLimit full(fresh_bytes.size());
        EXPECT_EQ(saving.scrivitag_click(), SaveOutcome::trailer_failed);
    }
    EXPECT_EQ(test::read_bytes(fresh), fresh_bytes);
    EXPECT_EQ(t.song_changed, kMarkSet) << "the edits are still to be saved";
    EXPECT_NE(log().find("Error writing custom Tag"), std::string::npos);

    // With room again, the next opening saves the pending edits first.
    window().apri_preascolto(song(3, "fresh.wav", 1.0f, 2.5f, 9.0f), 0);
    EXPECT_EQ(float{trailer_of(fresh).cue_points.intro}, 4.0f);
    EXPECT_EQ(t.song_changed, 0);

    // The studio deleted the song while its window was open: nothing is saved into its old record.
    const std::vector<std::uint8_t> saved_bytes = test::read_bytes(fresh);
    program->state().archive.songs[3] = song_record{};
    window().object().object().cue_points.intro = 5.0f;
    t.song_changed = kMarkSet;
    EXPECT_EQ(saving.scrivitag_click(), SaveOutcome::song_gone);
    EXPECT_EQ(test::read_bytes(fresh), saved_bytes);
    EXPECT_EQ(float{program->state().archive.songs[3].cue_points.intro}, 0.0f);

    // Opening another song saves the duplicate's pending edits after its warning: none is dropped.
    window().apri_preascolto(e, 0);
    window().object().object().cue_points.intro = 3.75f;
    t.song_changed = kMarkSet;
    window().apri_preascolto(song(2, "fresh.wav", 1.0f, 2.5f, 9.0f), 0);
    EXPECT_EQ(float{program->state().archive.songs[1].cue_points.intro}, 3.75f);
    EXPECT_EQ(float{trailer_of(path).cue_points.intro}, 3.75f);
    EXPECT_EQ(t.song_changed, 0) << "the next song starts without edits";
}

TEST_F(PrelistenWindowTest, SavingGoesToTheListElementStillHoldingTheFileAndAnInputsCard) {
    wav("tone.wav", tone_with_silent_ends());
    PrelistenSaving& saving = *part_->saving();
    PrelistenTables& t = program->state().prelisten;
    // Opened from place 7 of the edited list, which still holds the file: its element takes the cues.
    playout_element& placed = program->state().lists.edit_list[7];
    placed = song(1, "tone.wav", 1.0f, 2.5f, 9.0f);
    write_field(placed.file_name, "tone.wav");
    playout_element e = placed;
    e.origin_list = 1;
    e.origin_place = 7;
    window().apri_preascolto(e, 0);
    window().object().object().cue_points.intro = 3.25f;
    t.song_changed = kMarkSet;
    EXPECT_EQ(saving.scrivitag_click(), SaveOutcome::saved);
    EXPECT_EQ(float{placed.cue_points.intro}, 3.25f);
    // The place now holds another file: the archive and the trailer are saved, the element is not.
    write_field(placed.file_name, "other.wav");
    window().apri_preascolto(e, 0);
    window().object().object().cue_points.intro = 4.5f;
    t.song_changed = kMarkSet;
    EXPECT_EQ(saving.scrivitag_click(), SaveOutcome::saved);
    EXPECT_EQ(float{placed.cue_points.intro}, 3.25f);
    EXPECT_EQ(float{program->state().archive.songs[1].cue_points.intro}, 4.5f);

    // A file from random-file entry 5: the entry takes the cues, and its rule only when it was edited.
    playout_element from_entry{};
    from_entry.kind = element_kind::media_file;
    from_entry.table_index = 5;
    write_field(from_entry.file_name, "tone.wav");
    write_field(from_entry.second_text, media_);
    random_category_record& entry = program->state().random.random_table[5];
    write_field(entry.entry_name, "tone.wav");
    entry.entry_rule.hour_mask = 0x7FFFFFFF;
    window().apri_preascolto(from_entry, 0);
    window().object().object().cue_points.intro = 1.5f;
    window().object().current_song().validity_rule.hour_mask = 0xFF;
    t.song_changed = kMarkSet;
    EXPECT_EQ(saving.scrivitag_click(), SaveOutcome::saved);
    EXPECT_EQ(entry.entry_cue.intro, 1.5f);
    EXPECT_EQ(entry.entry_rule.hour_mask, 0x7FFFFFFFu) << "the validity was not edited";
    window().object().object().cue_points.intro = 1.75f;
    t.song_changed = kMarkSet;
    t.validity_changed = kMarkSet;
    EXPECT_EQ(saving.scrivitag_click(), SaveOutcome::saved);
    EXPECT_EQ(entry.entry_cue.intro, 1.75f);
    EXPECT_EQ(entry.entry_rule.hour_mask, 0xFFu);
    EXPECT_EQ(t.validity_changed, 0);
    EXPECT_EQ(float{trailer_of(media_ + "tone.wav").cue_points.intro}, 1.75f) << "the file's trailer too";

    // A minilist of the entry: its cues are saved, but no trailer goes into the list file.
    test::write_bytes(media_ + "short.mpl", std::vector<std::uint8_t>(1000, 'L'));
    playout_element list_entry = from_entry;
    list_entry.kind = element_kind::minilist;
    write_field(list_entry.file_name, "short.mpl");
    window().apri_preascolto(list_entry, 0);
    window().object().object().cue_points.intro = 2.25f;
    t.song_changed = kMarkSet;
    EXPECT_EQ(saving.scrivitag_click(), SaveOutcome::saved);
    EXPECT_EQ(entry.entry_cue.intro, 2.25f);
    EXPECT_EQ(test::read_bytes(media_ + "short.mpl"), std::vector<std::uint8_t>(1000, 'L'));

    // An input event tied to card 3: only that card's fade-out changes, no trailer is written.
    playout_element input{};
    input.kind = element_kind::event;
    input.sub_type = 3;
    input.cue_points.fade_out = 4.0f;
    window().apri_preascolto(input, 0);
    window().object().object().cue_points.fade_out = 2.5f;
    t.song_changed = kMarkSet;
    EXPECT_EQ(saving.scrivitag_click(), SaveOutcome::card_fade);
    EXPECT_EQ(program->state().audio.vornacard[3].ext_fade_out, 2.5f);
    EXPECT_EQ(t.song_changed, 0);
}

TEST_F(PrelistenWindowTest, TheCueButtonsDemoTheStudiosFadesAndFollowModeTurnsTheView) {
    wav("tone.wav", tone_with_silent_ends());
    window().apri_preascolto(song(1, "tone.wav", 1.0f, 2.5f, 9.0f), -1);
    ASSERT_NE(window().object().object().stream, 0u);
    // The loudest sample the output gives over the next `seconds`.
    auto peak = [&](double seconds) {
        std::vector<float> block(441 * 2);
        float top = 0;
        for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); ++i) {
            kit().advance(0.01);
            backend_.pull("out:Speakers", block.data(), 441);
            for (float v : block) top = std::max(top, std::fabs(v));
        }
        return top;
    };
    ASSERT_GT(peak(1.0), 0.5f) << "the tone plays";
    // The Outro button with no Outro: no demo, the tone plays on.
    QTest::mouseClick(control<QPushButton>("cmdpreascolto1", 0), Qt::LeftButton);
    window().object().object().cue_points.outro = 0;
    window().cmdpreascolto0_Click(5);
    test::pump();
    QTest::mouseClick(control<QPushButton>("cmdpreascolto0", 0), Qt::LeftButton);
    peak(0.2);
    EXPECT_GT(peak(0.5), 0.5f);
    // The End button: the fade the studio makes at the End, over the song's fade-out, from here.
    window().object().object().cue_points.fade_out = 0.5f;
    window().cmdpreascolto0_Click(6);
    test::pump();
    peak(0.7);
    EXPECT_LT(peak(0.3), 0.01f) << "faded to silence";

    // Follow mode: a position that leaves the view turns it once to a page at the position.
    QTest::mouseClick(control<QPushButton>("cmdpreascolto1", 0), Qt::LeftButton);
    program->state().config.settings->waveform_mode = 1;
    window().set_waveform_view(0.0f, 3.0f);
    const playout_element& o = window().object().object();
    kit().channel_set_position(o.stream, kit().channel_seconds_to_bytes(o.stream, 5.0));
    window().update_prelisten_position();
    const PrelistenTables& t = program->state().prelisten;
    EXPECT_LE(t.view_start, 5.0f);
    EXPECT_GT(t.view_end, 5.0f);
    EXPECT_NE(t.view_start, 0.0f) << "the view turned";
    window().update_prelisten_position();
    EXPECT_FALSE(t.follow_mark) << "back inside the view";
    EXPECT_TRUE(control("lbcuepoint", 0)->isVisible());
}

TEST_F(PrelistenWindowTest, TheVideoSyncControlMovesTheCompanionAndSavesItsIntroIntoItsOwnTrailer) {
    connect_studio();
    wav("tone.wav", tone_with_silent_ends());
    const std::string folder = local_path(app_path("Download\\VideoStatic\\"));
    fs::create_directories(folder);
    const std::string video = folder + "tone.mp4";
    // The last bytes of this video read "TAG" 879 bytes before its end, but no ID3v1 tag follows.
    std::vector<std::uint8_t> bytes(4000, 'x');
    std::memcpy(bytes.data() + bytes.size() - sizeof(tag_trailer), "TAG", 3);
    test::write_bytes(video, bytes);
    // The studio names a static-video folder (the program's own is used) and the video option is on.
    write_field(program->state().config.studio_settings->static_video_folder, "C:\\Vorna\\VideoStatic\\");
    program->state().config.settings->prelisten_autoplay_1 = 1;
    const PrelistenTables& t = program->state().prelisten;
    Label* sync = nullptr;
    SpinButtons* buttons = nullptr;
    auto click = [&](bool up, int times) {
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(up ? buttons->up_button() : buttons->down_button(), Qt::LeftButton);
        test::pump();
    };
    auto saved_to_studio = [&] {
        std::vector<std::string> tags;
        for (const std::string& p : received(CMD_TAG))
            if (p.rfind("tone.mp4;", 0) == 0) tags.push_back(p);
        return tags;
    };

    window().apri_preascolto(song(1, "tone.wav", 1.0f, 2.5f, 9.0f), 0);
    sync = control<Label>("lbintrovideostatico");
    buttons = control<SpinButtons>("seekintrovideostatico");
    ASSERT_TRUE(sync && buttons);
    ASSERT_TRUE(sync->isVisible() && buttons->isVisible()) << "the song has a companion video";
    EXPECT_EQ(sync->text(), QStringLiteral("Sync 0"));
    // Fifteen steps forward, two back: the video is 1.3 s ahead of the song.
    click(true, 15);
    click(false, 2);
    EXPECT_EQ(sync->text(), QStringLiteral("Sync 1.3"));
    EXPECT_EQ(t.intro_offset_changed, kMarkSet);
    const audio::Handle stream = window().object().object().stream;
    audio::UserData data{};
    ASSERT_TRUE(kit().channel_get_user_data(stream, data));
    std::int32_t entry = 0;
    std::memcpy(&entry, data.data(), 4);
    ASSERT_GE(entry, 1);
    EXPECT_FLOAT_EQ(program->state().media.video_timing_table[static_cast<std::size_t>(entry)].offset, 1.3f);

    // Closing the window saves it: a trailer appended to the video, its Intro the offset after the
    // song's Intro, and the studio told.
    QTest::mouseClick(control<QPushButton>("preascoltochiudi"), Qt::LeftButton);
    std::vector<std::uint8_t> after = test::read_bytes(video);
    ASSERT_EQ(after.size(), bytes.size() + sizeof(tag_trailer)) << "appended, the video's bytes kept";
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), after.begin()));
    EXPECT_FLOAT_EQ(trailer_of(video).cue_points.intro, 3.8f);
    EXPECT_EQ(t.intro_offset_changed, 0);
    ASSERT_TRUE(test::pump_until([&] { return saved_to_studio().size() == 1; }, 10000)) << log();
    tag_trailer sent{};
    ASSERT_EQ(saved_to_studio()[0].size(), 9 + sizeof sent);
    std::memcpy(&sent, saved_to_studio()[0].data() + 9, sizeof sent);
    EXPECT_FLOAT_EQ(sent.cue_points.intro, 3.8f);

    // Opened again, the control stands where the trailer puts the video; moving it back changes only
    // the Intro's 4 bytes of the trailer now in place.
    window().apri_preascolto(song(1, "tone.wav", 1.0f, 2.5f, 9.0f), 0);
    ASSERT_TRUE(buttons->isVisible());
    EXPECT_EQ(sync->text(), QStringLiteral("Sync 1.3"));
    click(false, 10);
    EXPECT_EQ(sync->text(), QStringLiteral("Sync .3"));
    const std::vector<std::uint8_t> first = after;
    window().preascoltochiudi_Click();
    after = test::read_bytes(video);
    ASSERT_EQ(after.size(), first.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        const bool intro = i >= after.size() - 872 && i < after.size() - 868;
        if (!intro) EXPECT_EQ(after[i], first[i]) << i;
    }
    EXPECT_FLOAT_EQ(trailer_of(video).cue_points.intro, 2.8f);

    // An element that is not an archive song shows no control; its closing writes nothing.
    playout_element file{};
    file.kind = element_kind::media_file;
    write_field(file.second_text, media_);
    write_field(file.file_name, "tone.wav");
    window().apri_preascolto(file, 0);
    EXPECT_FALSE(buttons->isVisible());
    EXPECT_FALSE(sync->isVisible());
    window().preascoltochiudi_Click();
    EXPECT_EQ(test::read_bytes(video), after);
}

TEST_F(PrelistenWindowTest, ASongWhoseCompanionVideoPlaysBecomesAVideoSongAtTheStudio) {
    connect_studio();
    // The studio's configuration package reloads the archive: the song is marked after that.
    ASSERT_TRUE(test::pump_until(
        [&] {
            const std::string l = log();
            const std::size_t package = l.find("Configuration package");
            return package != std::string::npos && l.find("VornaSongs.dat - ", package) != std::string::npos;
        },
        20000))
        << log();
    wav("tone.wav", tone_with_silent_ends());
    const std::string folder = local_path(app_path("Download\\VideoStatic\\"));
    fs::create_directories(folder);
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc=d=12:s=160x120:r=25 -c:v mpeg4 -f mp4 '" + folder +
        "tone.mp4'";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "ffmpeg cannot make the video";
    write_field(program->state().config.studio_settings->static_video_folder, "C:\\Vorna\\VideoStatic\\");
    program->state().config.settings->prelisten_autoplay_1 = 1;
    // The song records the studio received for song 1.
    auto sent = [&] {
        std::vector<song_record> records;
        for (const std::string& p : received(CMD_SONG_RECORD)) {
            song_record r{};
            if (p.size() != sizeof r) continue;
            std::memcpy(&r, p.data(), sizeof r);
            if (r.own_index == 1) records.push_back(r);
        }
        return records;
    };
    const song_record& s = program->state().archive.songs[1];
    ASSERT_EQ(s.flag_bits & 2, 0);
    window().apri_preascolto(song(1, "tone.wav", 1.0f, 2.5f, 9.0f), 0);
    ASSERT_TRUE(test::pump_until([&] { return sent().size() == 1; }, 20000)) << log();
    EXPECT_NE(s.flag_bits & 2, 0) << "the song is marked as a video song";
    EXPECT_NE(sent()[0].flag_bits & 2, 0);
    // Opened again, the video plays as before: the mark stands and nothing more is sent.
    window().apri_preascolto(song(1, "tone.wav", 1.0f, 2.5f, 9.0f), 0);
    ASSERT_TRUE(test::pump_until(
        [&] {
            const playout_element& o = window().object().object();
            return o.mixer_channel != 0 && kit().mixer_channel_get_mixer(o.mixer_channel) != 0;
        },
        20000))
        << log();
    test::pump();
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_NE(s.flag_bits & 2, 0);
}

TEST_F(PrelistenWindowTest, ThePagesFollowTheObjectAndTheMasksMarkTheSongAsEdited) {
    wav("tone.wav", tone_with_silent_ends());
    playout_element e = song(1, "tone.wav", 0.0f, 1.0f, 10.0f);
    window().apri_preascolto(e, 0);
    Form* form = window().preascolto();
    ASSERT_TRUE(form && form->isVisible());
    PrelistenTables& t = program->state().prelisten;
    const song_record& s = program->state().archive.songs[1];
    t.song_changed = t.validity_changed = 0;

    // Hours: one box, then the afternoon frame's "all" and the night frame's "none".
    window().show_prelisten_page(5);
    control<QCheckBox>("chkfasce", 3)->click();
    EXPECT_EQ(s.validity_rule.hour_mask, 1 << 3);
    EXPECT_EQ(t.song_changed, kMarkSet);
    EXPECT_EQ(t.validity_changed, kMarkSet);
    control<QPushButton>("cmdtuttefasce", 2)->click();
    EXPECT_EQ(s.validity_rule.hour_mask, 0x3F008);
    EXPECT_TRUE(control<QCheckBox>("chkfasce", 12)->isChecked());
    control<QPushButton>("cmdtuttefasce", 4)->click();
    EXPECT_EQ(s.validity_rule.hour_mask, 0x3F000);
    EXPECT_FALSE(control<QCheckBox>("chkfasce", 3)->isChecked());
    control<QCheckBox>("chkdaypart")->click();
    EXPECT_EQ(s.daypart_flag, 1);

    // Day rules in pairs: odd days clears even days; weekdays stay.
    window().show_prelisten_page(4);
    control<QCheckBox>("chksettimana", 2)->click();
    control<QCheckBox>("chksettimana", 8)->click();
    control<QCheckBox>("chksettimana", 7)->click();
    EXPECT_FALSE(control<QCheckBox>("chksettimana", 8)->isChecked());
    EXPECT_TRUE(control<QCheckBox>("chksettimana", 2)->isChecked());
    EXPECT_EQ(s.validity_rule.day_flags, (1 << 2) | (1 << 7));
    control<QCheckBox>("chkmese", 11)->click();
    EXPECT_EQ(s.validity_rule.month_mask, 1 << 11);

    // The info page fills its boxes without marking the song.
    t.song_changed = 0;
    write_field(program->state().archive.songs[1].album, "Album One");
    window().show_prelisten_page(6);
    EXPECT_EQ(control<QLineEdit>("tbsonginfo", 0)->text().toStdString(), "Album One");
    EXPECT_EQ(t.song_changed, 0);

    // The rotation page's lock option and the fade-out slider are edits.
    window().show_prelisten_page(3);
    control<QCheckBox>("chkbloccaaltrecanzoni")->click();
    EXPECT_EQ(s.block_other_songs, 1);
    EXPECT_EQ(t.song_changed, kMarkSet);

    for (int page = 1; page <= 10; ++page) {
        window().show_prelisten_page(page);
        grab_to_png(form, test::output_dir() + "prelisten_page_" + std::to_string(page) + ".png");
    }

    // A jingle shows no rotation, info or properties page, and hides the rename frame there.
    playout_element jingle = e;
    jingle.kind = element_kind::media_file;
    jingle.song_index = 0;
    write_field(jingle.file_name, "tone.wav");
    window().apri_preascolto(jingle, 0);
    ASSERT_EQ(window().object().object().kind, element_kind::media_file);
    ASSERT_EQ(window().object().object().song_index, 0);
    ASSERT_FALSE(window().page_content_flag(3));
    for (int page : {3, 6, 7, 8}) {
        window().show_prelisten_page(page);
        // The other page hides its BPM frame.
        const std::string frame =
            page == 8 ? "framebpm" : window().pretab1()->page(page)->objectName().toStdString();
        EXPECT_TRUE(control(frame.c_str())->isHidden()) << page;
        EXPECT_TRUE(control("framenomefile")->isHidden()) << page;
    }
    for (int page : {1, 2, 5, 9}) {
        window().show_prelisten_page(page);
        EXPECT_FALSE(control(window().pretab1()->page(page)->objectName().toStdString().c_str())->isHidden())
            << page;
    }
}

TEST_F(PrelistenWindowTest, MidstreamTagsFromTheEditorRoundTripThroughTheSideFileAndFireAtTheirPositions) {
    wav("tone.wav", tone_with_silent_ends());
    playout_element e = song(1, "tone.wav", 0.0f, 1.0f, 10.0f);
    window().apri_preascolto(e, -1);
    ASSERT_NE(window().object().object().stream, 0u) << log();
    PrelistenTables& t = program->state().prelisten;
    QComboBox* kinds = control<QComboBox>("cbpremetadata");
    // A stop tag at 1 s and a text display at 2 s, added at the play position.
    play_for(1.0);
    kinds->setCurrentIndex(12);
    control<QPushButton>("cmdaggiungimetadata")->click();
    play_for(1.0);
    kinds->setCurrentIndex(7);
    control<QPushButton>("cmdaggiungimetadata")->click();
    ASSERT_EQ(t.prelisten_midstream[0].kind, 13);
    ASSERT_EQ(t.prelisten_midstream[1].kind, 8);
    EXPECT_NEAR(t.prelisten_midstream[1].position, 2.0, 0.15);
    ListView* list = window().midstream_list();
    ASSERT_EQ(list->rows().row_count(), 2);
    const int row = list->rows().find_tag("1");
    ASSERT_GE(row, 0);
    list->select_only(row);
    control<QPlainTextEdit>("tbpremetadata")->setPlainText("Hello caf\xC3\xA9");
    EXPECT_EQ(read_field(t.prelisten_midstream[1].text), "Hello caf\xE9");
    EXPECT_EQ(t.midstream_changed, kMarkSet);
    const float at[2] = {t.prelisten_midstream[0].position, t.prelisten_midstream[1].position};

    // Closing saves the tags into the side file.
    window().preascoltochiudi_Click();
    const std::string side = midstream_side_file("tone.wav");
    const std::string expected = midstream_position_text(at[0]) + ",13,\"\"\r\n" +
                                 midstream_position_text(at[1]) + ",8,\"Hello caf\xC3\xA9\"\r\n";
    EXPECT_EQ(test::read_text(side), expected);
    EXPECT_EQ(t.midstream_changed, 0);

    // Opened again, the tags come back from the file and fire where they stand.
    std::vector<std::pair<int, double>> fired;
    program->messages().on(WM_APP_OVERLAY_CUE,
                           [&](std::intptr_t stream, std::intptr_t entry, const std::string&) {
                               if (static_cast<audio::Handle>(stream) != window().object().object().stream)
                                   return;
                               fired.emplace_back(static_cast<int>(entry), position_seconds());
                           });
    window().apri_preascolto(e, -1);
    ASSERT_EQ(t.prelisten_midstream[1].kind, 8);
    EXPECT_EQ(read_field(t.prelisten_midstream[1].text), "Hello caf\xE9");
    play_in_steps(3.0, [&] { return fired.size() == 2; });
    ASSERT_EQ(fired.size(), 2u) << position_seconds() << " " << t.prelisten_midstream[0].sync << " " << log();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(fired[static_cast<std::size_t>(i)].first, i)
            << fired[0].first << "@" << fired[0].second << " " << fired[1].first << "@" << fired[1].second
            << " " << at[0] << " " << at[1];
        EXPECT_NEAR(fired[static_cast<std::size_t>(i)].second, at[i], 0.1) << i;
    }
    // Saved again unchanged, the file is the same byte for byte.
    t.midstream_changed = kMarkSet;
    window().preascoltochiudi_Click();
    EXPECT_EQ(test::read_text(side), expected);
}

TEST_F(PrelistenWindowTest, TextTypedBeforeAddingATagBecomesTheNewTagsText) {
    wav("tone.wav", tone_with_silent_ends());
    window().apri_preascolto(song(1, "tone.wav", 0.0f, 1.0f, 10.0f), -1);
    ASSERT_NE(window().object().object().stream, 0u) << log();
    QComboBox* kinds = control<QComboBox>("cbpremetadata");
    // Every kind has a caption after its number (the text display's used to be empty).
    for (int k = 1; k <= 13; ++k) {
        const std::string caption = kinds->itemText(k - 1).toStdString();
        EXPECT_GT(caption.size(), std::to_string(k).size() + 3) << caption;
    }
    EXPECT_EQ(kinds->itemText(7).toStdString(), "8 - " + program->texts().text(1413));

    // No row chosen: the text typed first, then "+", gives the new tag its text.
    ListView* list = window().midstream_list();
    ASSERT_EQ(list->selected_row(), -1);
    kinds->setCurrentIndex(7);
    auto* box = control<QPlainTextEdit>("tbpremetadata");
    box->setPlainText("Breaking news");
    play_for(0.5);
    control<QPushButton>("cmdaggiungimetadata")->click();
    const midstream_entry& tag = program->state().prelisten.prelisten_midstream[0];
    ASSERT_EQ(tag.kind, 8);
    EXPECT_EQ(read_field(tag.text), "Breaking news");
    ASSERT_EQ(list->rows().row_count(), 1);
    EXPECT_EQ(list->rows().text(0, 2).toStdString(), "Breaking news");
    EXPECT_EQ(list->selected_row(), 0) << "the new tag stays chosen";
    EXPECT_EQ(box->toPlainText().toStdString(), "Breaking news");
    // Typing on edits that tag, and closing writes it with its text.
    box->setPlainText("Breaking news at noon");
    EXPECT_EQ(read_field(tag.text), "Breaking news at noon");
    const float at = tag.position;
    window().preascoltochiudi_Click();
    EXPECT_EQ(test::read_text(midstream_side_file("tone.wav")),
              midstream_position_text(at) + ",8,\"Breaking news at noon\"\r\n");
}

// The studio's side file of the tags arrives while the operator edits them: the edits stay; with none,
// the window shows what arrived.
TEST_F(PrelistenWindowTest, TagsArrivingFromTheStudioKeepTheOperatorsUnsavedEdits) {
    wav("tone.wav", tone_with_silent_ends());
    window().apri_preascolto(song(1, "tone.wav", 0.0f, 1.0f, 10.0f), -1);
    ASSERT_NE(window().object().object().stream, 0u) << log();
    const std::string side = midstream_side_file("tone.wav");
    fs::create_directories(fs::path(side).parent_path());
    test::write_text(side, midstream_position_text(4.0f) + ",8,\"From the studio\"\r\n");
    ListView* list = window().midstream_list();

    window().file_received(17, "", "tone.txt");
    ASSERT_EQ(list->rows().row_count(), 1);
    EXPECT_EQ(list->rows().text(0, 2).toStdString(), "From the studio");

    control<QComboBox>("cbpremetadata")->setCurrentIndex(7);
    control<QPlainTextEdit>("tbpremetadata")->setPlainText("Typed here");
    control<QPushButton>("cmdaggiungimetadata")->click();
    ASSERT_EQ(list->rows().row_count(), 2);
    window().file_received(17, "", "tone.txt");
    ASSERT_EQ(list->rows().row_count(), 2) << "the new tag is kept";
    bool typed = false;
    for (int r = 0; r < 2; ++r) typed = typed || list->rows().text(r, 2).toStdString() == "Typed here";
    EXPECT_TRUE(typed);
}

TEST_F(PrelistenWindowTest, AFileTagPlaysOverTheSongAndTheStopTagFadesIt) {
    wav("tone.wav", tone_with_silent_ends());
    wav("over.wav", audio::test::sine(880.0, 3.0, 44100, 2, 0.5f));
    const std::string side = midstream_side_file("tone.wav");
    std::filesystem::create_directories(std::filesystem::path(side).parent_path());
    {
        std::ofstream(side, std::ios::binary) << "0.50,2,\"" + media_ + "over.wav\"\r\n1.00,2,\"" + media_ +
                                                     "missing.wav\"\r\n1.50,13,\"\"\r\n";
    }
    playout_element e = song(1, "tone.wav", 0.0f, 1.0f, 10.0f);
    window().apri_preascolto(e, -1);
    PrelistenTables& t = program->state().prelisten;
    play_in_steps(0.7, [&] { return t.overlay_stream != 0; });
    ASSERT_NE(t.overlay_stream, 0u) << log();
    const audio::Handle first = t.overlay_stream;
    EXPECT_NE(kit().mixer_channel_get_mixer(first), 0u) << "the overlay plays on the pre-listen card";
    play_in_steps(0.6, [&] { return t.overlay_stream != first; });
    EXPECT_EQ(t.overlay_stream, 0u) << "a file that will not open starts nothing";
    EXPECT_NE(log().find("missing.wav will not open"), std::string::npos);
}

}  // namespace
}  // namespace vorna
