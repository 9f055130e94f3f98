// VornaStudioRemote as an operator uses it in the demo: the wired program on this machine's sound system
// (no sound card: the kit's null output), logged in to the demo studio of the simulator with its media,
// as scripts/run --demo starts them, the installation settings naming a test input. One table of what
// the operator does, each row with what the operator gets: the pre-listen of a demo song plays on the
// null output and its cue preview mixes the liner in; the recorder says there is no input and makes no
// file, then records a take of the test input; a random-song request is resolved into a song; a song
// import reaches the archive and the studio; the demo playlist's podcast has its length; the texts name
// their own things; the speech, the empty live list's save and the generator without templates say why
// they do nothing; the midstream tag editor keeps the text typed before "+".
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "platform/audio/audio_kit.h"
#include "platform/audio/audio_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/tags/media_files.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/app/audio_subsystem.h"
#include "remote/app/media_subsystem.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/podcast_subsystem.h"
#include "remote/app/prelisten_subsystem.h"
#include "remote/app/rotation_subsystem.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/audio/manual_recorder.h"
#include "remote/audio/recorder_window.h"
#include "remote/main/main_window.h"
#include "remote/media/speech_window.h"
#include "remote/playlists/insert_popups.h"
#include "remote/playlists/live_list_window.h"
#include "remote/playlists/playlist_editor_window.h"
#include "remote/podcast/podcast_panel.h"
#include "remote/podcast/podcast_renderer.h"
#include "remote/podcast/podcast_window.h"
#include "remote/prelisten/preascolto_window.h"
#include "remote/records/command_codes.h"
#include "remote/rotation/random_song_window.h"
#include "remote/settings/allerta_window.h"
#include "remote/settings/message_window.h"
#include "remote/songs/song_import_window.h"
#include "remote/songs/song_importer.h"
#include "support/demo_studio.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Every message the operator is told, in turn, also shown in the program's message window.
class ToldMessages final : public MessagePresenter {
public:
    explicit ToldMessages(MessagePresenter* window) : window_(window) {}
    MessageStyle style() const override { return window_->style(); }
    void present(const ShownMessage& m) override {
        told.push_back(m.label);
        window_->present(m);
    }
    // The messages since `from` joined, one a line.
    std::string since(std::size_t from) const {
        std::string out;
        for (std::size_t i = from; i < told.size(); ++i) out += told[i] + "\n";
        return out;
    }
    std::vector<std::string> told;

private:
    MessagePresenter* window_;
};

// The seconds of audio a file holds, read with the program's own decoder.
double file_seconds(audio::AudioKit& kit, const std::string& path) {
    const audio::Handle h = kit.stream_create_file(path, 0, 0, audio::stream_decode | audio::stream_float);
    if (h == 0) return -1;
    const double seconds = static_cast<double>(audio::test::read_all(kit, h).frames()) / 44100.0;
    kit.channel_free(h);
    return seconds;
}

class OperatorWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_directory(VORNA_STUDIOSIM_DEMO_MEDIA_DIR)) << "the build makes the demo's media";
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("walk");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(folder_->path() + "settings"));
        previous_app_ = app_folder();
        short_ = test::make_short_folder("vwk");  // the encoders take paths of 127 characters
        app_ = short_ + "app/";
        media_ = short_ + "media/";
        fs::create_directories(app_);
        fs::create_directories(media_);
        test::write_text(app_ + "VornaStudioRemote.ini", "[Audio]\nTestInput=tone 440 3\n");

        sim = test::start_demo_studio_with_media(false);

        // As scripts/run --demo starts it: the panel filled with the simulator's port, connected at once.
        ProgramOptions o = test::quiet_program_options(app_);
        o.demo_connect = true;
        o.demo_port = static_cast<std::uint16_t>(sim->port());
        o.chooser_dialogs = [this](QWidget*) { return std::make_unique<test::AnsweringDialogs>(&chosen_); };
        o.ask_yes_no = [](const std::string&, const std::string&) { return true; };  // the operator's Yes
        program = make_remote_program(std::move(o));
        ASSERT_TRUE(program->start());
        told_ = std::make_unique<ToldMessages>(program->message_window());
        set_message_presenter(told_.get());
        win = program->main_window();
        win->form()->resize(1400, 900);
        win->form()->show();
        ASSERT_TRUE(test::demo_login_arrives(*program, app_)) << log();
        playlists = program->ports().find<ProgramPlaylists>();
        audio = program->part<ProgramAudio>();
        ASSERT_TRUE(playlists && audio);
        // The demo playlist loaded on the editor's page.
        win->show_page(2);
        ASSERT_TRUE(playlists->load_edit_list("", "edit_list.vornap").has_value()) << log();
        test::pump();
        ASSERT_EQ(edit_view()->rows().row_count(), 8) << "seven elements and the end-of-list row";
    }
    void TearDown() override {
        if (told_) remove_message_presenter(told_.get());
        program.reset();
        told_.reset();
        sim.reset();
        set_app_folder(previous_app_);
        if (!short_.empty()) fs::remove_all(short_);
    }

    std::string log() const { return test::read_text(debug_log_path()); }
    std::string text(int n) { return program->texts().text(n); }
    RemoteState& state() { return program->state(); }
    audio::AudioKit& kit() { return audio->engine()->kit(); }
    ListView* edit_view() { return program->playlistview()(1); }
    // A click on a command button's icon, as the operator's.
    void click(int number) {
        CommandButton* b = program->command_bars().button(number);
        ASSERT_NE(b, nullptr) << number;
        QTest::mouseClick(b->icon(), Qt::LeftButton);
        test::pump();
    }
    QPoint row_point(int row, int column) {
        ListView* v = edit_view();
        v->scrollTo(v->model()->index(row, column));
        return v->visualRect(v->model()->index(row, column)).center();
    }
    // A double click on the description of row `row` of the edited playlist: the insert tiles.
    Form* insert_tiles_at(int row) {
        QTest::mouseDClick(edit_view()->viewport(), Qt::LeftButton, {}, row_point(row, 2));
        test::pump();
        return shown_tiles(false);
    }
    // A right click on row `row`: the edit tiles (once the list's timer has run).
    Form* edit_tiles_at(int row) {
        const QPoint p = row_point(row, 2);
        QTest::mouseClick(edit_view()->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseClick(edit_view()->viewport(), Qt::RightButton, {}, p);
        test::pump_until([&] { return shown_tiles(true) != nullptr; });
        return shown_tiles(true);
    }
    // The insert or edit tiles when they are on screen.
    Form* shown_tiles(bool edit) {
        InsertPopupWindows* popups = playlists->popup_windows();
        Form* tiles = !popups ? nullptr : edit ? popups->frmrimozione() : popups->frminserimento();
        return tiles && tiles->isVisible() ? tiles : nullptr;
    }
    void press_tile(Form* tiles, int tile) {
        auto* icon = find_control<CommandIcon>(tiles, "cmdinserimento", tile);
        ASSERT_NE(icon, nullptr) << tile;
        QTest::mouseClick(icon, Qt::LeftButton);
        test::pump();
    }
    // The visible question box, answered with the button of that caption.
    bool answer_question(const std::string& caption) {
        QMessageBox* box = nullptr;
        test::pump_until([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(top); b && b->isVisible()) box = b;
            return box != nullptr;
        });
        if (!box) return false;
        for (QAbstractButton* b : box->buttons())
            if (from_qstring(b->text()) == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                test::pump();
                return true;
            }
        return false;
    }
    void choose(QComboBox* c, int data) {
        const int at = c->findData(data);
        ASSERT_GE(at, 0) << data;
        c->setCurrentIndex(at);
        emit c->activated(at);
        test::pump();
    }
    // The seconds of a time label ("-:--:02": the hours and minutes hidden while they are zero).
    static int shown_seconds(const QLabel* label) {
        const QString t = label ? label->text() : QString();
        return t.mid(t.lastIndexOf(':') + 1).toInt();
    }
    // A deviation from what the action must give: the row fails on it whatever else it got.
    static std::string fault(const std::string& what) { return " FAULT: " + what + ";"; }
    int edit_rows() {
        int n = 0;
        while (n < 512 && state().lists.edit_list[static_cast<std::size_t>(n + 1)].kind) ++n;
        return n;
    }
    void screenshot(QWidget* w, const std::string& name) {
        test::pump();
        EXPECT_TRUE(grab_to_png(w, test::output_dir() + "operator_walk_" + name + ".png"));
    }

public:
    // ---- the actions (each returns what the operator got) -------------------------------------------

    // The pre-listen window when it is open on the screen, nullptr when it is not.
    PreascoltoWindow* shown_prelisten() {
        ProgramPrelisten* part = program->part<ProgramPrelisten>();
        PreascoltoWindow* w = part ? part->window() : nullptr;
        return w && w->window() && w->window()->isVisible() ? w : nullptr;
    }

    // Right click on the first song of the demo playlist, "Pre-listen": the song plays on the null
    // output and the position shown moves on.
    std::string prelisten_a_demo_song() {
        Form* tiles = edit_tiles_at(0);
        if (!tiles) return "no edit tiles";
        press_tile(tiles, 25);
        PreascoltoWindow* shown_window = shown_prelisten();
        if (!shown_window) return "no pre-listen window";
        PreascoltoWindow& w = *shown_window;
        auto* position = find_control<QLabel>(w.window(), "lbpreascolto1", 0);
        const auto shown = [&] { return position ? from_qstring(position->text()) : std::string(); };
        const bool moved = test::pump_until([&] { return shown_seconds(position) >= 2; }, 10000);
        screenshot(w.window(), "prelisten");
        const card_record& card = state().audio.vornacard[card_index::prelisten_output];
        std::string out = read_field(w.object().object().file_name) + " plays";
        if (card.card_device_code != audio->engine()->core().null_output_code()) out += fault("not on the null output");
        if (!moved) out += fault("the position stays at " + shown());
        return out;
    }

    // In the open pre-listen window, the liner set chosen and the cue preview at the Outro: the song
    // goes back to 2 s before its Outro and the liner is mixed in there.
    std::string cue_preview_at_the_outro() {
        PreascoltoWindow* shown_window = shown_prelisten();
        if (!shown_window) return "no pre-listen window";
        PreascoltoWindow& w = *shown_window;
        auto* liners = find_control<QComboBox>(w.window(), "cbvirgolapreascolto");
        w.fill_liner_combo();
        const int set = liners->findData(1);
        if (set < 0) return "no liner set to choose";
        liners->setCurrentIndex(set);
        w.cbvirgolapreascolto_Click();
        const playout_element& o = w.object().object();
        const float outro = o.cue_points.outro;
        auto* button = find_control<QPushButton>(w.window(), "cmdpreascolto1", 5);
        QTest::mouseClick(button, Qt::LeftButton);
        test::pump();
        const auto position = [&] {
            return kit().channel_bytes_to_seconds(o.stream, kit().channel_get_position(o.stream));
        };
        std::string out;
        if (std::abs(position() - (outro - 2)) > 0.5) out += fault("starts at " + std::to_string(position()));
        // The first press asks the studio for the liner; the press once it is here mixes it in.
        const playout_element& liner = audio->engine()->core().play().announcement;
        if (liner.stream == 0) {
            const std::string arrives = app_ + "Download/AudioFiles/" + read_field(liner.file_name);
            if (!test::pump_until([&] { return fs::exists(arrives); }, 10000)) return out + "no " + arrives;
            QTest::mouseClick(button, Qt::LeftButton);
            test::pump();
        }
        if (liner.stream == 0) return out + "no liner";
        const auto liner_position = [&] {
            return kit().channel_bytes_to_seconds(liner.stream, kit().channel_get_position(liner.stream));
        };
        const bool mixed = test::pump_until([&] { return liner_position() > 0; }, 10000);
        out += read_field(liner.file_name) + (mixed ? " comes in at the Outro" : " never plays");
        // Where the song was when the liner came in.
        const double came_in = position() - liner_position();
        if (mixed && std::abs(came_in - outro) > 0.25) out += fault("the liner came in at " + std::to_string(came_in));
        screenshot(w.window(), "cue_preview");
        return out;
    }

    // The end-of-list row's insert tiles, "Recorder", Record: the recorder's own input is nothing on
    // this machine, so it says so and makes no file.
    std::string record_without_an_input() {
        Form* tiles = insert_tiles_at(edit_rows());
        if (!tiles) return "no insert tiles";
        press_tile(tiles, 15);
        RecorderWindow* w = audio->recorder_window();
        if (!w || !w->form()->isVisible()) return "no recorder window";
        choose(w->form()->control<QComboBox>("listaprofilirecm"), 23);  // MP3 128k
        chosen_ = {media_ + "nothing"};
        QTest::mouseClick(w->button(154)->icon(), Qt::LeftButton);
        test::pump();
        const std::size_t from = told_->told.size();
        QTest::mouseClick(w->button(150)->icon(), Qt::LeftButton);
        test::pump();
        std::string out = told_->since(from);
        if (audio->recorder()->recording()) out += fault("recording");
        if (fs::exists(media_ + "nothing.mp3")) out += fault("a file was made");
        return out;
    }

    // In the open recorder, the test input chosen and Record, Stop after 2 s and Insert: a file as long
    // as the take shown, in the playlist at the end-of-list row.
    std::string record_the_test_input() {
        RecorderWindow* w = audio->recorder_window();
        if (!w || !w->form()->isVisible()) return "no recorder window";
        auto* inputs = w->form()->control<QComboBox>("cbaudioselect", 8);
        const int test_input = inputs->findText("Vorna test input", Qt::MatchContains);
        if (test_input < 0) return "no test input offered";
        inputs->setCurrentIndex(test_input);
        emit inputs->activated(test_input);
        test::pump();
        chosen_ = {media_ + "take"};
        QTest::mouseClick(w->button(154)->icon(), Qt::LeftButton);
        test::pump();
        QTest::mouseClick(w->button(150)->icon(), Qt::LeftButton);
        test::pump();
        if (!audio->recorder()->recording()) return "not recording: " + log().substr(log().size() - 400);
        auto* length = w->form()->control<QLabel>("recmdurata");
        if (!test::pump_until([&] { return shown_seconds(length) >= 2; }, 15000))
            return "the take's length shows " + from_qstring(length->text());
        screenshot(w->form(), "recorder");
        const int rows = edit_rows();
        QTest::mouseClick(w->button(156)->icon(), Qt::LeftButton);  // stop and insert
        test::pump();
        const double seconds = file_seconds(kit(), media_ + "take.mp3");
        std::string out = "take.mp3 of " + std::to_string(std::lround(seconds)) + " s";
        const playout_element& placed = state().lists.edit_list[static_cast<std::size_t>(rows + 1)];
        if (read_field(placed.file_name) == "take.mp3")
            out += " in the playlist";
        return out;
    }

    // The end-of-list row's insert tiles, "Random song": the window counts the five demo songs; its
    // request goes into the list, and "Resolve random songs" puts a song in its place.
    std::string resolve_a_random_song() {
        Form* tiles = insert_tiles_at(edit_rows());
        if (!tiles) return "no insert tiles";
        const int place = edit_rows() + 1;
        press_tile(tiles, 10);
        RandomSongWindow& w = program->part<ProgramRotation>()->song_window();
        if (!w.frmcanzonecasuale() || !w.frmcanzonecasuale()->isVisible()) return "no random-song window";
        std::string out = "valid " + from_qstring(w.count_label()->text());
        screenshot(w.frmcanzonecasuale(), "random_song");
        click(161);
        const playout_element& e = state().lists.edit_list[static_cast<std::size_t>(place)];
        if (e.kind != element_kind::genre_request) return out + ", no request in the list";
        click(60);
        if (!answer_question(text(503))) out += ", no question";  // the list's changes are not saved first
        test::pump_until([&] { return e.kind == element_kind::song; }, 5000);
        if (e.kind != element_kind::song) return out + ", the request stays: " + told_->since(0);
        return out + ", resolved into " + from_qstring(edit_view()->rows().text(place - 1, 2));
    }

    // On the song archive's page (its count in the main window's title), menu "Import songs" on a
    // folder with a tagged MP3, then "Send now": the song joins the demo archive and the count, its
    // record and its file reach the studio.
    std::string import_a_song() {
        win->show_page(1);
        const auto title = [&] { return from_qstring(win->form()->windowTitle()); };
        const auto title_counts = [&](int songs) {
            return test::pump_until(
                [&] { return title().find(text(70) + ": " + std::to_string(songs) + " ") != std::string::npos; },
                3000);
        };
        std::string out = title_counts(5) ? "" : fault("the title reads " + title());
        fs::create_directories(media_ + "import/");
        const std::string file = media_ + "import/Sunrise.mp3";
        test::make_tone(file, {"-metadata", "artist=Dawn Band", "-metadata", "title=Sunrise"}, 2.0);
        ProgramSongArchive* songs = program->part<ProgramSongArchive>();
        if (!program->menu_commands().handle(200)) return "no import menu";
        SongImportWindow* w = songs->import_window();
        QTest::mouseClick(w->source_option(0), Qt::LeftButton);
        chosen_ = {media_ + "import/"};
        const std::size_t from = told_->told.size();
        QTest::mouseClick(w->start_button(), Qt::LeftButton);
        test::pump_until([&] { return told_->told.size() > from && !songs->importer()->running(); }, 30000);
        out += std::to_string(state().archive.song_count) + " songs";
        if (!title_counts(6)) out += fault("the title reads " + title());
        find_control<QPushButton>(win->form(), "cmdtermina")->click();
        const bool uploaded = test::pump_until([&] { return sim->upload("Sunrise.mp3").has_value(); }, 20000);
        out += uploaded ? ", Sunrise.mp3 uploaded" : ", nothing uploaded";
        return out + "; " + told_->since(from);
    }

    // Page 2, "Podcast": the output folder, MP3 and "Create podcast" on the demo playlist: a file of
    // the length of what can be played (the stream is out of reach and left out, and said so).
    std::string podcast_of_the_demo_playlist() {
        if (!playlists->load_edit_list("", "edit_list.vornap")) return "the demo playlist does not load";
        float playable = 0;
        for (int p = 1; p <= 512 && state().lists.edit_list[static_cast<std::size_t>(p)].kind; ++p) {
            const playout_element& e = state().lists.edit_list[static_cast<std::size_t>(p)];
            if (e.kind == element_kind::song || e.kind == element_kind::media_file) playable += e.duration;
        }
        win->show_page(2);
        ProgramPodcast* podcast = program->part<ProgramPodcast>();
        // The folder as the chooser gives it; the whole list, no name options; MP3 128k at 4X.
        const std::string out_folder = media_ + "podcast/";
        fs::create_directories(out_folder);
        write_field(state().config.settings->podcast_folder, out_folder);
        state().config.settings->podcast_count = state().config.settings->podcast_options = 0;
        podcast->window()->show_settings();
        choose(find_control<QComboBox>(podcast->window(), "cbcfgcodecpodcast"), 23);
        auto* speed = find_control<QComboBox>(podcast->window(), "cbcfgpodcastvelocita");
        speed->setCurrentIndex(1);
        emit speed->activated(1);
        const std::size_t from = told_->told.size();
        podcast->window()->okcreapodcast()->click();
        if (!test::pump_until([&] { return !podcast->panel()->rendering(); }, 120000)) return "still rendering";
        const std::string path = out_folder + "Morning drive.mp3";
        const double seconds = file_seconds(kit(), path);
        std::string out = fs::path(path).filename().string() + " of " + std::to_string(std::lround(seconds)) +
                          " s, the playable " + std::to_string(std::lround(playable)) + " s";
        return out + "; " + told_->since(from);
    }

    // The "all" entries of the filters and of the random-song window, its range labels, the podcast
    // folder chooser's title and the audio editor's default.
    std::string texts_name_their_own_things() {
        std::string out;
        QWidget* main = win->form();
        out += "language " + from_qstring(find_control<QComboBox>(main, "cbricercalingua")->itemText(0));
        out += ", genre " + from_qstring(find_control<QComboBox>(main, "cbricercagenere", 0)->itemText(0));
        RandomSongWindow& w = program->part<ProgramRotation>()->song_window();
        for (int c : {2, 8, 12})
            out += ", random " + std::to_string(c) + " " + from_qstring(w.combo(c)->itemText(0));
        for (int l : {8, 10, 12})
            out += ", " + from_qstring(
                              find_control<QLabel>(w.frmcanzonecasuale(), "labelrichiestagenere", l)->text());
        win->show_page(2);
        PodcastWindow* podcast = program->part<ProgramPodcast>()->window();
        QTest::mouseClick(find_control<QPushButton>(podcast, "cmdcartellapodcast"), Qt::LeftButton);
        test::pump();
        auto* chooser = podcast->findChild<QFileDialog*>("mycdlg");
        out += ", podcast folder chooser " + (chooser ? from_qstring(chooser->windowTitle()) : std::string("none"));
        if (chooser) chooser->reject();
        out += ", audio editor \"" + read_field(state().config.settings->audio_editor_path) + "\"";
        return out;
    }

    // The insert tiles' "Text to speech" on the demo's voices, pre-listen: the message says why no
    // speech is made.
    std::string speech_without_a_service() {
        Form* tiles = insert_tiles_at(edit_rows());
        if (!tiles) return "no insert tiles";
        press_tile(tiles, 8);
        SpeechWindow* w = program->part<ProgramMedia>()->speech_window();
        if (!w || !w->formspeech() || !w->formspeech()->isVisible()) return "no speech window";
        w->tbvoicefrase()->setPlainText("Good morning");
        std::string out = std::to_string(w->cbvoicename()->count()) + " voices; ";
        const std::size_t from = told_->told.size();
        click(181);
        test::pump_until([&] { return told_->told.size() > from; }, 5000);
        screenshot(w->formspeech(), "speech");
        w->formspeech()->close();
        return out + told_->since(from);
    }

    // Page 5, a title typed and "Save" on the empty live list; page 2, the generator without templates.
    std::string empty_live_list_and_generator() {
        win->show_page(5);
        LiveListWindow& live = *playlists->live_list_window();
        QTest::keyClicks(live.tplaylististantaneatitolo(), "Evening show");
        std::size_t from = told_->told.size();
        click(45);
        std::string out = "live list: " + told_->since(from);
        win->show_page(2);
        PlaylistEditorWindow& editor = *playlists->editor_window();
        for (const fs::directory_entry& f : fs::directory_iterator(app_ + "Download/Playlist/Generator/"))
            fs::remove(f.path());
        editor.pltab()->setCurrentIndex(3);
        test::pump();
        from = told_->told.size();
        find_control<QPushButton>(editor.editascaletta(), "cmdgeneratoreplaylist")->click();
        test::pump();
        return out + "generator (" + std::to_string(editor.elencoplaylist(3)->rows().row_count()) +
               " templates): " + told_->since(from);
    }

    // The pre-listen of a demo song, the text display kind, "Breaking news" typed and "+": the new tag
    // holds the text.
    std::string midstream_tag_keeps_its_text() {
        Form* tiles = edit_tiles_at(0);
        if (!tiles) return "no edit tiles";
        press_tile(tiles, 25);
        PreascoltoWindow* shown_window = shown_prelisten();
        if (!shown_window) return "no pre-listen window";
        PreascoltoWindow& w = *shown_window;
        auto* kinds = find_control<QComboBox>(w.window(), "cbpremetadata");
        kinds->setCurrentIndex(7);
        find_control<QPlainTextEdit>(w.window(), "tbpremetadata")->setPlainText("Breaking news");
        find_control<QPushButton>(w.window(), "cmdaggiungimetadata")->click();
        test::pump();
        ListView* tags = w.midstream_list();
        std::string out = from_qstring(kinds->itemText(7));
        out += ", " + std::to_string(tags->rows().row_count()) + " tag";
        if (tags->rows().row_count() > 0) out += " \"" + from_qstring(tags->rows().text(0, 2)) + "\"";
        screenshot(w.window(), "midstream");
        w.preascoltochiudi_Click();
        return out;
    }

protected:
    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_, short_, app_, media_;
    std::vector<std::string> chosen_;
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<RemoteProgram> program;
    std::unique_ptr<ToldMessages> told_;
    MainWindow* win = nullptr;
    ProgramPlaylists* playlists = nullptr;
    ProgramAudio* audio = nullptr;
};

TEST_F(OperatorWalkTest, EachActionOfTheDemoGivesTheOperatorWhatItSays) {
    VORNA_REQUIRE_FFMPEG();
    struct Row {
        const char* action;
        std::string (OperatorWalkTest::*perform)();
        std::vector<std::string> gets;  // each of these is in what the operator got
    };
    const std::vector<Row> walk = {
        {"pre-listen a demo song", &OperatorWalkTest::prelisten_a_demo_song,
         {"The Lighthouse Band - Northern Coast.mp3 plays"}},
        {"cue preview at the Outro", &OperatorWalkTest::cue_preview_at_the_outro, {"comes in at the Outro"}},
        {"record without an input", &OperatorWalkTest::record_without_an_input, {text(1722)}},
        {"record the test input", &OperatorWalkTest::record_the_test_input,
         {"take.mp3 of 2 s in the playlist"}},
        {"resolve a random song", &OperatorWalkTest::resolve_a_random_song, {"valid 5, resolved into "}},
        {"import a song", &OperatorWalkTest::import_a_song,
         {"6 songs, Sunrise.mp3 uploaded", text(88) + " 1 " + text(89)}},
        {"podcast of the demo playlist", &OperatorWalkTest::podcast_of_the_demo_playlist,
         {"Morning drive.mp3 of 77 s, the playable 77 s", "http://stream.example.org/news",
          "The podcast is ready."}},
        {"texts", &OperatorWalkTest::texts_name_their_own_things,
         {"language All, genre All, random 2 All, random 8 All, random 12 All, Year range:, Rating range:, "
          "BPM range:, podcast folder chooser Output folder, audio editor \"\""}},
        {"speech", &OperatorWalkTest::speech_without_a_service, {text(1768)}},
        {"empty live list and generator", &OperatorWalkTest::empty_live_list_and_generator,
         {"live list: ", text(1774), "generator (0 templates): ", text(1775)}},
        {"midstream tag", &OperatorWalkTest::midstream_tag_keeps_its_text,
         {"8 - " + text(1413) + ", 1 tag \"Breaking news\""}},
    };
    for (const Row& row : walk) {
        SCOPED_TRACE(row.action);
        const std::string got = (this->*row.perform)();
        EXPECT_EQ(got.find("FAULT"), std::string::npos) << got;
        for (const std::string& expected : row.gets)
            EXPECT_NE(got.find(expected), std::string::npos) << "expected: " << expected << "\ngot: " << got;
        program->message_window()->hide_window();  // the operator closes the message
        test::pump();
    }
}

}  // namespace
}  // namespace vorna
