// The cue preview of the pre-listen window: what each button does with the cues, which item the liner
// choice mixes in, and, in VornaStudioRemote on the offline clock with a scripted sound card, the
// liner coming in at the refrain out to the sample, both in what the card plays and in the transition
// picture (song left, liner right). Beside it, what the card plays of the midstream tags that carry
// sound (a looping bed, the date announcement) and the BPM of a click track.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/grab.h"
#include "platform/text/fixed_field.h"
#include "remote/app/app_test_support.h"
#include "remote/app/audio_subsystem.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/audio/audio_engine.h"
#include "remote/playlists/playlist_menu.h"
#include "remote/prelisten/cue_preview.h"
#include "remote/prelisten/midstream_file.h"
#include "remote/prelisten/preascolto_window.h"
#include "remote/prelisten/song_tempo.h"
#include "remote/records/spot_records.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using audio::test::Pcm;

// The cues in their record order; the media lasts 5 s past the End.
cue_points cues(float start, float intro, float ref_in, float ref_out, float outro, float end, float fade) {
    return cue_points{start, intro, ref_in, ref_out, outro, end, fade, end + 5};
}

TEST(CuePreviewPlan, EachButtonStartsWhereItsCueSaysOrDoesNothing) {
    struct Case {
        int index;
        cue_points c;
        bool go;
        double start, mix;
        std::uint32_t code;
        float view_start, view_end;
    };
    const cue_points plain = cues(0.5f, 8, 30, 60, 150, 180, 0);
    const Case cases[] = {
        {1, plain, true, 0.5, 0, 0, -1.5f, 2.5f},
        {2, plain, true, 8, 0, 0, 6, 10},
        {2, cues(0, 0, 30, 60, 150, 180, 0), false, -1, 0, 0, 0, 0},
        {3, cues(0, 8, 1.5f, 60, 150, 180, 0), false, -1, 0, 0, 0, 0},
        {4, plain, true, 58, 60, sync_code::cue_fade_to_zero, 58, 62},
        {4, cues(0, 8, 1, 1.5f, 150, 180, 0), false, -1, 0, 0, 0, 0},  // refrain out 1.5 s: nothing
        {5, plain, true, 148, 150, sync_code::cue_duck, 148, 152},
        {5, cues(0, 8, 30, 60, 7, 180, 0), false, -1, 0, 0, 0, 0},  // Outro before the Intro
        {6, cues(0, 8, 30, 60, 150, 180, -3), true, 175, 177, sync_code::cue_fade_out, 178, 182},
        {6, cues(0, 8, 30, 60, 150, 180, 2), true, 178, 180, sync_code::cue_fade_out, 178, 184},
        {6, cues(0, 0, 0, 0, 0, 1.5f, 0), false, -1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.index << " start " << c.start);
        const CuePreviewPlan p = plan_cue_preview(c.index, c.c, true);
        EXPECT_EQ(p.go, c.go);
        if (!c.go) continue;
        EXPECT_NEAR(p.start, c.start, 1e-4);
        EXPECT_NEAR(p.mix_point, c.mix, 1e-4);
        EXPECT_EQ(p.code, c.code);
        EXPECT_NEAR(p.view_start, c.view_start, 1e-4);
        EXPECT_NEAR(p.view_end, c.view_end, 1e-4);
    }
    // Off the device the buttons around a cue only stop what plays over the song.
    const CuePreviewPlan off = plan_cue_preview(4, plain, false);
    EXPECT_TRUE(off.go);
    EXPECT_LT(off.start, 0);
}

TEST(CuePreviewPlan, TheLinerChoiceNamesTheItemMixedIn) {
    std::vector<liner_set> sets(21);
    write_field(sets[2].name, "Morning  ");
    sets[2].elements[1].kind = element_kind::media_file;
    write_field(sets[2].elements[1].file_name, "refout.mp3");
    sets[2].elements[2].kind = element_kind::song;  // not a liner file: never used
    sets[5].elements[3].kind = element_kind::media_file;
    const std::span<const liner_set, 21> all(sets.data(), 21);
    EXPECT_EQ(liner_combo_items(all, "Next"),
              (std::vector<std::pair<std::string, int>>{
                  {"--", 0}, {"2 - Morning", 2}, {"5 - ", 5}, {"Loop", 21}, {"Next", 22}}));

    playout_element song{};
    song.kind = element_kind::song;
    song.stream = 77;
    write_field(song.file_name, "song.mp3");
    std::vector<playout_element> edited(514);
    edited[4].kind = element_kind::media_file;
    write_field(edited[4].file_name, "next.mp3");
    edited[4].stream = 9;

    EXPECT_EQ(read_field(overlay_for_choice(4, 2, all, song, 1, 3, edited).file_name), "refout.mp3");
    EXPECT_EQ(overlay_for_choice(5, 2, all, song, 1, 3, edited).kind, element_kind::empty);
    const playout_element loop = overlay_for_choice(4, 21, all, song, 0, 0, edited);
    EXPECT_EQ(read_field(loop.file_name), "song.mp3");
    EXPECT_EQ(loop.stream, 0u);
    EXPECT_EQ(loop.element_properties.start_mode, 2);
    EXPECT_EQ(overlay_for_choice(5, 21, all, song, 0, 0, edited).element_properties.start_mode, 1);
    EXPECT_EQ(overlay_for_choice(6, 21, all, song, 0, 0, edited).element_properties.start_mode, 0);
    const playout_element next = overlay_for_choice(6, 22, all, song, 1, 3, edited);
    EXPECT_EQ(read_field(next.file_name), "next.mp3");
    EXPECT_EQ(next.stream, 0u);
    EXPECT_EQ(overlay_for_choice(6, 22, all, song, 2, 3, edited).kind, element_kind::empty);  // live list
}

class CuePreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<test::TempFolder>("cuepreview");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(folder_->path() + "settings"));
        media_ = test::make_short_folder("vcp");
        if (sound_card_) backend_.set_endpoints({audio::test::endpoint("Speakers", false, true, 44100, 2)});
        program_ = std::make_unique<test::StartedProgram>(
            folder_->path() + "app/", &backend_, true, [](ProgramOptions& o) { apply_program_settings(o); });
        ASSERT_TRUE(program_->started());
        window_ = dynamic_cast<PreascoltoWindow*>((*program_)->ports().find<PrelistenWindow>());
        ASSERT_NE(window_, nullptr);
        engine_ = (*program_)->part<ProgramAudio>()->engine();
    }
    void TearDown() override {
        program_.reset();
        fs::remove_all(media_);
    }
    PreascoltoWindow& window() { return *window_; }
    audio::AudioKit& kit() { return engine_->kit(); }
    RemoteState& state() { return (**program_).state(); }
    playout_element media_element(const std::string& name, const Pcm& pcm) {
        audio::test::write_wav(media_ + name, pcm);
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.second_text, media_);
        write_field(e.file_name, name);
        return e;
    }
    // What the sound card plays in the next `seconds` (the kit's offline clock runs as it takes it);
    // without one, what the pre-listen card's mixer gives the null output.
    Pcm play_for(double seconds) {
        Pcm out;
        std::vector<float> block(441 * 2);
        if (!sound_card_ && !heard_.opens.load())
            EXPECT_NE(kit().sink_attach(state().audio.vornacard[card_index::prelisten_output].mixerhandle,
                                        &heard_, 0),
                      0u);
        for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); ++i) {
            kit().advance(0.01);
            if (!sound_card_) continue;
            backend_.pull("out:Speakers", block.data(), 441);
            out.samples.insert(out.samples.end(), block.begin(), block.end());
        }
        return sound_card_ ? out : heard_.take();
    }
    // What the card plays in the next `seconds`, the posted messages (the tags' cues) handled as it goes:
    // after each step the syncs that fired have run on the kit's relay thread.
    Pcm play_with_events(double seconds) {
        Pcm heard;
        for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); ++i) {
            const Pcm block = play_for(0.01);
            heard.samples.insert(heard.samples.end(), block.samples.begin(), block.samples.end());
            kit().flush_syncs();
            QCoreApplication::processEvents();
        }
        return heard;
    }
    static float peak(const Pcm& pcm, double from, double to) {
        float p = 0;
        for (auto f = static_cast<std::int64_t>(from * 44100); f < static_cast<std::int64_t>(to * 44100); ++f)
            p = std::max(p, std::abs(pcm.at(f, 0)));
        return p;
    }
    void tags_of(const std::string& media, const std::string& lines) {
        const std::string side = midstream_side_file(media);
        fs::create_directories(fs::path(side).parent_path());
        std::ofstream(side, std::ios::binary) << lines;
        state().config.studio_settings->default_volume = 1.0f;  // the overlay level
        state().config.studio_settings->default_fade_seconds = 0.5f;
    }
    static std::int64_t first_above(const Pcm& pcm, int chan, std::int64_t from, float level) {
        for (std::int64_t f = from; f < pcm.frames(); ++f)
            if (std::abs(pcm.at(f, chan)) > level) return f;
        return -1;
    }

    void liner_comes_in_at_the_refrain_out();

    bool sound_card_ = true;            // false: the scripted sound system lists no device
    audio::test::RecordingSink heard_;  // what the pre-listen card gives the null output
    audio::ScriptedAudioBackend backend_;
    std::unique_ptr<test::TempFolder> folder_;
    std::string media_;
    std::unique_ptr<test::StartedProgram> program_;
    PreascoltoWindow* window_ = nullptr;
    RemoteAudioEngine* engine_ = nullptr;
};

// A machine without a sound card: the pre-listen card plays on the kit's null output.
class CuePreviewOnTheNullOutputTest : public CuePreviewTest {
protected:
    void SetUp() override {
        sound_card_ = false;
        CuePreviewTest::SetUp();
    }
};

// A song of silence with one click where its preview starts (3 s, 2 s before its refrain out at 5 s)
// and a liner of a steady level: the card plays the liner exactly 2 s after the click, and the
// transition picture has the click on the left at its start and the liner on the right from 2 s on.
TEST_F(CuePreviewTest, TheLinerComesInAtTheRefrainOutToTheSample) { liner_comes_in_at_the_refrain_out(); }

TEST_F(CuePreviewOnTheNullOutputTest, TheLinerComesInAtTheRefrainOutToTheSample) {
    ASSERT_EQ(state().audio.vornacard[card_index::prelisten_output].card_device_code,
              engine_->core().null_output_code());
    liner_comes_in_at_the_refrain_out();
}

void CuePreviewTest::liner_comes_in_at_the_refrain_out() {
    const playout_element song =
        media_element("song.wav", audio::test::clicks({3 * 44100}, 10.0, 44100, 2, 0.9f));
    Pcm level;
    level.samples.assign(3 * 44100 * 2, 0.5f);
    liner_set& set = state().breaks.liner_sets[1];
    write_field(set.name, "Drive");
    set.elements[1] = media_element("liner.wav", level);

    window().apri_preascolto(song, 0);
    playout_element& o = window().object().object();
    ASSERT_NE(o.stream, 0u);
    o.cue_points = cues(0, 1, 2.5f, 5, 0, 10, 0);
    auto* combo = find_control<QComboBox>(window().window(), "cbvirgolapreascolto");
    ASSERT_NE(combo, nullptr);
    window().fill_liner_combo();
    ASSERT_GE(combo->findData(1), 0);
    combo->setCurrentIndex(combo->findData(1));
    window().cbvirgolapreascolto_Click();
    EXPECT_EQ(state().config.settings->prelisten_liner_choice, 1);

    QTest::mouseClick(find_control<QPushButton>(window().window(), "cmdpreascolto1", 4), Qt::LeftButton);
    EXPECT_NE(o.sync_handle, 0u);
    const Pcm heard = play_for(3.0);
    const std::int64_t click = first_above(heard, 0, 0, 0.3f);
    ASSERT_GE(click, 0);
    EXPECT_EQ(first_above(heard, 1, click + 1, 0.3f) - click, 2 * 44100);

    // The transition picture is drawn in the waveform (song above, liner below).
    test::pump_until([&] { return !window().waveform_picture().isNull(); }, 5000);
    EXPECT_TRUE(grab_to_png(window().window(), test::output_dir() + "prelisten_cue_preview.png"));
    // The picture the press made has gone to the waveform; the same junction is made again to be read.
    ASSERT_NE(window().object().tables().transition_mixer, 0u);
    CuePreview again(window().object(), state().breaks.liner_sets.all(), state().lists.edit_list.all(),
                     state().config.settings->prelisten_liner_choice);
    ASSERT_TRUE(again.prelisten_transition(5.0, 3.0));
    const audio::Handle picture = window().object().tables().transition_mixer;
    const Pcm junction = audio::test::read_frames(kit(), picture, 3 * 44100);
    EXPECT_EQ(first_above(junction, 0, 0, 0.3f), 0);          // the song from the picture's start
    EXPECT_EQ(first_above(junction, 0, 1, 0.1f), -1);         // the liner is not on the left
    EXPECT_EQ(first_above(junction, 1, 0, 0.1f), 2 * 44100);  // the liner on the right from the mix point

    // The stop button frees the item and the picture.
    QTest::mouseClick(find_control<QPushButton>(window().window(), "cmdpreascolto1", 0), Qt::LeftButton);
    EXPECT_EQ(window().object().tables().transition_mixer, 0u);
    EXPECT_EQ(kit().channel_get_device(picture), -1);
}

// The refrain-out button with its cue at 1.5 s changes nothing: no sync, the stream where it was.
TEST_F(CuePreviewTest, ARefrainOutTooEarlyDoesNothingAtAll) {
    window().apri_preascolto(media_element("early.wav", audio::test::silence(6.0)), 0);
    playout_element& o = window().object().object();
    ASSERT_NE(o.stream, 0u);
    o.cue_points = cues(0, 0.5f, 1, 1.5f, 0, 6, 0);
    kit().channel_set_position(o.stream, kit().channel_seconds_to_bytes(o.stream, 4.0));
    QTest::mouseClick(find_control<QPushButton>(window().window(), "cmdpreascolto1", 4), Qt::LeftButton);
    EXPECT_EQ(o.sync_handle, 0u);
    EXPECT_EQ(kit().mixer_channel_get_mixer(o.stream), 0u);
    EXPECT_NEAR(kit().channel_bytes_to_seconds(o.stream, kit().channel_get_position(o.stream)), 4.0, 1e-6);
}

// A bed tag (kind 12) of a silent song: the short bed loops on under the song until its stop tag.
TEST_F(CuePreviewTest, ABedTagLoopsOverThePrelistenedSongUntilItsStopTag) {
    const playout_element song = media_element("quiet.wav", audio::test::silence(4.0));
    media_element("bed.wav", audio::test::sine(440, 0.3, 44100, 2, 0.5f));
    tags_of("quiet.wav", "0.20,12,\"" + media_ + "bed.wav\"\r\n2.00,13,\"\"\r\n");
    window().apri_preascolto(song, -1);
    const Pcm heard = play_with_events(4.0);
    EXPECT_GT(peak(heard, 0.2, 0.6), 0.1) << "the bed from its tag";
    EXPECT_GT(peak(heard, 1.2, 1.8), 0.1) << "the 0.3 s bed still sounds a second later";
    EXPECT_LT(peak(heard, 3.5, 4.0), 0.01) << "the stop tag faded it";
    EXPECT_NE(test::read_text(debug_log_path()).find("lanciabasevoicetrackpreascolto: "), std::string::npos);
}

// A date-announcement tag (kind 5) plays today's announcement file over the song; yesterday's is
// deleted first.
TEST_F(CuePreviewTest, ADateTagPlaysTodaysAnnouncementOverTheSong) {
    const playout_element song = media_element("quiet.wav", audio::test::silence(2.0));
    const std::string folder = app_folder() + "Download/AudioFiles/";
    fs::create_directories(folder);
    const std::string name = (**program_).texts().text(58);
    audio::test::write_wav(folder + name + " today.wav", audio::test::sine(440, 1.0, 44100, 2, 0.5f));
    audio::test::write_wav(folder + name + " old.wav", audio::test::sine(440, 1.0, 44100, 2, 0.5f));
    fs::last_write_time(folder + name + " old.wav",
                        fs::file_time_type::clock::now() - std::chrono::hours(30));
    tags_of("quiet.wav", "0.50,5,\"\"\r\n");
    window().apri_preascolto(song, -1);
    const Pcm heard = play_with_events(2.0);
    EXPECT_LT(peak(heard, 0.0, 0.4), 0.01);
    EXPECT_GT(peak(heard, 0.6, 1.4), 0.1) << "the announcement from its tag";
    EXPECT_FALSE(fs::exists(folder + name + " old.wav"));
    EXPECT_TRUE(fs::exists(folder + name + " today.wav"));
}

// The next item of a song opened from a row of the edited playlist is the row after that one, also
// when an earlier row holds the same file; opened from elsewhere the song has no list row.
TEST_F(CuePreviewTest, TheNextItemIsTheRowAfterTheOneTheSongWasOpenedFrom) {
    const playout_element song = media_element("song.wav", audio::test::silence(10.0));
    auto& edit = state().lists.edit_list;
    edit[2] = song;
    edit[3] = media_element("third.wav", audio::test::silence(3.0));
    edit[4] = song;
    edit[5] = media_element("fifth.wav", audio::test::silence(3.0));
    // The playlist views open the clicked row's element through the playlist menu's pre-listen.
    state().lists.current_list = 1;
    state().lists.insert_position = 4;
    state().lists.element_template[3] = edit[4];
    ProgramPlaylists* playlists = (*program_)->part<ProgramPlaylists>();
    ASSERT_NE(playlists, nullptr);
    playlists->menu()->playlistmenu(25);
    PrelistenTables& t = window().object().tables();
    EXPECT_EQ(t.source_list, 1);
    EXPECT_EQ(t.source_position, 4);
    playout_element& o = window().object().object();
    ASSERT_NE(o.stream, 0u);
    o.cue_points = cues(0, 1, 2.5f, 5, 0, 8, 0);
    state().config.settings->prelisten_liner_choice = 22;
    QTest::mouseClick(find_control<QPushButton>(window().window(), "cmdpreascolto1", 4), Qt::LeftButton);
    EXPECT_EQ(read_field(window().object().player()->play().announcement.file_name), "fifth.wav");
    QTest::mouseClick(find_control<QPushButton>(window().window(), "cmdpreascolto1", 0), Qt::LeftButton);

    // The song list's pre-listen names no row: the source is gone with the next opening.
    window().apri_preascolto(song, 0);
    EXPECT_EQ(t.source_list, 0);
    EXPECT_EQ(t.source_position, 0);
}

// A time-announcement tag (kind 4) without this minute's file asks the studio and plays the file when
// it arrives, while its song still plays.
TEST_F(CuePreviewTest, ATimeAnnouncementThatArrivesLaterPlaysWhileItsSongPlays) {
    const playout_element song = media_element("quiet.wav", audio::test::silence(3.0));
    const std::string folder = app_folder() + "Download/AudioFiles/";
    fs::create_directories(folder);
    const std::string name = (**program_).texts().text(115);
    tags_of("quiet.wav", "0.30,4,\"\"\r\n");
    window().apri_preascolto(song, -1);
    const Pcm before = play_with_events(1.0);
    EXPECT_LT(peak(before, 0.0, 1.0), 0.01) << "nothing to play yet";
    audio::test::write_wav(folder + name + ".wav", audio::test::sine(440, 1.0, 44100, 2, 0.5f));
    ASSERT_TRUE((**program_).received_files().handle(4, folder, name));
    const Pcm after = play_with_events(1.0);
    EXPECT_GT(peak(after, 0.1, 0.9), 0.1) << "the announcement once it is here";
}

// The BPM of a 120-BPM click track, detected from the point the range choice names; the Start cue
// when that point lies in the last 10 s.
TEST_F(CuePreviewTest, TheBpmOfAClickTrackIsDetectedFromTheChosenPoint) {
    cue_points c = cues(1, 5, 12, 20, 0, 30, 0);
    EXPECT_EQ(bpm_detection_point(c, 0, 0), 1);
    EXPECT_EQ(bpm_detection_point(c, 0, 2), 12);
    EXPECT_EQ(bpm_detection_point(c, 25, 3), 1) << "within 10 s of the End";
    EXPECT_EQ(bpm_detection_point(cues(0, 0, 0, 0, 0, 90, 0), 0, 1), 60);
    audio::test::write_wav(media_ + "clicks.wav", audio::test::click_track(120, 30));
    std::vector<std::string> shown;
    EXPECT_NEAR(ottienibpm(kit(), media_ + "clicks.wav", 5, {}), 120, 1);
    EXPECT_EQ(
        ottienibpm(kit(), media_ + "missing.wav", 5,
                   [&](const std::string& title, const std::string& text) { shown.push_back(title + text); }),
        0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Position: 5"), std::string::npos);
}

}  // namespace
}  // namespace vorna
