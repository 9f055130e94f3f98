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
#include "remote/songs/song_rotation_tests.h"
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

// Joins the rotation's models to the running program: small adapters narrow the program's state
// for them, and ProgramRotation answers its ports by forwarding to them. attach makes the
// random-files window and provides the ports, wire then makes the remaining models from the other
// parts' ports and registers the handlers, and startup adds the page builder and the refresh
// timer. A file from the studio comes in through the received-files handlers and goes on to the
// draw. The models keep references and pointers to one another, so the order in which they are
// made matters.
constexpr int kRandomFileKind = 6;

}  // namespace

int PlayerListRandomFiles::song_placeholder_position(std::string_view source) {
    // Positions 0 to 512 are both included, so player_list must have at least 513 entries. The
    // first random-file element whose second text equals source wins and a duplicate further on is
    // not reported. Position 0 is a valid answer, which is why a miss gives -1.
    for (int p = 0; p <= 512; ++p) {
        const playout_element& e = lists_.player_list[static_cast<std::size_t>(p)];
        if (e.kind == element_kind::random_file && read_field(e.second_text) == source) return p;
    }
    return -1;
}

void MainWindowMenu::Win_1_MenuEvent(int id) {
    // The main window is asked for at each event, because it may not exist; the event is then
    // dropped.
    if (MainWindow* m = program_.main_window()) m->Win_1_MenuEvent(id);
}

std::vector<std::string> ArchiveSongGenres::song_genres() {
    // Runs before the loop, so the names copied are those that stand in the table after the count.
    // Empty names are left out, so a position in the result need not be the table's: names "",
    // "Jazz" give "Jazz" at position 0.
    CanzoneContaGeneri(archive_);
    std::vector<std::string> genres;
    for (const std::string& g : archive_.song_genre_names.all())
        if (!g.empty()) genres.push_back(g);
    return genres;
}

playout_element EditorRandomSongs::request_base() const {
    // In replace mode the request starts from entry 3, the one working_element shows, otherwise
    // from entry 0. It is returned as a copy, so building a request leaves both entries as they
    // were; request_built keeps the finished one in entry 2.
    return lists_.replace_mode != 0 ? lists_.element_template[3] : lists_.element_template[0];
}

const playout_element* EditorRandomSongs::working_element() const { return &lists_.element_template[3]; }

void EditorRandomSongs::request_built(const playout_element& request) {
    lists_.element_template[2] = request;
}

void EditorRandomSongs::place_request(const playout_element& request) {
    // A position of 0 or less means that no place is chosen, and the list stays as it is. Past
    // this test replace mode exchanges the element at the position, while the other mode inserts
    // one there.
    if (lists_.insert_position <= 0) return;
    if (lists_.replace_mode != 0) {
        edits_.oggetto_sostituisci(lists_.current_list, lists_.insert_position, request);
    } else {
        edits_.oggetto_inserisci(lists_.current_list, lists_.insert_position, request);
    }
}

std::int32_t EditorRandomSongs::listed_songs() {
    // Counts the rows the songs list view shows, not the songs of the archive. A view that is not
    // there yet counts as 0 rows.
    ListView* songs = views_.list_view(list_number::songs);
    return songs ? static_cast<std::int32_t>(songs->rows().row_count()) : 0;
}

std::int32_t EditorRandomSongs::count_request(const playout_element& request) {
    return rotation_.count_matching_songs(lists_.current_list, lists_.insert_position, request);
}

void FoundRandomFilesList::casuali_display(bool sort) {
    // The list is looked up on each call instead of being held, so a call made while no list is
    // provided, as after the destructor has withdrawn it, does nothing.
    if (RandomFilesList* list = ports_.find<RandomFilesList>()) list->casuali_display(sort);
}

void FoundRandomFilesList::refresh_categories(std::span<const std::int32_t> indices) {
    if (RandomFilesList* list = ports_.find<RandomFilesList>()) list->refresh_categories(indices);
}

ProgramRotation::ProgramRotation() = default;

ProgramRotation::~ProgramRotation() {
    // The timer goes first because its handler uses the timer itself and the catalogue; it must
    // not fire while the rest is being taken down.
    aggiornalistacasuali_.reset();
    if (program_) {
        PortRegistry& ports = program_->ports();
        // These two ports were provided with the window as their object, not with this one, so
        // they are withdrawn with it too. All the ports leave the registry while the members still
        // exist; otherwise it would go on handing out references to destroyed objects. If attach
        // never ran, program_ is null and there is nothing to withdraw.
        if (files_window_) ports.withdraw<RandomFilesList>(*files_window_);
        if (files_window_) ports.withdraw<RandomFilesSelection>(*files_window_);
        ports.withdraw<RandomFileChooser>(*this);
        ports.withdraw<RemoteFolderChoice>(*this);
        ports.withdraw<RandomWindows>(*this);
        ports.withdraw<RandomFiles>(*this);
        ports.withdraw<RandomCategoryAdds>(*this);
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
    // The random-files window, before its ports are provided; the other windows are made in wire.
    files_window_ = std::make_unique<RandomFilesWindow>(
        program.state().random, program.state().archive, program.texts(), &program.iml(),
        RandomFilesWindowPorts{program.command_bars(), frame_->pages, app_clock(), open_dialog_.get()});

    // From here other parts can find these ports, although most models behind them are made only
    // in wire. The window calls and add_random_category test for that and do nothing before; the
    // calls that go to the engine, the draw or the catalogue's loading do not test, so they may be
    // made only after wire.
    PortRegistry& ports = program.ports();
    ports.provide<RandomFilesList>(*files_window_);
    ports.provide<RandomFilesSelection>(*files_window_);
    ports.provide<RandomFileChooser>(*this);
    ports.provide<RemoteFolderChoice>(*this);
    ports.provide<RandomWindows>(*this);
    ports.provide<RandomFiles>(*this);
    ports.provide<RandomCategoryAdds>(*this);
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
    // make_models dereferences or stores what the registry returns without testing it, and relies
    // on this check for that. When a required port is absent, no model is made and no handler is
    // registered.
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

    // Made before the category window and the commands, which both take it further down. It gets
    // found_list_ as well as the window itself; the former goes through the port registry on each
    // call.
    catalogue_ = std::make_unique<RandomCatalogue>(
        state.random, state.config.texts, program.app_folder(),
        RandomCataloguePorts{&messages_, &sender, found_list_.get(), this, files_window_.get()});

    // The folder is joined to app_folder as plain text, so app_folder must end with a separator:
    // "C:/App/" gives "C:/App/Temp/Random/". The picker has to exist before the engine, which
    // takes it by reference.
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

    category_window_ = std::make_unique<RandomCategoryWindow>(
        state.random, program.texts(), *files_window_,
        RandomCategoryWindowPorts{
            frame_->window, *catalogue_, *files_window_, messages_, {&messages_, &sender, nullptr}},
        program.app_folder() + "Download/Random/");

    RandomFileCommandPorts c;
    // One window serves four of the commands' ports: rows, search, list and dialog. It was made in
    // attach, so its pointer is set here, though its controls may not be built yet; callers go
    // through files_window() for that.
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

    chooser_ = std::make_unique<RandomFileChooserWindow>(
        state.random, state.lists, program.texts(), state.config.settings->random_file_mode,
        RandomFileChooserPorts{frame_->window, program.command_bars(), frame_->pages, *remote_search_});
    song_genres_ = std::make_unique<ArchiveSongGenres>(state.archive);
    // The order here is a chain: this adapter takes the engine by reference, and the song window
    // below takes the adapter twice, as a reference and as a pointer. Moving one of them up would
    // dereference an empty pointer.
    editor_songs_ = std::make_unique<EditorRandomSongs>(state.lists, edits, *engine_, frame_->list_views);
    song_window_ = std::make_unique<RandomSongWindow>(
        state.config,
        RandomSongWindowPorts{frame_->window, program.command_bars(), *song_genres_, *editor_songs_,
                              *remote_search_, app_clock(), editor_songs_.get()});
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
    // The menu can be used before page 3 was ever shown, so files_window() builds the page before
    // the command works on its list. The command goes straight to commands_, so unlike button 80
    // this entry does not collect an answer of the file chooser.
    program.menu_commands().on(700, [this] {
        files_window();
        commands_->pulsanticasuali(80);
    });
    program.menu_commands().on(702, [this] {
        files_window();
        commands_->pulsanticasuali(0);
    });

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
    // The handler keeps a reference to the catalogue object, not to catalogue_. If the catalogue
    // were made anew, this command would have to be set again, or it would reach the destroyed
    // one.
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
void ProgramRotation::add_random_category(const playout_element& element, const std::string& name) {
    // Before wire there is no catalogue, and the category is dropped without a message.
    if (!catalogue_) return;
    files_window();  // the added category becomes a ticked row of the list
    catalogue_->add_random_category(element, name);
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

void ProgramRotation::build_sceltacasuali_window() {
    if (chooser_) chooser_->build_sceltacasuali_window();
}

RandomFileChooserValues ProgramRotation::chooser_values() const {
    // Without a chooser window the caller gets default values, which it cannot tell from values
    // the user left at their defaults.
    return chooser_ ? chooser_->chooser_values() : RandomFileChooserValues{};
}

void ProgramRotation::chooser_confirmed(const RandomFileChooserValues& values, bool hide) {
    if (chooser_) chooser_->chooser_confirmed(values, hide);
}

void ProgramRotation::build_frmcanzonecasuale_window() {
    if (song_window_) song_window_->build_frmcanzonecasuale_window();
}

bool ProgramRotation::refresh_running() const {
    // False until the timers step has made the timer. After that it is the timer's enabled state,
    // which the handler clears before it refreshes, so it also reads false during the refresh
    // itself unless that starts the timer again.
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
        // Page 3 is not filled here: the main window keeps the builder and runs it when the page
        // is built. Without a main window or without that page no builder is set, and the
        // random-files window stays unbuilt.
        if (MainWindow* main = program_->main_window(); main && main->page(3))
            main->set_page_builder(3, [this] { build_files_window(); });
        return;
    }
    if (step != StartupStep::timers) return;
    aggiornalistacasuali_ = std::make_unique<NamedTimer>("aggiornalistacasuali", 250);
    aggiornalistacasuali_->set_handler([this] {
        // Switched off before the refresh, not after it: if the refresh calls start_refresh, the
        // new start stays in force instead of being cancelled here.
        aggiornalistacasuali_->set_enabled(false);  // one shot
        catalogue_->aggiornalistacasuali_Timer();
    });
}

RandomFilesWindow& ProgramRotation::files_window() {
    // editacasuali() is null until the page is built, which makes this cheap to call before each
    // command. build_page(3) leads to build_files_window through the builder set at start-up.
    // Without a main window the reference is still valid, but to a window without controls.
    if (!files_window_->editacasuali())
        if (MainWindow* main = program_ ? program_->main_window() : nullptr) main->build_page(3);
    return *files_window_;
}

void ProgramRotation::build_files_window() {
    MainWindow* main = program_->main_window();
    if (!main || !main->page(3)) return;
    // The controls have to be made first, because list() is handed to the frame's list views on
    // the next line and then filled. Adopting it under its number is what lets code that looks up
    // list views by number find it.
    files_window_->build_editacasuali_window(main->page(3));
    frame_->list_views.adopt_list_view(list_number::random_files, files_window_->list());
    // What the catalogue loaded or the studio sent meanwhile, with the count in the caption.
    files_window_->casuali_display(true);
    program_->work_window_built();
}

void ProgramRotation::studio_random_file(const std::string& folder, const std::string& name) {
    // Finds the draw that waits for this file by comparing both the kind and the name of each
    // waiting slot's transfer. The first match takes the file and ends the search, so one file
    // serves one draw: if slots 2 and 5 both wait for "a.mp3" and 2 comes first, 5 goes on
    // waiting.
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
    // The tag tells which window receives the folder: 1 is the random-song window and 2 the file
    // chooser. Other tags are ignored, as is an answer for a window that wire has not made.
    if (tag == 1) {
        if (song_window_) song_window_->remote_folder_chosen(folder);
    } else if (tag == 2) {
        if (chooser_) chooser_->remote_folder_chosen(folder);
    }
}

void ProgramRotation::random_files_button(int number) {
    files_window();
    // Only these two buttons can have a chooser's answer waiting. When there is one, say for 80,
    // its files are added and the return keeps pulsanticasuali(80) from running as well. An empty
    // answer falls through, and the button is handled like the others.
    if (number == 80 || number == 81) {
        // The second pass: the file chooser's answer.
        if (const std::string chosen = files_window_->take_chosen_files(number); !chosen.empty()) {
            commands_->add_random_files(number, chosen);
            return;
        }
    }
    commands_->pulsanticasuali(number);
}

}  // namespace vorna
