// The studio link's part of the spot program.
#include "spot/main/spot_link_part_window.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/forms/list_view.h"
#include "platform/text/text_cipher.h"
#include "remote/records/command_codes.h"
#include "remote/records/window_messages.h"
#include "remote/settings/download_progress.h"
#include "remote/settings/message_window.h"
#include "remote/settings/message_window_hiding.h"
#include "remote/settings/send_button_window.h"
#include "remote/songs/covers.h"
#include "remote/songs/song_covers.h"
#include "remote/studiolink/connection_boxes_window.h"
#include "remote/studiolink/studio_link.h"
#include "spot/elements/element_windows.h"
#include "spot/main/open_customer_card.h"
#include "spot/main/spot_file_dialog_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/schedule/studio_data_loaders.h"
#include "spot/studiolink/spot_studio_link.h"

namespace vorna {

// The studio link's side of the covers: the cover request and the upload list. The spot program keeps
// no song archive, so songs have no names to look under and no tag cover to send.
class SpotLinkPart::CoverLink final : public CoverStudio {
public:
    CoverLink(SpotProgram& program, SpotStudioLink& studio) : program_(program), studio_(studio) {}
    void request_cover(const playout_element& e) override {
        if (SpotStudio* s = program_.ports().find<SpotStudio>()) s->RemoteOggetto(e, CMD_COVER_REQUEST);
    }
    void upload_list_add(const std::string& path, int kind) override { studio_.upload_list_add(path, kind); }

private:
    SpotProgram& program_;
    SpotStudioLink& studio_;
};

// What the link asks of the program: its messages, texts and later work, its folder tree, the
// transfer window and the connect's "please wait" (the program's download and message windows).
class SpotLinkPart::Host final : public LinkHost {
public:
    Host(SpotProgram& program, DownloadProgress& downloads, MessageWindowHiding& notices)
        : program_(program), downloads_(downloads), notices_(notices) {}

    void show_message(const std::string& title, const std::string& text, int kind) override {
        vorna::show_message(title, text, kind);
    }
    std::string text(int n) const override { return program_.state().config.texts.text(n); }
    void after(int ms, std::function<void()> then) override {
        QTimer::singleShot(ms, qApp, [then = std::move(then)] { guarded("after", then); });
    }
    void place_transfer_window() override { downloads_.place_download_progress_window(); }
    void hide_connecting_notice() override { notices_.hide_window(); }
    void make_folders() override { vorna::make_folders(program_.options().app_folder, program_.profile()); }

private:
    SpotProgram& program_;
    DownloadProgress& downloads_;
    MessageWindowHiding& notices_;
};

// The package's studio configuration and random files, read by the program's settings and loaders.
class SpotLinkPart::PackageLoads final : public StudioSettingsFile, public RandomFileReload {
public:
    explicit PackageLoads(SpotProgram& program) : program_(program) {}
    void load_studio_settings() override { program_.settings()->caricaconfigstudio(); }
    void load_random_files() override { program_.studio_data()->load_random_files(); }

private:
    SpotProgram& program_;
};

SpotLinkPart::SpotLinkPart() = default;

SpotLinkPart::~SpotLinkPart() {
    if (!program_) return;
    if (covers_) program_->ports().withdraw<SongCovers>(*covers_);
    if (studio_) program_->ports().withdraw<SpotStudio>(*studio_);
    if (studio_) program_->ports().withdraw<LinkSlotWatch>(*studio_);
    if (studio_) program_->ports().withdraw<StudioFileOffers>(*studio_);
    if (studio_) program_->ports().withdraw<StudioFileRequests>(*studio_);
    if (studio_) program_->ports().withdraw<StudioSender>(studio_->link());
    if (studio_) program_->ports().withdraw<StudioCommands>(studio_->link());
}

void SpotLinkPart::attach(SpotProgram& program) {
    program_ = &program;
    make_studio_link();
    cover_link_ = std::make_unique<CoverLink>(program, *studio_);
    SettingsState& config = program.state().config;
    covers_ = std::make_unique<CoverPictures>(*config.studio_settings, PictureTools{{}, &config.texts},
                                              nullptr, cover_link_.get());
    program.ports().provide<SongCovers>(*covers_);
    join_main_window();
}

void SpotLinkPart::require(PortNeeds& needs) const {
    needs.need<SpotConnectionView>("Spot studio link");
    needs.need<DownloadProgress>("Spot studio link");
    needs.need<MessageWindowHiding>("Spot studio link");
    needs.need<OpenCustomerCard>("Spot studio link");
}

// The studio link on the program's slices, with the program's messages, texts, later work, folders,
// its download and message windows and the main window's side of the connection (all provided by the
// program before its parts).
void SpotLinkPart::make_studio_link() {
    SpotProgram& p = *program_;
    SpotState& state = p.state();
    host_ = std::make_unique<Host>(p, *p.ports().find<DownloadProgress>(),
                                   *p.ports().find<MessageWindowHiding>());
    package_loads_ = std::make_unique<PackageLoads>(p);
    SpotLinkPorts ports{.view = p.ports().find<SpotConnectionView>(),
                        .window = p.main_window(),
                        .upload_timers = this,
                        .upload_chooser = this,
                        .studio_settings = package_loads_.get(),
                        .random_files = package_loads_.get(),
                        .covers = this,
                        .disconnect = &p};
    studio_ = std::make_unique<SpotStudioLink>(
        SpotLinkTables{state.link, state.config, state.breaks, state.spot, state.program.holiday_table.all()},
        p.data(), *host_, ports, SpotLinkValues{p.identity().name, p.identity().version, p.options().password_key});
    p.ports().provide<SpotStudio>(*studio_);
    p.ports().provide<LinkSlotWatch>(*studio_);
    p.ports().provide<StudioFileOffers>(*studio_);
    p.ports().provide<StudioFileRequests>(*studio_);
    p.ports().provide<StudioSender>(studio_->link());
    p.ports().provide<StudioCommands>(studio_->link());
}

void SpotLinkPart::set_timer(TransferTimer timer, bool on) {
    if (timer == TransferTimer::trasferiscinuovi && trasferiscinuovi_) trasferiscinuovi_->set_enabled(on);
}

void SpotLinkPart::choose_upload_files(std::function<void(std::vector<std::string>)> chosen) {
    choose_existing_files(program_->main_window()->form(), program_->state().config.texts.text(134), true,
                          "cmdaggiungi_Click", std::move(chosen));
}

void SpotLinkPart::cover_received() {
    customer_card_->refresh_customer_picture();
    if (auto* windows = program_->ports().find<SpotElementWindows>()) windows->refresh_band_picture();
}

// The connect button, the add and send buttons, the address book's clicks, and the right clicks on the
// news list (3) and the address book (25), whose pop-up menus the link shows.
void SpotLinkPart::join_main_window() {
    SpotMainWindow& main = *program_->main_window();
    main.set_connect_toggle([this] { commanded_studio().connect_or_disconnect(); });
    // The add button puts files on the upload list; the send button offers the list to the studio.
    QObject::connect(main.cmdaggiungi(), &QPushButton::clicked, main.cmdaggiungi(),
                     [this] { studio_->link().queue().cmdaggiungi_Click(); });
    QObject::connect(main.cmdtermina(), &QPushButton::clicked, main.cmdtermina(),
                     [this] { studio_->link().queue().cmdtermina_Click(); });
    for (int n : {3, 25}) {
        if (ListView* v = main.list(n))
            QObject::connect(v, &ListView::mouse_down, v, [n](int button, int, int, int) {
                if (button == 2) post_message(WM_APP_LIST_COMMAND, n, 0);
            });
    }
    // A click on a row of the address book puts that studio into the connection panel and the
    // settings; a double click connects to it as well.
    if (ListView* book = main.list(25)) {
        QObject::connect(book, &ListView::click, book,
                         [this] { guarded("playlistview_Click", [&] { take_address_book_row(); }); });
        QObject::connect(book, &ListView::double_click, book, [this] {
            guarded("playlistview_DblClick", [&] {
                if (take_address_book_row()) post_message(WM_APP_CONNECT_TOGGLE, 0, 0);
            });
        });
    }
}

bool SpotLinkPart::take_address_book_row() {
    SpotMainWindow& main = *program_->main_window();
    const std::optional<AddressBookRow> row = main.selected_address_book_row();
    if (!row) return false;
    studio_->address_book_row_clicked(*row);
    const std::string password = decipher_text(row->password, program_->options().password_key);
    show_connection_values(main.connection_boxes(), row->name, row->address, row->port, &password);
    return true;
}

void SpotLinkPart::wire(SpotProgram& program) {
    customer_card_ = program.ports().find<OpenCustomerCard>();
    // The link's messages: the sockets, the connect toggle, the transfers and the lists' pop-ups.
    for (std::uint32_t n :
         {WM_APP_SOCKET_EVENT, WM_APP_CONNECT_TOGGLE, WM_APP_FILE_RECEIVED, WM_APP_FILE_SENT,
          WM_APP_LIST_COMMAND, WM_APP_TRANSFER_START, WM_APP_TRANSFER_PROGRESS})
        program.messages().on(n, [this, n](std::intptr_t w, std::intptr_t l, const std::string& text) {
            studio_->handle_message(n, w, l, text);
        });
    program.menu_commands().on(304, [this] {
        if (!commanded_studio().save_zip_send())
            write_debug_log("Save and send: nothing was offered to the studio");
    });
}

SpotStudio& SpotLinkPart::commanded_studio() const {
    SpotStudio* provided = program_->ports().find<SpotStudio>();
    return provided ? *provided : *studio_;
}

void SpotLinkPart::startup(StartupStep step) {
    SpotMainWindow& main = *program_->main_window();
    switch (step) {
        case StartupStep::studio_link:
            // What the operator types into the connection panel goes into the settings; the address
            // book of the studios connected before.
            connect_connection_boxes(main.connection_boxes(), studio_->link().panel());
            studio_->rubrica_aggiorna();
            // Every part is wired now: the schedule, the shell's news timer and the news tab are there.
            studio_->join({program_->ports().find<ScheduleLinkEvents>(),
                           program_->ports().find<NewsTransfers>(),
                           program_->ports().find<PrelistenLinkEvents>(),
                           program_->ports().find<NewsFileEvents>()});
            break;
        case StartupStep::timers:
            create_timers();
            break;
        case StartupStep::ready:
            if (program_->options().demo_connect) {
                write_debug_log("Demo connection requested");
                type_demo_connection(main.connection_boxes(), program_->options().demo_port);
                post_message(WM_APP_CONNECT_TOGGLE, 0, 0);
            }
            break;
        default:
            break;
    }
}

void SpotLinkPart::create_timers() {
    // The keep-alive goes out only while the control connection has a socket.
    serverkeepalive_ = std::make_unique<NamedTimer>("serverkeepalive", 55000);
    serverkeepalive_->set_handler([this] { studio_->connection_slots().serverkeepalive_Timer(); });
    serverkeepalive_->set_enabled(true);
    // The next file of the upload list is offered to the studio.
    trasferiscinuovi_ = std::make_unique<NamedTimer>("trasferiscinuovi", 1000);
    trasferiscinuovi_->set_handler([this] { studio_->link().queue().trasferiscinuovi_Timer(); });
    // While connected, the send button blinks as long as files wait in the upload list, and can be
    // pressed (the disconnect question's Yes presses it too).
    lampeggiatermina_ = std::make_unique<NamedTimer>("lampeggiatermina", 500);
    lampeggiatermina_->set_handler([this] {
        if (!studio_->connected()) return;
        QPushButton* send = program_->main_window()->cmdtermina();
        blink_send_button(send, studio_->upload_list_exists(), program_->state().config.texts.text(144));
        if (send) send->setEnabled(true);
    });
    lampeggiatermina_->set_enabled(true);
}

void SpotLinkPart::end(EndStep step) {
    if (step != EndStep::sockets) return;
    studio_->connection_slots().close_all();
    // The parts above the link go before it.
    studio_->join({});
}

}  // namespace vorna
