// The song import's runs: start, the apply-properties steps and finesongthread.
#include "remote/songs/song_importer.h"

#include <QTimer>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/text_helpers.h"
#include "remote/records/list_numbers.h"

namespace vorna {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr int kShowMessageInformation = -1;
constexpr int kShowMessageError = 0;

bool import_files_mode(int mode) { return mode == import_mode::none || (mode >= 101 && mode <= 103); }

bool list_mode(int mode) {
    for (int m : {3, 4, 203, 204, 205, 206, 207, 208, 211, 301, 303, 304, 503, 600})
        if (mode == m) return true;
    return false;
}

}  // namespace

// One run: its job and, once the worker has posted its end, its result.
struct SongImporter::Run {
    SongImportJob job;
    SongImportResult result;
};

SongImporter::SongImporter(SongArchive& archive, const SettingsState& config,
                           SongImportServices worker_services, SongImporterServices services)
    : archive_(archive),
      config_(config),
      worker_services_(std::move(worker_services)),
      services_(std::move(services)) {}

SongImporter::~SongImporter() { request_stop(); }

void SongImporter::request_stop() { stop_->store(true); }

bool SongImporter::tag_values(ImportTagValues& values) const {
    if (!busy_ || !tag_values_) return false;
    values = *tag_values_;
    return true;
}

bool SongImporter::songprocess(SongImportJob job) {
    if (busy_) {
        write_debug_log("songprocess " + std::to_string(job.mode) + ": the song import is running already");
        return false;
    }
    try {
        busy_ = true;
        tag_values_ = job.tag_values;
        stop_->store(false);
        write_debug_log("Run thread songprocess " + std::to_string(job.mode));
        // Common start: the list the operator works in is switched off while its selection is used.
        selection_ = services_.selection ? services_.selection(job.mode) : ImportSelection{};
        if (!selection_.keys.empty()) {
            if (services_.enable_list) services_.enable_list(selection_.list, false);
            if (services_.progress_value)
                services_.progress_value(0, static_cast<int>(selection_.keys.size()));
        }
        if (job.mode == import_mode::folder || job.mode == import_mode::files ||
            job.mode == import_mode::video_site) {
            start_worker(job);
        } else if (job.mode == import_mode::apply_properties) {
            apply_properties();
        } else {
            SongImportResult none;
            none.mode = job.mode;
            end_on_this_thread(std::move(none));
        }
        return true;
    } catch (...) {
        log_procedure_error("songprocess");
        SongImportResult failed;
        failed.mode = job.mode;
        end_on_this_thread(std::move(failed));
        return false;
    }
}

void SongImporter::start_worker(const SongImportJob& job) {
    auto run = std::make_shared<Run>();
    run->job = job;
    SongImportServices services = worker_services_;
    services.stop_requested = [flag = stop_, asked = worker_services_.stop_requested] {
        return flag->load() || (asked && asked());
    };
    auto worker = std::make_shared<SongImportWorker>(archive_, config_.texts, std::move(services));
    const LanguageTexts* texts = &config_.texts;
    auto post_done = services_.post_done;
    run_ = run;
    const bool started = services_.start_thread && services_.start_thread([run, worker, texts, post_done] {
        try {
            run->result = worker->run(run->job);
        } catch (...) {
            log_procedure_error("songprocess");
        }
        save_import_lists(run->result, *texts);
        if (post_done) post_done(run->job.mode);
    });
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
    auto run = std::make_shared<Run>();
    run->job.mode = result.mode;
    run->result = std::move(result);
    run_ = run;
    save_import_lists(run->result, config_.texts);
    if (services_.post_done)
        services_.post_done(run->result.mode);
    else
        finesongthread(run->result.mode);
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
    const auto captions = services_.property_captions ? services_.property_captions() : std::nullopt;
    if (!captions || !services_.ask_yes_no) {
        write_debug_log("Pre-listen: copy_properties_to_song is not built yet");
        end_on_this_thread(std::move(result));
        return;
    }
    std::string question =
        std::to_string(selection_.keys.size()) + " " + t.text(485) + kCrLf + t.text(486) + kCrLf;
    for (const std::string& caption : *captions) question += caption + kCrLf;
    question += t.text(201);
    services_.ask_yes_no(question, t.text(44), [this, question](bool yes) {
        if (!yes) {
            SongImportResult none;
            none.mode = import_mode::apply_properties;
            end_on_this_thread(std::move(none));
            return;
        }
        write_debug_log(question);
        const LanguageTexts& texts = config_.texts;
        if (services_.show_progress)
            services_.show_progress(texts.text(77),
                                    std::to_string(selection_.keys.size()) + " " + texts.text(70));
        if (services_.progress_value)
            services_.progress_value(0, static_cast<int>(selection_.keys.size()) + 1);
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
        if (next_ >= selection_.keys.size()) {
            end_on_this_thread(std::move(result));
            return;
        }
        const std::int32_t key = selection_.keys[next_++];
        if (services_.progress_label) {
            std::string label;
            if (selection_.list == list_number::random_files) {
                label = services_.category_name ? services_.category_name(key) : std::to_string(key);
            } else if (const song_record* s = archive_.tables().song_at(key)) {
                label = song_text(s->artist) + " - " + song_text(s->title);
            }
            services_.progress_label(label);
        }
        if (services_.copy_properties) services_.copy_properties(selection_.list, key);
        if (services_.progress_value) services_.progress_value(static_cast<int>(next_), 0);
        if (services_.progress_cancelled && services_.progress_cancelled()) {
            write_debug_log("Apply properties stopped after " + std::to_string(next_) + " items");
            end_on_this_thread(std::move(result));
            return;
        }
        QTimer::singleShot(0, this, [this] { apply_next(); });
    } catch (...) {
        const std::string error = error_report_text(error_info_of(std::current_exception()), "");
        write_debug_log("Error on songprocess 600 - " + error);
        if (services_.show_message) services_.show_message(config_.texts.text(77), error, kShowMessageError);
        end_on_this_thread(std::move(result));
    }
}

// ---- the end of a run
// ------------------------------------------------------------------------------------------

void SongImporter::finesongthread(int mode) {
    try {
        std::shared_ptr<Run> run = std::move(run_);
        last_ = run ? std::move(run->result) : SongImportResult{};
        last_.mode = mode;
        busy_ = false;
        const LanguageTexts& t = config_.texts;
        if (import_files_mode(mode)) {
            if (!last_.error_title.empty() && services_.show_message)
                services_.show_message(last_.error_title, last_.error_text, kShowMessageError);
            if (services_.show_new_songs) services_.show_new_songs(last_.new_songs);
            const ImportSummary summary = import_summary(last_, t);
            if (summary.open_existing_list && services_.open_file)
                services_.open_file(existing_files_list_path(t));
            if (summary.open_rejected_list && services_.open_file)
                services_.open_file(rejected_files_list_path(t));
            if (!summary.error) write_debug_log(summary.text);
            if (services_.show_message)
                services_.show_message(summary.title, summary.text,
                                       summary.error ? kShowMessageError : kShowMessageInformation);
        }
        if (import_files_mode(mode) || list_mode(mode)) {
            if (services_.enable_list)
                for (int list : {list_number::songs, list_number::song_search})
                    services_.enable_list(list, true);
            if ((mode == 205 || mode == 301) && services_.reload_song_lists) services_.reload_song_lists();
            if (mode == 304 && services_.refresh_genre_combos) services_.refresh_genre_combos();
            if (mode == import_mode::apply_properties && selection_.list == list_number::random_files) {
                if (services_.enable_list) services_.enable_list(list_number::random_files, true);
                if (services_.refill_random_files) services_.refill_random_files();
            }
        }
        if (services_.hide_progress) services_.hide_progress();
    } catch (...) {
        write_debug_log("Error on finesongthread: " +
                        error_report_text(error_info_of(std::current_exception()), ""));
        busy_ = false;
    }
}

}  // namespace vorna
