// The song import as the program runs it (songprocess and finesongthread): one run at a time. The
// modes with files (folder 101, files 102, video site 103) run on a worker (SongImportWorker);
// apply-properties (600) asks its question without waiting and then applies the properties item by
// item on the event loop; every other mode does only the common start and end. Each run ends with
// the two lists saved and WM_APP_SONG_THREAD_DONE (mode, 0) posted; its handler, finesongthread,
// shows the new songs selected in the song lists and the summary, opens the lists of files not
// imported, and enables the lists again.
//
// Threading contract: SongImporter lives on the user-interface thread and all its members run there.
// It hands a run's job to the worker and reads the run's result only after the worker posted its end
// (the message hub orders the two), so the result needs no lock. The worker services must be safe on
// the worker (see SongImportServices).
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "remote/settings/settings_state.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_import.h"

namespace vorna {

// The list the operator works in and the keys (song or category indices) of its selected rows.
struct ImportSelection {
    int list = 0;
    std::vector<std::int32_t> keys;
};

struct SongImporterServices {
    // Starts the body on a worker of the program's thread table; false when none could start.
    std::function<bool(std::function<void()> body)> start_thread;
    // Posts WM_APP_SONG_THREAD_DONE (mode, 0) to the main window; any thread.
    std::function<void(int mode)> post_done;
    // The list of the mode (21 when visible, else 20; for 600 the random-file list 22 on the
    // random-file pages) with its selection, and switching a list on or off.
    std::function<ImportSelection(int mode)> selection;
    std::function<void(int list, bool enabled)> enable_list;

    // finesongthread: list 21 emptied and every new song added to lists 20 and 21, selected; lists
    // 20 and 21 reloaded (modes 205, 301), the genre combos refreshed (304), the random-file list
    // refilled (600); the message window; the shell's open of a list file; the progress window.
    std::function<void(const std::vector<std::int32_t>& songs)> show_new_songs;
    std::function<void()> reload_song_lists;
    std::function<void()> refresh_genre_combos;
    std::function<void()> refill_random_files;
    std::function<void(const std::string& title, const std::string& text, int kind)> show_message;
    std::function<void(const std::string& local_path)> open_file;
    std::function<void(const std::string& title, const std::string& text)> show_progress;
    std::function<void(const std::string& text)> progress_label;
    std::function<void(int value, int maximum)> progress_value;
    std::function<bool()> progress_cancelled;
    std::function<void()> hide_progress;

    // Apply-properties: the Yes/No question (answered later), the captions of the property boxes
    // ticked in the pre-listen window (nullopt when that window is not there) and the copy of the
    // chosen properties to one song or random-file category (by the list it came from).
    std::function<void(const std::string& text, const std::string& title, std::function<void(bool)> then)>
        ask_yes_no;
    std::function<std::optional<std::vector<std::string>>()> property_captions;
    std::function<void(int list, std::int32_t key)> copy_properties;
    // A random-file category's name for the progress label.
    std::function<std::string(std::int32_t category)> category_name;
};

class SongImporter final : public QObject {
public:
    SongImporter(SongArchive& archive, const SettingsState& config, SongImportServices worker_services,
                 SongImporterServices services);
    ~SongImporter() override;

    // songprocess(mode) for the job: false (and a log line) while a run is under way.
    bool songprocess(SongImportJob job);
    // WM_APP_SONG_THREAD_DONE.
    void finesongthread(int mode);
    // Whether a run is under way (from songprocess until its finesongthread).
    bool running() const { return busy_; }
    // The archive's import_tag_values during a run: the values its job took from the import window.
    // Called on the worker; the job does not change while the run is under way.
    bool tag_values(ImportTagValues& values) const;
    // The end of the program: a running worker stops after its current file.
    void request_stop();

    // What the last run did (tests and the log).
    const SongImportResult& last_result() const { return last_; }
    SongImporterServices& services() { return services_; }
    SongImportServices& worker_services() { return worker_services_; }

private:
    struct Run;
    void start_worker(const SongImportJob& job);
    void apply_properties();
    void apply_next();
    void end_on_this_thread(SongImportResult result);

    SongArchive& archive_;
    const SettingsState& config_;
    SongImportServices worker_services_;
    SongImporterServices services_;
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<Run> run_;
    ImportSelection selection_;
    std::optional<ImportTagValues> tag_values_;
    std::size_t next_ = 0;
    bool busy_ = false;
    SongImportResult last_;
};

}  // namespace vorna
