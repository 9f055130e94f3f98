// The rotation bound to the running program.
// The playlist headers come before the Qt headers: a record field is named like Qt's "slots" keyword.
#include "remote/app/rotation_subsystem.h"
#include "remote/playlists/element_describer.h"
#include "remote/playlists/element_list_display.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/expected_times.h"
#include "remote/playlists/minilist_lengths.h"

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/element_media.h"
#include "remote/main/command_bars.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/playlists/properties_description.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/command_codes.h"
#include "remote/records/list_numbers.h"
#include "remote/rotation/random_catalogue.h"
#include "remote/rotation/random_category_edit.h"
#include "remote/rotation/random_category_window.h"
#include "remote/rotation/random_file_chooser_window.h"
#include "remote/rotation/random_file_commands.h"
#include "remote/rotation/random_file_draw.h"
#include "remote/rotation/random_files_window.h"
#include "remote/rotation/random_folder.h"
#include "remote/rotation/random_song_window.h"
#include "remote/rotation/rotation_engine.h"
#include "remote/settings/folder_directory.h"
#include "remote/songs/hit_list_count.h"
#include "remote/songs/song_record_edits.h"
#include "remote/songs/song_table_index.h"
#include "remote/songs/tag_trailer_io.h"
#include "remote/studiolink/studio_commands.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_file_requests.h"
#include "remote/studiolink/studio_sender.h"
#include "remote/studiolink/studio_side_slots.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

namespace {

constexpr int kRandomFileKind = 6;

}  // namespace

int PlayerListRandomFiles::song_placeholder_position(std::string_view source) {
    for (int p = 0; p <= 512; ++p) {
        const playout_element& e = lists_.player_list[static_cast<std::size_t>(p)];
        if (e.kind == element_kind::random_file && read_field(e.second_text) == source) return p;
    }
    return -1;
}

void MainWindowMenu::Win_1_MenuEvent(int id) {
    if (MainWindow* m = program_.main_window()) m->Win_1_MenuEvent(id);
}

void FoundRandomFilesList::casuali_display(bool sort) {
    if (RandomFilesList* list = ports_.find<RandomFilesList>()) list->casuali_display(sort);
}

void FoundRandomFilesList::refresh_categories(std::span<const std::int32_t> indices) {
    if (RandomFilesList* list = ports_.find<RandomFilesList>()) list->refresh_categories(indices);
}

ProgramRotation::ProgramRotation() = default;

ProgramRotation::~ProgramRotation() {
    aggiornalistacasuali_.reset();
    if (program_) {
        PortRegistry& ports = program_->ports();
        if (files_window_) ports.withdraw<RandomFilesList>(*files_window_);
        if (files_window_) ports.withdraw<RandomFilesSelection>(*files_window_);
        if (chooser_) ports.withdraw<RandomFileChooser>(*chooser_);
        ports.withdraw<RemoteFolderChoice>(*this);
        ports.withdraw<RandomWindows>(*this);
        ports.withdraw<RandomFiles>(*this);
        ports.withdraw<RandomDraw>(*this);
        ports.withdraw<SongRotation>(*this);
        ports.withdraw<RequestTexts>(*this);
    }
}

void ProgramRotation::attach(RemoteProgram& program) {
    program_ = &program;
    frame_ = std::make_unique<FramePorts>(program);
    open_dialog_ = std::make_unique<FrameChoosers>(program);
    menu_ = std::make_unique<MainWindowMenu>(program);
    placeholders_ = std::make_unique<SettingsPlaceholders>(program.state().config);
    random_file_elements_ = std::make_unique<PlayerListRandomFiles>(program.state().lists);
    found_list_ = std::make_unique<FoundRandomFilesList>(program.ports());
    make_windows();

    PortRegistry& ports = program.ports();
    ports.provide<RandomFilesList>(*files_window_);
    ports.provide<RandomFilesSelection>(*files_window_);
    ports.provide<RandomFileChooser>(*chooser_);
    ports.provide<RemoteFolderChoice>(*this);
    ports.provide<RandomWindows>(*this);
    ports.provide<RandomFiles>(*this);
    ports.provide<RandomDraw>(*this);
    ports.provide<SongRotation>(*this);
    ports.provide<RequestTexts>(*this);
}

void ProgramRotation::require(PortNeeds& needs) const {
    const char* who = "Rotation";
    needs.need<StudioSender>(who);
    needs.need<StudioCommands>(who);
    needs.need<StudioUploads>(who);
    needs.need<StudioConnection>(who);
    needs.need<StudioSideSlots>(who);
    needs.need<RemoteSearchWindows>(who);
    needs.need<ExpectedTimes>(who);
    needs.need<ElementListEdits>(who);
    needs.need<ElementListDisplay>(who);
    needs.need<ElementDescriber>(who);
    needs.need<MinilistLengths>(who);
    needs.need<ElementMedia>(who);
    needs.need<SongTableIndex>(who);
    needs.need<SongRecordEdits>(who);
    needs.need<HitListCount>(who);
    needs.need<PrelistenWindow>(who);
    needs.need<FolderDirectory>(who);
}

void ProgramRotation::wire(RemoteProgram& program) {
    if (!requirements_met(program.ports())) return;
    make_models(program);
    register_handlers(program);
}

void ProgramRotation::make_models(RemoteProgram& program) {
    PortRegistry& ports = program.ports();
    RemoteState& state = program.state();
    StudioSender& sender = *ports.find<StudioSender>();
    StudioUploads& uploads = *ports.find<StudioUploads>();
    StudioConnection& connection = *ports.find<StudioConnection>();
    ElementMedia& media = *ports.find<ElementMedia>();
    ElementListEdits& edits = *ports.find<ElementListEdits>();
    MinilistLengths& minilists = *ports.find<MinilistLengths>();
    side_slots_ = ports.find<StudioSideSlots>();
    remote_search_ = ports.find<RemoteSearchWindows>();
    sender_ = &sender;
    edits_ = &edits;

    catalogue_ =
        std::make_unique<RandomCatalogue>(state.random, state.config.texts, program.app_folder(),
                                          RandomCataloguePorts{&messages_, &sender, found_list_.get(), this});

    folders_ =
        std::make_unique<RandomFolderPicker>(program.app_folder() + "Temp/Random/", app_clock(), random_,
                                             placeholders_.get(), random_file_elements_.get());
    RotationPorts r;
    r.times = ports.find<ExpectedTimes>();
    r.edits = &edits;
    r.display = ports.find<ElementListDisplay>();
    r.messages = &messages_;
    r.progress = &frame_->progress;
    r.media = &media;
    r.song_index = ports.find<SongTableIndex>();
    r.song_edits = ports.find<SongRecordEdits>();
    r.hit_list = ports.find<HitListCount>();
    r.later = &steps_;
    engine_ =
        std::make_unique<RotationEngine>(RotationEngineTables::of(state), app_clock(), random_, *folders_, r);

    RandomDrawPorts d;
    d.messages = &messages_;
    d.media = &media;
    d.minilists = &minilists;
    d.describer = ports.find<ElementDescriber>();
    d.side = side_slots_;
    d.connection = &connection;
    d.files = &uploads;
    d.later = &steps_;
    draw_ = std::make_unique<RandomFileDraw>(RandomDrawTables::of(state), app_clock(), random_, d);

    RandomFileCommandPorts c;
    c.rows = files_window_.get();
    c.search = files_window_.get();
    c.list = files_window_.get();
    c.dialog = files_window_.get();
    c.editor = category_window_.get();
    c.prelisten = ports.find<PrelistenWindow>();
    c.remote_search = remote_search_;
    c.menu = menu_.get();
    c.updates = catalogue_.get();
    c.uploads = &uploads;
    c.connection = &connection;
    c.folders = ports.find<FolderDirectory>();
    c.media = &media;
    c.minilists = &minilists;
    c.questions = &frame_->questions;
    c.messages = &messages_;
    c.progress = &frame_->progress;
    c.edits = &edits;
    commands_ = std::make_unique<RandomFileCommands>(state.random, state.lists, state.config,
                                                     program.app_folder(), c);
}

void ProgramRotation::register_handlers(RemoteProgram& program) {
    // The random-files window's buttons, list 22's right-click commands, the main menu's entries and
    // the random-song window's buttons.
    program.command_targets().set(CommandOwner::random_files,
                                  [this](int number, int) { random_files_button(number); });
    program.command_targets().set(CommandOwner::random_song,
                                  [this](int number, int) { song_window_->random_song_buttons(number); });
    program.list_commands().on(list_number::random_files,
                               [this](int command) { commands_->pulsanticasuali(command); });
    program.menu_commands().on(700, [this] { commands_->pulsanticasuali(80); });
    program.menu_commands().on(702, [this] { commands_->pulsanticasuali(0); });

    program.received_files().on(kStudioPickKind, [this](const std::string& folder, const std::string& name) {
        studio_random_file(folder, name);
    });
    // A random file asked of the studio goes on to whoever takes files of other kinds (the pre-listen
    // window's overlays) after the draw that waited for it.
    program.received_files().on(kRandomFileKind,
                                [this, &program](const std::string& folder, const std::string& name) {
                                    draw_->random_file_received(folder, name);
                                    program.received_files().handle(kReceivedFileOtherKind, folder, name);
                                });
    RandomCatalogue& c = *catalogue_;
    program.ports().find<StudioCommands>()->set_command(
        CMD_RANDOM_CATEGORY,
        [&c](const LinkCommand& command) { c.handle_random_category(command.parameters); });
}

// ---- the ports, handed to the models ------------------------------------------------------------------

void ProgramRotation::load_random_files() { catalogue_->load_random_files(); }
bool ProgramRotation::save_entry_edits(std::int32_t index, const RandomEntryEdits& edits) {
    return catalogue_->save_entry_edits(index, edits);
}
float ProgramRotation::genera_casuale(playout_element& element, int mode) {
    return draw_->genera_casuale(element, mode);
}
void ProgramRotation::draw_random_file(const playout_element& element, DrawDone done) {
    draw_->draw_random_file(element, std::move(done));
}
std::int32_t ProgramRotation::CanzoneTrasformaGenere(int list, int position, int count_flag) {
    return engine_->CanzoneTrasformaGenere(list, position, count_flag);
}
std::int32_t ProgramRotation::count_matching_songs(int list, int position, const playout_element& request) {
    return engine_->count_matching_songs(list, position, request);
}
void ProgramRotation::revert_rotation_song(playout_element& element) {
    engine_->revert_rotation_song(element);
}
void ProgramRotation::revert_rotation(int list) { engine_->revert_rotation(list); }
void ProgramRotation::fill_rotation(int list, std::function<void(int chosen)> done) {
    engine_->fill_rotation(list, std::move(done));
}
void ProgramRotation::set_play_history(std::span<const playout_element> history) {
    engine_->set_play_history(history);
}
void ProgramRotation::count_songs() { engine_->count_songs(); }
std::int32_t ProgramRotation::current_hour() const { return engine_->current_hour(); }
std::string ProgramRotation::descrivigenere(const playout_element& element) const {
    return engine_->descrivigenere(element);
}
std::string ProgramRotation::random_mode_text(int mode) const { return engine_->random_mode_text(mode); }

void ProgramRotation::build_sceltacasuali_window() { chooser_->build_sceltacasuali_window(); }

void ProgramRotation::build_frmcanzonecasuale_window() { song_window_->build_frmcanzonecasuale_window(); }

bool ProgramRotation::refresh_running() const {
    return aggiornalistacasuali_ && aggiornalistacasuali_->enabled();
}

void ProgramRotation::start_refresh() {
    // Before the start-up made the timer the rows are refreshed at once.
    if (aggiornalistacasuali_) {
        aggiornalistacasuali_->restart();
    } else {
        catalogue_->aggiornalistacasuali_Timer();
    }
}

void ProgramRotation::startup(StartupStep step) {
    if (step == StartupStep::work_windows) {
        if (MainWindow* main = program_->main_window(); main && main->page(3)) {
            files_window_->build_editacasuali_window(main->page(3));
            frame_->list_views.adopt_list_view(list_number::random_files, files_window_->list());
            files_window_->casuali_display(true);
        }
        if (MainWindow* main = program_->main_window()) {
            category_window_->set_owner(main->form());
            chooser_->set_owner(main->form());
            song_window_->set_owner(main->form());
        }
        return;
    }
    if (step != StartupStep::timers) return;
    aggiornalistacasuali_ = std::make_unique<NamedTimer>("aggiornalistacasuali", 250);
    aggiornalistacasuali_->set_handler([this] {
        aggiornalistacasuali_->set_enabled(false);  // one shot
        catalogue_->aggiornalistacasuali_Timer();
    });
}

void ProgramRotation::studio_random_file(const std::string& folder, const std::string& name) {
    for (const int slot : draw_->waiting_slots()) {
        const SideSlotTransfer s = side_slots_->side_slot_transfer(slot);
        if (s.kind != kStudioPickKind || s.file_name != name) continue;
        draw_->studio_file_received(slot, folder, name);
        return;
    }
    // A file of the studio's pick that no draw waits for still becomes the chooser's last answer.
    program_->state().random.last_studio_random_file = name;
    write_debug_log("Random file " + name + " from the studio: no draw waited for it");
}

void ProgramRotation::remote_folder_chosen(int tag, const std::string& folder) {
    if (tag == 1) {
        song_window_->remote_folder_chosen(folder);
    } else if (tag == 2) {
        chooser_->remote_folder_chosen(folder);
    }
}

void ProgramRotation::random_files_button(int number) {
    if (number == 80 || number == 81) {
        // The second pass: the file chooser's answer.
        if (const std::string chosen = files_window_->take_chosen_files(number); !chosen.empty()) {
            commands_->add_random_files(number, chosen);
            return;
        }
    }
    commands_->pulsanticasuali(number);
}

void ProgramRotation::make_windows() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    QWidget* owner = nullptr;  // the main window, at the start-up
    auto add_button = [&program](CommandButton* b) { program.command_bars().add_button(b); };
    auto focus_main = [this] {
        if (QWidget* main = frame_->window.owner_window()) main->activateWindow();
    };

    RandomFilesWindowHooks f;
    f.add_command_button = add_button;
    f.now = [] { return app_clock().now(); };
    f.caption_changed = [this] {
        if (frame_->pages.shown_page() == 3) frame_->pages.maintab_Change();
    };
    f.dialog = open_dialog_.get();
    files_window_ = std::make_unique<RandomFilesWindow>(state.random, state.archive, program.texts(),
                                                        &program.iml(), std::move(f));

    RandomCategoryWindowHooks c;
    c.count_codes = [this] { return catalogue_->CasualeContaGeneri(); };
    c.apply = [this, &program, &state](const CategoryEdit& edit, const std::vector<CategoryTarget>& targets) {
        const CategoryEditPorts ports{*catalogue_, {&messages_, sender_, nullptr}, messages_};
        return apply_category_edit(state.random, edit, targets, program.app_folder() + "Download/Random/",
                                   program.texts(), ports);
    };
    c.refresh_list = [this] { files_window_->casuali_display(false); };
    category_window_ = std::make_unique<RandomCategoryWindow>(state.random, program.texts(), *files_window_,
                                                              owner, std::move(c));

    RandomFileChooserHooks h;
    h.add_command_button = add_button;
    h.play_mode_caption = [&program](int mode) { return play_mode_caption(program.texts(), mode); };
    h.show_random_files_page = [&program] {
        if (MainWindow* m = program.main_window()) m->show_page(3);
    };
    h.choose_studio_folder = [this] {
        if (remote_search_) remote_search_->show_remote_folders_window(2, {});
    };
    h.focus_main_window = focus_main;
    chooser_ = std::make_unique<RandomFileChooserWindow>(state.random, state.lists, program.texts(),
                                                         state.config.settings->random_file_mode, owner,
                                                         std::move(h));

    RandomSongWindowHooks r;
    r.add_command_button = add_button;
    r.song_genres = [&state] {
        CanzoneContaGeneri(state.archive);
        std::vector<std::string> genres;
        for (const std::string& g : state.archive.song_genre_names.all())
            if (!g.empty()) genres.push_back(g);
        return genres;
    };
    r.song_rows = [this] {
        ListView* songs = frame_->list_views.list_view(list_number::songs);
        return songs ? static_cast<std::int32_t>(songs->rows().row_count()) : 0;
    };
    r.count_request = [this, &state] {
        return engine_->CanzoneTrasformaGenere(state.lists.current_list, state.lists.insert_position, -1);
    };
    // The request goes into the current list at the current position, or replaces the element there;
    // the rotation counts the one last built (element template 2).
    ElementListTables& lists = state.lists;
    r.request_base = [&lists] {
        return lists.replace_mode != 0 ? lists.element_template[3] : lists.element_template[0];
    };
    r.working_element = [&lists] { return &lists.element_template[3]; };
    r.request_built = [&lists](const playout_element& request) { lists.element_template[2] = request; };
    r.place_request = [this, &lists](const playout_element& request) {
        if (lists.insert_position <= 0 || !edits_) return;
        if (lists.replace_mode != 0) {
            edits_->oggetto_sostituisci(lists.current_list, lists.insert_position, request);
        } else {
            edits_->oggetto_inserisci(lists.current_list, lists.insert_position, request);
        }
    };
    r.choose_studio_folder = [this](const std::string&) {
        if (remote_search_) remote_search_->show_remote_folders_window(1, {});
    };
    r.focus_main_window = focus_main;
    r.now = [] { return app_clock().now(); };
    song_window_ = std::make_unique<RandomSongWindow>(state.config, owner, std::move(r));
}

}  // namespace vorna
