// The defaults of the subsystem services: each logs that its subsystem is not built yet.
#include "remote/main/subsystems.h"

#include "platform/core/log.h"

namespace vorna {

// Every method below calls this first, with a fixed text naming its area and itself. That text is
// also the key that limits the log to one line: the first call with "Audio engine: start" writes
// it, and a later call with the same text returns early. Two methods sharing a text would
// therefore hide each other, so a new default needs a text of its own. The method is const so that
// const callers can report too, although it records the text.
void NotBuiltReporter::not_built(std::string_view what) const {
    {
        // Guards reported_ when two threads report at the same moment. The inner block ends the
        // lock before the log is written, so a slow log write does not hold up other callers and
        // the log code never runs under this mutex.
        std::lock_guard lock(mutex_);
        // Testing and recording are one step: emplace gives second == false when the text is
        // already there. If two threads bring the same new text, just one gets true and goes on to
        // log. A separate find followed by an insert would need the same lock around both.
        if (!reported_.emplace(what).second) return;
    }
    // The view is turned into a std::string first because the text is joined with +, which needs a
    // string on one side.
    write_debug_log(std::string(what) + " is not built yet");
}

// Leaves the row as it was passed in. init_defaults passes rows that clear_tables has just
// cleared, and a hook that is set replaces the free fill_encoder_preset. With this method behind
// the hook, rows 0 to 67 would thus all stay cleared, and the 68 calls would leave a single log
// line, since the number is not part of the text.
void AudioEngine::fill_encoder_preset(encoder_preset& /*row*/, int /*number*/) {
    not_built("Audio engine: fill_encoder_preset");
}
void AudioEngine::start(RemoteState& /*state*/, const std::string& /*user_agent*/) {
    not_built("Audio engine: start");
}
void AudioEngine::start_dsp_host() { not_built("Audio engine: start_dsp_host"); }
void AudioEngine::stop(RemoteState& /*state*/) { not_built("Audio engine: stop"); }
// The result is a fixed 0 on each call, also on those that no longer log.
std::int32_t AudioEngine::default_output_device() {
    not_built("Audio engine: default_output_device");
    return 0;
}
// Gives no value for any index, which differs from a device whose name is empty. The caller has to
// test the optional before reading it.
std::optional<std::string> AudioEngine::device_name(int /*index*/) {
    not_built("Audio engine: device_name");
    return std::nullopt;
}
// A call repeated at short intervals, as from a timer, costs a lock and a lookup after the first
// time and adds nothing more to the log.
void AudioEngine::aggiornameter_Timer() { not_built("Audio engine: aggiornameter_Timer"); }
void AudioEngine::Bass_AumentaX4_Timer() { not_built("Audio engine: Bass_AumentaX4_Timer"); }
void AudioEngine::syncproc(std::intptr_t /*channel*/, std::intptr_t /*sync_code*/) {
    not_built("Audio engine: syncproc");
}
void AudioEngine::lanciabasevoicetrack(std::intptr_t /*wparam*/, std::intptr_t /*lparam*/) {
    not_built("Audio engine: lanciabasevoicetrack");
}
void AudioEngine::myfadeinout(std::intptr_t /*channel*/, float /*from_volume*/, float /*to_volume*/,
                              float /*seconds*/) {
    not_built("Audio engine: myfadeinout");
}
// Both arguments are ignored and no member is touched except through not_built, which does its own
// locking.
void AudioEngine::WASAPINOTIFYPROC(std::intptr_t /*notification*/, std::intptr_t /*device*/) {
    not_built("Audio engine: WASAPINOTIFYPROC");
}
void AudioEngine::podcast_start() { not_built("Audio engine: podcast_start"); }
void AudioEngine::podcast_done() { not_built("Audio engine: podcast_done"); }
// The element is taken by non-const reference but not changed, so whatever it holds stays with it
// and remains the caller's to release.
void AudioEngine::liberarisorseoggetto(playout_element& /*element*/) {
    not_built("Audio engine: liberarisorseoggetto");
}
// Reported under "Recorder", not "Audio engine", so a search of the log by area finds it there.
// The number is left out of the text: commands 1 and 2 together give one line.
void AudioEngine::recorder_command(int /*number*/) { not_built("Recorder: recorder_command"); }
// Returns 0 whatever the flags and no_search say, and leaves the element unchanged. A caller must
// not expect fields of the element to be filled in after the call.
std::int32_t AudioEngine::sound_header1(playout_element& /*element*/, std::uint32_t /*flags*/,
                                        bool /*no_search*/) {
    not_built("Audio engine: sound_header1");
    return 0;
}
std::string AudioEngine::descrivistream(const playout_element& /*element*/) {
    not_built("Audio engine: descrivistream");
    return {};
}

void StudioLink::tcp_timeout() { not_built("Studio link: tcp_timeout"); }
void StudioLink::serverkeepalive_Timer() { not_built("Studio link: serverkeepalive_Timer"); }
void StudioLink::tcp_get(std::intptr_t /*socket*/) { not_built("Studio link: tcp_get"); }
void StudioLink::connect_or_disconnect() { not_built("Studio link: connect_or_disconnect"); }
void StudioLink::tcp_close(int /*slot*/) { not_built("Studio link: tcp_close"); }
void StudioLink::rubrica_aggiorna() { not_built("Studio link: rubrica_aggiorna"); }
void StudioLink::rubrica_elimina() { not_built("Studio link: rubrica_elimina"); }
void StudioLink::reset_local_mirror(int /*how*/) { not_built("Studio link: reset_local_mirror"); }
void StudioLink::uninitialize() { not_built("Studio link: uninitialize"); }
void StudioLink::trasferiscicanzoni_Timer() { not_built("Studio link: trasferiscicanzoni_Timer"); }
void StudioLink::trasferisciplaylist_Timer() { not_built("Studio link: trasferisciplaylist_Timer"); }
void StudioLink::trasferiscicasuali_Timer() { not_built("Studio link: trasferiscicasuali_Timer"); }
void StudioLink::trasferiscinuovi_Timer() { not_built("Studio link: trasferiscinuovi_Timer"); }
// Answers false at all times, which agrees with upload_list_add: that method queues nothing, so no
// list can come into being through it.
bool StudioLink::upload_list_exists() {
    not_built("Studio link: upload_list_exists");
    return false;
}
void StudioLink::upload_list_remove(const std::string& /*path*/) {
    not_built("Studio link: upload_list_remove");
}
void StudioLink::clear_transfer_answer() { not_built("Studio link: clear_transfer_answer"); }
void StudioLink::demo_connect() { not_built("Studio link: demo_connect"); }
// Returns null, so the caller must check the pointer before it shows, raises or embeds the window.
// The same holds for remote_folders_window and Prelisten::window.
QWidget* StudioLink::remote_search_window() {
    not_built("Studio link: remote_search_window");
    return nullptr;
}
QWidget* StudioLink::remote_folders_window() {
    not_built("Studio link: remote_folders_window");
    return nullptr;
}
void StudioLink::show_remote_search_window() { not_built("Studio link: show_remote_search_window"); }
void StudioLink::show_remote_folders_window(int /*tag*/) {
    not_built("Studio link: show_remote_folders_window");
}
// The payload is taken by value, so a caller may move its text in. The text is destroyed when the
// call ends; nothing is kept for sending later.
void StudioLink::send_to_studio(std::string /*payload*/) { not_built("Studio link: send_to_studio"); }
// Logs on two levels. The general notice appears once, while the line with path and kind is
// written on every call, so the log shows each file that was not queued. Adding a.mp3 and then
// b.mp3 gives three lines: the notice and one for each file.
void StudioLink::upload_list_add(const std::string& path, int kind) {
    not_built("Studio link: upload_list_add");
    write_debug_log("Not queued for the studio: " + path + " - kind " + std::to_string(kind));
}
// Works like upload_list_add but has its own notice text, so the first offer logs its notice even
// when an upload has already been reported. The caller gets no result; the log line is the one
// trace of the file.
void StudioLink::offer_file(const std::string& path, int kind) {
    not_built("Studio link: offer_file");
    write_debug_log("Not offered to the studio: " + path + " - kind " + std::to_string(kind));
}
void StudioLink::remote_search_command(int /*number*/, int /*item*/) {
    not_built("Studio link: remote search command");
}

// The view pointer is not stored, so nothing here depends on how long the view lives, and its
// ownership does not change.
void PlaylistsSubsystem::adopt_list_view(int /*list*/, ListView* /*view*/) {
    not_built("Playlists: adopt_list_view");
}
void PlaylistsSubsystem::group_command(int /*number*/) { not_built("Manual playlists: group_command"); }
// Adds no widgets to the page, which stays as the caller made it. The other methods here that take
// a page do the same.
void PlaylistsSubsystem::build_playlist_editor_window(QWidget* /*page*/) {
    not_built("Playlists: build_playlist_editor_window");
}
void PlaylistsSubsystem::build_manual_playlists_window(QWidget* /*page*/) {
    not_built("Playlists: build_manual_playlists_window");
}
void PlaylistsSubsystem::playlist_editor_command(int /*command*/) {
    not_built("Playlists: playlist_editor_command");
}
void PlaylistsSubsystem::display_playlist(int /*list*/) { not_built("Playlists: display_playlist"); }
void PlaylistsSubsystem::pltab_Change() { not_built("Playlists: pltab_Change"); }
void PlaylistsSubsystem::pltab_Click() { not_built("Playlists: pltab_Click"); }
void PlaylistsSubsystem::aggiorna_elenco_gruppi() { not_built("Playlists: aggiorna_elenco_gruppi"); }
void PlaylistsSubsystem::playlista_Timer(int /*list*/) { not_built("Playlists: playlista_Timer"); }
void PlaylistsSubsystem::show_context_menu_window(int /*list*/) {
    not_built("Playlists: show_context_menu_window");
}
void PlaylistsSubsystem::playlistmenu(int /*code*/) { not_built("Playlists: playlistmenu"); }
void PlaylistsSubsystem::ask_save_live_list(const std::string& /*title*/) {
    not_built("Playlists: ask_save_live_list");
}
void PlaylistsSubsystem::elencoplaylist_tastodestro(int /*row*/) {
    not_built("Playlists: elencoplaylist_tastodestro");
}
void PlaylistsSubsystem::aggiornavirgola(const std::string& /*path*/) {
    not_built("Playlists: aggiornavirgola");
}
void PlaylistsSubsystem::playlist_file_received(const std::string& /*folder*/,
                                                const std::string& /*file_name*/) {
    not_built("Playlists: playlist_file_received");
}
void PlaylistsSubsystem::load_customers_and_sequences() {
    not_built("Playlists: load_customers_and_sequences");
}
std::string PlaylistsSubsystem::live_list_title() {
    not_built("Playlists: live_list_title");
    return {};
}
void PlaylistsSubsystem::clear_live_list_title() { not_built("Playlists: clear_live_list_title"); }
// Always false, so a caller that waits for the generator to finish goes on at once.
bool PlaylistsSubsystem::playlist_generator_running() {
    not_built("Playlists: playlist_generator_running");
    return false;
}

void SongArchiveSubsystem::pulsantiarchiviocanzoni(int /*number*/) {
    not_built("Song archive: pulsantiarchiviocanzoni");
}
void SongArchiveSubsystem::build_songlist_window(QWidget* /*page*/) {
    not_built("Song archive: build_songlist_window");
}
void SongArchiveSubsystem::songlist_MenuEvent(int /*id*/) { not_built("Song archive: songlist_MenuEvent"); }
void SongArchiveSubsystem::listadellecanzoni_Timer(int /*list*/, int /*command*/) {
    not_built("Song archive: listadellecanzoni_Timer");
}
void SongArchiveSubsystem::build_csv_export_window(int /*list*/) {
    not_built("Song archive: build_csv_export_window");
}
void SongArchiveSubsystem::load_song_archive() { not_built("Song archive: load_song_archive"); }
void SongArchiveSubsystem::load_holidays() { not_built("Song archive: load_holidays"); }
void SongArchiveSubsystem::finesongthread(std::intptr_t /*wparam*/) {
    not_built("Song archive: finesongthread");
}
// Returns immediately and never calls process_events. A caller must not count on pending events
// having been handled during the wait.
void SongArchiveSubsystem::wait_for_import_thread(const std::function<void()>& /*process_events*/) {
    not_built("Song archive: wait_for_import_thread");
}
void SongArchiveSubsystem::read_stream_tags(std::intptr_t /*channel*/, std::intptr_t /*value*/) {
    not_built("Song archive: read_stream_tags");
}
void SongArchiveSubsystem::show_prelisten_stream_title(std::intptr_t /*channel*/,
                                                       const std::string& /*title*/) {
    not_built("Song archive: show_prelisten_stream_title");
}
void SongArchiveSubsystem::list_song_announcements() { not_built("Song archive: list_song_announcements"); }
void SongArchiveSubsystem::aggiornalistacanzoni_Timer() {
    not_built("Song archive: aggiornalistacanzoni_Timer");
}
void SongArchiveSubsystem::impostacolonnecanzoni() { not_built("Song archive: impostacolonnecanzoni"); }

void Rotation::build_editacasuali_window(QWidget* /*page*/) {
    not_built("Rotation: build_editacasuali_window");
}
void Rotation::pulsanticasuali(int /*command*/) { not_built("Rotation: pulsanticasuali"); }
void Rotation::edita_genere_casuale(int /*entry*/) { not_built("Rotation: edita_genere_casuale"); }
void Rotation::aggiornalistacasuali_Timer() { not_built("Rotation: aggiornalistacasuali_Timer"); }
void Rotation::load_random_files() { not_built("Rotation: load_random_files"); }
void Rotation::set_last_studio_random_file(const std::string& /*name*/) {
    not_built("Rotation: set_last_studio_random_file");
}
void Rotation::random_song_buttons(int /*number*/) { not_built("Rotation: random_song_buttons"); }
// Hands back the duration the element already has and leaves the element itself alone, whatever
// the mode. A caller that adds up lengths keeps a usable figure: an element of 180 still counts as
// 180, where a fixed 0 would shorten the total.
float Rotation::genera_casuale(playout_element& element, int /*mode*/) {
    not_built("Rotation: genera_casuale");
    return element.duration;
}

QWidget* Prelisten::window() {
    not_built("Pre-listen window: window");
    return nullptr;
}
// False for every call, so code that asks this before acting on the channel takes its branch for
// no channel on the device.
bool Prelisten::channel_on_device() {
    not_built("Pre-listen window: channel_on_device");
    return false;
}
void Prelisten::update_prelisten_position() { not_built("Pre-listen window: update_prelisten_position"); }
void Prelisten::lookup_shortcut() { not_built("Pre-listen window: lookup_shortcut"); }
void Prelisten::play_shortcut() { not_built("Pre-listen window: play_shortcut"); }
void Prelisten::file_received(int /*kind*/, const std::string& /*folder*/, const std::string& /*file_name*/) {
    not_built("Pre-listen window: file_received");
}
void Prelisten::cover_ready(const std::string& /*path*/) { not_built("Pre-listen window: cover_ready"); }
void Prelisten::run_midstream_tag(std::intptr_t /*wparam*/, std::intptr_t /*lparam*/) {
    not_built("Pre-listen window: run_midstream_tag");
}
void Prelisten::midstream_click(int /*entry*/, int /*button*/) {
    not_built("Pre-listen window: midstream_click");
}
void Prelisten::waveform_ready(std::intptr_t /*channel*/, std::intptr_t /*bitmap*/) {
    not_built("Pre-listen window: waveform_ready");
}
void Prelisten::show_waveform_frame() { not_built("Pre-listen window: show_waveform_frame"); }
void Prelisten::song_announcement_click() { not_built("Pre-listen window: song_announcement_click"); }
void Prelisten::composers_received(int /*song*/) { not_built("Pre-listen window: composers_received"); }
void Prelisten::apply_lookup_fields() { not_built("Pre-listen window: apply_lookup_fields"); }
void Prelisten::lookup_done(int /*button*/) { not_built("Pre-listen window: lookup_done"); }
void Prelisten::finemidstream_Timer() { not_built("Pre-listen window: finemidstream_Timer"); }
void Prelisten::aggiornawave_Timer() { not_built("Pre-listen window: aggiornawave_Timer"); }
void Prelisten::tmcopertinapreascolto_Timer() { not_built("Pre-listen window: tmcopertinapreascolto_Timer"); }

void Streams::build_editaurl_window(QWidget* /*page*/) {
    not_built("Streams and video: build_editaurl_window");
}
void Streams::url_window_buttons(int /*command*/) { not_built("Streams and video: url_window_buttons"); }
void Streams::load_url_table() { not_built("Streams and video: load_url_table"); }
void Streams::display_url() { not_built("Streams and video: display_url"); }
void Streams::load_voice_table(const std::string& /*path*/) {
    not_built("Streams and video: load_voice_table");
}
void Streams::MPVSincroVideo_Timer() { not_built("Streams and video: MPVSincroVideo_Timer"); }
void Streams::tmrai_Timer() { not_built("Streams and video: tmrai_Timer"); }
void Streams::apply_video_sync_slider() { not_built("Streams and video: apply_video_sync_slider"); }
void Streams::build_youtube_download_window() {
    not_built("Streams and video: build_youtube_download_window");
}
// Returns an empty string; a caller that builds an address from the host has to test for that
// first.
std::string Streams::repertoire_host() {
    not_built("Streams and video: repertoire_host");
    return {};
}
void Streams::speech_window_buttons(int /*number*/) { not_built("Streams and video: speech_window_buttons"); }

void Components::build_about_window() { not_built("Components: build_about_window"); }
void Components::init_debug() { not_built("Components: init_debug"); }
void Components::checkupdates() { not_built("Components: checkupdates"); }
// Starts no program and returns nothing, so the caller cannot tell from the call that the path was
// not run. The path and parameters do not appear in the log either.
void Components::eseguiunoscritto(const std::string& /*path*/, const std::string& /*parameters*/,
                                  int /*show_mode*/) {
    not_built("Components: eseguiunoscritto");
}
void Components::start_support_tool(int /*id*/) { not_built("Components: start_support_tool"); }
void Components::check_outside_programs() { not_built("Components: check_outside_programs"); }
void Components::update_ytdlp() { not_built("Components: update_ytdlp"); }
// Reports failure without opening the archive or creating the folder. The caller must take false
// to mean that no file of the package is in place.
bool Components::unzip_package(const std::string& /*zip_path*/, const std::string& /*folder*/) {
    not_built("Components: unzip_package");
    return false;
}

void Configuration::build_config_window() { not_built("Configuration: build_config_window"); }
// False means the key is not held back, so shortcuts go on to their normal handling for every form
// and key.
bool Configuration::holds_back_shortcut(QWidget* /*form*/, int /*key*/) {
    not_built("Configuration: holds_back_shortcut");
    return false;
}
// Changes no settings: the values in place before the call, such as those from init_defaults,
// remain in force afterwards.
void Configuration::load_studio_settings() { not_built("Configuration: load_studio_settings"); }
void Configuration::apply_list_look() { not_built("Configuration: apply_list_look"); }
void Configuration::log_output_devices() { not_built("Configuration: log_output_devices"); }
void Configuration::log_input_devices() { not_built("Configuration: log_input_devices"); }
void Configuration::free_list_look() { not_built("Configuration: free_list_look"); }
void Configuration::pin_thread_to_processor() { not_built("Configuration: pin_thread_to_processor"); }
void Configuration::percorsi_carica(const std::string& /*path*/) {
    not_built("Configuration: percorsi_carica");
}
void Configuration::aggiorna_percorsi(const std::string& /*folder*/) {
    not_built("Configuration: aggiorna_percorsi");
}
void Configuration::percorsi_salva() { not_built("Configuration: percorsi_salva"); }
void Configuration::cmdpercorsi_Click(int /*index*/) { not_built("Configuration: cmdpercorsi_Click"); }
// An empty string stands for no match. The folder list is not searched, so the answer is the same
// even for a file that lies in one of the listed folders, and the caller must test for empty
// before using it as a path.
std::string Configuration::find_in_folder_list(const std::string& /*file_name*/) {
    not_built("Configuration: find_in_folder_list");
    return {};
}

}  // namespace vorna
