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
// (the message hub orders the two), so the result needs no lock. The worker's handover and download
// tool must be safe on the worker (see SongImportHandover).
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/thread_table.h"
#include "remote/prelisten/property_copies.h"
#include "remote/records/catalogue_records.h"
#include "remote/rotation/random_files.h"
#include "remote/settings/desktop_open.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/operator_questions.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_import.h"
#include "remote/songs/song_import_handover.h"
#include "remote/songs/song_import_lists.h"
#include "remote/songs/song_list_rows.h"
#include "remote/songs/video_downloads.h"

namespace vorna {

// What a run asks of the rest of the program.
struct SongImporterPorts {
    ThreadTable& threads;          // the worker of a run with files takes a slot of it
    SongImportHandover& handover;  // the worker's side (any thread)
    VideoDownloads& downloads;     // the video-site mode's download (on the worker)
    // finesongthread: the new songs shown selected in lists 20 and 21; lists 20 and 21 reloaded
    // (modes 205, 301) and the genre combos refreshed (304).
    SongImportLists& lists;
    SongListRows& rows;
    RandomFiles& random_files;  // the random-file list refilled (600)
    OperatorMessages& messages;
    DesktopOpen& opener;  // a list of the files not imported
    OperatorProgress& progress;
    // Apply-properties: the Yes/No question (answered later) and the properties ticked in the
    // pre-listen window, copied to one song or random-file category (by the list it came from).
    OperatorQuestions& questions;
    PropertyCopies& properties;
    // The random-file categories, for a category's name in the progress label.
    std::span<const random_category_record> categories;
};

class SongImporter final : public QObject {
public:
    SongImporter(SongArchive& archive, const SettingsState& config, SongImporterPorts ports);
    ~SongImporter() override;

    // songprocess(mode) for the job: false (and a log line) while a run is under way.
    bool songprocess(SongImportJob job);
    // WM_APP_SONG_THREAD_DONE.
    void finesongthread(int mode);
    // Whether a run is under way (from songprocess until its finesongthread).
    bool running() const { return busy_; }
    // The end of the program: a running worker stops after its current file.
    void request_stop();

    // What the last run did (tests and the log).
    const SongImportResult& last_result() const { return last_; }
    // finesongthread's showing of new songs, also for songs a loaded archive lacked and got back.
    void show_new_songs(const std::vector<std::int32_t>& songs) { ports_.lists.show_new_songs(songs); }

private:
    struct Run;
    void start_worker(const SongImportJob& job);
    void apply_properties();
    void apply_next();
    void end_on_this_thread(SongImportResult result);

    SongArchive& archive_;
    const SettingsState& config_;
    SongImporterPorts ports_;
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<Run> run_;
    ImportSelection selection_;
    std::size_t next_ = 0;
    bool busy_ = false;
    SongImportResult last_;
};

}  // namespace vorna
