// The rotation bound to the running program.
// The playlist headers come before the Qt headers: a record field is named like Qt's "slots" keyword.
#include "remote/app/rotation_subsystem.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/app/studio_link_subsystem.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_files.h"

#include <QApplication>
#include <QTimer>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/form.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/element_media.h"
#include "remote/main/progress_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/records/command_codes.h"
#include "remote/rotation/genre_description.h"
#include "remote/rotation/random_catalogue.h"
#include "remote/rotation/random_file_draw.h"
#include "remote/rotation/random_files_list.h"
#include "remote/rotation/random_folder.h"
#include "remote/rotation/rotation_engine.h"
#include "remote/settings/message_window.h"
#include "remote/settings/text_variables.h"
#include "remote/songs/song_archive.h"
#include "remote/studiolink/file_transfers.h"
#include "remote/studiolink/studio_commands.h"
#include "remote/studiolink/studio_sender.h"

namespace vorna {

namespace {

constexpr int kStudioPickKind = 30;
constexpr int kRandomFileKind = 6;

ConnectionSlots* link_slots(RemoteProgram& program) {
    ProgramStudioLink* link = program.ports().find<ProgramStudioLink>();
    return link ? &link->link().connection_slots() : nullptr;
}

FileTransfers* link_transfers(RemoteProgram& program) {
    ProgramStudioLink* link = program.ports().find<ProgramStudioLink>();
    return link ? &link->link().transfers() : nullptr;
}

SongArchive* song_archive(RemoteProgram& program) {
    ProgramSongArchive* songs = program.ports().find<ProgramSongArchive>();
    return songs ? songs->archive() : nullptr;
}

Playlists* element_lists(RemoteProgram& program) {
    ProgramPlaylists* playlists = program.ports().find<ProgramPlaylists>();
    return playlists ? playlists->element_lists() : nullptr;
}

}  // namespace

ProgramRotation::ProgramRotation() = default;

ProgramRotation::~ProgramRotation() {
    alive_.reset();
    aggiornalistacasuali_.reset();
    if (program_) {
        PortRegistry& ports = program_->ports();
        if (catalogue_) ports.withdraw<RandomFiles>(*catalogue_);
        if (draw_) ports.withdraw<RandomDraw>(*draw_);
        if (engine_) ports.withdraw<SongRotation>(*engine_);
        ports.withdraw<ProgramRotation>(*this);
    }
}

void ProgramRotation::make_catalogue() {
    RemoteProgram& program = *program_;
    RandomCatalogueServices s;
    s.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    s.send_to_studio = [&program](std::string payload) {
        if (StudioSender* link = program.ports().find<StudioSender>())
            link->send_to_studio(std::move(payload));
    };
    s.casuali_display = [&program](bool sort) {
        program.ports().use<RandomFilesList>("Random files: casuali_display",
                                             [sort](RandomFilesList& l) { l.casuali_display(sort); });
    };
    s.refresh_rows = [&program](std::span<const std::int32_t> rows) {
        program.ports().use<RandomFilesList>("Random files: refresh_categories",
                                             [rows](RandomFilesList& l) { l.refresh_categories(rows); });
    };
    s.refresh_timer_running = [this] { return aggiornalistacasuali_ && aggiornalistacasuali_->enabled(); };
    s.start_refresh_timer = [this] {
        // Before the start-up made the timer the rows are refreshed at once.
        if (aggiornalistacasuali_) {
            aggiornalistacasuali_->restart();
        } else {
            catalogue_->aggiornalistacasuali_Timer();
        }
    };
    catalogue_ = std::make_unique<RandomCatalogue>(program.state().random, program.state().config.texts,
                                                   program.app_folder(), std::move(s));
}

void ProgramRotation::make_engine() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    FolderPickServices f;
    f.expand_placeholders = [&state](std::string_view text, int, double when) {
        std::string t(text);
        const TextVariableContext context{
            state.config.weather_table.all(), state.config.folder_texts.all(), {}};
        return expand_placeholders(t, -1, when, context);
    };
    f.song_placeholder_position = [&state](std::string_view source) {
        for (int p = 0; p <= 512; ++p) {
            const playout_element& e = state.lists.player_list[static_cast<std::size_t>(p)];
            if (e.kind == element_kind::random_file && read_field(e.second_text) == source) return p;
        }
        return -1;
    };
    folders_ = std::make_unique<RandomFolderPicker>(program.app_folder() + "Temp/Random/", app_clock(),
                                                    random_, std::move(f));

    RotationServices r;
    r.calcola_oraprevista = [&program](int list) {
        if (Playlists* lists = element_lists(program)) lists->services().calcola_oraprevista(list);
    };
    r.oggetto_cancella = [&program](int list, int position) {
        if (Playlists* lists = element_lists(program)) lists->oggetto_cancella(list, position);
    };
    r.display_playlist = [&program](int list) {
        if (Playlists* lists = element_lists(program)) lists->display_playlist(list);
    };
    r.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    r.progress_visible = [&program] {
        ProgressWindows* p = program.progress();
        return p && p->progresso() && p->progresso()->isVisible();
    };
    r.progress_label = [&program](const std::string& text) {
        if (ProgressWindows* p = program.progress()) p->set_progress_label(text);
    };
    r.show_progress = [&program](const std::string& title, const std::string& text) {
        if (ProgressWindows* p = program.progress()) {
            p->progress_cancelled = 0;
            p->mostra_progresso(title, text, false);
        }
    };
    r.hide_progress = [&program] {
        if (ProgressWindows* p = program.progress()) p->hide_progress();
    };
    r.progress_cancelled = [&program] {
        ProgressWindows* p = program.progress();
        return p && p->progress_cancelled != 0;
    };
    r.open_media = [&program](playout_element& e, std::uint32_t flags, bool no_search, tag_trailer* tag) {
        ElementMedia* media = program.ports().find<ElementMedia>();
        return media && media->sound_header1(e, flags, no_search, tag) != 0;
    };
    r.free_song_index = [&program] {
        SongArchive* a = song_archive(program);
        return a ? a->free_song_index() : 0;
    };
    r.send_song_record = [&program](std::int32_t index) {
        if (SongArchive* a = song_archive(program)) a->send_song_record(index);
    };
    r.count_songs = [&program] {
        if (SongArchive* a = song_archive(program)) a->count_songs();
    };
    r.language_name = [&state](int language) { return state.config.language_list.name(language); };
    r.post = [alive = std::weak_ptr<int>(alive_)](std::function<void()> step) {
        QTimer::singleShot(0, qApp, [alive, step = std::move(step)] {
            if (!alive.expired()) guarded("fill_rotation", step);
        });
    };
    engine_ = std::make_unique<RotationEngine>(RotationEngineTables::of(state), app_clock(), random_,
                                               *folders_, std::move(r));
}

void ProgramRotation::make_draw() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    RandomDrawServices d;
    d.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    d.open_media = [&program](playout_element& e) {
        ElementMedia* media = program.ports().find<ElementMedia>();
        return media && media->sound_header1(e, 1, false) != 0;
    };
    d.check_minilist = [&program](const std::string& name) {
        ProgramPlaylists* playlists = program.ports().find<ProgramPlaylists>();
        return playlists && playlists->playlist_files()
                   ? static_cast<float>(
                         playlists->playlist_files()->check_minilist(name, 0, app_clock().now()))
                   : 0.0f;
    };
    d.describe_element = [&program](const playout_element& e) {
        Playlists* lists = element_lists(program);
        if (!lists) return read_field(e.file_name);
        playout_element copy = e;
        lists->descrivioggetto(copy);
        return lists->element_description.line_text;
    };
    d.language_name = [&state](int language) { return state.config.language_list.name(language); };
    d.send_studio_request = [&program](const std::string& payload) {
        ConnectionSlots* link = link_slots(program);
        if (!link || !link->connected(0)) return -1;
        const int n = link->take_side_slot();
        if (n < 1) return -1;
        connection_slot& s = link->slot(n);
        write_field(s.transfer_folder, "\\Download\\Random\\");
        s.transfer_kind = kStudioPickKind;
        link->set_payload(n, payload);
        link->tcp_client(n);
        return n;
    };
    d.slot_busy = [&program](int slot) {
        ConnectionSlots* link = link_slots(program);
        return link && (link->connected(slot) || link->connecting(slot) || link->in_transfer(slot));
    };
    d.close_slot = [&program](int slot) {
        if (ConnectionSlots* link = link_slots(program)) link->tcp_close(slot);
    };
    d.request_file = [&program](const std::string& name, int kind) {
        if (FileTransfers* t = link_transfers(program)) t->request_file(name, kind);
    };
    d.transfers_busy = [&program] {
        FileTransfers* t = link_transfers(program);
        return t && t->transfers_busy();
    };
    d.after = [alive = std::weak_ptr<int>(alive_)](int ms, std::function<void()> step) {
        QTimer::singleShot(ms, qApp, [alive, step = std::move(step)] {
            if (!alive.expired()) guarded("genera_casuale wait", step);
        });
    };
    draw_ = std::make_unique<RandomFileDraw>(RandomDrawTables::of(state), app_clock(), random_, std::move(d));
}

void ProgramRotation::attach(RemoteProgram& program) {
    program_ = &program;
    make_catalogue();
    make_engine();
    make_draw();

    PortRegistry& ports = program.ports();
    ports.provide<ProgramRotation>(*this);
    ports.provide<RandomFiles>(*catalogue_);
    ports.provide<RandomDraw>(*draw_);
    ports.provide<SongRotation>(*engine_);

    program.received_files().on(kStudioPickKind, [this](const std::string& folder, const std::string& name) {
        studio_random_file(folder, name);
    });
    program.received_files().on(
        kRandomFileKind, [this, &program](const std::string& folder, const std::string& name) {
            draw_->random_file_received(folder, name);
            if (!program.received_files().handle(kReceivedFileOtherKind, folder, name))
                program.ports().not_built("Pre-listen: file_received");
        });
}

void ProgramRotation::wire(RemoteProgram& program) {
    if (StudioCommands* link = program.ports().find<StudioCommands>()) {
        RandomCatalogue& c = *catalogue_;
        link->set_command(CMD_RANDOM_CATEGORY,
                          [&c](const LinkCommand& command) { c.handle_random_category(command.parameters); });
    }
    if (Playlists* lists = element_lists(program)) {
        const LanguageTexts& texts = program.texts();
        RotationEngine& engine = *engine_;
        lists->services().descrivigenere = [&engine](const playout_element& e) {
            return engine.descrivigenere(e);
        };
        lists->services().random_mode_text = [&texts](int mode) { return random_mode_text(mode, texts); };
    }
}

void ProgramRotation::startup(StartupStep step) {
    if (step != StartupStep::timers) return;
    aggiornalistacasuali_ = std::make_unique<NamedTimer>("aggiornalistacasuali", 250);
    aggiornalistacasuali_->set_handler([this] {
        aggiornalistacasuali_->set_enabled(false);  // one shot
        catalogue_->aggiornalistacasuali_Timer();
    });
}

void ProgramRotation::studio_random_file(const std::string& folder, const std::string& name) {
    ConnectionSlots* link = link_slots(*program_);
    if (link) {
        for (const int slot : draw_->waiting_slots()) {
            const connection_slot& s = link->slot(slot);
            if (s.transfer_kind != kStudioPickKind || read_field(s.transfer_file_name) != name) continue;
            draw_->studio_file_received(slot, folder, name);
            return;
        }
    }
    // A file of the studio's pick that no draw waits for still becomes the chooser's last answer.
    program_->state().random.last_studio_random_file = name;
    write_debug_log("Random file " + name + " from the studio: no draw waited for it");
}

}  // namespace vorna
