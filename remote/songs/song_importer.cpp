// The song import's runs: start, the apply-properties steps and finesongthread.
#include "remote/songs/song_importer.h"

#include <QTimer>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/list_numbers.h"
#include "remote/records/window_messages.h"

namespace vorna {

namespace {

// Carries a song import from its start to its end message on the user-interface thread, with only
// the file work handed to another thread. songprocess claims busy_, records the selection and then
// takes one of three ways: a worker, the item-by-item property loop, or straight to the end.
// Whichever way is taken, the result is put into a Run held by run_ and an end message is posted.
// finesongthread takes that Run out again, clears busy_ and brings the lists and windows up to
// date.
constexpr const char* kCrLf = "\r\n";
constexpr int kShowMessageInformation = -1;
constexpr int kShowMessageError = 0;

// Mode none counts as a file import here, so its end shows the new songs and a summary as well.
bool import_files_mode(int mode) { return mode == import_mode::none || (mode >= 101 && mode <= 103); }

// A random-file category's name, "" outside 1..the table's last.
std::string category_name(std::span<const random_category_record> categories, std::int32_t category) {
    // Slot 0 is not a category, so a table of size 10 has categories 1 to 9; 0, 10 and negative
    // numbers give an empty name.
    if (category < 1 || category >= static_cast<std::int32_t>(categories.size())) return {};
    return read_field(categories[static_cast<std::size_t>(category)].entry_name);
}

// The modes without files whose end must switch the song lists on again; finesongthread does the
// same for the file modes through import_files_mode.
bool list_mode(int mode) {
    for (int m : {3, 4, 203, 204, 205, 206, 207, 208, 211, 301, 303, 304, 503, 600})
        if (mode == m) return true;
    return false;
}

}  // namespace

// One run: its job and, once the worker has posted its end, its result.
struct SongImporter::Run {
    // Written before the worker starts and only read by it afterwards.
    SongImportJob job;
    SongImportResult result;
};

SongImporter::SongImporter(SongArchive& archive, const SettingsState& config, SongImporterPorts ports)
    : archive_(archive), config_(config), ports_(ports) {}

// Only asks and does not wait; the flag is held by shared_ptr, so its life does not depend on the
// importer's.
SongImporter::~SongImporter() { request_stop(); }

void SongImporter::request_stop() { stop_->store(true); }

bool SongImporter::songprocess(SongImportJob job) {
    // busy_ stays set until finesongthread, so a second start is also refused while the Yes/No
    // question is still open. The refused call returns before it can replace selection_.
    if (busy_) {
        write_debug_log("songprocess " + std::to_string(job.mode) + ": the song import is running already");
        return false;
    }
    try {
        busy_ = true;
        // A stop asked of an earlier run must not end this one at its first check.
        stop_->store(false);
        write_debug_log("Run thread songprocess " + std::to_string(job.mode));
        // Common start: the list the operator works in is switched off while its selection is used.
        selection_ = ports_.lists.import_selection(job.mode);
        // With nothing selected no list is switched off and the progress value is left alone.
        if (!selection_.keys.empty()) {
            ports_.lists.enable_list(selection_.list, false);
            ports_.progress.set_progress_value(0, static_cast<int>(selection_.keys.size()));
        }
        if (job.mode == import_mode::folder || job.mode == import_mode::files ||
            job.mode == import_mode::video_site) {
            start_worker(job);
        } else if (job.mode == import_mode::apply_properties) {
            // Returns as soon as the question is asked, so songprocess answers true before any
            // property has been copied.
            apply_properties();
        } else {
            // An empty result still goes through the posted end, because that is where busy_ is
            // cleared and these modes get their list updates.
            SongImportResult none;
            none.mode = job.mode;
            end_on_this_thread(std::move(none));
        }
        return true;
    } catch (...) {
        // A failed start also ends through the message; without it busy_ would stay set and refuse
        // each later run.
        log_procedure_error("songprocess");
        SongImportResult failed;
        failed.mode = job.mode;
        end_on_this_thread(std::move(failed));
        return false;
    }
}

void SongImporter::start_worker(const SongImportJob& job) {
    // Shared by run_ and the worker's closure, so the job and result stay alive until both have
    // let go of them.
    auto run = std::make_shared<Run>();
    run->job = job;
    // The stop request of the run to come is cleared before the worker first reads it.
    ports_.progress.clear_stop_request();
    auto worker = std::make_shared<SongImportWorker>(archive_, config_.texts, ports_.handover,
                                                     &ports_.downloads, stop_);
    // A plain pointer into the settings, which therefore have to outlive the worker.
    const LanguageTexts* texts = &config_.texts;
    run_ = run;
    ThreadTable& table = ports_.threads;
    const int slot = table.take_thread_slot();
    ThreadHandle handle = vorna::start_worker(
        "songprocess",
        [run, worker, texts](std::int32_t) {
            // Nothing may skip the end message: if the run throws, the result keeps its default
            // values and the steps below still follow.
            try {
                run->result = worker->run(run->job);
            } catch (...) {
                log_procedure_error("songprocess");
            }
            save_import_lists(run->result, *texts);
            // Posted after the last write to the result, since finesongthread reads it without a
            // lock.
            post_message(WM_APP_SONG_THREAD_DONE, run->job.mode, 0);
        },
        0);
    // Tested before the handle is moved into the table, as a moved-from handle could no longer
    // tell whether the thread started.
    const bool started = static_cast<bool>(handle);
    if (started) table.store(slot, std::move(handle));
    if (!started) {
        write_debug_log("songprocess " + std::to_string(job.mode) + " could not start its thread");
        run_.reset();
        SongImportResult failed;
        failed.mode = job.mode;
        end_on_this_thread(std::move(failed));
    }
}

// The end steps when nothing ran on a worker: the lists saved, the end posted like the worker's.
void SongImporter::end_on_this_thread(SongImportResult result) {
    // Posts instead of calling finesongthread directly, so the caller finishes first and busy_
    // remains set until the event loop delivers the message. The caller must have set result.mode:
    // it travels in the message and decides which end steps run.
    auto run = std::make_shared<Run>();
    run->job.mode = result.mode;
    run->result = std::move(result);
    run_ = run;
    save_import_lists(run->result, config_.texts);
    post_message(WM_APP_SONG_THREAD_DONE, run->result.mode, 0);
}

// ---- apply the chosen properties to the selection ---------------------------------------------------------

void SongImporter::apply_properties() {
    const LanguageTexts& t = config_.texts;
    SongImportResult result;
    result.mode = import_mode::apply_properties;
    if (selection_.keys.empty()) {
        end_on_this_thread(std::move(result));
        return;
    }
    // For three selected items and two ticked properties the text is "3 " with text 485, then text
    // 486, one line for each caption and finally text 201.
    std::string question =
        std::to_string(selection_.keys.size()) + " " + t.text(485) + kCrLf + t.text(486) + kCrLf;
    for (const std::string& caption : ports_.properties.chosen_property_captions())
        question += caption + kCrLf;
    question += t.text(201);
    // The answer comes after this method has returned, so the question is captured by copy. The
    // selection can stay in its member because busy_ keeps another run from replacing it.
    ports_.questions.ask_yes_no(question, t.text(44), [this, question](bool yes) {
        if (!yes) {
            SongImportResult none;
            none.mode = import_mode::apply_properties;
            end_on_this_thread(std::move(none));
            return;
        }
        write_debug_log(question);
        const LanguageTexts& texts = config_.texts;
        ports_.progress.show_progress(texts.text(77),
                                      std::to_string(selection_.keys.size()) + " " + texts.text(70), true);
        ports_.progress.set_progress_value(0, static_cast<int>(selection_.keys.size()) + 1);
        // Must restart at 0, as the value left by an earlier run would skip items.
        next_ = 0;
        QTimer::singleShot(0, this, [this] { apply_next(); });
    });
}

// One item per turn of the event loop, so the window keeps answering; closing the progress window
// stops after the item.
void SongImporter::apply_next() {
    SongImportResult result;
    result.mode = import_mode::apply_properties;
    try {
        // The end is noticed one turn after the last item: three items take four calls.
        if (next_ >= selection_.keys.size()) {
            end_on_this_thread(std::move(result));
            return;
        }
        // Advanced before the copy, so the progress value and the log line below count the current
        // item as done.
        const std::int32_t key = selection_.keys[next_++];
        std::string label;
        // The keys are category numbers for the random-file list and song indexes for the others.
        // A song that is not found only leaves the label empty.
        if (selection_.list == list_number::random_files) {
            label = category_name(ports_.categories, key);
        } else if (const song_record* s = archive_.tables().song_at(key)) {
            label = song_text(s->artist) + " - " + song_text(s->title);
        }
        ports_.progress.set_progress_label(label);
        if (selection_.list == list_number::random_files)
            ports_.properties.copy_properties_to_random_file(key);
        else
            ports_.properties.copy_properties_to_song(key);
        ports_.progress.set_progress_value(static_cast<int>(next_), 0);
        // Items already handled keep their new properties; a stop undoes nothing.
        if (ports_.progress.stop_requested()) {
            write_debug_log("Apply properties stopped after " + std::to_string(next_) + " items");
            end_on_this_thread(std::move(result));
            return;
        }
        QTimer::singleShot(0, this, [this] { apply_next(); });
    } catch (...) {
        // An error ends the loop, since no further turn is scheduled. The message is shown here
        // because finesongthread shows messages only for the file modes.
        const std::string error = error_report_text(error_info_of(std::current_exception()), "");
        write_debug_log("Error on songprocess 600 - " + error);
        ports_.messages.show_message(config_.texts.text(77), error, kShowMessageError);
        end_on_this_thread(std::move(result));
    }
}

// ---- the end of a run
// ------------------------------------------------------------------------------------------

void SongImporter::finesongthread(int mode) {
    try {
        // Moving the pointer out leaves run_ empty, and a message that finds no run works with an
        // empty result.
        std::shared_ptr<Run> run = std::move(run_);
        last_ = run ? std::move(run->result) : SongImportResult{};
        last_.mode = mode;
        // From here on songprocess accepts a new run.
        busy_ = false;
        const LanguageTexts& t = config_.texts;
        if (import_files_mode(mode)) {
            if (!last_.error_title.empty())
                ports_.messages.show_message(last_.error_title, last_.error_text, kShowMessageError);
            ports_.lists.show_new_songs(last_.new_songs);
            const ImportSummary summary = import_summary(last_, t);
            // The two lists are judged separately, so both may open after one run.
            if (summary.open_existing_list) ports_.opener.open_with_desktop(existing_files_list_path(t));
            if (summary.open_rejected_list) ports_.opener.open_with_desktop(rejected_files_list_path(t));
            if (!summary.error) write_debug_log(summary.text);
            ports_.messages.show_message(summary.title, summary.text,
                                         summary.error ? kShowMessageError : kShowMessageInformation);
        }
        // Both song lists are switched on whichever of them the run had switched off; the
        // random-file list follows only after apply-properties.
        if (import_files_mode(mode) || list_mode(mode)) {
            for (int list : {list_number::songs, list_number::song_search})
                ports_.lists.enable_list(list, true);
            if (mode == 205 || mode == 301) ports_.rows.listacanzoniricarica();
            if (mode == 304) ports_.rows.aggiorna_cbgenere();
            if (mode == import_mode::apply_properties && selection_.list == list_number::random_files) {
                ports_.lists.enable_list(list_number::random_files, true);
                ports_.random_files.load_random_files();
            }
        }
        ports_.progress.hide_progress();
    } catch (...) {
        write_debug_log("Error on finesongthread: " +
                        error_report_text(error_info_of(std::current_exception()), ""));
        busy_ = false;
    }
}

}  // namespace vorna
