// The spot program's parts reach one another in the running program: a break item pre-listened from
// the schedule tab opens in the pre-listen window, whose waveform arrives through the program's message
// hub; a take's new length in a customer's object shows on the customer card; the log sender of the
// menu goes to the desktop's opener.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>

#include <filesystem>

#include "platform/audio/audio_test_support.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/records/byte_io.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/zip/zip_archive.h"
#include "remote/audio/manual_recorder.h"
#include "remote/audio/recorder_window.h"
#include "remote/media/speech_window.h"
#include "remote/prelisten/preascolto_window.h"
#include "remote/records/window_messages.h"
#include "remote/settings/allerta_window.h"
#include "remote/settings/message_window.h"
#include "remote/songs/video_site_window.h"
#include "spot/customers/customer_card_window.h"
#include "spot/elements/spot_element_description.h"
#include "spot/main/spot_customers_window.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_program_fixture.h"
#include "spot/main/spot_program_window.h"
#include "spot/prelisten/spot_prelisten_window.h"
#include "spot/prelisten/spot_recorder_window.h"
#include "spot/prelisten/spot_speech_window.h"
#include "spot/schedule/studio_data_loaders.h"
#include "spot/schedule_ui/schedule_part_window.h"
#include "spot/schedule_ui/schedule_tab_window.h"
#include "spot/studiolink/spot_studio_link.h"
#include "support/qt_test_support.h"
#include "support/spot_demo_program.h"
#include "support/test_support.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {
namespace {

namespace fs = std::filesystem;

class SpotWiringTest : public test::SpotProgramFixture {
protected:
    SpotSubsystems pages() override {
        SpotSubsystems pages;
        schedule = &pages.add(std::make_unique<SchedulePart>());
        return pages;
    }
    void SetUp() override {
        test::SpotProgramFixture::SetUp();
        tab = schedule->tab();
        ASSERT_NE(tab, nullptr);
    }
    // Break 1 at 06:00 with a spot of a 3 s tone in slot 1.
    void break_with_spot(const std::string& name) {
        audio::test::write_wav(app() + "Download/Spot/" + name,
                               audio::test::sine(440.0, 3.0, 44100, 2, 0.5f));
        SpotState& state = program->state();
        state.breaks.sequence_table.resize(2);
        sequence_record& s = state.breaks.sequence_table[1];
        s.time_of_day = 6 * 3600;
        s.slots[0].validity_rule = {0x7FFFFFFF, 0x7F, 0x0FFF, 0, 0};
        playout_element& e = s.slots[1];
        e.kind = element_kind::media_file;
        write_field(e.file_name, name);
        write_field(e.second_text, "\\Download\\Spot\\");
        write_field(e.title, "Acme");
        e.validity_rule = {0x7FFFFFFF, 0x7F, 0x0FFF, 0, 0};
        state.spot.current_customer = 0;
        state.spot.current_break = 1;
        state.spot.current_slot = 1;
    }
    SchedulePart* schedule = nullptr;
    ScheduleTab* tab = nullptr;
};

TEST_F(SpotWiringTest, ABreakItemPreListenedFromTheEditPopupOpensWithItsWaveformFromTheHub) {
    break_with_spot("acme.wav");
    tab->cmdinserimento_MouseDown(22, 1);
    PreascoltoWindow& window = program->prelisten()->window();
    Form* form = window.preascolto();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(read_field(program->prelisten()->object().object().file_name), "acme.wav");
    // The renderer's picture comes back as a window message that the program's hub hands to the window.
    EXPECT_TRUE(test::pump_until([&] { return !window.waveform_picture().isNull(); }, 10000));
    EXPECT_FALSE(test::log_mentions("is not built yet"));
}

TEST_F(SpotWiringTest, ThePopupsRecorderAndSpeechButtonsOpenTheirWindowsAndSendPlacesTheTakeInTheBreak) {
    break_with_spot("acme.wav");
    SpotState& state = program->state();
    tab->cmdinserimento_MouseDown(8, 1);
    SpotSpeech* speech = program->speech();
    ASSERT_NE(speech, nullptr);
    ASSERT_NE(speech->window().formspeech(), nullptr);
    EXPECT_TRUE(speech->window().formspeech()->isVisible());

    // 15: the recorder on a blank item; the take's file chosen and sent goes in at the current slot.
    tab->cmdinserimento_MouseDown(15, 1);
    SpotRecorder* recorder = program->recorder();
    ASSERT_NE(recorder, nullptr);
    ASSERT_NE(recorder->window(), nullptr);
    ASSERT_TRUE(recorder->window()->form()->isVisible());
    recorder->choose_file(app() + "Download/Spot/take.wav");
    // The take's file gets the recording preset's extension; here it stands ready as a finished take.
    const std::string take = recorder->recorder().target();
    ASSERT_EQ(take.rfind("\\Download\\Spot\\take.", 0), 0u) << take;
    audio::test::write_wav(app() + "Download/Spot/" + take.substr(15),
                           audio::test::sine(440.0, 2.0, 44100, 2, 0.5f));
    recorder->recorder().recorder_command(156);
    test::pump();
    const sequence_record& s = state.breaks.sequence_table[1];
    EXPECT_EQ(read_field(s.slots[1].file_name), take.substr(15));
    EXPECT_EQ(read_field(s.slots[2].file_name), "acme.wav") << "the spot moved down one slot";
    EXPECT_FALSE(recorder->window()->form()->isVisible());

    // 24 records the current item again: the recorder takes its file.
    tab->cmdinserimento_MouseDown(24, 1);
    EXPECT_TRUE(recorder->window()->form()->isVisible());
    EXPECT_EQ(recorder->recorder().target(), take);
    EXPECT_FALSE(test::log_mentions("is not built yet"));
}

TEST_F(SpotWiringTest, TheRecordersEditorButtonSendsTheTakeAndOpensItsFileInTheAudioEditorWhoseChangeGoesUp) {
    break_with_spot("acme.wav");
    tab->cmdinserimento_MouseDown(15, 1);
    SpotRecorder* recorder = program->recorder();
    ASSERT_NE(recorder, nullptr);
    recorder->choose_file(app() + "Download/Spot/take.wav");
    const std::string take = recorder->recorder().target();
    const std::string file = app() + "Download/Spot/" + take.substr(15);
    audio::test::write_wav(file, audio::test::sine(440.0, 2.0, 44100, 2, 0.5f));
    // The editor (in a short folder, as the settings' field is narrow) notes its arguments.
    const std::string tools = test::make_short_folder("vse");
    const std::string editor = tools + "editor.sh";
    test::write_text(editor, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + tools +
                                 "args.txt\"\ntouch -d '+1 minute' \"$1\"\n");
    fs::permissions(editor, fs::perms::owner_all);
    write_field(program->state().config.settings->audio_editor_path, editor);

    recorder->recorder().recorder_command(155);
    // Changed in the editor, the take goes up to the studio.
    ASSERT_TRUE(test::pump_until(
        [&] { return test::log_mentions(take.substr(15) + " was changed, upload kind"); }, 10000));
    EXPECT_EQ(test::read_text(tools + "args.txt"), file + "\n");
    // The take went in at the current slot too, as Send does.
    EXPECT_EQ(read_field(program->state().breaks.sequence_table[1].slots[1].file_name), take.substr(15));
    fs::remove_all(tools);
    EXPECT_FALSE(test::log_mentions("is not built yet"));
}

TEST_F(SpotWiringTest, TheCustomerCardShowsThePictureOfItsNameAndLooksAgainWhenACoverArrives) {
    SpotState& state = program->state();
    state.breaks.customer_table.resize(2);
    write_field(state.breaks.customer_table[1].name, "Acme");
    CustomerCardWindow* card = program->customers()->built_card_window();
    ASSERT_NE(card, nullptr);
    card->build_customer_card_window();
    card->set_customer(1);
    card->show_customer_card();
    ASSERT_TRUE(card->form()->isVisible());
    EXPECT_TRUE(card->immaginecliente()->pixmap().isNull()) << "no picture yet";

    // The studio sends the cover (kind 19) into the cover folder.
    fs::create_directories(app() + "Download/Pictures");
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(app() + "Download/Pictures/Acme.png")));
    connection_slot& slot = state.link.connection_slots[1];
    write_field(slot.transfer_folder, "\\Download\\Pictures\\");
    write_field(slot.transfer_file_name, "Acme.png");
    slot.transfer_kind = 19;
    post_message(WM_APP_FILE_RECEIVED, 1,
                 static_cast<std::intptr_t>(fs::file_size(app() + "Download/Pictures/Acme.png")));
    EXPECT_TRUE(test::pump_until([&] { return !card->immaginecliente()->pixmap().isNull(); }));
    EXPECT_FALSE(test::log_mentions("is not built yet"));
}

TEST_F(SpotWiringTest, TheBreakWindowFollowsTheBreakListAndShowsTheBandsCoverWhenItArrives) {
    SpotState& state = program->state();
    // The studio's cover folder (a short path: the setting is narrow).
    const std::string covers = test::make_short_folder("vsc");
    write_field(state.config.studio_settings->cover_folder, covers);
    state.breaks.sequence_table.resize(3);
    for (std::size_t b = 1; b < 3; ++b) {
        sequence_record& s = state.breaks.sequence_table[b];
        s.time_of_day = static_cast<std::int32_t>(6 + b) * 3600;
        s.slots[0].validity_rule = {0x7FFFFFFF, 0x7F, 0x0FFF, 0, 0};
        write_field(s.slots[0].element_properties.log_title, b == 1 ? "Morning" : "Noon");
    }
    SpotMainWindow& w = *program->main_window();
    w.maintab()->setCurrentIndex(0);
    w.maintab_Change();
    tab->refresh_sequence_list();
    ListView* list = w.list(0);
    const auto row_of = [&](const char* time) {
        for (int r = 0; r < list->rows().row_count(); ++r)
            if (list->rows().text(r, 0) == time) return r;
        return -1;
    };
    const int morning = row_of("07:00:00"), noon = row_of("08:00:00");
    ASSERT_GE(morning, 0);
    ASSERT_GE(noon, 0);
    const auto break_window = []() -> QWidget* {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "frlistasequenze") return top;
        return nullptr;
    };
    const auto band = [&] { return break_window()->findChild<QLineEdit*>("tbfasciaregistro")->text(); };

    // A click in the break list leaves a hidden break window hidden.
    list->select_only(morning);
    tab->playlistview_ItemClick(0, morning);
    EXPECT_TRUE(!break_window() || !break_window()->isVisible());
    // Shown, it follows the clicked break.
    tab->schedule_command_bar(6);
    ASSERT_NE(break_window(), nullptr);
    ASSERT_TRUE(break_window()->isVisible());
    EXPECT_EQ(band(), "Morning");
    list->select_only(noon);
    tab->playlistview_ItemClick(0, noon);
    EXPECT_EQ(band(), "Noon");
    EXPECT_EQ(state.spot.current_break, 2);
    auto* picture = break_window()->findChild<QLabel*>("immaginesequenza");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->pixmap().isNull()) << "no picture of the band yet";

    // The studio sends the band's cover (kind 19): the window shows it.
    QImage cover(16, 16, QImage::Format_RGB32);
    cover.fill(Qt::green);
    ASSERT_TRUE(cover.save(QString::fromStdString(covers + "Noon.png")));
    fs::create_directories(app() + "Download/Pictures");
    fs::copy_file(covers + "Noon.png", app() + "Download/Pictures/Noon.png");
    connection_slot& slot = state.link.connection_slots[1];
    write_field(slot.transfer_folder, "\\Download\\Pictures\\");
    write_field(slot.transfer_file_name, "Noon.png");
    slot.transfer_kind = 19;
    post_message(WM_APP_FILE_RECEIVED, 1, static_cast<std::intptr_t>(fs::file_size(covers + "Noon.png")));
    EXPECT_TRUE(test::pump_until([&] { return !picture->pixmap().isNull(); }));
    EXPECT_TRUE(grab_to_png(break_window(), test::output_dir() + "spot_break_window_cover.png"));
    fs::remove_all(covers);
    EXPECT_FALSE(test::log_mentions("is not built yet"));
}

// The program logged in at the studio simulator.
class SpotConnectedWiringTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        test::AppFolderFixture::SetUp();
        sim = test::start_demo_studio({});
        program = std::make_unique<SpotProgram>(test::demo_program_options(app(), sim->port()));
        ASSERT_TRUE(program->start());
        ASSERT_TRUE(test::pump_until([&] { return program->connected(); }, 10000));
    }
    void TearDown() override {
        if (program) program->finish();
        program.reset();
        sim.reset();
        test::AppFolderFixture::TearDown();
    }
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<SpotProgram> program;
};

TEST_F(SpotConnectedWiringTest, TheVideoSiteDownloadOfTheMenuOpensTheDownloadWindow) {
    program->menu()->Win_1_MenuEvent(214);
    auto* windows = dynamic_cast<VideoSiteWindows*>(program->ports().find<VideoSiteImport>());
    ASSERT_NE(windows, nullptr);
    ASSERT_NE(windows->importamenuyoutube(), nullptr);
    EXPECT_TRUE(windows->importamenuyoutube()->isVisible());
    EXPECT_FALSE(test::log_mentions("Video-site download window is not built yet"));
}

TEST_F(SpotWiringTest, TheEditPopupsCopyOnTheCustomerCardTakesTheSelectedObjectsInListOrder) {
    SpotState& state = program->state();
    state.breaks.customer_table.resize(2);
    customer_record& c = state.breaks.customer_table[1];
    write_field(c.name, "Acme");
    for (int slot : {1, 2, 3}) {
        playout_element& e = c.slots[slot];
        e.kind = element_kind::media_file;
        write_field(e.file_name, "spot" + std::to_string(slot) + ".mp3");
        write_field(e.second_text, "\\Download\\Spot\\");
        write_field(e.title, "Acme");
        e.validity_rule = {0x7FFFFFFF, 0x7F, 0x0FFF, 0, 0};
    }
    CustomerCardWindow* card = program->customers()->built_card_window();
    card->build_customer_card_window();
    card->set_customer(1);
    card->show_customer_card();
    card->tabcartellacliente()->setCurrentIndex(1);
    card->tabcartellacliente_Change();
    ListView* list = card->listaoggetticliente();
    int selected = 0;
    for (int row = 0; row < list->rows().row_count(); ++row) {
        const int slot = card->row_slot(row);
        const bool take = slot == 3 || slot == 1;
        list->set_selected(row, take);
        selected += take;
    }
    ASSERT_EQ(selected, 2);
    state.spot.current_break = -1;
    state.spot.current_customer = 1;
    state.spot.current_slot = 1;
    tab->run_customer_command(19);
    EXPECT_EQ(read_field(state.spot.object_clipboard[0].file_name), "spot1.mp3");
    EXPECT_EQ(read_field(state.spot.object_clipboard[1].file_name), "spot3.mp3");
    EXPECT_EQ(state.spot.object_clipboard[2].kind, element_kind::empty);
    EXPECT_TRUE(list->selected_rows().empty()) << "the copied rows are deselected";
    EXPECT_FALSE(test::log_mentions("is not built yet"));
}

TEST_F(SpotWiringTest, ARightClickOnTheNewsListOrTheAddressBookShowsItsMenu) {
    const LanguageTexts& t = program->state().config.texts;
    const struct {
        int list;
        std::string first_entry;
    } cases[] = {{3, t.text(1169)}, {25, t.text(524)}};
    for (const auto& c : cases) {
        ListView* list = program->main_window()->list(c.list);
        ASSERT_NE(list, nullptr) << c.list;
        emit list->mouse_down(2, 0, 5, 5);
        QMenu* shown = nullptr;
        ASSERT_TRUE(test::pump_until([&] {
            for (QMenu* m : program->main_window()->form()->findChildren<QMenu*>())
                if (m->isVisible()) shown = m;
            return shown != nullptr;
        })) << c.list;
        ASSERT_FALSE(shown->actions().isEmpty());
        EXPECT_EQ(from_qstring(shown->actions().first()->text()), c.first_entry) << c.list;
        shown->hide();
        test::pump();
    }
    EXPECT_FALSE(test::log_mentions("is not built yet"));
}

TEST_F(SpotWiringTest, AMessageNoPartHandlesIsDroppedAndToldOnce) {
    for (int i = 0; i < 2; ++i) program->Win_1_MessageProc(WM_APP_STREAM_ENDED, 0, 0, "");
    int told = 0;
    for (const std::string& line : test::main_log_texts())
        told += line.find("WM_APP+10 is not a message of this program") != std::string::npos;
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(test::log_mentions("is not built yet"));
    EXPECT_EQ(program->close_request(), "") << "the program runs on";
}

TEST_F(SpotConnectedWiringTest, TheSendButtonBlinksWhileFilesWaitAndSendsTheUploadListToTheStudio) {
    ASSERT_TRUE(test::pump_until([] { return test::log_mentions("Spot data loaded:"); }, 10000));
    audio::test::write_wav(app() + "Download/Spot/acme.wav", audio::test::sine(440.0, 1.0, 44100, 2, 0.5f));
    program->studio()->upload_list_add("\\Download\\Spot\\acme.wav", 4);
    QPushButton* send = program->main_window()->cmdtermina();
    ASSERT_TRUE(test::pump_until([&] { return send->isVisible() && !send->text().isEmpty(); }, 3000));
    ASSERT_TRUE(test::pump_until([&] { return send->text().isEmpty(); }, 3000)) << "the caption blinks";
    EXPECT_TRUE(send->isEnabled());
    send->click();
    EXPECT_TRUE(test::pump_until([&] { return sim->upload("acme.wav").has_value(); }, 10000));
    EXPECT_TRUE(test::pump_until([&] { return !program->studio()->upload_list_exists(); }, 10000))
        << "the list is emptied once the file has arrived";
    EXPECT_TRUE(test::pump_until([&] { return send->isHidden(); }, 3000));
}

TEST_F(SpotWiringTest, TheBreakContentsShowTheProgramsDescriptionOfEachItemAndBand) {
    break_with_spot("acme.wav");
    SpotState& state = program->state();
    playout_element& request = state.breaks.sequence_table[1].slots[2];
    request.kind = element_kind::genre_request;
    write_field(request.code_a1, "rock");
    request.validity_rule = {0x7FFFFFFF, 0x7F, 0x0FFF, 0, 0};
    SpotMainWindow& main = *program->main_window();
    main.maintab()->setEnabled(true);
    main.maintab()->setCurrentIndex(1);
    main.maintab_Change();
    test::pump();
    ListView* list = tab->content_list();
    const SpotElementDescriber& describer = *program->describer();
    const std::int32_t today = today_day_number();
    int items = 0;
    for (int row = 0; row < list->rows().row_count(); ++row) {
        const ScheduleRow& r = tab->content_rows()[static_cast<std::size_t>(row)];
        if (r.break_index != 1) continue;
        const sequence_record& s = state.breaks.sequence_table[1];
        const std::string shown = from_qstring(list->rows().text(row, 1));
        if (r.kind == ScheduleRow::Kind::header) {
            EXPECT_NE(from_qstring(list->rows().text(row, 6))
                          .find(" - " + describer.describe_properties(s.slots[0])),
                      std::string::npos);
        } else if (r.kind == ScheduleRow::Kind::item) {
            ++items;
            const ElementDescription d = describer.describe(s.slots[r.slot], today);
            EXPECT_EQ(shown, std::string(12, ' ') + d.line_text) << r.slot;
            EXPECT_EQ(from_qstring(list->rows().text(row, 6)), d.info_text) << r.slot;
        }
    }
    EXPECT_EQ(items, 2);
    EXPECT_NE(describer.describe(request, today).line_text, "") << "a request is told in words";
    main.form()->resize(1400, 700);
    test::pump();
    EXPECT_TRUE(
        grab_to_png(main.form(), std::string(VORNA_TEST_OUTPUT_DIR) + "/spot_contents_described.png"));
}

TEST_F(SpotWiringTest, TheLogSenderOfTheMenuPacksTheLogsIntoOneArchiveAndShowsWhere) {
    const std::string log_before = test::read_text(debug_log_path());
    ASSERT_FALSE(log_before.empty());
    program->menu()->Win_1_MenuEvent(806);
    auto* label = program->main_window()->form()->findChild<QLabel*>("labelallerta");
    ASSERT_NE(label, nullptr);
    const QString saved = QString::fromStdString(program->state().config.texts.text(235));
    ASSERT_TRUE(test::pump_until([&] { return label->text().endsWith(saved); }, 10000))
        << label->text().toStdString();
    std::vector<std::string> archives;
    for (const auto& f : fs::directory_iterator(app() + "Debug/"))
        if (f.path().extension() == ".zip") archives.push_back(f.path().string());
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_TRUE(label->text().contains(QString::fromStdString(archives[0])));
    EXPECT_TRUE(fs::path(archives[0]).filename().string().starts_with(program->identity().name + "_Logs_"));
    const std::string unpacked = app() + "unpacked/";
    ZipReader zip;
    ASSERT_TRUE(zip.open(archives[0])) << zip.error_text();
    ASSERT_TRUE(zip.unpack(unpacked).ok);
    // The main log as it stood when the command ran, whole, and no other file than the logs.
    const std::string main_log = fs::path(debug_log_path()).filename().string();
    EXPECT_TRUE(test::read_text(unpacked + main_log).starts_with(log_before));
    for (const auto& f : fs::directory_iterator(unpacked))
        EXPECT_TRUE(fs::exists(app() + "Debug/" + f.path().filename().string())) << f.path();
    EXPECT_FALSE(test::log_mentions("Spot log sender is not built yet"));
}

// A cut data file of the studio is refused with its table left as it was, and the operator is told in
// the message window, not only in the log.
TEST_F(SpotWiringTest, ACutStudioDataFileIsShownInTheMessageWindow) {
    test::write_text(app() + "Download/VornaRandom.dat", "cut");
    ASSERT_NE(program->studio_data(), nullptr);
    EXPECT_EQ(program->studio_data()->load_random_files(), StudioFileLoad::refused);
    QApplication::processEvents();
    MessageWindow* m = program->message_window();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->form()->isVisible());
    EXPECT_NE(from_qstring(m->label()->text()).find("VornaRandom.dat"), std::string::npos);
}

// The lists' column widths are collected into VornaSpotRemoteCsv.cfg at the end and restored at the
// next start, also on the break lists the schedule page takes over; the grid-lines setting reaches
// every list view.
TEST_F(SpotWiringTest, TheListsColumnWidthsAndGridLinesComeBackAtTheNextStart) {
    SpotMainWindow* window = program->main_window();
    window->list(0)->set_column_width_twips(1, 2400);
    window->list(2)->set_column_width_twips(0, 3000);
    program->state().config.settings->remote_list_grid_lines = 1;
    program->finish();
    program.reset();

    // Entry (list k, column c counted from 1) at k + 31 x c, after the version.
    const std::vector<std::uint8_t> csv = test::read_bytes(app() + "VornaSpotRemoteCsv.cfg");
    ASSERT_EQ(csv.size(), 4u + 3131u * 4u + 320u);
    const auto width = [&csv](int k, int c) {
        return load_le<std::int32_t>(csv, 4 + 4 * static_cast<std::size_t>(k + 31 * c)).value_or(-1);
    };
    EXPECT_EQ(width(0, 2), 2400);
    EXPECT_EQ(width(2, 1), 3000);
    EXPECT_EQ(width(0, 1), 1800);  // the builder's width of a column nobody dragged

    ASSERT_NO_FATAL_FAILURE(start_program());
    window = program->main_window();
    EXPECT_EQ(window->list(0)->column_width_twips(1), 2400);
    EXPECT_EQ(window->list(2)->column_width_twips(0), 3000);
    EXPECT_EQ(window->list(0)->column_width_twips(0), 1800);
    for (int n : {0, 1, 2, 3, 4, 25})  // the five pages' lists and the address book
        EXPECT_TRUE(static_cast<ListDelegate*>(window->list(n)->itemDelegate())->grid()) << n;
}

// The studio's configuration block colours the level meters of the windows that are there.
TEST_F(SpotWiringTest, TheStudioBlocksMeterColoursReachThePreListenMeters) {
    std::vector<std::uint8_t> block(50'012, 0);
    store_le(std::span(block), 1504, std::int32_t{0x332211});  // blue 33, green 22, red 11
    store_le(std::span(block), 1508, std::int32_t{0x0000C8});
    test::write_bytes(app() + "Download/VornaStudiocfg.tmp", test::with_version(block, 8.81f));
    ASSERT_NE(program->prelisten(), nullptr);
    program->prelisten()->window().build_prelisten_window();
    ASSERT_TRUE(program->settings()->caricaconfigstudio());
    int coloured = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() != "vumeter" || control_index(widget) != 6) continue;
        EXPECT_NE(widget->styleSheet().indexOf("background: #112233"), -1) << widget->styleSheet().toStdString();
        EXPECT_NE(widget->styleSheet().indexOf("chunk { background: #c80000"), -1);
        ++coloured;
    }
    EXPECT_GE(coloured, 1);
}

}  // namespace
}  // namespace vorna
