// The services the frame of the main program (start-up, main window, message hub, end) calls in the
// subsystems that plug into it: audio engine, studio link, playlists, song archive, rotation,
// pre-listen, streams and video, components and outside programs, configuration.
//
// Each subsystem is an abstract class whose every member has a default that does nothing but log
// "<what> is not built yet" (once per member and object) and give a neutral answer; a subsystem that
// is built derives from its class and replaces the defaults. The program holds one object of each in
// Subsystems; tests put in fakes that record the calls.
//
// How a subsystem plugs in (one call each): its library offers an install function that puts its
// object into the table, install_<subsystem>(Subsystems&), and remote/app/remote_wiring.cpp calls it
// in wired_subsystems(), the table the program runs on. The program hands itself to every object once,
// through attach(), as soon as its state exists and before the start-up runs; an object keeps the
// program and reaches the other subsystems through program.subsystems() at the time of each call, so
// the order of installation does not matter. The objects that subsystems share (the element lists,
// the song archive, the commercial breaks, the list files) are reached through the accessors below,
// which answer nullptr until their subsystem is installed.
//
// Threading contract: every member is called on the user-interface thread, by the start-up, the main
// loop, the window handlers, the timers and the message hub; none may be called from a worker.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"

class QWidget;

namespace vorna {

class CommercialBreaks;
class ListView;
class PlaylistFiles;
class Playlists;
class RemoteProgram;
struct RemoteState;
class SongArchive;

// Logs "<what> is not built yet" the first time a default member runs.
class NotBuiltReporter {
public:
    virtual ~NotBuiltReporter() = default;

protected:
    void not_built(std::string_view what) const;

private:
    mutable std::mutex mutex_;
    mutable std::set<std::string, std::less<>> reported_;
};

// What every subsystem shares: the program it runs in.
class Subsystem : public NotBuiltReporter {
public:
    // Called once by the program's constructor (the state exists; no window does yet).
    virtual void attach(RemoteProgram& /*program*/) {}
};

// Audio engine, recorder and podcast renderer.
class AudioEngine : public Subsystem {
public:
    // init_defaults: name, bitrate and channels of encoder preset `number` (0..67).
    virtual void fill_encoder_preset(encoder_preset& row, int number);
    // Start-up steps of the audio library: versions, options, the no-sound device, the network agent,
    // the device notifications, the pre-listen output (card 11) and the running mixer.
    virtual void start(RemoteState& state, const std::string& user_agent);
    // The plug-in host of the DSP effects (after the main window is shown).
    virtual void start_dsp_host();
    // The end procedure's audio steps: notifications, DSP, the mixers of cards 10 and 0, the device
    // outputs, the add-ons and the library.
    virtual void stop(RemoteState& state);
    // trovaschedadefault (0): the default output device code, 0 (the master mix) when none.
    virtual std::int32_t default_output_device();
    // The name of the output device at index 0..499, nullopt when there is none.
    virtual std::optional<std::string> device_name(int index);
    virtual void aggiornameter_Timer();
    virtual void Bass_AumentaX4_Timer();
    virtual void syncproc(std::intptr_t channel, std::intptr_t sync_code);
    virtual void lanciabasevoicetrack(std::intptr_t wparam, std::intptr_t lparam);
    virtual void myfadeinout(std::intptr_t channel, float from_volume, float to_volume, float seconds);
    virtual void WASAPINOTIFYPROC(std::intptr_t notification, std::intptr_t device);
    // WM_APP+138 and +139: start of the podcast render and the end of its mixer.
    virtual void podcast_start();
    virtual void podcast_done();
    // liberarisorseoggetto: frees the element's streams when they are on a device.
    virtual void liberarisorseoggetto(playout_element& element);
    // sound_header1: finds the element's media (its folder, then the folder list unless no_search),
    // opens it and fills its duration and cue points; non-zero when it opened (the default: 0).
    virtual std::int32_t sound_header1(playout_element& element, std::uint32_t flags, bool no_search);
    // descrivistream: the text of the element's playing stream ("" when none).
    virtual std::string descrivistream(const playout_element& element);
    // The manual recorder's command-bar buttons 150..157.
    virtual void recorder_command(int number);
};

// Studio link: connection slots, login, address book, transfers and the upload queue.
class StudioLink : public Subsystem {
public:
    virtual void tcp_timeout();  // idle check of the connection slots, once a second
    virtual void serverkeepalive_Timer();
    virtual void tcp_get(std::intptr_t socket);  // WM_APP+119
    virtual void connect_or_disconnect();        // WM_APP+170
    virtual void tcp_close(int slot);
    virtual void rubrica_aggiorna();  // fills the address book (list 25)
    virtual void rubrica_elimina();   // removes the selected address-book entry
    virtual void reset_local_mirror(int how);
    virtual void uninitialize();  // the sockets library at the end
    virtual void trasferiscicanzoni_Timer();
    virtual void trasferisciplaylist_Timer();
    virtual void trasferiscicasuali_Timer();
    virtual void trasferiscinuovi_Timer();
    virtual bool upload_list_exists();
    virtual void upload_list_remove(const std::string& path);
    virtual void clear_transfer_answer();  // the remembered answer of the transfer question
    // --demo-connect: fill the connection panel for the studio simulator and connect.
    virtual void demo_connect();
    virtual QWidget* remote_search_window();   // "RemoteSearch", nullptr until built
    virtual QWidget* remote_folders_window();  // "RemoteFolders", nullptr until built
    // Builds the window on first use and shows it (the insert pop-up's remote search; the folder
    // window for the window that asks, tag 1 song from a folder, 2 random file from a folder).
    virtual void show_remote_search_window();
    virtual void show_remote_folders_window(int tag);
    // Slot 0: sends one payload (0xF8, code, parameters; no closing zero byte) when the slot is
    // connected and logged in, nothing otherwise.
    virtual void send_to_studio(std::string payload);
    // The upload list: queues a file (its stored path) with its transfer kind for the studio.
    virtual void upload_list_add(const std::string& path, int kind);
    // Offers a saved file of the program folder (a local path) to the studio with its transfer kind.
    virtual void offer_file(const std::string& path, int kind);
    // The remote search window's command-bar buttons 370..379 (item -1: the button itself).
    virtual void remote_search_command(int number, int item);
};

// Playlists, playout elements, the playlist editor and the manual playlists.
class PlaylistsSubsystem : public Subsystem {
public:
    // The shared objects: nullptr until the subsystem is installed.
    virtual Playlists* element_lists() { return nullptr; }
    virtual CommercialBreaks* commercial_breaks() { return nullptr; }
    virtual PlaylistFiles* playlist_files() { return nullptr; }
    // A list view of another window joins the program's list views (playlistview n): their one set of
    // event procedures serves it from now on.
    virtual void adopt_list_view(int list, ListView* view);
    virtual void build_playlist_editor_window(QWidget* page);   // editascaletta, page 2
    virtual void build_manual_playlists_window(QWidget* page);  // frplaylistmanuali, page 5
    virtual void playlist_editor_command(int command);
    virtual void display_playlist(int list);
    virtual void pltab_Change();
    virtual void pltab_Click();
    virtual void aggiorna_elenco_gruppi();
    virtual void playlista_Timer(int list);
    virtual void show_context_menu_window(int list);
    virtual void playlistmenu(int code);
    // Win_1_Close: the question thread whether the changed live list is to be saved.
    virtual void ask_save_live_list(const std::string& title);
    virtual void elencoplaylist_tastodestro(int row);
    virtual void aggiornavirgola(const std::string& path);
    // WM_APP+55 of kind 2: a playlist file of the studio arrived in that folder (stored form), before
    // the editor's file list is refreshed (pltab_Click).
    virtual void playlist_file_received(const std::string& folder, const std::string& file_name);
    virtual void load_customers_and_sequences();
    virtual std::string live_list_title();  // tplaylististantaneatitolo
    virtual void clear_live_list_title();
    virtual bool playlist_generator_running();
    // The manual playlists' command-bar buttons 42..45.
    virtual void group_command(int number);
};

// Song archive, import, tags and validity rules.
class SongArchiveSubsystem : public Subsystem {
public:
    // The archive object: nullptr until the subsystem is installed.
    virtual SongArchive* archive() { return nullptr; }
    // The song archive's command-bar buttons 50..58.
    virtual void pulsantiarchiviocanzoni(int number);
    virtual void build_songlist_window(QWidget* page);  // songlist, page 1
    virtual void songlist_MenuEvent(int id);
    virtual void listadellecanzoni_Timer(int list, int command);
    virtual void build_csv_export_window(int list);
    virtual void load_song_archive();
    virtual void load_holidays();
    virtual void finesongthread(std::intptr_t wparam);
    // The end procedure waits (at most 10 s) for the song-import thread.
    virtual void wait_for_import_thread(const std::function<void()>& process_events);
    virtual void read_stream_tags(std::intptr_t channel, std::intptr_t value);
    virtual void show_prelisten_stream_title(std::intptr_t channel, const std::string& title);
    virtual void list_song_announcements();
    virtual void aggiornalistacanzoni_Timer();
    virtual void impostacolonnecanzoni();
};

// Rotation: random songs and random files.
class Rotation : public Subsystem {
public:
    virtual void build_editacasuali_window(QWidget* page);  // editacasuali, page 3
    virtual void pulsanticasuali(int command);
    virtual void edita_genere_casuale(int entry);
    virtual void aggiornalistacasuali_Timer();
    virtual void load_random_files();
    virtual void set_last_studio_random_file(const std::string& name);
    // The random-song window's command-bar buttons 160 and 161.
    virtual void random_song_buttons(int number);
    // genera_casuale: draws the random file of a request element; the drawn length in seconds (the
    // default: the element's stored duration).
    virtual float genera_casuale(playout_element& element, int mode);
};

// Pre-listen window and cue-point editor.
class Prelisten : public Subsystem {
public:
    virtual QWidget* window();  // "Preascolto", nullptr until built
    virtual bool channel_on_device();
    virtual void update_prelisten_position();
    // Shortcut 41 (the lookup button) and 90 (play or stop) while the window is visible.
    virtual void lookup_shortcut();
    virtual void play_shortcut();
    // A received file of a transfer kind the window handles (14, 17, 19 and every other kind).
    virtual void file_received(int kind, const std::string& folder, const std::string& file_name);
    virtual void cover_ready(const std::string& path);  // WM_APP+13
    virtual void run_midstream_tag(std::intptr_t wparam, std::intptr_t lparam);
    virtual void midstream_click(int entry, int button);  // WM_APP+112
    virtual void waveform_ready(std::intptr_t channel, std::intptr_t bitmap);
    virtual void show_waveform_frame();  // after a waveform error
    virtual void song_announcement_click();
    virtual void composers_received(int song);  // WM_APP+222 with a count above 0
    virtual void apply_lookup_fields();         // WM_APP+201
    virtual void lookup_done(int button);       // WM_APP+194
    virtual void finemidstream_Timer();
    virtual void aggiornawave_Timer();
    virtual void tmcopertinapreascolto_Timer();
};

// Streams, video and online services.
class Streams : public Subsystem {
public:
    virtual void build_editaurl_window(QWidget* page);  // editaurl, page 4
    virtual void url_window_buttons(int command);
    virtual void load_url_table();
    virtual void display_url();
    virtual void load_voice_table(const std::string& path);
    virtual void MPVSincroVideo_Timer();
    virtual void tmrai_Timer();
    virtual void apply_video_sync_slider();
    virtual void build_youtube_download_window();
    virtual std::string repertoire_host();  // the repertoire-search service named in its failure text
    // The speech window's command-bar buttons 180..182.
    virtual void speech_window_buttons(int number);
};

// Diagnostics, component downloads, outside programs and the support tool.
class Components : public Subsystem {
public:
    virtual void build_about_window();
    virtual void init_debug();
    virtual void checkupdates();
    virtual void eseguiunoscritto(const std::string& path, const std::string& parameters, int show_mode);
    virtual void start_support_tool(int id);  // avviaassistenza in a thread-table entry
    // The outside programs the start-up looks for (7z, ffmpeg, deno): reported when missing.
    virtual void check_outside_programs();
    virtual void update_ytdlp();
    // Unzips a package into a folder; true on success.
    virtual bool unzip_package(const std::string& zip_path, const std::string& folder);
};

// Configuration window, studio configuration block, choosers, list look and folder list.
class Configuration : public Subsystem {
public:
    virtual void build_config_window();
    // Whether the configuration window holds a key back from the shortcuts (its keyboard page).
    virtual bool holds_back_shortcut(QWidget* form, int key);
    virtual void load_studio_settings();
    virtual void apply_list_look();  // imposta_listview for all lists, imposta_caratteri kind 1
    // The device lists in their logging mode (the start-up's diagnostic report).
    virtual void log_output_devices();
    virtual void log_input_devices();
    virtual void free_list_look();
    virtual void pin_thread_to_processor();
    virtual void percorsi_carica(const std::string& path);
    virtual void aggiorna_percorsi(const std::string& folder);
    virtual void percorsi_salva();
    virtual void cmdpercorsi_Click(int index);
    // The stored folder (ending with "\") of the folder list that holds a file of that name, "" when
    // none does.
    virtual std::string find_in_folder_list(const std::string& file_name);
};

// One object of each subsystem, the defaults until a subsystem is built.
struct Subsystems {
    std::unique_ptr<AudioEngine> audio = std::make_unique<AudioEngine>();
    std::unique_ptr<StudioLink> link = std::make_unique<StudioLink>();
    std::unique_ptr<PlaylistsSubsystem> playlists = std::make_unique<PlaylistsSubsystem>();
    std::unique_ptr<SongArchiveSubsystem> songs = std::make_unique<SongArchiveSubsystem>();
    std::unique_ptr<Rotation> rotation = std::make_unique<Rotation>();
    std::unique_ptr<Prelisten> prelisten = std::make_unique<Prelisten>();
    std::unique_ptr<Streams> streams = std::make_unique<Streams>();
    std::unique_ptr<Components> components = std::make_unique<Components>();
    std::unique_ptr<Configuration> config = std::make_unique<Configuration>();

    // Every object in the table's order (attach, the end).
    template <class F>
    void for_each(F&& f) {
        for (Subsystem* s :
             {static_cast<Subsystem*>(audio.get()), static_cast<Subsystem*>(link.get()),
              static_cast<Subsystem*>(playlists.get()), static_cast<Subsystem*>(songs.get()),
              static_cast<Subsystem*>(rotation.get()), static_cast<Subsystem*>(prelisten.get()),
              static_cast<Subsystem*>(streams.get()), static_cast<Subsystem*>(components.get()),
              static_cast<Subsystem*>(config.get())})
            if (s) f(*s);
    }
};

}  // namespace vorna
