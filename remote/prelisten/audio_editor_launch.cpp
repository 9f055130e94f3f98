// The outside audio editor on an element's file.
#include "remote/prelisten/audio_editor_launch.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <filesystem>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/thread_table.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/prelisten/page_rules.h"
#include "remote/settings/message_window.h"
#include "remote/settings/outside_programs.h"
#include "remote/studiolink/studio_file_offers.h"

namespace vorna {

namespace {

// Opens an element's file in an outside audio editor and, when the file has changed by the time
// the editor ends, adds it to the studio upload list. edit_in_audio_editor checks editor and file,
// notes the write time and starts a worker that waits for the program. The worker posts the result
// back to the application's thread, where editor_ended compares the write times. A write time that
// cannot be read counts as 0.
double last_write_seconds(const std::string& path) {
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(path, ec);
    if (ec) return 0;
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

}  // namespace

// The settings, thread table and upload list are held by reference and must outlive the launcher.
// The search path is read from paths_, as the parameter has been moved from; paths_ must therefore
// be declared before programs_.
AudioEditorLauncher::AudioEditorLauncher(const SettingsState& config, ThreadTable& threads,
                                         StudioFileOffers& uploads, AudioEditorPaths paths)
    : config_(config),
      threads_(threads),
      uploads_(uploads),
      paths_(std::move(paths)),
      programs_(std::make_shared<OutsidePrograms>(paths_.search_path)) {}

AudioEditorLauncher::~AudioEditorLauncher() = default;

bool AudioEditorLauncher::edit_in_audio_editor(const playout_element& element) {
    const LanguageTexts& t = config_.texts;
    const std::string configured = local_path(cut_and_trim(read_field(config_.settings->audio_editor_path)));
    const std::string editor = audio_editor_program(configured, programs_->find("audacity"));
    if (editor.empty()) {
        show_message(cut_and_trim(t.text(516)), cut_and_trim(t.text(566)), kMessageError);
        return false;
    }
    const std::string file =
        local_path(cut_and_trim(read_field(element.second_text)) + read_field(element.file_name));
    std::error_code ec;
    // An empty file name is refused separately, as the path would then be the bare folder text.
    // The error code keeps the file check from throwing on an unreadable path.
    if (read_field(element.file_name).empty() || !std::filesystem::is_regular_file(file, ec)) {
        write_debug_log("edit_in_audio_editor: " + file + " is not there, the editor is not started");
        return false;
    }
    // Taken before the editor starts; read any later, it could already include a save and the
    // change would go unnoticed.
    const double before = last_write_seconds(file);
    const int kind = audio_editor_upload_kind(file, paths_.news_folder, element);
    write_debug_log("edit_in_audio_editor: " + command_line_text(editor, audio_editor_arguments(file)));
    show_message("Audio Editor", cut_and_trim(t.text(1493)), kMessageConfirmation);
    // The worker shares ownership of the program runner, so it can go on waiting after the
    // launcher is gone. The weak pointer only tells whether the launcher still exists.
    std::shared_ptr<OutsidePrograms> programs = programs_;
    std::weak_ptr<char> alive = alive_;
    const int slot = threads_.take_thread_slot();
    threads_.store(slot, start_worker(
                             "edit_in_audio_editor",
                             [this, alive, programs, editor, file, before, kind](std::int32_t) {
                                 std::string error;
                                 const int code =
                                     programs->run_and_wait(editor, audio_editor_arguments(file), "", &error);
                                 QCoreApplication* app = QCoreApplication::instance();
                                 if (!app) return;  // the program has ended while the editor ran
                                 // Messages and the upload list belong to the user-interface
                                 // thread, so the result is queued there and not handled on the
                                 // worker.
                                 QMetaObject::invokeMethod(
                                     app,
                                     [this, alive, editor, file, before, kind, code, error] {
                                         // Checked before anything touches this, which the lambda
                                         // holds as a plain pointer.
                                         if (alive.expired()) return;  // the launcher has gone
                                         guarded("edit_in_audio_editor", [&] {
                                             editor_ended(editor, file, before, kind, code, error);
                                         });
                                     },
                                     Qt::QueuedConnection);
                             },
                             0));
    // True means the worker was handed the job, not that the editor ran well; a failed start shows
    // up later in editor_ended.
    return true;
}

void AudioEditorLauncher::editor_ended(const std::string& editor, const std::string& file, double before,
                                       int kind, int code, const std::string& error) {
    if (code != 0)
        write_debug_log("edit_in_audio_editor: " + editor + " ended with " + std::to_string(code) + " " +
                        error);
    // Only -1 with an error text is shown to the operator; other non-zero codes are just logged.
    // Neither case returns, so a file saved before the editor ended badly is still uploaded.
    if (code == -1 && !error.empty()) show_message("Audio Editor", editor + "\r\n" + error, kMessageError);
    if (!audio_editor_changed(before, last_write_seconds(file))) return;
    // Turns the local path back into its stored form before it goes on the upload list.
    const std::string stored = stored_path(file);
    write_debug_log("edit_in_audio_editor: " + stored + " was changed, upload kind " + std::to_string(kind));
    uploads_.upload_list_add(stored, kind);
}

}  // namespace vorna
