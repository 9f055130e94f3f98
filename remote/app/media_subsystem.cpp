// The online lookups bound to the running program.
#include "remote/app/media_subsystem.h"

#include "platform/core/port_registry.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/prelisten_player.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "platform/core/thread_table.h"
#include "remote/media/browser_host_library.h"
#include "remote/media/catalogue_client.h"
#include "remote/media/catalogue_lookup.h"
#include "remote/media/online_lookups.h"
#include "remote/settings/message_window.h"
#include "remote/songs/song_record_edits.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

ProgramMedia::ProgramMedia() = default;

ProgramMedia::~ProgramMedia() {
    alive_.reset();
    if (program_) {
        PortRegistry& ports = program_->ports();
        if (lookups_) ports.withdraw<CatalogueLookup>(*lookups_);
        if (browser_host_) ports.withdraw<BrowserHostLibrary>(*browser_host_);
        ports.withdraw<ProgramMedia>(*this);
    }
}

void ProgramMedia::attach(RemoteProgram& program) {
    program_ = &program;
    RemoteProgram* p = &program;
    const OnlineServiceSettings& online = program.options().online_services;
    const std::string agent = user_agent(program.options().identity);

    CatalogueSettings catalogue;
    catalogue.accounts_address = online.catalogue_accounts_address;
    catalogue.api_address = online.catalogue_api_address;
    catalogue.client_id = online.catalogue_client_id;
    catalogue.client_secret = online.catalogue_client_secret;
    catalogue.user_agent = agent;
    catalogue.market = user_country_code();
    client_ = std::make_unique<CatalogueClient>(
        catalogue, program.texts(),
        [](const std::string& title, const std::string& text) { show_message(title, text, kMessageError); });

    RepertoireSettings repertoire;
    repertoire.address = online.repertoire_address;
    repertoire.cookie = online.repertoire_cookie;
    repertoire.user_agent = agent;

    LookupServices s;
    s.start_worker = [p](const std::string& name, std::function<void()> work) {
        ThreadTable& table = p->state().program.thread_table;
        const int entry = table.take_thread_slot();  // a full table still tracks the thread
        table.store(entry, start_worker(
                               name, [work = std::move(work)](std::int32_t) { work(); }, 0));
        return true;
    };
    // A result that arrives after the subsystem went is dropped.
    s.on_ui_thread = [alive = std::weak_ptr<int>(alive_)](std::function<void()> task) {
        run_on_ui_thread(
            [alive, task = std::move(task)] {
                if (!alive.expired()) task();
            },
            false);
    };
    s.prelisten_stream = [p]() -> std::int64_t {
        PrelistenPlayer* player = p->ports().find<PrelistenPlayer>();
        return player ? static_cast<std::int64_t>(player->play().prelisten.stream) : 0;
    };
    s.is_own_player_stream = [p](std::int64_t stream) {
        return stream != 0 && static_cast<std::int64_t>(p->state().lists.player_list[0].stream) == stream;
    };
    s.edit_song = [p](std::int32_t index, const std::function<void(song_record&)>& change) {
        bool done = false;
        p->ports().use<SongRecordEdits>("Song archive: edit_song", [&](SongRecordEdits& songs) {
            done = songs.edit_song(index, change);
        });
        return done;
    };
    s.upload_list_add = [p](const std::string& path, int kind) {
        p->ports().use<StudioUploads>("Studio link: upload_list_add",
                                      [&](StudioUploads& u) { u.upload_list_add(path, kind); });
    };
    s.show_error = [](const std::string& title, const std::string& text) {
        show_message(title, text, kMessageError);
    };
    lookups_ =
        std::make_unique<OnlineLookups>(program.state().archive, program.state().config, *client_, catalogue,
                                        repertoire, program.outside_programs(), std::move(s));
    program.ports().provide<CatalogueLookup>(*lookups_);
    browser_host_ = std::make_unique<BrowserHostLibrary>();
    program.ports().provide<BrowserHostLibrary>(*browser_host_);
    program.ports().provide<ProgramMedia>(*this);
}

}  // namespace vorna
